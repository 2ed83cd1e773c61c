/*
 * Gives typed access to the three ambient readings, which live in the base class's entries and not
 * in fields here.
 */
#pragma once

#include "QVXVKTRSettings.h"

// The ambient conditions: section "EnvSettings".
class EnvSettings : public QVXVKTRSettings
{
public:
    EnvSettings();

    void SetDefaults();

    double GetTempDegC() const;
    void SetTempDegC(double degreesCelsius);
    double GetBarommHg() const;
    void SetBarommHg(double millimetresOfMercury);
    double GetRHumPct() const;
    void SetRHumPct(double percent);
};
