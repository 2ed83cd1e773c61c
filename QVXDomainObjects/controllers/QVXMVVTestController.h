#pragma once

#include "QVXTestController.h"

#include <atomic>
#include <cstdint>
#include <vector>

class QVXCalibrationRecord;
class QVXMVVEffort;

// Acquires one maximal-voluntary-ventilation effort for the MVV screen:
// a lead-in of tidal breaths, then the set time of deep fast breathing,
// whose volume-time trace fills the effort. It reports through the
// screen's test interface and does its work inside Acquire, on whichever
// thread calls it; on the controller's worker thread the operator's Stop,
// Restart or Discard may also arrive as thread commands 1, 2 and 3.
class QVXMVVTestController : public QVXTestController
{
public:
    struct VOLUME_TIME
    {
        double volume = 0.0; // L
        double time = 0.0;   // s
    };

    static constexpr double DEFAULT_DURATION_SECONDS = 12.0;
    static constexpr int MAX_BREATHS = 50;
    static constexpr int FEWEST_BREATHS = 5;
    static constexpr int32_t MAX_SAMPLE_COUNT = 32767;

    QVXMVVTestController(QVXVKTRBoss* boss, QVXTestInterface* testInterface);
    // Stops an acquisition running on the worker thread first.
    ~QVXMVVTestController() override;

    bool IsStrictEffortCheck() override;
    bool ConfigureHardware(bool syringeFlag) override;
    bool CheckCalibration(const QVXCalibrationRecord& record);
    // Fills the QVXMVVEffort given; always true, status 9 tells that an
    // effort was built.
    bool Acquire(QVXPFEffort* effort) override;

    // The operator's entry, in seconds, written before each effort; 0
    // means the default 12 s. 0 at construction.
    void SetDuration(double seconds);
    double GetDuration() const { return m_duration; }

    // Module values the MVV screen sets when it opens: the lead-in breaths
    // (3) and the relaxed effort check (on).
    static void SetLeadInBreaths(int breaths);
    static int GetLeadInBreaths();
    static void SetRelaxedEffortCheck(bool relaxed);

    // What the last acquisition stored, oldest first.
    const std::vector<VOLUME_TIME>& GetTrace() const { return m_trace; }
    int32_t GetBreathCount() const { return m_breathCount; }
    double GetLowestVolume() const { return m_lowestVolume; }

private:
    void WaitForLeadIn();
    void CollectMVV();
    void BuildEffort();
    // Flow and volume of the newest sample, then the sample acknowledged.
    void ReadSample(double& flow, double& volume);
    void Report(int code, int parameter);
    // The operator's answer by the interface or by a thread command.
    int TakeAnswer(int interfaceAnswer);

    int m_flowChannel;
    int m_volumeChannel;
    QVXMVVEffort* m_effort = nullptr;
    int32_t m_sampleCounter = 0;
    int32_t m_storedPoints = 0;
    int32_t m_breathCount = 0;
    bool m_restart = false;
    bool m_discard = false;
    bool m_durationReached = false;
    // The collection ended at the longest time the trace stores.
    bool m_reachedLimit = false;
    double m_longestSeconds = 0.0;
    double m_duration = 0.0;
    double m_lowestVolume = 100.0;
    VOLUME_TIME m_current;
    VOLUME_TIME m_reference;
    std::vector<VOLUME_TIME> m_trace;

    static std::atomic<int> s_leadInBreaths;
    static std::atomic<bool> s_relaxedEffortCheck;
};
