/*
 * Covers a prediction author and the variables it owns, each variable being identified by a GX
 * variable id. The author validates its name first and then hands over to its collection, which
 * allows an id only once. Its modified state combines its own flag with the collection's, whereas
 * a variable never reports itself modified.
 */
#include "QVXGXPredAuthor.h"
#include "QVXGXPredVariable.h"
#include "QVXGXPredVariablesCollection.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
QVXGXPredVariable GXVariable(int GXVariableId)
{
    QVXGXPredVariable variable;
    variable.SetGXVariableId(GXVariableId);
    return variable;
}

QVXGXPredAuthor NamedAuthor(const std::vector<int>& GXVariableIds)
{
    QVXGXPredAuthor author;
    author.SetName("Wasserman");
    for (int GXVariableId : GXVariableIds)
        author.GetVariables().Append(GXVariable(GXVariableId));
    // Filling the list must not count as a change, because the modified tests start from an
    // unmodified author.
    author.GetVariables().SetModified(false);
    return author;
}
} // namespace

TEST(QVXGXPredVariable, ClearedVariableIsEmptyAndNeverModified)
{
    QVXGXPredVariable variable = GXVariable(7);
    variable.GetKey().SetKey("{GX}");
    variable.SetMaleSenior("s");
    variable.SetFemaleObese("o");
    variable.SetModified(true);
    // SetModified(true) has no effect on the answer, so an edited variable cannot announce its own
    // change.
    EXPECT_FALSE(variable.IsModified());

    const QVXGXPredVariable copy(variable);
    EXPECT_EQ(copy.GetMaleSenior(), "s");
    EXPECT_EQ(copy.GetFemaleObese(), "o");
    EXPECT_EQ(copy.GetMaleAdult(), "");

    variable.Clear();
    EXPECT_EQ(variable.GetGXVariableId(), 0);
    EXPECT_EQ(variable.GetKey(), QVXStoreKey());
    EXPECT_EQ(variable.GetMaleSenior(), "");
    EXPECT_EQ(variable.GetFemaleObese(), "");
}

TEST(QVXGXPredAuthor, NewAuthorIsNotLocked)
{
    QVXGXPredAuthor author = NamedAuthor({5});
    author.SetLocked(true);
    author.GetKey().SetKey("{GX}");
    author.Clear();
    // The list puts the cleared author beside a newly built one, so both have to meet the same
    // expectations.
    for (const QVXGXPredAuthor& cleared : {author, QVXGXPredAuthor()})
    {
        EXPECT_FALSE(cleared.GetLocked());
        EXPECT_EQ(cleared.GetName(), "");
        EXPECT_EQ(cleared.GetKey(), QVXStoreKey());
        EXPECT_EQ(cleared.GetVariables().GetCount(), 0);
        EXPECT_FALSE(cleared.IsModified());
    }
}

TEST(QVXGXPredAuthor, ValidatesItsNameThenOneEquationPerVariable)
{
    struct Case
    {
        const char* name;
        std::vector<int> ids;
        int errorCode;
        int itemIndex;
    };
    // The first row has a duplicate too, but the missing name wins and no position is given. In 5,
    // 7, 5 the second 5 is reported at position 2. In 5, 7, 7, 5 the answer is 3, not 2: the match
    // for the leading 5 is found before the repeated 7 is considered.
    const Case cases[] = {
        {"", {5, 7, 5}, QVXGXPredAuthor::NameMissing, -1},
        {"Wasserman", {5, 7, 5}, QVXGXPredVariablesCollection::DuplicateVariable, 2},
        {"Wasserman", {5, 7, 7, 5}, QVXGXPredVariablesCollection::DuplicateVariable, 3},
        {"Wasserman", {5, 7}, -1, -1},
    };
    for (const Case& c : cases)
    {
        QVXGXPredAuthor author = NamedAuthor(c.ids);
        author.SetName(c.name);
        QVXValidationError error;
        EXPECT_EQ(author.Validate(error), c.errorCode == -1);
        EXPECT_EQ(error.errorCode, c.errorCode);
        EXPECT_EQ(error.itemIndex, c.itemIndex);
    }
}

TEST(QVXGXPredAuthor, ModifiedByItsOwnFlagOrByItsCollection)
{
    QVXGXPredAuthor author = NamedAuthor({5});
    ASSERT_FALSE(author.IsModified());
    // Changing an equation through the item pointer leaves the author unmodified. Code that edits
    // variables in place has to set a flag itself if the change is to be noticed.
    author.GetVariables().GetItemAs(0)->SetMaleAdult("0.3*Wt");
    EXPECT_FALSE(author.IsModified());

    // Remove acts on the current item, so the index has to be set first.
    author.GetVariables().SetCurrentIndex(0);
    author.GetVariables().Remove();
    EXPECT_TRUE(author.IsModified());

    QVXGXPredAuthor copy(author);
    // The copy reports modified because the state of the variable collection came with it.
    EXPECT_TRUE(copy.IsModified());
    EXPECT_EQ(copy.GetName(), "Wasserman");
}
