/*
 * Drives derived flow and gas channels one sample at a time and compares each result with a value
 * worked by hand. Step is the common path: it clears the updated flags, feeds the plain input
 * channels and then has the derived channel compute from them. Several channels carry state from
 * sample to sample, such as an integral, a dead-band volume, a hold count, a learned gain or a
 * breath's extreme, so the Step calls in a test build on each other and cannot be reordered. Other
 * cases leave sources out and check the fallback value, often together with the reported message.
 */
#include "QVXCapturedReports.h"
#include "QVXDerivedGasPctChannel.h"
#include "QVXDryGasPctChannel.h"
#include "QVXFlowChannel.h"
#include "QVXFlowDDCPctChannel.h"
#include "QVXFlowVoltsChannel.h"
#include "QVXFracChannel.h"
#include "QVXHiFlowGainChannel.h"
#include "QVXIntegralChannel.h"
#include "QVXRatioChannel.h"
#include "QVXSimGasPctChannel.h"
#include "QVXSqrtChannel.h"
#include "QVXSqrtTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace
{
// One sample: every channel starts it not updated, the plain inputs take
// their values, then the derived channel computes.
double Step(QVXChannel& derived, std::initializer_list<std::pair<QVXChannel*, double>> inputs)
{
    // A source whose flag is still clear makes the derived channel wait, so every input a test
    // means to be ready must be in the list.
    derived.SetUpdated(false);
    for (auto [input, value] : inputs)
    {
        input->SetUpdated(false);
        input->Update(value);
    }
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    // After a failure the test goes on with whatever value the channel holds.
    EXPECT_TRUE(derived.UpdateFromSources());
    return derived.GetValue();
}
} // namespace

TEST(QVXIntegralChannel, IntegratesAndTakesAPostOffsetOnce)
{
    QVXChannel flow;
    QVXIntegralChannel volume;
    volume.SetSource(&flow);
    // The first sample starts the integral; each later one adds its interval.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Step(volume, {{&flow, 1.0}}), 0.01 * i, 1e-12);
    // The offset goes into the integral once and then stays part of it. If it were added at each
    // sample, the second reading below would be 0.04 - 1.0.
    volume.SetPostOffset(-0.5);
    EXPECT_NEAR(Step(volume, {{&flow, 1.0}}), 0.03 - 0.5, 1e-12);
    EXPECT_NEAR(Step(volume, {{&flow, 1.0}}), 0.04 - 0.5, 1e-12);

    // Done without Step, which expects the update to succeed.
    flow.SetUpdated(false);
    volume.SetUpdated(false);
    EXPECT_FALSE(volume.UpdateFromSources()) << "waits for its source";

    QVXIntegralChannel alone;
    EXPECT_EQ(Step(alone, {}), 0.0);
}

TEST(QVXFlowChannel, DeadBandPassesAFlowOnlyAfterItsVolume)
{
    QVXChannel volts;
    QVXFlowChannel flow;
    flow.SetSource(&volts);
    flow.SetNoiseThreshold(0.05);
    flow.SetNoiseGate(true);
    flow.SetSampleFrequency(100);
    flow.Reset();
    EXPECT_NEAR(flow.GetDeadBandVolume(), 0.15, 1e-12);

    // Twenty samples of 0.04 would add up to 0.8, far over the volume of 0.15, so the zeros show
    // that flow under the 0.05 threshold does not count toward it.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Step(flow, {{&volts, 0.04}}), 0.0) << "below the dead-band flow";
    // One sample of 0.1 stays under the volume of 0.15; the second brings the sum to 0.2 and
    // passes at its full value, with nothing subtracted.
    EXPECT_EQ(Step(flow, {{&volts, 0.1}}), 0.0);
    EXPECT_EQ(Step(flow, {{&volts, 0.1}}), 0.1);
    EXPECT_EQ(Step(flow, {{&volts, 0.1}}), 0.1);
    // This direction takes three samples instead of two: the one that changes the sign only clears
    // the volume, and the two after it make up the 0.2.
    EXPECT_EQ(Step(flow, {{&volts, -0.1}}), 0.0) << "a change of sign starts over";
    EXPECT_EQ(Step(flow, {{&volts, -0.1}}), 0.0);
    EXPECT_EQ(Step(flow, {{&volts, -0.1}}), -0.1);

    // The window set after the reset takes effect when sampling starts.
    flow.SetGateParameter(600);
    flow.SetSampleFrequency(200);
    EXPECT_NEAR(flow.GetDeadBandVolume(), 0.6, 1e-12);

    flow.SetProximalValve(true);
    EXPECT_EQ(Step(flow, {{&volts, 5.0}}), 0.0);
}

TEST(QVXFlowChannel, WithoutGateOrSourceReportsOrPasses)
{
    QVXChannel volts;
    QVXFlowChannel flow;
    flow.SetSource(&volts);
    // The gate is off until SetNoiseGate turns it on, so even a tiny flow passes unchanged.
    EXPECT_EQ(Step(flow, {{&volts, 0.001}}), 0.001);

    QVXCapturedReports reports;
    QVXFlowChannel alone;
    EXPECT_EQ(Step(alone, {}), 0.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"SrcChan object does not exist."});
}

TEST(QVXFlowVoltsChannel, SwitchesRangesThroughTheCrossoverBand)
{
    QVXChannel range, lo, hi;
    QVXFlowVoltsChannel volts;
    volts.SetSource(&range);
    volts.SetLoFlowSource(&lo);
    volts.SetHiFlowSource(&hi);
    // Low and high flow are held at 2 and 4, so the result shows the weights directly. The values
    // fit a default band from 8.5 to 9.5 V: at 9.0 each range has half the weight, 0.5 * 4 + 0.5 *
    // 2 = 3.
    auto at = [&](double v) { return Step(volts, {{&range, v}, {&lo, 2.0}, {&hi, 4.0}}); };
    EXPECT_EQ(at(8.0), 2.0);
    EXPECT_DOUBLE_EQ(at(-9.0), 3.0) << "the mean in the middle of the band, by the absolute volts";
    EXPECT_EQ(at(9.6), 4.0);
    EXPECT_TRUE(volts.IsOnHigh());
    // 9.5 is the top of the band and not above it, so the channel has left the high range although
    // the blend still gives 4.0. Only IsOnHigh shows the difference.
    EXPECT_DOUBLE_EQ(at(9.5), 4.0 * 1.0 + 2.0 * 0.0) << "hold time 0 leaves the high range at once";
    EXPECT_FALSE(volts.IsOnHigh());

    // A hold of 0.03 s at 100 Hz keeps the high range two more samples.
    volts.SetHold(0.03, 1.0);
    // 0.03 * 100 makes three samples and this one is the first of them, so two readings at 5.0
    // stay high and the third drops to the low flow.
    at(9.6);
    EXPECT_EQ(at(5.0), 4.0);
    EXPECT_EQ(at(5.0), 4.0);
    EXPECT_EQ(at(5.0), 2.0);
    // ...but not while the high flow is below the hold minimum.
    at(9.6);
    // The high flow of 0.5 is under the hold minimum of 1.0, which ends the hold at once even
    // though samples remain.
    EXPECT_EQ(Step(volts, {{&range, 5.0}, {&lo, 2.0}, {&hi, 0.5}}), 2.0);

    volts.SetCrossover(-7.0, -6.0);
    EXPECT_EQ(volts.GetCrossoverStartVolts(), 7.0);
    EXPECT_EQ(volts.GetCrossoverEndVolts(), 6.0);
    // The signs are dropped, which leaves a start of 7 above an end of 6. The end alone then
    // decides: 6.0 is not above it, while 6.5 is and takes the high flow without reaching the
    // start.
    EXPECT_EQ(at(6.0), 2.0) << "an inverted band never blends";
    EXPECT_EQ(at(6.5), 4.0);

    QVXFlowVoltsChannel single;
    single.SetSource(&range);
    single.SetLoFlowSource(&lo);
    EXPECT_EQ(Step(single, {{&range, 9.9}, {&lo, 2.0}}), 2.0) << "without a high range, always the low";
}

TEST(QVXFlowVoltsChannel, ReportsMissingSources)
{
    QVXChannel range;
    QVXCapturedReports reports;
    QVXFlowVoltsChannel noRange, noLo;
    noLo.SetSource(&range);
    // This channel lacks its low flow too, yet reports one message only: the check stops at the
    // first missing source.
    EXPECT_EQ(Step(noRange, {}), 0.0);
    EXPECT_EQ(Step(noLo, {{&range, 1.0}}), 0.0);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"LoVChan not set!", "LoChan not set!"}));
}

TEST(QVXSqrtChannel, SignedRootAboveTheThreshold)
{
    QVXChannel pressure, gain;
    QVXSqrtChannel sqrtChannel;
    sqrtChannel.SetSource(&pressure);
    sqrtChannel.SetThreshold(0.01);
    EXPECT_EQ(Step(sqrtChannel, {{&pressure, -4.0}}), -2.0);
    EXPECT_EQ(Step(sqrtChannel, {{&pressure, 0.005}}), 0.0);
    // The threshold itself is let through; only magnitudes below it give 0.
    EXPECT_EQ(Step(sqrtChannel, {{&pressure, 0.01}}), 0.1);

    sqrtChannel.SetGainSource(&gain);
    EXPECT_EQ(Step(sqrtChannel, {{&pressure, 9.0}, {&gain, 1.5}}), 4.5);
    // Set up by hand so that the pressure is fresh and the gain is not; Step would expect the
    // update to succeed.
    pressure.SetUpdated(false);
    sqrtChannel.SetUpdated(false);
    gain.SetUpdated(false);
    pressure.Update(1.0);
    EXPECT_FALSE(sqrtChannel.UpdateFromSources()) << "waits for the gain";
}

TEST(QVXSqrtTable, FillsTheModelOverTenVolts)
{
    QVXSqrtTable table;
    QVXChanModel model;
    table.FillChanModel(model);
    // 1025 points make 1024 steps of 20 / 1024 = 0.01953125 V, which puts row 512 exactly on zero.
    ASSERT_EQ(model.GetSize(), 1025);
    EXPECT_DOUBLE_EQ(model.GetPointX(0), -10.0);
    EXPECT_DOUBLE_EQ(model.GetPointY(0), -10.0);
    EXPECT_EQ(model.GetPointX(512), 0.0);
    EXPECT_EQ(model.GetPointY(512), 0.0);
}

TEST(QVXHiFlowGainChannel, LearnsTheMedianGainWhileTheLowFlowRises)
{
    QVXChannel source, low, hiSqrt;
    QVXHiFlowGainChannel gain;
    gain.SetSource(&source);
    gain.SetLowFlow(&low);
    gain.SetHiSqrt(&hiSqrt);
    gain.SetHistoryLength(3);
    gain.SetSampleFrequency(100);
    auto at = [&](double src, double lo, double hi) {
        return Step(gain, {{&source, src}, {&low, lo}, {&hiSqrt, hi}});
    };

    EXPECT_EQ(at(4.0, 0.5, 4.0), 1.0) << "the first sample stops the tracking";
    EXPECT_FALSE(gain.IsTracking());
    // The sample that restarts the tracking is not learned from. Its 4 / sqrt 4 = 2 would
    // otherwise stand twice in the history and make the median of 2, 2, 6 below come out as 2.
    EXPECT_EQ(at(4.0, 0.05, 4.0), 1.0) << "a low flow near zero restarts it";
    EXPECT_TRUE(gain.IsTracking());
    EXPECT_EQ(at(4.0, 0.5, 4.0), 2.0);  // 4 / sqrt 4
    EXPECT_EQ(at(4.0, 1.0, 12.0), 4.0); // 6: median of 2, 6
    EXPECT_EQ(at(4.0, 1.5, 6.0), 3.0);  // 3: median of 2, 6, 3
    // Each sign of the source has its own gain, so this reads the initial 1.0 and the 3.0 learned
    // for positive flow is still there at the next sample.
    EXPECT_EQ(at(-4.0, 1.6, 6.0), 1.0) << "a sign difference stops it; the negative gain is untouched";
    EXPECT_FALSE(gain.IsTracking());
    // Had 40 / sqrt 4 = 20 been learned, the history of three would hold 6, 3, 20 and the median
    // would be 6.
    EXPECT_EQ(at(4.0, 2.0, 40.0), 3.0) << "no learning while stopped";

    QVXCapturedReports reports;
    QVXHiFlowGainChannel alone;
    EXPECT_EQ(Step(alone, {}), 1.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Source channels not set!"});
}

TEST(QVXHiFlowGainChannel, StopsOnABadStepASmallSourceOrTheLowRangeLimit)
{
    // Each row is built to meet one stopping rule alone. The last row climbs in steps of 1.0
    // without stopping, so the largest step allowed is at least 1.0 and below the 1.5 that stops
    // the first row; its final step is only 0.5, which leaves the limit as the cause.
    struct Case
    {
        double src;
        std::vector<double> lows; // the last one stops the tracking
        const char* why;
    } cases[] = {{4.0, {0.5, 2.0}, "a step above the largest"},
                 {4.0, {0.5, 0.4}, "a falling low flow"},
                 {0.5, {0.5}, "a source below the smallest"},
                 {4.0, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 8.5}, "the low range's limit"}};
    for (const Case& c : cases)
    {
        QVXChannel source, low, hiSqrt;
        QVXHiFlowGainChannel gain;
        gain.SetSource(&source);
        gain.SetLowFlow(&low);
        gain.SetHiSqrt(&hiSqrt);
        // Two low flows near zero put the channel into tracking before the row's own values begin.
        Step(gain, {{&source, c.src}, {&low, 0.0}, {&hiSqrt, 1.0}});
        Step(gain, {{&source, c.src}, {&low, 0.05}, {&hiSqrt, 1.0}});
        for (size_t i = 0; i < c.lows.size(); ++i)
        {
            Step(gain, {{&source, c.src}, {&low, c.lows[i]}, {&hiSqrt, 1.0}});
            EXPECT_EQ(gain.IsTracking(), i + 1 < c.lows.size()) << c.why << " at " << i;
        }
    }
}

TEST(QVXDerivedGasPctChannel, TheRestOfOneHundred)
{
    QVXChannel o2, co2;
    QVXDerivedGasPctChannel n2;
    n2.SetSource(&o2);
    n2.SetSecondSource(&co2);
    EXPECT_NEAR(Step(n2, {{&o2, 20.9}, {&co2, 0.04}}), 79.06, 1e-12);
    // The remainder would be -1, which is held at 0.
    EXPECT_EQ(Step(n2, {{&o2, 98.0}, {&co2, 3.0}}), 0.0) << "sources above 100";
    n2.SetFactor(0.5);
    // The factor scales the remainder: (100 - 20 - 0) * 0.5.
    EXPECT_NEAR(Step(n2, {{&o2, 20.0}, {&co2, 0.0}}), 40.0, 1e-12);

    QVXCapturedReports reports;
    QVXDerivedGasPctChannel alone;
    EXPECT_EQ(Step(alone, {}), 0.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"SrcChan object does not exist."});
}

TEST(QVXDryGasPctChannel, DriesAndRescalesOncePerBreath)
{
    QVXChannel wet, water, state;
    QVXDryGasPctChannel dry;
    dry.SetSource(&wet);
    dry.SetH2OPercent(&water);
    EXPECT_NEAR(Step(dry, {{&wet, 15.0}, {&water, 6.2}}), 15.0 / 0.938, 1e-12);
    // The same quotient again, 15 / 0.938: drying alone keeps nothing from the sample before.
    EXPECT_NEAR(Step(dry, {{&wet, 15.0}, {&water, 6.2}}), 15.991471215351812, 1e-12);
    EXPECT_EQ(Step(dry, {{&wet, 15.0}, {&water, 100.0}}), 15.0) << "no divisor leaves the value";

    dry.Reset();
    dry.SetScaleCorrection(&state, true, false, 16.0, 0.5);
    // Water is held at 0 so that drying divides by 1 and any change in the value comes from the
    // scale factor.
    auto at = [&](double s, double v) { return Step(dry, {{&wet, v}, {&water, 0.0}, {&state, s}}); };
    EXPECT_EQ(at(3, 17.0), 17.0);
    EXPECT_EQ(at(1, 17.0), 17.0);
    // This is the lowest value during state 1 and the one the factor is worked from. It does not
    // act yet: the samples up to the change from 2 to 3 pass unscaled.
    EXPECT_EQ(at(1, 15.0), 15.0);
    EXPECT_EQ(at(1, 16.0), 16.0);
    EXPECT_EQ(at(2, 16.0), 16.0);
    // The extreme of 15.0 is further than 0.5 from the target of 16.0, so it is limited to 15.5
    // before the division. The new factor already applies to the sample that renews it.
    EXPECT_DOUBLE_EQ(at(3, 15.0), 15.0 * 16.0 / 15.5) << "renewed at the change from 2 to 3";
    EXPECT_DOUBLE_EQ(dry.GetScaleFactor(), 16.0 / 15.5);
    // An extreme within the tolerance is taken as it is.
    at(1, 15.8);
    at(2, 16.0);
    at(3, 16.0);
    // The extreme is taken from the value before scaling; with the factor then in force, 15.8
    // would have counted as about 16.31. The 15.0 fed in state 3 belongs to the breath before and
    // no longer counts.
    EXPECT_DOUBLE_EQ(dry.GetScaleFactor(), 16.0 / 15.8);

    dry.ResetRunningState();
    EXPECT_EQ(Step(dry, {{&wet, 15.0}, {&water, 0.0}}), 15.0) << "correction off; no breath state needed";

    QVXCapturedReports reports;
    QVXDryGasPctChannel alone;
    alone.SetSource(&wet);
    EXPECT_EQ(Step(alone, {{&wet, 15.0}}), 0.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"H2OPctChan or SrcChan object does not exist."});
}

TEST(QVXSimGasPctChannel, FollowsTheModelTowardTheBreathingPhaseValue)
{
    QVXChannel flow, model;
    QVXSimGasPctChannel gas;
    gas.SetFlow(&flow);
    gas.SetModelChannel(&model);
    gas.SetInspiredValue(0.03);
    gas.SetExpiredValue(5.0);
    gas.SetConstant(0.5);
    gas.SetSampleFrequency(100);
    auto at = [&](double q, double m) { return Step(gas, {{&flow, q}, {&model, m}}); };
    // There is no earlier model value to take a change from.
    EXPECT_EQ(at(1.0, 0.0), 0.0) << "nothing on the first sample";
    // The step fits the span between the two targets times the model's change over the constant:
    // (5.0 - 0.03) * 0.1 / 0.5 = 0.994.
    EXPECT_NEAR(at(1.0, 0.1), 0.994, 1e-12);
    EXPECT_NEAR(at(1.0, 0.0), 1.988, 1e-12) << "the size of the change counts, not its sign";
    // The model alternates so that each sample changes by 0.1. Five more steps would reach 1.988 +
    // 4.97 = 6.958, past the expired value.
    for (int i = 0; i < 5; ++i)
        at(1.0, i % 2 == 0 ? 0.1 : 0.0);
    EXPECT_EQ(gas.GetValue(), 5.0) << "stops at the expired value";
    EXPECT_NEAR(at(-1.0, 0.0), 5.0 - 0.994, 1e-12);
    // Zero flow goes toward the inspired value, as negative flow does. From 4.006 four steps of
    // 0.994 arrive at 0.03 and the other two must not go below it.
    for (int i = 0; i < 6; ++i)
        at(0.0, i % 2 == 0 ? 0.1 : 0.0);
    EXPECT_EQ(gas.GetValue(), 0.03) << "stops at the inspired value";

    QVXCapturedReports reports;
    QVXSimGasPctChannel noFlow, noModel;
    noModel.SetFlow(&flow);
    EXPECT_EQ(Step(noFlow, {}), 0.0);
    EXPECT_EQ(Step(noModel, {{&flow, 1.0}}), 0.0);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Flow channel not assigned.", "Model channel not assigned."}));
}

TEST(QVXFracAndRatioChannels, ProductAndQuotient)
{
    QVXChannel flow, pct, divisor;
    QVXFracChannel frac;
    frac.SetSource(&flow);
    frac.SetPercent(&pct);
    // The second source is a percentage: 2.0 * 20 / 100.
    EXPECT_NEAR(Step(frac, {{&flow, 2.0}, {&pct, 20.0}}), 0.4, 1e-12);

    QVXRatioChannel ratio;
    EXPECT_EQ(Step(ratio, {}), 0.0) << "0 / 1.0 without sources";
    ratio.SetSource(&flow);
    ratio.SetDivisor(&divisor);
    EXPECT_EQ(Step(ratio, {{&flow, 3.0}, {&divisor, 2.0}}), 1.5);
    // A zero divisor gives 0 instead of an infinite value.
    EXPECT_EQ(Step(ratio, {{&flow, 3.0}, {&divisor, 0.0}}), 0.0);

    QVXCapturedReports reports;
    QVXFracChannel noPercent;
    noPercent.SetSource(&flow);
    EXPECT_EQ(Step(noPercent, {{&flow, 2.0}}), 0.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"PctChan or SrcChan object does not exist."});
}

TEST(QVXFlowDDCPctChannel, HundredAtTheCalibrationMix)
{
    QVXChannel flow, n2, o2, co2, ar;
    QVXFlowDDCPctChannel full, n2Only;
    full.SetSource(&flow);
    full.SetSources(&n2, &o2, &co2, &ar);
    n2Only.SetSource(&flow);
    n2Only.SetSources(&n2, nullptr, nullptr, nullptr);
    for (QVXFlowDDCPctChannel* channel : {&full, &n2Only})
        channel->Configure(23.0, 740.0, 30.0, false, 34.0, 23.0, 30.0);

    // These are the room-air fractions in percent and add up to 100, so the gas measured equals
    // the calibration mix and no correction is left.
    EXPECT_NEAR(Step(full, {{&flow, -1.0}, {&n2, 78.084}, {&o2, 20.946}, {&co2, 0.033}, {&ar, 0.937}}), 100.0,
                1e-9);
    // Without O2, CO2 and Ar the N2 is completed by room-air CO2 and O2.
    const double withN2Only = Step(n2Only, {{&flow, -1.0}, {&n2, 80.0}});
    const double completed =
        Step(full, {{&flow, -1.0}, {&n2, 80.0}, {&o2, 100.0 - 80.0 - 0.033}, {&co2, 0.033}, {&ar, 0.0}});
    EXPECT_NEAR(withN2Only, completed, 1e-9);
    // Makes sure the agreement above is not just two channels both resting at 100.
    EXPECT_GT(std::fabs(withN2Only - 100.0), 0.01);

    const std::string cal = full.GetCalString();
    EXPECT_NE(cal.find(QVXChannel().GetCalString().substr(0, 8)), std::string::npos);
    EXPECT_NE(cal.find(",   1.00000,"), std::string::npos) << cal;
    EXPECT_EQ(std::count(cal.begin(), cal.end(), '\n'), 3);

    QVXCapturedReports reports;
    QVXFlowDDCPctChannel noN2;
    noN2.SetSource(&flow);
    // Without N2 the channel falls back to 100, the value for no correction, and not to 0. The
    // message comes with each sample, hence twice.
    EXPECT_EQ(Step(noN2, {{&flow, 1.0}}), 100.0);
    EXPECT_EQ(Step(noN2, {{&flow, 1.0}}), 100.0);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"N2 gas chan object does not exist.",
                                                            "N2 gas chan object does not exist."}));
}
