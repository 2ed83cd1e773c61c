#include "QVXSchemaScripts.h"

#include "QVXFormat.h"

namespace
{
// The protocol a fresh database starts visits with: no challenge, one
// baseline stage. Its key is fixed so that the seed recognises its own row.
const char* const DefaultProtocolGUID = "{5D3C8A62-1F4B-4E07-9A2D-6B0E71C4F385}";
const char* const DefaultProtocolName = "Standard";
const char* const BaselineStageLabel = "Baseline";
// The challenge agent of a protocol without a challenge.
const int NoChallengeAgentId = 1;

// The analyzer models in use; a model without a row starts with a warning.
const int FirstHardwareId = 1;
const int LastHardwareId = 65;

struct DefaultValue
{
    const char* column;
    double value;
};

// Acceptance limits: the columns <quantity>L and <quantity>U.
struct Limits
{
    const char* quantity;
    double lower;
    double upper;
};

// Starting values of a site that has not set up its own: the usual room,
// a 3 L syringe, air and the calibration gas the gas set-up names.
const DefaultValue calibrationDefaults[] = {
    {"SpiroExpFactorDflt", 1.0}, {"SpiroInsFactorDflt", 1.0}, {"TemperatureDflt", 22.0},
    {"BarPressureDflt", 760.0},  {"HumidityDflt", 40.0},      {"SyringeDflt", 3.0},
    {"O2RefGasConcDflt", 21.0},  {"O2CalcGasConcDflt", 12.0}, {"CO2RefGasConcDflt", 0.0},
    {"CO2CalcGasConcDflt", 5.0},
};

// Wide enough that a sound calibration is never marked out of range; the
// room's limits are those the conditions page accepts from an instrument.
const Limits calibrationLimits[] = {
    {"SpiroExpFactor", 0.8, 1.2},     {"SpiroInsFactor", 0.8, 1.2},   {"SpiroExpError", -3.5, 3.5},
    {"SpiroInsError", -3.5, 3.5},     {"SpiroExpMean", 0.0, 10.0},    {"SpiroInsMean", 0.0, 10.0},
    {"SpiroExpRange", 0.0, 1.0},      {"SpiroInsRange", 0.0, 1.0},    {"BoxFrequency", 0.1, 10.0},
    {"BoxPressureGain", 0.0, 1000.0}, {"BoxZeroOffset", -5.0, 5.0},   {"MipPressureGain", 0.0, 1000.0},
    {"MipRefPressure", 0.0, 200.0},   {"MipZeroOffset", -5.0, 5.0},   {"MouthPressureGain", 0.0, 1000.0},
    {"MouthRefPressure", 0.0, 200.0}, {"MouthZeroOffset", -5.0, 5.0}, {"N2Gain", 0.0, 1000.0},
    {"N2Offset", -5.0, 5.0},          {"N2PhaseDelay", 0.0, 3.0},     {"N2Response", 0.0, 1.0},
    {"O2Gain", 1.0, 100.0},           {"O2Offset", -1.0, 1.0},        {"O2PhaseDelay", 0.0, 3.0},
    {"O2Response", 0.0, 1.0},         {"O2DelayChange", -0.5, 0.5},   {"CO2Gain", 0.1, 10.0},
    {"CO2Offset", -1.0, 1.0},         {"CO2PhaseDelay", 0.0, 3.0},    {"CO2Response", 0.0, 1.0},
    {"CO2DelayChange", -0.5, 0.5},    {"CO2CalCount", 0.0, 10.0},     {"Temperature", 5.0, 45.0},
    {"BarPressure", 350.0, 1100.0},   {"Humidity", 0.5, 100.0},       {"O2RefGasConc", 20.0, 22.0},
    {"O2CalcGasConc", 10.0, 17.0},    {"CO2RefGasConc", 0.0, 0.1},    {"CO2CalcGasConc", 3.0, 7.0},
};

std::string CalibrationDefaultsScript()
{
    std::string columns = "HardwareID";
    std::string values = "id";
    for (const DefaultValue& entry : calibrationDefaults)
    {
        columns += ", " + std::string(entry.column);
        values += QVXFormat(", %.10g", entry.value);
    }
    for (const Limits& entry : calibrationLimits)
    {
        columns += QVXFormat(", %sL, %sU", entry.quantity, entry.quantity);
        values += QVXFormat(", %.10g, %.10g", entry.lower, entry.upper);
    }
    // "WHERE true" lets SQLite tell the upsert clause from a join condition.
    return QVXFormat("WITH RECURSIVE ids(id) AS (SELECT %d UNION ALL SELECT id + 1 FROM ids WHERE id < %d)\n"
                     "INSERT INTO CalibrationDefaults (%s)\n"
                     "SELECT %s FROM ids WHERE true ON CONFLICT (HardwareID) DO NOTHING;\n",
                     FirstHardwareId, LastHardwareId, columns.c_str(), values.c_str());
}

std::string DefaultProtocolScript()
{
    return QVXFormat(
        "INSERT INTO PFProtocol (PFProtocolGUID, PFProtocolName, PFProtocolIsDefault, ChallengeAgentID, "
        "PFProtocolDeleted)\n"
        "SELECT '%s', '%s', 1, %d, 0 WHERE NOT EXISTS (SELECT 1 FROM PFProtocol WHERE PFProtocolIsDefault = "
        "1);\n"
        "INSERT INTO PFProtocolStage (PFProtocolGUID, PFProtocolStageIndex, PFProtocolStageLabel)\n"
        "SELECT '%s', 0, '%s' WHERE EXISTS (SELECT 1 FROM PFProtocol WHERE PFProtocolGUID = '%s')\n"
        "AND NOT EXISTS (SELECT 1 FROM PFProtocolStage WHERE PFProtocolGUID = '%s');\n",
        DefaultProtocolGUID, DefaultProtocolName, NoChallengeAgentId, DefaultProtocolGUID, BaselineStageLabel,
        DefaultProtocolGUID, DefaultProtocolGUID);
}
} // namespace

const std::string& FirstStartSeedScript()
{
    static const std::string script = DefaultProtocolScript() + CalibrationDefaultsScript();
    return script;
}
