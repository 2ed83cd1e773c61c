#pragma once

#include <algorithm>
#include <string>
#include <vector>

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
        RoomAirAtRest,      // no flow, room air
        TidalBreathing,     // sine breathing, 0.5 L at 15 breaths a minute
        ForcedExpiration,   // a rise to the peak flow, then an exponential decay
        GasExchangeBreath,  // one tidal breath with expired O2 and CO2
        MaximalVentilation, // deep fast breathing from the first sample on
        MVVManoeuvre,       // a few tidal breaths, then a maximal voluntary ventilation, then tidal again
        SlowVitalCapacity,  // tidal breaths, a maximal inspiration, a slow full expiration
        SyringeStroke,      // a calibration syringe filled, then emptied through the sensor
        Exercise,           // breath after breath, deeper, faster and richer in CO2 as the load rises
        ExerciseRampTest,   // a whole cycle ramp test: rest, a ramp to exhaustion, recovery
        StrapBreathing,     // a strap test's patient, who follows the shutter (QVXStrapBreathing)
    };

    // One breath of the exercise scenario, from the lowest volume: the
    // tidal volume breathed out (half a sine of flow), a pause, the same
    // volume breathed in, a pause; the two flows last as long, and the
    // pauses shorten in the quickest breaths (see FlowTime). The gas at
    // the mouth is end-tidal while the patient breathes out and over the
    // pause after it; it turns to room air (half a cosine) over the first
    // GasFallTime() of the inspiration and back to the next breath's
    // end-tidal gas over the last pause, so each breath's expired O2 and
    // CO2 volumes are its tidal volume times its end-tidal fractions. (The
    // ramp test's patient breathes out a dead space first: see there.)
    struct ExerciseBreath
    {
        int index = 0;
        double start = 0.0;
        double period = 0.0;
        double tidalVolume = 0.0;
        double endTidalO2 = 0.0;
        double endTidalCO2 = 0.0;
        // The breath's mixed expired gas: its expired O2 and CO2 volumes
        // are its tidal volume times these (the end-tidal gas in the
        // exercise scenario, whose patient has no dead space).
        double mixedExpiredO2 = 0.0;
        double mixedExpiredCO2 = 0.0;
        // What the bike and the heart-rate monitor read during the breath
        // (ramp test only).
        double workWatts = 0.0;
        double heartRate = 0.0;
        // How long the patient breathes out (and in). As he breathes
        // faster his pauses give way first: each flow keeps
        // EXERCISE_SHORTEST_FLOW_TIME, or half a still briefer breath.
        double FlowTime() const
        {
            return std::max(period / 2.0 - EXERCISE_PAUSE,
                            std::min(period / 2.0, EXERCISE_SHORTEST_FLOW_TIME));
        }
        // The pause after each flow.
        double Pause() const { return period / 2.0 - FlowTime(); }
        // How long room air takes to reach the sample line once he breathes
        // in: as long as a pause, or the whole of a briefer inspiration.
        double GasFallTime() const { return std::min(EXERCISE_PAUSE, FlowTime()); }
    };

    explicit QVXAnalyzerScenario(Kind kind = Kind::RoomAirAtRest) : m_kind(kind) {}
    // One stroke of the syringe whose emptying has the mean flow given:
    // positive pushes it out through the sensor (expiratory), negative
    // draws it in (inspiratory); it is first filled the other way. A
    // smaller syringe makes the slow strokes shorter.
    static QVXAnalyzerScenario SyringeStrokeAt(double meanFlowLps, double volumeLitres = SYRINGE_VOLUME);
    // The same stroke by a technician who first holds the syringe still
    // for the given seconds (the program may be zeroing the flow).
    static QVXAnalyzerScenario SyringeStrokeAfter(double stillSeconds, double meanFlowLps,
                                                  double volumeLitres = SYRINGE_VOLUME);
    // The exercise breathing with the gas reaching the analyzer the given
    // time after the flow, as it does through a sample line.
    static QVXAnalyzerScenario ExerciseWithGasDelay(double gasDelaySeconds);
    // The ramp test with the gas delayed as above.
    static QVXAnalyzerScenario RampTestWithGasDelay(double gasDelaySeconds);
    // The ramp test played speedUp times as fast: at time t the patient's
    // gas exchange is the standard test's at speedUp x t (so the ramp is
    // speedUp times as steep), while each breath lasts as long as a breath
    // at that moment of the standard test.
    static QVXAnalyzerScenario FastRampTest(double speedUp);
    // The standard ramp test joined the given seconds into it: the stream
    // starts there, so a test of its late breaths need not play the rest.
    static QVXAnalyzerScenario RampTestJoinedAt(double seconds);
    // "rest", "tidal", "forced", "gas", "mvv", "mvv-manoeuvre", "svc",
    // "syringe" (a stroke at SYRINGE_MEAN_FLOW), "exercise",
    // "exercise-ramp" or "strap"; false for another name.
    static bool FromName(const std::string& name, Kind& kind);

    // The patient holds still (no flow, room air at the mouth) for the
    // first seconds of each stream, as the analyzer zeroes its flow when it
    // starts sampling, and breathes the scenario after them.
    void HoldStillFirst(double seconds) { m_stillSeconds = std::max(seconds, 0.0); }
    double GetStillSeconds() const { return m_stillSeconds; }
    // Long enough for the flow zero of a screen's opening and of a test's
    // start (three seconds of samples, and the stream's start around them).
    static constexpr double ZERO_HOLD_SECONDS = 5.0;

    Kind GetKind() const { return m_kind; }
    // Beats a minute of the patient's heart at the time (0: the scenario
    // has no heart beat).
    double HeartRateAt(double timeSeconds) const;
    double GetStrokeMeanFlow() const { return m_strokeMeanFlow; }
    QVXAnalyzerSignals At(double timeSeconds) const;

    // The forced expiration as a patient blows it: no flow before the
    // blast, a rise as half a cosine over BLOW_RISE_TIME to PEAK_FLOW at
    // PEAK_TIME, a rounded top over ROUNDED_TOP_TIME, then the exponential
    // decay (time constant tau) of a blow that rose straight over RISE_TIME.
    // The top joins that decay with its flow and slope where both have
    // breathed out as much, so from there on, at volume V:
    //   flow = PEAK_FLOW - (V - PEAK_FLOW x RISE_TIME / 2) / tau
    // and the whole volume is PEAK_FLOW x (RISE_TIME / 2 + tau).
    static constexpr double PEAK_TIME = 1.1;
    static constexpr double RISE_TIME = 0.05;
    static constexpr double BLOW_RISE_TIME = 0.12;
    static constexpr double ROUNDED_TOP_TIME = 0.12;
    // The forced expiration's flow where the patient has breathed out the
    // volume (0 beyond the whole volume).
    static double ForcedFlowAtVolume(double volumeL);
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

    // Maximal voluntary ventilation: volume MVV_TIDAL_VOLUME / 2 x (1 - cos
    // wt), w = 2 pi / MVV_BREATH_PERIOD, from the lowest volume at t = 0.
    // 40 breaths a minute of 1.5 L: 60 L/min, peak flow 0.75 w = 3.14 L/s.
    static constexpr double MVV_TIDAL_VOLUME = 1.5;
    static constexpr double MVV_BREATH_PERIOD = 1.5;

    // A maximal voluntary ventilation as a patient performs it: tidal
    // breaths (volume MVV_LEAD_IN_TIDAL_VOLUME / 2 x (1 - cos wt) over
    // MVV_LEAD_IN_PERIOD) during the count-down, then from the lowest
    // volume MVV_DEEP_BREATHS breaths of MVV_DEEP_TIDAL_VOLUME at 90 a
    // minute (16 s, 162 L/min, peak flow 0.9 x 3 pi = 8.5 L/s), then tidal
    // breathing again.
    static constexpr int MVV_LEAD_IN_BREATHS = 3;
    static constexpr double MVV_LEAD_IN_TIDAL_VOLUME = 0.6;
    static constexpr double MVV_LEAD_IN_PERIOD = 3.0;
    static constexpr int MVV_DEEP_BREATHS = 24;
    static constexpr double MVV_DEEP_TIDAL_VOLUME = 1.8;
    static constexpr double MVV_DEEP_PERIOD = 60.0 / 90.0;
    static constexpr double MvvDeepStart() { return MVV_LEAD_IN_BREATHS * MVV_LEAD_IN_PERIOD; }
    static constexpr double MvvDeepEnd() { return MvvDeepStart() + MVV_DEEP_BREATHS * MVV_DEEP_PERIOD; }

    // Slow vital capacity (on the volume trace expiration makes the volume
    // rise), from the end of a tidal inspiration at 0 L:
    // - tidal breaths of SVC_TIDAL_PERIOD, VT / 2 x (1 - cos wt), whose
    //   SVC_TIDAL_BREATHS peaks at SVC_TIDAL_VOLUME are the end-expiratory
    //   level; the last peak ends the tidal breathing;
    // - a maximal inspiration of SVC_INSPIRATORY_CAPACITY from there over
    //   SVC_INSPIRATION_TIME, half a cosine: -IC / 2 x (1 - cos(pi s / D));
    // - a slow expiration of SVC_VITAL_CAPACITY over SVC_EXPIRATION_TIME,
    //   half a cosine, ending the expiratory reserve volume (VC - IC) above
    //   the end-expiratory level;
    // - no flow after it.
    // Peak flows: tidal 0.94 L/s, inspiration 2.2 L/s, expiration 1.05 L/s.
    static constexpr int SVC_TIDAL_BREATHS = 5;
    static constexpr double SVC_TIDAL_PERIOD = 2.0;
    static constexpr double SVC_TIDAL_VOLUME = 0.6;
    static constexpr double SVC_INSPIRATORY_CAPACITY = 2.8;
    static constexpr double SVC_INSPIRATION_TIME = 2.0;
    static constexpr double SVC_VITAL_CAPACITY = 4.0;
    static constexpr double SVC_EXPIRATION_TIME = 6.0;
    static constexpr double SvcInspirationStart() { return (SVC_TIDAL_BREATHS - 0.5) * SVC_TIDAL_PERIOD; }
    static constexpr double SvcExpirationStart() { return SvcInspirationStart() + SVC_INSPIRATION_TIME; }
    static constexpr double SvcEnd() { return SvcExpirationStart() + SVC_EXPIRATION_TIME; }

    // A calibration syringe stroke, each movement half a sine of flow:
    // still until SYRINGE_FILL_START, filled over SYRINGE_FILL_TIME (flow
    // against the stroke's direction), still for SYRINGE_PAUSE, then
    // emptied over its volume / |mean flow| (peak flow pi / 2 x the
    // mean), still after it. The volume follows the flow from 0.
    static constexpr double SYRINGE_VOLUME = 3.0;
    static constexpr double SYRINGE_MEAN_FLOW = 1.0;
    static constexpr double SYRINGE_FILL_START = 0.5;
    static constexpr double SYRINGE_FILL_TIME = 2.0;
    static constexpr double SYRINGE_PAUSE = 0.5;
    static constexpr double SyringeStrokeStart()
    {
        return SYRINGE_FILL_START + SYRINGE_FILL_TIME + SYRINGE_PAUSE;
    }
    double SyringeStrokeEnd() const;
    // When this stroke's emptying starts (SyringeStrokeStart() unless it
    // begins after a longer stillness).
    double StrokeStart() const { return m_syringeFillStart + SYRINGE_FILL_TIME + SYRINGE_PAUSE; }

    // Exercise: breath k (from 0) lasts EXERCISE_FIRST_PERIOD less k
    // EXERCISE_PERIOD_STEP, never below EXERCISE_SHORTEST_PERIOD; its tidal
    // volume and end-tidal CO2 grow and its end-tidal O2 falls by a step a
    // breath, up to breath EXERCISE_LAST_RAMP_BREATH (3 L, 14.5 % O2, 6.5 %
    // CO2 at 30 a minute), which every later breath repeats.
    static constexpr double EXERCISE_FIRST_PERIOD = 3.0;
    static constexpr double EXERCISE_PERIOD_STEP = 0.04;
    static constexpr double EXERCISE_SHORTEST_PERIOD = 2.0;
    static constexpr double EXERCISE_PAUSE = 0.4;
    // A breath quick enough that his pauses would leave each flow less
    // than this keeps it, as exercise breathing does: an expiration of the
    // deepest breaths squeezed into a third of a second is a forced one.
    static constexpr double EXERCISE_SHORTEST_FLOW_TIME = 0.6;
    static constexpr double EXERCISE_FIRST_TIDAL_VOLUME = 1.0;
    static constexpr double EXERCISE_TIDAL_VOLUME_STEP = 0.05;
    static constexpr double EXERCISE_FIRST_END_TIDAL_O2 = 16.5;
    static constexpr double EXERCISE_END_TIDAL_O2_STEP = -0.05;
    static constexpr double EXERCISE_FIRST_END_TIDAL_CO2 = 4.5;
    static constexpr double EXERCISE_END_TIDAL_CO2_STEP = 0.05;
    static constexpr int EXERCISE_LAST_RAMP_BREATH = 40;
    static ExerciseBreath ExerciseBreathNumber(int index);
    // The breath under way at the time (breath 0 before the start).
    static ExerciseBreath ExerciseBreathAt(double timeSeconds);
    double GetGasDelay() const { return m_gasDelay; }
    double GetRampSpeedUp() const { return m_rampSpeedUp; }

    // The ramp test of a fit man of 40 (80 kg) on a cycle ergometer: rest
    // at 0 W, a ramp of RAMP_WATTS_PER_MINUTE to exhaustion, recovery at
    // 0 W. Each breath's gas is the mixed expired gas that gives the
    // breath's O2 uptake, CO2 output and ventilation at the mouth:
    // - VO2 follows the work rate at RAMP_VO2_PER_WATT (mL/min per W)
    //   with a first-order lag of RAMP_VO2_TIME_CONSTANT; after the ramp it
    //   falls back with RAMP_RECOVERY_TIME_CONSTANT;
    // - VCO2 rises more slowly than VO2 up to the anaerobic threshold (AT,
    //   at RAMP_AT_SHARE of the rise of VO2) and faster above it, so the
    //   exchange ratio climbs from RAMP_REST_RER past 1 to RAMP_PEAK_RER;
    //   in recovery CO2 leaves more slowly than O2 (RER overshoots);
    // - VE/VCO2 falls from RAMP_REST_VE_VCO2 to RAMP_NADIR_VE_VCO2 at AT,
    //   stays there (isocapnic buffering) up to the respiratory
    //   compensation point (RC, at RAMP_RC_SHARE) and rises after it;
    // - the rate rises with the ventilation from 12 to 42 a minute; the
    //   heart rate with VO2 from 70 to 178 a minute.
    // A fixed generator adds the breath-to-breath scatter of real breathing.
    // The gas at the mouth is a breathing patient's: room air until he
    // breathes out; then his dead space (RAMP_DEAD_SPACE) first, the share
    // of alveolar gas rising with the volume breathed out until twice the
    // dead space is out; alveolar (end-tidal) gas to the end of the
    // expiration and over the pause after it; back to room air (half a
    // cosine) over the first RAMP_WASHOUT_SECONDS of the inspiration, as
    // the mouthpiece's gas is drawn back in and the sample line mixes it.
    // The end-tidal gas is the mixed expired gas undiluted by the dead
    // space.
    static constexpr double RAMP_REST_SECONDS = 180.0;
    static constexpr double RAMP_SECONDS = 600.0;
    static constexpr double RAMP_RECOVERY_SECONDS = 240.0;
    static constexpr double RAMP_WATTS_PER_MINUTE = 25.0;
    static constexpr double RAMP_REST_VO2 = 320.0;
    static constexpr double RAMP_VO2_PER_WATT = 10.0;
    static constexpr double RAMP_VO2_TIME_CONSTANT = 40.0;
    static constexpr double RAMP_RECOVERY_TIME_CONSTANT = 60.0;
    static constexpr double RAMP_RECOVERY_CO2_TIME_CONSTANT = 80.0;
    static constexpr double RAMP_REST_RER = 0.82;
    static constexpr double RAMP_SLOPE_BELOW_AT = 0.95;
    static constexpr double RAMP_SLOPE_ABOVE_AT = 1.45;
    static constexpr double RAMP_AT_SHARE = 0.48;
    static constexpr double RAMP_RC_SHARE = 0.78;
    static constexpr double RAMP_REST_VE_VCO2 = 36.0;
    static constexpr double RAMP_NADIR_VE_VCO2 = 27.0;
    static constexpr double RAMP_PEAK_VE_VCO2 = 33.0;
    static constexpr double RAMP_REST_HEART_RATE = 70.0;
    static constexpr double RAMP_PEAK_HEART_RATE = 178.0;
    static constexpr double RAMP_REST_RATE = 12.0;
    static constexpr double RAMP_PEAK_RATE = 42.0;
    // Litres at the mouth.
    static constexpr double RAMP_DEAD_SPACE = 0.15;
    // The cart's mouthpiece between his mouth and the sample port, as the
    // workstation's default external dead space has it: each inspiration
    // begins with the last breath's end-tidal gas it holds.
    static constexpr double RAMP_CART_DEAD_SPACE = 0.020;
    static constexpr double RAMP_WASHOUT_SECONDS = 0.4;
    // The conditions the gas is worked out for (dry gas at the mouth).
    static constexpr double RAMP_BAROMETER_MMHG = 745.0;
    static constexpr double RampEndSeconds()
    {
        return RAMP_REST_SECONDS + RAMP_SECONDS + RAMP_RECOVERY_SECONDS;
    }
    static double RampTestWatts(double timeSeconds);
    // The breath's physiology at a moment of the test: VO2 and VCO2 in
    // mL/min STPD, VE in L/min BTPS.
    struct RampTestValues
    {
        double VO2 = 0.0;
        double VCO2 = 0.0;
        double VE = 0.0;
        double heartRate = 0.0;
        double rate = 0.0;
    };
    static RampTestValues RampTestAt(double timeSeconds);
    // When the test passes its anaerobic threshold and its respiratory
    // compensation point, and the peak VO2 at the end of the ramp.
    static double RampTestThresholdSeconds();
    static double RampTestCompensationSeconds();
    static double RampTestPeakVO2();
    // Every breath of the ramp test (played speedUp times as fast); the
    // test goes on resting after them.
    static const std::vector<ExerciseBreath>& RampTestBreaths(double speedUp = 1.0);
    static ExerciseBreath RampTestBreathAt(double timeSeconds, double speedUp = 1.0);
    // A ramp breath's O2 uptake and CO2 output (mL/min STPD) as the
    // patient's body made them: his breath's gas at the mouth, less what he
    // breathed back in from the cart's mouthpiece, at the rate of the time
    // from the end of his last expiration to the end of this one; and its
    // tidal volume (mL BTPS). What a cart should measure of the breath.
    struct BreathExchange
    {
        double VO2 = 0.0;
        double VCO2 = 0.0;
        double VT = 0.0;
    };
    static BreathExchange RampBreathExchange(const ExerciseBreath& breath, const ExerciseBreath& previous);

private:
    QVXAnalyzerSignals ExerciseAt(double timeSeconds) const;
    // The share of the breath's end-tidal gas at the mouth s seconds into
    // the breath, and whose end-tidal gas it is.
    double ExerciseGasShare(const ExerciseBreath& breath, double s, ExerciseBreath& source) const;
    static double RampGasShare(const ExerciseBreath& breath, double s);
    ExerciseBreath BreathAt(double timeSeconds) const;
    ExerciseBreath BreathNumber(int index) const;

    Kind m_kind;
    double m_strokeMeanFlow = SYRINGE_MEAN_FLOW;
    double m_syringeVolume = SYRINGE_VOLUME;
    double m_syringeFillStart = SYRINGE_FILL_START;
    double m_gasDelay = 0.0;
    double m_rampSpeedUp = 1.0;
    double m_stillSeconds = 0.0;
    double m_joinSeconds = 0.0;
};
