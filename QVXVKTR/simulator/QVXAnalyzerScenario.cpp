#include "QVXAnalyzerScenario.h"

#include <cmath>
#include <numbers>

bool QVXAnalyzerScenario::FromName(const std::string& name, Kind& kind)
{
    if (name == "rest")
        kind = Kind::RoomAirAtRest;
    else if (name == "tidal")
        kind = Kind::TidalBreathing;
    else if (name == "forced")
        kind = Kind::ForcedExpiration;
    else if (name == "gas")
        kind = Kind::GasExchangeBreath;
    else
        return false;
    return true;
}

QVXAnalyzerSignals QVXAnalyzerScenario::At(double t) const
{
    QVXAnalyzerSignals signals;
    switch (m_kind)
    {
    case Kind::RoomAirAtRest:
        break;
    case Kind::TidalBreathing:
    {
        // Expiration in the first half of each breath.
        const double omega = 2.0 * std::numbers::pi / BREATH_PERIOD;
        signals.flowLps = TIDAL_VOLUME * omega / 2.0 * std::sin(omega * t);
        signals.volumeL = TIDAL_VOLUME / 2.0 * (1.0 - std::cos(omega * t));
        break;
    }
    case Kind::ForcedExpiration:
    {
        const double blast = PEAK_TIME - RISE_TIME;
        if (t <= blast)
            break;
        if (t < PEAK_TIME)
        {
            const double rise = t - blast;
            signals.flowLps = PEAK_FLOW * rise / RISE_TIME;
            signals.volumeL = PEAK_FLOW * rise * rise / (2.0 * RISE_TIME);
            break;
        }
        const double decay = std::exp(-(t - PEAK_TIME) / DECAY_TIME_CONSTANT);
        signals.flowLps = PEAK_FLOW * decay;
        signals.volumeL = PEAK_FLOW * (RISE_TIME / 2.0 + DECAY_TIME_CONSTANT * (1.0 - decay));
        break;
    }
    case Kind::GasExchangeBreath:
    {
        // One breath: expiration (first half) carries alveolar gas after
        // the dead space, inspiration brings room air back.
        const double omega = 2.0 * std::numbers::pi / BREATH_PERIOD;
        const double phase = std::fmod(t, BREATH_PERIOD);
        signals.flowLps = TIDAL_VOLUME * omega / 2.0 * std::sin(omega * t);
        signals.volumeL = TIDAL_VOLUME / 2.0 * (1.0 - std::cos(omega * t));
        if (phase < BREATH_PERIOD / 2.0)
        {
            // The alveolar share rises over the first quarter of the expiration.
            const double share = std::min(1.0, phase / (BREATH_PERIOD / 8.0));
            signals.o2Pct = ROOM_O2 + (END_TIDAL_O2 - ROOM_O2) * share;
            signals.co2Pct = ROOM_CO2 + (END_TIDAL_CO2 - ROOM_CO2) * share;
        }
        break;
    }
    }
    if (m_kind != Kind::GasExchangeBreath)
    {
        signals.o2Pct = ROOM_O2;
        signals.co2Pct = ROOM_CO2;
    }
    return signals;
}
