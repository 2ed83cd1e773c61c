#pragma once

#include "QVXFlowCorr.h"

#include <array>
#include <string>

// Three gas mixes: a reference (mix 0) and two compared with it. A ratio
// term tells how a pneumotach calibrated on the reference reads the other.
class QVXFlowCorrSet
{
public:
    QVXFlowCorrSet();
    virtual ~QVXFlowCorrSet();

    // Every mix at the common conditions, room air; mix 1 at the second
    // temperature and humidity; with third, mix 2 is saturated expired gas
    // at the third temperature, and mixes 1 and 2 take correction type 4.
    void Configure(double temperature, double pressure, double humidity, bool third, double thirdTemperature,
                   double secondTemperature, double secondHumidity);
    void SetMixFractions(bool whichThird, double nitrogen, double oxygen, double carbonDioxide, double argon);
    double GetRatio(bool whichThird) const { return whichThird ? m_ratio2 : m_ratio1; }
    void UpdateRatios();
    std::string FormatText() const;

private:
    std::array<QVXFlowCorr, 3> m_mixes;
    bool m_useThirdMix = false;
    double m_ratio1 = 1.0;
    double m_ratio2 = 1.0;
};
