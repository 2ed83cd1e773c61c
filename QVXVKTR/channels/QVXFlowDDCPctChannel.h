#pragma once

#include "QVXChannel.h"
#include "QVXFlowCorrSet.h"

// The flow correction for the gas mix, in percent of the calibration
// condition, from the N2 percentage (and O2, CO2 and Ar when all three are
// given; otherwise a room-air or expired mix around the N2).
class QVXFlowDDCPctChannel : public QVXChannel
{
public:
    ~QVXFlowDDCPctChannel() override;
    std::string GetCalString() const override;
    bool UpdateFromSources() override;

    // O2, CO2 and Ar are used only when all three are given.
    void SetSources(QVXChannel* nitrogen, QVXChannel* oxygen, QVXChannel* carbonDioxide, QVXChannel* argon);
    void Configure(double temperature, double pressure, double humidity, bool third, double thirdTemperature,
                   double secondTemperature, double secondHumidity);

    QVXChannel* GetN2Percent() const { return m_nitrogen; }
    QVXChannel* GetO2Percent() const { return m_oxygen; }
    QVXChannel* GetCO2Percent() const { return m_carbonDioxide; }
    QVXChannel* GetArPercent() const { return m_argon; }
    bool GetThird() const { return m_third; }
    double GetRefRatio() const { return m_refRatio; }
    double GetRefRatioThird() const { return m_refRatioThird; }

private:
    double m_refRatioThird = 1.0;
    double m_refRatio = 1.0;
    QVXChannel* m_nitrogen = nullptr;
    QVXChannel* m_carbonDioxide = nullptr;
    QVXChannel* m_oxygen = nullptr;
    QVXChannel* m_argon = nullptr;
    bool m_third = false;
    QVXFlowCorrSet m_corrSet;
};
