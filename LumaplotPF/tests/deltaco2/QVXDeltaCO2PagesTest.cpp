/*
 * Checks the property pages of the delta-CO2 control: which widgets they hide or disable, and what
 * reaches the control once a page is applied. Visibility follows a radio button at once, while the
 * control changes only with ApplyPage.
 */
#include "QVXDeltaCO2Ctrl.h"
#include "QVXDeltaCO2PpgAxis.h"
#include "QVXDeltaCO2PpgGeneral.h"
#include "pages/QVXControlPagesFixture.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using DeltaCO2Pages = QVXControlPagesTest<QVXDeltaCO2Ctrl>;

TEST_F(DeltaCO2Pages, EveryPageFindsItsProperties)
{
    QVXExpectEveryPageFindsItsProperties(control, 6);
}

TEST_F(DeltaCO2Pages, TheExpirogramHidesTheAspectCheckAtOnceAndLiveDrawingLocksOptions)
{
    using General = QVXDeltaCO2PpgGeneral;
    auto page = QVXLoadedPage<General>(access);
    // isHidden asks for the widget's own hidden state, so the answer does not depend on the page
    // being on screen.
    EXPECT_FALSE(page->Control(General::AspectRatioCheck)->isHidden());
    page->ControlAs<QRadioButton>(General::CO2VolumeRadio)->click();
    EXPECT_TRUE(page->Control(General::AspectRatioCheck)->isHidden());
    page->ApplyPage();
    EXPECT_EQ(control.GetGraphType(), 1);

    control.SetDrawMode(QVXDeltaCO2Ctrl::RealTimeDrawMode);
    // A second page is loaded because the draw mode was changed on the control, behind the first
    // page's back.
    auto live = QVXLoadedPage<General>(access);
    for (int id : {General::ShowTitleCheck, General::ShowSubtitleCheck, General::AspectRatioCheck,
                   General::CO2VolumeRadio})
        EXPECT_FALSE(live->Control(id)->isEnabled()) << id;
    EXPECT_TRUE(live->Control(General::ShowAxisTitlesCheck)->isEnabled());
    EXPECT_TRUE(live->Control(General::VolumeCO2TimeRadio)->isEnabled());
}

TEST_F(DeltaCO2Pages, TheAxisPageOpensOnTimeAndTheCO2AxisShowsItsGridOnly)
{
    using Axis = QVXDeltaCO2PpgAxis;
    auto page = QVXLoadedPage<Axis>(access);
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Axis::TimeRadio)->isChecked());
    page->ControlAs<QRadioButton>(Axis::CO2Radio)->click();
    EXPECT_FALSE(page->Control(Axis::CO2GridCheck)->isHidden());
    EXPECT_TRUE(page->Control(Axis::TimeMaxEdit)->isHidden());
    EXPECT_TRUE(page->Control(Axis::MaximumLabel)->isHidden());
    // One click turns the grid on, and the control has it after applying.
    page->ControlAs<QCheckBox>(Axis::CO2GridCheck)->click();
    page->ApplyPage();
    EXPECT_TRUE(control.GetCO2Grid());
}
} // namespace
