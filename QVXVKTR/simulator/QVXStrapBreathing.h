#pragma once

// The patient of a strap plethysmography test, with three straps round
// abdomen, chest and trunk, breathing through the shutter valve. While the
// shutter is open he breathes quietly; once it closes no gas flows and he
// breathes in slowly against it: his thorax expands, the straps stretch
// with it and, by Boyle's law, the mouth pressure falls as the gas in his
// lungs decompresses. Unlike a scenario this depends on the shutter, so the
// simulator tells it when the valve moves, on the patient's own clock
// (which runs on across the analyzer's stream starts).
class QVXStrapBreathing
{
public:
    struct Signals
    {
        // Litres per second, expiration positive.
        double flowLps = 0.0;
        // Below the room's pressure when negative.
        double mouthPressureCmH2O = 0.0;
        // Volts.
        double abStrap = 0.0;
        double chestStrap = 0.0;
        double vertStrap = 0.0;
    };

    // Tidal breaths from the end of an expiration, half a cosine of volume
    // each way; the lungs then hold GAS_VOLUME.
    static constexpr double GAS_VOLUME = 3.0;
    static constexpr double TIDAL_VOLUME = 0.6;
    static constexpr double BREATH_PERIOD = 4.0;
    // Against the closed shutter the thorax expands at this rate for this
    // long, then holds.
    static constexpr double EFFORT_FLOW = 0.15;
    static constexpr double EFFORT_SECONDS = 1.8;
    // A strap's volts fall from their value at rest as it stretches with
    // the thorax volume it follows, so they move with the analyzer's volume
    // (which rises as the patient breathes out); chest and abdomen share the
    // volume in a proportion that changes breath by breath (so the strap
    // models can tell their contributions apart), the vertical strap takes
    // all of it.
    static constexpr double STRAP_REST_VOLTS = 2.0;
    static constexpr double STRAP_VOLTS_PER_LITRE = 1.0;
    static constexpr double SHARE_STEP = 0.1;

    void SetShutter(bool closed, double atSeconds);
    bool IsShutterClosed() const { return m_closed; }
    Signals At(double seconds, double barometerMmHg) const;
    // The gas in the lungs when the shutter closed (0 while it never did).
    double GasVolumeAtClosure() const;

private:
    // Volume inspired above the end-expiratory level, and the strap share
    // of the breath under way.
    static double TidalVolumeAt(double seconds);
    static double ShareAt(double seconds);

    bool m_closed = false;
    double m_closedAt = 0.0;
    bool m_everClosed = false;
};
