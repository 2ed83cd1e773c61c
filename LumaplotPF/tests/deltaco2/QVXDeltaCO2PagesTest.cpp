#include "QVXCapturedReports.h"
#include "QVXDeltaCO2Ctrl.h"
#include "QVXDeltaCO2PpgAxis.h"
#include "QVXDeltaCO2PpgGeneral.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageList.h"
#include "fvc/FVCTestApp.h"

#include <QCheckBox>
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

class DeltaCO2Pages : public ::testing::Test
{
protected:
    QApplication& application = FVCTestApp();
    QVXDeltaCO2Ctrl control;
    QVXGraphControlPropertyAccess access{&control};
};

TEST_F(DeltaCO2Pages, EveryPageFindsItsProperties)
{
    QVXCapturedReports reports;
    std::unique_ptr<QVXPropertyFrame> frame(QVXPropertyPageList::MakeFrameFor(control, nullptr));
    EXPECT_EQ(frame->PageCount(), 6);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
}

TEST_F(DeltaCO2Pages, TheExpirogramHidesTheAspectCheckAtOnceAndLiveDrawingLocksOptions)
{
    using General = QVXDeltaCO2PpgGeneral;
    auto page = Loaded<General>(access);
    EXPECT_FALSE(page->Control(General::AspectRatioCheck)->isHidden());
    page->ControlAs<QRadioButton>(General::CO2VolumeRadio)->click();
    EXPECT_TRUE(page->Control(General::AspectRatioCheck)->isHidden());
    page->ApplyPage();
    EXPECT_EQ(control.GetGraphType(), 1);

    control.SetDrawMode(QVXDeltaCO2Ctrl::RealTimeDrawMode);
    auto live = Loaded<General>(access);
    for (int id : {General::ShowTitleCheck, General::ShowSubtitleCheck, General::AspectRatioCheck,
                   General::CO2VolumeRadio})
        EXPECT_FALSE(live->Control(id)->isEnabled()) << id;
    EXPECT_TRUE(live->Control(General::ShowAxisTitlesCheck)->isEnabled());
    EXPECT_TRUE(live->Control(General::VolumeCO2TimeRadio)->isEnabled());
}

TEST_F(DeltaCO2Pages, TheAxisPageOpensOnTimeAndTheCO2AxisShowsItsGridOnly)
{
    using Axis = QVXDeltaCO2PpgAxis;
    auto page = Loaded<Axis>(access);
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Axis::TimeRadio)->isChecked());
    page->ControlAs<QRadioButton>(Axis::CO2Radio)->click();
    EXPECT_FALSE(page->Control(Axis::CO2GridCheck)->isHidden());
    EXPECT_TRUE(page->Control(Axis::TimeMaxEdit)->isHidden());
    EXPECT_TRUE(page->Control(Axis::MaximumLabel)->isHidden());
    page->ControlAs<QCheckBox>(Axis::CO2GridCheck)->click();
    page->ApplyPage();
    EXPECT_TRUE(control.GetCO2Grid());
}
} // namespace
