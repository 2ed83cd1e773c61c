#include "QVXVisitArchive.h"

#include "QVXToolsTestFixture.h"
#include "QVXToolsTestVisits.h"

#include "QVXAsciiCase.h"
#include "QVXDbMigrations.h"
#include "QVXDbStatement.h"
#include "QVXFormat.h"
#include "QVXCapturedMessages.h"
#include "QVXTestDatabasePool.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// The archive with one value in every row of one column of a table.
QVXVisitArchive WithColumn(const QVXVisitArchive& archive, const char* table, const char* column,
                           const QVXDbValue& value)
{
    QVXVisitArchive changed = archive;
    for (QVXArchiveTable& each : changed.tables)
        for (size_t index = 0; index < each.columns.size(); ++index)
            if (each.name == table && QVXAsciiLower(each.columns[index]) == QVXAsciiLower(column))
                for (std::vector<QVXDbValue>& row : each.rows)
                    row[index] = value;
    return changed;
}

// Every row of a table that belongs to the owner, without its own key and
// its owner's, as comparable texts.
// A date-time reads the same from either backend.
std::vector<std::map<std::string, std::string>> OwnedRows(QVXDbConnection& database, const std::string& table,
                                                          const std::string& ownerColumn,
                                                          const QVXDbValue& owner,
                                                          const std::vector<std::string>& ignored)
{
    std::vector<std::map<std::string, std::string>> rows;
    QVXDbStatement statement(database,
                             "SELECT * FROM " + table + " WHERE " + ownerColumn + " = ? ORDER BY 1");
    statement.Bind(1, owner);
    while (statement.Step() == QVXDbStepResult::Row)
    {
        std::map<std::string, std::string> row;
        for (int index = 0; index < statement.GetFieldCount(); ++index)
        {
            std::string name = QVXAsciiLower(statement.GetFieldName(index));
            bool skip = false;
            for (const std::string& column : ignored)
                skip = skip || name == QVXAsciiLower(column);
            if (skip)
                continue;
            const QVXDbValue* value = statement.GetValue(name);
            const QVXDbValue::Kind kind =
                value->GetKind() == QVXDbValue::Kind::DateTime ? QVXDbValue::Kind::Text : value->GetKind();
            std::string text = std::to_string(static_cast<int>(kind)) + ":";
            switch (value->GetKind())
            {
            case QVXDbValue::Kind::Integer:
                text += std::to_string(value->GetInteger());
                break;
            case QVXDbValue::Kind::Double:
            {
                uint64_t bits = 0;
                const double number = value->GetDouble();
                std::memcpy(&bits, &number, sizeof bits);
                text += std::to_string(bits);
                break;
            }
            case QVXDbValue::Kind::Text:
                text += value->GetText();
                break;
            case QVXDbValue::Kind::Blob:
                text += std::string(value->GetBlob().begin(), value->GetBlob().end());
                break;
            case QVXDbValue::Kind::DateTime:
                text += QVXDbValue::DateTimeText(value->GetDateTime());
                break;
            default:
                break;
            }
            row[name] = text;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

class QVXVisitArchiveTest : public QVXToolsTest
{
protected:
    void SetUp() override
    {
        QVXToolsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenPatientDatabase();
    }

    void TearDown() override
    {
        if (m_target)
            m_target->Close();
        for (auto& database : m_others)
            database->Close();
        QVXToolsTest::TearDown();
    }

    QVXDbConnection& Source() { return *m_dataStore.GetPatientDatabase(); }

    // A second, empty patient database of the backend.
    QVXDbConnection& Target()
    {
        if (!m_target)
            m_target = EmptyDatabase(Backend(), "target");
        return *m_target;
    }

    // An empty patient database of either backend, named for the test.
    std::unique_ptr<QVXDbConnection> EmptyDatabase(QVXDbBackend backend, const std::string& name)
    {
        std::string problem;
        QVXDbConnectionSettings settings;
        if (backend == QVXDbBackend::SQLite)
        {
            EXPECT_TRUE(
                QVXCopyTestDatabaseFile(QVXTestDatabaseKind::Patient, m_targetFolder.Path(), name, problem))
                << problem;
            settings.folder = m_targetFolder.Path();
            settings.databaseName = name;
            settings.createIfMissing = false;
        }
        else
        {
            EXPECT_TRUE(QVXCreateTestDatabase(QVXTestDatabaseKind::Patient, SharedPrefix() + name, problem))
                << problem;
            m_createdDatabases.push_back(SharedPrefix() + name);
            settings = SharedDatabase(name);
        }
        auto database = std::make_unique<QVXDbConnection>();
        EXPECT_TRUE(database->Open(settings)) << database->GetLastError();
        return database;
    }

    // A visit with a log entry, two FVC efforts with every variable and
    // trace, and a gas-exchange test with two windows.
    int32_t MakeRichVisit(QVXPatient& patient)
    {
        QVXVisit visit;
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(QVXOleDateTime(2024, 4, 8, 9, 30, 0));
        visit.SetComments("good effort");
        visit.GetFVCEfforts().Append(MakeTestEffort(QVXPFEffort::KindPredicted, 0));
        visit.GetFVCEfforts().Append(MakeTestEffort(QVXPFEffort::KindMeasured, 1));
        visit.GetFVCEfforts().SetModified(true);
        EXPECT_EQ(m_dataStore.Store(&visit), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        const int32_t id = visit.GetKey().GetLongKey();
        int64_t test = 0;
        EXPECT_TRUE(
            Source().ExecuteInsert("INSERT INTO GXTest (PatVisitID, GXTestExProtocolName) VALUES (?, ?)",
                                   {QVXDbValue::Int32(id), QVXDbValue::Text("Ramp 20")}, "GXTestID", test));
        for (int window = 0; window < 2; ++window)
            EXPECT_TRUE(
                Source().Execute("INSERT INTO GXWindow (GXTestID) VALUES (?)", {QVXDbValue::Int64(test)}))
                << Source().GetLastError();
        EXPECT_TRUE(
            Source().Execute("INSERT INTO VisitLogEntry (PatVisitID, VisitLogEntryText) VALUES (?, ?)",
                             {QVXDbValue::Int32(id), QVXDbValue::Text("a note")}));
        return id;
    }

    int64_t Count(QVXDbConnection& database, const std::string& table)
    {
        QVXDbStatement statement(database, "SELECT COUNT(*) AS n FROM " + table);
        return statement.Step() == QVXDbStepResult::Row ? statement.GetInt64("n") : -1;
    }

    int64_t OnlyVisitID(QVXDbConnection& database)
    {
        QVXDbStatement statement(database, "SELECT PatVisitID FROM PatVisit");
        return statement.Step() == QVXDbStepResult::Row ? statement.GetInt64("PatVisitID") : -1;
    }

    QVXVisitArchive ExportedRichVisit()
    {
        QVXPatient patient = StorePatient("E-1", "Okafor");
        const int32_t visit = MakeRichVisit(patient);
        QVXVisitArchive archive;
        std::string error;
        EXPECT_TRUE(QVXExportVisit(Source(), patient.GetKey().GetKey(), visit, archive, error)) << error;
        return archive;
    }

    // Exports the visit, writes and reads the file's bytes, imports it.
    int32_t Carry(QVXDbConnection& from, const std::string& patientGUID, int32_t visit, QVXDbConnection& to)
    {
        QVXVisitArchive exported;
        QVXVisitArchive read;
        std::string error;
        int32_t imported = 0;
        EXPECT_TRUE(QVXExportVisit(from, patientGUID, visit, exported, error)) << error;
        EXPECT_TRUE(QVXVisitArchive::Decode(exported.Encode(), read, error)) << error;
        EXPECT_TRUE(QVXImportVisit(to, read, false, error, &imported)) << error;
        return imported;
    }

    QVXTestFolder m_targetFolder;
    std::unique_ptr<QVXDbConnection> m_target;
    std::vector<std::unique_ptr<QVXDbConnection>> m_others;
};

TEST_P(QVXVisitArchiveTest, AVisitComesBackInAnEmptyDatabaseWithEveryValueAndTrace)
{
    QVXPatient patient = StorePatient("E-1", "Okafor");
    const int32_t visit = MakeRichVisit(patient);
    QVXVisitArchive exported;
    std::string error;
    ASSERT_TRUE(QVXExportVisit(Source(), patient.GetKey().GetKey(), visit, exported, error)) << error;
    EXPECT_EQ(exported.patientIDNum, "E-1");
    EXPECT_EQ(exported.lastName, "Okafor");

    // Through the file's bytes, as another site would read it.
    QVXVisitArchive read;
    ASSERT_TRUE(QVXVisitArchive::Decode(exported.Encode(), read, error)) << error;
    int32_t imported = 0;
    ASSERT_TRUE(QVXImportVisit(Target(), read, false, error, &imported)) << error;

    const std::vector<std::string> keys = {"PatVisitID", "GXTestID"};
    for (const char* table : {"VisitLogEntry", "FVLData", "GXTest", "GXPredicted"})
    {
        SCOPED_TRACE(table);
        std::vector<std::string> ignored = keys;
        ignored.push_back(std::string(table) == "FVLData" ? "FVLDataID" : std::string(table) + "ID");
        EXPECT_EQ(OwnedRows(Target(), table, "PatVisitID", QVXDbValue::Int32(imported), ignored),
                  OwnedRows(Source(), table, "PatVisitID", QVXDbValue::Int32(visit), ignored));
    }
    EXPECT_EQ(OwnedRows(Target(), "PatVisit", "PatVisitID", QVXDbValue::Int32(imported), {"PatVisitID"}),
              OwnedRows(Source(), "PatVisit", "PatVisitID", QVXDbValue::Int32(visit), {"PatVisitID"}));
    EXPECT_EQ(Count(Target(), "FVLData"), 2);
    EXPECT_EQ(Count(Target(), "Patient"), 1);
    // The windows belong to the new test.
    QVXDbStatement windows(Target(),
                           "SELECT COUNT(*) AS n FROM GXWindow w JOIN GXTest t ON t.GXTestID = w.GXTestID "
                           "WHERE t.PatVisitID = ?");
    windows.Bind(1, QVXDbValue::Int32(imported));
    ASSERT_EQ(windows.Step(), QVXDbStepResult::Row);
    EXPECT_EQ(windows.GetInt64("n"), 2);
}

// PostgreSQL to SQLite and on to a second PostgreSQL database: each hop
// gives back every row of the visit, dates, effort values and traces
// included, whichever backend wrote the file.
TEST_P(QVXVisitArchiveTest, AVisitTravelsBetweenTheBackendsBothWays)
{
    if (Backend() != QVXDbBackend::PostgreSQL)
        GTEST_SKIP() << "Runs on the PostgreSQL server, by way of a SQLite database.";
    QVXPatient patient = StorePatient("E-1", "Okafor");
    const int32_t visit = MakeRichVisit(patient);
    const std::string patientGUID = patient.GetKey().GetKey();
    m_others.push_back(EmptyDatabase(QVXDbBackend::SQLite, "embedded"));
    QVXDbConnection& embedded = *m_others.back();
    m_others.push_back(EmptyDatabase(QVXDbBackend::PostgreSQL, "server"));
    QVXDbConnection& server = *m_others.back();

    const int32_t onEmbedded = Carry(Source(), patientGUID, visit, embedded);
    ASSERT_GT(onEmbedded, 0);
    const int32_t onServer = Carry(embedded, patientGUID, onEmbedded, server);
    ASSERT_GT(onServer, 0);

    const struct
    {
        QVXDbConnection& database;
        int32_t visit;
        const char* name;
    } copies[] = {{embedded, onEmbedded, "SQLite"}, {server, onServer, "PostgreSQL again"}};
    for (const auto& copy : copies)
    {
        SCOPED_TRACE(copy.name);
        for (const char* table : {"VisitLogEntry", "FVLData", "GXTest", "GXPredicted"})
        {
            SCOPED_TRACE(table);
            const std::vector<std::string> ignored = {"PatVisitID", "GXTestID", std::string(table) + "ID"};
            EXPECT_EQ(OwnedRows(copy.database, table, "PatVisitID", QVXDbValue::Int32(copy.visit), ignored),
                      OwnedRows(Source(), table, "PatVisitID", QVXDbValue::Int32(visit), ignored));
        }
        EXPECT_EQ(
            OwnedRows(copy.database, "PatVisit", "PatVisitID", QVXDbValue::Int32(copy.visit), {"PatVisitID"}),
            OwnedRows(Source(), "PatVisit", "PatVisitID", QVXDbValue::Int32(visit), {"PatVisitID"}));
        EXPECT_EQ(OwnedRows(copy.database, "Patient", "PatientGUID", QVXDbValue::Text(patientGUID), {}),
                  OwnedRows(Source(), "Patient", "PatientGUID", QVXDbValue::Text(patientGUID), {}));
        EXPECT_EQ(Count(copy.database, "FVLData"), 2);
        // The dates arrived as dates: the server compares them as such.
        QVXDbStatement dated(copy.database, "SELECT COUNT(*) AS n FROM PatVisit WHERE VisitDateTime = ?");
        dated.Bind(1, QVXDbValue::DateTime(TIMESTAMP_STRUCT{2024, 4, 8, 9, 30, 0, 0}));
        ASSERT_EQ(dated.Step(), QVXDbStepResult::Row);
        EXPECT_EQ(dated.GetInt64("n"), 1);
    }
}

TEST_P(QVXVisitArchiveTest, AFailingRowLeavesTheDatabaseWithoutAnyPartOfTheVisit)
{
    QVXVisitArchive archive = ExportedRichVisit();
    // The last table of the visit cannot be stored in the target.
    for (QVXArchiveTable& table : archive.tables)
        if (table.name == "GXWindow")
            table.columns.back() = "NoSuchColumn";
    std::string error;
    EXPECT_FALSE(QVXImportVisit(Target(), archive, false, error));
    EXPECT_NE(error.find("NoSuchColumn"), std::string::npos) << error;
    for (const char* table : {"Patient", "PatVisit", "FVLData", "GXTest", "VisitLogEntry"})
        EXPECT_EQ(Count(Target(), table), 0) << table;
}

TEST_P(QVXVisitArchiveTest, ReplacingAStoredVisitKeepsOneVisitAndItsPatient)
{
    const QVXVisitArchive archive = ExportedRichVisit();
    std::string error;
    ASSERT_TRUE(QVXImportVisit(Target(), archive, false, error)) << error;
    const int64_t first = OnlyVisitID(Target());
    ASSERT_TRUE(QVXImportVisit(Target(), archive, true, error)) << error;
    EXPECT_EQ(Count(Target(), "PatVisit"), 1);
    EXPECT_NE(OnlyVisitID(Target()), first);
    EXPECT_EQ(Count(Target(), "Patient"), 1);
    EXPECT_EQ(Count(Target(), "FVLData"), 2);
}

TEST_P(QVXVisitArchiveTest, AVisitOfAnotherPatientWithTheSameNumberJoinsThatPatient)
{
    const QVXVisitArchive archive = ExportedRichVisit();
    ASSERT_TRUE(Target().Execute(
        "INSERT INTO Patient (PatientGUID, PatientIDNum) VALUES (?, ?)",
        {QVXDbValue::Text("{00000000-0000-4000-8000-000000000001}"), QVXDbValue::Text("E-1")}));
    std::string error;
    ASSERT_TRUE(QVXImportVisit(Target(), archive, false, error)) << error;
    EXPECT_EQ(Count(Target(), "Patient"), 1);
    QVXDbStatement owner(Target(), "SELECT PatientGUID FROM PatVisit");
    ASSERT_EQ(owner.Step(), QVXDbStepResult::Row);
    EXPECT_EQ(owner.GetText("PatientGUID"), "{00000000-0000-4000-8000-000000000001}");
}

// What an archive's visit row holds, changed.
void SetVisitColumn(QVXVisitArchive& archive, const std::string& column, const QVXDbValue& value)
{
    for (QVXArchiveTable& table : archive.tables)
        if (table.name == "PatVisit")
            for (size_t index = 0; index < table.columns.size(); ++index)
                if (QVXAsciiLower(table.columns[index]) == QVXAsciiLower(column))
                    table.rows[0][index] = value;
}

TEST_P(QVXVisitArchiveTest, TheSameVisitIsNeverStoredTwiceAndATakenFileNameGivesWayToAFreeOne)
{
    QVXVisitArchive archive = ExportedRichVisit();
    SetVisitColumn(archive, "DTXName", QVXDbValue::Text("Okafor.dtx"));
    std::string error;
    bool alreadyStored = true;
    ASSERT_TRUE(QVXImportVisit(Target(), archive, false, error, nullptr, &alreadyStored)) << error;
    EXPECT_FALSE(alreadyStored);

    // The same file again, and a copy of the visit under another key: the
    // patient's visit at that time is there already.
    EXPECT_FALSE(QVXImportVisit(Target(), archive, false, error, nullptr, &alreadyStored));
    EXPECT_TRUE(alreadyStored);
    QVXVisitArchive copy = archive;
    SetVisitColumn(copy, "PatVisitGUID", QVXDbValue::Text("{00000000-0000-4000-8000-00000000C0DE}"));
    alreadyStored = false;
    EXPECT_FALSE(QVXImportVisit(Target(), copy, false, error, nullptr, &alreadyStored));
    EXPECT_TRUE(alreadyStored);
    // The same key at another time is the same visit too.
    QVXVisitArchive moved = archive;
    moved.visitDateTime = TIMESTAMP_STRUCT{2024, 5, 1, 8, 0, 0, 0};
    SetVisitColumn(moved, "VisitDateTime", QVXDbValue::DateTime(moved.visitDateTime));
    alreadyStored = false;
    EXPECT_FALSE(QVXImportVisit(Target(), moved, false, error, nullptr, &alreadyStored));
    EXPECT_TRUE(alreadyStored);
    EXPECT_EQ(Count(Target(), "PatVisit"), 1);
    EXPECT_EQ(Count(Target(), "FVLData"), 2);

    // Another visit whose file name a stored visit holds takes the first
    // free name, as a new visit of the workstation does.
    SetVisitColumn(moved, "PatVisitGUID", QVXDbValue::Text("{00000000-0000-4000-8000-00000000C0DE}"));
    ASSERT_TRUE(QVXImportVisit(Target(), moved, false, error, nullptr, &alreadyStored)) << error;
    EXPECT_FALSE(alreadyStored);
    QVXDbStatement names(Target(), "SELECT DTXName FROM PatVisit ORDER BY DTXName");
    std::vector<std::string> stored;
    while (names.Step() == QVXDbStepResult::Row)
        stored.push_back(names.GetText("DTXName"));
    EXPECT_EQ(stored, (std::vector<std::string>{"Okafor.dtx", "Okafor_2.dtx"}));

    // Replacing a visit frees its own name first.
    ASSERT_TRUE(QVXImportVisit(Target(), archive, true, error)) << error;
    EXPECT_EQ(Count(Target(), "PatVisit"), 2);
    QVXDbStatement kept(Target(), "SELECT COUNT(*) AS n FROM PatVisit WHERE DTXName = 'Okafor.dtx'");
    ASSERT_EQ(kept.Step(), QVXDbStepResult::Row);
    EXPECT_EQ(kept.GetInt64("n"), 1);
}

// The file's header names a time for the list; the visit row holds the
// time the import stores. The same visit is found by the row's time,
// whatever the header says, and the list shows that time.
TEST_P(QVXVisitArchiveTest, AFileWhoseHeaderTimeDiffersFromItsVisitRowImportsOnce)
{
    const QVXVisitArchive archive = ExportedRichVisit();
    std::string error;
    ASSERT_TRUE(QVXImportVisit(Target(), archive, false, error)) << error;
    const TIMESTAMP_STRUCT rowTime = archive.visitDateTime;
    const TIMESTAMP_STRUCT headerTimes[] = {{2024, 5, 1, 8, 0, 0, 0}, TIMESTAMP_STRUCT{}};
    for (const TIMESTAMP_STRUCT& headerTime : headerTimes)
    {
        // Another key, so that only the time tells it is the same visit.
        QVXVisitArchive copy = archive;
        SetVisitColumn(copy, "PatVisitGUID", QVXDbValue::Text("{00000000-0000-4000-8000-00000000C0DE}"));
        copy.visitDateTime = headerTime;
        QVXVisitArchive read;
        ASSERT_TRUE(QVXVisitArchive::Decode(copy.Encode(), read, error)) << error;
        EXPECT_EQ(QVXDbValue::DateTimeText(read.visitDateTime), QVXDbValue::DateTimeText(rowTime));
        for (const QVXVisitArchive* imported : {&copy, &read})
        {
            bool alreadyStored = false;
            EXPECT_FALSE(QVXImportVisit(Target(), *imported, false, error, nullptr, &alreadyStored));
            EXPECT_TRUE(alreadyStored) << headerTime.year;
            EXPECT_EQ(error, "The visit is stored already.");
        }
    }
    EXPECT_EQ(Count(Target(), "PatVisit"), 1);
}

// A date-time column of a file takes a date and time or nothing. A number
// or a blob would be stored where no reader sees a time: a keyless visit
// stored again at every import, a visit that can no longer be exported.
// Such a file is refused whole, by the reader and by the import, and the
// database stays as it was.
TEST_P(QVXVisitArchiveTest, ADateTimeColumnTakesOnlyADateAndTimeOrNothing)
{
    const QVXVisitArchive exported = ExportedRichVisit();
    auto withColumn = [&exported](const char* table, const char* column, const QVXDbValue& value)
    { return WithColumn(exported, table, column, value); };
    const struct
    {
        const char* name;
        const char* table;
        const char* column;
        QVXDbValue value;
        bool keyless;
        const char* held;
    } refused[] = {
        {"a number as the visit's time", "PatVisit", "VisitDateTime", QVXDbValue::Int32(5), false,
         "the number 5"},
        {"a keyless visit with a blob as its time", "PatVisit", "VisitDateTime",
         QVXDbValue::Blob(std::vector<uint8_t>{1, 2, 3}), true, "3 bytes of binary data"},
        {"a number as an effort's time", "FVLData", "EffortTime", QVXDbValue::Double(45000.5), false,
         "the number 45000.5"},
        {"a text that is no time", "Patient", "Birthday", QVXDbValue::Text("yesterday"), false,
         "\"yesterday\""},
    };
    for (const auto& damage : refused)
    {
        SCOPED_TRACE(damage.name);
        QVXVisitArchive archive = withColumn(damage.table, damage.column, damage.value);
        if (damage.keyless)
            SetVisitColumn(archive, "PatVisitGUID", QVXDbValue::Text(""));
        // A column is named as the file spells it (PostgreSQL in lower case).
        const std::string message =
            QVXAsciiLower(QVXFormat("Column %s of %s holds %s, which is not a date and time.", damage.column,
                                    damage.table, damage.held));
        QVXVisitArchive read;
        std::string error;
        EXPECT_FALSE(QVXVisitArchive::Decode(archive.Encode(), read, error));
        EXPECT_EQ(QVXAsciiLower(error), "the visit file is damaged: " + message);
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            error.clear();
            EXPECT_FALSE(QVXImportVisit(Target(), archive, false, error));
            EXPECT_EQ(QVXAsciiLower(error), message);
        }
        for (const char* table : {"Patient", "PatVisit", "FVLData", "GXTest", "VisitLogEntry"})
            EXPECT_EQ(Count(Target(), table), 0) << table;
    }

    // An empty text is no time, as null is.
    const QVXVisitArchive untimed = withColumn("PatVisit", "VisitDateTime", QVXDbValue::Text(""));
    QVXVisitArchive read;
    std::string error;
    ASSERT_TRUE(QVXVisitArchive::Decode(untimed.Encode(), read, error)) << error;
    EXPECT_EQ(read.visitDateTime.year, 0);
    ASSERT_TRUE(QVXImportVisit(Target(), read, false, error)) << error;
    QVXDbStatement stored(Target(), "SELECT VisitDateTime FROM PatVisit");
    ASSERT_EQ(stored.Step(), QVXDbStepResult::Row);
    EXPECT_TRUE(stored.IsFieldNull("VisitDateTime"));
}

// Every column of a file takes only what the PostgreSQL schema lets it
// hold: a number column a number, a text column a text, a blob column a
// blob, a date-time column a date and time (each, or nothing). SQLite would
// keep anything, and every reader would see 0. Such a file is refused whole,
// by the reader and by the import, naming the table, the column and a
// short form of the value; the database stays as it was.
std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int index = 0; index < times; ++index)
        repeated += text;
    return repeated;
}

TEST_P(QVXVisitArchiveTest, EveryColumnTakesOnlyWhatItsKindHolds)
{
    const QVXVisitArchive exported = ExportedRichVisit();
    auto withColumn = [&exported](const char* table, const char* column, const QVXDbValue& value)
    { return WithColumn(exported, table, column, value); };
    const std::string longText(5000, 'x');
    const struct
    {
        const char* table;
        const char* column;
        QVXDbValue value;
        std::string held;
        const char* wanted;
    } refused[] = {
        {"PatVisit", "Height", QVXDbValue::Text("tall"), "\"tall\"", "a number"},
        {"FVLData", "FVC", QVXDbValue::Text("4.2 L"), "\"4.2 L\"", "a number"},
        {"FVLData", "FEV1", QVXDbValue::Blob(std::vector<uint8_t>{1, 2}), "2 bytes of binary data",
         "a number"},
        {"PatVisit", "Trend", QVXDbValue::Double(2.5), "the number 2.5", "a whole number this column holds"},
        {"FVLData", "EffortTypeID", QVXDbValue::Int32(70000), "the number 70000",
         "a whole number this column holds"},
        {"Patient", "PatientLastName", QVXDbValue::Int32(42), "the number 42", "a text"},
        {"Patient", "PatientIDNum", QVXDbValue::Blob(std::vector<uint8_t>{7}), "1 byte of binary data",
         "a text"},
        {"VisitLogEntry", "VisitLogEntryText",
         QVXDbValue::DateTime(TIMESTAMP_STRUCT{2024, 4, 8, 9, 30, 0, 0}),
         "the date and time 2024-04-08 09:30:00", "a text"},
        {"FVLData", "FVLExpiratorySourceData", QVXDbValue::Text("abc"), "\"abc\"", "binary data"},
        {"FVLData", "FVLInspiratorySourceData", QVXDbValue::Double(1.5), "the number 1.5", "binary data"},
        // A long text is named by its first 40 characters.
        {"PatVisit", "VisitDateTime", QVXDbValue::Text(longText), "\"" + longText.substr(0, 40) + "...\"",
         "a date and time"},
        {"PatVisit", "UserData", QVXDbValue::Int32(1), "the number 1", "a text"},
        // A real column is single precision on PostgreSQL: no infinity, and
        // nothing it would overflow or round to 0, on either backend.
        {"PatVisit", "Height", QVXDbValue::Double(std::numeric_limits<double>::infinity()), "the number inf",
         "a number this column holds"},
        {"PatVisit", "Height", QVXDbValue::Double(1e300), "the number 1e+300", "a number this column holds"},
        {"FVLData", "FVC", QVXDbValue::Double(-1e39), "the number -1e+39", "a number this column holds"},
        {"FVLData", "FVC", QVXDbValue::Double(1e-50), "the number 1e-50", "a number this column holds"},
        // Bytes of no character count one each; characters are never cut.
        {"PatVisit", "VisitDateTime", QVXDbValue::Text(std::string(5000, '\x80')),
         "\"" + std::string(40, '?') + "...\"", "a date and time"},
        {"PatVisit", "VisitDateTime", QVXDbValue::Text(Repeated("\xC3\xA9", 50)),
         "\"" + Repeated("\xC3\xA9", 40) + "...\"", "a date and time"},
    };
    for (const auto& damage : refused)
    {
        SCOPED_TRACE(std::string(damage.table) + "." + damage.column);
        const QVXVisitArchive archive = withColumn(damage.table, damage.column, damage.value);
        // A column is named as the file spells it (PostgreSQL in lower case).
        const std::string message =
            QVXAsciiLower(QVXFormat("Column %s of %s holds %s, which is not %s.", damage.column, damage.table,
                                    damage.held.c_str(), damage.wanted));
        QVXVisitArchive read;
        std::string error;
        EXPECT_FALSE(QVXVisitArchive::Decode(archive.Encode(), read, error));
        EXPECT_EQ(QVXAsciiLower(error), "the visit file is damaged: " + message);
        error.clear();
        EXPECT_FALSE(QVXImportVisit(Target(), archive, false, error));
        EXPECT_EQ(QVXAsciiLower(error), message);
        for (const char* table : {"Patient", "PatVisit", "FVLData", "GXTest", "VisitLogEntry"})
            EXPECT_EQ(Count(Target(), table), 0) << table;
    }

    // A whole number where a number belongs, and nothing anywhere, fit.
    QVXVisitArchive fitting = withColumn("PatVisit", "Height", QVXDbValue::Int32(180));
    SetVisitColumn(fitting, "Trend", QVXDbValue::Double(1.0));
    SetVisitColumn(fitting, "TechGUID", QVXDbValue::Null());
    QVXVisitArchive read;
    std::string error;
    ASSERT_TRUE(QVXVisitArchive::Decode(fitting.Encode(), read, error)) << error;
    ASSERT_TRUE(QVXImportVisit(Target(), read, false, error)) << error;
    QVXDbStatement stored(Target(), "SELECT Height, Trend FROM PatVisit");
    ASSERT_EQ(stored.Step(), QVXDbStepResult::Row);
    EXPECT_EQ(stored.GetDouble("Height"), 180.0);
    EXPECT_EQ(stored.GetInt32("Trend"), 1);
    EXPECT_FALSE(stored.Failed()) << stored.GetLastError();
}

// A table or column name of a file is shown as its values are: at most 40
// characters, a byte of no character as "?", never cut inside a character.
TEST_P(QVXVisitArchiveTest, ANameFromAFileIsShownShortInEveryRefusal)
{
    const std::string bytes(128, '\x80');
    const std::string accented = Repeated("\xC3\xA9", 60);
    const std::string shownBytes = std::string(40, '?') + "...";
    const std::string shownAccented = Repeated("\xC3\xA9", 40) + "...";

    QVXVisitArchive unknownTable = ExportedRichVisit();
    unknownTable.tables.back().name = bytes;
    QVXVisitArchive read;
    std::string error;
    EXPECT_FALSE(QVXVisitArchive::Decode(unknownTable.Encode(), read, error));
    EXPECT_EQ(error, "The visit file is damaged: Unknown table \"" + shownBytes + "\".");

    for (const std::string& name : {bytes, accented})
    {
        QVXVisitArchive unknownColumn = ExportedRichVisit();
        for (QVXArchiveTable& table : unknownColumn.tables)
            if (table.name == "GXWindow")
                table.columns.back() = name;
        error.clear();
        EXPECT_FALSE(QVXImportVisit(Target(), unknownColumn, false, error));
        EXPECT_EQ(error, "Table GXWindow of this database has no column " +
                             (name == bytes ? shownBytes : shownAccented) + ".");
    }
}

// A visit with neither a key nor a time could not be told from a copy of
// it stored before: it is refused with that reason, never stored twice.
TEST_P(QVXVisitArchiveTest, AVisitWithNeitherKeyNorTimeIsRefusedWithItsReason)
{
    QVXVisitArchive archive = ExportedRichVisit();
    SetVisitColumn(archive, "PatVisitGUID", QVXDbValue::Text(""));
    SetVisitColumn(archive, "VisitDateTime", QVXDbValue::Null());
    archive.visitDateTime = TIMESTAMP_STRUCT{};
    for (bool replace : {false, false, true})
    {
        std::string error;
        bool alreadyStored = true;
        EXPECT_FALSE(QVXImportVisit(Target(), archive, replace, error, nullptr, &alreadyStored));
        EXPECT_EQ(error,
                  "The visit has neither a key nor a date and time, so it could not be told from a copy "
                  "stored before; it was not imported.");
        EXPECT_FALSE(alreadyStored);
    }
    EXPECT_EQ(Count(Target(), "PatVisit"), 0);
    EXPECT_EQ(Count(Target(), "Patient"), 0);
}

// A database that already holds two visits of one key (stored before the
// key was unique) says which, keeps both, and gets its unique key once one
// is left; then the key refuses a second visit.
TEST_P(QVXVisitArchiveTest, DuplicateVisitKeysAreReportedAndKeptUntilOneIsLeft)
{
    QVXDbConnection& database = Target();
    ASSERT_TRUE(database.ExecuteScript(
        "DROP INDEX PatVisitByGUID; DELETE FROM QVXSchemaRevision WHERE Revision = 11"))
        << database.GetLastError();
    const std::string patient = "{00000000-0000-4000-8000-000000000001}";
    const std::string key = "{00000000-0000-4000-8000-00000000D0B1}";
    ASSERT_TRUE(
        database.Execute("INSERT INTO Patient (PatientGUID) VALUES (?)", {QVXDbValue::Text(patient)}));
    std::vector<int64_t> visits;
    for (int copy = 0; copy < 2; ++copy)
    {
        int64_t id = 0;
        ASSERT_TRUE(database.ExecuteInsert("INSERT INTO PatVisit (PatientGUID, PatVisitGUID) VALUES (?, ?)",
                                           {QVXDbValue::Text(patient), QVXDbValue::Text(key)}, "PatVisitID",
                                           id))
            << database.GetLastError();
        visits.push_back(id);
    }
    QVXCapturedMessages messages;
    ASSERT_TRUE(ApplySchemaRevisions(database, QVXDbDatabaseKind::Patient)) << database.GetLastError();
    ASSERT_EQ(messages.BoxTexts().size(), 1u);
    EXPECT_EQ(messages.BoxTexts()[0], std::string(QVXDuplicateVisitKeysMessage) +
                                          "\n(no patient ID)   (no name)   (no visit date)   (2 copies)");
    const std::vector<int> applied = GetAppliedSchemaRevisions(database);
    EXPECT_EQ(std::count(applied.begin(), applied.end(), 11), 0);
    EXPECT_EQ(Count(database, "PatVisit"), 2);

    ASSERT_TRUE(
        database.Execute("DELETE FROM PatVisit WHERE PatVisitID = ?", {QVXDbValue::Int64(visits[1])}));
    ASSERT_TRUE(ApplySchemaRevisions(database, QVXDbDatabaseKind::Patient)) << database.GetLastError();
    EXPECT_EQ(messages.BoxTexts().size(), 1u);
    const std::vector<int> now = GetAppliedSchemaRevisions(database);
    EXPECT_EQ(std::count(now.begin(), now.end(), 11), 1);
    EXPECT_FALSE(database.Execute("INSERT INTO PatVisit (PatientGUID, PatVisitGUID) VALUES (?, ?)",
                                  {QVXDbValue::Text(patient), QVXDbValue::Text(key)}));
    EXPECT_EQ(database.GetLastErrorKind(), QVXDbErrorKind::UniqueViolation);
    EXPECT_EQ(Count(database, "PatVisit"), 1);
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXVisitArchiveTest);

// The reader is strict about outside bytes: each damage is refused with a
// clear message and nothing of the file is kept.
TEST(QVXVisitArchiveCodecTest, DamagedFilesAreRefused)
{
    QVXVisitArchive archive;
    archive.patientIDNum = "E-1";
    archive.lastName = "Okafor";
    archive.visitDateTime = TIMESTAMP_STRUCT{2024, 4, 8, 9, 30, 0, 0};
    archive.tables.push_back({"Patient", {"PatientGUID"}, {{QVXDbValue::Text("{A}")}}});
    archive.tables.push_back(
        {"PatVisit", {"PatVisitID", "Comments"}, {{QVXDbValue::Int32(7), QVXDbValue::Null()}}});
    const std::string good = archive.Encode();

    auto withChecksum = [](std::string bytes)
    {
        const uint32_t crc = QVXCrc32(bytes.data() + 20, bytes.size() - 24);
        for (int index = 0; index < 4; ++index)
            bytes[bytes.size() - 4 + static_cast<size_t>(index)] =
                static_cast<char>((crc >> (8 * index)) & 0xFF);
        return bytes;
    };
    // A table count far beyond the file, with a checksum that matches.
    std::string forgedCount = good;
    const size_t tableCount = 20 + (4 + 3) + (4 + 6) + (4 + 0) + (4 + 19);
    forgedCount[tableCount + 3] = 0x7F;
    forgedCount = withChecksum(forgedCount);

    std::string otherVersion = good;
    otherVersion[8] = 2;
    std::string flipped = good;
    flipped[30] ^= 0x01;
    std::string unknownTable = good;
    unknownTable.replace(unknownTable.find("PatVisit"), 8, "Employee");
    unknownTable = withChecksum(unknownTable);

    const struct
    {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "not a visit file"},
        {"other magic", "XXXXXXXX" + good.substr(8), "not a visit file"},
        {"other version", otherVersion, "format version 2"},
        {"cut short", good.substr(0, good.size() - 9), "cut short"},
        {"bytes after the end", good + "x", "bytes after its end"},
        {"a flipped bit", flipped, "checksum"},
        {"a forged count", forgedCount, "too many tables"},
        {"an unknown table", unknownTable, "Unknown table"},
    };
    for (const auto& damage : cases)
    {
        SCOPED_TRACE(damage.name);
        QVXVisitArchive read;
        read.lastName = "left over";
        std::string error;
        EXPECT_FALSE(QVXVisitArchive::Decode(damage.bytes, read, error));
        EXPECT_NE(error.find(damage.message), std::string::npos) << error;
        EXPECT_TRUE(read.tables.empty());
        EXPECT_EQ(read.lastName, "");
    }

    QVXVisitArchive read;
    std::string error;
    ASSERT_TRUE(QVXVisitArchive::Decode(good, read, error)) << error;
    EXPECT_EQ(read.visitDateTime.hour, 9);
    ASSERT_EQ(read.tables.size(), 2u);
    EXPECT_TRUE(read.tables[1].rows[0][1].IsNull());
    EXPECT_EQ(read.tables[1].rows[0][0].GetInteger(), 7);
}
} // namespace
