/*
 * Covers a selection that embeds a whole author beside its own key, variable id, sex, age band and
 * equations. Assigning a selection copies the values but leaves the target's own flags alone,
 * whereas the embedded author brings its flags along. Since the selection also reports its
 * author's modified state, the two levels are checked separately. The last test shows that items
 * moved inside a collection still take their flags with them.
 */
#include "QVXPredSelectedAuthor.h"
#include "QVXPredSelectedAuthorsCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Fills the fields with values that differ from the cleared state, such as SI units off, so a
// field missed by Clear or by an assignment shows up.
QVXPredSelectedAuthor Selection(int variableId, const std::string& authorName)
{
    QVXPredSelectedAuthor selection;
    selection.GetAuthor().SetName(authorName);
    selection.GetAuthor().SetUnitsAreSI(false);
    selection.GetKey().SetKey(variableId);
    selection.SetVariableId(variableId);
    selection.SetEquationType(1);
    selection.SetSex(QVXPredSelectedAuthor::Female);
    selection.SetAgeBand(QVXPredSelectedAuthor::Adult);
    selection.SetCaucasian("0.0443*Ht-0.026*Age-2.89");
    selection.SetBlack("b");
    selection.SetHispanic("h");
    selection.SetAsian("a");
    return selection;
}
} // namespace

TEST(QVXPredSelectedAuthor, ClearedSelectionIsMalePediatricWithoutEquations)
{
    QVXPredSelectedAuthor selection = Selection(4, "Hankinson");
    selection.GetAuthor().SetModified(true);
    selection.SetExists(true);

    selection.Clear();
    for (const QVXPredSelectedAuthor& cleared : {selection, QVXPredSelectedAuthor()})
    {
        EXPECT_EQ(cleared.GetAuthor().GetName(), "");
        EXPECT_TRUE(cleared.GetAuthor().GetUnitsAreSI());
        EXPECT_EQ(cleared.GetKey(), QVXStoreKey());
        EXPECT_EQ(cleared.GetVariableId(), 0);
        EXPECT_EQ(cleared.GetEquationType(), 0);
        // The cleared sex is 1 and not 0, so resetting this field to zero would be wrong.
        EXPECT_EQ(cleared.GetSex(), 1);
        EXPECT_EQ(cleared.GetAgeBand(), 0);
        EXPECT_EQ(cleared.GetCaucasian(), "");
        EXPECT_EQ(cleared.GetAsian(), "");
        EXPECT_FALSE(cleared.IsModified());
        EXPECT_FALSE(cleared.Exists());
    }
}

TEST(QVXPredSelectedAuthor, AssignmentKeepsTheTargetsFlags)
{
    QVXPredSelectedAuthor source = Selection(4, "Hankinson");
    source.SetExists(true);

    // Target and source have opposite flags: the target is modified but not stored, the source
    // stored but not modified. The target must keep both of its own while taking the values.
    QVXPredSelectedAuthor modifiedTarget;
    modifiedTarget.SetModified(true);
    modifiedTarget = source;
    EXPECT_TRUE(modifiedTarget.IsModified());
    EXPECT_FALSE(modifiedTarget.Exists());
    EXPECT_EQ(modifiedTarget.GetAuthor().GetName(), "Hankinson");
    EXPECT_FALSE(modifiedTarget.GetAuthor().GetUnitsAreSI());
    // The key was set from the number 4 and is read back as text.
    EXPECT_EQ(modifiedTarget.GetKey().GetKey(), "4");
    EXPECT_EQ(modifiedTarget.GetVariableId(), 4);
    EXPECT_EQ(modifiedTarget.GetEquationType(), 1);
    EXPECT_EQ(modifiedTarget.GetSex(), QVXPredSelectedAuthor::Female);
    EXPECT_EQ(modifiedTarget.GetAgeBand(), QVXPredSelectedAuthor::Adult);
    EXPECT_EQ(modifiedTarget.GetCaucasian(), "0.0443*Ht-0.026*Age-2.89");
    EXPECT_EQ(modifiedTarget.GetBlack(), "b");
    EXPECT_EQ(modifiedTarget.GetHispanic(), "h");
    EXPECT_EQ(modifiedTarget.GetAsian(), "a");

    // The embedded author is copied with its own assignment, flags and all.
    source.SetModified(false);
    source.GetAuthor().SetModified(true);
    QVXPredSelectedAuthor cleanTarget;
    cleanTarget.SetExists(true);
    cleanTarget = source;
    EXPECT_TRUE(cleanTarget.Exists());
    // This true comes from the embedded author, whose flag was copied. The qualified call below
    // shows that the selection's own flag stayed clear.
    EXPECT_TRUE(cleanTarget.IsModified());
    EXPECT_FALSE(cleanTarget.QVXDomainObject::IsModified());
}

TEST(QVXPredSelectedAuthor, ModifiedAsSoonAsItsAuthorIs)
{
    QVXPredSelectedAuthor selection = Selection(4, "Hankinson");
    ASSERT_FALSE(selection.IsModified());
    selection.GetAuthor().SetModified(true);
    EXPECT_TRUE(selection.IsModified());

    // The author's flag is reset first, so the next check can only pass through the selection's
    // own flag.
    selection.GetAuthor().SetModified(false);
    selection.SetModified(true);
    EXPECT_TRUE(selection.IsModified());
}

// The collection's array moves its items when it inserts or removes one;
// each item keeps its own flags through that.
TEST(QVXPredSelectedAuthorsCollection, ItemsKeepTheirFlagsWhenShifted)
{
    QVXPredSelectedAuthorsCollection selections;
    QVXPredSelectedAuthor stored = Selection(2, "stored");
    stored.SetExists(true);
    QVXPredSelectedAuthor edited = Selection(4, "edited");
    edited.SetModified(true);
    selections.Append(stored);
    selections.Append(edited);

    // Insert puts the new item before the current one, so at index 0 both existing items move up a
    // slot. Moving them with the flag-keeping copy assignment would leave the flags behind in the
    // old slots.
    selections.SetCurrentIndex(0);
    selections.Insert(Selection(1, "new"));
    ASSERT_EQ(selections.GetCount(), 3);
    EXPECT_EQ(selections.GetItemAs(1)->GetAuthor().GetName(), "stored");
    EXPECT_TRUE(selections.GetItemAs(1)->Exists());
    EXPECT_FALSE(selections.GetItemAs(1)->IsModified());
    EXPECT_EQ(selections.GetItemAs(2)->GetAuthor().GetName(), "edited");
    EXPECT_FALSE(selections.GetItemAs(2)->Exists());
    EXPECT_TRUE(selections.GetItemAs(2)->IsModified());

    // Removing the new item shifts the other two back down, from 1 and 2 to 0 and 1, which tests
    // the move in the other direction.
    selections.SetCurrentIndex(0);
    selections.Remove();
    EXPECT_TRUE(selections.GetItemAs(0)->Exists());
    EXPECT_FALSE(selections.GetItemAs(0)->IsModified());
    EXPECT_TRUE(selections.GetItemAs(1)->IsModified());
}
