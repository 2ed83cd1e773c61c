#pragma once

#include "QVXKTRTesterControllerBase.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// A timed output action: at a sample count from the start of the run, set a
// switch on or off.
struct IOAction
{
    int sampleCount = 0;
    uint8_t state = 0; // 0 off, 1 on
    IO_SWITCH_ID switchId = IO_SWITCH_ID(0);
};

// The bench tester's acquisition: samples the chosen channels into the
// array it shares with the main dialog, runs the queue of timed output
// actions, applies the panels' switch and analog-output requests, zeroes
// the flow, and reports to the main dialog by posted messages.
class QVXKTRTesterTestController : public QVXKTRTesterControllerBase
{
public:
    static constexpr int AnalogOutputCount = 8;
    static constexpr int ExtendedFlag = 0x8000;
    static constexpr int ExtendedSwitchCount = 64;
    // Status codes.
    static constexpr int StatusNoConnection = 4;
    static constexpr int StatusSampleLimit = 14;
    static constexpr int StatusNoSamples = 24;
    static constexpr int StatusZeroFlow = 42;
    static constexpr int ZeroFlowSucceeded = 16;
    static constexpr int ZeroFlowFailed = 17;
    static constexpr int ZeroFlowStarted = 32;
    static constexpr int ZeroFlowCleared = 33;
    static constexpr int CommandToggleRecording = 30;

    QVXKTRTesterTestController(QVXVKTRBoss& boss, IQVXTesterMessageTarget* owner);
    ~QVXKTRTesterTestController() override;

    void Configure(bool extended, bool humanFlowCorrOff, int pneumoType, bool clearOnZeroFlow, int sampleRate,
                   int totalSamples, int zeroFlowSamples, int breathDetectMode,
                   const std::vector<CHANNEL_ID>& channelList, std::vector<double>* sharedArray,
                   std::mutex* lock, const std::vector<IO_SWITCH_ID>& watchedSwitches,
                   std::string* description, const std::vector<IOAction>& actionQueue);
    bool Start();
    bool Stop() override;
    void SendCommand(int code, int value);
    void SetSwitch(IO_SWITCH_ID id, bool on);
    void ToggleSwitch(IO_SWITCH_ID id);
    // Marks an analog-output request; applied within a second by the thread.
    void SetOutputVolts(int output, double volts);

    // What the dialog may read back (tests, title).
    bool IsRecording() const { return m_recording; }
    bool IsExtended() const { return m_extended; }
    const std::vector<IOAction>& GetActionQueue() const { return m_actionQueue; }
    // The pending request of an analog output 0..7; false when none.
    bool GetPendingOutput(int index, double& volts) const;

    // A digital status input (0 the patient-valve pump pressure, 1 the
    // treadmill belt) of the first attached device that has it.
    static bool HasDigitalInput(const QVXVKTRBoss& boss, int index);
    static bool GetDigitalInput(const QVXVKTRBoss& boss, int index);

protected:
    bool OnThreadStart() override;
    void OnSamples(int count) override;
    void OnCommand(int code, int value) override;
    void ApplySwitch(IO_SWITCH_ID id, bool on) override;
    void ApplyToggle(IO_SWITCH_ID id) override;

private:
    struct OutputRequest
    {
        bool pending = false;
        double volts = 0.0;
    };

    void ResetCounters();
    void EmptySharedArray();
    void ActivateChannels();
    void ZeroFlow();
    void PublishEnvironment();
    void PublishSwitches();
    void PublishOutputs();
    void PublishWatchedSwitches(bool first);
    void ApplyOutputRequests();
    void RunDueActions();
    int OutputId(int index) const { return m_extended ? (ExtendedFlag | index) : index; }

    bool m_extended = false;
    bool m_humanFlowCorrOff = false;
    int m_pneumoType = 0;
    bool m_clearOnZeroFlow = true;
    std::atomic<bool> m_recording{false};
    int m_sampleRate = 100;
    int m_totalSamples = 0;
    int m_zeroFlowSamples = 0;
    int m_breathDetectMode = 6;
    std::vector<CHANNEL_ID> m_channelList;
    std::vector<double>* m_sharedArray = nullptr;
    std::mutex* m_sharedLock = nullptr;
    std::string* m_description = nullptr;

    mutable std::mutex m_requestLock;
    std::array<OutputRequest, AnalogOutputCount> m_outputRequests;

    std::vector<IO_SWITCH_ID> m_watchedSwitches;
    std::vector<uint8_t> m_lastReady;
    std::vector<int> m_lastSeconds;

    int m_samplesSinceStart = 0;
    int m_samplesSinceData = 0;
    int m_samplesSinceZeroFlow = 0;
    int m_samplesSinceEnvironment = 0;
    int m_samplesSinceOutputs = 0;
    int m_samplesSinceStatus = 0;
    bool m_firstBlock = true;

    std::vector<IOAction> m_actionQueue;
    size_t m_nextAction = 0;
};
