/*
 * Checks the selection that ties a GX variable, sex and age group to an author and an equation,
 * along with the collections of selections and of authors. A selection holds its author as a full
 * object, so clearing, copying and the modified state all reach into it. The collections store
 * copies, and the two differ in sorting: selections use criterion 0, authors criterion 6
 * ascending.
 */
#include "QVXGXPredAuthorsCollection.h"
#include "QVXGXPredSelectedAuthor.h"
#include "QVXGXPredSelectedAuthorsCollection.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Every field gets a value other than its cleared one, so a field missed by Clear or by assignment
// shows up. The setters used here leave both the selection and its author unmodified.
QVXGXPredSelectedAuthor Selection(int GXVariableId, const std::string& authorName)
{
    QVXGXPredSelectedAuthor selection;
    selection.GetAuthor().SetName(authorName);
    selection.GetAuthor().GetKey().SetKey("{AUTHOR}");
    selection.GetAuthor().SetLocked(true);
    // The same number serves as key and as variable id, but the key reads back as text, "9" for 9.
    selection.GetKey().SetKey(GXVariableId);
    selection.SetGXVariableId(GXVariableId);
    selection.SetSex(QVXGXPredSelectedAuthor::Female);
    selection.SetGroup(QVXGXPredSelectedAuthor::Senior);
    selection.SetEquation("0.0104*Wt+1.2");
    return selection;
}
} // namespace

TEST(QVXGXPredSelectedAuthor, ClearedSelectionIsMalePediatricWithoutEquation)
{
    QVXGXPredSelectedAuthor selection = Selection(9, "Jones");
    selection.SetExists(true);
    selection.Clear();
    // The cleared selection and a new one go through the same expectations, so Clear has to
    // restore the initial state, the nested author included.
    for (const QVXGXPredSelectedAuthor& cleared : {selection, QVXGXPredSelectedAuthor()})
    {
        EXPECT_EQ(cleared.GetAuthor().GetName(), "");
        EXPECT_EQ(cleared.GetAuthor().GetKey(), QVXStoreKey());
        EXPECT_FALSE(cleared.GetAuthor().GetLocked());
        EXPECT_EQ(cleared.GetKey(), QVXStoreKey());
        EXPECT_EQ(cleared.GetGXVariableId(), 0);
        EXPECT_EQ(cleared.GetSex(), QVXGXPredSelectedAuthor::Male);
        EXPECT_EQ(cleared.GetGroup(), QVXGXPredSelectedAuthor::Pediatric);
        EXPECT_EQ(cleared.GetEquation(), "");
        EXPECT_FALSE(cleared.IsModified());
        EXPECT_FALSE(cleared.Exists());
    }
}

TEST(QVXGXPredSelectedAuthor, AssignmentCopiesFlagsAuthorAndChoice)
{
    QVXGXPredSelectedAuthor source = Selection(9, "Jones");
    source.SetExists(true);
    source.GetAuthor().SetModified(true);

    QVXGXPredSelectedAuthor target;
    // The target is marked as modified beforehand, so that the last expectation can show
    // assignment replacing the flag rather than keeping it.
    target.SetModified(true);
    target = source;
    EXPECT_TRUE(target.Exists());
    // This reads the author's own flag, which is copied separately from the selection's flag.
    EXPECT_TRUE(target.GetAuthor().IsModified());
    EXPECT_EQ(target.GetAuthor().GetName(), "Jones");
    EXPECT_EQ(target.GetAuthor().GetKey().GetKey(), "{AUTHOR}");
    EXPECT_TRUE(target.GetAuthor().GetLocked());
    EXPECT_EQ(target.GetKey().GetKey(), "9");
    EXPECT_EQ(target.GetGXVariableId(), 9);
    EXPECT_EQ(target.GetSex(), QVXGXPredSelectedAuthor::Female);
    EXPECT_EQ(target.GetGroup(), QVXGXPredSelectedAuthor::Senior);
    EXPECT_EQ(target.GetEquation(), "0.0104*Wt+1.2");

    // The target took the source's own flag, which was clear.
    target.GetAuthor().SetModified(false);
    // The author's flag had to be cleared first, since IsModified would otherwise answer true on
    // its account and hide the state of the selection's own flag.
    EXPECT_FALSE(target.IsModified());
}

TEST(QVXGXPredSelectedAuthor, ModifiedByItsOwnFlagOrByItsAuthor)
{
    QVXGXPredSelectedAuthor selection = Selection(9, "Jones");
    ASSERT_FALSE(selection.IsModified());
    selection.GetAuthor().SetModified(true);
    EXPECT_TRUE(selection.IsModified());
    // Clearing the author's flag isolates the second case, in which only the selection's own flag
    // is set.
    selection.GetAuthor().SetModified(false);
    selection.SetModified(true);
    EXPECT_TRUE(selection.IsModified());
}

TEST(QVXGXPredSelectedAuthorsCollection, KeepsCopiesInInsertionOrderWithoutSortOrder)
{
    QVXGXPredSelectedAuthorsCollection selections;
    QVXGXPredSelectedAuthor male = Selection(9, "Jones");
    male.SetSex(QVXGXPredSelectedAuthor::Male);
    selections.Append(Selection(9, "Jones"));
    // Insert places the new item at the current index, so the male selection goes to position 0
    // and pushes the appended female one to position 1.
    selections.SetCurrentIndex(0);
    selections.Insert(male);
    // The collection keeps its own copy, so this later change must not reach the stored equation.
    male.SetEquation("changed after insertion");

    ASSERT_EQ(selections.GetCount(), 2);
    EXPECT_EQ(selections.GetItemAs(0)->GetSex(), QVXGXPredSelectedAuthor::Male);
    EXPECT_EQ(selections.GetItemAs(0)->GetEquation(), "0.0104*Wt+1.2");
    EXPECT_EQ(selections.GetItemAs(1)->GetSex(), QVXGXPredSelectedAuthor::Female);
    EXPECT_EQ(selections.GetSort().GetCriteria(), 0);

    // The collection check is the base one, which answers false.
    QVXValidationError error;
    EXPECT_FALSE(selections.Validate(error));
    EXPECT_EQ(error.errorCode, -1);
}

TEST(QVXGXPredAuthorsCollection, ClearSortsByCriterionSixAscending)
{
    QVXGXPredAuthorsCollection authors;
    // The first pass checks the state after construction. It then changes both sort settings and
    // clears, so the second pass checks that Clear restores criterion 6 ascending.
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ(authors.GetSort().GetCriteria(), 6);
        EXPECT_FALSE(authors.GetSort().IsDescending());
        authors.GetSort().SetCriteria(2);
        authors.GetSort().SetDescending(true);
        authors.Clear();
    }
}
