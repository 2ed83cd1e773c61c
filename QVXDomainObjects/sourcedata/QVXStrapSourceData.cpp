/*
 * Records a trace with strap voltages beside volume, follows the breaths in it and measures the
 * strap channels against them. AddTracePoint feeds a small state machine that enters volume peaks
 * and valleys into two index lists as points arrive; FindBreaths discards those lists and rebuilds
 * them from a search over a chosen channel. FindChannelBreathExtremes reads whatever the lists
 * then hold, together with the closed-shutter mark, so both must be set first. It expects lists
 * that run backward in time with a valley first, as FindBreaths makes them with forward and
 * peakFirst both false. Strap values pass through a median filter before they are measured.
 */
#include "QVXStrapSourceData.h"

#include "QVXArrayHelpers.h"
#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"
#include "QVXCurveFit.h"
#include "QVXFile.h"
#include "QVXFormat.h"

#include <algorithm>

namespace
{
// Running extremes of the strap scans start beyond any strap voltage.
constexpr double SCAN_START_MAXIMUM = -1000.0;
constexpr double SCAN_START_MINIMUM = 1000.0;
// The slope search fits 40 points at a time, 20 apart.
constexpr int SLOPE_WINDOW = 40;
// Successive windows overlap by half: 0 to 39, 20 to 59, 40 to 79.
constexpr int SLOPE_STEP = 20;

bool IsStrapChannel(CHANNEL_ID channel)
{
    return channel == CHAN_AbStrapV || channel == CHAN_ChestStrapV || channel == CHAN_VertLStrapV;
}
} // namespace

QVXStrapSourceData::QVXStrapSourceData()
{
    QVXStrapSourceData::Clear();
}

void QVXStrapSourceData::Clear()
{
    // The base drops the old channels, so the indexes returned by AddChannel below count from 0
    // and match the order of values in a point.
    QVXSourceData::Clear();
    m_peakDropThreshold = BREATH_THRESHOLD;
    m_valleyRiseThreshold = BREATH_THRESHOLD;
    m_firstVolume = m_previousVolume = m_peakVolume = m_valleyVolume = 0.0;
    m_peakIndex = m_valleyIndex = 0;
    m_breathState = BREATH_UNDETERMINED;
    m_timeChannelIndex = AddChannel(CHAN_Time, 100, true, SAMPLE_WIDTH_16);
    m_flowChannelIndex = AddChannel(CHAN_Flow, 1000, true, SAMPLE_WIDTH_16);
    m_volumeChannelIndex = AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    m_mouthChannelIndex = AddChannel(CHAN_MIPMEP, 100, true, SAMPLE_WIDTH_16);
    // At multiplier 10000 a 16-bit sample would end at 3.2767, so the strap voltages are stored in
    // 32 bits.
    AddChannel(CHAN_AbStrapV, 10000, true, SAMPLE_WIDTH_32);
    AddChannel(CHAN_ChestStrapV, 10000, true, SAMPLE_WIDTH_32);
    AddChannel(CHAN_VertLStrapV, 10000, true, SAMPLE_WIDTH_32);
    m_highModelChestK = m_highModelAbK = m_lowModelK = m_medModelK = m_reservedK = 0.0;
    m_reservedFlag = 0;
    m_openPantStartIndex = m_closedShutterStartIndex = m_SVCStartIndex = -1;
    m_peakIndexes.clear();
    m_valleyIndexes.clear();
}

int16_t QVXStrapSourceData::AddTracePoint(const std::vector<double>& point)
{
    const int16_t index = QVXSourceData::AddTracePoint(point);
    // A refused point has no index to enter into the breath lists.
    if (index < 0)
        return index;
    // The base accepts only points with one value per channel, so the volume index lies inside the
    // vector once the point was accepted.
    const double v = point[static_cast<size_t>(m_volumeChannelIndex)];
    if (index == 0)
    {
        m_firstVolume = v;
        m_breathState = BREATH_UNDETERMINED;
    }
    else
    {
        switch (m_breathState)
        {
        case BREATH_UNDETERMINED:
            // The first direction is judged against the first point, not the previous one, so a
            // slow drift counts as soon as it adds up to a threshold.
            if (v <= m_firstVolume - m_peakDropThreshold)
            {
                m_valleyVolume = v;
                m_valleyIndex = index;
                m_breathState = BREATH_FALLING;
            }
            else if (v >= m_firstVolume + m_valleyRiseThreshold)
            {
                m_peakVolume = v;
                m_peakIndex = index;
                m_breathState = BREATH_RISING;
            }
            break;
        case BREATH_RISING:
            if (v > m_previousVolume)
            {
                if (v > m_peakVolume)
                {
                    m_peakVolume = v;
                    m_peakIndex = index;
                }
            }
            else if (v <= m_peakVolume - m_peakDropThreshold)
            {
                // The confirming point lies past the peak, so the remembered peak index is stored,
                // and this point becomes the first valley candidate.
                m_peakIndexes.push_back(m_peakIndex);
                m_valleyVolume = v;
                m_valleyIndex = index;
                m_breathState = BREATH_FALLING;
            }
            break;
        case BREATH_FALLING:
            if (v < m_previousVolume)
            {
                if (v < m_valleyVolume)
                {
                    m_valleyVolume = v;
                    m_valleyIndex = index;
                }
            }
            else if (v >= m_valleyVolume + m_valleyRiseThreshold)
            {
                // Mirror image of the peak case; the switch of state after each entry is what
                // makes peaks and valleys alternate.
                m_valleyIndexes.push_back(m_valleyIndex);
                m_peakVolume = v;
                m_peakIndex = index;
                m_breathState = BREATH_RISING;
            }
            break;
        default:
            QVX_REPORT("Invalid breath state: %d.", m_breathState);
            break;
        }
    }
    // Updated last, because the rising and falling cases compare the new volume with that of the
    // point before.
    m_previousVolume = v;
    return index;
}

// Offsets: 0, 2, 4 the three marks (16-bit); 6 .. 38 the five coefficients
// (doubles); 46 the reserved flag.
bool QVXStrapSourceData::ParseTestSpecificData(const uint8_t* block, int length)
{
    if (length != TEST_SPECIFIC_DATA_SIZE || block == nullptr)
    {
        QVX_REPORT("Invalid source data size: %d.", length);
        return false;
    }
    QVXByteReader reader(block, static_cast<size_t>(length));
    // Values are read into locals first, so a read that fails halfway leaves the members
    // unchanged.
    int16_t marks[3] = {};
    double coefficients[5] = {};
    uint8_t flag = 0;
    for (int16_t& mark : marks)
        if (!reader.ReadInt16(mark))
            return false;
    for (double& coefficient : coefficients)
        if (!reader.ReadDouble(coefficient))
            return false;
    if (!reader.ReadByte(flag))
        return false;
    m_openPantStartIndex = marks[0];
    m_closedShutterStartIndex = marks[1];
    m_SVCStartIndex = marks[2];
    m_highModelChestK = coefficients[0];
    m_highModelAbK = coefficients[1];
    m_lowModelK = coefficients[2];
    m_medModelK = coefficients[3];
    m_reservedK = coefficients[4];
    m_reservedFlag = flag;
    return true;
}

void QVXStrapSourceData::WriteTestSpecificData(QVXByteWriter& block) const
{
    // The order must match ParseTestSpecificData. Trace indexes end at 32766 and -1 means none, so
    // valid marks fit the 16-bit fields.
    for (int32_t mark : {m_openPantStartIndex, m_closedShutterStartIndex, m_SVCStartIndex})
        block.WriteInt16(static_cast<int16_t>(mark));
    for (double coefficient : {m_highModelChestK, m_highModelAbK, m_lowModelK, m_medModelK, m_reservedK})
        block.WriteDouble(coefficient);
    block.WriteByte(m_reservedFlag);
}

int16_t QVXStrapSourceData::GetTestSpecificDataSize() const
{
    return TEST_SPECIFIC_DATA_SIZE;
}

bool QVXStrapSourceData::SaveTextTable(const std::string& path) const
{
    return SaveTextTableWithTrailer(
        path, QVXFormat("\nOpen Pant Start Point Index: %d\n", m_openPantStartIndex) +
                  QVXFormat("\nClosed Shutter Start Point Index: %d\n", m_closedShutterStartIndex));
}

// Carries the highest value seen along from start and stops once the channel lies more than the
// tolerance below it. With tolerance 0.5, the values 1, 3, 2.8, 3.5, 2.9 give index 3: the dip to
// 2.8 is tolerated, the drop of 0.6 is not. Of equal maxima the first one met is returned, and a
// channel that falls at once returns start itself.
int QVXStrapSourceData::FindBreathPeak(CHANNEL_ID channel, int start, double tolerance, bool forward) const
{
    const std::vector<double>* values = GetChannelData(channel);
    if (values == nullptr || start < 0 || start >= GetTracePointCount())
        return -1;
    const int count = std::min(static_cast<int>(values->size()), static_cast<int>(GetTracePointCount()));
    if (start >= count)
        return -1;
    double maximum = (*values)[static_cast<size_t>(start)];
    int result = start;
    const int step = forward ? 1 : -1;
    for (int i = start + step; i >= 0 && i < count; i += step)
    {
        const double value = (*values)[static_cast<size_t>(i)];
        if (value > maximum)
        {
            result = i;
            maximum = value;
        }
        else if (maximum - value > tolerance)
            break;
    }
    return result;
}

// Alternates the two searches, each starting where the other ended, and records a breath only when
// both extremes are found. With forward false the indexes in the lists and in out run from late to
// early.
int QVXStrapSourceData::FindBreaths(CHANNEL_ID channel, int start, double tolerance, bool forward,
                                    bool peakFirst, std::vector<int32_t>& out)
{
    m_peakIndexes.clear();
    m_valleyIndexes.clear();
    out.clear();
    const int last = GetTracePointCount() - 1;
    int from = start;
    for (;;)
    {
        int peak = 0;
        int valley = 0;
        if (peakFirst)
        {
            peak = FindBreathPeak(channel, from, tolerance, forward);
            // Ends the search on -1 (absent channel or bad start), on no movement away from the
            // starting point, and on an extreme at either edge of the trace, where no turn back
            // was seen.
            if (peak <= 0 || peak == from || peak >= last)
                break;
            valley = FindLocalMinimum(channel, peak, tolerance, forward);
            if (valley <= 0 || valley == peak || valley >= last)
                break;
        }
        else
        {
            valley = FindLocalMinimum(channel, from, tolerance, forward);
            if (valley <= 0 || valley == from || valley >= last)
                break;
            peak = FindBreathPeak(channel, valley, tolerance, forward);
            if (peak <= 0 || peak == valley || peak >= last)
                break;
        }
        // Both lists grow together here, so entry i of each belongs to the same breath, and a
        // breath with only one extreme is dropped.
        m_peakIndexes.push_back(peak);
        m_valleyIndexes.push_back(valley);
        out.push_back(peakFirst ? peak : valley);
        out.push_back(peakFirst ? valley : peak);
        from = peakFirst ? valley : peak;
    }
    return static_cast<int>(out.size() / 2);
}

std::vector<double> QVXStrapSourceData::FilteredValues(CHANNEL_ID channel, int count) const
{
    std::vector<double> filtered;
    const std::vector<double>* values = GetChannelData(channel);
    if (values == nullptr || count <= 0)
        return filtered;
    // The values are cut before filtering, so points from count on cannot influence the medians
    // near the end.
    const std::vector<double> head(values->begin(),
                                   values->begin() + std::min(static_cast<size_t>(count), values->size()));
    MovingMedianFilter(head, STRAP_MEDIAN_WIDTH, filtered);
    return filtered;
}

// Finds, for each listed breath, the strap channel's own minimum and maximum near the volume
// extremes, since the strap need not turn at the same point. Entry 2i of out is the minimum and 2i
// + 1 the maximum; 0 means that nothing was found. A channel other than the three straps returns 0
// and leaves out alone.
int QVXStrapSourceData::FindChannelBreathExtremes(CHANNEL_ID channel, std::vector<int32_t>& out) const
{
    if (!IsStrapChannel(channel))
        return 0;
    const size_t breaths = m_peakIndexes.size();
    out.assign(2 * breaths, 0);
    // Only the points before the closure are read, whatever the lists hold.
    const std::vector<double> filtered = FilteredValues(channel, m_closedShutterStartIndex);
    const auto Scan = [&filtered](int from, int downTo, bool peak)
    {
        double extreme = peak ? SCAN_START_MAXIMUM : SCAN_START_MINIMUM;
        int found = 0;
        // A start beyond the closure is pulled back to the last filtered point: with the closure
        // at 100 a valley at 120 is scanned from 99. The lower bound is exclusive, so point 0 is
        // not examined and can stand for no result.
        for (int j = std::min(from, static_cast<int>(filtered.size()) - 1); j > downTo && j >= 0; --j)
        {
            const double value = filtered[static_cast<size_t>(j)];
            if (peak ? value > extreme : value < extreme)
            {
                extreme = value;
                found = j;
            }
        }
        return found;
    };
    for (size_t i = 0; i < breaths && i < m_valleyIndexes.size(); ++i)
    {
        // The maximum is sought from one valley back to the next earlier one. With valleys 90, 50
        // and peaks 70, 30 the ranges are 90 to 51 and 50 to 1.
        const int downTo = i + 1 < m_valleyIndexes.size() ? m_valleyIndexes[i + 1] : 0;
        out[2 * i + 1] = Scan(m_valleyIndexes[i], downTo, true);
    }
    for (size_t i = 0; i < m_valleyIndexes.size() && i < breaths; ++i)
    {
        // The minimum is sought between neighbouring peaks, and for the first breath from its
        // valley. The same lists give 90 to 71, then 70 to 1, as the last breath runs down to the
        // beginning.
        const int from = i == 0 ? m_valleyIndexes[0] : m_peakIndexes[i - 1];
        const int downTo = i + 1 < breaths ? m_peakIndexes[i] : 0;
        out[2 * i] = Scan(from, downTo, false);
    }
    return static_cast<int>(out.size() / 2);
}

// Walks back from end in overlapping windows, looking for the place where a falling channel was
// still nearly flat. Returns the filtered value there, or at the far end of the range when no
// place is found, minus the value at end. start moves to the place found only when moveStart is
// set; invalid ranges and absent channels give 0.0.
double QVXStrapSourceData::FindSlopeChange(CHANNEL_ID channel, int& start, int end, bool moveStart) const
{
    const int n = end - start;
    const std::vector<double>* values = GetChannelData(channel);
    const std::vector<double>* times = GetChannelData(CHAN_Time);
    if (n <= 0 || start < 0 || values == nullptr || times == nullptr || end >= GetTracePointCount())
        return 0.0;
    std::vector<double> series;
    std::vector<double> time;
    for (int k = 0; k < n; ++k)
    {
        // Position k holds trace point end - k, so the series runs backward and leaves out start
        // itself. The times are reversed with it, which keeps the sign of the slopes.
        series.push_back((*values)[static_cast<size_t>(end - k)]);
        time.push_back((*times)[static_cast<size_t>(end - k)]);
    }
    std::vector<double> filtered;
    MovingMedianFilter(series, STRAP_MEDIAN_WIDTH, filtered);
    double best = 100.0;
    int mark = 0;
    int pos = 0;
    QVXCurveFit fit;
    fit.SetFitType(QVXCurveFit::FIT_LINEAR);
    while (pos < n)
    {
        // A window of one point has no slope; it changes nothing.
        if (fit.Fit(time, filtered, pos, std::min(pos + SLOPE_WINDOW, n) - 1, true))
        {
            const double slope = fit.GetSlope();
            // A steeper fall becomes the new reference and cancels an earlier mark, because the
            // flat part has to lie before the steepest one.
            if (slope < best)
            {
                best = slope;
                mark = 0;
            }
            else if (slope <= 0.0 && slope > best * 0.25)
            {
                // Converts the window's position back to a trace index; with end 500 and pos 120
                // the mark is 380. In the first half of the range later windows may still replace
                // it, past the middle it is final.
                mark = end - pos;
                if (static_cast<double>(pos) / n > 0.5)
                    break;
            }
        }
        pos += SLOPE_STEP;
    }
    // A mark that was set is above start because pos stays below n, so the 0 used for no mark
    // cannot pass this test.
    if (mark > start)
    {
        // Leaving the loop early keeps pos at the marked window; running it to the end leaves pos
        // at n or more, which would index past the filtered values.
        if (pos >= n)
            pos = n - 1;
        if (moveStart)
            start = mark;
        return filtered[static_cast<size_t>(pos)] - filtered[0];
    }
    return filtered[static_cast<size_t>(n - 1)] - filtered[0];
}
