/*
 * Checks the list of patient visits: its defaults, its answers to bad indexes, its validation, its
 * search by ID and its marking as new. Most tests start from ThreeRows, whose rows have the IDs
 * 17, 23 and 42, count as stored and unchanged, and have no current row. Where reports matter, a
 * capturing object is created before the calls and its messages are compared afterwards. Several
 * results are particular to this list, such as 0 for an ID that isn't found.
 */
#include "QVXPatientVisitCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The name carries the ID, so each row can be told apart by its text as well.
QVXPatientVisit Row(int32_t visitId)
{
    QVXPatientVisit row;
    row.GetPatVisitID().SetKey(visitId);
    row.SetPatientLastName("Row " + std::to_string(visitId));
    return row;
}

// Three rows, stored and unchanged.
QVXPatientVisitCollection ThreeRows()
{
    QVXPatientVisitCollection rows;
    for (int32_t visitId : {17, 23, 42})
        rows.Append(Row(visitId));
    // The flags are set on the rows held by the list, after all appends. The list's own flag is
    // reset last, so the changes to the rows can't leave it set.
    for (int index = 0; index < rows.GetCount(); ++index)
    {
        rows.GetItemAs(index)->SetExists(true);
        rows.GetItemAs(index)->SetModified(false);
    }
    rows.SetModified(false);
    return rows;
}
} // namespace

TEST(QVXPatientVisitCollection, ClearedListShowsNewestVisitsUnfiltered)
{
    QVXPatientVisitCollection rows = ThreeRows();
    // Filters, sort and current row are all moved away from the values expected below, so Clear
    // has something to undo in each.
    rows.GetSiteFilter().SetKey("{SITE}");
    rows.SetReviewStatusFilter(2);
    rows.GetSort().SetCriteria(QVXPatientVisitCollection::SortByPatientLastName);
    rows.GetSort().SetDescending(false);
    rows.SetCurrentIndex(1);
    rows.Clear();
    // A new list and a cleared one go through the same checks, so Clear must restore exactly what
    // the constructor sets. The loop works on copies, which must carry these settings too.
    for (const QVXPatientVisitCollection& list : {QVXPatientVisitCollection(), rows})
    {
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_TRUE(list.GetItems().empty());
        EXPECT_EQ(list.GetCurrentIndex(), -1);
        EXPECT_EQ(list.GetSort().GetCriteria(), 12);
        EXPECT_TRUE(list.GetSort().IsDescending());
        EXPECT_EQ(list.GetSiteFilter(), QVXStoreKey());
        EXPECT_EQ(list.GetReviewStatusFilter(), 0);
    }
}

TEST(QVXPatientVisitCollection, BadIndexesNameVisits)
{
    QVXPatientVisitCollection rows = ThreeRows();
    // Created after the rows, so it holds only the messages of the two calls below.
    QVXCapturedReports reports;
    // Index 3 is one past the last row. The answer is null together with a report, as it is for
    // the missing current row.
    EXPECT_EQ(rows.GetItem(3), nullptr);
    EXPECT_EQ(rows.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid visit index: 3.", "Invalid current visit index: -1."}));
}

TEST(QVXPatientVisitCollection, WithoutACurrentRowTheListIsValid)
{
    QVXPatientVisitCollection rows = ThreeRows();
    QVXCapturedReports reports;
    // Below the first row and just past the last: both count as no current row, and Validate
    // passes without the report that GetCurrentItem makes.
    for (int index : {-1, 3})
    {
        rows.SetCurrentIndex(index);
        QVXValidationError error;
        EXPECT_TRUE(rows.Validate(error)) << index;
        EXPECT_EQ(error.errorCode, -1);
        EXPECT_EQ(error.itemIndex, -1);
    }
    rows.SetCurrentIndex(2);
    QVXValidationError error;
    EXPECT_TRUE(rows.Validate(error));
    // Covers all three Validate calls, the one with a current row included.
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXPatientVisitCollection, FindIndexByIDAnswersZeroForTheFirstRowAndForNoRow)
{
    const QVXPatientVisitCollection rows = ThreeRows();
    EXPECT_EQ(rows.FindIndexByID(17), 0);
    // A miss gives the same 0 as a hit on the first row, so a caller has to compare that row's ID
    // to tell them apart. In an empty list 0 isn't even a valid index.
    EXPECT_EQ(rows.FindIndexByID(99), 0);
    EXPECT_EQ(rows.FindIndexByID(42), 2);
    EXPECT_EQ(QVXPatientVisitCollection().FindIndexByID(17), 0);
}

TEST(QVXPatientVisitCollection, MarkingAsNewMarksOnlyTheFirstRow)
{
    QVXPatientVisitCollection rows = ThreeRows();
    rows.MarkAsNew();
    EXPECT_TRUE(rows.IsModified());
    EXPECT_FALSE(rows.GetItemAs(0)->Exists());
    EXPECT_TRUE(rows.GetItemAs(0)->IsModified());
    // The other rows stay stored and unchanged, unlike the visits of a patient file, which are all
    // marked.
    for (int index : {1, 2})
    {
        EXPECT_TRUE(rows.GetItemAs(index)->Exists());
        EXPECT_FALSE(rows.GetItemAs(index)->IsModified());
    }

    QVXPatientVisitCollection empty;
    // With no first row to mark, the call still sets the list's own flag.
    empty.MarkAsNew();
    EXPECT_TRUE(empty.IsModified());
}
