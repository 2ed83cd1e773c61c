#include "QVXAnalyzerScenario.h"

#include "QVXStrapBreathing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <numbers>

namespace
{
// The top of the forced blow: a cubic from the peak (level) to the
// exponential decay of a straight rise over RISE_TIME, met with its flow and
// slope joinSeconds after that rise's peak. joinSeconds is chosen so that the
// blow has breathed out as much as the straight one when they meet: from there
// on both have the same flow at the same volume, and the same FVC.
struct RoundedTop
{
    double joinSeconds = 0.0;
    double joinFlow = 0.0;
    double joinSlope = 0.0;

    // Hermite basis on [0, ROUNDED_TOP_TIME], from the peak flow with no slope.
    double FlowAt(double sincePeak) const
    {
        const double width = QVXAnalyzerScenario::ROUNDED_TOP_TIME;
        const double s = sincePeak / width;
        const double fromPeak = 2.0 * s * s * s - 3.0 * s * s + 1.0;
        const double toJoin = -2.0 * s * s * s + 3.0 * s * s;
        const double joinTangent = s * s * s - s * s;
        return fromPeak * QVXAnalyzerScenario::PEAK_FLOW + toJoin * joinFlow +
               joinTangent * width * joinSlope;
    }
    double VolumeUntil(double sincePeak) const
    {
        const double width = QVXAnalyzerScenario::ROUNDED_TOP_TIME;
        const double s = sincePeak / width;
        const double fromPeak = s * s * s * s / 2.0 - s * s * s + s;
        const double toJoin = -s * s * s * s / 2.0 + s * s * s;
        const double joinTangent = s * s * s * s / 4.0 - s * s * s / 3.0;
        return width * (fromPeak * QVXAnalyzerScenario::PEAK_FLOW + toJoin * joinFlow +
                        joinTangent * width * joinSlope);
    }
};

RoundedTop SolveRoundedTop()
{
    using S = QVXAnalyzerScenario;
    const auto at = [](double joinSeconds)
    {
        RoundedTop top;
        top.joinSeconds = joinSeconds;
        top.joinFlow = S::PEAK_FLOW * std::exp(-joinSeconds / S::DECAY_TIME_CONSTANT);
        top.joinSlope = -top.joinFlow / S::DECAY_TIME_CONSTANT;
        return top;
    };
    // The rounded blow's volume at the join less the straight one's falls
    // as the join moves later.
    const auto surplus = [&](double joinSeconds)
    {
        const RoundedTop top = at(joinSeconds);
        const double rounded = S::PEAK_FLOW * S::BLOW_RISE_TIME / 2.0 + top.VolumeUntil(S::ROUNDED_TOP_TIME);
        const double straight = S::PEAK_FLOW * (S::RISE_TIME / 2.0 +
                                                S::DECAY_TIME_CONSTANT * (1.0 - top.joinFlow / S::PEAK_FLOW));
        return rounded - straight;
    };
    double early = 0.0, late = 1.0;
    for (int step = 0; step < 100; ++step)
    {
        const double middle = (early + late) / 2.0;
        (surplus(middle) > 0.0 ? early : late) = middle;
    }
    return at((early + late) / 2.0);
}

const RoundedTop& TheRoundedTop()
{
    static const RoundedTop top = SolveRoundedTop();
    return top;
}
} // namespace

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
    else if (name == "exercise-ramp")
        kind = Kind::ExerciseRampTest;
    else if (name == "strap")
        kind = Kind::StrapBreathing;
    else
        return false;
    return true;
}

QVXAnalyzerScenario QVXAnalyzerScenario::SyringeStrokeAt(double meanFlowLps, double volumeLitres)
{
    QVXAnalyzerScenario scenario(Kind::SyringeStroke);
    scenario.m_strokeMeanFlow = meanFlowLps;
    scenario.m_syringeVolume = volumeLitres;
    return scenario;
}

QVXAnalyzerScenario QVXAnalyzerScenario::SyringeStrokeAfter(double stillSeconds, double meanFlowLps,
                                                            double volumeLitres)
{
    QVXAnalyzerScenario scenario = SyringeStrokeAt(meanFlowLps, volumeLitres);
    scenario.m_syringeFillStart = std::max(stillSeconds, 0.0);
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
    breath.mixedExpiredO2 = breath.endTidalO2;
    breath.mixedExpiredCO2 = breath.endTidalCO2;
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

QVXAnalyzerScenario QVXAnalyzerScenario::RampTestWithGasDelay(double gasDelaySeconds)
{
    QVXAnalyzerScenario scenario(Kind::ExerciseRampTest);
    scenario.m_gasDelay = gasDelaySeconds;
    return scenario;
}

QVXAnalyzerScenario QVXAnalyzerScenario::FastRampTest(double speedUp)
{
    QVXAnalyzerScenario scenario(Kind::ExerciseRampTest);
    scenario.m_rampSpeedUp = speedUp > 0.0 ? speedUp : 1.0;
    return scenario;
}

QVXAnalyzerScenario QVXAnalyzerScenario::RampTestJoinedAt(double seconds)
{
    QVXAnalyzerScenario scenario(Kind::ExerciseRampTest);
    scenario.m_joinSeconds = std::max(seconds, 0.0);
    return scenario;
}

double QVXAnalyzerScenario::RampTestWatts(double timeSeconds)
{
    const double sinceStart = timeSeconds - RAMP_REST_SECONDS;
    if (sinceStart < 0.0 || sinceStart > RAMP_SECONDS)
        return 0.0;
    return RAMP_WATTS_PER_MINUTE * sinceStart / 60.0;
}

namespace
{
using Scenario = QVXAnalyzerScenario;

// VO2 (mL/min) on the ramp, s seconds after it started: the work rate's
// demand through a first-order lag.
double RampVO2(double s)
{
    const double slope = Scenario::RAMP_VO2_PER_WATT * Scenario::RAMP_WATTS_PER_MINUTE / 60.0;
    const double tau = Scenario::RAMP_VO2_TIME_CONSTANT;
    return Scenario::RAMP_REST_VO2 + slope * (s - tau * (1.0 - std::exp(-s / tau)));
}

double VO2AtShare(double share)
{
    return Scenario::RAMP_REST_VO2 + share * (Scenario::RampTestPeakVO2() - Scenario::RAMP_REST_VO2);
}

// Seconds into the ramp at which VO2 reaches the value.
double RampSecondsAtVO2(double VO2)
{
    double low = 0.0;
    double high = Scenario::RAMP_SECONDS;
    for (int step = 0; step < 60; ++step)
    {
        const double middle = (low + high) / 2.0;
        (RampVO2(middle) < VO2 ? low : high) = middle;
    }
    return (low + high) / 2.0;
}

// CO2 output on the way up, by the V-slope: shallower than VO2 below the
// threshold, steeper above it.
double RampVCO2(double VO2)
{
    const double rest = Scenario::RAMP_REST_RER * Scenario::RAMP_REST_VO2;
    const double threshold = VO2AtShare(Scenario::RAMP_AT_SHARE);
    if (VO2 <= threshold)
        return rest + Scenario::RAMP_SLOPE_BELOW_AT * (VO2 - Scenario::RAMP_REST_VO2);
    return rest + Scenario::RAMP_SLOPE_BELOW_AT * (threshold - Scenario::RAMP_REST_VO2) +
           Scenario::RAMP_SLOPE_ABOVE_AT * (VO2 - threshold);
}

// Ventilatory equivalent for CO2 on the way up.
double RampVEVCO2(double VO2)
{
    const double threshold = VO2AtShare(Scenario::RAMP_AT_SHARE);
    const double compensation = VO2AtShare(Scenario::RAMP_RC_SHARE);
    if (VO2 <= threshold)
        return Scenario::RAMP_REST_VE_VCO2 - (Scenario::RAMP_REST_VE_VCO2 - Scenario::RAMP_NADIR_VE_VCO2) *
                                                 (VO2 - Scenario::RAMP_REST_VO2) /
                                                 (threshold - Scenario::RAMP_REST_VO2);
    if (VO2 <= compensation)
        return Scenario::RAMP_NADIR_VE_VCO2;
    return Scenario::RAMP_NADIR_VE_VCO2 + (Scenario::RAMP_PEAK_VE_VCO2 - Scenario::RAMP_NADIR_VE_VCO2) *
                                              (VO2 - compensation) /
                                              (Scenario::RampTestPeakVO2() - compensation);
}

double RestVE()
{
    return Scenario::RAMP_REST_VE_VCO2 * Scenario::RAMP_REST_RER * Scenario::RAMP_REST_VO2 / 1000.0;
}

double PeakVE()
{
    return Scenario::RAMP_PEAK_VE_VCO2 * RampVCO2(Scenario::RampTestPeakVO2()) / 1000.0;
}

// The mixed expired O2 and CO2 fractions (dry) of a ventilation that takes
// up VO2 and gives off VCO2 from room air, by the inert-gas balance:
//   VO2 = VE (FIO2 N - FEO2), VCO2 = VE (FECO2 - FICO2 N),
//   N = (1 - FEO2 - FECO2) / (1 - FIO2 - FICO2).
void ExpiredFractions(const Scenario::RampTestValues& values, double& O2, double& CO2)
{
    const double pressure = Scenario::RAMP_BAROMETER_MMHG;
    const double dryVE = values.VE * 1000.0 * (pressure - 47.0) / 760.0 * 273.0 / 310.0;
    const double inspiredO2 = Scenario::ROOM_O2 / 100.0;
    const double inspiredCO2 = Scenario::ROOM_CO2 / 100.0;
    const double k = 1.0 / (1.0 - inspiredO2 - inspiredCO2);
    // a11 O2 + a12 CO2 = b1; a21 O2 + a22 CO2 = b2
    const double a11 = -(inspiredO2 * k + 1.0);
    const double a12 = -inspiredO2 * k;
    const double b1 = values.VO2 / dryVE - inspiredO2 * k;
    const double a21 = inspiredCO2 * k;
    const double a22 = 1.0 + inspiredCO2 * k;
    const double b2 = values.VCO2 / dryVE + inspiredCO2 * k;
    const double determinant = a11 * a22 - a12 * a21;
    O2 = (b1 * a22 - a12 * b2) / determinant;
    CO2 = (a11 * b2 - b1 * a21) / determinant;
}

// A small fixed pseudo-random sequence in -1..1.
class Scatter
{
public:
    double Next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<double>((m_state >> 8) & 0xFFFF) / 32767.5 - 1.0;
    }

private:
    uint32_t m_state = 20261214u;
};
} // namespace

double QVXAnalyzerScenario::RampTestPeakVO2()
{
    return RampVO2(RAMP_SECONDS);
}

double QVXAnalyzerScenario::RampTestThresholdSeconds()
{
    return RAMP_REST_SECONDS + RampSecondsAtVO2(VO2AtShare(RAMP_AT_SHARE));
}

double QVXAnalyzerScenario::RampTestCompensationSeconds()
{
    return RAMP_REST_SECONDS + RampSecondsAtVO2(VO2AtShare(RAMP_RC_SHARE));
}

QVXAnalyzerScenario::RampTestValues QVXAnalyzerScenario::RampTestAt(double timeSeconds)
{
    RampTestValues values;
    const double sinceStart = timeSeconds - RAMP_REST_SECONDS;
    const double peak = RampTestPeakVO2();
    double VEVCO2 = RAMP_REST_VE_VCO2;
    if (sinceStart <= 0.0)
    {
        values.VO2 = RAMP_REST_VO2;
        values.VCO2 = RAMP_REST_RER * RAMP_REST_VO2;
    }
    else if (sinceStart <= RAMP_SECONDS)
    {
        values.VO2 = RampVO2(sinceStart);
        values.VCO2 = RampVCO2(values.VO2);
        VEVCO2 = RampVEVCO2(values.VO2);
    }
    else
    {
        const double recovered = sinceStart - RAMP_SECONDS;
        const double restCO2 = RAMP_REST_RER * RAMP_REST_VO2;
        values.VO2 =
            RAMP_REST_VO2 + (peak - RAMP_REST_VO2) * std::exp(-recovered / RAMP_RECOVERY_TIME_CONSTANT);
        values.VCO2 =
            restCO2 + (RampVCO2(peak) - restCO2) * std::exp(-recovered / RAMP_RECOVERY_CO2_TIME_CONSTANT);
        VEVCO2 =
            RAMP_PEAK_VE_VCO2 + (RAMP_REST_VE_VCO2 - RAMP_PEAK_VE_VCO2) * (1.0 - std::exp(-recovered / 90.0));
    }
    values.VE = VEVCO2 * values.VCO2 / 1000.0;
    const double effort = std::clamp((values.VE - RestVE()) / (PeakVE() - RestVE()), 0.0, 1.0);
    values.rate = RAMP_REST_RATE + (RAMP_PEAK_RATE - RAMP_REST_RATE) * effort;
    const double uptake = std::clamp((values.VO2 - RAMP_REST_VO2) / (peak - RAMP_REST_VO2), 0.0, 1.0);
    values.heartRate = RAMP_REST_HEART_RATE + (RAMP_PEAK_HEART_RATE - RAMP_REST_HEART_RATE) * uptake;
    return values;
}

namespace
{
std::vector<QVXAnalyzerScenario::ExerciseBreath> MakeRampTestBreaths(double speedUp)
{
    using ExerciseBreath = QVXAnalyzerScenario::ExerciseBreath;
    using RampTestValues = QVXAnalyzerScenario::RampTestValues;
    std::vector<ExerciseBreath> made;
    Scatter scatter;
    const double pressure = Scenario::RAMP_BAROMETER_MMHG;
    // Gas at the mouth (34 C, saturated) from BTPS.
    const double mouthFromBTPS = (273.15 + 34.0) / (273.15 + 37.0) * (pressure - 47.0) / (pressure - 39.9);
    double start = 0.0;
    while (start * speedUp < Scenario::RampEndSeconds())
    {
        const RampTestValues values = Scenario::RampTestAt(start * speedUp);
        ExerciseBreath breath;
        breath.index = int(made.size());
        breath.start = start;
        breath.period = 60.0 / values.rate * (1.0 + 0.05 * scatter.Next());
        breath.tidalVolume = values.VE / values.rate * mouthFromBTPS * (1.0 + 0.06 * scatter.Next());
        double O2 = 0.0;
        double CO2 = 0.0;
        ExpiredFractions(values, O2, CO2);
        // He first breathes back in what the cart's mouthpiece holds of his
        // last breath: less O2 and more CO2 than room air, which his breath
        // gives out again on top of what his body exchanged.
        if (!made.empty())
        {
            const double share = Scenario::RAMP_CART_DEAD_SPACE / breath.tidalVolume;
            O2 -= (Scenario::ROOM_O2 - made.back().endTidalO2) / 100.0 * share;
            CO2 += (made.back().endTidalCO2 - Scenario::ROOM_CO2) / 100.0 * share;
        }
        // The gas scatters a little too, so the exchange ratio and the
        // ventilatory equivalents scatter as they do breath by breath.
        O2 += 0.0005 * scatter.Next();
        CO2 *= 1.0 + 0.02 * scatter.Next();
        breath.mixedExpiredO2 = 100.0 * O2;
        breath.mixedExpiredCO2 = 100.0 * CO2;
        // The dead space breathed out first dilutes the alveolar gas.
        const double alveolar = breath.tidalVolume / (breath.tidalVolume - Scenario::RAMP_DEAD_SPACE);
        breath.endTidalO2 = Scenario::ROOM_O2 + (breath.mixedExpiredO2 - Scenario::ROOM_O2) * alveolar;
        breath.endTidalCO2 = Scenario::ROOM_CO2 + (breath.mixedExpiredCO2 - Scenario::ROOM_CO2) * alveolar;
        breath.workWatts = Scenario::RampTestWatts(start * speedUp);
        breath.heartRate = std::round(values.heartRate + 2.0 * scatter.Next());
        made.push_back(breath);
        start += breath.period;
    }
    return made;
}
} // namespace

const std::vector<QVXAnalyzerScenario::ExerciseBreath>& QVXAnalyzerScenario::RampTestBreaths(double speedUp)
{
    // Worked out once per pace; the nodes of a map stay where they are.
    static std::mutex mutex;
    static std::map<double, std::vector<ExerciseBreath>> byPace;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = byPace.find(speedUp);
    if (found == byPace.end())
        found = byPace.emplace(speedUp, MakeRampTestBreaths(speedUp)).first;
    return found->second;
}

QVXAnalyzerScenario::ExerciseBreath QVXAnalyzerScenario::RampTestBreathAt(double timeSeconds, double speedUp)
{
    const std::vector<ExerciseBreath>& breaths = RampTestBreaths(speedUp);
    const auto after =
        std::upper_bound(breaths.begin(), breaths.end(), timeSeconds,
                         [](double time, const ExerciseBreath& breath) { return time < breath.start; });
    if (after == breaths.begin())
        return breaths.front();
    ExerciseBreath breath = *(after - 1);
    // After the test the patient goes on breathing as in its last breath.
    if (after == breaths.end() && timeSeconds >= breath.start + breath.period)
    {
        const double later = std::floor((timeSeconds - breath.start) / breath.period);
        breath.index += int(later);
        breath.start += later * breath.period;
    }
    return breath;
}

QVXAnalyzerScenario::ExerciseBreath QVXAnalyzerScenario::BreathAt(double timeSeconds) const
{
    return m_kind == Kind::ExerciseRampTest ? RampTestBreathAt(timeSeconds, m_rampSpeedUp)
                                            : ExerciseBreathAt(timeSeconds);
}

double QVXAnalyzerScenario::HeartRateAt(double timeSeconds) const
{
    // Holding still, the heart beats as at the scenario's start.
    const double t =
        (m_stillSeconds > 0.0 ? std::max(timeSeconds - m_stillSeconds, 0.0) : timeSeconds) + m_joinSeconds;
    return m_kind == Kind::ExerciseRampTest ? BreathAt(t).heartRate : 0.0;
}

QVXAnalyzerScenario::ExerciseBreath QVXAnalyzerScenario::BreathNumber(int index) const
{
    if (m_kind != Kind::ExerciseRampTest)
        return ExerciseBreathNumber(index);
    const std::vector<ExerciseBreath>& breaths = RampTestBreaths(m_rampSpeedUp);
    if (index < int(breaths.size()))
        return breaths[size_t(std::max(index, 0))];
    ExerciseBreath breath = breaths.back();
    const int later = index - breath.index;
    breath.index = index;
    breath.start += later * breath.period;
    return breath;
}

double QVXAnalyzerScenario::SyringeStrokeEnd() const
{
    return StrokeStart() + m_syringeVolume / std::fabs(m_strokeMeanFlow);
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
        const ExerciseBreath breath = BreathAt(t);
        const double flowTime = breath.FlowTime();
        const double pause = breath.Pause();
        const double s = t - breath.start;
        if (s < flowTime)
            HalfSineMove(signals, 0.0, breath.tidalVolume, flowTime, s);
        else if (s < flowTime + pause)
            signals.volumeL = breath.tidalVolume;
        else if (s < 2.0 * flowTime + pause)
            HalfSineMove(signals, breath.tidalVolume, -breath.tidalVolume, flowTime, s - flowTime - pause);
    }
    // The gas of the moment the sample line took in (before the start,
    // that of the start).
    const double taken = std::max(t - m_gasDelay, 0.0);
    const ExerciseBreath breath = BreathAt(taken);
    ExerciseBreath source = breath;
    const double share = ExerciseGasShare(breath, taken - breath.start, source);
    signals.o2Pct = ROOM_O2 + (source.endTidalO2 - ROOM_O2) * share;
    signals.co2Pct = ROOM_CO2 + (source.endTidalCO2 - ROOM_CO2) * share;
    return signals;
}

double QVXAnalyzerScenario::ExerciseGasShare(const ExerciseBreath& breath, double s,
                                             ExerciseBreath& source) const
{
    if (m_kind == Kind::ExerciseRampTest)
        return RampGasShare(breath, s);
    const double flowTime = breath.FlowTime();
    const double pause = breath.Pause();
    // Over the pause after breathing out the mouth still holds end-tidal
    // gas; room air reaches the sample line once he breathes in.
    const double inspiration = s - flowTime - pause;
    const double fall = breath.GasFallTime();
    if (inspiration >= 0.0 && inspiration < fall)
        return (1.0 + std::cos(std::numbers::pi * inspiration / fall)) / 2.0;
    if (inspiration >= fall && s < 2.0 * flowTime + pause)
        return 0.0;
    // Only a breath with a pause gets here.
    if (s >= 2.0 * flowTime + pause)
    {
        source = BreathNumber(breath.index + 1);
        return (1.0 - std::cos(std::numbers::pi * (s - 2.0 * flowTime - pause) / pause)) / 2.0;
    }
    return 1.0;
}

double QVXAnalyzerScenario::RampGasShare(const ExerciseBreath& breath, double s)
{
    const double flowTime = breath.FlowTime();
    if (s < flowTime)
    {
        // The volume breathed out so far (half a sine of flow).
        const double out = breath.tidalVolume / 2.0 * (1.0 - std::cos(std::numbers::pi * s / flowTime));
        return std::min(1.0, out / (2.0 * RAMP_DEAD_SPACE));
    }
    const double inspiration = s - flowTime - breath.Pause();
    if (inspiration < 0.0)
        return 1.0;
    if (inspiration >= RAMP_WASHOUT_SECONDS)
        return 0.0;
    return (1.0 + std::cos(std::numbers::pi * inspiration / RAMP_WASHOUT_SECONDS)) / 2.0;
}

double QVXAnalyzerScenario::ForcedFlowAtVolume(double volumeL)
{
    const QVXAnalyzerScenario forced(Kind::ForcedExpiration);
    double early = PEAK_TIME - BLOW_RISE_TIME;
    // The volume never falls, and is within a nanolitre of the whole by then.
    double late = PEAK_TIME + ROUNDED_TOP_TIME + 25.0 * DECAY_TIME_CONSTANT;
    if (forced.At(late).volumeL < volumeL)
        return 0.0;
    for (int step = 0; step < 200 && late - early > 1e-12; ++step)
    {
        const double middle = (early + late) / 2.0;
        (forced.At(middle).volumeL < volumeL ? early : late) = middle;
    }
    return forced.At(late).flowLps;
}

QVXAnalyzerSignals QVXAnalyzerScenario::At(double t) const
{
    QVXAnalyzerSignals signals;
    if (m_stillSeconds > 0.0)
    {
        if (t < m_stillSeconds)
            return signals;
        t -= m_stillSeconds;
    }
    t += m_joinSeconds;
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
        const double blast = PEAK_TIME - BLOW_RISE_TIME;
        if (t <= blast)
            break;
        if (t < PEAK_TIME)
        {
            const double share = (t - blast) / BLOW_RISE_TIME;
            signals.flowLps = PEAK_FLOW * (1.0 - std::cos(std::numbers::pi * share)) / 2.0;
            signals.volumeL = PEAK_FLOW * BLOW_RISE_TIME / 2.0 *
                              (share - std::sin(std::numbers::pi * share) / std::numbers::pi);
            break;
        }
        const RoundedTop& top = TheRoundedTop();
        if (t < PEAK_TIME + ROUNDED_TOP_TIME)
        {
            signals.flowLps = top.FlowAt(t - PEAK_TIME);
            signals.volumeL = PEAK_FLOW * BLOW_RISE_TIME / 2.0 + top.VolumeUntil(t - PEAK_TIME);
            break;
        }
        // The decay of a straight rise, joined where it has the top's flow.
        const double decay =
            std::exp(-(t - PEAK_TIME - ROUNDED_TOP_TIME + top.joinSeconds) / DECAY_TIME_CONSTANT);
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
        const double fillEnd = m_syringeFillStart + SYRINGE_FILL_TIME;
        if (t >= m_syringeFillStart && t < fillEnd)
            HalfSineMove(signals, 0.0, -direction * m_syringeVolume, SYRINGE_FILL_TIME,
                         t - m_syringeFillStart);
        else if (t >= fillEnd && t < StrokeStart())
            signals.volumeL = -direction * m_syringeVolume;
        else if (t >= StrokeStart() && t < SyringeStrokeEnd())
            HalfSineMove(signals, -direction * m_syringeVolume, direction * m_syringeVolume,
                         SyringeStrokeEnd() - StrokeStart(), t - StrokeStart());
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
    case Kind::ExerciseRampTest:
        return ExerciseAt(t);
    case Kind::StrapBreathing:
        // The open shutter's breathing; the simulator plays the shutter.
        signals.flowLps = QVXStrapBreathing().At(t, RAMP_BAROMETER_MMHG).flowLps;
        break;
    }
    if (m_kind != Kind::GasExchangeBreath)
    {
        signals.o2Pct = ROOM_O2;
        signals.co2Pct = ROOM_CO2;
    }
    return signals;
}

QVXAnalyzerScenario::BreathExchange QVXAnalyzerScenario::RampBreathExchange(const ExerciseBreath& breath,
                                                                            const ExerciseBreath& previous)
{
    const double pressure = RAMP_BAROMETER_MMHG;
    const double mouthFromBTPS = (273.15 + 34.0) / (273.15 + 37.0) * (pressure - 47.0) / (pressure - 39.9);
    const double STPD =
        1000.0 * breath.tidalVolume / mouthFromBTPS * (pressure - 47.0) / 760.0 * 273.0 / 310.0;
    const double deadSpace = STPD * RAMP_CART_DEAD_SPACE / breath.tidalVolume;
    const double inspiredO2 = ROOM_O2 / 100.0;
    const double inspiredCO2 = ROOM_CO2 / 100.0;
    const double expiredO2 = breath.mixedExpiredO2 / 100.0;
    const double expiredCO2 = breath.mixedExpiredCO2 / 100.0;
    const double nitrogen = (1.0 - expiredO2 - expiredCO2) / (1.0 - inspiredO2 - inspiredCO2);
    const double perMinute = 60.0 / ((previous.period + breath.period) / 2.0);
    BreathExchange own;
    own.VO2 = (STPD * (inspiredO2 * nitrogen - expiredO2) -
               (inspiredO2 - previous.endTidalO2 / 100.0) * deadSpace) *
              perMinute;
    own.VCO2 = (STPD * (expiredCO2 - inspiredCO2 * nitrogen) -
                (previous.endTidalCO2 / 100.0 - inspiredCO2) * deadSpace) *
               perMinute;
    own.VT = 1000.0 * breath.tidalVolume / mouthFromBTPS;
    return own;
}
