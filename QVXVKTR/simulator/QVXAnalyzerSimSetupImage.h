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

// The image of a fresh set-up: the analyzer's identity (its hardware type
// and a serial number of the simulator's, set up at the date given), the
// flow set-up of the calibration the simulator encodes with, so that the
// workstation reads the scenario's flows back, and environment and gas
// sensors not yet set up. Empty when the analyzer keeps no set-up in memory.
std::vector<uint8_t> Build(const QVXAnalyzerSimulator::Config& config, const QVXOleDateTime& setupDate);

// Writes the image into the simulator's memory where the analyzer keeps it;
// nothing for an analyzer that keeps no set-up in memory.
void Install(QVXAnalyzerSimulator& simulator, const QVXOleDateTime& setupDate);
} // namespace QVXAnalyzerSimSetupImage
