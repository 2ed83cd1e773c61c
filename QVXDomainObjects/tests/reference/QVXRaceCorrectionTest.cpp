/*
 * Checks a record of one factor per group for a variable, and the collection that holds such
 * records. The neutral factor is 1.0, so a cleared record leaves a multiplied value as it was.
 * Assignment and copy construction differ on purpose: the first keeps the target's flags, the
 * second takes the source's.
 */
#include "QVXRaceCorrection.h"
#include "QVXRaceCorrectionsCollection.h"

#include <gtest/gtest.h>

namespace
{
// Spreads the factors so that no two are equal: 0.88 gives about 0.98, 1.08 and 1.18 for the
// others. A swapped field would then be noticed.
QVXRaceCorrection Correction(int variableId, double factor)
{
    QVXRaceCorrection correction;
    correction.SetVariableId(variableId);
    correction.SetCaucasian(factor);
    correction.SetBlack(factor + 0.1);
    correction.SetHispanic(factor + 0.2);
    correction.SetAsian(factor + 0.3);
    return correction;
}
} // namespace

TEST(QVXRaceCorrection, ClearedCorrectionChangesNothing)
{
    QVXRaceCorrection correction = Correction(2, 0.88);
    correction.SetExists(true);
    correction.Clear();
    for (const QVXRaceCorrection& cleared : {correction, QVXRaceCorrection()})
    {
        EXPECT_EQ(cleared.GetVariableId(), 0);
        EXPECT_EQ(cleared.GetCaucasian(), 1.0);
        EXPECT_EQ(cleared.GetBlack(), 1.0);
        EXPECT_EQ(cleared.GetHispanic(), 1.0);
        EXPECT_EQ(cleared.GetAsian(), 1.0);
        EXPECT_FALSE(cleared.Exists());
        EXPECT_FALSE(cleared.IsModified());
    }
    const double predicted = 3.42;
    // Multiplying by exactly 1.0 does not change a double, so an exact comparison is sound.
    EXPECT_EQ(predicted * correction.GetBlack(), predicted);
}

TEST(QVXRaceCorrection, AssignmentCopiesTheValuesAndKeepsTheTargetsFlags)
{
    QVXRaceCorrection source = Correction(4, 0.88);
    source.SetExists(true);

    QVXRaceCorrection modifiedTarget;
    modifiedTarget.SetModified(true);
    modifiedTarget = source;
    EXPECT_TRUE(modifiedTarget.IsModified());
    EXPECT_FALSE(modifiedTarget.Exists());
    EXPECT_EQ(modifiedTarget.GetVariableId(), 4);
    EXPECT_EQ(modifiedTarget.GetCaucasian(), 0.88);
    // Repeats the sum used by the builder instead of a rounded literal, because 0.88 + 0.1 need
    // not equal the double written as 0.98.
    EXPECT_EQ(modifiedTarget.GetBlack(), 0.88 + 0.1);
    EXPECT_EQ(modifiedTarget.GetHispanic(), 0.88 + 0.2);
    EXPECT_EQ(modifiedTarget.GetAsian(), 0.88 + 0.3);

    // The source now has both flags set and the new target has neither, so a flag that leaked
    // through the assignment would be seen.
    source.SetModified(true);
    QVXRaceCorrection cleanTarget;
    cleanTarget = source;
    EXPECT_FALSE(cleanTarget.IsModified());
    EXPECT_FALSE(cleanTarget.Exists());

    // A copy is a new record with the source's flags.
    const QVXRaceCorrection copied(source);
    EXPECT_TRUE(copied.IsModified());
    EXPECT_TRUE(copied.Exists());
}

TEST(QVXRaceCorrectionsCollection, ItemsKeepTheirFlagsWhenShifted)
{
    QVXRaceCorrectionsCollection corrections;
    QVXRaceCorrection stored = Correction(2, 0.9);
    stored.SetExists(true);
    corrections.Append(stored);
    corrections.Append(Correction(4, 0.8));

    // Inserting at index 0 moves the stored record from 0 to 1, and the removal below brings it
    // back. Its stored flag must follow it both ways and not stay with the slot.
    corrections.SetCurrentIndex(0);
    corrections.Insert(Correction(1, 0.7));
    ASSERT_EQ(corrections.GetCount(), 3);
    EXPECT_EQ(corrections.GetItemAs(1)->GetVariableId(), 2);
    EXPECT_TRUE(corrections.GetItemAs(1)->Exists());
    EXPECT_FALSE(corrections.GetItemAs(2)->Exists());

    corrections.SetCurrentIndex(0);
    corrections.Remove();
    EXPECT_EQ(corrections.GetItemAs(0)->GetVariableId(), 2);
    EXPECT_TRUE(corrections.GetItemAs(0)->Exists());
    EXPECT_FALSE(corrections.GetItemAs(1)->Exists());
}
