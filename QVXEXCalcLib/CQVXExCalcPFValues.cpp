/*
 * Finds one PF value of a visit by parameter id and data type, loading the efforts of the test
 * behind it first. GetPFValue sorts the ids: supplemental oxygen gives a text, the stage ids go to
 * GetPFStageValue, and the others are asked of the visit and, depending on the data type,
 * converted to display units. An id without a test and a database that does not open give 0.0, not
 * an error.
 */
#include "CQVXExCalc.h"

#include "QVXAssert.h"
#include "QVXBloodEffort.h"
#include "QVXPFEffortsCollection.h"
#include "QVXVariable.h"
#include "QVXVisit.h"

namespace
{
constexpr int32_t supplementalOxygenId = 999;
constexpr int32_t noValueId = 5001;
constexpr int32_t stageDosageId = 5002;
constexpr int32_t stageDoseUnitsId = 5003;
constexpr int32_t cumulativeDoseUnitsId = 5004;

// The effort of the kind a data type names: pre, challenge or post.
const QVXPFEffort* EffortOfDataType(QVXPFEffortsCollection& efforts, int32_t dataType)
{
    switch (dataType)
    {
    case PF_DATA_TYPE_Pre:
        return efforts.GetKind2Effort();
    case PF_DATA_TYPE_Chlg:
        return efforts.GetKind4Effort();
    case 10107:
        return efforts.GetKind3Effort();
    default:
        return nullptr;
    }
}

// Together with IsUnconvertedDataType this splits the ids 10101 to 10121 without overlap, so a new
// data type must go into one of the two. GetPFValue reports an id found in neither and returns its
// value unconverted.
bool IsConvertedDataType(int32_t dataType)
{
    switch (dataType)
    {
    case 10101:
    case 10102:
    case 10104:
    case 10107:
    case 10110:
    case 10111:
    case 10112:
        return true;
    default:
        return dataType >= 10116 && dataType <= 10121;
    }
}

bool IsUnconvertedDataType(int32_t dataType)
{
    switch (dataType)
    {
    case 10103:
    case 10105:
    case 10106:
    case 10108:
    case 10109:
    case 10113:
    case 10114:
    case 10115:
        return true;
    default:
        return false;
    }
}
} // namespace

// Null comes back in two ways: the listed types without an effort collection give it quietly, an
// unlisted number is reported first. The collection belongs to the visit, so the pointer must not
// outlive it.
QVXPFEffortsCollection* CQVXExCalc::EffortsOfTestType(QVXVisit& visit, int32_t testType)
{
    switch (testType)
    {
    case PF_TEST_TYPE_FVC:
        return &visit.GetFVCEfforts();
    case PF_TEST_TYPE_MVV:
        return &visit.GetMVVEfforts();
    case PF_TEST_TYPE_SVC:
        return &visit.GetSVCEfforts();
    case PF_TEST_TYPE_DLCO:
        return &visit.GetDLCOEfforts();
    case PF_TEST_TYPE_FRC:
        return &visit.GetFRCEfforts();
    case PF_TEST_TYPE_Blood:
        return &visit.GetBloodEfforts();
    case PF_TEST_TYPE_MIPMEP:
        return &visit.GetMIPMEPEfforts();
    case PF_TEST_TYPE_Static:
        return &visit.GetStaticEfforts();
    case PF_TEST_TYPE_Dynamic:
        return &visit.GetDynamicEfforts();
    case PF_TEST_TYPE_SBN2:
        return &visit.GetSBN2Efforts();
    case PF_TEST_TYPE_Pleth:
        return &visit.GetPlethEfforts();
    case PF_TEST_TYPE_P100:
        return &visit.GetP100Efforts();
    case PF_TEST_TYPE_DeltaCO2:
        return &visit.GetDeltaCO2Efforts();
    case PF_TEST_TYPE_ExFVL:
        return &visit.GetGXTest().GetExFVLEfforts();
    case PF_TEST_TYPE_NICO:
        return &visit.GetGXTest().GetNICOEfforts();
    case PF_TEST_TYPE_None:
    case PF_TEST_TYPE_TransData:
    case PF_TEST_TYPE_WorkData:
    case PF_TEST_TYPE_GX:
        return nullptr;
    default:
        QVX_REPORT("Invalid test type: %d.", testType);
        return nullptr;
    }
}

// Brings every effort of the test in, unless the visit holds them already.
void CQVXExCalc::LoadOnePFTest(QVXVisit& visit, int32_t testType)
{
    // With the store closed nothing is loaded and the visit keeps what it has.
    if (m_patientDataStore.IsOpened())
        m_patientDataStore.LoadOnePFTest(&visit, testType, 1);
}

std::string CQVXExCalc::SupplementalOxygenText(const QVXPFEffort& effort)
{
    // The device text is read from blood efforts only; another kind of effort fails the cast and
    // gives an empty string.
    const auto* bloodEffort = dynamic_cast<const QVXBloodEffort*>(&effort);
    return bloodEffort == nullptr ? std::string() : bloodEffort->GetSupO2Device();
}

double CQVXExCalc::GetPFValue(int32_t paramId, int32_t dataType, QVXVisit& visit, std::string& text)
{
    text.clear();
    if (paramId == supplementalOxygenId)
    {
        if (const QVXPFEffort* effort = EffortOfDataType(visit.GetBloodEfforts(), dataType))
            text = SupplementalOxygenText(*effort);
        return 0.0;
    }
    if (paramId == noValueId)
        return 0.0;
    // The range is 5002 to 5004. These ids leave before the test type lookup, because their value
    // is searched for across several tests.
    if (paramId >= stageDosageId && paramId <= cumulativeDoseUnitsId)
        return GetPFStageValue(paramId, dataType, visit);

    int32_t testType = 0;
    GetVariableTestType(paramId, testType);
    if (testType == 0)
        return 0.0;
    if (FAILED(OpenDatabase()))
        return 0.0;
    LoadOnePFTest(visit, testType);
    double limitFactor = 0.0;
    // There is no early exit, so the last entry with this id gives the limit; an id that is not
    // listed leaves it at 0.0.
    for (const QVXVariable& variable : m_variables.GetItems())
    {
        if (variable.GetVariableId() == paramId)
            limitFactor = variable.Get95Percent();
    }
    const double value = visit.GetPFValue(static_cast<PF_TEST_TYPE>(testType), paramId,
                                          static_cast<PF_DATA_TYPE>(dataType), limitFactor);
    if (IsConvertedDataType(dataType))
        return ToDisplayUnits(paramId, value);
    if (!IsUnconvertedDataType(dataType))
        QVX_REPORT("Invalid PF data type: %d.", dataType);
    return value;
}

double CQVXExCalc::GetPFStageValue(int32_t paramId, int32_t dataType, QVXVisit& visit)
{
    if (FAILED(OpenDatabase()))
        return 0.0;
    // The first test in this order that has an effort of the wanted kind decides, even if its
    // stage value is 0; the tests after it are not loaded.
    for (int32_t testType : {1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 16})
    {
        LoadOnePFTest(visit, testType);
        QVXPFEffortsCollection* efforts = EffortsOfTestType(visit, testType);
        if (efforts == nullptr || efforts->GetCount() == 0)
            continue;
        const QVXPFEffort* effort = EffortOfDataType(*efforts, dataType);
        if (effort == nullptr)
            continue;
        const QVXPFProtocolStage& stage = effort->GetProtocolStage();
        switch (paramId)
        {
        case stageDosageId:
            return stage.GetDosage();
        // Dose units are dosage times breaths: 2.5 with 4 breaths gives 10.
        case stageDoseUnitsId:
            return stage.GetDosage() * stage.GetBreaths();
        case cumulativeDoseUnitsId:
            return effort->GetEffortCDUs();
        default:
            QVX_REPORT("Invalid stage ID: %d.", paramId);
            return 0.0;
        }
    }
    return 0.0;
}
