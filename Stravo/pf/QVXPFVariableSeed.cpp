/*
 * Fills a database with the result variables of the pulmonary and Kinora tests, each with its id,
 * name, unit and number of decimals. Constant tables hold the definitions per test, and one list
 * ties each table to its test type and database table name. Both the lookup by test type and the
 * seeding run walk that list. Seeding works test by test and leaves alone a test that already has
 * variables.
 */
#include "QVXPFVariableSeed.h"

#include "QVXDataStore.h"
#include "QVXVariable.h"
#include "QVXVariablesCollection.h"

namespace
{
using Definition = QVXPFVariableSeed::Definition;

// Per-minute values need no decimals to match the flows: a step of 0.01 L/s equals 0.6 L/min, so
// whole litres per minute are about as fine.
constexpr int VOLUME_DECIMALS = 2;
constexpr int FLOW_DECIMALS = 2;
constexpr int TIME_DECIMALS = 2;
constexpr int PERCENT_DECIMALS = 0;
constexpr int PER_MINUTE_DECIMALS = 0;

// The helpers fill the definition by position: id, name, unit, decimals, ratio flag. Volume(4,
// "FEV1") gives 4, "FEV1", "L", 2, false.
constexpr Definition Volume(int id, const char* name)
{
    return {id, name, "L", VOLUME_DECIMALS, false};
}
constexpr Definition Flow(int id, const char* name)
{
    return {id, name, "L/s", FLOW_DECIMALS, false};
}
constexpr Definition Time(int id, const char* name)
{
    return {id, name, "s", TIME_DECIMALS, false};
}
// The only helper that sets the ratio flag. A percent unit alone does not imply it: the Kinora
// factors in "%" are stored with the flag off.
constexpr Definition Percent(int id, const char* name)
{
    return {id, name, "%", PERCENT_DECIMALS, true};
}

// The FVC results whose unit the effort fixes: volumes in litres, flows in
// litres per second, times in seconds, ratios in percent, PEF per minute.
constexpr Definition FVC_DEFINITIONS[] = {
    Volume(2, "FVC"),
    Volume(3, "FEV05"),
    Volume(4, "FEV1"),
    Volume(5, "FEV2"),
    Volume(6, "FEV3"),
    Volume(7, "FEV6"),
    Volume(44, "FEV7"),
    Volume(45, "FEV10"),
    Percent(8, "FEV05FVC"),
    Percent(9, "FEV1FVC"),
    Percent(10, "FEV2FVC"),
    Percent(11, "FEV3FVC"),
    Percent(12, "FEV6FVC"),
    Percent(241, "FEV05FEV6"),
    Percent(69, "FEV1FEV6"),
    Percent(242, "FEV2FEV6"),
    Percent(243, "FEV3FEV6"),
    Flow(23, "FEFMax"),
    {55, "PEF", "L/min", PER_MINUTE_DECIMALS, false},
    Percent(70, "FEFMaxFVC"),
    Percent(244, "FEFMaxFEV6"),
    Time(40, "ToFEFMax"),
    Volume(41, "VolExtrap"),
    Time(27, "ExpTime"),
    Flow(13, "FEF10"),
    Flow(14, "FEF25"),
    Flow(15, "FEF40"),
    Flow(16, "FEF50"),
    Flow(17, "FEF60"),
    Flow(18, "FEF70"),
    Flow(19, "FEF75"),
    Flow(20, "FEF80"),
    Flow(21, "FEF85"),
    Flow(22, "FEF90"),
    Percent(293, "FEF50FVC"),
    Percent(294, "FEF75FVC"),
    Flow(24, "FEF2575"),
    Flow(25, "FEF7585"),
    Time(28, "FET2575"),
    Flow(26, "FEF2001200"),
    Volume(29, "FIVC"),
    Volume(30, "FIV1"),
    Percent(31, "FIV1FIVC"),
    Flow(36, "FIFMax"),
    Flow(32, "FIF25"),
    Flow(33, "FIF50"),
    Flow(34, "FIF75"),
    Flow(35, "FIF2575"),
    Percent(37, "FEF50FIF50"),
    Percent(204, "FEV1SVC"),
};

// The per-minute rows are written out in full because no helper covers their units.
constexpr Definition MVV_DEFINITIONS[] = {
    {48, "MVV", "L/min", PER_MINUTE_DECIMALS, false},
    {49, "RRMVV", "1/min", PER_MINUTE_DECIMALS, false},
    Volume(50, "TVMVV"),
};

constexpr Definition SVC_DEFINITIONS[] = {
    Volume(52, "VCSVC"),
    Volume(53, "ICSVC"),
    Volume(54, "ERVSVC"),
};

// The strap airway-resistance and gas-volume results, as their efforts
// keep them.
constexpr Definition STRAP_RAW_DEFINITIONS[] = {
    {46, "Raw", "cmH2O/L/s", 2, false},
    {47, "Gaw", "L/s/cmH2O", 2, false},
    {51, "sRaw", "cmH2O*s", 2, false},
    {88, "sGaw", "1/cmH2O/s", 2, false},
    {297, "PantFreqRawStrap", "1/min", PER_MINUTE_DECIMALS, false},
};

constexpr Definition STRAP_TGV_DEFINITIONS[] = {
    Volume(89, "TGV"),
    Volume(100, "RV"),
    Volume(101, "TLC"),
    Volume(295, "SwitchInError"),
    {296, "PantFreqTGVStrap", "1/min", PER_MINUTE_DECIMALS, false},
};

// The Kinora results, so that the Kinora reports and the trend graph can
// name the values they show: the names the summary report prints, whole
// numbers.
constexpr Definition Kinora(int id, const char* name, const char* unit)
{
    return {id, name, unit, 0, false};
}
constexpr const char* INDEX = "index";
constexpr const char* BEATS_PER_MINUTE = "beats/min";
const Definition KINORA_DEFINITIONS[] = {
    Kinora(313, "Adrenal Factor", INDEX),
    Kinora(314, "ATR", BEATS_PER_MINUTE),
    Kinora(315, "Biological Age", "years"),
    Kinora(316, "Biological Index", INDEX),
    Kinora(317, "Breathing Factor", INDEX),
    Kinora(318, "C-Factor", INDEX),
    Kinora(319, "Energy Quotient", INDEX),
    Kinora(320, "Excess Weight", "kg"),
    Kinora(321, "Fat Burning Factor", INDEX),
    Kinora(322, "FBR", BEATS_PER_MINUTE),
    Kinora(323, "Fitness Factor", INDEX),
    Kinora(324, "Heart Factor", "%"),
    Kinora(325, "Ideal Weight High", "kg"),
    Kinora(326, "Ideal Weight Low", "kg"),
    Kinora(327, "Lung Factor", "%"),
    Kinora(328, "Methylation Factor", INDEX),
    Kinora(329, "M-Factor", "%"),
    Kinora(330, "Optimum Caloric Intake/Fat Loss", "kcal/day"),
    Kinora(331, "Optimum Caloric Intake/Longevity", "kcal/day"),
    Kinora(332, "Resting Heart Rate", BEATS_PER_MINUTE),
    Kinora(333, "Resting Respiratory Rate", "breaths/min"),
};

// The span only views a definition table and does not own it; the tables have static storage, so
// the view stays valid for the whole run.
struct SeededTest
{
    PF_TEST_TYPE testType;
    const char* tableName;
    std::span<const Definition> definitions;
};

// One row per test type, since the lookup stops at the first match. Ids are unique across all the
// tables, not just within one, and the predicted-value seed refers to variables by them (7 for
// FEV6, 69 for FEV1FEV6), so a new variable needs an unused id and an existing one must keep its
// own.
const SeededTest SEEDED_TESTS[] = {
    {PF_TEST_TYPE_FVC, "[FVLData]", FVC_DEFINITIONS},
    {PF_TEST_TYPE_MVV, "[MVVData]", MVV_DEFINITIONS},
    {PF_TEST_TYPE_SVC, "[SVCData]", SVC_DEFINITIONS},
    {PF_TEST_TYPE_StrapRaw, "[StrapRawData]", STRAP_RAW_DEFINITIONS},
    {PF_TEST_TYPE_StrapTGV, "[StrapTGVData]", STRAP_TGV_DEFINITIONS},
    {PF_TEST_TYPE_Kinora, "[Kinora]", KINORA_DEFINITIONS},
};
} // namespace

std::span<const QVXPFVariableSeed::Definition> QVXPFVariableSeed::Definitions(PF_TEST_TYPE testType)
{
    for (const SeededTest& test : SEEDED_TESTS)
        if (test.testType == testType)
            return test.definitions;
    // A test type without a row yields an empty span, so a caller's loop simply does nothing.
    return {};
}

bool QVXPFVariableSeed::StoreMissing(QVXDataStore& dataStore)
{
    bool stored = true;
    for (const SeededTest& test : SEEDED_TESTS)
    {
        // The test type must be set before the load, as nothing else in the call says which test
        // is wanted.
        QVXVariablesCollection existing;
        existing.SetTestType(test.testType);
        dataStore.Load(&existing, 0);
        // A single stored variable is enough to skip the whole test, which keeps a site's own list
        // intact. It also means that a definition added to a table above reaches only databases
        // that hold none for that test.
        if (existing.GetCount() != 0)
            continue;
        for (const Definition& definition : test.definitions)
        {
            QVXVariable variable;
            variable.SetVariableId(definition.id);
            variable.SetTestType(test.testType);
            variable.SetTableName(test.tableName);
            variable.SetFieldName(definition.name);
            // Field name and user name start out equal, as do the unit and the SI unit below. Id 9
            // is stored with "FEV1FVC" twice, "%" twice, 0 decimals twice and the ratio flag on.
            variable.SetUserName(definition.name);
            variable.SetUnit(definition.unit);
            variable.SetSIUnit(definition.unit);
            variable.SetDecimals(uint8_t(definition.decimals));
            variable.SetGraphDecimals(uint8_t(definition.decimals));
            variable.SetRatio(definition.ratio);
            // The store call stands left of the && so that it runs even after an earlier failure.
            // With the operands swapped, the first failure would short-circuit every later store.
            // If the second of three variables fails, the third is still stored and the result
            // stays false.
            stored = dataStore.Store(&variable) == DS_STORE_SUCCESS && stored;
        }
    }
    // True also when every test was skipped and nothing had to be written.
    return stored;
}
