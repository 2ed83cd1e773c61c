/*
 * Pins down how audit records and their change records get and keep their identity. An audit
 * record receives a fresh GUID on construction and on each Clear, while copies keep the GUID of
 * their source. A change record makes none itself: its GUID is empty until set, which is how it is
 * tied to an event. Both tests of copying start from helpers that fill the fields with values
 * differing from the cleared ones.
 */
#include "QVXAuditChangeRecord.h"
#include "QVXAuditRecord.h"

#include <gtest/gtest.h>

namespace
{
// Every setter is given something other than the cleared value, so neither a forgotten reset nor a
// forgotten copy can go unnoticed. The GUID is not set, because the record has already made its
// own.
QVXAuditRecord FilledRecord()
{
    QVXAuditRecord record;
    record.SetAuditTime(QVXOleDateTime(2024, 3, 5, 10, 15, 30));
    record.SetStaffID("JSMITH");
    record.SetWorkstation("CART2");
    record.SetType(41);
    record.SetAnyChanges(1);
    record.SetAppID(3);
    // A negative number also shows that the sign survives copying.
    record.SetData1(-7);
    record.SetData2("Visit 2024");
    record.SetModified(true);
    record.SetExists(true);
    return record;
}

QVXAuditChangeRecord FilledChange()
{
    QVXAuditChangeRecord change;
    change.SetIndex(2);
    change.SetLevel(1);
    change.SetCategory(4);
    change.SetItem(9);
    change.SetOldValue("72.5");
    change.SetNewValue("73.0");
    change.SetMiscValue("kg");
    // Set by hand, unlike in the audit record, since a change has to be told which event it
    // belongs to.
    change.SetAuditGUID("{01234567-89AB-CDEF-FEDC-BA9876543210}");
    change.SetModified(true);
    change.SetExists(true);
    return change;
}
} // namespace

TEST(QVXAuditRecord, EveryClearMakesANewEvent)
{
    QVXAuditRecord record = FilledRecord();
    // Kept as a separate string, not as a reference into the record, because Clear replaces the
    // GUID and the old one is needed for the comparison.
    const std::string firstGUID = record.GetAuditGUID();
    EXPECT_FALSE(firstGUID.empty());
    record.Clear();
    // A cleared time has the status Null; it is not some default date.
    EXPECT_EQ(record.GetAuditTime().GetStatus(), QVXOleDateTime::Status::Null);
    EXPECT_EQ(record.GetStaffID(), "");
    EXPECT_EQ(record.GetWorkstation(), "");
    EXPECT_EQ(record.GetType(), 0);
    EXPECT_EQ(record.GetAnyChanges(), 0);
    EXPECT_EQ(record.GetAppID(), 0);
    EXPECT_EQ(record.GetData1(), 0);
    EXPECT_EQ(record.GetData2(), "");
    EXPECT_FALSE(record.IsModified());
    EXPECT_FALSE(record.Exists());
    // Needed beside the next check, because an empty GUID would also differ from the first one.
    EXPECT_FALSE(record.GetAuditGUID().empty());
    EXPECT_NE(record.GetAuditGUID(), firstGUID);

    // Two records built one after the other must differ as well, so construction follows the same
    // rule as Clear.
    EXPECT_NE(QVXAuditRecord().GetAuditGUID(), QVXAuditRecord().GetAuditGUID());
}

TEST(QVXAuditRecord, CopiesAreTheSameEvent)
{
    const QVXAuditRecord source = FilledRecord();
    QVXAuditRecord copied(source);
    // Starts with a GUID of its own, which the assignment has to overwrite. Copy construction and
    // assignment are both covered because they can fail independently.
    QVXAuditRecord assigned;
    assigned = source;
    // Loops over pointers, so the two copies are examined directly and no further copy gets in
    // between.
    for (const QVXAuditRecord* copy : {&copied, &assigned})
    {
        EXPECT_EQ(copy->GetAuditGUID(), source.GetAuditGUID());
        EXPECT_EQ(copy->GetAuditTime(), QVXOleDateTime(2024, 3, 5, 10, 15, 30));
        EXPECT_EQ(copy->GetStaffID(), "JSMITH");
        EXPECT_EQ(copy->GetWorkstation(), "CART2");
        EXPECT_EQ(copy->GetType(), 41);
        EXPECT_EQ(copy->GetAnyChanges(), 1);
        EXPECT_EQ(copy->GetAppID(), 3);
        EXPECT_EQ(copy->GetData1(), -7);
        EXPECT_EQ(copy->GetData2(), "Visit 2024");
        // The modified and exists flags travel with the data. A copy of a stored record still
        // counts as stored.
        EXPECT_TRUE(copy->IsModified());
        EXPECT_TRUE(copy->Exists());
    }
}

TEST(QVXAuditChangeRecord, ClearedChangeBelongsToNoEventUntilTold)
{
    // A newly built change and a cleared one both have an empty GUID; Clear must not invent one as
    // it does for the audit record.
    EXPECT_EQ(QVXAuditChangeRecord().GetAuditGUID(), "");

    QVXAuditChangeRecord change = FilledChange();
    change.Clear();
    EXPECT_EQ(change.GetIndex(), 0);
    EXPECT_EQ(change.GetLevel(), 0);
    EXPECT_EQ(change.GetCategory(), 0);
    EXPECT_EQ(change.GetItem(), 0);
    EXPECT_EQ(change.GetOldValue(), "");
    EXPECT_EQ(change.GetNewValue(), "");
    EXPECT_EQ(change.GetMiscValue(), "");
    EXPECT_EQ(change.GetAuditGUID(), "");
    EXPECT_FALSE(change.Exists());
}

TEST(QVXAuditChangeRecord, CopiesCarryEveryMember)
{
    const QVXAuditChangeRecord source = FilledChange();
    // As above, both ways of copying run through the same checks, including the GUID, so a copied
    // change stays with its event.
    QVXAuditChangeRecord copied(source);
    QVXAuditChangeRecord assigned;
    assigned = source;
    for (const QVXAuditChangeRecord* copy : {&copied, &assigned})
    {
        EXPECT_EQ(copy->GetIndex(), 2);
        EXPECT_EQ(copy->GetLevel(), 1);
        EXPECT_EQ(copy->GetCategory(), 4);
        EXPECT_EQ(copy->GetItem(), 9);
        EXPECT_EQ(copy->GetOldValue(), "72.5");
        EXPECT_EQ(copy->GetNewValue(), "73.0");
        EXPECT_EQ(copy->GetMiscValue(), "kg");
        EXPECT_EQ(copy->GetAuditGUID(), "{01234567-89AB-CDEF-FEDC-BA9876543210}");
        EXPECT_TRUE(copy->IsModified());
        EXPECT_TRUE(copy->Exists());
    }
}

TEST(QVXAuditRecord, BothRecordsAreAlwaysValid)
{
    // One error object goes through both calls. The final check expects its code to be -1, so
    // neither record may write an error into it, even when it is completely empty.
    QVXValidationError error;
    EXPECT_TRUE(QVXAuditRecord().Validate(error));
    EXPECT_TRUE(QVXAuditChangeRecord().Validate(error));
    EXPECT_EQ(error.errorCode, -1);
}
