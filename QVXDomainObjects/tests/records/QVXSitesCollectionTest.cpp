/*
 * Covers what the sites collection adds to a list of records: its default sort, the word "site" in
 * its index errors, the refusal to validate as a whole, and deep copies that include the
 * workstations of each site.
 */
#include "QVXSitesCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
QVXSite Site(const std::string& name)
{
    QVXSite site;
    site.SetSiteName(name);
    return site;
}
} // namespace

TEST(QVXSitesCollection, ClearedCollectionIsEmptyAndSortedByCriteria11)
{
    QVXSitesCollection sites;
    sites.Append(Site("North"));
    sites.SetCurrentIndex(0);
    // Criteria 3 and descending order both differ from the defaults, 11 and ascending, so a Clear
    // that skipped the sort would show.
    sites.GetSort().SetCriteria(3);
    sites.GetSort().SetDescending(true);
    sites.Clear();

    for (const QVXSitesCollection& cleared : {sites, QVXSitesCollection()})
    {
        EXPECT_EQ(cleared.GetCount(), 0);
        EXPECT_EQ(cleared.GetCurrentIndex(), -1);
        EXPECT_EQ(cleared.GetSort().GetCriteria(), 11);
        EXPECT_FALSE(cleared.GetSort().IsDescending());
    }
}

TEST(QVXSitesCollection, IndexErrorsNameSites)
{
    QVXCapturedReports reports;
    QVXSitesCollection sites;
    for (const char* name : {"North", "South", "East"})
        sites.Append(Site(name));
    EXPECT_EQ(sites.GetItem(3), nullptr);
    // No current index was set after the appends, so it is still -1 and the lookup is reported as
    // such.
    EXPECT_EQ(sites.GetCurrentItem(), nullptr);
    ASSERT_NE(sites.GetItemAs(2), nullptr);
    EXPECT_EQ(sites.GetItemAs(2)->GetSiteName(), "East");
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid site index: 3.", "Invalid current site index: -1."}));
}

TEST(QVXSitesCollection, KeepsTheBaseAnswerAsAWhole)
{
    QVXSitesCollection sites;
    sites.Append(Site("North"));
    QVXValidationError error;
    // The answer is false even though the one site has a name.
    EXPECT_FALSE(sites.ValidateCollection(error));
    EXPECT_FALSE(sites.Validate(error));
}

TEST(QVXSitesCollection, ItemsAreCopiesWithTheirWorkstations)
{
    QVXSite site = Site("North");
    QVXWorkstation workstation;
    workstation.SetName("CART-01");
    site.GetWorkstations().Append(workstation);

    QVXSitesCollection sites;
    sites.Append(site);
    // Renames the workstation in the local site after the append; the stored site must keep
    // "CART-01", also after the collection itself is copied.
    site.GetWorkstations().GetItemAs(0)->SetName("changed");

    const QVXSitesCollection copy(sites);
    ASSERT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(copy.GetItemAs(0)->GetWorkstations().GetItemAs(0)->GetName(), "CART-01");
}
