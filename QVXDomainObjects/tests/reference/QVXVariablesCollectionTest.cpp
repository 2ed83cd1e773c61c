/*
 * Exercises a collection of variable definitions: resetting it, finding entries by id or index,
 * and removing those of one test type. CollectionOf builds a collection from id and test type
 * pairs, and IdsOf turns the result back into ids, so contents and order are compared together.
 * Two kinds of lookup are kept apart: those that answer -1 quietly and those that answer null and
 * report the bad index.
 */
#include "QVXVariablesCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Items as (variable id, test type) pairs.
QVXVariablesCollection CollectionOf(const std::vector<std::pair<int, int>>& items)
{
    QVXVariablesCollection variables;
    for (const auto& [variableId, testType] : items)
    {
        QVXVariable variable;
        variable.SetVariableId(variableId);
        variable.SetTestType(testType);
        variables.Append(variable);
    }
    return variables;
}

std::vector<int> IdsOf(const QVXVariablesCollection& variables)
{
    std::vector<int> ids;
    for (const QVXVariable& variable : variables.GetItems())
        ids.push_back(variable.GetVariableId());
    return ids;
}
} // namespace

TEST(QVXVariablesCollection, ClearResetsTheLoadFilterAndSortsById)
{
    // Filter, sort criteria and direction are all moved off their initial values, so each check
    // below depends on Clear.
    QVXVariablesCollection variables = CollectionOf({{2, 1}});
    variables.SetTestType(254);
    variables.SetManualEntryOnly(true);
    variables.GetSort().SetCriteria(3);
    variables.GetSort().SetDescending(true);

    variables.Clear();
    EXPECT_EQ(variables.GetCount(), 0);
    EXPECT_EQ(variables.GetTestType(), 0);
    EXPECT_FALSE(variables.GetManualEntryOnly());
    EXPECT_EQ(variables.GetSort().GetCriteria(), 8);
    EXPECT_FALSE(variables.GetSort().IsDescending());
    EXPECT_EQ(QVXVariablesCollection().GetSort().GetCriteria(), 8);
}

TEST(QVXVariablesCollection, LooksUpIdsAndIndexesWithoutReports)
{
    QVXCapturedReports reports;
    const QVXVariablesCollection variables = CollectionOf({{2, 1}, {4, 1}, {2, 3}});

    EXPECT_EQ(variables.FindVariable(2), 0); // the first of two
    EXPECT_EQ(variables.FindVariable(4), 1);
    EXPECT_EQ(variables.FindVariable(99), -1);
    // An empty collection has no match even for -1, the id of a cleared variable.
    EXPECT_EQ(QVXVariablesCollection().FindVariable(-1), -1);

    EXPECT_EQ(variables.GetVariableId(1), 4);
    // An index just outside either end gives -1 and no report, unlike GetItemAs.
    EXPECT_EQ(variables.GetVariableId(-1), -1);
    EXPECT_EQ(variables.GetVariableId(3), -1);
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXVariablesCollection, RemovesEveryVariableOfATestType)
{
    struct Case
    {
        std::vector<std::pair<int, int>> items;
        std::vector<int> remaining;
    };
    // The adjacent pair matters because removing index 1 moves the next match into that same
    // index, where a loop that simply steps on would miss it.
    const Case cases[] = {
        {{{1, 3}, {2, 5}, {3, 5}, {4, 3}}, {1, 4}}, // two adjacent
        {{{1, 5}, {2, 3}, {3, 5}}, {2}},            // first and last
        {{{1, 5}, {2, 5}}, {}},                     // all
        {{{1, 3}}, {1}},                            // none
    };
    for (const Case& c : cases)
    {
        QVXCapturedReports reports;
        QVXVariablesCollection variables = CollectionOf(c.items);
        variables.RemoveTestTypeVariables(5);
        EXPECT_EQ(IdsOf(variables), c.remaining);
        EXPECT_EQ(variables.GetCount(), static_cast<int>(c.remaining.size()));
        EXPECT_TRUE(reports.Messages().empty());
    }
}

TEST(QVXVariablesCollection, BadIndexesNameTheVariable)
{
    QVXCapturedReports reports;
    QVXVariablesCollection variables = CollectionOf({{2, 1}});
    EXPECT_EQ(variables.GetItemAs(1), nullptr);
    // No item has been made current, so the index named in the report is -1.
    EXPECT_EQ(variables.GetCurrentItemAs(), nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid variable index: 1.",
                                                            "Invalid current variable index: -1."}));
}
