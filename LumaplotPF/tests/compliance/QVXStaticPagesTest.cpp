/*
 * Drives the static compliance property pages through their widgets and checks what the pages show
 * and what reaches the control. A page is loaded from the control's current properties, its
 * widgets are clicked or stepped, and ApplyPage writes the result back to the control the fixture
 * owns.
 */
#include "QVXStaticPpgAxis.h"
#include "QVXStaticPpgGeneral.h"

#include "QVXStaticCtrl.h"
#include "QVXWrappingSpinBox.h"
#include "pages/QVXControlPagesFixture.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace
{
using Axis = QVXStaticPpgAxis;
using General = QVXStaticPpgGeneral;

using StaticPages = QVXControlPagesTest<QVXStaticCtrl>;

TEST_F(StaticPages, GraphTypeAndAxisGroups)
{
    auto general = QVXLoadedPage<General>(access);
    general->ControlAs<QRadioButton>(General::PressurePercentTLCRadio)->click();
    ASSERT_TRUE(general->ApplyPage());
    EXPECT_EQ(control.GetGraphType(), QVXStaticProperties::PressurePercentTLC);

    // Loaded only after the general page was applied, so this page starts from the percent TLC
    // graph type.
    auto axis = QVXLoadedPage<Axis>(access);
    EXPECT_TRUE(QVXShown(*axis, Axis::TimeMaxEdit));
    axis->ControlAs<QRadioButton>(Axis::PercentTLCRadio)->click();
    EXPECT_TRUE(QVXShown(*axis, Axis::UsePredictedTLCCheck));
    EXPECT_FALSE(QVXShown(*axis, Axis::AutoscaleLabel));
    EXPECT_TRUE(QVXShown(*axis, Axis::MaximumLabel));
    axis->ControlAs<QRadioButton>(Axis::VolumeRadio)->click();
    EXPECT_TRUE(QVXShown(*axis, Axis::StartVolumeEdit));
    EXPECT_TRUE(QVXShown(*axis, Axis::AutoscaleLabel));
    EXPECT_FALSE(QVXShown(*axis, Axis::UsePredictedTLCCheck));
}

TEST_F(StaticPages, APressureOutsideTheSpinSurvivesApplyingThePage)
{
    control.SetPressureMax(-20);
    auto page = QVXLoadedPage<Axis>(access);
    auto* pressureStep = page->ControlAs<QVXWrappingSpinBox>(Axis::PressureLabelsSpin);
    // Only the label step is touched; applying the page must not write a clipped value over the
    // maximum of -20.
    pressureStep->stepBy(1);
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetPressureLabelsEvery(), 10);
    EXPECT_EQ(control.GetPressureMax(), -20);
}
} // namespace
