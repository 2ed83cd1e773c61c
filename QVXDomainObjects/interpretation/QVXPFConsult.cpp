/*
 * Turns the lung function results of a visit into findings and an interpretation text.
 * LoadVisitValues fills a table with one row per kind of value and one column per parameter.
 * Interpret then computes limits and deviations within that table, applies the parameter settings,
 * evaluates the rules and builds the text; it does not call LoadVisitValues, so the values have to
 * be in place before. Zero in the value rows means that there is no value, whereas the deviation
 * rows mark this with PF_CONSULT_MISSING, because 0 is a result there.
 */
#include "QVXPFConsult.h"

#include "QVXAssert.h"
#include "QVXLMSLimits.h"
#include "QVXPFEffortsCollection.h"
#include "QVXVariablesCollection.h"
#include "QVXVisit.h"

namespace
{
// Parameters of the limit computation and the rules that treat them alike.
constexpr int FVC = 2;
constexpr int FEV1 = 4;
constexpr int FEV1FVC = 9;
constexpr int VCSVC = 52;
constexpr int RAW = 80;
constexpr int SGAW = 82;
constexpr int DLCO_UNCORRECTED = 102;
constexpr int DLCO_CORRECTED = 103;
constexpr int ALVEOLAR_VOLUME = 106;
constexpr int DLVA = 107;

// The parameter ranges below include both ends. In the first one only a value under the lower
// limit counts as a deviation; the two-sided and diffusion ranges look at both limits.
constexpr int FIRST_BELOW_LIMIT = 2;
constexpr int LAST_BELOW_LIMIT = 50;
constexpr int FIRST_TWO_SIDED = 52;
constexpr int LAST_TWO_SIDED = 94;
constexpr int FIRST_DIFFUSION = 102;
constexpr int LAST_DIFFUSION = 114;
constexpr int FIRST_BLOOD = 152;
constexpr int LAST_BLOOD = 170;
// The plethysmograph volumes take their limits from the washout volumes
// when they have no standard deviation of their own.
constexpr int FIRST_PLETH_VOLUME = 75;
constexpr int FIRST_WASHOUT_VOLUME = 60;
// Pairs the parameters by offset: 75 with 60, 76 with 61, up to 78 with 63.
constexpr int LUNG_VOLUME_SET_SIZE = 4;

// Airway resistance without a predicted value is judged against these.
constexpr double RAW_NORMAL_CEILING = 2.5;
constexpr double SGAW_NORMAL_FLOOR = 0.21;
// Fixed marks rather than computed distances. Their signs show the direction, positive for too
// high and negative for too low, which is the reverse of what Deviation returns.
constexpr double RAW_HIGH_DEVIATION = 2.0;
constexpr double SGAW_LOW_DEVIATION = -1.0;

constexpr double PERCENT = 100.0;

// The efforts collection whose efforts hold a variable of the test type;
// null for the tests the interpretation does not read.
QVXPFEffortsCollection* InterpretedEfforts(QVXVisit& visit, int testType)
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
    case PF_TEST_TYPE_SBN2:
        return &visit.GetSBN2Efforts();
    case PF_TEST_TYPE_Pleth:
        return &visit.GetPlethEfforts();
    default:
        return nullptr;
    }
}

bool InRange(int value, int first, int last)
{
    return value >= first && value <= last;
}
} // namespace

// Shared by all objects of the class, so a change applies to each of them.
std::string QVXPFConsult::s_configFolder;

QVXPFConsult::QVXPFConsult()
{
    // Every parameter takes part until its entry is set to 0; see ApplyParameterSettings.
    m_enabled.fill(1);
}

QVXPFConsult::~QVXPFConsult() = default;

void QVXPFConsult::LoadVisitValues(const QVXVariablesCollection& variables, QVXVisit& visit)
{
    // Zeroing first matters because the loop skips efforts that do not exist, and their cells
    // would otherwise keep numbers of the visit loaded before.
    for (auto& row : m_values)
        row.fill(0.0);
    m_lmsPower.fill(0.0);

    for (const QVXVariable& variable : variables.GetItems())
    {
        QVXPFEffortsCollection* efforts = InterpretedEfforts(visit, variable.GetTestType());
        const int parameter = variable.GetVariableId();
        // The id is used as a column index below, so it has to be in range before the power and
        // the cells are written.
        if (efforts == nullptr || !InRange(parameter, 0, PARAMETER_COUNT - 1))
            continue;
        if (const QVXPFEffort* powers = efforts->GetLMSPowerEffort())
            m_lmsPower[static_cast<size_t>(parameter)] = powers->GetVariable(parameter);
        const std::array<std::pair<int, QVXPFEffort*>, 7> rows{{
            {RowBaseline, efforts->GetKind2Effort()},
            {RowAfterBronchodilator, efforts->GetKind3Effort()},
            {RowPredicted, efforts->GetPredEffort()},
            {RowLower, efforts->GetKind6Effort()},
            {RowStandardDeviation, efforts->GetSDEffort()},
            {RowUpper, efforts->GetKind7Effort()},
            {RowKind4, efforts->GetKind4Effort()},
        }};
        // If two variables share an id, the later one overwrites the cells of those rows for which
        // it has an effort.
        for (const auto& [row, effort] : rows)
        {
            if (effort == nullptr)
                continue;
            double value = 0.0;
            effort->GetVariable(parameter, value);
            Cell(row, parameter) = value;
        }
    }

    // Statements and findings belong to the values just replaced.
    m_statements.clear();
    m_findings.fill(Finding{});
}

void QVXPFConsult::Interpret(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    // The order of the steps matters: the deviations are computed from the values as loaded,
    // before ApplyParameterSettings blanks or replaces some of them, and the rules see the table
    // after both.
    m_visit = visit;
    ReadConfigFiles();
    m_visitDiagnosis = visit->GetDiagnosis();
    ComputeNormalLimits();
    ApplyParameterSettings();
    EvaluateRules();
    FinishConsult();
}

double QVXPFConsult::Deviation(double value, double limit) const
{
    // One unit is ten percent of the limit, positive below it and negative above it: against a
    // limit of 4.0, a value of 3.2 gives 2.0 and a value of 4.8 gives -2.0. The limit must not be
    // 0, which the callers check before.
    return (PERCENT - value / limit * PERCENT) * 0.1;
}

void QVXPFConsult::ComputeNormalLimits()
{
    m_statements.clear();
    m_findings.fill(Finding{});
    // Parameters without a value or without limits keep this mark, which sets them apart from a
    // value within its limits, whose deviation is 0.
    m_values[RowDeviation].fill(PF_CONSULT_MISSING);
    m_values[RowDeviationAfter].fill(PF_CONSULT_MISSING);

    // Rows 4 and 6 of the parameter; false when the limits cannot be
    // computed, and they keep what was loaded.
    auto computeLimits = [this](int p)
    {
        const double limit = m_limits[static_cast<size_t>(p)];
        const double predicted = pr(p);
        const double deviation = sd(p);
        // An LMS predicted value (median, coefficient of variation, power)
        // has its own limits, the factor counting standard scores.
        if (const double power = m_lmsPower[static_cast<size_t>(p)]; power != 0.0)
        {
            const double lower = QVXLMSLimits::LimitOfNormal(predicted, power, deviation, limit, false);
            const double upper = QVXLMSLimits::LimitOfNormal(predicted, power, deviation, limit, true);
            // Two zeros are taken as no result, so that the loaded limits are not overwritten with
            // them.
            if (lower == 0.0 && upper == 0.0)
                return false;
            Cell(RowLower, p) = lower;
            Cell(RowUpper, p) = upper;
            return true;
        }
        // In this mode the factor counts tenths of the predicted value and no standard deviation
        // is needed: a factor of 2 gives limits at 80 and 120 percent. A parameter with an LMS
        // power does not get here.
        if (m_percentLimitMode != 0)
        {
            if (predicted == 0.0)
                return false;
            Cell(RowLower, p) = (10.0 - limit) * predicted * 0.1;
            Cell(RowUpper, p) = (limit + 10.0) * predicted * 0.1;
            return true;
        }
        if (deviation == 0.0 || predicted == 0.0)
            return false;
        // A predicted value of 4.0 with a standard deviation of 0.5 and a factor of 2 gives the
        // limits 3.0 and 5.0.
        Cell(RowLower, p) = predicted - limit * deviation;
        Cell(RowUpper, p) = predicted + limit * deviation;
        return true;
    };

    for (int p = FIRST_BELOW_LIMIT; p <= LAST_BELOW_LIMIT; ++p)
    {
        // Only the lower limit has to exist here, since values at or above it get deviation 0
        // however high they are.
        if (!computeLimits(p) || lo(p) == 0.0)
            continue;
        for (const auto& [valueRow, deviationRow] :
             {std::pair{RowBaseline, RowDeviation}, std::pair{RowAfterBronchodilator, RowDeviationAfter}})
        {
            const double value = m_values[valueRow][static_cast<size_t>(p)];
            if (value != 0.0)
                Cell(deviationRow, p) = value < lo(p) ? Deviation(value, lo(p)) : 0.0;
        }
    }

    for (int p = FIRST_TWO_SIDED; p <= LAST_TWO_SIDED; ++p)
    {
        if (!computeLimits(p))
            continue;
        // Running this inside the loop lets a standard deviation borrowed from parameter 60 be in
        // place when the loop reaches 75, so computeLimits can work with it there. Percent limits
        // do not need it.
        if (m_percentLimitMode == 0)
            TakePlethLimitsFromWashout();
        SetTwoSidedDeviations(p);
    }

    // Replaces what the loop above stored for these two, and only when both were measured. Without
    // a predicted value the deviation is the plain distance from the fixed bound: a resistance of
    // 3.0 gives 0.5 and one of 2.0 gives -0.5. With a predicted value it is 0 or one of the fixed
    // marks.
    if (v(RAW) != 0.0 && v(SGAW) != 0.0)
    {
        Cell(RowDeviation, RAW) = 0.0;
        Cell(RowDeviation, SGAW) = 0.0;
        if (pr(RAW) == 0.0)
            Cell(RowDeviation, RAW) = v(RAW) - RAW_NORMAL_CEILING;
        else if (up(RAW) != 0.0 && v(RAW) > up(RAW))
            Cell(RowDeviation, RAW) = RAW_HIGH_DEVIATION;
        if (pr(SGAW) == 0.0)
            Cell(RowDeviation, SGAW) = v(SGAW) - SGAW_NORMAL_FLOOR;
        else if (lo(SGAW) != 0.0 && v(SGAW) < lo(SGAW))
            Cell(RowDeviation, SGAW) = SGAW_LOW_DEVIATION;
    }

    // These substitutes must be set before the diffusion loop, because computeLimits fails without
    // a predicted value in every mode but LMS, and the deviation is taken from the baseline value.
    if (pr(DLCO_CORRECTED) == 0.0)
        Cell(RowPredicted, DLCO_CORRECTED) = pr(DLCO_UNCORRECTED);
    // A predicted uncorrected value of 30 and a predicted volume of 6 give 5.
    if (pr(DLVA) == 0.0 && pr(ALVEOLAR_VOLUME) != 0.0)
        Cell(RowPredicted, DLVA) = pr(DLCO_UNCORRECTED) / pr(ALVEOLAR_VOLUME);
    // The quotient replaces a loaded baseline value too, so that it agrees with the corrected
    // value.
    if (v(DLCO_CORRECTED) != 0.0 && v(ALVEOLAR_VOLUME) != 0.0)
        Cell(RowBaseline, DLVA) = v(DLCO_CORRECTED) / v(ALVEOLAR_VOLUME);

    for (int p = FIRST_DIFFUSION; p <= LAST_DIFFUSION; ++p)
        if (computeLimits(p))
            SetTwoSidedDeviations(p);

    for (int p = FIRST_BLOOD; p <= LAST_BLOOD; ++p)
    {
        if (!computeLimits(p) || lo(p) == 0.0 || up(p) == 0.0)
            continue;
        // Not clamped: a value above the lower limit gives a negative deviation.
        if (v(p) != 0.0)
            Cell(RowDeviation, p) = Deviation(v(p), lo(p));
        if (a(p) != 0.0)
            Cell(RowDeviationAfter, p) = Deviation(a(p), lo(p));
    }
}

void QVXPFConsult::TakePlethLimitsFromWashout()
{
    for (int i = 0; i < LUNG_VOLUME_SET_SIZE; ++i)
    {
        const int pleth = FIRST_PLETH_VOLUME + i;
        const int washout = FIRST_WASHOUT_VOLUME + i;
        // A volume with its own standard deviation keeps it. The same test makes repeated calls
        // harmless to an earlier copy, since a borrowed deviation is no longer 0.
        if (sd(pleth) != 0.0 || sd(washout) == 0.0)
            continue;
        Cell(RowStandardDeviation, pleth) = sd(washout);
        Cell(RowLower, pleth) = lo(washout);
        Cell(RowUpper, pleth) = up(washout);
    }
}

void QVXPFConsult::SetTwoSidedDeviations(int p)
{
    // Both limits are needed, as a missing one would be taken for a bound of 0.
    if (lo(p) == 0.0 || up(p) == 0.0)
        return;
    for (const auto& [valueRow, deviationRow] :
         {std::pair{RowBaseline, RowDeviation}, std::pair{RowAfterBronchodilator, RowDeviationAfter}})
    {
        const double value = m_values[valueRow][static_cast<size_t>(p)];
        if (value == 0.0)
            continue;
        // Values on a limit count as normal. The sign tells the side: with limits 80 and 120, a
        // value of 60 gives 2.5 and a value of 150 gives -2.5.
        if (value < lo(p))
            Cell(deviationRow, p) = Deviation(value, lo(p));
        else if (value > up(p))
            Cell(deviationRow, p) = Deviation(value, up(p));
        else
            Cell(deviationRow, p) = 0.0;
    }
}

void QVXPFConsult::ApplyParameterSettings()
{
    for (int p = 0; p < PARAMETER_COUNT; ++p)
    {
        if (m_enabled[static_cast<size_t>(p)] != 0)
            continue;
        // Zero reads as not measured. The deviation rows are not touched here.
        Cell(RowBaseline, p) = 0.0;
        Cell(RowAfterBronchodilator, p) = 0.0;
    }

    if (m_vcParameter != VCSVC)
        return;
    // A slow VC larger than the forced one stands in for it. FEV1/FVC is
    // kept in percent like the measured ratio and its limits.
    for (const int row : {RowBaseline, RowAfterBronchodilator})
    {
        // Equal values, such as two missing ones, need no exchange. For volumes of zero or more,
        // passing this test also means that the divisor below is above zero.
        if (Cell(row, VCSVC) <= Cell(row, FVC))
            continue;
        Cell(row, FVC) = Cell(row, VCSVC);
        // With FEV1 3.0, FVC 4.0 and slow VC 5.0, the ratio drops from 75 to 60 percent.
        Cell(row, FEV1FVC) = Cell(row, FEV1) / Cell(row, VCSVC) * PERCENT;
    }
}

void QVXPFConsult::FinishConsult()
{
    if (HasMainResults())
    {
        add(PARAGRAPH_END);
        add(LINE_BREAK);
        add(202);
        add(PARAGRAPH_END);
        EvaluateClosingSection();
        add(LINE_BREAK);
    }
    // Both steps also run without main results, so the text is built in either case.
    AddClosingStatements();
    BuildConsultText();
}

double QVXPFConsult::GetValue(int row, int parameter) const
{
    if (!InRange(row, 0, ROW_COUNT - 1) || !InRange(parameter, 0, PARAMETER_COUNT - 1))
        return 0.0;
    return m_values[static_cast<size_t>(row)][static_cast<size_t>(parameter)];
}

void QVXPFConsult::SetValue(int row, int parameter, double value)
{
    if (InRange(row, 0, ROW_COUNT - 1) && InRange(parameter, 0, PARAMETER_COUNT - 1))
        Cell(row, parameter) = value;
}

QVXPFConsult::Finding QVXPFConsult::GetFinding(int number) const
{
    // Findings are numbered from 1, so 0 is refused like any other number out of range. The caller
    // gets a copy; changes go through SetFinding.
    if (!InRange(number, 1, FINDING_COUNT))
        return Finding{};
    return F(number);
}

void QVXPFConsult::SetFinding(int number, double category, double severity)
{
    if (InRange(number, 1, FINDING_COUNT))
        F(number) = Finding{category, severity};
}

const std::string& QVXPFConsult::GetSeverityWord(int index) const
{
    // The function returns a reference, so the empty fallback has to outlive the call; a temporary
    // would dangle.
    static const std::string none;
    return InRange(index, 0, SEVERITY_WORD_COUNT - 1) ? m_severityWords[static_cast<size_t>(index)] : none;
}

const std::string& QVXPFConsult::GetConsultWord(int index) const
{
    static const std::string none;
    return InRange(index, 0, CONSULT_WORD_COUNT - 1) ? m_consultWords[static_cast<size_t>(index)] : none;
}

double QVXPFConsult::GetLimit(int parameter) const
{
    return InRange(parameter, 0, PARAMETER_COUNT - 1) ? m_limits[static_cast<size_t>(parameter)] : 0.0;
}

double QVXPFConsult::GetLadderStep(int ladder, int step) const
{
    if (!InRange(step, 1, LADDER_STEPS))
        return 0.0;
    // Steps count from 1 and the arrays from 0: step 1 reads entry 0.
    const size_t index = static_cast<size_t>(step - 1);
    switch (ladder)
    {
    case GeneralLadder:
        return m_generalLadder[index];
    case Finding7Ladder:
        return m_finding7Ladder[index];
    case Finding6Ladder:
        return m_finding6Ladder[index];
    case Finding8Ladder:
        return m_finding8Ladder[index];
    default:
        return 0.0;
    }
}
