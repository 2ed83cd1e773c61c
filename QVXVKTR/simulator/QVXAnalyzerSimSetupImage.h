#pragma once

#include "QVXAnalyzerSimulator.h"

#include <cstdint>
#include <vector>

class QVXOleDateTime;

// What a simulated analyzer of the families that keep their set-up in their
// own memory holds there when it starts: the analyzer's set-up image, laid
// out as the analyzer's I/O manager reads it. Blank memory would be refused
// at connect.
namespace QVXAnalyzerSimSetupImage
{
// Whether the analyzer of the configuration keeps its set-up in memory.
bool KeepsSetupInMemory(const QVXAnalyzerSimulator::Config& config);

// The dimming of the CO2 source its set-up checks the analyzer with.
constexpr double CO2_REFERENCE_DIMMED_VOLTS = 0.13;

// The gas analyzers as they leave the set-up bench: not set up yet (for the
// set-up wizard's gas step), or set up at the factory.
enum class GasSetup
{
    Fresh,
    Factory,
};

// The image of a fresh set-up: the analyzer's identity (its hardware type
// and a serial number of the simulator's, set up at the date given), the
// flow set-up of the calibration the simulator encodes with, so that the
// workstation reads the scenario's flows back, and the environment sensors
// set up. Its gas sensors, where it has them, are not set up yet, or set up
// at the factory: their serial numbers, the set-up date and room pressure,
// and the results of a gas set-up of the analyzer on the bench, its dimmed
// reference and calibration volts among them. Empty when
// the analyzer keeps no set-up in memory.
std::vector<uint8_t> Build(const QVXAnalyzerSimulator::Config& config, const QVXOleDateTime& setupDate,
                           GasSetup gas = GasSetup::Fresh);

// Writes the image into the simulator's memory where the analyzer keeps it;
// nothing for an analyzer that keeps no set-up in memory.
void Install(QVXAnalyzerSimulator& simulator, const QVXOleDateTime& setupDate,
             GasSetup gas = GasSetup::Fresh);
} // namespace QVXAnalyzerSimSetupImage
