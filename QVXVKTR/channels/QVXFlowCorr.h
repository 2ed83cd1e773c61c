#pragma once

#include <array>
#include <string>

// One gas mixture (O2, CO2, N2, Ar and water vapour) at a temperature,
// barometric pressure and relative humidity. From it come the mean molar
// mass, the density term a pneumotach's reading scales with, and one of the
// volume-condition factors between body, ambient and standard conditions.
//
// Setters only mark the mix; getters of derived values recompute first. The
// water-vapour fraction is always derived from the environment, and each
// recompute dilutes the four dry gases by the change in it, so the fractions
// read back are those of the humid mix.
//
// The water-vapour pressure and Kelvin conversions are the class library's
// WaterVaporPressure and CelsiusToKelvin.
class QVXFlowCorr
{
public:
    // Gas types, the order of the gas table.
    enum GasType
    {
        GAS_O2 = 0,
        GAS_CO2 = 1,
        GAS_N2 = 2,
        GAS_AR = 3,
        GAS_H2O = 4,
    };

    QVXFlowCorr();
    virtual ~QVXFlowCorr() = default;

    // Room air, or the standard expired gas; no water vapour in either.
    void SetStandardGasMix(bool expired);
    void SetTemperature(double celsius);
    void SetPressure(double mmHg);
    void SetHumidity(double relativeHumidityPercent);
    void SetCorrectionType(int correctionType);
    // Only the dry gases 0-3; water vapour is derived.
    void SetGasFraction(int gasType, double fraction);

    double GetGasFraction(int gasType);
    double GetMeanMolarMass();
    double GetDensityTerm();
    double GetCorrectionFactor();

    // The five fractions, then temperature, pressure, humidity and correction
    // type, as they stand (no recompute).
    std::string GetText() const;
    std::string FormatMix() const;

private:
    struct Gas
    {
        double molarMass; // g/mol
        double fraction;
    };

    void MarkForRecompute();
    void Recompute();

    bool m_recomputeNeeded = true;
    int m_correctionType = 0;
    std::array<Gas, 5> m_gases;
    double m_relativeHumidityPercent = 0.0;
    double m_pressureMmHg = 0.0;
    double m_temperatureCelsius = 0.0;
    double m_absoluteTemperatureKelvin = 0.0;
    double m_saturatedVaporPressureMmHg = 0.0;
    double m_waterVaporPressureMmHg = 0.0;
    double m_meanMolarMass = 0.0; // g/mol
    double m_correctionFactor = 1.0;
    double m_densityTerm = 1.0;
};
