/*
 * Answers questions about a visit's test results: a single value by data type, whether a value
 * lies in its normal range, and the text and numbers for a report. GetPFValue is the hub; it picks
 * the effort or reference row from the test's collection and leaves limits and variability to the
 * private helpers, while the range checks call back into it for their limits. Throughout, 0.0
 * doubles as "no value", so missing rows, missing predictions and unknown limits all flow through
 * the same zero tests.
 */
#include "QVXVisit.h"

#include "QVXAssert.h"
#include "QVXBloodEffort.h"
#include "QVXLMSLimits.h"
#include "QVXVariable.h"

#include <algorithm>
#include <cfloat>

namespace
{
// The variable id for which the blood test answers its oxygen device text.
constexpr int SUP_O2_DEVICE_ID = 999;

// The values of s_LLULNCalcAlgorithm that GetLimitOfNormal accepts; any other is reported and
// yields no limit.
constexpr int32_t PERCENT_OF_PREDICTED = 1;
constexpr int32_t STANDARD_DEVIATIONS = 2;

// Tests that have values elsewhere (transfer, work, gas-exchange and Kinora
// tables, the exercise flow-volume and NICO efforts) or none at all.
bool HasNoPFValues(PF_TEST_TYPE test)
{
    // These types give an empty result silently, whereas a type that has no efforts collection is
    // reported by the callers.
    switch (test)
    {
    case PF_TEST_TYPE_None:
    case PF_TEST_TYPE_TransData:
    case PF_TEST_TYPE_WorkData:
    case PF_TEST_TYPE_GX:
    case PF_TEST_TYPE_ExFVL:
    case PF_TEST_TYPE_NICO:
    case PF_TEST_TYPE_Kinora:
        return true;
    default:
        return false;
    }
}

// Measured efforts are not stage results, so a report lookup by stage label can't stop at a single
// trial of that stage.
bool IsStageResultKind(uint8_t kind)
{
    return kind == QVXPFEffort::KindPre || kind == QVXPFEffort::KindPost ||
           kind == QVXPFEffort::KindChallenge || kind == QVXPFEffort::KindStage;
}

// A missing row reads as 0.0, just like a variable that is zero; callers can't tell the two apart.
double ValueOf(const QVXPFEffort* effort, int variableId)
{
    return effort != nullptr ? effort->GetVariable(variableId) : 0.0;
}

// The LMS power of a variable; 0 for a variable whose rows are predicted
// and SD.
double LMSPowerOf(const QVXPFEffortsCollection& efforts, int variableId)
{
    return ValueOf(efforts.GetLMSPowerEffort(), variableId);
}

// value / predicted × 100; 0.0 without either or with a predicted 0.
double PercentOfPredicted(const QVXPFEffort* effort, const QVXPFEffort* predictedRow, int variableId)
{
    if (effort == nullptr || predictedRow == nullptr)
        return 0.0;
    const double predicted = predictedRow->GetVariable(variableId);
    if (predicted == 0.0)
        return 0.0;
    // For example, 3.2 against a predicted 4.0 gives 80.
    return effort->GetVariable(variableId) / predicted * 100.0;
}

// Change from the Pre value in percent; 0.0 without either or with a 0.
double PercentChange(const QVXPFEffort* effort, const QVXPFEffort* preEffort, int variableId)
{
    if (effort == nullptr || preEffort == nullptr)
        return 0.0;
    const double value = effort->GetVariable(variableId);
    const double preValue = preEffort->GetVariable(variableId);
    // A zero Pre value would divide by zero, and a zero value stands for a missing result, which
    // would otherwise show as a change of -100 percent.
    if (value == 0.0 || preValue == 0.0)
        return 0.0;
    // The sign shows the direction: from 2.5 to 2.8 is +12, from 2.5 to 2.0 is -20.
    return (value - preValue) / preValue * 100.0;
}
} // namespace

// The limit factor matters only for the LLN and ULN data types; the others ignore it.
double QVXVisit::GetPFValue(PF_TEST_TYPE test, int variableId, PF_DATA_TYPE dataType, double limitFactor)
{
    if (HasNoPFValues(test))
        return 0.0;
    QVXPFEffortsCollection* efforts = GetEffortsCollection(test);
    if (efforts == nullptr)
    {
        QVX_REPORT("Invalid test type %d.", static_cast<int>(test));
        return 0.0;
    }

    // Each of these may be null when the test lacks that row or result, so the cases below go
    // through helpers that accept null or check it themselves.
    const QVXPFEffort* predictedRow = efforts->GetPredEffort();
    const QVXPFEffort* preEffort = efforts->GetKind2Effort();
    const QVXPFEffort* postEffort = efforts->GetKind3Effort();
    const QVXPFEffort* challengeEffort = efforts->GetKind4Effort();
    switch (dataType)
    {
    case PF_DATA_TYPE_Pred:
        return ValueOf(predictedRow, variableId);
    case PF_DATA_TYPE_Pre:
        return ValueOf(preEffort, variableId);
    case PF_DATA_TYPE_PrePctPred:
        return PercentOfPredicted(preEffort, predictedRow, variableId);
    case PF_DATA_TYPE_Chlg:
        return ValueOf(challengeEffort, variableId);
    case PF_DATA_TYPE_ChlgPctPred:
        return PercentOfPredicted(challengeEffort, predictedRow, variableId);
    case PF_DATA_TYPE_ChlgPctChange:
        return PercentChange(challengeEffort, preEffort, variableId);
    case PF_DATA_TYPE_Post:
        return ValueOf(postEffort, variableId);
    case PF_DATA_TYPE_PostPctPred:
        return PercentOfPredicted(postEffort, predictedRow, variableId);
    case PF_DATA_TYPE_PostPctChange:
        return PercentChange(postEffort, preEffort, variableId);
    case PF_DATA_TYPE_SD:
        return ValueOf(efforts->GetSDEffort(), variableId);
    case PF_DATA_TYPE_LLN:
        return GetLimitOfNormal(*efforts, variableId, false, limitFactor);
    case PF_DATA_TYPE_ULN:
        return GetLimitOfNormal(*efforts, variableId, true, limitFactor);
    case PF_DATA_TYPE_ZScore:
    {
        // The Z-score is worked out for the Pre result only, and needs a non-zero predicted value,
        // SD and Pre value.
        const QVXPFEffort* sdRow = efforts->GetSDEffort();
        if (predictedRow == nullptr || sdRow == nullptr || preEffort == nullptr)
            return 0.0;
        const double predicted = predictedRow->GetVariable(variableId);
        const double standardDeviation = sdRow->GetVariable(variableId);
        const double preValue = preEffort->GetVariable(variableId);
        if (predicted == 0.0 || standardDeviation == 0.0 || preValue == 0.0)
            return 0.0;
        // A non-zero power selects the LMS formula, with the predicted and SD rows supplying its
        // other two parameters. Otherwise the score is the plain distance in SDs: 3.0 against 4.0
        // with an SD of 0.5 gives -2.
        if (const double power = LMSPowerOf(*efforts, variableId); power != 0.0)
            return QVXLMSLimits::ZScore(preValue, predicted, power, standardDeviation);
        return (preValue - predicted) / standardDeviation;
    }
    case PF_DATA_TYPE_PreVariability:
        return GetStageVariability(*efforts, variableId, preEffort);
    case PF_DATA_TYPE_PostVariability:
        return GetStageVariability(*efforts, variableId, postEffort);
    case PF_DATA_TYPE_PreStageMin:
    case PF_DATA_TYPE_PreStageMax:
    case PF_DATA_TYPE_PostStageMin:
    case PF_DATA_TYPE_PostStageMax:
    case PF_DATA_TYPE_ChlgStageMin:
    case PF_DATA_TYPE_ChlgStageMax:
    {
        const bool minimum = dataType == PF_DATA_TYPE_PreStageMin || dataType == PF_DATA_TYPE_PostStageMin ||
                             dataType == PF_DATA_TYPE_ChlgStageMin;
        // This relies on the enumerators being ordered Pre, Post, Chlg with each minimum and
        // maximum together; reordering them would pick the wrong effort. The case labels keep
        // other data types out of here.
        const QVXPFEffort* resultEffort = dataType <= PF_DATA_TYPE_PreStageMax    ? preEffort
                                          : dataType <= PF_DATA_TYPE_PostStageMax ? postEffort
                                                                                  : challengeEffort;
        if (resultEffort == nullptr)
            return 0.0;
        const QVXPFProtocolStage& stage = resultEffort->GetProtocolStage();
        return minimum ? efforts->GetStageMinValue(&stage, variableId)
                       : efforts->GetStageMaxValue(&stage, variableId);
    }
    }
    // Every case above returns, so only a data type without a case gets this far.
    QVX_REPORT("Invalid PF data type: %d.", static_cast<int>(dataType));
    return 0.0;
}

bool QVXVisit::IsWithinNormalRange(PF_TEST_TYPE test, int variableId, double limitFactor, double value)
{
    // A lower limit of 0 means unknown in the low-only check that follows, and then every value
    // passes.
    const double lowerLimit = GetPFValue(test, variableId, PF_DATA_TYPE_LLN, limitFactor);
    // Spirometry against LMS limits is abnormal only when low: a large
    // FEV1, FVC or FEV6 is no finding.
    if (IsAbnormalOnlyWhenLow(test, variableId))
        return lowerLimit == 0.0 || lowerLimit <= value;
    // Both limits must be 0 to mean "no range", since one alone can be genuine: by percent of
    // predicted, a factor of 10 on a predicted 4.0 gives limits of 0 and 8.
    const double upperLimit = GetPFValue(test, variableId, PF_DATA_TYPE_ULN, limitFactor);
    // No range known.
    if (upperLimit == 0.0 && lowerLimit == 0.0)
        return true;
    // Both ends count as normal: with limits of 3.2 and 4.8, a value of exactly 3.2 is within
    // range.
    return lowerLimit <= value && value <= upperLimit;
}

// True only for FVC and SVC tests whose variable has a non-zero LMS power; the same variable with
// plain predicted and SD rows is checked on both sides.
bool QVXVisit::IsAbnormalOnlyWhenLow(PF_TEST_TYPE test, int variableId)
{
    if (test != PF_TEST_TYPE_FVC && test != PF_TEST_TYPE_SVC)
        return false;
    QVXPFEffortsCollection* efforts = GetEffortsCollection(test);
    return efforts != nullptr && LMSPowerOf(*efforts, variableId) != 0.0;
}

bool QVXVisit::IsOutsideNormalRange(const QVXVariable* variable, PF_DATA_TYPE dataType)
{
    if (variable == nullptr)
    {
        QVX_REPORT("QVXVariable object does not exist.");
        return false;
    }
    switch (dataType)
    {
    // Predicted values, percentages and changes have no normal range.
    case PF_DATA_TYPE_Pred:
    case PF_DATA_TYPE_PrePctPred:
    case PF_DATA_TYPE_ChlgPctPred:
    case PF_DATA_TYPE_ChlgPctChange:
    case PF_DATA_TYPE_PostPctPred:
    case PF_DATA_TYPE_PostPctChange:
        return false;
    default:
        break;
    }
    const auto test = static_cast<PF_TEST_TYPE>(variable->GetTestType());
    const int variableId = variable->GetVariableId();
    const double limitFactor = variable->Get95Percent();
    // Without a predicted value GetLimitOfNormal can give no limits, so nothing is flagged.
    if (GetPFValue(test, variableId, PF_DATA_TYPE_Pred, limitFactor) == 0.0)
        return false;
    const double value = GetPFValue(test, variableId, dataType, limitFactor);
    return !IsWithinNormalRange(test, variableId, limitFactor, value);
}

bool QVXVisit::GetVariableReportText(PF_TEST_TYPE test, int variableId, const std::string& stageLabel,
                                     double& value, double& baselineValue, std::string& text)
{
    // The outputs are reset before any check, so a false return leaves zeros and empty text rather
    // than the caller's old values.
    value = 0.0;
    baselineValue = 0.0;
    text.clear();
    if (HasNoPFValues(test))
        return false;
    QVXPFEffortsCollection* efforts = GetEffortsCollection(test);
    if (efforts == nullptr)
    {
        QVX_REPORT("Invalid test type: %d.", static_cast<int>(test));
        return false;
    }
    for (int index = 0; index < efforts->GetCount(); ++index)
    {
        const QVXPFEffort* effort = efforts->GetItem(index);
        // The first stage result with exactly this label wins; later ones with the same label are
        // not looked at.
        if (!IsStageResultKind(effort->GetEffortTypeID()) ||
            effort->GetProtocolStage().GetLabel() != stageLabel)
            continue;
        if (variableId == SUP_O2_DEVICE_ID)
        {
            // Only a blood effort can supply the device text. For another effort the text stays
            // empty, yet the result is still true because the stage was found.
            if (const auto* bloodEffort = dynamic_cast<const QVXBloodEffort*>(effort))
                text = bloodEffort->GetSupO2Device();
            return true;
        }
        value = effort->GetVariable(variableId);
        // The baseline is the test's Pre result, whichever stage was asked for, and stays 0.0 when
        // there is none.
        if (const QVXPFEffort* preEffort = efforts->GetKind2Effort())
            baselineValue = preEffort->GetVariable(variableId);
        return true;
    }
    return false;
}

// Returns 0.0 for "no limit", which IsWithinNormalRange depends on. The LMS formula takes
// precedence, so the configured algorithm applies only to variables without a power.
double QVXVisit::GetLimitOfNormal(QVXPFEffortsCollection& efforts, int variableId, bool upper,
                                  double limitFactor)
{
    if (limitFactor == 0.0)
        return 0.0;
    const double standardDeviation = ValueOf(efforts.GetSDEffort(), variableId);
    const double predicted = ValueOf(efforts.GetPredEffort(), variableId);
    if (predicted == 0.0)
        return 0.0;
    if (const double power = LMSPowerOf(efforts, variableId); power != 0.0)
        return QVXLMSLimits::LimitOfNormal(predicted, power, standardDeviation, limitFactor, upper);
    // The same limit factor means different things by algorithm: tenths of the predicted value in
    // one, a number of SDs in the other.
    const int32_t algorithm = s_LLULNCalcAlgorithm;
    switch (algorithm)
    {
    case PERCENT_OF_PREDICTED:
        // A factor of 2 gives 80 and 120 percent of predicted.
        return upper ? (10.0 + limitFactor) * predicted * 0.1 : (10.0 - limitFactor) * predicted * 0.1;
    case STANDARD_DEVIATIONS:
        // A zero SD would collapse both limits onto the predicted value and make nearly everything
        // abnormal. With a predicted 4.0, an SD of 0.5 and a factor of 2, the limits are 3.0 and
        // 5.0.
        if (standardDeviation == 0.0)
            return 0.0;
        return upper ? predicted + standardDeviation * limitFactor
                     : predicted - standardDeviation * limitFactor;
    default:
        QVX_REPORT("Invalid LLULN Calc algorithm: %d.", static_cast<int>(algorithm));
        return 0.0;
    }
}

// The spread of a stage's selected measured efforts as a percentage of the predicted value, not of
// their mean. The result effort serves only to identify the stage.
double QVXVisit::GetStageVariability(QVXPFEffortsCollection& efforts, int variableId,
                                     const QVXPFEffort* resultEffort)
{
    const QVXPFEffort* predictedRow = efforts.GetPredEffort();
    if (predictedRow == nullptr || resultEffort == nullptr)
        return 0.0;
    const double predicted = predictedRow->GetVariable(variableId);
    if (predicted == 0.0)
        return 0.0;
    const int stageIndex = resultEffort->GetProtocolStage().GetIndex();
    // Starting from the opposite extremes lets the first value counted replace both.
    double smallest = FLT_MAX;
    double largest = -FLT_MAX;
    int count = 0;
    for (int index = 0; index < efforts.GetCount(); ++index)
    {
        const QVXPFEffort* effort = efforts.GetItem(index);
        // The stage result itself is excluded by its kind, so it can't influence the spread of the
        // trials behind it.
        if (effort->GetProtocolStage().GetIndex() != stageIndex || !effort->IsSelected(0) ||
            effort->GetEffortTypeID() != QVXPFEffort::KindMeasured)
            continue;
        const double value = effort->GetVariable(variableId);
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
        ++count;
    }
    // With no effort counted, the starting extremes would produce a huge negative spread. A single
    // effort gives 0.0 as well.
    if (count == 0)
        return 0.0;
    // For example, 3.1, 3.4 and 3.0 with a predicted 4.0 give 10 percent.
    return (largest - smallest) / predicted * 100.0;
}
