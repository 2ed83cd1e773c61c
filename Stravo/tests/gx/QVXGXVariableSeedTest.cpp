/*
 * Runs the exercise-variable seed against a newly opened patient database and reads back what it
 * stored. The first test seeds twice and inspects the loaded set; the second stores one variable
 * by hand before seeding and expects to find it alone. Both read through Loaded, which fills a
 * collection for a single test type.
 */
#include "QVXGXVariableSeed.h"

#include "QVXDataStore.h"
#include "QVXPFTestType.h"
#include "QVXTestFolder.h"
#include "QVXVariable.h"
#include "QVXVariablesCollection.h"

#include <gtest/gtest.h>

namespace
{
// The test type has to be set before Load, because it selects the section that is read.
QVXVariablesCollection Loaded(QVXDataStore& dataStore, int32_t testType)
{
    QVXVariablesCollection variables;
    variables.SetTestType(testType);
    dataStore.Load(&variables, 0);
    return variables;
}
} // namespace

TEST(QVXGXVariableSeedTest, AFreshDatabaseGetsTheExerciseVariablesOnceAsGasExchangeVariables)
{
    QVXFreshSettings fresh;
    QVXDataStore dataStore;
    ASSERT_EQ(dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << dataStore.GetLastError();
    ASSERT_TRUE(QVXGXVariableSeed::StoreMissing(dataStore));
    // The second call must succeed without storing anything: duplicates would push the count below
    // past the number of definitions.
    ASSERT_TRUE(QVXGXVariableSeed::StoreMissing(dataStore));

    // Loaded as the exercise screen and its graph load them: by their
    // test's section, each with the range a graph axis starts from.
    const QVXVariablesCollection variables = Loaded(dataStore, PF_TEST_TYPE_GX);
    ASSERT_EQ(size_t(variables.GetCount()), QVXGXVariableSeed::Definitions().size());
    for (int id : {3021, 3057, 3058, 1060, 3068, 1073})
        EXPECT_GE(variables.FindVariable(id), 0) << id;
    const QVXVariable* VO2 = variables.GetItemAs(variables.FindVariable(3058));
    EXPECT_EQ(VO2->GetTestType(), PF_TEST_TYPE_GX);
    EXPECT_EQ(VO2->GetUserName(), "VO2");
    EXPECT_EQ(VO2->GetUnit(), "mL/min");
    EXPECT_LT(VO2->GetMinimum(), VO2->GetMaximum());
    EXPECT_GT(VO2->GetStep(), 0.0);
    EXPECT_EQ(VO2->GetSIMaximum(), VO2->GetMaximum());
    // None of them is listed with the pulmonary tests' variables.
    EXPECT_EQ(Loaded(dataStore, PF_TEST_TYPE_FVC).GetCount(), 0);
}

TEST(QVXGXVariableSeedTest, ASiteThatDefinedItsOwnExerciseVariablesKeepsThem)
{
    QVXFreshSettings fresh;
    QVXDataStore dataStore;
    ASSERT_EQ(dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << dataStore.GetLastError();
    QVXVariable own;
    own.SetVariableId(3058);
    own.SetTableName("[GX]");
    own.SetUserName("VO2 (site)");
    ASSERT_EQ(dataStore.Store(&own), DS_STORE_SUCCESS) << dataStore.GetLastError();

    ASSERT_TRUE(QVXGXVariableSeed::StoreMissing(dataStore));
    const QVXVariablesCollection variables = Loaded(dataStore, PF_TEST_TYPE_GX);
    // One exercise variable already in place holds back the whole seed, so ids such as 3021 are
    // not added beside it either.
    ASSERT_EQ(variables.GetCount(), 1);
    EXPECT_EQ(variables.GetItemAs(0)->GetUserName(), "VO2 (site)");
}
