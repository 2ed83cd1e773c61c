#include "QVXPlethPpgAxis.h"
#include "QVXPlethPpgGeneral.h"
#include "QVXPlethPpgPlots.h"

#include "QVXCapturedReports.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXPlethCtrl.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageList.h"
#include "QVXWrappingSpinBox.h"
#include "fvc/FVCTestApp.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Axis = QVXPlethPpgAxis;

class PlethPages : public ::testing::Test
{
protected:
    template <typename Page> std::unique_ptr<Page> Loaded()
    {
        auto page = std::make_unique<Page>();
        page->SetTargets({&access});
        page->LoadPage();
        return page;
    }
    static bool Shown(const QVXPropertyPage& page, int id) { return !page.Control(id)->isHidden(); }

    QApplication& application = FVCTestApp();
    QVXPlethCtrl control;
    QVXGraphControlPropertyAccess access{&control};
};

TEST_F(PlethPages, EveryPageFindsItsProperties)
{
    QVXCapturedReports reports;
    std::unique_ptr<QVXPropertyFrame> frame(QVXPropertyPageList::MakeFrameFor(control, nullptr));
    EXPECT_EQ(frame->PageCount(), 7);
    EXPECT_EQ(QVXPropertyPageList::PageNamesOf("QVXPlethCtrl").at(2), "QVXPlethPpgPlots");
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
}

TEST_F(PlethPages, TheLiveGraphLocksTheGeneralAndPlotsPagesButNotTheAxes)
{
    for (short drawMode : {short(0), short(1), short(2)})
    {
        control.SetDrawMode(drawMode);
        const bool editable = drawMode != 2;
        auto general = Loaded<QVXPlethPpgGeneral>();
        for (int id : {290, 291, 217, 218})
            EXPECT_EQ(general->Control(id)->isEnabled(), editable) << id << " mode " << drawMode;
        auto plots = Loaded<QVXPlethPpgPlots>();
        for (int id : {262, 263, 264, 265, 266, 267})
            EXPECT_EQ(plots->Control(id)->isEnabled(), editable) << id << " mode " << drawMode;
        auto axis = Loaded<Axis>();
        for (int id : {Axis::ShowMouthPressureCheck, Axis::MouthPressureMaxEdit})
            EXPECT_TRUE(axis->Control(id)->isEnabled()) << id << " mode " << drawMode;
    }
}

TEST_F(PlethPages, AxisRadiosShowTheirOwnSettings)
{
    auto page = Loaded<Axis>();
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Axis::MouthPressureRadio)->isChecked());
    EXPECT_TRUE(Shown(*page, Axis::MouthPressureMaxEdit));
    EXPECT_FALSE(Shown(*page, Axis::FlowMaxEdit));
    EXPECT_FALSE(Shown(*page, Axis::OpenBoxMaxEdit));

    page->ControlAs<QRadioButton>(Axis::BoxPressureRadio)->click();
    for (int id : {Axis::OpenBoxMaxEdit, Axis::OpenBoxMaxLabel, Axis::ClosedBoxMaxEdit,
                   Axis::ClosedBoxMaxLabel, Axis::ShowBoxPressureCheck, Axis::MaximumLabel})
        EXPECT_TRUE(Shown(*page, id)) << id;
    for (int id : {Axis::MouthPressureMaxEdit, Axis::ShowMouthPressureCheck, Axis::FlowMaxEdit})
        EXPECT_FALSE(Shown(*page, id)) << id;

    page->ControlAs<QRadioButton>(Axis::FlowRadio)->click();
    EXPECT_TRUE(Shown(*page, Axis::FlowMaxEdit));
    EXPECT_TRUE(Shown(*page, Axis::ShowFlowCheck));
    EXPECT_FALSE(Shown(*page, Axis::ClosedBoxMaxEdit));
}

TEST_F(PlethPages, TheFlowMaximumWrapsAtTheEndsOfItsSpin)
{
    auto page = Loaded<Axis>();
    auto* flow = page->ControlAs<QVXWrappingSpinBox>(Axis::FlowMaxSpin);
    EXPECT_EQ(flow->value(), 3000);
    EXPECT_EQ(flow->text(), "3000");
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
