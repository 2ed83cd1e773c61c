// The settings view of the exercise screen: its two pages, what the dead
// space page writes into the test at Start and into the settings, and the
// view's locking while a test runs.
#include "QVXGXScreenFixture.h"

#include "QVXResComboBox.h"
#include "QVXVTKEdit.h"

#include <QCheckBox>

#include <functional>

using namespace gxtests;

TEST_F(GXScreenTest, TheSettingsPagesTurnInTurnAndTakeNoInputWhileATestRuns)
{
    std::unique_ptr<GXScreen> screen = Open();
    QVXGXSettingsPanel& panels = *screen->Panels();
    EXPECT_EQ(panels.GetPage(), 0);
    for (int expected : {1, 0, 1})
    {
        panels.OnNextPage();
        EXPECT_EQ(panels.GetPage(), expected);
        EXPECT_EQ(panels.Kinora()->isHidden(), expected == 1);
        EXPECT_EQ(panels.DeadSpace()->isHidden(), expected == 0);
    }
    // The ">>" of a page turns it once its own click is over.
    panels.ShowPage(0);
    panels.DeadSpace()->NextPageButton()->click();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(panels.GetPage(), 1);

    StartTest(*screen);
    EXPECT_FALSE(panels.isEnabled());
    messages.AnswerNext(QVX_IDNO); // pump stays on
    screen->Button(QVXGXDlg::IDC_END)->click();
    EXPECT_TRUE(panels.isEnabled());
    EXPECT_TRUE(panels.Kinora()->Scripts()->isEnabled());
}

TEST_F(GXScreenTest, AReviewedVisitsSettingsTakeNoInputButStillTurnPages)
{
    context.newestVisit = false;
    std::unique_ptr<GXScreen> screen = Open();
    QVXGXSettingsPanel& panels = *screen->Panels();
    EXPECT_FALSE(panels.Kinora()->Scripts()->isEnabled());
    EXPECT_FALSE(panels.Kinora()->Freewheel()->isEnabled());
    EXPECT_FALSE(panels.Kinora()->BodyFat()->isEnabled());
    panels.OnNextPage();
    EXPECT_EQ(panels.GetPage(), 1);
}

// What the dead space page leaves in the test at Start and in the settings,
// by cart and by what the technician did on the page.
TEST_F(GXScreenTest, TheDeadSpacePageWritesTheTestAtStartAndPersistsOnlyWhenAsked)
{
    struct Case
    {
        const char* what;
        int hardware;
        std::function<void(QVXGXSettingsDeadSpacePnl&)> edit;
        double testExternal, testMechanical;
        int storedExternal, storedMechanical; // the cart's settings afterwards
    };
    // The carts' settings before: exercise 25/90, metabolic 9/11.
    const Case cases[] = {
        {"untouched", 49, [](QVXGXSettingsDeadSpacePnl&) {}, 25, 90, 25, 90},
        {"reset on the metabolic cart", 32, [](QVXGXSettingsDeadSpacePnl& page) { page.OnReset(); }, 20, 85,
         9, 11},
        {"20.9 kept", 49,
         [](QVXGXSettingsDeadSpacePnl& page)
         {
             page.External()->setText("20.9");
             page.Persist()->click();
         },
         20.9, 90, 20, 90},
        {"kept, then not", 49,
         [](QVXGXSettingsDeadSpacePnl& page)
         {
             page.Mechanical()->setText("70");
             page.Persist()->click();
             page.Persist()->click();
         },
         25, 70, 25, 90},
        {"not a number", 49, [](QVXGXSettingsDeadSpacePnl& page) { page.External()->setText("abc"); }, 0, 90,
         25, 90},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.what);
        settings.GXDlg.nExtDeadSpaceCPX = 25;
        settings.GXDlg.nMechDeadSpaceCPX = 90;
        settings.GXDlg.nExtDeadSpaceNKT = 9;
        settings.GXDlg.nMechDeadSpaceNKT = 11;
        visit.SetTestFlag(QVXVisit::BikeTest, 0);
        visit.GetGXTest().ResetRealTimeData();
        context.hardwareType = each.hardware;
        std::unique_ptr<GXScreen> screen = Open();
        QVXGXSettingsDeadSpacePnl& page = *screen->Panels()->DeadSpace();
        // A fresh screen never keeps its values by itself.
        EXPECT_FALSE(page.Persist()->isChecked());
        each.edit(page);
        StartTest(*screen);
        EXPECT_DOUBLE_EQ(visit.GetGXTest().GetExternalDeadspace(), each.testExternal);
        EXPECT_DOUBLE_EQ(visit.GetGXTest().GetMechDeadspace(), each.testMechanical);
        const bool exercise = each.hardware == 49;
        EXPECT_EQ(exercise ? settings.GXDlg.nExtDeadSpaceCPX : settings.GXDlg.nExtDeadSpaceNKT,
                  each.storedExternal);
        EXPECT_EQ(exercise ? settings.GXDlg.nMechDeadSpaceCPX : settings.GXDlg.nMechDeadSpaceNKT,
                  each.storedMechanical);
        messages.AnswerNext(QVX_IDNO); // pump stays on
        screen->Button(QVXGXDlg::IDC_END)->click();
        screen->OnBack();
    }
}
