#pragma once

#include "QVXHwTypeSet.h"

#include <cstdint>
#include <vector>

// The main analyzer's set-up defaults and choices per hardware type.
namespace QVXKTRTables
{
// I/O manager by type (type 5 chooses by port).
extern const QVXHwTypeSet BoardAnalyzerTypes;
extern const QVXHwTypeSet USBAnalyzerTypes;

// Set-up entries kept in the registry, in the order they are assigned.
extern const std::vector<int32_t> RegistryEntries;

// 7100-7105: pre-line flush, relieve, flush on entry, valve delay, empty
// chamber times and valve dead space.
extern const std::vector<QVXHwTypeRow<6>> DLCOTiming;
// 5000, 5006, 5001, 5004.
extern const std::vector<QVXHwTypeRow<4>> GasCalO2Timing;
// 5003, 5005.
extern const std::vector<QVXHwTypeRow<2>> GasCalCO2Timing;
// 5004 and 5005 as the versions before the 50 % time gave them, which every
// one of them wrote back at exit.
extern const std::vector<QVXHwTypeRow<1>> EarlierGasCalO2PDRespPct;
extern const std::vector<QVXHwTypeRow<1>> EarlierGasCalCO2PDRespPct;
// 8000, 8001.
extern const std::vector<QVXHwTypeRow<2>> N2Deadspace;
// 2800.
extern const std::vector<QVXHwTypeRow<1>> LoFlowNoiseThresh;
// 9001, 9000, 9002.
extern const std::vector<QVXHwTypeRow<1>> PlethBoxDelay;
extern const std::vector<QVXHwTypeRow<1>> PlethMouthDelay;
extern const std::vector<QVXHwTypeRow<1>> PlethFlowDelay;
// Gain of channel 96 and offset of channel 35.
extern const std::vector<QVXHwTypeRow<1>> CO2CBVGain;
extern const std::vector<QVXHwTypeRow<1>> CO2VOffset;
// Minimum runtimes of the main power and the gas-exchange vacuum, seconds.
extern const std::vector<QVXHwTypeRow<1>> MainPowerRuntime;
extern const std::vector<QVXHwTypeRow<1>> GXVacuumRuntime;
// Inspired value, expired value in human mode and outside it, of SimCO2%.
extern const std::vector<QVXHwTypeRow<3>> SimCO2Values;

// Units whose sqrt calibration stays as stored (and whose flow volts gain
// is 1.2).
extern const QVXHwTypeSet StoredSqrtCalTypes;
// Units whose flow volts gain depends on the stroke algorithm.
extern const QVXHwTypeSet StrokeGainTypes;
// Units whose flow channel 3 is configured from the syringe strokes.
extern const QVXHwTypeSet StrokeFlowTypes;
// Units with a fixed transducer kind.
extern const QVXHwTypeSet FixedPneumoTypes;
// Units with the high-pressure sample cells (32, 49, 65).
extern const QVXHwTypeSet HighCellTypes;
// Units whose derived N2 factor is 1.0 and Ar factor 0.
extern const QVXHwTypeSet PlainN2Types;
// Units whose wet CO2 channel keeps its own model.
extern const QVXHwTypeSet OwnCO2ModelTypes;
} // namespace QVXKTRTables
