#include "QVXFVCChartData.h"

#include "FVCSyntheticEfforts.h"
#include "QVXFVCEffortsCollection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct Sample
{
    double volume;
    double flow;
    double time;
};

// An effort with hand-made traces: few points, so every drawn point can be
// checked.
QVXFVCEffort MakeTraceEffort(const std::vector<Sample>& expiration, const std::vector<Sample>& inspiration,
                             const std::vector<Sample>& tidal, uint8_t kind = QVXPFEffort::KindMeasured)
{
    QVXFVCEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, 30, 0));
    effort.SetEffortTypeID(kind);
    for (const Sample& sample : expiration)
        effort.GetFVLExpiratorySourceData().AddTracePoint({sample.volume, sample.time, sample.flow});
    for (const Sample& sample : inspiration)
        effort.GetFVLInspiratorySourceData().AddTracePoint({sample.volume, sample.time, sample.flow});
    for (const Sample& sample : tidal)
        effort.GetFVLTidalSourceData().AddTracePoint({sample.volume, sample.flow});
    return effort;
}

// Expiration 0..3 L, inspiration back from 3 L (mode 1: the expiration's end
// runs into the inspiration).
const std::vector<Sample> EXPIRATION = {{0.0, 0.0, 0.0}, {1.0, 6.0, 0.1}, {2.0, 3.0, 0.5}, {3.0, 0.0, 2.0}};
const std::vector<Sample> INSPIRATION = {{3.0, 0.0, 2.1}, {1.5, -4.0, 2.5}, {0.2, -1.0, 3.0}};

std::vector<double> Row(const QVXChartDataPtr& data, int set, bool x)
{
    const std::vector<double>* row = x ? data->XData(set) : data->YData(set);
    return row == nullptr ? std::vector<double>() : *row;
}

TEST(FVCChartData, MeasuredLoopPointsInEveryVariant)
{
    QVXFVCEffort effort = MakeTraceEffort(EXPIRATION, INSPIRATION, {});
    effort.SetVariable(QVXFVCEffort::FEV1, 2.0);
    effort.SetVariable(QVXFVCEffort::FVC, 3.0);
    effort.SetVariable(QVXFVCEffort::RV, 1.0);
    effort.SetVariable(QVXFVCEffort::TLC, 0.0); // inverted volume falls back to FVC
    effort.SetVariable(QVXFVCEffort::ToFEFMax, 0.05);
    effort.SetGraphColor(0x123456);
    QVXFVCChartData chart;
    chart.LoadMeasuredEffort(2, effort, false);
    const double H = chart.Hole();

    // First point, 4 expiratory points with the FEV1 tick after point 2 (2 L),
    // 3 inspiratory points, the hole before the (empty) tidal part.
    std::vector<double> volumes = {0, 0, 1, 2, 2, 2, 3, 3, 1.5, 0.2, H};
    std::vector<double> flows = {0, 0, 6, 3, 5, 3, 0, 0, -4, -1, H};
    EXPECT_EQ(Row(chart.Data(QVXFVCChartData::FlowVolume), 2, true), volumes);
    EXPECT_EQ(Row(chart.Data(QVXFVCChartData::FlowVolume), 2, false), flows);
    EXPECT_EQ(chart.Data(QVXFVCChartData::FlowVolume)->GetLastPoint(2), 10);
    EXPECT_EQ(chart.Info(2).tidalStart, 11);
    EXPECT_EQ(chart.Info(2).fev1Mark, 4);
    EXPECT_DOUBLE_EQ(chart.Info(2).markTopFlowVolume, 5.0);
    EXPECT_DOUBLE_EQ(chart.Info(2).markTopVolumeTime, 3.0);

    // Inverted volume: R - v with R = FVC when TLC is 0.
    std::vector<double> inverted = Row(chart.Data(QVXFVCChartData::InvertedVolume), 2, true);
    EXPECT_DOUBLE_EQ(inverted[0], 3.0);
    EXPECT_DOUBLE_EQ(inverted[2], 2.0);

    // %TLC: (T - v) / T x 100 and f / T with T = FVC + RV = 4.
    std::vector<double> percentX = Row(chart.Data(QVXFVCChartData::PercentTLC), 2, true);
    std::vector<double> percentY = Row(chart.Data(QVXFVCChartData::PercentTLC), 2, false);
    EXPECT_DOUBLE_EQ(percentX[0], 100.0);
    EXPECT_DOUBLE_EQ(percentX[2], 75.0);
    EXPECT_DOUBLE_EQ(percentY[2], 1.5);
    EXPECT_DOUBLE_EQ(percentY[4], 0.75 + 0.2);

    // Volume-time: starts at (0, hole), time from the peak flow's time less
    // the time to peak flow (0.1 - 0.05), tick top 1 L above the FEV1 point.
    std::vector<double> times = Row(chart.Data(QVXFVCChartData::VolumeTime), 2, true);
    std::vector<double> timeVolumes = Row(chart.Data(QVXFVCChartData::VolumeTime), 2, false);
    ASSERT_EQ(times.size(), 7u);
    EXPECT_EQ(timeVolumes[0], H);
    EXPECT_DOUBLE_EQ(times[1], -0.05);
    EXPECT_DOUBLE_EQ(times[3], 0.45);
    EXPECT_DOUBLE_EQ(timeVolumes[4], 3.0);
    EXPECT_DOUBLE_EQ(times[6], 1.95);

    EXPECT_EQ(chart.Style(2).colour, 0x123456u);
    EXPECT_EQ(chart.Style(2).linePattern, 2);
}

TEST(FVCChartData, InspirationLeadingIntoExpirationIsDrawnWithABreak)
{
    // The inspiration ends exactly where the expiration starts (mode 3).
    std::vector<Sample> inspiration = {{3.0, 0.0, 0.0}, {1.0, -4.0, 0.5}, {0.0, 0.0, 1.0}};
    std::vector<Sample> expiration = {{0.0, 0.0, 1.0}, {2.0, 6.0, 1.2}, {2.8, 0.5, 3.0}};
    QVXFVCEffort effort = MakeTraceEffort(expiration, inspiration, {});
    QVXFVCChartData chart;
    chart.LoadMeasuredEffort(0, effort, false);
    std::vector<double> volumes = Row(chart.Data(QVXFVCChartData::FlowVolume), 0, true);
    // First point, three expiratory points, the break, three inspiratory.
    ASSERT_EQ(volumes.size(), 1u + 3u + 1u + 3u + 1u);
    EXPECT_EQ(volumes[4], chart.Hole());
    EXPECT_DOUBLE_EQ(volumes[5], 3.0);
}

TEST(FVCChartData, FEV1TickStandsAtTheNearestExpiratoryPoint)
{
    struct Case
    {
        double fev1;
        int expectedMark; // index in the set, -1 none
    };
    // Expiratory volumes 0, 1, 2, 3 at set indexes 1..4.
    const Case cases[] = {
        {1.5, 4},  // midway: the later point (index 2 -> tick after set index 3)
        {1.2, 3},  // nearer to 1 L
        {2.0, 4},  // exact
        {3.5, -1}, // beyond the last volume
        {0.0, -1}, // the first point never carries the tick
    };
    for (const Case& test : cases)
    {
        QVXFVCEffort effort = MakeTraceEffort(EXPIRATION, INSPIRATION, {});
        effort.SetVariable(QVXFVCEffort::FEV1, test.fev1);
        QVXFVCChartData chart;
        chart.LoadMeasuredEffort(0, effort, false);
        EXPECT_EQ(chart.Info(0).fev1Mark, test.expectedMark) << "FEV1 " << test.fev1;
        if (test.expectedMark < 0)
        {
            EXPECT_EQ(chart.Info(0).markTopFlowVolume, chart.Hole());
        }
    }
}

TEST(FVCChartData, TidalLoopEndsOnExpiration)
{
    struct Case
    {
        std::vector<Sample> tidal;
        size_t tidalPointsDrawn;
    };
    const Case cases[] = {
        // Three trailing inspiratory points are cut.
        {{{2.5, 0.2, 0}, {2.6, 0.3, 0}, {2.7, 0.1, 0}, {2.6, -0.2, 0}, {2.5, -0.3, 0}, {2.4, -0.1, 0}}, 3},
        // Two points left after the cut: the tidal part goes.
        {{{2.5, 0.2, 0}, {2.6, 0.3, 0}, {2.5, -0.2, 0}}, 0},
    };
    for (const Case& test : cases)
    {
        QVXFVCEffort effort = MakeTraceEffort(EXPIRATION, INSPIRATION, test.tidal);
        QVXFVCChartData chart;
        chart.LoadMeasuredEffort(0, effort, false);
        size_t total = Row(chart.Data(QVXFVCChartData::FlowVolume), 0, true).size();
        EXPECT_EQ(total - size_t(chart.Info(0).tidalStart), test.tidalPointsDrawn);
    }
}

TEST(FVCChartData, PredictedLoopHasAGapForAMissingValue)
{
    FVCSynthetic::Predicted values;
    values.FEF50 = 0.0;
    QVXFVCEffort predicted = FVCSynthetic::MakePredictedEffort(values);
    QVXFVCChartData chart;
    chart.LoadPredictedEffort(0, predicted, false);
    const double H = chart.Hole();
    std::vector<double> xs = Row(chart.Data(QVXFVCChartData::FlowVolume), 0, true);
    std::vector<double> ys = Row(chart.Data(QVXFVCChartData::FlowVolume), 0, false);
    ASSERT_EQ(xs.size(), 10u);
    EXPECT_EQ(xs[0], H);
    EXPECT_DOUBLE_EQ(xs[1], 0.75 * 4.7);
    EXPECT_DOUBLE_EQ(ys[1], -5.4);
    EXPECT_DOUBLE_EQ(xs[5], 0.12 * 4.7);
    EXPECT_DOUBLE_EQ(ys[5], 9.4);
    EXPECT_EQ(ys[7], H);
    EXPECT_DOUBLE_EQ(xs[9], 4.7);
    EXPECT_DOUBLE_EQ(ys[9], 0.0);
    // The RV-aligned loop starts at TLC and breaks at its start point.
    std::vector<double> aligned = Row(chart.Data(QVXFVCChartData::RVAligned), 0, true);
    EXPECT_DOUBLE_EQ(aligned[0], 6.6);
    EXPECT_EQ(aligned[4], H);
    // %TLC: point 9 at 100 RV / T.
    std::vector<double> percent = Row(chart.Data(QVXFVCChartData::PercentTLC), 0, true);
    EXPECT_NEAR(percent[9], 100.0 * 1.8 / 6.5, 1e-9);
    EXPECT_EQ(chart.Style(0).pointStyle, 2);
    EXPECT_EQ(chart.Style(0).linePattern, 1);
}

TEST(FVCChartData, BuildWithoutEffortsLeavesSampleModeWithNothingShown)
{
    QVXFVCChartData chart;
    EXPECT_TRUE(chart.IsSample());
    EXPECT_TRUE(chart.Data(QVXFVCChartData::FlowVolume)->IsShown(3));
    QVXFVCEffortsCollection none;
    EXPECT_FALSE(chart.Build(none, {}));
    EXPECT_FALSE(chart.IsSample());
    for (int set = 0; set < QVXFVCChartData::SetCount; ++set)
        EXPECT_FALSE(chart.Data(QVXFVCChartData::FlowVolume)->IsShown(set));
    // Fixed automatic ranges without efforts.
    EXPECT_EQ(chart.DataMaximum(QVXFVCChartData::Flow, 2, QVXFVCChartData::FlowVolume, 0, 0), 12.0);
    EXPECT_EQ(chart.DataMaximum(QVXFVCChartData::Volume, 2, QVXFVCChartData::FlowVolume, 4, 0), 4.0);
    EXPECT_EQ(chart.DataMaximum(QVXFVCChartData::Flow, 8, QVXFVCChartData::PercentTLC, 0, 0), 1.6);
    EXPECT_EQ(chart.DataMaximum(QVXFVCChartData::Time, 3, QVXFVCChartData::VolumeTime, 0, 0), 10.0);
}

TEST(FVCChartData, BuildLabelsKindsAndAlignsOnResidualVolume)
{
    QVXFVCEffortsCollection efforts;
    QVXFVCEffort predicted = FVCSynthetic::MakePredictedEffort();
    efforts.Append(predicted);
    QVXFVCEffort pre = FVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    efforts.Append(pre);
    QVXFVCEffort other = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 5, 7);
    efforts.Append(other);
    QVXFVCChartData chart;
    ASSERT_TRUE(chart.Build(efforts, {}));
    EXPECT_EQ(chart.PredictedSet(), 0);
    EXPECT_EQ(chart.PreSet(), 1);
    EXPECT_EQ(chart.Subtitle(0), "Pre");
    EXPECT_EQ(chart.Subtitle(1), "09:05:07");
    EXPECT_EQ(chart.Data(QVXFVCChartData::FlowVolume)->GetSetLabel(0), "Pred");

    // Vref covers the largest TLC (6.6 L predicted), rounded up: 7 L. The
    // aligned x reads Vref minus the absolute lung volume.
    EXPECT_DOUBLE_EQ(chart.ReferenceVolume(), 7.0);
    double fvc = pre.GetVariable(QVXFVCEffort::FVC);
    std::vector<double> aligned = Row(chart.Data(QVXFVCChartData::RVAligned), 1, true);
    EXPECT_NEAR(aligned[1], 7.0 - 1.6 - fvc, 1e-9); // at TLC: expired volume 0
    const auto& labels = chart.VolumeAxisLabels();
    ASSERT_EQ(labels.size(), 7u);
    EXPECT_DOUBLE_EQ(labels[2].value, 5.0);
    EXPECT_EQ(labels[2].text, "2");
    // The FRC-aligned loop of a pre effort is not shifted.
    EXPECT_EQ(Row(chart.Data(QVXFVCChartData::FRCAligned), 1, true)[0], chart.Hole());
}

TEST(FVCChartData, NonFiniteSamplesBecomeGapsNotLines)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Sample> expiration = EXPIRATION;
    expiration[2].flow = nan;
    QVXFVCEffort effort = MakeTraceEffort(expiration, INSPIRATION, {});
    effort.SetVariable(QVXFVCEffort::FVC, nan);
    QVXFVCChartData chart;
    chart.LoadMeasuredEffort(0, effort, false);
    for (int id = 0; id < QVXFVCChartData::DataCount; ++id)
        for (bool x : {true, false})
            for (double value : Row(chart.Data(QVXFVCChartData::DataId(id)), 0, x))
                EXPECT_TRUE(std::isfinite(value)) << "data " << id;
    EXPECT_EQ(Row(chart.Data(QVXFVCChartData::FlowVolume), 0, false)[3], chart.Hole());
}
} // namespace
