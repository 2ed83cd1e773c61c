#pragma once

#include "QVXChanModel.h"
#include "QVXFlowSetupCalc.h"
#include "QVXTestController.h"

#include <mutex>
#include <vector>

// Acquires calibration-syringe strokes and zeroes the flow for the flow
// set-up step, on its worker thread. Commands come from the step's queue;
// the samples go into the step's store under the step's lock, and the
// stroke's end, the zeroing and each batch of new samples are posted to
// the wizard.
class QVXProvisorTestController : public QVXTestController
{
public:
    using FLOW_CAL_PNT = ::FLOW_CAL_PNT;

    // Thread commands.
    static constexpr int COMMAND_ABORT = 1;
    static constexpr int COMMAND_ZERO_FLOW = 14;
    static constexpr int COMMAND_STROKE_WITHDRAW = 43;
    static constexpr int COMMAND_STROKE_INJECT = 44;
    static constexpr int COMMAND_REPOSITION_INJECT = 45;
    static constexpr int COMMAND_REPOSITION_WITHDRAW = 46;
    // Stroke ends: the code says the direction, the parameter how it ended.
    static constexpr int STATUS_STROKE_INJECTION = 2;
    static constexpr int STATUS_STROKE_WITHDRAWAL = 3;
    static constexpr int PARAM_STARTED_TOO_SOON = 47;
    static constexpr int IDLE_PAUSE_MS = 100;

    // The stroke state over the samples of one stroke: when it starts, its
    // time and volume origins, and the standstill that ends it.
    class StrokeTracker
    {
    public:
        struct Step
        {
            double time = 0.0;   // s from the stroke's start
            double volume = 0.0; // L from the last reverse movement before it
            bool record = false; // a sample of the stroke
            bool startedTooSoon = false;
            bool ended = false;
        };
        // negativeStroke: the stroke's flow is negative (a withdrawal).
        StrokeTracker(bool negativeStroke, bool recording, int sampleRate);
        Step Examine(double flow, double rawTime, double rawVolume);
        // Still samples that end the stroke: a quarter second, or the time
        // to move 0.1 L at the stroke's mean flow when that is longer.
        int QuietLimit() const;
        int StrokeSamples() const { return m_strokeSamples; }

    private:
        bool m_negative;
        bool m_recording;
        int m_rate;
        double m_timeOrigin = 0.0;
        double m_volumeOrigin = 0.0;
        bool m_inStroke = false;
        double m_flowSum = 0.0;
        int m_strokeSamples = 0;
        int m_samples = 0;
        int m_quiet = 0;
    };

    QVXProvisorTestController(QVXVKTRBoss* boss, QVXTestWindow* window);
    // Stops the thread before the members it uses go.
    ~QVXProvisorTestController() override;

    bool IsStrictEffortCheck() override { return false; }

    // The model is copied; the lock and the store stay the step's.
    void SetTestParameters(int kind, bool directionFlag, double insLoGain, double expLoGain,
                           double insHiOffset, double expHiOffset, double insHiGain, double expHiGain,
                           double insChanParam, double expChanParam, const QVXChanModel& model, int algorithm,
                           std::mutex* lock, std::vector<FLOW_CAL_PNT>* points);

    void Run() override;

    // Whether a stroke command expects negative flow (a withdrawal, ending
    // with code 3) rather than positive (an injection, code 2).
    static bool ExpectsNegativeFlow(int command, bool directionFlag);
    // Whether a newly stored sample is announced: every twentieth of a
    // second of stroke, never the first sample.
    static bool IsAnnounced(int index, int sampleRate);

private:
    void ZeroFlow();
    void Stroke(int command);

    int m_pneumoKind = 0;
    bool m_directionFlag = true;
    double m_insLoGain = 1.0;
    double m_expLoGain = 1.0;
    double m_insHiOffset = 0.0;
    double m_expHiOffset = 0.0;
    double m_insHiGain = 1.0;
    double m_expHiGain = 1.0;
    double m_insChanParam = 1.0;
    double m_expChanParam = 1.0;
    QVXChanModel m_chanModel;
    int m_algorithm = 0;
    std::mutex* m_pointLock = nullptr;
    std::vector<FLOW_CAL_PNT>* m_points = nullptr;
};
