#pragma once

#include "QVXAnalyzerScenario.h"
#include "QVXAnalyzerSimulator.h"

#include <vector>

// The technician at the calibration syringe of the "syringe" scenario. At
// each start of the analyzer's stream he first holds the syringe still, long
// enough for a program to zero the flow there; then he fills it the other
// way and strokes it, withdrawing and injecting in turn as the set-up
// wizard's flow step and the workstation's flow calibration ask. On a unit
// of the flow set-up bench (a type that keeps its set-up in its own memory,
// awaiting its flow set-up) he follows the flow step of its pneumotach with
// the default three efforts: the alignment flow, then each target flow of
// the shape table, each pair of strokes three times; at a cart's pneumotach
// he strokes at QVXAnalyzerScenario::SYRINGE_MEAN_FLOW. A stroke the program
// stopped reading before it ended is stroked again.
class QVXSyringeTechnician
{
public:
    static constexpr int EFFORTS = 3;
    // Longer than a flow zero reads the analyzer in one stream.
    static constexpr double STILL_SECONDS = 3.5;

    // On the flow set-up bench when the type has one and the unit is not a
    // cart's.
    QVXSyringeTechnician(int hwType, bool onCart);
    // Whether a unit of the type stands on the flow set-up bench.
    static bool OnSetupBench(int hwType, bool onCart);

    // The asked flow of stroke k (from 0): negative withdraws, positive
    // injects.
    double AskedFlow(int stroke) const;
    // What stroke k is on the analyzer: a tenth under the asked mean flow
    // (the half sine's tails under the noise threshold read as no flow,
    // which lifts a slow stroke's mean, and its peak stays inside the low
    // range), the asked flow itself for a stroke of under half a second.
    QVXAnalyzerScenario Stroke(int stroke) const;
    // The flows the technician strokes at, a pair each, in order; they
    // repeat after the last.
    const std::vector<double>& Flows() const { return m_flows; }

    // A unit of the flow set-up bench awaits its flow set-up: the simulator
    // encodes its strokes as the flow step reads them (its pneumotach's
    // bare square-root law), and its memory holds that law's constants.
    // A cart's analyzer keeps the calibration given, which its memory's
    // flow set-up and the workstation's flow wiring read back.
    static void ApplyTo(QVXAnalyzerSimulator::Config& config, bool onCart);

private:
    std::vector<double> m_flows;
};
