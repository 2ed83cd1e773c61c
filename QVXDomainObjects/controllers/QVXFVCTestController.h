#pragma once

#include "QVXTestController.h"

#include <array>
#include <vector>

class QVXFVCEffort;
class QVXVisit;

// Acquires one forced-vital-capacity effort (a flow-volume loop) for the FVC
// screen. The patient breathes tidally, inhales fully and blows out; the
// controller cuts the volume into alternating inspiratory and expiratory
// segments, keeps the last twelve, signals the end-of-test criteria during
// each expiration, and when the operator stops picks the forced expiration
// and its inspiration as the largest segments and fills the effort's
// inspiratory, expiratory and tidal traces. The screen then calculates the
// effort.
//
// Reports through the screen's QVXTestInterface; the acquisition runs in
// Acquire (on the controller's worker thread when started with
// StartAcquisition, where a posted command 1, 2 or 3 or a stop request acts
// as the same answer from OnSample).
class QVXFVCTestController : public QVXTestController
{
public:
    // Statuses of the acquisition.
    static constexpr int STATUS_ACQUISITION_BEGINS = 1;
    static constexpr int STATUS_PHASE = 2;
    static constexpr int STATUS_NEW_BREATH = 3;
    static constexpr int STATUS_EVALUATING = 7;
    // Phases of STATUS_PHASE.
    static constexpr int PHASE_END_OF_TEST = 7;
    static constexpr int PHASE_FORCED_EXPIRATION = 8;
    static constexpr int PHASE_ONE_MORE_SECOND = 11;
    // Reasons of an invalid effort.
    static constexpr int INVALID_TOO_FEW_SEGMENTS = 1;
    static constexpr int INVALID_TOO_LITTLE_BREATHING = 2;
    static constexpr int INVALID_NO_VOLUME_CHANGE = 3;
    static constexpr int INVALID_NO_PAIR = 4;
    static constexpr int INVALID_TOO_FEW_BEFORE_EXPIRATION = 5;
    static constexpr int INVALID_TOO_SMALL = 6;

    static constexpr int SEGMENT_COUNT = 12;
    static constexpr int SEGMENT_PRESET_POINTS = 2400;
    static constexpr int HISTORY_PRESET = 8000;
    static constexpr int MAX_SAMPLES = 32767;
    static constexpr double SAMPLE_SECONDS = 0.01;

    struct FLOW_VOL_TIME
    {
        double flow = 0.0;   // L/s
        double volume = 0.0; // L
        double time = 0.0;   // s
    };

    QVXFVCTestController(QVXVKTRBoss* boss, QVXTestInterface* testInterface);
    ~QVXFVCTestController() override;

    // The screens relax the effort check when they open; strict mode asks
    // for more breathing before the forced manoeuvre.
    static void SetRelaxedEffortCheck(bool relaxed);
    static bool IsRelaxedEffortCheck();

    bool IsStrictEffortCheck() override;
    // Connects device 0, arms the hardware and activates flow and volume.
    bool ConfigureHardware(bool syringe) override;
    using QVXTestController::CheckCalibration;
    bool CheckCalibration(const QVXCalibrationRecord& record);
    // The effort must be a QVXFVCEffort. False only when the hardware fails
    // before the first point; status 9 tells that an effort was built.
    bool Acquire(QVXPFEffort* effort) override;

    // Only the age is read.
    void SetVisit(QVXVisit* visit) { m_visit = visit; }

private:
    void ResetSegments();
    void PresetSegment(int segment);
    void Store(int segment, int position, const FLOW_VOL_TIME& point);
    void ReadSample(FLOW_VOL_TIME& point);
    void SendSample(const FLOW_VOL_TIME& point);
    void ApplyAnswer(int answer);
    // One sample into the current point; false when no sample came.
    bool TakeSample();
    // Prepares the segment; answers the first free position.
    int BeginSegment(int segment);
    void CollectInspiration();
    void CollectExpiration();
    void NextSegment();
    double Amplitude(int segment) const;
    bool BuildEffort();
    void Notify(int code, int parameter);

    CHANNEL_ID m_flowChannel = CHAN_Flow;
    CHANNEL_ID m_volumeChannel = CHAN_Volume;
    QVXFVCEffort* m_effort = nullptr;
    QVXVisit* m_visit = nullptr;
    int m_sampleCounter = 0;
    // The sample count an acquisition stops at: MAX_SAMPLES, or fewer where
    // the effort's time channel cannot store as long.
    int m_sampleLimit = MAX_SAMPLES;
    bool m_reachedLimit = false;
    int m_segment = 0;
    int m_forcedExpiration = -1;
    int m_forcedInspiration = -1;
    bool m_stop = false;
    bool m_endOfSegment = false;
    bool m_restart = false;
    bool m_discard = false;
    bool m_wrapped = false;
    FLOW_VOL_TIME m_current;
    FLOW_VOL_TIME m_extreme;
    std::array<std::vector<FLOW_VOL_TIME>, SEGMENT_COUNT> m_segments;
    std::array<int, SEGMENT_COUNT> m_counts{};
    std::vector<int> m_order;
};
