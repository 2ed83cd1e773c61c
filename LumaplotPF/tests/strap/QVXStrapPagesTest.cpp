/*
 * Checks the axis property page of the strap control: which edits appear for the chosen radio
 * button, how the pressure spin box steps, and what applying the page writes back. A test sets the
 * control first, then loads the page, acts on its widgets, and reads the control after ApplyPage.
 */
#include "QVXStrapPpgAxis.h"

#include "QVXStrapCtrl.h"
#include "QVXWrappingSpinBox.h"
#include "pages/QVXControlPagesFixture.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace
{
using Axis = QVXStrapPpgAxis;

using StrapPages = QVXControlPagesTest<QVXStrapCtrl>;

TEST_F(StrapPages, AxisRadiosShowTheirOwnSettings)
{
    auto page = QVXLoadedPage<Axis>(access);
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Axis::TimeRadio)->isChecked());
    EXPECT_TRUE(QVXShown(*page, Axis::TimeMaxEdit));
    EXPECT_FALSE(QVXShown(*page, Axis::PressureMaxEdit));

    // The click must swap the edits at once, with no ApplyPage in between.
    page->ControlAs<QRadioButton>(Axis::PressureRadio)->click();
    EXPECT_TRUE(QVXShown(*page, Axis::PressureMaxEdit));
    EXPECT_TRUE(QVXShown(*page, Axis::MaximumLabel));
    const int hiddenIds[] = {Axis::TimeMaxEdit, Axis::VolumeMaxEdit, Axis::LabelsEveryLabel,
                             Axis::StartVolumeEdit};
    for (int hidden : hiddenIds)
        EXPECT_FALSE(QVXShown(*page, hidden)) << hidden;

    page->ControlAs<QRadioButton>(Axis::VolumeRadio)->click();
    const int shownIds[] = {Axis::VolumeMaxEdit, Axis::StartVolumeEdit, Axis::StartVolumeAutoLabel,
                            Axis::ExpiratoryDownCheck};
    for (int shown : shownIds)
        EXPECT_TRUE(QVXShown(*page, shown)) << shown;
    EXPECT_FALSE(QVXShown(*page, Axis::PressureMaxEdit));
}

TEST_F(StrapPages, PressureStepsByFiveAndWraps)
{
    auto page = QVXLoadedPage<Axis>(access);
    auto* pressure = page->ControlAs<QVXWrappingSpinBox>(Axis::PressureMaxSpin);
    EXPECT_EQ(pressure->value(), 50);
    pressure->stepBy(1);
    EXPECT_EQ(pressure->value(), 55);
    // 100 is the top of the spin, so one more step wraps to the bottom, 30, instead of going to
    // 105.
    pressure->setValue(100);
    pressure->stepBy(1);
    EXPECT_EQ(pressure->value(), 30);

    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetPressureMax(), 30);
}

TEST_F(StrapPages, APressureMaximumOutsideTheSpinSurvivesApplyingThePage)
{
    // The setter keeps -100..100, the spin offers 30..100 only.
    control.SetPressureMax(20);
    auto page = QVXLoadedPage<Axis>(access);
    // Changing another field gives ApplyPage something to write, while 20 lies below the spin's
    // minimum and would come back as 30 if the clamped display were stored.
    page->ControlAs<QVXWrappingSpinBox>(Axis::TimeMaxSpin)->stepBy(1);
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetPressureMax(), 20);
    EXPECT_EQ(control.GetTimeMax(), 61);
}
} // namespace
