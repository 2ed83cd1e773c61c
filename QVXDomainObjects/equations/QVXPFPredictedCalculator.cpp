/*
 * Works out the predicted value and its spread for each lung function variable of one patient,
 * fills in some values no equation gave, and writes them to a visit. The calls go SetInputs,
 * Compute, StoreResults: sex, race and age band decide which equations are picked from the
 * selected authors. Compute first builds m_rows, two rows per variable, by preparing and
 * evaluating equation texts, then derives ratios and lung volumes in those same rows. A value of 0
 * means there is none, and the derivations use that to tell what they may fill.
 */
#include "QVXPFPredictedCalculator.h"

#include "QVXEquationEvaluator.h"
#include "QVXEquationText.h"
#include "QVXFormat.h"
#include "QVXPFTestType.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXRaceCorrectionsCollection.h"
#include "QVXVariable.h"
#include "QVXVariablesCollection.h"
#include "QVXVisit.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Variable ids the derivations name.
constexpr int FVC = 2;
constexpr int FEV05 = 3;
constexpr int FEV1 = 4;
constexpr int FEV2 = 5;
constexpr int FEV3 = 6;
constexpr int FEV6 = 7;
constexpr int FEF50 = 16;
constexpr int FEF75 = 19;
constexpr int FEFMAX = 23;
constexpr int FIVC = 29;
constexpr int FIV1 = 30;
constexpr int FIF50 = 33;
constexpr int VC = 52;
constexpr int IC = 53;
constexpr int ERV = 54;
constexpr int FRC_N2 = 60;
constexpr int RV_N2 = 61;
constexpr int TLC_N2 = 62;
constexpr int RVTLC_N2 = 63;
constexpr int TGV_PLETH = 75;
constexpr int RV_PLETH = 76;
constexpr int TLC_PLETH = 77;
constexpr int RVTLC_PLETH = 78;
constexpr int TRAPPED_GAS = 79;
constexpr int FEV1_SVC = 204;

// Ratios an author does not serve: target := B / A x 100.
struct DerivedRatio
{
    int target;
    int numerator;
    int denominator;
};
// FEV1 4.0 and FVC 5.0 give target 9 the value 4.0 / 5.0 x 100 = 80. No target is an operand of
// another entry, so the order does not matter.
constexpr DerivedRatio DERIVED_RATIOS[] = {
    {8, FEV05, FVC},     {9, FEV1, FVC},     {10, FEV2, FVC},   {11, FEV3, FVC},   {12, FEV6, FVC},
    {37, FEF50, FIF50},  {31, FIV1, FIVC},   {70, FEFMAX, FVC}, {293, FEF50, FVC}, {294, FEF75, FVC},
    {244, FEFMAX, FEV6}, {241, FEV05, FEV6}, {69, FEV1, FEV6},  {242, FEV2, FEV6}, {243, FEV3, FEV6},
};

// Lung-volume fractions as the stored formulas write them.
constexpr double IC_OF_VC = 0.66666666;
// Adds up to exactly 1 with IC_OF_VC, so IC and ERV together make the whole VC.
constexpr double ERV_OF_VC = 0.33333334;
// The reciprocal of ERV_OF_VC, to get from ERV back to VC.
constexpr double VC_OF_ERV = 2.99999994;

// Plethysmography variables stored under the strap tests.
struct StrapVariable
{
    int plethVariable;
    PF_TEST_TYPE test;
    int variable;
};
// RV_PLETH, for example, is stored as variable 100 of PF_TEST_TYPE_StrapTGV.
constexpr StrapVariable STRAP_VARIABLES[] = {
    {80, PF_TEST_TYPE_StrapRaw, 46},        {81, PF_TEST_TYPE_StrapRaw, 47},
    {83, PF_TEST_TYPE_StrapRaw, 51},        {82, PF_TEST_TYPE_StrapRaw, 88},
    {RV_PLETH, PF_TEST_TYPE_StrapTGV, 100}, {TLC_PLETH, PF_TEST_TYPE_StrapTGV, 101},
    {TGV_PLETH, PF_TEST_TYPE_StrapTGV, 89},
};

// A derived value as the grid holds it: written with seven decimals.
double AsWritten(double value)
{
    // Later derivations therefore calculate with the rounded number: 4.8 x 0.66666666 =
    // 3.199999968 becomes 3.2.
    return std::atof(QVXFormat("%0.7f", value).c_str());
}
} // namespace

QVXPFPredictedCalculator::QVXPFPredictedCalculator(const QVXPFPredictedSettings& settings,
                                                   const QVXVariablesCollection& variables,
                                                   const QVXPredSelectedAuthorsCollection& authors,
                                                   const QVXRaceCorrectionsCollection& corrections,
                                                   std::string splineTablePath,
                                                   QVXPFPredictedFormula::Complaint complain)
    : m_settings(settings), m_variables(variables), m_authors(authors), m_corrections(corrections),
      m_formula(std::move(splineTablePath), std::move(complain))
{
}

int QVXPFPredictedCalculator::AgeBand(const QVXPFPredictedSettings& settings, double age)
{
    // Whole years leave no gap between bands: if one ends at 17 and the next starts at 18, an age
    // of 17.9 counts as 17.
    const double years = std::floor(age);
    const auto within = [years](int lower, int upper) { return lower <= years && years <= upper; };
    // Where ranges overlap the first match wins, Pediatric before Adolescent before Adult.
    if (within(settings.PedLower, settings.PedUpper))
        return Pediatric;
    if (within(settings.AdoLower, settings.AdoUpper))
        return Adolescent;
    if (within(settings.AdultLower, settings.AdultUpper))
        return Adult;
    return NoBand;
}

void QVXPFPredictedCalculator::SetInputs(const QVXPFPredictedInputs& inputs, int race)
{
    // Must run before Compute, because the equation lookups use the sex held in m_formula and the
    // band set here. Rows already computed stay unchanged until the next Compute.
    m_formula.SetInputs(inputs);
    m_race = race;
    m_ageBand = AgeBand(m_settings, inputs.age);
}

// Returns the first entry for the variable, sex and age band, whatever its equation type, or null.
const QVXPredSelectedAuthor* QVXPFPredictedCalculator::FindAuthor(int variableId) const
{
    const int sex = m_formula.GetInputs().sex;
    for (int index = 0; index < m_authors.GetCount(); ++index)
    {
        const QVXPredSelectedAuthor* item = m_authors.GetItemAs(index);
        if (item != nullptr && item->GetVariableId() == variableId && item->GetSex() == sex &&
            item->GetAgeBand() == m_ageBand)
            return item;
    }
    return nullptr;
}

// Matches the equation type as well, so a hit here means that FindAuthor finds an entry too,
// though perhaps an earlier one of another type.
const QVXPredSelectedAuthor* QVXPFPredictedCalculator::FindEquation(int variableId, int rowType) const
{
    const int sex = m_formula.GetInputs().sex;
    for (int index = 0; index < m_authors.GetCount(); ++index)
    {
        const QVXPredSelectedAuthor* item = m_authors.GetItemAs(index);
        if (item != nullptr && item->GetVariableId() == variableId && item->GetSex() == sex &&
            item->GetEquationType() == rowType && item->GetAgeBand() == m_ageBand)
            return item;
    }
    return nullptr;
}

// Also sets m_authorUnitsSI, which ComputePredicteds reads for the units factor. With no author
// the flag keeps its last value, but then there is no equation to apply it to.
std::string QVXPFPredictedCalculator::AuthorName(int variableId)
{
    const QVXPredSelectedAuthor* item = FindAuthor(variableId);
    if (item == nullptr)
        return "";
    m_authorUnitsSI = item->GetAuthor().GetUnitsAreSI();
    return item->GetAuthor().GetName();
}

std::string QVXPFPredictedCalculator::Formula(int variableId, int rowType) const
{
    const QVXPredSelectedAuthor* item = FindEquation(variableId, rowType);
    if (item == nullptr)
        return "";
    // A race code outside 1 to 4 gives an empty text, just like a missing entry, so the variable
    // counts as having no equation.
    switch (m_race)
    {
    case 1:
        return item->GetCaucasian();
    case 2:
        return item->GetBlack();
    case 3:
        return item->GetHispanic();
    case 4:
        return item->GetAsian();
    default:
        return "";
    }
}

// The first correction entry for the variable decides; without one, or with a race code outside 1
// to 4, the factor is the neutral 1.0.
double QVXPFPredictedCalculator::RaceCorrection(int variableId) const
{
    for (int index = 0; index < m_corrections.GetCount(); ++index)
    {
        const QVXRaceCorrection* correction = m_corrections.GetItemAs(index);
        if (correction == nullptr || correction->GetVariableId() != variableId)
            continue;
        switch (m_race)
        {
        case 1:
            return correction->GetCaucasian();
        case 2:
            return correction->GetBlack();
        case 3:
            return correction->GetHispanic();
        case 4:
            return correction->GetAsian();
        default:
            return 1.0;
        }
    }
    return 1.0;
}

void QVXPFPredictedCalculator::Compute()
{
    // The derivations read and overwrite the rows built here, so the two steps cannot be swapped.
    ComputePredicteds();
    ComputeDerivedPredicteds();
}

double QVXPFPredictedCalculator::LMSPower(int variableId, std::string& error)
{
    const std::string equation = Formula(variableId, PowerEquation);
    // With no power equation for the patient L is 1, which reduces the limit M (1 + f L S)^(1/L)
    // to M (1 + f S).
    if (equation.empty())
        return 1.0;
    // L is a pure number, so the race and units factors passed are neutral.
    const std::string formula = m_formula.Prepare(equation, PowerEquation, "1", "1.0");
    error = m_formula.MissingSplineReason(equation, PowerEquation);
    if (!error.empty())
        return 0.0;
    const QVXEquationResult result = QVXEquationEvaluator::Evaluate(formula);
    if (!result.ok)
    {
        error = result.error;
        return 0.0;
    }
    // 0 marks a variable without LMS; the log-normal case is as good as a
    // power of 1e-9 to every shown digit.
    return result.value == 0.0 ? 1e-9 : result.value;
}

// An empty result means that the age is covered or that one of the two bounds has no equation. A
// bound that cannot be evaluated returns its error, which blocks the variable's values as well.
std::string QVXPFPredictedCalculator::AgeRangeReason(const QVXVariable& variable, bool onSplines)
{
    const int variableId = variable.GetVariableId();
    const std::string firstEquation = Formula(variableId, FirstAgeEquation);
    const std::string lastEquation = Formula(variableId, LastAgeEquation);
    if (firstEquation.empty() || lastEquation.empty())
        return "";
    double ages[2] = {0.0, 0.0};
    const std::string* equations[2] = {&firstEquation, &lastEquation};
    for (int index = 0; index < 2; ++index)
    {
        const QVXEquationResult result = QVXEquationEvaluator::Evaluate(
            m_formula.Substitute(*equations[index], index == 0 ? FirstAgeEquation : LastAgeEquation));
        if (!result.ok)
            return result.error;
        ages[index] = result.value;
    }
    const QVXPFPredictedInputs& inputs = m_formula.GetInputs();
    // The age the variable's equations take.
    const double age = onSplines && inputs.splineAge >= 0.0 ? inputs.splineAge : inputs.age;
    // Both bounds are included: with 3 and 95, an age of 95.0 passes and 95.1 does not.
    if (ages[0] <= age && age <= ages[1])
        return "";
    const QVXPredSelectedAuthor* author = FindAuthor(variableId);
    // A negative splineAge means it is not known; the plain age is then reported alone.
    const bool exactKnown = inputs.splineAge >= 0.0;
    return QVXEquationText::AgeOutsideReason(
        variable.GetUserName(), exactKnown ? inputs.splineAge : inputs.age, exactKnown ? inputs.age : -1.0,
        ages[0], ages[1],
        "the equations of " + (author != nullptr ? author->GetAuthor().GetName() : std::string()) + " cover");
}

void QVXPFPredictedCalculator::ComputePredicteds()
{
    // Each variable adds its predicted row and directly after it its SD row. StoreResults and the
    // row lookups depend on this pairing.
    m_rows.clear();
    // Indexed by row type, so PredictedRow and SDRow have to be 0 and 1. These carry the FVC
    // formulas over to VC, which needs FVC to come before VC in m_variables.
    std::string rememberedFVC[2];
    std::string rememberedFVCGap[2];
    bool rememberedFVCHasEquation[2] = {false, false};
    double rememberedFVCPower = 0.0;
    bool rememberedFVCIsLMS = false;
    std::string rememberedFVCPowerError;
    for (int index = 0; index < m_variables.GetCount(); ++index)
    {
        const QVXVariable* variable = m_variables.GetItemAs(index);
        if (variable == nullptr)
            continue;
        const int variableId = variable->GetVariableId();
        const bool forcedToFVC = m_settings.bForceSVCSameAsFVC != 0 && variableId == VC;
        // An equation on the spline table, or an author that gives a power,
        // makes LMS values.
        const bool onSplines =
            QVXSplineRecord::NamesSplines(QVXEquationText::UpperCase(Formula(variableId, PredictedRow)));
        const bool isLMS = onSplines || FindEquation(variableId, PowerEquation) != nullptr;
        // Outside the ages its author's equations cover a variable has no
        // value: every row says why.
        const std::string ageReason = AgeRangeReason(*variable, onSplines);
        // The power is worked out once and shared by both rows; outside the covered ages it stays
        // 0.
        std::string powerError;
        double power = isLMS && ageReason.empty() ? LMSPower(variableId, powerError) : 0.0;
        // VC takes over the power of FVC together with its formulas, since L, M and S belong
        // together.
        if (forcedToFVC)
        {
            power = rememberedFVCPower;
            powerError = rememberedFVCPowerError;
        }
        for (int rowType : {PredictedRow, SDRow})
        {
            Row row;
            row.variableIndex = index;
            row.variableId = variableId;
            row.testType = variable->GetTestType();
            row.rowType = rowType;
            // Has to come before the units factor, because AuthorName updates m_authorUnitsSI.
            row.author = AuthorName(row.variableId);
            // The race factor goes only into the predicted row; the SD row gets a neutral 1.
            row.raceText = rowType == PredictedRow ? QVXFormat("%1.2f", RaceCorrection(row.variableId)) : "1";
            row.equation = Formula(row.variableId, rowType);
            // S of an LMS equation is a ratio: no units factor.
            const std::string units = isLMS && rowType == SDRow
                                          ? "1.0"
                                          : QVXPFPredictedFormula::UnitsFactorText(
                                                m_authorUnitsSI, m_settings.displaySI,
                                                QVXVariable::GetSIConversionFactor(row.variableId));
            row.formula = m_formula.Prepare(row.equation, rowType, row.raceText, units);
            // Outside the ages the author or the table covers there is no
            // value: say why in words, not as a syntax error.
            std::string splineGap =
                ageReason.empty() ? m_formula.MissingSplineReason(row.equation, rowType) : ageReason;
            bool hasEquation = !row.equation.empty();
            if (m_settings.bForceSVCSameAsFVC != 0)
            {
                if (row.variableId == FVC)
                {
                    rememberedFVC[rowType] = row.formula;
                    rememberedFVCGap[rowType] = splineGap;
                    rememberedFVCHasEquation[rowType] = hasEquation;
                }
                else if (forcedToFVC)
                {
                    // Only the formula, its gap and the equation flag are replaced; row.equation
                    // and row.author remain those of VC itself.
                    row.formula = rememberedFVC[rowType];
                    splineGap = rememberedFVCGap[rowType];
                    hasEquation = rememberedFVCHasEquation[rowType];
                }
            }
            QVXEquationResult result;
            if (splineGap.empty())
                result = QVXEquationEvaluator::Evaluate(row.formula);
            else
                result.error = splineGap;
            // A failed evaluation leaves 0, which the derivations read as no value and may fill
            // in.
            row.value = result.ValueOrZero();
            // Without an equation there is nothing to complain about.
            if (!result.ok && hasEquation)
                row.error = result.error;
            // Without its power an LMS equation has no limits.
            if (rowType == SDRow && !powerError.empty())
            {
                row.value = 0.0;
                row.error = powerError;
            }
            row.lmsPower = power;
            row.isLMS = forcedToFVC ? rememberedFVCIsLMS : isLMS;
            m_rows.push_back(std::move(row));
        }
        if (variableId == FVC)
        {
            rememberedFVCPower = power;
            rememberedFVCIsLMS = isLMS;
            rememberedFVCPowerError = powerError;
        }
    }
}

// A variable's first row is its predicted row, so the search can end at the first matching id.
QVXPFPredictedCalculator::Row* QVXPFPredictedCalculator::FindPredictedRow(int variableId)
{
    for (Row& row : m_rows)
        if (row.variableId == variableId)
            return row.rowType == PredictedRow ? &row : nullptr;
    return nullptr;
}

// Gives 0.0 both for a variable without a row and for one whose evaluation failed; callers treat
// the two alike.
double QVXPFPredictedCalculator::GetPredicted(int variableId) const
{
    for (const Row& row : m_rows)
        if (row.variableId == variableId)
            return row.rowType == PredictedRow ? row.value : 0.0;
    return 0.0;
}

// Does nothing for a variable without a row. The earlier error is cleared because the value no
// longer comes from the failed equation.
void QVXPFPredictedCalculator::SetPredicted(int variableId, double value)
{
    if (Row* row = FindPredictedRow(variableId))
    {
        row->value = AsWritten(value);
        row->error.clear();
    }
}

void QVXPFPredictedCalculator::ComputeDerivedPredicteds()
{
    for (const DerivedRatio& ratio : DERIVED_RATIOS)
    {
        if (HasAuthor(ratio.target))
            continue;
        const double denominator = GetPredicted(ratio.denominator);
        // Avoids a division by zero; the numerator test below keeps a missing value from showing
        // up as a ratio of 0.
        if (denominator == 0.0)
            continue;
        const double numerator = GetPredicted(ratio.numerator);
        if (numerator == 0.0)
            continue;
        SetPredicted(ratio.target, numerator / denominator * 100.0);
    }
    CompleteLungVolumes();
}

// Rests on TLC = VC + RV, FRC = ERV + RV and VC = IC + ERV. The volumes known at the start choose
// the branch, and IC and ERV values already present are kept. The examples below use TLC 6.0, VC
// 4.8, IC 3.2, ERV 1.6, FRC 2.8 and RV 1.2.
void QVXPFPredictedCalculator::CompleteLungVolumes()
{
    const auto P = [this](int id) { return GetPredicted(id); };
    const auto S = [this](int id, double value) { SetPredicted(id, value); };
    // A plethysmography value takes precedence over the N2 one, here and for FRC and TLC.
    double rv = P(RV_PLETH) != 0.0 ? P(RV_PLETH) : P(RV_N2);
    double frc = P(TGV_PLETH) != 0.0 ? P(TGV_PLETH) : P(FRC_N2);
    const double vc = P(VC);
    double tlc = P(TLC_PLETH) != 0.0 ? P(TLC_PLETH) : P(TLC_N2);
    // One bit per known volume: RV 1, TLC 2, VC 4, FRC 8. RV and VC alone give 1 + 4 = 5.
    const int mask = (rv != 0.0 ? 1 : 0) + (tlc != 0.0 ? 2 : 0) + (vc != 0.0 ? 4 : 0) + (frc != 0.0 ? 8 : 0);

    const auto icAndErvFromVC = [&]()
    {
        // IC must be set first, as ERV is what it leaves of VC: 4.8 splits into 3.2 and 1.6, but
        // an IC of 3.0 from an equation makes ERV 1.8.
        if (P(IC) == 0.0)
            S(IC, P(VC) * IC_OF_VC);
        if (P(ERV) == 0.0)
            S(ERV, P(VC) - P(IC));
    };
    // The three setters write the N2 and the plethysmography row. They are called only in branches
    // whose mask lacks that volume, so they replace no value already there.
    const auto setFRC = [&](double value)
    {
        S(FRC_N2, value);
        S(TGV_PLETH, value);
    };
    const auto setTLC = [&](double value)
    {
        S(TLC_N2, value);
        S(TLC_PLETH, value);
    };
    const auto setRV = [&](double value)
    {
        S(RV_N2, value);
        S(RV_PLETH, value);
    };
    switch (mask)
    {
    // RV and TLC known: 6.0 - 1.2 gives VC 4.8, its fractions give IC and ERV, and FRC is 1.6 +
    // 1.2 = 2.8.
    case 3:
        S(VC, tlc - rv);
        if (P(IC) == 0.0)
            S(IC, P(VC) * IC_OF_VC);
        if (P(ERV) == 0.0)
            S(ERV, P(VC) * ERV_OF_VC);
        S(FRC_N2, P(ERV) + rv);
        S(TGV_PLETH, P(FRC_N2));
        break;
    // Only VC known: it can be split, but without RV neither FRC nor TLC follows.
    case 4:
        icAndErvFromVC();
        break;
    // RV and VC known: FRC is 1.6 + 1.2 = 2.8 and TLC 4.8 + 1.2 = 6.0.
    case 5:
        icAndErvFromVC();
        frc = P(ERV) + rv;
        setFRC(frc);
        tlc = P(VC) + rv;
        setTLC(tlc);
        break;
    // TLC and VC known: RV, 6.0 - 4.8 = 1.2, has to come first because FRC is built on it.
    case 6:
        icAndErvFromVC();
        rv = tlc - P(VC);
        setRV(rv);
        frc = P(ERV) + rv;
        setFRC(frc);
        break;
    // Only FRC is missing. TLC stays as found, even where it differs from VC + RV.
    case 7:
        icAndErvFromVC();
        frc = P(ERV) + rv;
        setFRC(frc);
        break;
    // RV and FRC known: their difference gives ERV 1.6, and a missing VC is estimated from it as
    // about 4.8. IC and TLC then follow from VC.
    case 9:
        if (P(ERV) == 0.0)
            S(ERV, frc - rv);
        if (P(VC) == 0.0)
            S(VC, P(ERV) * VC_OF_ERV);
        if (P(IC) == 0.0)
            S(IC, P(VC) - P(ERV));
        tlc = P(VC) + rv;
        setTLC(tlc);
        break;
    // Only VC is missing, and differences give everything without the fixed fractions.
    case 11:
        if (P(VC) == 0.0)
            S(VC, tlc - rv);
        if (P(ERV) == 0.0)
            S(ERV, frc - rv);
        if (P(IC) == 0.0)
            S(IC, P(VC) - P(ERV));
        break;
    // VC and FRC known: RV needs the ERV share of VC first, 2.8 - 1.6 = 1.2.
    case 12:
        icAndErvFromVC();
        rv = frc - P(ERV);
        setRV(rv);
        tlc = P(VC) + rv;
        setTLC(tlc);
        break;
    // TLC is missing and is completed first, so that IC can be taken as TLC - FRC, 6.0 - 2.8 =
    // 3.2, and not as a fraction of VC.
    case 13:
        tlc = P(VC) + rv;
        setTLC(tlc);
        if (P(IC) == 0.0)
            S(IC, tlc - frc);
        if (P(ERV) == 0.0)
            S(ERV, P(VC) - P(IC));
        break;
    // RV is missing and is taken as FRC - ERV, not as TLC - VC.
    case 14:
        icAndErvFromVC();
        rv = frc - P(ERV);
        setRV(rv);
        break;
    // All four known: only IC and ERV may still need filling.
    case 15:
        if (P(IC) == 0.0)
            S(IC, tlc - frc);
        if (P(ERV) == 0.0)
            S(ERV, P(VC) - P(IC));
        break;
    // Reached with nothing known, with RV, TLC or FRC alone, or with just TLC and FRC.
    default:
        break;
    }

    // Uses the locals as the branches updated them: 1.2 x 100 / 6.0 = 20. The test on tlc also
    // prevents a division by zero.
    if (tlc > 0.0 && P(RVTLC_N2) == 0.0)
        S(RVTLC_N2, rv * 100.0 / tlc);
    // From here on, empty plethysmography rows take the values found, which may come from N2
    // equations.
    if (P(TGV_PLETH) == 0.0)
        S(TGV_PLETH, frc);
    if (P(RV_PLETH) == 0.0)
        S(RV_PLETH, rv);
    if (P(TLC_PLETH) == 0.0)
        S(TLC_PLETH, tlc);
    // Must follow the N2 ratio above, whose value it takes over.
    if (P(RVTLC_PLETH) == 0.0)
        S(RVTLC_PLETH, P(RVTLC_N2));
    // Stands after the branches because VC may have been derived there: FEV1 3.6 and VC 4.8 give
    // 75.
    if (!HasAuthor(FEV1_SVC) && P(VC) != 0.0)
        S(FEV1_SVC, P(FEV1) / P(VC) * 100.0);
    if (!HasAuthor(TRAPPED_GAS))
    {
        const double gas = P(TGV_PLETH);
        if (gas != 0.0 && frc != 0.0)
            S(TRAPPED_GAS, gas - frc);
    }
}

void QVXPFPredictedCalculator::StoreResults(QVXVisit& visit) const
{
    // Steps through the pairs of predicted and SD rows. Adding 1 to the index, not subtracting it
    // from the unsigned size, keeps an empty list from wrapping around.
    for (size_t index = 0; index + 1 < m_rows.size(); index += 2)
    {
        const Row& predictedRow = m_rows[index];
        const Row& sdRow = m_rows[index + 1];
        const QVXVariable* variable = m_variables.GetItemAs(predictedRow.variableIndex);
        if (variable == nullptr)
            continue;
        const double power = predictedRow.lmsPower;
        const double predicted = variable->FromDisplayUnits(predictedRow.value);
        // A power other than 0 marks LMS values, whose spread S is a ratio and has no unit to
        // convert.
        const double sd = power != 0.0 ? sdRow.value : variable->FromDisplayUnits(sdRow.value);
        const int id = predictedRow.variableId;
        if (predictedRow.testType != PF_TEST_TYPE_Pleth)
        {
            visit.SetPredictedValue(static_cast<PF_TEST_TYPE>(predictedRow.testType), id, predicted, sd,
                                    power);
            // These three are stored under the FVC test in addition to their own.
            if (id == VC || id == IC || id == ERV)
                visit.SetPredictedValue(PF_TEST_TYPE_FVC, id, predicted, sd, power);
            continue;
        }
        // A plethysmography variable is stored only under the strap tests, and only if the table
        // lists its id.
        for (const StrapVariable& strap : STRAP_VARIABLES)
            if (strap.plethVariable == id)
                visit.SetPredictedValue(strap.test, strap.variable, predicted, sd, power);
    }
}
