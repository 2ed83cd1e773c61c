/*
 * Turns a measured impedance table into fitted polynomials and eight single-precision indices, and
 * serves both through numeric variable ids. Calculate drives the work: it subtracts the filter
 * response from R and X, marks the coherent points, fits both curves through them and reads the
 * indices off the fits. The steps share m_values, which copies carry along, and m_screening, which
 * they do not. The order matters, because FitImpedance selects its points by the mask that
 * ScreenCoherence leaves behind. EnsureFit runs the same screening and fit on demand for the two
 * evaluation methods, without touching the indices.
 */
#include "QVXFOTEffort.h"

#include "QVXAssert.h"

#include <algorithm>
#include <utility>

namespace
{
// This gives 388 + 23 - 1 = 410. The other two series need no such constant, since each ends where
// the next begins.
constexpr int LastCoherenceId = QVXFOTEffort::FirstCoherenceId + QVXFOTEffort::PointsPerSeries - 1;

// The entry of a column, 0.0 beyond its end.
double ColumnValue(const std::vector<double>& column, int pointIndex)
{
    // The callers subtract the first id of the series after a range check, so the index is not
    // negative here.
    const size_t index = static_cast<size_t>(pointIndex);
    return index < column.size() ? column[index] : 0.0;
}
} // namespace

QVXFOTEffort::QVXFOTEffort()
{
    SetTestType(PF_TEST_TYPE_FOT);
    // The qualified call states that this class's Clear runs; virtual dispatch inside a
    // constructor would not reach a derived override anyway.
    QVXFOTEffort::Clear();
}

// The screening is left out of the initializer list and so starts from its defaults: a copy can
// hold a complete fit while its fit status still reads 0.
QVXFOTEffort::QVXFOTEffort(const QVXFOTEffort& other) : QVXPFEffort(other), m_values(other.m_values) {}

QVXFOTEffort& QVXFOTEffort::operator=(const QVXFOTEffort& other)
{
    QVXPFEffort::operator=(other);
    m_values = other.m_values;
    // Set after the base assignment, so the effort is FOT whatever type that assignment carried
    // over.
    SetTestType(PF_TEST_TYPE_FOT);
    return *this;
}

void QVXFOTEffort::Clear()
{
    QVXPFEffort::Clear();
    m_values = Values{};
    m_screening = Screening{};
    // Must follow the base Clear, so that the type holds whatever the base class resets.
    SetTestType(PF_TEST_TYPE_FOT);
}

// One mapping serves both reading and writing, so the two cannot disagree. The ids do not follow
// the field order of Values: 336 is FDep_4_24 although AvrR_4_24 is declared before it. That is
// why the ids are spelled out instead of computed.
float QVXFOTEffort::Values::*QVXFOTEffort::IndexMember(int variableId)
{
    switch (variableId)
    {
    case 334:
        return &Values::DiscFn;
    case 335:
        return &Values::FRes;
    case 336:
        return &Values::FDep_4_24;
    case 337:
        return &Values::AvrR_4_24;
    case 338:
        return &Values::AvrX_4_24;
    case 339:
        return &Values::FDepFull;
    case 340:
        return &Values::AvrRFull;
    case 341:
        return &Values::AvrXFull;
    default:
        return nullptr;
    }
}

double QVXFOTEffort::GetVariable(int variableId) const
{
    if (float Values::*index = IndexMember(variableId))
        return m_values.*index;
    // The series sit in the table as column 3 for R, column 4 for X and column 2 for coherence. Id
    // 367, for example, is 367 - 365 = 2, the third reactance value.
    const QVXFOTFilterData& results = m_values.results;
    if (variableId >= FirstResistanceId && variableId < FirstReactanceId)
        return ColumnValue(results.GetColumn3(), variableId - FirstResistanceId);
    if (variableId >= FirstReactanceId && variableId < FirstCoherenceId)
        return ColumnValue(results.GetColumn4(), variableId - FirstReactanceId);
    if (variableId >= FirstCoherenceId && variableId <= LastCoherenceId)
        return ColumnValue(results.GetColumn2(), variableId - FirstCoherenceId);
    ReportInvalidVariable("Invalid FOT variable: %d.", variableId);
    return 0.0;
}

void QVXFOTEffort::SetVariable(int variableId, double value)
{
    QVXFOTFilterData& results = m_values.results;
    // The value is narrowed to float, so an index may read back slightly different from what was
    // written; the table series take the double as given.
    if (float Values::*index = IndexMember(variableId))
        m_values.*index = static_cast<float>(value);
    else if (variableId >= FirstResistanceId && variableId < FirstReactanceId)
        results.SetR(variableId - FirstResistanceId, value);
    else if (variableId >= FirstReactanceId && variableId < FirstCoherenceId)
        results.SetX(variableId - FirstReactanceId, value);
    else if (variableId >= FirstCoherenceId && variableId <= LastCoherenceId)
        results.SetCoherence(variableId - FirstCoherenceId, value);
    else
        ReportInvalidVariable("Invalid FOT variable: %d.", variableId);
}

void QVXFOTEffort::GetResistanceFitCoefficients(std::vector<double>& coefficients) const
{
    coefficients = m_values.resistanceFitCoefficients;
}

void QVXFOTEffort::GetReactanceFitCoefficients(std::vector<double>& coefficients) const
{
    coefficients = m_values.reactanceFitCoefficients;
}

void QVXFOTEffort::SetResistanceFitCoefficients(const std::vector<double>& coefficients)
{
    m_values.resistanceFitCoefficients = coefficients;
}

void QVXFOTEffort::SetReactanceFitCoefficients(const std::vector<double>& coefficients)
{
    m_values.reactanceFitCoefficients = coefficients;
}

void QVXFOTEffort::SetResults(QVXFOTFilterData results)
{
    m_values.results = std::move(results);
    // The new table has not had the filter subtracted yet, so the next calculation must be free to
    // do it.
    m_values.filterCompensated = false;
}

void QVXFOTEffort::SetFilter(QVXFOTFilterData filter)
{
    m_values.filter = std::move(filter);
    m_values.filterCompensated = false;
}

void QVXFOTEffort::Calculate(QVXVisit* /*visit*/)
{
    if (GetEffortManual())
    {
        QVX_REPORT("Manually entered FOT effort.");
        return;
    }
    // Compensation comes before the fit so that the polynomials describe the corrected R and X.
    // Screening comes before it too, because it supplies the mask and the frequency limits used
    // below.
    ApplyFilterCompensation();
    ScreenCoherence();
    const std::vector<double>& frequencies = m_values.results.GetFrequencies();
    // front() and back() need at least one entry, so an empty table drops both fits instead. The
    // polynomial functions then return 0.0 for the empty coefficients.
    if (frequencies.empty())
    {
        m_values.resistanceFitCoefficients.clear();
        m_values.reactanceFitCoefficients.clear();
    }
    else
        FitImpedance(frequencies.front(), frequencies.back(), m_screening.fitOrder, -1);

    // The low-band indices run from the first coherent frequency, not from a fixed 4 Hz, up to the
    // constant 24 Hz.
    if (m_screening.fitStatus != NoIndices)
    {
        const std::vector<double>& R = m_values.resistanceFitCoefficients;
        const std::vector<double>& X = m_values.reactanceFitCoefficients;
        const double low = m_screening.lowerFitFrequency;
        const double high = m_screening.upperFitFrequency;
        m_values.AvrR_4_24 = static_cast<float>(PolynomialMean(R, low, LowBandUpperHz));
        m_values.AvrX_4_24 = static_cast<float>(PolynomialMean(X, low, LowBandUpperHz));
        m_values.FDep_4_24 = static_cast<float>(PolynomialMeanSlope(R, low, LowBandUpperHz));
        m_values.FRes = static_cast<float>(FindResonanceFrequency(X, low, LowBandUpperHz));
        // Coherent points above 24 Hz allow the full-band indices, and the resonance search is
        // repeated over the wider range. If X first turns positive near 30 Hz, the search up to 24
        // Hz gives only the last point of the negative run; the one up to high replaces it with
        // the crossing.
        if (high > LowBandUpperHz)
        {
            m_values.AvrRFull = static_cast<float>(PolynomialMean(R, low, high));
            m_values.AvrXFull = static_cast<float>(PolynomialMean(X, low, high));
            m_values.FDepFull = static_cast<float>(PolynomialMeanSlope(R, low, high));
            m_values.FRes = static_cast<float>(FindResonanceFrequency(X, low, high));
        }
    }
    SetModified(true);
}

void QVXFOTEffort::ComputeCrossTestVariables(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    // A manually entered effort skips the look-up but is still marked modified.
    if (!GetEffortManual())
        LookupCrossTestVariables(visit);
    SetModified(true);
}

void QVXFOTEffort::LookupCrossTestVariables(QVXVisit* visit)
{
    if (visit == nullptr)
        QVX_REPORT("Visit not initialized.");
}

bool QVXFOTEffort::EnsureFit()
{
    if (!m_values.results.IsValid())
        return false;
    // FitImpedance clears both coefficient sets and fills them together, so the resistance set
    // stands for both. The table is fitted as it stands, without subtracting the filter. A fit
    // that fails leaves the set empty, and the next call tries again.
    if (m_values.resistanceFitCoefficients.empty())
    {
        ScreenCoherence();
        const std::vector<double>& frequencies = m_values.results.GetFrequencies();
        FitImpedance(frequencies.front(), frequencies.back(), m_screening.fitOrder, -1);
    }
    return !m_values.resistanceFitCoefficients.empty();
}

double QVXFOTEffort::EvaluateResistanceFit(double frequency)
{
    if (!m_values.results.IsValid())
        return 0.0;
    // The result can be ignored: without a fit the coefficients are empty and EvaluatePolynomial
    // returns 0.0. Fitting on demand is also why this method is not const.
    EnsureFit();
    return EvaluatePolynomial(m_values.resistanceFitCoefficients, frequency);
}

double QVXFOTEffort::EvaluateReactanceFit(double frequency)
{
    if (!m_values.results.IsValid())
        return 0.0;
    EnsureFit();
    return EvaluatePolynomial(m_values.reactanceFitCoefficients, frequency);
}

void QVXFOTEffort::ApplyFilterCompensation()
{
    QVXFOTFilterData& results = m_values.results;
    const QVXFOTFilterData& filter = m_values.filter;
    // A second calculation must not subtract the same filter twice.
    if (m_values.filterCompensated)
        return;
    // Only a table typed as a measured effort is corrected, and both tables need at least one
    // point.
    if (filter.GetCount() < 1 || results.GetTypeCode() != QVXFOTFilterData::MeasuredEffort ||
        results.GetCount() < 1)
        return;
    // The comparison is exact, and the last equal entry wins because the loop runs on. Without a
    // match the table stays as it is and the flag stays unset, so a later calculation looks again.
    const std::vector<double>& frequencies = results.GetFrequencies();
    int start = -1;
    for (size_t i = 0; i < frequencies.size(); ++i)
        if (frequencies[i] == filter.GetFirstFrequency())
            start = static_cast<int>(i);
    if (start < 0)
        return;
    // The two tables are matched index by index; the start only skips the
    // measured points below the filter's first frequency.
    std::vector<double> R = results.GetColumn3();
    std::vector<double> X = results.GetColumn4();
    const std::vector<double>& filterR = filter.GetColumn3();
    const std::vector<double>& filterX = filter.GetColumn4();
    const size_t count = std::min(frequencies.size(), static_cast<size_t>(filter.GetCount()));
    for (size_t i = static_cast<size_t>(start); i < count; ++i)
    {
        // A column may be shorter than the frequency list; R and X are checked separately, so one
        // can be corrected where the other has no entry.
        if (i < R.size() && i < filterR.size())
            R[i] -= filterR[i];
        if (i < X.size() && i < filterX.size())
            X[i] -= filterX[i];
    }
    results.SetColumn3(R);
    results.SetColumn4(X);
    m_values.filterCompensated = true;
}

void QVXFOTEffort::ScreenCoherence()
{
    const QVXFOTFilterData& results = m_values.results;
    const std::vector<double>& frequencies = results.GetFrequencies();
    const std::vector<double>& coherence = results.GetColumn2();
    const int n = static_cast<int>(frequencies.size());
    if (n == 0)
        return;
    Screening& screening = m_screening;
    // With the default fit order 5 this is 5 / 2 + 3 = 5 in integer arithmetic.
    const int fewest = screening.fitOrder / 2 + 3;
    screening.coherentPointCount = 0;
    screening.coherentPointCount4To24 = 0;
    screening.coherenceMask.assign(static_cast<size_t>(n), 0);
    // Both start at the opposite end, so that the first coherent point replaces them. With no
    // coherent point they stay crossed, first at n - 1 and last at 0.
    int first = n - 1;
    int last = 0;
    for (int i = 0; i < n; ++i)
    {
        const size_t index = static_cast<size_t>(i);
        // Not a number, or no coherence at all, is not coherent.
        if (index < coherence.size() && coherence[index] >= CoherenceThreshold)
        {
            screening.coherenceMask[index] = 1;
            ++screening.coherentPointCount;
            first = std::min(first, i);
            last = i;
            // The small margins keep points at nominally 4 and 24 Hz inside the band despite
            // rounding.
            if (frequencies[index] > 3.9999 && frequencies[index] < 24.0001)
                ++screening.coherentPointCount4To24;
        }
    }
    screening.firstCoherentIndex = first;
    screening.lastCoherentIndex = last;
    screening.lowerFitFrequency = 0.0;
    screening.upperFitFrequency = 0.0;
    // The low-band test is strict and comes first. With a limit of 5, six coherent points in the
    // band give LowBandFit, four points overall give FewCoherentPoints, and five overall, all in
    // the band, give NoIndices.
    if (screening.coherentPointCount4To24 > fewest)
        screening.fitStatus = LowBandFit;
    else if (screening.coherentPointCount < fewest)
        screening.fitStatus = FewCoherentPoints;
    else
        screening.fitStatus = NoIndices;
    if (screening.fitStatus != NoIndices)
    {
        screening.lowerFitFrequency = frequencies[static_cast<size_t>(first)];
        screening.upperFitFrequency = frequencies[static_cast<size_t>(last)];
    }
}
