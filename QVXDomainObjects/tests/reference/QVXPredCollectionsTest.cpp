/*
 * Runs the same checks over several collection types that share the QVXCollection base. One test
 * reads from empty collections and compares the reported messages, whose wording belongs to each
 * type. The other uses a template to assign one source to targets with different earlier contents
 * and expects equal results.
 */
#include "QVXGXPredAuthorsCollection.h"
#include "QVXGXPredSelectedAuthorsCollection.h"
#include "QVXGXPredVariablesCollection.h"
#include "QVXPredAuthorsCollection.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXPredVariablesCollection.h"
#include "QVXRaceCorrectionsCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

TEST(QVXPredCollections, BadIndexesNameTheirItems)
{
    struct Case
    {
        // Held by the base type, so one loop can drive the different collections through the same
        // calls.
        std::shared_ptr<QVXCollection> collection;
        const char* itemMessage;
        const char* currentMessage;
    };
    // The wording is not uniform and is compared literally: the item message may say "Variables"
    // where the current one says "Variable". A new collection has current index -1, which is why
    // that number appears in the second message.
    const Case cases[] = {
        {std::make_shared<QVXPredAuthorsCollection>(), "Invalid pred authors index: 0.",
         "Invalid current pred authors index: -1."},
        {std::make_shared<QVXPredVariablesCollection>(), "Invalid pred variable index: 0.",
         "Invalid current pred variable index: -1."},
        {std::make_shared<QVXPredSelectedAuthorsCollection>(), "Invalid pred selected author index: 0.",
         "Invalid current pred selected author index: -1."},
        {std::make_shared<QVXRaceCorrectionsCollection>(), "Invalid race correction index: 0.",
         "Invalid current race correction index: -1."},
        {std::make_shared<QVXGXPredVariablesCollection>(), "Invalid GX Variables index: 0.",
         "Invalid current GX Variable index: -1."},
        {std::make_shared<QVXGXPredAuthorsCollection>(), "Invalid GX Pred Authors index: 0.",
         "Invalid current GX Pred Authors index: -1."},
        {std::make_shared<QVXGXPredSelectedAuthorsCollection>(), "Invalid GX Pred Selected Authors index: 0.",
         "Invalid current GX Pred Selected Authors index: -1."},
    };
    for (const Case& c : cases)
    {
        // Created inside the loop, so each case is compared with its own two messages, in the
        // order of the two calls.
        QVXCapturedReports reports;
        EXPECT_EQ(c.collection->GetItem(0), nullptr);
        EXPECT_EQ(c.collection->GetCurrentItem(), nullptr);
        EXPECT_EQ(reports.Messages(), (std::vector<std::string>{c.itemMessage, c.currentMessage}));
    }
}

namespace
{
// Assigns a source of two items (the first stored, the second new) to an
// empty target and to one that already held modified, stored items: both
// results carry the source's flags.
template <typename Collection> void ExpectAssignmentIndependentOfTheTarget()
{
    using Item = std::decay_t<decltype(*std::declval<Collection&>().GetItemAs(0))>;
    Collection source;
    Item stored;
    stored.SetExists(true);
    source.Append(stored);
    source.Append(Item());

    // The full target holds three items against the source's two, so the assignment must overwrite
    // two and drop one. Items whose own assignment keeps the target's flags would stay stored and
    // modified if they were simply assigned over the old ones.
    Collection emptyTarget;
    Collection fullTarget;
    for (int i = 0; i < 3; ++i)
    {
        Item held;
        held.SetExists(true);
        held.SetModified(true);
        fullTarget.Append(held);
    }
    emptyTarget = source;
    fullTarget = source;
    // Pointers are used so that the assigned collections themselves are examined, not further
    // copies of them.
    for (const Collection* target : {&emptyTarget, &fullTarget})
    {
        ASSERT_EQ(target->GetCount(), 2);
        for (int index = 0; index < 2; ++index)
        {
            // Exists must be true for item 0 and false for item 1, even where the old item in that
            // slot was stored.
            EXPECT_EQ(target->GetItemAs(index)->Exists(), source.GetItemAs(index)->Exists());
            EXPECT_EQ(target->GetItemAs(index)->IsModified(), source.GetItemAs(index)->IsModified());
        }
    }
}
} // namespace

TEST(QVXPredCollections, AssignmentGivesTheSameItemsWhateverTheTargetHeld)
{
    ExpectAssignmentIndependentOfTheTarget<QVXRaceCorrectionsCollection>();
    ExpectAssignmentIndependentOfTheTarget<QVXPredSelectedAuthorsCollection>();
    ExpectAssignmentIndependentOfTheTarget<QVXGXPredSelectedAuthorsCollection>();
}
