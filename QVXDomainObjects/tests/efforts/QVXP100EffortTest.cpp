#include "QVXP100Effort.h"
#include "QVXP100EffortsCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr double SECONDS_PER_POINT = 1.0 / 64;

// An occluded inspiration: the mouth pressure holds 0.0 up to point 32
// (0.5 s) and then falls by 0.2 cmH2O per point (12.8 cmH2O/s) up to
// point 80; the volume does not move.
void RecordOcclusion(QVXP100SourceData& data, int points = 81)
{
    for (int point = 0; point < points; ++point)
    {
        const double pressure = point <= 32 ? 0.0 : -0.2 * (point - 32);
        data.AddTracePoint({point * SECONDS_PER_POINT, 1.0, pressure, 0.0});
    }
    data.SetOcclusionStart(16);
    data.SetOcclusionEnd(static_cast<int16_t>(points - 1));
}

// Points 1 s apart: troughs of 1.0 between peaks of the given volumes, and
// a last rise that confirms the last trough.
void RecordBreaths(QVXP100SourceData& data, const std::vector<double>& peaks)
{
    std::vector<double> volumes = {1.0};
    for (double peak : peaks)
    {
        volumes.push_back(peak);
        volumes.push_back(1.0);
    }
    volumes.push_back(1.5);
    for (double volume : volumes)
        data.AddTracePoint({static_cast<double>(data.GetTracePointCount()), volume, 0.0, 0.0});
}

std::vector<double> Pattern(const QVXP100Effort& effort)
{
    return {effort.GetVariable(QVXP100Effort::RR), effort.GetVariable(QVXP100Effort::Vt),
            effort.GetVariable(QVXP100Effort::VE)};
}
} // namespace

TEST(QVXP100Effort, OcclusionPressureIsTheMouthPressureATenthOfASecondAfterTheDetectedOnset)
{
    QVXP100Effort effort;
    RecordOcclusion(effort.GetP100SourceData());
    effort.Calculate(nullptr);
    // The onset is the last point above -0.25 before the lowest pressure:
    // point 33 (-0.2); 0.1 s later lies between points 39 and 40, so the
    // pressure is read at 40: -1.6, 0.125 s after the pressure began to
    // fall.
    EXPECT_NEAR(effort.GetVariable(QVXP100Effort::Pocc), -1.6, 1e-12);
    const QVXP100SourceData& data = effort.GetP100SourceData();
    ASSERT_EQ(data.GetSelectedPointCount(), 1);
    EXPECT_EQ(data.GetSelectedPoint(0), 40);
    EXPECT_TRUE(effort.IsModified());
}

TEST(QVXP100Effort, OcclusionPressureIsReadTenSamplesAfterTheOnsetAt100Hz)
{
    // Times on the decimal grid point / 100: onset time + 0.1 misses the
    // sample ten points on by a rounding error, above it for about one
    // onset in six. The pressure falls by 0.2 cmH2O a sample after it left
    // 0.0, so the onset reads -0.2 and ten samples later -2.2.
    for (int onset = 1; onset <= 60; ++onset)
    {
        QVXP100Effort effort;
        QVXP100SourceData& data = effort.GetP100SourceData();
        const int points = onset + 30;
        for (int point = 0; point < points; ++point)
        {
            const double pressure = point < onset ? 0.0 : -0.2 * (point - onset + 1);
            data.AddTracePoint({point / 100.0, 1.0, pressure, 0.0});
        }
        data.SetOcclusionStart(0);
        data.SetOcclusionEnd(static_cast<int16_t>(points - 1));
        effort.Calculate(nullptr);
        ASSERT_EQ(data.GetSelectedPointCount(), 1) << onset;
        EXPECT_EQ(data.GetSelectedPoint(0), onset + 10) << onset;
        EXPECT_NEAR(effort.GetVariable(QVXP100Effort::Pocc), -2.2, 1e-9) << onset;
    }
}

TEST(QVXP100Effort, OcclusionPressureStaysWhenTheWindowGivesNoReading)
{
    struct Case
    {
        const char* name;
        int points;
        int16_t start;
        int16_t end;
        double before;
    };
    const Case cases[] = {
        {"empty window after Clear", 81, 0, 0, 0.0},
        {"start equal to end", 81, 40, 40, -3.0},
        {"end before start", 81, 60, 40, -3.0},
        // From point 40 on the pressure is already below -0.25.
        {"no onset in the window", 81, 40, 80, -3.0},
        // Nothing 0.1 s after the onset at 33.
        {"window ends too soon", 38, 16, 37, -3.0},
        {"window outside the trace", 81, 200, 300, -3.0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXP100Effort effort;
        RecordOcclusion(effort.GetP100SourceData(), test.points);
        effort.GetP100SourceData().SetOcclusionStart(test.start);
        effort.GetP100SourceData().SetOcclusionEnd(test.end);
        effort.SetVariable(QVXP100Effort::Pocc, test.before);
        effort.Calculate(nullptr);
        EXPECT_EQ(effort.GetVariable(QVXP100Effort::Pocc), test.before);
        EXPECT_EQ(effort.GetP100SourceData().GetSelectedPointCount(), 0);
    }
}

TEST(QVXP100Effort, BreathingPatternComesFromTheLastFourBreaths)
{
    QVXP100Effort effort;
    // Six breaths of rising depth, peaks at 1, 3, ... 11 s.
    RecordBreaths(effort.GetP100SourceData(), {1.5, 1.6, 1.7, 1.8, 1.9, 2.0});
    effort.Calculate(nullptr);
    // Four intervals from 3 s to 11 s: 30 per minute; depths 0.7 to 1.0.
    const std::vector<double> pattern = Pattern(effort);
    EXPECT_NEAR(pattern[0], 30.0, 1e-12);
    EXPECT_NEAR(pattern[1], 0.85, 1e-12);
    EXPECT_NEAR(pattern[2], 25.5, 1e-12);

    // Four peaks are not enough: the values stay.
    QVXP100Effort four;
    RecordBreaths(four.GetP100SourceData(), {1.5, 1.6, 1.7, 1.8});
    ASSERT_EQ(four.GetP100SourceData().GetPeakCount(), 4);
    four.SetVariable(QVXP100Effort::RR, 12.0);
    four.Calculate(nullptr);
    EXPECT_EQ(Pattern(four), (std::vector<double>{12.0, 0.0, 0.0}));

    // Quiet breathing inside the hysteresis: no rows, nothing changes.
    QVXP100Effort quiet;
    for (double volume : {1.0, 1.05, 0.95, 1.05, 0.95, 1.0})
        quiet.GetP100SourceData().AddTracePoint({0.0, volume, 0.0, 0.0});
    quiet.SetVariable(QVXP100Effort::Vt, 0.5);
    quiet.Calculate(nullptr);
    EXPECT_EQ(Pattern(quiet), (std::vector<double>{0.0, 0.5, 0.0}));
}

TEST(QVXP100Effort, TheFirstCalculationShiftsTheVolumeOnce)
{
    QVXP100Effort effort;
    RecordBreaths(effort.GetP100SourceData(), {1.5, 1.6, 1.7, 1.8, 1.9, 2.0});
    effort.Calculate(nullptr);
    effort.Calculate(nullptr);
    const QVXP100SourceData& data = effort.GetP100SourceData();
    EXPECT_EQ(data.GetVolumeOffset(), -1.0);
    EXPECT_EQ(data.GetValue(CHAN_Volume, 0), 0.0);
    EXPECT_NEAR(effort.GetVariable(QVXP100Effort::Vt), 0.85, 1e-12);
}

TEST(QVXP100Effort, AManuallyEnteredEffortIsNotCalculated)
{
    QVXCapturedReports reports;
    QVXP100Effort effort;
    RecordOcclusion(effort.GetP100SourceData());
    effort.SetEffortManual(true);
    effort.SetVariable(QVXP100Effort::Pocc, -2.5);
    effort.Calculate(nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Manually entered P100 effort."}));
    EXPECT_EQ(effort.GetVariable(QVXP100Effort::Pocc), -2.5);
    EXPECT_EQ(effort.GetP100SourceData().GetVolumeOffset(), 0.0);
    EXPECT_FALSE(effort.IsModified());
}

TEST(QVXP100Effort, CopiesAndClearCarryTheTrace)
{
    QVXP100Effort effort;
    RecordOcclusion(effort.GetP100SourceData());
    effort.Calculate(nullptr);
    QVXP100Effort copy;
    copy = effort;
    EXPECT_EQ(copy.GetP100SourceData().GetTracePointCount(), 81);
    EXPECT_EQ(copy.GetP100SourceData().GetSelectedPoint(0), 40);
    effort.Clear();
    EXPECT_EQ(effort.GetP100SourceData().GetTracePointCount(), 0);
    EXPECT_EQ(effort.GetP100SourceData().GetChannelCount(), 4);
    EXPECT_EQ(effort.GetTestType(), PF_TEST_TYPE_P100);
}

namespace
{
class P100Efforts : public QVXP100EffortsCollection
{
public:
    using QVXP100EffortsCollection::CalculateArtificialEffort;
};

QVXPFProtocolStage StageOf(const std::string& label, uint8_t index)
{
    QVXPFProtocolStage stage;
    stage.SetLabel(label);
    stage.SetIndex(index);
    return stage;
}

QVXP100Effort Effort(const QVXPFProtocolStage& stage, bool selected, double rate, double occlusionPressure)
{
    QVXP100Effort effort;
    effort.SetProtocolStage(stage);
    effort.SetSelected(selected, 0);
    effort.SetVariable(QVXP100Effort::RR, rate);
    effort.SetVariable(QVXP100Effort::Vt, 0.5);
    effort.SetVariable(QVXP100Effort::Pocc, occlusionPressure);
    return effort;
}
} // namespace

TEST(QVXP100EffortsCollection, BestOfIsTheMeanOfTheSelectedEffortsAndTheRpLpTrace)
{
    const QVXPFProtocolStage baseline = StageOf("Baseline", 1);
    const QVXPFProtocolStage post = StageOf("Post", 2);
    P100Efforts efforts;
    efforts.Append(Effort(baseline, true, 12.0, -2.0));
    efforts.Append(Effort(baseline, true, 0.0, -3.0));
    efforts.Append(Effort(baseline, false, 30.0, -9.0));
    QVXP100Effort rpLp = Effort(baseline, true, 15.0, 0.0);
    rpLp.SetEffortRpLp(1);
    RecordOcclusion(rpLp.GetP100SourceData());
    efforts.Append(rpLp);
    QVXP100Effort bestOf = Effort(baseline, false, 99.0, 99.0);
    bestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    bestOf.SetEffortArtificial(1);
    bestOf.SetVariable(QVXP100Effort::VE, 99.0);
    efforts.Append(bestOf);
    efforts.Append(Effort(baseline, true, 60.0, -8.0));
    efforts.Append(Effort(post, true, 20.0, -1.0));
    efforts.ClearModifiedFlags();

    int artificialIndex = 0;
    efforts.CalculateArtificialEffort(&baseline, artificialIndex, nullptr);
    ASSERT_EQ(artificialIndex, 4);
    const QVXP100Effort* target = efforts.GetItemAs(4);
    // RR (12 + 15) / 2, the 0.0 left out; Pocc (-2 - 3) / 2; VE 0.0 in
    // every effort; the unselected effort and the one after the best-of
    // effort do not count.
    EXPECT_DOUBLE_EQ(target->GetVariable(QVXP100Effort::RR), 13.5);
    EXPECT_DOUBLE_EQ(target->GetVariable(QVXP100Effort::Vt), 0.5);
    EXPECT_DOUBLE_EQ(target->GetVariable(QVXP100Effort::VE), 0.0);
    EXPECT_DOUBLE_EQ(target->GetVariable(QVXP100Effort::Pocc), -2.5);
    EXPECT_EQ(target->GetP100SourceData().GetTracePointCount(), 81);
    EXPECT_TRUE(target->IsModified());

    // A stage without a best-of effort changes nothing.
    artificialIndex = 0;
    efforts.CalculateArtificialEffort(&post, artificialIndex, nullptr);
    EXPECT_EQ(artificialIndex, -1);
    EXPECT_EQ(efforts.GetItemAs(6)->GetVariable(QVXP100Effort::RR), 20.0);
}
