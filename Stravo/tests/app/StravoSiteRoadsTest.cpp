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

namespace
{
class StravoSiteRoadsTest : public testing::Test
{
protected:
    void SetUp() override { QVXEnsureApplication(); }

    CStravoApp::Options Options() const
    {
        static std::atomic<int> counter{0};
        CStravoApp::Options options;
        options.deviceMaker = m_instruments.Maker();
        options.instanceName = "StravoSiteRoads-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                               std::to_string(++counter);
        return options;
    }

    // A database several workstations share: the first start's site renamed
    // and a second site beside it, as the other workstations' sites.
    void ShareTheDatabaseBetweenTwoSites(bool thisComputerIsNew)
    {
        CStravoApp app(Options());
        ASSERT_TRUE(app.Startup());
        QVXDataStore& store = app.GetDataStore();
        QVXSite first = app.GetSite();
        first.SetSiteName("Main Lab");
        ASSERT_EQ(store.Store(&first), DS_STORE_SUCCESS);
        QVXSite second;
        second.SetSiteName("Annex");
        ASSERT_EQ(store.Store(&second), DS_STORE_SUCCESS);
        std::string name;
        GetComputerNameString(name);
        QVXWorkstation stored;
        stored.SetName(name);
        ASSERT_EQ(store.Load(&stored, 0), DS_LOAD_SUCCESS);
        if (thisComputerIsNew)
            stored.SetName(name + "-OTHER"); // the row is another computer's
        else
            stored.GetSiteKey().Clear(); // as an earlier start stored it
        ASSERT_EQ(store.Store(&stored), DS_STORE_SUCCESS);
        app.ExitInstance();
    }

    QVXFreshSettings m_settings;
    QVXCapturedMessages m_messages;
    QVXFakeInstrumentMaker m_instruments;
};
} // namespace

TEST_F(StravoSiteRoadsTest, EveryWorkstationOnADatabaseOfSeveralSitesHasASite)
{
    for (const bool thisComputerIsNew : {true, false})
    {
        SCOPED_TRACE(thisComputerIsNew ? "a new workstation" : "a workstation stored without a site");
        QVXFreshSettings fresh;
        ShareTheDatabaseBetweenTwoSites(thisComputerIsNew);
        CStravoApp app(Options());
        ASSERT_TRUE(app.Startup());
        // Every visit takes the program's site.
        EXPECT_FALSE(app.GetSite().GetKey().GetKey().empty());
        EXPECT_EQ(app.GetWorkstation().GetSiteKey(), app.GetSite().GetKey());
        // The site the other workstation names; without one, a site of its own.
        EXPECT_EQ(app.GetSite().GetSiteName(), thisComputerIsNew ? "Main Lab" : "No Site");
        app.ExitInstance();
    }
}
