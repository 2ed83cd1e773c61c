/*
 * Starts the application on databases that other carts already share and checks which site a
 * workstation without one is put at. For each road in the test's table, a first start builds the
 * shared database and exits, and two further starts then run on it. The shared sites, copied out
 * with their keys, are what the later starts are compared against. The setup must run to its end
 * first, as it is what leaves this computer without a site.
 */
#include "CStravoApp.h"
#include "QVXFakeInstrument.h"
#include "QVXStravoScreens.h"

#include "QVXCapturedMessages.h"
#include "QVXGlobalHelpers.h"
#include "QVXSite.h"
#include "QVXSitesCollection.h"
#include "QVXTestFolder.h"
#include "QVXWorkstation.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
class StravoSiteRoadsTest : public testing::Test
{
protected:
    void SetUp() override { QVXEnsureApplication(); }

    CStravoApp::Options Options() const
    {
        // The process id keeps parallel test processes apart and the counter keeps starts within
        // one process apart: the six roads take three starts each, so the names end in -1 to -18.
        static std::atomic<int> counter{0};
        CStravoApp::Options options;
        options.deviceMaker = m_instruments.Maker();
        options.instanceName = "StravoSiteRoads-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                               std::to_string(++counter);
        return options;
    }

    // A database other carts share: the first start's site renamed as the
    // first of the sites, the others beside it, each named by another
    // cart where the road says so. This computer's row is another cart's
    // (a new workstation here) or stored without a site, as earlier starts
    // stored it.
    struct SharedSite
    {
        const char* name;
        bool namedByAnotherCart;
    };
    void ShareTheDatabase(const std::vector<SharedSite>& shared, bool thisComputerIsNew,
                          std::vector<QVXSite>& sites)
    {
        CStravoApp app(Options());
        ASSERT_TRUE(app.Startup());
        QVXDataStore& store = app.GetDataStore();
        std::string name;
        GetComputerNameString(name);
        QVXWorkstation thisComputer;
        thisComputer.SetName(name);
        ASSERT_EQ(store.Load(&thisComputer, 0), DS_LOAD_SUCCESS);
        for (size_t index = 0; index < shared.size(); ++index)
        {
            // The first entry reuses the site the start made, so storing it renames that site
            // instead of adding one; two entries thus leave two sites, not three.
            QVXSite site = index == 0 ? app.GetSite() : QVXSite();
            site.SetSiteName(shared[index].name);
            ASSERT_EQ(store.Store(&site), DS_STORE_SUCCESS);
            // Copied only after the store, so that the caller's copy has the key the stored site
            // is found by.
            sites.push_back(site);
            if (!shared[index].namedByAnotherCart)
                continue;
            QVXWorkstation other;
            other.SetName(name + "-OTHER-" + std::to_string(index));
            other.SetSiteKey(site.GetKey());
            ASSERT_EQ(store.Store(&other), DS_STORE_SUCCESS);
        }
        // The row is renamed, not deleted: the next start finds no row under this computer's name.
        if (thisComputerIsNew)
            thisComputer.SetName(name + "-GONE");
        // Cleared in both cases; otherwise the renamed row would still name the first site, and no
        // road could have a first site that nobody names.
        thisComputer.GetSiteKey().Clear();
        ASSERT_EQ(store.Store(&thisComputer), DS_STORE_SUCCESS);
        app.ExitInstance();
    }

    QVXFreshSettings m_settings;
    QVXCapturedMessages m_messages;
    QVXFakeInstrumentMaker m_instruments;
};
} // namespace

TEST_F(StravoSiteRoadsTest, AWorkstationWithoutASiteIsPutAtNoOtherCartsSiteAmongSeveral)
{
    struct Road
    {
        const char* what;
        std::vector<SharedSite> sites;
        bool thisComputerIsNew;
        // The site this workstation is put at: one of the shared ones (its
        // index), or -1 for a new one of its own, named "No Site".
        int siteIndex;
    };
    // An unnamed site is taken when it is the only one, but among several only if it is the
    // placeholder: unnamed "Annex" beside "Main Lab" gives -1, unnamed "No Site" gives index 1.
    const Road roads[] = {
        {"one site another cart names", {{"Main Lab", true}}, true, 0},
        {"one site nobody names, stored without a site", {{"Main Lab", false}}, false, 0},
        {"several sites, a new cart", {{"Main Lab", true}, {"Annex", true}}, true, -1},
        {"several sites, a cart stored without a site", {{"Main Lab", true}, {"Annex", false}}, false, -1},
        {"several sites, a placeholder nobody names", {{"Main Lab", true}, {"No Site", false}}, true, 1},
        {"several sites, the placeholder another cart names",
         {{"Main Lab", true}, {"No Site", true}},
         true,
         -1},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.what);
        QVXFreshSettings fresh;
        std::vector<QVXSite> shared;
        ShareTheDatabase(road.sites, road.thisComputerIsNew, shared);
        // A fatal assertion in the helper returns from the helper alone; a short list here ends
        // the test before it indexes missing sites.
        ASSERT_EQ(shared.size(), road.sites.size());
        // The second start must find the site the first one chose.
        for (int start = 0; start < 2; ++start)
        {
            CStravoApp app(Options());
            ASSERT_TRUE(app.Startup());
            // Every visit takes the program's site, and the next start keeps it.
            EXPECT_EQ(app.GetWorkstation().GetSiteKey(), app.GetSite().GetKey());
            EXPECT_TRUE(app.GetSite().Exists());
            QVXSitesCollection sites;
            ASSERT_EQ(app.GetDataStore().Load(&sites), DS_LOAD_SUCCESS);
            // Two shared sites and -1 give three on both starts, so a second start that made yet
            // another site would fail here with four.
            ASSERT_EQ(sites.GetCount(), int(shared.size()) + (road.siteIndex < 0 ? 1 : 0));
            if (road.siteIndex >= 0)
            {
                EXPECT_EQ(app.GetSite().GetKey(), shared[size_t(road.siteIndex)].GetKey());
            }
            else
            {
                EXPECT_EQ(app.GetSite().GetSiteName(), "No Site");
            }
            for (size_t index = 0; index < shared.size(); ++index)
            {
                if (road.siteIndex < 0)
                {
                    EXPECT_NE(app.GetSite().GetKey(), shared[index].GetKey());
                }
                // No site changes its name.
                QVXSite stored;
                // Loaded by key, so a renamed site is still found and its new name shows in the
                // comparison.
                stored.GetKey() = shared[index].GetKey();
                ASSERT_EQ(app.GetDataStore().Load(&stored), DS_LOAD_SUCCESS);
                EXPECT_EQ(stored.GetSiteName(), road.sites[index].name);
            }
            app.ExitInstance();
        }
    }
    for (const std::string& text : m_messages.BoxTexts())
        EXPECT_EQ(text.find("site"), std::string::npos) << text;
}
