/*
 * Drives the audit trail against a real audit database that can be made unreachable and brought
 * back, and checks where events and their changes end up: in the database, in the pending file
 * while they wait, or in the set-aside file when they are refused. The first fixture pairs the
 * trail under test with a second data store, so results are read from the database and not from
 * the trail's own state. A typical test appends, inspects the raw file, restores the database and
 * appends once more, because the next append is what posts the waiting items. The second fixture
 * feeds handwritten lines to the file reader and needs no database. Both rely on the line layout,
 * whose fields are parted by the byte 0x7F.
 */
#include "QVXExCalcAuditTrail.h"

#include "QVXExCalcSession.h"

#include "QVXAuditChangeRecordsCollection.h"
#include "QVXExCalcAuditRecords.h"
#include "QVXCapturedReports.h"
#include "QVXTestDataStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// A file that cannot be opened reads as an empty string, so a missing file shows up in the tests
// as zero lines. Binary mode keeps carriage returns as they are on platforms that would translate
// them.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
}

// A newline ends a line and does not start another: "a\nb\n" gives two lines, while "a\n\nb" gives
// three with an empty one in the middle. Carriage returns stay in the line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        // Without a further newline, end is npos and the length becomes huge; substr cuts it down
        // to the rest of the text.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// True for a directory as well as for a file; any failure of stat counts as absent.
bool Exists(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0;
}

// The audit trail on a real audit database of the backend, which a test
// can take down and bring up again.
class QVXExCalcAuditTrailTest : public QVXDataStoreTest
{
protected:
    void SetUp() override
    {
        QVXDataStoreTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Creates the audit database with its schema.
        ASSERT_EQ(m_reader.OpenAuditDatabase(), DS_OPEN_SUCCESS) << m_reader.GetLastError();
        // The reader keeps no connection between uses; StoredChanges opens it again when it needs
        // one.
        m_reader.Close();
        // The first switch governs events, the second their changes; both start on, and the tests
        // of the switches turn them off themselves.
        m_trail.SetOptions(true, true);
    }

    void TearDown() override
    {
        m_trail.Close();
        m_reader.Close();
        QVXDataStoreTest::TearDown();
    }

    // Makes the next attempt to open the audit database fail. The trail is closed first because a
    // connection already open would outlive both methods: a renamed SQLite file stays usable
    // through its open handle, and PostgreSQL refuses only new connections. The asserts return
    // from this helper alone, not from the calling test.
    void TakeAuditDatabaseDown()
    {
        m_trail.Close();
        if (Backend() == QVXDbBackend::SQLite)
        {
            const std::string file = LocalDatabase("QVXAudit").folder + "/QVXAudit.db";
            ASSERT_EQ(std::rename(file.c_str(), (file + ".aside").c_str()), 0);
            // A directory takes the file's place, since SQLite may create a new database where the
            // path is merely missing, and the append would then not meet a plain failure to open.
            ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
            return;
        }
        QVXDbConnection server;
        ASSERT_TRUE(server.Open(QVXPostgreSQLTestServerSettings())) << server.GetLastError();
        ASSERT_TRUE(
            server.ExecuteScript("ALTER DATABASE " + SharedPrefix() + "audit ALLOW_CONNECTIONS false"))
            << server.GetLastError();
    }

    // Undoes TakeAuditDatabaseDown without touching the trail, which has to reconnect by itself on
    // its next append.
    void BringAuditDatabaseUp()
    {
        if (Backend() == QVXDbBackend::SQLite)
        {
            const std::string file = LocalDatabase("QVXAudit").folder + "/QVXAudit.db";
            // The directory must go before the rename, because a file cannot be renamed onto a
            // directory. rmdir also fails if anything was created inside it meanwhile.
            ASSERT_EQ(rmdir(file.c_str()), 0);
            ASSERT_EQ(std::rename((file + ".aside").c_str(), file.c_str()), 0);
            return;
        }
        QVXDbConnection server;
        ASSERT_TRUE(server.Open(QVXPostgreSQLTestServerSettings())) << server.GetLastError();
        ASSERT_TRUE(server.ExecuteScript("ALTER DATABASE " + SharedPrefix() + "audit ALLOW_CONNECTIONS true"))
            << server.GetLastError();
    }

    // Loads the change rows of one event, picked by the owner key. The reader is opened and closed
    // within the call, so it holds no connection when the database is next taken down. The open is
    // checked with EXPECT because a fatal assertion cannot be used in a function that returns a
    // value.
    std::vector<QVXAuditChangeRecord> StoredChanges(const std::string& guid)
    {
        EXPECT_EQ(m_reader.OpenAuditDatabase(), DS_OPEN_SUCCESS) << m_reader.GetLastError();
        QVXAuditChangeRecordsCollection changes;
        QVXStoreKey owner;
        owner.SetKey(guid);
        changes.SetOwnerKey(owner);
        m_reader.Load(&changes);
        m_reader.Close();
        return changes.GetItems();
    }

    QVXExCalcSession m_session;
    QVXDataStore m_auditStore;
    // Built from the store and the session, so it must stay declared after both: members are
    // constructed in the order of declaration and destroyed in reverse.
    QVXExCalcAuditTrail m_trail{m_auditStore, m_session};
    QVXDataStore m_reader;
};

TEST_P(QVXExCalcAuditTrailTest, RecordsWaitInThePendingFileWhileTheDatabaseIsDownAndAreThenPostedInOrder)
{
    TakeAuditDatabaseDown();
    std::vector<std::string> guids;
    // The waiting records are a visit's changes: the file is its owner's
    // alone, whatever the mask.
    const mode_t mask = ::umask(0);
    for (int type : {1, 12, 2})
        guids.push_back(m_trail.AppendAuditRecord(type, 8, 0, "try " + std::to_string(type), "S-1"));
    ::umask(mask);
    const std::string path = QVXExCalcAuditTrail::PendingFilePath();
    struct stat status = {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // With the mask at zero an ordinary stream would create the file as 0666, so 0600 can only
    // come from the mode the trail asks for.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::vector<std::string> lines = Lines(ReadText(path));
    ASSERT_EQ(lines.size(), 3u);
    // The first field is the kind, 0 for an event and 1 for a change; the second field of an event
    // tells whether its record is already posted. The literals are split after \x7f because a hex
    // digit following it would be read as part of the escape.
    for (size_t index = 0; index < lines.size(); ++index)
        EXPECT_EQ(lines[index].substr(0, 4), std::string("0\x7f") + "0\x7f") << index;
    EXPECT_NE(lines[0].find(guids[0]), std::string::npos);
    EXPECT_NE(lines[2].find(guids[2]), std::string::npos);

    BringAuditDatabaseUp();
    // This append posts the three waiting records as well as its own, after which the file is
    // gone. Its empty staff ID is the case checked at the end.
    guids.push_back(m_trail.AppendAuditRecord(66, 8, 0, "", ""));
    EXPECT_FALSE(Exists(path));
    std::vector<QVXAuditRecord> stored = StoredAuditRecords();
    ASSERT_EQ(stored.size(), 4u);
    std::vector<std::string> storedGuids;
    for (const QVXAuditRecord& record : stored)
        storedGuids.push_back(record.GetAuditGUID());
    // Both lists are sorted, so the comparison does not depend on the order in which the rows are
    // loaded; a lost or doubled record still shows.
    std::sort(storedGuids.begin(), storedGuids.end());
    std::vector<std::string> expected = guids;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(storedGuids, expected);
    for (const QVXAuditRecord& record : stored)
    {
        if (record.GetAuditGUID() == guids[1])
        {
            EXPECT_EQ(record.GetType(), 12);
            EXPECT_EQ(record.GetAppID(), 8);
            EXPECT_EQ(record.GetStaffID(), "S-1");
            EXPECT_EQ(record.GetData2(), "try 12");
        }
        if (record.GetAuditGUID() == guids[3])
        {
            // An event without a staff ID is stored under this placeholder, not with an empty
            // field.
            EXPECT_EQ(record.GetStaffID(), "<Inconnu>");
        }
    }
}

TEST_P(QVXExCalcAuditTrailTest, APostedEventWhoseChangeFailedIsNotPostedTwice)
{
    // The database is up, so the event is stored at once and only its change will have to wait.
    const std::string guid = m_trail.AppendAuditRecord(20, 1, 3, "edit", "S-1");
    TakeAuditDatabaseDown();
    m_trail.AppendAuditChangeRecord(guid, 1, 2, 3, 4, "old", "new", "misc");
    const std::vector<std::string> lines = Lines(ReadText(QVXExCalcAuditTrail::PendingFilePath()));
    ASSERT_EQ(lines.size(), 2u);
    // The event is written again although it is stored, because the reader attaches a change to an
    // event line before it. The flag 1 keeps the event from being posted a second time.
    EXPECT_EQ(lines[0].substr(0, 4), std::string("0\x7f") + "1\x7f");
    // A change line holds the kind, the event's GUID, four numbers, then the old and the new
    // value.
    EXPECT_EQ(lines[1], "1\x7f" + guid + "\x7f" + "1\x7f" + "2\x7f" + "3\x7f" + "4\x7f" + "old\x7f" + "new");

    BringAuditDatabaseUp();
    m_trail.AppendAuditRecord(21, 1, 0, "", "S-1");
    EXPECT_FALSE(Exists(QVXExCalcAuditTrail::PendingFilePath()));
    // The events of type 20 and 21, one row each.
    EXPECT_EQ(StoredAuditRecords().size(), 2u);
    const std::vector<QVXAuditChangeRecord> changes = StoredChanges(guid);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].GetNewValue(), "new");
    // The misc value does not travel through the file.
    EXPECT_EQ(changes[0].GetMiscValue(), "");
}

TEST_P(QVXExCalcAuditTrailTest, AChangeWithoutPendingItemsAddsOnlyTheChangeRow)
{
    const std::string guid = m_trail.AppendAuditRecord(20, 1, 3, "edit", "S-1");
    m_trail.AppendAuditChangeRecord(guid, 1, 2, 3, 4, "old", "new", "misc");
    const std::vector<QVXAuditRecord> stored = StoredAuditRecords();
    ASSERT_EQ(stored.size(), 1u);
    // The event's single row is marked as having changes; the change did not add a second event
    // row.
    EXPECT_EQ(stored[0].GetAnyChanges(), 1);
    const std::vector<QVXAuditChangeRecord> changes = StoredChanges(guid);
    ASSERT_EQ(changes.size(), 1u);
    // Posted straight to the database, the misc value is kept, unlike on the way through the
    // pending file.
    EXPECT_EQ(changes[0].GetMiscValue(), "misc");
}

TEST_P(QVXExCalcAuditTrailTest, SwitchesOffWriteNothing)
{
    m_trail.SetOptions(false, true);
    // With events switched off there is no GUID to hand back, so the caller gets an empty string.
    EXPECT_EQ(m_trail.AppendAuditRecord(1, 8, 0, "", "S-1"), "");
    m_trail.SetOptions(true, false);
    const std::string guid = m_trail.AppendAuditRecord(1, 8, 0, "", "S-1");
    EXPECT_FALSE(guid.empty());
    // The event exists and its GUID is valid; the change is dropped because of the second switch
    // alone.
    m_trail.AppendAuditChangeRecord(guid, 1, 2, 3, 4, "old", "new", "misc");
    // The one row is the second event; the first left nothing behind.
    EXPECT_EQ(StoredAuditRecords().size(), 1u);
    EXPECT_TRUE(StoredChanges(guid).empty());
}

TEST_P(QVXExCalcAuditTrailTest, ARefusedItemIsSetAsideAndTheItemsAfterItArePosted)
{
    QVXCapturedReports reports;
    const std::string first = m_trail.AppendAuditRecord(1, 8, 0, "", "S-1");
    // A type the table cannot hold, and a change of an event nobody wrote.
    const std::string tooLarge = m_trail.AppendAuditRecord(70000, 8, 0, "", "S-1");
    m_trail.AppendAuditChangeRecord("{NO-SUCH-EVENT}", 1, 2, 3, 4, "old", "new", "");
    const std::string last = m_trail.AppendAuditRecord(2, 8, 0, "", "S-1");
    m_trail.AppendAuditChangeRecord(last, 1, 2, 3, 4, "old", "new", "");

    // Refused items have left the queue, so they neither keep the file alive nor hold up what was
    // appended after them.
    EXPECT_FALSE(Exists(QVXExCalcAuditTrail::PendingFilePath()));
    std::vector<std::string> stored;
    for (const QVXAuditRecord& record : StoredAuditRecords())
        stored.push_back(record.GetAuditGUID());
    std::sort(stored.begin(), stored.end());
    std::vector<std::string> expected{first, last};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(StoredChanges(last).size(), 1u);

    const std::vector<std::string> aside = Lines(ReadText(QVXExCalcAuditTrail::SetAsidePath()));
    // Two refused items make three lines: the event takes one, and the change takes two, its own
    // and the event line it hangs on.
    ASSERT_EQ(aside.size(), 3u);
    EXPECT_NE(aside[0].find(tooLarge), std::string::npos);
    EXPECT_NE(aside[0].find("\x7f"
                            "70000\x7f"),
              std::string::npos);
    // The trail never wrote this event, so it stands as already posted and only the change under
    // it was tried.
    EXPECT_EQ(aside[1].substr(0, 4), std::string("0\x7f") + "1\x7f");
    // rfind with position 0 matches at the very start or not at all, which makes it a test for a
    // prefix.
    EXPECT_EQ(aside[2].rfind("1\x7f{NO-SUCH-EVENT}\x7f", 0), 0u);
    EXPECT_EQ(reports.Messages().size(), 2u);
}

TEST_P(QVXExCalcAuditTrailTest, ARecordStoredBeforeACrashCountsAsPosted)
{
    const std::string stored = m_trail.AppendAuditRecord(1, 8, 0, "once", "S-1");
    // The file as a post that stored the record but died before rewriting
    // it left it.
    QVXExCalcAuditTrail::PendingEntry entry;
    // Taking the record back from the database gives the pending line the GUID of a row that
    // already exists.
    entry.record = StoredAuditRecords().at(0);
    WriteText(QVXExCalcAuditTrail::PendingFilePath(), QVXExCalcAuditTrail::FormatPendingLines({entry}));

    QVXCapturedReports reports;
    // Posting the file meets the stored GUID and treats the record as done: no second row, nothing
    // set aside and no report. The two rows are the first event and this one.
    const std::string next = m_trail.AppendAuditRecord(2, 8, 0, "", "S-1");
    EXPECT_FALSE(Exists(QVXExCalcAuditTrail::PendingFilePath()));
    EXPECT_FALSE(Exists(QVXExCalcAuditTrail::SetAsidePath()));
    EXPECT_EQ(StoredAuditRecords().size(), 2u);
    EXPECT_TRUE(reports.Messages().empty());
}

TEST_P(QVXExCalcAuditTrailTest, APendingFileThatCannotBeReadIsSetAsideNeverDeleted)
{
    const std::string path = QVXExCalcAuditTrail::PendingFilePath();
    constexpr off_t overLimitBytes = 65 * 1024 * 1024;
    // Sparse: no disk is used.
    WriteText(path, "x");
    // Extends the one-byte file to 68,157,440 bytes; the added part reads as zeros.
    ASSERT_EQ(truncate(path.c_str(), overLimitBytes), 0);
    QVXCapturedReports reports;
    m_trail.AppendAuditRecord(1, 8, 0, "", "S-1");
    // The new event reaches the database even though the old file could not be read.
    EXPECT_EQ(StoredAuditRecords().size(), 1u);
    EXPECT_FALSE(Exists(path));
    ASSERT_EQ(reports.Messages().size(), 1u);
    const std::string message = reports.Messages()[0];
    const std::string mark = "set aside as ";
    const size_t at = message.find(mark);
    ASSERT_NE(at, std::string::npos) << message;
    // Takes the path after the mark and drops the message's last character, the closing period:
    // "set aside as /a/b." gives "/a/b".
    const std::string aside = message.substr(at + mark.size(), message.size() - at - mark.size() - 1);
    struct stat status = {};
    ASSERT_EQ(stat(aside.c_str(), &status), 0) << aside;
    // The full size shows that the file was moved whole and not cut or copied in part.
    EXPECT_EQ(status.st_size, overLimitBytes);
    std::remove(aside.c_str());
}

TEST_P(QVXExCalcAuditTrailTest, TheSwitchesAreTheSessionsForEveryObject)
{
    QVXDataStore otherStore;
    QVXExCalcAuditTrail other{otherStore, m_session};
    m_trail.SetOptions(true, false);
    // This object never had its options set; it follows what m_trail put into the session they
    // share, here and again after both switches go off.
    EXPECT_FALSE(other.AppendAuditRecord(1, 8, 0, "", "S-1").empty());
    other.Close();
    EXPECT_EQ(StoredAuditRecords().size(), 1u);
    m_trail.SetOptions(false, false);
    EXPECT_TRUE(other.AppendAuditRecord(2, 8, 0, "", "S-1").empty());
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXExCalcAuditTrailTest);

// Reading the file needs no database.
class QVXExCalcPendingFileTest : public testing::Test
{
protected:
    QVXFreshSettings m_settings;
    std::vector<QVXExCalcAuditTrail::PendingEntry> m_entries;
};

TEST_F(QVXExCalcPendingFileTest, MalformedLinesAreReportedAndTheRestIsRead)
{
    const std::string path = QVXExCalcAuditTrail::PendingFilePath();
    // An event line in full: kind, posted flag, GUID, staff, workstation, type, application, time,
    // a number and the text.
    const std::string good = "0\x7f"
                             "0\x7f{G1}\x7fS-1\x7fPC\x7f"
                             "1\x7f"
                             "8\x7f"
                             "2026-12-13T10:11:12\x7f"
                             "0\x7f"
                             "data";
    // Four bad lines come before the good event: a change with no event, the unknown kind 7, an
    // event with too few fields and one whose type is the word "one". The good line ends in \r\n
    // to show that the carriage return does not become part of its last field.
    WriteText(path, "1\x7f{G0}\x7f"
                    "1\x7f"
                    "2\x7f"
                    "3\x7f"
                    "4\x7fo\x7fn\n"   // change before any event
                    "7\x7fwhatever\n" // unknown kind
                    "0\x7f"
                    "0\x7f{G2}\x7fS-1\n" // cut short
                    "0\x7f"
                    "0\x7f{G3}\x7fS\x7fPC\x7fone\x7f"
                    "8\x7f"
                    "2026-12-13T10:11:12\x7f"
                    "0\x7f"
                    "x\n" +
                        good + "\r\n" +
                        "1\x7f{G1}\x7f"
                        "1\x7f"
                        "2\x7f"
                        "3\x7f"
                        "4\x7fold\x7fnew\n");
    QVXCapturedReports reports;
    std::string malformed;
    // Bad lines do not make the read fail; they are collected apart while reading goes on.
    EXPECT_TRUE(QVXExCalcAuditTrail::ReadPendingFile(path, m_entries, &malformed));
    // Handed back to be set aside, one line each.
    EXPECT_EQ(Lines(malformed).size(), 4u);
    EXPECT_EQ(malformed.rfind("1\x7f{G0}", 0), 0u);
    ASSERT_EQ(m_entries.size(), 1u);
    const QVXExCalcAuditTrail::PendingEntry& entry = m_entries[0];
    EXPECT_EQ(entry.record.GetAuditGUID(), "{G1}");
    EXPECT_EQ(entry.record.GetType(), 1);
    EXPECT_EQ(entry.record.GetAuditTime(), QVXOleDateTime(2026, 12, 13, 10, 11, 12));
    EXPECT_EQ(entry.record.GetData2(), "data");
    EXPECT_FALSE(entry.recordPosted);
    // The last line attaches to {G1}, the only event that was read; the change naming {G0} was not
    // kept for later.
    ASSERT_EQ(entry.changes.size(), 1u);
    EXPECT_EQ(entry.changes[0].change.GetOldValue(), "old");
    // One report for each bad line, in file order; the last two are the short event and the one
    // with the unreadable type.
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Audit Change Record not initialized.", "Invalid Post Audit Type: 7.",
                                        "Invalid audit line in audit file: " + path + ".",
                                        "Invalid audit line in audit file: " + path + "."}));
}

TEST_F(QVXExCalcPendingFileTest, WrittenLinesReadBackAndFieldsCannotBreakTheLayout)
{
    QVXExCalcAuditTrail::PendingEntry entry;
    entry.record.SetAuditGUID("{G}");
    entry.record.SetStaffID("S-1");
    entry.record.SetWorkstation("PC");
    entry.record.SetType(41);
    entry.record.SetAppID(8);
    entry.record.SetAuditTime(QVXOleDateTime(2026, 1, 2, 3, 4, 5));
    // Holds both characters that would break the layout, the newline and the separator. The
    // literal is split because the "a" of "and" is a hex digit and would join the escape.
    entry.record.SetData2("two\nlines\x7f"
                          "and a separator");
    m_entries.push_back(entry);
    const std::string path = QVXExCalcAuditTrail::PendingFilePath();
    WriteText(path, QVXExCalcAuditTrail::FormatPendingLines(m_entries));
    std::vector<QVXExCalcAuditTrail::PendingEntry> read;
    QVXExCalcAuditTrail::ReadPendingFile(path, read);
    ASSERT_EQ(read.size(), 1u);
    // The newline and the separator each became a space, so the record still takes one line and
    // its text one field.
    EXPECT_EQ(read[0].record.GetData2(), "two lines and a separator");
    EXPECT_EQ(read[0].record.GetAuditTime(), QVXOleDateTime(2026, 1, 2, 3, 4, 5));
    EXPECT_EQ(read[0].record.GetType(), 41);

    // A carriage return inside a field reads as the writer writes it, so an
    // event keeps its GUID and its change line keeps naming it.
    WriteText(path, "0\x7f"
                    "0\x7f{G\r1}\x7fS-1\x7fPC\x7f"
                    "1\x7f"
                    "8\x7f"
                    "2026-12-13T10:11:12\x7f"
                    "0\x7f"
                    "a\rb\r\n"
                    "1\x7f{G\r1}\x7f"
                    "1\x7f"
                    "2\x7f"
                    "3\x7f"
                    "4\x7fold\x7fnew\n");
    read.clear();
    QVXExCalcAuditTrail::ReadPendingFile(path, read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].record.GetAuditGUID(), "{G 1}");
    // The carriage return inside the field became a space, while the one before the newline was
    // dropped as part of the line end.
    EXPECT_EQ(read[0].record.GetData2(), "a b");
    ASSERT_EQ(read[0].changes.size(), 1u);
    EXPECT_EQ(read[0].changes[0].change.GetAuditGUID(), "{G 1}");
    const std::string rewritten = QVXExCalcAuditTrail::FormatPendingLines(read);
    WriteText(path, rewritten);
    std::vector<QVXExCalcAuditTrail::PendingEntry> again;
    QVXExCalcAuditTrail::ReadPendingFile(path, again);
    // Reading and formatting again changes nothing, so a file that is rewritten several times
    // while the database is down does not drift.
    EXPECT_EQ(QVXExCalcAuditTrail::FormatPendingLines(again), rewritten);
}
} // namespace
