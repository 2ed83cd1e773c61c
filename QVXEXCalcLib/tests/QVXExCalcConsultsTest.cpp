/*
 * Exercises the consult functions on a patient database: running the pulmonary and exercise
 * interpretations, saving their texts with a review status, and editing a doctor's own statements.
 * The fixture logs in a staff member with the right to edit patients and points the consults at a
 * temporary folder, into which the tests write the doctors' rule files. A run goes from the staff
 * member's doctor ID to the stored doctor, from there to the file names and then to the text.
 * Saves are checked through the audit records they leave. The last test goes through the server
 * object with a session of its own and checks return codes and refusals.
 */
#include "QVXExCalcConsults.h"

#include "QVXExCalcAuditTrail.h"
#include "QVXExCalcSecurity.h"
#include "QVXExCalcSession.h"

#include "CQVXExCalc.h"
#include "QVXExCalcAuditRecords.h"
#include "QVXCapturedReports.h"
#include "QVXConsultFixture.h"
#include "QVXInterpDoctor.h"
#include "QVXPatientDataStoreTest.h"
#include "QVXPatientFile.h"
#include "QVXRegistry.h"
#include "QVXSyntheticBreaths.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
}

class QVXExCalcConsultsTest : public QVXPatientDataStoreTest
{
protected:
    void SetUp() override
    {
        QVXPatientDataStoreTest::SetUp();
        // The base SetUp may have skipped or failed, which ends only that function; without this
        // check the code below would use a store that may not be open.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_dataStore.SetEnableAuditing(true);
        m_trail.SetOptions(true, true);
        QVXRole role;
        role.SetName("Doctor");
        role.SetRight(QVXRole::EditPatient, true);
        ASSERT_EQ(m_dataStore.Store(&role), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        QVXStaff& staff = m_session.LoggedInStaff;
        staff.SetLastName("Martin");
        staff.SetFirstName("Anne");
        staff.SetIDNum("D-4");
        staff.SetLogin("anne.martin");
        // Copied after Store, so the session holds the role as the store left it.
        m_session.Role = role;
        m_session.ApplicationID = QVXExCalcConsults::reviewAppID;
        m_consults.SetConfigFolder(m_folder.Path());
    }

    void TearDown() override
    {
        m_trail.Close();
        QVXPatientDataStoreTest::TearDown();
    }

    // Stores a doctor whose rule files are named by the arguments and returns the key as the staff
    // member's doctor ID. The files themselves are not written here. The cast keeps eight bits, so
    // a key of 257 would come back as 1; the few doctors a test stores stay far below that.
    uint8_t StoreDoctor(const std::string& library, const std::string& limits,
                        const std::string& degrees = "", const std::string& borderline = "")
    {
        QVXInterpDoctor doctor;
        doctor.SetName("Dr " + library);
        doctor.SetStatementFileName(library);
        doctor.SetLimitFileName(limits);
        doctor.SetDegreeFileName(degrees);
        doctor.SetBdrFileName(borderline);
        EXPECT_EQ(m_dataStore.Store(&doctor), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return static_cast<uint8_t>(doctor.GetKey().GetLongKey());
    }

    QVXTestFolder m_folder;
    QVXExCalcSession m_session;
    QVXDataStore m_auditStore;
    // From here on each member is built from ones declared above it: the trail from store and
    // session, the security from the trail, the consults from the security. Reordering them would
    // pass objects that are not yet constructed.
    QVXExCalcAuditTrail m_trail{m_auditStore, m_session};
    QVXRegistry m_settings;
    QVXExCalcSecurity m_security{m_session, m_dataStore, m_trail, m_settings};
    QVXExCalcConsults m_consults{m_session, m_dataStore, m_security, m_settings};
};

TEST_P(QVXExCalcConsultsTest, ThePulmonaryConsultIsTheInterpretationOfTheCurrentVisit)
{
    using namespace consultfixture;
    // The rule files are copied into the test's folder, so the consults and the engine run by hand
    // further down read the same ones.
    for (const char* name : {LIMITS, DEGREES, BORDERLINE, LIBRARY, CONSULT_WORDS})
        WriteFile(m_folder.File(name), QVXReadWholeFile(FixtureFolder() + name));
    for (int parameter : {2, 4, 9, 19, 24})
        DefineVariable(parameter, "[FVLData]");
    const std::vector<Result> results = {FVC(4.6), FEV1(3.7), FEV1FVC(80.4), FEF75(1.7), FEF2575(3.9)};
    QVXVisit visit = VisitWith(results);

    std::string consult = "untouched";
    bool consultSet = true;
    // No interpreting doctor for the member.
    ASSERT_TRUE(m_consults.RunConsult(0, &visit, consult, consultSet));
    // A member without a doctor is not a failure: the call succeeds and the consult text says what
    // to do.
    EXPECT_EQ(consult, QVXExCalcConsults::noDoctorText);
    // The last 16 characters are the space, the quoted name and the period, which shows that the
    // text ends whole.
    EXPECT_EQ(consult.substr(consult.size() - 16), " \"Staff Editor\".");

    m_session.LoggedInStaff.SetPFInterpDoctorID(StoreDoctor(LIBRARY, LIMITS, DEGREES, BORDERLINE));
    ASSERT_TRUE(m_consults.RunConsult(0, &visit, consult, consultSet));
    EXPECT_TRUE(consultSet);

    // The same as the engine run by hand on the same files.
    const std::string previous = QVXPFConsult::s_configFolder;
    // The folder is a static member shared by all engines. It is put back after the run, so later
    // tests do not look in this test's folder.
    QVXPFConsult::s_configFolder = m_folder.Path();
    QVXPFConsult engine;
    NameRuleFiles(engine);
    // Last name, then first name, of the staff member the fixture logged in; the consults have to
    // build the same string for the texts to match.
    engine.m_doctorNames = "Martin, Anne";
    engine.LoadVisitValues(VariablesOf(results), visit);
    engine.Interpret(&visit);
    QVXPFConsult::s_configFolder = previous;
    EXPECT_EQ(consult, engine.m_consultText);
    // Eleven characters of statements and the line end make 13. Comparing with fixed text as well
    // catches the case where both runs go wrong alike.
    EXPECT_EQ(consult.substr(0, 13), "S200.  S62.\r\n");
    EXPECT_NE(consult.find("Martin, Anne"), std::string::npos);

    // A doctor id whose record is gone is a database failure.
    m_session.LoggedInStaff.SetPFInterpDoctorID(99);
    EXPECT_FALSE(m_consults.RunConsult(0, &visit, consult, consultSet));
}

TEST_P(QVXExCalcConsultsTest, TheExerciseConsultNeedsAnExerciseTestAndBothDoctors)
{
    synthetic::GXVisit test;
    synthetic::FillRampTest(test, 850);
    QVXVisit& visit = test.visit;
    // A canopy test does not count as an exercise test, so the call succeeds but leaves the text
    // alone and clears the flag.
    visit.SetTestFlag(QVXVisit::NKTCanopyTest, 1);
    std::string consult = "untouched";
    bool consultSet = true;
    ASSERT_TRUE(m_consults.RunConsult(1, &visit, consult, consultSet));
    EXPECT_FALSE(consultSet);
    EXPECT_EQ(consult, "untouched");

    visit.SetTestFlag(QVXVisit::BikeTest, 1);
    // Only one of the two doctors is set, and that gives the same text as having none.
    m_session.LoggedInStaff.SetEXInterpDoctorID(StoreDoctor("ExLib.txt", "ExLmt.txt"));
    ASSERT_TRUE(m_consults.RunConsult(1, &visit, consult, consultSet));
    EXPECT_TRUE(consultSet);
    EXPECT_EQ(consult, QVXExCalcConsults::noDoctorText);

    m_session.LoggedInStaff.SetNBGInterpDoctorID(StoreDoctor("NBGLib.txt", "NBGLmt.txt"));
    // Statement number N reads "SN.", so the consult itself tells which statements the rules
    // chose: "S13." is statement 13.
    std::string library = "Statements 300\n";
    for (int number = 1; number <= 299; ++number)
        library += std::to_string(number) + " S" + std::to_string(number) + ".\n";
    // The last statement is a placeholder; the consult is expected to end with the doctor's name.
    library += "300 replaced by the doctor\n";
    std::string limits = "limits\n\n\nATVO2 0\nMVVFEV 35\n\n\n";
    for (int ordinal = 1; ordinal <= 64; ++ordinal)
        limits += "L" + std::to_string(ordinal) + " 1\n";
    for (const char* name : {"ExLib.txt", "NBGLib.txt"})
        WriteFile(m_folder.File(name), library);
    for (const char* name : {"ExLmt.txt", "NBGLmt.txt"})
        WriteFile(m_folder.File(name), limits);
    visit.GetGXTest().SetExConExerStoppedReason("fatigue");
    visit.GetGXTest().SetProtocolName("Ramp");
    QVXCapturedReports reports;
    ASSERT_TRUE(m_consults.RunConsult(1, &visit, consult, consultSet));
    // The streamed front() is evaluated only when the check fails, that is when there is a message
    // to show.
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();
    // The header with the test's texts, the rules' first statement, and the
    // doctor's name at the end.
    EXPECT_EQ(consult.rfind("S50. Ramp\r\nS51. fatigue\r\n", 0), 0u) << consult;
    EXPECT_NE(consult.find("S13.\r\n"), std::string::npos);
    // Twelve characters of name and the line end make 14.
    EXPECT_EQ(consult.substr(consult.size() - 14), "Martin, Anne\r\n");
}

TEST_P(QVXExCalcConsultsTest, SavingStoresTheTextsAndAuditsTheReviewStatusChange)
{
    QVXPatientFile patientFile;
    patientFile.GetPatient().GetKey().SetKey(std::string("{0E3B1A52-6C1D-4E3A-9F77-2B5E8D4C1A90}"));
    QVXVisit visit;
    visit.SetTestFlag(QVXVisit::BikeTest, 1);
    // The status before the save; together with the 5 passed below it gives the audit text "2,5",
    // old value first.
    visit.GetReviewStatus().SetIdentifier(2);
    int stores = 0;
    // Stands in for the real write and counts its calls. It refers to a local variable, so it must
    // not be called once this test has returned.
    m_consults.SetStorePatientFile([&stores](QVXPatientFile&) { return ++stores > 0; });
    int32_t success = -1;
    ASSERT_TRUE(
        m_consults.SaveConsultForCurrentVisit(&patientFile, &visit, "PF text", "EX text", 5, success));
    EXPECT_EQ(success, QVXExCalcConsults::saved);
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(visit.GetPFConsult(), "PF text");
    EXPECT_EQ(visit.GetGXTest().GetExConsult(), "EX text");
    EXPECT_EQ(visit.GetReviewStatus().GetIdentifier(), 5);
    const std::vector<QVXAuditRecord> records = StoredAuditRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].GetType(), 40);
    EXPECT_EQ(records[0].GetAppID(), 8);
    EXPECT_EQ(records[0].GetData2(), "2,5");

    // A failed store is a database failure.
    m_consults.SetStorePatientFile([](QVXPatientFile&) { return false; });
    // The callback's false comes back as the result of the save.
    EXPECT_FALSE(m_consults.SaveConsultForCurrentVisit(&patientFile, &visit, "PF", "EX", 6, success));
}

TEST_P(QVXExCalcConsultsTest, StatementsAreEditedInMemoryAndStoredRenumbered)
{
    // Nothing loaded: an edit does nothing.
    m_consults.EditConsultStatement(QVXExCalcConsults::Insert, "lost", 0);
    EXPECT_EQ(m_consults.GetStatements().GetCount(), 0);
    int32_t count = -1;
    // With no statements stored for this consult type the call returns false.
    EXPECT_FALSE(m_consults.GetConsultStatementCount(count, 1));

    QVXConsultStatementCollection own;
    // The ID number of the logged-in staff member, by which the statements are found again; the 1
    // is the consult type asked for below.
    own.SetDoctorIDNum("D-4");
    own.SetConsultType(1);
    for (const char* text : {"first", "second", "third"})
    {
        QVXConsultStatement statement;
        statement.SetStatement(text);
        own.Append(statement);
    }
    ASSERT_EQ(m_dataStore.Store(&own), DS_STORE_SUCCESS) << m_dataStore.GetLastError();

    // This call loads the statements; the edits that follow work on that list.
    ASSERT_TRUE(m_consults.GetConsultStatementCount(count, 1));
    EXPECT_EQ(count, 3);
    m_consults.EditConsultStatement(QVXExCalcConsults::Insert, "new first", 0);
    // The insert moved everything down by one, so "third" is now at index 3 and no longer at 2.
    m_consults.EditConsultStatement(QVXExCalcConsults::Replace, "third, edited", 3);
    // Past the end nothing happens: no appending after the last one.
    m_consults.EditConsultStatement(QVXExCalcConsults::Insert, "appended", 4);
    std::string text;
    int32_t id = -1;
    ASSERT_TRUE(m_consults.GetConsultStatement(0, text, id));
    EXPECT_EQ(text, "new first");
    // Four statements have the indexes 0 to 3, so 4 is refused here just as it was for the insert.
    EXPECT_FALSE(m_consults.GetConsultStatement(4, text, id));
    ASSERT_TRUE(m_consults.StoreConsultStatements());

    ASSERT_TRUE(m_consults.GetConsultStatementCount(count, 1));
    ASSERT_EQ(count, 4);
    const std::vector<std::string> texts = {"new first", "first", "second", "third, edited"};
    for (int32_t index = 0; index < count; ++index)
    {
        ASSERT_TRUE(m_consults.GetConsultStatement(index, text, id));
        EXPECT_EQ(text, texts[static_cast<size_t>(index)]);
        // IDs follow the position, starting at 1: the inserted statement takes 1, and "first",
        // stored before it was there, moves to 2.
        EXPECT_EQ(id, index + 1);
    }
    const std::vector<QVXAuditRecord> records = StoredAuditRecords();
    // Storing leaves one record for the whole list; the edits in memory leave none.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].GetType(), 42);
    EXPECT_EQ(records[0].GetData1(), 1);
}

TEST_P(QVXExCalcConsultsTest, TheServerRefusesASaveWithoutTheEditRightAndNamesAnUnknownFunction)
{
    // A new session with nobody logged in and no role, unlike the fixture's, so the save is
    // refused.
    QVXExCalcSession session;
    std::shared_ptr<IQVXExCalc> server = QVXCreateExCalc(QVX_EXCALC_PROGID, session);
    ASSERT_NE(server, nullptr);
    int32_t success = -1;
    EXPECT_EQ(server->SaveConsultForCurrentVisit("PF", "EX", 3, &success), E_ACCESSDENIED);
    // The output is set even on refusal: the -1 put there beforehand is gone.
    EXPECT_EQ(success, 0);

    session.LoggedInStaff.SetLogin("anne.martin");
    int32_t canDo = -1;
    EXPECT_EQ(server->CanPerformFunction(15, &canDo), S_OK);
    EXPECT_EQ(canDo, 1);
    QVXCapturedReports reports;
    // An unknown function number is an error and not a plain "no": the answer is 0, and the
    // exception carries code 1034 with the number in its text.
    EXPECT_EQ(server->CanPerformFunction(14, &canDo), DISP_E_EXCEPTION);
    EXPECT_EQ(canDo, 0);
    EXPECT_EQ(server->GetLastException().code, 1034);
    EXPECT_NE(server->GetLastException().description.find("Fonction App Inconnue: 14."), std::string::npos);

    // Without a current visit there is no consult to give.
    std::string consult = "untouched";
    EXPECT_EQ(server->RunConsult(1, &consult), S_OK);
    EXPECT_EQ(consult, "untouched");
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXExCalcConsultsTest);
} // namespace
