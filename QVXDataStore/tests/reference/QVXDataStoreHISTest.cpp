/*
 * Checks that HIS set-ups load with their flags and that the lists belonging to a set-up load,
 * sort and store under it. The fixture writes two set-up rows with plain SQL before a test starts,
 * and lists are tied to one of them through their owner key. Storing a list replaces what that
 * set-up had, and a store that fails must leave the former rows in place.
 */
#include "QVXDataStore.h"

#include "QVXHISSetupCollection.h"
#include "QVXPatientDataStoreTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The set-up number sits in the item as well as in the owner key of the list, and the two are set
// separately. A test further down uses this to put an item of another set-up into a list.
QVXHISInfo MakeInfo(uint8_t setup, int32_t code, const std::string& name, bool include)
{
    QVXHISInfo item;
    item.SetSetupID(setup);
    item.SetCode(code);
    item.SetName(name);
    item.SetInclude(include);
    return item;
}

// Reduces a list to its codes in their present order, so one comparison checks both content and
// sorting.
std::vector<int32_t> Codes(const QVXHISInfoCollection& items)
{
    std::vector<int32_t> codes;
    for (const QVXHISInfo& item : items.GetItems())
        codes.push_back(item.GetCode());
    return codes;
}

class QVXDataStoreHISTest : public QVXPatientDataStoreTest
{
protected:
    void SetUp() override
    {
        QVXPatientDataStoreTest::SetUp();
        // A skip or a fatal failure in the base class returns from its SetUp alone. Without this
        // check the insert below would run against a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Set-up 1 gets distinct, non-zero values to recognise after loading, and set-up 2 is its
        // inactive, blank counterpart.
        Run("INSERT INTO HISSetup (HISSetupID, Active, HISDirectory, GXAverageType, GXAverageXValue, "
            "GXAverageYValue, IncludePreTidalLoops, IncludeOtherEvents) VALUES (1, 1, '/srv/his', 2, 30, 10, "
            "1, 1), "
            "(2, 0, '', 0, 0, 0, 0, 0)");
    }

    // Reads the list of set-up 1 from the database again for each call, so the order seen is that
    // of the load and not of an earlier list.
    QVXHISInfoCollection Infos(int32_t criteria, bool descending)
    {
        QVXHISInfoCollection items;
        items.GetOwnerKey().SetKey(1);
        items.GetSort().SetCriteria(criteria);
        items.GetSort().SetDescending(descending);
        EXPECT_EQ(m_dataStore.Load(&items), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
        return items;
    }
};
} // namespace

TEST_P(QVXDataStoreHISTest, SetupsLoadWithTheirFlagsAndOwnTheirLists)
{
    QVXHISSetupCollection setups;
    setups.GetSort().SetDescending(true);
    ASSERT_EQ(m_dataStore.Load(&setups), DS_LOAD_SUCCESS);
    ASSERT_EQ(setups.GetCount(), 2);
    // Descending order puts set-up 2 first, which leaves the filled set-up 1 at position 1.
    EXPECT_EQ(setups.GetItemAs(0)->GetSetupID(), 2);
    const QVXHISSetup& first = *setups.GetItemAs(1);
    EXPECT_TRUE(first.GetActive());
    EXPECT_EQ(first.GetHISDirectory(), "/srv/his");
    EXPECT_EQ(first.GetAverageType().GetType(), 2);
    EXPECT_EQ(first.GetAverageType().GetX(), 30);
    EXPECT_EQ(first.GetAverageType().GetY(), 10);
    // The insert turned on two flags, so the remaining ones must be off. This catches a flag read
    // from a neighbouring column.
    for (int flag = 0; flag < QVXHISSetup::IncludeCount; ++flag)
        EXPECT_EQ(first.GetInclude(flag),
                  flag == QVXHISSetup::PreTidalLoops || flag == QVXHISSetup::OtherEvents)
            << flag;
    // The lists carry the set-up's number as their owner key, in text form, ready for a load or
    // store of their own.
    EXPECT_EQ(first.GetInfo().GetOwnerKey().GetKey(), "1");
    EXPECT_EQ(first.GetGXBxB().GetOwnerKey().GetKey(), "1");
    EXPECT_EQ(first.GetPFTests().GetCount(), 0);

    QVXHISSetup single;
    // No number has been given yet, and the load must fail instead of picking some set-up.
    EXPECT_EQ(m_dataStore.Load(&single), DS_LOAD_FAILURE);
    single.SetSetupID(1);
    ASSERT_EQ(m_dataStore.Load(&single), DS_LOAD_SUCCESS);
    EXPECT_TRUE(single.Exists());
    EXPECT_EQ(single.GetHISDirectory(), "/srv/his");
}

TEST_P(QVXDataStoreHISTest, InformationListsStoreUnderTheirSetupAndSortByCriterion)
{
    QVXHISInfoCollection items;
    items.GetOwnerKey().SetKey(1);
    // Appended as 30, 10, 20, which is neither rising nor falling, so any sorted result differs
    // from the order of entry.
    items.Append(MakeInfo(1, 30, "beta", true));
    items.Append(MakeInfo(1, 10, "", false));
    items.Append(MakeInfo(1, 20, "Alpha", true));
    AgeStamps({"HISInfo"});
    ASSERT_EQ(m_dataStore.Store(&items), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_TRUE(Restamped("HISInfo"));
    EXPECT_EQ(CountRows("HISInfo", " WHERE InfoName = ''"), 1);

    // The names "", "Alpha" and "beta" rise together with the codes 10, 20 and 30, so the three
    // criteria share one expected order.
    EXPECT_EQ(Codes(Infos(27, false)), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(Codes(Infos(28, false)), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(Codes(Infos(29, true)), (std::vector<int32_t>{30, 20, 10}));
    EXPECT_EQ(Codes(Infos(29, false)), (std::vector<int32_t>{10, 20, 30}));
    QVXCapturedReports reports;
    // An unknown criterion is reported, yet the load succeeds and falls back to an order that
    // still honours the direction.
    EXPECT_EQ(Codes(Infos(5, true)), (std::vector<int32_t>{30, 20, 10}));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid sort criteria: 5."});
    const QVXHISInfoCollection loaded = Infos(27, false);
    EXPECT_TRUE(loaded.GetItemAs(0)->Exists());
    EXPECT_FALSE(loaded.GetItemAs(0)->GetInclude());
    EXPECT_EQ(loaded.GetItemAs(1)->GetName(), "Alpha");

    QVXHISInfoCollection empty;
    empty.GetOwnerKey().SetKey(1);
    // Storing an empty list is a valid way to clear a set-up: the three rows from before are
    // removed and none are added.
    ASSERT_EQ(m_dataStore.Store(&empty), DS_STORE_SUCCESS);
    EXPECT_EQ(CountRows("HISInfo"), 0);
}

TEST_P(QVXDataStoreHISTest, TestValueListsLoadByCode)
{
    Run("INSERT INTO HISGXBxB (HISSetupID, DecimalPlaces, SIUnit, GXBxBCode, GXBxBName) VALUES (1, 2, 1, 9, "
        "'VO2'), "
        "(1, -1, 0, 3, 'VE'), (2, 0, 0, 1, 'HR')");
    QVXHISGXBxBCollection values;
    values.GetOwnerKey().SetKey(1);
    ASSERT_EQ(m_dataStore.Load(&values), DS_LOAD_SUCCESS);
    // Of the three rows, the one of set-up 2 is left out, and codes 9 and 3 come back as 3, 9. The
    // -1 decimal places of "VE" must survive as a negative number.
    ASSERT_EQ(values.GetCount(), 2);
    EXPECT_EQ(values.GetItemAs(0)->GetName(), "VE");
    EXPECT_EQ(values.GetItemAs(0)->GetDecimalPlaces(), -1);
    EXPECT_TRUE(values.GetItemAs(1)->GetSIUnit());
    QVXHISPFTestCollection none;
    none.GetOwnerKey().SetKey(1);
    // For this list, finding no rows counts as a failed load, so callers cannot tell an empty list
    // from an error by the result alone.
    EXPECT_EQ(m_dataStore.Load(&none), DS_LOAD_FAILURE);
}

TEST_P(QVXDataStoreHISTest, ADemographicListThatFailsLeavesTheOldOne)
{
    QVXHISDemographicCollection items;
    items.GetOwnerKey().SetKey(1);
    QVXHISDemographic item;
    item.SetSetupID(1);
    item.SetCode(4);
    item.SetName("Height");
    items.Append(item);
    ASSERT_EQ(m_dataStore.Store(&items), DS_STORE_SUCCESS);
    // An item under a set-up that does not exist cannot be written.
    item.SetSetupID(9);
    // The list now mixes the item stored before with one that the database refuses.
    items.Append(item);
    QVXCapturedReports reports;
    EXPECT_EQ(m_dataStore.Store(&items), DS_STORE_FAILURE);
    EXPECT_EQ(reports.Messages().size(), 1u);
    // One row means that the earlier list is still there: neither emptied in preparation for the
    // new one nor joined by a part of it.
    EXPECT_EQ(CountRows("HISDemographic"), 1);
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStoreHISTest);
