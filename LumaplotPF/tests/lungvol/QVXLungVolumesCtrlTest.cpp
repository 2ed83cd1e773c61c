/*
 * Checks the lung-volume chart from its records to the drawn bars. Records come in by AddEffort or
 * are pulled from a stub server; Draw turns them into three stacked layers, labels and an axis
 * maximum, and the painted result is read back from a recording device as texts, filled rectangles
 * and polygons. A new control starts with sample records that count like real ones, so tests that
 * add their own clear them first. The last test covers the stored properties, the menu and double
 * clicks.
 */
#include "QVXLungVolumesCtrl.h"

#include "FilteredEffortsServer.h"
#include "QVXCapturedReports.h"
#include "QVXControlTestFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>

namespace
{
using M = QVXLungVolumesModel;

class LungVolumesControl : public QVXControlTest<QVXLungVolumesCtrl>
{
protected:
    // Reads the maximum set on the chart itself, to be compared with the one the model works out.
    double YMax() { return control.LungVolumes().chart.GetValue(QVX_CHART_YMax).toDouble(); }
    // Rectangles filled in one colour in the last drawing: the bars and the legend's swatch.
    int FilledRects(const QColor& colour)
    {
        int count = 0;
        for (const QVXRecordedCommand& command : device->OfKind(QVXRecordedCommand::Rect))
            count += command.brush == colour ? 1 : 0;
        return count;
    }
};

// The server's lung-volume records: a kind and RV, ERV, IC each.
class LungVolumeServer : public FilteredEffortsServer
{
public:
    std::vector<std::array<double, 3>> volumes;

    // The base class holds the kind and this class the volumes, under the same index. Records must
    // therefore be added here and not through Add alone, or the two lists drift apart.
    void AddRecord(int32_t kind, double RV, double ERV, double IC)
    {
        Add(QVXOleDateTime(), kind, {});
        volumes.push_back({RV, ERV, IC});
    }
    HRESULT GetFilteredEffortPFParam(int32_t type, int32_t variable, int32_t index, double* value) override
    {
        // The three variables are taken as consecutive numbers in the order RV, ERV, IC, so the
        // distance from RVVariable is the column. Any other request fails and leaves the value
        // untouched.
        if (type != M::LungVolumeTestType || index < 0 || index >= int32_t(volumes.size()) ||
            variable < M::RVVariable || variable > M::ICVariable)
            return E_POINTER;
        *value = volumes[size_t(index)][size_t(variable - M::RVVariable)];
        return S_OK;
    }
};

TEST_F(LungVolumesControl, TheSampleIsHeldUntilClearedAndOneRecordOfAKindIsKept)
{
    EXPECT_EQ(control.CountEfforts(), 4);
    Paint();
    EXPECT_TRUE(HasText(QStringLiteral("Sample Data Only!!")));
    EXPECT_EQ(YMax(), 6.0);
    // The sample already holds a Pre record, and it blocks a second one just as a real record
    // would.
    EXPECT_EQ(control.AddEffort(QVXPFEffort::KindPre, 1.0, 1.0, 1.0), M::AddKindHeld);
    control.ClearEfforts();
    EXPECT_EQ(control.AddEffort(QVXPFEffort::KindPre, 1.0, 1.0, 1.0), M::Added);
    // Each kind may be held once, so the chart can only be filled by counting the kind up.
    for (short kind = 10; control.CountEfforts() < M::MaxRecords; ++kind)
        EXPECT_EQ(control.AddEffort(kind, 1.0, 1.0, 1.0), M::Added);
    EXPECT_EQ(control.AddEffort(99, 1.0, 1.0, 1.0), M::AddFull);
    EXPECT_EQ(control.CountEfforts(), M::MaxRecords);
}

TEST_F(LungVolumesControl, BarsStackRVERVAndICUnderTheirKindsLabel)
{
    control.ClearEfforts();
    // The volumes of a record add up to its bar: 4.6, 5.2 and 4.9 L. The highest, 5.2, is rounded
    // up to the axis maximum of 6.
    control.AddEffort(QVXPFEffort::KindPredicted, 1.8, 1.2, 1.6); // 4.6 L
    control.AddEffort(QVXPFEffort::KindPost, 2.1, 1.1, 2.0);      // 5.2 L
    control.AddEffort(QVXPFEffort::KindStage, 2.0, 1.0, 1.9);
    EXPECT_TRUE(control.Draw());
    EXPECT_EQ(control.LungVolumes().BarLabels(), (QStringList{"Pred", "Post", "Stage"}));
    EXPECT_EQ(control.LungVolumes().VolumeAxisMax(), 6.0);
    QVXChartData& bars = *control.LungVolumes().BarData();
    EXPECT_EQ(bars.GetNumPoints(M::ICLayer), 3);
    // A layer holds the volume by itself, 1.1 L, and not the running total of 3.2 L up to that
    // layer. The x value is the bar's position counted from 0, in the order of adding.
    EXPECT_EQ(bars.GetYElement(M::ERVLayer, 1), 1.1);
    EXPECT_EQ(bars.GetXElement(M::ICLayer, 2), 2.0);

    Paint();
    EXPECT_FALSE(HasText(QStringLiteral("Sample Data Only!!")));
    for (const char* text : {"Lung Volumes", "Pred", "Post", "Stage", "Volume (L)", "RV", "ERV", "IC"})
        EXPECT_TRUE(HasText(QString::fromLatin1(text))) << text;
    EXPECT_EQ(YMax(), 6.0);
    // One rectangle for each of the three records plus the swatch in the legend.
    EXPECT_EQ(FilledRects(QColor(255, 0, 0)), 3 + 1);
    EXPECT_EQ(FilledRects(QColor(0, 0, 255)), 3 + 1);
    EXPECT_TRUE(device->OfKind(QVXRecordedCommand::Polygon).empty());

    // Three-dimensional bars get their top and side faces.
    control.SetShow3D(true);
    Paint();
    EXPECT_FALSE(device->OfKind(QVXRecordedCommand::Polygon).empty());

    // On paper: RV black, ERV grey, IC white.
    device = std::make_unique<QVXRecordingPaintDevice>(800, 600, 96);
    {
        QPainter painter(device.get());
        QVXRenderTarget paper;
        paper.monochrome = true;
        control.Renderer().Draw(painter, QRectF(0, 0, 800, 600), paper);
    }
    EXPECT_EQ(FilledRects(QColor(128, 128, 128)), 3 + 1);
    EXPECT_EQ(FilledRects(QColor(255, 0, 0)), 0);
}

TEST_F(LungVolumesControl, TheVolumeAxisIsTheHighestBarRoundedUpAndStaysWithoutRecords)
{
    control.ClearEfforts();
    // A record with no volume is a valid one; its bar has no height and the axis maximum becomes
    // 0, with no smallest value enforced.
    control.AddEffort(QVXPFEffort::KindPre, 0.0, 0.0, 0.0);
    control.Draw();
    EXPECT_EQ(control.LungVolumes().VolumeAxisMax(), 0.0);
    // 3 + 1 + 3 is exactly 7, and rounding up leaves a whole number as it is.
    control.AddEffort(QVXPFEffort::KindPost, 3.0, 1.0, 3.0);
    control.Draw();
    EXPECT_EQ(control.LungVolumes().VolumeAxisMax(), 7.0);

    control.ClearEfforts();
    // Draw returns false when there is nothing to draw and leaves the last axis maximum in place.
    EXPECT_FALSE(control.Draw());
    EXPECT_EQ(control.LungVolumes().VolumeAxisMax(), 7.0);
    Paint();
    EXPECT_TRUE(HasText(QStringLiteral("No efforts were selected.")));
}

TEST_F(LungVolumesControl, ARecordOfAnUnknownKindHasNoLabelAndIsReportedAtEachDraw)
{
    control.ClearEfforts();
    control.AddEffort(5, 1.0, 1.0, 1.0);
    control.AddEffort(QVXPFEffort::KindPre, 1.0, 1.0, 1.0);
    // Created after the records are added, so it holds only what the two draws report, one message
    // each.
    QVXCapturedReports reports;
    control.Draw();
    control.Draw();
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid effort type: 5.", "Invalid effort type: 5."}));
    // The unknown record keeps its bar and an empty label, so labels and bars still match by
    // position.
    EXPECT_EQ(control.LungVolumes().BarLabels(), (QStringList{QString(), "Pre"}));
}

TEST_F(LungVolumesControl, PulledRecordsLeaveOutTheStagesOnes)
{
    LungVolumeServer server;
    server.AddRecord(QVXPFEffort::KindPredicted, 1.9, 1.3, 2.4);
    server.AddRecord(QVXPFEffort::KindStage, 2.0, 1.0, 2.0);
    server.AddRecord(QVXPFEffort::KindPre, 2.4, 0.9, 2.2);
    control.AttachCalcObject(&server);
    EXPECT_TRUE(control.IsDataLoaded());
    EXPECT_EQ(server.filterCalls, 0);
    // The stage record is skipped, so the server's row 2 becomes the control's record 1. Its
    // volumes must still be read with the server's index, or the 2.0, 1.0, 2.0 of the stage would
    // appear below.
    ASSERT_EQ(control.CountEfforts(), 2);
    EXPECT_EQ(control.LungVolumes().BarLabels(), (QStringList{"Pred", "Pre"}));
    const QVXPFEffort::LUNG_VOLUME_EFFORT& pre = control.LungVolumes().Records()[1];
    EXPECT_EQ(pre.RV, 2.4);
    EXPECT_EQ(pre.ERV, 0.9);
    EXPECT_EQ(pre.IC, 2.2);
    EXPECT_EQ(control.LungVolumes().VolumeAxisMax(), 6.0);
    // Detaching ends the link to the server but keeps the records already pulled.
    control.DetachCalcObject();
    EXPECT_EQ(control.CountEfforts(), 2);
}

TEST_F(LungVolumesControl, PropertiesMenuAndClicks)
{
    // 0 is out of range and falls back to 1.
    control.SetVolumeLabelsEvery(0);
    EXPECT_EQ(control.GetVolumeLabelsEvery(), 1);
    control.SetVolumeLabelsEvery(5);
    EXPECT_EQ(control.GetVolumeLabelsEvery(), 5);
    EXPECT_TRUE(control.GetShowTitle());
    QByteArray image;
    // The flag gives the direction: true writes the properties into the image, false reads them
    // from it. The reset in between shows that the 5 really comes from the image.
    ASSERT_TRUE(control.ExchangeProperties(image, true));
    control.ResetState();
    EXPECT_EQ(control.GetVolumeLabelsEvery(), 1);
    ASSERT_TRUE(control.ExchangeProperties(image, false));
    EXPECT_EQ(control.GetVolumeLabelsEvery(), 5);

    control.resize(400, 300);
    // Grabbing the widget paints it once at its new size, so the clicks below meet a chart that
    // has been laid out.
    control.grab();
    const QPoint inside(200, 150);
    EXPECT_EQ(QVXMenuCommands(control, inside), (QList<int>{QVX_CMD_PROPERTIES, QVX_CMD_COPY_IMAGE}));
    control.SetAllowGraphTypeChanges(true);
    int checked = -1;
    QVXMenuCommands(control, inside, &checked);
    EXPECT_EQ(checked, QVX_CMD_GRAPH_TYPE_FIRST + 1);

    QSignalSpy graphClicks(&control, &QVXLungVolumesCtrl::DblClickGraph);
    QSignalSpy clicks(&control, &QVXLungVolumesCtrl::DblClick);
    QVXDoubleClick(control, inside);
    // This chart has no single graphs to name, so only the plain double click is signalled.
    EXPECT_EQ(graphClicks.size(), 0);
    EXPECT_EQ(clicks.size(), 1);
}
} // namespace
