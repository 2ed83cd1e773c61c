/*
 * Tests the property pages of the DLCO control by working their widgets as a user would.
 * QVXLoadedPage builds a page and fills it from the control through the fixture's access object;
 * the test then clicks or sets widgets, and ApplyPage checks the entries and writes them back.
 * What a page shows or enables is examined on a page loaded in the state of interest, so some
 * tests load a second one.
 */
#include "QVXCapturedMessages.h"
#include "QVXDLCOCtrl.h"
#include "QVXDLCOPpgAxis.h"
#include "QVXDLCOPpgGeneral.h"
#include "QVXWrappingSpinBox.h"
#include "pages/QVXControlPagesFixture.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using DLCOPages = QVXControlPagesTest<QVXDLCOCtrl>;

TEST_F(DLCOPages, EveryPageFindsItsProperties)
{
    QVXExpectEveryPageFindsItsProperties(control, 6);
}

TEST_F(DLCOPages, GeneralChoosesTheGraphTypeAndLocksTitlesWhileDrawingLive)
{
    auto page = QVXLoadedPage<QVXDLCOPpgGeneral>(access);
    EXPECT_TRUE(page->Control(QVXDLCOPpgGeneral::ShowTitleCheck)->isEnabled());
    page->ControlAs<QRadioButton>(QVXDLCOPpgGeneral::VoltageTimeRadio)->click();
    page->ApplyPage();
    EXPECT_EQ(control.GetGraphType(), 1);

    control.SetGraphType(0);
    control.SetDrawMode(QVXDLCOCtrl::RealTimeDrawMode);
    // The first page was loaded before the draw mode changed, so the locked state is read from a
    // page loaded in real time.
    auto live = QVXLoadedPage<QVXDLCOPpgGeneral>(access);
    EXPECT_FALSE(live->Control(QVXDLCOPpgGeneral::ShowTitleCheck)->isEnabled());
    EXPECT_FALSE(live->Control(QVXDLCOPpgGeneral::ShowSubtitleCheck)->isEnabled());
    // Only the title and subtitle are locked; axis titles and graph type can still be changed
    // during live drawing.
    EXPECT_TRUE(live->Control(QVXDLCOPpgGeneral::ShowAxisTitlesCheck)->isEnabled());
    EXPECT_TRUE(live->Control(QVXDLCOPpgGeneral::VoltageTimeRadio)->isEnabled());
}

TEST_F(DLCOPages, AxisOpensOnTheVolumeTimeGraphsTimeAxisAndShowsOneAxisAtATime)
{
    using Axis = QVXDLCOPpgAxis;
    auto page = QVXLoadedPage<Axis>(access);
    // isHidden asks about the widget itself. isVisible would also be false merely because the page
    // had not been shown on screen.
    auto shown = [&](int id) { return !page->Control(id)->isHidden(); };
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Axis::TimeVolumeRadio)->isChecked());
    EXPECT_TRUE(shown(Axis::TimeMaxEdit));
    EXPECT_FALSE(shown(Axis::TimeVoltageMaxEdit));

    page->ControlAs<QRadioButton>(Axis::VoltageRadio)->click();
    EXPECT_TRUE(shown(Axis::VoltageGridCheck));
    // The voltage axis offers no maximum, so even the label for it is hidden along with the fields
    // of the other axes.
    for (int id : {int(Axis::MaximumLabel), int(Axis::TimeMaxEdit), int(Axis::VolumeMaxEdit),
                   int(Axis::TimeVoltageMaxEdit), int(Axis::TimeVoltageGridCheck)})
        EXPECT_FALSE(shown(id)) << id;
    page->ControlAs<QRadioButton>(Axis::TimeVoltageRadio)->click();
    EXPECT_TRUE(shown(Axis::TimeVoltageLabelsEdit));

    // Settings of every axis are written, whichever is shown; the start
    // volume steps down from 0 to 9.0 L.
    page->ControlAs<QVXWrappingSpinBox>(Axis::TimeVoltageLabelsSpin)->setValue(15);
    page->ControlAs<QVXWrappingSpinBox>(Axis::TimeMaxSpin)->setValue(40);
    page->ControlAs<QVXWrappingSpinBox>(Axis::StartVolumeSpin)->stepBy(-1);
    page->ApplyPage();
    EXPECT_EQ(control.GetTimeVoltageLabelsEvery(), 15);
    EXPECT_EQ(control.GetTimeVolumeMax(), 40);
    // The page works in litres and the control stores millilitres, so 9.0 L becomes 9000.
    EXPECT_EQ(control.GetStartVolume(), 9000);

    // Opened again, the page shows the volume-time graph's time axis first.
    auto again = QVXLoadedPage<Axis>(access);
    EXPECT_TRUE(again->ControlAs<QRadioButton>(Axis::TimeVolumeRadio)->isChecked());
}

// The page checks the volume maximum for 0..20 before anything is written;
// the control then keeps only 0..10 (automatic otherwise). The arrows stay
// within 0..10, so a larger value can only come from elsewhere.
TEST_F(DLCOPages, TheVolumeMaximumMeetsThePagesCheckBeforeTheControlsRule)
{
    using Axis = QVXDLCOPpgAxis;
    // Starts from a value other than 0, so that both the refused write and the later fall back to
    // automatic can be seen.
    control.SetVolumeMax(5);
    auto page = QVXLoadedPage<Axis>(access);
    auto* volumeMax = page->ControlAs<QVXWrappingSpinBox>(Axis::VolumeMaxSpin);
    ASSERT_NE(volumeMax, nullptr);
    EXPECT_EQ(volumeMax->maximum(), 10);
    // The range is widened first, because a spin box would otherwise cut 21 down to its maximum of
    // 10.
    volumeMax->setRange(0, 30);
    volumeMax->setValue(21);
    page->ControlAs<QVXWrappingSpinBox>(Axis::TimeMaxSpin)->setValue(40);
    {
        QVXCapturedMessages messages;
        EXPECT_FALSE(page->ApplyPage());
        EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{"Please enter an integer between 0 and 20."});
    }
    // One bad entry holds back the whole page: the time maximum of 40 was valid but is not written
    // either.
    EXPECT_EQ(control.GetVolumeMax(), 5);
    EXPECT_EQ(control.GetTimeVolumeMax(), 0);

    // 15 passes the page's check, and the control then turns it into 0. The time maximum still
    // waiting from the refused attempt is written in the same step.
    volumeMax->setValue(15);
    EXPECT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetVolumeMax(), 0);
    EXPECT_EQ(control.GetTimeVolumeMax(), 40);
}
} // namespace
