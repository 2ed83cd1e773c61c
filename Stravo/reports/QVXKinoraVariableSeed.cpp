/*
 * Seeds a data store with the Kinora variable definitions from one constant table. StoreMissing
 * first loads what the store holds under the Kinora test type, and only when that yields nothing
 * does it build one variable per table row and store it. Definitions hands out the same table for
 * reading, so names and units have a single source.
 */
#include "QVXKinoraVariableSeed.h"

#include "QVXDataStore.h"
#include "QVXPFTestType.h"
#include "QVXVariable.h"
#include "QVXVariablesCollection.h"

namespace
{
using Definition = QVXKinoraVariableSeed::Definition;

// The section the data store files Kinora variables under.
constexpr const char* KINORA_SECTION = "[Kinora]";
// The reports print every Kinora value as a whole number.
constexpr int KINORA_DECIMALS = 0;
constexpr const char* INDEX = "index";
constexpr const char* PER_MINUTE = "beats/min";

// The ids must agree with those the reports ask for: QVXKinoraTrendReport lists 323 on its first
// page, which is "Fitness Factor" here.
const Definition DEFINITIONS[] = {
    {313, "Adrenal Factor", INDEX},
    {314, "ATR", PER_MINUTE},
    {315, "Biological Age", "years"},
    {316, "Biological Index", INDEX},
    {317, "Breathing Factor", INDEX},
    {318, "C-Factor", INDEX},
    {319, "Energy Quotient", INDEX},
    {320, "Excess Weight", "kg"},
    {321, "Fat Burning Factor", INDEX},
    {322, "FBR", PER_MINUTE},
    {323, "Fitness Factor", INDEX},
    {324, "Heart Factor", "%"},
    {325, "Ideal Weight High", "kg"},
    {326, "Ideal Weight Low", "kg"},
    {327, "Lung Factor", "%"},
    {328, "Methylation Factor", INDEX},
    {329, "M-Factor", "%"},
    {330, "Optimum Caloric Intake/Fat Loss", "kcal/day"},
    {331, "Optimum Caloric Intake/Longevity", "kcal/day"},
    {332, "Resting Heart Rate", PER_MINUTE},
    {333, "Resting Respiratory Rate", "breaths/min"},
};
} // namespace

std::span<const QVXKinoraVariableSeed::Definition> QVXKinoraVariableSeed::Definitions()
{
    // The span points into a constant with static lifetime, so callers may keep it.
    return DEFINITIONS;
}

bool QVXKinoraVariableSeed::StoreMissing(QVXDataStore& dataStore)
{
    QVXVariablesCollection existing;
    existing.SetTestType(PF_TEST_TYPE_Kinora);
    // A database without any of them loads as a failure: the count decides.
    dataStore.Load(&existing, 0);
    // One existing variable is enough to leave the store untouched; a partial set is not topped
    // up.
    if (existing.GetCount() != 0)
        return true;
    bool stored = true;
    for (const Definition& definition : DEFINITIONS)
    {
        QVXVariable variable;
        variable.SetVariableId(definition.id);
        variable.SetTestType(PF_TEST_TYPE_Kinora);
        variable.SetTableName(KINORA_SECTION);
        variable.SetFieldName(definition.name);
        variable.SetUserName(definition.name);
        variable.SetUnit(definition.unit);
        // Both unit fields get the same text, so "kg" stays "kg" whichever is read.
        variable.SetSIUnit(definition.unit);
        variable.SetDecimals(uint8_t(KINORA_DECIMALS));
        variable.SetGraphDecimals(uint8_t(KINORA_DECIMALS));
        // The store call stands left of the && so that it runs even after an earlier failure;
        // swapped, the first failure would skip all remaining definitions.
        stored = dataStore.Store(&variable) == DS_STORE_SUCCESS && stored;
    }
    return stored;
}
