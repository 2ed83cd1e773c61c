/*
 * Turns analyzer voltages into O2 and CO2 percentages and derives the gain, offset and response
 * times of a two-gas calibration, or of a quicker check against room air. SolveGainOffset inverts
 * ConvertToPercent step by step, so a change to the order or the factors of one must be mirrored
 * in the other. Callers reduce raw points with FilterPoints and AveragePoints, and
 * ComputeCalResults then solves the gains, converts the stored trace with them and times the step
 * between the gases. Set-up values, ambient conditions and channel models are copied in by
 * ReadHardware, so it must run again after they change.
 */
#include "QVXGXCalComputations.h"

#include "QVXArrayHelpers.h"
#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXFlowCorr.h"
#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXHwSetupSettings.h"
#include "QVXLogRing.h"
#include "QVXTextTable.h"
#include "QVXVKTR.h"
#include "QVXVKTRBoss.h"

#include <cmath>
#include <cstdio>

namespace
{
// The six fields of a point, by index, for the per-field passes.
template <typename Point> auto& Field(Point& point, int field)
{
    // The return type follows the argument, so this serves const and writable points as well as
    // averaged values; an index above 4 falls through to the sample flow.
    switch (field)
    {
    case 0:
        return point.o2Volts;
    case 1:
        return point.o2Percent;
    case 2:
        return point.co2Volts;
    case 3:
        return point.co2Percent;
    case 4:
        return point.cellPressure;
    default:
        return point.sampleFlowVolts;
    }
}
// Must match the indexes the switch above tells apart, or the filter and the averages would skip a
// field.
constexpr int FieldCount = 6;

double ClampPercent(double percent)
{
    // NaN fails ordinary comparisons and would slip through both limits, so it is caught first.
    if (std::isnan(percent) || percent < 0.0)
        return 0.0;
    return percent > 100.0 ? 100.0 : percent;
}

bool InRanges(int type, std::initializer_list<std::pair<int, int>> ranges)
{
    // Both ends of a range belong to it, so {13, 13} stands for the single type 13.
    for (const auto& range : ranges)
        if (type >= range.first && type <= range.second)
            return true;
    return false;
}
} // namespace

void ResetCalResults(GX_CAL_RESULTS& results)
{
    results.referenceFirst = true;
    results.o2.Reset();
    results.co2.Reset();
    results.points.clear();
    // Clearing keeps the capacity; this asks for the memory of a long trace to be given back.
    results.points.shrink_to_fit();
    results.samplePeriod = 0.0;
    results.flushTime = 0.0;
    results.firstGasPressure = 0.0;
}

QVXGXCalSetupValues QVXGXCalSetupValues::Read(const QVXVKTRBoss& boss, int deviceIndex)
{
    auto value = [&](int id) { return boss.GetDevSpecDouble(deviceIndex, id); };
    QVXGXCalSetupValues setup;
    setup.o2HiPhaseDelay = value(HWS_O2HiPhaseDelay);
    setup.o2HiOffset = value(HWS_O2HiOffset);
    setup.o2HiCellPrBias = value(HWS_O2HiCellPrBias);
    setup.co2SetupBarommHg = value(HWS_CO2SetupBarommHg);
    setup.co2HiSampPr = value(HWS_CO2HiSampPr);
    setup.co2HiPhaseDelay = value(HWS_CO2HiPhaseDelay);
    setup.co2HiGain = value(HWS_CO2HiGain);
    setup.co2HiCellPrBias = value(HWS_CO2HiCellPrBias);
    setup.co2HiRefDimV = value(HWS_CO2HiRefDimV);
    setup.co2HiCalV = value(HWS_CO2HiCalV);
    setup.o2TimeOffset = value(HWS_GXCalO2TimeOffset);
    setup.flushTime = value(HWS_GXCalFlushTime);
    setup.stdHiSampPr = value(HWS_GXStdHiSampPr);
    setup.co2TimeOffset = value(HWS_GXCalCO2TimeOffset);
    setup.o2PhaseDelayPercent = value(HWS_GXCalO2PDRespPct);
    setup.co2PhaseDelayPercent = value(HWS_GXCalCO2PDRespPct);
    setup.dryingCartridge = boss.GetDevSpecBool(deviceIndex, HWS_GXDryingCartridge);
    setup.dryLineEfficiencyPercent = value(HWS_GXDryLineEffPct);
    return setup;
}

QVXGXCalComputations::QVXGXCalComputations(QVXVKTRBoss& boss) : m_boss(&boss)
{
    ReadHardware();
}

void QVXGXCalComputations::ReadHardware()
{
    // Without a boss the fields keep whatever the caller put in them, which lets the computations
    // run on supplied values.
    if (m_boss == nullptr)
        return;
    QVXVKTRBoss& boss = *m_boss;
    setup = QVXGXCalSetupValues::Read(boss);
    hardwareType = boss.GetDeviceHwType(0);
    boss.GetEnvironment(ambientTemperature, ambientPressure, ambientHumidity);
    sampleFrequency = boss.GetSampleFrequency();
    co2Available = boss.HasChannel(CHAN_CO2V);
    // The boss reports a model asked of an inactive channel; before the
    // acquisition activates them there is no model to take.
    auto readModel = [&boss](int channelId, QVXChanModel& model)
    {
        // The default model also replaces one left from an earlier read, so an inactive channel
        // never keeps a stale curve.
        const QVXVKTR* device = boss.GetDevice(boss.FindDeviceForChannel(channelId));
        if (device != nullptr && device->IsChannelActive(channelId))
            boss.GetChannelModel(channelId, model);
        else
            model = QVXChanModel();
    };
    readModel(CHAN_WetO2Pct, o2Model);
    readModel(CHAN_WetCO2Pct, co2Model);
}

void QVXGXCalComputations::ConvertToPercent(GX_CAL_POINT& point, const QVXChanModel& o2Model, double o2Gain,
                                            double o2Offset, const QVXChanModel& co2Model, double co2Gain,
                                            double co2Offset, double carrierFactor, double o2PressureRatio,
                                            double co2PressureRatio, double dryGasFactor, bool clamp)
{
    // With an offset of 0.5 V, a gain of 20 and a pressure ratio of 1, a reading of 1.5 V gives
    // (1.5 - 0.5) * 20 = 20 percent.
    point.o2Percent = (point.o2Volts - o2Offset) * o2Gain * o2PressureRatio;
    // The linear result is the model's Y and the true percentage its X; a model of one point or
    // none has no curve to apply.
    if (o2Model.GetSize() > 1)
        point.o2Percent = o2Model.XFromY(point.o2Percent);

    // The broadening only ever adds: below zero or with a factor under 1 this
    // is not the product that SolveGainOffset divides out.
    const double x = (point.co2Volts - co2Offset) * co2Gain;
    // For x = 5 a factor of 1.1 adds 0.5 and gives 5.5, the same as the plain product; a factor of
    // 0.9 also gives 5.5, where the product would be 4.5.
    point.co2Percent = (x + std::fabs((carrierFactor - 1.0) * x)) * co2PressureRatio;
    if (co2Model.GetSize() > 1)
        point.co2Percent = co2Model.XFromY(point.co2Percent);

    // Water vapour dilutes the sample, so dividing by the dry share restores the dry-gas
    // percentage; 0 means no such correction.
    if (dryGasFactor != 0.0)
    {
        point.o2Percent /= dryGasFactor;
        point.co2Percent /= dryGasFactor;
    }
    if (clamp)
    {
        point.o2Percent = ClampPercent(point.o2Percent);
        point.co2Percent = ClampPercent(point.co2Percent);
    }
}

void QVXGXCalComputations::SolveGainOffset(double volts1, double volts2, double percent1, double percent2,
                                           double carrierFactor1, double carrierFactor2,
                                           double pressureRatio1, double pressureRatio2,
                                           const QVXChanModel& model, double dryFactor1, double dryFactor2,
                                           double& gain, double& offset)
{
    // These neutral values stand when the two points do not define a line.
    gain = 1.0;
    offset = 0.0;
    // The known percentages are for dry gas; the analyzer sees them diluted by the water vapour in
    // the sample, so this undoes the last division of ConvertToPercent.
    const double t1 = percent1 * dryFactor1;
    const double t2 = percent2 * dryFactor2;
    double x1 = t1;
    double x2 = t2;
    if (model.GetSize() > 1)
    {
        x1 = model.YFromX(t1);
        x2 = model.YFromX(t2);
    }
    // From here the steps run backwards through ConvertToPercent: first the pressure ratio, then
    // the carrier factor. What remains is what gain times (volts - offset) must equal.
    if (pressureRatio1 != 0.0)
        x1 /= pressureRatio1;
    if (pressureRatio2 != 0.0)
        x2 /= pressureRatio2;
    if (carrierFactor1 != 0.0 && t1 > 0.0)
        x1 /= carrierFactor1;
    if (carrierFactor2 != 0.0 && t2 > 0.0)
        x2 /= carrierFactor2;

    // Two equal levels have no slope, and the division below would be by zero.
    if (x1 == x2)
        return;
    // The offset is where the line through both points crosses zero. With 0 at 1 V and 20 at 3 V
    // it is (0 * 3 - 20 * 1) / (0 - 20) = 1 V, and the gain is 20 / (3 - 1) = 10.
    offset = (x1 * volts2 - x2 * volts1) / (x1 - x2);
    if (volts2 - offset != 0.0)
        gain = x2 / (volts2 - offset);
}

double QVXGXCalComputations::GetPressureRatio(double pressure, double bias) const
{
    // Written as a negated comparison so that NaN, like zero or a negative pressure, means no
    // correction.
    if (!(pressure > 0.0))
        return 1.0;
    // Scales a reading to the standard sample pressure: with a standard of 600, a bias of 0 and a
    // measured 500 the ratio is 1.2. The bias is added to both sides.
    const double numerator = setup.stdHiSampPr + bias;
    const double denominator = pressure + bias;
    if (!(numerator > 0.0) || !(denominator > 0.0))
        return 1.0;
    return numerator / denominator;
}

double QVXGXCalComputations::GetDryGasFactor(bool dryGas) const
{
    // The humidity the gas has when it enters the sample line, before the line moves it towards
    // the humidity outside.
    double humidity = dryGas ? 0.0 : ambientHumidity;
    const double driedHumidity = setup.dryingCartridge ? 0.0 : ambientHumidity;
    // The line closes the given percentage of the gap. At 90 percent efficiency and 50 percent
    // ambient humidity, room air through a cartridge falls to 50 - 0.9 * 50 = 5, while dry gas
    // without one rises from 0 to 45.
    humidity -= setup.dryLineEfficiencyPercent / 100.0 * (humidity - driedHumidity);
    if (!(ambientPressure > 0.0))
        return 1.0;
    // The share left for dry gas: a vapour pressure of 20 in an ambient 760 gives about 0.974.
    return 1.0 - WaterVaporPressure(ambientTemperature, humidity) / ambientPressure;
}

double QVXGXCalComputations::GetCO2CBFactor(double o2Percent) const
{
    // The post-offset and gain are in percent, hence the final 0.01. The boss's channel correction
    // takes precedence over the values held here.
    if (m_boss != nullptr)
        return (m_boss->GetChannelPostOffset(CHAN_CO2CBCorr, o2Percent) +
                m_boss->GetChannelGain(CHAN_CO2CBCorr, 0.0) * o2Percent) *
               0.01;
    // The fallback of 100 means no broadening by itself: with a gain of 0.25 and 20 percent O2 the
    // factor is (100 + 5) * 0.01 = 1.05.
    const double postOffset = carrierPostOffset ? carrierPostOffset(o2Percent) : 100.0;
    return (postOffset + carrierGain * o2Percent) * 0.01;
}

void QVXGXCalComputations::FilterPoints(const std::vector<GX_CAL_POINT>& points, int window,
                                        std::vector<GX_CAL_POINT>& out)
{
    // The output is overwritten before the input is read, so the two must be different vectors.
    out.assign(points.size(), GX_CAL_POINT());
    std::vector<double> series(points.size());
    std::vector<double> filtered;
    for (int field = 0; field < FieldCount; ++field)
    {
        // Fields are filtered one at a time, so a spike in one signal does not disturb the others
        // at that moment.
        for (size_t i = 0; i < points.size(); ++i)
            series[i] = Field(points[i], field);
        MovingMedianFilter(series, window, filtered);
        for (size_t i = 0; i < out.size() && i < filtered.size(); ++i)
            Field(out[i], field) = filtered[i];
    }
}

void QVXGXCalComputations::AveragePoints(const std::vector<GX_CAL_POINT>& points, int first, int count,
                                         QVXGXCalValues& out)
{
    out = QVXGXCalValues();
    if (first < 0)
        first = 0;
    // A window running past the end is shortened: with 10 points, a start of 8 and a count of 5,
    // the last 2 are averaged. With nothing left the result keeps its default values.
    const int available = int(points.size()) - first;
    if (count > available)
        count = available;
    if (count <= 0)
        return;
    for (int field = 0; field < FieldCount; ++field)
    {
        double sum = 0.0;
        for (int i = first; i < first + count; ++i)
            sum += Field(points[size_t(i)], field);
        Field(out, field) = sum / count;
    }
}

bool QVXGXCalComputations::HasExtraResponsePeriod(HARDWARE_TYPE type)
{
    return InRanges(type, {{13, 13}, {15, 15}, {21, 23}, {26, 28}, {33, 35}, {51, 53}});
}

bool QVXGXCalComputations::KeepsSampleFlowDelay(HARDWARE_TYPE type)
{
    return InRanges(type, {{13, 13}, {15, 15}, {21, 23}, {26, 28}, {33, 35}, {40, 42}});
}

QVXGXCalComputations::StepPoint QVXGXCalComputations::FindResponseTime(double startLevel, double endLevel,
                                                                       double percent,
                                                                       const std::vector<double>& series,
                                                                       double period, double startTime) const
{
    // A percentage of zero or less, or NaN, selects the equal-area method instead of a level
    // crossing.
    if (!(percent > 0.0))
        return FindEqualAreaTime(startLevel, endLevel, series, period, startTime);
    StepPoint found;
    // Falling from 20 to 10, the 90 percent level is 11 and the first sample at or below it
    // counts. If no sample reaches the level, the level is still answered but the time keeps its
    // default.
    found.level = startLevel + (endLevel - startLevel) * percent / 100.0;
    const bool rising = endLevel > startLevel;
    for (size_t i = 0; i < series.size(); ++i)
    {
        if (rising ? series[i] >= found.level : series[i] <= found.level)
        {
            found.time = startTime + double(i) * period;
            // These hardware types have the crossing counted one sample later.
            if (HasExtraResponsePeriod(hardwareType))
                found.time += period;
            break;
        }
    }
    return found;
}

QVXGXCalComputations::StepPoint QVXGXCalComputations::FindEqualAreaTime(double startLevel, double endLevel,
                                                                        const std::vector<double>& series,
                                                                        double period, double startTime)
{
    StepPoint found;
    // An empty series answers the start time.
    found.time = startTime;
    if (series.empty())
        return found;
    const double a = startLevel;
    const double b = endLevel;
    const bool rising = b > a;
    const int last = int(series.size()) - 1;
    auto x = [&](int index) { return series[size_t(index)]; };

    // Beyond these the series has left the start level for good, and has not
    // yet reached the end level.
    int endIndex = last;
    // Stops just before the first sample beyond the end level, so overshoot after the step adds no
    // negative area to the missing sum.
    for (int index = 0; index < last; ++index)
        if (rising ? x(index) > b : x(index) < b)
        {
            endIndex = index > 0 ? index - 1 : index;
            break;
        }
    int startIndex = 0;
    // Searches from the end for the last sample still on the far side of the start level; the area
    // is gathered from the one after it.
    for (int index = last; index >= 1; --index)
        if (rising ? x(index) < a : x(index) > a)
        {
            startIndex = index < last ? index + 1 : index;
            break;
        }

    std::vector<double> gained(size_t(last) + 1, 0.0);
    std::vector<double> missing(size_t(last) + 1, 0.0);
    double sum = 0.0;
    // The gained area grows forwards from the start level, and the missing area below grows
    // backwards from the end level. The step is placed where the two balance; entries outside the
    // limits stay zero.
    for (int j = startIndex; j <= last; ++j)
    {
        sum += rising ? x(j) - a : a - x(j);
        gained[size_t(j)] = sum;
    }
    sum = 0.0;
    for (int k = endIndex; k >= 0; --k)
    {
        sum += rising ? b - x(k) : x(k) - b;
        missing[size_t(k)] = sum;
    }

    // The last sample answers when no earlier index reaches the balance.
    int m = last;
    if (last < 1)
        m = 0;
    else
        for (int index = 0; index < last; ++index)
            if (gained[size_t(index)] >= missing[size_t(index)])
            {
                m = index;
                break;
            }
    // Takes the closer neighbour of the crossing. For levels 0 and 10 and samples 0, 4, 8, 10 the
    // gained areas are 0, 4, 12, 22 and the missing ones 18, 8, 2, 0. They cross at index 2, but
    // the difference of 4 at index 1 is smaller than 10, so index 1 wins.
    if (m > 0 && missing[size_t(m - 1)] - gained[size_t(m - 1)] < gained[size_t(m)] - missing[size_t(m)])
        --m;
    found.time = startTime + double(m) * period;
    // Unlike the percentage search, this level is the sample's own value, not a computed target.
    found.level = x(m);
    return found;
}

// The caller supplies the averages of both gases and the raw trace in results.points. The order
// matters: gains and offsets first, then the trace converted in place with them, then the time
// offsets, and last the response search that starts from those offsets.
void QVXGXCalComputations::ComputeCalResults(const Gas& first, const Gas& second, GX_CAL_RESULTS& results)
{
    GX_CAL_GAS_RESULT& o2 = results.o2;
    GX_CAL_GAS_RESULT& co2 = results.co2;

    o2.firstVolts = first.values.o2Volts;
    o2.secondVolts = second.values.o2Volts;
    // The cell pressure may differ between the gases, so either one is corrected with its own
    // ratio.
    const double p1 = GetPressureRatio(first.values.cellPressure, setup.o2HiCellPrBias);
    const double p2 = GetPressureRatio(second.values.cellPressure, setup.o2HiCellPrBias);
    SolveGainOffset(first.values.o2Volts, second.values.o2Volts, first.o2Percent, second.o2Percent, 1.0, 1.0,
                    p1, p2, o2Model, first.dryFactor, second.dryFactor, o2.gain, o2.offset);

    // Two gases with the same CO2 cannot give a slope; the CO2 gain, offset and response fields
    // then stay as the caller left them.
    const bool co2Calibrated = co2Available && first.co2Percent != second.co2Percent;
    const double carrier1 = GetCO2CBFactor(first.o2Percent);
    const double carrier2 = GetCO2CBFactor(second.o2Percent);
    const double c1 = GetPressureRatio(first.values.cellPressure, setup.co2HiCellPrBias);
    const double c2 = GetPressureRatio(second.values.cellPressure, setup.co2HiCellPrBias);
    if (co2Calibrated)
    {
        co2.firstVolts = first.values.co2Volts;
        co2.secondVolts = second.values.co2Volts;
        SolveGainOffset(first.values.co2Volts, second.values.co2Volts, first.co2Percent, second.co2Percent,
                        carrier1, carrier2, c1, c2, co2Model, first.dryFactor, second.dryFactor, co2.gain,
                        co2.offset);
    }

    // The averages are converted on copies. They become the start and end levels of the search, on
    // the same scale as the converted trace.
    GX_CAL_POINT firstConverted = first.values;
    GX_CAL_POINT secondConverted = second.values;
    ConvertToPercent(firstConverted, o2Model, o2.gain, o2.offset, co2Model, co2.gain, co2.offset, carrier1,
                     p1, c1, first.dryFactor, true);
    ConvertToPercent(secondConverted, o2Model, o2.gain, o2.offset, co2Model, co2.gain, co2.offset, carrier2,
                     p2, c2, second.dryFactor, true);

    // Without a sample frequency the period is 0, and the times found below collapse onto their
    // offsets.
    const double period = sampleFrequency > 0.0 ? 1.0 / sampleFrequency : 0.0;
    results.samplePeriod = period;
    const size_t count = results.points.size();
    std::vector<double> times(count), sampleFlow(count), o2Series(count), co2Series(count);
    double carrier = carrier1;
    for (size_t i = 0; i < count; ++i)
    {
        GX_CAL_POINT& point = results.points[i];
        // The carrier factor needs an O2 percentage, but this point's own is computed in the same
        // call as its CO2, so the previous point's converted value is used; the first point takes
        // the first gas's factor.
        if (i > 0)
            carrier = GetCO2CBFactor(results.points[i - 1].o2Percent);
        ConvertToPercent(point, o2Model, o2.gain, o2.offset, co2Model, co2.gain, co2.offset, carrier, p1, c1,
                         first.dryFactor, true);
        times[i] = double(i) * period;
        sampleFlow[i] = point.sampleFlowVolts;
        o2Series[i] = point.o2Percent;
        co2Series[i] = point.co2Percent;
    }

    o2.timeOffset = setup.o2TimeOffset;
    co2.timeOffset = setup.co2TimeOffset;
    const double flowFrom = first.values.sampleFlowVolts;
    const double flowTo = second.values.sampleFlowVolts;
    // The sample flow is searched from time 0, so its times count from the start of the trace.
    const StepPoint flow2 = FindResponseTime(flowFrom, flowTo, 2.0, sampleFlow, period, 0.0);
    const StepPoint flow50 = FindResponseTime(flowFrom, flowTo, 50.0, sampleFlow, period, 0.0);
    const StepPoint flow90 = FindResponseTime(flowFrom, flowTo, 90.0, sampleFlow, period, 0.0);
    // When the sample flow shows a clear step, gas times are counted from its 2 percent point: an
    // offset of 0.05 s and a flow step at 0.12 s give -0.07 s. The two levels lie 88 percent of
    // the step apart, so it must be about 0.57 V or more.
    if (!KeepsSampleFlowDelay(hardwareType) && std::fabs(flow90.level - flow2.level) >= 0.5)
    {
        o2.timeOffset -= flow2.time;
        co2.timeOffset -= flow2.time;
    }

    auto searchStep = [&](GX_CAL_GAS_RESULT& result, double from, double to, double phaseDelayPercent,
                          const std::vector<double>& series)
    {
        // The time offset is passed as the series' start time, so the times stored already include
        // it and it must be final before this runs.
        const StepPoint at2 = FindResponseTime(from, to, 2.0, series, period, result.timeOffset);
        const StepPoint atDelay =
            FindResponseTime(from, to, phaseDelayPercent, series, period, result.timeOffset);
        const StepPoint at90 = FindResponseTime(from, to, 90.0, series, period, result.timeOffset);
        const StepPoint at100 = FindResponseTime(from, to, 100.0, series, period, result.timeOffset);
        result.time2 = at2.time;
        result.level2 = at2.level;
        result.phaseDelay = atDelay.time;
        result.phaseDelayLevel = atDelay.level;
        result.time90 = at90.time;
        result.level90 = at90.level;
        result.time100 = at100.time;
        result.level100 = at100.level;
    };
    // The delay percentage comes from the set-up; 0 there picks the equal-area time as the phase
    // delay.
    searchStep(o2, firstConverted.o2Percent, secondConverted.o2Percent, setup.o2PhaseDelayPercent, o2Series);
    if (co2Calibrated)
        searchStep(co2, firstConverted.co2Percent, secondConverted.co2Percent, setup.co2PhaseDelayPercent,
                   co2Series);

    if (m_debugDump)
        WriteDebugDump(FormatDebugDump(results, flow2.time, flow50.time, flow90.time, times, sampleFlow,
                                       o2Series, co2Series));
}

// Checks the analyzer without calibration gases. Room air with the pump on gives the known O2
// point, the dimmed reading stands in for zero, and the rise in CO2 signal when the pump stops
// gives the CO2 level. Findings are added to the flags; those already set are kept.
void QVXGXCalComputations::ComputeCheckResults(const QVXGXCalValues& pumpOff, const QVXGXCalValues& pumpOn,
                                               const QVXGXCalValues& dimmed, double co2GainTolerancePercent,
                                               GX_CAL_CHECK_RESULTS& results) const
{
    QVXFlowCorr roomAir;
    roomAir.SetStandardGasMix(false);
    roomAir.SetTemperature(ambientTemperature);
    roomAir.SetPressure(ambientPressure);
    roomAir.SetHumidity(0.0);
    results.o2.level = roomAir.GetGasFraction(QVXFlowCorr::GAS_O2) * 100.0;
    results.co2.level = roomAir.GetGasFraction(QVXFlowCorr::GAS_CO2) * 100.0;

    results.pumpOnPressure = pumpOn.cellPressure;
    // Compares the pressure drop into the cell with the one at set-up: 760 - 500 = 260 now against
    // 760 - 560 = 200 then is 60 more and sets the flag. Without a set-up barometer value there is
    // nothing to compare.
    if (setup.co2SetupBarommHg > 0.0 &&
        (ambientPressure - pumpOn.cellPressure) - (setup.co2SetupBarommHg - setup.co2HiSampPr) > 50.0)
        results.flags |= GX_CAL_CHECK_RESULTS::PressureDropTooLarge;

    const double dry = GetDryGasFactor(false);
    const double p = GetPressureRatio(pumpOn.cellPressure, setup.o2HiCellPrBias);
    // The stored offset is added to the dimmed voltage to make the zero point; the same pressure
    // ratio and dry factor serve both points.
    SolveGainOffset(setup.o2HiOffset + dimmed.o2Volts, pumpOn.o2Volts, 0.0, results.o2.level, 1.0, 1.0, p, p,
                    o2Model, dry, dry, results.o2.gain, results.o2.offset);

    const double pressureRatio =
        pumpOn.cellPressure != 0.0 ? pumpOff.cellPressure / pumpOn.cellPressure : 0.0;
    const double cp = GetPressureRatio(setup.co2HiSampPr, setup.co2HiCellPrBias);
    const double k = GetCO2CBFactor(results.o2.level);
    double co2Level = co2Model.XFromY(k * cp * (pumpOff.co2Volts - pumpOn.co2Volts) * setup.co2HiGain);
    // The signal difference covers only the extra pressure with the pump off. At 750 against 500
    // the ratio is 1.5, so the difference is half of the pump-on signal and is divided by 0.5. A
    // ratio of 1 or less offers no such rise to scale by.
    if (pressureRatio > 1.0)
        co2Level /= pressureRatio - 1.0;
    results.co2.level = co2Level;

    // The set-up calibration voltage over the rise caused by dimming: 4 V over a rise of 2 V gives
    // a gain of 2.
    if (dimmed.co2Volts != pumpOn.co2Volts)
        results.co2.gain = setup.co2HiCalV / (dimmed.co2Volts - pumpOn.co2Volts);

    const double tolerance = co2GainTolerancePercent / 100.0;
    // With a tolerance of 10 percent and a stored gain of 2.0, gains from 1.8 to 2.2 pass. A
    // tolerance of 0 turns the check off.
    if (tolerance != 0.0 && (results.co2.gain > (1.0 + tolerance) * setup.co2HiGain ||
                             results.co2.gain < (1.0 - tolerance) * setup.co2HiGain))
        results.flags |= GX_CAL_CHECK_RESULTS::CO2GainOutOfTolerance;

    // Works back from the CO2 level to the volts it should produce above the offset, using the
    // gain just found; what the pump-on reading has beyond that is the offset.
    double r = co2Model.YFromX(results.co2.level);
    if (results.co2.gain != 0.0)
        r /= results.co2.gain;
    if (cp != 0.0)
        r /= cp;
    if (k != 0.0)
        r /= k;
    results.co2.offset = pumpOn.co2Volts - r;

    // The check times no gas step, so the phase delays are carried over from the set-up.
    results.o2.phaseDelay = setup.o2HiPhaseDelay;
    results.co2.phaseDelay = setup.co2HiPhaseDelay;
}

void QVXGXCalComputations::ReadPoint(GX_CAL_POINT& point, const QVXChanModel& o2Model, double o2Gain,
                                     double o2Offset, const QVXChanModel& co2Model, double co2Gain,
                                     double co2Offset, double carrierFactor, double dryGasFactor) const
{
    if (m_boss == nullptr)
    {
        // The point is left as it was, since nothing was read.
        QVX_REPORT("No hardware manager to read from.");
        return;
    }
    QVXVKTRBoss& boss = *m_boss;
    point = GX_CAL_POINT();
    // The four channels are read before the acknowledgement, so they belong to the same sample.
    point.o2Volts = boss.GetChannelValue(CHAN_O2V);
    point.co2Volts = boss.GetChannelValue(CHAN_CO2V);
    point.cellPressure = boss.GetChannelValue(CHAN_BarommHg);
    point.sampleFlowVolts = boss.GetChannelValue(CHAN_LoFlowV);
    boss.DataAcknowledged();

    // A gain of 0 asks for the channel's own calibration, and the offset passed in is then
    // ignored. The offset is looked up first because the gain is asked for at the offset-corrected
    // voltage.
    if (o2Gain == 0.0)
    {
        o2Offset = boss.GetChannelOffset(CHAN_CalO2, point.o2Volts);
        o2Gain = boss.GetChannelGain(CHAN_CalO2, point.o2Volts - o2Offset);
    }
    if (co2Gain == 0.0)
    {
        co2Offset = boss.GetChannelOffset(CHAN_CalCO2, point.co2Volts);
        co2Gain = boss.GetChannelGain(CHAN_CalCO2, point.co2Volts - co2Offset);
    }
    const double o2Ratio = GetPressureRatio(point.cellPressure, setup.o2HiCellPrBias);
    const double co2Ratio = GetPressureRatio(point.cellPressure, setup.co2HiCellPrBias);
    // Not clamped, so a drifting analyzer can show values below 0 or above 100.
    ConvertToPercent(point, o2Model, o2Gain, o2Offset, co2Model, co2Gain, co2Offset, carrierFactor, o2Ratio,
                     co2Ratio, dryGasFactor, false);
}

std::string QVXGXCalComputations::FormatDebugDump(const GX_CAL_RESULTS& results, double sampleFlow2,
                                                  double sampleFlow50, double sampleFlow90,
                                                  const std::vector<double>& times,
                                                  const std::vector<double>& sampleFlowVolts,
                                                  const std::vector<double>& o2Percents,
                                                  const std::vector<double>& co2Percents)
{
    const GX_CAL_GAS_RESULT& o2 = results.o2;
    const GX_CAL_GAS_RESULT& co2 = results.co2;
    std::string text =
        QVXFormat("LoFloV Response Times %.3f, %.3f, %.3f\n", sampleFlow2, sampleFlow50, sampleFlow90);
    // Taking the offset off again gives times from the start of the trace, comparable with the
    // sample flow line above; the phase delays further down keep it.
    text += QVXFormat("O2 Response Times %.3f, %.3f, %.3f\n", o2.time2 - o2.timeOffset,
                      o2.phaseDelay - o2.timeOffset, o2.time90 - o2.timeOffset);
    text += QVXFormat("CO2 Response Times %.3f, %.3f, %.3f\n", co2.time2 - co2.timeOffset,
                      co2.phaseDelay - co2.timeOffset, co2.time90 - co2.timeOffset);
    text += QVXFormat("O2 Phase Delay %.3f\n", o2.phaseDelay);
    text += QVXFormat("CO2 Phase Delay %.3f\n", co2.phaseDelay);

    QVXTextTable table;
    table.SetTitle("GXCalDebug");
    table.SetColumnCount(4);
    table.SetRowCount(int(times.size()));
    // The columns refer to the caller's vectors without copying; the row count comes from the
    // times, so the other series should be as long.
    const struct
    {
        const char* name;
        int kind;
        char format;
        const std::vector<double>& values;
    } columns[] = {{"Time", 0, 't', times},
                   {"LoFlowV", 1, 'f', sampleFlowVolts},
                   {"O2%", 5, 'f', o2Percents},
                   {"CO2%", 6, 'f', co2Percents}};
    for (int column = 0; column < 4; ++column)
    {
        table.SetColumn(column, columns[column].kind, 12, 5, columns[column].format);
        table.SetColumnName(column, columns[column].name);
        table.SetColumnValues(column, false, columns[column].values);
    }
    text += table.FormatHeader() + table.FormatRow(-1);
    for (int row = 0; row < int(times.size()); ++row)
        text += table.FormatRow(row);
    return text + table.GetEndLine();
}

void QVXGXCalComputations::WriteDebugDump(const std::string& text)
{
    const std::tm now = QVXGetWallClock().LocalNow();
    // The stamp is ten digits from month to second, so two dumps within the same second share a
    // name and the later replaces the earlier.
    char stamp[32] = {};
    std::strftime(stamp, sizeof(stamp), "%m%d%H%M%S", &now);
    const std::string path = QVXLogFilePath(QVXFormat("GXCal%s.txt", stamp));
    // A dump that cannot be written costs nothing of the calibration.
    if (path.empty())
        return;
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        return;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed first, even after a short write, and closing can itself report a failed
    // flush. The path is remembered only when the whole text went out.
    if (std::fclose(file) == 0 && written)
        m_lastDumpPath = path;
}
