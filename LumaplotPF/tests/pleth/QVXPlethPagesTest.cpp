/*
 * These tests open the property pages of a pleth control and check how they react to the control
 * and to the user. Each test loads a page through the fixture's access object, works its widgets
 * by ID and reads back what is shown or enabled. Edits reach the control only in the last test,
 * through ApplyPage, after which its getters are read.
 */
#include "QVXPlethPpgAxis.h"
#include "QVXPlethPpgPlots.h"

#include "QVXPlethCtrl.h"
#include "QVXWrappingSpinBox.h"
#include "pages/QVXControlPagesFixture.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace
{
using Axis = QVXPlethPpgAxis;

using PlethPages = QVXControlPagesTest<QVXPlethCtrl>;

TEST_F(PlethPages, TheLiveGraphLocksThePlotsPageButNotTheAxes)
{
    for (short drawMode : {short(0), short(1), short(2)})
    {
        // The mode is set before either page is loaded, and both pages are loaded anew for each
        // mode, so every pass sees pages built under its own mode.
        control.SetDrawMode(drawMode);
        const bool editable = drawMode != 2;
        auto plots = QVXLoadedPage<QVXPlethPpgPlots>(access);
        for (int id : {262, 263, 264, 265, 266, 267})
            EXPECT_EQ(plots->Control(id)->isEnabled(), editable) << id << " mode " << drawMode;
        auto axis = QVXLoadedPage<Axis>(access);
        for (int id : {Axis::ShowMouthPressureCheck, Axis::MouthPressureMaxEdit})
            EXPECT_TRUE(axis->Control(id)->isEnabled()) << id << " mode " << drawMode;
    }
}

TEST_F(PlethPages, AxisRadiosShowTheirOwnSettings)
{
    // Mouth pressure is the group shown on loading; each click must both reveal its own fields and
    // hide those of the group before it.
    auto page = QVXLoadedPage<Axis>(access);
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Axis::MouthPressureRadio)->isChecked());
    EXPECT_TRUE(QVXShown(*page, Axis::MouthPressureMaxEdit));
    EXPECT_FALSE(QVXShown(*page, Axis::FlowMaxEdit));
    EXPECT_FALSE(QVXShown(*page, Axis::OpenBoxMaxEdit));

    page->ControlAs<QRadioButton>(Axis::BoxPressureRadio)->click();
    for (int id : {Axis::OpenBoxMaxEdit, Axis::OpenBoxMaxLabel, Axis::ClosedBoxMaxEdit,
                   Axis::ClosedBoxMaxLabel, Axis::ShowBoxPressureCheck, Axis::MaximumLabel})
        EXPECT_TRUE(QVXShown(*page, id)) << id;
    for (int id : {Axis::MouthPressureMaxEdit, Axis::ShowMouthPressureCheck, Axis::FlowMaxEdit})
        EXPECT_FALSE(QVXShown(*page, id)) << id;

    page->ControlAs<QRadioButton>(Axis::FlowRadio)->click();
    EXPECT_TRUE(QVXShown(*page, Axis::FlowMaxEdit));
    EXPECT_TRUE(QVXShown(*page, Axis::ShowFlowCheck));
    EXPECT_FALSE(QVXShown(*page, Axis::ClosedBoxMaxEdit));
}

TEST_F(PlethPages, TheFlowMaximumWrapsAtTheEndsOfItsSpin)
{
    auto page = QVXLoadedPage<Axis>(access);
    auto* flow = page->ControlAs<QVXWrappingSpinBox>(Axis::FlowMaxSpin);
    EXPECT_EQ(flow->value(), 3000);
    EXPECT_EQ(flow->text(), "3000");
    // The spin runs from 500 to 10000: one step up from 10000 lands on 500, and one step down from
    // 500 returns to 10000, which is the value applied below.
    flow->setValue(10000);
    flow->stepBy(1);
    EXPECT_EQ(flow->value(), 500);
    flow->stepBy(-1);
    EXPECT_EQ(flow->value(), 10000);
    auto* openBox = page->ControlAs<QVXWrappingSpinBox>(Axis::OpenBoxMaxSpin);
    openBox->stepBy(1);
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetFlowMax(), 10000);
    EXPECT_EQ(control.GetBoxPressureMaxForOpenData(), 110);
    // Untouched settings keep their values, also those outside the spins.
    EXPECT_EQ(control.GetMouthPressureMax(), 500);
}
} // namespace
