#include "QVXStrapPpgAxis.h"
#include "QVXStrapPpgGeneral.h"

#include "QVXCapturedReports.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageList.h"
#include "QVXStrapCtrl.h"
#include "QVXWrappingSpinBox.h"
#include "fvc/FVCTestApp.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Axis = QVXStrapPpgAxis;

class StrapPages : public ::testing::Test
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
    QVXStrapCtrl control;
    QVXGraphControlPropertyAccess access{&control};
};

TEST_F(StrapPages, EveryPageFindsItsProperties)
{
    QVXCapturedReports reports;
    std::unique_ptr<QVXPropertyFrame> frame(QVXPropertyPageList::MakeFrameFor(control, nullptr));
    EXPECT_EQ(frame->PageCount(), 6);
    EXPECT_EQ(QVXPropertyPageList::PageNamesOf("QVXStrapCtrl").at(1), "QVXStrapPpgAxis");
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
}

TEST_F(StrapPages, GeneralPageOfTheLiveInstanceLocksFourOptions)
{
    for (short drawMode : {short(0), short(2)})
    {
        control.SetDrawMode(drawMode);
        auto page = Loaded<QVXStrapPpgGeneral>();
        for (int id : {290, 291, 217, 218})
            EXPECT_EQ(page->Control(id)->isEnabled(), drawMode == 0) << id << " mode " << drawMode;
        EXPECT_TRUE(page->Control(224)->isEnabled());
    }
}

TEST_F(StrapPages, AxisRadiosShowTheirOwnSettings)
{
    auto page = Loaded<Axis>();
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Axis::TimeRadio)->isChecked());
    EXPECT_TRUE(Shown(*page, Axis::TimeMaxEdit));
    EXPECT_FALSE(Shown(*page, Axis::PressureMaxEdit));

    page->ControlAs<QRadioButton>(Axis::PressureRadio)->click();
    EXPECT_TRUE(Shown(*page, Axis::PressureMaxEdit));
    EXPECT_TRUE(Shown(*page, Axis::MaximumLabel));
    const int hiddenIds[] = {Axis::TimeMaxEdit, Axis::VolumeMaxEdit, Axis::LabelsEveryLabel,
                             Axis::StartVolumeEdit};
    for (int hidden : hiddenIds)
        EXPECT_FALSE(Shown(*page, hidden)) << hidden;

    page->ControlAs<QRadioButton>(Axis::VolumeRadio)->click();
    const int shownIds[] = {Axis::VolumeMaxEdit, Axis::StartVolumeEdit, Axis::StartVolumeAutoLabel,
                            Axis::ExpiratoryDownCheck};
    for (int shown : shownIds)
        EXPECT_TRUE(Shown(*page, shown)) << shown;
    EXPECT_FALSE(Shown(*page, Axis::PressureMaxEdit));
}

TEST_F(StrapPages, PressureStepsByFiveAndStartVolumeTravelsInMillilitres)
{
    control.SetStartVolume(8500);
    auto page = Loaded<Axis>();
    auto* pressure = page->ControlAs<QVXWrappingSpinBox>(Axis::PressureMaxSpin);
    EXPECT_EQ(pressure->value(), 50);
    pressure->stepBy(1);
    EXPECT_EQ(pressure->value(), 55);
    pressure->setValue(100);
    pressure->stepBy(1);
    EXPECT_EQ(pressure->value(), 30);

    auto* startVolume = page->ControlAs<QVXWrappingSpinBox>(Axis::StartVolumeSpin);
    EXPECT_EQ(startVolume->text(), "8.5");
    startVolume->stepBy(1);
    EXPECT_EQ(startVolume->text(), "9.0");
    startVolume->stepBy(1);
    EXPECT_EQ(startVolume->text(), "0.0");
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetStartVolume(), 0);
    EXPECT_EQ(control.GetPressureMax(), 30);
}

TEST_F(StrapPages, APressureMaximumOutsideTheSpinSurvivesApplyingThePage)
{
    // The setter keeps -100..100, the spin offers 30..100 only.
    control.SetPressureMax(20);
    auto page = Loaded<Axis>();
    page->ControlAs<QVXWrappingSpinBox>(Axis::TimeMaxSpin)->stepBy(1);
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetPressureMax(), 20);
    EXPECT_EQ(control.GetTimeMax(), 61);
}
} // namespace
