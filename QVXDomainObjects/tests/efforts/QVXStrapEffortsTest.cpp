#include "QVXStrapRawEffort.h"
#include "QVXStrapTGVEffort.h"

#include "QVXSVCEffort.h"
#include "QVXStrapDump.h"
#include "QVXStrapGraphEffort.h"
#include "QVXSettingsHive.h"
#include "QVXTestFolder.h"
#include "QVXVisit.h"

#include "QVXBlobData.h"
#include "QVXCapturedMessages.h"
#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Time, flow, volume, mouth pressure, abdomen, chest and vertical strap.
void AppendPoint(QVXStrapSourceData& data, double time, double volume)
{
    data.AddTracePoint({time, 0.0, volume, 0.0, 0.01, 0.02, 0.03});
}

template <class Effort> void ExpectSourceDataCopiedClearedAndStored()
{
    Effort effort;
    AppendPoint(effort.GetStrapSourceData(), 0.0, 0.25);
    AppendPoint(effort.GetStrapSourceData(), 0.01, 0.5);
    effort.GetStrapSourceData().SetClosedShutterStartIndex(1);
    effort.GetStrapSourceData().SetLowModelK(1.5);

    Effort copy;
    copy = effort;
    AppendPoint(effort.GetStrapSourceData(), 0.02, 0.75);
    EXPECT_EQ(copy.GetStrapSourceData().GetTracePointCount(), 2);
    EXPECT_EQ(Effort(copy).GetStrapSourceData().GetClosedShutterStartIndex(), 1);

    QVXBlobData blob;
    ASSERT_TRUE(copy.GetStrapSourceData().ToBlob(blob));
    Effort loaded;
    loaded.GetStrapSourceData().FromBlob(blob);
    EXPECT_EQ(loaded.GetStrapSourceData().GetTracePointCount(), 2);
    EXPECT_EQ(loaded.GetStrapSourceData().GetValue(CHAN_Volume, 1), 0.5);
    EXPECT_EQ(loaded.GetStrapSourceData().GetLowModelK(), 1.5);

    loaded.Clear();
    EXPECT_EQ(loaded.GetStrapSourceData().GetTracePointCount(), 0);
    EXPECT_EQ(loaded.GetStrapSourceData().GetClosedShutterStartIndex(), -1);
}
} // namespace

TEST(QVXStrapEfforts, SourceDataIsCopiedClearedAndStoredAsABlob)
{
    ExpectSourceDataCopiedClearedAndStored<QVXStrapRawEffort>();
    ExpectSourceDataCopiedClearedAndStored<QVXStrapTGVEffort>();
}

namespace
{
constexpr double PI = 3.14159265358979323846;

// Strap airway-resistance panting: open-shutter breaths of volume
// 0.15 sin(2 pi i / 64) (64 points a breath, one breath every
// breathSeconds), then the shutter closes at a falling zero crossing and
// the mouth pressure swings closedSwings times by +-mouthAmplitude at the
// same rate. The flow is the derivative of the volume.
struct Panting
{
    int openBreaths = 8;
    double breathSeconds = 0.8;
    int closedSwings = 6;
    double mouthAmplitude = 10.0;
};

constexpr int POINTS_PER_PANT = 64;
constexpr double PANT_VOLUME = 0.15;

QVXStrapRawEffort PantingEffort(const Panting& panting)
{
    QVXStrapRawEffort effort;
    QVXStrapSourceData& data = effort.GetStrapSourceData();
    const double dt = panting.breathSeconds / POINTS_PER_PANT;
    const double omega = 2.0 * PI / panting.breathSeconds;
    // The closure: half a breath into the breath after the open ones.
    const int closure = panting.openBreaths * POINTS_PER_PANT + POINTS_PER_PANT / 2;
    const int points = closure + (panting.closedSwings + 1) * POINTS_PER_PANT;
    for (int i = 0; i < points; ++i)
    {
        const double t = i * dt;
        const bool open = i <= closure;
        const double volume = open ? PANT_VOLUME * std::sin(omega * t) : 0.0;
        const double flow = open ? PANT_VOLUME * omega * std::cos(omega * t) : 0.0;
        const int closedPoint = i - closure;
        const double mouth = !open && closedPoint <= panting.closedSwings * POINTS_PER_PANT
                                 ? panting.mouthAmplitude * std::sin(2.0 * PI * closedPoint / POINTS_PER_PANT)
                                 : 0.0;
        data.AddTracePoint({t, flow, volume, mouth, 0.0, 0.0, 0.0});
    }
    data.SetClosedShutterStartIndex(closure);
    return effort;
}
} // namespace

TEST(QVXStrapRawEffort, ResistanceIsTheMouthSwingOverTheFlowSwing)
{
    // Peak-to-peak flow 2 x 0.15 x 2 pi / 0.8 s; a mouth swing of 20 over it
    // times 0.18 is the resistance in cmH2O/L/s, stored in kPa/L/s.
    const double flowSwing = 2.0 * PANT_VOLUME * 2.0 * PI / 0.8;
    const double resistance = 20.0 / flowSwing * 0.18;
    QVXStrapRawEffort effort = PantingEffort(Panting{});
    effort.SetVariable(51, 4.5);
    effort.SetVariable(88, 0.25);
    effort.Calculate(nullptr);
    EXPECT_NEAR(effort.GetVariable(46), resistance * 0.098, 1e-9);
    EXPECT_NEAR(effort.GetVariable(47), 1.0 / (resistance * 0.098), 1e-6);
    EXPECT_NEAR(effort.GetVariable(297), 75.0, 1e-9);
    EXPECT_EQ(effort.GetErrorCodes(), "");
    EXPECT_TRUE(effort.IsModified());
    // Kept and stored, never computed here.
    EXPECT_EQ(effort.GetVariable(51), 4.5);
    EXPECT_EQ(effort.GetVariable(88), 0.25);
}

TEST(QVXStrapRawEffort, PantingRatesOutsideSixtyToOneHundredTwentyAreCoded)
{
    struct Case
    {
        double rate;
        const char* codes;
    };
    // The closed panting runs at the same rate: "0" for the open, "1" for
    // the closed panting.
    for (const Case& c : {Case{60.0, ""}, Case{120.0, ""}, Case{59.9, "01"}, Case{120.1, "01"}})
    {
        Panting panting;
        panting.breathSeconds = 60.0 / c.rate;
        QVXStrapRawEffort effort = PantingEffort(panting);
        effort.Calculate(nullptr);
        EXPECT_NEAR(effort.GetVariable(297), c.rate, 1e-9) << c.rate;
        EXPECT_EQ(effort.GetErrorCodes(), c.codes) << c.rate;
    }
}

TEST(QVXStrapRawEffort, MissingClosedPantingLeavesTheOpenShutterResults)
{
    // A single closed swing: no closed rate ("1"), the resistance still
    // comes from the swing.
    Panting single;
    single.closedSwings = 1;
    QVXStrapRawEffort oneSwing = PantingEffort(single);
    oneSwing.Calculate(nullptr);
    EXPECT_EQ(oneSwing.GetErrorCodes(), "1");
    EXPECT_NEAR(oneSwing.GetVariable(46), PantingEffort(Panting{}).CalculateResistance(""), 1e-12);

    // No closed swings at all: Raw = Gaw = 0, the open panting still counts.
    Panting none;
    none.mouthAmplitude = 0.0;
    QVXStrapRawEffort effort = PantingEffort(none);
    effort.SetVariable(46, 3.0);
    effort.SetVariable(47, 1.0 / 3.0);
    effort.Calculate(nullptr);
    EXPECT_EQ(effort.GetVariable(46), 0.0);
    EXPECT_EQ(effort.GetVariable(47), 0.0);
    EXPECT_NEAR(effort.GetVariable(297), 75.0, 1e-9);
    EXPECT_EQ(effort.GetErrorCodes(), "");

    // Fewer than two open breaths give no period: the frequency keeps its
    // value (0 here, so "0"), and the codes of a second calculation follow.
    Panting fewBreaths;
    fewBreaths.openBreaths = 1;
    QVXStrapRawEffort few = PantingEffort(fewBreaths);
    few.Calculate(nullptr);
    few.Calculate(nullptr);
    EXPECT_EQ(few.GetVariable(297), 0.0);
    EXPECT_EQ(few.GetErrorCodes(), "00");
    EXPECT_EQ(few.GetVariable(46), 0.0);
}

TEST(QVXStrapEfforts, ManuallyEnteredEffortsAreNotRecalculated)
{
    QVXCapturedReports reports;
    QVXStrapRawEffort raw = PantingEffort(Panting{});
    raw.SetEffortManual(true);
    raw.SetVariable(46, 0.5);
    raw.SetModified(false);
    raw.Calculate(nullptr);
    EXPECT_EQ(raw.GetVariable(46), 0.5);
    EXPECT_EQ(raw.GetVariable(297), 0.0);
    EXPECT_FALSE(raw.IsModified());

    QVXStrapTGVEffort TGV;
    TGV.SetEffortManual(true);
    TGV.SetVariable(89, 2.5);
    TGV.Calculate(nullptr);
    EXPECT_EQ(TGV.GetVariable(89), 2.5);
    EXPECT_EQ(TGV.GetErrors(), "");
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Manually entered Strap effort.", "Manually entered Strap effort."}));
}

namespace
{
// Strap thoracic-gas-volume test at 50 points a second: tidal breaths of
// 0.6 L every 4 s, volume 0.3 (1 - cos); the chest and abdomen straps share
// the volume in a proportion that changes from breath to breath, the
// vertical strap follows it. Ten points into the last breath the shutter
// closes: the volume stays, the thorax expands steadily by `ramp` litres a
// point, and by Boyle's law the mouth pressure (cmH2O, as the analyzer's
// pressure channel carries it) falls by PB / gas volume for each litre, PB
// being the dry barometric pressure in cmH2O.
struct Breathing
{
    int breaths = 10;
    int closedPoints = 200;
    double ramp = 0.004;
    double gasVolume = 3.0;
    double barometricPressure = 760.0;
    bool closure = true;
};

constexpr int POINTS_PER_BREATH = 200;
constexpr double TIDAL_VOLUME = 0.6;

double DryPressure(double barometricPressure)
{
    return (barometricPressure - 47.07) * 1.36;
}

QVXStrapTGVEffort BreathingEffort(const Breathing& breathing)
{
    QVXStrapTGVEffort effort;
    QVXStrapSourceData& data = effort.GetStrapSourceData();
    const int closure = breathing.breaths * POINTS_PER_BREATH + 10;
    const double mouthPerLitre = DryPressure(breathing.barometricPressure) / breathing.gasVolume;
    for (int i = 0; i < closure + breathing.closedPoints; ++i)
    {
        // The proportion of the closure's breath holds after it.
        const int breath = std::min(i, closure) / POINTS_PER_BREATH;
        const double share = 0.1 * (breath % 3 - 1);
        const double tidal =
            TIDAL_VOLUME / 2.0 * (1.0 - std::cos(2.0 * PI * std::min(i, closure) / POINTS_PER_BREATH));
        const double expansion = i > closure ? breathing.ramp * (i - closure) : 0.0;
        const double thorax = tidal + expansion;
        data.AddTracePoint({i * 0.02, 0.0, tidal, -mouthPerLitre * expansion, thorax * (1.0 - share),
                            thorax * (1.0 + share), thorax});
    }
    if (breathing.closure)
        data.SetClosedShutterStartIndex(closure);
    return effort;
}

QVXVisit VisitAt(double barometricPressure)
{
    QVXVisit visit;
    visit.SetBarPress(static_cast<float>(barometricPressure));
    return visit;
}
} // namespace

TEST(QVXStrapTGVEffort, BoylesLawRecoversTheGasVolume)
{
    const Breathing breathing;
    QVXStrapTGVEffort effort = BreathingEffort(breathing);
    QVXVisit visit = VisitAt(breathing.barometricPressure);
    effort.Calculate(&visit);
    ASSERT_EQ(effort.GetErrors(), "");

    // The volume at the closure less the peak of the breath before it.
    const double closureVolume = TIDAL_VOLUME / 2.0 * (1.0 - std::cos(2.0 * PI * 10 / POINTS_PER_BREATH));
    EXPECT_NEAR(effort.GetVariable(295), closureVolume - TIDAL_VOLUME, 1e-9);
    EXPECT_NEAR(effort.GetVariable(296), 15.0, 1e-9);
    // The sum of the straps is three times the volume; chest plus abdomen
    // times the vertical strap is twice its square. The strap extremes come
    // from median-filtered signals and lie a little inside the volume's, so
    // the coefficients come out a few percent high; the fitted curve takes
    // that back out.
    const QVXStrapTGVEffort::STRAP_MODEL_RESULT low = effort.GetFitResults(QVXStrapTGVEffort::Low);
    EXPECT_NEAR(low.K1, 1.0 / 3.0, 0.01);
    EXPECT_NEAR(effort.GetFitResults(QVXStrapTGVEffort::Med).K1, 1.0 / (2.0 * TIDAL_VOLUME), 0.05);
    // The Low estimate is the volume itself: a straight line through the
    // grid.
    EXPECT_EQ(low.FitForm, 0);
    EXPECT_GT(low.FitR2, 0.999);
    EXPECT_EQ(low.Errors, "");
    EXPECT_GT(low.CandidateCount, 0);

    EXPECT_NEAR(effort.GetVariable(89), breathing.gasVolume - effort.GetVariable(295), 0.01);
    EXPECT_NEAR(low.TGV, effort.GetVariable(89), 1e-12);
    EXPECT_NEAR(low.DeltaMouth / -low.DeltaVol,
                -DryPressure(breathing.barometricPressure) / breathing.gasVolume, 1.0);
    EXPECT_EQ(low.CandidateEnd - low.CandidateStart >= 20, true);
    EXPECT_EQ(effort.GetStrapSourceData().GetLowModelK(), low.K1);
    EXPECT_TRUE(effort.IsModified());

    // A second gas volume at another pressure scales as Boyle's law says.
    Breathing smaller;
    smaller.gasVolume = 2.0;
    smaller.barometricPressure = 700.0;
    QVXStrapTGVEffort second = BreathingEffort(smaller);
    QVXVisit lowPressure = VisitAt(smaller.barometricPressure);
    second.Calculate(&lowPressure);
    EXPECT_NEAR(second.GetVariable(89), smaller.gasVolume - second.GetVariable(295), 0.01);
}

TEST(QVXStrapTGVEffort, WithoutAVisitTheGasVolumeIsRefusedAndKept)
{
    QVXStrapTGVEffort effort = BreathingEffort(Breathing{});
    QVXVisit visit = VisitAt(760.0);
    effort.Calculate(&visit);
    const double gasVolume = effort.GetVariable(89);
    ASSERT_GT(gasVolume, 3.0);
    effort.SetModified(false);

    QVXCapturedReports reports;
    effort.Calculate(nullptr);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Visit not initialized."});
    EXPECT_EQ(effort.GetVariable(89), gasVolume);
    EXPECT_EQ(effort.GetErrors(), "");
    EXPECT_FALSE(effort.IsModified());
}

TEST(QVXStrapTGVEffort, TheGridAndEstimatesCoverTheLastExpiration)
{
    QVXStrapTGVEffort effort = BreathingEffort(Breathing{});
    QVXVisit visit = VisitAt(760.0);
    effort.Calculate(&visit);
    const std::vector<double>& grid = effort.GetVolumeGrid();
    ASSERT_EQ(grid.size(), 160u);
    EXPECT_DOUBLE_EQ(grid.front(), -0.005);
    EXPECT_DOUBLE_EQ(grid.back(), -0.8);
    // A 0.6 L expiration fills the grid only part of the way.
    std::vector<double> estimates;
    effort.GetTidalCandidates(estimates, QVXStrapTGVEffort::Low);
    EXPECT_EQ(static_cast<int>(estimates.size()), effort.GetFitResults(QVXStrapTGVEffort::Low).EstimateCount);
    EXPECT_GT(estimates.size(), 100u);
    EXPECT_LT(estimates.size(), 120u);
    const double slope = 3.0 * effort.GetFitResults(QVXStrapTGVEffort::Low).K1;
    for (size_t k = 0; k < estimates.size(); ++k)
        EXPECT_NEAR(estimates[k], slope * grid[k], 2e-3) << k;
    std::vector<double> curve;
    effort.GetShutterCandidates(curve, QVXStrapTGVEffort::Low);
    EXPECT_EQ(curve.size(), estimates.size());
    EXPECT_LT(effort.GetLastBreathStart(), effort.GetLastBreathEnd());

    // A copy takes the results and codes, not the arrays.
    QVXStrapTGVEffort copy(effort);
    copy.GetTidalCandidates(estimates, QVXStrapTGVEffort::Low);
    EXPECT_TRUE(estimates.empty());
    EXPECT_EQ(copy.GetFitResults(QVXStrapTGVEffort::Low).TGV,
              effort.GetFitResults(QVXStrapTGVEffort::Low).TGV);
    EXPECT_EQ(copy.GetVariable(89), effort.GetVariable(89));
    EXPECT_EQ(copy.GetSelectedModel(), effort.GetSelectedModel());
}

TEST(QVXStrapTGVEffort, AFailedStageKeepsTheEarlierGasVolumes)
{
    // No closure mark: no tidal breaths are found, "3".
    Breathing unmarked;
    unmarked.closure = false;
    QVXStrapTGVEffort fresh = BreathingEffort(unmarked);
    QVXVisit visit = VisitAt(760.0);
    fresh.Calculate(&visit);
    EXPECT_EQ(fresh.GetErrors(), "3");
    EXPECT_EQ(fresh.GetVariable(89), 0.0);
    EXPECT_EQ(fresh.GetVariable(100), 0.0);
    EXPECT_EQ(fresh.GetVariable(101), 0.0);

    // Recalculated after a success, now failing: the volumes stay, the codes
    // show the failure.
    QVXStrapTGVEffort effort = BreathingEffort(Breathing{});
    effort.Calculate(&visit);
    const double TGV = effort.GetVariable(89);
    const double RV = effort.GetVariable(100);
    ASSERT_NE(TGV, 0.0);
    effort.GetStrapSourceData().SetClosedShutterStartIndex(-1);
    effort.Calculate(&visit);
    EXPECT_EQ(effort.GetErrors(), "3");
    EXPECT_EQ(effort.GetVariable(89), TGV);
    EXPECT_EQ(effort.GetVariable(100), RV);
    EXPECT_EQ(effort.GetFitResults(QVXStrapTGVEffort::Low).TGV, 0.0);

    // Five tidal breaths are too few.
    Breathing five;
    five.breaths = 5;
    QVXStrapTGVEffort short_ = BreathingEffort(five);
    short_.Calculate(&visit);
    EXPECT_EQ(short_.GetErrors(), "3");
}

TEST(QVXStrapTGVEffort, AShortClosedWindowHasNoCandidates)
{
    // 60 points after the closure: a window of 40, too short for any.
    Breathing brief;
    brief.closedPoints = 60;
    QVXStrapTGVEffort effort = BreathingEffort(brief);
    QVXVisit visit = VisitAt(760.0);
    effort.Calculate(&visit);
    EXPECT_EQ(effort.GetShutterWindowLength(), 39);
    EXPECT_EQ(effort.GetErrors(), "4");
    for (int model = 0; model < 3; ++model)
    {
        const QVXStrapTGVEffort::STRAP_MODEL_RESULT result = effort.GetFitResults(model);
        EXPECT_EQ(result.Errors.back(), '5') << model;
        EXPECT_EQ(result.CandidateCount, 0) << model;
    }
    EXPECT_EQ(effort.GetSelectedModel(), -1);
    EXPECT_EQ(effort.GetVariable(89), 0.0);
}

TEST(QVXStrapTGVEffort, AModelWhoseEstimateBarelyMovesIsDisqualified)
{
    // Only the vertical strap moves after the closure: the Med and High
    // estimates (products with chest and abdomen) stay, Low follows it.
    QVXStrapTGVEffort effort = BreathingEffort(Breathing{});
    QVXStrapSourceData& data = effort.GetStrapSourceData();
    const int closure = data.GetClosedShutterStartIndex();
    for (int i = closure + 1; i < data.GetTracePointCount(); ++i)
    {
        data.SetValue(CHAN_ChestStrapV, i, data.GetValue(CHAN_ChestStrapV, closure));
        data.SetValue(CHAN_AbStrapV, i, data.GetValue(CHAN_AbStrapV, closure));
    }
    QVXVisit visit = VisitAt(760.0);
    effort.Calculate(&visit);
    EXPECT_EQ(effort.GetFitResults(QVXStrapTGVEffort::Low).Errors, "");
    EXPECT_EQ(effort.GetFitResults(QVXStrapTGVEffort::Med).Errors, "65");
    EXPECT_EQ(effort.GetFitResults(QVXStrapTGVEffort::High).Errors, "65");
    EXPECT_EQ(effort.GetSelectedModel(), QVXStrapTGVEffort::Low);
    EXPECT_EQ(effort.GetErrors(), "");
}

TEST(QVXStrapTGVEffort, TheClosedWindowStartsTwentyPointsAfterTheClosure)
{
    struct Case
    {
        int pointsFromMark;
        int length;
    };
    for (const Case& c : {Case{20, 0}, Case{120, 99}, Case{170, 149}, Case{171, 150}, Case{400, 150}})
    {
        QVXStrapTGVEffort effort;
        QVXStrapSourceData& data = effort.GetStrapSourceData();
        for (int i = 0; i < 30 + c.pointsFromMark; ++i)
            data.AddTracePoint({0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
        data.SetClosedShutterStartIndex(30);
        effort.SetShutterWindow();
        EXPECT_EQ(effort.GetShutterWindowStart(), 50) << c.pointsFromMark;
        EXPECT_EQ(effort.GetShutterWindowLength(), c.length) << c.pointsFromMark;
        if (c.length > 0)
        {
            EXPECT_EQ(effort.GetShutterWindowEnd(), 50 + c.length) << c.pointsFromMark;
        }
    }
}

TEST(QVXStrapTGVEffort, TheMostCandidatesChooseTheModel)
{
    struct Case
    {
        int low, med, high;
        int32_t chosen;
    };
    for (const Case& c : {Case{7, 7, 3, 0}, Case{3, 5, 5, 2}, Case{4, 4, 4, -1}, Case{5, 5, 7, 2},
                          Case{5, 3, 5, 2}, Case{9, 1, 1, 0}, Case{1, 9, 1, 1}, Case{0, 0, 0, -1}})
        EXPECT_EQ(QVXStrapTGVEffort::ChooseModel(c.low, c.med, c.high, -1), c.chosen)
            << c.low << " " << c.med << " " << c.high;
}

TEST(QVXStrapTGVEffort, CandidatesAreKeptInAscendingOrderOfCorrelation)
{
    std::vector<QVXStrapTGVEffort::STRAP_SHUTTER_CANDIDATE> list;
    for (double cor : {1.9, 1.95, 1.85, 1.99, 1.9})
    {
        QVXStrapTGVEffort::STRAP_SHUTTER_CANDIDATE candidate;
        candidate.cor = cor;
        QVXStrapTGVEffort::InsertCandidate(list, candidate);
    }
    std::vector<double> cors;
    for (const auto& candidate : list)
        cors.push_back(candidate.cor);
    EXPECT_EQ(cors, (std::vector<double>{1.85, 1.9, 1.9, 1.95, 1.99}));
}

TEST(QVXStrapTGVEffort, CalibratedVolumeReadsTheChangeOffTheFittedCurve)
{
    // A curve that falls 2 for each litre of the grid.
    std::vector<double> grid;
    std::vector<double> curve;
    for (int k = 1; k <= 100; ++k)
    {
        grid.push_back(-0.005 * k);
        curve.push_back(-0.01 * k);
    }
    // Inside the curve: half the change in litres, negative like the grid.
    EXPECT_NEAR(QVXStrapTGVEffort::CalibratedVolume(curve, grid, 0.3), -0.15, 1e-9);
    EXPECT_NEAR(QVXStrapTGVEffort::CalibratedVolume(curve, grid, -0.3), -0.15, 1e-9);
    // Exactly reaching the last point: the grid change up to there.
    EXPECT_NEAR(QVXStrapTGVEffort::CalibratedVolume(curve, grid, std::fabs(curve.back() - curve.front())),
                grid.back() - grid.front(), 1e-9);
    // Beyond every distance from the first value, or on a curve that never
    // moves 0.05 away, or an empty one: 0.
    EXPECT_EQ(QVXStrapTGVEffort::CalibratedVolume(curve, grid, 1.2), 0.0);
    EXPECT_EQ(QVXStrapTGVEffort::CalibratedVolume(std::vector<double>(100, 0.2), grid, 0.01), 0.0);
    EXPECT_EQ(QVXStrapTGVEffort::CalibratedVolume({}, grid, 0.1), 0.0);
    // A model the effort does not have reads nothing.
    QVXStrapTGVEffort effort;
    EXPECT_EQ(effort.CalibratedVolume(5, 0.1), 0.0);
}

TEST(QVXStrapTGVEffort, InterpolationIsHeldAtBothEnds)
{
    struct Case
    {
        double x, x1, x2, y1, y2, y;
    };
    for (const Case& c : {Case{0.5, 0.0, 1.0, 10.0, 20.0, 15.0}, Case{-1.0, 0.0, 1.0, 10.0, 20.0, 10.0},
                          Case{2.0, 0.0, 1.0, 10.0, 20.0, 20.0}, Case{0.25, 1.0, 0.0, 10.0, 20.0, 17.5},
                          Case{2.0, 1.0, 0.0, 10.0, 20.0, 10.0}, Case{-2.0, 1.0, 0.0, 10.0, 20.0, 20.0}})
        EXPECT_DOUBLE_EQ(QVXStrapTGVEffort::Interpolate(c.x, c.x1, c.x2, c.y1, c.y2), c.y)
            << c.x << " " << c.x1;
}

TEST(QVXStrapTGVEffort, CalibrationLeavesOutTheBreathFarthestFromTheMean)
{
    // Five breaths, one constant out of line: the others' mean.
    QVXStrapTGVEffort effort;
    const std::vector<double> dVol{0.5, 0.5, 0.5, 1.5, 0.5};
    const std::vector<double> ones(5, 1.0);
    const std::vector<double> thirds(5, 1.0 / 3.0);
    std::vector<double> constants;
    EXPECT_EQ(effort.CalibrateLowModel(5, dVol, thirds, thirds, thirds, constants), 3);
    EXPECT_EQ(constants, (std::vector<double>{0.5, 0.5, 0.5, 1.5, 0.5}));
    EXPECT_DOUBLE_EQ(effort.GetFitResults(QVXStrapTGVEffort::Low).K1, 0.5);
    EXPECT_EQ(effort.CalibrateMedModel(5, dVol, ones, ones, ones, constants), 3);
    EXPECT_DOUBLE_EQ(effort.GetFitResults(QVXStrapTGVEffort::Med).K1, 0.25);
    // A count beyond the arrays reads only what they hold.
    EXPECT_EQ(effort.CalibrateLowModel(9, dVol, thirds, thirds, thirds, constants), 3);
    EXPECT_EQ(constants.size(), 5u);
    // A breath without strap change gives 0, not infinity.
    EXPECT_EQ(effort.CalibrateLowModel(2, {0.5, 0.5}, {0.0, 1.0}, {0.0, 1.0}, {0.0, 1.0}, constants), 0);
    EXPECT_EQ(constants[0], 0.0);

    // High: volume = vertical x (2 chest + 0.5 abdomen), with one breath off
    // the line.
    const std::vector<double> chest{1.0, 2.0, 3.0, 1.5, 2.5};
    const std::vector<double> ab{1.0, 1.0, 2.0, 3.0, 1.0};
    const std::vector<double> vert{0.5, 1.0, 0.8, 1.2, 1.0};
    std::vector<double> volume;
    for (size_t i = 0; i < 5; ++i)
        volume.push_back(vert[i] * (2.0 * chest[i] + 0.5 * ab[i]));
    volume[1] *= 1.5;
    std::vector<double> predictions;
    std::vector<double> residuals;
    EXPECT_EQ(effort.CalibrateHighModel(5, volume, chest, ab, vert, predictions, residuals), 1);
    EXPECT_EQ(predictions.size(), 5u);
    EXPECT_NEAR(effort.GetFitResults(QVXStrapTGVEffort::High).K1, 2.0, 1e-9);
    EXPECT_NEAR(effort.GetFitResults(QVXStrapTGVEffort::High).K2, 0.5, 1e-9);
    EXPECT_NEAR(effort.EvaluateModel(QVXStrapTGVEffort::High, -1.0, -2.0, -1.0), -(1.0 * 0.5 + 2.0 * 2.0),
                1e-9);
}

TEST(QVXStrapTGVEffort, AnUnknownModelIsReported)
{
    QVXCapturedReports reports;
    QVXStrapTGVEffort effort;
    EXPECT_EQ(effort.EvaluateModel(3, 1.0, 1.0, 1.0), 0.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid Model."});
}

TEST(QVXStrapTGVEffort, LungVolumesComeFromTheMatchingSVCEffort)
{
    const QVXOleDateTime time(2026, 12, 1, 9, 30, 0);
    QVXVisit visit;
    QVXStrapTGVEffort effort;
    effort.SetEffortTime(time);
    effort.SetVariable(52, 9.0);
    // No SVC effort: the volumes become 0.
    effort.ComputeCrossTestVariables(&visit);
    EXPECT_EQ(effort.GetVariable(52), 0.0);
    EXPECT_TRUE(effort.IsModified());

    QVXSVCEffort SVC;
    SVC.SetEffortTime(time);
    SVC.SetVariable(QVXSVCEffort::VCSVC, 4.5);
    SVC.SetVariable(QVXSVCEffort::ICSVC, 3.0);
    SVC.SetVariable(QVXSVCEffort::ERVSVC, 1.5);
    visit.GetSVCEfforts().Append(SVC);
    effort.LookupCrossTestVariables(&visit);
    EXPECT_EQ(effort.GetVariable(52), 4.5);
    EXPECT_EQ(effort.GetVariable(53), 3.0);
    EXPECT_EQ(effort.GetVariable(54), 1.5);

    // A manually entered effort keeps its own.
    effort.SetEffortManual(true);
    effort.SetVariable(52, 2.0);
    effort.ComputeCrossTestVariables(&visit);
    EXPECT_EQ(effort.GetVariable(52), 2.0);

    QVXCapturedReports reports;
    effort.LookupCrossTestVariables(nullptr);
    effort.ComputeCrossTestVariables(nullptr);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Visit not initialized.", "Visit not initialized."}));
}

namespace
{
// The lines of the tidal dump that list one calibrating breath's indexes.
int CalibratingBreathLines(const std::string& dump)
{
    std::istringstream lines(dump);
    std::string line;
    bool inList = false;
    int count = 0;
    while (std::getline(lines, line))
    {
        if (line.rfind("Valley, Peak point indexes", 0) == 0)
            inList = true;
        else if (inList && line.rfind(" ", 0) == 0)
            ++count;
        else if (inList)
            inList = false;
    }
    return count;
}

struct DumpsOn
{
    DumpsOn() { QVXStrapDump::SetEnabled(true); }
    ~DumpsOn() { QVXStrapDump::SetEnabled(false); }
};
} // namespace

TEST(QVXStrapEfforts, DumpsAreOffUnlessSwitchedOnAndNamedWithoutThePatient)
{
    QVXFreshSettings settings;
    QVXVisit visit = VisitAt(760.0);
    QVXStrapTGVEffort effort = BreathingEffort(Breathing{});
    effort.SetEffortTime(QVXOleDateTime(2026, 12, 1, 9, 30, 5));
    effort.Calculate(&visit);
    EXPECT_FALSE(std::filesystem::exists(QVXStrapDump::Folder()));

    DumpsOn on;
    effort.Calculate(&visit);
    const std::string prefix = QVXStrapDump::Folder() + "StrapTGV_12_01_2026_09_30_05";
    EXPECT_EQ(prefix.rfind(settings.Home(), 0), 0u);
    for (const char* suffix : {"_SrcData.txt", "_TBCalc.txt", "_Rank.txt", "_Low_CSCalc.txt",
                               "_Med_CSCalc.txt", "_High_CSCalc.txt"})
        EXPECT_TRUE(std::filesystem::exists(prefix + suffix)) << suffix;
    const std::string tidal = QVXReadWholeFile(prefix + "_TBCalc.txt");
    EXPECT_EQ(tidal.rfind("Tidal Breathing Calculations\n", 0), 0u);
    EXPECT_NE(tidal.find("Low Complexity - Correlation: "), std::string::npos);
    EXPECT_NE(tidal.find("SumVsVol"), std::string::npos);
    // Ten breaths: the newest seven are considered, six calibrate.
    EXPECT_EQ(CalibratingBreathLines(tidal), 6);
    EXPECT_NE(QVXReadWholeFile(prefix + "_Low_CSCalc.txt").find("\nTGV: "), std::string::npos);

    // Exactly six breaths: five calibrate.
    Breathing six;
    six.breaths = 6;
    QVXStrapTGVEffort sixBreaths = BreathingEffort(six);
    sixBreaths.SetEffortTime(QVXOleDateTime(2026, 12, 1, 9, 31, 0));
    sixBreaths.Calculate(&visit);
    EXPECT_EQ(CalibratingBreathLines(
                  QVXReadWholeFile(QVXStrapDump::Folder() + "StrapTGV_12_01_2026_09_31_00_TBCalc.txt")),
              5);

    QVXStrapRawEffort raw = PantingEffort(Panting{});
    raw.SetEffortTime(QVXOleDateTime(2026, 12, 1, 9, 32, 0));
    raw.Calculate(nullptr);
    const std::string resistance =
        QVXReadWholeFile(QVXStrapDump::Folder() + "StrapRaw_12_01_2026_09_32_00_CSCalc.txt");
    EXPECT_EQ(resistance.rfind("Open Shutter Calculations\n", 0), 0u);
    EXPECT_NE(resistance.find("Avg Open Sphincter RR: 75.000000\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(QVXStrapDump::Folder() + "StrapRaw_12_01_2026_09_32_00_SrcData.txt"));
}

TEST(QVXStrapGraphEffort, CarriesAnIndependentCopyOfTheTraceAndNoVariables)
{
    QVXCapturedReports reports;
    QVXStrapGraphEffort graph;
    EXPECT_EQ(graph.GetTestType(), PF_TEST_TYPE_None);
    graph.SetVariable(46, 3.0);
    graph.SetVariable(12345, 3.0);
    double value = 7.0;
    graph.GetVariable(46, value);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(graph.GetVariable(12345), 0.0);
    graph.Calculate(nullptr);
    EXPECT_TRUE(reports.Messages().empty());

    QVXStrapRawEffort dialogEffort = PantingEffort(Panting{});
    graph.SetSourceData(dialogEffort.GetStrapSourceData());
    const int points = graph.GetStrapSourceData().GetTracePointCount();
    dialogEffort.GetStrapSourceData().AddTracePoint({99.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    dialogEffort.GetStrapSourceData().SetValue(CHAN_MIPMEP, 0, 42.0);
    EXPECT_EQ(graph.GetStrapSourceData().GetTracePointCount(), points);
    EXPECT_EQ(graph.GetStrapSourceData().GetValue(CHAN_MIPMEP, 0), 0.0);
    EXPECT_EQ(graph.GetStrapSourceData().GetClosedShutterStartIndex(),
              dialogEffort.GetStrapSourceData().GetClosedShutterStartIndex());

    QVXStrapGraphEffort copy;
    copy = graph;
    EXPECT_EQ(copy.GetStrapSourceData().GetTracePointCount(), points);
    graph.SetSelected(true);
    EXPECT_TRUE(graph.IsSelected(0));
    graph.Clear();
    EXPECT_EQ(graph.GetStrapSourceData().GetTracePointCount(), 0);
}

TEST(QVXStrapTGVEffort, StrapsThatFallLateInTheLastBreathStopTheCalibration)
{
    // The chest strap of the newest kept breath (peak at 1700, valley at
    // 1800) holds its peak for 70 points and then drops: its fall covers
    // less than half of the volume's.
    QVXStrapTGVEffort effort = BreathingEffort(Breathing{});
    QVXStrapSourceData& data = effort.GetStrapSourceData();
    const double peak = data.GetValue(CHAN_ChestStrapV, 1700);
    const double valley = data.GetValue(CHAN_ChestStrapV, 1800);
    for (int i = 1700; i <= 1800; ++i)
        data.SetValue(CHAN_ChestStrapV, i, i <= 1770 ? peak : peak + (valley - peak) * (i - 1770) / 30.0);
    effort.SetVariable(89, 2.0);
    QVXVisit visit = VisitAt(760.0);
    effort.Calculate(&visit);
    EXPECT_EQ(effort.GetErrors(), "1");
    for (int model = 0; model < 3; ++model)
        EXPECT_EQ(effort.GetFitResults(model).Errors, "1") << model;
    EXPECT_GE(effort.GetLastBreathStart(), 1760);
    EXPECT_TRUE(effort.GetVolumeGrid().empty());
    EXPECT_EQ(effort.GetVariable(89), 2.0);
}

TEST(QVXStrapTGVEffort, TheBestCurveFormIsKeptAndAFailingFormSkipped)
{
    std::vector<double> grid;
    for (int k = 1; k <= 160; ++k)
        grid.push_back(-0.005 * k);
    const auto fit = [&grid](double (*f)(double), double& r2, int& form, std::string& equation,
                             std::vector<double>& curve, std::array<double, 3>& b)
    {
        std::vector<double> y;
        for (double x : grid)
            y.push_back(f(x));
        QVXStrapTGVEffort::FitModelCurve(grid, y, curve, r2, equation, form, b[0], b[1], b[2]);
        double worst = 0.0;
        for (size_t i = 0; i < y.size(); ++i)
            worst = std::max(worst, std::fabs(curve[i] - y[i]));
        return worst;
    };
    double r2 = 0.0;
    int form = -1;
    std::string equation;
    std::vector<double> curve;
    std::array<double, 3> b{};
    // A power of the negative grid cannot be fitted; the exponential form
    // that the points follow is found all the same, and the failing form is
    // logged without stopping the operator: no error program, no question.
    // The reporter is the real one, writing to a log of the test's own.
    QVXFreshSettings settings;
    QVXTestFolder logFolder;
    const std::string log = logFolder.File("QVXAssertError.log");
    QVXMachineSettings()->SetValue("SoftWare\\Velorant\\Common", "strAssertLogFileName",
                                   QVXSettingsValue::String(log));
    QVXCapturedMessages messages;
    EXPECT_LT(fit([](double x) { return 1.0 + 0.5 * std::exp(-x); }, r2, form, equation, curve, b), 1e-6);
    EXPECT_EQ(form, 2);
    EXPECT_GT(r2, 0.999999);
    EXPECT_NEAR(b[0], 1.0, 1e-6);
    EXPECT_NEAR(b[1], 0.5, 1e-6);
    EXPECT_EQ(equation, "y = 1.0000 + 0.5000 * exp(-x)");
    EXPECT_EQ(curve.size(), 160u);
    EXPECT_TRUE(messages.BoxTexts().empty());
    EXPECT_TRUE(messages.Notices().empty());
    EXPECT_NE(QVXReadWholeFile(log).find("QVXStrapTGVEffortCalibration.cpp"), std::string::npos);

    // Points that no form follows stay below the r2 the models need.
    fit([](double x) { return std::sin(40.0 * x); }, r2, form, equation, curve, b);
    EXPECT_LT(r2, 0.95);

    // No spread at all: no form qualifies, the curve is all 0.
    fit([](double) { return 0.25; }, r2, form, equation, curve, b);
    EXPECT_EQ(r2, 0.0);
    EXPECT_EQ(form, 0);
    EXPECT_EQ(curve, std::vector<double>(160, 0.0));
    EXPECT_EQ(equation, "y = 0.0000 + 0.0000 * x");
}

TEST(QVXStrapTGVEffort, EstimatesThatFollowNoCurveDisqualifyTheModel)
{
    // Strap noise of +-0.1 through the newest kept breath: the estimates
    // scatter around the volume, no curve form reaches r2 0.95 ("2"), the
    // ranking skips the models and finds none ("5", then "4").
    QVXStrapTGVEffort effort = BreathingEffort(Breathing{});
    QVXStrapSourceData& data = effort.GetStrapSourceData();
    for (int i = 1700; i <= 1800; ++i)
    {
        for (CHANNEL_ID channel : {CHAN_ChestStrapV, CHAN_AbStrapV, CHAN_VertLStrapV})
            data.SetValue(channel, i, data.GetValue(channel, i) + (i % 2 == 0 ? 0.1 : -0.1));
    }
    QVXVisit visit = VisitAt(760.0);
    effort.Calculate(&visit);
    const QVXStrapTGVEffort::STRAP_MODEL_RESULT low = effort.GetFitResults(QVXStrapTGVEffort::Low);
    EXPECT_LT(low.FitR2, 0.95);
    EXPECT_GT(low.FitR2, 0.0);
    EXPECT_EQ(low.Errors, "25");
    EXPECT_EQ(effort.GetErrors(), "4");
    EXPECT_EQ(effort.GetVariable(89), 0.0);
}

TEST(QVXStrapTGVEffort, StrapsThatNeverMoveCalibrateNothing)
{
    // Every strap change is 0: the constants are 0 rather than infinite,
    // and the straps cover nothing of the last breath ("1").
    QVXStrapTGVEffort effort = BreathingEffort(Breathing{});
    QVXStrapSourceData& data = effort.GetStrapSourceData();
    for (int i = 0; i < data.GetTracePointCount(); ++i)
    {
        for (CHANNEL_ID channel : {CHAN_ChestStrapV, CHAN_AbStrapV, CHAN_VertLStrapV})
            data.SetValue(channel, i, 0.0);
    }
    QVXVisit visit = VisitAt(760.0);
    effort.Calculate(&visit);
    EXPECT_EQ(effort.GetErrors(), "1");
    for (int model = 0; model < 3; ++model)
    {
        EXPECT_EQ(effort.GetFitResults(model).K1, 0.0) << model;
        EXPECT_EQ(effort.GetFitResults(model).K2, 0.0) << model;
    }
}
