// The analyzer's own measuring runs: the flow zero and the environment
// reading, each a few seconds of sampling outside a test.
#include "QVXKTRVKTR.h"

#include "QVXArrayHelpers.h"
#include "QVXClock.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace
{
// Time limit for one wait for data, so a stalled device fails the run instead of holding it.
constexpr int WAIT_MS = 1000;

struct RangeStats
{
    double mean = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    double Spread() const { return maximum - minimum; }
};

// An empty series gives zeros, which lie within the zero limits. The zero methods therefore refuse
// a sample rate of 0 before they read.
RangeStats Stats(const std::vector<double>& values)
{
    RangeStats stats;
    if (values.empty())
        return stats;
    stats.mean = ArrayMean(values);
    stats.minimum = ArrayMin(values);
    stats.maximum = ArrayMax(values);
    return stats;
}

// The predicate stays false and nobody can notify the local condition, so the wait lasts its full
// time even after a spurious wake-up. It goes through QVXGetSteadyClock, so that clock decides how
// long the time is.
void PauseOnSteadyClock(int milliseconds)
{
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock<std::mutex> lock(mutex);
    QVXGetSteadyClock().WaitFor(never, lock, std::chrono::milliseconds(milliseconds), [] { return false; });
}

// Limits of a good zero: mean and spread of each range, volts.
constexpr double LOW_MEAN_LIMIT = 0.3;
constexpr double HIGH_MEAN_LIMIT = 1.0;
constexpr double LOW_SPREAD_LIMIT = 0.025;
constexpr double HIGH_SPREAD_LIMIT = 0.05;

// The limits are exclusive: a low mean of 0.3 fails, while -0.2 with a spread of 0.01 is good. NaN
// fails too, because its comparisons are false.
bool WithinZeroLimits(double lowMean, double lowSpread, double highMean, double highSpread)
{
    return std::fabs(lowMean) < LOW_MEAN_LIMIT && std::fabs(highMean) < HIGH_MEAN_LIMIT &&
           lowSpread < LOW_SPREAD_LIMIT && highSpread < HIGH_SPREAD_LIMIT;
}
} // namespace

// A missing channel reads as 0.0, which looks like a real zero, so callers activate the channel
// first.
double QVXKTRVKTR::Value(int channelId) const
{
    QVXChannel* channel = GetChannel(channelId);
    return channel != nullptr ? channel->GetValue() : 0.0;
}

// Waits for one frame and brings the channels up to date. On failure sampling is already stopped.
// On success the caller must read its values and then call DataAcknowledged.
bool QVXKTRVKTR::WaitAndUpdate()
{
    if (WaitForDataReady(WAIT_MS, 0) < 1 || !UpdateChannels())
    {
        StopSampling();
        return false;
    }
    return true;
}

// Needs sampling to be running and leaves it running on success. The series come in the order of
// the ids, one value per frame; after a failure they may be partly filled.
bool QVXKTRVKTR::ReadSeries(int frames, const std::vector<int>& channelIds,
                            std::vector<std::vector<double>>& series)
{
    series.assign(channelIds.size(), {});
    for (int frame = 0; frame < frames; ++frame)
    {
        if (!WaitAndUpdate())
            return false;
        for (size_t k = 0; k < channelIds.size(); ++k)
            series[k].push_back(Value(channelIds[k]));
        // Only after the values are copied, since the frame is given back here.
        DataAcknowledged();
    }
    return true;
}

bool QVXKTRVKTR::AverageFrames(int frames, std::initializer_list<int> channelIds, std::vector<double>& means)
{
    std::vector<std::vector<double>> series;
    // At least one frame is read: a caller passing rate / 10 would otherwise ask for none at rates
    // below 10.
    if (!ReadSeries(std::max(frames, 1), channelIds, series))
        return false;
    means.clear();
    for (const auto& values : series)
        means.push_back(ArrayMean(values));
    return true;
}

// Replaces the offset and sets the gain to 1.0 but keeps the stored delay. The live channel gets
// the offset too, so the zero counts without wiring it again.
void QVXKTRVKTR::StoreZero(int channelId, double offset)
{
    double stored = 0.0, delay = 0.0;
    std::vector<double> gains;
    GetChannelCal(channelId, stored, gains, delay);
    SetChannelCal(channelId, offset, {1.0}, delay);
    if (QVXChannel* channel = GetChannel(channelId))
        channel->SetOffset(offset);
}

// Common way out of a failed zero; the result is false so that callers can return it directly. The
// flag tells whether the solenoids are still switched on at that point.
bool QVXKTRVKTR::ZeroFailed(bool solenoidsOn)
{
    StopSampling();
    // A failed zero must not leave the flow path closed.
    if (solenoidsOn)
        SetSwitch(IOSW_NoFlowSolenoids, false);
    return false;
}

// Saves the time and the sample frequency, measures with all other channels off, and restores both
// whether or not the zero succeeded. Units with two flow ranges zero by switch if they have one
// and by output volts otherwise; the rest use the single input.
bool QVXKTRVKTR::ZeroFlow()
{
    if (!RequireIOMan())
        return false;
    const int frequency = GetSampleFrequency();
    const double elapsed = Value(CHAN_Time);
    DeactivateChannels();
    bool zeroed = false;
    if (HasInputChannel(CHAN_LoFlowV) && HasInputChannel(CHAN_HiFlowV))
        zeroed = HasSwitch(IOSW_FlowBoardZero) ? ZeroFlowByBoard() : ZeroFlowByDAC();
    else
        zeroed = ZeroFlowSingle();
    for (int id : {CHAN_Volume, CHAN_DelVolume, CHAN_DelDDCVolume, CHAN_Time})
        if (QVXChannel* channel = GetOwnChannel(id))
            channel->Reset();
    // The reset has set the clock back, so the time before the zero is added again: after 12.5
    // seconds it goes on from 12.5.
    GetOwnChannel(CHAN_Time)->SetPostOffset(elapsed);
    RestoreActiveChannels();
    SetSampleFrequency(frequency);
    return zeroed;
}

// Shifts the offset outputs until both ranges read near zero with the flow path closed, then
// measures what is left and stores it as the zero.
bool QVXKTRVKTR::ZeroFlowByDAC()
{
    if (!HasInputChannel(CHAN_LoFlowV) || !HasInputChannel(CHAN_HiFlowV) ||
        !ActivateAll({CHAN_LoFlowV, CHAN_HiFlowV}))
        return false;
    // The search must see the input volts themselves, without an offset from an earlier
    // calibration.
    GetChannel(CHAN_LoFlowV)->SetOffset(0.0);
    GetChannel(CHAN_HiFlowV)->SetOffset(0.0);
    const int rate = GetDeviceSampleRate();
    SetSampleFrequency(rate);
    if (rate <= 0)
        return false;
    SetSwitch(IOSW_NoFlowSolenoids, true);

    struct Range
    {
        int output;
        double minimum = 0.0;
        double maximum = 0.0;
        double volts = 0.0;
        double slope = 0.0;
        bool exists = false;
        bool nulled = false;
        double previousMean = 0.0;
        double lastStep = 0.0;
    };
    const double sign = GetHwType() == 55 ? -1.0 : 1.0;
    Range ranges[2] = {{DAC_LoFlowOffsetV}, {DAC_HiFlowOffsetV}};
    // Starting values for the input volts lost per volt of output; the rounds below replace them
    // with measured ones.
    ranges[0].slope = 3.32 * sign;
    ranges[1].slope = 5.0 * sign;
    for (Range& range : ranges)
    {
        int bits = 0;
        GetOutputSpec(range.output, range.minimum, range.maximum, bits);
        range.volts = GetOutputVolts(range.output);
        range.exists = HasOutput(range.output);
        // A range without an output cannot be adjusted and counts as done, or it would keep the
        // search going to its last round.
        range.nulled = !range.exists;
    }
    // The low range's present volts count as out of range at its minimum,
    // the high range's only below it.
    double middle0 = (ranges[0].minimum + ranges[0].maximum) / 2.0;
    if (ranges[0].volts >= ranges[0].maximum || ranges[0].volts <= ranges[0].minimum)
        ranges[0].volts = middle0;
    if (ranges[1].volts >= ranges[1].maximum || ranges[1].volts < ranges[1].minimum)
        ranges[1].volts = (ranges[1].minimum + ranges[1].maximum) / 2.0;
    auto writeOutputs = [&]
    {
        SetOutputIfPresent(DAC_HiFlowOffsetV, ranges[1].volts);
        SetOutputIfPresent(DAC_LoFlowOffsetV, ranges[0].volts);
    };
    writeOutputs();
    if (!StartSamplingHere() || !SkipFrames(rate, WAIT_MS))
        return ZeroFailed(true);

    // Running out of rounds is not a failure by itself; the limits after the final reading decide.
    for (int round = 0; round < 25 && !(ranges[0].nulled && ranges[1].nulled); ++round)
    {
        std::vector<double> means;
        if (!AverageFrames(rate / 10, {CHAN_LoFlowV, CHAN_HiFlowV}, means))
            return ZeroFailed(true);
        bool stepped = false;
        for (size_t k = 0; k < 2; ++k)
        {
            Range& range = ranges[k];
            if (!range.exists)
                continue;
            double mean = means[k];
            // The slope follows from the last step. At slope 5 a mean of 1.0 gives a step of 0.2;
            // if the next mean is 0.2, the slope becomes 0.8 / 0.2 = 4 and the next step 0.05.
            // Readings of 8 volts or more either way are not used, and an unchanged mean would
            // give a slope of 0.
            if (mean != range.previousMean && range.lastStep != 0.0 && std::fabs(range.previousMean) < 8.0 &&
                std::fabs(mean) < 8.0)
                range.slope = (range.previousMean - mean) / range.lastStep;
            range.previousMean = mean;
            range.nulled = std::fabs(mean) <= 0.025;
            if (range.nulled || range.slope == 0.0)
                continue;
            double step = mean / range.slope;
            // std::clamp is undefined if the upper bound lies below the lower one, so the maximum
            // is raised to the minimum.
            range.volts =
                std::clamp(range.volts + step, range.minimum, std::max(range.minimum, range.maximum));
            range.lastStep = step;
            stepped = true;
        }
        if (!stepped)
            continue;
        // The outputs are changed while sampling is stopped, and the next average waits until both
        // have settled.
        StopSampling();
        writeOutputs();
        if (!StartSamplingHere())
            return ZeroFailed(true);
        // A stuck output ends the zero instead of holding it forever.
        for (int frame = 0;; ++frame)
        {
            double since = 0.0, settle = 0.0;
            if (IsOutputSettled(DAC_LoFlowOffsetV, since, settle) &&
                IsOutputSettled(DAC_HiFlowOffsetV, since, settle))
                break;
            if (frame >= rate * SETTLE_LIMIT_SECONDS || !WaitAndUpdate())
                return ZeroFailed(true);
            DataAcknowledged();
        }
    }

    std::vector<std::vector<double>> series;
    if (!ReadSeries(2 * rate, {CHAN_LoFlowV, CHAN_HiFlowV}, series))
        return ZeroFailed(true);
    // The flow path is opened before the result is judged, so a rejected zero does not leave it
    // closed either.
    StopSampling();
    SetSwitch(IOSW_NoFlowSolenoids, false);
    if (!StartSamplingHere() || !SkipFrames(rate, WAIT_MS))
        return ZeroFailed(false);
    StopSampling();
    RangeStats low = Stats(series[0]);
    RangeStats high = Stats(series[1]);
    const int type = int(GetHwType());
    if (type >= 26 && type <= 28)
        low.mean += 0.0025;
    // Returns before anything is stored, so the earlier zeros remain after a bad reading.
    if (!WithinZeroLimits(low.mean, low.Spread(), high.mean, high.Spread()))
        return false;
    StoreZero(CHAN_LoFlowZeroV, low.mean);
    StoreZero(CHAN_HiFlowZeroV, high.mean);
    return true;
}

// Lets the board zero itself first, then measures the remaining offset with the flow path still
// closed. Pressure inputs join in if the unit can shut off their pressure.
bool QVXKTRVKTR::ZeroFlowByBoard()
{
    // Pressure channel and its zero channel.
    std::vector<std::pair<int, int>> pressures;
    if (HasSwitch(IOSW_NoPressure))
        for (auto [input, zero] :
             {std::pair{CHAN_BoxPrV, CHAN_BoxPrZeroV}, std::pair{CHAN_MouthPrV, CHAN_MouthPrZeroV},
              std::pair{CHAN_MIPMEPV, CHAN_MIPMEPZeroV}})
            if (HasInputChannel(input))
                pressures.emplace_back(input, zero);
    SetSwitch(IOSW_NoFlowSolenoids, true);
    SetSwitchIfPresent(IOSW_NoPressure, true);
    // The order counts: low range at 0, high range at 1, pressures from 2 on. Limits and storing
    // below use these positions.
    std::vector<int> ids = {CHAN_LoFlowV, CHAN_HiFlowV};
    for (auto [input, zero] : pressures)
        ids.push_back(input);
    for (int id : ids)
        if (!HasInputChannel(id) || !ActivateChannel(id))
            return ZeroFailed(true);
    const int rate = GetDeviceSampleRate();
    SetSampleFrequency(rate);
    if (rate <= 0)
        return ZeroFailed(true);
    if (!StartSamplingHere() || !SkipFrames(rate / 4, WAIT_MS))
        return ZeroFailed(true);
    StopSampling();
    SetSwitch(IOSW_FlowBoardZero, true);
    SetSwitchIfPresent(IOSW_PressBoardZero, true);
    if (!StartSamplingHere())
        return ZeroFailed(true);

    // One loop serves two phases: reading until the board has zeroed, then one more reading with
    // its switch off, which supplies the stored values.
    bool boardPhase = true;
    for (int rounds = 1;; ++rounds)
    {
        std::vector<std::vector<double>> series;
        if (!ReadSeries(rate, ids, series))
            return ZeroFailed(true);
        RangeStats low = Stats(series[0]);
        RangeStats high = Stats(series[1]);
        std::vector<double> medians;
        for (const auto& values : series)
            medians.push_back(ArrayMedian(values));
        if (boardPhase)
        {
            // Each round reads one second. After 30 rounds it goes on regardless and leaves the
            // verdict to the limits below.
            if ((medians[0] >= 0.01 || medians[1] >= 0.01) && rounds < 30)
                continue;
            StopSampling();
            SetSwitch(IOSW_FlowBoardZero, false);
            SetSwitchIfPresent(IOSW_PressBoardZero, false);
            if (!StartSamplingHere() || !SkipFrames(rate / 4, WAIT_MS))
                return ZeroFailed(true);
            boardPhase = false;
            continue;
        }
        StopSampling();
        SetSwitch(IOSW_NoFlowSolenoids, false);
        SetSwitchIfPresent(IOSW_NoPressure, false);
        if (!StartSamplingHere() || !SkipFrames(rate / 4, WAIT_MS))
            return ZeroFailed(false);
        StopSampling();
        // Medians stand in for the means, so single outliers do not move the zero; the spread
        // still sees them.
        if (!WithinZeroLimits(medians[0], low.Spread(), medians[1], high.Spread()))
            return false;
        StoreZero(CHAN_LoFlowZeroV, medians[0]);
        StoreZero(CHAN_HiFlowZeroV, medians[1]);
        for (size_t k = 0; k < pressures.size(); ++k)
            StoreZero(pressures[k].second, medians[k + 2]);
        return true;
    }
}

// Zero for units with one flow input. It does not touch the solenoids, hence ZeroFailed(false).
bool QVXKTRVKTR::ZeroFlowSingle()
{
    if (!HasInputChannel(CHAN_FlowV) || !ActivateChannel(CHAN_FlowV))
        return false;
    GetChannel(CHAN_FlowV)->SetOffset(0.0);
    const int rate = GetDeviceSampleRate();
    SetSampleFrequency(rate);
    if (rate <= 0)
        return false;
    int frames = 3 * rate;
    // A pause set in m_pause replaces the real waiting. The const reference keeps the chosen
    // temporary alive to the end of the method.
    const Pause& pause = m_pause ? m_pause : Pause(PauseOnSteadyClock);
    if (HasSwitch(IOSW_FlowBoardZero))
    {
        // The switch is only pulsed: 200 ms on, then two seconds to settle before two seconds are
        // read instead of three.
        SetSwitch(IOSW_FlowBoardZero, true);
        pause(200);
        SetSwitch(IOSW_FlowBoardZero, false);
        pause(2000);
        frames = 2 * rate;
    }
    std::vector<std::vector<double>> series;
    if (!StartSamplingHere() || !ReadSeries(frames, {CHAN_FlowV}, series))
        return ZeroFailed(false);
    StopSampling();
    RangeStats flow = Stats(series[0]);
    // This input has limits of its own: a mean of 0.05 with readings from -0.02 to 0.09 has a
    // spread of 0.11 and just passes.
    if (std::fabs(flow.mean) >= 0.06 || flow.Spread() >= 0.12)
        return false;
    StoreZero(CHAN_FlowV, flow.mean);
    return true;
}

// Starts from the stored surroundings and overwrites only what is measured, so the outputs are
// usable even after a failure.
bool QVXKTRVKTR::ReadEnvironment(double& temperature, double& pressure, double& humidity)
{
    GetEnvironment(temperature, pressure, humidity);
    if (!RequireIOMan())
        return false;
    const int type = int(GetHwType());
    const bool readPressure = !((type == 32 || type == 49 || type == 65) && GetSwitchState(IOSW_GXVacuum));
    const int frequency = GetSampleFrequency();
    DeactivateChannels();
    const int rate = GetDeviceSampleRate();
    SetSampleFrequency(rate);
    auto restore = [&]
    {
        RestoreActiveChannels();
        SetSampleFrequency(frequency);
    };
    if (rate <= 0)
    {
        restore();
        return true;
    }
    // Only the sensors the unit has are read; the others keep the stored value.
    std::vector<int> ids;
    for (auto [volts, value] : {std::pair{CHAN_TempV, CHAN_TempDegC}, std::pair{CHAN_BaroPrV, CHAN_BarommHg},
                                std::pair{CHAN_HumidityV, CHAN_Humidity}})
    {
        bool present = HasInputChannel(volts) && HasInputChannel(value) && ActivateChannel(volts) &&
                       ActivateChannel(value);
        // A 0 marks a value that is not read. It keeps its place because the position also selects
        // the series and the output.
        ids.push_back(present && (value != CHAN_BarommHg || readPressure) ? value : 0);
    }
    const auto now = QVXGetWallClock().Now();
    bool measureBias = false;
    if (readPressure && HasSwitch(IOSW_GXLoSmpFlow) && HasInputChannel(CHAN_CO2V))
    {
        if (!m_lastCO2BiasTime)
            measureBias = true;
        else
        {
            auto minutes = std::chrono::duration_cast<std::chrono::minutes>(now - *m_lastCO2BiasTime).count();
            measureBias = minutes % 60 >= 10;
        }
    }
    bool lowFlowState = false;
    const double storedBias = GetDevSpecDouble(HWS_CO2LoVBias);
    if (measureBias)
    {
        measureBias = ActivateChannel(CHAN_CO2V);
        lowFlowState = GetSwitchState(IOSW_GXLoSmpFlow);
        // The start of sampling applies this entry to CHAN_CO2V, so the old bias would otherwise
        // be part of the new measurement.
        if (measureBias)
            SetDevSpecDouble(HWS_CO2LoVBias, 0.0);
    }
    const int frames = 3 * rate;
    std::vector<std::vector<double>> series(3);
    std::vector<double> co2;
    auto fail = [&]
    {
        StopSampling();
        if (measureBias)
        {
            SetSwitch(IOSW_GXLoSmpFlow, lowFlowState);
            SetDevSpecDouble(HWS_CO2LoVBias, storedBias);
        }
        // Puts the stored surroundings back in the outputs, so a broken run does not return
        // half-measured values.
        GetEnvironment(temperature, pressure, humidity);
        restore();
        return false;
    };
    if (!StartSamplingHere())
        return fail();
    for (int frame = 0; frame < frames; ++frame)
    {
        if (!WaitAndUpdate())
            return fail();
        for (size_t k = 0; k < 3; ++k)
            if (ids[k] != 0)
                series[k].push_back(Value(ids[k]));
        if (measureBias)
            co2.push_back(Value(CHAN_CO2V));
        DataAcknowledged();
        // At 100 frames a second 300 are read and the sample flow switches after frame 75. The
        // medians below use frames 0 to 74 and 225 to 299, which leaves the CO2 signal the time
        // between to settle.
        if (measureBias && frame == frames / 4)
        {
            StopSampling();
            SetSwitchIfPresent(IOSW_GXLoSmpFlow, !lowFlowState);
            if (!StartSamplingHere())
                return fail();
        }
    }
    StopSampling();
    if (measureBias)
    {
        SetSwitch(IOSW_GXLoSmpFlow, lowFlowState);
        const int quarter = frames / 4;
        SetDevSpecDouble(HWS_CO2LoVBias,
                         WindowMedian(co2, 0, quarter) - WindowMedian(co2, frames - quarter, quarter));
        m_lastCO2BiasTime = now;
    }
    double* outputs[3] = {&temperature, &pressure, &humidity};
    for (size_t k = 0; k < 3; ++k)
    {
        if (ids[k] == 0)
            continue;
        std::vector<double> filtered;
        // The median filter removes spikes before averaging. Of 300 frames the mean uses 280,
        // leaving out 10 at each end.
        MovingMedianFilter(series[k], 20, filtered);
        *outputs[k] = WindowMean(filtered, 10, frames - 20);
    }
    if (ids[2] != 0)
    {
        // Corrects a measured humidity for temperature, so it must follow the loop that sets the
        // temperature. At 30 degrees the divisor is 0.9898 and 50 becomes 50.5. A stored humidity
        // is left as it is.
        double divisor = 1.0546 - 0.00216 * temperature;
        if (divisor != 0.0)
            humidity /= divisor;
        humidity = std::clamp(humidity, 0.0, 100.0);
    }
    restore();
    return true;
}
