/*
 * Checks that one row of the visit list clears and copies completely. FilledEntry gives every
 * column under test a value that differs from its empty state, so a column forgotten by Clear or
 * by a copy shows up as a failed comparison. A column added to the row has to be added to
 * FilledEntry and to both tests, or it goes unchecked.
 */
#include "QVXPatientVisit.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
QVXPatientVisit FilledEntry()
{
    QVXPatientVisit entry;
    entry.SetPatientIDNum("A1234567");
    entry.SetPatientLastName("Smith");
    entry.SetPatientFirstName("Anna");
    entry.SetPatientMidName("B");
    entry.SetDTXName("x1y2.dtx");
    entry.SetPatVisitGUID("{5-6}");
    entry.SetUserData("ward 3");
    entry.SetLockStation("CART2");
    entry.SetLockUser("JSMITH");
    entry.SetSyringeFlag(1);
    entry.SetSexListID(2);
    entry.SetRaceListID(3);
    entry.SetBirthday(QVXOleDateTime(1960, 1, 2, 0, 0, 0));
    entry.SetLastTest(QVXOleDateTime(2024, 1, 2, 3, 4, 5));
    entry.SetVisitDateTime(QVXOleDateTime(2024, 1, 2, 3, 0, 0));
    // The two keys are changed in place through the references their getters return, one from text
    // and one from a number.
    entry.GetPatientGUID().SetKey("{1-2}");
    entry.GetPatVisitID().SetKey(77);
    // Marks the entry as stored, so Clear has this state to reset and a copy has it to carry.
    entry.SetExists(true);
    return entry;
}
} // namespace

TEST(QVXPatientVisit, ClearEmptiesEveryColumn)
{
    // An empty entry and a filled one must end up the same, so clearing twice does no harm. The
    // loop variable is a copy, which leaves it free to be changed.
    for (QVXPatientVisit entry : {QVXPatientVisit(), FilledEntry()})
    {
        entry.Clear();
        // The getters return references, so the list can hold addresses and check all text columns
        // in one loop without copying them.
        for (const std::string* text :
             {&entry.GetPatientIDNum(), &entry.GetPatientLastName(), &entry.GetPatientFirstName(),
              &entry.GetPatientMidName(), &entry.GetDTXName(), &entry.GetPatVisitGUID(), &entry.GetUserData(),
              &entry.GetLockStation(), &entry.GetLockUser()})
            EXPECT_EQ(*text, "");
        EXPECT_EQ(entry.GetSyringeFlag(), 0);
        EXPECT_EQ(entry.GetSexListID(), 0);
        EXPECT_EQ(entry.GetRaceListID(), 0);
        // An empty date is recognised by its Null status, not by a particular day.
        for (const QVXOleDateTime* date :
             {&entry.GetBirthday(), &entry.GetLastTest(), &entry.GetVisitDateTime()})
            EXPECT_EQ(date->GetStatus(), QVXOleDateTime::Status::Null);
        EXPECT_EQ(entry.GetPatientGUID(), QVXStoreKey());
        EXPECT_EQ(entry.GetPatVisitID(), QVXStoreKey());
        EXPECT_FALSE(entry.Exists());
        QVXValidationError error;
        // No column is required: an entry with nothing in it is valid, unlike an empty patient.
        EXPECT_TRUE(entry.Validate(error));
    }
}

TEST(QVXPatientVisit, CopiesCarryEveryColumn)
{
    const QVXPatientVisit source = FilledEntry();
    QVXPatientVisit copied(source);
    QVXPatientVisit assigned;
    // The target is constructed first and assigned on a line of its own, because an initialisation
    // with = would run the copy constructor again and leave assignment untested.
    assigned = source;
    // Both copies face the same comparisons, so construction and assignment can't drift apart in
    // what they carry.
    for (const QVXPatientVisit* copy : {&copied, &assigned})
    {
        EXPECT_EQ(copy->GetPatientIDNum(), "A1234567");
        EXPECT_EQ(copy->GetPatientLastName(), "Smith");
        EXPECT_EQ(copy->GetPatientFirstName(), "Anna");
        EXPECT_EQ(copy->GetPatientMidName(), "B");
        EXPECT_EQ(copy->GetDTXName(), "x1y2.dtx");
        EXPECT_EQ(copy->GetPatVisitGUID(), "{5-6}");
        EXPECT_EQ(copy->GetUserData(), "ward 3");
        EXPECT_EQ(copy->GetLockStation(), "CART2");
        EXPECT_EQ(copy->GetLockUser(), "JSMITH");
        EXPECT_EQ(copy->GetSyringeFlag(), 1);
        EXPECT_EQ(copy->GetSexListID(), 2);
        EXPECT_EQ(copy->GetRaceListID(), 3);
        // Dates are compared in full, time of day included; the birthday is at midnight.
        EXPECT_EQ(copy->GetBirthday(), QVXOleDateTime(1960, 1, 2, 0, 0, 0));
        EXPECT_EQ(copy->GetLastTest(), QVXOleDateTime(2024, 1, 2, 3, 4, 5));
        EXPECT_EQ(copy->GetVisitDateTime(), QVXOleDateTime(2024, 1, 2, 3, 0, 0));
        EXPECT_EQ(copy->GetPatientGUID().GetKey(), "{1-2}");
        // The key was set as the number 77 and is read back as text.
        EXPECT_EQ(copy->GetPatVisitID().GetKey(), "77");
        // The stored state travels with the copy, so a copy of a stored row counts as stored too.
        EXPECT_TRUE(copy->Exists());
    }
}
