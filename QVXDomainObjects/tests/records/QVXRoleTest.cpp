/*
 * Exercises a role's name, key, deleted flag and its 69 rights, which are addressed by enum values
 * from 0 to RightCount - 1. The tests walk that range to show that rights start refused, do not
 * influence each other and have distinct names. Values outside the range must be reported and
 * refused, and validation asks for a name.
 */
#include "QVXRole.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(QVXRole, ClearedRoleRefusesEveryRight)
{
    QVXRole role;
    role.SetName("Technician");
    role.GetKey().SetKey("{guid}");
    role.SetDeleted(true);
    // Grants every right first, so that the loop after Clear notices a single one left set.
    for (int right = 0; right < QVXRole::RightCount; ++right)
        role.SetRight(static_cast<QVXRole::Right>(right), true);
    role.SetModified(true);

    role.Clear();

    EXPECT_EQ(role.GetName(), "");
    EXPECT_EQ(role.GetKey().GetKey(), "");
    EXPECT_FALSE(role.GetDeleted());
    EXPECT_FALSE(role.IsModified());
    for (int right = 0; right < QVXRole::RightCount; ++right)
        EXPECT_FALSE(role.GetRight(static_cast<QVXRole::Right>(right)))
            << QVXRole::GetRightName(QVXRole::Right(right));
}

TEST(QVXRole, RightsAreIndependentAndNamedAfterTheirColumns)
{
    EXPECT_EQ(QVXRole::RightCount, 69);
    EXPECT_EQ(QVXRole::GetRightName(QVXRole::ViewPatient), "ViewPatient");
    EXPECT_EQ(QVXRole::GetRightName(QVXRole::TessalyLockUnlockConfigs), "TessalyLockUnlockConfigs");
    EXPECT_EQ(QVXRole::GetRightName(QVXRole::GetServerStatus), "GetServerStatus");

    std::set<std::string> names;
    for (int right = 0; right < QVXRole::RightCount; ++right)
        names.insert(QVXRole::GetRightName(static_cast<QVXRole::Right>(right)));
    // A set drops duplicates, so 69 entries mean that no two rights share a name.
    EXPECT_EQ(names.size(), 69u);

    QVXRole role;
    role.SetRight(QVXRole::PhysicianReviewEditPatient, true);
    // Just the one granted right may read true; a setter that touched a neighbouring right would
    // fail here.
    for (int right = 0; right < QVXRole::RightCount; ++right)
        EXPECT_EQ(role.GetRight(static_cast<QVXRole::Right>(right)),
                  right == QVXRole::PhysicianReviewEditPatient);

    const QVXRole copy(role);
    EXPECT_TRUE(copy.GetRight(QVXRole::PhysicianReviewEditPatient));
}

TEST(QVXRole, RightOutsideTheListIsReportedAndRefused)
{
    QVXCapturedReports reports;
    QVXRole role;
    // The last valid right is 68, so 69 is one too high, and the -1 below is one too low.
    role.SetRight(static_cast<QVXRole::Right>(69), true);
    EXPECT_FALSE(role.GetRight(static_cast<QVXRole::Right>(-1)));
    EXPECT_EQ(QVXRole::GetRightName(static_cast<QVXRole::Right>(69)), "");
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid role right: 69.", "Invalid role right: -1.",
                                        "Invalid role right: 69."}));
}

TEST(QVXRole, NeedsAName)
{
    QVXRole role;
    QVXValidationError error;
    EXPECT_FALSE(role.Validate(error));
    EXPECT_EQ(error.errorCode, QVXRole::NameMissing);

    role.SetName("Doctor");
    // Drops NameMissing from the first call, so that the -1 expected below is not compared with a
    // leftover code.
    error.Clear();
    EXPECT_TRUE(role.Validate(error));
    EXPECT_EQ(error.errorCode, -1);
}
