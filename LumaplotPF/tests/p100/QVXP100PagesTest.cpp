#include "QVXP100PpgAxis.h"
#include "QVXP100PpgGeneral.h"

#include "QVXCapturedReports.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXP100Ctrl.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageList.h"
#include "QVXWrappingSpinBox.h"
#include "fvc/FVCTestApp.h"

#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Axis = QVXP100PpgAxis;
using General = QVXP100PpgGeneral;

class P100Pages : public ::testing::Test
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
    QVXP100Ctrl control;
    QVXGraphControlPropertyAccess access{&control};
};

TEST_F(P100Pages, EveryPageFindsItsProperties)
{
    QVXCapturedReports reports;
    std::unique_ptr<QVXPropertyFrame> frame(QVXPropertyPageList::MakeFrameFor(control, nullptr));
    EXPECT_EQ(frame->PageCount(), 6);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
}

TEST_F(P100Pages, InRealTimeTheGraphTypeStaysTheMontage)
{
    for (short drawMode : {short(0), short(2)})
    {
        control.SetDrawMode(drawMode);
        auto page = Loaded<General>();
        for (int id :
             {int(General::ShowTitleCheck), int(General::ShowSubtitleCheck), int(General::OverlayRadio)})
            EXPECT_EQ(page->Control(id)->isEnabled(), drawMode == 0) << id << " mode " << drawMode;
        EXPECT_TRUE(page->ControlAs<QRadioButton>(General::MontageRadio)->isChecked());
    }
}

TEST_F(P100Pages, EachAxisShowsItsGroupAndThePressureIsLimitedFromBelow)
{
    auto page = Loaded<Axis>();
    auto* limit = page->ControlAs<QLabel>(Axis::MaximumLabel);
    EXPECT_EQ(limit->text(), "Maximum:");
    page->ControlAs<QRadioButton>(Axis::PressureRadio)->click();
    EXPECT_EQ(limit->text(), "Minimum:");
    EXPECT_TRUE(Shown(*page, Axis::PressureMinEdit));
    EXPECT_FALSE(Shown(*page, Axis::TimeMaxEdit));
    page->ControlAs<QRadioButton>(Axis::CO2Radio)->click();
    EXPECT_EQ(limit->text(), "Maximum:");
    EXPECT_TRUE(Shown(*page, Axis::CO2MaxEdit));
    EXPECT_FALSE(Shown(*page, Axis::PressureMinEdit));

    auto* pressure = page->ControlAs<QVXWrappingSpinBox>(Axis::PressureMinSpin);
    pressure->stepBy(-1);
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetPressureMin(), -1);
}

TEST_F(P100Pages, StartVolumeStepsHalfLitresAndWraps)
{
    control.SetStartVolume(8500);
    auto page = Loaded<Axis>();
    auto* startVolume = page->ControlAs<QVXWrappingSpinBox>(Axis::StartVolumeSpin);
    EXPECT_EQ(startVolume->text(), "8.5");
    startVolume->stepBy(1);
    EXPECT_EQ(startVolume->text(), "9.0");
    startVolume->stepBy(1);
    EXPECT_EQ(startVolume->text(), "0.0");
    startVolume->stepBy(-1);
    EXPECT_EQ(startVolume->text(), "9.0");
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetStartVolume(), 9000);
}
} // namespace
