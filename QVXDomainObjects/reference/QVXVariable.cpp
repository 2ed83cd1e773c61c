/*
 * Defines a variable's cleared state and converts its values and units text between unit systems.
 * The variable id selects the rule: a factor group from the table, the temperature formula, the
 * speed factor, or no change. FromDisplayUnits and ToDisplayUnits pair the process-wide display
 * setting with the stored system and leave the arithmetic to ConvertUnits. The display settings
 * are shared by all variables, so a change shows in the next call on any of them.
 */
#include "QVXVariable.h"

#include <atomic>

namespace
{
// Set on the user-interface thread and read everywhere; atomics keep the
// reads well defined without a lock.
std::atomic<int> displayUnitSystem{QVXVariable::SI};
std::atomic<int> displaySpeedSystem{QVXVariable::KilometresPerHour};
std::atomic<int> displayTemperatureSystem{QVXVariable::Celsius};

// Miles to kilometres multiplies by this and the way back divides, so one constant serves both
// directions.
constexpr double KilometresPerMile = 1.609344;
constexpr double CelsiusPerFahrenheitDegree = 0.5555555555555556;
constexpr double FahrenheitPerCelsiusDegree = 1.8;
constexpr double FahrenheitAtFreezing = 32.0;

// Ids whose values convert between conventional and SI units by one factor.
// The factors are those the stored data was converted with, not textbook
// values. A group without texts takes the variable's own unit members.
struct FactorGroup
{
    // Both texts are set or both are null; GetUnitsText tests only this one before using either.
    const char* conventionalText;
    const char* SIText;
    double factor;
    bool reportsFactor; // whether GetSIConversionFactor gives the factor
};

constexpr FactorGroup Resistance{"cmH2O/L/s", "kPa/L/s", 0.098, true};
constexpr FactorGroup PressureTime{"cmH2O*s", "kPa*s", 0.098, true};
// Here the pressure unit is in the denominator, so the factor is about the reciprocal of the one
// for resistance: 1 / 0.098 is roughly 10.2.
constexpr FactorGroup Conductance{"L/s/cmH2O", "L/s/kPa", 10.2, true};
constexpr FactorGroup SpecificConductance{"1/cmH2O*s", "1/(kPa*s)", 10.2, true};
constexpr FactorGroup Transfer{"ml/min/mmHg", "mM/min/kPa", 0.335, true};
constexpr FactorGroup TransferPerLitre{"ml/min/mmHg/L", "mM/min/kPa/L", 0.335, true};
constexpr FactorGroup Pressure{"mmHg", "kPa", 0.1333, true};
constexpr FactorGroup PressureOwnTexts{nullptr, nullptr, 0.1333, true};
// ConvertUnits still applies 0.1333 to this group, but GetSIConversionFactor answers 1.0 for it.
constexpr FactorGroup PressureOwnTextsNoFactor{nullptr, nullptr, 0.1333, false};

// The result points to a constant with static lifetime, so callers may keep it and must not free
// it. Null means that no factor applies, which includes the temperature and speed ids and the
// cleared id -1.
const FactorGroup* FindFactorGroup(int variableId)
{
    switch (variableId)
    {
    case 46:
    case 80:
    case 84:
    case 85:
        return &Resistance;
    case 51:
    case 83:
        return &PressureTime;
    case 47:
    case 81:
        return &Conductance;
    case 82:
    case 88:
        return &SpecificConductance;
    case 102:
    case 103:
    case 104:
        return &Transfer;
    case 105:
    case 107:
        return &TransferPerLitre;
    case 153:
    case 154:
    case 161:
    case 168:
    case 222:
    case 234:
    case 236:
    case 239:
    case 256:
    case 261:
    case 267:
    case 290:
    case 1039:
    case 1098:
    case 1100:
    case 3037:
    case 3038:
    case 3046:
    case 3047:
    case 3066:
    case 3096:
    case 3102:
    case 3106:
    case 3152:
    case 3523:
    case 3524:
    case 3550:
    case 3565:
        return &Pressure;
    case 1041:
        return &PressureOwnTexts;
    case 3216:
        return &PressureOwnTextsNoFactor;
    default:
        return nullptr;
    }
}

// Relies on the system numbers running without gaps from 0 to 5.
bool IsUnitSystem(int system)
{
    return system >= QVXVariable::Conventional && system <= QVXVariable::MilesPerHour;
}
} // namespace

QVXVariable::QVXVariable()
{
    Clear();
}

void QVXVariable::Clear()
{
    m_userName.clear();
    m_fieldName.clear();
    m_tableName.clear();
    m_SIUnit.clear();
    m_unit.clear();
    m_fixedPred.clear();
    m_PDLevel = 0;
    // Not 0 like the other numbers; -1 matches no factor group and neither special id.
    m_variableId = -1;
    m_decimals = 0;
    m_graphDecimals = 0;
    m_testType = 0;
    m_95Percent = 0.0;
    m_minimum = 0.0;
    m_maximum = 0.0;
    m_step = 0.0;
    m_SIMinimum = 0.0;
    m_SIMaximum = 0.0;
    m_autoScaleMinimum = 0.0;
    m_autoScaleSIMinimum = 0.0;
    m_SIStep = 0.0;
    m_manEntryAllowed = false;
    m_ratio = false;
    m_calcPredicteds = false;
    QVXDomainObject::Clear();
}

// The values are stored unchecked, so each must come from its own pair: 0 or 1, then 4 or 5, then
// 2 or 3. Each text or conversion depends on just one of the three.
void QVXVariable::SetDisplayUnits(int unitSystem, int speedSystem, int temperatureSystem)
{
    displayUnitSystem = unitSystem;
    displaySpeedSystem = speedSystem;
    displayTemperatureSystem = temperatureSystem;
}

double QVXVariable::GetSIConversionFactor(int variableId)
{
    const FactorGroup* group = FindFactorGroup(variableId);
    if (group == nullptr || !group->reportsFactor)
        return 1.0;
    return group->factor;
}

std::string QVXVariable::GetUnitsText() const
{
    // Temperature and speed follow their own settings, so they are settled before the conventional
    // or SI choice.
    if (m_variableId == TemperatureVariableId)
        return displayTemperatureSystem == Celsius ? "C" : "F";
    if (m_variableId == SpeedVariableId)
        return displaySpeedSystem == KilometresPerHour ? "KPH" : "MPH";

    const bool showSI = displayUnitSystem == SI;
    const FactorGroup* group = FindFactorGroup(m_variableId);
    // Groups without texts fall through to the variable's own units, as do ids outside any group.
    if (group != nullptr && group->conventionalText != nullptr)
        return showSI ? group->SIText : group->conventionalText;
    return showSI ? m_SIUnit : m_unit;
}

double QVXVariable::ConvertUnits(double value, int fromSystem, int toSystem) const
{
    // NoValue must leave before any arithmetic, since a scaled maximum double would no longer
    // compare equal to it.
    if (value == NoValue || value == 0.0 || fromSystem == toSystem)
        return value;
    // Needed before the pair test: integer division would put -1 in the pair of 0 and 1, and 6 and
    // 7 in a pair of their own.
    if (!IsUnitSystem(fromSystem) || !IsUnitSystem(toSystem))
        return NoValue;
    // Only the two systems of one pair (0 and 1, 2 and 3, 4 and 5) convert.
    if (fromSystem / 2 != toSystem / 2)
        return NoValue;

    // Equal systems have already returned, so the target alone fixes the direction. With the
    // factor 0.1333, 100 mmHg becomes 13.33 kPa, and dividing leads back to 100.
    if (const FactorGroup* group = FindFactorGroup(m_variableId))
    {
        if (toSystem == SI)
            return value * group->factor;
        if (toSystem == Conventional)
            return value / group->factor;
        // Reached when the systems are a temperature or speed pair, which a factor group cannot
        // convert.
        return NoValue;
    }
    if (m_variableId == TemperatureVariableId)
    {
        // For example, 98.6 F gives 66.6 * 0.5556, about 37 C.
        if (toSystem == Celsius)
            return (value - FahrenheitAtFreezing) * CelsiusPerFahrenheitDegree;
        if (toSystem == Fahrenheit)
            return value * FahrenheitPerCelsiusDegree + FahrenheitAtFreezing;
        return NoValue;
    }
    if (m_variableId == SpeedVariableId)
    {
        // For example, 100 km/h gives about 62.1 mph.
        if (toSystem == MilesPerHour)
            return value / KilometresPerMile;
        if (toSystem == KilometresPerHour)
            return value * KilometresPerMile;
        return NoValue;
    }
    // Other variables have the same number in both systems of a pair, so this is a valid result
    // and not a failure.
    return value;
}

// Each branch names the stored system as target: 4 for speed, 2 for temperature and 1 for the
// rest. The choice must match ToDisplayUnits, or a value would not survive being shown and entered
// again.
double QVXVariable::FromDisplayUnits(double value) const
{
    if (m_variableId == SpeedVariableId)
        return ConvertUnits(value, displaySpeedSystem, KilometresPerHour);
    if (m_variableId == TemperatureVariableId)
        return ConvertUnits(value, displayTemperatureSystem, Celsius);
    return ConvertUnits(value, displayUnitSystem, SI);
}

double QVXVariable::ToDisplayUnits(double value) const
{
    if (m_variableId == SpeedVariableId)
        return ConvertUnits(value, KilometresPerHour, displaySpeedSystem);
    if (m_variableId == TemperatureVariableId)
        return ConvertUnits(value, Celsius, displayTemperatureSystem);
    return ConvertUnits(value, SI, displayUnitSystem);
}
