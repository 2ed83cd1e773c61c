/*
 * Gathers the inputs of the correction: four gas channels, three ambient conditions, and a human
 * mode flag with two pneumotach-side temperatures. The accessors neither convert nor check, so the
 * values must already be in the units their reader expects.
 */
#pragma once

#include "QVXChannel.h"

// The flow correction for the gas composition, in percent, from the N2, O2,
// CO2 and Ar percentages and the ambient conditions.
class QVXFlowDDCPctChannel : public QVXChannel
{
public:
    ~QVXFlowDDCPctChannel() override;

    QVXChannel* GetN2Percent() const { return m_n2Percent; }
    void SetN2Percent(QVXChannel* value) { m_n2Percent = value; }
    QVXChannel* GetO2Percent() const { return m_o2Percent; }
    void SetO2Percent(QVXChannel* value) { m_o2Percent = value; }
    QVXChannel* GetCO2Percent() const { return m_co2Percent; }
    void SetCO2Percent(QVXChannel* value) { m_co2Percent = value; }
    QVXChannel* GetArPercent() const { return m_arPercent; }
    void SetArPercent(QVXChannel* value) { m_arPercent = value; }
    double GetTemperature() const { return m_temperature; }
    void SetTemperature(double value) { m_temperature = value; }
    double GetPressure() const { return m_pressure; }
    void SetPressure(double value) { m_pressure = value; }
    double GetHumidity() const { return m_humidity; }
    void SetHumidity(double value) { m_humidity = value; }
    bool GetHumanMode() const { return m_humanMode; }
    void SetHumanMode(bool value) { m_humanMode = value; }
    double GetHumanPneumoTemp() const { return m_humanPneumoTemp; }
    void SetHumanPneumoTemp(double value) { m_humanPneumoTemp = value; }
    double GetPneumoGasTemp() const { return m_pneumoGasTemp; }
    void SetPneumoGasTemp(double value) { m_pneumoGasTemp = value; }

private:
    // Borrowed pointers, null until set. The destructor doesn't delete them, so whoever owns the
    // gas channels must keep them alive while this one refers to them.
    QVXChannel* m_n2Percent = nullptr;
    QVXChannel* m_o2Percent = nullptr;
    QVXChannel* m_co2Percent = nullptr;
    QVXChannel* m_arPercent = nullptr;
    double m_temperature = 0.0;
    // Zero is no real ambient pressure; set the conditions before relying on a correction made
    // from them.
    double m_pressure = 0.0;
    double m_humidity = 0.0;
    // Switching this mode leaves the two temperatures below as they are; they have setters of
    // their own.
    bool m_humanMode = false;
    double m_humanPneumoTemp = 0.0;
    double m_pneumoGasTemp = 0.0;
};
