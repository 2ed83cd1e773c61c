/*
 * Keeps a gas mix with its environment and derives the density term and the volume-condition
 * factor from them on demand. Setters store their value and raise a flag; the first getter of a
 * derived value then runs Recompute, which works out the vapour pressures, the humid fractions,
 * the mean molar mass and the factor in that order, because each step uses earlier results.
 * Recompute rewrites the stored gas fractions, so the flag also keeps an unchanged mix from being
 * processed again.
 */
#include "QVXFlowCorr.h"

#include "QVXAssert.h"
#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"

#include <cmath>

namespace
{
constexpr int GAS_COUNT = 5;
constexpr int DRY_GAS_COUNT = 4;

// Molar masses in g/mol, in gas-type order.
constexpr double O2_MOLAR_MASS = 31.9988;
constexpr double CO2_MOLAR_MASS = 44.0095;
constexpr double N2_MOLAR_MASS = 28.01348;
constexpr double AR_MOLAR_MASS = 39.948;
constexpr double H2O_MOLAR_MASS = 18.01528;

// Dry fractions of O2, CO2, N2 and Ar.
constexpr double ROOM_AIR_MIX[DRY_GAS_COUNT] = {0.20946, 0.00033, 0.78084, 0.00937};
// Both mixes add up to 1, which the mean molar mass relies on, as it is not divided by the sum of
// the fractions.
constexpr double EXPIRED_GAS_MIX[DRY_GAS_COUNT] = {0.16, 0.041, 0.78949, 0.00951};

// Saturated water-vapour pressure at body temperature.
constexpr double BODY_VAPOR_PRESSURE_MMHG = 47.07;
constexpr double STANDARD_PRESSURE_MMHG = 760.0;
// The factor between body and standard conditions, kept as the suite has
// always used it (slightly off 760 * 310.15 / 273.15) so volumes stay
// comparable with those already recorded.
constexpr double BODY_TO_STANDARD_DIVISOR = 862.98;
// The reciprocal of the divisor above, so correction types 1 and 2 undo each other; change both
// together.
constexpr double BODY_TO_STANDARD_MULTIPLIER = 0.0011587754061507798;
constexpr double FULL_HUMIDITY_PERCENT = 100.0;
constexpr double BODY_TEMPERATURE_CELSIUS = 37.0;
constexpr double STANDARD_TEMPERATURE_CELSIUS = 0.0;
} // namespace

QVXFlowCorr::QVXFlowCorr()
    : m_gases{{{O2_MOLAR_MASS, 0.0},
               {CO2_MOLAR_MASS, 0.0},
               {N2_MOLAR_MASS, 0.0},
               {AR_MOLAR_MASS, 0.0},
               {H2O_MOLAR_MASS, 0.0}}}
{
    SetStandardGasMix(false);
}

// Setting the vapour fraction to 0 matters as much as the dry values: the next recompute then
// dilutes from a dry mix by the full vapour share.
void QVXFlowCorr::SetStandardGasMix(bool expired)
{
    const double* mix = expired ? EXPIRED_GAS_MIX : ROOM_AIR_MIX;
    for (int gas = 0; gas < DRY_GAS_COUNT; ++gas)
        m_gases[gas].fraction = mix[gas];
    m_gases[GAS_H2O].fraction = 0.0;
    MarkForRecompute();
}

void QVXFlowCorr::SetTemperature(double celsius)
{
    // The Celsius value feeds the vapour pressure and the Kelvin value the density term and the
    // factors, so both must be set together.
    m_temperatureCelsius = celsius;
    m_absoluteTemperatureKelvin = CelsiusToKelvin(celsius);
    MarkForRecompute();
}

void QVXFlowCorr::SetPressure(double mmHg)
{
    m_pressureMmHg = mmHg;
    MarkForRecompute();
}

void QVXFlowCorr::SetHumidity(double relativeHumidityPercent)
{
    m_relativeHumidityPercent = relativeHumidityPercent;
    MarkForRecompute();
}

void QVXFlowCorr::SetCorrectionType(int correctionType)
{
    m_correctionType = correctionType;
    MarkForRecompute();
}

void QVXFlowCorr::SetGasFraction(int gasType, double fraction)
{
    if (gasType == GAS_H2O)
    {
        QVX_REPORT("Cannot set water vapor fraction!");
        return;
    }
    if (gasType < 0 || gasType >= GAS_COUNT)
    {
        QVX_REPORT("Invalid gas type: %d.", gasType);
        return;
    }
    // The vapour fraction of the last recompute stays in place, so the new value counts as part of
    // a mix with that much vapour. To give dry fractions, call SetStandardGasMix first.
    m_gases[gasType].fraction = fraction;
    MarkForRecompute();
}

double QVXFlowCorr::GetGasFraction(int gasType)
{
    Recompute();
    if (gasType < 0 || gasType >= GAS_COUNT)
    {
        QVX_REPORT("Invalid gas type: %d.", gasType);
        return 0.0;
    }
    return m_gases[gasType].fraction;
}

double QVXFlowCorr::GetMeanMolarMass()
{
    Recompute();
    return m_meanMolarMass;
}

double QVXFlowCorr::GetDensityTerm()
{
    Recompute();
    return m_densityTerm;
}

double QVXFlowCorr::GetCorrectionFactor()
{
    Recompute();
    return m_correctionFactor;
}

// The dry fractions appear undiluted if a setter ran after the last derived value was read.
std::string QVXFlowCorr::GetText() const
{
    std::string text;
    for (const Gas& gas : m_gases)
        text += QVXFormat("%8.5f,", gas.fraction);
    text += QVXFormat("%6.2f,%7.2f,%7.2f,%2d", m_temperatureCelsius, m_pressureMmHg,
                      m_relativeHumidityPercent, m_correctionType);
    return text;
}

std::string QVXFlowCorr::FormatMix() const
{
    return GetText();
}

void QVXFlowCorr::MarkForRecompute()
{
    m_recomputeNeeded = true;
}

void QVXFlowCorr::Recompute()
{
    if (!m_recomputeNeeded)
        return;
    m_recomputeNeeded = false;

    const double pressure = m_pressureMmHg;
    const double kelvin = m_absoluteTemperatureKelvin;
    // Correction type 3 needs the pressure at full saturation, so that is computed first and the
    // actual vapour pressure is scaled from it by the relative humidity.
    m_saturatedVaporPressureMmHg = WaterVaporPressure(m_temperatureCelsius, FULL_HUMIDITY_PERCENT);
    m_waterVaporPressureMmHg = m_saturatedVaporPressureMmHg * m_relativeHumidityPercent * 0.01;
    const double saturated = m_saturatedVaporPressureMmHg;
    const double vapor = m_waterVaporPressureMmHg;

    // The dry gases make room for the change in water vapour since the last
    // recompute.
    const double oldVaporFraction = m_gases[GAS_H2O].fraction;
    // Without a positive pressure the vapour share is taken as 0 rather than dividing by zero.
    const double newVaporFraction = pressure > 0.0 ? vapor / pressure : 0.0;
    // From a dry mix at 760 mmHg, a vapour pressure of 47.07 is a share of 0.0619, so the dry
    // gases are multiplied by 0.9381 and O2 goes from 0.20946 to about 0.1965. A mix that added up
    // to 1 while dry still does.
    const double dilution = 1.0 - (newVaporFraction - oldVaporFraction);
    for (int gas = 0; gas < DRY_GAS_COUNT; ++gas)
        m_gases[gas].fraction *= dilution;
    m_gases[GAS_H2O].fraction = newVaporFraction;

    // Weights each molar mass by its fraction; dry room air comes to about 28.97 g/mol.
    m_meanMolarMass = 0.0;
    for (const Gas& gas : m_gases)
        m_meanMolarMass += gas.molarMass * gas.fraction;

    // Below absolute zero the root would be NaN; such a temperature is no
    // environment, so the term stays neutral as it does without one.
    m_densityTerm = kelvin > 0.0 ? std::sqrt(m_meanMolarMass / kelvin) : 1.0;

    const double bodyKelvin = CelsiusToKelvin(BODY_TEMPERATURE_CELSIUS);
    const double standardKelvin = CelsiusToKelvin(STANDARD_TEMPERATURE_CELSIUS);
    // The factor stays 1 for unlisted types and wherever a guard below finds a divisor that is not
    // positive.
    m_correctionFactor = 1.0;
    switch (m_correctionType)
    {
    // At 760 mmHg this gives 712.93 / 862.98, about 0.826, and type 2 gives the inverse, about
    // 1.210.
    case 1: // body to standard
        m_correctionFactor = (pressure - BODY_VAPOR_PRESSURE_MMHG) * BODY_TO_STANDARD_MULTIPLIER;
        break;
    case 2: // standard to body
        if (pressure > BODY_VAPOR_PRESSURE_MMHG)
            m_correctionFactor = BODY_TO_STANDARD_DIVISOR / (pressure - BODY_VAPOR_PRESSURE_MMHG);
        break;
    // At 760 mmHg with a saturated pressure of 20 and 50 % humidity the factor is 750 / 740, about
    // 1.0135.
    case 3: // ambient to ambient saturated
        if (pressure > saturated)
            m_correctionFactor = (pressure - vapor) / (pressure - saturated);
        break;
    // At 20 °C, 760 mmHg and a vapour pressure of 10 the temperature part is 310.15 / 293.15 and
    // the pressure part 750 / 712.93, together about 1.113.
    case 4: // ambient to body
        if (kelvin > 0.0 && pressure > BODY_VAPOR_PRESSURE_MMHG)
            m_correctionFactor =
                bodyKelvin / kelvin * (pressure - vapor) / (pressure - BODY_VAPOR_PRESSURE_MMHG);
        break;
    case 5: // ambient to standard
        if (kelvin > 0.0)
            m_correctionFactor = standardKelvin / kelvin * (pressure - vapor) / STANDARD_PRESSURE_MMHG;
        break;
    default:
        break;
    }
}
