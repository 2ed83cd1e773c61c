/*
 * Checks that a filter record clears to its own defaults and that copies hold a separate frequency
 * response. One helper fills the record, and the tests compare new, cleared, copied and assigned
 * filters with known values.
 */
#include "QVXFOTBacterialFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The frequency list and both columns have two entries each. The first frequency, 6.0, differs
// from the 4.0 of an empty response, so a response lost in copying is noticed.
QVXFOTBacterialFilter FilledFilter()
{
    QVXFOTFilterData response;
    response.SetTypeCode(QVXFOTFilterData::BacterialFilter);
    response.SetFrequencies({6.0, 8.0});
    response.SetColumn3({0.1, 0.2});
    response.SetColumn4({-0.1, -0.2});

    QVXFOTBacterialFilter filter;
    filter.SetID(12);
    filter.SetFilterName("Low-resistance filter");
    filter.SetFilterPN("BF-200");
    filter.SetFilterData(response);
    filter.SetExists(true);
    return filter;
}
} // namespace

TEST(QVXFOTBacterialFilter, NewAndClearedFiltersHaveIDMinusOneAndAnEmptyResponse)
{
    QVXFOTBacterialFilter cleared = FilledFilter();
    cleared.Clear();
    for (const QVXFOTBacterialFilter& filter : {QVXFOTBacterialFilter(), cleared})
    {
        EXPECT_EQ(filter.GetID(), -1);
        EXPECT_EQ(filter.GetFilterName(), "");
        EXPECT_EQ(filter.GetFilterPN(), "");
        // An empty response has no points but still gives 4.0 as its first frequency, so a caller
        // must look at the count to know whether data exist.
        EXPECT_EQ(filter.GetFilterData().GetFirstFrequency(), 4.0);
        EXPECT_EQ(filter.GetFilterData().GetCount(), 0);
        EXPECT_EQ(filter.GetFilterData().GetTypeCode(), 0);
        EXPECT_FALSE(filter.Exists());
    }
}

TEST(QVXFOTBacterialFilter, CopiesCarryTheResponseByValue)
{
    const QVXFOTBacterialFilter source = FilledFilter();
    QVXFOTBacterialFilter copied(source);
    QVXFOTBacterialFilter assigned;
    assigned = source;
    for (QVXFOTBacterialFilter* copy : {&copied, &assigned})
    {
        EXPECT_EQ(copy->GetID(), 12);
        EXPECT_EQ(copy->GetFilterName(), "Low-resistance filter");
        EXPECT_EQ(copy->GetFilterPN(), "BF-200");
        EXPECT_EQ(copy->GetFilterData().GetFrequencies(), (std::vector<double>{6.0, 8.0}));
        EXPECT_EQ(copy->GetFilterData().GetFirstFrequency(), 6.0);
        EXPECT_EQ(copy->GetFilterData().GetColumn4(), (std::vector<double>{-0.1, -0.2}));
        EXPECT_TRUE(copy->Exists());
    }
    // The edit is made on a local response and stored back into one copy only. The source must
    // keep 0.1 and 0.2.
    QVXFOTFilterData changed = copied.GetFilterData();
    changed.SetR(0, 5.0);
    copied.SetFilterData(changed);
    EXPECT_EQ(source.GetFilterData().GetColumn3(), (std::vector<double>{0.1, 0.2}));
}
