// Two clinics' carts on one database, each the real program under a host
// name of its own (the program knows its workstation by the computer
// name): Main Lab's cart names its site, the Annex's first cart comes to a
// database of one site and makes a site of its own on its Site page, and a
// new cart comes to the database of two sites. What the new cart types on
// its Site page changes no other cart's site, visits or report headings.
#include "StravoProgramRun.h"

#include "QVXSiteDlg.h"

#include "QVXSite.h"
#include "QVXSitesCollection.h"
#include "QVXVisit.h"
#include "QVXWorkstation.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

namespace
{
class StravoSiteProgramTest : public StravoProgramRun
{
protected:
    void SetUp() override
    {
        char name[HOST_NAME_MAX + 1] = {};
        if (gethostname(name, sizeof name - 1) != 0 || unshare(CLONE_NEWUTS) != 0)
            GTEST_SKIP() << "Carts of their own need a host name of their own (a UTS namespace).";
        m_ownName = name;
        StartSimulator(QVXAnalyzerScenario::Kind::TidalBreathing);
    }

    void TearDown() override
    {
        if (!m_ownName.empty())
            sethostname(m_ownName.c_str(), m_ownName.size());
        StravoProgramRun::TearDown();
    }

    static bool BecomeCart(const std::string& name) { return sethostname(name.c_str(), name.size()) == 0; }

    // Tools, Site: the name typed and Back pressed, once for each name while
    // the page stays; then the tools are closed. The name the page showed.
    std::string TypeSite(QVXVisitListDlg& visitList, const std::vector<QString>& names)
    {
        std::string shown;
        WhenActive<QVXToolsDlg>(
            [this, names, &shown](QVXToolsDlg& tools)
            {
                WhenActive<QVXSiteDlg>(
                    [names, &shown](QVXSiteDlg& page)
                    {
                        shown = page.SiteNameEdit()->text().toStdString();
                        for (const QString& name : names)
                        {
                            Type(page.SiteNameEdit(), name);
                            Click(page.BackButton());
                        }
                    });
                Click(tools.ButtonAt(QVXToolsDlg::Site));
                Click(tools.ButtonAt(QVXToolsDlg::Close));
            });
        Click(visitList.ToolsButton());
        return shown;
    }

    // New Patient, the patient typed in, the visit stored; its key.
    QVXStoreKey MakeVisit(QVXVisitListDlg& visitList, const NewPatient& patient)
    {
        QVXStoreKey key;
        WhenActive<QVXVisitDlg>(
            [this, patient, &key](QVXVisitDlg& hub)
            {
                EnterPatient(*hub.PatientPanel(), patient);
                EXPECT_TRUE(hub.SaveVisit()) << ::testing::PrintToString(BoxTexts());
                if (const QVXVisit* visit = CStravoApp::GetApp()->GetCurrentVisit())
                    key = visit->GetKey();
                Click(hub.BackButton());
            });
        Click(visitList.NewPatientButton());
        return key;
    }

    // The site each stored visit is headed with, as every report reads it.
    static std::map<std::string, std::string> VisitSites(const std::map<std::string, QVXStoreKey>& keys)
    {
        std::map<std::string, std::string> sites;
        for (const auto& [patient, key] : keys)
        {
            QVXVisit visit;
            visit.SetKey(key);
            EXPECT_EQ(CStravoApp::GetApp()->GetDataStore().Load(&visit), DS_LOAD_SUCCESS) << patient;
            sites[patient] = visit.GetSite().GetSiteName() + " / " + visit.GetSite().GetSiteDivision();
        }
        return sites;
    }

    static std::vector<std::string> SiteNames()
    {
        QVXSitesCollection sites;
        EXPECT_EQ(CStravoApp::GetApp()->GetDataStore().Load(&sites), DS_LOAD_SUCCESS);
        std::vector<std::string> names;
        for (int index = 0; index < sites.GetCount(); ++index)
            names.push_back(sites.GetItemAs(index)->GetSiteName());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_ownName;
};
} // namespace

TEST_F(StravoSiteProgramTest, ANewCartOnADatabaseOfTwoClinicsTypesItsSiteAndNoOtherCartsVisitsChange)
{
    const NewPatient miller{"Miller", "Anna", "A-1001", QVXVisitInfoAPnl::Female, "03/15/1950", "65", "135"};
    const NewPatient adams{"Adams", "Ben", "A-1002", QVXVisitInfoAPnl::Male, "07/02/1961", "70", "170"};
    const NewPatient clark{"Clark", "Cora", "A-1003", QVXVisitInfoAPnl::Female, "11/20/1972", "64", "140"};
    std::map<std::string, QVXStoreKey> visits;

    // Main Lab's cart, the first on the database.
    ASSERT_TRUE(BecomeCart("MAINLAB-1"));
    EXPECT_EQ(RunProgram(
                  [&](QVXVisitListDlg& visitList)
                  {
                      EXPECT_EQ(TypeSite(visitList, {"Main Lab"}), "No Site");
                      visits["Miller"] = MakeVisit(visitList, miller);
                  }),
              0);
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());

    // The Annex's first cart comes to a database of one site; its Site page
    // asks before it renames Main Lab, and No makes the Annex a site of its
    // own.
    ASSERT_TRUE(BecomeCart("ANNEX-1"));
    m_boxes->AnswerNext(QMessageBox::No);
    EXPECT_EQ(RunProgram(
                  [&](QVXVisitListDlg& visitList)
                  {
                      EXPECT_EQ(TypeSite(visitList, {"Annex"}), "Main Lab");
                      EXPECT_EQ(CStravoApp::GetApp()->GetSite().GetSiteName(), "Annex");
                      visits["Adams"] = MakeVisit(visitList, adams);
                      EXPECT_EQ(SiteNames(), (std::vector<std::string>{"Annex", "Main Lab"}));
                  }),
              0);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{
                  "The site \"Main Lab\" is also the site of 1 other workstation: its name and division "
                  "head their visits and reports too.\n\nYes: change it for all 2 workstations.\nNo: "
                  "make \"Annex\" a site of this workstation alone."});
    m_boxes->Clear();

    // A new cart on the database of two clinics: a site of its own; a name
    // the Annex holds is refused, and its own name renames no other site.
    ASSERT_TRUE(BecomeCart("NEWCART-1"));
    std::map<std::string, std::string> before;
    EXPECT_EQ(
        RunProgram(
            [&](QVXVisitListDlg& visitList)
            {
                before = VisitSites(visits);
                EXPECT_EQ(TypeSite(visitList, {"annex", "West Wing"}), "No Site");
                visits["Clark"] = MakeVisit(visitList, clark);
                const std::map<std::string, std::string> after = VisitSites(visits);
                EXPECT_EQ(after.at("Miller"), "Main Lab / ");
                EXPECT_EQ(after.at("Adams"), "Annex / ");
                EXPECT_EQ(after.at("Clark"), "West Wing / ");
                EXPECT_EQ(SiteNames(), (std::vector<std::string>{"Annex", "Main Lab", "West Wing"}));
                // Every cart still names its own clinic's site.
                for (const auto& [cart, site] : std::map<std::string, std::string>{
                         {"MAINLAB-1", "Main Lab"}, {"ANNEX-1", "Annex"}, {"NEWCART-1", "West Wing"}})
                {
                    QVXWorkstation workstation;
                    workstation.SetName(cart);
                    ASSERT_EQ(CStravoApp::GetApp()->GetDataStore().Load(&workstation, 0), DS_LOAD_SUCCESS);
                    QVXSite named;
                    named.GetKey() = workstation.GetSiteKey();
                    ASSERT_EQ(CStravoApp::GetApp()->GetDataStore().Load(&named), DS_LOAD_SUCCESS) << cart;
                    EXPECT_EQ(named.GetSiteName(), site) << cart;
                }
            }),
        0);
    EXPECT_EQ(before.at("Miller"), "Main Lab / ");
    EXPECT_EQ(before.at("Adams"), "Annex / ");
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{
                  "Another site is named \"annex\" already.\n\nEnter a Site Name no other site has."});
}
