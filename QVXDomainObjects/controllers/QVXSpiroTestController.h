#pragma once

#include "QVXTestController.h"

#include "QVXSVCSourceData.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class QVXCalibrationRecord;
class QVXSVCEffort;
class QVXVisit;

// Runs slow-vital-capacity manoeuvres for the SVC screen on its worker
// thread: it waits with the flow sensor live until the operator starts a
// manoeuvre (or, without the wait-for-command flag, until the patient
// breathes), records the volume trace into the effort's source data and
// reports progress to the screen's window. Between manoeuvres it zeroes
// the flow sensor when a zeroing is due.
//
// The worker changes the effort's trace under a lock; the screen reads it
// through the snapshot, a consistent copy even while the worker appends.
class QVXSpiroTestController : public QVXTestController
{
public:
    // Commands the screen sends (PostThreadCommand) besides COMMAND_STOP,
    // which stops the thread as a stop request does.
    static constexpr int COMMAND_FINISH = 1;  // finish the manoeuvre and evaluate it
    static constexpr int COMMAND_RESTART = 2; // start the manoeuvre over
    static constexpr int COMMAND_START = 4;   // start a manoeuvre, or finish and evaluate it
    static constexpr int COMMAND_ABANDON = 9; // end the manoeuvre without evaluation

    static constexpr int ARMING_DELAY_AFTER_EFFORT = 500; // samples
    static constexpr double START_FLOW_LPS = 0.2;
    static constexpr int BREATHS_TO_PROMPT = 4;
    static constexpr int16_t MAX_TRACE_POINTS = 32766;

    QVXSpiroTestController(QVXVKTRBoss* boss, QVXTestWindow* window);
    // Stops the thread before the members it uses go.
    ~QVXSpiroTestController() override;

    // The visit whose patient's syringe flag arms the hardware, the effort
    // to fill (the screen's; written by the worker thread until status 8 or
    // 9), the calibration record to check (none: every calibration is
    // missing) and whether a manoeuvre waits for the operator's start.
    // Test type SVC.
    void SetTestParameters(QVXVisit* visit, QVXSVCEffort* effort, QVXCalibrationRecord* calibration,
                           bool waitForCommand);

    void Run() override;

    // A consistent copy of the trace being filled; empty without an effort.
    QVXSVCSourceData GetSVCTraceSnapshot() const;

    int32_t GetTestType() const { return m_testType; }
    bool IsStopped() const { return m_stopped; }

private:
    bool WaitToStart(int armingDelaySamples);
    void RunSVC();
    bool CollectSVC(QVXSVCSourceData& data);
    void BeginManeuver(int& breathsSeen);

    std::atomic<bool> m_stopped{false};
    bool m_waitForCommand = false;
    int32_t m_sampleCounter = 0;
    QVXVisit* m_visit = nullptr;
    int32_t m_testType = 0;
    QVXCalibrationRecord* m_calibration = nullptr;
    QVXSVCEffort* m_effort = nullptr;
    // Held while the trace changes or is copied.
    mutable std::mutex m_traceMutex;
};
