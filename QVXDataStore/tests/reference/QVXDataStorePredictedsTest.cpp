/*
 * Checks that the data store writes reference-equation authors, race corrections and author
 * selections to the database and reads them back whole. Free helper functions build authors and
 * selections with recognisable texts and compare them field by field, and the fixture adds
 * shortcuts that store an author and list row ids. Most tests store objects first, because Store
 * is what gives a new author the key by which it is loaded or selected later. They then look at
 * the result both through Load and through direct SQL on the tables. The failure cases make the
 * database refuse one particular row and check that the earlier rows survive. Ordinary and gas
 * exchange (GX) authors are tested apart, since they differ in load order and in how equations are
 * picked.
 */
#include "QVXDataStore.h"
#include "QVXRecordset.h"

#include "QVXCapturedReports.h"
#include "QVXGXPredAuthor.h"
#include "QVXGXPredAuthorsCollection.h"
#include "QVXGXPredSelectedAuthorsCollection.h"
#include "QVXPatientDataStoreTest.h"
#include "QVXPredAuthor.h"
#include "QVXPredAuthorsCollection.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXRaceCorrectionsCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace
{
using Setter = void (QVXPredVariable::*)(const std::string&);
using Getter = const std::string& (QVXPredVariable::*)() const;
// Race by race, male then female, pediatric, adolescent, adult.
const std::vector<std::pair<Setter, Getter>> equations = {
    {&QVXPredVariable::SetCaucasianMalePediatric, &QVXPredVariable::GetCaucasianMalePediatric},
    {&QVXPredVariable::SetCaucasianMaleAdolescent, &QVXPredVariable::GetCaucasianMaleAdolescent},
    {&QVXPredVariable::SetCaucasianMaleAdult, &QVXPredVariable::GetCaucasianMaleAdult},
    {&QVXPredVariable::SetCaucasianFemalePediatric, &QVXPredVariable::GetCaucasianFemalePediatric},
    {&QVXPredVariable::SetCaucasianFemaleAdolescent, &QVXPredVariable::GetCaucasianFemaleAdolescent},
    {&QVXPredVariable::SetCaucasianFemaleAdult, &QVXPredVariable::GetCaucasianFemaleAdult},
    {&QVXPredVariable::SetBlackMalePediatric, &QVXPredVariable::GetBlackMalePediatric},
    {&QVXPredVariable::SetBlackMaleAdolescent, &QVXPredVariable::GetBlackMaleAdolescent},
    {&QVXPredVariable::SetBlackMaleAdult, &QVXPredVariable::GetBlackMaleAdult},
    {&QVXPredVariable::SetBlackFemalePediatric, &QVXPredVariable::GetBlackFemalePediatric},
    {&QVXPredVariable::SetBlackFemaleAdolescent, &QVXPredVariable::GetBlackFemaleAdolescent},
    {&QVXPredVariable::SetBlackFemaleAdult, &QVXPredVariable::GetBlackFemaleAdult},
    {&QVXPredVariable::SetHispanicMalePediatric, &QVXPredVariable::GetHispanicMalePediatric},
    {&QVXPredVariable::SetHispanicMaleAdolescent, &QVXPredVariable::GetHispanicMaleAdolescent},
    {&QVXPredVariable::SetHispanicMaleAdult, &QVXPredVariable::GetHispanicMaleAdult},
    {&QVXPredVariable::SetHispanicFemalePediatric, &QVXPredVariable::GetHispanicFemalePediatric},
    {&QVXPredVariable::SetHispanicFemaleAdolescent, &QVXPredVariable::GetHispanicFemaleAdolescent},
    {&QVXPredVariable::SetHispanicFemaleAdult, &QVXPredVariable::GetHispanicFemaleAdult},
    {&QVXPredVariable::SetAsianMalePediatric, &QVXPredVariable::GetAsianMalePediatric},
    {&QVXPredVariable::SetAsianMaleAdolescent, &QVXPredVariable::GetAsianMaleAdolescent},
    {&QVXPredVariable::SetAsianMaleAdult, &QVXPredVariable::GetAsianMaleAdult},
    {&QVXPredVariable::SetAsianFemalePediatric, &QVXPredVariable::GetAsianFemalePediatric},
    {&QVXPredVariable::SetAsianFemaleAdolescent, &QVXPredVariable::GetAsianFemaleAdolescent},
    {&QVXPredVariable::SetAsianFemaleAdult, &QVXPredVariable::GetAsianFemaleAdult}};

// Every equation distinct, named after the variable, type and column.
QVXPredVariable MakeVariable(int32_t id, int32_t type, const std::string& tag = "")
{
    // For example, MakeVariable(10, 2) gives table entry 11, the black female adult, the text
    // 10/2*11+0.5*'age'. The single quotes in it would break any statement that pasted the text
    // into an SQL literal without escaping it.
    QVXPredVariable variable;
    variable.SetVariableId(id);
    variable.SetVariableType(type);
    for (size_t index = 0; index < equations.size(); ++index)
        (variable.*equations[index].first)(tag + std::to_string(id) + "/" + std::to_string(type) + "*" +
                                           std::to_string(index) + "+0.5*'age'");
    return variable;
}

// The key stays unset, because Store gives a new author its key. Locked is the only flag set to
// true, so a load that left that flag at false would be noticed.
QVXPredAuthor MakeAuthor(const std::string& name, const std::vector<QVXPredVariable>& variables)
{
    QVXPredAuthor author;
    author.SetName(name);
    author.SetIgnoreRace(false);
    author.SetUnitsAreSI(false);
    author.SetLocked(true);
    for (const QVXPredVariable& variable : variables)
        author.GetVariables().Append(variable);
    return author;
}

// The author key of the variable is left out on purpose: after a store it holds the id of the
// equation's row, after a load the key of the author, so a stored and a loaded variable differ
// there.
void ExpectSameEquations(const QVXPredVariable& actual, const QVXPredVariable& expected)
{
    EXPECT_EQ(actual.GetVariableId(), expected.GetVariableId());
    EXPECT_EQ(actual.GetVariableType(), expected.GetVariableType());
    // A text that landed in another column shows up here, since the texts within a variable
    // differ. The index printed on failure points into the table, which has six entries per race:
    // 0 to 5 Caucasian, 6 to 11 Black, 12 to 17 Hispanic, 18 to 23 Asian.
    for (size_t index = 0; index < equations.size(); ++index)
        EXPECT_EQ((actual.*equations[index].second)(), (expected.*equations[index].second)()) << index;
}

void ExpectSameAuthor(const QVXPredAuthor& actual, const QVXPredAuthor& expected)
{
    EXPECT_EQ(actual.GetName(), expected.GetName());
    EXPECT_EQ(actual.GetKey().GetKey(), expected.GetKey().GetKey());
    EXPECT_EQ(actual.GetIgnoreRace(), expected.GetIgnoreRace());
    EXPECT_EQ(actual.GetUnitsAreSI(), expected.GetUnitsAreSI());
    EXPECT_EQ(actual.GetLocked(), expected.GetLocked());
    // The counts have to match before the loop dereferences items of both sides. A fatal assertion
    // leaves only this helper, so the calling test carries on after it.
    ASSERT_EQ(actual.GetVariables().GetCount(), expected.GetVariables().GetCount());
    for (int index = 0; index < actual.GetVariables().GetCount(); ++index)
    {
        SCOPED_TRACE(index);
        ExpectSameEquations(*actual.GetVariables().GetItemAs(index),
                            *expected.GetVariables().GetItemAs(index));
    }
}

// Only the key of the author goes into the item, not its name or equations; those are resolved
// when the selection is loaded. A default author therefore gives an item with an empty key, which
// stands for no choice.
QVXPredSelectedAuthor Choose(const QVXPredAuthor& author, int32_t variableId, int32_t sex, int32_t age)
{
    QVXPredSelectedAuthor item;
    item.GetAuthor().SetKey(author.GetKey());
    item.SetVariableId(variableId);
    item.SetSex(sex);
    item.SetAgeBand(age);
    return item;
}

// Each text is the tag plus two letters for sex and group, so the source of an equation can be
// read from it: tag "one" gives "onemo" for obese males. Tests spell these texts out literally, so
// changing a suffix here breaks them.
QVXGXPredVariable MakeGXVariable(int32_t id, const std::string& tag)
{
    QVXGXPredVariable variable;
    variable.SetGXVariableId(id);
    variable.SetMalePediatric(tag + "mp");
    variable.SetMaleAdult(tag + "ma");
    variable.SetMaleSenior(tag + "ms");
    variable.SetMaleObese(tag + "mo");
    variable.SetFemalePediatric(tag + "fp");
    variable.SetFemaleAdult(tag + "fa");
    variable.SetFemaleSenior(tag + "fs");
    variable.SetFemaleObese(tag + "fo");
    return variable;
}

// The keys of the single variables are not compared, for the same reason as with the ordinary
// authors: they hold a row id after a store and the author's key after a load.
void ExpectSameGXAuthor(const QVXGXPredAuthor& actual, const QVXGXPredAuthor& expected)
{
    EXPECT_EQ(actual.GetName(), expected.GetName());
    EXPECT_EQ(actual.GetKey().GetKey(), expected.GetKey().GetKey());
    EXPECT_EQ(actual.GetLocked(), expected.GetLocked());
    ASSERT_EQ(actual.GetVariables().GetCount(), expected.GetVariables().GetCount());
    for (int index = 0; index < actual.GetVariables().GetCount(); ++index)
    {
        SCOPED_TRACE(index);
        const QVXGXPredVariable& left = *actual.GetVariables().GetItemAs(index);
        const QVXGXPredVariable& right = *expected.GetVariables().GetItemAs(index);
        EXPECT_EQ(left.GetGXVariableId(), right.GetGXVariableId());
        EXPECT_EQ(left.GetMalePediatric(), right.GetMalePediatric());
        EXPECT_EQ(left.GetMaleAdult(), right.GetMaleAdult());
        EXPECT_EQ(left.GetMaleSenior(), right.GetMaleSenior());
        EXPECT_EQ(left.GetMaleObese(), right.GetMaleObese());
        EXPECT_EQ(left.GetFemalePediatric(), right.GetFemalePediatric());
        EXPECT_EQ(left.GetFemaleAdult(), right.GetFemaleAdult());
        EXPECT_EQ(left.GetFemaleSenior(), right.GetFemaleSenior());
        EXPECT_EQ(left.GetFemaleObese(), right.GetFemaleObese());
    }
}

class QVXDataStorePredictedsTest : public QVXPatientDataStoreTest
{
protected:
    // Takes the author by value, so the argument of the caller stays without a key; only the
    // returned author can be loaded or selected. The check is EXPECT because fatal assertions need
    // a function that returns void, so a failed store is reported but the test goes on.
    QVXPredAuthor StoreAuthor(QVXPredAuthor author)
    {
        EXPECT_EQ(m_dataStore.Store(&author), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return author;
    }

    // Equations are written in the order of the vector, which matters because gas exchange authors
    // load in stored order. An empty vector stores an author without equations.
    QVXGXPredAuthor StoreGXAuthor(const std::string& name, const std::vector<QVXGXPredVariable>& variables)
    {
        QVXGXPredAuthor author;
        author.SetName(name);
        author.SetLocked(true);
        for (const QVXGXPredVariable& variable : variables)
            author.GetVariables().Append(variable);
        EXPECT_EQ(m_dataStore.Store(&author), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return author;
    }

    // The ids come back ascending, so the callers take entry n to be the n-th equation written.
    // Table and column are pasted into the statement as they are and must be plain identifiers.
    std::vector<int64_t> VariableRowIds(const std::string& table = "PredVariable",
                                        const std::string& column = "PredVariableID")
    {
        std::vector<int64_t> ids;
        QVXRecordset rows(Database());
        EXPECT_TRUE(rows.Open("SELECT " + column + " FROM " + table + " ORDER BY " + column));
        for (; !rows.IsEOF(); rows.MoveNext())
            ids.push_back(rows.GetInt64(column));
        return ids;
    }
};
} // namespace

TEST_P(QVXDataStorePredictedsTest, ANewAuthorWithItsEquationsLoadsBackWhole)
{
    // The equations are stored as 20/1, 10/2, 10/1, an order that is sorted neither by variable
    // nor by type, so the sorted order expected after the load cannot come from the insertion
    // order.
    QVXPredVariable partial = MakeVariable(10, 2);
    partial.SetBlackFemaleAdult("");
    // The apostrophe in the name tests the quoting of the author row in the same way as the quotes
    // in the equations do for theirs.
    QVXPredAuthor author = MakeAuthor("O'Brien 1983", {MakeVariable(20, 1), partial, MakeVariable(10, 1)});
    ASSERT_EQ(m_dataStore.Store(&author), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_EQ(author.GetKey().GetKey().size(), 38u);
    EXPECT_TRUE(author.Exists());
    EXPECT_FALSE(author.IsModified());
    EXPECT_EQ(author.GetVariables().GetOwnerKey().GetKey(), author.GetKey().GetKey());
    // A stored equation holds its row's identity.
    const std::vector<int64_t> rowIds = VariableRowIds();
    // Stops the test here if a row is missing, because the loop below indexes the vector without a
    // check of its own.
    ASSERT_EQ(rowIds.size(), 3u);
    for (int index = 0; index < 3; ++index)
    {
        EXPECT_TRUE(author.GetVariables().GetItemAs(index)->Exists());
        EXPECT_EQ(author.GetVariables().GetItemAs(index)->GetAuthorKey().GetKey(),
                  std::to_string(rowIds[static_cast<size_t>(index)]));
    }
    // The empty equation left its column at its default.
    QVXRecordset row(Database());
    // The second column is the last one in the table of equations, entry 23. Its text must be
    // 10/2*23+0.5*'age', which shows that leaving out the empty entry 11 did not shift the values
    // after it.
    ASSERT_TRUE(row.Open("SELECT BlackFemaleAdult, AsianFemaleAdult FROM PredVariable WHERE "
                         "ParamsDefID = 10 AND PredVariableType = 2"));
    EXPECT_EQ(row.GetText("BlackFemaleAdult"), "");
    EXPECT_EQ(row.GetText("AsianFemaleAdult"), partial.GetAsianFemaleAdult());

    // A new object with nothing but the key set, so whatever it holds after the load was read from
    // the database.
    QVXPredAuthor loaded;
    loaded.SetKey(author.GetKey());
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    EXPECT_TRUE(loaded.Exists());
    EXPECT_FALSE(loaded.IsModified());
    // Ordered by variable, then equation type; each names its author.
    QVXPredAuthor expected = MakeAuthor("O'Brien 1983", {MakeVariable(10, 1), partial, MakeVariable(20, 1)});
    expected.SetKey(author.GetKey());
    ExpectSameAuthor(loaded, expected);
    for (const QVXPredVariable& variable : loaded.GetVariables().GetItems())
        EXPECT_EQ(variable.GetAuthorKey().GetKey(), author.GetKey().GetKey());

    // The list appends after what the collection holds, sorted by name.
    StoreAuthor(MakeAuthor("Adams", {}));
    QVXPredAuthorsCollection authors;
    authors.Append(MakeAuthor("already here", {}));
    // The second argument decides whether equations are read along with the authors: 1 fetches
    // them, 0 leaves each author's collection empty.
    ASSERT_EQ(m_dataStore.Load(&authors, 1), DS_LOAD_SUCCESS);
    ASSERT_EQ(authors.GetCount(), 3);
    EXPECT_EQ(authors.GetItemAs(0)->GetName(), "already here");
    EXPECT_EQ(authors.GetItemAs(1)->GetName(), "Adams");
    // An author without equations is a normal entry in the list, although loading such an author
    // on its own fails.
    EXPECT_EQ(authors.GetItemAs(1)->GetVariables().GetCount(), 0);
    ExpectSameAuthor(*authors.GetItemAs(2), expected);
    QVXPredAuthorsCollection namesOnly;
    ASSERT_EQ(m_dataStore.Load(&namesOnly, 0), DS_LOAD_SUCCESS);
    // This collection started empty, so Adams is item 0 and O'Brien item 1. The equations are
    // absent, but their collection already knows the key of the author they belong to.
    EXPECT_EQ(namesOnly.GetItemAs(1)->GetVariables().GetCount(), 0);
    EXPECT_EQ(namesOnly.GetItemAs(1)->GetVariables().GetOwnerKey().GetKey(), author.GetKey().GetKey());
}

TEST_P(QVXDataStorePredictedsTest, AnUnchangedAuthorWritesOnlyItsRowButStampsBoth)
{
    QVXPredAuthor author = StoreAuthor(MakeAuthor("Steady", {MakeVariable(1, 0), MakeVariable(2, 0)}));
    // The ids are kept to tell rows left in place from rows written anew.
    const std::vector<int64_t> before = VariableRowIds();
    // Has to come after the first store and before the second, so that the checks below judge the
    // second store alone.
    AgeStamps({"PredAuthor", "PredVariable"});
    author.SetName("Renamed");
    // Cleared after the rename, so the author counts as unmodified when it is stored. The new name
    // is still found in the database further down: the author row is written regardless of the
    // flag, while the equations are skipped.
    author.SetModified(false);
    ASSERT_EQ(m_dataStore.Store(&author), DS_STORE_SUCCESS);
    EXPECT_EQ(VariableRowIds(), before);
    EXPECT_TRUE(Restamped("PredAuthor"));
    EXPECT_TRUE(Restamped("PredVariable"));

    // An author without equations keeps what was read but does not load.
    ASSERT_TRUE(Database().Execute("DELETE FROM PredVariable"));
    QVXPredAuthor loaded;
    loaded.SetKey(author.GetKey());
    // The failure comes only after the author row was read, so the name and flags are filled in
    // although Exists stays false. A caller has to go by the result code, not by whether the
    // object has a name.
    EXPECT_EQ(m_dataStore.Load(&loaded), DS_LOAD_FAILURE);
    EXPECT_EQ(loaded.GetName(), "Renamed");
    EXPECT_TRUE(loaded.GetLocked());
    EXPECT_FALSE(loaded.GetIgnoreRace());
    EXPECT_FALSE(loaded.Exists());
}

TEST_P(QVXDataStorePredictedsTest, AFailedAuthorStoreLeavesRowsAndCallerAsTheyWere)
{
    const QVXPredAuthor stored = StoreAuthor(MakeAuthor("Kept", {MakeVariable(1, 0), MakeVariable(2, 0)}));
    // From here on the database rejects an equation row whose first column is "refused", while
    // other rows still go in.
    RefuseInsert("PredVariable", "CaucasianMalePediatric", "refused");
    QVXPredAuthor changed = stored;
    changed.SetName("Half written");
    // Both old equations are dropped and replaced by variable 3, which is acceptable, and variable
    // 4, which is not. The store thus fails with part of its work done, and has to undo that part
    // as well.
    changed.GetVariables().Clear();
    changed.GetVariables().Append(MakeVariable(3, 0));
    QVXPredVariable refused = MakeVariable(4, 0);
    refused.SetCaucasianMalePediatric("refused");
    changed.GetVariables().Append(refused);
    // Copied after the last change and before the store, so it holds exactly what the caller
    // passed in.
    const QVXPredAuthor before = changed;
    {
        QVXCapturedReports reports;
        EXPECT_EQ(m_dataStore.Store(&changed), DS_STORE_FAILURE);
        // One failed store gives one report, not one for each step that was abandoned.
        EXPECT_EQ(reports.Messages().size(), 1u);
    }
    ExpectSameAuthor(changed, before);
    // The author still counts as changed, so the caller can see that its edits have not been
    // saved.
    EXPECT_TRUE(changed.IsModified());
    QVXPredAuthor loaded;
    loaded.SetKey(stored.GetKey());
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    QVXPredAuthor previous = MakeAuthor("Kept", {MakeVariable(1, 0), MakeVariable(2, 0)});
    previous.SetKey(stored.GetKey());
    ExpectSameAuthor(loaded, previous);

    // An author whose row is gone, and one that is missing.
    ASSERT_TRUE(Database().Execute("DELETE FROM PredAuthor"));
    // This copy has a key and was stored before. Store must not insert it again as a new author,
    // which the row count of 0 below confirms.
    QVXPredAuthor gone = stored;
    EXPECT_EQ(m_dataStore.Store(&gone), DS_STORE_PRED_AUTHOR_NOT_FOUND);
    ExpectSameAuthor(gone, stored);
    EXPECT_EQ(CountRows("PredAuthor"), 0);
    QVXCapturedReports reports;
    // The cast picks the overload of Store to call; a bare nullptr would fit several pointer
    // types.
    EXPECT_EQ(m_dataStore.Store(static_cast<QVXPredAuthor*>(nullptr)), DS_STORE_FAILURE);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Predauthor object does not exist."});
}

TEST_P(QVXDataStorePredictedsTest, RaceCorrectionsReplaceTheWholeTable)
{
    QVXRaceCorrectionsCollection corrections;
    // Stored as 30, then 7, and expected back in ascending order. The id is worked into the
    // values, for example 0.88 + 30 = 30.88 for Black, so values swapped between the two rows
    // would show.
    for (int32_t id : {30, 7})
    {
        QVXRaceCorrection correction;
        correction.SetVariableId(id);
        correction.SetCaucasian(1.0);
        correction.SetBlack(0.88 + id);
        correction.SetHispanic(0.93 - id);
        correction.SetAsian(-0.001);
        corrections.Append(correction);
    }
    ASSERT_EQ(m_dataStore.Store(&corrections), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_FALSE(corrections.IsModified());

    QVXRaceCorrectionsCollection loaded;
    // An item that is there beforehand shows that Load appends: one existing plus two loaded makes
    // 3, and the loaded ones start at index 1.
    loaded.Append(QVXRaceCorrection());
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    ASSERT_EQ(loaded.GetCount(), 3);
    for (int index = 1; index < 3; ++index)
    {
        const QVXRaceCorrection& actual = *loaded.GetItemAs(index);
        // Turns the order round: loaded item 1 is stored item 1 (variable 7), and loaded item 2 is
        // stored item 0 (variable 30).
        const QVXRaceCorrection& expected = *corrections.GetItemAs(2 - index);
        EXPECT_TRUE(actual.Exists());
        EXPECT_EQ(actual.GetVariableId(), expected.GetVariableId());
        // The numbers are compared exactly, without a tolerance, so a column that rounded its
        // values would fail the test.
        EXPECT_EQ(actual.GetCaucasian(), expected.GetCaucasian());
        EXPECT_EQ(actual.GetBlack(), expected.GetBlack());
        EXPECT_EQ(actual.GetHispanic(), expected.GetHispanic());
        EXPECT_EQ(actual.GetAsian(), expected.GetAsian());
    }

    // A store that fails half-way leaves the previous rows.
    RefuseInsert("RaceCorrection", "ParamsDefID", "999");
    QVXRaceCorrectionsCollection refused;
    // Variable 1 is accepted before 999 is refused, so the store has already changed the table
    // when it fails.
    for (int32_t id : {1, 999})
    {
        QVXRaceCorrection correction;
        correction.SetVariableId(id);
        refused.Append(correction);
    }
    {
        QVXCapturedReports reports;
        EXPECT_EQ(m_dataStore.Store(&refused), DS_STORE_FAILURE);
    }
    EXPECT_EQ(CountRows("RaceCorrection"), 2);
    EXPECT_EQ(CountRows("RaceCorrection", " WHERE ParamsDefID = 30"), 1);

    // Storing an empty collection is valid and clears the table, because the rows are replaced as
    // a whole and not merged.
    QVXRaceCorrectionsCollection empty;
    ASSERT_EQ(m_dataStore.Store(&empty), DS_STORE_SUCCESS);
    EXPECT_EQ(CountRows("RaceCorrection"), 0);
    // No rows counts as a failure on load, not as success with nothing in it.
    EXPECT_EQ(m_dataStore.Load(&loaded), DS_LOAD_FAILURE);
    EXPECT_FALSE(loaded.Exists());
}

TEST_P(QVXDataStorePredictedsTest, SelectedAuthorsResolveIntoEquations)
{
    // Three equation types for the same variable, so one selection of this author has to resolve
    // into three items.
    QVXPredAuthor byRace =
        StoreAuthor(MakeAuthor("By race", {MakeVariable(5, 0), MakeVariable(5, 1), MakeVariable(5, 2)}));
    // The tag makes these texts start with "rb5/0" instead of "5/0", so they cannot be mistaken
    // for those of the other author.
    QVXPredAuthor raceBlind = MakeAuthor("Race blind", {MakeVariable(5, 0, "rb")});
    raceBlind.SetIgnoreRace(true);
    raceBlind = StoreAuthor(raceBlind);

    QVXPredSelectedAuthorsCollection selected;
    // This choice and the next are for the same variable but different sex and age columns, so
    // they share one row.
    selected.Append(Choose(byRace, 5, QVXPredSelectedAuthor::Male, QVXPredSelectedAuthor::Adolescent));
    selected.Append(Choose(raceBlind, 5, QVXPredSelectedAuthor::Female, QVXPredSelectedAuthor::Adult));
    // Only an empty key for this variable: a row without any author.
    selected.Append(Choose(QVXPredAuthor(), 6, QVXPredSelectedAuthor::Male, QVXPredSelectedAuthor::Adult));
    {
        QVXCapturedReports reports;
        // The sex 3 and the age group 3 have no column. Each such item is reported in the order of
        // the collection and skipped, and the store as a whole still succeeds.
        selected.Append(Choose(byRace, 6, 3, QVXPredSelectedAuthor::Adult));
        selected.Append(Choose(byRace, 6, QVXPredSelectedAuthor::Male, 3));
        ASSERT_EQ(m_dataStore.Store(&selected), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid pred author sex group: 3.",
                                                                "Invalid pred author age group: 3."}));
    }
    // Five items end up in two rows, one for variable 5 and one for variable 6.
    EXPECT_EQ(CountRows("PredSelectedAuthors"), 2);
    EXPECT_EQ(CountRows("PredSelectedAuthors", " WHERE ParamsDefID = 6 AND MalePediatricGUID IS NULL AND "
                                               "MaleAdultGUID IS NULL AND FemaleAdultGUID IS NULL"),
              1);

    QVXPredSelectedAuthorsCollection loaded;
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    // Three equation types for the male adolescents, then the one for the
    // female adults; nothing for variable 6.
    ASSERT_EQ(loaded.GetCount(), 4);
    for (int index = 0; index < 3; ++index)
    {
        SCOPED_TRACE(index);
        const QVXPredSelectedAuthor& item = *loaded.GetItemAs(index);
        // The index doubles as the equation type, because the items of one selection come ordered
        // by type 0, 1, 2.
        const QVXPredVariable variable = MakeVariable(5, index);
        EXPECT_EQ(item.GetAuthor().GetKey().GetKey(), byRace.GetKey().GetKey());
        EXPECT_EQ(item.GetAuthor().GetName(), "By race");
        EXPECT_FALSE(item.GetAuthor().GetIgnoreRace());
        EXPECT_FALSE(item.GetAuthor().GetUnitsAreSI());
        EXPECT_TRUE(item.GetAuthor().GetLocked());
        // The author inside the item carries its name and flags only; the equations that apply are
        // held by the item itself.
        EXPECT_EQ(item.GetAuthor().GetVariables().GetCount(), 0);
        EXPECT_TRUE(item.GetKey().GetKey().empty());
        EXPECT_EQ(item.GetVariableId(), 5);
        EXPECT_EQ(item.GetEquationType(), index);
        EXPECT_EQ(item.GetSex(), QVXPredSelectedAuthor::Male);
        EXPECT_EQ(item.GetAgeBand(), QVXPredSelectedAuthor::Adolescent);
        // For index 1 this is entry 1, 5/1*1+0.5*'age', and for Black below it is entry 7,
        // 5/1*7+0.5*'age'.
        EXPECT_EQ(item.GetCaucasian(), variable.GetCaucasianMaleAdolescent());
        EXPECT_EQ(item.GetBlack(), variable.GetBlackMaleAdolescent());
        EXPECT_EQ(item.GetHispanic(), variable.GetHispanicMaleAdolescent());
        EXPECT_EQ(item.GetAsian(), variable.GetAsianMaleAdolescent());
        EXPECT_TRUE(item.Exists());
        EXPECT_FALSE(item.IsModified());
    }
    const QVXPredSelectedAuthor& blind = *loaded.GetItemAs(3);
    const QVXPredVariable blindVariable = MakeVariable(5, 0, "rb");
    EXPECT_EQ(blind.GetSex(), QVXPredSelectedAuthor::Female);
    EXPECT_EQ(blind.GetAgeBand(), QVXPredSelectedAuthor::Adult);
    EXPECT_EQ(blind.GetCaucasian(), blindVariable.GetCaucasianFemaleAdult());
    // With IgnoreRace set, the Caucasian text is used for the other races too, here entry 5,
    // rb5/0*5+0.5*'age'. The stored texts for those races are different and must not appear.
    for (const std::string& other : {blind.GetBlack(), blind.GetHispanic(), blind.GetAsian()})
        EXPECT_EQ(other, blindVariable.GetCaucasianFemaleAdult());

    // The load order round-trips to the same rows; an author that is gone
    // is reported and passed over.
    ASSERT_EQ(m_dataStore.Store(&loaded), DS_STORE_SUCCESS);
    EXPECT_EQ(CountRows("PredSelectedAuthors"), 1);
    ASSERT_TRUE(Database().Execute("DELETE FROM PredAuthor WHERE PredAuthorGUID = ?",
                                   {QVXDbValue::Text(raceBlind.GetKey().GetKey())}));
    QVXCapturedReports reports;
    QVXPredSelectedAuthorsCollection again;
    ASSERT_EQ(m_dataStore.Load(&again), DS_LOAD_SUCCESS);
    // Only the three items of the remaining author are left, and the load still succeeds.
    EXPECT_EQ(again.GetCount(), 3);
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{"Can't find PredAuthorGUID: " + raceBlind.GetKey().GetKey() + "."});
}

// A screen that shows some variables replaces their rows only: a variable
// it shows without a choice loses its row, the others keep theirs, and an
// item of a variable it does not name is passed over.
TEST_P(QVXDataStorePredictedsTest, ASelectionStoreForSomeVariablesKeepsTheOthers)
{
    const QVXPredAuthor first = StoreAuthor(MakeAuthor("First", {MakeVariable(5, 0)}));
    const QVXPredAuthor second = StoreAuthor(MakeAuthor("Second", {MakeVariable(5, 0)}));
    QVXPredSelectedAuthorsCollection stored;
    // Three rows to start from: 5 will be replaced, 6 cleared and 1077 left alone.
    for (int variableId : {5, 6, 1077})
        stored.Append(Choose(first, variableId, QVXPredSelectedAuthor::Male, QVXPredSelectedAuthor::Adult));
    ASSERT_EQ(m_dataStore.Store(&stored), DS_STORE_SUCCESS) << m_dataStore.GetLastError();

    QVXPredSelectedAuthorsCollection shown;
    shown.Append(Choose(second, 5, QVXPredSelectedAuthor::Female, QVXPredSelectedAuthor::Pediatric));
    shown.Append(Choose(second, 8, QVXPredSelectedAuthor::Male, QVXPredSelectedAuthor::Adult));
    // The list limits which rows are replaced. Variable 5 gets the new choice, 6 is listed but has
    // no item and loses its row, 8 has an item but is not listed and is not written. With 1077
    // that leaves two rows.
    ASSERT_EQ(m_dataStore.Store(&shown, {5, 6}), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_EQ(CountRows("PredSelectedAuthors"), 2);
    // The earlier male adult choice must be gone: the row of a listed variable is replaced as a
    // whole, not filled up column by column.
    EXPECT_EQ(CountRows("PredSelectedAuthors", " WHERE ParamsDefID = 5 AND MaleAdultGUID IS NULL AND "
                                               "FemalePediatricGUID = '" +
                                                   second.GetKey().GetKey() + "'"),
              1);
    EXPECT_EQ(CountRows("PredSelectedAuthors",
                        " WHERE ParamsDefID = 1077 AND MaleAdultGUID = '" + first.GetKey().GetKey() + "'"),
              1);
}

TEST_P(QVXDataStorePredictedsTest, AFailedSelectionStoreLeavesThePreviousRows)
{
    const QVXPredAuthor author = StoreAuthor(MakeAuthor("Chosen", {MakeVariable(5, 0)}));
    QVXPredSelectedAuthorsCollection selected;
    selected.Append(Choose(author, 5, QVXPredSelectedAuthor::Male, QVXPredSelectedAuthor::Pediatric));
    ASSERT_EQ(m_dataStore.Store(&selected), DS_STORE_SUCCESS);

    RefuseInsert("PredSelectedAuthors", "ParamsDefID", "9");
    QVXPredSelectedAuthorsCollection refused;
    // Variable 8 could be written and 9 is refused, so neither may remain afterwards.
    refused.Append(Choose(author, 8, QVXPredSelectedAuthor::Male, QVXPredSelectedAuthor::Adult));
    refused.Append(Choose(author, 9, QVXPredSelectedAuthor::Male, QVXPredSelectedAuthor::Adult));
    // Set by hand so that the check after the store has a known starting value: a failed store
    // must not clear it.
    refused.SetModified(true);
    {
        QVXCapturedReports reports;
        EXPECT_EQ(m_dataStore.Store(&refused), DS_STORE_FAILURE);
        EXPECT_EQ(reports.Messages().size(), 1u);
    }
    EXPECT_TRUE(refused.IsModified());
    EXPECT_EQ(CountRows("PredSelectedAuthors"), 1);
    EXPECT_EQ(CountRows("PredSelectedAuthors", " WHERE ParamsDefID = 5 AND MalePediatricGUID IS NOT NULL"),
              1);
}

TEST_P(QVXDataStorePredictedsTest, AGasExchangeAuthorLoadsItsEquationsInStoredOrder)
{
    QVXGXPredVariable partial = MakeGXVariable(10, "b");
    partial.SetFemaleSenior("");
    // The variables are stored as 30, 10, 20 and must come back just so, unlike ordinary
    // equations, which load sorted by variable. The stored author can therefore serve as the
    // expected value directly.
    QVXGXPredAuthor author =
        StoreGXAuthor("Wasserman's", {MakeGXVariable(30, "a"), partial, MakeGXVariable(20, "c")});
    EXPECT_EQ(author.GetKey().GetKey().size(), 38u);
    // Right after the store the key of an equation is its row id; once loaded it is the key of the
    // author, as the loop below checks.
    EXPECT_EQ(author.GetVariables().GetItemAs(0)->GetKey().GetKey(),
              std::to_string(VariableRowIds("GXPredVariable", "GXPredVariableID")[0]));

    QVXGXPredAuthor loaded;
    loaded.SetKey(author.GetKey());
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    EXPECT_TRUE(loaded.Exists());
    ExpectSameGXAuthor(loaded, author);
    for (const QVXGXPredVariable& variable : loaded.GetVariables().GetItems())
        EXPECT_EQ(variable.GetKey().GetKey(), author.GetKey().GetKey());

    QVXGXPredAuthorsCollection authors;
    StoreGXAuthor("Aaron", {});
    ASSERT_EQ(m_dataStore.Load(&authors, 1), DS_LOAD_SUCCESS);
    ASSERT_EQ(authors.GetCount(), 2);
    EXPECT_EQ(authors.GetItemAs(0)->GetName(), "Aaron");
    ExpectSameGXAuthor(*authors.GetItemAs(1), loaded);

    // A failed rewrite keeps the old equations and the caller's author.
    RefuseInsert("GXPredVariable", "MaleAdult", "xma");
    QVXGXPredAuthor changed = loaded;
    changed.GetVariables().Append(MakeGXVariable(40, "x"));
    // Marks the equations as changed, so that the store rewrites them and reaches the refused row.
    changed.GetVariables().SetModified(true);
    const QVXGXPredAuthor before = changed;
    {
        QVXCapturedReports reports;
        EXPECT_EQ(m_dataStore.Store(&changed), DS_STORE_FAILURE);
    }
    ExpectSameGXAuthor(changed, before);
    QVXGXPredAuthor reloaded;
    reloaded.SetKey(author.GetKey());
    ASSERT_EQ(m_dataStore.Load(&reloaded), DS_LOAD_SUCCESS);
    // The author has its three old equations again, in the old order, and variable 40 is not among
    // them.
    ExpectSameGXAuthor(reloaded, author);

    ASSERT_TRUE(Database().Execute("DELETE FROM GXPredAuthor"));
    EXPECT_EQ(m_dataStore.Store(&reloaded), DS_STORE_GX_PRED_AUTHOR_NOT_FOUND);
    QVXCapturedReports reports;
    EXPECT_EQ(m_dataStore.Store(static_cast<QVXGXPredAuthor*>(nullptr)), DS_STORE_FAILURE);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"GXPredAuthor object does not exist."});
}

TEST_P(QVXDataStorePredictedsTest, GasExchangeSelectionsWriteTheirColumnAndResolvePerEquationRow)
{
    // Two equation rows for the same variable are allowed here, and the tags tell them apart.
    const QVXGXPredAuthor author =
        StoreGXAuthor("Two rows", {MakeGXVariable(3, "one"), MakeGXVariable(3, "two")});
    QVXGXPredSelectedAuthorsCollection selected;
    // The lambda always selects variable 3 of this author. It refers to the local author instead
    // of copying it, so it must not outlive the test.
    const auto choose = [&author](int32_t sex, int32_t group)
    {
        QVXGXPredSelectedAuthor item;
        item.GetAuthor().SetKey(author.GetKey());
        item.SetGXVariableId(3);
        item.SetSex(sex);
        item.SetGroup(group);
        return item;
    };
    selected.Append(choose(QVXGXPredSelectedAuthor::Male, QVXGXPredSelectedAuthor::Obese));
    selected.Append(choose(QVXGXPredSelectedAuthor::Female, QVXGXPredSelectedAuthor::Senior));
    {
        QVXCapturedReports reports;
        // Group 4 has no column, so the item is reported and skipped while the two valid ones are
        // stored.
        selected.Append(choose(QVXGXPredSelectedAuthor::Male, 4));
        ASSERT_EQ(m_dataStore.Store(&selected), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid GX pred author age group: 4."});
    }
    // Both choices are for variable 3, so they fill two columns of a single row, and the columns
    // nobody chose stay NULL.
    EXPECT_EQ(CountRows("GXPredSelectedAuthors", " WHERE GXVariableID = 3 AND MaleObeseGUID IS NOT NULL AND "
                                                 "FemaleSeniorGUID IS NOT NULL AND MaleAdultGUID IS NULL"),
              1);
    EXPECT_EQ(CountRows("GXPredSelectedAuthors"), 1);

    QVXGXPredSelectedAuthorsCollection loaded;
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    // Each of the two selections resolves once per equation row of the variable: 2 times 2 gives
    // 4. The selection comes first in the order, then the equation rows as stored, hence "onemo",
    // "twomo", "onefs", "twofs".
    ASSERT_EQ(loaded.GetCount(), 4);
    const std::vector<std::tuple<int32_t, int32_t, std::string>> expected = {
        {QVXGXPredSelectedAuthor::Male, QVXGXPredSelectedAuthor::Obese, "onemo"},
        {QVXGXPredSelectedAuthor::Male, QVXGXPredSelectedAuthor::Obese, "twomo"},
        {QVXGXPredSelectedAuthor::Female, QVXGXPredSelectedAuthor::Senior, "onefs"},
        {QVXGXPredSelectedAuthor::Female, QVXGXPredSelectedAuthor::Senior, "twofs"}};
    for (int index = 0; index < 4; ++index)
    {
        SCOPED_TRACE(index);
        const QVXGXPredSelectedAuthor& item = *loaded.GetItemAs(index);
        EXPECT_EQ(item.GetAuthor().GetKey().GetKey(), author.GetKey().GetKey());
        EXPECT_EQ(item.GetAuthor().GetName(), "Two rows");
        EXPECT_TRUE(item.GetAuthor().GetLocked());
        EXPECT_EQ(item.GetGXVariableId(), 3);
        EXPECT_EQ(item.GetSex(), std::get<0>(expected[static_cast<size_t>(index)]));
        EXPECT_EQ(item.GetGroup(), std::get<1>(expected[static_cast<size_t>(index)]));
        EXPECT_EQ(item.GetEquation(), std::get<2>(expected[static_cast<size_t>(index)]));
        EXPECT_TRUE(item.Exists());
        EXPECT_FALSE(item.IsModified());
    }

    // A store that fails half-way leaves the previous rows.
    RefuseInsert("GXPredSelectedAuthors", "GXVariableID", "9");
    QVXGXPredSelectedAuthorsCollection refused;
    // The first item is for variable 3, the same one as the existing row, so the failed store was
    // about to replace that row and not just to add another.
    refused.Append(choose(QVXGXPredSelectedAuthor::Male, QVXGXPredSelectedAuthor::Adult));
    QVXGXPredSelectedAuthor nine = choose(QVXGXPredSelectedAuthor::Male, QVXGXPredSelectedAuthor::Adult);
    nine.SetGXVariableId(9);
    refused.Append(nine);
    {
        QVXCapturedReports reports;
        EXPECT_EQ(m_dataStore.Store(&refused), DS_STORE_FAILURE);
    }
    // The obese male choice is back, and it would be missing if the replacement row with only an
    // adult male choice had remained.
    EXPECT_EQ(CountRows("GXPredSelectedAuthors", " WHERE MaleObeseGUID IS NOT NULL"), 1);
    EXPECT_EQ(CountRows("GXPredSelectedAuthors"), 1);
}

// Tests written with TEST_P run only once their suite is instantiated with parameters, so without
// this line none of the tests above would be executed.
QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStorePredictedsTest);
