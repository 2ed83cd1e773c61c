/*
 * Runs the same checks over two kinds of pick list phrase, ECG interpretations and reasons for
 * stopping, through templates that take the item and collection types. A phrase is a description
 * with a key; the tests cover clearing, assignment and the keeping of equal descriptions. A last
 * test makes sure each collection's index messages carry its own wording.
 */
#include "QVXGXECGInterp.h"
#include "QVXGXECGInterpsCollection.h"
#include "QVXGXStoppedReason.h"
#include "QVXGXStoppedReasonsCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Item has to be named by the caller, as it cannot be deduced from the arguments. Any type used
// here needs SetDescription, SetExists and a key that accepts an integer.
template <typename Item> Item Phrase(const std::string& description, int32_t rowId)
{
    Item item;
    item.SetDescription(description);
    item.GetKey().SetKey(rowId);
    item.SetExists(true);
    return item;
}

template <typename Item> void ExpectClearsAndCopies()
{
    Item item = Phrase<Item>("Leg fatigue", 7);
    Item copy;
    copy = item;
    EXPECT_EQ(copy.GetDescription(), "Leg fatigue");
    // The key was set from the integer 7 but reads back as text.
    EXPECT_EQ(copy.GetKey().GetKey(), "7");
    // Assignment carries the exists flag along with the description and key.
    EXPECT_TRUE(copy.Exists());

    item.Clear();
    EXPECT_EQ(item.GetDescription(), "");
    EXPECT_EQ(item.GetKey(), QVXStoreKey());
    EXPECT_FALSE(item.Exists());
    QVXValidationError error;
    // The item has just been cleared, so validation passes without a description.
    EXPECT_TRUE(item.Validate(error));
}

// Items with the same description are both kept.
template <typename Collection, typename Item> void ExpectKeepsDuplicates()
{
    Collection list;
    list.Append(Phrase<Item>("Normal", 1));
    list.Append(Phrase<Item>("Normal", 2));
    // ASSERT ends this helper early if an item is missing, so the lookups below do not dereference
    // null. The keys then show that both items survived in the order they were appended.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItemAs(0)->GetKey().GetKey(), "1");
    EXPECT_EQ(list.GetItemAs(1)->GetKey().GetKey(), "2");
}
} // namespace

TEST(QVXGXECGInterp, ClearsCopiesAndKeepsDuplicates)
{
    ExpectClearsAndCopies<QVXGXECGInterp>();
    ExpectKeepsDuplicates<QVXGXECGInterpsCollection, QVXGXECGInterp>();
}

TEST(QVXGXStoppedReason, ClearsCopiesAndKeepsDuplicates)
{
    ExpectClearsAndCopies<QVXGXStoppedReason>();
    ExpectKeepsDuplicates<QVXGXStoppedReasonsCollection, QVXGXStoppedReason>();
}

TEST(QVXGXPickLists, IndexMessagesNameTheirItems)
{
    QVXGXECGInterpsCollection interpretations;
    QVXGXStoppedReasonsCollection reasons;
    // One capture serves both collections, so the expected list follows the order of the four
    // calls.
    QVXCapturedReports reports;
    EXPECT_EQ(interpretations.GetItem(0), nullptr);
    EXPECT_EQ(interpretations.GetCurrentItem(), nullptr);
    EXPECT_EQ(reasons.GetItem(4), nullptr);
    EXPECT_EQ(reasons.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid GX ECG Interps index: 0.",
                                                            "Invalid current GX ECG Interps index: -1.",
                                                            "Invalid GX Stopped Reason index: 4.",
                                                            "Invalid current GX Stopped Reason index: -1."}));
}
