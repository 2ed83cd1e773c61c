/*
 * Puts nine per-test effort collections through the same four checks: bad indexes, the typed base,
 * empty predicted and SD rows, and copying. CollectionClasses builds a table of rows, where a row
 * pairs expected traits and messages with function objects that hide the concrete types. The tests
 * loop over that table and work through the QVXPFEffortsCollection base, so a new collection joins
 * the checks by gaining a row. Collections are made afresh inside the loops, so no state passes
 * from one row or test to the next.
 */
#include "QVXBloodEffortsCollection.h"
#include "QVXDLCOEffortsCollection.h"
#include "QVXDeltaCO2EffortsCollection.h"
#include "QVXExFVLEffortsCollection.h"
#include "QVXFOTEffortsCollection.h"
#include "QVXNICOEffortsCollection.h"
#include "QVXSBN2EffortsCollection.h"
#include "QVXStrapRawEffortsCollection.h"
#include "QVXStrapTGVEffortsCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One per-test collection: its test, its index messages, whether it keeps
// predicted and SD rows and whether it stands on the typed base; how to
// make it, append an effort with a first variable's value, and copy it.
struct CollectionClass
{
    // Streamed into the failure output, because the tests loop over the rows and a bare failure
    // would not tell which collection broke.
    const char* name;
    PF_TEST_TYPE testType;
    // A pattern with one %d that QVXFormat fills with the refused index, so the whole text of the
    // report is compared.
    const char* indexMessage;
    const char* currentIndexMessage;
    // False means that both insert calls for empty rows must leave the collection empty.
    bool hasEmptyRows;
    bool typed;
    // Must be an id the matching effort accepts, since the copy test writes and reads values under
    // it.
    int variableId;
    std::function<std::unique_ptr<QVXPFEffortsCollection>()> make;
    std::function<void(QVXPFEffortsCollection&, double)> appendEffort;
    std::function<std::unique_ptr<QVXPFEffortsCollection>(const QVXPFEffortsCollection&)> copy;
};

// Only here are the concrete types known. The lambdas carry them into std::function members, which
// lets rows of different collection classes share one vector.
template <typename Collection, typename Effort>
CollectionClass ClassOf(const char* name, PF_TEST_TYPE testType, const char* indexMessage,
                        const char* currentIndexMessage, bool hasEmptyRows, bool typed, int variableId)
{
    return {name,
            testType,
            indexMessage,
            currentIndexMessage,
            hasEmptyRows,
            typed,
            variableId,
            [] { return std::make_unique<Collection>(); },
            [variableId](QVXPFEffortsCollection& collection, double value)
            {
                // The effort is a local that ends with this lambda, so whatever the tests read
                // later has to be held by the collection itself.
                Effort effort;
                effort.SetVariable(variableId, value);
                collection.Append(effort);
            },
            [](const QVXPFEffortsCollection& source)
            {
                // The target is built empty and then assigned to, so the assignment operator is
                // what gets tested, not the copy constructor. The cast to a reference throws
                // std::bad_cast if the source is of another class.
                auto target = std::make_unique<Collection>();
                *target = dynamic_cast<const Collection&>(source);
                return target;
            }};
}

// The two flags vary independently: Blood keeps empty rows without the typed base, while NICO and
// ExFVL have neither. Both Strap rows expect the same messages, so only the name and test type
// tell them apart.
std::vector<CollectionClass> CollectionClasses()
{
    return {
        ClassOf<QVXDLCOEffortsCollection, QVXDLCOEffort>(
            "DLCO", PF_TEST_TYPE_DLCO, "Invalid DLCO effort index: %d.",
            "Invalid current DLCO effort index: %d.", true, true, 102),
        ClassOf<QVXSBN2EffortsCollection, QVXSBN2Effort>(
            "SBN2", PF_TEST_TYPE_SBN2, "Invalid SBN2 effort index: %d.",
            "Invalid current SBN2 effort index: %d.", true, true, 90),
        ClassOf<QVXDeltaCO2EffortsCollection, QVXDeltaCO2Effort>(
            "DeltaCO2", PF_TEST_TYPE_DeltaCO2, "Invalid DeltaCO2 effort index: %d.",
            "Invalid current DeltaCO2 effort index: %d.", true, true, 58),
        ClassOf<QVXNICOEffortsCollection, QVXNICOEffort>(
            "NICO", PF_TEST_TYPE_NICO, "Invalid NICO effort index: %d.",
            "Invalid current NICO effort index: %d.", false, false, 247),
        ClassOf<QVXBloodEffortsCollection, QVXBloodEffort>(
            "Blood", PF_TEST_TYPE_Blood, "Invalid blood effort index: %d.",
            "Invalid current blood effort index: %d.", true, false, 156),
        ClassOf<QVXExFVLEffortsCollection, QVXExFVLEffort>(
            "ExFVL", PF_TEST_TYPE_ExFVL, "Invalid ExFVL effort index: %d.",
            "Invalid current ExFVL effort index: %d.", false, false, 177),
        ClassOf<QVXFOTEffortsCollection, QVXFOTEffort>(
            "FOT", PF_TEST_TYPE_FOT, "Invalid FOT effort index: %d.", "Invalid current FOT effort index: %d.",
            true, true, 335),
        ClassOf<QVXStrapRawEffortsCollection, QVXStrapRawEffort>(
            "StrapRaw", PF_TEST_TYPE_StrapRaw, "Invalid Strap effort index: %d.",
            "Invalid current Strap effort index: %d.", true, true, 46),
        ClassOf<QVXStrapTGVEffortsCollection, QVXStrapTGVEffort>(
            "StrapTGV", PF_TEST_TYPE_StrapTGV, "Invalid Strap effort index: %d.",
            "Invalid current Strap effort index: %d.", true, true, 89),
    };
}
} // namespace

TEST(QVXGasBloodStrapFOTEffortsCollections, BadIndexesAreReportedWithTheTestsMessages)
{
    for (const CollectionClass& collectionClass : CollectionClasses())
    {
        auto collection = collectionClass.make();
        collectionClass.appendEffort(*collection, 1.5);
        // Done before the capture below begins, so that the captured list covers the three lookups
        // alone.
        collection->SetCurrentIndex(-1);
        QVXCapturedReports reports;
        // With one effort held, 0 is the only valid index; -1 and 1 probe just outside both ends.
        EXPECT_EQ(collection->GetItem(-1), nullptr) << collectionClass.name;
        EXPECT_EQ(collection->GetItem(1), nullptr) << collectionClass.name;
        EXPECT_EQ(collection->GetCurrentItem(), nullptr) << collectionClass.name;
        // The comparison is exact in number, order and text. For DLCO it expects "Invalid DLCO
        // effort index: -1.", then the same with 1, then "Invalid current DLCO effort index: -1."
        EXPECT_EQ(reports.Messages(),
                  (std::vector<std::string>{QVXFormat(collectionClass.indexMessage, -1),
                                            QVXFormat(collectionClass.indexMessage, 1),
                                            QVXFormat(collectionClass.currentIndexMessage, -1)}))
            << collectionClass.name;
        // A null item must stop the test here, as the next line dereferences it.
        ASSERT_NE(collection->GetItem(0), nullptr) << collectionClass.name;
        EXPECT_EQ(collection->GetItem(0)->GetTestType(), collectionClass.testType) << collectionClass.name;
    }
}

TEST(QVXGasBloodStrapFOTEffortsCollections, StagedTestsStandOnTheTypedBase)
{
    for (const CollectionClass& collectionClass : CollectionClasses())
    {
        auto collection = collectionClass.make();
        // The pointer cast gives null for a collection outside the typed base, so comparing with
        // the flag catches a wrong base in either direction.
        EXPECT_EQ(dynamic_cast<QVXTypedEffortsCollection*>(collection.get()) != nullptr,
                  collectionClass.typed)
            << collectionClass.name;
    }
}

TEST(QVXGasBloodStrapFOTEffortsCollections, EmptySDRowBringsThePredictedRowWhereTheTestKeepsThem)
{
    for (const CollectionClass& collectionClass : CollectionClasses())
    {
        auto collection = collectionClass.make();
        collection->SetCurrentIndex(-1);
        // Only the SD row is asked for, yet two rows are expected below: the predicted row has to
        // come in with it, at index 0.
        collection->InsertEmptySDEffort();
        // Inserting the rows must not move the current index.
        EXPECT_EQ(collection->GetCurrentIndex(), -1) << collectionClass.name;
        if (!collectionClass.hasEmptyRows)
        {
            collection->InsertEmptyPredEffort();
            EXPECT_EQ(collection->GetCount(), 0) << collectionClass.name;
            continue;
        }
        ASSERT_EQ(collection->GetCount(), 2) << collectionClass.name;
        const QVXPFEffort* predicted = collection->GetItem(0);
        const QVXPFEffort* SD = collection->GetItem(1);
        EXPECT_EQ(predicted->GetEffortTypeID(), QVXPFEffort::KindPredicted) << collectionClass.name;
        EXPECT_EQ(predicted->GetEffortTime(), QVXOleDateTime(1801, 1, 1, 0, 0, 0)) << collectionClass.name;
        EXPECT_EQ(SD->GetEffortTypeID(), QVXPFEffort::KindSD) << collectionClass.name;
        EXPECT_EQ(SD->GetEffortTime(), QVXOleDateTime(1805, 1, 1, 0, 0, 0)) << collectionClass.name;
        EXPECT_EQ(SD->GetTestType(), collectionClass.testType) << collectionClass.name;

        // With a predicted row in place only the SD row goes in.
        collection->Clear();
        // The count shows that the predicted row is not doubled: if the SD call added another one,
        // there would be three rows.
        collection->InsertEmptyPredEffort();
        collection->InsertEmptySDEffort();
        EXPECT_EQ(collection->GetCount(), 2) << collectionClass.name;
    }
}

TEST(QVXGasBloodStrapFOTEffortsCollections, CopiesHoldTheirOwnEfforts)
{
    for (const CollectionClass& collectionClass : CollectionClasses())
    {
        auto source = collectionClass.make();
        collectionClass.appendEffort(*source, 1.5);
        collectionClass.appendEffort(*source, 2.5);
        source->SetCurrentIndex(1);
        auto copy = collectionClass.copy(*source);
        // Changed after the copy was made. If both collections shared their efforts, the copy
        // would read 9.5 at index 0 instead of 1.5.
        source->GetItem(0)->SetVariable(collectionClass.variableId, 9.5);
        ASSERT_EQ(copy->GetCount(), 2) << collectionClass.name;
        EXPECT_EQ(copy->GetCurrentIndex(), 1) << collectionClass.name;
        EXPECT_EQ(copy->GetItem(0)->GetVariable(collectionClass.variableId), 1.5) << collectionClass.name;
        EXPECT_EQ(copy->GetItem(1)->GetVariable(collectionClass.variableId), 2.5) << collectionClass.name;
    }
}
