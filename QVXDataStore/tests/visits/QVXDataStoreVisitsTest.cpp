/*
 * Checks that a visit, together with its gas exchange test, predicted values, efforts and log,
 * goes into the database and comes back unchanged, and that a store which fails or is killed
 * leaves nothing half written. The fixture stores one patient and the rows a visit refers to;
 * helpers then build a filled visit, store it and load it by its key into an empty object. Most
 * tests follow that path and then change rows with plain SQL to reach states a store would not
 * produce. Several open a second data store on the same database to play another workstation. The
 * final test forks a process that stores without pause and kills it at varying moments.
 */
#include "QVXDataStore.h"
#include "QVXLoadProtocol.h"

#include "QVXCapturedReports.h"
#include "QVXDLCOEffort.h"
#include "QVXExFVLEffort.h"
#include "QVXFVCEffort.h"
#include "QVXPatient.h"
#include "QVXPatientDataStoreTest.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
// SetUp inserts rows for the first four keys. The workstation and configuration keys are used as
// plain values, with no row inserted for them here.
const char* const protocolKey = "{A0000000-0000-4000-8000-000000000001}";
const char* const siteKey = "{B0000000-0000-4000-8000-000000000002}";
const char* const techKey = "{C0000000-0000-4000-8000-000000000003}";
const char* const doctorKey = "{D0000000-0000-4000-8000-000000000004}";
const char* const workstationKey = "{E0000000-0000-4000-8000-000000000005}";
const char* const configKey = "{F0000000-0000-4000-8000-000000000006}";

QVXStoreKey Key(const std::string& text)
{
    QVXStoreKey key;
    key.SetKey(text);
    return key;
}

class QVXDataStoreVisitsTest : public QVXPatientDataStoreTest
{
protected:
    void SetUp() override
    {
        QVXPatientDataStoreTest::SetUp();
        // A skip or a failed assertion in the base SetUp only returns from that function, so
        // without this check the statements below would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_patient.SetIDNumber("V-1");
        m_patient.SetLastName("Okafor");
        // The patient is stored before any visit because a visit row carries the patient's key,
        // which the tests later use to find it.
        ASSERT_EQ(m_dataStore.Store(&m_patient), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        // The protocol row precedes its stage, which carries the protocol's key. The stage
        // labelled 'Baseline' is the one that a visit loaded from the database uses for its log.
        Run(std::string("INSERT INTO PFProtocol (PFProtocolGUID, PFProtocolName) VALUES ('") + protocolKey +
            "', 'Bronchodilator');"
            "INSERT INTO ChallengeAgent (ChallengeAgentID, ChallengeAgentName) VALUES (0, 'None');"
            "INSERT INTO PFProtocolStage (PFProtocolGUID, PFProtocolStageIndex, PFProtocolStageLabel) VALUES "
            "('" +
            protocolKey +
            "', 0, 'Baseline');"
            "INSERT INTO Site (SiteGUID, SiteName, SiteCity) VALUES ('" +
            siteKey +
            "', 'North Clinic', 'Tromso');"
            "INSERT INTO Staff (StaffGUID, StaffIDNum, StaffLastName, StaffFirstName) VALUES ('" +
            techKey + "', 'T1', 'Reyes', 'Ana');" +
            "INSERT INTO Staff (StaffGUID, StaffIDNum, StaffLastName) VALUES ('" + doctorKey +
            "', 'D1', 'Haddad');" +
            "INSERT INTO ReviewStatus (ReviewStatusID, ReviewStatusDesc) VALUES (3, 'Reviewed');");
    }

    // Fills nearly every column with its own value, so that two columns swapped in the store or
    // the load show up in the comparison. References get a key only; their names have to come from
    // the load. The first and third doctors stay unset. The two test flags set here are not
    // exercise tests, so a test that needs the exercise rows must also set a bike or treadmill
    // flag.
    QVXVisit MakeVisit()
    {
        QVXVisit visit;
        visit.SetPatient(&m_patient);
        visit.GetProtocol().SetKey(Key(protocolKey));
        visit.GetSite().SetKey(Key(siteKey));
        visit.GetTechnician().SetKey(Key(techKey));
        visit.GetDoctor2().SetKey(Key(doctorKey));
        visit.SetVisitDateTime(QVXOleDateTime(2024, 4, 8, 9, 30, 0));
        visit.SetPostedDateTime(QVXOleDateTime(2024, 4, 9, 10, 0, 0));
        visit.SetRequestDateTime(QVXOleDateTime(2024, 4, 1, 8, 0, 0));
        visit.SetCalibrationDateTime(QVXOleDateTime(2024, 4, 8, 7, 45, 12));
        visit.SetCalibrationWorkstationKey(Key(workstationKey));
        visit.SetStudyKey(Key("{12345678-0000-4000-8000-00000000000A}"));
        QVXReviewStatus status;
        status.SetIdentifier(3);
        visit.SetReviewStatus(status);
        visit.SetWeight(72.5f);
        visit.SetHeight(181.25f);
        visit.SetArmSpan(183.0f);
        visit.SetBSA(1.9f);
        visit.SetBMI(22.06f);
        visit.SetAgeAtVisit(62.0f);
        visit.SetYearsSmoke(12.5f);
        visit.SetQuitYears(3.0f);
        visit.SetPackaDay(0.5f);
        visit.SetPackYears(6.25f);
        visit.SetTemperature(21.5f);
        visit.SetBarPress(751.0f);
        visit.SetHumidity(41.0f);
        visit.SetLeanBodyMass(58.75f);
        visit.SetTobaccoID(2);
        visit.SetCoughID(3);
        visit.SetDyspneaID(4);
        visit.SetWheezeID(5);
        visit.SetUserData("user");
        visit.SetRoom("Lab 1");
        visit.SetAccount("ACC-77");
        visit.SetDiagnosis("asthma");
        visit.SetComments("good effort");
        visit.SetPostComm("post");
        visit.SetMedication("salbutamol");
        visit.SetOccuExpos("dust");
        visit.SetIllness("none");
        visit.SetPFConsult("normal spirometry");
        visit.SetVisitAuxData(1, "aux one");
        visit.SetVisitAuxData(20, "aux twenty");
        visit.SetTestFlag(QVXVisit::FVLTest, 1);
        visit.SetTestFlag(QVXVisit::FOTTest, 1);
        visit.SetPosted(1);
        visit.SetTrend(0);
        visit.SetQRSPTCode("B1111111");
        visit.SetQRSPTLotNumber("L7");
        // This is the name asked for, not necessarily the one stored: the store picks another,
        // such as okafor_2.dtx, when a visit already has it.
        visit.SetDTXName("okafor.dtx");
        visit.SetLastPFProtocolStageIndex(2);
        // The value 250 is above 127, so a conversion through signed characters would be noticed.
        const uint8_t graphs[] = {1, 2, 3, 250};
        visit.GetGraphs().SetData(graphs, sizeof graphs);
        return visit;
    }

    // Takes the visit by value and returns the copy that was stored. The caller's object therefore
    // keeps its state, and the key, the final file name and the flags set by the store are found
    // only in the result.
    QVXVisit StoreNew(QVXVisit visit)
    {
        EXPECT_EQ(m_dataStore.Store(&visit), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return visit;
    }

    // Starts from an empty visit that has only its key, so whatever is compared afterwards came
    // from the database. The argument 1 asks for all efforts, where 0 would bring the report
    // efforts only; light set to 1 leaves out the report columns.
    QVXVisit LoadByKey(const QVXStoreKey& key, int light = 0)
    {
        QVXVisit visit;
        visit.SetKey(key);
        EXPECT_EQ(m_dataStore.LoadFullVisit(&visit, 1, light), DS_LOAD_SUCCESS);
        return visit;
    }

    // Builds a test with two data windows and one exclusion. The summary configuration key is set
    // while the breath-by-breath one is left unset, so both a filled and an empty key column are
    // covered.
    static QVXGXTest MakeGXTest()
    {
        QVXGXTest test;
        test.Clear();
        test.SetStartTime(QVXOleDateTime(2024, 4, 8, 10, 0, 0));
        test.SetEndTime(QVXOleDateTime(2024, 4, 8, 10, 20, 0));
        test.GetWorkstation().GetKey().SetKey(workstationKey);
        test.SetProtocolName("Ramp 20");
        test.SetExRamp(true);
        test.SetExRampWatts(20.0);
        test.SetExRampTime(60);
        test.SetScriptName("Bike");
        test.SetScriptType(12);
        test.SetBorgScale(15);
        test.SetExternalDeadspace(55.5);
        // Zero is a real measurement here and must stay distinct from NoFICO2, which is stored as
        // NULL.
        test.SetFICO2(0.0);
        test.SetBPFreq(3);
        test.SetNICO(true);
        test.SetHardwareID(9);
        test.SetZone1Lo(65);
        test.SetO2KCMarkerTime(12.25);
        test.SetSummaryConfigGUID(Key(configKey));
        test.SetExConsult("limited by legs");
        test.SetExConExerStoppedBy(2);
        // These times are seconds after the start at 10:00:00. 120 is 10:02:00, 600 is 10:10:00
        // and 900 is 10:15:00, and the log test expects its events at exactly those times. The -1
        // below means not placed and gives no event.
        test.SetStartExerciseTime(120);
        test.SetStartRecoveryTime(900);
        test.SetATElapsedTime(600);
        test.SetRCElapsedTime(-1);
        test.SetFlowTemperature(31.5);
        test.SetBreathDetectMode(3);
        test.SetMinVO2(45.0);
        test.SetInput(QVXGXTest::BikeInput, true);
        test.SetInput(QVXGXTest::ECGInput, true);
        test.AddDataWindow(10, 20);
        test.AddDataWindow(30, 45);
        test.AddExclusion(5, 6);
        test.SetModified(true);
        return test;
    }

    // MakeVisit hands out the address of this patient, so it is a fixture member that outlives the
    // visits made in a test body.
    QVXPatient m_patient;
};

// Compares the columns of the visit row only; graphs, log, efforts and exercise data need checks
// of their own. Floating-point values are compared exactly, so a weight of 72.5 or a body mass
// index of 22.06 must come back as the same single-precision number.
void ExpectSameVisitRow(const QVXVisit& loaded, const QVXVisit& stored)
{
    EXPECT_EQ(loaded.GetKey().GetKey(), stored.GetKey().GetKey());
    EXPECT_EQ(loaded.GetVisitDateTime(), stored.GetVisitDateTime());
    EXPECT_EQ(loaded.GetPostedDateTime(), stored.GetPostedDateTime());
    EXPECT_EQ(loaded.GetRequestDateTime(), stored.GetRequestDateTime());
    EXPECT_EQ(loaded.GetCalibrationDateTime(), stored.GetCalibrationDateTime());
    EXPECT_EQ(loaded.GetCalibrationWorkstationKey().GetKey(), stored.GetCalibrationWorkstationKey().GetKey());
    EXPECT_EQ(loaded.GetStudyKey().GetKey(), stored.GetStudyKey().GetKey());
    EXPECT_EQ(loaded.GetReviewStatus().GetIdentifier(), stored.GetReviewStatus().GetIdentifier());
    EXPECT_EQ(loaded.GetWeight(), stored.GetWeight());
    EXPECT_EQ(loaded.GetHeight(), stored.GetHeight());
    EXPECT_EQ(loaded.GetArmSpan(), stored.GetArmSpan());
    EXPECT_EQ(loaded.GetBSA(), stored.GetBSA());
    EXPECT_EQ(loaded.GetBMI(), stored.GetBMI());
    EXPECT_EQ(loaded.GetAgeAtVisit(), stored.GetAgeAtVisit());
    EXPECT_EQ(loaded.GetYearsSmoke(), stored.GetYearsSmoke());
    EXPECT_EQ(loaded.GetQuitYears(), stored.GetQuitYears());
    EXPECT_EQ(loaded.GetPackaDay(), stored.GetPackaDay());
    EXPECT_EQ(loaded.GetPackYears(), stored.GetPackYears());
    EXPECT_EQ(loaded.GetTemperature(), stored.GetTemperature());
    EXPECT_EQ(loaded.GetBarPress(), stored.GetBarPress());
    EXPECT_EQ(loaded.GetHumidity(), stored.GetHumidity());
    EXPECT_EQ(loaded.GetLeanBodyMass(), stored.GetLeanBodyMass());
    EXPECT_EQ(loaded.GetTobaccoID(), stored.GetTobaccoID());
    EXPECT_EQ(loaded.GetCoughID(), stored.GetCoughID());
    EXPECT_EQ(loaded.GetDyspneaID(), stored.GetDyspneaID());
    EXPECT_EQ(loaded.GetWheezeID(), stored.GetWheezeID());
    EXPECT_EQ(loaded.GetUserData(), stored.GetUserData());
    EXPECT_EQ(loaded.GetRoom(), stored.GetRoom());
    EXPECT_EQ(loaded.GetAccount(), stored.GetAccount());
    EXPECT_EQ(loaded.GetDiagnosis(), stored.GetDiagnosis());
    EXPECT_EQ(loaded.GetComments(), stored.GetComments());
    EXPECT_EQ(loaded.GetPostComm(), stored.GetPostComm());
    EXPECT_EQ(loaded.GetMedication(), stored.GetMedication());
    EXPECT_EQ(loaded.GetOccuExpos(), stored.GetOccuExpos());
    EXPECT_EQ(loaded.GetIllness(), stored.GetIllness());
    EXPECT_EQ(loaded.GetPFConsult(), stored.GetPFConsult());
    // Auxiliary fields are numbered from 1 while the test flags below start at 0. The streamed
    // number tells which one differed.
    for (int number = 1; number <= QVXVisit::AuxDataCount; ++number)
        EXPECT_EQ(loaded.GetVisitAuxData(number), stored.GetVisitAuxData(number)) << number;
    for (int flag = 0; flag < QVXVisit::TestFlagCount; ++flag)
        EXPECT_EQ(loaded.GetTestFlag(static_cast<QVXVisit::TestFlag>(flag)),
                  stored.GetTestFlag(static_cast<QVXVisit::TestFlag>(flag)))
            << flag;
    EXPECT_EQ(loaded.GetPosted(), stored.GetPosted());
    EXPECT_EQ(loaded.GetTrend(), stored.GetTrend());
    EXPECT_EQ(loaded.GetQRSPTCode(), stored.GetQRSPTCode());
    EXPECT_EQ(loaded.GetQRSPTLotNumber(), stored.GetQRSPTLotNumber());
    EXPECT_EQ(loaded.GetDTXName(), stored.GetDTXName());
    EXPECT_EQ(loaded.GetLastPFProtocolStageIndex(), stored.GetLastPFProtocolStageIndex());
    // Only the keys of the references are compared, because the stored visit never had their names
    // filled in.
    EXPECT_EQ(loaded.GetProtocol().GetKey().GetKey(), stored.GetProtocol().GetKey().GetKey());
    EXPECT_EQ(loaded.GetSite().GetKey().GetKey(), stored.GetSite().GetKey().GetKey());
    EXPECT_EQ(loaded.GetTechnician().GetKey().GetKey(), stored.GetTechnician().GetKey().GetKey());
    EXPECT_EQ(loaded.GetDoctor().GetKey().GetKey(), stored.GetDoctor().GetKey().GetKey());
    EXPECT_EQ(loaded.GetDoctor2().GetKey().GetKey(), stored.GetDoctor2().GetKey().GetKey());
    EXPECT_EQ(loaded.GetDoctor3().GetKey().GetKey(), stored.GetDoctor3().GetKey().GetKey());
}

// Leaves out the test's own key, its Exists flag and its modified flag, which the tests check
// where they matter. The windows and exclusions are compared as whole lists, so their order
// counts.
void ExpectSameGXTest(const QVXGXTest& loaded, const QVXGXTest& stored)
{
    EXPECT_EQ(loaded.GetStartTime(), stored.GetStartTime());
    EXPECT_EQ(loaded.GetEndTime(), stored.GetEndTime());
    EXPECT_EQ(loaded.GetWorkstation().GetKey().GetKey(), stored.GetWorkstation().GetKey().GetKey());
    EXPECT_EQ(loaded.GetProtocolName(), stored.GetProtocolName());
    EXPECT_EQ(loaded.GetExRamp(), stored.GetExRamp());
    EXPECT_EQ(loaded.GetExRampWatts(), stored.GetExRampWatts());
    EXPECT_EQ(loaded.GetExRampTime(), stored.GetExRampTime());
    EXPECT_EQ(loaded.GetScriptName(), stored.GetScriptName());
    EXPECT_EQ(loaded.GetScriptType(), stored.GetScriptType());
    EXPECT_EQ(loaded.GetBorgScale(), stored.GetBorgScale());
    EXPECT_EQ(loaded.GetExternalDeadspace(), stored.GetExternalDeadspace());
    EXPECT_EQ(loaded.GetFICO2(), stored.GetFICO2());
    EXPECT_EQ(loaded.GetBPFreq(), stored.GetBPFreq());
    EXPECT_EQ(loaded.GetNICO(), stored.GetNICO());
    EXPECT_EQ(loaded.GetFVL(), stored.GetFVL());
    EXPECT_EQ(loaded.GetHardwareID(), stored.GetHardwareID());
    EXPECT_EQ(loaded.GetZone1Lo(), stored.GetZone1Lo());
    EXPECT_EQ(loaded.GetO2KCMarkerTime(), stored.GetO2KCMarkerTime());
    EXPECT_EQ(loaded.GetBxBConfigGUID().GetKey(), stored.GetBxBConfigGUID().GetKey());
    EXPECT_EQ(loaded.GetSummaryConfigGUID().GetKey(), stored.GetSummaryConfigGUID().GetKey());
    EXPECT_EQ(loaded.GetExConsult(), stored.GetExConsult());
    EXPECT_EQ(loaded.GetExConExerStoppedBy(), stored.GetExConExerStoppedBy());
    EXPECT_EQ(loaded.GetStartExerciseTime(), stored.GetStartExerciseTime());
    EXPECT_EQ(loaded.GetStartRecoveryTime(), stored.GetStartRecoveryTime());
    EXPECT_EQ(loaded.GetATElapsedTime(), stored.GetATElapsedTime());
    EXPECT_EQ(loaded.GetRCElapsedTime(), stored.GetRCElapsedTime());
    EXPECT_EQ(loaded.IsATPlacedByHand(), stored.IsATPlacedByHand());
    EXPECT_EQ(loaded.IsRCPlacedByHand(), stored.IsRCPlacedByHand());
    EXPECT_EQ(loaded.GetFlowTemperature(), stored.GetFlowTemperature());
    EXPECT_EQ(loaded.GetBreathDetectMode(), stored.GetBreathDetectMode());
    EXPECT_EQ(loaded.GetMinVO2(), stored.GetMinVO2());
    for (int input = 0; input < QVXGXTest::GXInputCount; ++input)
        EXPECT_EQ(loaded.GetInput(input), stored.GetInput(input)) << input;
    EXPECT_EQ(loaded.GetDataWindows(), stored.GetDataWindows());
    EXPECT_EQ(loaded.GetExclusions(), stored.GetExclusions());
}
} // namespace

TEST_P(QVXDataStoreVisitsTest, ANewVisitRoundTripsWithItsReferencesLookedUp)
{
    // The file name already belongs to a visit of another patient, which shows that names must be
    // unique over all visits and not just within one patient.
    Run("INSERT INTO Patient (PatientGUID) VALUES ('{OTHER}');"
        "INSERT INTO PatVisit (PatientGUID, DTXName) VALUES ('{OTHER}', 'okafor.dtx')");
    QVXVisit stored = StoreNew(MakeVisit());
    // A successful store writes back into the object: it gets a key, counts as existing, loses its
    // modified mark and carries the name that was really used.
    ASSERT_TRUE(QVXIsKeySet(stored.GetKey()));
    EXPECT_TRUE(stored.Exists());
    EXPECT_FALSE(stored.IsModified());
    EXPECT_EQ(stored.GetDTXName(), "okafor_2.dtx");
    // A doctor without a key is stored as NULL and not as an empty text.
    EXPECT_EQ(CountRows("PatVisit", " WHERE PatientGUID = '" + m_patient.GetKey().GetKey() +
                                        "' AND TechGUID IS NOT NULL AND DoctorGUID IS NULL"),
              1);

    const QVXVisit loaded = LoadByKey(stored.GetKey());
    ExpectSameVisitRow(loaded, stored);
    // 32 hexadecimal digits, four hyphens and two braces make 38 characters.
    EXPECT_EQ(loaded.GetPatVisitGUID().size(), 38u);
    EXPECT_EQ(loaded.GetProtocol().GetName(), "Bronchodilator");
    EXPECT_EQ(loaded.GetSite().GetSiteName(), "North Clinic");
    EXPECT_EQ(loaded.GetSite().GetSiteCity(), "Tromso");
    EXPECT_EQ(loaded.GetTechnician().GetIDNum(), "T1");
    EXPECT_EQ(loaded.GetTechnician().GetFirstName(), "Ana");
    EXPECT_EQ(loaded.GetDoctor2().GetLastName(), "Haddad");
    EXPECT_FALSE(QVXIsKeySet(loaded.GetDoctor().GetKey()));
    EXPECT_EQ(loaded.GetReviewStatus().GetDescription(), "Reviewed");
    // The spirometry and oscillometry flags set by MakeVisit do not make it an exercise visit.
    EXPECT_EQ(loaded.GetExerciseTest(), 0);
    EXPECT_TRUE(loaded.Exists());
    EXPECT_FALSE(loaded.IsModified());

    // The plain Load reads the same row without the visit's tests, and here the graphs are
    // compared as well.
    QVXVisit plain;
    plain.SetKey(stored.GetKey());
    ASSERT_EQ(m_dataStore.Load(&plain), DS_LOAD_SUCCESS);
    ExpectSameVisitRow(plain, stored);
    EXPECT_EQ(Bytes(plain.GetGraphs()), Bytes(stored.GetGraphs()));

    // A second store updates the same row and keeps the name.
    stored.SetRoom("Lab 9");
    stored.SetModified(true);
    const std::string key = stored.GetKey().GetKey();
    ASSERT_EQ(m_dataStore.Store(&stored), DS_STORE_SUCCESS);
    EXPECT_EQ(stored.GetKey().GetKey(), key);
    // The two rows are this visit and the one inserted for the other patient, so the second store
    // added none.
    EXPECT_EQ(CountRows("PatVisit"), 2);
    EXPECT_EQ(CountRows("PatVisit", " WHERE Room = 'Lab 9' AND DTXName = 'okafor_2.dtx'"), 1);
}

TEST_P(QVXDataStoreVisitsTest, ANameTakenBetweenChoiceAndInsertGivesTheNextName)
{
    const QVXVisit first = StoreNew(MakeVisit());
    ASSERT_EQ(first.GetDTXName(), "okafor.dtx");

    // A second workstation picks the name the first one stored.
    QVXDataStore other;
    ASSERT_EQ(other.OpenPatientDatabase(), DS_OPEN_SUCCESS) << other.GetLastError();
    std::vector<std::string> tried;
    // The store calls the hook with each name it has chosen, just before the insert. Only the
    // first call replaces the name with one already taken; the second records what the store chose
    // by itself after the insert was refused.
    other.SetNewVisitNameHook(
        [&tried](std::string& name)
        {
            if (tried.empty())
                name = "okafor.dtx";
            tried.push_back(name);
        });
    QVXCapturedReports reports;
    QVXVisit second = MakeVisit();
    ASSERT_EQ(other.Store(&second), DS_STORE_SUCCESS) << other.GetLastError();
    EXPECT_EQ(tried, (std::vector<std::string>{"okafor.dtx", "okafor_2.dtx"}));
    EXPECT_EQ(second.GetDTXName(), "okafor_2.dtx");
    EXPECT_TRUE(second.Exists());
    // A retry that succeeds is not worth a message to the user.
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(LoadByKey(second.GetKey()).GetDTXName(), "okafor_2.dtx");
    EXPECT_EQ(LoadByKey(first.GetKey()).GetDTXName(), "okafor.dtx");
    EXPECT_EQ(CountRows("PatVisit"), 2);
}

TEST_P(QVXDataStoreVisitsTest, TwoStoresRacingForOneNameBothStoreWithDistinctNames)
{
    if (Backend() == QVXDbBackend::SQLite)
        GTEST_SKIP()
            << "SQLite lets one writer in at a time: no name can be taken between choice and insert.";
    // While the second workstation is between its choice and its insert,
    // the first stores a visit under the same name and commits.
    QVXDataStore other;
    ASSERT_EQ(other.OpenPatientDatabase(), DS_OPEN_SUCCESS) << other.GetLastError();
    QVXVisit first = MakeVisit();
    // Starts as a failure, so that a hook that never ran is caught by the assertion on this result
    // below.
    DS_STORE_RETURN firstResult = DS_STORE_FAILURE;
    std::vector<std::string> tried;
    // The first store runs inside the hook, when the other data store has settled on okafor.dtx
    // but not yet inserted it. The name was free when chosen and is taken at the insert, which is
    // the race itself without any dependence on timing.
    other.SetNewVisitNameHook(
        [&](std::string& name)
        {
            if (tried.empty())
                firstResult = m_dataStore.Store(&first);
            tried.push_back(name);
        });
    QVXVisit second = MakeVisit();
    ASSERT_EQ(other.Store(&second), DS_STORE_SUCCESS) << other.GetLastError();
    ASSERT_EQ(firstResult, DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_EQ(first.GetDTXName(), "okafor.dtx");
    EXPECT_EQ(tried, (std::vector<std::string>{"okafor.dtx", "okafor_2.dtx"}));
    EXPECT_EQ(second.GetDTXName(), "okafor_2.dtx");
    EXPECT_EQ(CountRows("PatVisit", " WHERE DTXName IN ('okafor.dtx', 'okafor_2.dtx')"), 2);
}

// The store gives up after nine attempts. It must then put the visit back as it was before, so
// that the caller can try again with the same object.
TEST_P(QVXDataStoreVisitsTest, ANameTakenAtEveryAttemptLeavesTheVisitUnstoredAndSaysSo)
{
    StoreNew(MakeVisit());
    QVXDataStore other;
    ASSERT_EQ(other.OpenPatientDatabase(), DS_OPEN_SUCCESS) << other.GetLastError();
    int attempts = 0;
    // Each call forces the taken name again, so no attempt can succeed.
    other.SetNewVisitNameHook(
        [&attempts](std::string& name)
        {
            name = "okafor.dtx";
            ++attempts;
        });
    QVXVisit visit = MakeVisit();
    // The log entry gives the visit a child row, which shows that a store that gives up writes no
    // children either.
    QVXVisitLogEntry comment;
    comment.SetType(2);
    comment.SetText("comment");
    visit.GetVisitLog().Append(comment);
    const std::string message =
        "No DTX file name that no other visit uses was found for the new visit in 9 attempts.";
    {
        // The scope limits the capture to the failing store, so the later successful one is
        // outside it.
        QVXCapturedReports reports;
        EXPECT_EQ(other.Store(&visit), DS_STORE_FAILURE);
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{message});
    }
    EXPECT_EQ(attempts, 9);
    EXPECT_EQ(other.GetLastError(), message);
    // Had the visit kept a key or the Exists flag from a failed attempt, the next store would look
    // for a row to update and not find it.
    EXPECT_FALSE(visit.Exists());
    EXPECT_TRUE(visit.IsModified());
    EXPECT_FALSE(QVXIsKeySet(visit.GetKey()));
    EXPECT_EQ(visit.GetDTXName(), "okafor.dtx");
    EXPECT_EQ(CountRows("PatVisit"), 1);
    EXPECT_EQ(CountRows("VisitLogEntry"), 0);

    // Nothing is lost: the same visit stores once the name is free to choose.
    other.SetNewVisitNameHook({});
    ASSERT_EQ(other.Store(&visit), DS_STORE_SUCCESS) << other.GetLastError();
    EXPECT_EQ(visit.GetDTXName(), "okafor_2.dtx");
    EXPECT_EQ(CountRows("VisitLogEntry"), 1);
}

TEST_P(QVXDataStoreVisitsTest, AMissingReferenceIsReportedAndTheKeyKept)
{
    QVXVisit visit = MakeVisit();
    // Neither key has a staff row. The store accepts them, and only the load, which looks the
    // names up, reports them.
    visit.GetTechnician().SetKey(Key("{99999999-0000-4000-8000-000000000099}"));
    visit.GetDoctor2().SetKey(Key("{99999999-0000-4000-8000-000000000098}"));
    // The third doctor has a valid key and comes after the missing second one, so a name here
    // proves that the load did not stop at the gap.
    visit.GetDoctor3().SetKey(Key(doctorKey));
    visit = StoreNew(visit);

    QVXCapturedReports reports;
    const QVXVisit loaded = LoadByKey(visit.GetKey());
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Can't find StaffGUID: {99999999-0000-4000-8000-000000000099}.",
                                        "Can't find StafGUID: {99999999-0000-4000-8000-000000000098}."}));
    // Keeping the key matters: if the load cleared it, storing the visit again would lose the
    // reference for good.
    EXPECT_EQ(loaded.GetTechnician().GetKey().GetKey(), "{99999999-0000-4000-8000-000000000099}");
    // The fill goes on after the second doctor.
    EXPECT_EQ(loaded.GetDoctor3().GetLastName(), "Haddad");
    EXPECT_EQ(loaded.GetRoom(), "Lab 1");
}

// A visit that counts as existing is updated and never inserted anew, so a row deleted in the
// meantime gives its own result code and the edited object keeps its changes.
TEST_P(QVXDataStoreVisitsTest, AnExistingVisitWithoutItsRowIsNotFoundAndStaysAsItWas)
{
    QVXVisit stored = StoreNew(MakeVisit());
    stored.SetRoom("changed");
    stored.SetModified(true);
    ASSERT_TRUE(Database().Execute("DELETE FROM PatVisit"));
    EXPECT_EQ(m_dataStore.Store(&stored), DS_STORE_VISIT_NOT_FOUND);
    EXPECT_EQ(stored.GetRoom(), "changed");
    EXPECT_TRUE(stored.IsModified());
    EXPECT_TRUE(stored.Exists());

    // The same holds for an object that is marked as existing but has no key: it is refused before
    // a new name is chosen, and no row appears.
    QVXVisit unsetKey = MakeVisit();
    unsetKey.SetExists(true);
    EXPECT_EQ(m_dataStore.Store(&unsetKey), DS_STORE_VISIT_NOT_FOUND);
    EXPECT_EQ(unsetKey.GetDTXName(), "okafor.dtx");
    EXPECT_EQ(CountRows("PatVisit"), 0);
}

TEST_P(QVXDataStoreVisitsTest, ClearedDatesKeepTheStoredOnesAndTheLightLoadLeavesTheReportColumns)
{
    QVXVisit stored = StoreNew(MakeVisit());
    QVXVisit cleared = stored;
    // A null date leaves the column as it is and does not write NULL over it, so a stored posting
    // time cannot be removed this way.
    cleared.SetPostedDateTime(QVXOleDateTime());
    cleared.SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&cleared), DS_STORE_SUCCESS);
    EXPECT_EQ(LoadByKey(stored.GetKey()).GetPostedDateTime(), stored.GetPostedDateTime());

    // Plain SQL sets a code in lower case and an exercise flag that MakeVisit does not set. The
    // light load has to notice the flag, and the full load has to give the code in upper case.
    Run("UPDATE PatVisit SET QRSPTCode = 'b1111111x', NKTCanopyTest = 1");
    QVXVisit light;
    light.SetKey(stored.GetKey());
    // The object is filled beforehand with values the row does not contain, so a column that the
    // light load reads by mistake would replace them.
    light.SetDTXName("kept");
    light.SetQRSPTLotNumber("kept");
    const QVXOleDateTime keptTime(2001, 1, 1, 0, 0, 0);
    light.SetPostedDateTime(keptTime);
    light.SetCalibrationDateTime(keptTime);
    ASSERT_EQ(m_dataStore.LoadFullVisit(&light, 1, 1), DS_LOAD_SUCCESS);
    EXPECT_EQ(light.GetRoom(), "Lab 1");
    EXPECT_EQ(light.GetDTXName(), "kept");
    EXPECT_EQ(light.GetQRSPTLotNumber(), "kept");
    EXPECT_EQ(light.GetPostedDateTime(), keptTime);
    EXPECT_EQ(light.GetCalibrationDateTime(), keptTime);
    // The stored visit has a study key; it stays unset here because the light load does not read
    // it.
    EXPECT_FALSE(QVXIsKeySet(light.GetStudyKey()));
    EXPECT_EQ(light.GetExerciseTest(), 1);

    const QVXVisit full = LoadByKey(stored.GetKey());
    EXPECT_EQ(full.GetQRSPTCode(), "B1111111X");
}

TEST_P(QVXDataStoreVisitsTest, TheGasExchangeTestRoundTripsWithItsWindowsAndNoValueMarkers)
{
    QVXVisit visit = MakeVisit();
    visit.SetTestFlag(QVXVisit::BikeTest, 1);
    // The reference points into the visit, so the assignment below fills the visit's own test.
    QVXGXTest& test = visit.GetGXTest();
    test = MakeGXTest();
    visit = StoreNew(visit);
    EXPECT_TRUE(QVXIsKeySet(visit.GetGXTest().GetKey()));
    EXPECT_FALSE(visit.GetGXTest().IsModified());
    // A measured zero is stored as 0 while an unset configuration key becomes NULL, so the two
    // kinds of nothing stay apart.
    EXPECT_EQ(CountRows("GXTest", " WHERE FICO2 = 0 AND GXTestBxBConfigGUID IS NULL"), 1);

    QVXVisit loaded = LoadByKey(visit.GetKey());
    ExpectSameGXTest(loaded.GetGXTest(), visit.GetGXTest());
    EXPECT_EQ(loaded.GetGXTest().GetKey().GetKey(), visit.GetGXTest().GetKey().GetKey());
    EXPECT_TRUE(loaded.GetGXTest().Exists());

    // No value is NULL and back; retired breath detection mode 4 reads as 6.
    loaded.GetGXTest().SetFICO2(QVXGXTest::NoFICO2);
    loaded.GetGXTest().SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&loaded), DS_STORE_SUCCESS);
    EXPECT_EQ(CountRows("GXTest", " WHERE FICO2 IS NULL"), 1);
    // There are still two rows after a second store of the same test, so its windows are replaced
    // and not added to the old ones. The exclusion is not counted among them.
    EXPECT_EQ(CountRows("GXWindow"), 2);
    Run("UPDATE GXTest SET BreathDetectMode = 4");
    const QVXVisit again = LoadByKey(visit.GetKey());
    EXPECT_EQ(again.GetGXTest().GetFICO2(), std::numeric_limits<double>::max());
    EXPECT_EQ(again.GetGXTest().GetBreathDetectMode(), 6);
    EXPECT_EQ(again.GetGXTest().GetDataWindows(), visit.GetGXTest().GetDataWindows());

    // Loading the test twice without clearing it doubles its windows.
    QVXGXTest twice = again.GetGXTest();
    ASSERT_EQ(m_dataStore.Load(&twice, nullptr), DS_LOAD_SUCCESS);
    EXPECT_EQ(twice.GetDataWindows().size(), 4u);
}

// A test longer than nine hours keeps its seconds, and a threshold placed
// by hand stays the clinician's.
TEST_P(QVXDataStoreVisitsTest, AWholeDaysSecondsAndThresholdsPlacedByHandRoundTrip)
{
    QVXVisit visit = MakeVisit();
    visit.SetTestFlag(QVXVisit::BikeTest, 1);
    QVXGXTest& test = visit.GetGXTest();
    test = MakeGXTest();
    // A signed 16-bit column ends at 32767 seconds, which is 9:06:07. The values here lie beyond
    // that, and 86400, 88000 and 90000 also exceed the unsigned limit of 65535.
    test.SetStartRecoveryTime(90000);
    test.SetATElapsedTime(86400);
    // Only one of the two thresholds is marked as placed by hand, so a load that mixed up the
    // flags or shared one between them would fail below.
    test.SetATPlacedByHand(true);
    test.SetRCElapsedTime(88000);
    test.AddDataWindow(40000, 40060);
    test.AddExclusion(50000, 86400);
    visit = StoreNew(visit);

    const QVXVisit loaded = LoadByKey(visit.GetKey());
    ExpectSameGXTest(loaded.GetGXTest(), visit.GetGXTest());
    EXPECT_EQ(loaded.GetGXTest().GetATElapsedTime(), 86400);
    EXPECT_TRUE(loaded.GetGXTest().IsATPlacedByHand());
    EXPECT_FALSE(loaded.GetGXTest().IsRCPlacedByHand());
}

// The visit's test flags decide whether the exercise test is written, not the test's own modified
// mark. The mark is cleared all the same, so the visit does not go on asking to be stored.
TEST_P(QVXDataStoreVisitsTest, AModifiedTestOfAVisitWithoutExerciseIsNotWritten)
{
    QVXVisit visit = MakeVisit();
    visit.GetGXTest() = MakeGXTest();
    visit = StoreNew(visit);
    EXPECT_EQ(CountRows("GXTest"), 0);
    EXPECT_FALSE(visit.GetGXTest().IsModified());
    EXPECT_FALSE(visit.IsModified());
}

TEST_P(QVXDataStoreVisitsTest, PredictedValuesRoundTripAndHeartRateFollowsTheScript)
{
    QVXVisit visit = MakeVisit();
    visit.SetTestFlag(QVXVisit::TreadmillTest, 1);
    visit.GetGXTest() = MakeGXTest();
    // With script type 4 the heart rate and ventilation are kept; the second half of the test uses
    // type 7, for which both are stored as 0.
    visit.GetGXTest().SetScriptType(4);
    QVXGXPredicteds& predicteds = visit.GetGXPredicteds();
    predicteds.HR = 171.0;
    predicteds.VE_BTPS = 98.5;
    predicteds.METSTreadmill = 11.5;
    predicteds.TreadmillWatts = 250.25;
    predicteds.Speed_KPH = 6.4;
    predicteds.SetModified(true);
    visit = StoreNew(visit);
    EXPECT_TRUE(QVXIsKeySet(visit.GetGXPredicteds().GetKey()));

    const QVXVisit loaded = LoadByKey(visit.GetKey());
    const QVXGXPredicteds& read = loaded.GetGXPredicteds();
    EXPECT_EQ(read.GetKey().GetKey(), visit.GetGXPredicteds().GetKey().GetKey());
    EXPECT_EQ(read.HR, 171.0);
    EXPECT_EQ(read.VE_BTPS, 98.5);
    EXPECT_EQ(read.METSTreadmill, 11.5);
    EXPECT_EQ(read.TreadmillWatts, 250.25);
    EXPECT_EQ(read.Speed_KPH, 6.4);

    // A script without heart rate stores none.
    QVXVisit walk = loaded;
    walk.GetGXTest().SetScriptType(7);
    walk.GetGXTest().SetModified(true);
    walk.GetGXPredicteds().SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&walk), DS_STORE_SUCCESS);
    // The treadmill value survives in the same row, so the script type blanks single columns and
    // not the whole set of predicted values.
    EXPECT_EQ(CountRows("GXPredicted", " WHERE HR = 0 AND VE_BTPS = 0 AND METSTreadmill = 11.5"), 1);
}

// Another tool may have written any number into the exercise test's and
// its predicted values' real columns; the calculations take them in single
// precision, so a number it cannot hold reads as missing (0, no FICO2, or
// a new test's breath limit) and the rest of the row loads.
TEST_P(QVXDataStoreVisitsTest, ANumberSinglePrecisionCannotHoldReadsAsMissingInTheExerciseTest)
{
    QVXVisit visit = MakeVisit();
    visit.SetTestFlag(QVXVisit::BikeTest, 1);
    visit.GetGXTest() = MakeGXTest();
    // The predicted values are marked although none is set, because the test needs their row in
    // order to update its columns.
    visit.GetGXPredicteds().SetModified(true);
    visit = StoreNew(visit);
    ASSERT_TRUE(QVXIsKeySet(visit.GetGXPredicteds().GetKey()));

    using Test = QVXGXTest;
    using Read = std::function<double(const QVXVisit&)>;
    // Turns a getter of the exercise test into a function on a whole loaded visit. The lambda
    // below does the same for a data member of the predicted values, so both kinds fit into one
    // table.
    const auto test = [](double (Test::*get)() const)
    { return Read([get](const QVXVisit& read) { return (read.GetGXTest().*get)(); }); };
    const auto predicted = [](double QVXGXPredicteds::*value)
    { return Read([value](const QVXVisit& read) { return read.GetGXPredicteds().*value; }); };
    // One real column to damage, the way to read it back, and the value expected in place of a
    // number that does not fit.
    struct Column
    {
        std::string table;
        std::string column;
        Read read;
        double missing;
    };
    // The columns cover each kind of replacement: 0 for ordinary values, a new test's limit for
    // the breath limits, and NoFICO2 where 0 would look like a measurement.
    std::vector<Column> columns = {
        {"GXTest", "GXTestExRampWatts", test(&Test::GetExRampWatts), 0.0},
        {"GXTest", "GXTestExRampMETs", test(&Test::GetExRampMETs), 0.0},
        {"GXTest", "GXTestExRampSpeed", test(&Test::GetExRampSpeed), 0.0},
        {"GXTest", "GXTestExternalDeadspace", test(&Test::GetExternalDeadspace), 0.0},
        {"GXTest", "GXTestMechDeadspace", test(&Test::GetMechDeadspace), 0.0},
        {"GXTest", "O2KAMarkerTime", test(&Test::GetO2KAMarkerTime), 0.0},
        {"GXTest", "O2KDMarkerTime", test(&Test::GetO2KDMarkerTime), 0.0},
        {"GXTest", "FlowTemperature", test(&Test::GetFlowTemperature), 0.0},
        // A breath limit is the one a new test starts with: as 0, a maximum
        // RER would leave the test without a breath.
        {"GXTest", "GXTestMaxRER", test(&Test::GetMaxRER), 2.6},
        {"GXTest", "GXTestMinRER", test(&Test::GetMinRER), 0.5},
        {"GXTest", "GXTestMinTidalVol", test(&Test::GetMinTidalVol), 50.0},
        {"GXTest", "GXTestMinVCO2", test(&Test::GetMinVCO2), 50.0},
        {"GXTest", "GXTestMinVO2", test(&Test::GetMinVO2), 50.0},
        {"GXTest", "FICO2", test(&Test::GetFICO2), QVXGXTest::NoFICO2},
        {"GXPredicted", "BP_systolic", predicted(&QVXGXPredicteds::BP_systolic), 0.0},
        {"GXPredicted", "HR", predicted(&QVXGXPredicteds::HR), 0.0},
        {"GXPredicted", "VO2Bike_mLmin", predicted(&QVXGXPredicteds::VO2Bike_mLmin), 0.0},
        {"GXPredicted", "REE_KCalDay", predicted(&QVXGXPredicteds::REE_KCalDay), 0.0},
        {"GXPredicted", "BikeWatts", predicted(&QVXGXPredicteds::BikeWatts), 0.0},
    };
    // SQLite has no literal for infinity, but -9e999 overflows to it. The other backend takes the
    // quoted word.
    const bool sqlite = Backend() == QVXDbBackend::SQLite;
    // 7.5 is exact in single precision, so untouched columns can be compared without a tolerance.
    const std::string ordinary = "7.5";
    const auto setAll = [&](const std::string& value)
    {
        for (const Column& column : columns)
            Run("UPDATE " + column.table + " SET " + column.column + " = " + value);
    };
    // The largest single-precision number is about 3.4e38, so 3.5e38 is just past it, and 1e300
    // and -1e39 lie further out. 1e-50 is below the smallest one, about 1.4e-45, and could only be
    // held as zero. With 19 columns and six values the loop makes 114 loads.
    for (const std::string& odd :
         {std::string("1e300"), std::string("3.5e38"), std::string("-1e39"), std::string("1e-50"),
          std::string(sqlite ? "-9e999" : "'-Infinity'"), std::string("'NaN'")})
        for (const Column& changed : columns)
        {
            SCOPED_TRACE(changed.column + " = " + odd);
            // Resetting all columns in each round means exactly one is odd at a time, so a failure
            // points to a single column.
            setAll(ordinary);
            Run("UPDATE " + changed.table + " SET " + changed.column + " = " + odd);
            QVXCapturedReports reports;
            const QVXVisit loaded = LoadByKey(visit.GetKey());
            // Both references come from the same vector, so comparing addresses tells whether this
            // is the changed column. The other columns must still read 7.5, which shows that one
            // odd number does not spoil its neighbours.
            for (const Column& column : columns)
                EXPECT_EQ(column.read(loaded), &column == &changed ? changed.missing : 7.5) << column.column;
            EXPECT_EQ(loaded.GetGXTest().GetScriptName(), "Bike");
            EXPECT_EQ(reports.Messages(), std::vector<std::string>{});
        }
    // A canopy test starts with no least tidal volume.
    Run("UPDATE GXTest SET GXTestScriptType = 2, GXTestMinTidalVol = 1e300");
    EXPECT_EQ(LoadByKey(visit.GetKey()).GetGXTest().GetMinTidalVol(), 0.0);
}

TEST_P(QVXDataStoreVisitsTest, AStoreThatFailsInAChildLeavesTheVisitWholeAsItWas)
{
    QVXVisit visit = MakeVisit();
    visit.SetTestFlag(QVXVisit::BikeTest, 1);
    visit.GetGXTest() = MakeGXTest();
    visit = StoreNew(visit);

    // The row, the windows and the predicted values are all changed, so that a store that stops
    // midway has something to leave behind in each table.
    QVXVisit changed = visit;
    changed.SetRoom("Lab 5");
    changed.SetModified(true);
    changed.GetGXTest().AddDataWindow(300, 301);
    changed.GetGXTest().SetModified(true);
    changed.GetGXPredicteds().BikeWatts = 120.0;
    changed.GetGXPredicteds().SetModified(true);
    // Only the added window starts at 300, so the store gets as far as the windows before it
    // fails.
    RefuseInsert("GXWindow", "GXWindowStartTime", "300");

    QVXCapturedReports reports;
    EXPECT_EQ(m_dataStore.Store(&changed), DS_STORE_FAILURE);
    EXPECT_FALSE(reports.Messages().empty());
    // In memory everything stays as edited, marks included, so a later store of the same object
    // would write all of it.
    EXPECT_EQ(changed.GetRoom(), "Lab 5");
    EXPECT_TRUE(changed.IsModified());
    EXPECT_TRUE(changed.GetGXTest().IsModified());
    EXPECT_EQ(changed.GetGXTest().GetDataWindows().size(), 3u);
    // In the database everything is as before: the old room, the two original windows and no
    // predicted values, which had not been stored until then.
    EXPECT_EQ(CountRows("PatVisit", " WHERE Room = 'Lab 1'"), 1);
    EXPECT_EQ(CountRows("GXWindow"), 2);
    EXPECT_EQ(CountRows("GXPredicted"), 0);
}

TEST_P(QVXDataStoreVisitsTest, TheStoredLogKeepsStageAndOtherEntriesButNeverEffortsOrEvents)
{
    QVXVisit visit = StoreNew(MakeVisit());
    QVXVisitLogEntriesCollection& log = visit.GetVisitLog();
    // Types 1 and 2 are a stage and a comment, 3 is an effort and 4 an exercise event. Only the
    // stage entry gets a CDU value, which is checked after the load.
    const auto entry = [](int32_t type, const std::string& text, const QVXOleDateTime& time)
    {
        QVXVisitLogEntry item;
        item.SetType(type);
        item.SetText(text);
        item.SetTime(time);
        item.SetCDUs(type == 1 ? 0.5 : 0.0);
        return item;
    };
    // The stage entry has no time. The store gives it one second before the entry that follows, so
    // 10:02:00 makes it 10:01:59, and it sorts in front of that entry when loaded again.
    log.Append(entry(1, "Baseline", QVXOleDateTime()));
    log.Append(entry(2, "comment", QVXOleDateTime(2024, 4, 8, 10, 2, 0)));
    log.Append(entry(3, "IDS_FVC", QVXOleDateTime(2024, 4, 8, 10, 3, 0)));
    log.Append(entry(4, "0", QVXOleDateTime(2024, 4, 8, 10, 4, 0)));
    // The visit itself is not marked as modified here; the change to its log is enough to have the
    // log stored.
    ASSERT_EQ(m_dataStore.Store(&visit), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_FALSE(log.IsModified());
    EXPECT_EQ(log.GetItemAs(0)->GetTime(), QVXOleDateTime(2024, 4, 8, 10, 1, 59));

    QVXVisitLogEntriesCollection loaded;
    loaded.SetOwnerKey(visit.GetKey());
    ASSERT_EQ(m_dataStore.Load(&loaded, &visit), DS_LOAD_SUCCESS);
    // Efforts and events are left out of the table because a load rebuilds them from the efforts
    // and the exercise test; stored copies would appear twice.
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.GetItemAs(0)->GetText(), "Baseline");
    EXPECT_EQ(loaded.GetItemAs(0)->GetTime(), QVXOleDateTime(2024, 4, 8, 10, 1, 59));
    EXPECT_EQ(loaded.GetItemAs(0)->GetCDUs(), 0.5);
    EXPECT_EQ(loaded.GetItemAs(1)->GetText(), "comment");
    EXPECT_FALSE(loaded.IsModified());

    // A lone stage entry without a time is stored as it is.
    QVXVisit lone = StoreNew(MakeVisit());
    // No entry follows from which a time could be taken, so the column stays NULL.
    lone.GetVisitLog().Append(entry(1, "Baseline", QVXOleDateTime()));
    ASSERT_EQ(m_dataStore.Store(&lone), DS_STORE_SUCCESS);
    EXPECT_EQ(CountRows("VisitLogEntry", " WHERE VisitLogEntryTime IS NULL"), 1);
}

namespace
{
// The id becomes the effort's key, which the log tests later find again on the entry made from
// that effort.
QVXFVCEffort MakeFVCEffort(uint8_t kind, const QVXOleDateTime& time, int32_t id)
{
    QVXFVCEffort effort;
    effort.SetEffortTypeID(kind);
    effort.SetEffortTime(time);
    effort.GetKey().SetKey(id);
    effort.SetEffortCDUs(0.25);
    return effort;
}

// Writes each entry as type, text and time in one string, so a whole log compares in a single
// step. The time parts are not padded: 10:05:00 reads 10:5:0.
std::vector<std::string> Entries(const QVXVisitLogEntriesCollection& log)
{
    std::vector<std::string> entries;
    for (int index = 0; index < log.GetCount(); ++index)
    {
        const QVXVisitLogEntry& entry = *log.GetItemAs(index);
        const QVXOleDateTime& time = entry.GetTime();
        entries.push_back(std::to_string(entry.GetType()) + " " + entry.GetText() + " " +
                          std::to_string(time.GetHour()) + ":" + std::to_string(time.GetMinute()) + ":" +
                          std::to_string(time.GetSecond()));
    }
    return entries;
}
} // namespace

TEST_P(QVXDataStoreVisitsTest, TheLogMergesStoredEntriesAndEffortsWithAStageEntryWhereTheStageChanges)
{
    QVXVisit visit = StoreNew(MakeVisit());
    // The stage gets the key 7, so the test can recognise it on the stage entry that the load
    // makes.
    QVXPFProtocolStage baseline;
    baseline.SetIndex(0);
    baseline.SetLabel("Baseline");
    baseline.SetKey(Key("7"));
    visit.GetProtocol().GetStages().Append(baseline);
    QVXFVCEffortsCollection& fvc = visit.GetFVCEfforts();
    // Of the five efforts only the two measured ones at 10:00 and 10:05 may reach the log. The
    // predicted row, the artificial best-of effort and the one dated 2100 must not.
    fvc.Append(MakeFVCEffort(QVXPFEffort::KindPredicted, QVXOleDateTime(1801, 1, 1, 0, 0, 0), 1));
    fvc.Append(MakeFVCEffort(QVXPFEffort::KindMeasured, QVXOleDateTime(2024, 4, 8, 10, 0, 0), 2));
    fvc.Append(MakeFVCEffort(QVXPFEffort::KindMeasured, QVXOleDateTime(2024, 4, 8, 10, 5, 0), 3));
    QVXFVCEffort bestOf = MakeFVCEffort(QVXPFEffort::KindStage, QVXOleDateTime(2024, 4, 8, 10, 5, 1), 4);
    bestOf.SetEffortArtificial(1);
    fvc.Append(bestOf);
    fvc.Append(MakeFVCEffort(QVXPFEffort::KindMeasured, QVXOleDateTime(2100, 1, 1, 1, 1, 1), 5));
    const std::string id = visit.GetKey().GetKey();
    // One comment falls between the two efforts, and the other has exactly the time of the second
    // effort, to settle which comes first.
    Run("INSERT INTO VisitLogEntry (PatVisitID, VisitLogEntryTime, VisitLogEntryText, VisitLogEntryType) "
        "VALUES "
        "(" +
        id + ", '2024-04-08 10:02:00', 'comment', 2), (" + id + ", '2024-04-08 10:05:00', 'same time', 2)");

    QVXVisitLogEntriesCollection log;
    log.SetOwnerKey(visit.GetKey());
    ASSERT_EQ(m_dataStore.Load(&log, &visit), DS_LOAD_SUCCESS);
    // The stage entry is placed one second before the first effort of its stage, at 9:59:59. At
    // 10:05:00 the stored comment comes before the effort.
    EXPECT_EQ(Entries(log),
              (std::vector<std::string>{"1 Baseline 9:59:59", "3 IDS_FVC 10:0:0", "2 comment 10:2:0",
                                        "2 same time 10:5:0", "3 IDS_FVC 10:5:0"}));
    EXPECT_EQ(log.GetItemAs(0)->GetKey().GetKey(), "7");
    EXPECT_EQ(log.GetItemAs(1)->GetKey().GetKey(), "2");
    // The stage entry was made by the load and is not in the table yet. The modified mark makes
    // sure that the next store writes it.
    EXPECT_TRUE(log.IsModified());

    // With a stored stage entry none is made, and the log is as stored.
    Run("INSERT INTO VisitLogEntry (PatVisitID, VisitLogEntryTime, VisitLogEntryText, VisitLogEntryType) "
        "VALUES "
        "(" +
        id + ", '2024-04-08 09:58:00', 'Stored stage', 1)");
    QVXVisitLogEntriesCollection withStage;
    withStage.SetOwnerKey(visit.GetKey());
    ASSERT_EQ(m_dataStore.Load(&withStage, &visit), DS_LOAD_SUCCESS);
    EXPECT_EQ(Entries(withStage),
              (std::vector<std::string>{"1 Stored stage 9:58:0", "3 IDS_FVC 10:0:0", "2 comment 10:2:0",
                                        "2 same time 10:5:0", "3 IDS_FVC 10:5:0"}));
    EXPECT_FALSE(withStage.IsModified());
}

TEST_P(QVXDataStoreVisitsTest, WhichEffortsTheLogTakesAndTheOrderOfEqualTimes)
{
    QVXVisit visit = StoreNew(MakeVisit());
    QVXPFProtocolStage baseline;
    baseline.SetLabel("Baseline");
    visit.GetProtocol().GetStages().Append(baseline);
    const QVXOleDateTime ten(2024, 4, 8, 10, 0, 0);
    // A test without its predicted row in front gives no entries; the
    // exercise efforts have none and are taken.
    visit.GetFVCEfforts().Append(MakeFVCEffort(QVXPFEffort::KindMeasured, ten, 1));
    QVXDLCOEffortsCollection& dlco = visit.GetDLCOEfforts();
    QVXDLCOEffort predicted;
    predicted.SetEffortTypeID(QVXPFEffort::KindPredicted);
    dlco.Append(predicted);
    QVXDLCOEffort measured;
    // Its type is left as a new effort has it, and the log still takes it as a measured one.
    measured.SetEffortTime(ten);
    dlco.Append(measured);
    QVXExFVLEffort exercise;
    // One minute after ten, so that it sorts behind the DLCO effort of the same stage and no
    // second stage entry is needed.
    exercise.SetEffortTime(ten.SecondsLater(60));
    visit.GetGXTest().GetExFVLEfforts().Append(exercise);

    QVXVisitLogEntriesCollection log;
    log.SetOwnerKey(visit.GetKey());
    ASSERT_EQ(m_dataStore.Load(&log, &visit), DS_LOAD_SUCCESS);
    EXPECT_EQ(Entries(log),
              (std::vector<std::string>{"1 Baseline 9:59:59", "3 IDS_DLCO 10:0:0", "3 IDS_EXFVL 10:1:0"}));

    // An effort of a stage the protocol does not have ends the merge.
    visit.GetProtocol().GetStages().Clear();
    QVXCapturedReports reports;
    QVXVisitLogEntriesCollection unknownStage;
    unknownStage.SetOwnerKey(visit.GetKey());
    EXPECT_EQ(m_dataStore.Load(&unknownStage, &visit), DS_LOAD_SUCCESS);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Could not find stage index: 0."});
    EXPECT_EQ(unknownStage.GetCount(), 0);
    EXPECT_TRUE(unknownStage.Exists());

    // Without any source nothing is loaded; an exercise visit adds the
    // test's events.
    QVXVisit empty = StoreNew(MakeVisit());
    QVXVisitLogEntriesCollection nothing;
    nothing.SetOwnerKey(empty.GetKey());
    // No stored entries, no efforts and no exercise test count as a failed load and not as an
    // empty log. The same collection is then used again for the load that succeeds.
    EXPECT_EQ(m_dataStore.Load(&nothing, &empty), DS_LOAD_FAILURE);
    empty.SetTestFlag(QVXVisit::BikeTest, 1);
    empty.GetGXTest() = MakeGXTest();
    Run("INSERT INTO VisitLogEntry (PatVisitID, VisitLogEntryTime, VisitLogEntryText, VisitLogEntryType) "
        "VALUES "
        "(" +
        empty.GetKey().GetKey() + ", '2024-04-08 10:05:00', 'comment', 2)");
    ASSERT_EQ(m_dataStore.Load(&nothing, &empty), DS_LOAD_SUCCESS);
    // The events come from the test's own times: start 10:00, exercise after 120 s, threshold
    // after 600 s, recovery after 900 s and end 10:20. The second threshold is -1 and has no
    // event, and the comment falls into its place by time.
    EXPECT_EQ(Entries(nothing), (std::vector<std::string>{"4 0 10:0:0", "4 2 10:2:0", "2 comment 10:5:0",
                                                          "4 4 10:10:0", "4 3 10:15:0", "4 1 10:20:0"}));
}

TEST_P(QVXDataStoreVisitsTest, AVisitWithEffortsStoresAndReloadsWithTheirLogEntries)
{
    enum
    {
        FVC = 2,
        FEV1 = 4,
        FEV1FEV6 = 69
    };
    QVXVisit visit = MakeVisit();
    QVXFVCEffortsCollection& fvc = visit.GetFVCEfforts();
    // The predicted row has to stand first, as efforts behind a missing one would not be entered
    // in the log.
    fvc.Append(MakeFVCEffort(QVXPFEffort::KindPredicted, QVXOleDateTime(1801, 1, 1, 0, 0, 0), 0));
    QVXFVCEffort effort = MakeFVCEffort(QVXPFEffort::KindMeasured, QVXOleDateTime(2024, 4, 8, 10, 0, 0), 0);
    effort.SetVariable(FVC, 4.25);
    effort.SetVariable(FEV1, 3.5);
    // Selecting the effort makes it a report effort; otherwise the load of report efforts only
    // would leave it out.
    effort.SetSelected(true, 0);
    fvc.Append(effort);
    fvc.SetModified(true);
    visit = StoreNew(visit);
    EXPECT_FALSE(visit.IsModified());
    EXPECT_EQ(CountRows("FVLData"), 2);

    // Only the report efforts first, then all: nothing is read twice and
    // the mark stays.
    QVXVisit loaded;
    loaded.SetKey(visit.GetKey());
    loaded.SetPatient(&m_patient);
    // The 0 asks for the report efforts only. Both rows come, the predicted one and the selected
    // one, and the collection remembers the restriction in its filter.
    ASSERT_EQ(m_dataStore.LoadFullVisit(&loaded, 0, 0), DS_LOAD_SUCCESS);
    ASSERT_EQ(loaded.GetFVCEfforts().GetCount(), 2);
    EXPECT_EQ(loaded.GetFVCEfforts().GetItem(1)->GetVariable(FVC), 4.25);
    EXPECT_EQ(loaded.GetFVCEfforts().GetItem(1)->GetVariable(FEV1), 3.5);
    EXPECT_EQ(loaded.GetFVCEfforts().GetFilter().GetMode(), QVXCollectionFilter::ReportEffortsOnly);
    EXPECT_FALSE(loaded.GetFVCEfforts().IsModified());
    // The protocol was stored with its key only, so the label comes from the stage row that SetUp
    // inserted.
    EXPECT_EQ(Entries(loaded.GetVisitLog()),
              (std::vector<std::string>{"1 Baseline 9:59:59", "3 IDS_FVC 10:0:0"}));
    // Asks for all efforts, but the collection already exists, so it is neither read again nor
    // given another filter.
    m_dataStore.LoadVisitTestData(&loaded, 1, 0);
    EXPECT_EQ(loaded.GetFVCEfforts().GetCount(), 2);
    EXPECT_EQ(loaded.GetFVCEfforts().GetFilter().GetMode(), QVXCollectionFilter::ReportEffortsOnly);

    // The stage entry the load made is stored with the next store.
    ASSERT_TRUE(loaded.GetVisitLog().IsModified());
    ASSERT_EQ(m_dataStore.Store(&loaded), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_EQ(CountRows("VisitLogEntry", " WHERE VisitLogEntryType = 1"), 1);
    // The only row is the stage entry; the effort's entry is left to be rebuilt by the next load.
    EXPECT_EQ(CountRows("VisitLogEntry"), 1);
    EXPECT_EQ(CountRows("FVLData"), 2);
}

TEST_P(QVXDataStoreVisitsTest, TestDataAlreadyLoadedIsNotReadAgainAndOnlyExerciseVisitsLoadTheirTest)
{
    QVXVisit visit = StoreNew(MakeVisit());
    const std::string id = visit.GetKey().GetKey();
    // The rows are inserted with SQL because a store would not write an exercise test for a visit
    // without an exercise flag.
    Run("INSERT INTO GXTest (PatVisitID, ExConsult) VALUES (" + id + ", 'stored');" +
        "INSERT INTO GXPredicted (PatVisitID, BikeWatts) VALUES (" + id + ", 150)");

    // Every test flag 0: the predicted values load, the test does not.
    QVXVisit loaded = LoadByKey(visit.GetKey());
    EXPECT_FALSE(loaded.GetGXTest().Exists());
    EXPECT_TRUE(loaded.GetGXPredicteds().Exists());
    EXPECT_EQ(loaded.GetGXPredicteds().BikeWatts, 150.0);
    // The predicted values point to the exercise test of their visit. This has to be the test
    // inside the object at hand, also after the visit was returned by value.
    EXPECT_EQ(loaded.GetGXPredicteds().GetGXTest(), &loaded.GetGXTest());

    // What exists is left as it is.
    Run("UPDATE GXPredicted SET BikeWatts = 175");
    // With the flag set, the next load brings in the exercise test that was passed over before.
    loaded.SetTestFlag(QVXVisit::TreadmillTest, 1);
    m_dataStore.LoadVisitTestData(&loaded, 1, 0);
    EXPECT_EQ(loaded.GetGXPredicteds().BikeWatts, 150.0);
    EXPECT_TRUE(loaded.GetGXTest().Exists());
    EXPECT_EQ(loaded.GetGXTest().GetExConsult(), "stored");

    // One test's efforts: only the types that have a collection, and a
    // collection that exists only gets the selected-efforts-only mark.
    QVXVisit one;
    one.SetKey(visit.GetKey());
    one.GetProtocol().SetKey(Key(protocolKey));
    // None of these types touches the FVC collection, whose filter stays at 0. The protocol, given
    // by key only, is nevertheless loaded along the way.
    for (int type : {6, 13, 24})
    {
        m_dataStore.LoadOnePFTest(&one, type, 0);
        EXPECT_EQ(one.GetFVCEfforts().GetFilter().GetMode(), 0) << type;
    }
    EXPECT_TRUE(one.GetProtocol().Exists());
    EXPECT_EQ(one.GetProtocol().GetName(), "Bronchodilator");
    // Marked as existing without any effort in it, so the call can do no more than set the filter.
    one.GetFVCEfforts().SetExists(true);
    m_dataStore.LoadOnePFTest(&one, PF_TEST_TYPE_FVC, 0);
    EXPECT_EQ(one.GetFVCEfforts().GetFilter().GetMode(), QVXCollectionFilter::ReportEffortsOnly);
    EXPECT_TRUE(one.GetFVCEfforts().Exists());
}

// Needs no database: the function is static and works on the efforts in memory, so this is a plain
// TEST outside the backend runs.
TEST(QVXDataStoreDerivedFVCVariables, RatiosAreDerivedOnlyWhereAnEffortHasNoneYet)
{
    enum
    {
        FVC = 2,
        FEV1 = 4,
        FEV6 = 7,
        FEF50 = 16,
        FEV1FEV6 = 69,
        FEF50FVC = 293
    };
    // The ratio is a percentage. With FEF50 at 2.0 and FVC at 4.0 it becomes 50; a value already
    // there, 12.5, stays; and an FVC of 0 leaves it at 0 and does not divide.
    struct Case
    {
        const char* name;
        double fvc;
        double ratioBefore;
        double ratioAfter;
    } cases[] = {
        {"derived", 4.0, 0.0, 50.0},
        {"kept", 4.0, 12.5, 12.5},
        {"no FVC", 0.0, 0.0, 0.0},
    };
    for (const Case& test : cases)
    {
        QVXVisit visit;
        QVXFVCEffort predicted =
            MakeFVCEffort(QVXPFEffort::KindPredicted, QVXOleDateTime(1801, 1, 1, 0, 0, 0), 1);
        predicted.SetVariable(FVC, 4.0);
        predicted.SetVariable(FEF50, 2.0);
        visit.GetFVCEfforts().Append(predicted);
        QVXFVCEffort effort =
            MakeFVCEffort(QVXPFEffort::KindMeasured, QVXOleDateTime(2024, 1, 1, 0, 0, 0), 2);
        effort.SetVariable(FVC, test.fvc);
        effort.SetVariable(FEF50, 2.0);
        effort.SetVariable(FEF50FVC, test.ratioBefore);
        effort.SetVariable(FEV1, 3.0);
        effort.SetVariable(FEV6, 3.75);
        visit.GetFVCEfforts().Append(effort);
        QVXDataStore::DerivedFVCVariables(&visit);
        EXPECT_DOUBLE_EQ(visit.GetFVCEfforts().GetItem(1)->GetVariable(FEF50FVC), test.ratioAfter)
            << test.name;
        // The second ratio does not depend on FVC: 3.0 of 3.75 is 80 in all three cases, also
        // where the first one could not be derived.
        EXPECT_DOUBLE_EQ(visit.GetFVCEfforts().GetItem(1)->GetVariable(FEV1FEV6), 80.0) << test.name;
        // The predicted row before the first evaluated effort is left alone.
        EXPECT_EQ(visit.GetFVCEfforts().GetItem(0)->GetVariable(FEF50FVC), 0.0) << test.name;
    }
}

TEST_P(QVXDataStoreVisitsTest, AVisitStoreKilledAtAnyPointLeavesTheOldOrTheNewVisitWhole)
{
    // Two versions of one visit that differ in the row and in every child.
    const auto version = [this](const std::string& tag, int windows, double watts)
    {
        QVXVisit visit = MakeVisit();
        visit.SetTestFlag(QVXVisit::BikeTest, 1);
        visit.SetRoom(tag);
        visit.GetGXTest() = MakeGXTest();
        visit.GetGXTest().SetExConsult(tag);
        for (int window = 0; window < windows; ++window)
            visit.GetGXTest().AddDataWindow(100 + window, 200 + window);
        visit.GetGXPredicteds().BikeWatts = watts;
        visit.GetGXPredicteds().SetModified(true);
        QVXVisitLogEntry note;
        note.SetType(2);
        note.SetText(tag);
        note.SetTime(QVXOleDateTime(2024, 4, 8, 9, 45, 0));
        visit.GetVisitLog().Append(note);
        return visit;
    };
    QVXVisit stored = StoreNew(version("old", 0, 100.0));
    // StoreNew only records a failure and goes on, so the test has to stop here by itself if the
    // first store did not work.
    ASSERT_FALSE(HasFailure());
    QVXVisit changed = version("new", 40, 200.0);
    // The new version takes over the keys and the Exists flags of the stored rows. Without them it
    // would be inserted as a second visit and there would be no old state to overwrite.
    changed.SetKey(stored.GetKey());
    changed.SetExists(true);
    changed.GetGXTest().SetKey(stored.GetGXTest().GetKey());
    changed.GetGXTest().SetExists(true);
    changed.GetGXPredicteds().SetKey(stored.GetGXPredicteds().GetKey());
    changed.GetGXPredicteds().SetExists(true);

    // A fixed seed repeats the same series of delays in each run, although the point a store has
    // reached by then still varies with the machine.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<long> delay(0, 3'000'000);
    int interrupted = 0;
    for (int attempt = 0; attempt < 30; ++attempt)
    {
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        // The child opens a data store of its own, because a database connection must not be used
        // on both sides of a fork.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The child stores the two versions in turn until it is killed;
            // it says when the first store begins. On a loaded machine the
            // server can miss the connection's time-out, which is not what
            // this test is about: the child tries again.
            close(started[0]);
            QVXDataStore store;
            // Ends the child after the third failed attempt. It leaves through _exit, which runs
            // no destructors or exit handlers, so the connection inherited from the parent is not
            // closed from here.
            for (int tries = 1; store.OpenPatientDatabase() != DS_OPEN_SUCCESS; ++tries)
                if (tries == 3)
                    _exit(2);
            const char go = 1;
            if (write(started[1], &go, 1) != 1)
                _exit(3);
            for (int round = 0;; ++round)
            {
                // Starts with the new version and then alternates. The copy is made afresh each
                // round and marked as modified in all its parts, so that every store writes the
                // row and all the children.
                QVXVisit visit = round % 2 == 0 ? changed : stored;
                visit.SetModified(true);
                visit.GetGXTest().SetModified(true);
                visit.GetGXPredicteds().SetModified(true);
                visit.GetVisitLog().SetModified(true);
                if (store.Store(&visit) != DS_STORE_SUCCESS)
                    _exit(4);
            }
        }
        // The parent has to close its own writing end. Otherwise the read below would wait forever
        // if the child ended without writing, as the pipe would still have an open writer.
        close(started[1]);
        char go = 0;
        ASSERT_EQ(read(started[0], &go, 1), 1) << "the child could not open the database";
        close(started[0]);
        // Volatile keeps the compiler from removing the empty loop. Its length, up to three
        // million steps, varies how far the child gets before it is killed.
        volatile long spin = 0;
        for (long step = delay(random); step > 0; --step)
            spin = spin + 1;
        // SIGKILL cannot be caught, so the child has no chance to roll back or close anything;
        // that is left to the database.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that nothing is written any more while the
        // parent reads.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that left by itself has the exit code 2, 3 or 4 for opening, signalling or
        // storing, and its round would prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own: " << WEXITSTATUS(status);
        ++interrupted;

        QVXVisit loaded;
        loaded.SetKey(stored.GetKey());
        ASSERT_EQ(m_dataStore.LoadFullVisit(&loaded, 1, 0), DS_LOAD_SUCCESS);
        // The room tells which version the row belongs to; everything read from the children must
        // then match that version.
        const std::string tag = loaded.GetRoom();
        ASSERT_TRUE(tag == "old" || tag == "new") << tag;
        const QVXVisit& expected = tag == "old" ? stored : changed;
        EXPECT_EQ(loaded.GetGXTest().GetExConsult(), tag) << attempt;
        EXPECT_EQ(loaded.GetGXTest().GetDataWindows(), expected.GetGXTest().GetDataWindows()) << attempt;
        EXPECT_EQ(loaded.GetGXPredicteds().BikeWatts, expected.GetGXPredicteds().BikeWatts) << attempt;
        // Only the comments are collected, because the load adds events of the exercise test to
        // the log. Exactly one note with the right tag means that the old one was replaced and not
        // joined by the new one.
        std::vector<std::string> notes;
        for (int index = 0; index < loaded.GetVisitLog().GetCount(); ++index)
            if (loaded.GetVisitLog().GetItemAs(index)->GetType() == 2)
                notes.push_back(loaded.GetVisitLog().GetItemAs(index)->GetText());
        EXPECT_EQ(notes, std::vector<std::string>{tag}) << attempt;
        // One row each shows that no interrupted round left a second test or set of predicted
        // values behind.
        EXPECT_EQ(CountRows("GXTest"), 1);
        EXPECT_EQ(CountRows("GXPredicted"), 1);
    }
    EXPECT_EQ(interrupted, 30);
}

// Runs the TEST_P cases for the database backends; the plain TEST for the derived variables is not
// part of it.
QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStoreVisitsTest);
