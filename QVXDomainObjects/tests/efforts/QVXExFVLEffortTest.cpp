#include "QVXExFVLEffort.h"
#include "QVXExFVLEffortsCollection.h"
#include "QVXFVCEffort.h"
#include "QVXNICOEffortsCollection.h"
#include "QVXSVCEffort.h"
#include "QVXVisit.h"

#include "QVXCapturedReports.h"
#include "QVXTestVisits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using testvisits::At;

namespace
{
enum ExFVLId
{
    IC = 53,
    PEF = 56,
    ExpTime = 117,
    InsTime = 118,
    FEFMax = 171,
    FIFMax = 172,
    ExFEV1 = 173,
    FlowLimitation = 174,
    ExFEV1FEV1 = 175,
    RR = 176,
    Vt = 177,
    VE = 178,
    VtIC = 179,
    VtFEV1 = 180,
};
constexpr int FEV1Id = 4;

// One half of a loop as points of (volume, time, flow), the channel order of
// both flow-volume source data.
template <typename Trace>
void AddPoints(Trace& trace, int count, const std::function<double(int)>& volume,
               const std::function<double(int)>& time, const std::function<double(int)>& flow)
{
    for (int i = 0; i < count; ++i)
        trace.AddTracePoint({volume(i), time(i), flow(i)});
}

// A half-sine expiration: peak flow 2 L/s, 1.8 s, sampled every 10 ms.
constexpr double PeakFlow = 2.0;
constexpr double ExpirationSeconds = 1.8;
constexpr double Step = 0.01;
double SineVolume(double t)
{
    return PeakFlow * ExpirationSeconds / std::numbers::pi *
           (1.0 - std::cos(std::numbers::pi * t / ExpirationSeconds));
}
double SineFlow(double t)
{
    return PeakFlow * std::sin(std::numbers::pi * t / ExpirationSeconds);
}

QVXExFVLEffort SineLoop()
{
    QVXExFVLEffort effort;
    AddPoints(
        effort.GetExFVLExpiratorySourceData(), 181, [](int i) { return SineVolume(i * Step); },
        [](int i) { return i * Step; }, [](int i) { return SineFlow(i * Step); });
    // Inspiration: 1.2 s, peak -1.5 L/s.
    AddPoints(
        effort.GetExFVLInspiratorySourceData(), 121,
        [](int i)
        { return -1.5 * 1.2 / std::numbers::pi * (1.0 - std::cos(std::numbers::pi * i * Step / 1.2)); },
        [](int i) { return i * Step; },
        [](int i) { return -1.5 * std::sin(std::numbers::pi * i * Step / 1.2); });
    return effort;
}

// The maximal expiratory curve of the Pre FVC effort: volume in 0.05 L steps
// with the flow a function of the expired volume.
void AddPreFVCEffort(QVXVisit& visit, double FEV1, const std::function<double(double)>& maximalFlow,
                     double vitalCapacity = 5.0)
{
    QVXFVCEffort pre;
    pre.SetEffortTypeID(QVXPFEffort::KindPre);
    pre.SetEffortTime(At(9, 30));
    pre.SetVariable(FEV1Id, FEV1);
    const int count = static_cast<int>(std::lround(vitalCapacity / 0.05)) + 1;
    AddPoints(
        pre.GetFVLExpiratorySourceData(), count, [](int i) { return i * 0.05; },
        [](int i) { return i * 0.01; }, [&](int i) { return maximalFlow(i * 0.05); });
    visit.GetFVCEfforts().Append(pre);
}

// A tidal expiration of 1 L in 10 mL steps at a constant flow.
QVXExFVLEffort ConstantFlowLoop(double flow)
{
    QVXExFVLEffort effort;
    AddPoints(
        effort.GetExFVLExpiratorySourceData(), 101, [](int i) { return i * 0.01; },
        [](int i) { return i * 0.01; }, [flow](int) { return flow; });
    effort.SetVariable(Vt, 1.0);
    effort.SetVariable(IC, 3.0);
    return effort;
}

void AddSVCEffort(QVXVisit& visit, const QVXOleDateTime& time, double inspiratoryCapacity, uint8_t kind = 0)
{
    QVXSVCEffort effort;
    effort.SetEffortTime(time);
    effort.SetEffortTypeID(kind);
    effort.SetVariable(IC, inspiratoryCapacity);
    visit.GetSVCEfforts().Append(effort);
}
} // namespace

TEST(QVXExFVLEffort, SineLoopGivesItsValuesWorkedOutOnPaper)
{
    QVXExFVLEffort effort = SineLoop();
    effort.Calculate(nullptr);

    EXPECT_NEAR(effort.GetVariable(Vt), 2.0 * PeakFlow * ExpirationSeconds / std::numbers::pi, 1e-9);
    // Peak at 0.90 s: the mean of the samples at 0.89 and 0.90 s.
    const double FEF = (SineFlow(0.89) + SineFlow(0.90)) / 2.0;
    EXPECT_NEAR(effort.GetVariable(FEFMax), FEF, 1e-9);
    EXPECT_NEAR(effort.GetVariable(PEF), FEF * 60.0, 1e-9);
    // Back-extrapolated start 0.9 - V(0.9) / 2 = 0.9 - 1.8 / pi; ExFEV1 at the
    // first sample at or after start + 1 s.
    const double start = 0.9 - ExpirationSeconds / std::numbers::pi;
    const double firstSecondSample = std::ceil((start + 1.0) / Step) * Step;
    EXPECT_NEAR(effort.GetVariable(ExFEV1), SineVolume(firstSecondSample), 1e-9);
    EXPECT_NEAR(effort.GetVariable(FIFMax), 1.5 * (std::sin(std::numbers::pi * 0.59 / 1.2) + 1.0) / 2.0,
                1e-9);
    EXPECT_NEAR(effort.GetVariable(InsTime), 1.2, 1e-12);
    EXPECT_NEAR(effort.GetVariable(ExpTime), 1.8, 1e-12);
    EXPECT_NEAR(effort.GetVariable(RR), 20.0, 1e-9);

    effort.ComputeVariables(nullptr);
    EXPECT_NEAR(effort.GetVariable(VE), 20.0 * effort.GetVariable(Vt), 1e-9);
}

TEST(QVXExFVLEffort, ShortOrOddLoopsKeepWhatTheyCannotCompute)
{
    // Five points, 0.2 L: only Vt is computed.
    QVXExFVLEffort small;
    AddPoints(
        small.GetExFVLExpiratorySourceData(), 5, [](int i) { return i * 0.05; },
        [](int i) { return i * 0.1; }, [](int i) { return i == 2 ? 1.0 : 0.5; });
    for (int id : {FEFMax, ExFEV1, InsTime, ExpTime, RR})
        small.SetVariable(id, 7.0);
    small.Calculate(nullptr);
    EXPECT_NEAR(small.GetVariable(Vt), 0.2, 1e-12);
    for (int id : {FEFMax, ExFEV1, InsTime, ExpTime, RR})
        EXPECT_EQ(small.GetVariable(id), 7.0) << id;

    // Peak flow at the first sample: FEFMax and PEF stay, ExFEV1 is still
    // computed; the expiration ends before one second: ExFEV1 = Vt.
    QVXExFVLEffort earlyPeak;
    AddPoints(
        earlyPeak.GetExFVLExpiratorySourceData(), 6, [](int i) { return i * 0.1; },
        [](int i) { return i * 0.1; }, [](int i) { return 3.0 - i * 0.5; });
    earlyPeak.SetVariable(FEFMax, 7.0);
    earlyPeak.SetVariable(PEF, 7.0);
    earlyPeak.Calculate(nullptr);
    EXPECT_EQ(earlyPeak.GetVariable(FEFMax), 7.0);
    EXPECT_EQ(earlyPeak.GetVariable(PEF), 7.0);
    EXPECT_NEAR(earlyPeak.GetVariable(ExFEV1), 0.5, 1e-12);
}

TEST(QVXExFVLEffort, InspiratoryCapacityComesFromTheSVCEffortBeforeTheLoop)
{
    QVXVisit visit;
    visit.GetGXTest().SetStartTime(At(10, 0));
    AddSVCEffort(visit, At(9, 0), 3.0, QVXPFEffort::KindPre);
    AddSVCEffort(visit, At(9, 5), 3.2);

    QVXExFVLEffort loop;
    loop.SetEffortTime(At(10, 10));
    // The newest SVC effort before the loop predates the exercise: the
    // SVC test's Pre effort answers.
    loop.LookupCrossTestVariables(&visit);
    EXPECT_EQ(loop.GetVariable(IC), 3.0);
    EXPECT_EQ(loop.GetVariable(57), 3.0);

    // One taken during the exercise, before the loop, answers; a later one
    // and a best-of effort are passed over.
    AddSVCEffort(visit, At(10, 5), 2.8);
    AddSVCEffort(visit, At(10, 20), 2.5);
    QVXSVCEffort bestOf;
    bestOf.SetEffortTime(At(10, 6));
    bestOf.SetEffortArtificial(1);
    bestOf.SetVariable(IC, 9.9);
    visit.GetSVCEfforts().Append(bestOf);
    loop.LookupCrossTestVariables(&visit);
    EXPECT_EQ(loop.GetVariable(IC), 2.8);

    QVXVisit noSVC;
    loop.LookupCrossTestVariables(&noSVC);
    EXPECT_EQ(loop.GetVariable(IC), 0.0);

    QVXCapturedReports reports;
    loop.SetVariable(57, 1.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid ExFVL variable: 57."});
}

TEST(QVXExFVLEffort, FlowLimitationIsTheShareOfTheBreathOnTheMaximalCurve)
{
    // Maximal curve: 8 L/s at 0.5 L falling linearly to 0 at 5 L. The loop,
    // placed at 2 .. 3 L, meets it where 8 (5 - v) / 4.5 < 4.05, from v > 2.721875:
    // the first such point is 2.73 L, the last the end of the breath.
    QVXVisit visit;
    AddPreFVCEffort(visit, 4.0, [](double v) { return v <= 0.5 ? 16.0 * v : 8.0 * (5.0 - v) / 4.5; });
    QVXExFVLEffort loop = ConstantFlowLoop(4.05);
    loop.ComputeFlowLimitation(&visit);
    EXPECT_NEAR(loop.GetVariable(FlowLimitation), 27.0, 1e-6);

    // Below the curve everywhere: no limitation.
    QVXExFVLEffort free = ConstantFlowLoop(3.0);
    free.ComputeFlowLimitation(&visit);
    EXPECT_EQ(free.GetVariable(FlowLimitation), 0.0);

    // Placed beyond the end of the maximal curve (IC 6 L > 5 L).
    QVXExFVLEffort beyond = ConstantFlowLoop(9.0);
    beyond.SetVariable(IC, 6.0);
    beyond.ComputeFlowLimitation(&visit);
    EXPECT_EQ(beyond.GetVariable(FlowLimitation), 0.0);
}

TEST(QVXExFVLEffort, FlowsAboveTheCurveOnlyBeforeItsPeakDoNotCount)
{
    // Peak of the maximal curve at 4 L; the loop at 2 .. 3 L exceeds it only
    // below 2.29 L.
    QVXVisit visit;
    AddPreFVCEffort(visit, 4.0, [](double v) { return v <= 4.0 ? 1.0 + 7.0 * v / 4.0 : 8.0 * (5.0 - v); });
    QVXExFVLEffort loop = ConstantFlowLoop(5.0);
    loop.ComputeFlowLimitation(&visit);
    EXPECT_EQ(loop.GetVariable(FlowLimitation), 0.0);

    QVXCapturedReports reports;
    loop.ComputeFlowLimitation(nullptr);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Visit not initialize."});
}

TEST(QVXExFVLEffort, CrossTestValuesAgainstICAndThePreFVCEffort)
{
    QVXVisit visit;
    visit.GetGXTest().SetStartTime(At(10, 0));
    AddSVCEffort(visit, At(10, 1), 3.0);
    AddPreFVCEffort(visit, 4.0, [](double v) { return v <= 0.5 ? 16.0 * v : 8.0 * (5.0 - v) / 4.5; });
    QVXExFVLEffort loop = ConstantFlowLoop(4.05);
    loop.SetEffortTime(At(10, 10));
    loop.SetVariable(ExFEV1, 0.8);
    loop.ComputeCrossTestVariables(&visit);
    EXPECT_NEAR(loop.GetVariable(VtIC), 100.0 / 3.0, 1e-9);
    EXPECT_NEAR(loop.GetVariable(VtFEV1), 25.0, 1e-9);
    EXPECT_NEAR(loop.GetVariable(ExFEV1FEV1), 20.0, 1e-9);
    EXPECT_NEAR(loop.GetVariable(FlowLimitation), 27.0, 1e-6);
    EXPECT_TRUE(loop.IsModified());

    // A visit without SVC and FVC efforts gives zeros, never a fault.
    QVXVisit empty;
    loop.ComputeCrossTestVariables(&empty);
    for (int id : {IC, VtIC, VtFEV1, ExFEV1FEV1, FlowLimitation})
        EXPECT_EQ(loop.GetVariable(id), 0.0) << id;
}

TEST(QVXExFVLEffort, ExerciseCollectionsWalkEveryEffortOnceTheyHoldOne)
{
    QVXVisit visit;
    QVXExFVLEffortsCollection loops;
    EXPECT_EQ(loops.ComputeCrossTestVariables(&visit), 0);
    EXPECT_EQ(loops.LookupCrossTestVariables(&visit), 0);
    EXPECT_FALSE(loops.IsModified());
    loops.InsertEmptyPredEffort();
    loops.InsertEmptySDEffort();
    EXPECT_EQ(loops.GetCount(), 0);

    // A predicted-kind effort is not evaluated, and is still walked.
    QVXExFVLEffort loop;
    loop.SetEffortTypeID(QVXPFEffort::KindPredicted);
    loops.Append(loop);
    EXPECT_EQ(loops.ComputeCrossTestVariables(&visit), 1);
    EXPECT_TRUE(loops.IsModified());
    EXPECT_TRUE(loops.GetItemAs(0)->IsModified());

    QVXNICOEffortsCollection rebreathing;
    rebreathing.Append(QVXNICOEffort{});
    rebreathing.GetItemAs(0)->SetEffortTypeID(QVXPFEffort::KindPredicted);
    EXPECT_EQ(rebreathing.LookupCrossTestVariables(&visit), 1);
    EXPECT_TRUE(rebreathing.IsModified());
}
