/*
 * Exercises a single visit: its defaults after clearing, its validation rules, the body values and
 * age it derives, its copies, and its modified and new flags. Most tests start from a plain or
 * valid visit, change one thing and read the effect back. The visit refers to its patient by
 * address, so a patient object here has to live as long as the visit uses it. Validation answers
 * through QVXValidationError, whose code and item index stay at -1 when no rule is broken.
 */
#include "QVXVisit.h"

#include "QVXTestVisits.h"

#include "QVXCapturedReports.h"
#include "QVXPatient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace testvisits;

namespace
{
double Rounded2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

QVXPatient PatientBornOn(const QVXOleDateTime& birthday, bool syringe = false)
{
    QVXPatient patient;
    patient.SetBirthday(birthday);
    patient.SetSyringeFlag(syringe ? 1 : 0);
    return patient;
}
} // namespace

TEST(QVXVisit, ClearedVisitHasItsDefaultsAndKeepsTheUserData)
{
    // The values set before Clear differ from the defaults expected after it, so a member that
    // Clear skipped would fail its check instead of passing by chance.
    QVXVisit visit;
    QVXPatient patient;
    visit.SetPatient(&patient);
    visit.SetTemperature(30.0f);
    visit.SetBarPress(700.0f);
    visit.SetHumidity(50.0f);
    visit.SetQRSPTCode("H1111111");
    visit.SetTrend(0);
    visit.SetCoughID(3);
    visit.SetTobaccoID(2);
    visit.SetWeight(80.0f);
    visit.SetUserData("kept");
    visit.SetVisitAuxData(20, "aux");
    visit.SetTestFlag(QVXVisit::ExFVLTest, 1);
    visit.SetCopyToQueryDB(1);
    visit.SetVisitDateTime(At(10, 0));
    LogStage(visit, BASELINE_LABEL, At(10, 0));
    visit.GetFVCEfforts().Append(EffortAt<QVXFVCEffort>(At(10, 5)));
    visit.GetLungVolumeEfforts().push_back({});
    const uint8_t graphBytes[] = {1, 2, 3};
    visit.GetGraphs().SetData(graphBytes, sizeof graphBytes);
    visit.SetModified(true);

    visit.Clear();

    EXPECT_EQ(visit.GetTemperature(), 22.0f);
    EXPECT_EQ(visit.GetBarPress(), 740.0f);
    EXPECT_EQ(visit.GetHumidity(), 30.0f);
    EXPECT_EQ(visit.GetQRSPTCode(), "B1111111");
    EXPECT_EQ(visit.GetTrend(), 1);
    // Wheeze and dyspnea were not set above, so for these two the loop checks just the default;
    // cough and tobacco must come back from 3 and 2.
    for (uint8_t answer :
         {visit.GetCoughID(), visit.GetWheezeID(), visit.GetDyspneaID(), visit.GetTobaccoID()})
        EXPECT_EQ(answer, 1);
    EXPECT_EQ(visit.GetVisitLog().GetCount(), 0);
    EXPECT_EQ(visit.GetFVCEfforts().GetCount(), 0);
    EXPECT_TRUE(visit.GetLungVolumeEfforts().empty());
    EXPECT_EQ(visit.GetGraphs().GetLength(), 0u);
    EXPECT_EQ(visit.GetWeight(), 0.0f);
    EXPECT_EQ(visit.GetPatient(), nullptr);
    EXPECT_EQ(visit.GetVisitAuxData(20), "");
    EXPECT_EQ(visit.GetTestFlag(QVXVisit::ExFVLTest), 0);
    EXPECT_EQ(visit.GetCopyToQueryDB(), 0);
    EXPECT_EQ(visit.GetVisitDateTime().GetStatus(), QVXOleDateTime::Status::Null);
    EXPECT_FALSE(visit.IsModified());
    // The predicted gas exchange object points at the visit's own gas exchange test. Clear must
    // leave that link in place, or later reads through it would miss the visit's test.
    EXPECT_EQ(visit.GetGXPredicteds().GetGXTest(), &visit.GetGXTest());
    // The user data survives Clear, so a caller that reuses a visit for something else has to
    // reset this text itself.
    EXPECT_EQ(visit.GetUserData(), "kept");
}

TEST(QVXVisit, AuxiliaryTextsAndTestFlagsOutsideTheirRangeAreReported)
{
    // Created before the bad calls so that their reports are collected here.
    QVXCapturedReports reports;
    QVXVisit visit;
    // Numbers 3, 4 and 5 are the slots that the three named getters below read, so renumbering a
    // slot would change what those getters answer.
    visit.SetVisitAuxData(3, "21.5");
    visit.SetVisitAuxData(4, "120/80");
    visit.SetVisitAuxData(5, "125/85");
    EXPECT_EQ(visit.GetBodyFatPct(), "21.5");
    EXPECT_EQ(visit.GetSupineBP(), "120/80");
    EXPECT_EQ(visit.GetStandingBP(), "125/85");

    // Number 20 is accepted in the clearing test, while 21 and 0 are refused here. A bad number
    // leads to a report and an empty text rather than an exception. TestFlagCount is 23 and is
    // itself already out of range as a flag.
    visit.SetVisitAuxData(21, "lost");
    EXPECT_EQ(visit.GetVisitAuxData(0), "");
    EXPECT_EQ(visit.GetTestFlag(QVXVisit::TestFlagCount), 0);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid visit auxiliary data number: 21.",
                                                            "Invalid visit auxiliary data number: 0.",
                                                            "Invalid visit test flag: 23."}));
}

TEST(QVXVisit, ValidateChecksTheRulesInOrder)
{
    // One change to an otherwise valid visit, with the result and error code it must lead to. The
    // name is printed when the case fails.
    struct Case
    {
        const char* name;
        std::function<void(QVXVisit&, QVXPatient&)> change;
        bool valid;
        int32_t errorCode;
    };
    // The upper bounds are tried just past the limit: 900 pounds are about 408.23 kg, so 408.3
    // fails, and 90 inches are 228.6 cm, so 228.7 fails. Weight is therefore held in kilograms and
    // height in centimetres.
    const Case cases[] = {
        {"valid", [](QVXVisit&, QVXPatient&) {}, true, -1},
        {"weight 0", [](QVXVisit& v, QVXPatient&) { v.SetWeight(0.0f); }, false, 14},
        {"weight 0 of a syringe",
         [](QVXVisit& v, QVXPatient& p)
         {
             // For a person, weight 0 gives code 14 and height and arm span both 0 give code 11.
             // The syringe flag lifts these rules, so the same zeros pass.
             v.SetWeight(0.0f);
             v.SetHeight(0.0f);
             v.SetArmSpan(0.0f);
             p.SetSyringeFlag(1);
         },
         true, -1},
        {"weight above 900 pounds", [](QVXVisit& v, QVXPatient&) { v.SetWeight(408.3f); }, false, 14},
        {"height above 90 inches", [](QVXVisit& v, QVXPatient&) { v.SetHeight(228.7f); }, false, 13},
        {"height below 0", [](QVXVisit& v, QVXPatient&) { v.SetHeight(-1.0f); }, false, 13},
        {"arm span below 0", [](QVXVisit& v, QVXPatient&) { v.SetArmSpan(-1.0f); }, false, 12},
        {"height and arm span 0",
         [](QVXVisit& v, QVXPatient&)
         {
             // Code 11 needs both lengths to be missing. The next case zeroes the height alone and
             // passes, because the arm span can stand in for it.
             v.SetHeight(0.0f);
             v.SetArmSpan(0.0f);
         },
         false, 11},
        {"height 0 with an arm span", [](QVXVisit& v, QVXPatient&) { v.SetHeight(0.0f); }, true, -1},
        {"lean body mass below 0", [](QVXVisit& v, QVXPatient&) { v.SetLeanBodyMass(-0.5f); }, false, 31},
        {"unchecked QRSPT texts",
         [](QVXVisit& v, QVXPatient&)
         {
             // No check mode is set here, so these short texts are accepted as they are. The cases
             // below set mode 12 before they expect a text to be refused.
             v.SetQRSPTCode("X");
             v.SetQRSPTLotNumber("123");
         },
         true, -1},
        {"checked default QRSPT code", [](QVXVisit& v, QVXPatient&) { v.SetQRSPTCheckMode(12); }, true, -1},
        {"checked QRSPT code of a wrong letter",
         [](QVXVisit& v, QVXPatient&)
         {
             // The default code begins with B and the accepted one below with H; a code beginning
             // with C gives 24 once checking is on.
             v.SetQRSPTCheckMode(12);
             v.SetQRSPTCode("C1234567");
         },
         false, 24},
        {"checked QRSPT lot number of 5",
         [](QVXVisit& v, QVXPatient&)
         {
             // The code is made valid first so that the lot number decides the case: five digits
             // give 26, while the seven digits of the next case pass.
             v.SetQRSPTCheckMode(12);
             v.SetQRSPTCode("H1111111");
             v.SetQRSPTLotNumber("12345");
         },
         false, 26},
        {"checked QRSPT texts",
         [](QVXVisit& v, QVXPatient&)
         {
             v.SetQRSPTCheckMode(12);
             v.SetQRSPTCode("H1111111");
             v.SetQRSPTLotNumber("1234567");
         },
         true, -1},
        {"quit 131 years ago", [](QVXVisit& v, QVXPatient&) { v.SetQuitYears(131.0f); }, false, 19},
        {"smoked -1 years", [](QVXVisit& v, QVXPatient&) { v.SetYearsSmoke(-1.0f); }, false, 18},
        {"smoker without packs",
         [](QVXVisit& v, QVXPatient&)
         {
             // Tobacco answer 2 asks for both years and packs. With 10 years and no packs the code
             // is 22, which differs from the 20 given for too many packs.
             v.SetTobaccoID(2);
             v.SetYearsSmoke(10.0f);
         },
         false, 22},
        {"smoker of 51 packs",
         [](QVXVisit& v, QVXPatient&)
         {
             // Years are filled in so that the pack count is the rule that fails.
             v.SetTobaccoID(2);
             v.SetYearsSmoke(10.0f);
             v.SetPackaDay(51.0f);
         },
         false, 20},
        {"smoker without years",
         [](QVXVisit& v, QVXPatient&)
         {
             // Missing years give 21. The later case with answer 3 has neither years nor packs and
             // also gives 21, not 22, so the years are checked before the packs. Answer 5 asks for
             // neither.
             v.SetTobaccoID(2);
             v.SetPackaDay(1.0f);
         },
         false, 21},
        {"smoker",
         [](QVXVisit& v, QVXPatient&)
         {
             v.SetTobaccoID(2);
             v.SetYearsSmoke(10.0f);
             v.SetPackaDay(1.0f);
         },
         true, -1},
        {"answer 3 without years", [](QVXVisit& v, QVXPatient&) { v.SetTobaccoID(3); }, false, 21},
        {"answer 5 without years", [](QVXVisit& v, QVXPatient&) { v.SetTobaccoID(5); }, true, -1},
    };
    for (const Case& c : cases)
    {
        // Visit and patient are built anew for each case, so a change cannot leak into the next
        // one. The demographics have to be filled before the change runs, or they could overwrite
        // it.
        QVXVisit visit;
        QVXPatient patient;
        visit.SetPatient(&patient);
        SetValidDemographics(visit);
        c.change(visit, patient);
        QVXValidationError error;
        EXPECT_EQ(visit.Validate(error), c.valid) << c.name;
        EXPECT_EQ(error.errorCode, c.errorCode) << c.name;
    }
}

TEST(QVXVisit, StageEntriesMustFollowTheProtocolOrder)
{
    struct Case
    {
        std::vector<std::string> labels;
        bool valid;
        int32_t itemIndex;
    };
    // The item index counts log entries from 0, test entries included. For dose then baseline the
    // log holds dose, test, baseline, so the misplaced baseline is entry 2. Starting at the dose
    // and repeating a stage are both allowed, and a label that the protocol lacks fails with the
    // same code as a wrong order.
    const Case cases[] = {
        {{DOSE_LABEL, BASELINE_LABEL}, false, 2},
        {{DOSE_LABEL, DOSE_LABEL}, true, -1},
        {{BASELINE_LABEL, DOSE_LABEL, POST_LABEL}, true, -1},
        {{BASELINE_LABEL, "Unknown"}, false, 2},
    };
    for (const Case& c : cases)
    {
        QVXVisit visit;
        SetValidDemographics(visit);
        SetThreeStageProtocol(visit);
        int minute = 0;
        for (const std::string& label : c.labels)
        {
            // The first stage goes in at 10:00 and leaves minute at 1, so the test entry at
            // 10:00:30 follows it once; the second stage comes at 10:01. The log thus stays in
            // time order.
            LogStage(visit, label, At(10, minute++));
            // A test entry between the stages takes an index too.
            if (minute == 1)
                visit.GetVisitLog().Append(
                    LogEntry(QVXVisitLogEntry::TestEffortMade, "IDS_FVC", At(10, 0, 30)));
        }
        QVXValidationError error;
        EXPECT_EQ(visit.Validate(error), c.valid) << c.labels.size();
        EXPECT_EQ(error.errorCode, c.valid ? -1 : QVXVisit::StageOutOfOrder);
        EXPECT_EQ(error.itemIndex, c.itemIndex);
    }
}

TEST(QVXVisit, ValidateAsksTheLogFirst)
{
    // Several rules are broken at once: the weight is 0, a stage is unknown, and a test entry
    // precedes the first stage. The answer is code 4 at entry 0, the test entry, so the log's own
    // validation ends the check before the weight or the stage order can be reported.
    QVXVisit visit;
    visit.SetWeight(0.0f);
    visit.GetVisitLog().Append(LogEntry(QVXVisitLogEntry::TestEffortMade, "IDS_FVC", At(9, 0)));
    LogStage(visit, "Unknown", At(10, 0));
    QVXValidationError error;
    EXPECT_FALSE(visit.Validate(error));
    EXPECT_EQ(error.errorCode, 4);
    EXPECT_EQ(error.itemIndex, 0);
}

TEST(QVXVisit, BMIAndBSAFollowHeightAndWeight)
{
    QVXVisit visit;
    visit.SetHeight(170.0f);
    visit.SetWeight(70.0f);
    visit.CalculateBMIAndBSA();
    // BMI is kilograms over metres squared, so the height of 170 cm counts as 1.70: 70 / 2.89 =
    // 24.22.
    EXPECT_EQ(Rounded2(visit.GetBMI()), 24.22);
    EXPECT_EQ(Rounded2(visit.GetBSA()), 1.81);

    // At 15 cm the plain formula would give a BMI above 3000; the visit answers 0 instead. BSA has
    // no such cut at this height and stays above 0 until the weight is 0 too.
    visit.SetHeight(15.0f);
    visit.CalculateBMIAndBSA();
    EXPECT_EQ(visit.GetBMI(), 0.0f);
    EXPECT_GT(visit.GetBSA(), 0.0f);

    visit.SetWeight(0.0f);
    visit.CalculateBMIAndBSA();
    EXPECT_EQ(visit.GetBSA(), 0.0f);
}

TEST(QVXVisit, AgeCountsWholeYearsFromAValidBirthday)
{
    QVXVisit visit;
    visit.SetVisitDateTime(QVXOleDateTime(2024, 3, 1, 10, 0, 0));
    // Without a patient the age is 1.0. The same value comes back for an invalid birthday or a
    // missing visit time, so an age of 1 does not prove a one-year-old patient.
    EXPECT_EQ(visit.GetAge(), 1.0);

    // The fortieth birthday falls on 29 February 2024, one day before the visit, so forty whole
    // years have passed.
    QVXPatient fortyYearsAndADay = PatientBornOn(QVXOleDateTime(1984, 2, 29, 10, 0, 0));
    visit.SetPatient(&fortyYearsAndADay);
    EXPECT_EQ(visit.GetAge(), 40.0);

    // The calendar years differ by 40, but the birthday is still a day away, so the age is 39.
    QVXPatient dayBeforeBirthday = PatientBornOn(QVXOleDateTime(1984, 3, 2, 10, 0, 0));
    visit.SetPatient(&dayBeforeBirthday);
    EXPECT_EQ(visit.GetAge(), 39.0);

    // 30 February does not exist, so this date counts as invalid and the fallback of 1.0 applies.
    QVXPatient invalid = PatientBornOn(QVXOleDateTime(1984, 2, 30, 0, 0, 0));
    visit.SetPatient(&invalid);
    EXPECT_EQ(visit.GetAge(), 1.0);

    // Nothing to count to without a visit time.
    visit.SetPatient(&fortyYearsAndADay);
    visit.SetVisitDateTime(QVXOleDateTime());
    EXPECT_EQ(visit.GetAge(), 1.0);
}

TEST(QVXVisit, CopyIsDeepAndKeepsItsOwnGasExchangeTest)
{
    QVXPatient patient;
    QVXVisit source;
    source.SetPatient(&patient);
    source.SetQRSPTCheckMode(12);
    source.SetAccount("A100");
    source.GetGXTest().SetScriptType(4);
    source.GetFVCEfforts().Append(EffortAt<QVXFVCEffort>(At(10, 5)));
    // The 6.0 in this row is the TLC that is read back from the copies.
    source.GetLungVolumeEfforts().push_back({QVXPFEffort::KindPre, 2.0, 1.0, 3.0, 3.0, 6.0, 1});
    const uint8_t graphBytes[] = {7, 8};
    source.GetGraphs().SetData(graphBytes, sizeof graphBytes);

    QVXVisit copy(source);
    QVXVisit assigned;
    // Set before the assignment to show that the check mode is left out of copying: the target
    // keeps its own 3, and the copy-constructed visit has 0 although the source holds 12.
    assigned.SetQRSPTCheckMode(3);
    assigned = source;

    for (QVXVisit* visit : {&copy, &assigned})
    {
        EXPECT_EQ(visit->GetPatient(), &patient);
        EXPECT_EQ(visit->GetAccount(), "A100");
        EXPECT_EQ(visit->GetFVCEfforts().GetCount(), 1);
        EXPECT_EQ(visit->GetLungVolumeEfforts().size(), 1u);
        EXPECT_EQ(visit->GetLungVolumeEfforts()[0].TLC, 6.0);
        EXPECT_EQ(visit->GetGraphs().GetLength(), 2u);
        // Different addresses prove that the graph bytes were duplicated and not shared with the
        // source.
        EXPECT_NE(visit->GetGraphs().Lock(), source.GetGraphs().Lock());
        // A plain member-by-member copy would leave this pointer aimed at the source's gas
        // exchange test. It has to be aimed at the copy's own test, and the script type 4 read
        // through it shows that the contents came along.
        EXPECT_EQ(visit->GetGXPredicteds().GetGXTest(), &visit->GetGXTest());
        EXPECT_EQ(visit->GetGXPredicteds().GetScriptType(), 4);
    }
    EXPECT_EQ(copy.GetQRSPTCheckMode(), 0);
    EXPECT_EQ(assigned.GetQRSPTCheckMode(), 3);

    // A change in the copy must be visible through the copy's link alone: the copy answers 0 while
    // the source still answers 4.
    copy.GetGXTest().SetScriptType(0);
    EXPECT_EQ(source.GetGXPredicteds().GetGXTest(), &source.GetGXTest());
    EXPECT_EQ(source.GetGXPredicteds().GetScriptType(), 4);
    EXPECT_EQ(copy.GetGXPredicteds().GetScriptType(), 0);
}

TEST(QVXVisit, ChangedChildMakesTheVisitModifiedAndAsksForACopy)
{
    QVXVisit visit;
    EXPECT_FALSE(visit.IsModified());
    EXPECT_EQ(visit.GetCopyToQueryDB(), 0);

    // The staff copies are not asked.
    visit.GetDoctor().SetModified(true);
    EXPECT_FALSE(visit.IsModified());

    visit.GetFOTEfforts().SetModified(true);
    EXPECT_TRUE(visit.IsModified());
    // The copy request is read after IsModified has been called; keep that order when changing
    // this test.
    EXPECT_EQ(visit.GetCopyToQueryDB(), 1);

    // Starts afresh so that the next answer comes from the gas exchange test and not from the FOT
    // efforts marked above.
    visit.Clear();
    visit.GetGXTest().SetModified(true);
    EXPECT_TRUE(visit.IsModified());
}

TEST(QVXVisit, MarkAsNewMarksTheVisitsOwnRowsButNotTheReferencedRecords)
{
    QVXVisit visit;
    // The flags are raised first, so that a false answer after MarkAsNew is the work of that call
    // and not the initial state.
    visit.SetExists(true);
    visit.GetVisitLog().SetExists(true);
    visit.GetStrapTGVEfforts().SetExists(true);
    visit.GetGXTest().SetExists(true);
    visit.GetGXPredicteds().SetExists(true);
    visit.GetSite().SetExists(true);

    visit.MarkAsNew();

    EXPECT_FALSE(visit.Exists());
    EXPECT_TRUE(visit.IsModified());
    EXPECT_TRUE(visit.GetVisitLog().IsModified());
    EXPECT_TRUE(visit.GetStrapTGVEfforts().IsModified());
    EXPECT_FALSE(visit.GetGXTest().Exists());
    EXPECT_FALSE(visit.GetGXPredicteds().Exists());
    // The site is a record of its own that a new visit merely refers to, so it stays marked as
    // stored and unmodified.
    EXPECT_TRUE(visit.GetSite().Exists());
    EXPECT_FALSE(visit.GetSite().IsModified());
}
