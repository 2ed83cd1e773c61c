/*
 * Checks how an author and the collection of equation variables it owns are cleared, copied,
 * validated and tracked for changes. Small builders turn (variable id, equation type) pairs into
 * variables, then into a collection, then into an author whose flags are reset, so that a test can
 * start from an unmodified object. Validation goes from the author's name down to the pairs in its
 * collection. The modified state combines the author's own flag with the collection's, while a
 * single variable takes no part in it.
 */
#include "QVXPredAuthor.h"
#include "QVXPredVariable.h"
#include "QVXPredVariablesCollection.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
QVXPredVariable PredVariable(int variableId, int variableType)
{
    QVXPredVariable variable;
    variable.SetVariableId(variableId);
    variable.SetVariableType(variableType);
    return variable;
}

// Items as (variable id, equation type) pairs.
QVXPredVariablesCollection PredVariables(const std::vector<std::pair<int, int>>& items)
{
    QVXPredVariablesCollection variables;
    for (const auto& [variableId, variableType] : items)
        variables.Append(PredVariable(variableId, variableType));
    return variables;
}

// Appending marks the collection as modified, and the author reports that as its own state. Both
// flags are therefore reset, and only after the variables are in place. The key is given in lower
// case on purpose: the copy test reads it back as "{0A1B}".
QVXPredAuthor NamedAuthor(const std::vector<std::pair<int, int>>& items)
{
    QVXPredAuthor author;
    author.SetName("Knudson 1983");
    author.GetKey().SetKey("{0a1b}");
    author.SetVariables(PredVariables(items));
    author.SetModified(false);
    author.GetVariables().SetModified(false);
    return author;
}
} // namespace

TEST(QVXPredVariable, ClearedVariableIsEmptyAndNeverModified)
{
    QVXPredVariable variable = PredVariable(4, 2);
    variable.GetAuthorKey().SetKey("{0A1B}");
    variable.SetCaucasianMalePediatric("0.04*Ht-3.3");
    variable.SetAsianFemaleAdult("0.03*Ht-2.1");
    variable.SetModified(true);
    // A variable does not hold a modified state: even after SetModified(true) it reports false.
    EXPECT_FALSE(variable.IsModified());

    QVXValidationError error;
    EXPECT_TRUE(variable.Validate(error));

    variable.Clear();
    EXPECT_EQ(variable.GetVariableId(), 0);
    EXPECT_EQ(variable.GetVariableType(), 0);
    EXPECT_EQ(variable.GetAuthorKey(), QVXStoreKey());
    EXPECT_EQ(variable.GetCaucasianMalePediatric(), "");
    EXPECT_EQ(variable.GetAsianFemaleAdult(), "");
}

TEST(QVXPredVariable, EachEquationHasItsOwnColumn)
{
    QVXPredVariable variable;
    variable.SetBlackFemaleAdolescent("b");
    variable.SetHispanicMaleAdult("h");
    // Reading through a const copy covers the copy constructor as well. The neighbouring columns
    // must stay empty, which would fail if two equations shared storage or were swapped while
    // copying.
    const QVXPredVariable copy(variable);
    EXPECT_EQ(copy.GetBlackFemaleAdolescent(), "b");
    EXPECT_EQ(copy.GetHispanicMaleAdult(), "h");
    EXPECT_EQ(copy.GetBlackFemalePediatric(), "");
    EXPECT_EQ(copy.GetBlackFemaleAdult(), "");
    EXPECT_EQ(copy.GetHispanicFemaleAdult(), "");
    EXPECT_EQ(copy.GetAsianMaleAdult(), "");
}

TEST(QVXPredVariablesCollection, EachVariableAndTypeOnlyOnce)
{
    struct Case
    {
        std::vector<std::pair<int, int>> items;
        bool valid;
        // Index of the later item of the duplicate pair, or -1 when there is none.
        int itemIndex;
    };
    // In the second case items 0 and 3 match, and so do items 1 and 2. The search takes the
    // earliest item that has a duplicate, item 0, and reports its partner 3 rather than 2. The
    // third case shows that the same id with another type, or the same type with another id, is no
    // duplicate.
    const Case cases[] = {
        {{{2, 0}, {2, 1}, {2, 0}}, false, 2},
        {{{2, 0}, {4, 0}, {4, 0}, {2, 0}}, false, 3}, // the first pair by the earlier item
        {{{2, 0}, {2, 1}, {4, 0}}, true, -1},
        {{}, true, -1},
    };
    for (const Case& c : cases)
    {
        QVXValidationError error;
        EXPECT_EQ(PredVariables(c.items).Validate(error), c.valid);
        EXPECT_EQ(error.itemIndex, c.itemIndex);
        EXPECT_EQ(error.errorCode, c.valid ? -1 : QVXPredVariablesCollection::DuplicateVariable);
    }
}

TEST(QVXPredVariablesCollection, AssignmentCopiesItemsCurrentIndexFlagsAndOwner)
{
    QVXPredVariablesCollection source = PredVariables({{2, 0}, {4, 1}});
    source.SetCurrentIndex(1);
    source.GetOwnerKey().SetKey("{AUTHOR}");
    // The appends left the source modified. Resetting it here makes the flags differ from those of
    // the target below, which was also built by appending, so the assignment has to overwrite
    // them.
    source.SetModified(false);
    source.SetExists(true);

    QVXPredVariablesCollection target = PredVariables({{9, 9}});
    target = source;
    const QVXPredVariablesCollection copied(source);
    // as_const gives both pointers the same const type, which the braced list needs to deduce its
    // element type.
    for (const QVXPredVariablesCollection* copy : {&std::as_const(target), &copied})
    {
        ASSERT_EQ(copy->GetCount(), 2);
        EXPECT_EQ(copy->GetItemAs(0)->GetVariableId(), 2);
        EXPECT_EQ(copy->GetItemAs(1)->GetVariableType(), 1);
        EXPECT_EQ(copy->GetCurrentIndex(), 1);
        EXPECT_EQ(copy->GetOwnerKey().GetKey(), "{AUTHOR}");
        EXPECT_FALSE(copy->IsModified());
        EXPECT_TRUE(copy->Exists());
    }

    // The copies are the target's own.
    target.GetItemAs(0)->SetVariableId(7);
    EXPECT_EQ(source.GetItemAs(0)->GetVariableId(), 2);

    // Assigning a collection to itself keeps its items.
    QVXPredVariablesCollection& same = source;
    // Source and target are one object here, so an assignment that emptied the target before
    // reading the source would lose both items.
    source = same;
    EXPECT_EQ(source.GetCount(), 2);
}

TEST(QVXPredAuthor, NewAuthorIgnoresRaceAndUsesSIUnits)
{
    QVXPredAuthor author = NamedAuthor({{2, 0}});
    author.SetIgnoreRace(false);
    author.SetUnitsAreSI(false);
    author.SetLocked(true);
    author.SetExists(true);

    author.Clear();
    // The list holds copies of the cleared and the freshly built author, so Clear and the default
    // constructor must agree on each value below.
    for (const QVXPredAuthor& cleared : {author, QVXPredAuthor()})
    {
        EXPECT_EQ(cleared.GetName(), "");
        EXPECT_EQ(cleared.GetKey(), QVXStoreKey());
        EXPECT_TRUE(cleared.GetIgnoreRace());
        EXPECT_TRUE(cleared.GetUnitsAreSI());
        EXPECT_FALSE(cleared.GetLocked());
        EXPECT_EQ(cleared.GetVariables().GetCount(), 0);
        EXPECT_FALSE(cleared.IsModified());
        EXPECT_FALSE(cleared.Exists());
    }
}

TEST(QVXPredAuthor, ValidatesItsNameBeforeItsEquations)
{
    QVXValidationError error;
    // This author breaks two rules at once, an empty name and a repeated (2, 0). Only the name is
    // reported, and the item index stays -1 because no item is at fault.
    QVXPredAuthor author = NamedAuthor({{2, 0}, {2, 1}, {2, 0}});
    author.SetName("");
    EXPECT_FALSE(author.Validate(error));
    EXPECT_EQ(error.errorCode, QVXPredAuthor::NameMissing);
    EXPECT_EQ(error.itemIndex, -1);

    error.Clear();
    author.SetName("Crapo");
    EXPECT_FALSE(author.Validate(error));
    EXPECT_EQ(error.errorCode, 3);
    // With a name present the check reaches the collection, and the index of the repeated item, 2,
    // comes through in the author's error.
    EXPECT_EQ(error.itemIndex, 2);

    error.Clear();
    EXPECT_TRUE(NamedAuthor({{2, 0}, {2, 1}}).Validate(error));
    EXPECT_EQ(error.errorCode, -1);
}

TEST(QVXPredAuthor, ModifiedByItsOwnFlagOrByItsCollection)
{
    QVXPredAuthor author = NamedAuthor({{2, 0}});
    ASSERT_FALSE(author.IsModified());

    // An equation edited in place is not a change of the author.
    QVXPredVariable* variable = author.GetVariables().GetItemAs(0);
    variable->SetCaucasianMaleAdult("0.05*Ht");
    variable->SetModified(true);
    EXPECT_FALSE(author.IsModified());

    author.GetVariables().Append(PredVariable(4, 0));
    EXPECT_TRUE(author.IsModified());
    // The qualified call skips the override and reads the author's own flag, proving that the
    // change came from the collection alone.
    EXPECT_FALSE(author.QVXDomainObject::IsModified());

    QVXPredAuthor other = NamedAuthor({});
    other.SetModified(true);
    EXPECT_TRUE(other.IsModified());
}

TEST(QVXPredAuthor, CopiesCarryTheFlagsAndTheEquations)
{
    QVXPredAuthor source = NamedAuthor({{2, 0}, {4, 1}});
    source.SetLocked(true);
    source.SetUnitsAreSI(false);
    source.SetExists(true);
    source.SetModified(true);

    QVXPredAuthor assigned;
    assigned = source;
    // The assigned author is copied once more into the list, so its values pass through both the
    // assignment and the copy constructor.
    for (const QVXPredAuthor& copy : {QVXPredAuthor(source), assigned})
    {
        EXPECT_EQ(copy.GetName(), "Knudson 1983");
        EXPECT_EQ(copy.GetKey().GetKey(), "{0A1B}");
        EXPECT_TRUE(copy.GetLocked());
        EXPECT_FALSE(copy.GetUnitsAreSI());
        EXPECT_TRUE(copy.Exists());
        EXPECT_TRUE(copy.IsModified());
        ASSERT_EQ(copy.GetVariables().GetCount(), 2);
        EXPECT_EQ(copy.GetVariables().GetItemAs(1)->GetVariableId(), 4);
    }
}
