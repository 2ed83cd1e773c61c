#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>

// The calibration defaults of one hardware type (a row of
// CalibrationDefaults): the values a calibration starts from ("Dflt") and the
// lower ("L") and upper ("U") acceptance limit of every calibrated quantity.
// The calibration screens read the values directly.
class QVXCalibrationDefaultsRecord : public QVXDomainObject
{
public:
    QVXCalibrationDefaultsRecord();
    // Both copy the record flags and every member.
    QVXCalibrationDefaultsRecord(const QVXCalibrationDefaultsRecord& other) = default;
    QVXCalibrationDefaultsRecord& operator=(const QVXCalibrationDefaultsRecord& other) = default;
    ~QVXCalibrationDefaultsRecord() override = default;

    // No key, every value and the hardware id 0.
    void Clear() override;

    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }

    double GetCO2GainL() const { return CO2GainL; }
    double GetCO2GainU() const { return CO2GainU; }
    double GetO2GainL() const { return O2GainL; }
    double GetO2GainU() const { return O2GainU; }
    double GetCO2OffsetL() const { return CO2OffsetL; }
    double GetCO2OffsetU() const { return CO2OffsetU; }

    // Spirometer defaults.
    double SpiroExpFactorDflt = 0.0, SpiroInsFactorDflt = 0.0;
    // Box (plethysmograph).
    double BoxFrequencyL = 0.0, BoxFrequencyU = 0.0, BoxPressureGainL = 0.0, BoxPressureGainU = 0.0;
    double BoxZeroOffsetL = 0.0, BoxZeroOffsetU = 0.0;
    // Mouth pressure of the respiratory-pressure test.
    double MipPressureGainL = 0.0, MipPressureGainU = 0.0, MipRefPressureL = 0.0, MipRefPressureU = 0.0;
    double MipZeroOffsetL = 0.0, MipZeroOffsetU = 0.0;
    // Mouth pressure.
    double MouthPressureGainL = 0.0, MouthPressureGainU = 0.0, MouthRefPressureL = 0.0,
           MouthRefPressureU = 0.0;
    double MouthZeroOffsetL = 0.0, MouthZeroOffsetU = 0.0;
    // Nitrogen analyzer.
    double N2GainL = 0.0, N2GainU = 0.0, N2OffsetL = 0.0, N2OffsetU = 0.0;
    double N2PhaseDelayL = 0.0, N2PhaseDelayU = 0.0, N2ResponseL = 0.0, N2ResponseU = 0.0;
    // Spirometer, expiratory.
    double SpiroExpErrorL = 0.0, SpiroExpErrorU = 0.0, SpiroExpFactorL = 0.0, SpiroExpFactorU = 0.0;
    double SpiroExpMeanL = 0.0, SpiroExpMeanU = 0.0, SpiroExpRangeL = 0.0, SpiroExpRangeU = 0.0;
    // Spirometer, inspiratory.
    double SpiroInsErrorL = 0.0, SpiroInsErrorU = 0.0, SpiroInsFactorL = 0.0, SpiroInsFactorU = 0.0;
    double SpiroInsMeanL = 0.0, SpiroInsMeanU = 0.0, SpiroInsRangeL = 0.0, SpiroInsRangeU = 0.0;
    // CO2 analyzer.
    double CO2GainL = 0.0, CO2GainU = 0.0, CO2OffsetL = 0.0, CO2OffsetU = 0.0;
    double CO2PhaseDelayL = 0.0, CO2PhaseDelayU = 0.0, CO2ResponseL = 0.0, CO2ResponseU = 0.0;
    // O2 analyzer.
    double O2GainL = 0.0, O2GainU = 0.0, O2OffsetL = 0.0, O2OffsetU = 0.0;
    double O2PhaseDelayL = 0.0, O2PhaseDelayU = 0.0, O2ResponseL = 0.0, O2ResponseU = 0.0;
    // Environment.
    double BarPressureDflt = 0.0, BarPressureL = 0.0, BarPressureU = 0.0, HumidityDflt = 0.0;
    double HumidityL = 0.0, HumidityU = 0.0, TemperatureDflt = 0.0, TemperatureL = 0.0;
    double TemperatureU = 0.0;
    // Syringe.
    double SyringeDflt = 0.0;
    // The hardware type whose record this is.
    int32_t HardwareID = 0;
    // CO2 gases.
    double CO2RefGasConcDflt = 0.0, CO2RefGasConcL = 0.0, CO2RefGasConcU = 0.0, CO2CalcGasConcDflt = 0.0;
    double CO2CalcGasConcL = 0.0, CO2CalcGasConcU = 0.0;
    // O2 gases.
    double O2RefGasConcDflt = 0.0, O2RefGasConcL = 0.0, O2RefGasConcU = 0.0, O2CalcGasConcDflt = 0.0;
    double O2CalcGasConcL = 0.0, O2CalcGasConcU = 0.0;
    // Delay change.
    double O2DelayChangeL = 0.0, O2DelayChangeU = 0.0, CO2DelayChangeL = 0.0, CO2DelayChangeU = 0.0;
    // CO2 calibration count.
    double CO2CalCountL = 0.0, CO2CalCountU = 0.0;

private:
    QVXStoreKey m_key;
};
