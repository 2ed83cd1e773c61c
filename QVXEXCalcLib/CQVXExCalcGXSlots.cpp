/*
 * Manages numbered calculation slots, each holding one set of derived exercise data, and reads
 * results out of them. The usual order is AddGXCalc, InitializeGXCalc to attach the current
 * visit's data, ComputeGXCalc, and then the getters. The slot's computed flag ties these together:
 * initialising clears it, computing or adding a breath sets it, and most getters refuse a slot
 * without it. Reads go mainly through ReadSlot, which checks the slot and passes its derived data
 * to a callback.
 */
#include "CQVXExCalc.h"

#include "QVXAssert.h"
#include "QVXGXDerivedData.h"
#include "QVXPatientFile.h"
#include "QVXVariable.h"
#include "QVXVisit.h"

#include <cfenv>

namespace
{
constexpr const char* noDerivedData = "GXDerivedData object does not exist.";
} // namespace

double CQVXExCalc::ToDisplayUnits(int32_t variableId, double value)
{
    // The conversion depends on the variable's id alone.
    QVXVariable variable;
    // A temporary variable carries nothing but the id, so callers can convert a value without
    // having the variable object it came from.
    variable.SetVariableId(variableId);
    return variable.ToDisplayUnits(value);
}

HRESULT CQVXExCalc::FindSlot(int32_t nCalcIndex, GXCalcSlot*& slot)
{
    // With 3 slots, indexes 0 to 2 are accepted, while -1 and 3 return the index error and leave
    // the slot pointer untouched.
    if (nCalcIndex < 0 || nCalcIndex >= static_cast<int32_t>(m_slots.size()))
        return ReportError(EXCALC_ERR_INDEX);
    slot = &m_slots[static_cast<size_t>(nCalcIndex)];
    return S_OK;
}

HRESULT CQVXExCalc::FindComputedSlot(int32_t nCalcIndex, GXCalcSlot*& slot)
{
    if (HRESULT result = FindSlot(nCalcIndex, slot); FAILED(result))
        return result;
    // The slot pointer is already set when this error is returned, so callers must go by the
    // result code and not by the pointer.
    if (!slot->computed)
        return ReportError(EXCALC_ERR_NOT_COMPUTED);
    return S_OK;
}

// Returns null, with a report, for a slot emptied by RemoveGXCalc. The slot keeps ownership of the
// object.
QVXGXDerivedData* CQVXExCalc::SlotDerivedData(GXCalcSlot& slot)
{
    if (slot.derivedData == nullptr)
        QVX_REPORT("%s", noDerivedData);
    return slot.derivedData.get();
}

HRESULT CQVXExCalc::AddGXCalc(int32_t* nCalcIndex)
{
    if (nCalcIndex == nullptr)
        return E_POINTER;
    // A new slot goes at the end and its index is the new size minus one, so the first one added
    // is 0. It has derived data but still needs InitializeGXCalc before it is computed.
    GXCalcSlot slot;
    slot.derivedData = std::make_unique<QVXGXDerivedData>();
    m_slots.push_back(std::move(slot));
    *nCalcIndex = static_cast<int32_t>(m_slots.size()) - 1;
    return S_OK;
}

HRESULT CQVXExCalc::RemoveGXCalc(int32_t nCalcIndex)
{
    GXCalcSlot* slot = nullptr;
    if (HRESULT result = FindSlot(nCalcIndex, slot); FAILED(result))
        return result;
    // The slot is emptied but stays in the list, because callers hold indexes into it. After
    // removing 1 out of 0, 1 and 2, slot 2 is still 2 and the next AddGXCalc returns 3.
    slot->derivedData.reset();
    slot->TDColumnIds.clear();
    slot->TDRows.clear();
    slot->TDStandardEventRecords.clear();
    slot->TABColumnIds.clear();
    slot->zoneRows.clear();
    slot->zoneRowTypes.clear();
    return S_OK;
}

void CQVXExCalc::InitializeSlot(GXCalcSlot& slot, QVXVisit& visit)
{
    // Clearing the flag makes the getters refuse old results, and keeps ComputeGXCalc from
    // skipping the work when it is called again with the same settings.
    slot.computed = false;
    if (slot.derivedData == nullptr)
        return;
    QVXGXTest& test = visit.GetGXTest();
    // Passes addresses of data owned by the visit and the patient file. The patient file must be
    // present, which InitializeGXCalc checks before it calls this.
    slot.derivedData->Initialize(&test.GetRawData(), &test.GetManuallyEnteredData(),
                                 &m_currentPatientFile->GetPatient(), &visit);
}

HRESULT CQVXExCalc::InitializeGXCalc(int32_t nCalcIndex)
{
    if (m_currentPatientFile == nullptr)
        return ReportError(EXCALC_ERR_NO_PATIENT);
    QVXVisitsCollection& visits = m_currentPatientFile->GetVisits();
    // An index of -1 means no visit is selected, so the first one is made current. This changes
    // the selection for later calls too.
    if (visits.GetCurrentIndex() == -1)
        visits.SetCurrentIndex(0);
    QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    // A negative index means all slots here, unlike in the other methods, where FindSlot refuses
    // it.
    if (nCalcIndex < 0)
    {
        for (GXCalcSlot& slot : m_slots)
            InitializeSlot(slot, *visit);
        return S_OK;
    }
    GXCalcSlot* slot = nullptr;
    if (HRESULT result = FindSlot(nCalcIndex, slot); FAILED(result))
        return result;
    InitializeSlot(*slot, *visit);
    return S_OK;
}

HRESULT CQVXExCalc::ComputeGXCalc(int32_t nCalcIndex, int32_t nAvgType, int32_t nAvgX, int32_t nAvgY,
                                  int32_t bOmitExcludedData)
{
    GXCalcSlot* slot = nullptr;
    if (HRESULT result = FindSlot(nCalcIndex, slot); FAILED(result))
        return result;
    // The calculations expect IEEE defaults: every exception masked,
    // rounding to nearest.
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);

    QVXAvgType averaging;
    averaging.SetType(static_cast<int16_t>(nAvgType));
    averaging.SetX(nAvgX);
    averaging.SetY(nAvgY);
    // Reduced to a bool so that different non-zero values compare as equal: 1 followed by -1
    // counts as the same setting and does not cause a new computation.
    const bool omitExcluded = bOmitExcludedData != 0;
    // Repeating a call with the same averaging and the same omit setting returns at once. A change
    // in either one, or an InitializeGXCalc in between, leads to a full computation.
    if (slot->computed && slot->averaging == averaging && slot->omitExcluded == omitExcluded)
        return S_OK;
    slot->computed = true;
    if (slot->derivedData != nullptr)
        slot->derivedData->Compute(averaging, omitExcluded);
    else
        QVX_REPORT("%s", noDerivedData);
    // The settings are kept for the comparison above and for NewGXBreathAdded, which uses the
    // stored averaging.
    slot->averaging = averaging;
    slot->omitExcluded = omitExcluded;
    return S_OK;
}

// Extends each slot by the newest breath using the averaging from its last computation, instead of
// computing everything again.
HRESULT CQVXExCalc::NewGXBreathAdded()
{
    for (GXCalcSlot& slot : m_slots)
    {
        if (slot.derivedData != nullptr)
            slot.derivedData->AddNewBreath(slot.averaging);
        // Marks the slot as readable without a ComputeGXCalc call. A later ComputeGXCalc with the
        // stored settings then returns early and keeps these results.
        slot.computed = true;
    }
    return S_OK;
}

// The callback runs at most once, and only if the slot passes its check and has derived data. A
// slot without derived data still returns S_OK, so outputs written by the callback then keep their
// earlier values.
HRESULT CQVXExCalc::ReadSlot(int32_t nCalcIndex, bool computedOnly,
                             const std::function<void(const QVXGXDerivedData&)>& read)
{
    GXCalcSlot* slot = nullptr;
    const HRESULT found = computedOnly ? FindComputedSlot(nCalcIndex, slot) : FindSlot(nCalcIndex, slot);
    if (FAILED(found))
        return found;
    if (const QVXGXDerivedData* derived = SlotDerivedData(*slot))
        read(*derived);
    return S_OK;
}

// Takes the getter as a member pointer, so that the breath markers below share one null check and
// one computed check and differ only in the member they name.
HRESULT CQVXExCalc::GetSlotMarker(int32_t nCalcIndex, int32_t* output,
                                  int (QVXGXDerivedData::*marker)() const)
{
    if (output == nullptr)
        return E_POINTER;
    return ReadSlot(nCalcIndex, true,
                    [&](const QVXGXDerivedData& derived) { *output = (derived.*marker)(); });
}

HRESULT CQVXExCalc::GetGXBreathCount(int32_t nCalcIndex, int32_t* nBreathCount)
{
    return GetSlotMarker(nCalcIndex, nBreathCount, &QVXGXDerivedData::GetBreathCount);
}

HRESULT CQVXExCalc::GetGXWorkStartBreath(int32_t nCalcIndex, int32_t* pBreath)
{
    return GetSlotMarker(nCalcIndex, pBreath, &QVXGXDerivedData::GetWorkStartBreath);
}

HRESULT CQVXExCalc::GetGXMaxWorkBreath(int32_t nCalcIndex, int32_t* pBreath)
{
    return GetSlotMarker(nCalcIndex, pBreath, &QVXGXDerivedData::GetMaxWorkBreath);
}

HRESULT CQVXExCalc::GetGXMaxVO2Breath(int32_t nCalcIndex, int32_t* pBreath)
{
    return GetSlotMarker(nCalcIndex, pBreath, &QVXGXDerivedData::GetMaxVO2Breath);
}

HRESULT CQVXExCalc::GetGXATBreath(int32_t nCalcIndex, int32_t* pBreath)
{
    return GetSlotMarker(nCalcIndex, pBreath, &QVXGXDerivedData::GetATBreath);
}

HRESULT CQVXExCalc::GetGXRCBreath(int32_t nCalcIndex, int32_t* pBreath)
{
    return GetSlotMarker(nCalcIndex, pBreath, &QVXGXDerivedData::GetRCBreath);
}

HRESULT CQVXExCalc::GetGXRER1Breath(int32_t nCalcIndex, int32_t* pBreath)
{
    return GetSlotMarker(nCalcIndex, pBreath, &QVXGXDerivedData::GetRER1Breath);
}

HRESULT CQVXExCalc::GetGXExerciseStartBreath(int32_t nCalcIndex, int32_t* pBreath)
{
    return GetSlotMarker(nCalcIndex, pBreath, &QVXGXDerivedData::GetExerciseStartBreath);
}

HRESULT CQVXExCalc::GetGXRecoveryStartBreath(int32_t nCalcIndex, int32_t* pBreath)
{
    return GetSlotMarker(nCalcIndex, pBreath, &QVXGXDerivedData::GetRecoveryStartBreath);
}

HRESULT CQVXExCalc::GetGXBreathIndexFromTime(int32_t nCalcIndex, int16_t nTime, int32_t* pIndex)
{
    if (pIndex == nullptr)
        return E_POINTER;
    // Passing false skips the computed check, so a time can be looked up in a slot that has not
    // been computed yet.
    return ReadSlot(nCalcIndex, false,
                    [&](const QVXGXDerivedData& derived)
                    { *pIndex = derived.GetBreathIndexFromTime(nTime); });
}

// Neither output pointer is checked here; the callers must do that. The value is set to EMPTY
// first, so a refused slot leaves it so, while bEmpty is written only once a value has been read.
HRESULT CQVXExCalc::GetSlotValue(int32_t nCalcIndex, int32_t variableId, bool convert, int32_t* bEmpty,
                                 float* fValue, const std::function<double(const QVXGXDerivedData&)>& read)
{
    *fValue = QVXGXDerivedData::EMPTY;
    return ReadSlot(nCalcIndex, true,
                    [&](const QVXGXDerivedData& derived)
                    {
                        const double value = read(derived);
                        // The comparison is made before the unit conversion, since a converted
                        // EMPTY might no longer match, and after narrowing to float, the type the
                        // caller receives.
                        if (static_cast<float>(value) == QVXGXDerivedData::EMPTY)
                        {
                            *bEmpty = 1;
                            return;
                        }
                        *bEmpty = 0;
                        *fValue = static_cast<float>(convert ? ToDisplayUnits(variableId, value) : value);
                    });
}

HRESULT CQVXExCalc::GetGXSummaryData(int32_t nCalcIndex, int32_t nVariableNumber, int32_t nDataType,
                                     int32_t* bEmpty, float* fValue)
{
    if (bEmpty == nullptr || fValue == nullptr)
        return E_POINTER;
    // Percentages take no unit conversion.
    return GetSlotValue(
        nCalcIndex, nVariableNumber, !QVXGXDerivedData::IsPercentSummaryType(nDataType), bEmpty, fValue,
        [&](const QVXGXDerivedData& derived) { return derived.GetSummaryValue(nVariableNumber, nDataType); });
}

HRESULT CQVXExCalc::GetTimeData(int32_t nCalcIndex, int32_t nVariableNumber, int32_t nBreathIndex,
                                int32_t* bEmpty, float* fValue)
{
    if (bEmpty == nullptr || fValue == nullptr)
        return E_POINTER;
    // A refused caller gets the same outputs as for an empty value, so no breath data is passed
    // on.
    if (!CheckViewRight())
    {
        *bEmpty = 1;
        *fValue = QVXGXDerivedData::EMPTY;
        return E_ACCESSDENIED;
    }
    return GetSlotValue(nCalcIndex, nVariableNumber, true, bEmpty, fValue,
                        [&](const QVXGXDerivedData& derived)
                        { return derived.GetBreathValue(nBreathIndex, nVariableNumber, true); });
}

HRESULT CQVXExCalc::GetGXBxBData(int32_t nCalcIndex, int32_t lVariable, int32_t nBreath, double* pValue)
{
    if (pValue == nullptr)
        return E_POINTER;
    // Returns the converted value as a double, without the float narrowing and empty flag of
    // GetTimeData.
    return ReadSlot(nCalcIndex, true,
                    [&](const QVXGXDerivedData& derived) {
                        *pValue =
                            ToDisplayUnits(lVariable, derived.GetBreathValue(nBreath, lVariable, false));
                    });
}

HRESULT CQVXExCalc::GetGXConstantValue(int32_t nCalcIndex, int32_t nCalcNumber, std::string* strConstantValue)
{
    if (strConstantValue == nullptr)
        return E_POINTER;
    return ReadSlot(nCalcIndex, true,
                    [&](const QVXGXDerivedData& derived)
                    { derived.GetConstantValue(nCalcNumber, *strConstantValue); });
}

HRESULT CQVXExCalc::GetZoneData(int32_t /*nCalcIndex*/, int32_t* /*nRowCount*/, int32_t* /*nColumnCount*/)
{
    return S_OK;
}

HRESULT CQVXExCalc::GetZoneRow(int32_t nCalcIndex, int32_t nRowIndex, int32_t* nRowType,
                               std::string* bstrRowData)
{
    if (nRowType == nullptr || bstrRowData == nullptr)
        return E_POINTER;
    // Both outputs are reset before the refusal, so the caller is not left with the type or text
    // of an earlier row.
    if (!CheckViewRight())
    {
        *nRowType = 0;
        bstrRowData->clear();
        return E_ACCESSDENIED;
    }
    GXCalcSlot* slot = nullptr;
    if (HRESULT result = FindComputedSlot(nCalcIndex, slot); FAILED(result))
        return result;
    // Zone rows are never filled, so every index is out of range; a
    // negative one is refused alike.
    if (nRowIndex < 0 || nRowIndex >= static_cast<int32_t>(slot->zoneRows.size()))
        return ReportError(EXCALC_ERR_ROW_INDEX);
    *nRowType = slot->zoneRowTypes[static_cast<size_t>(nRowIndex)];
    *bstrRowData = slot->zoneRows[static_cast<size_t>(nRowIndex)];
    return S_OK;
}
