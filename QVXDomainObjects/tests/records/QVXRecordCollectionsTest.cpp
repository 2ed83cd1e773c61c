/*
 * Runs one templated check over seven record collections to show that each stores copies and words
 * its index errors with its own item kind. The element type is deduced from the collection, so a
 * call supplies just the collection type and the expected word. A separate test covers the GUID of
 * an audit record, which must survive being appended.
 */
#include "QVXAuditChangeRecordsCollection.h"
#include "QVXAuditRecordsCollection.h"
#include "QVXDiagnosisCollection.h"
#include "QVXMedicationCollection.h"
#include "QVXPostTestCommentCollection.h"
#include "QVXStdEventsCollection.h"
#include "QVXVisitAuxDataEntriesCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
// Items are held as copies, and a bad index names the item kind.
template <typename Collection> void ExpectCollectionOfCopies(const std::string& word)
{
    // Has to exist before the failing lookups below, whose messages it collects in call order.
    QVXCapturedReports reports;
    using Element = std::decay_t<decltype(std::declval<Collection>().GetItems().front())>;
    Collection collection;
    Element item;
    item.SetModified(true);
    collection.Append(item);
    collection.Append(item);
    // Changes the local item after both appends; the stored item must still read as modified,
    // which a shared item would not.
    item.SetModified(false);
    EXPECT_EQ(collection.GetCount(), 2);
    ASSERT_NE(collection.GetItemAs(1), nullptr);
    EXPECT_TRUE(collection.GetItemAs(1)->IsModified());

    Collection copy;
    copy = collection;
    EXPECT_EQ(copy.GetCount(), 2);
    // With two items the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(copy.GetItemAs(2), nullptr);
    copy.SetCurrentIndex(-1);
    EXPECT_EQ(copy.GetCurrentItemAs(), nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid " + word + " index: 2.",
                                                            "Invalid current " + word + " index: -1."}));
}
} // namespace

TEST(QVXRecordCollections, HoldCopiesAndNameTheirItems)
{
    ExpectCollectionOfCopies<QVXAuditRecordsCollection>("audit record");
    ExpectCollectionOfCopies<QVXAuditChangeRecordsCollection>("audit change record");
    ExpectCollectionOfCopies<QVXDiagnosisCollection>("diagnosis");
    ExpectCollectionOfCopies<QVXMedicationCollection>("medication");
    ExpectCollectionOfCopies<QVXPostTestCommentCollection>("post test comment");
    ExpectCollectionOfCopies<QVXStdEventsCollection>("std event");
    ExpectCollectionOfCopies<QVXVisitAuxDataEntriesCollection>("visit aux data");
}

TEST(QVXRecordCollections, AuditRecordsKeepTheirGUIDsInTheCollection)
{
    QVXAuditRecordsCollection records;
    QVXAuditRecord record;
    records.Append(record);
    ASSERT_NE(records.GetItemAs(0), nullptr);
    // Fails if copying a record into the collection gave the stored one a new GUID.
    EXPECT_EQ(records.GetItemAs(0)->GetAuditGUID(), record.GetAuditGUID());
}
