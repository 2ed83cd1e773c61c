#pragma once

#include "QVXOleDateTime.h"
#include "QVXPlethEffort.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// Body-box efforts for tests, the gallery and the benchmarks, sampled at
// 125 Hz as the box records them. Box pressure in the recorder's units
// (+-60 fills the open-data scale of 100 at 60 %), flow in ml/sec, mouth
// pressure in cmH2O x 10.
//
// Open shutter: panting at 1.5 Hz, flow = -slope * (box - centre), with a
// loop opened by the flow leading the box pressure (loopPhase). A
// degenerate loop (loopPhase 0) puts every sample on one line: the line the
// effort fits is then the line the samples lie on. The positive box half
// of each cycle can be larger than the negative one (lopsided), and the
// first cycles larger than the rest (leadingCycles), so that the middle of
// the analysed cycles, the centre of the whole trace and the zero-flow box
// pressure all differ.
// Closed shutter: panting against the shutter, mouth = mouthPerBox * box.
namespace PlethSynthetic
{
struct Shape
{
    double boxCentre = 8.0;
    double boxAmplitude = 60.0;
    double lopsided = 1.0;    // positive half / negative half of the box swing
    double flowPerBox = 15.0; // ml/sec per box unit
    double loopPhase = 0.35;  // radians by which the flow leads
    int cycles = 8;
    int leadingCycles = 0;     // first cycles this much larger...
    double leadingScale = 1.6; // ...by this factor
    double closedBox = 300.0;
    double mouthPerBox = -0.45;
    double closedPhase = 0.12;
    double closedCentreBox = 0.0;
    double closedCentreMouth = 0.0;
};

constexpr double SAMPLES_PER_SECOND = 125.0;
constexpr double PANT_HZ = 1.5;

// The open-shutter trace; samples (box, flow).
inline QVXPlethOpenSourceData OpenTrace(const Shape& shape)
{
    QVXPlethOpenSourceData trace;
    const int perCycle = int(SAMPLES_PER_SECOND / PANT_HZ);
    for (int k = 0; k < shape.cycles * perCycle; ++k)
    {
        const double phase = 2.0 * std::numbers::pi * k / perCycle;
        const double scale = k / perCycle < shape.leadingCycles ? shape.leadingScale : 1.0;
        const double swing = std::sin(phase);
        const double boxSwing = shape.boxAmplitude * scale * (swing > 0.0 ? shape.lopsided : 1.0) * swing;
        const double flowSwing = std::sin(phase + shape.loopPhase);
        const double flowBox =
            shape.boxAmplitude * scale * (flowSwing > 0.0 ? shape.lopsided : 1.0) * flowSwing;
        // Panting starts with an expiration: flow out first.
        trace.AddTracePoint({shape.boxCentre - boxSwing, shape.flowPerBox * flowBox});
    }
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return trace;
}

inline QVXPlethClosedSourceData ClosedTrace(const Shape& shape)
{
    QVXPlethClosedSourceData trace;
    const int perCycle = int(SAMPLES_PER_SECOND / PANT_HZ);
    for (int k = 0; k < 6 * perCycle; ++k)
    {
        const double phase = 2.0 * std::numbers::pi * k / perCycle;
        const double box = shape.closedBox * std::sin(phase);
        const double mouth = shape.mouthPerBox * shape.closedBox * std::sin(phase + shape.closedPhase);
        trace.AddTracePoint({shape.closedCentreBox + box, shape.closedCentreMouth + mouth});
    }
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return trace;
}

// An effort with both traces and the lines the test fits to them.
inline QVXPlethEffort Effort(const Shape& shape, int hour, int minute, int kind = 0)
{
    QVXPlethEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 12, 14, hour, minute, 0));
    effort.SetEffortTypeID(uint8_t(kind));
    effort.GetPlethOpenSourceData() = OpenTrace(shape);
    effort.GetPlethClosedSourceData() = ClosedTrace(shape);
    effort.Calculate(nullptr);
    return effort;
}
} // namespace PlethSynthetic
