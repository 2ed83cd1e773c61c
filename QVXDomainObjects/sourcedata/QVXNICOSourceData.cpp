/*
 * Turns a CO2 trace into a table of breath peaks. BuildBreathTable walks the points once, in
 * order, with a small state machine held in a local struct: a rise opens a peak candidate, and a
 * fall of at least the hysteresis confirms it as a row. The rows reflect the points present at
 * that moment, so the table has to be built again after the trace changes. The method flag is
 * independent of the table and travels through the test-specific block.
 */
#include "QVXNICOSourceData.h"

#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"

#include <cfloat>

namespace
{
// A point the detector remembers as a peak or trough candidate.
struct Candidate
{
    int traceIndex = 0;
    double time = 0.0;
    double value = 0.0;
};

// The scratch state of one run of the breath detector: it lives for one
// BuildBreathTable, so two objects never share it.
struct BreathDetector
{
    int state = QVXNICOSourceData::BREATH_UNDETERMINED;
    double startValue = 0.0;
    double previousValue = 0.0;
    Candidate peak;
    Candidate trough;
    double firstSelectedTime = 0.0;
};
} // namespace

QVXNICOSourceData::QVXNICOSourceData()
{
    QVXNICOSourceData::Clear();
}

void QVXNICOSourceData::Clear()
{
    QVXSourceData::Clear();
    m_timeChannelIndex = AddChannel(CHAN_Time, 100, true, SAMPLE_WIDTH_16);
    m_CO2ChannelIndex = AddChannel(CHAN_CO2Pct, 100, true, SAMPLE_WIDTH_16);
}

bool QVXNICOSourceData::ParseTestSpecificData(const uint8_t* block, int length)
{
    if (length != TEST_SPECIFIC_DATA_SIZE || block == nullptr)
    {
        QVX_REPORT("Invalid NICO test specific data size.\nnSize: %d\nTest Specific Data Size: %d.", length,
                   static_cast<int>(TEST_SPECIFIC_DATA_SIZE));
        return false;
    }
    QVXByteReader reader(block, static_cast<size_t>(length));
    return reader.ReadInt32(m_methodFlag);
}

void QVXNICOSourceData::WriteTestSpecificData(QVXByteWriter& block) const
{
    block.WriteInt32(m_methodFlag);
}

int16_t QVXNICOSourceData::GetTestSpecificDataSize() const
{
    return TEST_SPECIFIC_DATA_SIZE;
}

void QVXNICOSourceData::BuildBreathTable(bool select)
{
    m_breathCount = 0;
    m_breathTable.assign(MAX_BREATHS, NICO_BREATH{});
    // The old selection goes before the channel check, so a trace lacking either channel ends with
    // no breaths and no selected points.
    if (select)
        RemoveAllSelectedPoints();

    const std::vector<double>* times = GetChannelData(CHAN_Time);
    const std::vector<double>* CO2 = GetChannelData(CHAN_CO2Pct);
    if (times == nullptr || CO2 == nullptr)
        return;

    BreathDetector detector;
    const int pointCount = GetTracePointCount();
    for (int index = 0; index < pointCount; ++index)
    {
        const Candidate point{index, (*times)[static_cast<size_t>(index)],
                              (*CO2)[static_cast<size_t>(index)]};
        const double value = point.value;
        if (index == 0)
        {
            // The first point only sets the reference level and is never a candidate itself: a
            // trace that starts at its highest value and falls gets no row for that start.
            detector.startValue = value;
            detector.previousValue = value;
            detector.state = BREATH_UNDETERMINED;
            continue;
        }
        switch (detector.state)
        {
        case BREATH_UNDETERMINED:
            // Direction is judged against the first value, not the previous one, so a slow drift
            // counts too. From 5.0, a value of 5.05 decides nothing, 5.2 starts a rise and 4.8 a
            // fall.
            if (value > detector.startValue - CO2_HYSTERESIS)
            {
                if (value >= detector.startValue + CO2_HYSTERESIS)
                {
                    detector.peak = point;
                    detector.state = BREATH_RISING;
                }
            }
            else
            {
                detector.trough = point;
                detector.state = BREATH_FALLING;
            }
            break;
        case BREATH_RISING:
            // The peak is recorded late, at the first non-rising point at least 0.1 below it. With
            // 4.8, 5.0, 4.95, 4.85 the value 4.95 is still too close, and 4.85 confirms the peak
            // 5.0. A peak the trace ends on without such a fall gets no row.
            if (value > detector.previousValue)
            {
                if (value > detector.peak.value)
                    detector.peak = point;
            }
            else if (value <= detector.peak.value - CO2_HYSTERESIS)
            {
                // Once the table is full, further peaks are neither stored nor selected, but the
                // states keep advancing.
                if (m_breathCount < MAX_BREATHS)
                {
                    m_breathTable[static_cast<size_t>(m_breathCount)] =
                        NICO_BREATH{detector.peak.traceIndex, detector.peak.time, detector.peak.value};
                    ++m_breathCount;
                    if (select)
                    {
                        const auto peakIndex = static_cast<int16_t>(detector.peak.traceIndex);
                        // The count already includes this breath, so 2 means the second one; the
                        // first is never selected. With peaks at 3, 6, 10 and 18 s, the window
                        // runs from 6 to 17 s and selects 6 and 10.
                        if (m_breathCount == 2)
                        {
                            SetPointSelected(true, peakIndex);
                            detector.firstSelectedTime = detector.peak.time;
                        }
                        else if (m_breathCount > 2 &&
                                 detector.peak.time <= detector.firstSelectedTime + SELECTION_WINDOW_SECONDS)
                        {
                            SetPointSelected(true, peakIndex);
                        }
                    }
                }
                detector.trough = point;
                detector.state = BREATH_FALLING;
            }
            break;
        case BREATH_FALLING:
            if (value >= detector.previousValue)
            {
                if (value >= detector.trough.value + CO2_HYSTERESIS)
                {
                    detector.peak = point;
                    detector.state = BREATH_RISING;
                }
            }
            else if (value < detector.trough.value)
            {
                detector.trough = point;
            }
            break;
        default:
            QVX_REPORT("Invalid breath state: %d.", detector.state);
            break;
        }
        detector.previousValue = value;
    }
}

double QVXNICOSourceData::GetBreathTime(int row) const
{
    if (row < 0 || row >= m_breathCount || static_cast<size_t>(row) >= m_breathTable.size())
        return -DBL_MAX;
    return m_breathTable[static_cast<size_t>(row)].time;
}
