/*
 * Checks the property pages of the MIP/MEP control: which fields they show, how their spin boxes
 * step, and what reaches the control on applying. A page takes its values from the control when it
 * is loaded, clicks and steps then change the page alone, and ApplyPage writes back. Tests
 * therefore set the control up before loading a page and read it after applying.
 */
#include "QVXMIPMEPPpgAxis.h"
#include "QVXMIPMEPPpgGeneral.h"

#include "QVXMIPMEPCtrl.h"
#include "QVXWrappingSpinBox.h"
#include "pages/QVXControlPagesFixture.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace
{
using Axis = QVXMIPMEPPpgAxis;
using General = QVXMIPMEPPpgGeneral;

using MIPMEPPages = QVXControlPagesTest<QVXMIPMEPCtrl>;

TEST_F(MIPMEPPages, GeneralPageShowsNormalsForTheOverlay)
{
    // This page is loaded while the control still shows the time graph. The next one has to be
    // loaded anew after SetGraphType to pick up the overlay.
    EXPECT_FALSE(QVXShown(*QVXLoadedPage<General>(access), General::ShowNormalsCheck));
    control.SetGraphType(1);
    auto page = QVXLoadedPage<General>(access);
    EXPECT_TRUE(QVXShown(*page, General::ShowNormalsCheck));
    // The check box disappears on the click itself, before anything is applied; the graph type
    // follows with ApplyPage.
    page->ControlAs<QRadioButton>(General::TimeGraphRadio)->click();
    EXPECT_FALSE(QVXShown(*page, General::ShowNormalsCheck));
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetGraphType(), 0);
}

TEST_F(MIPMEPPages, AxisRadiosShowTheirOwnSettings)
{
    auto page = QVXLoadedPage<Axis>(access);
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Axis::TimeRadio)->isChecked());
    EXPECT_TRUE(QVXShown(*page, Axis::TimeMaxEdit));
    struct Case
    {
        int radio;
        std::vector<int> shown;
        std::vector<int> hidden;
    };
    const Case cases[] = {
        {Axis::PressureRadio,
         {Axis::PressureMaxEdit, Axis::PressureLabelsEdit, Axis::PressureGridCheck, Axis::AutoscaleLabel},
         {Axis::TimeMaxEdit, Axis::PercentTLCMaxEdit, Axis::StartVolumeEdit}},
        {Axis::PercentTLCRadio,
         {Axis::PercentTLCMaxEdit, Axis::PercentTLCLabelsEdit, Axis::PercentTLCGridCheck},
         {Axis::AutoscaleLabel, Axis::PressureMaxEdit, Axis::VolumeMaxEdit}},
        {Axis::VolumeRadio,
         {Axis::VolumeMaxEdit, Axis::ExpiratoryDownCheck, Axis::StartVolumeEdit, Axis::StartVolumeAutoLabel},
         {Axis::PercentTLCGridCheck, Axis::TimeGridCheck}},
    };
    // All rows run on the same page, so each click must also hide what the row before had shown.
    // The volume row, for example, checks that the % TLC grid box is gone again.
    for (const Case& c : cases)
    {
        page->ControlAs<QRadioButton>(c.radio)->click();
        for (int id : c.shown)
            EXPECT_TRUE(QVXShown(*page, id)) << c.radio << " " << id;
        for (int id : c.hidden)
            EXPECT_FALSE(QVXShown(*page, id)) << c.radio << " " << id;
    }
}

TEST_F(MIPMEPPages, SpinsStepByTheirAccelerations)
{
    auto page = QVXLoadedPage<Axis>(access);
    auto* pressure = page->ControlAs<QVXWrappingSpinBox>(Axis::PressureMaxSpin);
    EXPECT_EQ(pressure->value(), 0);
    // One step moves the pressure by 25, and stepping up from the top value of 250 wraps round to
    // 0. The % TLC spin goes by 10, from 100 to 90.
    pressure->stepBy(1);
    EXPECT_EQ(pressure->value(), 25);
    pressure->setValue(250);
    pressure->stepBy(1);
    EXPECT_EQ(pressure->value(), 0);
    auto* tlc = page->ControlAs<QVXWrappingSpinBox>(Axis::PercentTLCMaxSpin);
    EXPECT_EQ(tlc->value(), 100);
    tlc->stepBy(-1);
    EXPECT_EQ(tlc->value(), 90);

    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetPercentTLCMax(), 90);
}

TEST_F(MIPMEPPages, ValuesTheSpinsDoNotOfferSurviveApplyingThePage)
{
    // The setters keep -250..250 and 0..100; the spins offer 0..250 and 10..100.
    control.SetPressureMax(-100);
    control.SetPercentTLCMax(5);
    auto page = QVXLoadedPage<Axis>(access);
    // Changing the time gives the page a real edit to apply. The two values outside the spins'
    // ranges must come through untouched, not pulled to the nearest value on offer, such as 0 for
    // -100 or 10 for 5.
    page->ControlAs<QVXWrappingSpinBox>(Axis::TimeMaxSpin)->stepBy(1);
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetPressureMax(), -100);
    EXPECT_EQ(control.GetPercentTLCMax(), 5);
    EXPECT_EQ(control.GetTimeMax(), 1);
}
} // namespace
