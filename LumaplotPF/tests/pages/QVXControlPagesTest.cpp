/*
 * Follows property values from a control to its property pages and on to the settings store. The
 * first test uses the property access alone, the second opens the modal frame of a control, and
 * the third picks colours on a page, presses OK and looks for them in the store. The tests rely on
 * the application object that the fixture provides before their widgets are made.
 */
#include "QVXCapturedReports.h"
#include "QVXEarlierRunSettings.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXLumaplotPFRegistry.h"
#include "QVXModulePlotColors.h"
#include "QVXPagesTestSupport.h"
#include "QVXPlotColorPopupWell.h"
#include "QVXPpgColors.h"
#include "QVXPropertyFrame.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"
#include "QVXTinyGraphControl.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{
// Widgets need an application object, and SetUp runs before the test body that creates them.
class ControlPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { QVXEnsurePagesApplication(); }
};
} // namespace

TEST_F(ControlPagesTest, ControlPropertiesAreFoundThroughItsTableAndSetThroughItsSetters)
{
    QVXTinyGraphControl control;
    QVXGraphControlPropertyAccess access(&control);

    EXPECT_TRUE(access.HasProperty("LINEWIDTH"));
    EXPECT_TRUE(access.HasProperty("drawmode"));
    EXPECT_FALSE(access.HasProperty("NoSuchProperty"));

    // A page hands over text. The access finds the property whatever the case of its name and
    // converts the text to the property's own type, here a short.
    EXPECT_TRUE(access.SetProperty("linewidth", QString("4")));
    EXPECT_EQ(access.GetProperty("LineWidth"), QVariant(short(4)));
    // The setter keeps its range: a target ratio none of the 19 becomes 1.0.
    EXPECT_TRUE(access.SetProperty("targetaspectratio", QString("1.100000")));
    EXPECT_EQ(access.GetProperty("TargetAspectRatio"), QVariant(1.0f));
    EXPECT_TRUE(control.IsModified());

    // Looks for the entry by name and checks its default as well, so a Caption listed with another
    // default fails too.
    bool listsCaption = false;
    for (const QVXPageProperty& property : access.Properties())
    {
        if (property.name == "Caption")
            listsCaption = property.defaultValue == QVariant(QStringLiteral("Tiny"));
    }
    EXPECT_TRUE(listsCaption);
}

TEST_F(ControlPagesTest, PropertiesCommandOpensTheFrameOfTheControlsPages)
{
    QVXCapturedReports reports;
    QVXTinyGraphControl control;
    bool shown = false;
    // The frame is modal, so OnProperties does not return until it is closed. The timer has to be
    // set up first: its callback runs in the frame's event loop and presses Cancel, without which
    // the test would hang.
    QTimer::singleShot(0,
                       [&shown]
                       {
                           if (auto* frame =
                                   qobject_cast<QVXPropertyFrame*>(QApplication::activeModalWidget()))
                           {
                               shown = true;
                               frame->CancelButton()->click();
                           }
                       });
    control.OnProperties();
    EXPECT_TRUE(shown);
    // The test control has no pages of its own; the frame says so and shows none.
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{"The control \"QVXTinyGraphControl\" has no property pages."});
}

TEST_F(ControlPagesTest, ColorsAfterOkAreInTheSettingsStore)
{
    QVXFreshSettings fresh;
    QVXLumaplotPFRegistry registry;
    QVXModulePlotColors colors(registry);
    QVXFakeProperties control{};
    QVXPropertyFrame frame("Graph", {new QVXPpgColors(colors)}, {&control});
    QVXPropertyPage* page = frame.Page(0);
    EXPECT_EQ(page->ControlAs<QVXColorWell>(201)->Color(), 0x0000FFu);

    page->ControlAs<QVXColorWell>(201)->OpenPopup()->Cell(13)->click(); // (0, 255, 128)
    page->ControlAs<QVXColorWell>(211)->OpenPopup()->Cell(0)->click();  // 8: black
    frame.OkButton()->click();

    const QVXSettingsKey key = QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\LumaplotPF");
    // The third colour was not picked on the page; OK stores it all the same, with its default
    // value.
    const struct
    {
        const char* name;
        uint32_t colour;
    } expected[] = {{"lPreColor", QVXRGB(0, 255, 128)}, {"lColor8", 0x000000}, {"lChlgColor", 0x008000}};
    for (const auto& value : expected)
    {
        QVXSettingsValue stored;
        ASSERT_TRUE(key.QueryValue(value.name, stored)) << value.name;
        EXPECT_EQ(stored.dword, value.colour) << value.name;
    }
    // A second registry has to load the colour itself, which shows that it comes from the store
    // and not from the first registry's memory.
    QVXLumaplotPFRegistry later;
    later.Load();
    EXPECT_EQ(later.GetColor(0), QVXRGB(0, 255, 128));
    // A colour applied at its default is the user's too.
    EXPECT_TRUE(QVXIsRecordedAsChoice("SoftWare\\Velorant\\LumaplotPF", "lChlgColor"));
}
