/*
 * Checks the property pages of the dynamic graph by loading each page, clicking its radio buttons
 * and looking at the result, either in the control after ApplyPage or in which fields the page
 * shows.
 */
#include "QVXDynamicPpgAxis.h"
#include "QVXDynamicPpgGeneral.h"

#include "QVXDynamicCtrl.h"
#include "pages/QVXControlPagesFixture.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace
{
using Axis = QVXDynamicPpgAxis;
using General = QVXDynamicPpgGeneral;

using DynamicPages = QVXControlPagesTest<QVXDynamicCtrl>;

TEST_F(DynamicPages, TheGraphTypeApplies)
{
    auto general = QVXLoadedPage<General>(access);
    // A click changes just the page; the control takes the new type when ApplyPage succeeds.
    general->ControlAs<QRadioButton>(General::PressureVolumeRadio)->click();
    ASSERT_TRUE(general->ApplyPage());
    EXPECT_EQ(control.GetGraphType(), 2);
}

TEST_F(DynamicPages, TheFlowAxisHidesTheVolumeSettings)
{
    auto page = QVXLoadedPage<Axis>(access);
    // The volume fields are brought up first, so that their absence after the second click is due
    // to choosing flow and not to the page's initial state.
    page->ControlAs<QRadioButton>(Axis::VolumeRadio)->click();
    EXPECT_TRUE(QVXShown(*page, Axis::ExpiratoryDownCheck));
    page->ControlAs<QRadioButton>(Axis::FlowRadio)->click();
    for (int id : std::initializer_list<int>{Axis::ExpiratoryDownCheck, Axis::StartVolumeEdit,
                                             Axis::StartVolumeAutoLabel})
        EXPECT_FALSE(QVXShown(*page, id)) << id;
    for (int id : std::initializer_list<int>{Axis::FlowMaxEdit, Axis::FlowLabelsEdit, Axis::FlowGridCheck,
                                             Axis::AutoscaleLabel})
        EXPECT_TRUE(QVXShown(*page, id)) << id;
}
} // namespace
