/*
 * Measures temperature, barometric pressure and humidity on the controller's thread and derives
 * the calibration that makes them match the room values entered. SetTargets comes first; the
 * measure command then takes Run into MeasureEnvironment, which averages the channels' volts into
 * readings, posts their sliding mean as live values and computes the calibration from the last
 * mean. Temperature and pressure are corrected by an offset, humidity by a gain. Success is
 * reported after the calibration is written, so GetCalibration should be read once that status
 * arrives.
 */
#include "QVXEnvTestController.h"

#include "QVXGlobalHelpers.h"
#include "QVXProvisorCommandLoop.h"
#include "QVXTestWindow.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRDefs.h"

#include <algorithm>
#include <array>
#include <deque>

namespace
{
constexpr double TEMP_GAIN_DEG_PER_VOLT = 100.0;
constexpr double BARO_GAIN_MMHG_PER_VOLT = 100.0;
// The reciprocal of 0.031 V per percent, about 32.26 percent per volt.
constexpr double RH_GAIN_PCT_PER_VOLT = 1.0 / 0.031;
constexpr double RH_OFFSET_AFTER_CONSTRUCTION = 0.8;
// Readings are averaged and posted five times a second.
constexpr int READINGS_PER_SECOND = 5;
// Message arguments are integers, so live values travel in thousandths: 23.5 degrees is posted as
// 23500.
constexpr double LIVE_VALUE_SCALE = 1000.0;
// The analyzer's input filters answer their first samples after a start
// with a start-up mean up to 0.35 % high; the readings of the first
// second are neither shown nor used.
constexpr int SETTLING_READINGS = READINGS_PER_SECOND;
// What is shown, and what the set-up is computed from when the technician
// goes on: the mean of the last second of settled readings.
constexpr size_t WINDOW_READINGS = READINGS_PER_SECOND;

using SettledWindow = std::deque<std::array<double, 3>>;

// Averages each sensor over the readings held. The window must not be empty, as its size is the
// divisor; the caller adds a reading just before the call.
std::array<double, 3> WindowMean(const SettledWindow& window)
{
    std::array<double, 3> mean{};
    for (const std::array<double, 3>& reading : window)
        for (size_t sensor = 0; sensor < mean.size(); ++sensor)
            mean[sensor] += reading[sensor];
    for (double& value : mean)
        value /= double(window.size());
    return mean;
}
} // namespace

QVXEnvTestController::QVXEnvTestController(QVXVKTRBoss* boss, QVXTestWindow* window)
    : QVXTestController(boss, nullptr, window)
{
    ResetCalibration();
    // ResetCalibration leaves the humidity offset alone, so it gets its first value here;
    // SetTargets replaces it later.
    m_rhOffsetV = RH_OFFSET_AFTER_CONSTRUCTION;
}

QVXEnvTestController::~QVXEnvTestController()
{
    // The thread must end while this class's members still exist, because Run works on them; the
    // base destructor would be too late.
    EndThread();
}

void QVXEnvTestController::ResetCalibration()
{
    m_tempOffsetV = 0.0;
    m_tempGain = TEMP_GAIN_DEG_PER_VOLT;
    m_baroOffsetV = 0.0;
    m_baroGain = BARO_GAIN_MMHG_PER_VOLT;
    m_rhGain = RH_GAIN_PCT_PER_VOLT;
}

// Offsets must be zero when a measurement starts, because it stores (reading - target) / gain as
// the whole offset, not as an addition to the old one. The reset takes care of that, so call this
// before every measurement.
void QVXEnvTestController::SetTargets(double targetTemp, double targetBaro, double targetRH, double rhOffsetV)
{
    ResetCalibration();
    m_targetTemp = targetTemp;
    m_targetBaro = targetBaro;
    m_targetRH = targetRH;
    m_rhOffsetV = rhOffsetV;
}

void QVXEnvTestController::GetCalibration(int sensor, double& offsetV, double& gain) const
{
    switch (sensor)
    {
    case Temperature:
        offsetV = m_tempOffsetV;
        gain = m_tempGain;
        return;
    case Barometer:
        offsetV = m_baroOffsetV;
        gain = m_baroGain;
        return;
    case Humidity:
        offsetV = m_rhOffsetV;
        gain = m_rhGain;
        return;
    // An unknown sensor gives zeros, so the caller's variables are set in every case.
    default:
        offsetV = 0.0;
        gain = 0.0;
    }
}

double QVXEnvTestController::HumidityTempFactor(double tempC)
{
    // The humidity sensor's response depends on temperature: at 25 degrees the factor is 1.0546 -
    // 0.054 = 1.0006. Zero is replaced by 1 because the humidity is divided by it.
    const double factor = 1.0546 - 0.00216 * tempC;
    return factor == 0.0 ? 1.0 : factor;
}

void QVXEnvTestController::Run()
{
    // The shared loop fetches the commands; only the measure command does anything here, and the
    // others pass without effect.
    QVXRunProvisorCommands(
        *this, *m_boss,
        [this](int command)
        {
            if (command == COMMAND_MEASURE)
                MeasureEnvironment();
        },
        [this] { PauseFor(IDLE_PAUSE_MS); });
}

void QVXEnvTestController::MeasureEnvironment()
{
    // Taken from the entered temperature, not the measured one, and used for both the live
    // humidity and the final gain, so the two agree.
    const double factor = HumidityTempFactor(m_targetTemp);
    m_boss->SetSwitch(IOSW_GXVacuum, false);
    bool stopRequested = false;
    bool measured = false;
    double temperature = 0.0;
    double pressure = 0.0;
    double meanHumidityVolts = 0.0;
    int endedBy = COMMAND_NONE;
    if (WaitForSwitches({IOSW_MainDevPwr}, {}, {}, &endedBy))
    {
        m_boss->ActivateChannel(CHAN_TempV);
        m_boss->ActivateChannel(CHAN_BaroPrV);
        m_boss->ActivateChannel(CHAN_HumidityV);
        const int rate = m_boss->GetMainDeviceSampleRate();
        // One reading is a fifth of a second of samples, 40 at a rate of 200. The lower bound of 1
        // covers rates below 5, where the division gives 0.
        const int samplesPerReading = std::max(1, rate / READINGS_PER_SECOND);
        m_boss->SetSampleFrequency(rate);
        m_boss->StartSampling();
        std::array<double, 3> sums{};
        int count = 0;
        int readings = 0;
        SettledWindow window;
        bool finishing = false;
        while (WaitForData())
        {
            sums[0] += m_boss->GetChannelValue(CHAN_TempV);
            sums[1] += m_boss->GetChannelValue(CHAN_BaroPrV);
            sums[2] += m_boss->GetChannelValue(CHAN_HumidityV);
            m_boss->DataAcknowledged();
            if (++count >= samplesPerReading)
            {
                // Readings 1 to 5 are dropped. Reading 6 is the first to be shown, and from
                // reading 10 on the mean covers the full five.
                if (++readings > SETTLING_READINGS)
                {
                    window.push_back({sums[0] / count, sums[1] / count, sums[2] / count});
                    if (window.size() > WINDOW_READINGS)
                        window.pop_front();
                    const std::array<double, 3> volts = WindowMean(window);
                    meanHumidityVolts = volts[2];
                    temperature = (volts[0] - m_tempOffsetV) * m_tempGain;
                    pressure = (volts[1] - m_baroOffsetV) * m_baroGain;
                    const double humidity = (meanHumidityVolts - m_rhOffsetV) * m_rhGain / factor;
                    measured = true;
                    if (m_window != nullptr)
                    {
                        m_window->PostMessage(MSG_LIVE_VALUE, Temperature,
                                              TruncateToInt(temperature * LIVE_VALUE_SCALE));
                        m_window->PostMessage(MSG_LIVE_VALUE, Barometer,
                                              TruncateToInt(pressure * LIVE_VALUE_SCALE));
                        m_window->PostMessage(MSG_LIVE_VALUE, Humidity,
                                              TruncateToInt(humidity * LIVE_VALUE_SCALE));
                    }
                }
                sums = {};
                count = 0;
            }
            // Asked after every sample, not every reading, so that a command need not wait for the
            // current fifth of a second to fill up.
            const int command = CheckStop();
            if (command == COMMAND_STOP)
            {
                // A stop while the thread is still marked as running only ends the sampling, and a
                // settled mean already taken is still used. If the thread itself is ending, the
                // result is discarded.
                stopRequested = GetThreadState() != THREAD_RUNNING;
                break;
            }
            // Told to finish before a settled reading: the first one
            // is awaited, so that the result is always one the screen shows.
            finishing = finishing || command == COMMAND_ABORT;
            if (finishing && measured)
                break;
        }
        m_boss->StopSampling();
    }
    else
    {
        stopRequested = GetThreadState() != THREAD_RUNNING;
    }
    // The entered values, not the measured ones, become the environment, and that happens even
    // when the measurement failed.
    m_boss->SetEnvironment(m_targetTemp, m_targetBaro, m_targetRH);
    // Nothing measured (the warm-up wait was ended): the calibration stays.
    if (stopRequested || !measured)
    {
        ReportStatus(STATUS_ENVIRONMENT, PARAM_FAILED);
        return;
    }
    // The offset is the error expressed in volts. A mean of 0.26 V reads 26 degrees at a gain of
    // 100; with a target of 25 the offset is 0.01 V, and (0.26 - 0.01) x 100 gives 25.
    if (m_tempGain != 0.0)
        m_tempOffsetV = (temperature - m_targetTemp) / m_tempGain;
    if (m_baroGain != 0.0)
        m_baroOffsetV = (pressure - m_targetBaro) / m_baroGain;
    // Solves the live humidity formula for the gain that yields the target. With a factor of
    // 1.0006, a target of 50 % and 1.6 V above the offset, the gain is about 31.27. With no volts
    // above the offset there is nothing to divide by, and the old gain stays.
    if (meanHumidityVolts - m_rhOffsetV != 0.0)
        m_rhGain = factor * m_targetRH / (meanHumidityVolts - m_rhOffsetV);
    ReportStatus(STATUS_ENVIRONMENT, PARAM_SUCCEEDED);
}
