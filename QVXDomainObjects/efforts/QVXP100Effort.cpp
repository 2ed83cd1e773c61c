#include "QVXP100Effort.h"

#include "QVXAssert.h"

#include <algorithm>

namespace
{
// Of a sampling interval: how far earlier than its exact time a sample may
// still count as reached.
constexpr double READ_TIME_TOLERANCE_FRACTION = 0.25;
} // namespace

QVXP100Effort::QVXP100Effort()
{
    Clear();
}

void QVXP100Effort::Clear()
{
    QVXPFEffort::Clear();
    SetTestType(PF_TEST_TYPE_P100);
    m_respiratoryRate = 0.0;
    m_tidalVolume = 0.0;
    m_minuteVentilation = 0.0;
    m_occlusionPressure = 0.0;
    m_sourceData.Clear();
}

const double* QVXP100Effort::FindVariable(int variableId) const
{
    switch (variableId)
    {
    case RR:
        return &m_respiratoryRate;
    case Vt:
        return &m_tidalVolume;
    case VE:
        return &m_minuteVentilation;
    case Pocc:
        return &m_occlusionPressure;
    default:
        return nullptr;
    }
}

double QVXP100Effort::GetVariable(int variableId) const
{
    if (variableId == StageDosage)
        return GetProtocolStage().GetDosage();
    return ReadOwnVariable(FindVariable(variableId), "Invalid P100 variable: %d.", variableId);
}

void QVXP100Effort::SetVariable(int variableId, double value)
{
    if (variableId == StageDosage)
    {
        GetProtocolStage().SetDosage(value);
        return;
    }
    WriteOwnVariable(FindVariable(variableId), "Invalid P100 variable: %d.", variableId, value);
}

void QVXP100Effort::Calculate(QVXVisit*)
{
    if (GetEffortManual())
    {
        QVX_REPORT("Manually entered P100 effort.");
        return;
    }
    m_sourceData.OffsetChannelByMinimum(CHAN_Volume);
    ComputeOcclusionPressure();
    ComputeBreathingPattern();
    SetModified(true);
}

// The pressure is the mouth pressure itself at that moment, not its fall
// from the onset. Without an onset, or without a point 0.1 s after it, the
// value stays as it was.
void QVXP100Effort::ComputeOcclusionPressure()
{
    const int16_t start = m_sourceData.GetOcclusionStart();
    const int16_t end = m_sourceData.GetOcclusionEnd();
    if (start >= end || start < 0 || start >= m_sourceData.GetTracePointCount())
        return;
    const int16_t lowest = m_sourceData.FindPointInRange(start, end, CHAN_MouthPr, 0.0, 2);
    if (lowest < 0)
        return;
    // Options of the search: last >, then first >=.
    const int16_t onset =
        m_sourceData.FindPointInRange(start, lowest, CHAN_MouthPr, ONSET_PRESSURE_THRESHOLD, 11);
    if (onset < 0)
        return;
    // Sums of decimal times miss by a rounding error: 0.23 + 0.1 lies just
    // above the sample at 0.33 and would be read a sample late. A quarter
    // of the sampling interval absorbs that and can never reach the sample
    // before.
    const double onsetTime = m_sourceData.GetValue(CHAN_Time, onset);
    double timeTolerance = 0.0;
    if (onset + 1 < m_sourceData.GetTracePointCount())
        timeTolerance = std::max(0.0, (m_sourceData.GetValue(CHAN_Time, onset + 1) - onsetTime) *
                                          READ_TIME_TOLERANCE_FRACTION);
    const double readTime = onsetTime + OCCLUSION_READ_DELAY - timeTolerance;
    const int16_t read = m_sourceData.FindPointInRange(start, end, CHAN_Time, readTime, 7);
    if (read < 0)
        return;
    m_occlusionPressure = m_sourceData.GetValue(CHAN_MouthPr, read);
    m_sourceData.SetPointSelected(true, read);
}

// The volumes of the rows are those they were found with; only peak less
// trough is used, so the shift of the trace does not matter.
void QVXP100Effort::ComputeBreathingPattern()
{
    const int peaks = m_sourceData.GetPeakCount();
    const int troughs = m_sourceData.GetTroughCount();
    if (peaks <= PATTERN_BREATHS || troughs < PATTERN_BREATHS)
        return;
    const double interval =
        m_sourceData.GetPeakTime(peaks - 1) - m_sourceData.GetPeakTime(peaks - 1 - PATTERN_BREATHS);
    if (interval <= 0.0)
        return;
    double tidalVolumeSum = 0.0;
    for (int breath = 1; breath <= PATTERN_BREATHS; ++breath)
        tidalVolumeSum +=
            m_sourceData.GetPeakVolume(peaks - breath) - m_sourceData.GetTroughVolume(troughs - breath);
    m_respiratoryRate = 60.0 / interval * PATTERN_BREATHS;
    m_tidalVolume = tidalVolumeSum / PATTERN_BREATHS;
    m_minuteVentilation = m_tidalVolume * m_respiratoryRate;
}
