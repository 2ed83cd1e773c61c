/*
 * Checks what the occlusion-pressure graph's general and axis pages show after loading from the
 * control, and that a changed pressure limit gets back to it.
 */
#include "QVXP100PpgAxis.h"
#include "QVXP100PpgGeneral.h"

#include "QVXP100Ctrl.h"
#include "QVXWrappingSpinBox.h"
#include "pages/QVXControlPagesFixture.h"

#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace
{
using Axis = QVXP100PpgAxis;
using General = QVXP100PpgGeneral;

using P100Pages = QVXControlPagesTest<QVXP100Ctrl>;

TEST_F(P100Pages, InRealTimeTheGraphTypeStaysTheMontage)
{
    // The page is loaded anew for each mode, since it takes the mode from the control when it
    // loads.
    for (short drawMode : {short(0), short(2)})
    {
        control.SetDrawMode(drawMode);
        auto page = QVXLoadedPage<General>(access);
        EXPECT_TRUE(page->ControlAs<QRadioButton>(General::MontageRadio)->isChecked()) << drawMode;
    }
}

TEST_F(P100Pages, EachAxisShowsItsGroupAndThePressureIsLimitedFromBelow)
{
    auto page = QVXLoadedPage<Axis>(access);
    // One label serves all axes. The pressure axis runs downwards from zero, so its limit is a
    // minimum.
    auto* limit = page->ControlAs<QLabel>(Axis::MaximumLabel);
    EXPECT_EQ(limit->text(), "Maximum:");
    page->ControlAs<QRadioButton>(Axis::PressureRadio)->click();
    EXPECT_EQ(limit->text(), "Minimum:");
    EXPECT_TRUE(QVXShown(*page, Axis::PressureMinEdit));
    EXPECT_FALSE(QVXShown(*page, Axis::TimeMaxEdit));
    page->ControlAs<QRadioButton>(Axis::CO2Radio)->click();
    EXPECT_EQ(limit->text(), "Maximum:");
    EXPECT_TRUE(QVXShown(*page, Axis::CO2MaxEdit));
    EXPECT_FALSE(QVXShown(*page, Axis::PressureMinEdit));

    auto* pressure = page->ControlAs<QVXWrappingSpinBox>(Axis::PressureMinSpin);
    pressure->stepBy(-1);
    // The step is made on the page and has to arrive at the control as -1, with its sign kept.
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetPressureMin(), -1);
}

} // namespace
