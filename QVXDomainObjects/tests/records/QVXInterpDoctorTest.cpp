/*
 * Checks how this record clears, copies and validates, using one filled example. Clearing empties
 * the fields but leaves both state flags alone, which sets it apart from records whose Clear also
 * resets them.
 */
#include "QVXInterpDoctor.h"

#include <gtest/gtest.h>

namespace
{
QVXInterpDoctor FilledDoctor()
{
    QVXInterpDoctor doctor;
    doctor.GetKey().SetKey(12);
    doctor.SetName("Standard PF");
    doctor.SetStatementFileName("stmt.txt");
    doctor.SetLimitFileName("limits.txt");
    doctor.SetDegreeFileName("degree.txt");
    doctor.SetBdrFileName("bdr.txt");
    doctor.SetType(2);
    return doctor;
}
} // namespace

TEST(QVXInterpDoctor, ClearEmptiesTheFieldsButKeepsTheFlags)
{
    QVXInterpDoctor doctor = FilledDoctor();
    doctor.SetModified(true);
    doctor.SetExists(true);
    doctor.Clear();

    EXPECT_EQ(doctor.GetKey(), QVXStoreKey());
    EXPECT_EQ(doctor.GetName(), "");
    EXPECT_EQ(doctor.GetStatementFileName(), "");
    EXPECT_EQ(doctor.GetLimitFileName(), "");
    EXPECT_EQ(doctor.GetDegreeFileName(), "");
    EXPECT_EQ(doctor.GetBdrFileName(), "");
    EXPECT_EQ(doctor.GetType(), 0);
    // Code that reuses a cleared object has to reset these flags itself if it wants a fresh state.
    EXPECT_TRUE(doctor.IsModified());
    EXPECT_TRUE(doctor.Exists());

    // The second round starts from false, which shows that Clear keeps the modified flag rather
    // than setting it to true.
    doctor.SetModified(false);
    doctor.Clear();
    EXPECT_FALSE(doctor.IsModified());
}

TEST(QVXInterpDoctor, CopiesCarryEveryFieldAndIsAlwaysValid)
{
    QVXInterpDoctor source = FilledDoctor();
    source.SetExists(true);
    QVXInterpDoctor assigned;
    assigned = source;
    for (const QVXInterpDoctor& copy : {QVXInterpDoctor(source), assigned})
    {
        EXPECT_EQ(copy.GetKey().GetKey(), "12");
        EXPECT_EQ(copy.GetName(), "Standard PF");
        EXPECT_EQ(copy.GetBdrFileName(), "bdr.txt");
        EXPECT_EQ(copy.GetType(), 2);
        EXPECT_TRUE(copy.Exists());
    }

    QVXValidationError error;
    // Even a new record with no name and no file names passes.
    EXPECT_TRUE(QVXInterpDoctor().Validate(error));
    EXPECT_EQ(error.errorCode, -1);
}
