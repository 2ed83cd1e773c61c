/*
 * Works out the values of a forced breathing effort from its expiratory, inspiratory and tidal
 * traces and keeps them in one array, where a variable id is mapped to a place. Calculate runs the
 * steps in order: expiration, inspiration, the MP30 ratio, then the acceptability codes and the
 * selection, and the later steps read values the earlier ones stored. ComputeVariables rebuilds
 * ratios from stored values, while ComputeFlowsAtVolumes goes back to the traces with the effort's
 * own or the Pre effort's capacity. ComputeCrossTestVariables first fetches results of the visit's
 * other tests and then derives values from them. Four static switches, shared by every effort,
 * steer the flow reference and the acceptability rules.
 */
#include "QVXFVCEffort.h"

#include "QVXAssert.h"
#include "QVXVisit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The place of each variable in the effort's values.
constexpr std::array<int32_t, QVXFVCEffort::VariableCount> VARIABLE_IDS = {
    QVXFVCEffort::FVC,        QVXFVCEffort::FEV05,     QVXFVCEffort::FEV1,      QVXFVCEffort::FEV2,
    QVXFVCEffort::FEV3,       QVXFVCEffort::FEV6,      QVXFVCEffort::FEV7,      QVXFVCEffort::FEV10,
    QVXFVCEffort::FEV05FVC,   QVXFVCEffort::FEV1FVC,   QVXFVCEffort::FEV2FVC,   QVXFVCEffort::FEV3FVC,
    QVXFVCEffort::FEV6FVC,    QVXFVCEffort::FEV05FEV6, QVXFVCEffort::FEV1FEV6,  QVXFVCEffort::FEV2FEV6,
    QVXFVCEffort::FEV3FEV6,   QVXFVCEffort::FEFMax,    QVXFVCEffort::PEF,       QVXFVCEffort::FEFMaxFVC,
    QVXFVCEffort::FEFMaxFEV6, QVXFVCEffort::ToFEFMax,  QVXFVCEffort::VolExtrap, QVXFVCEffort::ExpTime,
    QVXFVCEffort::FEF10,      QVXFVCEffort::FEF25,     QVXFVCEffort::FEF40,     QVXFVCEffort::FEF50,
    QVXFVCEffort::FEF60,      QVXFVCEffort::FEF70,     QVXFVCEffort::FEF75,     QVXFVCEffort::FEF80,
    QVXFVCEffort::FEF85,      QVXFVCEffort::FEF90,     QVXFVCEffort::FEF50FVC,  QVXFVCEffort::FEF75FVC,
    QVXFVCEffort::FEF2575,    QVXFVCEffort::FEF7585,   QVXFVCEffort::FET2575,   QVXFVCEffort::FEF2001200,
    QVXFVCEffort::FIVC,       QVXFVCEffort::FIV1,      QVXFVCEffort::FIV1FIVC,  QVXFVCEffort::FIFMax,
    QVXFVCEffort::FIF25,      QVXFVCEffort::FIF50,     QVXFVCEffort::FIF75,     QVXFVCEffort::FIF2575,
    QVXFVCEffort::FEF50FIF50, QVXFVCEffort::MP30,      QVXFVCEffort::VMax60,    QVXFVCEffort::VMax70,
    QVXFVCEffort::VMax80,     QVXFVCEffort::FEV1SVC,   QVXFVCEffort::VCSVC,     QVXFVCEffort::ICSVC,
    QVXFVCEffort::TLC,        QVXFVCEffort::RV,        QVXFVCEffort::MMET,      QVXFVCEffort::FVCMeanTr,
    QVXFVCEffort::PAlvPeak,   QVXFVCEffort::VolPAlvPk,
};

// Each id's place in VARIABLE_IDS (-1: not an FVC variable), so that a
// variable is found without a search.
constexpr int32_t HIGHEST_VARIABLE_ID = *std::max_element(VARIABLE_IDS.begin(), VARIABLE_IDS.end());
// The place is held in an int8_t, so the list above can grow to 128 variables before a place no
// longer fits. Ids must not be negative, as they are used directly as indexes.
constexpr std::array<int8_t, HIGHEST_VARIABLE_ID + 1> VARIABLE_PLACES = []
{
    std::array<int8_t, HIGHEST_VARIABLE_ID + 1> places{};
    // The -1 has to be written before the places: a zero-filled table would send unknown ids to
    // place 0, which is FVC.
    places.fill(-1);
    // Filled from the last place to the first, so that an id listed twice would keep its first
    // place.
    for (size_t place = VARIABLE_IDS.size(); place-- > 0;)
        places[static_cast<size_t>(VARIABLE_IDS[place])] = static_cast<int8_t>(place);
    return places;
}();

// The slow-vital-capacity ERV is not kept here: a write of it is dropped
// without a report, while a read is reported like any unknown id.
constexpr int32_t IGNORED_ERV_ID = 54;

// Searches of QVXSourceData::FindInChannel.
constexpr int FIND_NEAREST = 1;
constexpr int FIND_SMALLEST = 2;
constexpr int FIND_LARGEST = 3;
constexpr int FIND_FIRST_AT_OR_BELOW = 5;
constexpr int FIND_FIRST_AT_OR_ABOVE = 7;

// A trace of this many points or fewer is not calculated.
constexpr int MAXIMUM_SKIPPED_POINT_COUNT = 4;
// Below this forced (inspiratory) vital capacity nothing more is calculated.
constexpr double MINIMUM_VITAL_CAPACITY = 0.25;
// Points closer than this in x are not interpolated between.
constexpr double MINIMUM_INTERPOLATION_SPAN = 0.0001;
// Mean flow from 0.2 L to 1.2 L out.
constexpr double FEF200_VOLUME = 0.2;
constexpr double FEF1200_VOLUME = 1.2;
// The point of the forced expiration compared with the tidal breath.
constexpr double MP30_FRACTION = 0.7;
// A tidal breath must rise and fall by more than this to count.
constexpr double TIDAL_BREATH_TOLERANCE = 0.1;

// Acceptability: back-extrapolated volume limits, end of test and cough.
constexpr double BACK_EXTRAPOLATION_FVC_SHARE = 0.05;
// In litres. The first check uses it as the lower bound of the 5 % limit, the extra check uses it
// alone.
constexpr double BACK_EXTRAPOLATION_LIMIT = 0.15;
constexpr double ADULT_MINIMUM_EXPIRATORY_TIME = 6.0;
constexpr double CHILD_MINIMUM_EXPIRATORY_TIME = 3.0;
// The comparison is strict: at exactly 10 years the 3 s minimum still applies, above that the 6 s
// one.
constexpr double CHILD_AGE_LIMIT = 10.0;
// Without a visit the age is unknown; the visit answers 1 for an unknown
// birthday.
constexpr double UNKNOWN_AGE_YEARS = 1.0;
constexpr double PLATEAU_SPAN = 2.0;
constexpr double PLATEAU_VOLUME = 0.03;
constexpr double PLATEAU_RESAMPLING_STEP = 0.01;
// 99 steps of 0.01 s: the plateau may rise PLATEAU_VOLUME over 0.99 s.
constexpr size_t PLATEAU_WINDOW_STEPS = 99;
// A time gap needing more steps than this (over 27 hours) is not resampled further.
constexpr long long MAXIMUM_RESAMPLING_STEPS = 10'000'000;
constexpr double EXTRA_END_SPAN = 0.5;
constexpr double EXTRA_END_VOLUME = 0.04;
constexpr double COUGH_FLOW_DROP = 0.5;
// Times are decimal seconds held in binary: a comparison of two of them (or
// of their milliseconds) allows for the representation error.
constexpr double TIME_TOLERANCE = 1e-9;
constexpr double MILLISECOND_TOLERANCE = 1e-6;

// Reference volumes of efforts of this stage and later may come from the
// visit's Pre effort.
constexpr uint8_t FIRST_BEST_FVC_STAGE = 2;

// The matching effort of another test: the same effort time, else the
// stage's result.
constexpr int MATCH_TIME_THEN_STAGE = 0;
// Variables of the other tests.
constexpr int SVC_VC = 52;
constexpr int SVC_IC = 53;
constexpr int PLETH_RV = 76;
constexpr int PLETH_TLC = 77;
constexpr int FRC_RV = 61;
constexpr int FRC_TLC = 62;
constexpr int DLCO_RV = 110;
constexpr int DLCO_TLC = 112;
constexpr int SBN2_TLC = 98;
constexpr int SBN2_SVC = 99;

// The code characters the effort writes and the two sets the filter knows.
constexpr char CODE_BACK_EXTRAPOLATION = '1';
constexpr char CODE_COUGH = '2';
constexpr char CODE_END_OF_TEST = '4';
constexpr char CODE_EXTRA_BACK_EXTRAPOLATION = '5';
constexpr char CODE_EXTRA_END_OF_TEST = '6';
constexpr const char* NEW_CODE_SET = "1234ABzm";
constexpr const char* OLD_FIRST_CODES = "56";
constexpr const char* OLD_SECOND_CODES = "abcdf";

// Channels holds references, so the empty channel must outlive the call to ChannelsOf; a local
// vector there would leave them dangling.
const std::vector<double> NO_VALUES;

// The Volume, Time and Flow channels of a trace. A trace that lacks one of
// the channels asked for reads as empty.
struct Channels
{
    // References into the trace's own data, not copies: a Channels object may be used only while
    // the trace lives and its channels are not changed.
    const std::vector<double>& volume;
    const std::vector<double>& time;
    const std::vector<double>& flow;
    int count;

    // This is -1 for an empty trace, and the accessors below do not check their index, so callers
    // test count before they read a point.
    int Last() const { return count - 1; }
    double Volume(int index) const { return volume[static_cast<size_t>(index)]; }
    double Time(int index) const { return time[static_cast<size_t>(index)]; }
    double Flow(int index) const { return flow[static_cast<size_t>(index)]; }
};

// Pass false for withTime when only volume and flow are read. The trace is then accepted without a
// Time channel, and Time() must not be called on the result.
Channels ChannelsOf(const QVXSourceData& trace, bool withTime = true)
{
    const std::vector<double>* volume = trace.GetChannelData(CHAN_Volume);
    const std::vector<double>* time = trace.GetChannelData(CHAN_Time);
    const std::vector<double>* flow = trace.GetChannelData(CHAN_Flow);
    if (volume == nullptr || flow == nullptr || (withTime && time == nullptr))
        return {NO_VALUES, NO_VALUES, NO_VALUES, 0};
    return {*volume, time != nullptr ? *time : NO_VALUES, *flow, trace.GetTracePointCount()};
}

// |Volume(last) - Volume(0)|, 0.0 for fewer than three points.
double VolumeExcursion(const Channels& trace)
{
    // A trace that lacks a channel has a count of 0 and ends here too. The 0.0 lies below
    // MINIMUM_VITAL_CAPACITY, so the calculation of that trace stops.
    if (trace.count < 3)
        return 0.0;
    return std::abs(trace.Volume(trace.Last()) - trace.Volume(0));
}

// The last point that lies at least span seconds before the last point, or
// point 0.
int PointBeforeEnd(const Channels& trace, double span)
{
    int index = trace.Last();
    // Needs at least one point. With a last point at 6.00 s and a span of 2 s the walk should stop
    // at 4.00 s; the tolerance keeps a difference of 1.9999999999 from pushing it one point
    // further back.
    while (index > 0 && !(trace.Time(trace.Last()) - trace.Time(index) >= span - TIME_TOLERANCE))
        --index;
    return index;
}

// A cough in the first second: after the peak, a flow that rose to a local
// top and fell back, where the flow had dropped below half of it since two
// points after the peak. The walk ends at the volume of FEV1.
bool HasCoughInFirstSecond(const QVXSourceData& source, const Channels& trace, double FEV1)
{
    if (trace.count == 0)
        return false;
    const double endVolume = trace.Volume(0) + FEV1;
    const int peak = source.FindPoint(CHAN_Flow, 0.0, FIND_LARGEST);
    // Two points past the peak, the three points compared below all lie at or after the peak, so
    // the first rise of the blow is not taken for a cough.
    int index = peak + 2;
    while (index < trace.count)
    {
        const double flow = trace.Flow(index);
        const double top = trace.Flow(index - 1);
        const double before = trace.Flow(index - 2);
        // A flow of zero has no share to compare.
        if (before < flow && flow < top && flow != 0.0)
        {
            // Looks back for a dip. With flows 6 (peak), 5, 1.8, 4.5 and 4, the last point has 1.8
            // < 4 < 4.5, and (4 - 1.8) / 4 = 0.55 exceeds 0.5: a cough. A dip to 2 gives exactly
            // 0.5 and does not count.
            for (int earlier = index; earlier >= peak + 2; --earlier)
            {
                if ((flow - trace.Flow(earlier)) / flow > COUGH_FLOW_DROP)
                    return true;
            }
        }
        ++index;
        // The volume is tested only after the step, so the first point, two after the peak, is
        // examined even when it already lies beyond the FEV1 volume.
        if (index >= trace.count || trace.Volume(index) > endVolume)
            return false;
    }
    return false;
}

double MillisecondCeiling(double seconds)
{
    // Rounds up to whole milliseconds. A product such as 1010.0000000001 would become 1011 without
    // the tolerance; with it the result is 1010.
    return std::ceil(seconds * 1000.0 - MILLISECOND_TOLERANCE);
}

// The volume levels off: it rises by at most 0.03 L over the last 2 s, or
// over some 0.99 s of them, read from the trace resampled every 0.01 s.
bool IsPlateauMet(const Channels& trace)
{
    if (trace.count == 0)
        return false;
    const int last = trace.Last();
    const int start = PointBeforeEnd(trace, PLATEAU_SPAN);
    // The cheap test over the whole span comes first. In a trace shorter than 2 s the start is
    // point 0, so the rise of the whole blow is compared.
    if (trace.Volume(last) - trace.Volume(start) <= PLATEAU_VOLUME)
        return true;

    // The last PLATEAU_WINDOW_STEPS + 1 resampled volumes.
    std::array<double, PLATEAU_WINDOW_STEPS + 1> window{};
    // Counts every volume added, not the entries in use; its remainder by the window size is the
    // slot to write, so the newest volume replaces the oldest.
    size_t resampledCount = 0;
    auto add = [&](double volume)
    {
        window[resampledCount % window.size()] = volume;
        ++resampledCount;
        // Nothing is compared until 100 volumes are in. Then count 100 compares slot 99 with slot
        // 0, count 101 compares slot 0 with slot 1, and so on, each pair 99 steps apart.
        return resampledCount > PLATEAU_WINDOW_STEPS &&
               volume - window[(resampledCount - 1 - PLATEAU_WINDOW_STEPS) % window.size()] <= PLATEAU_VOLUME;
    };
    // Declared outside the loop over the points, so the limit on steps holds for the whole trace
    // and not for each gap.
    long long steps = 0;
    for (int index = start + 1; index <= last; ++index)
    {
        const double before = trace.Time(index - 1);
        const double time = trace.Time(index);
        for (long long step = 1; steps < MAXIMUM_RESAMPLING_STEPS; ++step, ++steps)
        {
            const double resampledTime = before + static_cast<double>(step) * PLATEAU_RESAMPLING_STEP;
            // Stops before the measured point, which is added after the loop with its own volume.
            // Between points at 1.00 s and 1.03 s the volumes at 1.01 s and 1.02 s are
            // interpolated, and 1.03 s is then added once.
            if (!(MillisecondCeiling(resampledTime) < MillisecondCeiling(time)))
                break;
            if (add(QVXFVCEffort::Interpolate(resampledTime, before, time, trace.Volume(index - 1),
                                              trace.Volume(index))))
                return true;
        }
        if (add(trace.Volume(index)))
            return true;
    }
    return false;
}

// Still blowing at the end of a short expiration: more than 0.04 L in the
// last 0.5 s.
bool IsStillRisingAtEnd(const Channels& trace)
{
    if (trace.count == 0)
        return false;
    // A trace shorter than 0.5 s is measured from its first point, as PointBeforeEnd then returns
    // 0.
    const int start = PointBeforeEnd(trace, EXTRA_END_SPAN);
    return trace.Volume(trace.Last()) - trace.Volume(start) > EXTRA_END_VOLUME;
}

// The volume moved (direction 1 out, -1 in) from the start to the first
// sample at or after the time; the whole capacity when the trace ends
// before it.
double VolumeMovedAt(const QVXSourceData& source, double time, double capacity, double direction)
{
    const Channels trace = ChannelsOf(source);
    if (trace.count == 0)
        return 0.0;
    // A blow that ended early has moved its whole capacity by then: with an end at 4.2 s, the
    // six-second volume equals FVC. The capacity must therefore be stored before this is called.
    // The negated comparison also takes this way when the last time is equal or not a number.
    if (!(trace.Time(trace.Last()) > time))
        return capacity;
    const int16_t index = source.FindPoint(CHAN_Time, time, FIND_FIRST_AT_OR_ABOVE);
    if (index < 0 || index >= trace.count)
        return 0.0;
    // The volume falls during inspiration, so the direction of -1 turns the change into a positive
    // amount.
    return direction * (trace.Volume(index) - trace.Volume(0));
}

// The flow, as a positive value, interpolated where the volume has moved
// (direction 1 out, -1 in) from the start, with its interpolated time.
double FlowAtFraction(const QVXSourceData& source, double volume, double direction, int16_t& index,
                      double& time)
{
    const Channels trace = ChannelsOf(source);
    // Set before the first return, so that the caller sees -1 when there is no trace. The time, by
    // contrast, is written only on success, and callers must give it a starting value.
    index = -1;
    if (trace.count == 0)
        return 0.0;
    const double target = trace.Volume(0) + direction * volume;
    // An inspiration runs downwards in volume, so its crossing is the first point at or below the
    // target rather than at or above it.
    index = source.FindPoint(CHAN_Volume, target,
                             direction > 0.0 ? FIND_FIRST_AT_OR_ABOVE : FIND_FIRST_AT_OR_BELOW);
    // Point 0 has no earlier point to interpolate from. The index keeps what the search found even
    // though the flow is 0.0.
    if (index <= 0 || index >= trace.count)
        return 0.0;
    // With a target of 2.0 L between 1.9 L at 0.50 s and 2.1 L at 0.54 s, the time is 0.52 s;
    // flows of 5.0 and 4.6 at those points give 4.8.
    time = QVXFVCEffort::Interpolate(target, trace.Volume(index - 1), trace.Volume(index),
                                     trace.Time(index - 1), trace.Time(index));
    return direction * QVXFVCEffort::Interpolate(target, trace.Volume(index - 1), trace.Volume(index),
                                                 trace.Flow(index - 1), trace.Flow(index));
}

bool Contains(const std::string& text, char code)
{
    return text.find(code) != std::string::npos;
}

// The new set keeps each known code once, in the order of the set. The old one keeps at most one
// code of each of its two groups, the first in the group's order. The text "1456" gives "14" with
// the new set and "5" with the old.
std::string FilterCodes(const std::string& text, bool newCodeSet)
{
    std::string codes;
    if (newCodeSet)
    {
        for (const char* code = NEW_CODE_SET; *code != '\0'; ++code)
            if (Contains(text, *code))
                codes += *code;
        return codes;
    }
    for (const char* code = OLD_FIRST_CODES; *code != '\0'; ++code)
    {
        if (Contains(text, *code))
        {
            codes += *code;
            break;
        }
    }
    for (const char* code = OLD_SECOND_CODES; *code != '\0'; ++code)
    {
        if (Contains(text, *code))
        {
            codes += *code;
            break;
        }
    }
    return codes;
}
} // namespace

// Each switch is atomic by itself, but several of them are not read as one consistent group: a
// change made during a calculation can reach the later part of it.
std::atomic<bool> QVXFVCEffort::s_useBestFVCForFlows = false;
std::atomic<bool> QVXFVCEffort::s_atsAcceptabilityCheck = false;
std::atomic<bool> QVXFVCEffort::s_atsExtraCheck = false;
std::atomic<bool> QVXFVCEffort::s_useNewATSCodes = true;

QVXFVCEffort::QVXFVCEffort()
{
    Clear();
}

QVXFVCEffort::QVXFVCEffort(const QVXFVCEffort& other) : QVXPFEffort(other)
{
    Copy(other);
}

QVXFVCEffort& QVXFVCEffort::operator=(const QVXFVCEffort& other)
{
    QVXPFEffort::operator=(other);
    Copy(other);
    return *this;
}

void QVXFVCEffort::Clear()
{
    QVXPFEffort::Clear();
    // Comes after the base's Clear, so that the type set here stands whatever the base does with
    // it.
    SetTestType(PF_TEST_TYPE_FVC);
    m_atsCodes.clear();
    m_inspiratory.Clear();
    m_expiratory.Clear();
    m_tidal.Clear();
    m_variables.fill(0.0);
}

// Copies only this class's own members; both callers have the base copied first. A new member must
// be added here and in Clear, or copies silently lose it and cleared efforts keep it.
void QVXFVCEffort::Copy(const QVXFVCEffort& other)
{
    m_atsCodes = other.m_atsCodes;
    m_inspiratory = other.m_inspiratory;
    m_expiratory = other.m_expiratory;
    m_tidal = other.m_tidal;
    m_variables = other.m_variables;
}

const double* QVXFVCEffort::FindVariable(int variableId) const
{
    // The bounds are tested before the table is read. Ids within them that are not in the list
    // give place -1 and so end as null as well, which is how GetVariable and SetVariable recognise
    // an unknown id.
    if (variableId < 0 || variableId > HIGHEST_VARIABLE_ID)
        return nullptr;
    const int place = VARIABLE_PLACES[static_cast<size_t>(variableId)];
    return place < 0 ? nullptr : &m_variables[static_cast<size_t>(place)];
}

double QVXFVCEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindVariable(variableId), "Invalid FVC variable: %d.", variableId);
}

void QVXFVCEffort::SetVariable(int variableId, double value)
{
    if (variableId == IGNORED_ERV_ID)
        return;
    WriteOwnVariable(FindVariable(variableId), "Invalid FVC variable: %d.", variableId, value);
}

void QVXFVCEffort::SetUseBestFVCForFlows(bool on)
{
    s_useBestFVCForFlows = on;
}

bool QVXFVCEffort::GetUseBestFVCForFlows()
{
    return s_useBestFVCForFlows;
}

void QVXFVCEffort::SetATSAcceptabilityCheck(bool on)
{
    s_atsAcceptabilityCheck = on;
}

void QVXFVCEffort::SetATSExtraCheck(bool on)
{
    s_atsExtraCheck = on;
}

void QVXFVCEffort::SetUseNewATSCodes(bool on)
{
    s_useNewATSCodes = on;
}

bool QVXFVCEffort::GetUseNewATSCodes()
{
    return s_useNewATSCodes;
}

double QVXFVCEffort::Interpolate(double x, double x1, double x2, double y1, double y2)
{
    // Too small a span would divide by almost nothing and blow up the result, so the first value
    // is taken.
    if (std::abs(x2 - x1) < MINIMUM_INTERPOLATION_SPAN)
        return y1;
    // The two ends may come in either order, since inspired volumes fall. Values of x outside them
    // are held at the nearer end's y, so the result does not leave the range of y1 and y2.
    const bool rising = x2 > x1;
    if (rising ? x <= x1 : x >= x1)
        return y1;
    if (rising ? x >= x2 : x <= x2)
        return y2;
    return y1 + (x - x1) / (x2 - x1) * (y2 - y1);
}

double QVXFVCEffort::GetExpiredVolumeAt(double timeZero, double seconds) const
{
    return VolumeMovedAt(m_expiratory, timeZero + seconds, Value(FVC), 1.0);
}

double QVXFVCEffort::GetInspiredVolumeAt(double timeZero, double seconds) const
{
    return VolumeMovedAt(m_inspiratory, timeZero + seconds, Value(FIVC), -1.0);
}

double QVXFVCEffort::GetExpiratoryFlowAtFraction(double fraction, int16_t& index, double& time,
                                                 double referenceVolume) const
{
    // The reference volume is the caller's choice, so the fraction can refer to another effort's
    // capacity. If this blow does not reach that volume, the flow is 0.0.
    return FlowAtFraction(m_expiratory, fraction * referenceVolume, 1.0, index, time);
}

double QVXFVCEffort::GetInspiratoryFlowAtFraction(double fraction, int16_t& index, double& time,
                                                  double referenceVolume) const
{
    return FlowAtFraction(m_inspiratory, fraction * referenceVolume, -1.0, index, time);
}

double QVXFVCEffort::GetTimeAtExpiredVolume(double volume, int16_t& index) const
{
    // Stays 0.0 when the volume is not reached, which is how the callers' differences of two times
    // come out as not positive.
    double time = 0.0;
    FlowAtFraction(m_expiratory, volume, 1.0, index, time);
    return time;
}

void QVXFVCEffort::Calculate(QVXVisit* visit)
{
    if (GetEffortManual())
    {
        QVX_REPORT("Manually entered effort not allowed.");
        return;
    }
    // A trace with too few points is skipped and the rest goes on, but one with too small a
    // capacity ends the whole calculation, and the codes and the selection then stay as they were.
    if (m_expiratory.GetTracePointCount() > MAXIMUM_SKIPPED_POINT_COUNT && !CalculateExpiration())
        return;
    if (m_inspiratory.GetTracePointCount() > MAXIMUM_SKIPPED_POINT_COUNT && !CalculateInspiration())
        return;
    // Needs the FVC stored by CalculateExpiration; EvaluateAcceptability in turn needs its FEV1,
    // extrapolated volume and expiratory time.
    CalculateMP30();
    EvaluateAcceptability(visit);
}

bool QVXFVCEffort::CalculateExpiration()
{
    const Channels trace = ChannelsOf(m_expiratory);
    Value(FVC) = VolumeExcursion(trace);
    if (Value(FVC) < MINIMUM_VITAL_CAPACITY || trace.count == 0)
        return false;

    const int peak = m_expiratory.FindPoint(CHAN_Flow, 0.0, FIND_LARGEST);
    const double peakFlow = trace.Flow(peak);
    if (peak > 1)
    {
        // The mean of the largest flow and the one before it, which dampens a single high sample.
        // Flows of 8.0 and 9.0 per second give 8.5, and 510 per minute for PEF.
        Value(FEFMax) = (trace.Flow(peak - 1) + peakFlow) * 0.5;
        Value(PEF) = Value(FEFMax) * 60.0;
    }
    const double startTime = trace.Time(0);
    const double endTime = trace.Time(trace.Last());
    const double startVolume = trace.Volume(0);

    // Time zero where the tangent at peak flow meets the starting volume.
    // Without a peak flow there is no tangent: the trace's start counts.
    double timeZero = startTime;
    // A NaN differs from 0.0 and would pass the first test, hence the second.
    if (peakFlow != 0.0 && !std::isnan(peakFlow))
    {
        Value(ToFEFMax) = (trace.Volume(peak) - startVolume) / peakFlow;
        // With the peak at 0.10 s, 0.48 L above the start and a flow of 8, the interval is 0.06 s
        // and time zero is 0.04 s. If the tangent would meet the starting volume before the trace
        // begins, the start is kept.
        if (startTime + Value(ToFEFMax) < trace.Time(peak))
            timeZero = trace.Time(peak) - Value(ToFEFMax);
    }
    else
    {
        Value(ToFEFMax) = 0.0;
    }
    Value(ExpTime) = endTime - timeZero;
    Value(VolExtrap) = 0.0;
    if (timeZero != 0.0)
    {
        const int16_t atTimeZero = m_expiratory.FindPoint(CHAN_Time, timeZero, FIND_FIRST_AT_OR_ABOVE);
        // The volume already out at time zero, read at the first sample at or after it without
        // interpolation.
        if (atTimeZero >= 0)
            Value(VolExtrap) = trace.Volume(atTimeZero) - startVolume;
    }

    // The seconds count from time zero, but the volumes count from the first point of the trace,
    // so the extrapolated volume is part of each of them.
    Value(FEV05) = GetExpiredVolumeAt(timeZero, 0.5);
    Value(FEV1) = GetExpiredVolumeAt(timeZero, 1.0);
    Value(FEV2) = GetExpiredVolumeAt(timeZero, 2.0);
    Value(FEV3) = GetExpiredVolumeAt(timeZero, 3.0);
    Value(FEV6) = GetExpiredVolumeAt(timeZero, 6.0);
    Value(FEV7) = GetExpiredVolumeAt(timeZero, 7.0);
    Value(FEV10) = GetExpiredVolumeAt(timeZero, 10.0);
    if (Value(FEV6) != 0.0)
        Value(FEV1FEV6) = Value(FEV1) / Value(FEV6) * 100.0;

    if (Value(FVC) > 0.0)
    {
        int16_t index = -1;
        double time = 0.0;
        // These two flows must be stored before ComputeFVCRatios, which divides them by FVC. They
        // refer to the effort's own FVC; ComputeFlowsAtVolumes may later replace them with flows
        // at another reference.
        Value(FEF50) = GetExpiratoryFlowAtFraction(0.5, index, time, Value(FVC));
        Value(FEF75) = GetExpiratoryFlowAtFraction(0.75, index, time, Value(FVC));
        ComputeFVCRatios();
    }

    int16_t index = -1;
    const double time200 = GetTimeAtExpiredVolume(FEF200_VOLUME, index);
    const double time1200 = GetTimeAtExpiredVolume(FEF1200_VOLUME, index);
    // With 0.2 L reached at 0.05 s and 1.2 L at 0.25 s, the mean flow is 1.0 / 0.20 = 5. A blow
    // that does not reach 1.2 L has time1200 at 0.0 and gets no new value.
    if (time1200 - time200 > 0.0)
        Value(FEF2001200) = (FEF1200_VOLUME - FEF200_VOLUME) / (time1200 - time200);
    return true;
}

bool QVXFVCEffort::CalculateInspiration()
{
    const Channels trace = ChannelsOf(m_inspiratory);
    Value(FIVC) = VolumeExcursion(trace);
    if (Value(FIVC) < MINIMUM_VITAL_CAPACITY || trace.count == 0)
        return false;

    // Inspiratory flow is negative, so its peak is the smallest value.
    const int peak = m_inspiratory.FindPoint(CHAN_Flow, 0.0, FIND_SMALLEST);
    // Still a success: FIVC is kept and Calculate goes on to the next steps, only the values that
    // depend on the peak are left out.
    if (peak <= 1)
        return true;
    const double peakFlow = trace.Flow(peak);
    Value(FIFMax) = -(trace.Flow(peak - 1) + peakFlow) * 0.5;
    // Without a peak flow there is no tangent.
    if (peakFlow == 0.0 || std::isnan(peakFlow))
        return true;
    // Volume change and flow are both negative, so the interval is positive: -0.3 L at a flow of
    // -6 gives 0.05 s.
    const double interval = (trace.Volume(peak) - trace.Volume(0)) / peakFlow;
    const double timeZero =
        trace.Time(0) + interval < trace.Time(peak) ? trace.Time(peak) - interval : trace.Time(0);
    if (timeZero != 0.0)
    {
        Value(FIV1) = GetInspiredVolumeAt(timeZero, 1.0);
        if (Value(FIVC) > 0.0)
            Value(FIV1FIVC) = Value(FIV1) / Value(FIVC) * 100.0;
    }
    return true;
}

void QVXFVCEffort::CalculateMP30()
{
    // Each early return below then leaves 0.0 instead of the ratio of an earlier calculation.
    Value(MP30) = 0.0;
    const Channels expiration = ChannelsOf(m_expiratory);
    if (!(Value(FVC) > 0.0) || expiration.count == 0)
        return;
    const double target = expiration.Volume(0) + MP30_FRACTION * Value(FVC);
    const int forced = m_expiratory.FindPoint(CHAN_Volume, target, FIND_NEAREST);
    if (forced <= 0)
        return;
    const double forcedFlow = expiration.Flow(forced);

    // The tidal breath of the largest rise; a later one of equal rise wins.
    const Channels tidal = ChannelsOf(m_tidal, false);
    if (tidal.count == 0)
        return;
    double largestRise = -std::numeric_limits<double>::max();
    int largestValley = -1;
    int largestPeak = -1;
    // Walks the breaths as pairs of a valley and the next peak, each search starting one point
    // past the previous find, so the walk moves forward and ends when either is missing.
    int valley = m_tidal.FindLocalMinimum(CHAN_Volume, 0, TIDAL_BREATH_TOLERANCE, true);
    while (valley >= 0)
    {
        const int peak = m_tidal.FindLocalPeak(CHAN_Volume, valley + 1, TIDAL_BREATH_TOLERANCE, true);
        if (peak < 0)
            break;
        const double rise = tidal.Volume(peak) - tidal.Volume(valley);
        if (rise >= largestRise)
        {
            largestRise = rise;
            largestValley = valley;
            largestPeak = peak;
        }
        valley = m_tidal.FindLocalMinimum(CHAN_Volume, peak + 1, TIDAL_BREATH_TOLERANCE, true);
    }
    if (largestValley < 0 || largestPeak <= largestValley)
        return;
    // Uses the same volume as in the forced blow, so both traces must share one volume scale. Only
    // the rising part of the chosen breath is searched.
    const int16_t atTarget =
        m_tidal.FindPointInRange(static_cast<int16_t>(largestValley), static_cast<int16_t>(largestPeak),
                                 CHAN_Volume, target, FIND_FIRST_AT_OR_ABOVE);
    // A forced flow of 3.0 against a tidal flow of 0.6 at that volume gives 5. Zero or negative
    // tidal flow leaves 0.0.
    if (atTarget >= 0 && tidal.Flow(atTarget) > 0.0)
        Value(MP30) = forcedFlow / tidal.Flow(atTarget);
}

void QVXFVCEffort::EvaluateAcceptability(const QVXVisit* visit)
{
    // Read once, so that the codes and the selection follow the same setting even if the switch
    // changes meanwhile.
    const bool extraCheck = s_atsExtraCheck;
    bool backExtrapolationFails = false;
    bool coughFound = false;
    bool endOfTestFails = false;
    bool extraBackExtrapolationFails = false;
    bool extraEndOfTestFails = false;
    if (Value(FVC) > 0.0)
    {
        const Channels trace = ChannelsOf(m_expiratory);
        // The larger limit counts: an FVC of 4 L allows 0.20 L, one of 2 L allows 0.15 L because 5
        // % would be only 0.10 L. The two limits meet at 3 L.
        backExtrapolationFails =
            Value(VolExtrap) > std::max(BACK_EXTRAPOLATION_FVC_SHARE * Value(FVC), BACK_EXTRAPOLATION_LIMIT);
        coughFound = HasCoughInFirstSecond(m_expiratory, trace, Value(FEV1));
        const double age = visit != nullptr ? visit->GetAge() : UNKNOWN_AGE_YEARS;
        const double minimumTime =
            age > CHILD_AGE_LIMIT ? ADULT_MINIMUM_EXPIRATORY_TIME : CHILD_MINIMUM_EXPIRATORY_TIME;
        const bool timeMet = Value(ExpTime) >= minimumTime;
        // Both conditions are required, so a long blow without a plateau fails, and so does a
        // short one that has levelled off.
        endOfTestFails = !(timeMet && IsPlateauMet(trace));
        if (extraCheck)
        {
            // Stricter than the first check for an FVC above 3 L: 0.18 L out of 4 L passes there
            // and fails here. The time limit of the next check is 6 s whatever the age.
            extraBackExtrapolationFails = Value(VolExtrap) > BACK_EXTRAPOLATION_LIMIT;
            extraEndOfTestFails = Value(ExpTime) < ADULT_MINIMUM_EXPIRATORY_TIME && IsStillRisingAtEnd(trace);
        }
    }

    std::string codes;
    if (backExtrapolationFails)
        codes += CODE_BACK_EXTRAPOLATION;
    if (coughFound)
        codes += CODE_COUGH;
    if (endOfTestFails)
        codes += CODE_END_OF_TEST;
    if (extraBackExtrapolationFails)
        codes += CODE_EXTRA_BACK_EXTRAPOLATION;
    if (extraEndOfTestFails)
        codes += CODE_EXTRA_END_OF_TEST;
    // Must be stored before the selection, whose last branch reads it back through
    // GetATSAcceptabilityCodes. It holds the codes of both sets unfiltered; the set is chosen on
    // reading.
    m_atsCodes = codes;

    bool select = false;
    if (!s_atsAcceptabilityCheck)
        select = false;
    else if (extraCheck && s_useNewATSCodes)
        select = !backExtrapolationFails && !coughFound && !endOfTestFails;
    else if (extraCheck)
        select = !extraBackExtrapolationFails && !extraEndOfTestFails;
    else
        select = GetATSAcceptabilityCodes().empty();
    SetSelected(select, 0);
}

void QVXFVCEffort::ComputeFVCRatios()
{
    // Divides without a check: both callers test that FVC is above 0.0 first. The results are
    // percentages, so 3.2 L of 4.0 L gives 80.
    const double capacity = Value(FVC);
    for (const auto& [ratio, numerator] :
         {std::pair{FEV05FVC, FEV05}, std::pair{FEV1FVC, FEV1}, std::pair{FEV2FVC, FEV2},
          std::pair{FEV3FVC, FEV3}, std::pair{FEV6FVC, FEV6}, std::pair{FEFMaxFVC, FEFMax},
          std::pair{FEF50FVC, FEF50}, std::pair{FEF75FVC, FEF75}})
        Value(ratio) = Value(numerator) / capacity * 100.0;
}

void QVXFVCEffort::ComputeVariables(QVXVisit*)
{
    // Works from stored values alone and reads no trace, so it also serves manually entered
    // efforts. A ratio whose divisor is missing is left as it is.
    if (Value(FVC) > 0.0)
        ComputeFVCRatios();
    if (Value(FEV6) != 0.0)
    {
        const double FEV6Volume = Value(FEV6);
        for (const auto& [ratio, numerator] :
             {std::pair{FEV05FEV6, FEV05}, std::pair{FEV1FEV6, FEV1}, std::pair{FEV2FEV6, FEV2},
              std::pair{FEV3FEV6, FEV3}, std::pair{FEFMaxFEV6, FEFMax}})
            Value(ratio) = Value(numerator) / FEV6Volume * 100.0;
    }
    if (Value(FIVC) > 0.0)
        Value(FIV1FIVC) = Value(FIV1) / Value(FIVC) * 100.0;
}

void QVXFVCEffort::ComputeFlowsAtVolumes(bool force, QVXVisit* visit)
{
    if (GetEffortManual())
        return;
    // The switch alone is enough to recalculate from stage index 2 on; below that the flows are
    // computed only when forced, and with the effort's own capacities.
    const bool useBestFVC = s_useBestFVCForFlows && GetProtocolStage().GetIndex() >= FIRST_BEST_FVC_STAGE;
    if (!force && !useBestFVC)
        return;

    double referenceFVC = Value(FVC);
    double referenceFIVC = Value(FIVC);
    if (useBestFVC)
    {
        const QVXPFEffort* preEffort = visit != nullptr ? visit->GetFVCEfforts().GetKind2Effort() : nullptr;
        // Without a visit or a Pre effort the references become 0.0, and the flows below are then
        // set to 0.0 rather than taken from the effort's own capacity.
        referenceFVC = preEffort != nullptr ? preEffort->GetVariable(FVC) : 0.0;
        referenceFIVC = preEffort != nullptr ? preEffort->GetVariable(FIVC) : 0.0;
    }

    struct FlowAtFraction
    {
        VariableId id;
        double fraction;
    };
    static constexpr FlowAtFraction EXPIRATORY_FLOWS[] = {
        {FEF10, 0.1}, {FEF25, 0.25}, {FEF40, 0.4}, {FEF50, 0.5},  {FEF60, 0.6},
        {FEF70, 0.7}, {FEF75, 0.75}, {FEF80, 0.8}, {FEF85, 0.85}, {FEF90, 0.9}};
    if (referenceFVC == 0.0)
    {
        for (const FlowAtFraction& flow : EXPIRATORY_FLOWS)
            Value(flow.id) = 0.0;
        Value(FEF2575) = 0.0;
        Value(FEF7585) = 0.0;
        Value(FET2575) = 0.0;
    }
    else
    {
        double time25 = 0.0;
        double time75 = 0.0;
        double time85 = 0.0;
        for (const FlowAtFraction& flow : EXPIRATORY_FLOWS)
        {
            double time = 0.0;
            int16_t index = -1;
            // With a Pre FVC of 4.0 L and a blow of only 2.8 L, the 75 % point at 3.0 L is not
            // reached: FEF75 becomes 0.0, and so does its time.
            Value(flow.id) = GetExpiratoryFlowAtFraction(flow.fraction, index, time, referenceFVC);
            if (flow.id == FEF25)
                time25 = time;
            else if (flow.id == FEF75)
                time75 = time;
            else if (flow.id == FEF85)
                time85 = time;
        }
        // Half the reference volume over the time between its quarter points: for 4 L with 25 % at
        // 0.15 s and 75 % at 0.95 s, 2.0 / 0.8 = 2.5. The next line covers 75 % to 85 %, hence its
        // factor of 0.1.
        Value(FEF2575) = time75 - time25 > 0.0 ? 0.5 * referenceFVC / (time75 - time25) : 0.0;
        Value(FEF7585) = time85 - time75 > 0.0 ? 0.1 * referenceFVC / (time85 - time75) : 0.0;
        // A trace that never reaches 75 % has no such time, not a negative one.
        Value(FET2575) = time75 - time25 > 0.0 ? time75 - time25 : 0.0;
    }

    if (referenceFIVC == 0.0)
    {
        for (VariableId id : {FIF25, FIF50, FIF75, FIF2575, FEF50FIF50})
            Value(id) = 0.0;
        return;
    }
    double time25 = 0.0;
    double time75 = 0.0;
    double unused = 0.0;
    int16_t index = -1;
    Value(FIF25) = GetInspiratoryFlowAtFraction(0.25, index, time25, referenceFIVC);
    Value(FIF50) = GetInspiratoryFlowAtFraction(0.5, index, unused, referenceFIVC);
    Value(FIF75) = GetInspiratoryFlowAtFraction(0.75, index, time75, referenceFIVC);
    if (time75 - time25 > 0.0)
        Value(FIF2575) = 0.5 * referenceFIVC / (time75 - time25);
    // Reads the FEF50 computed above, so the inspiratory part has to follow the expiratory one.
    if (Value(FIF50) > 0.0)
        Value(FEF50FIF50) = Value(FEF50) / Value(FIF50) * 100.0;
}

void QVXFVCEffort::LookupCrossTestVariables(QVXVisit* visit)
{
    const QVXPFEffort* SVCEffort =
        visit != nullptr ? visit->GetSVCEfforts().GetStageBestValues(this, MATCH_TIME_THEN_STAGE) : nullptr;
    Value(VCSVC) = SVCEffort != nullptr ? SVCEffort->GetVariable(SVC_VC) : 0.0;
    Value(ICSVC) = SVCEffort != nullptr ? SVCEffort->GetVariable(SVC_IC) : 0.0;
    // A manually entered effort keeps its own TLC and RV; only the two slow-test values above are
    // refreshed for it.
    if (GetEffortManual())
        return;

    struct LungVolumes
    {
        double TLC = 0.0;
        double RV = 0.0;
    };
    // In the order the tests are asked.
    LungVolumes sources[4];
    if (visit != nullptr)
    {
        if (const QVXPFEffort* match =
                visit->GetPlethEfforts().GetStageBestValues(this, MATCH_TIME_THEN_STAGE))
            sources[0] = {match->GetVariable(PLETH_TLC), match->GetVariable(PLETH_RV)};
        if (const QVXPFEffort* match = visit->GetFRCEfforts().GetStageBestValues(this, MATCH_TIME_THEN_STAGE))
            sources[1] = {match->GetVariable(FRC_TLC), match->GetVariable(FRC_RV)};
        if (const QVXPFEffort* match =
                visit->GetDLCOEfforts().GetStageBestValues(this, MATCH_TIME_THEN_STAGE))
            sources[2] = {match->GetVariable(DLCO_TLC), match->GetVariable(DLCO_RV)};
        if (const QVXPFEffort* match =
                visit->GetSBN2Efforts().GetStageBestValues(this, MATCH_TIME_THEN_STAGE))
        {
            const double SBN2TLC = match->GetVariable(SBN2_TLC);
            // This test supplies no RV of its own here, so it is the difference: 6.0 less 4.5
            // gives 1.5.
            sources[3] = {SBN2TLC, SBN2TLC - match->GetVariable(SBN2_SVC)};
        }
    }
    Value(TLC) = 0.0;
    Value(RV) = 0.0;
    // The first test with a TLC other than 0.0 wins, and RV comes from that same test even if it
    // is 0.0, so the pair is not mixed from two tests.
    for (const LungVolumes& source : sources)
    {
        if (source.TLC != 0.0)
        {
            Value(TLC) = source.TLC;
            Value(RV) = source.RV;
            break;
        }
    }
}

void QVXFVCEffort::ComputeCrossTestVariables(QVXVisit* visit)
{
    // Has to come first: the flows below need its TLC and the last ratio needs its VCSVC.
    LookupCrossTestVariables(visit);
    Value(VMax60) = 0.0;
    Value(VMax70) = 0.0;
    Value(VMax80) = 0.0;
    const double totalLungCapacity = Value(TLC);
    const Channels trace = ChannelsOf(m_expiratory);
    if (totalLungCapacity != 0.0 && trace.count > 0)
    {
        const int smallest = m_expiratory.FindPoint(CHAN_Volume, 0.0, FIND_SMALLEST);
        const double smallestVolume = trace.Volume(smallest);
        // The fraction is the share of TLC blown out, the rest of it the number in the name. With
        // a TLC of 6 L and a smallest volume of 0, VMax60 is read near 2.4 L; a flow of 4.2 there
        // gives 0.7.
        for (const auto& [id, fraction] :
             {std::pair{VMax60, 0.4}, std::pair{VMax70, 0.3}, std::pair{VMax80, 0.2}})
        {
            const int nearest = m_expiratory.FindPoint(
                CHAN_Volume, smallestVolume + fraction * totalLungCapacity, FIND_NEAREST);
            if (nearest >= 0)
                Value(id) = trace.Flow(nearest) / totalLungCapacity;
        }
    }
    Value(FEV1SVC) = Value(VCSVC) != 0.0 ? Value(FEV1) / Value(VCSVC) * 100.0 : 0.0;
    SetModified(true);
}

std::string QVXFVCEffort::GetATSAcceptabilityCodes() const
{
    // Filtered at each call with the current switch, so the same effort can answer differently
    // after SetUseNewATSCodes.
    return FilterCodes(m_atsCodes, s_useNewATSCodes);
}

std::string QVXFVCEffort::GetATSAcceptabilityCodes(bool newCodeSet) const
{
    // Here the caller names the set and the switch has no say, so both readings of one effort can
    // be had side by side.
    return FilterCodes(m_atsCodes, newCodeSet);
}

void QVXFVCEffort::GetATSRepeatabilityCodes(std::string& codes) const
{
    codes = GetATSAcceptabilityCodes();
}
