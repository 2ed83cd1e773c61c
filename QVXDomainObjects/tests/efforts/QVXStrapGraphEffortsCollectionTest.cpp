/*
 * Checks how the collection places its placeholder rows, edits at its current index and answers
 * bad indexes. The tests append efforts, move the current index and read items back by position.
 * Timed varies just the minute, so the minute read back shows where an effort ended up.
 */
#include "QVXStrapGraphEffortsCollection.h"

#include "QVXCapturedReports.h"
#include "QVXOleDateTime.h"

#include <gtest/gtest.h>

namespace
{
QVXStrapGraphEffort Timed(int minute)
{
    QVXStrapGraphEffort effort;
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, minute, 0));
    return effort;
}

TEST(QVXStrapGraphEffortsCollection, PlaceholderRowsComeFirstAndKeepTheCurrentIndex)
{
    QVXStrapGraphEffortsCollection efforts;
    efforts.InsertEmptySDEffort();
    // Asking for the SD row alone yields two rows, because the predicted row goes in ahead of it.
    ASSERT_EQ(efforts.GetCount(), 2);
    EXPECT_EQ(efforts.GetItemAs(0)->GetEffortTypeID(), QVXPFEffort::KindPredicted);
    EXPECT_EQ(efforts.GetItemAs(0)->GetEffortTime(), QVXOleDateTime(1801, 1, 1, 0, 0, 0));
    EXPECT_EQ(efforts.GetItemAs(1)->GetEffortTypeID(), QVXPFEffort::KindSD);
    EXPECT_EQ(efforts.GetItemAs(1)->GetEffortTime(), QVXOleDateTime(1805, 1, 1, 0, 0, 0));

    efforts.Append(Timed(5));
    efforts.SetCurrentIndex(2);
    efforts.InsertEmptyPredEffort();
    EXPECT_EQ(efforts.GetCurrentIndex(), 2);
    EXPECT_EQ(efforts.GetItemAs(0)->GetEffortTypeID(), QVXPFEffort::KindPredicted);
}

TEST(QVXStrapGraphEffortsCollection, InsertAndRemoveFollowTheCurrentIndex)
{
    QVXStrapGraphEffortsCollection efforts;
    efforts.Append(Timed(1));
    efforts.Append(Timed(3));
    efforts.SetCurrentIndex(1);
    // Insert places the new effort at the current index: minute 2 lands at 1 and pushes minute 3
    // to 2.
    efforts.Insert(Timed(2));
    ASSERT_EQ(efforts.GetCount(), 3);
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(efforts.GetItemAs(index)->GetEffortTime().GetMinute(), index + 1);

    // Removing the last item leaves the current index on the new last one.
    efforts.SetCurrentIndex(2);
    efforts.Remove();
    EXPECT_EQ(efforts.GetCount(), 2);
    EXPECT_EQ(efforts.GetCurrentIndex(), 1);
    EXPECT_EQ(efforts.GetCurrentItemAs()->GetEffortTime().GetMinute(), 2);
}

TEST(QVXStrapGraphEffortsCollection, BadIndexesAreReportedAndAnswerNull)
{
    QVXStrapGraphEffortsCollection efforts;
    efforts.Append(Timed(1));
    QVXCapturedReports reports;
    // With one item, 1 is the first index past the end.
    EXPECT_EQ(efforts.GetItem(1), nullptr);
    efforts.SetCurrentIndex(-1);
    EXPECT_EQ(efforts.GetCurrentItem(), nullptr);
    // Setting -1 and then reading the current item add one message between them, not two.
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid Strap Graph effort index: 1.",
                                        "Invalid current Strap Graph effort index: -1."}));
}
} // namespace
