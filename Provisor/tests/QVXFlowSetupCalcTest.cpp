/*
 * Checks how syringe strokes become the flow sensor's calibration. Samples of one stroke are
 * reduced by EvaluateStroke to peaks, means and times; the alignment functions turn those figures
 * into gains, offsets and phase differences for the low and high range; GenerateShapeTable turns
 * mean volts and volumes into correction factors and a lookup table. Strokes alternate throughout:
 * even indices are withdrawals with negative values, odd ones injections with positive values. The
 * inspiratory results come from the withdrawals and the expiratory ones from the injections.
 * Expected values are worked out by hand or taken from the linearizer classes themselves.
 */
#include "QVXFlowSetupCalc.h"

#include "QVXCapturedReports.h"
#include "QVXDress1Dress24FlowVLin.h"
#include "QVXDressATFlowVLin.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
FLOW_CAL_PNT Sample(double loVolts, double hiVolts, double flowVolts, double flow, double volume = 0.0)
{
    FLOW_CAL_PNT point;
    point.loVolts = loVolts;
    point.hiVolts = hiVolts;
    point.flowVolts = flowVolts;
    point.flow = flow;
    point.volume = volume;
    return point;
}

// A withdrawal at 10 samples a second whose first sample is below every
// noise threshold.
std::vector<FLOW_CAL_PNT> Withdrawal()
{
    // The last argument is the running volume, so the stroke's volume stands in the last sample.
    return {Sample(-0.01, -0.002, -0.004, -0.02, -0.1), Sample(-0.5, -0.2, -0.5, -1.0, -0.5),
            Sample(-1.0, -0.4, -1.0, -2.0, -1.3), Sample(-1.0, -0.4, -1.0, -2.0, -2.1),
            Sample(-0.5, -0.2, -0.5, -1.0, -2.9)};
}

// Mean flow volts and volume of each stroke: withdrawals even, injections
// odd, one pair per target.
std::vector<STROKE_STATS> Strokes(const std::vector<double>& flowVolts, const std::vector<double>& volumes)
{
    std::vector<STROKE_STATS> strokes;
    // Both lists need the same length, since volumes is read by the index of flowVolts.
    for (size_t index = 0; index < flowVolts.size(); ++index)
    {
        STROKE_STATS stroke;
        stroke.flowVoltsAvg = flowVolts[index];
        stroke.volume = volumes[index];
        strokes.push_back(stroke);
    }
    return strokes;
}
} // namespace

// The law is flow = gain x (ssqrt(volts) - offset), where ssqrt keeps the sign of its argument. a
// and b are the volts of the two points, c and d their flows. For 4, 16, 2, 6 the gain is (6 - 2)
// / (4 - 2) = 2 and the offset 2 - 2 / 2 = 1. Equal volts or equal flows leave no usable slope and
// are handled apart.
TEST(QVXFlowSetupCalcTest, SquareRootLawThroughTwoPoints)
{
    struct Case
    {
        double a, b, c, d;
        double gain, offset;
    };
    const Case cases[] = {
        {0.0, 4.0, 0.0, 6.0, 3.0, 0.0},       // through the origin: gain = d / ssqrt(b)
        {1.0, 9.0, 2.0, 2.0, 2.0 / 3.0, 0.0}, // equal flows: offset stays 0, gain = d / h
        {1.0, 9.0, 1.0, 3.0, 1.0, 0.0},       // flow = sqrt(volts)
        {4.0, 16.0, 2.0, 6.0, 2.0, 1.0},      // flow = 2 (sqrt(volts) - 1)
        {0.0, -4.0, 0.0, -6.0, 3.0, 0.0},     // a withdrawal: the square root keeps the sign
        {1.0, 1.0, 1.0, 1.0, 1.0, 0.0},       // h equals the offset: the gain stays 1
    };
    for (const Case& test : cases)
    {
        // Starts at 0 so that the gain of 1 in the last case must come from the function.
        double gain = 0.0;
        double offset = 0.0;
        QVXFlowSetupCalc::SolveSqrtLaw(test.a, test.b, test.c, test.d, gain, offset);
        EXPECT_NEAR(gain, test.gain, 1e-12) << test.a << " " << test.b << " " << test.c << " " << test.d;
        EXPECT_NEAR(offset, test.offset, 1e-12) << test.a << " " << test.b << " " << test.c << " " << test.d;
    }
}

TEST(QVXFlowSetupCalcTest, AWithdrawalIsReducedToItsPeaksMeansAndCrossingTimes)
{
    // Stroke 0 is a withdrawal; 0.05 V is the low range's noise threshold and 10 the samples per
    // second. The first sample falls out of the means: (0.5 + 1 + 1 + 0.5) / 4 = 0.75, not 3.01 /
    // 5.
    const STROKE_STATS stats = QVXFlowSetupCalc::EvaluateStroke(Withdrawal(), 0, 0.05, false, 10);
    // The running volume ends at -2.9; the stroke reports it without its sign.
    EXPECT_DOUBLE_EQ(stats.volume, 2.9);
    EXPECT_DOUBLE_EQ(stats.loPeak, -1.0);
    EXPECT_DOUBLE_EQ(stats.loAvg, -0.75);
    EXPECT_DOUBLE_EQ(stats.hiPeak, -0.4);
    EXPECT_DOUBLE_EQ(stats.hiAvg, -0.3);
    EXPECT_DOUBLE_EQ(stats.flowVoltsPeak, -1.0);
    EXPECT_DOUBLE_EQ(stats.flowVoltsAvg, -0.75);
    EXPECT_DOUBLE_EQ(stats.flowPeak, -2.0);
    EXPECT_DOUBLE_EQ(stats.flowAvg, -1.5);
    // 50 % of the mean is first reached by the second sample, the peak by
    // the third: whole sample intervals, the first sample counting as one.
    EXPECT_DOUBLE_EQ(stats.loTime50, 0.2);
    EXPECT_DOUBLE_EQ(stats.hiTime50, 0.2);
    EXPECT_DOUBLE_EQ(stats.loPeakTime, 0.3);
    EXPECT_DOUBLE_EQ(stats.hiPeakTime, 0.3);
}

TEST(QVXFlowSetupCalcTest, LowRangeVoltsUnderTheNoiseThresholdCrossAtTheFirstSample)
{
    // No low range sample reaches 5 V, so its peak and mean are 0, a level the first sample
    // already meets: 1 / 10 = 0.1 s. The high range does not use this threshold and keeps its time
    // of 0.3 s.
    const STROKE_STATS stats = QVXFlowSetupCalc::EvaluateStroke(Withdrawal(), 0, 5.0, false, 10);
    EXPECT_EQ(stats.loPeak, 0.0);
    EXPECT_EQ(stats.loAvg, 0.0);
    EXPECT_DOUBLE_EQ(stats.loTime50, 0.1);
    EXPECT_DOUBLE_EQ(stats.loPeakTime, 0.1);
    EXPECT_DOUBLE_EQ(stats.hiPeakTime, 0.3);
}

TEST(QVXFlowSetupCalcTest, AnInjectionCountsOnlyPositiveValuesAndTheLungTakesThePlateau)
{
    // The negative first sample is left out of an injection, so the low range mean is (0.2 + 1 +
    // 1) / 3 and the flow mean (0.4 + 2 + 2) / 3.
    const std::vector<FLOW_CAL_PNT> points = {Sample(-0.3, -0.3, -0.3, -0.6), Sample(0.2, 0.2, 0.2, 0.4),
                                              Sample(1.0, 1.0, 1.0, 2.0), Sample(1.0, 1.0, 1.0, 2.0, 3.0)};
    const STROKE_STATS byHand = QVXFlowSetupCalc::EvaluateStroke(points, 1, 0.05, false, 0);
    EXPECT_DOUBLE_EQ(byHand.loPeak, 1.0);
    EXPECT_NEAR(byHand.loAvg, 2.2 / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(byHand.flowAvg, 4.4 / 3.0);
    // Without a sample rate the crossing times stay 0.
    EXPECT_EQ(byHand.loTime50, 0.0);
    // With the mechanical lung only values of at least 35 % of the peak.
    const STROKE_STATS byLung = QVXFlowSetupCalc::EvaluateStroke(points, 1, 0.05, true, 0);
    // 35 % of the peak of 1.0 is 0.35, which drops the 0.2 and leaves the two samples of 1.0. For
    // the flow the bound is 0.7 and drops the 0.4. The volume is unaffected.
    EXPECT_DOUBLE_EQ(byLung.loAvg, 1.0);
    EXPECT_DOUBLE_EQ(byLung.hiAvg, 1.0);
    EXPECT_DOUBLE_EQ(byLung.flowAvg, 2.0);
    EXPECT_DOUBLE_EQ(byLung.volume, 3.0);
}

TEST(QVXFlowSetupCalcTest, StrokeDumpsAreWrittenOnlyWhenAFolderIsGiven)
{
    QVXTestFolder folder;
    QVXFlowSetupCalc::EvaluateStroke(Withdrawal(), 2, 0.05, false, 10);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));

    // File names carry the stroke index and then the effort count: stroke 2 of effort 3 gives
    // Stroke2_3.txt.
    QVXFlowSetupCalc::StrokeDump dump;
    dump.folder = folder.Path();
    dump.effortCount = 3;
    QVXFlowSetupCalc::EvaluateStroke(Withdrawal(), 2, 0.05, false, 10, dump);
    const std::string samples = QVXReadWholeFile(folder.File("Stroke2_3.txt"));
    EXPECT_EQ(samples.substr(0, samples.find('\n') + 1), "LoFloV, HiFloV, FloV, Flow\n");
    EXPECT_NE(samples.find("-0.500, -0.200, -0.500, -1.000\n"), std::string::npos);
    // The low range file holds only the samples that counted, so -0.010 under the threshold is
    // absent, leaving four lines for five samples.
    EXPECT_EQ(QVXReadWholeFile(folder.File("StrokeLoFloV2_3.txt")), "-0.500\n-1.000\n-1.000\n-0.500\n");
    EXPECT_EQ(QVXReadWholeFile(folder.File("StrokeStats2_3.txt")),
              "LoFloV Peak=-1.000, Avg=-0.750\nHiFloV Peak=-0.400, Avg=-0.300\n"
              "FloV Peak=-1.000, Avg=-0.750\nFlow Peak=-2.000, Avg=-1.500\n");

    // No samples: the samples file has its heading alone.
    QVXFlowSetupCalc::EvaluateStroke({}, 4, 0.05, false, 10, dump);
    EXPECT_EQ(QVXReadWholeFile(folder.File("Stroke4_3.txt")), "LoFloV, HiFloV, FloV, Flow\n");
}

TEST(QVXFlowSetupCalcTest, TwoStrokeAlignmentAveragesTheLowRangeOverTheEfforts)
{
    STROKE_STATS withdrawal;
    withdrawal.hiPeak = -4.0;
    withdrawal.loPeak = -1.0;
    withdrawal.loPeakTime = 0.35;
    withdrawal.hiPeakTime = 0.30;
    STROKE_STATS injection;
    injection.hiPeak = 9.0;
    injection.loPeak = 2.25;
    injection.loPeakTime = 0.40;
    injection.hiPeakTime = 0.45;
    FLOW_ALIGNMENT inspiratory;
    inspiratory.hiGain = 2.0;
    inspiratory.loGain = 3.0;
    FLOW_ALIGNMENT expiratory;
    expiratory.hiGain = 1.0;
    expiratory.loGain = 1.0;
    // Second effort: the new gains 4 and 2 are averaged with the first's.
    ASSERT_TRUE(QVXFlowSetupCalc::AlignFromTwoStrokes({withdrawal, injection}, 2, inspiratory, expiratory));
    EXPECT_DOUBLE_EQ(inspiratory.loGain, 3.5);
    EXPECT_DOUBLE_EQ(expiratory.loGain, 1.5);
    EXPECT_DOUBLE_EQ(inspiratory.loOffset, 0.0);
    // Low range peak time less the high range's: 0.35 - 0.30 for the withdrawal, 0.40 - 0.45 for
    // the injection. A positive value means the low range lags.
    EXPECT_NEAR(inspiratory.phaseDiff, 0.05, 1e-12);
    EXPECT_NEAR(expiratory.phaseDiff, -0.05, 1e-12);
    // The high range is the reference and stays.
    EXPECT_DOUBLE_EQ(inspiratory.hiGain, 2.0);

    QVXCapturedReports reports;
    // A refused call must leave the gain of the earlier efforts as it was, so a copy is taken to
    // compare with.
    const FLOW_ALIGNMENT kept = inspiratory;
    EXPECT_FALSE(QVXFlowSetupCalc::AlignFromTwoStrokes({withdrawal}, 1, inspiratory, expiratory));
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{"Invalid number of strokes: 1 for flow alignment!"});
    EXPECT_DOUBLE_EQ(inspiratory.loGain, kept.loGain);
}

TEST(QVXFlowSetupCalcTest, FourStrokeAlignmentSolvesBothRangesAndRoundsToFiveDecimals)
{
    // Strokes 0 and 1 belong to the first target, 2 and 3 to the second. The low range is solved
    // from the first pair, the high range from both.
    std::vector<STROKE_STATS> strokes(4);
    // Low range: flow = gain x sqrt(volts) at the first target 2 L/s.
    strokes[0].loAvg = -3.0;
    strokes[1].loAvg = 3.0;
    // High range: flow = 2 (sqrt(volts) - 1) at 2 and 6 L/s.
    strokes[0].hiAvg = -4.0;
    strokes[2].hiAvg = -16.0;
    strokes[1].hiAvg = 4.0;
    strokes[3].hiAvg = 16.0;
    strokes[0].loTime50 = 0.5;
    strokes[0].hiTime50 = 0.4;
    FLOW_ALIGNMENT inspiratory;
    FLOW_ALIGNMENT expiratory;
    ASSERT_TRUE(QVXFlowSetupCalc::AlignFromFourStrokes(strokes, 2.0, 6.0, inspiratory, expiratory));
    EXPECT_DOUBLE_EQ(inspiratory.loGain, 1.1547); // 2 / sqrt(3), five decimals
    EXPECT_DOUBLE_EQ(expiratory.loGain, 1.1547);
    EXPECT_DOUBLE_EQ(expiratory.hiGain, 2.0);
    EXPECT_DOUBLE_EQ(expiratory.hiOffset, 1.0);
    EXPECT_DOUBLE_EQ(inspiratory.hiGain, 2.0);
    // A withdrawal's roots and flows are negative: (-6 + 2) / (-4 + 2) = 2 for the gain and -2 -
    // (-2 / 2) = -1 for the offset. The gain matches the injection's while the offset changes
    // sign.
    EXPECT_DOUBLE_EQ(inspiratory.hiOffset, -1.0);
    // Here the times at 50 % of the mean are compared, 0.5 - 0.4, not the peak times used with two
    // strokes.
    EXPECT_NEAR(inspiratory.phaseDiff, 0.1, 1e-12);

    QVXCapturedReports reports;
    strokes.pop_back();
    EXPECT_FALSE(QVXFlowSetupCalc::AlignFromFourStrokes(strokes, 2.0, 6.0, inspiratory, expiratory));
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{"Invalid number of strokes: 3 for flow alignment!"});
    // Unlike the two-stroke alignment, a refusal here clears the gains instead of keeping the
    // earlier ones.
    EXPECT_EQ(inspiratory.hiGain, 0.0);
    EXPECT_EQ(expiratory.loGain, 0.0);
}

TEST(QVXFlowSetupCalcTest, TheWindowsEndsAreInsideIt)
{
    const std::pair<double, bool> cases[] = {
        {0.8, false}, {1.1, false}, {0.7999, true}, {1.1001, true}, {1.0, false}};
    for (const auto& [stf, outside] : cases)
    {
        // The flag starts as false, so the two outside cases show that JudgeFactor sets it.
        STROKE_STF_DATA factor{false, QVXFlowSetupCalc::STF_WINDOW_MIN, QVXFlowSetupCalc::STF_WINDOW_MAX,
                               stf};
        QVXFlowSetupCalc::JudgeFactor(factor);
        EXPECT_EQ(factor.outOfRange, outside) << stf;
    }
}

TEST(QVXFlowSetupCalcTest, ThreeTargetsUseTheThreeStrokeFitAndFourTheMultiStrokeOne)
{
    const double syringe = 3.0;
    {
        const std::vector<double> targets = {0.2, 0.7, 3.1};
        // Two strokes for each target, withdrawal first: -0.41234 and 0.4 belong to 0.2 L/s.
        const auto strokes =
            Strokes({-0.41234, 0.4, -1.3, 1.3, -4.2, 4.1}, {2.9, 2.95, 2.98, 3.0, 3.02, 3.01});
        STROKE_SHAPE inspiratory;
        STROKE_SHAPE expiratory;
        QVXChanModel table;
        QVXFlowSetupCalc::GenerateShapeTable(targets, strokes, syringe, 0, inspiratory, expiratory, table);
        // Withdrawal volts are kept as magnitudes, rounded to 3 decimals.
        EXPECT_EQ(inspiratory.volts, (std::vector<double>{0.412, 1.3, 4.2}));
        EXPECT_EQ(expiratory.volumes, (std::vector<double>{2.95, 3.0, 3.01}));
        // The reference is built from the rounded volts in the shapes, not from the raw strokes;
        // with -0.41234 itself the factors would not match exactly.
        QVXDressATFlowVLin expected;
        expected.Build(syringe, inspiratory.volts, inspiratory.volumes, expiratory.volts, expiratory.volumes);
        for (size_t i = 0; i < targets.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(inspiratory.stf[i].stf, expected.Linearize(inspiratory.volts[i])) << i;
            EXPECT_DOUBLE_EQ(expiratory.stf[i].stf, expected.Linearize(expiratory.volts[i])) << i;
            EXPECT_EQ(inspiratory.stf[i].min, 0.8);
            EXPECT_EQ(inspiratory.stf[i].max, 1.1);
        }
        // 4097 points over -10 to 10 V are 4096 steps of about 0.0049 V. Y holds the volts and X
        // the linearized value, so a lookup goes from Y to X.
        ASSERT_EQ(table.GetSize(), 4097);
        EXPECT_DOUBLE_EQ(table.GetPointY(0), -10.0);
        EXPECT_DOUBLE_EQ(table.GetPointY(4096), 10.0);
        EXPECT_DOUBLE_EQ(table.GetPointX(4096), expected.Linearize(10.0));
    }
    {
        const std::vector<double> targets = {0.2, 0.7, 1.7, 3.1};
        const auto strokes = Strokes({-0.4, 0.4, -1.3, 1.3, -2.6, 2.5, -4.2, 4.1},
                                     {2.9, 2.95, 2.98, 3.0, 3.0, 3.0, 3.02, 3.01});
        STROKE_SHAPE inspiratory;
        STROKE_SHAPE expiratory;
        QVXChanModel table;
        const bool passed = QVXFlowSetupCalc::GenerateShapeTable(targets, strokes, syringe, 1, inspiratory,
                                                                 expiratory, table);
        QVXDress1Dress24FlowVLin expected;
        // The multi-stroke fit also takes the target flows, which the three-stroke fit above does
        // without.
        expected.Build(syringe, 1, 1, targets, inspiratory.volts, inspiratory.volumes, expiratory.volts,
                       expiratory.volumes);
        // Which factors leave the window depends on the fit, so the test only demands that the
        // result agrees with the flags: true exactly when none is outside.
        bool anyOutside = false;
        for (size_t i = 0; i < targets.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(inspiratory.stf[i].stf, expected.Linearize(inspiratory.volts[i])) << i;
            EXPECT_DOUBLE_EQ(expiratory.stf[i].stf, expected.Linearize(expiratory.volts[i])) << i;
            anyOutside = anyOutside || inspiratory.stf[i].outOfRange || expiratory.stf[i].outOfRange;
        }
        EXPECT_EQ(passed, !anyOutside);
        EXPECT_EQ(table.GetSize(), 4097);
    }
}

TEST(QVXFlowSetupCalcTest, AShapeTableWithAStrokeMissingFails)
{
    QVXCapturedReports reports;
    STROKE_SHAPE inspiratory;
    STROKE_SHAPE expiratory;
    QVXChanModel table;
    // Three targets need six strokes; with five, the last withdrawal has no injection to pair
    // with, and the call reports the count it was given.
    EXPECT_FALSE(QVXFlowSetupCalc::GenerateShapeTable({0.2, 0.7, 3.1},
                                                      Strokes({-1, 1, -2, 2, -3}, {3, 3, 3, 3, 3}), 3.0, 0,
                                                      inspiratory, expiratory, table));
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{"Invalid number of strokes: 5 for shapetbl generation!"});
}
