/*
 * Computes, for each flow sample, how the present gas mix changes the reading relative to the
 * configured condition. Configure stores one reference ratio per direction; UpdateFromSources then
 * picks the direction from the sign of the flow, loads the gas fractions into the matching mix and
 * outputs its ratio as a percentage of the reference. Configure has to run before sampling, since
 * it sets the environments the ratios depend on.
 */
#include "QVXFlowDDCPctChannel.h"

#include "QVXAssert.h"
#include "QVXFormat.h"

QVXFlowDDCPctChannel::~QVXFlowDDCPctChannel() = default;

void QVXFlowDDCPctChannel::SetSources(QVXChannel* nitrogen, QVXChannel* oxygen, QVXChannel* carbonDioxide,
                                      QVXChannel* argon)
{
    m_nitrogen = nitrogen;
    m_oxygen = oxygen;
    m_carbonDioxide = carbonDioxide;
    m_argon = argon;
}

void QVXFlowDDCPctChannel::Configure(double temperature, double pressure, double humidity, bool third,
                                     double thirdTemperature, double secondTemperature, double secondHumidity)
{
    m_third = third;
    // The references are taken with the second mix at the common humidity.
    m_corrSet.Configure(temperature, pressure, humidity, third, thirdTemperature, secondTemperature,
                        humidity);
    // Both references must be read before the second Configure call, which recomputes the ratios
    // at the second humidity.
    m_refRatioThird = m_corrSet.GetRatio(true);
    m_refRatio = m_corrSet.GetRatio(false);
    m_corrSet.Configure(temperature, pressure, humidity, third, thirdTemperature, secondTemperature,
                        secondHumidity);
}

// The mix lines show the gases as last loaded by UpdateFromSources, so the text changes while
// sampling.
std::string QVXFlowDDCPctChannel::GetCalString() const
{
    const int width = GetFormatWidth();
    return QVXChannel::GetCalString() + QVXFormat(",%*.5f,%*.5f", width, m_refRatio, width, m_refRatioThird) +
           "\n" + m_corrSet.FormatText();
}

bool QVXFlowDDCPctChannel::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if (source == nullptr || m_nitrogen == nullptr)
    {
        QVX_REPORT(source == nullptr ? "SrcChan object does not exist."
                                     : "N2 gas chan object does not exist.");
        // 100 percent is the neutral result, leaving the flow uncorrected.
        Update(100.0);
        return true;
    }
    const bool allGases = m_oxygen != nullptr && m_carbonDioxide != nullptr && m_argon != nullptr;
    if (!source->IsUpdated() || !m_nitrogen->IsUpdated() ||
        (allGases && (!m_oxygen->IsUpdated() || !m_carbonDioxide->IsUpdated() || !m_argon->IsUpdated())))
        return false;
    // A flow of exactly 0 counts as expired. Expired samples use mix 2 even without the third
    // condition; it then has the common environment and correction type 0.
    const bool expired = source->GetValue() >= 0.0;
    const double n2 = m_nitrogen->GetValue() * 0.01;
    double o2 = 0.0, co2 = 0.0, ar = 0.0;
    if (allGases)
    {
        o2 = m_oxygen->GetValue() * 0.01;
        co2 = m_carbonDioxide->GetValue() * 0.01;
        ar = m_argon->GetValue() * 0.01;
    }
    else
    {
        // The rest after N2 and CO2 goes to O2, and argon stays 0. An expired N2 share of 0.97
        // leaves no room for 0.041 CO2, so CO2 is cut to 0.03 and O2 becomes 0.
        co2 = expired && m_third ? 0.041 : 0.00033;
        if (co2 + n2 > 1.0)
            co2 = 1.0 - n2;
        o2 = 1.0 - n2 - co2;
        if (o2 < 0.0)
            o2 = 0.0;
    }
    m_corrSet.SetMixFractions(expired, n2, o2, co2, ar);
    const double ratio = m_corrSet.GetRatio(expired);
    const double reference = expired ? m_refRatioThird : m_refRatio;
    Update(reference != 0.0 ? 100.0 * ratio / reference : 100.0);
    return true;
}
