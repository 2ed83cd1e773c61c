#include "QVXFOTEffort.h"

#include <utility>

namespace
{
constexpr int LastCoherenceId = QVXFOTEffort::FirstCoherenceId + QVXFOTEffort::PointsPerSeries - 1;

// The entry of a column, 0.0 beyond its end.
double ColumnValue(const std::vector<double>& column, int pointIndex)
{
    const size_t index = static_cast<size_t>(pointIndex);
    return index < column.size() ? column[index] : 0.0;
}
} // namespace

QVXFOTEffort::QVXFOTEffort()
{
    SetTestType(PF_TEST_TYPE_FOT);
    QVXFOTEffort::Clear();
}

QVXFOTEffort::QVXFOTEffort(const QVXFOTEffort& other) : QVXPFEffort(other), m_values(other.m_values) {}

QVXFOTEffort& QVXFOTEffort::operator=(const QVXFOTEffort& other)
{
    QVXPFEffort::operator=(other);
    m_values = other.m_values;
    SetTestType(PF_TEST_TYPE_FOT);
    return *this;
}

void QVXFOTEffort::Clear()
{
    QVXPFEffort::Clear();
    m_values = Values{};
    m_screening = Screening{};
    SetTestType(PF_TEST_TYPE_FOT);
}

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
