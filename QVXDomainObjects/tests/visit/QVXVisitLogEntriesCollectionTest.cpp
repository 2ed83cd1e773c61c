/*
 * Checks that the visit log stays in a usable order and that the events of an exercise test are
 * merged into it. Entries can be inserted at the current index or by time, and validation wants a
 * stage before the first effort. AddGXTestEntries removes the old exercise events and files new
 * ones from the times held in a QVXGXTest, so it can be repeated. In the expected lists, type 1 is
 * a stage start, 3 an effort and 4 an exercise event, whose text is a code: 0 start, 1 end, 2
 * exercise, 3 recovery, 4 AT and 5 RC.
 */
#include "QVXGXTest.h"
#include "QVXVisitLogEntriesCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using Log = QVXVisitLogEntriesCollection;

// The type is a plain int, so tests can pass bare numbers as well as the named constants.
QVXVisitLogEntry Entry(int type, const std::string& text, const QVXOleDateTime& time)
{
    QVXVisitLogEntry entry;
    entry.SetType(type);
    entry.SetText(text);
    entry.SetTime(time);
    return entry;
}

QVXOleDateTime At(int hour, int minute, int second = 0)
{
    return QVXOleDateTime(2024, 5, 20, hour, minute, second);
}

// Type and text of every entry, in order.
std::vector<std::pair<int, std::string>> Contents(const Log& log)
{
    std::vector<std::pair<int, std::string>> contents;
    for (const QVXVisitLogEntry& entry : log.GetItems())
        contents.emplace_back(entry.GetType(), entry.GetText());
    return contents;
}

// Kept apart from the types and texts, so a wrong time and a wrong order show up as separate
// failures.
std::vector<QVXOleDateTime> Times(const Log& log)
{
    std::vector<QVXOleDateTime> times;
    for (const QVXVisitLogEntry& entry : log.GetItems())
        times.push_back(entry.GetTime());
    return times;
}

// A test from 10:00 to 10:20 with exercise from 180 s, recovery from 900 s,
// the AT at 600 s and the RC at 1500 s, which is after the end.
QVXGXTest TwentyMinuteTest()
{
    QVXGXTest test;
    test.SetStartTime(At(10, 0));
    test.SetEndTime(At(10, 20));
    test.SetStartExerciseTime(180);
    test.SetStartRecoveryTime(900);
    test.SetATElapsedTime(600);
    test.SetRCElapsedTime(1500);
    return test;
}

// A stage, an effort before the test and one during it, and an event of an
// earlier run of the test.
Log VisitLog()
{
    Log log;
    log.Append(Entry(QVXVisitLogEntry::ProtocolStageStarted, "Baseline", At(9, 0)));
    log.Append(Entry(QVXVisitLogEntry::TestEffortMade, "FVC", At(9, 30)));
    // Appended behind a later entry on purpose: old exercise events are removed by their type,
    // wherever they stand.
    log.Append(Entry(Log::GXTestEvent, "0", At(8, 0)));
    log.Append(Entry(QVXVisitLogEntry::TestEffortMade, "NICO", At(10, 12)));
    return log;
}
} // namespace

TEST(QVXVisitLogEntriesCollection, BadIndexesNameVisitLogEntries)
{
    Log log;
    QVXCapturedReports reports;
    EXPECT_EQ(log.GetItem(0), nullptr);
    EXPECT_EQ(log.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid visit log entries index: 0.",
                                                            "Invalid current visit log entries index: -1."}));
}

// Insert goes by the current index and pays no attention to times. An index beyond the end is
// brought back to the place of the appended entry, while a negative one is reported and the entry
// dropped.
TEST(QVXVisitLogEntriesCollection, InsertPastTheEndAppends)
{
    Log log;
    log.Append(Entry(1, "a", At(9, 0)));
    log.Append(Entry(3, "b", At(9, 1)));
    log.SetCurrentIndex(7);
    log.Insert(Entry(3, "c", At(9, 2)));
    EXPECT_EQ(Contents(log), (std::vector<std::pair<int, std::string>>{{1, "a"}, {3, "b"}, {3, "c"}}));
    // The index of 7 has become 2, the position of the entry just added.
    EXPECT_EQ(log.GetCurrentIndex(), 2);

    log.SetCurrentIndex(0);
    log.Insert(Entry(1, "first", At(8, 0)));
    EXPECT_EQ(log.GetItemAs(0)->GetText(), "first");
    EXPECT_EQ(log.GetCount(), 4);

    QVXCapturedReports reports;
    log.SetCurrentIndex(-1);
    log.Insert(Entry(3, "lost", At(9, 3)));
    EXPECT_EQ(log.GetCount(), 4);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid current visit log entries index: -1."}));
}

// Entries of equal time keep the order in which they were inserted. The stage of 10:00 therefore
// stays ahead of efforts logged at the same second, which matters because an effort must not come
// before its stage.
TEST(QVXVisitLogEntriesCollection, InsertInTimeOrderPlacesEqualTimesAfterEarlierOnes)
{
    Log log;
    log.InsertInTimeOrder(Entry(1, "stage", At(10, 0)));
    log.InsertInTimeOrder(Entry(3, "later", At(11, 0)));
    log.InsertInTimeOrder(Entry(3, "same time", At(10, 0)));
    log.InsertInTimeOrder(Entry(3, "earliest", At(9, 59, 59)));
    log.InsertInTimeOrder(Entry(3, "same time again", At(10, 0)));
    EXPECT_EQ(Contents(log),
              (std::vector<std::pair<int, std::string>>{
                  {3, "earliest"}, {1, "stage"}, {3, "same time"}, {3, "same time again"}, {3, "later"}}));
    EXPECT_TRUE(log.IsModified());
}

// Scans for an effort, type 3, with no stage start, type 1, ahead of it. Other types do not
// matter, and a log without efforts is valid, even an empty one. An error code and index of -1
// mean that nothing was found. In {4, 3, 1} the stage comes too late, so the effort at index 1 is
// named.
TEST(QVXVisitLogEntriesCollection, EffortBeforeAnyStageFailsNamingTheEffort)
{
    struct Case
    {
        std::vector<int> types;
        int errorCode;
        int itemIndex;
    };
    const Case cases[] = {
        {{3}, Log::EffortBeforeStage, 0},
        {{4, 3, 1}, Log::EffortBeforeStage, 1},
        {{4, 1, 3, 3}, -1, -1},
        {{1, 3}, -1, -1},
        {{4, 4}, -1, -1},
        {{}, -1, -1},
    };
    for (const Case& c : cases)
    {
        Log log;
        for (int type : c.types)
            log.Append(Entry(type, "x", At(9, 0)));
        QVXValidationError error;
        EXPECT_EQ(log.Validate(error), c.errorCode == -1) << c.types.size();
        EXPECT_EQ(error.errorCode, c.errorCode);
        EXPECT_EQ(error.itemIndex, c.itemIndex);
    }
}

TEST(QVXVisitLogEntriesCollection, GXTestEventsReplaceTheOldOnesInTimeOrder)
{
    Log log = VisitLog();
    const QVXGXTest test = TwentyMinuteTest();
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "Baseline"}, {3, "FVC"}, {4, "0"}, {4, "2"}, {4, "4"}, {3, "NICO"}, {4, "3"}, {4, "1"},
    };
    // The second pass must give the same list; if old events were kept, they would double.
    for (int pass = 0; pass < 2; ++pass)
    {
        log.AddGXTestEntries(test);
        EXPECT_EQ(Contents(log), expected) << "pass " << pass;
    }
    // The markers are seconds from the start: 180 gives 10:03, 600 gives 10:10 and 900 gives
    // 10:15. The RC at 1500 s would be 10:25, after the end at 10:20, and is left out. The event
    // of 8:00 is gone.
    EXPECT_EQ(Times(log), (std::vector<QVXOleDateTime>{At(9, 0), At(9, 30), At(10, 0), At(10, 3), At(10, 10),
                                                       At(10, 12), At(10, 15), At(10, 20)}));
}

// The test lasts 1200 s, and a marker counts only when it is strictly earlier than the end: 1199
// is filed, 1200 is not. At 1199 the AT also comes behind the recovery at 1140, since markers are
// sorted by time and not by code. Zero for exercise or recovery and -1 for AT or RC add no event.
TEST(QVXVisitLogEntriesCollection, GXTestMarkersOnlyInsideTheTest)
{
    struct Case
    {
        const char* what;
        int exerciseSeconds;
        int recoverySeconds;
        int ATSeconds;
        int RCSeconds;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"every marker inside", 60, 1140, 600, 900, {"0", "2", "4", "5", "3", "1"}},
        {"AT after the end", 60, 1140, 1260, 900, {"0", "2", "5", "3", "1"}},
        {"AT at the end", 60, 1140, 1200, 900, {"0", "2", "5", "3", "1"}},
        {"AT one second before the end", 60, 1140, 1199, 900, {"0", "2", "5", "3", "4", "1"}},
        {"markers not set", 0, 0, -1, -1, {"0", "1"}},
    };
    for (const Case& c : cases)
    {
        QVXGXTest test = TwentyMinuteTest();
        test.SetStartExerciseTime(c.exerciseSeconds);
        test.SetStartRecoveryTime(c.recoverySeconds);
        test.SetATElapsedTime(c.ATSeconds);
        test.SetRCElapsedTime(c.RCSeconds);
        Log log;
        log.AddGXTestEntries(test);
        std::vector<std::string> codes;
        for (const QVXVisitLogEntry& entry : log.GetItems())
        {
            EXPECT_EQ(entry.GetType(), Log::GXTestEvent);
            codes.push_back(entry.GetText());
        }
        EXPECT_EQ(codes, c.codes) << c.what;
    }
}

// The start is filed even without an end, but the markers need an end to be compared with and are
// dropped along with the end event.
TEST(QVXVisitLogEntriesCollection, GXTestWithoutStartOrEndAddsWhatIsKnown)
{
    QVXGXTest test = TwentyMinuteTest();
    test.SetEndTime(QVXOleDateTime());
    Log log = VisitLog();
    log.AddGXTestEntries(test);
    EXPECT_EQ(Contents(log),
              (std::vector<std::pair<int, std::string>>{{1, "Baseline"}, {3, "FVC"}, {4, "0"}, {3, "NICO"}}));

    // An old event goes even when the test has not started.
    test.SetStartTime(QVXOleDateTime(2024, 2, 30, 10, 0, 0));
    ASSERT_EQ(test.GetStartTime().GetStatus(), QVXOleDateTime::Status::Invalid);
    log = VisitLog();
    log.AddGXTestEntries(test);
    EXPECT_EQ(Contents(log),
              (std::vector<std::pair<int, std::string>>{{1, "Baseline"}, {3, "FVC"}, {3, "NICO"}}));
}

TEST(QVXVisitLogEntriesCollection, GXTestMarkerTimesCrossMidnightAndEndWithTheCalendar)
{
    // 23:50 + 900 s = 00:05 of the next day, 23:50 + 2100 s = 00:25.
    QVXGXTest test;
    test.SetStartTime(QVXOleDateTime(2024, 12, 31, 23, 50, 0));
    test.SetEndTime(QVXOleDateTime(2025, 1, 1, 0, 30, 0));
    test.SetStartExerciseTime(900);
    test.SetStartRecoveryTime(2100);
    Log log;
    log.AddGXTestEntries(test);
    EXPECT_EQ(Times(log), (std::vector<QVXOleDateTime>{
                              QVXOleDateTime(2024, 12, 31, 23, 50, 0), QVXOleDateTime(2025, 1, 1, 0, 5, 0),
                              QVXOleDateTime(2025, 1, 1, 0, 25, 0), QVXOleDateTime(2025, 1, 1, 0, 30, 0)}));

    // Past the last representable second nothing is earlier than the end.
    test.SetStartTime(QVXOleDateTime(9999, 12, 31, 23, 59, 0));
    test.SetEndTime(QVXOleDateTime(9999, 12, 31, 23, 59, 59));
    test.SetStartExerciseTime(30);
    test.SetStartRecoveryTime(120);
    // The same log is used again; the four events from the year change are replaced, not added to.
    log.AddGXTestEntries(test);
    EXPECT_EQ(Contents(log), (std::vector<std::pair<int, std::string>>{{4, "0"}, {4, "2"}, {4, "1"}}));
}
