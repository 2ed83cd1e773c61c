#pragma once

#include "QVXSqrtTable.h"
#include "QVXTestController.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// Captures one calibration-syringe stroke through the flow sensor per run,
// on its worker thread, at the main device's native rate and with the flow
// correction off, into a point list the calibration screen shares. The
// screen computes the correction from the strokes.
class QVXFlowCalTestController : public QVXTestController
{
public:
    // One sample of a stroke.
    struct FLOW_CAL_PNT
    {
        double time = 0.0;      // s: point index / sample rate
        double flow = 0.0;      // L/s, channel Flow
        double flowVolts = 0.0; // V, channel FlowV
        double volume = 0.0;    // L from where the stroke's volume was last zeroed
    };

    // Tells stroke samples from the filling of the syringe and from the
    // stillness that ends the stroke. The threshold's sign is the stroke's
    // direction: positive expiratory (pushed out), negative inspiratory.
    class StrokeDetector
    {
    public:
        struct Step
        {
            bool append = false; // the sample belongs to the stroke
            bool ended = false;  // the stroke has been still long enough
            double volume = 0.0; // measured volume less the volume zero
        };

        StrokeDetector(double thresholdLps, int sampleRateHz, bool recordEverything);

        // One sample of flow and of the measured volume.
        Step Examine(double flowLps, double measuredVolume);
        // Still samples that end the stroke: a tenth of a second, or the
        // time to move 0.1 L at the stroke's mean flow when that is longer.
        int QuietSamplesNeeded() const;
        bool HasStarted() const { return m_started; }
        bool HasEnded() const { return m_ended; }

        // Whether a point newly stored at the index is announced to the
        // screen: every 50 ms of stroke, never the first point.
        static bool IsAnnounced(int index, int sampleRateHz);

    private:
        enum class Kind
        {
            Stroke,
            Reverse,
            Quiet,
        };
        Kind Classify(double flowLps) const;

        double m_threshold;
        int m_sampleRate;
        bool m_recordEverything;
        bool m_started = false;
        bool m_ended = false;
        double m_flowSum = 0.0;
        int32_t m_strokeSamples = 0;
        int32_t m_quietSamples = 0;
        double m_volumeZero = 0.0;
    };

    QVXFlowCalTestController(QVXVKTRBoss* boss, QVXTestWindow* window);
    // Stops the thread before the members it uses go.
    ~QVXFlowCalTestController() override;

    // For the next run: whether every sample is recorded without stroke
    // detection; the syringe volume (kept for the screen, not used by the
    // run); the stroke threshold in L/s, its sign the stroke's direction;
    // the flow correction to apply (null: none); the screen's lock and
    // point list (the list is changed only under the lock, when given).
    void SetTestParameters(bool recordEverything, double syringeVolume, double thresholdLps,
                           const QVXSqrtTable* correction, std::mutex* lock,
                           std::vector<FLOW_CAL_PNT>* points);

    void Run() override;

    bool IsStopped() const { return m_stopped; }
    double GetSyringeVolume() const { return m_syringeVolume; }
    const QVXSqrtTable& GetCorrectionTable() const { return m_correction; }

private:
    std::atomic<bool> m_stopped{false};
    bool m_recordEverything = false;
    double m_syringeVolume = 0.0;
    double m_threshold = 0.0;
    QVXSqrtTable m_correction;
    std::mutex* m_lock = nullptr;
    std::vector<FLOW_CAL_PNT>* m_points = nullptr;
};
