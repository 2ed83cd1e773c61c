#pragma once

#include "QVXAnalyzerScenario.h"
#include "QVXAnalyzerSimulator.h"

// The simulated cart as the program QVXAnalyzerSim starts it, for that
// program and for tests that run the workstation on the same cart: the
// analyzer of the hardware type in the room of this data home's settings,
// encoding the scenario's subject's flows as the workstation reads them
// back, with a fresh set-up in its memory where it keeps one.
namespace QVXAnalyzerSimStart
{
// The simulator's settings (on the gas set-up bench with a gas-calibration
// unit beside it when asked).
QVXAnalyzerSimulator::Config Configure(int hwType, QVXAnalyzerScenario::Kind kind, bool gasCalUnit = false);

// The analyzer's memory as it starts (its set-up made now) and the
// scenario's subject at its sensor (for the syringe scenario, a technician
// who strokes as a program of the hardware type asks).
void Prepare(QVXAnalyzerSimulator& simulator, QVXAnalyzerScenario::Kind kind, int hwType);
} // namespace QVXAnalyzerSimStart
