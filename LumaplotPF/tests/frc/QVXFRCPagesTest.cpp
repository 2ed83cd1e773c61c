/*
 * Works the FRC control's property pages as a user would and checks what reaches the control. A
 * page is loaded from the control, its widgets are clicked or set, and ApplyPage writes the values
 * back. Limits apply in two places: the page refuses what lies beyond its own range, and the
 * control replaces what lies beyond its narrower one.
 */
#include "QVXCapturedMessages.h"
#include "QVXFRCCtrl.h"
#include "QVXFRCPpgAxis.h"
#include "QVXFRCPpgGeneral.h"
#include "QVXWrappingSpinBox.h"
#include "pages/QVXControlPagesFixture.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace
{
using FRCPages = QVXControlPagesTest<QVXFRCCtrl>;
using Axis = QVXFRCPpgAxis;

TEST_F(FRCPages, EveryPageFindsItsProperties)
{
    QVXExpectEveryPageFindsItsProperties(control, 6);
}

TEST_F(FRCPages, GeneralChoosesTheGraphTypeAndKeepsTitlesEditableWhileDrawingLive)
{
    // Set before the page is loaded, so the page meets a control that is already drawing live.
    control.SetDrawMode(QVXFRCCtrl::RealTimeDrawMode);
    auto page = QVXLoadedPage<QVXFRCPpgGeneral>(access);
    for (int id : {int(QVXFRCPpgGeneral::ShowTitleCheck), int(QVXFRCPpgGeneral::ShowSubtitleCheck)})
        EXPECT_TRUE(page->Control(id)->isEnabled()) << id;
    page->ControlAs<QRadioButton>(QVXFRCPpgGeneral::N2VolumeRadio)->click();
    page->ControlAs<QCheckBox>(QVXFRCPpgGeneral::ShowAxisTitlesCheck)->click();
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetGraphType(), 1);
    EXPECT_TRUE(control.GetShowAxisTitles());
}

// Switching axes only shows the other group; both groups are written together.
TEST_F(FRCPages, BothAxesKeepWhatWasSetWhicheverIsShown)
{
    auto page = QVXLoadedPage<Axis>(access);
    // Asks for the widget's own hidden state. isVisible would also depend on every parent being on
    // screen.
    auto shown = [&](int id) { return !page->Control(id)->isHidden(); };
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Axis::TimeRadio)->isChecked());
    EXPECT_TRUE(shown(Axis::TimeMaxEdit));
    EXPECT_FALSE(shown(Axis::VolumeMaxEdit));
    // The label belongs to both axes and is checked again after the switch.
    EXPECT_TRUE(shown(Axis::AutoscaleLabel));

    page->ControlAs<QVXWrappingSpinBox>(Axis::TimeMaxSpin)->setValue(6);
    page->ControlAs<QVXWrappingSpinBox>(Axis::TimeLabelsSpin)->setValue(2);
    page->ControlAs<QRadioButton>(Axis::VolumeRadio)->click();
    EXPECT_TRUE(shown(Axis::VolumeMaxEdit));
    EXPECT_FALSE(shown(Axis::TimeGridCheck));
    EXPECT_TRUE(shown(Axis::AutoscaleLabel));
    page->ControlAs<QVXWrappingSpinBox>(Axis::VolumeMaxSpin)->setValue(4);
    page->ControlAs<QCheckBox>(Axis::VolumeGridCheck)->click();
    page->ControlAs<QRadioButton>(Axis::TimeRadio)->click();
    // The 6 has survived being hidden and shown again, before anything was applied.
    EXPECT_EQ(page->ControlAs<QVXWrappingSpinBox>(Axis::TimeMaxSpin)->value(), 6);

    // The time group is the one on show, yet the volume maximum and grid are written too.
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetTimeMax(), 6);
    EXPECT_EQ(control.GetTimeLabelsEvery(), 2);
    EXPECT_EQ(control.GetVolumeMax(), 4);
    EXPECT_TRUE(control.GetVolumeGrid());
}

// The arrows stop at 10 and wrap; the page would take up to 180 minutes,
// but the control keeps only 0..10, so a larger value becomes automatic.
TEST_F(FRCPages, TheTimeMaximumSpinsToTenAndTheControlRuleDecidesBeyond)
{
    auto page = QVXLoadedPage<Axis>(access);
    auto* timeMax = page->ControlAs<QVXWrappingSpinBox>(Axis::TimeMaxSpin);
    ASSERT_NE(timeMax, nullptr);
    timeMax->setValue(10);
    timeMax->stepBy(1);
    EXPECT_EQ(timeMax->value(), 0);

    // A spin box clamps setValue to its range, so without widening it 150 would become 10. The
    // page accepts 150, but the control turns it into 0.
    timeMax->setRange(0, 300);
    timeMax->setValue(150);
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetTimeMax(), 0);

    // Changed behind the loaded page's back: if the refused apply below wrote any volume value
    // from the page, this 3 would be lost.
    control.SetVolumeMax(3);
    timeMax->setValue(181);
    {
        QVXCapturedMessages messages;
        EXPECT_FALSE(page->ApplyPage());
        EXPECT_EQ(messages.BoxTexts(),
                  std::vector<std::string>{"Please enter an integer between 0 and 180."});
    }
    EXPECT_EQ(control.GetVolumeMax(), 3);
}
} // namespace
