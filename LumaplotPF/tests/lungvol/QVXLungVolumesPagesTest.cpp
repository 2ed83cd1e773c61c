/*
 * Checks that the property pages of the lung-volume control read its properties and write them
 * back: each page is loaded, its widgets are operated, and ApplyPage must carry the result into
 * the control.
 */
#include "QVXLungVolumesCtrl.h"
#include "QVXLungVolumesPpgAxis.h"
#include "QVXLungVolumesPpgGeneral.h"
#include "QVXWrappingSpinBox.h"
#include "pages/QVXControlPagesFixture.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace
{
using LungVolumesPages = QVXControlPagesTest<QVXLungVolumesCtrl>;

TEST_F(LungVolumesPages, EveryPageFindsItsProperties)
{
    QVXExpectEveryPageFindsItsProperties(control, 3);
}

TEST_F(LungVolumesPages, ThePagesWriteTheAxisStepGridTitleAnd3D)
{
    using Axis = QVXLungVolumesPpgAxis;
    using General = QVXLungVolumesPpgGeneral;
    auto axis = QVXLoadedPage<Axis>(access);
    auto* step = axis->ControlAs<QVXWrappingSpinBox>(Axis::VolumeLabelsSpin);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->minimum(), 1);
    EXPECT_EQ(step->maximum(), 5);
    // The step starts at 1, its minimum, so one step down wraps round to 5.
    step->stepBy(-1);
    axis->ControlAs<QCheckBox>(Axis::VolumeGridCheck)->click();
    EXPECT_TRUE(axis->ApplyPage());
    EXPECT_EQ(control.GetVolumeLabelsEvery(), 5);
    EXPECT_TRUE(control.GetVolumeGrid());

    auto general = QVXLoadedPage<General>(access);
    EXPECT_TRUE(general->ControlAs<QCheckBox>(General::ShowTitleCheck)->isChecked());
    // The clicks toggle from the loaded state: the title goes off and 3D goes on.
    general->ControlAs<QCheckBox>(General::ShowTitleCheck)->click();
    general->ControlAs<QCheckBox>(General::Show3DCheck)->click();
    EXPECT_TRUE(general->ApplyPage());
    EXPECT_FALSE(control.GetShowTitle());
    EXPECT_TRUE(control.GetShow3D());
}
} // namespace
