#pragma once

#include <string>

// What the simulated analyzer measures at one moment: the flow through the
// pneumotach (litres per second, expiration positive) and the gas at the
// sample line (percent).
struct QVXAnalyzerSignals
{
    double flowLps = 0.0;
    double volumeL = 0.0;
    double o2Pct = 20.93;
    double co2Pct = 0.04;
};

// The breathing a simulated analyzer plays, each in closed form so that
// tests can work out every value on paper. Times in seconds from the start
// of the stream.
class QVXAnalyzerScenario
{
public:
    enum class Kind
    {
        RoomAirAtRest,     // no flow, room air
        TidalBreathing,    // sine breathing, 0.5 L at 15 breaths a minute
        ForcedExpiration,  // a rise to the peak flow, then an exponential decay
        GasExchangeBreath, // one tidal breath with expired O2 and CO2
    };

    explicit QVXAnalyzerScenario(Kind kind = Kind::RoomAirAtRest) : m_kind(kind) {}
    // "rest", "tidal", "forced" or "gas"; false for another name.
    static bool FromName(const std::string& name, Kind& kind);

    Kind GetKind() const { return m_kind; }
    QVXAnalyzerSignals At(double timeSeconds) const;

    // The forced expiration: no flow before the blast, a linear rise over
    // riseTime to peakFlow at peakTime, then peakFlow x exp(-(t - peak) / tau).
    // Volume at t >= peak: peakFlow x (rise / 2 + tau x (1 - exp(-(t - peak) / tau))).
    static constexpr double PEAK_TIME = 1.1;
    static constexpr double RISE_TIME = 0.05;
    static constexpr double PEAK_FLOW = 8.0;
    static constexpr double DECAY_TIME_CONSTANT = 0.5;
    // Tidal breathing.
    static constexpr double TIDAL_VOLUME = 0.5;
    static constexpr double BREATH_PERIOD = 4.0;
    // Room air and end-tidal gas.
    static constexpr double ROOM_O2 = 20.93;
    static constexpr double ROOM_CO2 = 0.04;
    static constexpr double END_TIDAL_O2 = 15.5;
    static constexpr double END_TIDAL_CO2 = 5.2;

private:
    Kind m_kind;
};
