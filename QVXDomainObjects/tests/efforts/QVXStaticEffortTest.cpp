/*
 * Checks the static lung recoil effort against a synthetic pressure-volume trace whose line is
 * known, so that the expected pressures and compliances can be worked out by hand. Manoeuvre
 * builds the trace, AddPleth puts a plethysmography partner into the visit, and CalculateAll runs
 * Calculate, ComputeVariables and ComputeCrossTestVariables in that order on one effort. Later
 * steps read what earlier ones left in it, which is why some tests alter the effort between steps.
 * The closing part feeds hand-filled efforts to the collection and checks how its best-of effort
 * is put together.
 */
#include "QVXStaticEffort.h"
#include "QVXStaticEffortsCollection.h"

#include "QVXSyntheticMechanics.h"

#include "QVXCapturedReports.h"
#include "QVXFRCEffort.h"
#include "QVXPlethEffort.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const QVXOleDateTime EFFORT_TIME(2024, 3, 1, 10, 0, 0);

// The manoeuvre of the synthetic trace: occlusions at every expiration
// step, a span of 500 ml, starting at transition 3.
QVXStaticEffort Manoeuvre(const synthetic::StaticManoeuvreShape& shape = {})
{
    QVXStaticEffort effort;
    effort.SetEffortTime(EFFORT_TIME);
    QVXStaticSourceData& data = effort.GetStaticSourceData();
    std::vector<int> occlusionStarts;
    synthetic::AppendTo(data, synthetic::StaticManoeuvre(shape, &occlusionStarts), CHAN_EsoPr);
    for (int start : occlusionStarts)
        data.AddOcclusion(start, synthetic::STATIC_OCCLUSION_POINTS);
    data.SetManoeuvreStartIndex(synthetic::STATIC_MANOEUVRE_START);
    // In millilitres, while the trace is in litres: 500 gives the 0.5 L span over which the
    // compliance is expected to be 0.5 / 2.5 = 0.2.
    data.SetCstOverFRC(500);
    return effort;
}

// A plethysmography effort at the same time with FRC and TLC, and a
// predicted row with TLC.
void AddPleth(QVXVisit& visit, double functionalResidualCapacity, double totalLungCapacity,
              double predictedTotalLungCapacity)
{
    QVXPlethEffortsCollection& efforts = visit.GetPlethEfforts();
    efforts.InsertEmptyPredEffort();
    efforts.GetPredEffort()->SetVariable(QVXPlethEffort::TLCPleth, predictedTotalLungCapacity);
    QVXPlethEffort effort;
    effort.SetEffortTime(EFFORT_TIME);
    effort.SetVariable(QVXPlethEffort::TGVPleth, functionalResidualCapacity);
    effort.SetVariable(QVXPlethEffort::TLCPleth, totalLungCapacity);
    efforts.Append(effort);
}

void CalculateAll(QVXStaticEffort& effort, QVXVisit& visit)
{
    // The order matters: Calculate shifts the volume and selects the points, and the cross-test
    // step reads recoil pressures off those points with the FRC and TLC it looks up in the visit.
    effort.Calculate(&visit);
    effort.ComputeVariables(&visit);
    effort.ComputeCrossTestVariables(&visit);
}

// Position carries meaning: entry i belongs to 20 + 10 * i percent of TLC, and the first test
// turns the index back into a percentage that way. Keep this list and the predicted one in the
// same ascending order.
const std::vector<int> MEASURED_TLC_IDS = {QVXStaticEffort::Ptp20TLC, QVXStaticEffort::Ptp30TLC,
                                           QVXStaticEffort::Ptp40TLC, QVXStaticEffort::Ptp50TLC,
                                           QVXStaticEffort::Ptp60TLC, QVXStaticEffort::Ptp70TLC,
                                           QVXStaticEffort::Ptp80TLC, QVXStaticEffort::Ptp90TLC};
const std::vector<int> PREDICTED_TLC_IDS = {QVXStaticEffort::Ptp20PredTLC, QVXStaticEffort::Ptp30PredTLC,
                                            QVXStaticEffort::Ptp40PredTLC, QVXStaticEffort::Ptp50PredTLC,
                                            QVXStaticEffort::Ptp60PredTLC, QVXStaticEffort::Ptp70PredTLC,
                                            QVXStaticEffort::Ptp80PredTLC, QVXStaticEffort::Ptp90PredTLC};

std::vector<double> Values(const QVXStaticEffort& effort, const std::vector<int>& ids)
{
    std::vector<double> values;
    for (int id : ids)
        values.push_back(effort.GetVariable(id));
    return values;
}
} // namespace

TEST(QVXStaticEffort, ManoeuvreGivesTheComplianceAndRecoilOfItsPressureVolumeLine)
{
    const synthetic::StaticManoeuvreShape shape;
    QVXVisit visit;
    // FRC 2.5 plus the trace's inspiratory capacity of 2.5 makes the TLC of 5.0, so visit and
    // trace agree. The predicted 5.1 differs, which puts the two sets of fractions on different
    // volumes.
    AddPleth(visit, 2.5, 5.0, 5.1);
    QVXStaticEffort effort = Manoeuvre(shape);
    CalculateAll(effort, visit);

    // The volume is shifted to 0 at TLC; the end-expiratory level is the
    // inspiratory capacity.
    EXPECT_EQ(effort.GetStaticSourceData().GetValue(CHAN_Volume, 0), 2.5);
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::ICSt), 2.5);
    // At TLC the relaxed line gives -5 - 2.5 / 0.2.
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::PtpMaxVol), -17.5);
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::PtpMax), -17.5);
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::PtpFRC), -5.0);
    // 0.5 L over 2.5 cmH2O both ways.
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXStaticEffort::CstI), 0.2);
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXStaticEffort::CstE), 0.2);
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXStaticEffort::SpCstI), 0.08);
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXStaticEffort::SpCstE), 0.08);
    // 17.5 over IC + FRC.
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXStaticEffort::CoEffRetr), 3.5);
    // No washout effort is in the visit: FRCN2 gets the plethysmographic TGV, TLCSt the measured
    // TLC and PredTLC the TLC of the predicted row.
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::FRCN2), 2.5);
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::TLCSt), 5.0);
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::PredTLC), 5.1);
    // With TLC 5.0 the fractions from 50 percent up lie on selected points
    // (2.5 L down to 0.5 L); below 50 percent the lung holds less than FRC,
    // where the expiration was not read.
    const std::vector<double> measured = Values(effort, MEASURED_TLC_IDS);
    // 60 percent of 5.0 is 3.0 L, 0.5 L above FRC, which is volume 2.0 on the shifted axis; the
    // line gives -5 - 0.5 / 0.2 = -7.5.
    const std::vector<double> onSelectedPoints = {0.0, 0.0, 0.0, -5.0, -7.5, -10.0, -12.5, -15.0};
    // With TLC 5.1 they lie between selected points and are interpolated on
    // the line.
    const std::vector<double> predicted = Values(effort, PREDICTED_TLC_IDS);
    for (size_t fraction = 0; fraction < predicted.size(); ++fraction)
    {
        const int percent = 20 + 10 * static_cast<int>(fraction);
        EXPECT_NEAR(measured[fraction], onSelectedPoints[fraction], 1e-12) << percent;
        // Turns a lung volume into the shifted axis, which runs down from 2.5 at FRC to 0 at TLC.
        // At 60 percent: 3.06 L is 0.56 above FRC, volume 1.94, pressure -5 - 0.56 / 0.2 = -7.8.
        const double volume = 2.5 - (percent * 0.01 * 5.1 - 2.5);
        const double expected = percent < 50 ? 0.0 : synthetic::RelaxedOesophagealPressure(shape, volume);
        EXPECT_NEAR(predicted[fraction], expected, 1e-9) << percent;
    }
    EXPECT_TRUE(effort.IsModified());
}

TEST(QVXStaticEffort, WithoutAStartTransitionOnlyTheVolumeIsShifted)
{
    QVXVisit visit;
    AddPleth(visit, 2.5, 5.0, 5.1);
    QVXStaticEffort effort = Manoeuvre();
    effort.GetStaticSourceData().SetManoeuvreStartIndex(-1);
    effort.Calculate(nullptr);
    EXPECT_TRUE(effort.IsModified());
    // The raw trace begins at 3.5, as the test of the manually entered effort shows, so the shift
    // takes off 1.0.
    EXPECT_EQ(effort.GetStaticSourceData().GetValue(CHAN_Volume, 0), 2.5);
    EXPECT_EQ(effort.GetStaticSourceData().GetSelectedPointCount(), 0);
    effort.ComputeVariables(nullptr);
    // Only this step gets the visit, so FRC and TLC can come from nowhere but its lookup.
    effort.ComputeCrossTestVariables(&visit);
    for (int id : {QVXStaticEffort::PtpMax, QVXStaticEffort::PtpMaxVol, QVXStaticEffort::ICSt,
                   QVXStaticEffort::CstI, QVXStaticEffort::CstE, QVXStaticEffort::SpCstI,
                   QVXStaticEffort::CoEffRetr, QVXStaticEffort::PtpFRC, QVXStaticEffort::Ptp50TLC})
        EXPECT_EQ(effort.GetVariable(id), 0.0) << id;
    // The lookup still ran.
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::FRCN2), 2.5);
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::TLCSt), 5.0);
}

TEST(QVXStaticEffort, AStartAtATransitionToExpirationIsRefusedByEveryStep)
{
    QVXVisit visit;
    QVXStaticEffort effort = Manoeuvre();
    // Transition 2 is the valley at the end of the second tidal inspiration.
    effort.GetStaticSourceData().SetManoeuvreStartIndex(2);
    // A leftover value shows that the reset happens although the start is refused; clearing the
    // modified flag next shows that the refusal does not set it again.
    effort.SetVariable(QVXStaticEffort::CstI, 0.3);
    effort.SetModified(false);
    QVXCapturedReports reports;
    effort.Calculate(&visit);
    effort.ComputeVariables(&visit);
    effort.ComputeCrossTestVariables(&visit);
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>(3, "Not starting with transition to inspiration."));
    EXPECT_FALSE(effort.IsModified());
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::CstI), 0.0) << "reset before the check";
}

TEST(QVXStaticEffort, InspiratoryCapacityAveragesUpToFourEndExpiratoryLevels)
{
    struct Case
    {
        const char* name;
        std::vector<double> volumes;
        int start;
        double inspiratoryCapacity;
    };
    // Volumes fall on inspiration: peaks are end-expiratory levels, the
    // valleys at 0.0 the ends of inspiration.
    const std::vector<double> fallFirst = {1.0, 0.0, 1.1, 0.0, 1.2, 0.0, 1.3, 0.0, 1.4, 0.0, 1.5, 0.0};
    // The opening rise moves the peaks to even transitions: 1.0 is transition 0, 1.1 is 2, 1.2 is
    // 4 and so on. In fallFirst the opening 1.0 is no turning point, so its peaks are the odd
    // ones, from 1.1 at transition 1.
    const std::vector<double> riseFirst = {0.5, 1.0, 0.0, 1.1, 0.0, 1.2, 0.0, 1.3, 0.0, 1.4, 0.0, 1.5, 0.0};
    // The average walks back from the start in steps of two, over peaks only. From transition 8:
    // (1.4 + 1.3 + 1.2 + 1.1) / 4 = 1.25; taking the fifth peak, 1.0, as well would give 1.2.
    const Case cases[] = {
        {"transition 1 alone", fallFirst, 1, 1.1},
        {"transitions 5, 3 and 1", fallFirst, 5, 1.2},
        {"transitions 8, 6, 4 and 2", riseFirst, 8, 1.25},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXStaticEffort effort;
        for (double volume : test.volumes)
            effort.GetStaticSourceData().AddTracePoint({0.0, volume, 0.0, 0.0});
        effort.GetStaticSourceData().SetManoeuvreStartIndex(test.start);
        effort.Calculate(nullptr);
        EXPECT_NEAR(effort.GetVariable(QVXStaticEffort::ICSt), test.inspiratoryCapacity, 1e-12);
    }
}

TEST(QVXStaticEffort, FlagZeroAlwaysSelectsAndTheOthersSelectTheEffortWhenOneIsSet)
{
    QVXCapturedReports reports;
    QVXStaticEffort effort;
    effort.SetSelected(false, 0);
    EXPECT_TRUE(effort.IsSelected(0));
    // The false for index 0 had no effect, but writing the recoil flag settles index 0 afresh:
    // with no flag set the effort is deselected, with one set it is selected again.
    effort.SetSelected(false, QVXStaticEffort::RecoilFlag);
    EXPECT_FALSE(effort.IsSelected(0));
    effort.SetSelected(true, QVXStaticEffort::RecoilFlag);
    EXPECT_TRUE(effort.IsSelected(0));
    EXPECT_TRUE(effort.IsSelected(QVXStaticEffort::RecoilFlag));
    EXPECT_FALSE(effort.IsSelected(QVXStaticEffort::InspiratoryFlag));
    // 4 and 7 lie outside the flag indexes. Setting one or asking for one is reported, and the
    // question answers false.
    effort.SetSelected(true, 4);
    EXPECT_FALSE(effort.IsSelected(7));
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid select flag index: 4.", "Invalid select flag index: 7."}));
}

TEST(QVXStaticEffort, FRCAndTLCComeFromPlethysmographyThenWashout)
{
    struct Case
    {
        const char* name;
        double plethFRC;
        double plethTLC;
        double washoutFRC;
        double washoutTLC;
        double predictedWashoutFRC;
        double frc;
        double tlc;
    };
    // 0.0 means not measured, so the search moves on: FRC tries plethysmography, the washout
    // effort, then the washout's predicted row; TLC stops after the second.
    const Case cases[] = {
        {"plethysmography first", 2.5, 5.0, 3.0, 6.0, 3.5, 2.5, 5.0},
        {"washout when plethysmography has none", 0.0, 0.0, 3.0, 6.0, 3.5, 3.0, 6.0},
        // TLC never comes from a predicted row.
        {"washout predicted FRC last", 0.0, 0.0, 0.0, 0.0, 3.5, 3.5, 0.0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXVisit visit;
        AddPleth(visit, test.plethFRC, test.plethTLC, 5.5);
        QVXFRCEffortsCollection& washout = visit.GetFRCEfforts();
        washout.InsertEmptyPredEffort();
        washout.GetPredEffort()->SetVariable(QVXFRCEffort::FRCN2, test.predictedWashoutFRC);
        // Set in every case but expected in none: 7.0 would show up in TLCSt or PredTLC if the
        // predicted washout TLC were read.
        washout.GetPredEffort()->SetVariable(QVXFRCEffort::TLCN2, 7.0);
        QVXFRCEffort washoutEffort;
        washoutEffort.SetEffortTime(EFFORT_TIME);
        washoutEffort.SetVariable(QVXFRCEffort::FRCN2, test.washoutFRC);
        washoutEffort.SetVariable(QVXFRCEffort::TLCN2, test.washoutTLC);
        washout.Append(washoutEffort);

        QVXStaticEffort effort = Manoeuvre();
        effort.LookupCrossTestVariables(&visit);
        EXPECT_EQ(effort.GetVariable(QVXStaticEffort::FRCN2), test.frc);
        EXPECT_EQ(effort.GetVariable(QVXStaticEffort::TLCSt), test.tlc);
        EXPECT_EQ(effort.GetVariable(QVXStaticEffort::PredTLC), 5.5);
    }

    // Without partners everything is 0.0; a best-of effort keeps its own;
    // without a visit the lookup is reported.
    QVXVisit empty;
    QVXStaticEffort effort;
    effort.SetVariable(QVXStaticEffort::FRCN2, 9.0);
    effort.LookupCrossTestVariables(&empty);
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::FRCN2), 0.0);
    effort.SetVariable(QVXStaticEffort::FRCN2, 9.0);
    // The artificial mark makes the lookup leave the effort alone, so 9.0 survives the same visit
    // that has just turned it into 0.0. The mark is taken off again before the call without a
    // visit.
    effort.SetEffortArtificial(1);
    effort.LookupCrossTestVariables(&empty);
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::FRCN2), 9.0);
    QVXCapturedReports reports;
    effort.SetEffortArtificial(0);
    effort.LookupCrossTestVariables(nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Visit not initialized."}));
}

TEST(QVXStaticEffort, AnExpirationThatDoesNotComeBackToFRCGivesNoExpiratoryValues)
{
    // The expiration stops 0.25 L short of the starting level: 6.25 percent
    // of an FRC of 4.0.
    synthetic::StaticManoeuvreShape shape;
    shape.expirationTop = 2.25;
    QVXVisit visit;
    AddPleth(visit, 4.0, 6.5, 6.5);
    QVXStaticEffort effort = Manoeuvre(shape);
    CalculateAll(effort, visit);
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXStaticEffort::CstI), 0.2);
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXStaticEffort::SpCstI), 0.05);
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::CstE), 0.0);
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::SpCstE), 0.0);
    // The recoil pressures at the TLC fractions are read off the expiration, so they drop out
    // together with CstE, whereas CstI is unaffected.
    EXPECT_EQ(Values(effort, MEASURED_TLC_IDS), std::vector<double>(8, 0.0));
    EXPECT_EQ(Values(effort, PREDICTED_TLC_IDS), std::vector<double>(8, 0.0));
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::PtpFRC), -5.0) << "still read";
}

TEST(QVXStaticEffort, DegenerateSpansAndTargetsGiveZero)
{
    // A span of 0 ml: both searched points coincide.
    QVXVisit visit;
    // The predicted TLC of 0.0 makes every predicted target 0 L, which is volume 2.5 - (0 - 2.5) =
    // 5.0 on the shifted axis, while the selected points end at 2.5.
    AddPleth(visit, 2.5, 5.0, 0.0);
    QVXStaticEffort effort = Manoeuvre();
    // With no span there is neither a volume nor a pressure change; the compliance has to come out
    // as 0 rather than as 0 / 0.
    effort.GetStaticSourceData().SetCstOverFRC(0);
    CalculateAll(effort, visit);
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::CstI), 0.0);
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::CstE), 0.0);
    // A predicted TLC of 0 puts every target above the selected points.
    EXPECT_EQ(Values(effort, PREDICTED_TLC_IDS), std::vector<double>(8, 0.0));
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::Ptp60TLC), -7.5) << "the measured TLC still reads";
}

TEST(QVXStaticEffort, ASelectedPointOutsideTheExpirationStopsTheRecoilPressures)
{
    QVXVisit visit;
    AddPleth(visit, 2.5, 5.0, 5.1);
    QVXStaticEffort effort = Manoeuvre();
    effort.Calculate(&visit);
    effort.ComputeVariables(&visit);
    // This comes after Calculate, which makes its own selection; point 20 is an extra one that the
    // cross-test step meets among the others.
    effort.GetStaticSourceData().SetPointSelected(true, 20);
    effort.SetModified(false);
    QVXCapturedReports reports;
    effort.ComputeCrossTestVariables(&visit);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Selected point not within maneuver's expiration."}));
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXStaticEffort::CstE), 0.2);
    // Without the stray point the same visit gives -7.5 here and 0.08 for SpCstI. One such point
    // voids the results of the whole cross-test step, not just its own reading.
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::Ptp60TLC), 0.0);
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::SpCstI), 0.0);
    EXPECT_FALSE(effort.IsModified());
}

TEST(QVXStaticEffort, AManuallyEnteredEffortKeepsItsValues)
{
    QVXVisit visit;
    QVXStaticEffort effort = Manoeuvre();
    effort.SetEffortManual(true);
    effort.SetVariable(QVXStaticEffort::CstI, 0.3);
    effort.SetVariable(QVXStaticEffort::PtpMax, -20.0);
    effort.SetModified(false);
    QVXCapturedReports reports;
    CalculateAll(effort, visit);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Manually entered static effort."}));
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::CstI), 0.3);
    EXPECT_EQ(effort.GetVariable(QVXStaticEffort::PtpMax), -20.0);
    EXPECT_EQ(effort.GetStaticSourceData().GetValue(CHAN_Volume, 0), 3.5) << "not shifted";
    EXPECT_FALSE(effort.IsModified());
}

TEST(QVXStaticEffort, CopiesAndClearCarryTheTraceAndFlags)
{
    QVXStaticEffort effort = Manoeuvre();
    effort.SetSelected(true, QVXStaticEffort::ExpiratoryFlag);
    QVXStaticEffort copy;
    copy = effort;
    EXPECT_TRUE(copy.IsSelected(QVXStaticEffort::ExpiratoryFlag));
    EXPECT_EQ(copy.GetStaticSourceData().GetTransitionCount(), 5);
    EXPECT_EQ(copy.GetStaticSourceData().GetOcclusionCount(), 10);
    effort.Clear();
    EXPECT_FALSE(effort.IsSelected(QVXStaticEffort::ExpiratoryFlag));
    EXPECT_EQ(effort.GetStaticSourceData().GetTracePointCount(), 0);
    EXPECT_EQ(effort.GetTestType(), PF_TEST_TYPE_Static);
}

namespace
{
class StaticEfforts : public QVXStaticEffortsCollection
{
public:
    using QVXStaticEffortsCollection::CalculateArtificialEffort;
};

QVXPFProtocolStage Baseline()
{
    QVXPFProtocolStage stage;
    stage.SetLabel("Baseline");
    stage.SetIndex(1);
    return stage;
}

// Selected for one flag only, so a test can see which selection a value came from. One recoil
// argument fills two variables: -12 gives PtpMax -12 and Ptp60TLC -6.
QVXStaticEffort Effort(int flag, double inspiratory, double expiratory, double recoil, double capacity)
{
    QVXStaticEffort effort;
    effort.SetProtocolStage(Baseline());
    effort.SetSelected(true, flag);
    effort.SetVariable(QVXStaticEffort::CstI, inspiratory);
    effort.SetVariable(QVXStaticEffort::CstE, expiratory);
    effort.SetVariable(QVXStaticEffort::PtpMax, recoil);
    effort.SetVariable(QVXStaticEffort::Ptp60TLC, recoil / 2);
    effort.SetVariable(QVXStaticEffort::TLCSt, capacity);
    return effort;
}
} // namespace

TEST(QVXStaticEffortsCollection, BestOfTakesEachValueFromTheEffortsSelectedForIt)
{
    StaticEfforts efforts;
    efforts.Append(Effort(QVXStaticEffort::RecoilFlag, 0.1, 0.3, -12.0, 5.0));
    efforts.Append(Effort(QVXStaticEffort::RecoilFlag, 0.2, 0.0, -15.0, 6.0));
    efforts.Append(Effort(QVXStaticEffort::RecoilFlag, 0.0, 0.0, 0.0, 0.0));
    efforts.Append(Effort(QVXStaticEffort::InspiratoryFlag, 0.4, 0.5, -30.0, 7.0));
    efforts.Append(Effort(QVXStaticEffort::ExpiratoryFlag, 0.6, 0.7, -40.0, 0.0));
    QVXStaticEffort bestOf;
    bestOf.SetProtocolStage(Baseline());
    bestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    bestOf.SetEffortArtificial(1);
    efforts.Append(bestOf);
    // Cleared here so that the IsModified check further down can only be met by the calculation.
    efforts.ClearModifiedFlags();

    int artificialIndex = 0;
    // A separate object with the same contents as the efforts' stages, so they cannot be matched
    // by address.
    const QVXPFProtocolStage stage = Baseline();
    efforts.CalculateArtificialEffort(&stage, artificialIndex, nullptr);
    ASSERT_EQ(artificialIndex, 5);
    const QVXStaticEffort* target = efforts.GetItemAs(5);
    // Inspiratory from the inspiratory selection, expiratory from the
    // expiratory one; PtpMax the smallest of -12, -15 and 0.0 of the recoil
    // selection, the other recoil values their mean; TLC over every
    // selected effort.
    EXPECT_DOUBLE_EQ(target->GetVariable(QVXStaticEffort::CstI), 0.4);
    EXPECT_DOUBLE_EQ(target->GetVariable(QVXStaticEffort::CstE), 0.7);
    EXPECT_DOUBLE_EQ(target->GetVariable(QVXStaticEffort::PtpMax), -15.0);
    // Zeros are left out of the mean: (-6 - 7.5) / 2 = -6.75, where dividing by three would give
    // -4.5.
    EXPECT_DOUBLE_EQ(target->GetVariable(QVXStaticEffort::Ptp60TLC), -6.75);
    // (5 + 6 + 7) / 3 = 6; the two efforts with a TLC of 0.0 do not count.
    EXPECT_DOUBLE_EQ(target->GetVariable(QVXStaticEffort::TLCSt), 6.0);
    EXPECT_TRUE(efforts.IsModified());

    QVXCapturedReports reports;
    artificialIndex = 0;
    efforts.CalculateArtificialEffort(nullptr, artificialIndex, nullptr);
    EXPECT_EQ(artificialIndex, -1);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Stage not initialized."}));
}
