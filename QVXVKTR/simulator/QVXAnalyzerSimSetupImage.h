#pragma once

#include "QVXAnalyzerSimulator.h"

#include <cstdint>
#include <vector>

class QVXOleDateTime;

// What a simulated analyzer holds as its set-up when it starts, laid out as
// the analyzer's I/O manager reads it: the set-up image in its memory, or
// for the units that keep their flow image on the workstation, that file.
// Blank memory would be refused at connect, or read as a unit of another
// type.
namespace QVXAnalyzerSimSetupImage
{
// Whether the analyzer of the configuration keeps its set-up in its own
// memory: the 32-input family, the spirometer heads from firmware 1.03 on
// and the pulmonary carts.
bool KeepsSetupInMemory(const QVXAnalyzerSimulator::Config& config);
// Whether the unit keeps its flow image in a file of the workstation's.
bool KeepsFlowImageInFile(const QVXAnalyzerSimulator::Config& config);

// The dimming of the CO2 source its set-up checks the analyzer with.
constexpr double CO2_REFERENCE_DIMMED_VOLTS = 0.13;

// The gas analyzers as they leave the set-up bench: not set up yet (for the
// set-up wizard's gas step), or set up at the factory.
enum class GasSetup
{
    Fresh,
    Factory,
};

// The image 0 of a fresh set-up: the analyzer's identity (its hardware type
// and a serial number of the simulator's, set up at the date given), and
// where the image holds them the flow set-up of the calibration the
// simulator encodes with, so that the workstation reads the scenario's
// flows back, and the environment sensors set up. Its gas sensors, where
// it has them, are not set up yet, or set up at the factory: their serial
// numbers, the set-up date and room pressure, and the results of a gas
// set-up of the analyzer on the bench, its dimmed reference and calibration
// volts among them. Empty when the analyzer keeps no set-up in memory.
std::vector<uint8_t> Build(const QVXAnalyzerSimulator::Config& config, const QVXOleDateTime& setupDate,
                           GasSetup gas = GasSetup::Fresh);
// The flow image (image 2) of that set-up, for the units that keep it apart
// from their identity; empty for the others.
std::vector<uint8_t> BuildFlowImage(const QVXAnalyzerSimulator::Config& config,
                                    const QVXOleDateTime& setupDate);

// Writes the images where the analyzer keeps them: into the simulator's
// memory, or the flow image into the file of the simulated line's folder
// (a real cart's configuration folder is never written); nothing for an
// analyzer that keeps no set-up.
void Install(QVXAnalyzerSimulator& simulator, const QVXOleDateTime& setupDate,
             GasSetup gas = GasSetup::Fresh);
} // namespace QVXAnalyzerSimSetupImage
