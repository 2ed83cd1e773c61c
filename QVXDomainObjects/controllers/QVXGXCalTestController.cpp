/*
 * Runs the gas-analyzer procedures on a worker thread: sampling one gas, calibrating from two
 * gases, verifying a calibration and checking the CO2 bulb dimming. Run takes one command at a
 * time and RunCommand carries it out on the same thread, so a procedure holds up the loop until it
 * is done. The procedures that sample all go through AcquireGas, which sets up the gas path,
 * collects points and returns their average. Setups and results are shared with other threads
 * under m_mutex; a procedure copies its setup at the start, samples without the lock and stores
 * its results at the end. AcquireGas needs the m_calc that Run creates once the hardware is
 * configured.
 */
#include "QVXGXCalTestController.h"

#include "QVXFlowCorr.h"
#include "QVXHwSetupSettings.h"
#include "QVXVKTR.h"
#include "QVXVKTRBoss.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace
{
// Idle poll of the worker between procedures, in ms.
constexpr int IDLE_POLL_MS = 100;
// Averaging windows, in seconds.
constexpr double SAMPLE_WINDOW = 0.25;
constexpr double VERIFY_WINDOW = 1.0;
// As long as DIMMED_SECONDS, so the dimmed average spans its whole acquisition, while the other
// two verification averages take only the last second of theirs.
constexpr double DIMMED_WINDOW = 2.0;
// The verification's acquisitions, in seconds.
constexpr double PUMP_OFF_SECONDS = 15.0;
constexpr double PUMP_ON_SECONDS = 30.0;
constexpr double DIMMED_SECONDS = 2.0;
// Below this rate a quarter second or the median window holds no point.
constexpr int LOWEST_RATE = 5;

// The live values, in the order the screen takes them.
constexpr CHANNEL_ID LIVE_CHANNELS[] = {CHAN_O2V, CHAN_O2Pct, CHAN_CO2V, CHAN_CO2Pct, CHAN_BarommHg};
// The channels of every acquisition, in activation order.
constexpr CHANNEL_ID ACQUIRED_CHANNELS[] = {CHAN_O2V,       CHAN_WetO2Pct, CHAN_CO2V,
                                            CHAN_WetCO2Pct, CHAN_BarommHg, CHAN_LoFlowV};

// A value times 1000, truncated toward zero, as the live-value post carries
// it; what does not fit an integer is held at its end, and no number is 0.
intptr_t Milli(double value)
{
    // For example, 1.2345 becomes 1234 and -0.0019 becomes -1, while 3000000.0 would give 3.0e9
    // and is held at 2147483647.
    const double milli = value * 1000.0;
    if (std::isnan(milli))
        return 0;
    // A double holds both ends of the 32-bit range exactly, so the value after clamping can be
    // cast without overflow.
    constexpr double lowest = double(std::numeric_limits<int32_t>::min());
    constexpr double highest = double(std::numeric_limits<int32_t>::max());
    return intptr_t(static_cast<int32_t>(std::clamp(milli, lowest, highest)));
}

// The samples a duration takes at a rate; false when they cannot be counted
// (no number, negative, or more than any run could take).
bool CountSamples(int rate, double seconds, long long& count)
{
    // Below the largest long long, about 9.2e18, so the cast further down cannot overflow.
    constexpr double MOST_SAMPLES = 4.0e18;
    const double samples = double(rate) * seconds;
    // The finite test is needed for NaN, which would pass both comparisons.
    if (!std::isfinite(samples) || samples < 0.0 || samples >= MOST_SAMPLES)
        return false;
    // Part samples are dropped: 125 Hz for 0.25 s is 31.25 and counts as 31.
    count = static_cast<long long>(samples);
    return true;
}

// One calibration gas: its valve (none for room air), composition and state.
struct CalGas
{
    // AcquireGas skips all valve handling for a negative switch.
    int valve = -1;
    double o2Percent = 0.0;
    double co2Percent = 0.0;
    // Selects the dry-gas factor that Calibrate hands to the computation for this gas.
    bool dry = true;
};
} // namespace

QVXGXCalTestController::QVXGXCalTestController(QVXVKTRBoss* boss, QVXTestWindow* window)
    : QVXTestController(boss, nullptr, window)
{
    ::ResetCalResults(m_calResults);
}

QVXGXCalTestController::~QVXGXCalTestController()
{
    // The worker has to end here, while the members Run uses still exist; by the time a base
    // destructor runs they are gone.
    EndThread();
}

// A null pointer on either side stands for the stored setup: a source alone stores it, a
// destination alone reads it, and two nulls change nothing. Calibrate copies the stored setup when
// it starts, so a change made during a calibration counts from the next one.
void QVXGXCalTestController::CopyCalSetup(const GX_CAL_SETUP* source, GX_CAL_SETUP* destination)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    *(destination != nullptr ? destination : &m_calSetup) = *(source != nullptr ? source : &m_calSetup);
}

// Follows the same null convention as CopyCalSetup; the stored setup is the one CheckCO2Dimming
// uses.
void QVXGXCalTestController::CopyCheckSetup(const GX_CHECK_SETUP* source, GX_CHECK_SETUP* destination)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    *(destination != nullptr ? destination : &m_checkSetup) = *(source != nullptr ? source : &m_checkSetup);
}

// Follows the same null convention as CopyCalSetup. The copy includes the model pointers, not the
// models behind them, so those models must live as long as SampleGas may use them.
void QVXGXCalTestController::CopySampleSetup(const GX_CAL_SAMPLE_SETUP* source,
                                             GX_CAL_SAMPLE_SETUP* destination)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    *(destination != nullptr ? destination : &m_sampleSetup) = *(source != nullptr ? source : &m_sampleSetup);
}

// While a calibration is running this gives the reset results, because Calibrate clears them
// before it samples and stores the new ones only at its end.
void QVXGXCalTestController::GetCalResults(GX_CAL_RESULTS& results) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    results = m_calResults;
}

void QVXGXCalTestController::GetCheckValues(QVXGXCalValues& values) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    values = m_checkValues;
}

void QVXGXCalTestController::GetSampleValues(QVXGXCalValues& values) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    values = m_sampleValues;
}

void QVXGXCalTestController::GetCalCheckValues(GX_CAL_CHECK_RESULTS& results) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    results = m_checkResults;
}

void QVXGXCalTestController::ResetCalResults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ::ResetCalResults(m_calResults);
}

void QVXGXCalTestController::SetVerifyWarmUp(bool mainPower, bool pump)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_verifyMainPowerWarmUp = mainPower;
    m_verifyPumpWarmUp = pump;
}

void QVXGXCalTestController::SetCO2GainTolerance(double percent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_co2GainTolerance = percent;
}

// Keeps the pointer, not a copy: the object must stay alive until another pointer or null replaces
// it. VerifyCalibration copies what it points to at its start; null leaves the device's own set-up
// values in use.
void QVXGXCalTestController::SetLatestCalibration(const GX_LATEST_CALIBRATION* latest)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latestCalibration = latest;
}

void QVXGXCalTestController::SetDebugDump(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_debugDump = on;
}

std::string QVXGXCalTestController::GetLastDumpPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastDumpPath;
}

void QVXGXCalTestController::Run()
{
    if (!ConnectDevice(0) || !ConfigureHardware(true))
        return;
    // Created only now because its constructor reads the set-up values and environment from the
    // boss, which must be connected and configured first.
    m_calc = std::make_unique<QVXGXCalComputations>(*m_boss);
    m_boss->StopSampling();
    m_boss->DeactivateAllChannels();
    m_boss->ResetAllSwitches();

    // The thread state is tested as well as the command, because a stop may already have been
    // taken by the polling inside AcquireGas and would not come back from CheckStop here.
    while (GetThreadState() == THREAD_RUNNING)
    {
        const int command = CheckStop();
        if (command == COMMAND_STOP)
            break;
        if (command == COMMAND_NONE)
            PauseFor(IDLE_POLL_MS);
        else
            RunCommand(command);
    }
    StopHardware();
}

// Returns false for a command it does not know, without touching the hardware; Run ignores the
// result and goes on polling.
bool QVXGXCalTestController::RunCommand(int command)
{
    switch (command)
    {
    case COMMAND_SAMPLE_REFERENCE:
        SampleGas(IOSW_CPXRefGas, STATUS_SAMPLE_REFERENCE);
        return true;
    case COMMAND_SAMPLE_CALIBRATION:
        SampleGas(IOSW_CPXCalGas, STATUS_SAMPLE_CALIBRATION);
        return true;
    case COMMAND_SAMPLE_NO_VALVE:
        SampleGas(-1, STATUS_SAMPLE_NO_VALVE);
        return true;
    case COMMAND_SAMPLE_AIR:
        SampleGas(IOSW_CPXAir, STATUS_SAMPLE_AIR);
        return true;
    case COMMAND_CALIBRATE:
        Calibrate();
        return true;
    case COMMAND_DIMMING_AIR:
        CheckCO2Dimming(IOSW_CPXAir, STATUS_DIMMING_AIR);
        return true;
    case COMMAND_DIMMING_ELEVATED_CO2:
        CheckCO2Dimming(IOSW_CPXElevCO2, STATUS_DIMMING_ELEVATED_CO2);
        return true;
    case COMMAND_VERIFY:
        VerifyCalibration();
        return true;
    case COMMAND_RESET_SWITCHES:
        m_boss->ResetAllSwitches();
        return true;
    case COMMAND_DIMMING_REFERENCE:
        CheckCO2Dimming(IOSW_CPXRefGas, STATUS_DIMMING_REFERENCE);
        return true;
    default:
        return false;
    }
}

// Builds a sampling setup with unit gains and a placeholder model, for procedures that do not want
// the analyzer's present calibration applied to their points.
QVXGXCalTestController::GX_CAL_SAMPLE_SETUP
QVXGXCalTestController::PlainSampling(bool mainPowerWarmUp, bool pumpWarmUp, bool o2Zero, bool pumpOff,
                                      double o2Percent, double co2Percent) const
{
    GX_CAL_SAMPLE_SETUP sampling;
    sampling.mainPowerWarmUp = mainPowerWarmUp;
    sampling.pumpWarmUp = pumpWarmUp;
    sampling.o2ZeroSolenoid = o2Zero;
    sampling.pumpOff = pumpOff;
    sampling.o2Percent = o2Percent;
    sampling.co2Percent = co2Percent;
    // The gain must not be 0, since ReadPoint would then take gain and offset from the calibration
    // channels.
    sampling.o2Gain = sampling.co2Gain = 1.0;
    // A non-null model keeps AcquireGas from fetching the channel's own. The pointer refers to a
    // member, so the setup must not outlive this controller.
    sampling.o2Model = sampling.co2Model = &m_noModel;
    return sampling;
}

bool QVXGXCalTestController::ReadFlushTime(double& seconds)
{
    seconds = m_boss->GetDevSpecDouble(0, HWS_GXCalFlushTime);
    // An unset flush time would sample until someone noticed; so would one
    // shorter than a sample, which counts as none.
    long long count = 0;
    // The rate is raised to at least LOWEST_RATE for this check only. For example, 0.1 s at 100 Hz
    // is 10 samples and passes, while at 5 Hz it is 0.5, counts as 0 and fails.
    return seconds > 0.0 &&
           CountSamples(std::max(m_boss->GetMainDeviceSampleRate(), LOWEST_RATE), seconds, count) &&
           count >= 1;
}

// A negative device index sets the switch through the boss without naming a device.
void QVXGXCalTestController::SwitchValve(int deviceIndex, int valveSwitch, bool on)
{
    if (deviceIndex < 0)
        m_boss->SetSwitch(valveSwitch, on);
    else
        m_boss->SetSwitchOnDevice(deviceIndex, valveSwitch, on);
}

void QVXGXCalTestController::PostLiveValues(const QVXGXCalValues& values)
{
    // The order must match LIVE_CHANNELS, because the loop pairs the two arrays by index.
    const double live[] = {values.o2Volts, values.o2Percent, values.co2Volts, values.co2Percent,
                           values.cellPressure};
    for (size_t index = 0; index < std::size(LIVE_CHANNELS); ++index)
        PostValue(uintptr_t(LIVE_CHANNELS[index]), Milli(live[index]));
}

// Returns true only when a timed run reaches its length or an open-ended one is accepted. Once
// sampling has begun, values and points are filled even if the run is cut short, so a caller must
// go by the return value.
bool QVXGXCalTestController::AcquireGas(bool resetDimming, bool liveValues, bool valveOffAfterwards,
                                        int deviceIndex, int valveSwitch, double durationSeconds,
                                        double windowSeconds, const GX_CAL_SAMPLE_SETUP& setup,
                                        QVXGXCalValues& values, std::vector<GX_CAL_POINT>& points)
{
    // Cleared before the first exit, so a refused acquisition cannot pass on the values or points
    // of an earlier one.
    values = QVXGXCalValues();
    points.clear();
    // A stop already taken ends every acquisition still to come.
    if (GetThreadState() != THREAD_RUNNING || m_calc == nullptr)
        return false;
    QVXVKTRBoss& boss = *m_boss;
    // A finished acquisition leaves its channels active, so each new one begins by clearing them.
    boss.StopSampling();
    boss.DeactivateAllChannels();

    std::vector<IO_SWITCH_ID> warmUp;
    if (setup.mainPowerWarmUp && boss.HasSwitch(IOSW_MainDevPwr))
        warmUp.push_back(IOSW_MainDevPwr);
    if (boss.HasSwitch(IOSW_GXVacuum))
    {
        // The pump is set on every run, either way, but its warm-up is waited for only when it is
        // on and the setup asks for it.
        boss.SetSwitch(IOSW_GXVacuum, !setup.pumpOff);
        if (!setup.pumpOff && setup.pumpWarmUp)
            warmUp.push_back(IOSW_GXVacuum);
    }
    if (boss.HasSwitch(IOSW_O2ZeroSolenoid))
        boss.SetSwitch(IOSW_O2ZeroSolenoid, setup.o2ZeroSolenoid);
    std::vector<OUTPUT_CHANNEL_ID> outputs;
    if (boss.HasOutput(DAC_CO2BulbDimV))
    {
        if (resetDimming)
            boss.SetOutputVolts(DAC_CO2BulbDimV, 0.0);
        // Waited on even when the volts are not reset here: with resetDimming false the caller has
        // just set its own dimming volts, which must take effect before sampling.
        outputs.push_back(DAC_CO2BulbDimV);
    }
    // The valve is still untouched at this point, so a failed wait can return without switching
    // anything back.
    if (!WaitForSwitches(warmUp, {}, outputs))
        return false;

    if (setup.openEnded)
        durationSeconds = 0.0;
    if (valveSwitch >= 0)
    {
        const bool present =
            deviceIndex < 0 ? boss.HasSwitch(valveSwitch) : boss.DeviceHasSwitch(deviceIndex, valveSwitch);
        if (!present)
            return false;
        SwitchValve(deviceIndex, valveSwitch, true);
    }
    // Failing before the first sample leaves the gas path as a finished
    // acquisition would.
    auto refuse = [&]
    {
        if (valveSwitch >= 0 && valveOffAfterwards)
            SwitchValve(deviceIndex, valveSwitch, false);
        boss.DeactivateAllChannels();
        return false;
    };

    const int rate = boss.GetMainDeviceSampleRate();
    // A limit of 0 means open-ended, so a timed caller must ask for at least one whole sample, as
    // ReadFlushTime checks.
    long long limit = 0;
    if (rate < LOWEST_RATE || !CountSamples(rate, durationSeconds, limit))
        return refuse();
    boss.SetSampleFrequency(rate);
    // The lowest accepted rate, 5, gives 1 here and 1 for the filter window rate / 5. A rate below
    // 4 would make this 0, and the modulo in the loop would divide by zero.
    const int quarter = rate / 4;
    // Not every analyzer measures the cell pressure or has a CO2 analyzer.
    for (CHANNEL_ID channel : ACQUIRED_CHANNELS)
        if (boss.HasChannel(channel))
            boss.ActivateChannel(channel);

    // Filled after the channels are activated, since the wet-gas models can be read only while
    // their channels are active.
    QVXChanModel o2Model;
    QVXChanModel co2Model;
    if (setup.o2Model != nullptr)
        o2Model = *setup.o2Model;
    else if (boss.HasChannel(CHAN_WetO2Pct))
        boss.GetChannelModel(CHAN_WetO2Pct, o2Model);
    if (setup.co2Model != nullptr)
        co2Model = *setup.co2Model;
    else if (boss.HasChannel(CHAN_WetCO2Pct))
        boss.GetChannelModel(CHAN_WetCO2Pct, co2Model);
    // Taken from the expected O2 percent in the setup, not from the measured one, so it stays the
    // same for the whole run.
    const double carrierFactor = m_calc->GetCO2CBFactor(setup.o2Percent);
    const double dryFactor = m_calc->GetDryGasFactor(valveSwitch >= 0);
    if (!boss.StartSampling())
        return refuse();

    bool succeeded = false;
    long long count = 0;
    // When WaitForData returns false the loop ends with succeeded still false, whatever number of
    // points has arrived.
    while (WaitForData())
    {
        GX_CAL_POINT point;
        m_calc->ReadPoint(point, o2Model, setup.o2Gain, setup.o2Offset, co2Model, setup.co2Gain,
                          setup.co2Offset, carrierFactor, dryFactor);
        points.push_back(point);
        // Open-ended: only the newest second counts.
        if (limit == 0 && points.size() > size_t(rate))
            points.erase(points.begin());
        ++count;
        // Live values, commands and the end of the run are handled only every quarter second, so a
        // run can go slightly past its limit: at 50 Hz the quarter is 12 samples, and 15 s, or 750
        // samples, ends at 756.
        if (count % quarter != 0)
            continue;
        if (liveValues)
        {
            QVXGXCalValues live;
            // The newest quarter is there in full: at least that many samples have arrived, and
            // the open-ended trimming keeps a whole second.
            QVXGXCalComputations::AveragePoints(points, int(points.size()) - quarter, quarter, live);
            PostLiveValues(live);
        }
        const int command = CheckStop();
        if (command == COMMAND_ACCEPT)
        {
            // Accepting is the normal end of an open-ended run; it ends a timed run early, as a
            // failure.
            succeeded = limit == 0;
            break;
        }
        if (command == COMMAND_STOP)
            break;
        if (limit > 0 && count >= limit)
        {
            succeeded = true;
            break;
        }
    }
    // The channels stay active on purpose, so that Calibrate and VerifyCalibration can still read
    // the wet-gas models afterwards.
    boss.StopSampling();
    if (valveSwitch >= 0 && valveOffAfterwards)
        SwitchValve(deviceIndex, valveSwitch, false);

    // At 100 Hz a window of 0.25 s is 25 points; a run stopped early averages no more than it has.
    const int averaged = std::min(static_cast<int>(rate * windowSeconds), int(points.size()));
    std::vector<GX_CAL_POINT> filtered;
    // The window is a fifth of a second, 20 points at 100 Hz. The filtered copy is separate, so
    // the caller's points stay unfiltered.
    QVXGXCalComputations::FilterPoints(points, rate / 5, filtered);
    QVXGXCalComputations::AveragePoints(filtered, int(filtered.size()) - averaged, averaged, values);
    return succeeded;
}

void QVXGXCalTestController::SampleGas(int valveSwitch, int statusCode)
{
    ReportStatus(statusCode, PARAM_UNDER_WAY);
    GX_CAL_SAMPLE_SETUP setup;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        setup = m_sampleSetup;
    }
    double flushTime = 0.0;
    // An open-ended sample ignores the duration; a timed one needs it.
    bool succeeded = false;
    // ReadFlushTime comes first so that it runs in both cases; a value it rejects does no harm in
    // an open-ended run, where AcquireGas replaces the duration with 0.
    if (ReadFlushTime(flushTime) || setup.openEnded)
    {
        QVXGXCalValues values;
        std::vector<GX_CAL_POINT> points;
        succeeded =
            AcquireGas(true, true, true, 0, valveSwitch, flushTime, SAMPLE_WINDOW, setup, values, points);
        // Locked only after the acquisition, so readers are not blocked while it samples. The
        // values are stored even when it failed.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sampleValues = values;
    }
    ReportStatus(statusCode, succeeded ? PARAM_SUCCEEDED : PARAM_FAILED);
}

void QVXGXCalTestController::Calibrate()
{
    GX_CAL_SETUP setup;
    GX_CAL_RESULTS results;
    ::ResetCalResults(results);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        setup = m_calSetup;
        m_calResults = results;
    }
    ReportStatus(STATUS_CALIBRATION, PARAM_UNDER_WAY);
    double flushTime = 0.0;
    if (!ReadFlushTime(flushTime))
    {
        ReportStatus(STATUS_CALIBRATION, PARAM_FAILED);
        return;
    }
    CalGas reference;
    reference.valve = setup.referenceIsRoomAir ? -1 : IOSW_CPXRefGas;
    reference.o2Percent = setup.referenceO2Percent;
    reference.co2Percent = setup.referenceCO2Percent;
    reference.dry = !setup.referenceIsRoomAir;
    CalGas calibration;
    // Falls back to the calibration gas valve when the span gas is not wanted or the hardware has
    // no switch for it.
    calibration.valve =
        setup.useSpanGas && m_boss->HasSwitch(IOSW_CPXSpanGas) ? IOSW_CPXSpanGas : IOSW_CPXCalGas;
    calibration.o2Percent = setup.calibrationO2Percent;
    calibration.co2Percent = setup.calibrationCO2Percent;
    calibration.dry = true;

    // The gas with the higher O2 goes first.
    results.referenceFirst = reference.o2Percent >= calibration.o2Percent;
    // With 21 percent O2 in the reference and 12 in the calibration gas, the reference goes first;
    // it does so on equal percents too.
    const CalGas& first = results.referenceFirst ? reference : calibration;
    const CalGas& second = results.referenceFirst ? calibration : reference;
    results.flushTime = flushTime;

    GX_CAL_SAMPLE_SETUP sampling = PlainSampling(setup.mainPowerWarmUp, setup.pumpWarmUp, false,
                                                 setup.pumpOff, first.o2Percent, first.co2Percent);

    QVXGXCalComputations::Gas firstGas;
    QVXGXCalComputations::Gas secondGas;
    std::vector<GX_CAL_POINT> points;
    bool succeeded = false;
    // With room air as reference there is no pre-flush. Otherwise both gases have a valve, so
    // second.valve is not -1 in the lookups below.
    if (!setup.referenceIsRoomAir)
    {
        // A valve long closed holds stale gas in its line: flush it first.
        const int valveDevice =
            setup.deviceIndex >= 0 ? setup.deviceIndex : m_boss->FindDeviceForSwitch(second.valve);
        int secondsOff = 0;
        int maximumOff = 0;
        m_boss->IsSwitchDueOnDevice(valveDevice, second.valve, secondsOff, maximumOff);
        // The result is not needed: the later acquisition of the second gas overwrites these
        // values, and after a stop the next AcquireGas returns false by itself.
        if (secondsOff > PRE_FLUSH_AFTER_SECONDS)
            AcquireGas(true, false, false, setup.deviceIndex, second.valve, flushTime, SAMPLE_WINDOW,
                       sampling, secondGas.values, points);
    }
    if (AcquireGas(true, false, false, setup.deviceIndex, first.valve, flushTime, SAMPLE_WINDOW, sampling,
                   firstGas.values, points))
    {
        results.firstGasPressure = firstGas.values.cellPressure;
        sampling.o2Percent = second.o2Percent;
        sampling.co2Percent = second.co2Percent;
        // The warm-ups were waited for with the first gas; waiting again would delay the change to
        // the second.
        sampling.mainPowerWarmUp = sampling.pumpWarmUp = false;
        // These points go into the results because they hold the step from the first gas to the
        // second, from which ComputeCalResults finds the response times.
        succeeded = AcquireGas(true, false, true, setup.deviceIndex, second.valve, flushTime, SAMPLE_WINDOW,
                               sampling, secondGas.values, results.points);
    }
    if (succeeded)
    {
        // The wet-gas models are there to read while the channels are active.
        m_calc->ReadHardware();
        firstGas.o2Percent = first.o2Percent;
        firstGas.co2Percent = first.co2Percent;
        firstGas.dryFactor = m_calc->GetDryGasFactor(first.dry);
        secondGas.o2Percent = second.o2Percent;
        secondGas.co2Percent = second.co2Percent;
        secondGas.dryFactor = m_calc->GetDryGasFactor(second.dry);
        bool debugDump = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            debugDump = m_debugDump;
        }
        m_calc->SetDebugDump(debugDump);
        m_calc->ComputeCalResults(firstGas, secondGas, results);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stored after a failure as well; the gains and offsets are then still the reset ones, so
        // the status tells whether the results count.
        m_calResults = std::move(results);
        if (succeeded)
            m_lastDumpPath = m_calc->GetLastDumpPath();
    }
    ReportStatus(STATUS_CALIBRATION, succeeded ? PARAM_SUCCEEDED : PARAM_FAILED);
}

void QVXGXCalTestController::VerifyCalibration()
{
    GX_CAL_CHECK_RESULTS results;
    bool mainPowerWarmUp = false;
    bool pumpWarmUp = false;
    double co2GainTolerance = 0.0;
    std::optional<GX_LATEST_CALIBRATION> latest;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_checkResults = results;
        mainPowerWarmUp = m_verifyMainPowerWarmUp;
        pumpWarmUp = m_verifyPumpWarmUp;
        co2GainTolerance = m_co2GainTolerance;
        if (m_latestCalibration != nullptr)
            latest = *m_latestCalibration;
    }
    ReportStatus(STATUS_VERIFICATION, PARAM_UNDER_WAY);

    double temperature = 0.0;
    double pressure = 0.0;
    double humidity = 0.0;
    m_boss->GetEnvironment(temperature, pressure, humidity);
    QVXFlowCorr roomAir;
    roomAir.SetStandardGasMix(false);
    roomAir.SetTemperature(temperature);
    roomAir.SetPressure(pressure);
    // Zero humidity makes the expected O2 and CO2 percents those of dry air.
    roomAir.SetHumidity(0.0);

    m_calc->ReadHardware();
    // Checked before sampling, so that an unusable set-up fails at once and not after the 47 s of
    // the three acquisitions.
    if (m_calc->setup.co2HiCalV == 0.0)
    {
        ReportStatus(STATUS_VERIFICATION, PARAM_FAILED);
        return;
    }

    GX_CAL_SAMPLE_SETUP sampling = PlainSampling(mainPowerWarmUp, pumpWarmUp, false, true,
                                                 roomAir.GetGasFraction(QVXFlowCorr::GAS_O2) * 100.0,
                                                 roomAir.GetGasFraction(QVXFlowCorr::GAS_CO2) * 100.0);

    QVXGXCalValues pumpOff;
    QVXGXCalValues pumpOn;
    QVXGXCalValues dimmed;
    std::vector<GX_CAL_POINT> points;
    bool succeeded =
        AcquireGas(true, false, false, -1, -1, PUMP_OFF_SECONDS, VERIFY_WINDOW, sampling, pumpOff, points);
    sampling.pumpOff = false;
    succeeded = succeeded && AcquireGas(true, false, false, -1, -1, PUMP_ON_SECONDS, VERIFY_WINDOW, sampling,
                                        pumpOn, points);
    if (succeeded)
    {
        // Set before the call, which passes resetDimming as false so that AcquireGas leaves these
        // volts alone and waits for the output.
        m_boss->SetOutputVolts(DAC_CO2BulbDimV, m_calc->setup.co2HiRefDimV);
        succeeded =
            AcquireGas(false, false, false, -1, -1, DIMMED_SECONDS, DIMMED_WINDOW, sampling, dimmed, points);
        // Runs whether or not the acquisition succeeded, so the bulb does not stay dimmed.
        m_boss->SetOutputVolts(DAC_CO2BulbDimV, 0.0);
    }
    if (!succeeded)
    {
        ReportStatus(STATUS_VERIFICATION, PARAM_FAILED);
        return;
    }

    // Must come before the replacements below, because it reads every set-up value from the boss
    // again and would undo them.
    m_calc->ReadHardware();
    QVXGXCalSetupValues& values = m_calc->setup;
    if (latest && latest->calibrationTime.GetStatus() == QVXOleDateTime::Status::Valid)
    {
        const QVXOleDateTime setupDate = m_boss->GetDevSpecDateTime(0, HWS_CO2SetupDate);
        // The latest calibration wins when it is later than the device's set-up date or when that
        // date is not valid; on equal times the device's values stay.
        if (setupDate.GetStatus() != QVXOleDateTime::Status::Valid || latest->calibrationTime > setupDate)
        {
            // These five values change only in m_calc, not on the device, and last until the next
            // ReadHardware. The other set-up values remain the device's.
            values.co2SetupBarommHg = latest->setupPressure;
            values.o2HiOffset = latest->o2Offset;
            values.o2HiPhaseDelay = latest->o2PhaseDelay;
            values.co2HiGain = latest->co2Gain;
            values.co2HiPhaseDelay = latest->co2PhaseDelay;
        }
    }
    m_calc->ComputeCheckResults(pumpOff, pumpOn, dimmed, co2GainTolerance, results);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_checkResults = results;
    }
    // Success means that the verification ran to its end; whether the analyzer met the limits is
    // told by the flags in the results.
    ReportStatus(STATUS_VERIFICATION, PARAM_SUCCEEDED);
}

void QVXGXCalTestController::CheckCO2Dimming(int valveSwitch, int statusCode)
{
    GX_CHECK_SETUP setup;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared before the flush time is read, so a check that cannot start leaves zeros and not
        // the values of the previous one.
        m_checkValues = QVXGXCalValues();
        setup = m_checkSetup;
    }
    ReportStatus(statusCode, PARAM_BEGINS);
    const GX_CAL_SAMPLE_SETUP sampling =
        PlainSampling(setup.mainPowerWarmUp, setup.pumpWarmUp, setup.o2ZeroSolenoid, setup.pumpOff,
                      setup.o2Percent, setup.co2Percent);

    double flushTime = 0.0;
    bool succeeded = false;
    if (ReadFlushTime(flushTime))
    {
        // Set ahead of AcquireGas, which is told not to reset the dimming and waits for the output
        // before it samples.
        m_boss->SetOutputVolts(DAC_CO2BulbDimV, setup.dimmingVolts);
        ReportStatus(statusCode, PARAM_UNDER_WAY);
        QVXGXCalValues values;
        std::vector<GX_CAL_POINT> points;
        succeeded = AcquireGas(false, true, true, -1, valveSwitch, flushTime, SAMPLE_WINDOW, sampling, values,
                               points);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_checkValues = values;
    }
    // Outside the condition, so the dimming is taken back after a failed or stopped check too.
    m_boss->SetOutputVolts(DAC_CO2BulbDimV, 0.0);
    ReportStatus(statusCode, succeeded ? PARAM_SUCCEEDED : PARAM_FAILED);
}
