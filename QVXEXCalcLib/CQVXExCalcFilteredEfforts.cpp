/*
 * Serves the current visit's efforts by test type and index, and reads or changes one effort at a
 * time. FilteredEfforts finds the visit and the collection for the type, and FindFilteredEffort
 * builds on it to pick the effort at an index. The lung volume type has no collection: its records
 * come straight from the visit through FindLungVolumeRecord. Indexes are positions among the
 * efforts that pass the collection's filter, so SetEffortFilter comes before counting and reading.
 * An index that finds nothing is reported, yet the getters still return S_OK;
 * SetFilteredEffortPhaseMarks turns it into an error.
 */
#include "CQVXExCalc.h"

#include "QVXAssert.h"
#include "QVXBlobData.h"
#include "QVXDLCOEffort.h"
#include "QVXDeltaCO2Effort.h"
#include "QVXDynamicEffort.h"
#include "QVXExFVLEffort.h"
#include "QVXFRCEffort.h"
#include "QVXFVCEffort.h"
#include "QVXMIPMEPEffort.h"
#include "QVXMVVEffort.h"
#include "QVXNICOEffort.h"
#include "QVXP100Effort.h"
#include "QVXPFEffortsCollection.h"
#include "QVXPlethEffort.h"
#include "QVXSBN2Effort.h"
#include "QVXSVCEffort.h"
#include "QVXStaticEffort.h"
#include "QVXVisit.h"

#include <algorithm>
#include <array>

namespace
{
// The visit's lung-volume records stand in for a collection.
constexpr int32_t lungVolumeTestType = 244;

using SourceDataSet = std::array<QVXSourceData*, 3>;

template <typename Effort> Effort* As(QVXPFEffort& effort)
{
    // The cast is made on a pointer because a failed pointer cast gives null, which the callers
    // test, whereas a failed reference cast would throw.
    return dynamic_cast<Effort*>(&effort);
}

// The source data an effort of the test keeps, in blob order.
SourceDataSet EffortSourceData(int32_t testType, QVXPFEffort& effort)
{
    // The test type picks the class to cast to. When the effort is of another class, the case
    // breaks out and the result is three null pointers, the same as for a type not listed here.
    // The pointers refer to data inside the effort, so they must not outlive it.
    switch (testType)
    {
    case PF_TEST_TYPE_FVC:
        // Array position decides the blob number: here blob 1 is inspiratory, blob 2 expiratory
        // and blob 3 tidal. Changing the order would change what callers receive in each blob.
        if (auto* e = As<QVXFVCEffort>(effort))
            return {&e->GetFVLInspiratorySourceData(), &e->GetFVLExpiratorySourceData(),
                    &e->GetFVLTidalSourceData()};
        break;
    case PF_TEST_TYPE_MVV:
        if (auto* e = As<QVXMVVEffort>(effort))
            return {&e->GetMVVSourceData(), nullptr, nullptr};
        break;
    case PF_TEST_TYPE_SVC:
        if (auto* e = As<QVXSVCEffort>(effort))
            return {&e->GetSVCSourceData(), nullptr, nullptr};
        break;
    case PF_TEST_TYPE_DLCO:
        // Where an effort also has SVC data, as here and for FRC and SBN2, its own data comes
        // first and the SVC data second.
        if (auto* e = As<QVXDLCOEffort>(effort))
            return {&e->GetGasSourceData(), &e->GetSVCSourceData(), nullptr};
        break;
    case PF_TEST_TYPE_FRC:
        if (auto* e = As<QVXFRCEffort>(effort))
            return {&e->GetFRCSourceData(), &e->GetSVCSourceData(), nullptr};
        break;
    case PF_TEST_TYPE_MIPMEP:
        if (auto* e = As<QVXMIPMEPEffort>(effort))
            return {&e->GetMIPMEPSourceData(), nullptr, nullptr};
        break;
    case PF_TEST_TYPE_Static:
        if (auto* e = As<QVXStaticEffort>(effort))
            return {&e->GetStaticSourceData(), nullptr, nullptr};
        break;
    case PF_TEST_TYPE_Dynamic:
        if (auto* e = As<QVXDynamicEffort>(effort))
            return {&e->GetDynamicSourceData(), nullptr, nullptr};
        break;
    case PF_TEST_TYPE_SBN2:
        if (auto* e = As<QVXSBN2Effort>(effort))
            return {&e->GetSBN2SourceData(), &e->GetSVCSourceData(), nullptr};
        break;
    case PF_TEST_TYPE_Pleth:
        if (auto* e = As<QVXPlethEffort>(effort))
            return {&e->GetPlethOpenSourceData(), &e->GetPlethClosedSourceData(),
                    &e->GetPlethSVCSourceData()};
        break;
    case PF_TEST_TYPE_ExFVL:
        if (auto* e = As<QVXExFVLEffort>(effort))
            return {&e->GetExFVLInspiratorySourceData(), &e->GetExFVLExpiratorySourceData(), nullptr};
        break;
    case PF_TEST_TYPE_NICO:
        if (auto* e = As<QVXNICOEffort>(effort))
            return {&e->GetNICOSourceData(), nullptr, nullptr};
        break;
    case PF_TEST_TYPE_P100:
        if (auto* e = As<QVXP100Effort>(effort))
            return {&e->GetP100SourceData(), nullptr, nullptr};
        break;
    case PF_TEST_TYPE_DeltaCO2:
        if (auto* e = As<QVXDeltaCO2Effort>(effort))
            return {&e->GetSourceData(), nullptr, nullptr};
        break;
    default:
        break;
    }
    return {nullptr, nullptr, nullptr};
}

// Serialises the source data into a new blob on each call, so the result reflects the effort's
// state at that moment. A null source gives a default-constructed blob.
QVXBlobData ToBlob(const QVXSourceData* sourceData)
{
    QVXBlobData blob;
    if (sourceData != nullptr)
        sourceData->ToBlob(blob);
    return blob;
}
} // namespace

// Sets both outputs by reference. Success guarantees a visit but not a collection, so callers must
// test efforts for null before using it.
HRESULT CQVXExCalc::FilteredEfforts(int32_t lTestType, QVXVisit*& visit, QVXPFEffortsCollection*& efforts)
{
    visit = CurrentVisit();
    efforts = nullptr;
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    // For the lung volume type efforts stays null and the call still succeeds; the caller is
    // expected to read the visit's records instead.
    if (lTestType != lungVolumeTestType)
        efforts = EffortsOfTestType(*visit, lTestType);
    return S_OK;
}

// Success means that a visit was found, not that an effort was. Callers must check both the
// HRESULT and the effort pointer, which is null after a failure, a negative index, a missing
// collection or an index the collection has no effort for.
HRESULT CQVXExCalc::FindFilteredEffort(int32_t lTestType, int32_t lIndex, QVXPFEffort*& effort)
{
    effort = nullptr;
    QVXVisit* visit = nullptr;
    QVXPFEffortsCollection* efforts = nullptr;
    if (HRESULT result = FilteredEfforts(lTestType, visit, efforts); FAILED(result))
        return result;
    if (efforts != nullptr && lIndex >= 0)
        effort = efforts->GetFilteredEffort(lIndex);
    if (effort == nullptr)
        QVX_REPORT("Invalid effort index: %ld.", static_cast<long>(lIndex));
    return S_OK;
}

// The current visit must exist, since it is used here without a check; the callers test
// CurrentVisit first. The returned pointer refers into the visit's own records and is not for the
// caller to free.
const QVXPFEffort::LUNG_VOLUME_EFFORT* CQVXExCalc::FindLungVolumeRecord(int32_t lIndex)
{
    const auto& records = CurrentVisit()->GetLungVolumeEfforts();
    // The sign is tested before the cast to size_t, because -1 would turn into a huge unsigned
    // number. With 3 records, indexes 0 to 2 pass, while -1 and 3 are reported and give null.
    if (lIndex < 0 || static_cast<size_t>(lIndex) >= records.size())
    {
        QVX_REPORT("Invalid effort index: %ld.", static_cast<long>(lIndex));
        return nullptr;
    }
    return &records[static_cast<size_t>(lIndex)];
}

HRESULT CQVXExCalc::SetEffortFilter(int32_t lTestType, int32_t bpredFilter, int32_t bPreFilter,
                                    int32_t bChlgFilter, int32_t bPostFilter, int32_t bStageFilter,
                                    int32_t bAllSelectedFilter, int32_t bAllEffortsFilter,
                                    int32_t bAllSelectedPreFilter, int32_t bAllSelectedPostFilter)
{
    QVXVisit* visit = nullptr;
    QVXPFEffortsCollection* efforts = nullptr;
    if (HRESULT result = FilteredEfforts(lTestType, visit, efforts); FAILED(result))
        return result;
    // With no collection, as for the lung volume type, there is nothing to filter and the call
    // succeeds without effect.
    if (efforts != nullptr)
        efforts->SetEffortFilter(bpredFilter, bPreFilter, bChlgFilter, bPostFilter, bStageFilter,
                                 bAllSelectedFilter, bAllEffortsFilter, bAllSelectedPreFilter,
                                 bAllSelectedPostFilter);
    return S_OK;
}

HRESULT CQVXExCalc::GetFilteredEffortCount(int32_t lTestType, int32_t* lCount)
{
    if (lCount == nullptr)
        return E_POINTER;
    // Without the view right the count is set to 0 as well, so a caller that loops up to it does
    // nothing even if it ignores the result code.
    if (!CheckViewRight())
    {
        *lCount = 0;
        return E_ACCESSDENIED;
    }
    QVXVisit* visit = nullptr;
    QVXPFEffortsCollection* efforts = nullptr;
    if (HRESULT result = FilteredEfforts(lTestType, visit, efforts); FAILED(result))
        return result;
    // Lung volume records have no filter, so the count is the full number of records, matching the
    // range that FindLungVolumeRecord accepts. For other types a missing collection counts as 0.
    if (lTestType == lungVolumeTestType)
        *lCount = static_cast<int32_t>(visit->GetLungVolumeEfforts().size());
    else
        *lCount = efforts == nullptr ? 0 : efforts->GetFilteredEffortCount();
    return S_OK;
}

HRESULT CQVXExCalc::GetFilteredEffortPFParam(int32_t lTestType, int32_t lVariableID, int32_t lIndex,
                                             double* dValue)
{
    if (dValue == nullptr)
        return E_POINTER;
    *dValue = 0.0;
    // The output is already 0.0 at this point, so a refused call, a bad index and an unhandled
    // variable id all leave a defined value.
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    // This branch has to come before FindFilteredEffort, which finds no collection for the lung
    // volume type and would report every index as invalid.
    if (lTestType == lungVolumeTestType)
    {
        if (CurrentVisit() == nullptr)
            return ReportError(EXCALC_ERR_NO_VISIT);
        const QVXPFEffort::LUNG_VOLUME_EFFORT* record = FindLungVolumeRecord(lIndex);
        if (record == nullptr)
            return S_OK;
        // The record's first, second and fourth values, as stored.
        switch (lVariableID)
        {
        case 308:
            *dValue = record->RV;
            break;
        case 309:
            *dValue = record->ERV;
            break;
        case 310:
            *dValue = record->IC;
            break;
        default:
            break;
        }
        return S_OK;
    }
    QVXPFEffort* effort = nullptr;
    if (HRESULT result = FindFilteredEffort(lTestType, lIndex, effort); FAILED(result))
        return result;
    // Values from an effort are converted to display units by variable id, unlike the lung volume
    // values above, which are returned unconverted.
    if (effort != nullptr)
        *dValue = ToDisplayUnits(lVariableID, effort->GetVariable(lVariableID));
    return S_OK;
}

HRESULT CQVXExCalc::GetFilteredEffortTestMode(int32_t lTestType, int32_t lIndex, int32_t* lTestMode)
{
    if (lTestMode == nullptr)
        return E_POINTER;
    *lTestMode = 0;
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    if (lTestType == lungVolumeTestType)
    {
        if (CurrentVisit() == nullptr)
            return ReportError(EXCALC_ERR_NO_VISIT);
        // A lung volume record gives its kind as the mode, while an ordinary effort gives its
        // effort type id. The two come from different fields, so read the result together with the
        // test type.
        if (const QVXPFEffort::LUNG_VOLUME_EFFORT* record = FindLungVolumeRecord(lIndex))
            *lTestMode = record->kind;
        return S_OK;
    }
    QVXPFEffort* effort = nullptr;
    if (HRESULT result = FindFilteredEffort(lTestType, lIndex, effort); FAILED(result))
        return result;
    if (effort != nullptr)
        *lTestMode = effort->GetEffortTypeID();
    return S_OK;
}

HRESULT CQVXExCalc::GetFilteredEffortTime(int32_t lTestType, int32_t lIndex, QVXOleDateTime* date)
{
    if (date == nullptr)
        return E_POINTER;
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    QVXPFEffort* effort = nullptr;
    if (HRESULT result = FindFilteredEffort(lTestType, lIndex, effort); FAILED(result))
        return result;
    // The date is written only when an effort was found; a caller that needs a known value
    // otherwise should set it beforehand.
    if (effort != nullptr)
        *date = effort->GetEffortTime();
    return S_OK;
}

// Fills up to three byte arrays that the caller has already sized, normally from
// GetFilteredEffortBlobSizes, which uses the same source order. The arrays are not resized here,
// so an empty one receives nothing.
HRESULT CQVXExCalc::GetFilteredEffortBlobs(int32_t lTestType, int32_t lIndex, std::vector<uint8_t>* blob1,
                                           std::vector<uint8_t>* blob2, std::vector<uint8_t>* blob3)
{
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    QVXPFEffort* effort = nullptr;
    if (HRESULT result = FindFilteredEffort(lTestType, lIndex, effort); FAILED(result) || effort == nullptr)
        return result;
    const SourceDataSet sources = EffortSourceData(lTestType, *effort);
    const std::array<std::vector<uint8_t>*, 3> targets{blob1, blob2, blob3};
    for (size_t i = 0; i < sources.size(); ++i)
    {
        // A null target lets the caller ask for just some of the blobs; a null source means the
        // test type has no data in that position. Either way the remaining positions are still
        // handled.
        if (sources[i] == nullptr || targets[i] == nullptr)
            continue;
        // A 10-byte blob copied into a 4-byte array yields its first 4 bytes; a 6-byte blob copied
        // into an 8-byte array leaves the last 2 bytes as they were.
        const QVXBlobData blob = ToBlob(sources[i]);
        // The caller's array keeps its size; bytes beyond it are left out.
        const size_t count = std::min<size_t>(blob.GetLength(), targets[i]->size());
        if (count > 0)
            std::copy_n(blob.Lock(), count, targets[i]->begin());
    }
    return S_OK;
}

HRESULT CQVXExCalc::GetFilteredEffortBlobSizes(int32_t lTestType, int32_t lIndex, int32_t* lSize1,
                                               int32_t* lSize2, int32_t* lSize3)
{
    // All three pointers are required here, unlike the targets in GetFilteredEffortBlobs, because
    // each size is zeroed before the lookup.
    if (lSize1 == nullptr || lSize2 == nullptr || lSize3 == nullptr)
        return E_POINTER;
    *lSize1 = 0;
    *lSize2 = 0;
    *lSize3 = 0;
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    QVXPFEffort* effort = nullptr;
    if (HRESULT result = FindFilteredEffort(lTestType, lIndex, effort); FAILED(result) || effort == nullptr)
        return result;
    const SourceDataSet sources = EffortSourceData(lTestType, *effort);
    const std::array<int32_t*, 3> sizes{lSize1, lSize2, lSize3};
    for (size_t i = 0; i < sources.size(); ++i)
    {
        // Each size is found by actually serialising the data, so asking for sizes costs about as
        // much as producing the blobs. Positions without source data keep their 0.
        if (sources[i] != nullptr)
            *sizes[i] = static_cast<int32_t>(ToBlob(sources[i]).GetLength());
    }
    return S_OK;
}

HRESULT CQVXExCalc::GetFilteredEffortProtocolStageData(int32_t lTestType, int32_t lIndex, double* dCDU,
                                                       double* dDosage)
{
    if (dCDU == nullptr || dDosage == nullptr)
        return E_POINTER;
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    QVXPFEffort* effort = nullptr;
    if (HRESULT result = FindFilteredEffort(lTestType, lIndex, effort); FAILED(result))
        return result;
    // Both outputs are written together or not at all; without an effort they keep what the caller
    // put in them.
    if (effort != nullptr)
    {
        *dCDU = effort->GetEffortCDUs();
        *dDosage = effort->GetProtocolStage().GetDosage();
    }
    return S_OK;
}

HRESULT CQVXExCalc::SetFilteredEffortPhaseMarks(int32_t lTestType, int32_t lIndex,
                                                const std::vector<int16_t>& marks)
{
    if (!CheckEditRight())
        return E_ACCESSDENIED;
    // Only DeltaCO2 efforts take phase marks. Other types are refused before any lookup, so their
    // index is not examined.
    if (lTestType != PF_TEST_TYPE_DeltaCO2)
        return E_NOTIMPL;
    QVXPFEffort* effort = nullptr;
    if (HRESULT result = FindFilteredEffort(lTestType, lIndex, effort); FAILED(result))
        return result;
    // A missing effort and one of another class both end up as null here and are refused with the
    // same error.
    auto* deltaCO2 = effort != nullptr ? As<QVXDeltaCO2Effort>(*effort) : nullptr;
    if (deltaCO2 == nullptr)
        return ReportError(EXCALC_ERR_INDEX);
    // The marks go into a fixed-size array, so the count must match exactly before the copy; a
    // shorter or longer list is refused rather than padded or cut.
    std::array<int16_t, QVXDeltaCO2SourceData::PHASE_MARK_COUNT> held{};
    if (marks.size() != held.size())
        return ReportError(EXCALC_ERR_INDEX);
    std::copy(marks.begin(), marks.end(), held.begin());
    if (!deltaCO2->GetSourceData().SetPhaseMarks(held))
        return ReportError(EXCALC_ERR_INDEX);
    // No null check is needed, because FindFilteredEffort succeeds only when there is a current
    // visit. The recalculation follows the accepted marks so that results agree with them, and the
    // visit is then flagged as modified. The refusals above return before either step.
    QVXVisit* visit = CurrentVisit();
    deltaCO2->Calculate(visit);
    visit->SetModified(true);
    return S_OK;
}
