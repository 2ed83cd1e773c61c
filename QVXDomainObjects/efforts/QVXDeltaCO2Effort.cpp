/*
 * Holds the results of one delta-CO2 recording and derives them from its trace. Calculate lets the
 * source data analyse the breaths, then corrects the dead space and forms its ratio to the tidal
 * volume. Readers and writers reach the values by id through VariableMember, the one table both
 * share.
 */
#include "QVXDeltaCO2Effort.h"

#include "QVXAssert.h"

QVXDeltaCO2Effort::QVXDeltaCO2Effort()
{
    SetTestType(PF_TEST_TYPE_DeltaCO2);
    QVXDeltaCO2Effort::Clear();
}

void QVXDeltaCO2Effort::Clear()
{
    QVXPFEffort::Clear();
    m_sourceData.Clear();
    // Also returns the external dead space to 0.0, so it has to be set after Clear and before
    // Calculate.
    m_values = Values{};
    SetTestType(PF_TEST_TYPE_DeltaCO2);
}

double QVXDeltaCO2Effort::Values::*QVXDeltaCO2Effort::VariableMember(int variableId)
{
    switch (variableId)
    {
    case 58:
        return &Values::Vt;
    case 59:
        return &Values::FRC;
    case 199:
        return &Values::RR;
    case 200:
        return &Values::Ti;
    case 201:
        return &Values::Te;
    case 202:
        return &Values::DPhase3;
    case 203:
        return &Values::Ttot;
    case 208:
        return &Values::Vd;
    case 238:
        return &Values::VdVt;
    default:
        return nullptr;
    }
}

double QVXDeltaCO2Effort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid DeltaCO2 variable: %d.",
                           variableId);
}

void QVXDeltaCO2Effort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid DeltaCO2 variable: %d.",
                     variableId, value);
}

void QVXDeltaCO2Effort::Calculate(QVXVisit*)
{
    if (GetEffortManual())
    {
        QVX_REPORT("Manually entered DeltaCO2 effort.");
        return;
    }
    Values& v = m_values;
    double rawDeadSpace = 0.0;
    m_sourceData.ComputeBreathValues(v.RR, v.Vt, v.Ti, v.Te, v.Ttot, rawDeadSpace, v.DPhase3, v.FRC);
    constexpr double LITRES_PER_MILLILITRE = 0.001;
    // The external part is in mL and the rest in L: 0.200 L measured less 50 mL leaves 0.150 L,
    // which at a tidal volume of 0.5 L is a VdVt of 0.3, a fraction and not a percentage.
    const double deadSpace = rawDeadSpace - v.externalDeadSpace * LITRES_PER_MILLILITRE;
    v.Vd = deadSpace < 0.0 ? 0.0 : deadSpace;
    v.VdVt = v.Vt > 0.0 ? v.Vd / v.Vt : 0.0;
    SetModified(true);
}
