/*
 * Turns the numeric ids of channels, switches, outputs, instrument models and ports into text
 * through constant tables. The channel, switch and output tables are indexed by the id itself, so
 * an entry's position is its meaning, and an id outside them gets a generated name with its
 * number. Instrument types instead pass through alias tables that fold several numbers into one
 * base type, and the result is then looked up in the name rows. Serial ranges are the exception:
 * they are chosen by the type as given, before any folding.
 */
#include "QVXVKTRDefs.h"

#include "QVXFormat.h"

#include <algorithm>
#include <iterator>

namespace
{
// Indexed by CHANNEL_ID; null where an id has no name.
const char* const channelNames[] = {
    nullptr,
    "Time",
    "Volume",
    "Flow",
    "TotExpVolume",
    "MouthPr",
    "BoxPr",
    "N2%",
    "V",
    "TLC",
    "InsTime",
    "TotTime",
    "ExpVolume",
    "RR",
    "VE",
    "VCO2",
    "FETCO2",
    "FICO2",
    "VO2",
    "FETO2",
    "FIO2",
    "HR",
    "SAO2Cath",
    "SVO2Cath",
    "Watts",
    "RPM",
    "SpeedKPH",
    "Grade",
    "DiaBPKPa",
    "SysBPKPa",
    "STElevV5",
    "STSlopeV5",
    "SWatts",
    "SPO2%",
    "FlowV",
    "CO2V",
    "O2V",
    "N2V",
    "GCV",
    "HRV",
    "SpeedV",
    "ElevV",
    "WattsV",
    "RPMV",
    "MouthPrV",
    "BoxPrV",
    "MIPMEPV",
    "SysBPV",
    "DiaBPV",
    "SPO2V",
    "LoFlowV",
    "HiFlowV",
    "AbStrapV",
    "ChestStrapV",
    "TempV",
    "BaroPrV",
    "HumidityV",
    "VertLStrapV",
    "BatteryV",
    "O2PrPctCorr",
    "CO2PrPctCorr",
    "CalO2",
    "CalCO2",
    "STFCorFlow",
    "DelSTFCorFlow",
    "HRTTL",
    "O2%",
    "CO2%",
    "InsVolume",
    "BrState",
    "DelMouthPr",
    "MaxExpMouth",
    "MaxInsMouth",
    "MaxInsFlow",
    "SimH2O%",
    "BreathFreq",
    "GC",
    "STElev0",
    "STElev20",
    "STElev40",
    "STElev60",
    "STElev80",
    "STElevDyn",
    "MaxExpFlow",
    "BoxPrZeroV",
    "MouthPrZeroV",
    "MIPMEPZeroV",
    "WetO2%",
    "WetCO2%",
    "VESTPD",
    "FECO2%",
    "FEO2%",
    "VCO2MLMIN",
    "VO2MLMIN",
    "VTSTPD",
    nullptr,
    "CO2CBCorr",
    "CO2CBV",
    "LoFlowZeroV",
    "HiFlowZeroV",
    "SimCO2%",
    "MIPMEP",
    "LoSqrtFlow",
    "HiFlowGain",
    "RestWorkRec",
    "EsoPr",
    "PredTLC%",
    "DelFlow",
    "DelVolume",
    "HiSqrtFlow",
    "DelFlowDDC%",
    "AR%",
    "CO2Flow",
    "O2Flow",
    "DelDDCFlow",
    "N2DDCFlow",
    "VEN2DDC",
    "FETN2",
    "DelDDCVolume",
    "DelDDCExpVol",
    "N2DDCInsVol",
    "VICO2",
    "VIO2",
    "TempDegC",
    "BarommHg",
    "Humidity",
    "FEAN2",
    "AvgInsFlowV",
    "AvgExpFlowV",
    "AvgInsLoFloV",
    "AvgExpLoFloV",
    "AvgInsHiFloV",
    "AvgExpHiFloV",
    "VolUncorr",
    "ExpVolUncorr",
    "InsVolUncorr",
    "VDanCO2",
    "VDanO2",
    "SpeedMPH",
    "DiaBPmmHg",
    "SysBPmmHg",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "O2CellPr",
    "CO2CellPr",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "O2V2",
    "O2V3",
    "O2V4",
    "O2V5",
    "O2V6",
    "O2V7",
    "O2V8",
    "LoFlow2V",
    "LoFlow3V",
    "LoFlow4V",
    "LoFlow5V",
    "LoFlow6V",
    "LoFlow7V",
    "LoFlow8V",
    "LoFlow2ZeroV",
    "LoFlow3ZeroV",
    "LoFlow4ZeroV",
    "LoFlow5ZeroV",
    "LoFlow6ZeroV",
    "LoFlow7ZeroV",
    "LoFlow8ZeroV",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Flow2V",
    "Flow3V",
    "Flow4V",
    "Flow5V",
    "Flow6V",
    "Flow7V",
    "Flow8V",
    "Flow2",
    "Flow3",
    "Flow4",
    "Flow5",
    "Flow6",
    "Flow7",
    "Flow8",
    "Volume2",
    "Volume3",
    "Volume4",
    "Volume5",
    "Volume6",
    "Volume7",
    "Volume8",
};

// Indexed by IO_SWITCH_ID, 0 to 39 without gaps, so GetSwitchName tests the bounds but not for
// null. A new switch has to go at the position of its id.
const char* const switchNames[] = {
    "DLCOGasSelect",  "O2GasSelect",     "FlushGasSolenoid",   "CPXCalGas",      "CPXRefGas",
    "PatValveProx",   "PatValveDist",    "PatValveDLCO",       "GCVacuum",       "GCSample",
    "GC500CCPort",    "N2Vacuum",        "BoxCalPump",         "BoxCloseVent",   "BoxRoomRef",
    "Deadweight",     "HeGasSolenoid",   "ComplianceSolenoid", "O2ZeroSolenoid", "GXVacuum",
    "FlowBoardZero",  "NoFlowSolenoids", "ZeroFlow",           "O2Heater",       "PatValvePump",
    "CPXSpanGas",     "GXLoSmpFlow",     "MainDevPwr",         "FlowTransPwr",   "CPXAir",
    "CPXElevCO2",     "GXAutoCal",       "OscRSignal",         "SaveCal",        "TMillBelt",
    "PressBoardZero", "NoPressure",      "GCVacSelect",        "FlowFlush",      "MeasBP",
};

// Indexed by OUTPUT_CHANNEL_ID, 0 to 7, also without gaps.
const char* const outputNames[] = {
    "BikesWatts",    "TMillSpeed",  "TMillGrade", "LoFlowOffsetV",
    "HiFlowOffsetV", "CO2BulbDimV", "NeonGainV",  "OscRSignal%",
};

// Raw ids run up to the next flag bit.
constexpr int32_t rawInputLimit = 0x8000;
// Raw outputs thus span 0x8000 to 0xFFFF, and raw inputs 0x4000 to 0x7FFF.
constexpr int32_t rawOutputLimit = 0x10000;

// One step from a type to the type that stands for it. Lookup does not follow chains, so a base
// must not itself be an alias in the same table.
struct TypeAlias
{
    int32_t alias;
    int32_t base;
};

// Later builds and renumbered units of one model.
const TypeAlias modelAliases[] = {
    {17, 9},  {18, 10}, {19, 11}, {26, 21}, {33, 21}, {43, 21}, {51, 21}, {57, 21}, {27, 22}, {34, 22},
    {44, 22}, {52, 22}, {58, 22}, {28, 23}, {35, 23}, {45, 23}, {53, 23}, {59, 23}, {55, 24},
};

// Members of the two families that the device list names as one.
const TypeAlias familyAliases[] = {
    {20, 30}, {32, 30}, {49, 30}, {65, 30}, {41, 40}, {42, 40}, {60, 40}, {61, 40}, {62, 40},
};

// Base types that GetHwTypeName shows as a series when the family is asked for; other types keep
// their model name even then.
const int32_t familyRows[] = {21, 30, 40};

// Model rows of the analyzers of this product line.
const int32_t analyzerRows[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16,
                                20, 21, 22, 23, 24, 30, 32, 37, 38, 40, 41, 42, 46, 49};

// A type whose display name is a fixed text instead of one built from its number.
struct NamedRow
{
    int32_t type;
    const char* name;
};

const NamedRow otherRows[] = {
    {14, "Portable"},
    {25, "Nonin 7500/9700"},
    {29, "Brix"},
    {36, "Flow Transducer Fixture"},
    {39, "O2 Sensor Fixture"},
    {47, "Lode Ergometer"},
    {48, "TrackMaster"},
    {50, "Perception II"},
    {54, "ANT HR"},
    {56, "SunTech Tango+"},
    {63, "H/P/Cosmos"},
    {64, "ErgoLine Bike"},
};

// Later builds that keep the row of an earlier model.
const TypeAlias sharedRows[] = {{60, 40}, {61, 41}, {62, 42}, {65, 32}};

// Both ends are inclusive.
struct SerialRange
{
    int32_t first;
    int32_t last;
    const char* text;
};

// The ranges do not overlap, so their order does not affect the result. A type in none of them
// yields an empty text.
const SerialRange serialRanges[] = {
    {9, 11, "001-005"}, {17, 19, ">=006"}, {21, 23, "001-003"}, {26, 28, "004"}, {33, 35, "005"},
    {40, 42, "001"},    {43, 45, ">=010"}, {51, 53, "006"},     {57, 59, "007"}, {60, 62, ">=002"},
};

// Returns a type that is not listed unchanged, so lookups in different tables can be applied one
// after another.
template <typename Table> int32_t Lookup(const Table& table, int32_t type)
{
    for (const TypeAlias& row : table)
        if (row.alias == type)
            return row.base;
    return type;
}

template <size_t N> bool Contains(const int32_t (&list)[N], int32_t value)
{
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// Display name of a normalized type as a model; empty when it has no row.
std::string ModelName(int32_t type)
{
    // This folding affects the name alone: NormalizeHwType(65, false) stays 65, yet its model name
    // is "VKTR Analyzer 32".
    type = Lookup(sharedRows, type);
    if (Contains(analyzerRows, type))
        return QVXFormat("VKTR Analyzer %d", type);
    for (const NamedRow& row : otherRows)
        if (row.type == type)
            return row.name;
    return std::string();
}
} // namespace

std::string GetChannelName(CHANNEL_ID id)
{
    // The flag is subtracted and the rest padded to two digits: 0x4003 gives "InChan03".
    if (id >= RAW_INPUT_CHANNEL_FLAG && id < rawInputLimit)
        return QVXFormat("InChan%.2d", id - RAW_INPUT_CHANNEL_FLAG);
    // The bounds are tested before the entry is read, and a gap falls through to the numbered
    // form: 95 gives "Chan95".
    if (id >= 0 && id < static_cast<int32_t>(std::size(channelNames)) && channelNames[id] != nullptr)
        return channelNames[id];
    return QVXFormat("Chan%d", id);
}

std::string GetSwitchName(IO_SWITCH_ID id)
{
    if (id >= 0 && id < static_cast<int32_t>(std::size(switchNames)))
        return switchNames[id];
    // Raw switch ids have no form of their own and end here too: 0x8002 gives "IOSwitch32770".
    return QVXFormat("IOSwitch%d", id);
}

std::string GetOutputName(OUTPUT_CHANNEL_ID id)
{
    // 0x8005 gives "OutChan05"; from 0x10000 on, an id falls through to the "DAC" form.
    if (id >= RAW_OUTPUT_FLAG && id < rawOutputLimit)
        return QVXFormat("OutChan%.2d", id - RAW_OUTPUT_FLAG);
    if (id >= 0 && id < static_cast<int32_t>(std::size(outputNames)))
        return outputNames[id];
    return QVXFormat("DAC%d", id);
}

HARDWARE_TYPE NormalizeHwType(HARDWARE_TYPE type, bool family)
{
    // Builds are folded first, whatever the flag: 57 becomes 21 with or without family.
    int32_t normalized = Lookup(modelAliases, type);
    // The second step merges models into a family: 65 becomes 30 here but stays 65 when family is
    // false.
    if (family)
        normalized = Lookup(familyAliases, normalized);
    return HARDWARE_TYPE(normalized);
}

std::string GetHwTypeName(HARDWARE_TYPE type, bool family)
{
    int32_t normalized = NormalizeHwType(type, family);
    // 0 is in no alias table and comes through unchanged; it gets an empty text so that an absent
    // instrument does not read as an unknown one.
    if (normalized == 0)
        return std::string();
    // This has to come before the model lookup, because 21, 30 and 40 are analyzer rows as well
    // and would get their model name. Type 26 becomes 21 and reads "VKTR Series 21" with family,
    // "VKTR Analyzer 21" without.
    if (family && Contains(familyRows, normalized))
        return QVXFormat("VKTR Series %d", normalized);
    std::string name = ModelName(normalized);
    return name.empty() ? std::string("???") : name;
}

std::string GetSerialNumberRange(HARDWARE_TYPE type, bool serial)
{
    // Type 5 is in no range of the table; its text depends on the connection, which the number
    // does not tell.
    if (type == 5)
        return serial ? "001-299" : ">=300";
    // The type must be passed as it is, not normalized: 26 gives "004", but its base type 21 would
    // give "001-003".
    for (const SerialRange& range : serialRanges)
        if (type >= range.first && type <= range.last)
            return range.text;
    return std::string();
}

std::string GetComPortName(HARDWARE_COM_PORT port)
{
    if (port == HARDWARE_COM_PORT_USB)
        return "USB";
    // Any port number other than 0 is formatted as it stands, with no range check.
    return QVXFormat("COM%d", port);
}

bool IsValidHwType(HARDWARE_TYPE type)
{
    return type >= 1 && type <= 255;
}
