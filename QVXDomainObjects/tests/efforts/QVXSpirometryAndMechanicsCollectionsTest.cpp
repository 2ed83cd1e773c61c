/*
 * Runs the same two checks over the collection classes of the separate lung function tests. One
 * template checks the two leading rows, copying and the messages for bad indexes; the other checks
 * that InsertArtificialEfforts adds a best-of effort of the right kind. The test cases at the end
 * only supply the collection class, its messages and its test type. A new collection is covered by
 * adding a line to them.
 */
#include "QVXDynamicEffortsCollection.h"
#include "QVXFRCEffortsCollection.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXMIPMEPEffortsCollection.h"
#include "QVXMVVEffortsCollection.h"
#include "QVXP100EffortsCollection.h"
#include "QVXPlethEffortsCollection.h"
#include "QVXSVCEffortsCollection.h"
#include "QVXStaticEffortsCollection.h"

#include "QVXCapturedReports.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace
{
// The shape every per-test collection repeats: its index messages, its two
// empty rows made of its own effort class, and copies of its efforts.
template <typename Collection>
void ExpectCollectionShape(const std::string& itemMessage, const std::string& currentMessage,
                           PF_TEST_TYPE testType)
{
    // Names the collection in a failure, since all instantiations share these lines.
    SCOPED_TRACE(itemMessage);
    QVXCapturedReports reports;
    Collection efforts;
    // An index of -1 means no current row. It is set before the rows go in, and the check below
    // shows that inserting them does not move it.
    efforts.SetCurrentIndex(-1);
    efforts.InsertEmptySDEffort();
    ASSERT_EQ(efforts.GetCount(), 2);
    EXPECT_EQ(efforts.GetCurrentIndex(), -1);
    ASSERT_NE(efforts.GetItemAs(0), nullptr);
    ASSERT_NE(efforts.GetItemAs(1), nullptr);
    // Row 0 holds the predicted values and row 1 the SD. Each has a fixed date of its own, far
    // earlier than the measured effort used further down.
    EXPECT_EQ(efforts.GetItemAs(0)->GetEffortTypeID(), QVXPFEffort::KindPredicted);
    EXPECT_EQ(efforts.GetItemAs(0)->GetEffortTime(), QVXOleDateTime(1801, 1, 1, 0, 0, 0));
    EXPECT_EQ(efforts.GetItemAs(1)->GetEffortTypeID(), QVXPFEffort::KindSD);
    EXPECT_EQ(efforts.GetItemAs(1)->GetEffortTime(), QVXOleDateTime(1805, 1, 1, 0, 0, 0));
    EXPECT_EQ(efforts.GetItemAs(1)->GetTestType(), testType);

    // The original is emptied before the copy is read, so the copy must hold rows of its own.
    const Collection copy(efforts);
    efforts.Clear();
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetItemAs(1)->GetEffortTypeID(), QVXPFEffort::KindSD);

    // With two rows, 2 is the first index past the end. The result is null and a report, not an
    // exception.
    EXPECT_EQ(copy.GetItem(2), nullptr);
    EXPECT_EQ(copy.GetCurrentItem(), nullptr);
    // The messages are compared in call order. For FVC they read "Invalid FVC efforts index: 2."
    // and "Invalid current FVC efforts index: -1.".
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{itemMessage + " 2.", currentMessage + " -1."}));
}

// The best-of effort that follows a run of efforts is one of the
// collection's own class.
template <typename Collection> void ExpectBestOfEffortsOfItsClass(PF_TEST_TYPE testType)
{
    SCOPED_TRACE(testType);
    QVXCapturedReports reports;
    using Effort = std::decay_t<decltype(std::declval<Collection>().GetItems().front())>;
    Collection efforts;
    // Effort is the element type of GetItems() without reference and const, so this template needs
    // no second parameter for the effort class.
    Effort measured;
    measured.SetEffortTime(QVXOleDateTime(2024, 3, 4, 10, 0, 0));
    // No predicted and SD rows are inserted here, so the measured effort is row 0 and the best-of
    // effort must become row 1.
    efforts.Append(measured);
    // Best-of efforts take values of the other tests of their visit.
    QVXVisit visit;
    efforts.InsertArtificialEfforts(&visit);
    ASSERT_EQ(efforts.GetCount(), 2);
    EXPECT_EQ(efforts.GetItemAs(1)->GetEffortArtificial(), 1);
    EXPECT_EQ(efforts.GetItemAs(1)->GetEffortTypeID(), QVXPFEffort::KindStage);
    EXPECT_EQ(efforts.GetItemAs(1)->GetTestType(), testType);
    // A visit without any data of other tests is accepted without a report.
    EXPECT_TRUE(reports.Messages().empty());
}
} // namespace

TEST(QVXSpirometryAndMechanicsCollections, ShapeAndIndexMessages)
{
    // The texts are compared exactly: the FVC messages say "efforts" where the others say
    // "effort".
    ExpectCollectionShape<QVXFVCEffortsCollection>(
        "Invalid FVC efforts index:", "Invalid current FVC efforts index:", PF_TEST_TYPE_FVC);
    ExpectCollectionShape<QVXMVVEffortsCollection>(
        "Invalid MVV effort index:", "Invalid current MVV effort index:", PF_TEST_TYPE_MVV);
    ExpectCollectionShape<QVXSVCEffortsCollection>(
        "Invalid SVC effort index:", "Invalid current SVC effort index:", PF_TEST_TYPE_SVC);
    ExpectCollectionShape<QVXFRCEffortsCollection>(
        "Invalid FRC effort index:", "Invalid current FRC effort index:", PF_TEST_TYPE_FRC);
    ExpectCollectionShape<QVXMIPMEPEffortsCollection>(
        "Invalid MipMep effort index:", "Invalid current MipMep effort index:", PF_TEST_TYPE_MIPMEP);
    ExpectCollectionShape<QVXStaticEffortsCollection>(
        "Invalid static effort index:", "Invalid current static effort index:", PF_TEST_TYPE_Static);
    ExpectCollectionShape<QVXDynamicEffortsCollection>(
        "Invalid dynamic effort index:", "Invalid current dynamic effort index:", PF_TEST_TYPE_Dynamic);
    ExpectCollectionShape<QVXPlethEffortsCollection>(
        "Invalid pleth effort index:", "Invalid current pleth effort index:", PF_TEST_TYPE_Pleth);
    ExpectCollectionShape<QVXP100EffortsCollection>(
        "Invalid P100 effort index:", "Invalid current P100 effort index:", PF_TEST_TYPE_P100);
}

// Covers the collections of the test above except MVV.
TEST(QVXSpirometryAndMechanicsCollections, BestOfEffortsAreOfTheCollectionsClass)
{
    ExpectBestOfEffortsOfItsClass<QVXFVCEffortsCollection>(PF_TEST_TYPE_FVC);
    ExpectBestOfEffortsOfItsClass<QVXSVCEffortsCollection>(PF_TEST_TYPE_SVC);
    ExpectBestOfEffortsOfItsClass<QVXFRCEffortsCollection>(PF_TEST_TYPE_FRC);
    ExpectBestOfEffortsOfItsClass<QVXMIPMEPEffortsCollection>(PF_TEST_TYPE_MIPMEP);
    ExpectBestOfEffortsOfItsClass<QVXStaticEffortsCollection>(PF_TEST_TYPE_Static);
    ExpectBestOfEffortsOfItsClass<QVXDynamicEffortsCollection>(PF_TEST_TYPE_Dynamic);
    ExpectBestOfEffortsOfItsClass<QVXPlethEffortsCollection>(PF_TEST_TYPE_Pleth);
    ExpectBestOfEffortsOfItsClass<QVXP100EffortsCollection>(PF_TEST_TYPE_P100);
}
