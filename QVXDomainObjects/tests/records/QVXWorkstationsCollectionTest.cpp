/*
 * Checks how a workstation collection validates its entries, copies them and reports a bad index.
 * Two small builders turn a list of workstations into a filled collection, and the tests then read
 * back error fields, items or captured messages. A validation call fills the error object it is
 * given, so a test that validates twice clears the object in between.
 */
#include "QVXWorkstationsCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
QVXWorkstation Workstation(const std::string& name, bool inactive = false)
{
    QVXWorkstation workstation;
    workstation.SetName(name);
    workstation.SetInactive(inactive);
    return workstation;
}

QVXWorkstationsCollection Collection(const std::vector<QVXWorkstation>& workstations)
{
    QVXWorkstationsCollection collection;
    for (const QVXWorkstation& workstation : workstations)
        collection.Append(workstation);
    return collection;
}
} // namespace

TEST(QVXWorkstationsCollection, NamesMustDifferWithinActiveAndWithinInactive)
{
    struct Case
    {
        const char* what;
        std::vector<QVXWorkstation> workstations;
        bool valid;
        // Position of the later entry of the pair found first, pairs being ordered by their
        // earlier entry: A, B, B, A gives 3 from pair (0, 3), not 2 from pair (1, 2). It stays -1
        // when the names are valid.
        int32_t itemIndex;
    };
    // A name may occur once among the active and once among the inactive entries, so A, B,
    // inactive A passes while inactive A, B, inactive A fails at 2. Letter case counts.
    const Case cases[] = {
        {"empty", {}, true, -1},
        {"A, B, A active", {Workstation("A"), Workstation("B"), Workstation("A")}, false, 2},
        {"third one inactive", {Workstation("A"), Workstation("B"), Workstation("A", true)}, true, -1},
        {"two inactive", {Workstation("A", true), Workstation("B"), Workstation("A", true)}, false, 2},
        {"names differ in case", {Workstation("cart"), Workstation("CART"), Workstation("Cart")}, true, -1},
        {"the later of the first pair",
         {Workstation("A"), Workstation("B"), Workstation("B"), Workstation("A")},
         false,
         3},
    };
    for (const Case& test : cases)
    {
        const QVXWorkstationsCollection collection = Collection(test.workstations);
        QVXValidationError error;
        EXPECT_EQ(collection.ValidateCollection(error), test.valid) << test.what;
        EXPECT_EQ(error.itemIndex, test.itemIndex) << test.what;
        EXPECT_EQ(error.errorCode, test.valid ? -1 : QVXWorkstationsCollection::DuplicateName) << test.what;
        // A clash involves two entries, yet only the later one is reported.
        EXPECT_EQ(error.secondIndex, -1) << test.what;
    }
}

TEST(QVXWorkstationsCollection, ValidateChecksEachWorkstationThenTheNames)
{
    // The list breaks two rules, with an empty name at 1 and a second A at 2. Getting index 1
    // shows that single entries are checked before names are compared.
    QVXWorkstationsCollection collection = Collection({Workstation("A"), Workstation(""), Workstation("A")});
    QVXValidationError error;
    EXPECT_FALSE(collection.Validate(error));
    EXPECT_EQ(error.itemIndex, 1);
    EXPECT_EQ(error.errorCode, QVXWorkstation::NameMissing);

    // Remove acts on the current item, so the index is set first. The second A then moves from 2
    // to 1, which is where the duplicate is reported.
    collection.SetCurrentIndex(1);
    collection.Remove();
    error.Clear();
    EXPECT_FALSE(collection.Validate(error));
    EXPECT_EQ(error.itemIndex, 1);
    EXPECT_EQ(error.errorCode, QVXWorkstationsCollection::DuplicateName);
}

TEST(QVXWorkstationsCollection, AssignmentReplacesItemsWithCopies)
{
    QVXWorkstationsCollection source = Collection({Workstation("A"), Workstation("B")});
    source.SetCurrentIndex(1);
    source.GetOwnerKey().SetKey("{site}");

    QVXWorkstationsCollection target = Collection({Workstation("X"), Workstation("Y"), Workstation("Z")});
    // The target starts longer and with another current index, so leftovers of either would show
    // after the assignment.
    target.SetCurrentIndex(0);
    target = source;

    ASSERT_EQ(target.GetCount(), 2);
    EXPECT_EQ(target.GetCurrentIndex(), 1);
    EXPECT_EQ(target.GetCurrentItemAs()->GetName(), "B");
    // The key reads back in upper case.
    EXPECT_EQ(target.GetOwnerKey().GetKey(), "{SITE}");

    target.GetItemAs(0)->SetName("changed");
    EXPECT_EQ(source.GetItemAs(0)->GetName(), "A");
}

TEST(QVXWorkstationsCollection, IndexErrorsNameWorkstations)
{
    QVXCapturedReports reports;
    QVXWorkstationsCollection collection = Collection({Workstation("A")});
    EXPECT_EQ(collection.GetItem(1), nullptr);
    // Appending does not select an item: the current index is still -1 with one workstation held.
    EXPECT_EQ(collection.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid workstation index: 1.",
                                                            "Invalid current workstation index: -1."}));
    EXPECT_EQ(collection.GetSort().GetCriteria(), 0);
}
