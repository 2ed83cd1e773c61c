/*
 * Checks the modified and existing flags that QVXDomainObject gives each record, and the three
 * numbers of QVXValidationError, where -1 means not set. PlainRecord supplies a concrete record,
 * and ExpectCleared is shared by the tests that need an untouched error.
 */
#include "QVXDomainObject.h"
#include "QVXValidationError.h"

#include <gtest/gtest.h>

namespace
{
// The base is abstract in use; a record with one member stands in.
class PlainRecord : public QVXDomainObject
{
public:
    PlainRecord() { Clear(); }
    int value = 0;
};

void ExpectCleared(const QVXValidationError& error)
{
    EXPECT_EQ(error.itemIndex, -1);
    EXPECT_EQ(error.secondIndex, -1);
    EXPECT_EQ(error.errorCode, -1);
}
} // namespace

TEST(QVXValidationError, NewAndClearedErrorsReadMinusOne)
{
    QVXValidationError error;
    ExpectCleared(error);

    error.itemIndex = 3;
    error.secondIndex = 4;
    error.errorCode = 5;
    error.Clear();
    ExpectCleared(error);
}

TEST(QVXDomainObject, NewRecordIsNeitherModifiedNorExisting)
{
    PlainRecord record;
    EXPECT_FALSE(record.IsModified());
    EXPECT_FALSE(record.Exists());

    QVXValidationError error;
    // The base has no rules of its own, so validation succeeds and leaves the error as it was.
    EXPECT_TRUE(record.Validate(error));
    ExpectCleared(error);
}

TEST(QVXDomainObject, MarkAsNewAndClearSetBothFlags)
{
    PlainRecord record;
    record.SetExists(true);
    record.MarkAsNew();
    EXPECT_TRUE(record.IsModified());
    EXPECT_FALSE(record.Exists());

    // MarkAsNew left the record modified but not existing; setting this flag again gives Clear
    // both to reset.
    record.SetExists(true);
    record.Clear();
    EXPECT_FALSE(record.IsModified());
    EXPECT_FALSE(record.Exists());
}

TEST(QVXDomainObject, CopiesCarryBothFlags)
{
    PlainRecord loaded;
    loaded.SetExists(true);
    loaded.SetModified(true);
    loaded.value = 7;

    PlainRecord copied(loaded);
    EXPECT_TRUE(copied.IsModified());
    EXPECT_TRUE(copied.Exists());
    EXPECT_EQ(copied.value, 7);

    PlainRecord assigned;
    assigned = loaded;
    EXPECT_TRUE(assigned.IsModified());
    EXPECT_TRUE(assigned.Exists());

    // Assignment overwrites the flags and does not merge them, so a fresh record turns both off
    // again.
    assigned = PlainRecord();
    EXPECT_FALSE(assigned.IsModified());
    EXPECT_FALSE(assigned.Exists());
}
