/*
 * Holds the constants by which the analyzer's behaviour differs between hardware types: sets that
 * answer a yes or no question, and tables that give values. QVXLookupHwType reads a table from the
 * top and takes the first row that holds the type, so an earlier row wins over a later one. The
 * last row is returned without testing its types, which is why it is written with an empty set and
 * must stay at the end.
 */
#include "QVXKTRVKTRTables.h"

namespace QVXKTRTables
{
// The two sets share no type, and type 5 is in neither because the constructor settles it by port.
const QVXHwTypeSet BoardAnalyzerTypes{{1, 4}, {6, 11}, {13, 13}, {15, 15}, {17, 19}};
const QVXHwTypeSet USBAnalyzerTypes{{20, 24}, {26, 28}, {30, 30}, {32, 35}, {37, 38}, {40, 46},
                                    {49, 49}, {51, 53}, {55, 55}, {57, 62}, {65, 65}};

// An id must be listed here for the constructor to put it in the segment whose flags AfterConnect
// changes as a whole.
const std::vector<int32_t> RegistryEntries = {
    3012, 4014, 5002, 5800, 5801, 5000, 5003, 5006, 5001, 5004, 5005, 5007, 2500, 2505, 2506, 2503,
    2507, 2800, 2850, 2851, 2852, 5200, 5900, 7000, 7001, 7002, 7100, 7101, 7102, 7103, 7104, 7105,
    9000, 9001, 9002, 9003, 8000, 8001, 5850, 5851, 5852, 5853, 5860, 5861, 5862, 5863, 5864};

// Type 8 starts with 60.0 and type 3 with 10.0; type 20 is in no row and gets the last row's 5.0.
const std::vector<QVXHwTypeRow<6>> DLCOTiming = {
    {{{1, 2}, {7, 8}}, {60.0, 5.0, 12.0, 0.25, 0.5, 0.145}},
    {{{3, 4}, {10, 11}, {15, 15}, {18, 19}, {22, 23}, {27, 28}, {34, 35}, {52, 53}, {58, 59}},
     {10.0, 4.0, 8.0, 0.25, 1.9, 0.12}},
    {{}, {5.0, 4.0, 5.0, 0.25, 1.9, 0.12}}};

// Every type takes its phase delay at the step's 50 % time: the delay aligns
// the gas with the flow as their channels read them, and the flow comes
// through the input filter some 26 ms late, which a gas step does not show.
// The 50 % time falls short of the line's mean transit (the equal-area time)
// by a third of its time constant, close to that lag on these analyzers.
const std::vector<QVXHwTypeRow<4>> GasCalO2Timing = {
    {{{13, 13}, {15, 15}}, {-0.03, 2.5, 2.5, 50.0}},
    {{{21, 23}, {26, 28}, {33, 35}, {40, 42}, {60, 62}}, {0.05, 4.0, 4.0, 50.0}},
    {{{32, 32}, {49, 49}, {65, 65}}, {0.0, 7.0, 7.0, 50.0}},
    {{{51, 53}}, {-0.005, 4.0, 4.0, 50.0}},
    {{}, {0.0, 4.0, 4.0, 50.0}}};

// Holds the time offset and the response percentage only; the flush times come from the O2 table.
const std::vector<QVXHwTypeRow<2>> GasCalCO2Timing = {{{{13, 13}, {15, 15}}, {-0.03, 50.0}},
                                                      {{{21, 22}, {26, 27}, {33, 34}}, {0.05, 50.0}},
                                                      {{{51, 52}}, {-0.005, 50.0}},
                                                      {{}, {0.0, 50.0}}};

// For type 32 this gives 0.0 against the 50.0 in GasCalO2Timing; for type 21 both give 50.0.
const std::vector<QVXHwTypeRow<1>> EarlierGasCalO2PDRespPct = {
    {{{13, 13}, {15, 15}, {21, 23}, {26, 28}, {33, 35}, {40, 42}, {60, 62}}, {50.0}}, {{}, {0.0}}};
const std::vector<QVXHwTypeRow<1>> EarlierGasCalCO2PDRespPct = {
    {{{13, 13}, {15, 15}, {21, 22}, {26, 27}, {33, 34}}, {50.0}}, {{}, {0.0}}};

// The first column is for the first breath and the second for later ones; they differ only in the
// middle row, where type 22 gets 0.17 and then 0.1.
const std::vector<QVXHwTypeRow<2>> N2Deadspace = {
    {{{2, 2}, {4, 4}, {8, 8}, {11, 11}, {15, 15}, {19, 19}}, {0.235, 0.235}},
    {{{22, 23}, {27, 28}, {34, 35}}, {0.17, 0.1}},
    {{}, {0.15, 0.15}}};

const std::vector<QVXHwTypeRow<1>> LoFlowNoiseThresh = {
    {{{20, 24}, {26, 28}, {30, 30}, {32, 35}, {49, 49}, {51, 53}, {57, 59}, {65, 65}}, {0.006}},
    {{{55, 55}}, {0.0035}},
    {{}, {0.003}}};

// The three delay tables group the types independently: type 60 gets 0.0 for the box, 0.04 for the
// mouth and 0.255 for flow.
const std::vector<QVXHwTypeRow<1>> PlethBoxDelay = {{{{6, 11}}, {0.016}}, {{{17, 19}}, {0.008}}, {{}, {0.0}}};
const std::vector<QVXHwTypeRow<1>> PlethMouthDelay = {{{{6, 8}}, {0.008}}, {{{60, 62}}, {0.04}}, {{}, {0.0}}};
const std::vector<QVXHwTypeRow<1>> PlethFlowDelay = {
    {{{9, 11}}, {0.032}}, {{{60, 62}}, {0.255}}, {{}, {0.0}}};

// The types with gain 0.0 are the same ones that get the 0.2 offset in CO2VOffset and that form
// OwnCO2ModelTypes, so a change to one list calls for a look at the others.
const std::vector<QVXHwTypeRow<1>> CO2CBVGain = {
    {{{13, 13}, {15, 15}, {21, 22}, {26, 27}}, {0.0}}, {{{33, 34}, {51, 52}}, {0.0518}}, {{}, {0.0418235}}};
const std::vector<QVXHwTypeRow<1>> CO2VOffset = {{{{13, 13}, {15, 15}, {21, 22}, {26, 27}}, {0.2}},
                                                 {{}, {0.0}}};

const std::vector<QVXHwTypeRow<1>> MainPowerRuntime = {{{{1, 11},
                                                         {13, 13},
                                                         {15, 15},
                                                         {17, 24},
                                                         {26, 28},
                                                         {30, 30},
                                                         {32, 35},
                                                         {49, 49},
                                                         {51, 53},
                                                         {57, 59},
                                                         {65, 65}},
                                                        {1800}},
                                                       {{}, {900}}};
const std::vector<QVXHwTypeRow<1>> GXVacuumRuntime = {
    {{{13, 13}, {15, 15}, {21, 23}, {26, 28}}, {600}}, {{{32, 32}, {49, 49}, {65, 65}}, {300}}, {{}, {120}}};

const std::vector<QVXHwTypeRow<3>> SimCO2Values = {{{{22, 23}, {27, 28}, {34, 35}}, {0.033, 4.1, 0.033}},
                                                   {{}, {0.0385, 6.1, 1.0385}}};

const QVXHwTypeSet StoredSqrtCalTypes{{21, 24}, {26, 28}, {33, 35}, {51, 53}};
const QVXHwTypeSet StrokeGainTypes{{20, 20}, {30, 30}, {32, 32}, {49, 49}, {57, 59}, {65, 65}};
// Shares no type with StrokeGainTypes and contains all of StoredSqrtCalTypes.
const QVXHwTypeSet StrokeFlowTypes{{1, 11},  {13, 13}, {15, 15}, {17, 19}, {21, 24},
                                   {26, 28}, {33, 35}, {38, 38}, {51, 53}};
// These are the StrokeGainTypes without 57 to 59, whose pneumotach type SetDevSpecInt can still
// change.
const QVXHwTypeSet FixedPneumoTypes{{20, 20}, {30, 30}, {32, 32}, {49, 49}, {65, 65}};
// Each of these is also in FixedPneumoTypes.
const QVXHwTypeSet HighCellTypes{{32, 32}, {49, 49}, {65, 65}};
const QVXHwTypeSet PlainN2Types{{15, 15}, {22, 23}, {27, 28}, {34, 35}};
const QVXHwTypeSet OwnCO2ModelTypes{{13, 13}, {15, 15}, {21, 22}, {26, 27}};
} // namespace QVXKTRTables
