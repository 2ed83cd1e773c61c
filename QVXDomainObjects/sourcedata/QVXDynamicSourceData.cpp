/*
 * Records the four channels of a dynamic-compliance run and finds its breaths twice over: roughly
 * as points arrive, then again over a chosen window. AddTracePoint hands each accepted point to
 * the row detector, which fills the peak and trough rows but no flow onsets. RebuildBreathTables
 * discards those rows, replays the window and only then searches the flow for the onsets, so the
 * window and hysteresis must be set before it runs. The row getters read whatever the last of
 * these two paths left.
 */
#include "QVXDynamicSourceData.h"

#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"

#include <algorithm>
#include <cfloat>

// Naming the class makes it plain that its own Clear runs here, since a derived override is not
// reached during construction.
QVXDynamicSourceData::QVXDynamicSourceData()
{
    QVXDynamicSourceData::Clear();
}

void QVXDynamicSourceData::Clear()
{
    // The base must be cleared before the channels are declared; the indices below are those of
    // the new declarations.
    QVXSourceData::Clear();
    m_timeChannelIndex = AddChannel(CHAN_Time, 100, true, SAMPLE_WIDTH_16);
    m_volumeChannelIndex = AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    m_pressureChannelIndex = AddChannel(CHAN_EsoPr, 1000, true, SAMPLE_WIDTH_16);
    m_flowChannelIndex = AddChannel(CHAN_Flow, 1000, true, SAMPLE_WIDTH_16);
    // A window of 0 to 0 takes in the first point alone, so a rebuild finds no useful rows until
    // the window is set.
    m_windowStart = 0;
    m_windowEnd = 0;
    m_volumeOffset = 0.0;
    m_hysteresis = DEFAULT_HYSTERESIS;
    m_rows.Reset();
}

int16_t QVXDynamicSourceData::AddTracePoint(const std::vector<double>& point)
{
    const int16_t index = QVXSourceData::AddTracePoint(point);
    // A negative index means the base did not take the point, so there is nothing for the detector
    // to read.
    if (index >= 0)
        m_rows.Examine(*this, index, CHAN_EsoPr, m_windowStart, m_hysteresis);
    return index;
}

void QVXDynamicSourceData::RebuildBreathTables()
{
    m_rows.Reset();
    // A stored window may reach past the trace; only its points inside it
    // are read, and the detector restarts at the first of them.
    const int first = std::max(m_windowStart, 0);
    // With 200 points, a stored window of -3 to 500 is read from 0 to 199; with an empty trace
    // last is -1 and the loop does not run.
    const int last = std::min(m_windowEnd, GetTracePointCount() - 1);
    for (int index = first; index <= last; ++index)
        m_rows.Examine(*this, index, CHAN_EsoPr, first, m_hysteresis);

    std::vector<DYNAMIC_BREATH>& peaks = m_rows.Peaks();
    // Each search needs the next row as its end, so the last row gets none. Writing row + 1 on the
    // left also keeps a count of 0 from wrapping round as an unsigned subtraction would.
    for (size_t row = 0; row + 1 < static_cast<size_t>(m_rows.PeakCount()); ++row)
        FindOnset(peaks[row], peaks[row].traceIndex, peaks[row + 1].traceIndex, true);
    // After a trough comes inspiration, so the flow is searched upwards, towards +0.5 instead of
    // -0.5.
    std::vector<DYNAMIC_BREATH>& troughs = m_rows.Troughs();
    for (size_t row = 0; row + 1 < static_cast<size_t>(m_rows.TroughCount()); ++row)
        FindOnset(troughs[row], troughs[row].traceIndex, troughs[row + 1].traceIndex, false);
}

void QVXDynamicSourceData::FindOnset(DYNAMIC_BREATH& row, int first, int last, bool expiratory) const
{
    // Options of the search: first <= or first >=, else smallest or largest.
    const int16_t from = static_cast<int16_t>(first);
    // The range runs from the point that confirmed this extreme to the one that confirmed the next
    // extreme of the same kind, so it spans the whole phase that follows.
    const int16_t to = static_cast<int16_t>(last);
    int16_t onset =
        FindPointInRange(from, to, CHAN_Flow, expiratory ? -ONSET_FLOW : ONSET_FLOW, expiratory ? 5 : 7);
    // A weak breath may never reach the onset flow; its strongest flow in the right direction then
    // stands in for the onset.
    if (onset < 0)
        onset = FindPointInRange(from, to, CHAN_Flow, 0.0, expiratory ? 2 : 3);
    // Without any point found the row keeps the onset values it had.
    if (onset < 0)
        return;
    row.onsetTime = GetValue(CHAN_Time, onset);
    row.onsetPressure = GetValue(CHAN_EsoPr, onset);
}

//   offset 0  int32   window start
//          4  int32   window end
//          8  double  volume offset
bool QVXDynamicSourceData::ParseTestSpecificData(const uint8_t* block, int length)
{
    if (length != TEST_SPECIFIC_DATA_SIZE || block == nullptr)
    {
        // The block is refused before any member changes, so the window and offset held so far
        // stay.
        QVX_REPORT("Invalid dynamic test specific size.\nnSize: %d\nTestSpecificDataSize: %d.", length,
                   static_cast<int>(TEST_SPECIFIC_DATA_SIZE));
        return false;
    }
    QVXByteReader reader(block, static_cast<size_t>(length));
    // All three values are read into locals and stored together, so a failed read cannot leave
    // half a window behind. The rows are not touched here; RebuildBreathTables applies the new
    // window.
    int32_t windowStart = 0;
    int32_t windowEnd = 0;
    double volumeOffset = 0.0;
    if (!reader.ReadInt32(windowStart) || !reader.ReadInt32(windowEnd) || !reader.ReadDouble(volumeOffset))
        return false;
    m_windowStart = windowStart;
    m_windowEnd = windowEnd;
    m_volumeOffset = volumeOffset;
    return true;
}

void QVXDynamicSourceData::WriteTestSpecificData(QVXByteWriter& block) const
{
    // Order and widths must match ParseTestSpecificData: 4 + 4 + 8 bytes make up the 16 it insists
    // on.
    block.WriteInt32(m_windowStart);
    block.WriteInt32(m_windowEnd);
    block.WriteDouble(m_volumeOffset);
}

int16_t QVXDynamicSourceData::GetTestSpecificDataSize() const
{
    return TEST_SPECIFIC_DATA_SIZE;
}

double QVXDynamicSourceData::OffsetChannelByMinimum(CHANNEL_ID channel)
{
    // Shifts add up over repeated calls: 0.3 and then 0.1 leave the offset 0.4 higher.
    const double shift = QVXSourceData::OffsetChannelByMinimum(channel);
    // A trace without points has nothing to shift.
    if (GetTracePointCount() > 0)
        m_volumeOffset += shift;
    return shift;
}

double QVXDynamicSourceData::GetPeakTime(int i) const
{
    return m_rows.PeakValue(i, &DYNAMIC_BREATH::time, -DBL_MAX);
}

double QVXDynamicSourceData::GetPeakVolume(int i) const
{
    return m_rows.PeakValue(i, &DYNAMIC_BREATH::volume, -DBL_MAX);
}

double QVXDynamicSourceData::GetPeakPressure(int i) const
{
    return m_rows.PeakValue(i, &DYNAMIC_BREATH::pressure, -DBL_MAX);
}

double QVXDynamicSourceData::GetPeakOnsetTime(int i) const
{
    // Onsets are filled in by RebuildBreathTables alone, and not for the last row, so a valid row
    // can still lack one.
    return m_rows.PeakValue(i, &DYNAMIC_BREATH::onsetTime, DBL_MAX);
}

double QVXDynamicSourceData::GetPeakOnsetPressure(int i) const
{
    return m_rows.PeakValue(i, &DYNAMIC_BREATH::onsetPressure, DBL_MAX);
}

double QVXDynamicSourceData::GetTroughTime(int i) const
{
    return m_rows.TroughValue(i, &DYNAMIC_BREATH::time, DBL_MAX);
}

double QVXDynamicSourceData::GetTroughVolume(int i) const
{
    return m_rows.TroughValue(i, &DYNAMIC_BREATH::volume, DBL_MAX);
}

double QVXDynamicSourceData::GetTroughPressure(int i) const
{
    return m_rows.TroughValue(i, &DYNAMIC_BREATH::pressure, DBL_MAX);
}

double QVXDynamicSourceData::GetTroughOnsetTime(int i) const
{
    return m_rows.TroughValue(i, &DYNAMIC_BREATH::onsetTime, DBL_MAX);
}

double QVXDynamicSourceData::GetTroughOnsetPressure(int i) const
{
    return m_rows.TroughValue(i, &DYNAMIC_BREATH::onsetPressure, DBL_MAX);
}
