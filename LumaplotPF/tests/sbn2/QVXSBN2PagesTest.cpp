/*
 * Tests how the property pages of the nitrogen washout graph control load its settings, check them
 * and write them back. Each test puts the control into a known state, loads a page from it through
 * the fixture, works the page's widgets and calls ApplyPage. The control's getters then show what
 * was written. Settings a page should pick up, such as the draw mode, must be made before the page
 * is loaded.
 */
#include "QVXCapturedMessages.h"
#include "QVXSBN2Ctrl.h"
#include "QVXSBN2PpgAxis.h"
#include "QVXSBN2PpgGeneral.h"
#include "QVXWrappingSpinBox.h"
#include "pages/QVXControlPagesFixture.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace
{
using SBN2Pages = QVXControlPagesTest<QVXSBN2Ctrl>;
using Axis = QVXSBN2PpgAxis;
using General = QVXSBN2PpgGeneral;

TEST_F(SBN2Pages, EveryPageFindsItsProperties)
{
    QVXExpectEveryPageFindsItsProperties(control, 6);
}

// Volume settings changed before the switch to nitrogen must survive while their widgets are
// hidden, because a single ApplyPage at the end writes both axes.
TEST_F(SBN2Pages, TheAxisPageShowsOneAxisAtATimeAndWritesBoth)
{
    auto page = QVXLoadedPage<Axis>(access);
    // isHidden reads the widget's own flag, so it also answers correctly while the page is not on
    // screen, where isVisible would be false for every widget.
    auto shown = [&](int id) { return !page->Control(id)->isHidden(); };
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Axis::VolumeRadio)->isChecked());
    for (int id : {int(Axis::VolumeMaxEdit), int(Axis::VolumeLabelsEdit), int(Axis::VolumeGridCheck),
                   int(Axis::InvertVolumeDataCheck), int(Axis::MaximumLabel)})
        EXPECT_TRUE(shown(id)) << id;
    for (int id : {Axis::N2MaxEdit, Axis::N2LabelsEdit, Axis::N2GridCheck})
        EXPECT_FALSE(shown(id)) << id;
    EXPECT_EQ(page->Control(Axis::TimeMaxEdit), nullptr);

    page->ControlAs<QVXWrappingSpinBox>(Axis::VolumeMaxSpin)->setValue(6);
    page->ControlAs<QCheckBox>(Axis::InvertVolumeDataCheck)->click();
    page->ControlAs<QRadioButton>(Axis::N2Radio)->click();
    for (int id : {int(Axis::N2MaxEdit), int(Axis::N2LabelsEdit), int(Axis::N2GridCheck),
                   int(Axis::MaximumLabel), int(Axis::AutoscaleLabel)})
        EXPECT_TRUE(shown(id)) << id;
    for (int id : {int(Axis::VolumeMaxEdit), int(Axis::InvertVolumeDataCheck)})
        EXPECT_FALSE(shown(id)) << id;
    // The nitrogen arrows step by 5 and wrap.
    auto* labels = page->ControlAs<QVXWrappingSpinBox>(Axis::N2LabelsSpin);
    // One step of 5 lands on 15, so the page loaded with 10.
    labels->stepBy(1);
    EXPECT_EQ(labels->value(), 15);
    labels->setValue(50);
    // Stepping up from 50 wraps to 5, not 0, and that 5 is what ApplyPage writes below.
    labels->stepBy(1);
    EXPECT_EQ(labels->value(), 5);
    page->ControlAs<QCheckBox>(Axis::N2GridCheck)->click();
    EXPECT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetVolumeMax(), 6);
    EXPECT_TRUE(control.GetInvertVolumeData());
    EXPECT_EQ(control.GetN2LabelsEvery(), 5);
    EXPECT_TRUE(control.GetN2Grid());
}

// The page checks the nitrogen maximum for 0..180 before anything is
// written; the control then keeps only 0..100 (automatic otherwise). The
// arrows stay within 0..100, so a larger value can only come from elsewhere.
TEST_F(SBN2Pages, TheNitrogenMaximumMeetsThePagesCheckBeforeTheControlsRule)
{
    control.SetN2Max(40);
    auto page = QVXLoadedPage<Axis>(access);
    auto* N2Max = page->ControlAs<QVXWrappingSpinBox>(Axis::N2MaxSpin);
    ASSERT_NE(N2Max, nullptr);
    EXPECT_EQ(N2Max->maximum(), 100);
    EXPECT_EQ(N2Max->singleStep(), 5);
    // With its maximum of 100 the spin box would cut 181 and 150 down to 100, and neither check
    // would be reached.
    N2Max->setRange(0, 300);
    N2Max->setValue(181);
    // A valid change goes along with the bad one. It must not reach the control either, so the
    // volume maximum is still 0 after the refusal.
    page->ControlAs<QVXWrappingSpinBox>(Axis::VolumeMaxSpin)->setValue(3);
    {
        QVXCapturedMessages messages;
        EXPECT_FALSE(page->ApplyPage());
        EXPECT_EQ(messages.BoxTexts(),
                  std::vector<std::string>{"Please enter an integer between 0 and 180."});
    }
    EXPECT_EQ(control.GetN2Max(), 40);
    EXPECT_EQ(control.GetVolumeMax(), 0);

    // 150 passes the page's check but not the control's, which stores 0. A true result from
    // ApplyPage therefore does not mean that the number was kept as typed.
    N2Max->setValue(150);
    EXPECT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetN2Max(), 0);
    EXPECT_EQ(control.GetVolumeMax(), 3);
}

TEST_F(SBN2Pages, WhileDrawingLiveTheInversionAndTitlesCannotBeChanged)
{
    auto general = QVXLoadedPage<General>(access);
    EXPECT_TRUE(general->Control(General::ShowTitleCheck)->isEnabled());
    control.SetDrawMode(QVXSBN2Ctrl::RealTimeDrawMode);
    // A second page is loaded because the enabled state is tested on a page that was loaded in the
    // live mode.
    auto live = QVXLoadedPage<General>(access);
    EXPECT_FALSE(live->Control(General::ShowTitleCheck)->isEnabled());
    EXPECT_FALSE(live->Control(General::ShowSubtitleCheck)->isEnabled());
    EXPECT_TRUE(live->Control(General::ShowAxisTitlesCheck)->isEnabled());
    auto axis = QVXLoadedPage<Axis>(access);
    EXPECT_FALSE(axis->Control(Axis::InvertVolumeDataCheck)->isEnabled());
    EXPECT_TRUE(axis->Control(Axis::VolumeMaxEdit)->isEnabled());
    // Applying leaves the draw mode as it was.
    axis->ControlAs<QVXWrappingSpinBox>(Axis::VolumeMaxSpin)->setValue(5);
    EXPECT_TRUE(axis->ApplyPage());
    EXPECT_EQ(control.GetDrawMode(), QVXSBN2Ctrl::RealTimeDrawMode);
    EXPECT_EQ(control.GetVolumeMax(), 5);
}
} // namespace
