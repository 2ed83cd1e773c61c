#pragma once

#include "QVXTestController.h"
#include "QVXXPodDevice.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class QVXErgometerController;
class QVXGXSourceData;
class QVXGXTest;
class QVXVisit;

// Runs the gas-exchange test (exercise on a bike or treadmill, metabolic,
// canopy and the screen's other script types) on its worker thread: the
// screen starts a run with thread command 4 and ends it with 1. A run arms
// the hardware, appends the standard per-breath channels to the test's
// breath-by-breath source data, and then appends one record per breath:
// first one value per channel the source data already held (the screen's
// ergometer, heart-rate and oximeter channels), then the standard values.
//
// The worker appends to the source data under SourceDataMutex; the screen
// reads it under that lock or through CopySourceData, on each status 16.
// The ergometer controller is the screen's; the worker only uses it, under
// the ergometer's own lock, and takes the pointer once for each use. Each
// use holds the ergometer lock of this controller, so SetErgometer, with
// which the screen drops or replaces its ergometer, returns only once no
// call of the worker is still in it: then the screen may delete it.
class QVXStravoGXTestController : public QVXTestController
{
public:
    // Thread commands.
    static constexpr int COMMAND_END_TEST = 1;
    static constexpr int COMMAND_START_TEST = 4;

    // Status codes of a run.
    static constexpr int STATUS_BREATH_STORED = 16;
    static constexpr int STATUS_ELAPSED_SECONDS = 25;
    static constexpr int STATUS_DATA_FAILED = 14;
    static constexpr int STATUS_ACQUISITION_BEGINS = 84;

    // Script types of a test.
    static constexpr int SCRIPT_BIKE = 0;
    static constexpr int SCRIPT_CANOPY = 2;
    static constexpr int SCRIPT_AVERAGED_FIO2 = 3;
    static constexpr int SCRIPT_TREADMILL = 4;

    // The breath-detection mode that finds breaths from the volume alone.
    static constexpr int BREATH_DETECT_VOLUME_ONLY = 6;
    static constexpr int SETUP_BREATH_DETECT_MODE = 5103;
    // The bike on the hardware manager.
    static constexpr int BIKE_HARDWARE_TYPE = 47;
    // The ergometer is driven every this many cycles (four times a second at
    // 100 Hz).
    static constexpr int ERGOMETER_TICK_CYCLES = 25;
    // The worker's idle poll, in ms.
    static constexpr int IDLE_POLL_MS = 5;

    QVXStravoGXTestController(QVXVKTRBoss* boss, QVXTestWindow* window);
    // Stops the worker thread before anything else goes.
    ~QVXStravoGXTestController() override;

    // Keeps the visit, its gas-exchange test and its script type; the
    // context is only kept. Called by the screen before every start.
    void SetTestRecord(QVXVisit* visit, void* context);
    // The main device, then the ergometer (bike and treadmill tests), the
    // heart-rate, blood-pressure and pulse-oximeter devices, each once;
    // false (status 4) at the first that fails.
    bool ConnectDevices();

    // The worker thread's body: the command loop.
    void Run() override;

    // Steps of a run, on the worker thread. Arming is false when the screen
    // ended the run or a stop came during the warm-up wait; adding the
    // channels is false when the source data has no room for them. Either
    // ends the run before the acquisition.
    void RunTest();
    bool ConfigureForTest();
    bool AddStandardChannels();
    void AcquireBreaths();

    // The test's breath-by-breath data, as the worker has appended it so far.
    std::mutex& SourceDataMutex() const { return m_sourceDataMutex; }
    QVXGXSourceData CopySourceData() const;

    // Milliseconds of the steady clock, wrapping at 32 bits.
    static uint32_t GetTickCount();

    int GetScriptType() const { return m_scriptType; }
    uint32_t GetStartTick() const { return m_startTick; }
    uint32_t GetEndTick() const { return m_endTick; }
    void* GetContext() const { return m_context; }
    QVXXPodDevice& GetXPodDevice() { return m_xpod; }

    // Set by the screen after SetTestRecord and before the start: the
    // hardware manager's device indexes (-1: none; heart rate 0 means the
    // main device's HRTTL) and the screen's ergometer controller (not owned).
    void SetHeartRateDevice(int deviceIndex) { m_heartRateDevice = deviceIndex; }
    void SetBloodPressureDevice(int deviceIndex) { m_bloodPressureDevice = deviceIndex; }
    void SetPulseOximeterDevice(int deviceIndex) { m_pulseOximeterDevice = deviceIndex; }
    void SetErgometerDevice(int deviceIndex) { m_ergometerDevice = deviceIndex; }
    void SetErgometer(QVXErgometerController* ergometer);

private:
    // The standard values of the last breath.
    struct BreathValues
    {
        double time = 0.0;
        double totalTime = 0.0;
        double insTime = 0.0;
        double expVolume = 0.0;
        double VO2 = 0.0;
        double FIO2 = 0.0;
        double FETO2 = 0.0;
        double VCO2 = 0.0;
        double FICO2 = 0.0;
        double FETCO2 = 0.0;
        double VCO2mlMin = 0.0;
        double VO2mlMin = 0.0;
        double breathFreq = 0.0;
        double flow = 0.0;
    };

    // The value of an external channel at a breath end.
    double ExternalValue(CHANNEL_ID channel, double measured0, double measured1) const;
    // The standard values of this breath, read from the hardware.
    void ReadBreathValues(uint32_t now, int& fio2Count, std::array<double, 3>& fio2Ring);
    // The external and standard values into their places in the record.
    void FillRecord(double measured0, double measured1);
    void ActivateExternalChannel(CHANNEL_ID channel);
    bool HasErgometer();
    void ZeroFlow();

    std::atomic<int32_t> m_endRequested{0};
    std::atomic<int32_t> m_exitRequested{0};
    int32_t m_skipNextBreath = 0;
    double m_previousState = 1.0;
    int32_t m_cycle = 0;
    int32_t m_externalCount = 0;
    int32_t m_heartRateDevice = -1;
    int32_t m_bloodPressureDevice = -1;
    int32_t m_pulseOximeterDevice = -1;
    int32_t m_ergometerDevice = -1;
    uint32_t m_endTick = 0;
    uint32_t m_startTick = 0;
    void* m_context = nullptr;
    QVXXPodDevice m_xpod;
    QVXVisit* m_visit = nullptr;
    QVXGXTest* m_test = nullptr;
    QVXGXSourceData* m_sourceData = nullptr;
    // Held for each use of the ergometer and while it is replaced.
    std::mutex m_ergometerMutex;
    QVXErgometerController* m_ergometer = nullptr;
    int32_t m_scriptType = 0;
    BreathValues m_last;
    std::vector<double> m_record;
    std::vector<CHANNEL_ID> m_externalChannels;
    // Where each external channel's value, and each standard value, goes
    // in the record: the channel's position in the source data's table.
    std::vector<size_t> m_externalPositions;
    std::vector<size_t> m_standardPositions;
    std::vector<int32_t> m_unused;
    mutable std::mutex m_sourceDataMutex;
};
