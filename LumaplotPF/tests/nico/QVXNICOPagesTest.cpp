/*
 * Loads the property pages against a control, works their widgets as a user would and checks what
 * ApplyPage() writes back. The pages hold no range rules of their own: the control has the last
 * word on a value. The help test needs no control but replaces two process-wide settings, the help
 * opener and the executable folder, and must put them back.
 */
#include "QVXCapturedMessages.h"
#include "QVXNICOCtrl.h"
#include "QVXNICOPpgAxis.h"
#include "QVXNICOPpgGeneral.h"
#include "QVXPaths.h"
#include "QVXPropertyPageHelp.h"
#include "QVXTestFolder.h"
#include "QVXWrappingSpinBox.h"
#include "pages/QVXControlPagesFixture.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
using NICOPages = QVXControlPagesTest<QVXNICOCtrl>;
using Axis = QVXNICOPpgAxis;
using General = QVXNICOPpgGeneral;

TEST_F(NICOPages, EveryPageFindsItsProperties)
{
    QVXExpectEveryPageFindsItsProperties(control, 6);
}

TEST_F(NICOPages, WhileDrawingLiveTheTitleBoxesAreLockedAndAxisTitlesStayEditable)
{
    auto normal = QVXLoadedPage<General>(access);
    EXPECT_TRUE(normal->Control(General::ShowTitleCheck)->isEnabled());

    control.SetDrawMode(QVXNICOCtrl::RealTimeDrawMode);
    // Loaded after the mode change, so this page meets a live control, while the one above met a
    // normal one.
    auto live = QVXLoadedPage<General>(access);
    EXPECT_FALSE(live->Control(General::ShowTitleCheck)->isEnabled());
    EXPECT_FALSE(live->Control(General::ShowSubtitleCheck)->isEnabled());
    // An ASSERT because click() does nothing on a disabled box, and the checks below would then
    // fail for a misleading reason.
    ASSERT_TRUE(live->Control(General::ShowAxisTitlesCheck)->isEnabled());
    live->ControlAs<QCheckBox>(General::ShowAxisTitlesCheck)->click();
    ASSERT_TRUE(live->ApplyPage());
    // Axis titles are on by default, so one click turns them off. Applying must also leave the
    // live mode as it was.
    EXPECT_FALSE(control.GetShowAxisTitles());
    EXPECT_EQ(control.GetDrawMode(), QVXNICOCtrl::RealTimeDrawMode);
}

TEST_F(NICOPages, TheAxisPageShowsOneAxisAtATimeAndTheControlDecidesTheRanges)
{
    auto page = QVXLoadedPage<Axis>(access);
    // isHidden() tells whether a widget was hidden itself; isVisible() would also be false
    // whenever the page is not on screen.
    auto shown = [&](int id) { return !page->Control(id)->isHidden(); };
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Axis::TimeRadio)->isChecked());
    EXPECT_TRUE(shown(Axis::TimeMaxEdit));
    EXPECT_TRUE(shown(Axis::AutoscaleLabel));
    EXPECT_FALSE(shown(Axis::CO2MaxEdit));
    auto* CO2Max = page->ControlAs<QVXWrappingSpinBox>(Axis::CO2MaxSpin);
    // The same limits, 10 to 15, that the control accepts, so normal use of the box cannot reach a
    // refused value.
    EXPECT_EQ(CO2Max->minimum(), 10);
    EXPECT_EQ(CO2Max->maximum(), 15);
    EXPECT_EQ(page->ControlAs<QVXWrappingSpinBox>(Axis::TimeLabelsSpin)->maximum(), 15);

    // Set before switching to the CO2 axis: one ApplyPage() has to write the time values too,
    // although their widgets are hidden by then.
    page->ControlAs<QVXWrappingSpinBox>(Axis::TimeMaxSpin)->setValue(90);
    page->ControlAs<QRadioButton>(Axis::CO2Radio)->click();
    EXPECT_TRUE(shown(Axis::CO2GridCheck));
    EXPECT_FALSE(shown(Axis::AutoscaleLabel));
    EXPECT_FALSE(shown(Axis::TimeMaxEdit));
    CO2Max->setValue(14);
    page->ControlAs<QCheckBox>(Axis::CO2GridCheck)->click();
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetTimeMax(), 90);
    EXPECT_EQ(control.GetCO2Max(), 14);
    EXPECT_TRUE(control.GetCO2Grid());

    // Nothing is checked on the page: the control stores 16 as 10.
    CO2Max->setRange(0, 20);
    // The box takes 16 only because its range was just widened. The control held 14, so a result
    // of 10 shows that the default is taken, not the old value and not the limit of 15.
    CO2Max->setValue(16);
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetCO2Max(), 10);
}

TEST_F(NICOPages, HelpOpensTheExerciseModulesPages)
{
    QVXTestFolder folder;
    std::filesystem::create_directories(folder.Path() + "help/lumaplot gx");
    for (const char* topic : {"31", "32"})
        std::ofstream(folder.Path() + "help/lumaplot gx/" + topic + ".html") << "<html>NICO</html>";
    QVXOverrideExecutableFolder(folder.Path());
    std::vector<QString> opened;
    const auto previous = QVXPropertyPageHelp::SetOpener(
        [&opened](const QString& path)
        {
            opened.push_back(path);
            return true;
        });
    EXPECT_TRUE(General().OnHelp());
    EXPECT_TRUE(Axis().OnHelp());
    // Restored before the checks, because a failing ASSERT would leave the test with the opener
    // still pointing at a destroyed list.
    QVXPropertyPageHelp::SetOpener(previous);
    QVXOverrideExecutableFolder("");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[0].endsWith("help/lumaplot gx/31.html")) << opened[0].toStdString();
    EXPECT_TRUE(opened[1].endsWith("help/lumaplot gx/32.html")) << opened[1].toStdString();
}
} // namespace
