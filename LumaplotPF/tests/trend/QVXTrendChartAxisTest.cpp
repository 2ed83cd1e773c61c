/*
 * Checks how the chart lays out turned date labels, draws a marker line and labels a logarithmic
 * axis. The drawing tests share a chart of three dated points, paint it into a recording device
 * and search the recorded commands for the texts or lines they expect. Their painters live in
 * blocks of their own, so that painting has ended before the commands are read. The logarithmic
 * test works on an axis object alone, without painting.
 */
#include "LumaplotTestApp.h"
#include "QVXChart.h"
#include "QVXRecordingPaintDevice.h"

#include <QPainter>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A plot with three dated points, the dates as value labels under the X axis.
std::unique_ptr<QVXChart> DatedChart(int angle)
{
    auto chart = std::make_unique<QVXChart>();
    auto data = std::make_shared<QVXChartData>(QVXChartData::General, 1, 0);
    data->SetXData(0, {0.0, 1.0, 2.0});
    data->SetYData(0, {2.1, 2.0, 1.9});
    // A label is a pair of X position and text; the positions 0, 1 and 2 are the X values of the
    // points, so a date stands under its point.
    QVariantList labels;
    const char* dates[] = {"01/03/2024", "15/09/2024", "02/03/2025"};
    for (int visit = 0; visit < 3; ++visit)
        labels.append(QVariant(QVariantList{double(visit), QString::fromLatin1(dates[visit])}));
    chart->SetValues({{QVX_CHART_Data, QVariant::fromValue(data)},
                      {QVX_CHART_XAnnotation, 2},
                      {QVX_CHART_XValueLabels, labels},
                      {QVX_CHART_XLabelAngle, angle},
                      {QVX_CHART_XMin, 0.0},
                      {QVX_CHART_XMax, 2.1}});
    return chart;
}

TEST(QVXTrendChartAxisTest, UpwardDatesEndUnderTheirTickAndTakeTheirLengthBelowTheAxis)
{
    LumaplotTestApp();
    QVXRecordingPaintDevice across(400, 300, 96), upwards(400, 300, 96);
    QVXChartLayout flat, turned;
    {
        QPainter painter(&across);
        flat = DatedChart(0)->Draw(painter, QRectF(0, 0, 400, 300));
    }
    {
        QPainter painter(&upwards);
        turned = DatedChart(90)->Draw(painter, QRectF(0, 0, 400, 300));
    }
    // A date is longer than it is high: the plot gives up more height for it.
    EXPECT_LT(turned.frame.bottom(), flat.frame.bottom() - 20);
    // Two slashes tell a date from the numbers on the value axis, which are recorded as texts too.
    int dates = 0;
    for (const QVXRecordedCommand& text : upwards.Texts())
        if (text.text.count('/') == 2)
        {
            ++dates;
            // Drawn turned: the baseline start lies below the tick, under the frame.
            EXPECT_GT(text.position.y(), turned.FrameRect().bottom() + 20) << text.text.toStdString();
        }
    EXPECT_EQ(dates, 3);
}

TEST(QVXTrendChartAxisTest, MarkerLinesTakeTheirOwnStyle)
{
    LumaplotTestApp();
    auto chart = DatedChart(0);
    QVXChartStyle red;
    // The red byte is the lowest one, so 0x0000FF is the QColor(255, 0, 0) looked for below.
    red.colour = 0x0000FF;
    red.width = 2;
    red.linePattern = QVXChartLine::Solid;
    chart->SetMarkerStyle(red);
    chart->SetValues({{QVX_CHART_YMarker, 2.0}, {QVX_CHART_YMarkerShow, 1}});
    QVXRecordingPaintDevice device(400, 300, 96);
    {
        QPainter painter(&device);
        chart->Draw(painter, QRectF(0, 0, 400, 300));
    }
    bool found = false;
    // A Y marker runs level across the plot, so a red line without a height difference is enough
    // to recognise it.
    for (const QVXRecordedCommand& line : device.OfKind(QVXRecordedCommand::Line))
        found = found || (line.pen == QColor(255, 0, 0) && line.line.dy() == 0.0);
    EXPECT_TRUE(found);
}
TEST(QVXTrendChartAxisTest, ALogarithmicDoseAxisFromAZeroDoseLabelsPowersOfTen)
{
    QVXChartAxis axis;
    axis.logarithmic = true;
    axis.minIsManual = axis.maxIsManual = true;
    axis.manualMin = 0.011;
    axis.manualMax = 100.0;
    // The manual maximum of 100 wins over the data maximum of 12.5, which is why the labels below
    // reach 100.
    axis.ComputeRange(0.011, 12.5);
    ASSERT_FALSE(axis.LabelValues().empty());
    EXPECT_DOUBLE_EQ(axis.LabelValues().front(), 0.011);
    // Labels now sit on whole powers within the range: 0.1 is the first above 0.011, and the
    // minimum itself loses its label.
    axis.powerOfTenLabels = true;
    const std::vector<double> labels = axis.LabelValues();
    ASSERT_EQ(labels.size(), 4u);
    const double expected[] = {0.1, 1.0, 10.0, 100.0};
    for (size_t label = 0; label < labels.size(); ++label)
        EXPECT_NEAR(labels[label], expected[label], 1e-12) << label;
}
} // namespace
