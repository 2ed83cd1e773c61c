/*
 * Exercises how a visit files efforts and what follows from filing, selecting and predicting. Many
 * cases start from a visit whose log already holds a running stage, hand an effort to AddEffort,
 * and then read places that must agree: the effort collection of the test, the visit log and the
 * test flag. AddEffort takes the stage and the accumulated dose from the log, so a stage has to be
 * logged before its efforts. Other cases fill the collections directly and check the lung volumes,
 * predicted rows and stage grouping computed from them.
 */
#include "QVXVisit.h"

#include "QVXTestEfforts.h"
#include "QVXTestVisits.h"

#include "QVXCapturedReports.h"
#include "QVXWorkstation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testvisits;

namespace
{
constexpr uint8_t MEASURED = QVXPFEffort::KindMeasured;
constexpr uint8_t PREDICTED = QVXPFEffort::KindPredicted;
constexpr uint8_t PRE = QVXPFEffort::KindPre;
constexpr uint8_t POST = QVXPFEffort::KindPost;
constexpr uint8_t SD = QVXPFEffort::KindSD;
constexpr uint8_t STAGE = QVXPFEffort::KindStage;

// A visit whose baseline started at 10:00.
struct BaselineVisit
{
    BaselineVisit()
    {
        SetThreeStageProtocol(visit);
        // The label has to name a stage of the protocol set above, or efforts would be refused.
        // Efforts dated from 10:00 on find this stage running, earlier ones find none.
        LogStage(visit, BASELINE_LABEL, At(10, 0));
    }
    QVXVisit visit;
    QVXWorkstation workstation;
};

// Returns the texts in log order, so one comparison shows both which entries were made and where
// they were filed.
std::vector<std::string> LogTexts(const QVXVisit& visit)
{
    std::vector<std::string> texts;
    for (const QVXVisitLogEntry& entry : visit.GetVisitLog().GetItems())
        texts.push_back(entry.GetText());
    return texts;
}

// The kinds are widened to int, so a failed comparison prints plain numbers. The order is that of
// the collection, which lets a test check kind and position together.
template <typename Collection> std::vector<int> KindsOf(const Collection& efforts)
{
    std::vector<int> kinds;
    for (const auto& effort : efforts.GetItems())
        kinds.push_back(effort.GetEffortTypeID());
    return kinds;
}

// Builds an effort that is already classified, for tests that append straight to a collection and
// so bypass the kind and stage AddEffort would assign. The dose is not set here.
template <typename Effort>
Effort StageEffort(uint8_t kind, const QVXPFProtocolStage& stage, const QVXOleDateTime& time)
{
    Effort effort = EffortAt<Effort>(time);
    effort.SetEffortTypeID(kind);
    effort.SetProtocolStage(stage);
    return effort;
}

// An effort class of its own that claims a test type of the visit.
class StrayEffort : public QVXPFEffort
{
public:
    explicit StrayEffort(PF_TEST_TYPE test) { SetTestType(test); }
};
} // namespace

// The first effort of a stage yields two items: the measured effort and an artificial one that
// represents the stage. The artificial one is dated a second later, 10:05:01 for an effort of
// 10:05:00, which keeps it behind the effort in time order. It is of kind PRE because the baseline
// is the first stage of the protocol, and it shares the stage and dose of the measured effort.
TEST(QVXVisitEfforts, FirstEffortOfAStageIsFollowedByANewBestOfEffort)
{
    BaselineVisit fixture;
    QVXVisit& visit = fixture.visit;
    QVXFVCEffort effort = EffortAt<QVXFVCEffort>(At(10, 5));

    ASSERT_TRUE(visit.AddEffort(effort, fixture.workstation));

    const QVXFVCEffortsCollection& efforts = visit.GetFVCEfforts();
    ASSERT_EQ(efforts.GetCount(), 2);
    const QVXFVCEffort& filed = *efforts.GetItemAs(0);
    EXPECT_EQ(filed.GetEffortTime(), At(10, 5));
    EXPECT_EQ(filed.GetEffortTypeID(), MEASURED);
    EXPECT_TRUE(filed.IsSelected(0));
    EXPECT_EQ(filed.GetProtocolStage().GetLabel(), BASELINE_LABEL);
    const QVXFVCEffort& bestOf = *efforts.GetItemAs(1);
    EXPECT_EQ(bestOf.GetEffortTime(), At(10, 5, 1));
    EXPECT_EQ(bestOf.GetEffortTypeID(), PRE);
    EXPECT_EQ(bestOf.GetEffortArtificial(), 1);
    EXPECT_EQ(bestOf.GetProtocolStage().GetIndex(), 1);
    EXPECT_EQ(bestOf.GetEffortCDUs(), 1.0);
    EXPECT_TRUE(efforts.IsModified());

    // The artificial effort leaves no trace in the log: the stage entry and one test entry are all
    // there is.
    EXPECT_EQ(LogTexts(visit), (std::vector<std::string>{BASELINE_LABEL, "IDS_FVC"}));
    EXPECT_EQ(visit.GetVisitLog().GetItemAs(1)->GetType(), QVXVisitLogEntry::TestEffortMade);
    EXPECT_EQ(visit.GetTestFlag(QVXVisit::FVLTest), 1);
    // The handed-over effort carries what it was filed with.
    EXPECT_EQ(effort.GetProtocolStage().GetLabel(), BASELINE_LABEL);
    EXPECT_EQ(effort.GetEffortCDUs(), 1.0);
}

// A stage has one best-of effort however many efforts are filed in it. A newer effort is inserted
// before it and pushes its time along, while an older one is only sorted in.
TEST(QVXVisitEfforts, LaterEffortOfTheStageGoesBeforeItsBestOfEffort)
{
    BaselineVisit fixture;
    QVXVisit& visit = fixture.visit;
    QVXFVCEffort first = EffortAt<QVXFVCEffort>(At(10, 5));
    QVXFVCEffort second = EffortAt<QVXFVCEffort>(At(10, 7));
    ASSERT_TRUE(visit.AddEffort(first, fixture.workstation));
    ASSERT_TRUE(visit.AddEffort(second, fixture.workstation));

    const QVXFVCEffortsCollection& efforts = visit.GetFVCEfforts();
    ASSERT_EQ(efforts.GetCount(), 3);
    EXPECT_EQ(efforts.GetItemAs(1)->GetEffortTime(), At(10, 7));
    // The best-of effort has moved from 10:05:01 to 10:07:01, one second after the newest effort.
    // A second best-of effort would make the count 4.
    EXPECT_EQ(efforts.GetItemAs(2)->GetEffortTime(), At(10, 7, 1));
    EXPECT_EQ(efforts.GetItemAs(2)->GetEffortArtificial(), 1);
    EXPECT_EQ(KindsOf(efforts), (std::vector<int>{MEASURED, MEASURED, PRE}));
    EXPECT_EQ(LogTexts(visit), (std::vector<std::string>{BASELINE_LABEL, "IDS_FVC", "IDS_FVC"}));

    // An effort of an earlier time is filed in time order, and the
    // stage's best-of effort after it stays where it is.
    QVXFVCEffort earlier = EffortAt<QVXFVCEffort>(At(10, 2));
    ASSERT_TRUE(visit.AddEffort(earlier, fixture.workstation));
    EXPECT_EQ(efforts.GetItemAs(0)->GetEffortTime(), At(10, 2));
    EXPECT_EQ(efforts.GetCount(), 4);
    EXPECT_EQ(efforts.GetItemAs(3)->GetEffortTime(), At(10, 7, 1));
    EXPECT_EQ(LogTexts(visit), (std::vector<std::string>{BASELINE_LABEL, "IDS_FVC", "IDS_FVC", "IDS_FVC"}));
    // Log index 0 is the stage entry of 10:00, so the entry of 10:02 lands right behind it and
    // ahead of those for 10:05 and 10:07. The log is kept in time order, not in order of filing.
    EXPECT_EQ(visit.GetVisitLog().GetItemAs(1)->GetTime(), At(10, 2));
}

TEST(QVXVisitEfforts, EffortWithoutARunningStageIsRefused)
{
    BaselineVisit fixture;
    QVXVisit& visit = fixture.visit;
    // One minute before the baseline entry, so the log has no stage started by then.
    QVXFVCEffort early = EffortAt<QVXFVCEffort>(At(9, 59));
    EXPECT_FALSE(visit.AddEffort(early, fixture.workstation));

    // A stage entry naming no stage of the protocol.
    LogStage(visit, "Unknown", At(10, 10));
    // At 10:15 the latest stage entry is the unknown one of 10:10. The visit does not fall back to
    // the baseline logged before it, so the effort has no stage and is refused.
    QVXFVCEffort unknownStage = EffortAt<QVXFVCEffort>(At(10, 15));
    EXPECT_FALSE(visit.AddEffort(unknownStage, fixture.workstation));

    // A refusal leaves nothing behind: no log entry, no filed effort and no test flag.
    EXPECT_EQ(LogTexts(visit), (std::vector<std::string>{BASELINE_LABEL, "Unknown"}));
    EXPECT_EQ(visit.GetFVCEfforts().GetCount(), 0);
    EXPECT_EQ(visit.GetTestFlag(QVXVisit::FVLTest), 0);
}

// The test type alone does not decide where an effort goes; its class has to be the one the
// collection of that test holds. A mismatch and an unknown type number end the same way, with a
// report naming the number and a return of false.
TEST(QVXVisitEfforts, EffortOfAClassThatIsNotItsTestsIsRefused)
{
    QVXCapturedReports reports;
    BaselineVisit fixture;
    QVXVisit& visit = fixture.visit;
    // The small test effort claims the P100 test but is no P100 effort.
    testefforts::TestEffort minimal;
    // A time within the baseline stage rules out a missing stage as the reason for the refusal.
    minimal.SetEffortTime(At(10, 5));
    StrayEffort unknownTest(static_cast<PF_TEST_TYPE>(6));
    unknownTest.SetEffortTime(At(10, 5));

    EXPECT_FALSE(visit.AddEffort(minimal, fixture.workstation));
    EXPECT_FALSE(visit.AddEffort(unknownTest, fixture.workstation));

    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid test type 20.", "Invalid test type 6."}));
    EXPECT_EQ(visit.GetP100Efforts().GetCount(), 0);
    // The one entry is the baseline stage from the fixture.
    EXPECT_EQ(visit.GetVisitLog().GetCount(), 1);
}

// Follows one visit through the dose stage and the last stage. The position of the stage in the
// protocol decides the kind of its best-of effort: PRE for the first, STAGE for one in the middle,
// POST for the last.
TEST(QVXVisitEfforts, DosesOfThePassedStagesAddUpAndTheLastStageGivesPost)
{
    BaselineVisit fixture;
    QVXVisit& visit = fixture.visit;
    LogStage(visit, DOSE_LABEL, At(10, 10));
    QVXSVCEffort doseEffort = EffortAt<QVXSVCEffort>(At(10, 12));
    ASSERT_TRUE(visit.AddEffort(doseEffort, fixture.workstation));

    const QVXSVCEffortsCollection& efforts = visit.GetSVCEfforts();
    ASSERT_EQ(efforts.GetCount(), 2);
    // The dose is a running total over the stages passed: the baseline brings 1.0 and the dose
    // stage the remaining 4.0. The measured effort, its best-of effort and the log entry carry the
    // same total.
    EXPECT_EQ(efforts.GetItemAs(0)->GetEffortCDUs(), 5.0);
    EXPECT_EQ(efforts.GetItemAs(1)->GetEffortCDUs(), 5.0);
    // Index 2, since the two stage entries of 10:00 and 10:10 come first.
    EXPECT_EQ(visit.GetVisitLog().GetItemAs(2)->GetCDUs(), 5.0);
    // A middle stage's best-of effort.
    EXPECT_EQ(efforts.GetItemAs(1)->GetEffortTypeID(), STAGE);

    LogStage(visit, POST_LABEL, At(10, 20));
    QVXSVCEffort postEffort = EffortAt<QVXSVCEffort>(At(10, 22));
    ASSERT_TRUE(visit.AddEffort(postEffort, fixture.workstation));
    // The post stage gets a pair of its own, so the dose stage's two efforts stay in front of it.
    ASSERT_EQ(efforts.GetCount(), 4);
    EXPECT_EQ(efforts.GetItemAs(3)->GetEffortTypeID(), POST);
    EXPECT_EQ(efforts.GetItemAs(3)->GetProtocolStage().GetLabel(), POST_LABEL);

    // A stage entered again keeps the best-of effort of its index at the
    // end of the efforts.
    LogStage(visit, POST_LABEL, At(10, 30));
    QVXSVCEffort again = EffortAt<QVXSVCEffort>(At(10, 32));
    ASSERT_TRUE(visit.AddEffort(again, fixture.workstation));
    // The second entry into the stage creates no second POST effort. The existing one is found by
    // its stage index and moves behind the new effort, from 10:22:01 to 10:32:01, so there are
    // five efforts and not six.
    EXPECT_EQ(KindsOf(efforts), (std::vector<int>{MEASURED, STAGE, MEASURED, MEASURED, POST}));
    EXPECT_EQ(efforts.GetItemAs(4)->GetEffortTime(), At(10, 32, 1));
}

TEST(QVXVisitEfforts, KindHandedOverGoesToTheNewBestOfEffort)
{
    BaselineVisit fixture;
    QVXFVCEffort effort = EffortAt<QVXFVCEffort>(At(10, 5));
    // The kind set by the caller is not kept on the effort itself. It is filed as MEASURED, and
    // the challenge kind replaces the PRE that a baseline best-of effort would otherwise get.
    effort.SetEffortTypeID(QVXPFEffort::KindChallenge);
    ASSERT_TRUE(fixture.visit.AddEffort(effort, fixture.workstation));
    EXPECT_EQ(KindsOf(fixture.visit.GetFVCEfforts()),
              (std::vector<int>{MEASURED, QVXPFEffort::KindChallenge}));
}

// A blank diffusion effort is stored and sets the test flag, but it does not count as a result: it
// adds no log entry and starts no best-of effort. The next effort with a value does both.
TEST(QVXVisitEfforts, BlankDiffusionEffortIsFiledWithoutLogEntryOrBestOf)
{
    BaselineVisit fixture;
    QVXVisit& visit = fixture.visit;
    QVXDLCOEffort blank = EffortAt<QVXDLCOEffort>(At(10, 5));
    ASSERT_TRUE(blank.IsBlank());
    ASSERT_TRUE(visit.AddEffort(blank, fixture.workstation));
    EXPECT_EQ(visit.GetDLCOEfforts().GetCount(), 1);
    // Still only the stage entry of the baseline.
    EXPECT_EQ(visit.GetVisitLog().GetCount(), 1);
    EXPECT_EQ(visit.GetTestFlag(QVXVisit::DLCOTest), 1);

    QVXDLCOEffort measured = EffortAt<QVXDLCOEffort>(At(10, 8));
    // One value is enough for the effort to be no longer blank.
    measured.SetVariable(102, 25.0);
    ASSERT_TRUE(visit.AddEffort(measured, fixture.workstation));
    // The best-of effort appears only now. The blank effort stays in the list as an ordinary
    // MEASURED item, which is why there are two of them for a single test entry in the log.
    EXPECT_EQ(KindsOf(visit.GetDLCOEfforts()), (std::vector<int>{MEASURED, MEASURED, PRE}));
    EXPECT_EQ(LogTexts(visit), (std::vector<std::string>{BASELINE_LABEL, "IDS_DLCO"}));
}

// For these tests no artificial effort is added, so a manual effort can itself be the result of
// its stage. It takes the kind of the stage, PRE in the baseline, and becomes selected, while the
// measured one keeps its kind.
TEST(QVXVisitEfforts, UnstagedTestsGetNoBestOfAndManualEffortsAResultKind)
{
    BaselineVisit fixture;
    QVXVisit& visit = fixture.visit;
    // Both efforts are built alike apart from the manual mark set below, so the differences in
    // kind and selection come from that mark.
    QVXMVVEffort measured = EffortAt<QVXMVVEffort>(At(10, 5), false);
    QVXMVVEffort manual = EffortAt<QVXMVVEffort>(At(10, 6), false);
    manual.SetEffortManual(true);
    ASSERT_TRUE(visit.AddEffort(measured, fixture.workstation));
    ASSERT_TRUE(visit.AddEffort(manual, fixture.workstation));

    const QVXMVVEffortsCollection& efforts = visit.GetMVVEfforts();
    EXPECT_EQ(KindsOf(efforts), (std::vector<int>{MEASURED, PRE}));
    EXPECT_FALSE(efforts.GetItemAs(0)->IsSelected(0));
    EXPECT_TRUE(efforts.GetItemAs(1)->IsSelected(0));
    EXPECT_EQ(LogTexts(visit), (std::vector<std::string>{BASELINE_LABEL, "IDS_MVV", "IDS_MVV"}));

    // In a middle stage a manual effort keeps kind 0.
    LogStage(visit, DOSE_LABEL, At(10, 10));
    QVXBloodEffort manualBlood = EffortAt<QVXBloodEffort>(At(10, 12));
    manualBlood.SetEffortManual(true);
    ASSERT_TRUE(visit.AddEffort(manualBlood, fixture.workstation));
    // Neither a STAGE kind nor an additional best-of effort appears, unlike in the baseline, where
    // the manual effort became PRE.
    EXPECT_EQ(KindsOf(visit.GetBloodEfforts()), (std::vector<int>{MEASURED}));
    EXPECT_EQ(visit.GetTestFlag(QVXVisit::BloodTest), 1);
}

// These tests have several selection flags per effort instead of the single flag 0. Filing sets a
// flag when the value belonging to it is present, and a value of 0.0 counts as absent.
TEST(QVXVisitEfforts, StaticAndPlethEffortsAreSelectedByTheFlagsOfTheirValues)
{
    BaselineVisit fixture;
    QVXVisit& visit = fixture.visit;
    QVXStaticEffort staticEffort = EffortAt<QVXStaticEffort>(At(10, 5));
    staticEffort.SetVariable(132, 0.1);
    // The zero among the three values; flag 2 is the one that stays unset below.
    staticEffort.SetVariable(133, 0.0);
    staticEffort.SetVariable(119, 25.0);
    ASSERT_TRUE(visit.AddEffort(staticEffort, fixture.workstation));
    const QVXStaticEffort& filedStatic = *visit.GetStaticEfforts().GetItemAs(0);
    EXPECT_TRUE(filedStatic.IsSelected(1));
    EXPECT_FALSE(filedStatic.IsSelected(2));
    EXPECT_TRUE(filedStatic.IsSelected(3));

    QVXPlethEffort plethEffort = EffortAt<QVXPlethEffort>(At(10, 6));
    plethEffort.SetVariable(80, 2.5);
    ASSERT_TRUE(visit.AddEffort(plethEffort, fixture.workstation));
    const QVXPlethEffort& filedPleth = *visit.GetPlethEfforts().GetItemAs(0);
    EXPECT_TRUE(filedPleth.IsSelected(1));
    // No value was given for this flag, so it stays off while flag 1 follows from the 2.5 above.
    EXPECT_FALSE(filedPleth.IsSelected(2));
}

// Exercise efforts are kept by the gas-exchange test inside the visit and not by the visit itself.
// Filing one also hands the workstation, with its dead space and resistance, to that test and may
// move its start time. The log entry and test flag are still those of the visit.
TEST(QVXVisitEfforts, ExerciseEffortsGoToTheGasExchangeTest)
{
    BaselineVisit fixture;
    QVXVisit& visit = fixture.visit;
    fixture.workstation.SetName("Cart 2");
    fixture.workstation.SetExternalDeadSpace(90.0);
    fixture.workstation.SetExternalResistance(0.35);
    // Later than the effort of 10:30 on purpose: filing has to pull the start time back so that
    // the test covers its efforts.
    visit.GetGXTest().SetStartTime(At(11, 0));
    QVXExFVLEffort loop = EffortAt<QVXExFVLEffort>(At(10, 30));
    ASSERT_TRUE(visit.AddEffort(loop, fixture.workstation));

    const QVXGXTest& GXTest = visit.GetGXTest();
    // There is no best-of effort here, although the baseline stage is running.
    EXPECT_EQ(KindsOf(GXTest.GetExFVLEfforts()), (std::vector<int>{MEASURED}));
    EXPECT_TRUE(GXTest.GetExFVLEfforts().GetItemAs(0)->IsSelected(0));
    EXPECT_EQ(GXTest.GetWorkstation().GetName(), "Cart 2");
    EXPECT_EQ(GXTest.GetExternalDeadspace(), 90.0);
    EXPECT_EQ(GXTest.GetExternalResistance(), 0.35);
    EXPECT_EQ(GXTest.GetStartTime(), At(10, 30));
    EXPECT_EQ(visit.GetTestFlag(QVXVisit::ExFVLTest), 1);
    EXPECT_EQ(LogTexts(visit), (std::vector<std::string>{BASELINE_LABEL, "IDS_EXFVL"}));

    // A later effort leaves the start time.
    QVXNICOEffort NICO = EffortAt<QVXNICOEffort>(At(10, 40));
    ASSERT_TRUE(visit.AddEffort(NICO, fixture.workstation));
    EXPECT_EQ(GXTest.GetNICOEfforts().GetCount(), 1);
    // 10:40 is after the start already set, so nothing moves; the start time is only ever brought
    // forward to an earlier effort.
    EXPECT_EQ(GXTest.GetStartTime(), At(10, 30));
    EXPECT_EQ(visit.GetTestFlag(QVXVisit::NICOTest), 1);

    // The flag index of the gas-exchange test's efforts is always 0.
    int changed = -1;
    // The last argument asks for flag 3, yet flag 0 is the one cleared, as the next line shows.
    visit.SelectEffort(PF_TEST_TYPE_ExFVL, 0, changed, false, 3);
    EXPECT_FALSE(GXTest.GetExFVLEfforts().GetItemAs(0)->IsSelected(0));
}

// An exercise test that ran and is kept is what it ran with: filing an
// exercise effort afterwards leaves the workstation, dead space and
// resistance it ran on. A test still to be run, or one the technician gave
// up for a new run that has recorded nothing yet, takes the workstation's.
TEST(QVXVisitEfforts, AStoredExerciseTestKeepsTheWorkstationItRanOn)
{
    // The states build on one another: a stored test can be given up, and a test given up can
    // start recording again. The setup below repeats the steps in that order.
    enum TestState
    {
        ToBeRun,
        Stored,
        GivenUpForANewRun,
        NewRunRecording
    };
    struct Case
    {
        const char* what;
        TestState state;
        PF_TEST_TYPE test;
        bool takesWorkstation;
    };
    const Case cases[] = {
        {"ExFVL, test to be run", ToBeRun, PF_TEST_TYPE_ExFVL, true},
        {"ExFVL, stored test", Stored, PF_TEST_TYPE_ExFVL, false},
        {"NICO, stored test", Stored, PF_TEST_TYPE_NICO, false},
        {"NICO, stored test given up", GivenUpForANewRun, PF_TEST_TYPE_NICO, true},
        {"ExFVL, new run recording", NewRunRecording, PF_TEST_TYPE_ExFVL, false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.what);
        BaselineVisit fixture;
        QVXVisit& visit = fixture.visit;
        QVXGXTest& GXTest = visit.GetGXTest();
        QVXWorkstation ranOn;
        ranOn.SetName("Cart 1");
        GXTest.SetWorkstation(ranOn);
        GXTest.SetExternalDeadspace(20.0);
        GXTest.SetExternalResistance(0.1);
        GXTest.SetStartTime(At(11, 0));
        // The flag is what marks the exercise test as having run. Without it the test counts as
        // still to be run and takes the workstation handed over.
        if (each.state != ToBeRun)
            visit.SetTestFlag(QVXVisit::BikeTest, 1);
        if (each.state == GivenUpForANewRun || each.state == NewRunRecording)
        {
            // The recorded data is cleared before the test is released, so a released test without
            // data reads as one waiting for its new run.
            GXTest.ResetRealTimeData();
            GXTest.ReleaseForNewRun();
        }
        if (each.state == NewRunRecording)
        {
            // A single recorded point is enough to turn the released test into one that is
            // running, and it then holds on to its workstation again. The channel is added first,
            // and the point has one value for that one channel.
            GXTest.GetRawData().AddChannel(CHAN_Time, 10, true, QVXSourceData::SAMPLE_WIDTH_16);
            GXTest.GetRawData().AddTracePoint({1.5});
        }
        // Each value differs from the one set above, so a partial takeover would show: Cart 1,
        // 20.0 and 0.1 against Cart 2, 100.0 and 0.35.
        fixture.workstation.SetName("Cart 2");
        fixture.workstation.SetExternalDeadSpace(100.0);
        fixture.workstation.SetExternalResistance(0.35);

        if (each.test == PF_TEST_TYPE_ExFVL)
        {
            QVXExFVLEffort loop = EffortAt<QVXExFVLEffort>(At(10, 30));
            ASSERT_TRUE(visit.AddEffort(loop, fixture.workstation));
        }
        else
        {
            QVXNICOEffort NICO = EffortAt<QVXNICOEffort>(At(10, 30));
            ASSERT_TRUE(visit.AddEffort(NICO, fixture.workstation));
        }

        EXPECT_EQ(GXTest.GetExFVLEfforts().GetCount() + GXTest.GetNICOEfforts().GetCount(), 1);
        EXPECT_EQ(GXTest.GetWorkstation().GetName(), each.takesWorkstation ? "Cart 2" : "Cart 1");
        EXPECT_EQ(GXTest.GetExternalDeadspace(), each.takesWorkstation ? 100.0 : 20.0);
        EXPECT_EQ(GXTest.GetExternalResistance(), each.takesWorkstation ? 0.35 : 0.1);
        // The test spans its efforts, stored or not.
        EXPECT_EQ(GXTest.GetStartTime(), At(10, 30));
    }
}

// Selecting an SVC effort has to rebuild the lung volumes, because they use the inspiratory
// capacity of the SVC results. The efforts are appended directly, so no volumes exist until the
// first SelectEffort call.
TEST(QVXVisitEfforts, SelectionRecalculatesTheDependentTests)
{
    QVXVisit visit;
    SetThreeStageProtocol(visit);
    const QVXPFProtocolStage baseline = visit.GetProtocol().GetStages().GetItems()[0];
    QVXSVCEffort SVCEffort = StageEffort<QVXSVCEffort>(MEASURED, baseline, At(10, 5));
    SVCEffort.SetSelected(false, 0);
    SVCEffort.SetVariable(53, 3.0);
    visit.GetSVCEfforts().Append(SVCEffort);
    QVXSVCEffort bestOf = StageEffort<QVXSVCEffort>(PRE, baseline, At(10, 5, 1));
    bestOf.SetEffortArtificial(1);
    visit.GetSVCEfforts().Append(bestOf);
    // Entered by hand, so the volumes stay as they are.
    QVXPlethEffort plethEffort = StageEffort<QVXPlethEffort>(PRE, baseline, At(10, 8));
    plethEffort.SetEffortManual(true);
    plethEffort.SetVariable(77, 6.0);
    plethEffort.SetVariable(76, 2.0);
    visit.GetPlethEfforts().Append(plethEffort);

    int changed = -1;
    visit.SelectEffort(PF_TEST_TYPE_SVC, 0, changed, true, 0);
    EXPECT_TRUE(visit.GetSVCEfforts().GetItemAs(0)->IsSelected(0));
    // One record for two SVC efforts: the best-of effort counts, the measured one does not.
    EXPECT_EQ(visit.GetLungVolumeEfforts().size(), 1u);

    // A kind for the measured effort: the stage's other designation goes.
    int first = -1;
    int second = -1;
    // Giving the measured effort the kind PRE demotes the best-of effort, which held it, to STAGE.
    // The first output index names that other changed effort, here 1. With no MEASURED effort
    // left, both now produce a lung volume record.
    visit.SelectStageEffort(PF_TEST_TYPE_SVC, 0, PRE, first, second);
    EXPECT_EQ(KindsOf(visit.GetSVCEfforts()), (std::vector<int>{PRE, STAGE}));
    EXPECT_EQ(first, 1);
    ASSERT_EQ(visit.GetLungVolumeEfforts().size(), 2u);
    EXPECT_EQ(visit.GetLungVolumeEfforts()[0].TLC, 6.0);

    QVXCapturedReports reports;
    visit.SelectEffort(static_cast<PF_TEST_TYPE>(6), 0, changed, true, 0);
    visit.SelectStageEffort(PF_TEST_TYPE_Kinora, 0, PRE, first, second);
    // A marker value: for the exercise test below the call returns without touching its outputs
    // and without a report, unlike the two unknown types above.
    first = 7;
    visit.SelectStageEffort(PF_TEST_TYPE_NICO, 0, PRE, first, second);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid test type 6.", "Invalid test type 26."}));
}

// Every SVC result, predicted or of a stage, gives one record. Its total lung capacity and
// residual volume come from a volume test that matches it, and the rest is arithmetic: FRC = TLC -
// IC and ERV = FRC - RV. The four records cover a predicted row, two different volume tests and a
// stage with no volume test.
TEST(QVXVisitEfforts, LungVolumesComeFromTheFirstVolumeTestWithATotalLungCapacity)
{
    QVXVisit visit;
    SetThreeStageProtocol(visit);
    const QVXPFProtocolStage baseline = visit.GetProtocol().GetStages().GetItems()[0];
    const QVXPFProtocolStage dose = visit.GetProtocol().GetStages().GetItems()[1];
    const QVXPFProtocolStage post = visit.GetProtocol().GetStages().GetItems()[2];
    QVXSVCEffortsCollection& SVC = visit.GetSVCEfforts();
    // The predicted row goes in first, so it is item 0 here and record 0 in the result.
    SVC.InsertEmptyPredEffort();
    SVC.GetItemAs(0)->SetVariable(53, 3.5);
    const std::vector<std::pair<QVXPFProtocolStage, double>> stageICs = {
        {baseline, 3.0}, {dose, 2.0}, {post, 2.5}};
    for (const auto& [stage, IC] : stageICs)
    {
        // The stage index sets the time, giving 10:10, 10:20 and 10:30.
        QVXSVCEffort effort = StageEffort<QVXSVCEffort>(STAGE, stage, At(10, 10 * stage.GetIndex()));
        effort.SetVariable(53, IC);
        SVC.Append(effort);
    }
    // A measured effort has no record.
    SVC.Append(StageEffort<QVXSVCEffort>(MEASURED, post, At(10, 31)));

    // Baseline: the plethysmography result of the stage.
    QVXPlethEffort pleth = StageEffort<QVXPlethEffort>(PRE, baseline, At(10, 12));
    pleth.SetVariable(77, 6.0);
    pleth.SetVariable(76, 2.0);
    visit.GetPlethEfforts().Append(pleth);
    // Dose: single-breath nitrogen, RV = TLC - SVC.
    QVXSBN2Effort SBN2 = StageEffort<QVXSBN2Effort>(STAGE, dose, At(10, 22));
    // With a TLC of 5.0 and an SVC of 3.5 the residual volume is 1.5.
    SBN2.SetVariable(98, 5.0);
    SBN2.SetVariable(99, 3.5);
    visit.GetSBN2Efforts().Append(SBN2);
    // The predicted rows match by their time.
    visit.GetFRCEfforts().InsertEmptyPredEffort();
    visit.GetFRCEfforts().GetItemAs(0)->SetVariable(62, 6.5);
    visit.GetFRCEfforts().GetItemAs(0)->SetVariable(61, 1.8);
    visit.GetFVCEfforts().InsertEmptyPredEffort();

    visit.ComputeLungVolumes();

    const std::vector<QVXPFEffort::LUNG_VOLUME_EFFORT>& volumes = visit.GetLungVolumeEfforts();
    // Five SVC efforts were added, but the measured one is left out.
    ASSERT_EQ(volumes.size(), 4u);
    EXPECT_EQ(volumes[0].kind, PREDICTED);
    EXPECT_EQ(volumes[0].TLC, 6.5);
    // TLC 6.5 - IC 3.5 = FRC 3.0, and 3.0 - RV 1.8 = ERV 1.2. The value 1.8 has no exact binary
    // form, hence the tolerant comparison.
    EXPECT_DOUBLE_EQ(volumes[0].ERV, 1.2);
    EXPECT_DOUBLE_EQ(volumes[0].FRC, 3.0);
    // The predicted TLC is also written into the predicted row of the FVC efforts, which was empty
    // before.
    EXPECT_EQ(visit.GetFVCEfforts().GetItemAs(0)->GetVariable(62), 6.5);

    EXPECT_EQ(volumes[1].TLC, 6.0);
    EXPECT_EQ(volumes[1].RV, 2.0);
    EXPECT_EQ(volumes[1].IC, 3.0);
    // From 6.0, 2.0 and 3.0: FRC is 6.0 - 3.0 = 3.0 and ERV is 3.0 - 2.0 = 1.0.
    EXPECT_EQ(volumes[1].ERV, 1.0);
    EXPECT_EQ(volumes[1].FRC, 3.0);
    EXPECT_EQ(volumes[1].stageIndex, 1);

    EXPECT_EQ(volumes[2].TLC, 5.0);
    EXPECT_EQ(volumes[2].RV, 1.5);
    // From 5.0, 1.5 and the IC of 2.0: FRC is 3.0 and ERV is 1.5.
    EXPECT_EQ(volumes[2].ERV, 1.5);
    EXPECT_EQ(volumes[2].FRC, 3.0);

    // No volume test matches the post stage.
    EXPECT_EQ(volumes[3].kind, STAGE);
    EXPECT_EQ(volumes[3].IC, 2.5);
    EXPECT_EQ(volumes[3].stageIndex, 3);
    EXPECT_EQ(volumes[3].TLC, 0.0);
    EXPECT_EQ(volumes[3].RV, 0.0);
    EXPECT_EQ(volumes[3].ERV, 0.0);
    EXPECT_EQ(volumes[3].FRC, 0.0);
}

// The first value goes to the predicted row and the second to the SD row. Both rows are made by
// the first call and reused by the second, so two variables still leave two rows.
TEST(QVXVisitEfforts, SetPredictedValueCreatesThePredictedAndSDRows)
{
    QVXCapturedReports reports;
    QVXVisit visit;
    visit.SetPredictedValue(PF_TEST_TYPE_FVC, 2, 4.0, 0.5);
    visit.SetPredictedValue(PF_TEST_TYPE_FVC, 4, 3.2, 0.4);

    const QVXFVCEffortsCollection& efforts = visit.GetFVCEfforts();
    EXPECT_EQ(KindsOf(efforts), (std::vector<int>{PREDICTED, SD}));
    EXPECT_EQ(efforts.GetItemAs(0)->GetVariable(2), 4.0);
    EXPECT_EQ(efforts.GetItemAs(0)->GetVariable(4), 3.2);
    EXPECT_EQ(efforts.GetItemAs(1)->GetVariable(2), 0.5);
    EXPECT_EQ(efforts.GetItemAs(1)->GetVariable(4), 0.4);
    EXPECT_TRUE(efforts.IsModified());

    // The exercise test is a known type without predicted rows, so the call does nothing and
    // reports nothing. Type 24 is unknown and is reported.
    visit.SetPredictedValue(PF_TEST_TYPE_ExFVL, 2, 4.0, 0.5);
    visit.SetPredictedValue(static_cast<PF_TEST_TYPE>(24), 2, 4.0, 0.5);
    EXPECT_EQ(visit.GetGXTest().GetExFVLEfforts().GetCount(), 0);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid test type 24."}));
}

// The return value is the number of log entries up to the given time, which is also the place
// where a new entry of that time belongs. The stage count, dose and stage are outputs of the same
// scan.
TEST(QVXVisitEfforts, ScanningTheLogFindsTheRunningStageAndItsPlace)
{
    BaselineVisit fixture;
    QVXVisit& visit = fixture.visit;
    visit.GetVisitLog().Append(LogEntry(QVXVisitLogEntry::TestEffortMade, "IDS_FVC", At(10, 5)));
    LogStage(visit, DOSE_LABEL, At(10, 10));

    int stageCount = -1;
    double CDUs = -1.0;
    QVXPFProtocolStage* stage = nullptr;
    // Entries of the same time count as passed.
    EXPECT_EQ(visit.ScanVisitLog(At(10, 10), stageCount, CDUs, stage), 3);
    EXPECT_EQ(stageCount, 2);
    EXPECT_EQ(CDUs, 5.0);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->GetLabel(), DOSE_LABEL);

    // The baseline and the FVC entry are passed, the dose stage at 10:10 is not.
    EXPECT_EQ(visit.ScanVisitLog(At(10, 7), stageCount, CDUs, stage), 2);
    EXPECT_EQ(stage->GetLabel(), BASELINE_LABEL);
    // With nothing passed the outputs are reset, so nothing is left over from the previous call.
    EXPECT_EQ(visit.ScanVisitLog(At(9, 0), stageCount, CDUs, stage), 0);
    EXPECT_EQ(stage, nullptr);
    EXPECT_EQ(stageCount, 0);
    EXPECT_EQ(CDUs, 0.0);

    EXPECT_EQ(visit.FindProtocolStage("post"), nullptr);
    // The result points at the protocol's own stage and is not a copy.
    EXPECT_EQ(visit.FindProtocolStage(POST_LABEL.c_str()), &visit.GetProtocol().GetStages().GetItems()[2]);
}

TEST(QVXVisitEfforts, CollectionsGroupTheirEffortsAlongTheVisitLog)
{
    using namespace testefforts;
    BaselineVisit fixture;
    QVXVisit& visit = fixture.visit;
    // Efforts after the last test entry before a stage entry belong to it.
    for (int minute : {2, 4})
        visit.GetVisitLog().Append(LogEntry(QVXVisitLogEntry::TestEffortMade, "IDS_P100", At(10, minute)));
    LogStage(visit, DOSE_LABEL, At(10, 10));
    visit.GetVisitLog().Append(LogEntry(QVXVisitLogEntry::TestEffortMade, "IDS_P100", At(10, 12)));
    // A stage that is not in the protocol, so the stages read back below can only come from the
    // log.
    const QVXPFProtocolStage stray = Stage("Stray", 9, 0, 0.0);
    TypedCollection efforts = CollectionOf<TypedCollection>({
        Effort(MEASURED, stray, 2, true, 3.0),
        Effort(MEASURED, stray, 4, true, 3.4),
        Effort(MEASURED, stray, 12, true, 2.0),
    });

    EXPECT_TRUE(efforts.AssignEffortsToStages(&visit));
    // Without a visit the call fails and, as the next checks show, leaves the assignment just made
    // intact.
    EXPECT_FALSE(efforts.AssignEffortsToStages(nullptr));
    EXPECT_EQ(efforts.GetItemAs(0)->GetProtocolStage().GetLabel(), BASELINE_LABEL);
    EXPECT_EQ(efforts.GetItemAs(1)->GetEffortCDUs(), 1.0);
    EXPECT_EQ(efforts.GetItemAs(2)->GetProtocolStage().GetLabel(), DOSE_LABEL);
    EXPECT_EQ(efforts.GetItemAs(2)->GetEffortCDUs(), 5.0);

    efforts.InsertArtificialEfforts(&visit);
    // Three measured efforts in two stages give two artificial ones, each behind the efforts of
    // its stage, at index 2 and 4.
    ASSERT_EQ(efforts.GetCount(), 5);
    EXPECT_EQ(efforts.GetItemAs(2)->GetEffortArtificial(), 1);
    // The mean of the baseline efforts, (3.0 + 3.4) / 2 = 3.2. The dose stage has a single effort,
    // so its mean is that effort's 2.0.
    EXPECT_DOUBLE_EQ(efforts.GetItemAs(2)->GetVariable(VOLUME), 3.2);
    EXPECT_EQ(efforts.GetItemAs(4)->GetVariable(VOLUME), 2.0);

    // The dose of an effort follows the stages the log started up to its own.
    TestEffort single = Effort(MEASURED, visit.GetProtocol().GetStages().GetItems()[1], 12, true);
    single.ComputeCDUs(&visit);
    EXPECT_EQ(single.GetEffortCDUs(), 5.0);
    // Without a visit the dose computed before is kept, not cleared.
    single.ComputeCDUs(nullptr);
    EXPECT_EQ(single.GetEffortCDUs(), 5.0);
}
