/*
 * Keeps the breath transitions and occlusions of a static-compliance trace in step with its
 * points. Each accepted point goes into the base class's channel table and then to the breath
 * detector, whose confirmed extremes form the transition list. The volume thresholds act at that
 * moment, so changing them affects only points added afterwards. Removing points renumbers both
 * lists, and the blob block carries the occlusions but neither the transitions nor the thresholds.
 * SelectManoeuvrePoints belongs at the end, once the transitions, the start transition and any
 * occlusions are in place.
 */
#include "QVXStaticSourceData.h"

#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"
#include "QVXFile.h"
#include "QVXFormat.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace
{
// The position of the start transition in the block, after the 25 records.
constexpr size_t OCCLUSION_RECORD_SIZE = 6;
// 4 bytes of span and count plus 25 records of 6 bytes give 154; the 32-bit index that follows
// ends the block at 158.
constexpr size_t MANOEUVRE_START_OFFSET =
    4 + OCCLUSION_RECORD_SIZE * QVXStaticSourceData::MAX_STORED_OCCLUSIONS;
} // namespace

QVXStaticSourceData::QVXStaticSourceData()
{
    // The qualified name binds to this class's own Clear, the only one that can apply while the
    // object is still being constructed.
    QVXStaticSourceData::Clear();
}

void QVXStaticSourceData::Clear()
{
    // The base empties the channel table, so it has to run before the AddChannel calls below.
    QVXSourceData::Clear();
    m_cstOverFRC = 0;
    m_occlusions.clear();
    m_manoeuvreStartIndex = -1;
    m_peakVolumeThreshold = DEFAULT_VOLUME_THRESHOLD;
    m_valleyVolumeThreshold = DEFAULT_VOLUME_THRESHOLD;
    m_startPhase = false;
    m_transitions.clear();
    m_detector = QVXBreathExtremaDetector();
    // Values are matched to channels by position, in added points and in blobs alike, so this
    // order is part of the stored format. A 16-bit sample reaches 32.767 at multiplier 1000 and
    // 327.67 at 100.
    AddChannel(CHAN_Time, 100, true, SAMPLE_WIDTH_16);
    AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    AddChannel(CHAN_EsoPr, 100, true, SAMPLE_WIDTH_16);
    AddChannel(CHAN_Flow, 1000, true, SAMPLE_WIDTH_16);
}

// The transition kept is the index of the extreme itself, not of the point
// that confirmed it; an extreme still pending at the end is never kept.
int16_t QVXStaticSourceData::AddTracePoint(const std::vector<double>& point)
{
    const int16_t index = QVXSourceData::AddTracePoint(point);
    if (index < 0)
        return index;
    QVXBreathExtremaDetector::Sample sample;
    sample.index = index;
    // Read back from the table instead of from the argument, so the detector sees the value after
    // CompleteTracePoint has had its turn.
    sample.volume = GetValue(CHAN_Volume, index);
    // The first point only gives the detector its reference. A trace refilled after losing all its
    // points starts over here too.
    if (index == 0)
    {
        m_detector.Restart(sample);
        return index;
    }
    switch (m_detector.Examine(sample, m_peakVolumeThreshold, m_valleyVolumeThreshold))
    {
    // Only the direction of the first movement is kept; since peaks and valleys alternate, it
    // settles the kind of the transitions that follow.
    case QVXBreathExtremaDetector::Event::BeganRising:
        m_startPhase = true;
        break;
    case QVXBreathExtremaDetector::Event::BeganFalling:
        m_startPhase = false;
        break;
    case QVXBreathExtremaDetector::Event::Peak:
    case QVXBreathExtremaDetector::Event::Trough:
        m_transitions.push_back(m_detector.ConfirmedExtreme().index);
        break;
    case QVXBreathExtremaDetector::Event::None:
        break;
    }
    return index;
}

void QVXStaticSourceData::RemoveTracePoints(int start, int count)
{
    const int before = GetTracePointCount();
    QVXSourceData::RemoveTracePoints(start, count);
    // An unchanged count means that the base removed nothing, so the lists must not be shifted
    // either.
    if (GetTracePointCount() == before)
        return;
    const int last = start + count - 1;

    std::vector<int32_t> transitions;
    for (int32_t transition : m_transitions)
    {
        // With start 10 and count 5, a transition at 8 stays, one at 12 is dropped and one at 20
        // becomes 15.
        if (transition < start)
            transitions.push_back(transition);
        else if (transition > last)
            transitions.push_back(transition - count);
    }
    m_transitions.swap(transitions);

    std::vector<OCCLUSION_INFO> occlusions;
    for (OCCLUSION_INFO occlusion : m_occlusions)
    {
        // In 64 bits: a stored start near the end of its range cannot wrap.
        const int64_t end = static_cast<int64_t>(occlusion.startIndex) + occlusion.length - 1;
        if (end < start)
        {
            occlusions.push_back(occlusion);
        }
        else if (occlusion.startIndex > last)
        {
            occlusion.startIndex -= count;
            occlusions.push_back(occlusion);
        }
        else if (occlusion.startIndex >= start && end <= last)
        {
            continue;
        }
        else if (occlusion.startIndex < start && end > last)
        {
            // Points on both sides stay, and join up.
            occlusion.length = static_cast<int16_t>(occlusion.length - count);
            occlusions.push_back(occlusion);
        }
        else if (occlusion.startIndex < start)
        {
            // Only the tail is lost: removing points 10 to 14 from an occlusion on 8 to 11 leaves
            // 8 and 9, length 10 - 8 = 2.
            occlusion.length = static_cast<int16_t>(start - occlusion.startIndex);
            occlusions.push_back(occlusion);
        }
        else
        {
            // Only the head is lost, and the first surviving point slides down to start. Removing
            // 10 to 14 from an occlusion on 12 to 17 leaves the old points 15 to 17 at 10 to 12,
            // length 17 - 14 = 3.
            occlusion.startIndex = start;
            occlusion.length = static_cast<int16_t>(end - last);
            occlusions.push_back(occlusion);
        }
    }
    m_occlusions.swap(occlusions);
}

//   offset   0  int16      Cst over FRC, millilitres
//            2  int16      occlusion count, 0 to 25
//            4  25 x 6     occlusions: int32 start index, int16 length
//          154  int32      manoeuvre start transition
bool QVXStaticSourceData::ParseTestSpecificData(const uint8_t* block, int length)
{
    // The exact size guarantees that the count and up to 25 records can be read below without
    // testing each read.
    if (length != TEST_SPECIFIC_DATA_SIZE || block == nullptr)
    {
        QVX_REPORT("Size: %d not same as test specific data size: %d.", length,
                   static_cast<int>(TEST_SPECIFIC_DATA_SIZE));
        return false;
    }
    QVXByteReader reader(block, static_cast<size_t>(length));
    int16_t cstOverFRC = 0;
    int16_t occlusionCount = 0;
    reader.ReadInt16(cstOverFRC);
    reader.ReadInt16(occlusionCount);
    if (occlusionCount < 0 || occlusionCount > MAX_STORED_OCCLUSIONS)
    {
        QVX_REPORT("Invalid number of occlusions: %d.", occlusionCount);
        return false;
    }
    // Records are collected aside and swapped in after the last check, so a refused block leaves
    // the members as they were.
    std::vector<OCCLUSION_INFO> occlusions(static_cast<size_t>(occlusionCount));
    for (OCCLUSION_INFO& occlusion : occlusions)
    {
        reader.ReadInt32(occlusion.startIndex);
        reader.ReadInt16(occlusion.length);
    }
    int32_t manoeuvreStart = -1;
    // Unused records are stepped over. With 3 occlusions the reader stands at 4 + 18 = 22 and
    // skips 132 bytes to reach 154.
    if (!reader.Skip(MANOEUVRE_START_OFFSET - reader.Position()) || !reader.ReadInt32(manoeuvreStart))
        return false;
    m_cstOverFRC = cstOverFRC;
    m_occlusions.swap(occlusions);
    m_manoeuvreStartIndex = manoeuvreStart;
    return true;
}

void QVXStaticSourceData::WriteTestSpecificData(QVXByteWriter& block) const
{
    int16_t cstOverFRC = static_cast<int16_t>(m_cstOverFRC);
    if (m_cstOverFRC > std::numeric_limits<int16_t>::max() ||
        m_cstOverFRC < std::numeric_limits<int16_t>::min())
    {
        // The plain cast above would wrap an oversized span; 40000 ml is stored as 32767 instead.
        cstOverFRC = static_cast<int16_t>(std::clamp<int32_t>(
            m_cstOverFRC, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
        QVX_REPORT("Cst over FRC %d ml does not fit the static source data and was stored clamped.",
                   m_cstOverFRC);
    }
    int stored = GetOcclusionCount();
    if (stored > MAX_STORED_OCCLUSIONS)
    {
        QVX_REPORT("Number of occlusions: %d greater than max: %d.", stored, MAX_STORED_OCCLUSIONS);
        stored = MAX_STORED_OCCLUSIONS;
    }
    block.WriteInt16(cstOverFRC);
    block.WriteInt16(static_cast<int16_t>(stored));
    // All 25 records are written, the unused ones as zeros, because the start transition has a
    // fixed offset and the block a fixed size.
    for (int record = 0; record < MAX_STORED_OCCLUSIONS; ++record)
    {
        const OCCLUSION_INFO occlusion =
            record < stored ? m_occlusions[static_cast<size_t>(record)] : OCCLUSION_INFO();
        block.WriteInt32(occlusion.startIndex);
        block.WriteInt16(occlusion.length);
    }
    block.WriteInt32(m_manoeuvreStartIndex);
}

int16_t QVXStaticSourceData::GetTestSpecificDataSize() const
{
    return TEST_SPECIFIC_DATA_SIZE;
}

bool QVXStaticSourceData::SaveTextTable(const std::string& path) const
{
    std::string text = "\nBreath transition indexes\n";
    for (int transition = 0; transition < GetTransitionCount(); ++transition)
        text += QVXFormat("   %d   %s\n", m_transitions[static_cast<size_t>(transition)],
                          IsTransitionToExpiration(transition) ? "Exp" : "Insp");
    text += "\nOcclusion start indexes and lengths\n";
    for (const OCCLUSION_INFO& occlusion : m_occlusions)
        text += QVXFormat("   %d   %d\n", occlusion.startIndex, occlusion.length);
    text += QVXFormat("\nManeuver start index: %d\n", m_manoeuvreStartIndex);
    text += QVXFormat("\nCst over FRC: %d ml\n", m_cstOverFRC);
    text += QVXFormat("\nPeak Volume Threshold: %f\n", m_peakVolumeThreshold);
    text += QVXFormat("Valley Volume Threshold: %f\n", m_valleyVolumeThreshold);
    return SaveTextTableWithTrailer(path, text);
}

int QVXStaticSourceData::GetTransitionIndex(int i) const
{
    if (i < 0 || i >= GetTransitionCount())
    {
        QVX_REPORT("Invalid transition index: %d.", i);
        return -1;
    }
    return m_transitions[static_cast<size_t>(i)];
}

bool QVXStaticSourceData::IsTransitionToExpiration(int i) const
{
    // After an initial rise the first extreme is a peak, so transition 0 gives true != true,
    // false, and transition 1 gives true. After an initial fall the answers are reversed.
    return (i % 2 == 0) != m_startPhase;
}

void QVXStaticSourceData::SelectManoeuvrePoints()
{
    // Leftover points would also count towards the limit at which SelectEqualVolumeSteps stops.
    RemoveAllSelectedPoints();
    const int start = m_manoeuvreStartIndex;
    const int transitions = GetTransitionCount();
    // The start transition needs a successor, which ends the inspiration. With 3 transitions, 0
    // and 1 pass, while 2 and the unset -1 return with nothing selected.
    if (start < 0 || start >= transitions - 1)
        return;
    const int inspirationEnd = m_transitions[static_cast<size_t>(start + 1)];
    SetPointSelected(true, static_cast<int16_t>(inspirationEnd));
    // If no transition follows the inspiration's end, the expiration runs to the last trace point.
    // With 3 transitions, start 0 ends at transition 2 and start 1 at the last point.
    const int expirationEnd =
        start < transitions - 2 ? m_transitions[static_cast<size_t>(start + 2)] : GetTracePointCount() - 1;
    if (m_occlusions.empty())
        SelectEqualVolumeSteps(inspirationEnd, expirationEnd);
    else
        SelectOcclusionMinima(inspirationEnd, expirationEnd);
}

// Walks the expiration once, comparing the rising volume with a level that moves up one step per
// hit. For a rise from 0 to 3.4 the step is 0.2 and the levels are 0.2, 0.4 and so on up to 3.2.
void QVXStaticSourceData::SelectEqualVolumeSteps(int first, int last)
{
    const double step = (GetValue(CHAN_Volume, last) - GetValue(CHAN_Volume, first)) / EXPIRATION_STEPS;
    double level = GetValue(CHAN_Volume, first) + step;
    for (int index = first; index <= last; ++index)
    {
        if (GetValue(CHAN_Volume, index) < level)
            continue;
        SetPointSelected(true, static_cast<int16_t>(index));
        // The count includes the inspiration's end selected by the caller, so 17 is reached after
        // 16 levels; the end of the expiration is then added as the last point.
        if (GetSelectedPointCount() >= EXPIRATION_STEPS)
        {
            SetPointSelected(true, static_cast<int16_t>(last));
            return;
        }
        // The level rises by one step per selected point, even when the volume jumped over
        // several; the following point is then tested against a level already passed.
        level += step;
    }
}

// The lowest pressure of an occlusion is its relaxed pressure; of equal
// values the later point.
void QVXStaticSourceData::SelectOcclusionMinima(int first, int last)
{
    for (const OCCLUSION_INFO& occlusion : m_occlusions)
    {
        if (occlusion.length <= 0)
            continue;
        // The occlusion is cut to the expiration, and one that lies wholly outside it ends with
        // from above to and is skipped.
        const int from = std::max(occlusion.startIndex, first);
        const int to = static_cast<int>(
            std::min<int64_t>(static_cast<int64_t>(occlusion.startIndex) + occlusion.length - 1, last));
        if (from > to)
            continue;
        int lowest = from;
        for (int index = from + 1; index <= to; ++index)
        {
            if (GetValue(CHAN_EsoPr, index) <= GetValue(CHAN_EsoPr, lowest))
                lowest = index;
        }
        // Occlusions that share their lowest point yield one selected point, since the selection
        // holds no duplicates.
        SetPointSelected(true, static_cast<int16_t>(lowest));
    }
}
