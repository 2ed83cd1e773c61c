/*
 * Checks that effort types start empty, copy completely and are held by value in their collection.
 * A builder supplies an identifier and a description, and the tests add the modified flag where it
 * matters. The collection test also compares the messages left by two failing lookups, in call
 * order.
 */
#include "QVXEffortType.h"
#include "QVXEffortTypesCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
QVXEffortType TypeOf(uint8_t identifier, const std::string& description)
{
    QVXEffortType type;
    type.SetIdentifier(identifier);
    type.SetDescription(description);
    return type;
}
} // namespace

TEST(QVXEffortType, NewAndClearedTypesAreIdentifierZeroWithoutText)
{
    QVXEffortType type = TypeOf(8, "Stage");
    type.SetModified(true);
    // The right-hand part clears the type before handing it over, so both entries should look new.
    for (const QVXEffortType& checked : {QVXEffortType(), (type.Clear(), type)})
    {
        EXPECT_EQ(checked.GetIdentifier(), 0);
        EXPECT_EQ(checked.GetDescription(), "");
        EXPECT_FALSE(checked.IsModified());
    }
}

TEST(QVXEffortType, CopiesCarryBothMembersAndTheFlags)
{
    QVXEffortType source = TypeOf(3, "Post");
    // Raised by hand so that the copies have a flag to carry; the loop expects it on both.
    source.SetModified(true);
    QVXEffortType assigned;
    assigned = source;
    for (const QVXEffortType& copy : {QVXEffortType(source), assigned})
    {
        EXPECT_EQ(copy.GetIdentifier(), 3);
        EXPECT_EQ(copy.GetDescription(), "Post");
        EXPECT_TRUE(copy.IsModified());
    }
}

TEST(QVXEffortTypesCollection, HoldsCopiesAndNamesEffortTypesInIndexReports)
{
    QVXCapturedReports reports;
    QVXEffortTypesCollection types;
    QVXEffortType pre = TypeOf(2, "Pre");
    types.Append(pre);
    // Changes the original after the append, which must leave the stored type at Pre.
    pre.SetDescription("changed");
    ASSERT_NE(types.GetItemAs(0), nullptr);
    EXPECT_EQ(types.GetItemAs(0)->GetDescription(), "Pre");

    EXPECT_EQ(types.GetItem(1), nullptr);
    // Nothing is current after an append, so this lookup fails although item 0 exists.
    EXPECT_EQ(types.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid effort type index: 1.",
                                                            "Invalid current effort type index: -1."}));
}
