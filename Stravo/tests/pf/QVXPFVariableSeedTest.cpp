#include "QVXPFPredictedSeed.h"
#include "QVXPFVariableSeed.h"
#include "QVXStravoRegistry.h"

#include "QVXDataStore.h"
#include "QVXPFPredictedCalculator.h"
#include "QVXPredAuthor.h"
#include "QVXPredAuthorsCollection.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXRaceCorrectionsCollection.h"
#include "QVXSplineRecord.h"
#include "QVXTestFolder.h"
#include "QVXVariable.h"
#include "QVXVariablesCollection.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
QVXVariablesCollection Loaded(QVXDataStore& dataStore, PF_TEST_TYPE testType)
{
    QVXVariablesCollection variables;
    variables.SetTestType(testType);
    dataStore.Load(&variables, 0);
    return variables;
}

const QVXVariable* Find(const QVXVariablesCollection& variables, int id)
{
    const int index = variables.FindVariable(id);
    return index >= 0 ? variables.GetItemAs(index) : nullptr;
}
} // namespace

TEST(QVXPFVariableSeedTest, AFreshDatabaseGetsTheGridVariablesOnceAndASiteKeepsItsOwn)
{
    QVXFreshSettings fresh;
    QVXDataStore dataStore;
    ASSERT_EQ(dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << dataStore.GetLastError();
    // A site that defined its MVV results itself.
    QVXVariable own;
    own.SetVariableId(48);
    own.SetTableName("[MVVData]");
    own.SetUserName("MVV (site)");
    ASSERT_EQ(dataStore.Store(&own), DS_STORE_SUCCESS) << dataStore.GetLastError();

    ASSERT_TRUE(QVXPFVariableSeed::StoreMissing(dataStore));
    ASSERT_TRUE(QVXPFVariableSeed::StoreMissing(dataStore));
    const QVXVariablesCollection fvc = Loaded(dataStore, PF_TEST_TYPE_FVC);
    EXPECT_EQ(size_t(fvc.GetCount()), QVXPFVariableSeed::Definitions(PF_TEST_TYPE_FVC).size());
    struct Expected
    {
        int id;
        const char* name;
        const char* unit;
        bool ratio;
    } expected[] = {
        {2, "FVC", "L", false},      {4, "FEV1", "L", false},     {23, "FEFMax", "L/s", false},
        {69, "FEV1FEV6", "%", true}, {55, "PEF", "L/min", false},
    };
    for (const Expected& each : expected)
    {
        const QVXVariable* variable = Find(fvc, each.id);
        ASSERT_NE(variable, nullptr) << each.id;
        EXPECT_EQ(variable->GetUserName(), each.name);
        EXPECT_EQ(variable->GetFieldName(), each.name);
        EXPECT_EQ(variable->GetUnit(), each.unit);
        EXPECT_EQ(variable->GetRatio(), each.ratio);
        EXPECT_EQ(variable->GetTestType(), PF_TEST_TYPE_FVC);
    }
    const QVXVariablesCollection mvv = Loaded(dataStore, PF_TEST_TYPE_MVV);
    ASSERT_EQ(mvv.GetCount(), 1);
    EXPECT_EQ(mvv.GetItemAs(0)->GetUserName(), "MVV (site)");
}

namespace
{
// The GLI-2012 median and coefficient of variation of each seeded variable,
// computed once, independently, from the published coefficients and the
// shipped spline values (FEV1/FVC here in percent).
struct GLIExpected
{
    int sex;
    int race; // the patient's race code, 1 Caucasian, 2 Black, 3 Hispanic, 4 Asian
    double age;
    double heightCm;
    int variableId;
    double median;
    double variation;
};

const GLIExpected GLI_EXPECTED[] = {
    {1, 1, 45.0, 175.0, 4, 3.937246, 0.125588}, {1, 1, 45.0, 175.0, 2, 4.937120, 0.128736},
    {1, 1, 45.0, 175.0, 9, 80.0704, 0.073621},  {1, 1, 45.0, 175.0, 24, 3.753126, 0.304541},
    {2, 2, 60.0, 162.0, 4, 2.137391, 0.160771}, {2, 2, 60.0, 162.0, 2, 2.690565, 0.163295},
    {2, 2, 60.0, 162.0, 9, 79.8079, 0.086865},  {2, 2, 60.0, 162.0, 24, 1.997069, 0.417991},
    {1, 3, 45.0, 175.0, 4, 3.937246, 0.125588}, {1, 4, 45.0, 175.0, 4, 3.668128, 0.127028},
};

std::string ConfigurationFolder()
{
    QVXStravoRegistry settings;
    settings.Load();
    return settings.GetConfigurationFolder();
}

QVXVariablesCollection FVCVariables(QVXDataStore& dataStore)
{
    return Loaded(dataStore, PF_TEST_TYPE_FVC);
}
} // namespace

// A first start gets one author whose GLI-2012 equations, chosen for every
// sex and age band, give the published values through the computation the
// visit hub and the calculator run; its variables are the ones marked.
TEST(QVXPFPredictedSeedTest, AFreshDatabaseComputesGLI2012PredictedValues)
{
    QVXFreshSettings fresh;
    QVXDataStore dataStore;
    ASSERT_EQ(dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << dataStore.GetLastError();
    ASSERT_TRUE(QVXPFVariableSeed::StoreMissing(dataStore));
    ASSERT_TRUE(QVXPFPredictedSeed::StoreMissing(dataStore));
    // Once only.
    ASSERT_TRUE(QVXPFPredictedSeed::StoreMissing(dataStore));

    QVXPredAuthorsCollection authors;
    ASSERT_EQ(dataStore.Load(&authors, 1), DS_LOAD_SUCCESS);
    ASSERT_EQ(authors.GetCount(), 1);
    const QVXPredAuthor& author = *authors.GetItemAs(0);
    EXPECT_EQ(author.GetName(), "GLI-2012");
    EXPECT_FALSE(author.GetIgnoreRace());
    EXPECT_EQ(author.GetVariables().GetCount(), 8); // predicted and SD of four variables

    // What Select Authors lists: the marked variables of the tests it shows.
    QVXVariablesCollection marked;
    marked.SetTestType(254);
    dataStore.Load(&marked, 1);
    std::set<int> markedIds;
    for (const QVXVariable& variable : marked.GetItems())
        markedIds.insert(variable.GetVariableId());
    EXPECT_EQ(markedIds, (std::set<int>{2, 4, 9, 24}));

    QVXPredSelectedAuthorsCollection chosen;
    ASSERT_EQ(dataStore.Load(&chosen), DS_LOAD_SUCCESS);
    // Four variables, two sexes, three bands, two equation types.
    EXPECT_EQ(chosen.GetCount(), 48);

    const QVXVariablesCollection variables = FVCVariables(dataStore);
    const QVXRaceCorrectionsCollection corrections;
    for (const GLIExpected& expected : GLI_EXPECTED)
    {
        const std::string what = "variable " + std::to_string(expected.variableId) + ", sex " +
                                 std::to_string(expected.sex) + ", race " + std::to_string(expected.race);
        QVXPFPredictedCalculator calculator(
            {}, variables, chosen, corrections, QVXSplineRecord::PathIn(ConfigurationFolder()),
            [&what](const std::string& text) { ADD_FAILURE() << what << text; });
        QVXPFPredictedInputs inputs;
        inputs.sex = expected.sex;
        inputs.age = expected.age;
        inputs.heightCm = expected.heightCm;
        inputs.heightMeters = expected.heightCm / 100.0;
        inputs.heightInches = expected.heightCm / 2.54;
        calculator.SetInputs(inputs, expected.race);
        calculator.Compute();
        bool found = false;
        for (const QVXPFPredictedCalculator::Row& row : calculator.GetRows())
        {
            if (row.variableId != expected.variableId)
                continue;
            found = true;
            EXPECT_EQ(row.author, "GLI-2012") << what;
            EXPECT_TRUE(row.error.empty()) << what << ": " << row.error;
            const double wanted =
                row.rowType == QVXPFPredictedCalculator::PredictedRow ? expected.median : expected.variation;
            EXPECT_NEAR(row.value, wanted, wanted * 1e-5)
                << what << " row " << row.rowType << ": " << row.formula;
        }
        EXPECT_TRUE(found) << what;
    }
}

// A site that set up its own author and choices keeps them as they are.
TEST(QVXPFPredictedSeedTest, ASiteWithItsOwnAuthorKeepsItsSetUp)
{
    QVXFreshSettings fresh;
    QVXDataStore dataStore;
    ASSERT_EQ(dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << dataStore.GetLastError();
    ASSERT_TRUE(QVXPFVariableSeed::StoreMissing(dataStore));
    QVXPredAuthor own;
    own.Clear();
    own.SetName("Site 1999");
    QVXPredVariable equation;
    equation.SetVariableId(4);
    equation.SetCaucasianMaleAdult("=0.04*HeightCm-2.0");
    own.GetVariables().Append(equation);
    ASSERT_EQ(dataStore.Store(&own), DS_STORE_SUCCESS) << dataStore.GetLastError();
    QVXPredSelectedAuthorsCollection chosen;
    QVXPredSelectedAuthor item;
    item.SetAuthor(own);
    item.SetVariableId(4);
    item.SetSex(QVXPredSelectedAuthor::Male);
    item.SetAgeBand(QVXPredSelectedAuthor::Adult);
    chosen.Append(item);
    ASSERT_EQ(dataStore.Store(&chosen), DS_STORE_SUCCESS) << dataStore.GetLastError();

    ASSERT_TRUE(QVXPFPredictedSeed::StoreMissing(dataStore));

    QVXPredAuthorsCollection authors;
    dataStore.Load(&authors, 0);
    ASSERT_EQ(authors.GetCount(), 1);
    EXPECT_EQ(authors.GetItemAs(0)->GetName(), "Site 1999");
    QVXPredSelectedAuthorsCollection reloaded;
    ASSERT_EQ(dataStore.Load(&reloaded), DS_LOAD_SUCCESS);
    ASSERT_EQ(reloaded.GetCount(), 1);
    EXPECT_EQ(reloaded.GetItemAs(0)->GetAuthor().GetName(), "Site 1999");
    const QVXVariablesCollection variables = FVCVariables(dataStore);
    for (int id : QVXPFPredictedSeed::VariableIds())
        EXPECT_FALSE(Find(variables, id)->GetCalcPredicteds()) << id;
}
