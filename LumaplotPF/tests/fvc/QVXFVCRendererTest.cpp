#include "QVXFVCCtrl.h"

#include "FVCSyntheticEfforts.h"
#include "FVCTestApp.h"
#include "QVXRecordingPaintDevice.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace
{
// A graph holding the predicted loop and three measured efforts of one
// adult (pre, an ordinary effort and post), painted on a recorder.
class FVCRenderer : public ::testing::Test
{
protected:
    void SetUp() override { FVCTestApp(); }

    void AddVisit(bool withPredicted = true)
    {
        if (withPredicted)
        {
            QVXFVCEffort predicted = FVCSynthetic::MakePredictedEffort();
            ASSERT_EQ(control.AddEffort2(&predicted), 0);
        }
        FVCSynthetic::Shape smaller;
        smaller.scale = 0.93;
        QVXFVCEffort pre = FVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
        QVXFVCEffort other = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 2, 0, smaller);
        QVXFVCEffort post = FVCSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 30, 0);
        ASSERT_GE(control.AddEffort2(&pre), 0);
        ASSERT_GE(control.AddEffort2(&other), 0);
        ASSERT_GE(control.AddEffort2(&post), 0);
        ASSERT_TRUE(control.Draw());
    }

    void Paint(bool monochrome = false)
    {
        device.Clear();
        QPainter painter(&device);
        control.Renderer().Draw(painter, QRectF(0, 0, 800, 600), monochrome);
    }

    bool HasText(const QString& text) const
    {
        auto texts = device.Texts();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const QVXRecordedCommand& c) { return c.text == text; });
    }

    // Made before the control: widgets need the application.
    QApplication& application = FVCTestApp();
    QVXFVCCtrl control;
    QVXRecordingPaintDevice device{800, 600, 96};
};

TEST_F(FVCRenderer, FlowVolumeLoopHasItsVolumeAxisAtZeroFlowAndTwoLitresPerSecondPerLitre)
{
    AddVisit();
    control.SetGraphType(QVXFVCChartData::FlowVolumeOverlay);
    Paint();
    const QVXChartLayout& layout = control.FVC().chartLayout;
    ASSERT_TRUE(layout.IsValid());
    // Automatic axes: volume to 5 L (FVC 4.7 predicted), flow -10..10 L/s.
    EXPECT_DOUBLE_EQ(layout.x.Max(), 5.0);
    EXPECT_DOUBLE_EQ(layout.y.Min(), -10.0);
    EXPECT_DOUBLE_EQ(layout.y.Max(), 10.0);

    // The volume axis is a horizontal line at flow 0 across the plot.
    QPointF origin = layout.ToPixel(1, 0.0, 0.0);
    QPointF end = layout.ToPixel(1, 5.0, 0.0);
    auto lines = device.OfKind(QVXRecordedCommand::Line);
    bool axisAtZeroFlow = std::any_of(lines.begin(), lines.end(),
                                      [&](const QVXRecordedCommand& c)
                                      {
                                          return std::abs(c.line.y1() - origin.y()) < 1.0 &&
                                                 std::abs(c.line.y2() - origin.y()) < 1.0 &&
                                                 c.line.length() >= end.x() - origin.x() - 1.0;
                                      });
    EXPECT_TRUE(axisAtZeroFlow);

    // Aspect: 1 L across is as long as 2 L/s up.
    double pixelsPerLitre = layout.ToPixel(1, 1.0, 0.0).x() - origin.x();
    double pixelsPerTwoLitresPerSecond = origin.y() - layout.ToPixel(1, 0.0, 2.0).y();
    EXPECT_NEAR(pixelsPerLitre, pixelsPerTwoLitresPerSecond, 0.5);
}

TEST_F(FVCRenderer, MontageGivesEachMeasuredEffortACellWithThePredictedLoop)
{
    AddVisit();
    control.SetGraphType(QVXFVCChartData::FlowVolumeMontage);
    Paint();
    EXPECT_EQ(control.Renderer().LaidOutCount(), 3);
    EXPECT_TRUE(HasText("Pre"));
    EXPECT_TRUE(HasText("Post"));
    EXPECT_TRUE(HasText("09:02:00"));
    // The predicted set and the cell's own set are shown for the last cell.
    QVXChartDataPtr data = control.FVC().ChartData().Data(QVXFVCChartData::FlowVolume);
    EXPECT_TRUE(data->IsShown(0));
    EXPECT_TRUE(data->IsShown(3));
    EXPECT_FALSE(data->IsShown(1));

    // Volume-time montage: the predicted effort has no curve and no cell.
    control.SetGraphType(QVXFVCChartData::VolumeTimeMontage);
    Paint();
    EXPECT_EQ(control.Renderer().LaidOutCount(), 3);
}

TEST_F(FVCRenderer, PredictedAloneIsOneFlowVolumeCellButNoVolumeTimeCell)
{
    control.AddPredictedData(4.7, 9.4, 8.0, 5.2, 2.3, 5.5, 6.0, 5.4, 6.6, 1.8);
    control.Draw();
    control.SetGraphType(QVXFVCChartData::FlowVolumeMontage);
    Paint();
    EXPECT_EQ(control.Renderer().LaidOutCount(), 1);
    control.SetGraphType(QVXFVCChartData::VolumeTimeMontage);
    Paint();
    EXPECT_EQ(control.Renderer().LaidOutCount(), 0);
    EXPECT_TRUE(control.FVC().chartLayout.IsValid());
}

TEST_F(FVCRenderer, AxisOptionsShapeTheFlowVolumeGraph)
{
    AddVisit(false);
    control.SetGraphType(QVXFVCChartData::FlowVolumeOverlay);
    control.SetVolumeMax(3);
    Paint();
    // A fixed 3 L volume axis with flow to 6 L/s.
    EXPECT_DOUBLE_EQ(control.FVC().chartLayout.x.Max(), 3.0);
    EXPECT_DOUBLE_EQ(control.FVC().chartLayout.y.Max(), 6.0);

    control.SetVolumeMax(0);
    control.SetFlag(QVXFVCCtrl::ExpiratoryOnly, true);
    Paint();
    EXPECT_DOUBLE_EQ(control.FVC().chartLayout.y.Min(), 0.0);

    control.SetFlag(QVXFVCCtrl::RotateGraph, true);
    Paint();
    const QVXChartLayout& rotated = control.FVC().chartLayout;
    EXPECT_TRUE(rotated.inverted);
    EXPECT_EQ(control.Renderer().Chart().GetValue(QVX_CHART_XReversed).toInt(), 1);
    // Flow now runs across: 2 L/s across per 1 L up of the same length.
    QRectF plot = rotated.PlotRect();
    double flowPerPixel = (rotated.y.Max() - rotated.y.Min()) / plot.width();
    double volumePerPixel = (rotated.x.Max() - rotated.x.Min()) / plot.height();
    EXPECT_NEAR(flowPerPixel / volumePerPixel, 2.0, 0.05);
}

TEST_F(FVCRenderer, AutomaticVolumeAxisMakesRoomForThePeakFlow)
{
    // 3 L blown at a peak of 9 L/s: the volume axis grows to 5 L so that the
    // flow axis (twice the volume) reaches the peak.
    FVCSynthetic::Shape small;
    small.scale = 2.6 / 4.5;
    small.peakFlow = 9.0 / small.scale;
    small.tidalBreaths = 0;
    QVXFVCEffort effort = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0, small);
    ASSERT_GE(control.AddEffort2(&effort), 0);
    control.Draw();
    control.SetGraphType(QVXFVCChartData::FlowVolumeOverlay);
    Paint();
    EXPECT_DOUBLE_EQ(control.FVC().chartLayout.x.Max(), 5.0);
    EXPECT_DOUBLE_EQ(control.FVC().chartLayout.y.Min(), -10.0);
}

// An effort stopped at the longest time its traces store (163 s) is
// reviewed whole: the automatic time axis reaches its end, in both volume-
// time graphs.
TEST_F(FVCRenderer, AVolumeTimeGraphShowsALongEffortWhole)
{
    FVCSynthetic::Shape longest;
    longest.expirationSeconds = 163.0;
    QVXFVCEffort effort = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0, longest);
    ASSERT_GE(control.AddEffort2(&effort), 0);
    for (short graphType :
         {short(QVXFVCChartData::VolumeTimeOverlay), short(QVXFVCChartData::VolumeTimeMontage)})
    {
        control.SetGraphType(graphType);
        ASSERT_TRUE(control.Draw());
        Paint();
        const QVXChartLayout& layout = control.FVC().chartLayout;
        ASSERT_TRUE(layout.IsValid());
        EXPECT_GE(layout.x.Max(), 163.0) << graphType;
        EXPECT_LT(layout.x.Max(), 200.0) << graphType;
    }
}

TEST_F(FVCRenderer, TidalLoopAndFEV1TickFollowTheirSwitches)
{
    AddVisit(false);
    control.SetGraphType(QVXFVCChartData::FlowVolumeOverlay);
    Paint();
    const QVXFVCChartData& chart = control.FVC().ChartData();
    QVXChartDataPtr data = chart.Data(QVXFVCChartData::FlowVolume);
    EXPECT_EQ(data->GetLastPoint(0), chart.Info(0).tidalStart - 1);
    EXPECT_NE(data->GetYElement(0, chart.Info(0).fev1Mark), chart.Hole());

    control.SetFlag(QVXFVCCtrl::ShowTidal, true);
    control.SetFlag(QVXFVCCtrl::ShowFEV1, false);
    Paint();
    EXPECT_EQ(data->GetLastPoint(0), data->GetNumPoints(0) - 1);
    EXPECT_EQ(data->GetYElement(0, chart.Info(0).fev1Mark), chart.Hole());
}

TEST_F(FVCRenderer, FEV1TickIsAShortTickUpFromTheCurve)
{
    AddVisit(false);
    const QVXFVCChartData& chart = control.FVC().ChartData();
    const struct
    {
        int graphType;
        QVXFVCChartData::DataId data;
    } cases[] = {{QVXFVCChartData::FlowVolumeOverlay, QVXFVCChartData::FlowVolume},
                 {QVXFVCChartData::VolumeTimeOverlay, QVXFVCChartData::VolumeTime}};
    for (const auto& c : cases)
    {
        control.SetGraphType(short(c.graphType));
        Paint();
        QVXChartDataPtr data = chart.Data(c.data);
        const int top = chart.Info(0).fev1Mark;
        const QVXChartLayout& layout = control.FVC().chartLayout;
        // In pixels: from the FEV1 point on the curve straight up, a few
        // per cent of the plot high.
        QPointF atCurve = layout.ToPixel(1, data->GetXElement(0, top - 1), data->GetYElement(0, top - 1));
        QPointF tip = layout.ToPixel(1, data->GetXElement(0, top), data->GetYElement(0, top));
        const double plotHeight = layout.PlotRect().height();
        EXPECT_NEAR(tip.x(), atCurve.x(), 0.01) << c.graphType;
        EXPECT_LT(tip.y(), atCurve.y()) << c.graphType;
        EXPECT_LT(atCurve.y() - tip.y(), 0.05 * plotHeight) << c.graphType;
        EXPECT_GT(atCurve.y() - tip.y(), 0.02 * plotHeight) << c.graphType;
        // The tick is drawn: the trace runs up from the curve to its tip.
        bool drawn = false;
        for (const QVXRecordedCommand& line : device.OfKind(QVXRecordedCommand::Line))
            drawn = drawn || (QLineF(line.line.p1(), atCurve).length() < 0.5 &&
                              QLineF(line.line.p2(), tip).length() < 0.5);
        EXPECT_TRUE(drawn) << c.graphType;
    }
}

TEST_F(FVCRenderer, LiveGraphNamesItsAxesWithTheirUnits)
{
    // The test screen's live graph, with the default settings.
    const struct
    {
        int graphType;
        const char* across;
        const char* up;
    } cases[] = {{QVXFVCChartData::FlowVolumeOverlay, "Volume (L)", "Flow (L / Sec)"},
                 {QVXFVCChartData::VolumeTimeOverlay, "Time (sec)", "Volume (L)"}};
    ASSERT_FALSE(control.GetFlag(QVXFVCCtrl::ShowAxisTitles));
    for (const auto& c : cases)
    {
        control.SetGraphType(short(c.graphType));
        control.SetDrawMode(QVXFVCCtrl::RealTimeDrawMode);
        control.RTClear();
        Paint();
        EXPECT_TRUE(HasText(c.across)) << c.graphType;
        EXPECT_TRUE(HasText(c.up)) << c.graphType;
        control.SetDrawMode(0);
    }
}

TEST_F(FVCRenderer, MissingLungVolumesAreNamedInTheFooter)
{
    QVXFVCEffort effort = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0);
    effort.SetVariable(QVXFVCEffort::TLC, 0.0);
    control.AddEffort2(&effort);
    control.Draw();
    control.SetGraphType(QVXFVCChartData::FlowVolumeMontage);
    control.SetIsovolumeAlignment(1);
    Paint();
    EXPECT_EQ(control.Renderer().FooterLines()[0], QVXFVCRenderer::MissingLungVolumesText());
    EXPECT_TRUE(HasText(QVXFVCRenderer::MissingLungVolumesText()));
}

TEST_F(FVCRenderer, MonochromeTargetDrawsEveryLoopInBlack)
{
    AddVisit();
    control.SetGraphType(QVXFVCChartData::FlowVolumeOverlay);
    auto colouredLines = [&]
    {
        auto lines = device.OfKind(QVXRecordedCommand::Line);
        return std::count_if(lines.begin(), lines.end(),
                             [](const QVXRecordedCommand& c)
                             { return c.pen.alpha() > 0 && c.pen.red() + c.pen.green() + c.pen.blue() > 0; });
    };
    Paint();
    EXPECT_GT(colouredLines(), 0);
    Paint(true);
    EXPECT_EQ(colouredLines(), 0);
    EXPECT_GT(device.OfKind(QVXRecordedCommand::Line).size(), 100u);
}

TEST_F(FVCRenderer, UnusableEffortsDrawWithoutFailing)
{
    // A loaded trace without points, and a predicted effort without values.
    QVXFVCEffort empty;
    empty.Clear();
    empty.SetEffortTime(QVXOleDateTime(2026, 3, 12, 8, 0, 0));
    empty.GetFVLExpiratorySourceData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
    empty.GetFVLInspiratorySourceData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
    ASSERT_GE(control.AddEffort2(&empty), 0);
    control.AddPredictedData(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(control.Draw());
    for (int type : {0, 1, 2, 3, 7, 8})
    {
        control.SetGraphType(short(type));
        Paint();
        EXPECT_TRUE(control.FVC().chartLayout.IsValid()) << "graph type " << type;
        EXPECT_EQ(control.Renderer().FooterLines()[0], QVXFVCRenderer::NoTraceDataText())
            << "graph type " << type;
    }
}

TEST_F(FVCRenderer, VolumeAxisTitleStandsUnderThePlotInEveryCell)
{
    // The volume axis crosses at zero flow, inside the plot; its title must
    // not sit among the loops.
    AddVisit();
    control.SetFlag(QVXFVCCtrl::ShowAxisTitles, true);
    struct Case
    {
        short graphType;
        QString title;
        int cells;
    };
    const Case cases[] = {{QVXFVCChartData::FlowVolumeOverlay, QStringLiteral("Volume (L)"), 1},
                          {QVXFVCChartData::PercentTLCOverlay, QStringLiteral("Volume (% TLC)"), 1},
                          {QVXFVCChartData::FlowVolumeMontage, QStringLiteral("Volume (L)"), 3}};
    for (const Case& c : cases)
    {
        control.SetGraphType(c.graphType);
        Paint();
        const QVXChartLayout& layout = control.FVC().chartLayout;
        auto texts = device.Texts();
        std::vector<QVXRecordedCommand> titles;
        std::copy_if(texts.begin(), texts.end(), std::back_inserter(titles),
                     [&](const QVXRecordedCommand& t) { return t.text == c.title; });
        ASSERT_EQ(int(titles.size()), c.cells) << c.title.toStdString();
        // The last cell drawn is the last layout: its title is below its frame.
        EXPECT_GT(titles.back().position.y(), layout.FrameRect().bottom()) << c.title.toStdString();
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const QVXRecordedCommand& t) { return t.text.startsWith("Flow ("); }),
                  c.cells);
    }
}

TEST_F(FVCRenderer, MonochromeLegendTellsEveryEffortKindApartAndFitsThePicture)
{
    QVXFVCEffort efforts[] = {
        FVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0),
        FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 1, 0),
        FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 2, 0),
        FVCSynthetic::MakeEffort(QVXPFEffort::KindStage, 9, 3, 0),
        FVCSynthetic::MakeEffort(QVXPFEffort::KindChallenge, 9, 4, 0),
        FVCSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 30, 0),
    };
    for (QVXFVCEffort& effort : efforts)
        ASSERT_GE(control.AddEffort2(&effort), 0);
    ASSERT_TRUE(control.Draw());
    control.SetGraphType(QVXFVCChartData::FlowVolumeOverlay);
    control.SetFlag(QVXFVCCtrl::ShowLegend, true);
    Paint(true);

    // The legend's swatches stand right of the plot; each effort's line has
    // a dash pattern of its own.
    const QRectF frame = control.FVC().chartLayout.FrameRect();
    std::vector<QList<qreal>> dashes;
    for (const QVXRecordedCommand& line : device.OfKind(QVXRecordedCommand::Line))
        if (line.line.x1() > frame.right() + 1 && std::abs(line.line.dy()) < 0.01 && line.line.dx() > 5)
            dashes.push_back(line.penDashes);
    ASSERT_EQ(dashes.size(), std::size(efforts));
    for (size_t a = 0; a < dashes.size(); ++a)
        for (size_t b = a + 1; b < dashes.size(); ++b)
            EXPECT_NE(dashes[a], dashes[b]) << "legend entries " << a << " and " << b;

    // Its box ends inside the picture.
    for (const QVXRecordedCommand& box : device.OfKind(QVXRecordedCommand::Rect))
    {
        if (!box.brush.isValid() && box.pen.isValid())
        {
            EXPECT_LT(box.rect.right(), 800 - 1);
        }
    }
}

TEST_F(FVCRenderer, HeaderStaysWithItsPlotWhenTheCellIsTallerThanTheLoop)
{
    // Tall montage cells: the loop keeps its aspect, so each plot is
    // shorter than its cell; the sub-title must sit just above it.
    AddVisit();
    control.SetGraphType(QVXFVCChartData::FlowVolumeMontage);
    Paint();
    ASSERT_EQ(control.Renderer().LaidOutCount(), 3);
    // The last cell drawn is the post effort's.
    const QRectF frame = control.FVC().chartLayout.FrameRect();
    auto texts = device.Texts();
    auto title = std::find_if(texts.begin(), texts.end(),
                              [](const QVXRecordedCommand& t) { return t.text == "Post"; });
    ASSERT_NE(title, texts.end());
    EXPECT_GT(frame.top(), title->position.y());
    EXPECT_LT(frame.top() - title->position.y(), 35.0)
        << "title at " << title->position.y() << ", plot from " << frame.top();
}

TEST_F(FVCRenderer, EveryCellOfAMontageWithItsLegendHasOnePlotSize)
{
    // Efforts of one shape whose legend labels differ in width.
    AddVisit(false);
    control.SetFlag(QVXFVCCtrl::ShowLegend, true);
    for (short type : {QVXFVCChartData::VolumeTimeMontage, QVXFVCChartData::FlowVolumeMontage})
    {
        control.SetGraphType(type);
        Paint();
        const std::vector<QVXChartLayout>& cells = control.FVC().subgraphLayouts;
        ASSERT_GE(cells.size(), 3u) << type;
        for (const QVXChartLayout& cell : cells)
        {
            EXPECT_NEAR(cell.plotArea.width(), cells.front().plotArea.width(), 1e-6) << type;
            EXPECT_NEAR(cell.plotArea.height(), cells.front().plotArea.height(), 1e-6) << type;
        }
    }
}

} // namespace

// The legend names the predicted loop only where one is drawn: a patient
// outside the ages of every equation has a predicted effort without values,
// and no "Pred" entry stands for a curve that is not there.
TEST_F(FVCRenderer, TheLegendNamesThePredictedLoopOnlyWhenItIsDrawn)
{
    FVCSynthetic::Predicted none;
    none.FVC = none.FEFMax = none.FEF25 = none.FEF50 = none.FEF75 = 0.0;
    none.FIF25 = none.FIF50 = none.FIF75 = none.TLC = none.RV = 0.0;
    FVCSynthetic::Predicted volumeOnly = none;
    volumeOnly.FVC = 4.7;
    struct Case
    {
        const char* name;
        FVCSynthetic::Predicted values;
        bool named;
    };
    const Case cases[] = {{"every value", FVCSynthetic::Predicted(), true},
                          {"no value", none, false},
                          {"FVC only", volumeOnly, true}};
    for (const Case& c : cases)
        for (short graphType :
             {short(QVXFVCChartData::FlowVolumeOverlay), short(QVXFVCChartData::FlowVolumeMontage),
              short(QVXFVCChartData::PercentTLCOverlay)})
        {
            QVXFVCCtrl graph;
            QVXFVCEffort predicted = FVCSynthetic::MakePredictedEffort(c.values);
            QVXFVCEffort pre = FVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
            ASSERT_EQ(graph.AddEffort2(&predicted), 0);
            ASSERT_GE(graph.AddEffort2(&pre), 0);
            ASSERT_TRUE(graph.Draw());
            graph.SetGraphType(graphType);
            graph.SetFlag(QVXFVCCtrl::ShowLegend, true);
            device.Clear();
            {
                QPainter painter(&device);
                graph.Renderer().Draw(painter, QRectF(0, 0, 800, 600), false);
            }
            EXPECT_EQ(HasText(QStringLiteral("Pred")), c.named) << c.name << ", graph type " << graphType;
            EXPECT_TRUE(HasText(QStringLiteral("Pre"))) << c.name << ", graph type " << graphType;
            // Nor is a point of a loop without values drawn (a lone dot at the origin).
            const QVXFVCChartData& data = graph.FVC().ChartData();
            const std::vector<double>* flows = data.Data(QVXFVCChartData::FlowVolume)->YData(data.PredictedSet());
            ASSERT_NE(flows, nullptr);
            const bool anyPoint = std::any_of(flows->begin(), flows->end(),
                                              [&](double flow) { return flow != data.Hole(); });
            EXPECT_EQ(anyPoint, c.named) << c.name << ", graph type " << graphType;
        }
}
