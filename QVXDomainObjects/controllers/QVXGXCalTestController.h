#pragma once

#include "QVXGXCalComputations.h"
#include "QVXTestController.h"

#include "QVXChanModel.h"
#include "QVXOleDateTime.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Calibrates and checks the O2 and CO2 analyzers of the gas-exchange cart on
// its worker thread: single-gas samples for display, the two-gas calibration
// with the response times of the step between the gases, the verification
// against room air and the check of the CO2 analyzer with its source dimmed.
// The owner hands a set-up record over before posting a command and reads the
// results after the success report. Set-ups and results are kept under one
// lock: a procedure takes its set-up as a copy when it starts and publishes
// its results when it has them, so the screen may read or write at any time.
class QVXGXCalTestController : public QVXTestController
{
public:
    // Thread commands.
    static constexpr int COMMAND_ACCEPT = 1;
    static constexpr int COMMAND_SAMPLE_REFERENCE = 31;
    static constexpr int COMMAND_SAMPLE_CALIBRATION = 32;
    static constexpr int COMMAND_SAMPLE_NO_VALVE = 33;
    static constexpr int COMMAND_SAMPLE_AIR = 34;
    static constexpr int COMMAND_CALIBRATE = 36;
    static constexpr int COMMAND_DIMMING_AIR = 37;
    static constexpr int COMMAND_DIMMING_ELEVATED_CO2 = 38;
    static constexpr int COMMAND_VERIFY = 39;
    static constexpr int COMMAND_RESET_SWITCHES = 47;
    static constexpr int COMMAND_DIMMING_REFERENCE = 50;

    // Status codes, one per procedure.
    static constexpr int STATUS_SAMPLE_REFERENCE = 87;
    static constexpr int STATUS_SAMPLE_CALIBRATION = 88;
    static constexpr int STATUS_SAMPLE_NO_VALVE = 89;
    static constexpr int STATUS_SAMPLE_AIR = 90;
    static constexpr int STATUS_CALIBRATION = 91;
    static constexpr int STATUS_VERIFICATION = 92;
    static constexpr int STATUS_DIMMING_AIR = 93;
    static constexpr int STATUS_DIMMING_ELEVATED_CO2 = 94;
    static constexpr int STATUS_DIMMING_REFERENCE = 109;

    // A second-gas valve closed longer than this is flushed before the
    // calibration, in seconds.
    static constexpr int PRE_FLUSH_AFTER_SECONDS = 120;

    using GX_CAL_POINT = ::GX_CAL_POINT;

    struct GX_CAL_SAMPLE_SETUP
    {
        bool mainPowerWarmUp = false;
        bool pumpWarmUp = false;
        bool o2ZeroSolenoid = false;
        bool pumpOff = false;
        double o2Percent = 0.0;
        // 0: offset and gain from the analyzer's calibration channel.
        double o2Gain = 0.0;
        double o2Offset = 0.0;
        // None: the hardware manager's model of the wet O2 channel.
        const QVXChanModel* o2Model = nullptr;
        double co2Percent = 0.0;
        double co2Gain = 0.0;
        double co2Offset = 0.0;
        const QVXChanModel* co2Model = nullptr;
        // Runs until the accept command, whatever the duration.
        bool openEnded = false;
    };

    struct GX_CAL_SETUP
    {
        bool mainPowerWarmUp = false;
        bool pumpWarmUp = false;
        bool referenceIsRoomAir = false;
        bool useSpanGas = false;
        bool pumpOff = false;
        // The device with the gas valves; -1: whichever has the valve.
        int deviceIndex = 0;
        double referenceO2Percent = 0.0;
        double calibrationO2Percent = 0.0;
        double referenceCO2Percent = 0.0;
        double calibrationCO2Percent = 0.0;
    };

    struct GX_CHECK_SETUP
    {
        bool mainPowerWarmUp = false;
        bool pumpWarmUp = false;
        bool o2ZeroSolenoid = false;
        bool pumpOff = false;
        double o2Percent = 0.0;
        double co2Percent = 0.0;
        double dimmingVolts = 0.0;
    };

    // The latest gas calibration, whose values may stand in for the factory
    // set-up in the verification.
    struct GX_LATEST_CALIBRATION
    {
        QVXOleDateTime calibrationTime;
        double setupPressure = 0.0; // mmHg
        double o2Offset = 0.0;
        double o2PhaseDelay = 0.0;
        double co2Gain = 0.0;
        double co2PhaseDelay = 0.0;
    };

    QVXGXCalTestController(QVXVKTRBoss* boss, QVXTestWindow* window);
    ~QVXGXCalTestController() override;

    void Run() override;

    // Field-by-field copies of the set-up records; a null pointer stands for
    // the controller's own record, so the owner hands a set-up over before
    // its command and reads it back the same way.
    void CopyCalSetup(const GX_CAL_SETUP* source, GX_CAL_SETUP* destination);
    void CopyCheckSetup(const GX_CHECK_SETUP* source, GX_CHECK_SETUP* destination);
    void CopySampleSetup(const GX_CAL_SAMPLE_SETUP* source, GX_CAL_SAMPLE_SETUP* destination);

    void GetCalResults(GX_CAL_RESULTS& results) const;
    void GetCheckValues(QVXGXCalValues& values) const;
    void GetSampleValues(QVXGXCalValues& values) const;
    void GetCalCheckValues(GX_CAL_CHECK_RESULTS& results) const;
    void ResetCalResults();

    // The verification's warm-up flags, CO2 gain tolerance (percent, 0: no
    // check) and latest calibration (borrowed, and read when a verification
    // starts; none by default).
    void SetVerifyWarmUp(bool mainPower, bool pump);
    void SetCO2GainTolerance(double percent);
    void SetLatestCalibration(const GX_LATEST_CALIBRATION* latest);

    // The calibration's debug dump (off by default); taken by the next
    // calibration that computes.
    void SetDebugDump(bool on);
    // The dump of the last calibration; empty when none was written.
    std::string GetLastDumpPath() const;

private:
    // One acquisition: warm-up, valve, sampling until the duration (0: until
    // accepted) and the average of the last window of median-filtered points.
    bool AcquireGas(bool resetDimming, bool liveValues, bool valveOffAfterwards, int deviceIndex,
                    int valveSwitch, double durationSeconds, double windowSeconds,
                    const GX_CAL_SAMPLE_SETUP& setup, QVXGXCalValues& values,
                    std::vector<GX_CAL_POINT>& points);
    void SampleGas(int valveSwitch, int statusCode);
    void Calibrate();
    void VerifyCalibration();
    void CheckCO2Dimming(int valveSwitch, int statusCode);
    // Runs one command of the table; false for any other.
    bool RunCommand(int command);
    void SwitchValve(int deviceIndex, int valveSwitch, bool on);
    void PostLiveValues(const QVXGXCalValues& values);
    // A timed sampling set-up with unit gains, no offsets and no models.
    GX_CAL_SAMPLE_SETUP PlainSampling(bool mainPowerWarmUp, bool pumpWarmUp, bool o2Zero, bool pumpOff,
                                      double o2Percent, double co2Percent) const;
    // The flush time of the set-up; an unset one (0 or less), one that is
    // not a number or one whose samples cannot be counted is refused.
    bool ReadFlushTime(double& seconds);

    // Guards every set-up and result below; never held across a wait.
    mutable std::mutex m_mutex;
    GX_CAL_SAMPLE_SETUP m_sampleSetup;
    QVXGXCalValues m_sampleValues;
    GX_CAL_SETUP m_calSetup;
    GX_CAL_RESULTS m_calResults;
    GX_CHECK_SETUP m_checkSetup;
    QVXGXCalValues m_checkValues;
    bool m_verifyMainPowerWarmUp = false;
    bool m_verifyPumpWarmUp = false;
    double m_co2GainTolerance = 0.0;
    const GX_LATEST_CALIBRATION* m_latestCalibration = nullptr;
    GX_CAL_CHECK_RESULTS m_checkResults;

    // Bound to the boss once the main device is connected.
    std::unique_ptr<QVXGXCalComputations> m_calc;
    bool m_debugDump = false;
    std::string m_lastDumpPath;
    // The procedures' models: none, no linearisation.
    const QVXChanModel m_noModel;
};
