#include "QVXPFVariableSeed.h"

#include "QVXDataStore.h"
#include "QVXTestFolder.h"
#include "QVXVariable.h"
#include "QVXVariablesCollection.h"

#include <gtest/gtest.h>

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
