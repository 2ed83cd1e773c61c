#include "QVXAnalyzerScenario.h"

#include <algorithm>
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
    else if (name == "mvv")
        kind = Kind::MaximalVentilation;
    else if (name == "mvv-manoeuvre")
        kind = Kind::MVVManoeuvre;
    else if (name == "svc")
        kind = Kind::SlowVitalCapacity;
    else if (name == "syringe")
        kind = Kind::SyringeStroke;
    else if (name == "exercise")
        kind = Kind::Exercise;
    else
        return false;
    return true;
}

QVXAnalyzerScenario QVXAnalyzerScenario::SyringeStrokeAt(double meanFlowLps)
{
    QVXAnalyzerScenario scenario(Kind::SyringeStroke);
    scenario.m_strokeMeanFlow = meanFlowLps;
    return scenario;
}

QVXAnalyzerScenario QVXAnalyzerScenario::ExerciseWithGasDelay(double gasDelaySeconds)
{
    QVXAnalyzerScenario scenario(Kind::Exercise);
    scenario.m_gasDelay = gasDelaySeconds;
    return scenario;
}

namespace
{
// Breath k of the exercise scenario from breath k - 1 (or the first from an
// empty one).
QVXAnalyzerScenario::ExerciseBreath NextExerciseBreath(const QVXAnalyzerScenario::ExerciseBreath& previous,
                                                       bool first)
{
    using Scenario = QVXAnalyzerScenario;
    Scenario::ExerciseBreath breath;
    breath.index = first ? 0 : previous.index + 1;
    breath.start = first ? 0.0 : previous.start + previous.period;
    const int step = std::min(breath.index, Scenario::EXERCISE_LAST_RAMP_BREATH);
    breath.period = std::max(Scenario::EXERCISE_SHORTEST_PERIOD,
                             Scenario::EXERCISE_FIRST_PERIOD - step * Scenario::EXERCISE_PERIOD_STEP);
    breath.tidalVolume = Scenario::EXERCISE_FIRST_TIDAL_VOLUME + step * Scenario::EXERCISE_TIDAL_VOLUME_STEP;
    breath.endTidalO2 = Scenario::EXERCISE_FIRST_END_TIDAL_O2 + step * Scenario::EXERCISE_END_TIDAL_O2_STEP;
    breath.endTidalCO2 =
        Scenario::EXERCISE_FIRST_END_TIDAL_CO2 + step * Scenario::EXERCISE_END_TIDAL_CO2_STEP;
    return breath;
}
} // namespace

QVXAnalyzerScenario::ExerciseBreath QVXAnalyzerScenario::ExerciseBreathNumber(int index)
{
    ExerciseBreath breath = NextExerciseBreath({}, true);
    while (breath.index < index)
        breath = NextExerciseBreath(breath, false);
    return breath;
}

QVXAnalyzerScenario::ExerciseBreath QVXAnalyzerScenario::ExerciseBreathAt(double timeSeconds)
{
    ExerciseBreath breath = NextExerciseBreath({}, true);
    while (timeSeconds >= breath.start + breath.period && breath.index < EXERCISE_LAST_RAMP_BREATH)
        breath = NextExerciseBreath(breath, false);
    // Past the ramp every breath is the same: count them whole.
    if (timeSeconds >= breath.start + breath.period)
    {
        const double later = std::floor((timeSeconds - breath.start) / breath.period);
        breath.index += int(later);
        breath.start += later * breath.period;
    }
    return breath;
}

double QVXAnalyzerScenario::SyringeStrokeEnd() const
{
    return SyringeStrokeStart() + SYRINGE_VOLUME / std::fabs(m_strokeMeanFlow);
}

namespace
{
// Breathing in and out again of the tidal volume every period, from the
// lowest volume at t = 0 (expiration, volume rising, first).
void SineBreathing(QVXAnalyzerSignals& signals, double tidalVolume, double period, double t)
{
    const double omega = 2.0 * std::numbers::pi / period;
    signals.flowLps = tidalVolume * omega / 2.0 * std::sin(omega * t);
    signals.volumeL = tidalVolume / 2.0 * (1.0 - std::cos(omega * t));
}

// A movement of the given volume over the duration, half a sine of flow;
// s is the time since it began, inside [0, duration).
void HalfSineMove(QVXAnalyzerSignals& signals, double startVolume, double volume, double duration, double s)
{
    const double angle = std::numbers::pi * s / duration;
    signals.flowLps = volume / 2.0 * std::numbers::pi / duration * std::sin(angle);
    signals.volumeL = startVolume + volume / 2.0 * (1.0 - std::cos(angle));
}
} // namespace

QVXAnalyzerSignals QVXAnalyzerScenario::ExerciseAt(double t) const
{
    QVXAnalyzerSignals signals;
    if (t >= 0.0)
    {
        const ExerciseBreath breath = ExerciseBreathAt(t);
        const double flowTime = breath.FlowTime();
        const double s = t - breath.start;
        if (s < flowTime)
            HalfSineMove(signals, 0.0, breath.tidalVolume, flowTime, s);
        else if (s < flowTime + EXERCISE_PAUSE)
            signals.volumeL = breath.tidalVolume;
        else if (s < 2.0 * flowTime + EXERCISE_PAUSE)
            HalfSineMove(signals, breath.tidalVolume, -breath.tidalVolume, flowTime,
                         s - flowTime - EXERCISE_PAUSE);
    }
    // The gas of the moment the sample line took in; the patient was
    // breathing out end-tidal gas before the start.
    const double taken = t - m_gasDelay;
    const ExerciseBreath breath = ExerciseBreathAt(std::max(taken, 0.0));
    const double flowTime = breath.FlowTime();
    const double s = std::max(taken, 0.0) - breath.start;
    // The share of end-tidal gas, and the breath whose end-tidal gas it is.
    double share = 1.0;
    ExerciseBreath source = breath;
    if (s >= flowTime && s < flowTime + EXERCISE_PAUSE)
        share = (1.0 + std::cos(std::numbers::pi * (s - flowTime) / EXERCISE_PAUSE)) / 2.0;
    else if (s >= flowTime + EXERCISE_PAUSE && s < 2.0 * flowTime + EXERCISE_PAUSE)
        share = 0.0;
    else if (s >= 2.0 * flowTime + EXERCISE_PAUSE)
    {
        share =
            (1.0 - std::cos(std::numbers::pi * (s - 2.0 * flowTime - EXERCISE_PAUSE) / EXERCISE_PAUSE)) / 2.0;
        source = ExerciseBreathNumber(breath.index + 1);
    }
    signals.o2Pct = ROOM_O2 + (source.endTidalO2 - ROOM_O2) * share;
    signals.co2Pct = ROOM_CO2 + (source.endTidalCO2 - ROOM_CO2) * share;
    return signals;
}

QVXAnalyzerSignals QVXAnalyzerScenario::At(double t) const
{
    QVXAnalyzerSignals signals;
    switch (m_kind)
    {
    case Kind::RoomAirAtRest:
        break;
    case Kind::TidalBreathing:
        // Expiration in the first half of each breath.
        SineBreathing(signals, TIDAL_VOLUME, BREATH_PERIOD, t);
        break;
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
    case Kind::MaximalVentilation:
        SineBreathing(signals, MVV_TIDAL_VOLUME, MVV_BREATH_PERIOD, t);
        break;
    case Kind::MVVManoeuvre:
        if (t < 0.0)
            break;
        if (t < MvvDeepStart())
            SineBreathing(signals, MVV_LEAD_IN_TIDAL_VOLUME, MVV_LEAD_IN_PERIOD, t);
        else if (t < MvvDeepEnd())
            SineBreathing(signals, MVV_DEEP_TIDAL_VOLUME, MVV_DEEP_PERIOD, t - MvvDeepStart());
        else
            SineBreathing(signals, MVV_LEAD_IN_TIDAL_VOLUME, MVV_LEAD_IN_PERIOD, t - MvvDeepEnd());
        break;
    case Kind::SlowVitalCapacity:
    {
        const double lowest = SVC_TIDAL_VOLUME - SVC_INSPIRATORY_CAPACITY;
        if (t < 0.0)
            break;
        if (t < SvcInspirationStart())
            SineBreathing(signals, SVC_TIDAL_VOLUME, SVC_TIDAL_PERIOD, t);
        else if (t < SvcExpirationStart())
            HalfSineMove(signals, SVC_TIDAL_VOLUME, -SVC_INSPIRATORY_CAPACITY, SVC_INSPIRATION_TIME,
                         t - SvcInspirationStart());
        else if (t < SvcEnd())
            HalfSineMove(signals, lowest, SVC_VITAL_CAPACITY, SVC_EXPIRATION_TIME, t - SvcExpirationStart());
        else
            signals.volumeL = lowest + SVC_VITAL_CAPACITY;
        break;
    }
    case Kind::SyringeStroke:
    {
        const double direction = m_strokeMeanFlow < 0.0 ? -1.0 : 1.0;
        const double fillEnd = SYRINGE_FILL_START + SYRINGE_FILL_TIME;
        if (t >= SYRINGE_FILL_START && t < fillEnd)
            HalfSineMove(signals, 0.0, -direction * SYRINGE_VOLUME, SYRINGE_FILL_TIME,
                         t - SYRINGE_FILL_START);
        else if (t >= fillEnd && t < SyringeStrokeStart())
            signals.volumeL = -direction * SYRINGE_VOLUME;
        else if (t >= SyringeStrokeStart() && t < SyringeStrokeEnd())
            HalfSineMove(signals, -direction * SYRINGE_VOLUME, direction * SYRINGE_VOLUME,
                         SyringeStrokeEnd() - SyringeStrokeStart(), t - SyringeStrokeStart());
        break;
    }
    case Kind::GasExchangeBreath:
    {
        // One breath: expiration (first half) carries alveolar gas after
        // the dead space, inspiration brings room air back.
        const double phase = std::fmod(t, BREATH_PERIOD);
        SineBreathing(signals, TIDAL_VOLUME, BREATH_PERIOD, t);
        if (phase < BREATH_PERIOD / 2.0)
        {
            // The alveolar share rises over the first quarter of the expiration.
            const double share = std::min(1.0, phase / (BREATH_PERIOD / 8.0));
            signals.o2Pct = ROOM_O2 + (END_TIDAL_O2 - ROOM_O2) * share;
            signals.co2Pct = ROOM_CO2 + (END_TIDAL_CO2 - ROOM_CO2) * share;
        }
        break;
    }
    case Kind::Exercise:
        return ExerciseAt(t);
    }
    if (m_kind != Kind::GasExchangeBreath)
    {
        signals.o2Pct = ROOM_O2;
        signals.co2Pct = ROOM_CO2;
    }
    return signals;
}
