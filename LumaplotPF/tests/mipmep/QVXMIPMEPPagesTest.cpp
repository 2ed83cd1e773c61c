#include "QVXMIPMEPPpgAxis.h"
#include "QVXMIPMEPPpgGeneral.h"

#include "QVXCapturedReports.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXMIPMEPCtrl.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageList.h"
#include "QVXWrappingSpinBox.h"
#include "fvc/FVCTestApp.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Axis = QVXMIPMEPPpgAxis;
using General = QVXMIPMEPPpgGeneral;

class MIPMEPPages : public ::testing::Test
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
    QVXMIPMEPCtrl control;
    QVXGraphControlPropertyAccess access{&control};
};

TEST_F(MIPMEPPages, EveryPageFindsItsProperties)
{
    QVXCapturedReports reports;
    std::unique_ptr<QVXPropertyFrame> frame(QVXPropertyPageList::MakeFrameFor(control, nullptr));
    EXPECT_EQ(frame->PageCount(), 6);
    EXPECT_EQ(QVXPropertyPageList::PageNamesOf("QVXMIPMEPCtrl").at(0), "QVXMIPMEPPpgGeneral");
    EXPECT_EQ(QVXPropertyPageList::PageNamesOf("QVXMIPMEPCtrl").at(1), "QVXMIPMEPPpgAxis");
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
}

TEST_F(MIPMEPPages, GeneralPageLocksTitlesAndTheOverlayOutsideReviewAndShowsNormalsForTheOverlay)
{
    for (short drawMode : {short(0), short(1), short(2)})
    {
        control.SetDrawMode(drawMode);
        auto page = Loaded<General>();
        for (int id :
             {int(General::ShowTitleCheck), int(General::ShowSubtitleCheck), int(General::OverlayRadio)})
            EXPECT_EQ(page->Control(id)->isEnabled(), drawMode == 0) << id << " mode " << drawMode;
        EXPECT_TRUE(page->Control(General::ShowAxisTitlesCheck)->isEnabled());
    }
    control.SetDrawMode(0);

    EXPECT_FALSE(Shown(*Loaded<General>(), General::ShowNormalsCheck));
    control.SetGraphType(1);
    auto page = Loaded<General>();
    EXPECT_TRUE(Shown(*page, General::ShowNormalsCheck));
    page->ControlAs<QRadioButton>(General::TimeGraphRadio)->click();
    EXPECT_FALSE(Shown(*page, General::ShowNormalsCheck));
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetGraphType(), 0);
}

TEST_F(MIPMEPPages, AxisRadiosShowTheirOwnSettings)
{
    auto page = Loaded<Axis>();
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Axis::TimeRadio)->isChecked());
    EXPECT_TRUE(Shown(*page, Axis::TimeMaxEdit));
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
    for (const Case& c : cases)
    {
        page->ControlAs<QRadioButton>(c.radio)->click();
        for (int id : c.shown)
            EXPECT_TRUE(Shown(*page, id)) << c.radio << " " << id;
        for (int id : c.hidden)
            EXPECT_FALSE(Shown(*page, id)) << c.radio << " " << id;
    }
}

TEST_F(MIPMEPPages, SpinsStepByTheirAccelerationsAndStartVolumeWrapsBetweenNineLitresAndZero)
{
    control.SetStartVolume(9000);
    auto page = Loaded<Axis>();
    auto* pressure = page->ControlAs<QVXWrappingSpinBox>(Axis::PressureMaxSpin);
    EXPECT_EQ(pressure->value(), 0);
    pressure->stepBy(1);
    EXPECT_EQ(pressure->value(), 25);
    pressure->setValue(250);
    pressure->stepBy(1);
    EXPECT_EQ(pressure->value(), 0);
    auto* tlc = page->ControlAs<QVXWrappingSpinBox>(Axis::PercentTLCMaxSpin);
    EXPECT_EQ(tlc->value(), 100);
    tlc->stepBy(-1);
    EXPECT_EQ(tlc->value(), 90);

    auto* startVolume = page->ControlAs<QVXWrappingSpinBox>(Axis::StartVolumeSpin);
    EXPECT_EQ(startVolume->text(), "9.0");
    startVolume->stepBy(1);
    EXPECT_EQ(startVolume->text(), "0.0");
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetStartVolume(), 0);
    EXPECT_EQ(control.GetPercentTLCMax(), 90);
    startVolume->stepBy(-1);
    EXPECT_EQ(startVolume->text(), "9.0");
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetStartVolume(), 9000);
}

TEST_F(MIPMEPPages, ValuesTheSpinsDoNotOfferSurviveApplyingThePage)
{
    // The setters keep -250..250 and 0..100; the spins offer 0..250 and 10..100.
    control.SetPressureMax(-100);
    control.SetPercentTLCMax(5);
    auto page = Loaded<Axis>();
    page->ControlAs<QVXWrappingSpinBox>(Axis::TimeMaxSpin)->stepBy(1);
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control.GetPressureMax(), -100);
    EXPECT_EQ(control.GetPercentTLCMax(), 5);
    EXPECT_EQ(control.GetTimeMax(), 1);
}
} // namespace
