#include "QVXDynamicEffort.h"

#include "QVXAssert.h"
#include "QVXStaticEffort.h"
#include "QVXVisit.h"

#include <cmath>

QVXDynamicEffort::QVXDynamicEffort()
{
    Clear();
}

void QVXDynamicEffort::Clear()
{
    QVXPFEffort::Clear();
    m_sourceData.Clear();
    SetTestType(PF_TEST_TYPE_Dynamic);
    m_breathingRate = 0.0;
    m_tidalVolume = 0.0;
    m_dynamicCompliance = 0.0;
    m_complianceRatio = 0.0;
    m_inspiratoryResistance = 0.0;
    m_expiratoryResistance = 0.0;
    m_meanResistance = 0.0;
}

const double* QVXDynamicEffort::FindVariable(int variableId) const
{
    switch (variableId)
    {
    case RRDyn:
        return &m_breathingRate;
    case TVDyn:
        return &m_tidalVolume;
    case Cdyn:
        return &m_dynamicCompliance;
    case CdynCst:
        return &m_complianceRatio;
    case RpIDyn:
        return &m_inspiratoryResistance;
    case RpEDyn:
        return &m_expiratoryResistance;
    case RpDyn:
        return &m_meanResistance;
    default:
        return nullptr;
    }
}

double QVXDynamicEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindVariable(variableId), "Invalid dynamic variable: %d.", variableId);
}

void QVXDynamicEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindVariable(variableId), "Invalid dynamic variable: %d.", variableId, value);
}

namespace
{
// Pressure change per second; none over no time.
double Slope(double pressureChange, double timeChange)
{
    return timeChange != 0.0 ? pressureChange / timeChange : 0.0;
}
} // namespace

void QVXDynamicEffort::Calculate(QVXVisit*)
{
    if (GetEffortManual())
    {
        QVX_REPORT("Manually entered effort not allowed.");
        return;
    }
    m_sourceData.SetWindowEnd(m_sourceData.GetTracePointCount() - 1);
}

// Breath i runs from peak i (end of inspiration) to the trough after it (end
// of expiration). The elastic pressure is taken as linear in time between
// the two extremes; the resistive pressure is how far the pressure lies
// from that line once the flow has reached the onset flow.
void QVXDynamicEffort::ComputeVariables(QVXVisit*)
{
    if (GetEffortManual())
        return;
    m_sourceData.RebuildBreathTables();
    const int breaths = m_sourceData.GetPeakCount() - 1;
    if (breaths < 1)
        return;
    m_sourceData.OffsetChannelByMinimum(CHAN_Volume);
    const QVXDynamicSourceData& data = m_sourceData;
    // The trough after peak i: the same row, or the next when the window
    // began with an expiration.
    const int troughShift = data.GetTroughTime(0) < data.GetPeakTime(0) ? 1 : 0;

    double tidalVolumeSum = 0.0;
    double complianceSum = 0.0;
    double expiratorySum = 0.0;
    double inspiratorySum = 0.0;
    int counted = 0;
    int inspiratoryCount = 0;
    for (int breath = 0; breath < breaths; ++breath)
    {
        const int trough = breath + troughShift;
        // A breath whose trough was not found is left out.
        if (trough >= data.GetTroughCount())
            continue;
        ++counted;
        const double tidalVolume = std::fabs(data.GetTroughVolume(trough) - data.GetPeakVolume(breath));
        tidalVolumeSum += tidalVolume;
        const double pressureSwing = data.GetTroughPressure(trough) - data.GetPeakPressure(breath);
        if (pressureSwing != 0.0)
            complianceSum += tidalVolume / pressureSwing;

        const double expiratorySlope =
            Slope(pressureSwing, data.GetTroughTime(trough) - data.GetPeakTime(breath));
        const double expiratoryElastic =
            data.GetPeakPressure(breath) +
            expiratorySlope * (data.GetPeakOnsetTime(breath) - data.GetPeakTime(breath));
        expiratorySum +=
            (data.GetPeakOnsetPressure(breath) - expiratoryElastic) / QVXDynamicSourceData::ONSET_FLOW;

        if (breath < breaths - 1)
        {
            const double inspiratorySlope =
                Slope(data.GetPeakPressure(breath + 1) - data.GetTroughPressure(trough),
                      data.GetPeakTime(breath + 1) - data.GetTroughTime(trough));
            const double inspiratoryElastic =
                data.GetTroughPressure(trough) +
                inspiratorySlope * (data.GetTroughOnsetTime(trough) - data.GetTroughTime(trough));
            // Inspiratory flow pulls the pressure below the elastic line, so
            // the resistive pressure is the line less the pressure.
            inspiratorySum +=
                (inspiratoryElastic - data.GetTroughOnsetPressure(trough)) / QVXDynamicSourceData::ONSET_FLOW;
            ++inspiratoryCount;
        }
    }
    if (counted == 0)
        return;

    const double firstToLastPeak = data.GetPeakTime(breaths) - data.GetPeakTime(0);
    m_breathingRate = firstToLastPeak > 0.0 ? 60.0 * breaths / firstToLastPeak : 0.0;
    m_tidalVolume = tidalVolumeSum / counted;
    m_dynamicCompliance = complianceSum / counted;
    m_expiratoryResistance = expiratorySum / counted;
    // Without an inspiration between two breaths there is no inspiratory
    // resistance, and no mean of the two.
    m_inspiratoryResistance = inspiratoryCount > 0 ? inspiratorySum / inspiratoryCount : 0.0;
    m_meanResistance = inspiratoryCount > 0 ? (m_inspiratoryResistance + m_expiratoryResistance) * 0.5 : 0.0;
    SetModified(true);
}

void QVXDynamicEffort::ComputeCrossTestVariables(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    const QVXPFEffort* staticEffort = visit->GetStaticEfforts().GetStageBestValues(this, 0);
    const double staticCompliance =
        staticEffort != nullptr ? staticEffort->GetVariable(QVXStaticEffort::CstI) : 0.0;
    m_complianceRatio = staticCompliance != 0.0 ? m_dynamicCompliance / staticCompliance : 0.0;
    SetModified(true);
}
