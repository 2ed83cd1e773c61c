#include "QVXGXVariableSeed.h"

#include "QVXDataStore.h"
#include "QVXPFTestType.h"
#include "QVXVariable.h"
#include "QVXVariablesCollection.h"

namespace
{
using Definition = QVXGXVariableSeed::Definition;

const Definition DEFINITIONS[] = {
    {3021, "Time", "min", 2}, {3057, "VCO2", "mL/min", 0},      {3058, "VO2", "mL/min", 0},
    {1060, "RER", "", 2},     {3059, "VO2/kg", "mL/kg/min", 1}, {3032, "VE", "L/min", 1},
    {3028, "VT", "mL", 0},    {3068, "HR", "bpm", 0},           {1073, "Work", "W", 0},
    {3061, "VE/VO2", "", 1},  {3062, "VE/VCO2", "", 1},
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
    dataStore.Load(&existing, 0);
    if (existing.GetCount() != 0)
        return true;
    bool stored = true;
    for (const Definition& definition : DEFINITIONS)
    {
        QVXVariable variable;
        variable.SetVariableId(definition.id);
        variable.SetTestType(PF_TEST_TYPE_GX);
        variable.SetTableName("[GXData]");
        variable.SetFieldName(definition.name);
        variable.SetUserName(definition.name);
        variable.SetUnit(definition.unit);
        variable.SetSIUnit(definition.unit);
        variable.SetDecimals(uint8_t(definition.decimals));
        variable.SetGraphDecimals(uint8_t(definition.decimals));
        stored = dataStore.Store(&variable) == DS_STORE_SUCCESS && stored;
    }
    return stored;
}
