#include "QVXStaticPpgAxis.h"
#include "QVXStaticPpgGeneral.h"

#include "QVXCapturedReports.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageList.h"
#include "QVXStaticCtrl.h"
#include "QVXWrappingSpinBox.h"
#include "fvc/FVCTestApp.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Axis = QVXStaticPpgAxis;
using General = QVXStaticPpgGeneral;

class StaticPages : public ::testing::Test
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
    QVXStaticCtrl control;
    QVXGraphControlPropertyAccess access{&control};
};

TEST_F(StaticPages, EveryPageFindsItsProperties)
{
    QVXCapturedReports reports;
    std::unique_ptr<QVXPropertyFrame> frame(QVXPropertyPageList::MakeFrameFor(control, nullptr));
    EXPECT_EQ(frame->PageCount(), 6);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
}

TEST_F(StaticPages, TheLiveGraphLocksThePressureGraphsAndTheTitles)
{
    for (short drawMode : {short(0), short(2)})
    {
        control.SetDrawMode(drawMode);
        auto page = Loaded<General>();
        for (int id : {General::ShowTitleCheck, General::ShowSubtitleCheck, General::PressureVolumeRadio,
                       General::PressurePercentTLCRadio})
            EXPECT_EQ(page->Control(id)->isEnabled(), drawMode == 0) << id << " mode " << drawMode;
        EXPECT_TRUE(page->Control(General::TimePressureFlowRadio)->isEnabled());
    }
}

TEST_F(StaticPages, GraphTypeAndAxisGroups)
{
    auto general = Loaded<General>();
    general->ControlAs<QRadioButton>(General::PressurePercentTLCRadio)->click();
    ASSERT_TRUE(general->ApplyPage());
    EXPECT_EQ(control.GetGraphType(), QVXStaticProperties::PressurePercentTLC);

    auto axis = Loaded<Axis>();
    EXPECT_TRUE(Shown(*axis, Axis::TimeMaxEdit));
    axis->ControlAs<QRadioButton>(Axis::PercentTLCRadio)->click();
    EXPECT_TRUE(Shown(*axis, Axis::UsePredictedTLCCheck));
    EXPECT_FALSE(Shown(*axis, Axis::AutoscaleLabel));
    EXPECT_TRUE(Shown(*axis, Axis::MaximumLabel));
    axis->ControlAs<QRadioButton>(Axis::VolumeRadio)->click();
    EXPECT_TRUE(Shown(*axis, Axis::StartVolumeEdit));
    EXPECT_TRUE(Shown(*axis, Axis::AutoscaleLabel));
    EXPECT_FALSE(Shown(*axis, Axis::UsePredictedTLCCheck));
}

TEST_F(StaticPages, StartVolumeWrapsAndAPressureOutsideTheSpinSurvives)
{
    control.SetStartVolume(9000);
    control.SetPressureMax(-20);
    auto page = Loaded<Axis>();
    auto* startVolume = page->ControlAs<QVXWrappingSpinBox>(Axis::StartVolumeSpin);
    EXPECT_EQ(startVolume->text(), "9.0");
    startVolume->stepBy(1);
    EXPECT_EQ(startVolume->text(), "0.0");
    startVolume->stepBy(-1);
    EXPECT_EQ(startVolume->text(), "9.0");
    startVolume->stepBy(1);
    auto* pressureStep = page->ControlAs<QVXWrappingSpinBox>(Axis::PressureLabelsSpin);
    pressureStep->stepBy(1);
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetStartVolume(), 0);
    EXPECT_EQ(control.GetPressureLabelsEvery(), 10);
    EXPECT_EQ(control.GetPressureMax(), -20);
}
} // namespace
