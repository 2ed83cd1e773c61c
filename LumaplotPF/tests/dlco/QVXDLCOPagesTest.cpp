#include "QVXCapturedReports.h"
#include "QVXDLCOCtrl.h"
#include "QVXDLCOPpgAxis.h"
#include "QVXDLCOPpgGeneral.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageList.h"
#include "QVXWrappingSpinBox.h"
#include "fvc/FVCTestApp.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace
{
template <typename Page> std::unique_ptr<Page> Loaded(IQVXPropertyAccess& control)
{
    auto page = std::make_unique<Page>();
    page->SetTargets({&control});
    page->LoadPage();
    return page;
}

class DLCOPages : public ::testing::Test
{
protected:
    QApplication& application = FVCTestApp();
    QVXDLCOCtrl control;
    QVXGraphControlPropertyAccess access{&control};
};

TEST_F(DLCOPages, EveryPageFindsItsProperties)
{
    QVXCapturedReports reports;
    std::unique_ptr<QVXPropertyFrame> frame(QVXPropertyPageList::MakeFrameFor(control, nullptr));
    EXPECT_EQ(frame->PageCount(), 6);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
}

TEST_F(DLCOPages, GeneralChoosesTheGraphTypeAndLocksTitlesWhileDrawingLive)
{
    auto page = Loaded<QVXDLCOPpgGeneral>(access);
    EXPECT_TRUE(page->Control(QVXDLCOPpgGeneral::ShowTitleCheck)->isEnabled());
    page->ControlAs<QRadioButton>(QVXDLCOPpgGeneral::VoltageTimeRadio)->click();
    page->ApplyPage();
    EXPECT_EQ(control.GetGraphType(), 1);

    control.SetGraphType(0);
    control.SetDrawMode(QVXDLCOCtrl::RealTimeDrawMode);
    auto live = Loaded<QVXDLCOPpgGeneral>(access);
    EXPECT_FALSE(live->Control(QVXDLCOPpgGeneral::ShowTitleCheck)->isEnabled());
    EXPECT_FALSE(live->Control(QVXDLCOPpgGeneral::ShowSubtitleCheck)->isEnabled());
    EXPECT_TRUE(live->Control(QVXDLCOPpgGeneral::ShowAxisTitlesCheck)->isEnabled());
    EXPECT_TRUE(live->Control(QVXDLCOPpgGeneral::VoltageTimeRadio)->isEnabled());
}

TEST_F(DLCOPages, AxisOpensOnTheVolumeTimeGraphsTimeAxisAndShowsOneAxisAtATime)
{
    using Axis = QVXDLCOPpgAxis;
    auto page = Loaded<Axis>(access);
    auto shown = [&](int id) { return !page->Control(id)->isHidden(); };
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Axis::TimeVolumeRadio)->isChecked());
    EXPECT_TRUE(shown(Axis::TimeMaxEdit));
    EXPECT_FALSE(shown(Axis::TimeVoltageMaxEdit));

    page->ControlAs<QRadioButton>(Axis::VoltageRadio)->click();
    EXPECT_TRUE(shown(Axis::VoltageGridCheck));
    for (int id : {int(Axis::MaximumLabel), int(Axis::TimeMaxEdit), int(Axis::VolumeMaxEdit),
                   int(Axis::TimeVoltageMaxEdit), int(Axis::TimeVoltageGridCheck)})
        EXPECT_FALSE(shown(id)) << id;
    page->ControlAs<QRadioButton>(Axis::TimeVoltageRadio)->click();
    EXPECT_TRUE(shown(Axis::TimeVoltageLabelsEdit));

    // Settings of every axis are written, whichever is shown; the start
    // volume steps down from 0 to 9.0 L.
    page->ControlAs<QVXWrappingSpinBox>(Axis::TimeVoltageLabelsSpin)->setValue(15);
    page->ControlAs<QVXWrappingSpinBox>(Axis::TimeMaxSpin)->setValue(40);
    page->ControlAs<QVXWrappingSpinBox>(Axis::StartVolumeSpin)->stepBy(-1);
    page->ApplyPage();
    EXPECT_EQ(control.GetTimeVoltageLabelsEvery(), 15);
    EXPECT_EQ(control.GetTimeVolumeMax(), 40);
    EXPECT_EQ(control.GetStartVolume(), 9000);

    // Opened again, the page shows the volume-time graph's time axis first.
    auto again = Loaded<Axis>(access);
    EXPECT_TRUE(again->ControlAs<QRadioButton>(Axis::TimeVolumeRadio)->isChecked());
}
} // namespace
