/*
 * Checks how a single review status behaves when created, cleared, copied and asked to validate,
 * and what a collection of such statuses does with it. Statuses are built by StatusOf and compared
 * through their getters. Calls that a status does not support are seen as messages gathered by
 * QVXCapturedReports, which is therefore created before those calls are made.
 */
#include "QVXCollectionOf.h"
#include "QVXReviewStatus.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class ReviewStatuses : public QVXCollectionOf<QVXReviewStatus>
{
public:
    ReviewStatuses() : QVXCollectionOf("review status") {}
};

QVXReviewStatus StatusOf(uint8_t identifier, const std::string& description)
{
    QVXReviewStatus status;
    status.SetIdentifier(identifier);
    status.SetDescription(description);
    return status;
}
} // namespace

TEST(QVXReviewStatus, NewAndClearedStatusesAreIdentifierOneWithoutText)
{
    QVXReviewStatus status = StatusOf(4, "Reviewed");
    status.SetExists(true);
    // The comma expression clears the used status first and then puts a copy of it in the list, so
    // one loop holds a new and a cleared status to the same values.
    for (const QVXReviewStatus& checked : {QVXReviewStatus(), (status.Clear(), status)})
    {
        EXPECT_EQ(checked.GetIdentifier(), 1);
        EXPECT_EQ(checked.GetDescription(), "");
        EXPECT_FALSE(checked.Exists());
    }
}

TEST(QVXReviewStatus, CopiesCarryBothMembersAndTheFlags)
{
    QVXReviewStatus source = StatusOf(3, "Signed");
    source.SetExists(true);
    QVXReviewStatus assigned;
    assigned = source;
    for (const QVXReviewStatus& copy : {QVXReviewStatus(source), assigned})
    {
        EXPECT_EQ(copy.GetIdentifier(), 3);
        EXPECT_EQ(copy.GetDescription(), "Signed");
        EXPECT_TRUE(copy.Exists());
    }
}

TEST(QVXReviewStatus, ValidatingOrAskingForChangesIsReportedAndAnswersFalse)
{
    QVXCapturedReports reports;
    QVXReviewStatus status = StatusOf(2, "Pending");
    QVXValidationError error;
    // A code other than the default shows that Validate leaves the caller's error as it was.
    error.errorCode = 9;

    EXPECT_FALSE(status.Validate(error));
    EXPECT_EQ(error.errorCode, 9);
    EXPECT_EQ(error.itemIndex, -1);
    status.SetModified(true);
    EXPECT_FALSE(status.IsModified());
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Should not get here.", "Should not get here."}));
}

TEST(QVXReviewStatus, ACollectionStopsValidatingAtItsFirstStatus)
{
    QVXCapturedReports reports;
    ReviewStatuses statuses;
    statuses.Append(StatusOf(1, "New"));
    statuses.Append(StatusOf(2, "Pending"));

    QVXValidationError error;
    EXPECT_FALSE(statuses.Validate(error));
    // Index 0 together with a single message shows that the second status was never asked.
    EXPECT_EQ(error.itemIndex, 0);
    EXPECT_EQ(error.errorCode, -1);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Should not get here."});
}
