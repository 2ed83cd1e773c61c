/*
 * Runs the schema revisions against a real database on each backend and checks what they leave
 * behind. A typical test applies some or all revisions, stores rows as an older database would
 * hold them, applies the rest, and reads the result back through the same connection. Which
 * revisions are done is recorded in the database itself, so tests can stop early or delete a
 * record to make a revision run again. Revisions may also carry a query for rows that stand in
 * their way; those rows are reported in a message box, which the tests catch through the UI hooks,
 * and the open still succeeds.
 */
#include "QVXDbConnection.h"
#include "QVXDbMigrations.h"
#include "QVXDbStatement.h"
#include "QVXRecordset.h"

#include "QVXCapturedMessages.h"
#include "QVXDateTime.h"
#include "QVXTestDatabase.h"
#include "QVXUIHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Gives each test one open connection, m_connection, and two helpers that query through it. The
// helpers paste table names and conditions straight into the SQL, so they take only text fixed in
// the tests.
class QVXDbMigrationsTest : public QVXBackendTest
{
protected:
    void SetUp() override
    {
        QVXBackendTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before a connection is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenConnection(m_connection);
    }

    // Returns -1 when the query yields no row, for instance because the table is missing; no
    // expected count equals that, so the calling check fails. The condition is appended directly
    // to the table name and must therefore begin with a space.
    int CountRows(const std::string& table, const std::string& where = std::string())
    {
        QVXDbStatement count(m_connection, "SELECT COUNT(*) AS Rows FROM " + table + where);
        if (count.Step() != QVXDbStepResult::Row)
            return -1;
        return count.GetInt32("Rows");
    }

    // Selects zero rows, so an existing table gives Done at once whatever it holds. A missing
    // table makes either the prepare or the step fail, and both count as absent.
    bool TableExists(const std::string& table)
    {
        QVXDbStatement probe(m_connection, "SELECT * FROM " + table + m_connection.GetDialect().Limit(0));
        return probe.IsPrepared() && probe.Step() == QVXDbStepResult::Done;
    }

    QVXDbConnection m_connection;
};
} // namespace

TEST_P(QVXDbMigrationsTest, ThePatientSchemaIsAppliedOnceAndAgainChangesNothing)
{
    // A database without a schema reports -1 rather than 0 or an error.
    EXPECT_EQ(m_connection.GetDatabaseVersion(), -1);
    ASSERT_TRUE(ApplySchemaRevisions(m_connection, QVXDbDatabaseKind::Patient))
        << m_connection.GetLastError();
    EXPECT_EQ(m_connection.GetDatabaseVersion(), 600);
    EXPECT_EQ(GetAppliedSchemaRevisions(m_connection), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // Applied twice more, the second time through a new connection, which can learn only from the
    // database that nothing is left to do.
    ASSERT_TRUE(ApplySchemaRevisions(m_connection, QVXDbDatabaseKind::Patient))
        << m_connection.GetLastError();
    QVXDbConnection second;
    OpenConnection(second);
    ASSERT_TRUE(ApplySchemaRevisions(second, QVXDbDatabaseKind::Patient)) << second.GetLastError();
    EXPECT_EQ(GetAppliedSchemaRevisions(m_connection), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(CountRows("Version"), 1);
    // The first-start rows are laid once.
    EXPECT_EQ(CountRows("PFProtocol"), 1);
    EXPECT_EQ(CountRows("PFProtocolStage"), 1);
    EXPECT_EQ(m_connection.GetDatabaseVersion(), 600);
}

TEST_P(QVXDbMigrationsTest, VisitsSharingADTXNameAreRenamedBeforeTheNameBecomesUnique)
{
    const std::vector<QVXSchemaRevision>& all = GetSchemaRevisions(Backend(), QVXDbDatabaseKind::Patient);
    // Taken by position, the first eight entries; the check below makes sure that position and
    // revision number still agree, so that the rename has not run before the visits are stored.
    const std::vector<QVXSchemaRevision> before(all.begin(), all.begin() + 8);
    ASSERT_EQ(before.back().revision, 8);
    ASSERT_TRUE(ApplySchemaRevisions(m_connection, before)) << m_connection.GetLastError();
    ASSERT_TRUE(m_connection.ExecuteScript("INSERT INTO Patient (PatientGUID) VALUES ('{P}')"))
        << m_connection.GetLastError();
    // The rename puts _visit and the id before the last dot: a.b.dtx of visit 23 becomes
    // a.b_visit23.dtx, and .dtx of visit 25 becomes _visit25.dtx. Names are compared with case, so
    // Smith.dtx stays. If the new name is held, a number from 2 up follows: visit 7 wants
    // b_visit7, held by visit 6, then b_visit7_2, held by visit 8, and ends as b_visit7_3. Names
    // held by later ids count as well.
    struct Visit
    {
        int32_t id;
        const char* stored;
        const char* upgraded;
    };
    // Inserted in this order: the lower id keeps the name even when its row
    // came later.
    const Visit visits[] = {
        {12, "smith.dtx", "smith_visit12.dtx"},
        {11, "smith.dtx", "smith.dtx"},
        {13, "smith.dtx", "smith_visit13.dtx"},
        {14, "smith_2.dtx", "smith_2.dtx"},
        {20, "jones", "jones"},
        {21, "jones", "jones_visit21"},
        {22, "a.b.dtx", "a.b.dtx"},
        {23, "a.b.dtx", "a.b_visit23.dtx"},
        {24, ".dtx", ".dtx"},
        {25, ".dtx", "_visit25.dtx"},
        {26, "Smith.dtx", "Smith.dtx"},
        // A name the rename would choose is held already: a further number.
        {1, "a.dtx", "a.dtx"},
        {2, "a_visit3.dtx", "a_visit3.dtx"},
        {3, "a.dtx", "a_visit3_2.dtx"},
        {4, "a_visit3.dtx", "a_visit3_visit4.dtx"},
        {5, "b", "b"},
        {6, "b_visit7", "b_visit7"},
        {7, "b", "b_visit7_3"},
        {8, "b_visit7_2", "b_visit7_2"},
        {30, "", ""},
        {31, "", ""},
    };
    for (const Visit& visit : visits)
        ASSERT_TRUE(m_connection.Execute("INSERT INTO PatVisit (PatVisitID, PatientGUID, DTXName) VALUES (?, "
                                         "'{P}', ?)",
                                         {QVXDbValue::Int32(visit.id), QVXDbValue::Text(visit.stored)}))
            << m_connection.GetLastError();

    // Revisions 1 to 8 are recorded, so only 9 to 12 run here, over the visits just stored.
    ASSERT_TRUE(ApplySchemaRevisions(m_connection, QVXDbDatabaseKind::Patient))
        << m_connection.GetLastError();
    for (const Visit& visit : visits)
    {
        QVXDbStatement name(m_connection, "SELECT DTXName FROM PatVisit WHERE PatVisitID = ?");
        ASSERT_TRUE(name.BindInt32(1, visit.id));
        ASSERT_EQ(name.Step(), QVXDbStepResult::Row) << name.GetLastError();
        EXPECT_EQ(name.GetText("DTXName"), visit.upgraded) << visit.id;
    }

    // From now on a stored name is refused; empty names are not names.
    const std::string insert = "INSERT INTO PatVisit (PatVisitID, PatientGUID, DTXName) VALUES (?, '{P}', ?)";
    EXPECT_FALSE(m_connection.Execute(insert, {QVXDbValue::Int32(40), QVXDbValue::Text("smith.dtx")}));
    // The kind is checked because a refusal for another reason, such as a bad column, would also
    // make Execute return false.
    EXPECT_EQ(m_connection.GetLastErrorKind(), QVXDbErrorKind::UniqueViolation)
        << m_connection.GetLastError();
    // Visits 30 and 31 already hold the empty name, so this is the third one.
    EXPECT_TRUE(m_connection.Execute(insert, {QVXDbValue::Int32(41), QVXDbValue::Text("")}))
        << m_connection.GetLastError();
}

// The database the revision report's reproducer lays: revisions 1 to 9 and
// three visits whose second copy's new name the second visit holds.
TEST_P(QVXDbMigrationsTest, ARenamedCopyTakesNoNameAVisitHoldsAndTheDatabaseOpens)
{
    const std::vector<QVXSchemaRevision>& all = GetSchemaRevisions(Backend(), QVXDbDatabaseKind::Patient);
    // One revision further than in the test above: the rename has to come after revision 9 for the
    // names below to change.
    const std::vector<QVXSchemaRevision> before(all.begin(), all.begin() + 9);
    ASSERT_EQ(before.back().revision, 9);
    ASSERT_TRUE(ApplySchemaRevisions(m_connection, before)) << m_connection.GetLastError();
    // No ids are given, so the empty table numbers the visits 1, 2 and 3. The third is to be
    // renamed to a_visit3.dtx, which is exactly what the second holds, and so moves on to
    // a_visit3_2.dtx.
    ASSERT_TRUE(m_connection.ExecuteScript(
        "INSERT INTO Patient (PatientGUID) VALUES ('{P}');"
        "INSERT INTO PatVisit (PatientGUID, DTXName) VALUES ('{P}', 'a.dtx');"
        "INSERT INTO PatVisit (PatientGUID, DTXName) VALUES ('{P}', 'a_visit3.dtx');"
        "INSERT INTO PatVisit (PatientGUID, DTXName) VALUES ('{P}', 'a.dtx');"))
        << m_connection.GetLastError();

    ASSERT_TRUE(ApplySchemaRevisions(m_connection, QVXDbDatabaseKind::Patient))
        << m_connection.GetLastError();
    std::vector<std::string> names;
    QVXDbStatement stored(m_connection, "SELECT DTXName FROM PatVisit ORDER BY PatVisitID");
    while (stored.Step() == QVXDbStepResult::Row)
        names.push_back(stored.GetText("DTXName"));
    EXPECT_EQ(names, (std::vector<std::string>{"a.dtx", "a_visit3.dtx", "a_visit3_2.dtx"}));
    // All twelve are recorded, so the unique name was reached and not stopped by the clash.
    EXPECT_EQ(GetAppliedSchemaRevisions(m_connection), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_P(QVXDbMigrationsTest, AuditAndQueryDatabasesCarryVersion500)
{
    ASSERT_TRUE(ApplySchemaRevisions(m_connection, QVXDbDatabaseKind::Audit)) << m_connection.GetLastError();
    EXPECT_EQ(m_connection.GetDatabaseVersion(), 500);

    // A database of its own, since the one behind m_connection now carries the audit schema.
    QVXTestDatabase queryDatabase(Backend());
    QVXDbConnection query;
    ASSERT_TRUE(query.Open(queryDatabase.Settings())) << query.GetLastError();
    if (Backend() == QVXDbBackend::PostgreSQL)
    {
        ASSERT_TRUE(ApplySchemaRevisions(query, QVXDbDatabaseKind::Query)) << query.GetLastError();
        EXPECT_EQ(query.GetDatabaseVersion(), 500);
    }
    else
    {
        // Only the shared server has a query database.
        EXPECT_FALSE(ApplySchemaRevisions(query, QVXDbDatabaseKind::Query));
        EXPECT_EQ(query.GetLastError(), "This kind of database does not exist on this database system.");
        // Still without a version: the refusal came before anything was written.
        EXPECT_EQ(query.GetDatabaseVersion(), -1);
    }
}

TEST_P(QVXDbMigrationsTest, AFailingRevisionLeavesTheDatabaseAsItWas)
{
    // Revision 1 is sound, and so is the first statement of revision 2; the misspelt TABEL then
    // fails halfway through. Both tables must be gone afterwards, which shows that all pending
    // revisions share one transaction instead of committing one by one.
    std::vector<QVXSchemaRevision> revisions = {
        {1, "first", "CREATE TABLE First (A INTEGER)"},
        {2, "broken", "CREATE TABLE Second (B INTEGER); CREATE TABEL Third (C INTEGER)"},
    };
    EXPECT_FALSE(ApplySchemaRevisions(m_connection, revisions));
    std::string error = m_connection.GetLastError();
    // rfind from position 0 tests for a prefix: the message opens with the number of the failed
    // revision, and the database's own words follow.
    EXPECT_EQ(error.rfind("Schema revision 2 failed: ", 0), 0u) << error;
    EXPECT_NE(error.find("syntax error"), std::string::npos) << error;
    EXPECT_FALSE(TableExists("First"));
    EXPECT_FALSE(TableExists("Second"));
    EXPECT_TRUE(GetAppliedSchemaRevisions(m_connection).empty());
    // The rollback has to close the transaction too, or the next call on this connection would be
    // refused.
    EXPECT_EQ(m_connection.GetTransactionDepth(), 0);
}

TEST_P(QVXDbMigrationsTest, OnlyRevisionsNotYetAppliedRun)
{
    std::vector<QVXSchemaRevision> revisions = {{1, "first", "CREATE TABLE First (A INTEGER)"}};
    ASSERT_TRUE(ApplySchemaRevisions(m_connection, revisions)) << m_connection.GetLastError();
    // Running revision 1 again would fail: the table exists.
    revisions.push_back({2, "second", "CREATE TABLE Second (B INTEGER)"});
    ASSERT_TRUE(ApplySchemaRevisions(m_connection, revisions)) << m_connection.GetLastError();
    EXPECT_EQ(GetAppliedSchemaRevisions(m_connection), (std::vector<int>{1, 2}));
    EXPECT_TRUE(TableExists("Second"));

    // Both revisions are already applied, so the call would have nothing to do; it is refused all
    // the same, because the open transaction is checked regardless of pending work.
    ASSERT_TRUE(m_connection.BeginTransaction());
    EXPECT_FALSE(ApplySchemaRevisions(m_connection, revisions));
    EXPECT_EQ(m_connection.GetLastError(), "The schema cannot change inside a transaction.");
    m_connection.RollbackTransaction();
}

TEST_P(QVXDbMigrationsTest, AnOlderDatabaseGetsTheFirstStartRowsAndKeepsItsOwn)
{
    // The database as it was before the first-start rows were laid, with a
    // default protocol and calibration defaults of the site's own.
    std::vector<QVXSchemaRevision> older;
    // Selected by number, not by position as above, so this holds even if entries are added or
    // moved.
    for (const QVXSchemaRevision& revision : GetSchemaRevisions(Backend(), QVXDbDatabaseKind::Patient))
        if (revision.revision < 9)
            older.push_back(revision);
    ASSERT_TRUE(ApplySchemaRevisions(m_connection, older)) << m_connection.GetLastError();
    // A key unlike any the revisions lay, so that the checks below can tell the site's protocol
    // from the built-in one.
    const std::string siteProtocol = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";
    ASSERT_TRUE(m_connection.Execute("INSERT INTO PFProtocol (PFProtocolGUID, PFProtocolName, "
                                     "PFProtocolIsDefault, ChallengeAgentID) VALUES (?, 'Site', 1, 1)",
                                     {QVXDbValue::Text(siteProtocol)}))
        << m_connection.GetLastError();
    // Values that differ from the laid default of 22 for the temperature, so an overwrite would
    // show.
    ASSERT_TRUE(
        m_connection.Execute("INSERT INTO CalibrationDefaults (HardwareID, TemperatureDflt, SyringeDflt) "
                             "VALUES (21, 18.5, 1.0)"))
        << m_connection.GetLastError();

    ASSERT_TRUE(ApplySchemaRevisions(m_connection, QVXDbDatabaseKind::Patient))
        << m_connection.GetLastError();
    // The site's default stays the only one, without a stage added to it.
    EXPECT_EQ(CountRows("PFProtocol"), 1);
    // One protocol in all and one that matches by key and default flag: together these rule out
    // both a second default and a replaced one.
    EXPECT_EQ(
        CountRows("PFProtocol", " WHERE PFProtocolIsDefault = 1 AND PFProtocolGUID = '" + siteProtocol + "'"),
        1);
    EXPECT_EQ(CountRows("PFProtocolStage"), 0);
    // Its own row stays as it was; every other analyzer model gets one.
    QVXDbStatement own(m_connection,
                       "SELECT TemperatureDflt, SyringeDflt FROM CalibrationDefaults WHERE HardwareID = 21");
    ASSERT_EQ(own.Step(), QVXDbStepResult::Row);
    // 18.5 and 1.0 have exact binary forms, so comparing doubles for equality is sound here, as it
    // is for 40.5 and 180.25 in the alarm test.
    EXPECT_EQ(own.GetDouble("TemperatureDflt"), 18.5);
    EXPECT_EQ(own.GetDouble("SyringeDflt"), 1.0);
    // The total includes the site's own row for model 21; a second row for that model would make
    // it 66.
    EXPECT_EQ(CountRows("CalibrationDefaults"), 65);
    // A model the site had not set gets the laid 22, not the site's 18.5.
    EXPECT_EQ(CountRows("CalibrationDefaults", " WHERE HardwareID = 30 AND TemperatureDflt = 22"), 1);
}

TEST_P(QVXDbMigrationsTest, AlarmSetsKeepTheirAlarmsUntilTheSetIsDeleted)
{
    ASSERT_TRUE(ApplySchemaRevisions(m_connection, QVXDbDatabaseKind::Patient))
        << m_connection.GetLastError();
    const std::string setKey = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";
    QVXRecordset sets(m_connection, "AlarmSet", "AlarmSetGUID");
    ASSERT_TRUE(sets.AddNew());
    sets.SetText("AlarmSetGUID", setKey);
    sets.SetText("AlarmSetName", "Exercise");
    ASSERT_TRUE(sets.Update()) << sets.GetLastError();

    // AlarmID is the key of this recordset, yet the test never sets it; the database numbers the
    // rows.
    QVXRecordset alarms(m_connection, "Alarm", "AlarmID", true);
    std::vector<int64_t> ids;
    for (int32_t index = 0; index < 2; ++index)
    {
        ASSERT_TRUE(alarms.AddNew());
        alarms.SetText("AlarmSetGUID", setKey);
        alarms.SetInt32("AlarmIndex", index);
        alarms.SetText("AlarmLabel", index == 0 ? "HR high" : "SpO2 low");
        // Gives 1015 and 1016, so the two alarms can be told apart when one is read back by its
        // index.
        alarms.SetInt32("AlarmParamsDefID", 1015 + index);
        alarms.SetInt32("AlarmLimitsToCheck", 3);
        alarms.SetDouble("AlarmMinLimit", 40.5);
        alarms.SetDouble("AlarmMaxLimit", 180.25);
        alarms.SetText("AlarmSoundFile", "beep.wav");
        ASSERT_TRUE(alarms.Update()) << alarms.GetLastError();
        // Read straight after Update without reopening, so Update must have brought the new key
        // back into the current row.
        ids.push_back(alarms.GetInt64("AlarmID"));
    }
    EXPECT_GT(ids[1], ids[0]);

    ASSERT_TRUE(sets.Open("SELECT * FROM AlarmSet WHERE AlarmSetGUID = ?", {QVXDbValue::TextOrNull(setKey)}));
    ASSERT_FALSE(sets.IsEOF());
    EXPECT_EQ(sets.GetText("AlarmSetName"), "Exercise");
    // Never set above, so the 0 is what a column left alone ends up with.
    EXPECT_EQ(sets.GetInt32("AlarmSetDeleted"), 0);

    ASSERT_TRUE(alarms.Open("SELECT * FROM Alarm WHERE AlarmSetGUID = ? AND AlarmIndex = ?",
                            {QVXDbValue::Text(setKey), QVXDbValue::Int32(1)}));
    ASSERT_FALSE(alarms.IsEOF());
    EXPECT_EQ(alarms.GetInt64("AlarmID"), ids[1]);
    EXPECT_EQ(alarms.GetText("AlarmLabel"), "SpO2 low");
    // Written as 32 bits and read as 16; 1016 fits, so the value must survive the narrower getter.
    EXPECT_EQ(alarms.GetInt16("AlarmParamsDefID"), 1016);
    EXPECT_EQ(alarms.GetInt32("AlarmLimitsToCheck"), 3);
    EXPECT_EQ(alarms.GetDouble("AlarmMinLimit"), 40.5);
    EXPECT_EQ(alarms.GetDouble("AlarmMaxLimit"), 180.25);
    EXPECT_EQ(alarms.GetText("AlarmSoundFile"), "beep.wav");
    // The getters return bare values and cannot report an error themselves, so the recordset is
    // asked once after all the reads.
    EXPECT_FALSE(alarms.Failed()) << alarms.GetLastError();

    // An alarm of no set is refused; deleting the set takes its alarms along.
    ASSERT_TRUE(alarms.AddNew());
    alarms.SetText("AlarmSetGUID", "{00000000-0000-0000-0000-000000000000}");
    EXPECT_FALSE(alarms.Update());
    // The statement names only AlarmSet; that no alarm is left shows that the database removes
    // them on its own.
    ASSERT_TRUE(
        m_connection.Execute("DELETE FROM AlarmSet WHERE AlarmSetGUID = ?", {QVXDbValue::Text(setKey)}));
    EXPECT_EQ(CountRows("Alarm"), 0);
}

// Visits stored twice before their key was unique are named only after the
// schema's transaction has ended: while the message is up another program
// opens the database, is brought up to date and writes. The message names
// the visits as the visit lists show them, and comes once per program start
// however often the database is opened.
TEST_P(QVXDbMigrationsTest, DuplicateVisitsAreNamedOnceAfterTheSchemaLockIsReleased)
{
    // The full schema comes first, so that the step below only has to undo the one revision under
    // test.
    ASSERT_TRUE(ApplySchemaRevisions(m_connection, QVXDbDatabaseKind::Patient))
        << m_connection.GetLastError();
    // Without the index the same visit key can be stored twice, and without its record revision 11
    // counts as pending again. Revision 12 stays recorded, so the choice goes by single numbers
    // and not by the highest one applied.
    ASSERT_TRUE(m_connection.ExecuteScript(
        "DROP INDEX PatVisitByGUID; DELETE FROM QVXSchemaRevision WHERE Revision = 11"))
        << m_connection.GetLastError();
    const std::string patient = "{00000000-0000-4000-8000-000000000001}";
    ASSERT_TRUE(
        m_connection.Execute("INSERT INTO Patient (PatientGUID, PatientIDNum, PatientLastName, "
                             "PatientFirstName, PatientMidName) VALUES (?, 'MRN-4711', 'Doe', 'Jane', 'Q')",
                             {QVXDbValue::Text(patient)}))
        << m_connection.GetLastError();
    const QVXOleDateTime visitTime(2024, 3, 5, 14, 7, 9);
    // Both rows share PatVisitGUID and time and differ only in the id the database gives them, so
    // the report folds them into one line with a count.
    for (int copy = 0; copy < 2; ++copy)
        ASSERT_TRUE(m_connection.Execute(
            "INSERT INTO PatVisit (PatientGUID, PatVisitGUID, VisitDateTime) VALUES (?, ?, ?)",
            {QVXDbValue::Text(patient), QVXDbValue::Text("{00000000-0000-4000-8000-00000000D0B1}"),
             QVXDbValue::DateTime(visitTime)}))
            << m_connection.GetLastError();

    // The other program gives up soon instead of waiting for the lock.
    QVXDbConnectionSettings otherProgram = Settings();
    // The message box runs inside the first program's call, which cannot go on until it returns.
    // Were the lock still held, waiting for it would never end; 200 milliseconds turn that into a
    // failed check.
    otherProgram.busyTimeoutMilliseconds = 200;
    std::vector<std::string> shown;
    // Both flags stay false if the hook leaves early, so a failed open shows up in the checks at
    // the end.
    bool otherOpened = false;
    bool otherWrote = false;
    QVXUIHooks hooks;
    hooks.messageBox = [&](const QVXMessageRequest& request)
    {
        shown.push_back(request.text);
        // The other program's own schema run could bring up the message as well and enter this
        // hook again. The text is still counted, but no further connection is opened, which ends
        // the nesting.
        if (shown.size() > 1)
            return QVX_IDOK;
        QVXDbConnection other;
        if (!other.Open(otherProgram))
            return QVX_IDOK;
        // On PostgreSQL the wait for a lock is limited per session by this setting, in
        // milliseconds.
        if (Backend() == QVXDbBackend::PostgreSQL && !other.Execute("SET lock_timeout = 200"))
            return QVX_IDOK;
        otherOpened = ApplySchemaRevisions(other, QVXDbDatabaseKind::Patient);
        otherWrote = other.Execute("INSERT INTO Patient (PatientGUID, PatientIDNum) VALUES (?, 'MRN-0815')",
                                   {QVXDbValue::Text("{00000000-0000-4000-8000-000000000002}")});
        return QVX_IDOK;
    };
    // The hook refers to local variables of this test, so the old hooks must be back before it
    // returns. That is why the two results are kept in variables and checked later: a failing
    // ASSERT here would leave at once with the hook still set.
    const QVXUIHooks saved = QVXSetUIHooks(hooks);
    const bool firstOpen = ApplySchemaRevisions(m_connection, QVXDbDatabaseKind::Patient);
    const bool secondOpen = ApplySchemaRevisions(m_connection, QVXDbDatabaseKind::Patient);
    QVXSetUIHooks(saved);

    EXPECT_TRUE(firstOpen);
    EXPECT_TRUE(secondOpen);
    EXPECT_TRUE(otherOpened);
    EXPECT_TRUE(otherWrote);
    bool valid = false;
    std::string visitText;
    // The expected time is formatted by the date class itself, so the check follows its format
    // instead of repeating it.
    QVXDateTime(visitTime, valid).GetDateTimeString(visitText, false);
    // Has to be an ASSERT, since the next check reads the first element.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::string(QVXDuplicateVisitKeysMessage) + "\nMRN-4711   Doe, Jane Q   " +
                            visitText + "   (2 copies)");
    // Reporting the duplicates removes neither copy; the second patient counted below is the one
    // the other program wrote.
    EXPECT_EQ(CountRows("PatVisit"), 2);
    EXPECT_EQ(CountRows("Patient"), 2);
    EXPECT_EQ(m_connection.GetTransactionDepth(), 0);
}

// An older database may hold anything where a duplicate visit's time or its
// patient's name belongs (the number 5, a blob, an empty text): the report
// says what it cannot show in words and the database opens all the same.
TEST_P(QVXDbMigrationsTest, AValueTheDuplicateReportCannotShowNeverFailsTheOpen)
{
    const bool sqlite = Backend() == QVXDbBackend::SQLite;
    // The same two bytes, 00 and FF, in the literal form each backend understands.
    const std::string blob = sqlite ? "x'00FF'" : "'\\x00ff'::bytea";
    const std::string report = std::string(QVXDuplicateVisitKeysMessage) + "\n";
    // Rows of each kind as a blocker query hands them out, on either backend.
    const struct
    {
        const char* name;
        std::string lastName;
        // Holds an SQL expression, not a value: the quotes in 'Doe' belong to the text pasted into
        // the query.
        std::string visitTime;
        const char* line;
    } odd[] = {
        {"the number 5 as the time", "'Doe'", "5", "MRN-1   Doe   (no visit date)   (2 copies)"},
        {"a blob as the time", "'Doe'", blob, "MRN-1   Doe   (no visit date)   (2 copies)"},
        {"an empty text as the time", "'Doe'", "''", "MRN-1   Doe   (no visit date)   (2 copies)"},
        {"a blob as the name", blob, "NULL", "MRN-1   (no name)   (no visit date)   (2 copies)"},
    };
    // Raised before use, so the cases take 2, 3, 4 and 5. With a number of its own, no case can be
    // taken for one dealt with earlier on the same database.
    int revision = 1;
    for (const auto& row : odd)
    {
        SCOPED_TRACE(row.name);
        // The revision has no script of its own. Its query returns one blocking row under the
        // column names the description function reads; the last two entries give the heading and
        // the function that turns a row into a line.
        const std::vector<QVXSchemaRevision> blocked = {
            {++revision, "blocked", "",
             "SELECT 'MRN-1' AS PatientIDNum, " + row.lastName +
                 " AS PatientLastName, '' AS PatientFirstName, '' AS PatientMidName, " + row.visitTime +
                 " AS VisitDateTime, 2 AS Copies",
             QVXDuplicateVisitKeysMessage, QVXDescribeDuplicateVisit}};
        // Created anew for each case and before the run, so it holds the texts of this case only.
        QVXCapturedMessages messages;
        EXPECT_TRUE(ApplySchemaRevisions(m_connection, blocked)) << m_connection.GetLastError();
        EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{report + row.line});
    }
    // The columns of the PostgreSQL tables are strictly typed and would refuse these rows, whereas
    // SQLite stores nearly any value in any column.
    if (!sqlite)
        return;

    // Such rows stored in the patient database itself, as SQLite keeps them.
    ASSERT_TRUE(ApplySchemaRevisions(m_connection, QVXDbDatabaseKind::Patient))
        << m_connection.GetLastError();
    // Opens the way for duplicates as in the test before. Patient {P1} has a blob as the name,
    // {P2} a blob as the patient ID, and none of the four visits has a time that can be shown.
    ASSERT_TRUE(m_connection.ExecuteScript(
        "DROP INDEX PatVisitByGUID; DELETE FROM QVXSchemaRevision WHERE Revision = 11;"
        "INSERT INTO Patient (PatientGUID, PatientIDNum, PatientLastName) VALUES ('{P1}', 'MRN-1', x'00FF');"
        "INSERT INTO Patient (PatientGUID, PatientIDNum, PatientLastName) VALUES ('{P2}', x'01', 'Roe');"
        "INSERT INTO PatVisit (PatientGUID, PatVisitGUID, VisitDateTime) VALUES "
        "('{P1}', '{V1}', 5), ('{P1}', '{V1}', 5), ('{P2}', '{V2}', x'02'), ('{P2}', '{V2}', '');"))
        << m_connection.GetLastError();
    QVXCapturedMessages messages;
    EXPECT_TRUE(ApplySchemaRevisions(m_connection, QVXDbDatabaseKind::Patient))
        << m_connection.GetLastError();
    // The {V1} visits hold the same 5 and become one line with 2 copies. The {V2} visits hold
    // different values, a blob and an empty text, so each gets its own line without a count, even
    // though both lines read alike.
    EXPECT_EQ(messages.BoxTexts(),
              std::vector<std::string>{report + "MRN-1   (no name)   (no visit date)   (2 copies)\n"
                                                "(no patient ID)   Roe   (no visit date)\n"
                                                "(no patient ID)   Roe   (no visit date)"});
    // All four visits are still there, unreadable times included.
    EXPECT_EQ(CountRows("PatVisit"), 4);
}

// The report shows a person's texts as every list does: short, on one
// line, a byte of no character as "?", and no number it cannot show.
TEST_P(QVXDbMigrationsTest, TheDuplicateReportShowsItsTextsShortOnOneLine)
{
    const bool sqlite = Backend() == QVXDbBackend::SQLite;
    const std::string report = std::string(QVXDuplicateVisitKeysMessage) + "\n";
    // The end shared by every line here: the time is NULL and the count is 2 in each case, so only
    // the ID and the name vary.
    const std::string tail = "   (no visit date)   (2 copies)";
    struct Case
    {
        const char* name;
        std::string identity;
        std::string lastName;
        std::string line;
    };
    // SQLite builds its long name from 50,000 zero bytes, whose hex form is 100,000 digits, each
    // replaced by A; 40 of them are shown, then three dots. Character 8232 is U+2028, a line
    // separator that, like the line feed, becomes one space. 9e999 is too large for a double and
    // turns into infinity. In the bytes 44 FF 6F 65 C3 of the SQLite case, FF is never valid UTF-8
    // and C3 lacks its second byte, which gives D?oe?.
    std::vector<Case> cases = {
        {"a name 100,000 characters wide", "'MRN-1'",
         sqlite ? "replace(hex(zeroblob(50000)), '0', 'A')" : "repeat('A', 100000)",
         "MRN-1   " + std::string(40, 'A') + "..." + tail},
        {"a line feed in the name", "'MRN-1'",
         sqlite ? "'Doe' || char(10) || 'Jr'" : "'Doe' || chr(10) || 'Jr'", "MRN-1   Doe Jr" + tail},
        {"a line separator in the name", "'MRN-1'",
         sqlite ? "'Doe' || char(8232) || 'Jr'" : "'Doe' || chr(8232) || 'Jr'", "MRN-1   Doe Jr" + tail},
        {"an infinite number as the patient ID", sqlite ? "9e999" : "'Infinity'::float8", "'Doe'",
         "(no patient ID)   Doe" + tail},
    };
    // PostgreSQL holds no text that is not UTF-8.
    if (sqlite)
        cases.push_back({"bytes of no character in the name", "'MRN-1'", "CAST(x'44FF6F65C3' AS TEXT)",
                         "MRN-1   D?oe?" + tail});
    // Counted up before each use, as in the test above, so every case brings a revision the
    // database has not seen.
    int revision = 1;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const std::vector<QVXSchemaRevision> blocked = {
            {++revision, "blocked", "",
             "SELECT " + row.identity + " AS PatientIDNum, " + row.lastName +
                 " AS PatientLastName, '' AS PatientFirstName, '' AS PatientMidName, NULL AS VisitDateTime, "
                 "2 AS Copies",
             QVXDuplicateVisitKeysMessage, QVXDescribeDuplicateVisit}};
        QVXCapturedMessages messages;
        EXPECT_TRUE(ApplySchemaRevisions(m_connection, blocked)) << m_connection.GetLastError();
        // Compared as a whole list, so a second box or an extra line fails as well as a wrong
        // text.
        EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{report + row.line});
    }
}

// TEST_P bodies run only once they are instantiated; this supplies the backends, and Backend()
// tells a test which one it is on.
QVX_INSTANTIATE_BACKEND_TESTS(QVXDbMigrationsTest);
