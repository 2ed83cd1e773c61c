#include "QVXDynamicPpgAxis.h"
#include "QVXDynamicPpgGeneral.h"

#include "QVXCapturedReports.h"
#include "QVXDynamicCtrl.h"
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
using Axis = QVXDynamicPpgAxis;
using General = QVXDynamicPpgGeneral;

class DynamicPages : public ::testing::Test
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
    QVXDynamicCtrl control;
    QVXGraphControlPropertyAccess access{&control};
};

TEST_F(DynamicPages, EveryPageFindsItsPropertiesAndTheGraphTypeApplies)
{
    QVXCapturedReports reports;
    std::unique_ptr<QVXPropertyFrame> frame(QVXPropertyPageList::MakeFrameFor(control, nullptr));
    EXPECT_EQ(frame->PageCount(), 6);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
    auto general = Loaded<General>();
    general->ControlAs<QRadioButton>(General::PressureVolumeRadio)->click();
    ASSERT_TRUE(general->ApplyPage());
    EXPECT_EQ(control.GetGraphType(), 2);
}

TEST_F(DynamicPages, TitlesAreLockedOutsideTheMontage)
{
    for (short drawMode : {short(0), short(1), short(2)})
    {
        control.SetDrawMode(drawMode);
        auto page = Loaded<General>();
        for (int id : {General::ShowTitleCheck, General::ShowSubtitleCheck})
            EXPECT_EQ(page->Control(id)->isEnabled(), drawMode == 0) << id << " mode " << drawMode;
    }
}

TEST_F(DynamicPages, StartVolumeWrapsAndTheFlowAxisHidesTheVolumeSettings)
{
    control.SetStartVolume(9000);
    auto page = Loaded<Axis>();
    auto* startVolume = page->ControlAs<QVXWrappingSpinBox>(Axis::StartVolumeSpin);
    startVolume->stepBy(1);
    EXPECT_EQ(startVolume->text(), "0.0");
    startVolume->stepBy(-1);
    EXPECT_EQ(startVolume->text(), "9.0");

    page->ControlAs<QRadioButton>(Axis::VolumeRadio)->click();
    EXPECT_TRUE(Shown(*page, Axis::ExpiratoryDownCheck));
    page->ControlAs<QRadioButton>(Axis::FlowRadio)->click();
    for (int id : std::initializer_list<int>{Axis::ExpiratoryDownCheck, Axis::StartVolumeEdit,
                                             Axis::StartVolumeAutoLabel})
        EXPECT_FALSE(Shown(*page, id)) << id;
    for (int id : std::initializer_list<int>{Axis::FlowMaxEdit, Axis::FlowLabelsEdit, Axis::FlowGridCheck,
                                             Axis::AutoscaleLabel})
        EXPECT_TRUE(Shown(*page, id)) << id;
}
} // namespace
