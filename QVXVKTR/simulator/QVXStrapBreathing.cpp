/*
 * Computes flow, mouth pressure and strap volts directly from the time: At follows the breathing
 * curve while the shutter is open and, after a closure, starts from the volume and share of the
 * moment SetShutter recorded.
 */
#include "QVXStrapBreathing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Saturated water vapour at body temperature, and mmHg to cmH2O.
constexpr double BODY_WATER_VAPOUR_MMHG = 47.07;
constexpr double CMH2O_PER_MMHG = 1.36;
} // namespace

void QVXStrapBreathing::SetShutter(bool closed, double atSeconds)
{
    // The time is taken at the change from open to closed; repeating a close must not restart the
    // effort.
    if (closed && !m_closed)
    {
        m_closedAt = atSeconds;
        m_everClosed = true;
    }
    m_closed = closed;
}

double QVXStrapBreathing::TidalVolumeAt(double seconds)
{
    const double phase = 2.0 * std::numbers::pi * seconds / BREATH_PERIOD;
    // With a 4 s period and 0.6 L this gives 0 at 0 s, 0.6 at 2 s and 0 again at 4 s.
    return TIDAL_VOLUME / 2.0 * (1.0 - std::cos(phase));
}

double QVXStrapBreathing::ShareAt(double seconds)
{
    // Breaths 0, 1 and 2 get shares of -0.1, 0 and 0.1, then the cycle repeats.
    const int breath = int(std::floor(std::max(seconds, 0.0) / BREATH_PERIOD));
    return SHARE_STEP * (breath % 3 - 1);
}

double QVXStrapBreathing::GasVolumeAtClosure() const
{
    return m_everClosed ? GAS_VOLUME + TidalVolumeAt(m_closedAt) : 0.0;
}

QVXStrapBreathing::Signals QVXStrapBreathing::At(double seconds, double barometerMmHg) const
{
    Signals signals;
    double thorax = 0.0;
    double share = 0.0;
    if (!m_closed)
    {
        const double omega = 2.0 * std::numbers::pi / BREATH_PERIOD;
        thorax = TidalVolumeAt(seconds);
        share = ShareAt(seconds);
        // Breathing in expands the thorax: inspiratory flow, negative.
        signals.flowLps = -TIDAL_VOLUME / 2.0 * omega * std::sin(omega * seconds);
    }
    else
    {
        const double expansion = EFFORT_FLOW * std::clamp(seconds - m_closedAt, 0.0, EFFORT_SECONDS);
        thorax = TidalVolumeAt(m_closedAt) + expansion;
        share = ShareAt(m_closedAt);
        // Isothermal and small against the lungs' gas: dP = -P dV / V.
        const double roomCmH2O = (barometerMmHg - BODY_WATER_VAPOUR_MMHG) * CMH2O_PER_MMHG;
        // At 760 mmHg, with the shutter closed at the end of an expiration, the full 0.27 L
        // expansion gives about -969.6 * 0.27 / 3.0 = -87.3 cmH2O.
        signals.mouthPressureCmH2O = -roomCmH2O * expansion / GasVolumeAtClosure();
    }
    const double stretch = thorax * STRAP_VOLTS_PER_LITRE;
    // The opposite shares cancel, so abdomen and chest average to the vertical strap.
    signals.abStrap = STRAP_REST_VOLTS - stretch * (1.0 - share);
    signals.chestStrap = STRAP_REST_VOLTS - stretch * (1.0 + share);
    signals.vertStrap = STRAP_REST_VOLTS - stretch;
    return signals;
}
