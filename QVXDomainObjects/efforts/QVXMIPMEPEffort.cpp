/*
 * Reduces a pressure trace to one result and relates it to lung volume. Calculate searches the
 * occlusion window for the lowest and the highest pressure, keeps the stronger of the two, sets
 * the other to 0.0 and selects the trace point of the one kept. ComputeCrossTestVariables builds
 * on that selected point and on the lung volumes of the same stage, so it gives a percentage only
 * after a point has been selected.
 */
#include "QVXMIPMEPEffort.h"

#include "QVXAssert.h"
#include "QVXVisit.h"

#include <cmath>

QVXMIPMEPEffort::QVXMIPMEPEffort()
{
    Clear();
}

void QVXMIPMEPEffort::Clear()
{
    // The test type is set after the base is cleared, so it holds whatever the base puts there.
    QVXPFEffort::Clear();
    SetTestType(PF_TEST_TYPE_MIPMEP);
    m_sourceData.Clear();
    m_maximalExpiratoryPressure = 0.0;
    m_maximalInspiratoryPressure = 0.0;
    m_inspiratoryCapacity = 0.0;
    m_totalLungCapacity = 0.0;
    m_percentOfTLC = 0.0;
}

// Only three values have an id. The two lung volumes are working values of the cross-test step and
// cannot be reached through GetVariable or SetVariable.
const double* QVXMIPMEPEffort::FindVariable(int variableId) const
{
    switch (variableId)
    {
    case MEP:
        return &m_maximalExpiratoryPressure;
    case MIP:
        return &m_maximalInspiratoryPressure;
    case PercentTLC:
        return &m_percentOfTLC;
    default:
        return nullptr;
    }
}

double QVXMIPMEPEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindVariable(variableId), "Invalid Mip/Mep variable: %d.", variableId);
}

void QVXMIPMEPEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindVariable(variableId), "Invalid Mip/Mep variable: %d.", variableId, value);
}

// Each calculation selects one more point, the one of the pressure kept.
void QVXMIPMEPEffort::Calculate(QVXVisit*)
{
    // A typed value has no trace to come from: calculating would wipe it.
    if (GetEffortManual())
    {
        QVX_REPORT("Manually entered Mip/Mep effort.");
        return;
    }
    // Selection and both pressures are reset before the window is checked, so an early return
    // leaves an unselected effort with no result rather than old values.
    SetSelected(false, 0);
    m_maximalExpiratoryPressure = 0.0;
    m_maximalInspiratoryPressure = 0.0;
    m_sourceData.ComputeEndExpiratoryLevel();
    m_sourceData.OffsetChannelByMinimum(CHAN_Volume);

    const int16_t start = m_sourceData.GetOcclusionStart();
    const int16_t end = m_sourceData.GetOcclusionEnd();
    // A stored window may lie outside the trace.
    if (end <= start || start < 0 || start >= m_sourceData.GetTracePointCount())
        return;
    // Options of the search: smallest, largest.
    const int16_t lowest = m_sourceData.FindPointInRange(start, end, CHAN_MIPMEP, 0.0, 2);
    const int16_t highest = m_sourceData.FindPointInRange(start, end, CHAN_MIPMEP, 0.0, 3);
    // A negative index stands for no point found, and it must not be used to read the trace.
    if (lowest < 0 || highest < 0)
        return;
    m_maximalInspiratoryPressure = m_sourceData.GetValue(CHAN_MIPMEP, lowest);
    m_maximalExpiratoryPressure = m_sourceData.GetValue(CHAN_MIPMEP, highest);
    // Magnitudes are compared, but the value kept retains its sign: -80 and 12 leave MIP at -80
    // and MEP at 0.0. A tie such as -60 and 60 goes to the expiratory side.
    if (std::fabs(m_maximalExpiratoryPressure) >= std::fabs(m_maximalInspiratoryPressure))
    {
        m_sourceData.SetPointSelected(true, highest);
        m_maximalInspiratoryPressure = 0.0;
    }
    else
    {
        m_sourceData.SetPointSelected(true, lowest);
        m_maximalExpiratoryPressure = 0.0;
    }
}

void QVXMIPMEPEffort::LookupCrossTestVariables(QVXVisit* visit)
{
    // Tested before the visit, so a best-of effort returns quietly even when the visit is null.
    if (GetEffortArtificial() != 0)
        return;
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    // Emptied before the search, so a stage without a matching entry ends with 0.0 and not with
    // volumes from an earlier look-up. The first entry of the stage wins.
    m_inspiratoryCapacity = 0.0;
    m_totalLungCapacity = 0.0;
    for (const LUNG_VOLUME_EFFORT& volumes : visit->GetLungVolumeEfforts())
    {
        if (volumes.stageIndex != GetProtocolStage().GetIndex())
            continue;
        m_inspiratoryCapacity = volumes.IC;
        m_totalLungCapacity = volumes.TLC;
        return;
    }
}

void QVXMIPMEPEffort::ComputeCrossTestVariables(QVXVisit* visit)
{
    if (GetEffortArtificial() != 0)
        return;
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    // Without a selected point or a pressure there is no place on the trace to read, so the
    // percentage is emptied and the look-up is left out.
    if (m_sourceData.GetSelectedPointCount() == 0 ||
        (m_maximalInspiratoryPressure == 0.0 && m_maximalExpiratoryPressure == 0.0))
    {
        m_percentOfTLC = 0.0;
        return;
    }
    // Has to come first, because the next two steps use the volumes it stores.
    LookupCrossTestVariables(visit);
    m_sourceData.ComputePercentTLC(m_totalLungCapacity, m_inspiratoryCapacity);
    // If either volume is missing the result is 0.0 and the channel is not read.
    m_percentOfTLC = m_totalLungCapacity == 0.0 || m_inspiratoryCapacity == 0.0
                         ? 0.0
                         : m_sourceData.GetValueAtSelectedPoint(CHAN_TLC, 0);
    SetModified(true);
}
