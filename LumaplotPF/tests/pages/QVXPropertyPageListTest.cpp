/*
 * Checks which property pages each control name gets, and in what order, by building whole frames
 * from QVXPropertyPageList over in-memory controls. The main test walks a table of control names:
 * it compares the tab captions, requires that no binding was reported as missing, then brings up
 * each page for an optional picture and requires that looking alone wrote nothing. The remaining
 * tests cover unknown names and take pictures of the averaging page and the colour popup. Pictures
 * are saved only when QVX_SCREENS_DIR is set, so the checks do not depend on them.
 */
#include "QVXPropertyPageList.h"

#include "QVXCapturedReports.h"
#include "QVXPagesTestSupport.h"
#include "QVXPlotColorPopupWell.h"
#include "QVXPropertyFrame.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace
{
class PropertyPageListTest : public ::testing::Test
{
protected:
    void SetUp() override { QVXEnsurePagesApplication(); }
};

// Every property any of the spirometry pages binds, with a value of its type.
QVXFakeProperties SpirometryControl()
{
    // One table serves all the controls: a property a page does not use does no harm, while a
    // missing one would be reported and fail the test. The casts matter, because the fake converts
    // each write to the type stored here, such as short for DrawMode and float for TimeMax.
    return QVXFakeProperties{
        {"DrawMode", short(0)},
        {"GraphType", 0},
        {"ShowTitle", true},
        {"ShowSubtitle", true},
        {"ShowFEV1", true},
        {"ShowLegend", true},
        {"ShowAxisTitles", true},
        {"RotateGraph", false},
        {"ShowTidal", true},
        {"MaintainFlowVolDataAspectRatio", true},
        {"MaintainVolTimeDataAspectRatio", false},
        {"MaintainDataAspectRatio", true},
        {"ShowTotalVolume", true},
        {"ConnectPredictedPoints", true},
        {"PostAsDottedLine", false},
        {"TimeMax", 0.0f},
        {"TimeLabelsEvery", short(2)},
        {"TimeGrid", true},
        {"VolumeMax", short(0)},
        {"VolumeLabelsEvery", short(1)},
        {"VolumeGrid", true},
        {"VolumeInverted", false},
        {"StartVolume", 1500},
        {"FlowLabelsEvery", short(2)},
        {"FlowGrid", true},
        {"ExpiratoryOnly", false},
        {"InvertVolumeData", false},
        {"IsovolumeAlignment", 0},
        {"FlowVolumeTargetAspectRatio", 0.5f},
        {"VolumeTimeTargetAspectRatio", 2.0f},
        {"PercentTLCTargetAspectRatio", 1.0f},
        {"TargetAspectRatio", 1.33f},
        {"SampleSubgraphCount", short(4)},
        {"ShowBaselineInEverySubgraph", true},
        {"ShowMaxResponseInEverySubgraph", true},
        {"ShowPostInEverySubgraph", false},
        {"PredFilter", true},
        {"PreFilter", true},
        {"ChlgFilter", false},
        {"PostFilter", true},
        {"StageFilter", false},
        {"AllSelectedFilter", false},
        {"ExFVLFilter", false},
        {"RotationEnabled", false},
        {"XRotation", 30.0},
        {"YRotation", -45.0},
        {"ZRotation", 0.0},
    };
}

// Reads the captions through the frame itself, so the result reflects the pages really added and
// their order.
std::vector<QString> Captions(const QVXPropertyFrame& frame)
{
    std::vector<QString> captions;
    for (int index = 0; index < frame.PageCount(); ++index)
        captions.push_back(frame.Page(index)->Caption());
    return captions;
}
} // namespace

// Each control's frame shows its pages in its order; every page finds the
// properties it binds. The pictures are for a person to look at.
TEST_F(PropertyPageListTest, EachSpirometryControlShowsItsPagesInOrder)
{
    struct Case
    {
        const char* control;
        const char* picture;
        std::vector<QString> captions;
    };
    // The captions are compared as a whole list, so an extra, missing or swapped page fails. The
    // 3D control, for instance, starts with Rotation and has neither General nor Axis.
    const Case cases[] = {
        {"QVXFVCCtrl", "fvc", {"General", "Axis", "Montage", "Efforts", "Colors", "About"}},
        {"QVXSVCCtrl", "svc", {"General", "Axis", "Montage", "Efforts", "Colors", "About"}},
        {"QVXMVVCtrl", "mvv", {"General", "Axis", "Montage", "Efforts", "Colors", "About"}},
        {"QVX3dFVCCtrl", "3dfvc", {"Rotation", "Montage", "Efforts", "Colors", "About"}},
        {"QVXFlowCalCtrl", "flowcal", {"General", "Axis", "About"}},
        {"QVXFEV1LungAgeCtrl", "fev1lungage", {"About"}},
    };
    QVXFakePlotColors colors;
    for (const Case& item : cases)
    {
        // Created anew for each control, so a report is blamed on the control that caused it.
        QVXCapturedReports reports;
        QVXFakeProperties control = SpirometryControl();
        // Declared after the control, so the frame is destroyed first and its pointer to the
        // control stays valid throughout.
        std::unique_ptr<QVXPropertyFrame> frame(
            QVXPropertyPageList::MakeFrame(item.control, {&control}, colors));
        EXPECT_EQ(Captions(*frame), item.captions) << item.control;
        // GoogleTest evaluates the streamed text only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(reports.Messages().empty()) << item.control << ": " << reports.Messages().front();

        frame->show();
        // Indexed in step with the frame's pages below, so it must hold a name for each page, in
        // the same order.
        const std::vector<QString> names = QVXPropertyPageList::PageNamesOf(item.control);
        for (int index = 0; index < frame->PageCount(); ++index)
        {
            frame->SetCurrentPage(index);
            // Numbered from 1, so the first FVC picture's name begins with "fvc-1-" and the files
            // sort in tab order.
            QVXSavePageScreen(*frame, std::string(item.picture) + "-" + std::to_string(index + 1) + "-" +
                                          names[index].toStdString());
        }
        EXPECT_TRUE(control.writes.empty()) << item.control;
    }
}

TEST_F(PropertyPageListTest, UnknownControlGetsAnEmptyFrameAndAReport)
{
    QVXCapturedReports reports;
    QVXFakePlotColors colors;
    QVXFakeProperties control{};
    // An unknown control still yields a usable frame with no pages, whereas an unknown page name
    // yields a null pointer.
    std::unique_ptr<QVXPropertyFrame> frame(
        QVXPropertyPageList::MakeFrame("QVXNoSuchCtrl", {&control}, colors));
    EXPECT_EQ(frame->PageCount(), 0);
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{"The control \"QVXNoSuchCtrl\" has no property pages."});
    EXPECT_EQ(QVXPropertyPageList::MakePage("QVXNoSuchPpg", colors), nullptr);
}

TEST_F(PropertyPageListTest, PicturesOfTheOtherPagesAndTheColourGrid)
{
    QVXFakePlotColors colors;
    QVXFakeProperties control{{"AverageType", 4}, {"AverageX", 10}, {"AverageY", 30}};
    // This frame is put together by hand from a single page made by name, not through MakeFrame.
    QVXPropertyFrame frame("Trend Properties", {QVXPropertyPageList::MakePage("QVXPpgAveraging", colors)},
                           {&control});
    frame.show();
    QVXSavePageScreen(frame, "trend-QVXPpgAveraging");

    QVXColorWell well;
    well.resize(60, 22);
    well.SetColor(QVXRGB(255, 128, 0));
    // The popup must stay open until its picture has been taken, so it is closed last.
    QVXPlotColorPopupWell* popup = well.OpenPopup();
    QVXSavePageScreen(*popup, "colour-grid");
    popup->close();
}
