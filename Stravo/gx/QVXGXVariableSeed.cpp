/*
 * Gives a database its first set of gas exchange variables, with units, decimals and graph scales.
 * It first loads what is stored for the test type, and writes the built-in table only when that
 * yields nothing. The same table can be read through Definitions().
 */
#include "QVXGXVariableSeed.h"

#include "QVXDataStore.h"
#include "QVXPFTestType.h"
#include "QVXVariable.h"
#include "QVXVariablesCollection.h"

namespace
{
using Definition = QVXGXVariableSeed::Definition;

// The section the data store files gas-exchange variables under.
constexpr const char* GX_SECTION = "[GX]";

const Definition DEFINITIONS[] = {
    {3021, "Time", "min", 2, 0, 30, 1},         {3057, "VCO2", "mL/min", 0, 0, 4000, 500},
    {3058, "VO2", "mL/min", 0, 0, 4000, 500},   {1060, "RER", "", 2, 0.5, 1.5, 0.1},
    {3059, "VO2/kg", "mL/kg/min", 1, 0, 60, 5}, {3032, "VE", "L/min", 1, 0, 150, 10},
    {3028, "VT", "mL", 0, 0, 4000, 500},        {3068, "HR", "bpm", 0, 40, 200, 20},
    {1067, "VO2/HR", "mL/beat", 1, 0, 30, 5},   {1073, "Work", "W", 0, 0, 400, 50},
    {3061, "VE/VO2", "", 1, 0, 60, 5},          {3062, "VE/VCO2", "", 1, 0, 60, 5},
};
} // namespace

std::span<const QVXGXVariableSeed::Definition> QVXGXVariableSeed::Definitions()
{
    return DEFINITIONS;
}

bool QVXGXVariableSeed::StoreMissing(QVXDataStore& dataStore)
{
    QVXVariablesCollection existing;
    existing.SetTestType(PF_TEST_TYPE_GX);
    // A database without any of them loads as a failure: the count decides.
    dataStore.Load(&existing, 0);
    // A single stored variable is enough to leave the database as it is; rows are not compared by
    // id, so existing settings are never overwritten.
    if (existing.GetCount() != 0)
        return true;
    bool stored = true;
    for (const Definition& definition : DEFINITIONS)
    {
        QVXVariable variable;
        variable.SetVariableId(definition.id);
        variable.SetTestType(PF_TEST_TYPE_GX);
        variable.SetTableName(GX_SECTION);
        variable.SetFieldName(definition.name);
        variable.SetUserName(definition.name);
        variable.SetUnit(definition.unit);
        // The SI fields get the same unit and numbers as the plain ones, with no conversion.
        variable.SetSIUnit(definition.unit);
        variable.SetDecimals(uint8_t(definition.decimals));
        variable.SetGraphDecimals(uint8_t(definition.decimals));
        variable.SetMinimum(definition.minimum);
        variable.SetSIMinimum(definition.minimum);
        variable.SetAutoScaleMinimum(definition.minimum);
        variable.SetAutoScaleSIMinimum(definition.minimum);
        variable.SetMaximum(definition.maximum);
        variable.SetSIMaximum(definition.maximum);
        variable.SetStep(definition.step);
        variable.SetSIStep(definition.step);
        // Store stands left of the && so that it still runs after an earlier failure; one failed
        // row makes the result false, but the remaining rows are tried.
        stored = dataStore.Store(&variable) == DS_STORE_SUCCESS && stored;
    }
    return stored;
}
