#pragma once

#include "QVXChanModel.h"

#include <string>
#include <vector>

// One syringe-stroke sample: time (s from the stroke's start), the
// zero-corrected low-range and high-range pressure volts, the combined flow
// volts, the flow (L/s) and the volume (L from the stroke's start).
struct FLOW_CAL_PNT
{
    double time = 0.0;
    double loVolts = 0.0;
    double hiVolts = 0.0;
    double flowVolts = 0.0;
    double flow = 0.0;
    double volume = 0.0;
};

// A stroke reduced to its peaks (minimum for a withdrawal, maximum for an
// injection), means, volume and crossing times (s from the stroke start).
struct STROKE_STATS
{
    double volume = 0.0;
    double loPeak = 0.0;
    double loAvg = 0.0;
    double loTime50 = 0.0;
    double loPeakTime = 0.0;
    double hiPeak = 0.0;
    double hiAvg = 0.0;
    double hiTime50 = 0.0;
    double hiPeakTime = 0.0;
    double flowVoltsPeak = 0.0;
    double flowVoltsAvg = 0.0;
    double flowPeak = 0.0;
    double flowAvg = 0.0;

    STROKE_STATS& operator+=(const STROKE_STATS& other);
    STROKE_STATS DividedBy(double count) const;
};

// The transfer factor of one target flow and direction, and its window.
struct STROKE_STF_DATA
{
    bool outOfRange = false;
    double min = 0.0;
    double max = 0.0;
    double stf = 0.0;
};

// The per-target results of one direction.
struct STROKE_SHAPE
{
    std::vector<double> volts;
    std::vector<double> volumes; // litres
    std::vector<STROKE_STF_DATA> stf;
};

// The alignment constants of one direction. The low-range offset stays in
// the step; the other four are stored in the instrument.
struct FLOW_ALIGNMENT
{
    double loOffset = 0.0;
    double loGain = 0.0;
    double hiOffset = 0.0;
    double hiGain = 0.0;
    double phaseDiff = 0.0; // seconds
};

// The computations of the flow set-up between a stroke's samples and the
// constants stored in the instrument: stroke statistics, alignment of the
// low-range with the high-range sensor, transfer factors and the shape
// table. Pure functions: the flow step hands in its members.
class QVXFlowSetupCalc
{
public:
    // The transfer-factor window every target flow is judged by.
    static constexpr double STF_WINDOW_MIN = 0.8;
    static constexpr double STF_WINDOW_MAX = 1.1;
    static constexpr int SHAPE_TABLE_POINTS = 4097;
    static constexpr double SHAPE_TABLE_MIN_VOLTS = -10.0;
    static constexpr double SHAPE_TABLE_STEP_VOLTS = 0.0048828125; // 20 V / 4096

    static double SignedSqrt(double x);
    // Volts a and b measured at flows c and d: flow = gain x (ssqrt(volts) -
    // offset).
    static void SolveSqrtLaw(double a, double b, double c, double d, double& gain, double& offset);
    // When the low-range and the high-range volts first reach percent of a
    // and of b: whole multiples of the sample interval, the first sample one
    // interval; 0 when never reached.
    static void FindCrossingTimes(const std::vector<FLOW_CAL_PNT>& points, double aValue, double bValue,
                                  double percent, double sampleInterval, double& aTime, double& bTime);

    struct StrokeDump
    {
        // Empty: no files (the default).
        std::string folder;
        int effortCount = 0;
    };
    // An odd stroke index is an injection (positive values count), an even
    // one a withdrawal (negative values). The low-range volts count above
    // the instrument's noise threshold; a sample rate of 0 leaves the
    // crossing times 0.
    static STROKE_STATS EvaluateStroke(const std::vector<FLOW_CAL_PNT>& points, int strokeIndex,
                                       double loNoiseThreshold, bool usingMechLung, int sampleRate,
                                       const StrokeDump& dump);
    static STROKE_STATS EvaluateStroke(const std::vector<FLOW_CAL_PNT>& points, int strokeIndex,
                                       double loNoiseThreshold, bool usingMechLung, int sampleRate)
    {
        return EvaluateStroke(points, strokeIndex, loNoiseThreshold, usingMechLung, sampleRate, StrokeDump());
    }

    // Low-range alignment from a withdrawal (stroke 0) and an injection
    // (stroke 1) at the first alignment target, averaged over effortCount
    // efforts; false with the constants kept when there are fewer than two
    // strokes.
    static bool AlignFromTwoStrokes(const std::vector<STROKE_STATS>& strokes, int effortCount,
                                    FLOW_ALIGNMENT& inspiratory, FLOW_ALIGNMENT& expiratory);
    // Complete alignment from strokes 0..3 at the two alignment targets;
    // false with the constants cleared when there are fewer than four.
    static bool AlignFromFourStrokes(const std::vector<STROKE_STATS>& strokes, double firstTarget,
                                     double secondTarget, FLOW_ALIGNMENT& inspiratory,
                                     FLOW_ALIGNMENT& expiratory);

    // Fits the linearisation to one withdrawal and one injection per target
    // flow, derives each transfer factor and samples the shape table; false
    // when a factor lies outside the window or the stroke count is wrong.
    // Marks a factor outside its window; the window's ends are inside it.
    static void JudgeFactor(STROKE_STF_DATA& factor);
    static bool GenerateShapeTable(const std::vector<double>& targets,
                                   const std::vector<STROKE_STATS>& strokes, double syringeVolume,
                                   int pneumoKind, STROKE_SHAPE& inspiratory, STROKE_SHAPE& expiratory,
                                   QVXChanModel& shapeTable);
};
