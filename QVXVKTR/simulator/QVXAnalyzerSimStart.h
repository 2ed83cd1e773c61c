#pragma once

#include "QVXAnalyzerScenario.h"
#include "QVXAnalyzerSimulator.h"
#include "QVXOleDateTime.h"

#include <string>

// The simulated cart as the program QVXAnalyzerSim starts it, for that
// program and for tests that run the workstation on the same cart: the
// analyzer of the hardware type in the room of this data home's settings,
// encoding the scenario's subject's flows as the workstation reads them
// back, with a set-up in its memory where it keeps one.
namespace QVXAnalyzerSimStart
{
struct Options
{
    int hwType = 21;
    QVXAnalyzerScenario::Kind kind = QVXAnalyzerScenario::Kind::TidalBreathing;
    // On the gas set-up bench, with a gas-calibration unit beside it and its
    // gas analyzers not set up yet (otherwise set up at the factory).
    bool gasSetupBench = false;
    // The analyzer of a cart whose flow set-up is done, as the workstation
    // finds it. Otherwise, in the syringe scenario, a unit that keeps its
    // set-up in its own memory stands on the flow set-up bench awaiting its
    // flow set-up, its pneumotach read by the bare square-root law.
    bool onCart = false;
    // The exercise ramp played this many times as fast (1 to 20).
    double speedUp = 1.0;
};

// The scenario's subject: the exercise patients hold still while the
// analyzer zeroes its flow at the start of each stream.
QVXAnalyzerScenario Scenario(const Options& options);

QVXAnalyzerSimulator::Config Configure(const Options& options);

// Why a workstation cannot take the simulated analyzer of this type as its
// cart on the simulator's line; empty when it can.
std::string CartRefusal(int hwType);

// A cart whose analyzer reads O2 and CO2 calibrates them on a
// gas-calibration unit of its own.
bool HasGasAnalyzers(int hwType);

// The day the simulated unit left the factory, set up: the same on every
// start and long before any run of a program on it, so that no set-up of
// the factory's reads as made today.
QVXOleDateTime FactoryDate();

// The analyzer's memory as it starts (its set-up made at the factory) and
// the scenario's subject at its sensor (for the syringe scenario, a technician
// who strokes as a program of the hardware type asks).
void Prepare(QVXAnalyzerSimulator& simulator, const Options& options);
} // namespace QVXAnalyzerSimStart
