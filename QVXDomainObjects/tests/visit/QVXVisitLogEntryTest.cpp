/*
 * Checks how one visit log entry is emptied, copied and flagged. FilledEntry gives an entry real
 * contents, and ExpectCleared then holds a new entry and a cleared one to the same empty state, so
 * a value that Clear left behind would show. The same filled entry is the source for the copy
 * checks.
 */
#include "QVXVisitLogEntry.h"

#include <gtest/gtest.h>

namespace
{
QVXVisitLogEntry FilledEntry()
{
    QVXVisitLogEntry entry;
    entry.SetText("IDS_FVC");
    entry.SetTime(QVXOleDateTime(2024, 3, 5, 10, 15, 30));
    entry.GetKey().SetKey(31);
    entry.SetType(QVXVisitLogEntry::TestEffortMade);
    entry.SetCDUs(5.0);
    entry.SetExists(true);
    entry.SetModified(true);
    return entry;
}

void ExpectCleared(const QVXVisitLogEntry& entry)
{
    EXPECT_EQ(entry.GetType(), 0);
    EXPECT_EQ(entry.GetText(), "");
    EXPECT_EQ(entry.GetTime().GetStatus(), QVXOleDateTime::Status::Null);
    EXPECT_EQ(entry.GetKey(), QVXStoreKey());
    EXPECT_EQ(entry.GetCDUs(), 0.0);
    EXPECT_FALSE(entry.Exists());
}
} // namespace

TEST(QVXVisitLogEntry, NewAndClearedEntriesAreEmpty)
{
    ExpectCleared(QVXVisitLogEntry());

    QVXVisitLogEntry entry = FilledEntry();
    entry.Clear();
    ExpectCleared(entry);
}

TEST(QVXVisitLogEntry, CopiesCarryEveryMemberAndTheFlags)
{
    const QVXVisitLogEntry source = FilledEntry();
    QVXVisitLogEntry copied(source);
    QVXVisitLogEntry assigned;
    assigned = source;
    // Copy construction and assignment are separate operations, so both results go through the
    // same checks.
    for (const QVXVisitLogEntry* copy : {&copied, &assigned})
    {
        EXPECT_EQ(copy->GetText(), "IDS_FVC");
        EXPECT_EQ(copy->GetTime(), QVXOleDateTime(2024, 3, 5, 10, 15, 30));
        EXPECT_EQ(copy->GetKey().GetKey(), "31");
        EXPECT_EQ(copy->GetType(), QVXVisitLogEntry::TestEffortMade);
        EXPECT_EQ(copy->GetCDUs(), 5.0);
        EXPECT_TRUE(copy->Exists());
    }
}

TEST(QVXVisitLogEntry, NeverReportsItselfModifiedAndAlwaysValidates)
{
    QVXVisitLogEntry entry = FilledEntry();
    // FilledEntry has called SetModified(true), yet the answer is false: a caller cannot find a
    // changed entry through this flag.
    EXPECT_FALSE(entry.IsModified());
    entry.MarkAsNew();
    EXPECT_FALSE(entry.IsModified());
    EXPECT_FALSE(entry.Exists());

    QVXValidationError error;
    // An entry without text, time or key still passes, and the error code stays at -1, its value
    // for no error.
    EXPECT_TRUE(QVXVisitLogEntry().Validate(error));
    EXPECT_EQ(error.errorCode, -1);
}
