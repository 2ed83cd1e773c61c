#pragma once

#include <cstdint>
#include <vector>

// What the flow set-up does per hardware type, pneumotach kind and whether a
// mechanical lung makes the strokes: how many target flows, which ones with
// their guideline colours, and the alignment strokes' targets and graph.
class QVXFlowSetupTables
{
public:
    // Guideline colours (red in the low byte).
    static constexpr uint32_t MAGENTA = 0xFF00FF;
    static constexpr uint32_t NAVY = 0x800000;
    static constexpr uint32_t PINK = 0xB469FF;
    static constexpr int TAQUEL = 0;
    static constexpr int DIRECT_CONNECT = 1;

    struct Targets
    {
        std::vector<double> flows; // L/s
        std::vector<uint32_t> colours;
    };
    struct Alignment
    {
        // One target by hand, two with the mechanical lung.
        std::vector<double> targets;
        double rangeA = 0.0;
        double rangeB = 0.0;
        double axisFlow = 0.0;
    };

    static int RateCount(int hardwareType, int kind, bool usingMechLung);
    static Targets TargetFlows(int hardwareType, int kind, bool usingMechLung);
    static Alignment AlignmentTargets(int hardwareType, int kind, bool usingMechLung);
};
