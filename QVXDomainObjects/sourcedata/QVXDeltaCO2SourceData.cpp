/*
 * Builds breath figures from a trace of volume, time and CO2. CompleteTracePoint adds the running
 * exhaled volume to a point and DetectBreath notes the turning points; volume rises on expiration,
 * so breath n is exhaled from valley n to peak n and inhaled from peak n to valley n + 1.
 * CalculateBreathValues then picks a sigh, takes the four breaths before it as tidal ones, finds
 * or keeps the phase marks and works out the averages and the FRC. The sigh, the first tidal
 * breath and the phase marks go into the test-specific block.
 */
#include "QVXDeltaCO2SourceData.h"

#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"
#include "QVXCurveFit.h"
#include "QVXExpirogramPhases.h"
#include "QVXFile.h"
#include "QVXFormat.h"

#include <cmath>
#include <vector>

namespace
{
// How far the volume must come back from a turning point to confirm it.
constexpr double TURNING_HYSTERESIS = 0.025;
// A volume step smaller than this is no movement.
constexpr double FLAT_STEP = 0.005;
constexpr double PHASE2_DELTA = 0.5;
constexpr double PHASE3_SLOPE_LIMIT = 2.0;
constexpr double PHASE3_END_TOLERANCE = 0.05;
// Below this relative difference of sigh and tidal volume the dilution is
// too small to give an FRC.
constexpr double SMALLEST_SIGH_DIFFERENCE = 0.33;
constexpr double NO_DEVIATION = -999.0;
constexpr double SECONDS_PER_MINUTE = 60.0;
constexpr double PERCENT = 0.01;

// Gives a reference without copying; the static empty vector outlives the call. A missing channel
// reads as empty, so callers need valid indices before they index the result.
const std::vector<double>& ChannelOrEmpty(const QVXSourceData& data, CHANNEL_ID channel)
{
    static const std::vector<double> none;
    const std::vector<double>* values = data.GetChannelData(channel);
    return values != nullptr ? *values : none;
}
} // namespace

QVXDeltaCO2SourceData::QVXDeltaCO2SourceData()
{
    QVXDeltaCO2SourceData::Clear();
}

void QVXDeltaCO2SourceData::Clear()
{
    QVXSourceData::Clear();
    m_volumeChannelIndex = AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    m_timeChannelIndex = AddChannel(CHAN_Time, 100, true, SAMPLE_WIDTH_16);
    m_CO2ChannelIndex = AddChannel(CHAN_CO2Pct, 100, true, SAMPLE_WIDTH_16);
    // Not stored: its value is derived from the volume in CompleteTracePoint.
    m_totExpVolumeChannelIndex = AddChannel(CHAN_TotExpVolume, 1, false, SAMPLE_WIDTH_16);
    m_peakCount = 0;
    m_valleyCount = 0;
    m_peaks.fill(0);
    m_valleys.fill(0);
    m_phase2Starts.fill(0);
    m_phase3Starts.fill(0);
    m_phase3Ends.fill(0);
    m_sighIndex = -1;
    m_firstTidalIndex = 0;
    m_startVolume = 0.0;
    m_previousVolume = 0.0;
    m_peakCandidateVolume = 0.0;
    m_valleyCandidateVolume = 0.0;
    m_exhaledVolumeTotal = 0.0;
    m_lastVolume = 0.0;
    m_peakCandidateIndex = 0;
    m_valleyCandidateIndex = 0;
    m_breathState = BREATH_UNDETERMINED;
}

// Adds up only the rises of the volume: 0.0, 0.5, 0.3, 0.6 gives totals 0.0, 0.5, 0.5, 0.8. The
// total never falls, which gives the phase searches a volume axis that runs one way.
void QVXDeltaCO2SourceData::CompleteTracePoint(std::vector<double>& point)
{
    const auto volumeIndex = static_cast<size_t>(m_volumeChannelIndex);
    const auto totalIndex = static_cast<size_t>(m_totExpVolumeChannelIndex);
    if (volumeIndex >= point.size() || totalIndex >= point.size())
        return;
    const double volume = point[volumeIndex];
    // The first point is compared with itself, so a trace that begins above zero adds no exhaled
    // volume.
    if (GetTracePointCount() == 0)
        m_lastVolume = volume;
    if (volume > m_lastVolume)
        m_exhaledVolumeTotal += volume - m_lastVolume;
    m_lastVolume = volume;
    point[totalIndex] = m_exhaledVolumeTotal;
}

int16_t QVXDeltaCO2SourceData::AddTracePoint(const std::vector<double>& point)
{
    const int16_t index = QVXSourceData::AddTracePoint(point);
    if (index >= 0)
        DetectBreath(index, GetValue(CHAN_Volume, index));
    return index;
}

// Points must come in index order, as each is compared with the one before. Valleys and peaks
// alternate, so m_valleyCount equals m_peakCount or is one ahead, and equal rows belong to the
// same breath.
void QVXDeltaCO2SourceData::DetectBreath(int index, double volume)
{
    if (index == 0)
    {
        m_startVolume = volume;
        m_breathState = BREATH_UNDETERMINED;
    }
    switch (m_breathState)
    {
    case BREATH_UNDETERMINED:
        // Never starts on a rise: the first turning point is a valley.
        if (volume <= m_startVolume - TURNING_HYSTERESIS)
        {
            m_valleyCandidateIndex = index;
            m_valleyCandidateVolume = volume;
            m_breathState = BREATH_FALLING;
        }
        break;
    case BREATH_RISING:
        if (volume > m_previousVolume)
        {
            if (volume > m_peakCandidateVolume)
            {
                m_peakCandidateIndex = index;
                m_peakCandidateVolume = volume;
            }
        }
        else if (volume <= m_peakCandidateVolume - TURNING_HYSTERESIS)
        {
            // With a candidate of 2.000, a drop to 1.980 is still ripple and a drop to 1.970
            // records the candidate's index, not that of the confirming point. A full table drops
            // the peak, but the state still changes.
            if (m_peakCount < MAX_TURNING_POINTS)
                m_peaks[static_cast<size_t>(m_peakCount++)] = m_peakCandidateIndex;
            m_valleyCandidateIndex = index;
            m_valleyCandidateVolume = volume;
            m_breathState = BREATH_FALLING;
        }
        break;
    case BREATH_FALLING:
        if (volume < m_previousVolume)
        {
            if (volume < m_valleyCandidateVolume)
            {
                m_valleyCandidateIndex = index;
                m_valleyCandidateVolume = volume;
            }
        }
        else if (volume >= m_valleyCandidateVolume + TURNING_HYSTERESIS)
        {
            if (m_valleyCount < MAX_TURNING_POINTS)
                m_valleys[static_cast<size_t>(m_valleyCount++)] = m_valleyCandidateIndex;
            m_peakCandidateIndex = index;
            m_peakCandidateVolume = volume;
            m_breathState = BREATH_RISING;
        }
        break;
    default:
        QVX_REPORT("Invalid DeltaCO2 breath state: %d.", m_breathState);
        break;
    }
    m_previousVolume = volume;
}

int QVXDeltaCO2SourceData::GetPeakIndex(int row) const
{
    return row >= 0 && row < m_peakCount ? m_peaks[static_cast<size_t>(row)] : -1;
}

int QVXDeltaCO2SourceData::GetValleyIndex(int row) const
{
    return row >= 0 && row < m_valleyCount ? m_valleys[static_cast<size_t>(row)] : -1;
}

bool QVXDeltaCO2SourceData::ParseTestSpecificData(const uint8_t* block, int length)
{
    if (length != TEST_SPECIFIC_DATA_SIZE || block == nullptr)
    {
        QVX_REPORT("Invalid DeltaCO2 source data size: %d.", length);
        return false;
    }
    QVXByteReader reader(block, static_cast<size_t>(length));
    reader.ReadInt16(m_sighIndex);
    reader.ReadInt16(m_firstTidalIndex);
    // The block holds all phase 2 starts, then all phase 3 starts, then all phase 3 ends, as
    // WriteTestSpecificData writes them; SetPhaseMarks instead takes the three marks breath by
    // breath.
    for (auto* marks : {&m_phase2Starts, &m_phase3Starts, &m_phase3Ends})
        for (int16_t& mark : *marks)
            reader.ReadInt16(mark);
    return true;
}

void QVXDeltaCO2SourceData::WriteTestSpecificData(QVXByteWriter& block) const
{
    block.WriteInt16(m_sighIndex);
    block.WriteInt16(m_firstTidalIndex);
    for (const auto* marks : {&m_phase2Starts, &m_phase3Starts, &m_phase3Ends})
        for (int16_t mark : *marks)
            block.WriteInt16(mark);
}

// Checks every breath before storing one, so a refused set leaves the present marks untouched.
// Breath 2 uses marks[6], marks[7] and marks[8].
bool QVXDeltaCO2SourceData::SetPhaseMarks(const std::array<int16_t, PHASE_MARK_COUNT>& marks)
{
    for (size_t breath = 0; breath < ANALYSED_BREATHS; ++breath)
    {
        if (!QVXExpirogramPhases::MarksFitTrace(marks[3 * breath], marks[3 * breath + 1],
                                                marks[3 * breath + 2], GetTracePointCount()))
            return false;
    }
    for (size_t breath = 0; breath < ANALYSED_BREATHS; ++breath)
    {
        m_phase2Starts[breath] = marks[3 * breath];
        m_phase3Starts[breath] = marks[3 * breath + 1];
        m_phase3Ends[breath] = marks[3 * breath + 2];
    }
    return true;
}

int16_t QVXDeltaCO2SourceData::GetTestSpecificDataSize() const
{
    return TEST_SPECIFIC_DATA_SIZE;
}

bool QVXDeltaCO2SourceData::SaveTextTable(const std::string& path) const
{
    auto rowLine = [this](int index) {
        return QVXFormat("   %d   %f   %f\n", index, GetValue(CHAN_Volume, index),
                         GetValue(CHAN_Time, index));
    };
    std::string text = "\nExpiratory Peaks\n";
    for (int32_t row = 0; row < m_peakCount; ++row)
        text += rowLine(m_peaks[static_cast<size_t>(row)]);
    text += "\nInspiratory Valleys\n";
    for (int32_t row = 0; row < m_valleyCount; ++row)
        text += rowLine(m_valleys[static_cast<size_t>(row)]);
    for (int n = 0; n < TIDAL_BREATHS; ++n)
    {
        // The phase arrays count from the first tidal breath, the turning point tables from the
        // start of the trace, hence the offset; a row outside the tables prints -1.
        const auto r = static_cast<size_t>(n);
        text += QVXFormat("   %3d   %3d   %3d   %3d   %3d\n", GetValleyIndex(m_firstTidalIndex + n),
                          m_phase2Starts[r], m_phase3Starts[r], m_phase3Ends[r],
                          GetPeakIndex(m_firstTidalIndex + n));
    }
    text += QVXFormat("\nP2 Start Delta = %0.2f\n", PHASE2_DELTA);
    text += QVXFormat("\nP3 Start Slope = %0.2f\n", PHASE3_SLOPE_LIMIT);
    text += QVXFormat("\nSigh Index = %d\n", m_sighIndex);
    text += QVXFormat("\nFirst Tidal Index = %d\n", m_firstTidalIndex);
    return SaveTextTableWithTrailer(path, text);
}

// Scores each candidate by the drop from the peak before it to its own valley, less the mean tidal
// expiration. After four breaths of 0.5, an inspiration of 1.5 scores 1.0. Equal scores keep the
// earlier breath, and -1 means no breath qualified.
int QVXDeltaCO2SourceData::ChooseSigh() const
{
    // The sigh's inspiration against the mean expiration of the four
    // breaths before it: the deepest breath stands out most.
    const std::vector<double>& volume = ChannelOrEmpty(*this, CHAN_Volume);
    auto V = [&volume](int index) { return volume[static_cast<size_t>(index)]; };
    double bestDeviation = NO_DEVIATION;
    int sigh = -1;
    // A candidate needs four earlier breaths and a peak in its own row, since its expiration is
    // analysed later.
    for (int s = TIDAL_BREATHS; s < m_valleyCount && s < m_peakCount; ++s)
    {
        double expired = 0.0;
        for (int k = s - TIDAL_BREATHS; k < s; ++k)
            expired += V(GetPeakIndex(k)) - V(GetValleyIndex(k));
        const double deviation = V(GetPeakIndex(s - 1)) - V(GetValleyIndex(s)) - expired / TIDAL_BREATHS;
        if (deviation > bestDeviation)
        {
            bestDeviation = deviation;
            sigh = s;
        }
    }
    return sigh;
}

// Time between two turning points without the flat stretches at either end. For volumes 1.000,
// 1.001, 1.100, 1.300, 1.301 the first and last steps are under FLAT_STEP, so the result is the
// time from the second to the fourth point.
double QVXDeltaCO2SourceData::MovingDuration(int from, int to) const
{
    const std::vector<double>& volume = ChannelOrEmpty(*this, CHAN_Volume);
    auto V = [&volume](int index) { return volume[static_cast<size_t>(index)]; };
    int first = from + 1;
    while (first < to && std::fabs(V(first) - V(first - 1)) < FLAT_STEP)
        ++first;
    int last = to - 1;
    while (last >= first && std::fabs(V(last) - V(last + 1)) < FLAT_STEP)
        --last;
    // When from and to are the same point, last starts two below first; raising it leaves a span
    // of one step instead of none.
    if (last < first - 1)
        last = first - 1;
    return GetValue(CHAN_Time, last + 1) - GetValue(CHAN_Time, first - 1);
}

// The searches build on each other, so their order is fixed: phase 3 is sought from the phase 2
// start, and its end from the phase 3 start. Only the phase 3 start uses the smoothed CO2, where
// single noisy points sway the slope less.
void QVXDeltaCO2SourceData::FindPhases(const std::array<int, ANALYSED_BREATHS>& valleys,
                                       const std::array<int, ANALYSED_BREATHS>& peaks)
{
    const std::vector<double>& exhaled = ChannelOrEmpty(*this, CHAN_TotExpVolume);
    const std::vector<double>& CO2 = ChannelOrEmpty(*this, CHAN_CO2Pct);
    const std::vector<double> smoothed = QVXExpirogramPhases::TrailingMean(CO2);
    for (size_t r = 0; r < ANALYSED_BREATHS; ++r)
    {
        const int a = valleys[r];
        const int b = peaks[r];
        const int phase2 = QVXExpirogramPhases::FindPhase2Start(CO2, a, b, PHASE2_DELTA);
        const int phase3 =
            QVXExpirogramPhases::FindPhase3Start(exhaled, smoothed, phase2, b, PHASE3_SLOPE_LIMIT);
        QVXExpirogramPhases::Phase3EndSearch search;
        search.phase3Start = phase3;
        search.end = b;
        search.lastMaximum = b;
        search.lastResidual = b - 1;
        search.fitFirst = phase3;
        search.fitLast = b;
        search.tolerance = PHASE3_END_TOLERANCE;
        m_phase2Starts[r] = static_cast<int16_t>(phase2);
        m_phase3Starts[r] = static_cast<int16_t>(phase3);
        m_phase3Ends[r] = static_cast<int16_t>(QVXExpirogramPhases::FindPhase3End(exhaled, CO2, search));
    }
}

// Volume-weighted mean CO2 between the phase 3 marks: an area of 1.8 over a span of 0.4 gives 4.5.
// The row counts from the first tidal breath, so TIDAL_BREATHS is the sigh. Marks with no span
// between them give 0.0, which avoids a division by zero.
double QVXDeltaCO2SourceData::MeanPlateauCO2(int row) const
{
    const auto r = static_cast<size_t>(row);
    if (m_phase3Ends[r] <= m_phase3Starts[r])
        return 0.0;
    const double span = GetValue(CHAN_Volume, m_phase3Ends[r]) - GetValue(CHAN_Volume, m_phase3Starts[r]);
    if (span == 0.0)
        return 0.0;
    return IntegrateChannel(CHAN_Volume, CHAN_CO2Pct, m_phase3Starts[r], m_phase3Ends[r]) / span;
}

// Without four peaks or a sigh the result keeps its initial values and the members stay as they
// were. Otherwise the sigh index, first tidal index and possibly the marks are rewritten, which
// changes what is saved later.
QVXDeltaCO2SourceData::BreathValues QVXDeltaCO2SourceData::CalculateBreathValues()
{
    BreathValues result;
    if (m_peakCount < TIDAL_BREATHS)
        return result;
    const int sigh = ChooseSigh();
    if (sigh < 0)
        return result;
    m_sighIndex = static_cast<int16_t>(sigh);
    m_firstTidalIndex = static_cast<int16_t>(sigh - TIDAL_BREATHS);

    std::array<int, ANALYSED_BREATHS> valleys{};
    std::array<int, ANALYSED_BREATHS> peaks{};
    for (int k = 0; k < ANALYSED_BREATHS; ++k)
    {
        valleys[static_cast<size_t>(k)] = GetValleyIndex(m_firstTidalIndex + k);
        peaks[static_cast<size_t>(k)] = GetPeakIndex(m_firstTidalIndex + k);
    }
    auto V = [this](int index) { return GetValue(CHAN_Volume, index); };
    auto T = [this](int index) { return GetValue(CHAN_Time, index); };

    for (size_t k = 0; k < TIDAL_BREATHS; ++k)
        result.tidalVolume += 0.25 * (V(peaks[k]) - V(valleys[k]));
    // Four valleys enclose three whole cycles: at 2, 6, 10 and 14 seconds the cycle is 12 / 3 = 4
    // seconds, or 15 breaths a minute.
    result.totalTime = (T(valleys[3]) - T(valleys[0])) * (1.0 / 3.0);
    // The fourth breath is left out because the inspiration after it is the sigh's.
    for (size_t k = 0; k < TIDAL_BREATHS - 1; ++k)
    {
        result.expiratoryTime += MovingDuration(valleys[k], peaks[k]) / 3.0;
        result.inspiratoryTime += MovingDuration(peaks[k], valleys[k + 1]) / 3.0;
    }
    result.respiratoryRate = result.totalTime > 0.0 ? SECONDS_PER_MINUTE / result.totalTime : 0.0;

    // Marks read from a stored record are kept only when every breath's
    // marks fit the trace.
    bool marksHeld = m_phase2Starts[0] != 0 || m_phase3Starts[0] != 0 || m_phase3Ends[0] != 0;
    // Clear zeroes the marks, so a non-zero mark in the first breath means a set is present. A set
    // from SetPhaseMarks or an earlier calculation is kept in the same way.
    for (size_t k = 0; k < ANALYSED_BREATHS; ++k)
        marksHeld = marksHeld && QVXExpirogramPhases::MarksFitTrace(m_phase2Starts[k], m_phase3Starts[k],
                                                                    m_phase3Ends[k], GetTracePointCount());
    if (!marksHeld)
        FindPhases(valleys, peaks);

    const std::vector<double>& volume = ChannelOrEmpty(*this, CHAN_Volume);
    const std::vector<double>& CO2 = ChannelOrEmpty(*this, CHAN_CO2Pct);
    QVXCurveFit fit;
    fit.SetFitType(QVXCurveFit::FIT_LINEAR);
    double tidalPlateauCO2 = 0.0;
    for (size_t k = 0; k < TIDAL_BREATHS; ++k)
    {
        // The dead space of a breath is the volume exhaled from its valley up to the equal-area
        // point; a negative index adds nothing to the mean.
        const int deadSpacePoint =
            QVXExpirogramPhases::FindEqualAreaPoint(volume, CO2, m_phase2Starts[k], m_phase3Starts[k]);
        if (deadSpacePoint >= 0)
            result.rawDeadSpace += 0.25 * (V(deadSpacePoint) - V(valleys[k]));
        const int count = m_phase3Ends[k] - m_phase3Starts[k] + 1;
        if (count < 1)
            QVX_REPORT("Invalid DeltaCO2 point count: %d.", count);
        else
            fit.Fit(volume, CO2, m_phase3Starts[k], m_phase3Ends[k], true);
        result.phase3Slope += 0.25 * fit.GetSlope();
        tidalPlateauCO2 += 0.25 * MeanPlateauCO2(static_cast<int>(k));
    }

    double meanPeakVolume = 0.0;
    for (size_t k = 0; k < TIDAL_BREATHS; ++k)
        meanPeakVolume += 0.25 * V(peaks[k]);
    // The sigh's depth is taken from the mean tidal peak, not from the single peak before it as in
    // ChooseSigh.
    const double sighVolume = meanPeakVolume - V(valleys[TIDAL_BREATHS]);
    const double tidal = result.tidalVolume;
    // With a tidal volume of 0.5, a sigh of 0.6 differs by 0.2 and leaves FRC at its initial
    // value.
    if (tidal != 0.0 && std::fabs(tidal - sighVolume) / tidal >= SMALLEST_SIGH_DIFFERENCE)
    {
        // For a tidal volume of 0.5 at 5 percent CO2 and a sigh of 1.5 at 4 percent, FRC is 1.0 *
        // 0.04 / 0.01 = 4.0.
        const double sighFraction = MeanPlateauCO2(TIDAL_BREATHS) * PERCENT;
        const double difference = std::fabs(tidalPlateauCO2 * PERCENT - sighFraction);
        if (difference != 0.0)
            result.FRC = (sighVolume - tidal) * sighFraction / difference;
    }
    return result;
}

// Overwrites every output, even when too few breaths were found; they then receive the initial
// values of BreathValues.
void QVXDeltaCO2SourceData::CalculateBreathValues(double& respiratoryRate, double& tidalVolume,
                                                  double& inspiratoryTime, double& expiratoryTime,
                                                  double& totalTime, double& rawDeadSpace,
                                                  double& phase3Slope, double& FRC)
{
    const BreathValues values = CalculateBreathValues();
    respiratoryRate = values.respiratoryRate;
    tidalVolume = values.tidalVolume;
    inspiratoryTime = values.inspiratoryTime;
    expiratoryTime = values.expiratoryTime;
    totalTime = values.totalTime;
    rawDeadSpace = values.rawDeadSpace;
    phase3Slope = values.phase3Slope;
    FRC = values.FRC;
}
