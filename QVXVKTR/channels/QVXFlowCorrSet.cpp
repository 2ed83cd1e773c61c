/*
 * Holds a reference mix and two others and keeps, for each of the two, the ratio of density terms
 * times that mix's correction factor. Configure sets environments and types, SetMixFractions
 * replaces the gases of one mix, and both end in UpdateRatios so that GetRatio is current.
 */
#include "QVXFlowCorrSet.h"

QVXFlowCorrSet::QVXFlowCorrSet() = default;

QVXFlowCorrSet::~QVXFlowCorrSet() = default;

void QVXFlowCorrSet::Configure(double temperature, double pressure, double humidity, bool third,
                               double thirdTemperature, double secondTemperature, double secondHumidity)
{
    for (QVXFlowCorr& mix : m_mixes)
    {
        mix.SetTemperature(temperature);
        mix.SetPressure(pressure);
        mix.SetHumidity(humidity);
        mix.SetStandardGasMix(false);
        mix.SetCorrectionType(0);
    }
    // Must follow the loop, which has just given mix 1 the common values.
    m_mixes[1].SetTemperature(secondTemperature);
    m_mixes[1].SetHumidity(secondHumidity);
    m_useThirdMix = third;
    if (third)
    {
        m_mixes[2].SetTemperature(thirdTemperature);
        m_mixes[2].SetHumidity(100.0);
        m_mixes[2].SetStandardGasMix(true);
        m_mixes[2].SetCorrectionType(4);
        m_mixes[1].SetCorrectionType(4);
    }
    UpdateRatios();
}

void QVXFlowCorrSet::SetMixFractions(bool whichThird, double nitrogen, double oxygen, double carbonDioxide,
                                     double argon)
{
    QVXFlowCorr& mix = m_mixes[whichThird ? 2 : 1];
    // All four dry fractions are overwritten below, so what remains of this call is the cleared
    // vapour fraction, which makes the given values count as dry gas.
    mix.SetStandardGasMix(m_useThirdMix);
    mix.SetGasFraction(QVXFlowCorr::GAS_N2, nitrogen);
    mix.SetGasFraction(QVXFlowCorr::GAS_O2, oxygen);
    mix.SetGasFraction(QVXFlowCorr::GAS_CO2, carbonDioxide);
    mix.SetGasFraction(QVXFlowCorr::GAS_AR, argon);
    UpdateRatios();
}

void QVXFlowCorrSet::UpdateRatios()
{
    double reference = m_mixes[0].GetDensityTerm();
    // Terms of 0.316 for the reference and 0.32 for the mix, with factor 1, give 0.9875.
    m_ratio1 = reference / m_mixes[1].GetDensityTerm() * m_mixes[1].GetCorrectionFactor();
    m_ratio2 = reference / m_mixes[2].GetDensityTerm() * m_mixes[2].GetCorrectionFactor();
}

std::string QVXFlowCorrSet::FormatText() const
{
    std::string text;
    for (size_t k = 0; k < m_mixes.size(); ++k)
    {
        if (k > 0)
            text += '\n';
        text += "  " + m_mixes[k].FormatMix();
    }
    return text;
}
