/*
 * Tests the rotation, general, axis and montage pages of the spirometry controls one page at a
 * time, without a frame. QVXLoadedPage gives a page already loaded from an in-memory control; the
 * tests then click radios and boxes or step spin boxes, and check which widgets are shown or
 * enabled. Edits normally reach the control through ApplyPage, but the rotation page writes at
 * once and again when destroyed. Draw mode 0 stands for review and a nonzero mode for live
 * drawing, which locks or frees parts of several pages.
 */
#include "QVX3dFVCPpgRotation.h"
#include "QVXFVCPpgAxis.h"
#include "QVXFVCPpgGeneral.h"
#include "QVXFVCPpgMontage.h"
#include "QVXFlowCalPpgAxis.h"
#include "QVXMVVPpgAxis.h"
#include "QVXPagesTestSupport.h"
#include "pages/QVXControlPagesFixture.h"
#include "QVXSVCPpgAxis.h"
#include "QVXSVCPpgGeneral.h"
#include "QVXWrappingSpinBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
class SpirometryPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { QVXEnsurePagesApplication(); }
};

using Axis = QVXAxisPpgBase;

// Builds the control for an FVC axis page. Only the parameters vary between tests, and draw mode 0
// leaves the page unlocked.
QVXFakeProperties FVCAxisControl(int isovolumeAlignment, bool invertVolumeData, short drawMode = 0)
{
    return QVXFakeProperties{{"TimeMax", 0.0f},
                             {"TimeLabelsEvery", short(2)},
                             {"TimeGrid", false},
                             {"VolumeMax", short(0)},
                             {"VolumeLabelsEvery", short(1)},
                             {"VolumeGrid", true},
                             {"VolumeInverted", false},
                             {"StartVolume", 0},
                             {"FlowLabelsEvery", short(2)},
                             {"FlowGrid", true},
                             {"ExpiratoryOnly", false},
                             {"InvertVolumeData", invertVolumeData},
                             {"IsovolumeAlignment", isovolumeAlignment},
                             {"DrawMode", drawMode}};
}

// Graph type and draw mode decide which options the general page shows and enables, so callers
// choose them; the rest is fixed.
QVXFakeProperties FVCGeneralControl(int graphType, short drawMode)
{
    return QVXFakeProperties{{"GraphType", graphType},
                             {"ShowTitle", true},
                             {"ShowSubtitle", true},
                             {"ShowFEV1", true},
                             {"ShowLegend", true},
                             {"ShowAxisTitles", true},
                             {"RotateGraph", false},
                             {"ShowTidal", false},
                             {"MaintainFlowVolDataAspectRatio", true},
                             {"MaintainVolTimeDataAspectRatio", true},
                             {"ConnectPredictedPoints", false},
                             {"PostAsDottedLine", false},
                             {"DrawMode", drawMode}};
}

// Asks whether the widget itself was hidden. The page is never put on screen, so isVisible would
// be false for every widget.
bool Shown(const QVXPropertyPage& page, int id)
{
    return !page.Control(id)->isHidden();
}
} // namespace

TEST_F(SpirometryPagesTest, FVCAxisWithInvertedVolumeHidesIsovolumeAndShowsNone)
{
    // The control holds alignment 2 together with inverted volume. The page must then show None as
    // chosen and hide the isovolume widgets 267 to 270.
    QVXFakeProperties control = FVCAxisControl(2, true);
    auto page = QVXLoadedPage<QVXFVCPpgAxis>(control);
    EXPECT_TRUE(page->ControlAs<QRadioButton>(QVXFVCPpgAxis::IsovolumeNoneRadio)->isChecked());
    for (int id : {267, 268, 269, 270})
        EXPECT_FALSE(Shown(*page, id)) << id;

    page->ControlAs<QCheckBox>(QVXFVCPpgAxis::InvertVolumeDataCheck)->click();
    for (int id : {267, 268, 269, 270})
        EXPECT_TRUE(Shown(*page, id)) << id;
    // Turning the inversion off brings the choices back but does not revive the stored alignment
    // 2: neither RV nor FRC is checked.
    EXPECT_FALSE(page->ControlAs<QRadioButton>(QVXFVCPpgAxis::IsovolumeRVRadio)->isChecked());
    EXPECT_FALSE(page->ControlAs<QRadioButton>(QVXFVCPpgAxis::IsovolumeFRCRadio)->isChecked());
}

TEST_F(SpirometryPagesTest, FVCAxisAlignedToRVHidesTheVolumeMaximumUntilNoneIsChosen)
{
    QVXFakeProperties control = FVCAxisControl(1, false);
    auto page = QVXLoadedPage<QVXFVCPpgAxis>(control);
    // The page opens on the flow-volume settings, the place where the alignment decides whether a
    // volume maximum is offered.
    EXPECT_TRUE(page->ControlAs<QRadioButton>(QVXFVCPpgAxis::VolumeFlowVolumeRadio)->isChecked());
    for (int id : {Axis::VolumeMaxEdit, Axis::MaximumLabel, Axis::AutoscaleLabel})
        EXPECT_FALSE(Shown(*page, id)) << id;
    // Only the maximum depends on the alignment; the label spacing stays available.
    EXPECT_TRUE(Shown(*page, Axis::VolumeLabelsEdit));

    page->ControlAs<QRadioButton>(QVXFVCPpgAxis::IsovolumeNoneRadio)->click();
    for (int id : {Axis::VolumeMaxEdit, Axis::MaximumLabel, Axis::AutoscaleLabel})
        EXPECT_TRUE(Shown(*page, id)) << id;
    page->ApplyPage();
    // Choosing None is sent as 0, replacing the stored 1.
    EXPECT_EQ(control["IsovolumeAlignment"], QVariant(0));
}

TEST_F(SpirometryPagesTest, FVCAxisRadiosShowTheirOwnSettings)
{
    struct Case
    {
        int radio;
        std::vector<int> shown;
        std::vector<int> hidden;
    };
    // Each row names widgets that must appear and widgets that must not; widgets in neither list
    // are not checked. The two TLC rows, for example, keep the grid box but have no label spacing.
    const Case cases[] = {
        {QVXFVCPpgAxis::VolumeVolumeTimeRadio,
         {Axis::VolumeMaxEdit, Axis::ExpiratoryDownCheck, Axis::StartVolumeEdit},
         {QVXFVCPpgAxis::IsovolumeGroup, QVXFVCPpgAxis::InvertVolumeDataCheck, Axis::FlowLabelsEdit}},
        {QVXFVCPpgAxis::FlowRadio,
         {Axis::FlowLabelsEdit, Axis::FlowGridCheck, Axis::ExpiratoryOnlyCheck, Axis::LabelsEveryLabel},
         {Axis::MaximumLabel, Axis::VolumeGridCheck, Axis::StartVolumeEdit}},
        {QVXFVCPpgAxis::TimeRadio,
         {Axis::TimeMaxEdit, Axis::TimeLabelsEdit, Axis::TimeGridCheck, Axis::MaximumLabel},
         {Axis::VolumeMaxEdit, Axis::VolumeLabelsEdit, Axis::ExpiratoryOnlyCheck}},
        {QVXFVCPpgAxis::VolumeTLCRadio,
         {Axis::VolumeGridCheck},
         {Axis::MaximumLabel, Axis::LabelsEveryLabel, Axis::VolumeLabelsEdit, Axis::StartVolumeEdit}},
        {QVXFVCPpgAxis::FlowTLCRadio,
         {Axis::FlowGridCheck, Axis::ExpiratoryOnlyCheck},
         {Axis::FlowLabelsEdit, Axis::LabelsEveryLabel, Axis::VolumeGridCheck}},
    };
    QVXFakeProperties control = FVCAxisControl(0, false);
    // One page goes through all the rows, so each radio must also undo what the one before it did.
    // The maximum label, for example, is hidden by Flow, shown by Time and hidden again by Volume
    // TLC.
    auto page = QVXLoadedPage<QVXFVCPpgAxis>(control);
    for (const Case& item : cases)
    {
        page->ControlAs<QRadioButton>(item.radio)->click();
        for (int id : item.shown)
            EXPECT_TRUE(Shown(*page, id)) << item.radio << " shows " << id;
        for (int id : item.hidden)
            EXPECT_FALSE(Shown(*page, id)) << item.radio << " hides " << id;
    }
}

TEST_F(SpirometryPagesTest, FVCAxisIsovolumeRadiosAreLockedWhileDrawing)
{
    // Draw mode 2 locks the three radios even though the volume is not inverted.
    QVXFakeProperties control = FVCAxisControl(0, false, 2);
    auto page = QVXLoadedPage<QVXFVCPpgAxis>(control);
    for (int id : {268, 269, 270})
        EXPECT_FALSE(page->Control(id)->isEnabled()) << id;
}

TEST_F(SpirometryPagesTest, FVCAxisStartVolumeTravelsInMillilitres)
{
    QVXFakeProperties control = FVCAxisControl(0, false);
    control.SetProperty("StartVolume", 9000);
    // Forgets the write made by the line above, so that the count at the end covers only what the
    // page sends.
    control.writes.clear();
    auto page = QVXLoadedPage<QVXFVCPpgAxis>(control);
    auto* startVolume = page->ControlAs<QVXWrappingSpinBox>(Axis::StartVolumeSpin);
    EXPECT_EQ(startVolume->text(), "9.0");
    // The box shows litres in steps of 0.5, while the control holds millilitres. At 9.0, the top,
    // one step up wraps to 0.0; two steps down from there pass 9.0 and end at 8.5, which is sent
    // as 8500.
    startVolume->stepBy(1);
    EXPECT_EQ(startVolume->text(), "0.0");
    startVolume->stepBy(-2);
    page->ApplyPage();
    EXPECT_EQ(control["StartVolume"], QVariant(8500));
    ASSERT_EQ(control.writes.size(), 1u);
}

TEST_F(SpirometryPagesTest, FVCGeneralGraphTypeShowsItsOptions)
{
    // Show Title, Subtitle, Tidal, Rotate, 1:1, 1:2, FEV1, Legend, Axis Titles, Connect, Post Dotted.
    const int boxes[] = {290, 291, 206, 204, 210, 207, 205, 217, 224, 345, 374};
    struct Case
    {
        int graphType;
        const char* shown; // after all boxes were shown: '1' shown, '0' hidden
    };
    // Each character belongs to the box at the same position in the list above. For graph type 1,
    // "11001011101" shows Title and Subtitle, hides Tidal and Rotate, and offers 1:1 but not 1:2.
    const Case cases[] = {
        {0, "11110111111"}, {1, "11001011101"}, {2, "10110111111"}, {3, "10001011101"},
        {4, "00000000000"}, {7, "11000010111"}, {8, "10000011111"}, {9, "00000000000"},
    };
    QVXFakeProperties control = FVCGeneralControl(0, 0);
    auto page = QVXLoadedPage<QVXFVCPpgGeneral>(control);
    for (const Case& item : cases)
    {
        // Starting each row with all boxes shown means a '0' can come only from the click hiding
        // the box, not from the row before.
        for (int id : boxes)
            page->Control(id)->show();
        // The incentives are offered only in live mode; choose them anyway.
        auto* radio = page->ControlAs<QRadioButton>(QVXFVCPpgGeneral::GraphTypeRadios()[item.graphType]);
        // Qt ignores click() on a disabled button, so without this the incentive rows would test
        // nothing.
        radio->setEnabled(true);
        radio->click();
        for (std::size_t column = 0; column < std::size(boxes); ++column)
            EXPECT_EQ(Shown(*page, boxes[column]), item.shown[column] == '1')
                << "graph type " << item.graphType << " box " << boxes[column];
    }
    page->ApplyPage();
    // The last row's type is the one still chosen when the page is applied, and it is sent as its
    // position among the radios.
    EXPECT_EQ(control["GraphType"], QVariant(9));
}

TEST_F(SpirometryPagesTest, FVCGeneralDrawModeChoosesBetweenIncentivesAndReviewGraphs)
{
    const int incentives[] = {211, 212, 213, 346};
    const int review[] = {202, 203, 343, 344, 345, 205, 217, 290, 291, 206, 207, 210};
    for (short drawMode : {short(0), short(2)})
    {
        // The starting graph type is chosen along with the draw mode: 1 when reviewing, 6 when
        // live.
        QVXFakeProperties control = FVCGeneralControl(drawMode == 0 ? 1 : 6, drawMode);
        auto page = QVXLoadedPage<QVXFVCPpgGeneral>(control);
        const bool live = drawMode != 0;
        // The two lists must be exact opposites: in live mode the incentives are enabled and the
        // review items disabled, and in mode 0 the other way round.
        for (int id : incentives)
            EXPECT_EQ(page->Control(id)->isEnabled(), live) << id << " draw mode " << drawMode;
        for (int id : review)
            EXPECT_EQ(page->Control(id)->isEnabled(), !live) << id << " draw mode " << drawMode;
        EXPECT_EQ(page->Control(374)->isEnabled(), !live);
        // The overlays stay available in either mode.
        EXPECT_TRUE(page->Control(208)->isEnabled());
        EXPECT_TRUE(page->Control(209)->isEnabled());
    }
}

TEST_F(SpirometryPagesTest, FVCMontageBindsTheMaxResponseBoxByItsOldSpelling)
{
    QVXFakeProperties control{
        {"FlowVolumeTargetAspectRatio", 0.5f}, {"VolumeTimeTargetAspectRatio", 2.0f},
        {"PercentTLCTargetAspectRatio", 1.0f}, {"SampleSubgraphCount", short(15)},
        {"ShowBaselineInEverySubgraph", true}, {"ShowMaxResponseInEverySubgraph", false},
        {"ShowPostInEverySubgraph", false},    {"DrawMode", short(0)}};
    // The page asks for the max response property with a small "m" in "max", and the fake finds it
    // because it ignores case. Box 215 below then changes this same entry, not a second one.
    auto page = QVXLoadedPage<QVXFVCPpgMontage>(control);
    // Ratios below one are shown as one to something and the others the opposite way: 0.5 becomes
    // "1 : 2" and 2.0 becomes "2 : 1".
    EXPECT_EQ(page->ControlAs<QVXWrappingSpinBox>(231)->text(), "1 : 2");
    EXPECT_EQ(page->ControlAs<QVXWrappingSpinBox>(228)->text(), "2 : 1");
    EXPECT_EQ(page->ControlAs<QVXWrappingSpinBox>(234)->text(), "1 : 1");

    page->ControlAs<QVXWrappingSpinBox>(273)->stepBy(1); // 15 wraps to 1
    page->ControlAs<QCheckBox>(215)->click();
    // One step above "2 : 1" is 2.5, the value expected in the control after applying.
    page->ControlAs<QVXWrappingSpinBox>(228)->stepBy(1);
    page->ApplyPage();
    // The fake converts each write to the type it already holds, so the count is compared as a
    // short.
    EXPECT_EQ(control["SampleSubgraphCount"], QVariant(short(1)));
    EXPECT_EQ(control["ShowMaxResponseInEverySubgraph"], QVariant(true));
    EXPECT_EQ(control["VolumeTimeTargetAspectRatio"], QVariant(2.5f));
    EXPECT_EQ(control["FlowVolumeTargetAspectRatio"], QVariant(0.5f));
}

TEST_F(SpirometryPagesTest, AxisPagesTimeMaximumReachesTheirOwnLimit)
{
    struct Case
    {
        const char* page;
        // The pages are different classes, so each row brings its own factory; the caller takes
        // ownership of the page it makes.
        std::function<QVXPropertyPage*()> make;
        int maximum;
    };
    const Case cases[] = {
        {"SVC", [] { return new QVXSVCPpgAxis; }, 180},
        {"MVV", [] { return new QVXMVVPpgAxis; }, 40},
        {"flow calibration", [] { return new QVXFlowCalPpgAxis; }, 60},
        {"FVC", [] { return new QVXFVCPpgAxis; }, 60},
    };
    for (const Case& item : cases)
    {
        // The page is not loaded and has no control, so the limit checked here comes from the page
        // class alone.
        std::unique_ptr<QVXPropertyPage> page(item.make());
        auto* spin = page->ControlAs<QVXWrappingSpinBox>(Axis::TimeMaxSpin);
        spin->setValue(0);
        // One step down from 0 wraps to the top of the range, which reveals the limit without
        // reading it directly: 40 for MVV, 180 for SVC.
        spin->stepBy(-1);
        EXPECT_EQ(spin->value(), item.maximum) << item.page;
    }
}

TEST_F(SpirometryPagesTest, MVVTotalVolumeHasNoSettings)
{
    // TimeMax is a short on this control but a float on the FVC one, and the same time box has to
    // show either.
    QVXFakeProperties control{{"TimeMax", short(12)},
                              {"TimeLabelsEvery", short(2)},
                              {"TimeGrid", true},
                              {"VolumeMax", short(4)},
                              {"VolumeLabelsEvery", short(1)},
                              {"VolumeGrid", true},
                              {"VolumeInverted", false},
                              {"StartVolume", 1000}};
    auto page = QVXLoadedPage<QVXMVVPpgAxis>(control);
    EXPECT_TRUE(Shown(*page, Axis::TimeMaxEdit));
    EXPECT_FALSE(Shown(*page, QVXMVVPpgAxis::NoPropertiesLabel));
    EXPECT_EQ(page->ControlAs<QVXWrappingSpinBox>(Axis::TimeMaxSpin)->value(), 12);

    page->ControlAs<QRadioButton>(QVXMVVPpgAxis::TotalVolumeRadio)->click();
    // Total volume has nothing to set, so a label takes the place of all the settings.
    EXPECT_TRUE(Shown(*page, QVXMVVPpgAxis::NoPropertiesLabel));
    for (int id : {Axis::TimeMaxEdit, Axis::VolumeMaxEdit, Axis::MaximumLabel, Axis::StartVolumeEdit,
                   Axis::LabelsEveryLabel, Axis::TimeGridCheck, Axis::VolumeGridCheck})
        EXPECT_FALSE(Shown(*page, id)) << id;
    // The radios themselves must stay, or the user could not get back to the other axes.
    EXPECT_TRUE(Shown(*page, QVXMVVPpgAxis::TimeRadio));

    page->ControlAs<QRadioButton>(QVXMVVPpgAxis::VolumeRadio)->click();
    // Leaving total volume restores the volume settings with the loaded value: 1000 millilitres is
    // shown as "1.0".
    EXPECT_EQ(page->ControlAs<QVXWrappingSpinBox>(Axis::StartVolumeSpin)->text(), "1.0");
    EXPECT_FALSE(Shown(*page, QVXMVVPpgAxis::NoPropertiesLabel));
}

TEST_F(SpirometryPagesTest, SVCGeneralLocksTitlesWhileDrawingLive)
{
    for (short drawMode : {short(0), short(2)})
    {
        QVXFakeProperties control{{"ShowTitle", true},
                                  {"ShowSubtitle", true},
                                  {"ShowAxisTitles", true},
                                  {"ShowLegend", true},
                                  {"MaintainDataAspectRatio", true},
                                  {"DrawMode", drawMode}};
        auto page = QVXLoadedPage<QVXSVCPpgGeneral>(control);
        // These four are enabled only in draw mode 0, while box 224 stays enabled in both modes.
        for (int id : {290, 291, 217, 218})
            EXPECT_EQ(page->Control(id)->isEnabled(), drawMode == 0) << id;
        EXPECT_TRUE(page->Control(224)->isEnabled());
    }
}

TEST_F(SpirometryPagesTest, RotationSlidersTurnTheGraphAtOnceAndClosingStopsIt)
{
    QVXFakeProperties control{
        {"RotationEnabled", true}, {"XRotation", 30.0}, {"YRotation", -45.0}, {"ZRotation", 0.0}};
    auto page = QVXLoadedPage<QVX3dFVCPpgRotation>(control);
    auto* x = page->ControlAs<QSlider>(QVX3dFVCPpgRotation::XSlider);
    // Sliders count steps of 5 degrees, with 36 as zero: 30 degrees is 36 + 6 = 42, and -45 is 36
    // - 9 = 27.
    EXPECT_EQ(x->value(), 42);
    EXPECT_EQ(page->ControlAs<QSlider>(QVX3dFVCPpgRotation::YSlider)->value(), 27);
    EXPECT_EQ(page->ControlAs<QLineEdit>(QVX3dFVCPpgRotation::XEdit)->text(), "30");
    // The sliders wait for a click on Enabled, whatever the control holds.
    EXPECT_FALSE(x->isEnabled());
    // Loading only reads the control; without this check, a slider moved into place by the load
    // could turn the graph unnoticed.
    EXPECT_TRUE(control.writes.empty());

    auto* enabled = page->ControlAs<QCheckBox>(QVX3dFVCPpgRotation::EnabledCheck);
    // The box starts checked from the stored value, so the first click turns rotation off and the
    // second turns it on again, which also unlocks the sliders.
    enabled->click();
    enabled->click();
    EXPECT_TRUE(x->isEnabled());
    EXPECT_EQ(control["RotationEnabled"], QVariant(true));

    // There is no ApplyPage here: moving the slider writes the angle at once, and 36 stands for 0
    // degrees.
    x->setValue(36);
    EXPECT_EQ(control["XRotation"], QVariant(0.0));
    EXPECT_EQ(page->ControlAs<QLineEdit>(QVX3dFVCPpgRotation::XEdit)->text(), "0");

    // Destroying the page writes to the control once more to end the rotation, so the control has
    // to outlive the page.
    page.reset();
    EXPECT_EQ(control["RotationEnabled"], QVariant(false));
}
