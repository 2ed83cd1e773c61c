/*
 * Keeps three ambient readings as settings entries with default texts, and reads and writes them
 * as doubles through the base class.
 */
#include "EnvSettings.h"

namespace
{
enum EnvSettingsEntry
{
    TEMP_DEG_C_ID = 0,
    BARO_MM_HG_ID = 1,
    R_HUM_PCT_ID = 2,
};
} // namespace

EnvSettings::EnvSettings()
{
    // The entries exist from construction on, so the accessors need no separate set-up call.
    SetDefaults();
}

void EnvSettings::SetDefaults()
{
    // Emptying the section first makes this a reset as well: changed values are dropped and the
    // defaults return.
    RemoveAllEntries();
    SetSectionName("EnvSettings");
    AddEntry(TEMP_DEG_C_ID, "TempDegC", "23.0");
    AddEntry(BARO_MM_HG_ID, "BarommHg", "740.0");
    AddEntry(R_HUM_PCT_ID, "RHumPct", "26.0");
}

double EnvSettings::GetTempDegC() const
{
    return GetDouble(TEMP_DEG_C_ID);
}

void EnvSettings::SetTempDegC(double degreesCelsius)
{
    SetDouble(TEMP_DEG_C_ID, degreesCelsius);
}

double EnvSettings::GetBarommHg() const
{
    return GetDouble(BARO_MM_HG_ID);
}

void EnvSettings::SetBarommHg(double millimetresOfMercury)
{
    SetDouble(BARO_MM_HG_ID, millimetresOfMercury);
}

double EnvSettings::GetRHumPct() const
{
    return GetDouble(R_HUM_PCT_ID);
}

void EnvSettings::SetRHumPct(double percent)
{
    SetDouble(R_HUM_PCT_ID, percent);
}
