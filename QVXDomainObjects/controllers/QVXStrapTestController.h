#pragma once

#include "QVXTestController.h"

#include "QVXPFTestType.h"
#include "QVXSVCSourceData.h"
#include "QVXStrapSourceData.h"

#include <functional>
#include <mutex>
#include <string>

class QVXCalibrationRecord;
class QVXPFEffort;
class QVXSVCEffort;
class QVXVisit;

// What the two strap plethysmography controllers share: the run of efforts
// on the worker thread, the shutter tank, the wait for the start of an
// effort, the device set-up of an effort, the reading and storing of trace
// points and the breathing-rate post. Each test adds its own phases.
//
// The efforts belong to the screen. The worker appends to their traces
// under a lock; the screen reads them through the snapshots, which are
// consistent copies even while the worker goes on appending.
class QVXStrapTestController : public QVXTestController
{
public:
    // Status codes of the strap tests.
    static constexpr int STATUS_WAITING = 0;
    static constexpr int STATUS_TIDAL = 12;
    static constexpr int STATUS_OPEN_SHUTTER = 31;
    static constexpr int STATUS_CLOSED_SHUTTER = 32;
    static constexpr int STATUS_TANK = 97;
    static constexpr int PARAM_SMALL_STRAP_SWING = 48;

    // Commands of the screen.
    static constexpr int COMMAND_ACCEPT = 1;
    static constexpr int COMMAND_START = 4;
    static constexpr int COMMAND_REJECT = 9;

    static constexpr int TANK_TIMEOUT_MS = 15000;
    static constexpr int TANK_POLL_MS = 200;
    // The digital input that is active while the shutter's tank holds
    // pressure.
    static constexpr int TANK_PRESSURE_INPUT = 0;
    // Breathing this hard starts an effort when the start is not on command.
    static constexpr double START_FLOW = 0.2;
    // Seconds of sampling before breathing may start a repeated effort.
    static constexpr int REPEAT_ARMING_SECONDS = 5;
    static constexpr int MAX_STRAP_POINTS = 32766;
    static constexpr int SETUP_BREATH_DETECT_MODE = 5103;
    static constexpr int BREATH_DETECT_MODE_STRAP = 6;
    // Seconds after the shutter closed before a returning mouth pressure
    // ends the closed phase.
    static constexpr int CLOSED_SHUTTER_MIN_SECONDS = 3;

    // Stops the thread before the members it uses go; each test's own
    // destructor stops it first, while its phases still exist.
    ~QVXStrapTestController() override;

    void Run() override;

    // Consistent copies of the traces being filled.
    QVXStrapSourceData GetStrapTraceSnapshot() const;
    QVXSVCSourceData GetSVCTraceSnapshot() const;
    // Runs the reader on the strap trace under the lock the worker appends
    // under (no copy); not at all before the parameters are set. The reader
    // must not call back into the controller.
    void ReadStrapTrace(const std::function<void(const QVXStrapSourceData&)>& reader) const;

    bool IsStopped() const { return m_stopped; }
    int GetOpenShutterBreaths() const { return m_openShutterBreaths; }
    void SetTankTimeoutMs(int milliseconds) { m_tankTimeoutMs = milliseconds; }

protected:
    // One sample of the seven trace channels.
    struct StrapSample
    {
        double time = 0.0;
        double flow = 0.0;
        double volume = 0.0;
        double mouthPressure = 0.0;
        double abStrap = 0.0;
        double chestStrap = 0.0;
        double vertStrap = 0.0;
    };

    // The swing of each strap signal over one breath.
    struct StrapSwings
    {
        StrapSwings() { Restart(); }
        void Restart();
        void Take(const StrapSample& sample);
        // Below the threshold on any of the three.
        bool AnyBelow(double threshold) const;

        double abMin = 0.0;
        double abMax = 0.0;
        double chestMin = 0.0;
        double chestMax = 0.0;
        double vertMin = 0.0;
        double vertMax = 0.0;
    };

    QVXStrapTestController(QVXVKTRBoss* boss, QVXTestWindow* window, PF_TEST_TYPE testType,
                           const char* source, int openShutterBreaths);

    // The strap effort of the test and its trace; null before parameters.
    virtual QVXPFEffort* GetStrapEffort() const = 0;
    virtual QVXStrapSourceData* GetStrapTrace() const = 0;
    // The phases of one effort after its set-up: true when complete.
    virtual bool RunPhases() = 0;
    // Whether the phases store Flow, which then has to be an active channel:
    // an inactive one is not bound to follow the breathing.
    virtual bool StoresFlow() const { return false; }

    void SetCommonParameters(QVXVisit* visit, QVXSVCEffort* svcEffort, QVXCalibrationRecord* calibration,
                             bool startOnCommand, double switchInVolume, double strapThreshold,
                             int openShutterBreaths, bool autoCloseShutter);

    // How a test's tidal phase differs.
    struct TidalRules
    {
        // Every strap must swing by the threshold within each breath.
        bool checkStrapSwing;
        // The breath after the ending is counted at its first falling
        // sample.
        bool confirmPeaksOnEnding;
    };
    // How a test's closed-shutter phase differs.
    struct ClosedShutterRules
    {
        // Flow is read, and the breathing rate posted at each stored point.
        bool readFlowAndRate;
        // Points after the closure keep the Volume at the closure.
        bool holdVolume;
        // Seconds the shutter stays closed at most.
        int maxSeconds;
    };

    // Tidal breathing until the breath target and the operator's Start
    // (or automatically); true when it ended well.
    bool TidalPhase(int code, int decimation, int breathTarget, const TidalRules& rules);
    // Waits for the closing volume, closes the shutter, ends when the mouth
    // pressure has come back after three seconds or at the longest, and
    // opens the shutter again.
    bool ClosedShutterPhase(const ClosedShutterRules& rules);

    bool PrepareEffort(bool repeat);
    bool PressurizeTank();
    bool WaitForStart(bool repeat);
    void RunEffort();

    // Waits for a sample and reads it (flow only when asked); false when no
    // data came.
    bool ReadSample(StrapSample& sample, bool readFlow);
    // Reads samples until one is stored in both traces (each sample also
    // goes to the swings when given); the strap point count, or -1 when no
    // data came. grew tells whether the breath count rose past breaths,
    // which then holds the new count.
    int NextTracePoint(int decimation, bool readFlow, StrapSwings* swings, int& breaths, bool& grew);
    // Whether the sample just read is stored; the counter grows either way.
    bool TakeCounter(int decimation) { return m_sampleCounter++ % decimation == 0; }
    // Appends the point to the strap trace and, when asked, the (Volume,
    // Time) point to the SVC trace; answers the strap point count.
    int StorePoint(const StrapSample& sample, bool toSVC);
    // After a stored point: the post (and the breathing rate when asked),
    // then the screen's command. A full trace (no room for a further point,
    // or for its time) answers TRACE_FULL and sets traceFull, after which
    // the phases store nothing; a stop request has set stopped.
    static constexpr int TRACE_FULL = -1;
    int CommandAfterPoint(int count, bool postRate = false);
    int GetSVCBreathCount() const;
    // Makes the next breath count at its first falling sample.
    void ConfirmPeaksAtOnce();
    // The breathing rate of the last two breaths, posted as BreathFreq.
    double PostBreathRate();
    // The decimation that stores points at 100 Hz.
    int DecimationTo100Hz() const;
    // The Volume of the strap point before the last one less the margin; 0
    // with fewer than two points.
    double ClosingVolume() const;
    void SetShutter(bool closed);

    // A status the phase rules look back on.
    void Report(int code, int parameter);
    int LastParameter() const { return m_lastParameter; }
    void ClearLastParameter() { m_lastParameter = 0; }
    void ReportInvalidCommand(int command) const;
    // A command the steps read as a fault.
    static bool IsInvalidCommand(int command) { return (command >= 5 && command <= 8) || command > 9; }

    bool m_stopped = false;
    bool m_traceFull = false;
    bool m_startOnCommand = false;
    int m_sampleCounter = 0;
    int m_openShutterBreaths;
    double m_switchInVolume = 0.0;
    double m_strapThreshold = 0.0;
    bool m_autoCloseShutter = false;
    QVXVisit* m_visit = nullptr;
    QVXCalibrationRecord* m_calibration = nullptr;
    QVXSVCEffort* m_svcEffort = nullptr;
    // Held while the traces change or are copied.
    mutable std::mutex m_traceMutex;

private:
    PF_TEST_TYPE m_testType;
    std::string m_source;
    int m_lastParameter = 0;
    int m_tankTimeoutMs = TANK_TIMEOUT_MS;
    // The longest time both traces store, the time of the newest point and
    // the largest step between points so far.
    double m_longestSeconds = 0.0;
    double m_lastPointSeconds = 0.0;
    double m_pointStepSeconds = 0.0;
};
