/*
 * Checks charts from axis arithmetic up to live painting. Axis tests set fields on a bare axis,
 * call ComputeRange and then read the range and labels it yields. Drawing tests paint on a
 * recording device, end the painter, and compare the recorded lines and text boxes with the
 * returned layout, which also maps pixels back to data. The last two tests append points to a live
 * canvas and use its repaint counter to tell an added segment from a full redraw.
 */
#include "QVXChart.h"
#include "QVXChartLiveCanvas.h"
#include "QVXQtTestRegistry.h"
#include "QVXRecordingPaintDevice.h"

#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{
// Makes a single data set, numbered 0. The caller keeps a shared pointer to the same object the
// chart reads, so later changes to it show at the next draw.
QVXChartDataPtr MakeLine(const std::vector<double>& x, const std::vector<double>& y)
{
    auto data = std::make_shared<QVXChartData>(QVXChartData::General, 1, 0);
    data->SetXData(0, x);
    data->SetYData(0, y);
    return data;
}

// Draws the chart afresh at 400 by 300 and returns each line whose pen equals the colour, whatever
// its length. Ticks and axes are therefore included when black is asked for, and callers that
// count lines pick a colour used by one part only.
std::vector<QLineF> DrawnLines(const QVXChart& chart, const QColor& colour, QVXChartLayout* layout = nullptr)
{
    QVXRecordingPaintDevice device(400, 300, 96);
    QPainter painter(&device);
    const QVXChartLayout drawn = chart.Draw(painter, QRectF(0, 0, 400, 300));
    if (layout != nullptr)
        *layout = drawn;
    // The painter is ended by hand because the device is read while the painter is still in scope.
    painter.end();
    std::vector<QLineF> lines;
    for (const QVXRecordedCommand& command : device.OfKind(QVXRecordedCommand::Line))
        if (command.pen == colour)
            lines.push_back(command.line);
    return lines;
}
} // namespace

class QVXChartTest : public QObject
{
    Q_OBJECT

private slots:
    void AutomaticRangeRoundsToWholeSteps_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("manualMax");
        QTest::addColumn<double>("expectedMin");
        QTest::addColumn<double>("expectedMax");
        QTest::newRow("positive") << 0.3 << 9.7 << false << 0.0 << 10.0;
        // Both ends move outwards to whole steps: with a step of 10, -3 goes down to -10 and 47 up
        // to 50.
        QTest::newRow("across zero") << -3.0 << 47.0 << false << -10.0 << 50.0;
        // The data end at 3.0, yet the manual 6.0 stands unrounded, while the minimum is still
        // found automatically.
        QTest::newRow("manual maximum kept") << 0.2 << 3.0 << true << 0.0 << 6.0;
        // One value alone would give a range of no width, so it is widened by 1 to each side.
        QTest::newRow("single value widened") << 0.0 << 0.0 << false << -1.0 << 1.0;
        // A low above the high is how an empty data range is passed in; the axis then falls back
        // to 0 to 1.
        QTest::newRow("no data") << 1.0 << -1.0 << false << 0.0 << 1.0;
    }
    void AutomaticRangeRoundsToWholeSteps()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(bool, manualMax);
        QFETCH(double, expectedMin);
        QFETCH(double, expectedMax);
        QVXChartAxis axis;
        axis.maxIsManual = manualMax;
        // Set for each row, but it counts only where maxIsManual is true; the other rows thereby
        // show that it is ignored otherwise.
        axis.manualMax = 6.0;
        axis.ComputeRange(low, high);
        QCOMPARE(axis.Min(), expectedMin);
        QCOMPARE(axis.Max(), expectedMax);
    }

    void LogarithmicAxisWidensToDecadesAndLabelsEach()
    {
        QVXChartAxis axis;
        axis.logarithmic = true;
        // 3 goes down to the power of ten below it, 1, and 450 up to the one above, 1000.
        axis.ComputeRange(3.0, 450.0);
        QCOMPARE(axis.Min(), 1.0);
        QCOMPARE(axis.Max(), 1000.0);
        QCOMPARE(axis.LabelValues(), (std::vector<double>{1.0, 10.0, 100.0, 1000.0}));
        // Fractions are measured in decades: 10 is one decade above the minimum of 1, out of
        // three.
        QVERIFY(std::fabs(axis.ToFraction(10.0) - 1.0 / 3.0) < 1e-12);
    }

    // A long axis labels every step to its end; a spacing absurdly fine for
    // its range is thinned to a regular wider step that still reaches the end.
    void EveryStepOfALongAxisIsLabelled_data()
    {
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<int>("expectedCount");
        QTest::addColumn<double>("expectedStep");
        QTest::newRow("300 steps of 1 s") << 300.0 << 1.0 << 301 << 1.0;
        QTest::newRow("600 steps of 0.5") << 300.0 << 0.5 << 601 << 0.5;
        // One label per unit would mean a billion and one values. The step grows to a million
        // instead, and 1e9 / 1e6 is 1000 steps, or 1001 labels with both ends counted.
        QTest::newRow("a billion steps") << 1e9 << 1.0 << 1001 << 1e6;
    }
    void EveryStepOfALongAxisIsLabelled()
    {
        QFETCH(double, maximum);
        QFETCH(double, spacing);
        QFETCH(int, expectedCount);
        QFETCH(double, expectedStep);
        QVXChartAxis axis;
        axis.minIsManual = axis.maxIsManual = true;
        axis.manualMax = maximum;
        axis.labelSpacing = spacing;
        // The data range passed in is empty; with both limits manual it has no say in the result.
        axis.ComputeRange(0.0, 0.0);
        const std::vector<double> values = axis.LabelValues();
        QCOMPARE(int(values.size()), expectedCount);
        QCOMPARE(values.front(), 0.0);
        QCOMPARE(values.back(), maximum);
        for (size_t i = 1; i < values.size(); ++i)
            QVERIFY2(std::fabs(values[i] - values[i - 1] - expectedStep) < expectedStep * 1e-9,
                     qPrintable(QStringLiteral("%1 after %2").arg(values[i]).arg(values[i - 1])));
    }

    // Labels 1.0 wide along a 2 .. 50 axis labelled every 1: only those
    // that stay clear of each other are drawn, at a regular wider step.
    void LabelsThatWouldRunTogetherAreThinnedEvenly_data()
    {
        // Widths are in axis units, as is the span the test's callback returns, so they can be
        // compared directly with the label step.
        QTest::addColumn<double>("labelWidth");
        QTest::addColumn<bool>("apart");
        QTest::addColumn<std::vector<double>>("expected");
        // Includes 50 when a step lands on it. The steps used are whole numbers, so the repeated
        // addition is exact and the values can be compared for equality.
        auto every = [](double first, double step)
        {
            std::vector<double> values;
            for (double value = first; value <= 50.0; value += step)
                values.push_back(value);
            return values;
        };
        QTest::newRow("room for every label") << 0.9 << true << every(2.0, 1.0);
        // 1.5 does not fit into a step of 1 but does into 2, and the even values happen to start
        // at the minimum.
        QTest::newRow("every second") << 1.5 << true << every(2.0, 2.0);
        std::vector<double> fifth = every(5.0, 5.0);
        // 2.5 is too wide for a step of 2, so the step becomes 5 and the labels fall on multiples
        // of 5. The minimum is not one of them but stays, because 2 and 5 are 3 apart.
        fifth.insert(fifth.begin(), 2.0);
        QTest::newRow("every fifth, the minimum kept") << 2.5 << true << fifth;
        std::vector<double> tenth = every(10.0, 10.0);
        tenth.insert(tenth.begin(), 2.0);
        QTest::newRow("every tenth, the minimum kept") << 6.0 << true << tenth;
        // The first regular label, 10, is 8 above the minimum, too near for labels 9 wide, so here
        // the minimum gives way. At a width of 6 the same gap is enough.
        QTest::newRow("every tenth, the minimum too close") << 9.0 << true << every(10.0, 10.0);
        QTest::newRow("not asked: all drawn") << 6.0 << false << every(2.0, 1.0);
    }
    void LabelsThatWouldRunTogetherAreThinnedEvenly()
    {
        QFETCH(double, labelWidth);
        QFETCH(bool, apart);
        QFETCH(std::vector<double>, expected);
        QVXChartAxis axis;
        axis.minIsManual = axis.maxIsManual = true;
        axis.manualMin = 2.0;
        axis.manualMax = 50.0;
        axis.labelSpacing = 1.0;
        axis.labelsKeptApart = apart;
        axis.ComputeRange(0.0, 0.0);
        // The callback gives the start and end of a label along the axis. The axis decides from
        // these spans alone, so no font or painter is needed here.
        const std::vector<double> kept = axis.LabelValuesApart(
            [&](double value) {
                return std::pair{value - labelWidth / 2, value + labelWidth / 2};
            });
        QCOMPARE(kept, expected);
    }

    // Every axis of a small chart labelled every 1 over 2 .. 50, the option
    // left unset: the labels drawn stay clear of each other.
    void LabelsNeverOverlapOnAnyAxisByDefault()
    {
        QVXChart chart;
        chart.SetValues({{QVX_CHART_XMin, 2.0},
                         {QVX_CHART_XMax, 50.0},
                         {QVX_CHART_XLabelSpacing, 1.0},
                         {QVX_CHART_YMin, 2.0},
                         {QVX_CHART_YMax, 50.0},
                         {QVX_CHART_YLabelSpacing, 1.0},
                         {QVX_CHART_Y2Show, 1},
                         {QVX_CHART_Y2Min, 2.0},
                         {QVX_CHART_Y2Max, 50.0},
                         {QVX_CHART_Y2LabelSpacing, 1.0}});
        QVXRecordingPaintDevice device(300, 200, 96);
        QPainter painter(&device);
        const QRectF plot = chart.Draw(painter, QRectF(0, 0, 300, 200)).plotArea;
        painter.end();
        std::vector<QRectF> bottom, left, right;
        for (const QVXRecordedCommand& text : device.Texts())
        {
            // The recorded position is the left end of the baseline, so the box begins one ascent
            // above it.
            QFontMetricsF metrics(text.font);
            const QRectF box(text.position.x(), text.position.y() - metrics.ascent(),
                             metrics.horizontalAdvance(text.text), metrics.height());
            // Labels are assigned to an axis by where they lie relative to the plot. Being below
            // is tested first, so a bottom label that also sticks out to the left is not counted
            // with the left axis. Text that overlaps the plot belongs to no group.
            if (box.top() > plot.bottom())
                bottom.push_back(box);
            else if (box.right() < plot.left())
                left.push_back(box);
            else if (box.left() > plot.right())
                right.push_back(box);
        }
        for (const std::vector<QRectF>* labels : {&bottom, &left, &right})
        {
            // At least three labels means the axis was not thinned to almost nothing. Fewer than
            // 49, the number of whole values from 2 to 50, means that thinning really took place.
            QVERIFY(labels->size() >= 3);
            QVERIFY(labels->size() < 49);
            for (size_t i = 0; i < labels->size(); ++i)
                for (size_t j = i + 1; j < labels->size(); ++j)
                    QVERIFY2(!(*labels)[i].intersects((*labels)[j]),
                             qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
        }
    }

    void ATextKeptInsideIsMovedBackFromTheChartsEdge()
    {
        // The run without the flag proves that the text would stick out by itself; otherwise the
        // other run could pass without anything having been moved.
        for (bool inside : {false, true})
        {
            QVXChart chart;
            const int area = chart.CreateTextArea();
            chart.SetTextAreaValue(area, QVX_TEXT_Strings, QStringList{QStringLiteral("Volume (L)")});
            // The point is 10 pixels from the right edge and 5 from the top, and the text extends
            // up and to the right of it, so it leaves the chart on its own.
            chart.SetTextAreaValue(area, QVX_TEXT_X, 390.0);
            chart.SetTextAreaValue(area, QVX_TEXT_Y, 5.0);
            chart.SetTextAreaValue(area, QVX_TEXT_Anchor, int(QVXChartTextArea::AnchorNorthEast));
            chart.SetTextAreaValue(area, QVX_TEXT_KeptInside, inside ? 1 : 0);
            QVXRecordingPaintDevice device(400, 300, 96);
            QPainter painter(&device);
            chart.Draw(painter, QRectF(0, 0, 400, 300));
            painter.end();
            for (const QVXRecordedCommand& text : device.Texts())
                if (text.text == QStringLiteral("Volume (L)"))
                {
                    QFontMetricsF metrics(text.font);
                    const QRectF box(text.position.x(), text.position.y() - metrics.ascent(),
                                     metrics.horizontalAdvance(text.text), metrics.height());
                    // The chart's area is widened by half a pixel on each side to allow for
                    // rounding. Comparing with the flag makes staying inside required in one run
                    // and forbidden in the other.
                    QCOMPARE(QRectF(-0.5, -0.5, 401, 301).contains(box), inside);
                }
        }
    }

    // A 16-point title standing over the frame's top, attached at the top
    // value, under a header line: with the flag it gets a band of its own,
    // below the header; without it, it is drawn on the header.
    void ATextOverTheFrameStaysClearOfTheHeader()
    {
        for (bool overFrame : {false, true})
        {
            QVXChart chart;
            chart.SetValue(QVX_CHART_Data, QVariant::fromValue(MakeLine({0, 10}, {0, 3})));
            chart.SetValues({{QVX_CHART_YMin, 0.0},
                             {QVX_CHART_YMax, 3.0},
                             {QVX_CHART_HeaderStrings, QStringList{QStringLiteral("Pre")}}});
            const int area = chart.CreateTextArea();
            chart.SetTextAreaValue(area, QVX_TEXT_Strings, QStringList{QStringLiteral("Pressure (cmH2O)")});
            // With this attach method X and Y are data values, not pixels: 5 is the middle of the
            // data's x values and 3 the top of the y axis.
            chart.SetTextAreaValue(area, QVX_TEXT_AttachMethod, int(QVXChartTextArea::AttachValues));
            chart.SetTextAreaValue(area, QVX_TEXT_X, 5.0);
            chart.SetTextAreaValue(area, QVX_TEXT_Y, 3.0);
            chart.SetTextAreaValue(area, QVX_TEXT_Anchor, int(QVXChartTextArea::AnchorNorth));
            chart.SetTextAreaValue(area, QVX_TEXT_Offset, 4);
            chart.SetTextAreaValue(area, QVX_TEXT_Font, QStringLiteral("Arial,16"));
            chart.SetTextAreaValue(area, QVX_TEXT_KeptInside, 1);
            chart.SetTextAreaValue(area, QVX_TEXT_OverFrame, overFrame ? 1 : 0);
            QVXRecordingPaintDevice device(400, 300, 96);
            QPainter painter(&device);
            const QVXChartLayout layout = chart.Draw(painter, QRectF(0, 0, 400, 300));
            painter.end();
            QRectF header, title;
            for (const QVXRecordedCommand& text : device.Texts())
            {
                QFontMetricsF metrics(text.font);
                const QRectF box(text.position.x(), text.position.y() - metrics.ascent(),
                                 metrics.horizontalAdvance(text.text), metrics.height());
                if (text.text == QStringLiteral("Pre"))
                    header = box;
                else if (text.text == QStringLiteral("Pressure (cmH2O)"))
                    title = box;
            }
            // A null box means the text was not drawn. It has to be ruled out first, since a null
            // rectangle intersects nothing and would look like a title that is clear of the
            // header.
            QVERIFY(!header.isNull() && !title.isNull());
            // Without the flag the overlap is required, which shows that the header and the title
            // really compete for the same place.
            QCOMPARE(header.intersects(title), !overFrame);
            // Staying clear of the header is not enough: the title must also end above the plot,
            // with half a pixel allowed for rounding.
            if (overFrame)
                QVERIFY(title.bottom() <= layout.plotArea.top() + 0.5);
        }
    }

    void LegendAndTitlesTakeTheirRoomAndDrawTheirLines()
    {
        QVXChart chart;
        auto data = std::make_shared<QVXChartData>(QVXChartData::General, 3, 0);
        for (int set = 0; set < 3; ++set)
        {
            data->SetXData(set, {0.0, 10.0});
            data->SetYData(set, {double(set), double(set + 1)});
        }
        // Of the three sets only the first is both labelled and shown. The second has a label but
        // is hidden, and the third is shown without a label, so the legend should list Pre alone.
        data->SetSetLabel(0, "Pre");
        data->SetSetLabel(1, "Post");
        data->SetDisplay(1, QVXChartData::Hidden);
        chart.SetData(1, data);
        auto draw = [&chart](std::map<QString, QRectF>& boxes)
        {
            QVXRecordingPaintDevice device(400, 300, 96);
            QPainter painter(&device);
            const QVXChartLayout layout = chart.Draw(painter, QRectF(0, 0, 400, 300));
            painter.end();
            // The caller's map is reused between drawings, so stale boxes have to go. Where the
            // same text is drawn more than once, as axis numbers may be, the last box wins, so
            // only unique texts should be looked up.
            boxes.clear();
            for (const QVXRecordedCommand& text : device.Texts())
            {
                QFontMetricsF metrics(text.font);
                boxes[text.text] = QRectF(text.position.x(), text.position.y() - metrics.ascent(),
                                          metrics.horizontalAdvance(text.text), metrics.height());
            }
            return layout;
        };
        std::map<QString, QRectF> boxes;
        // Drawn before the legend and titles are switched on, as the measure for the room they
        // take later.
        const QVXChartLayout plain = draw(boxes);
        QVERIFY(!boxes.count(QStringLiteral("Pre")));

        // The shown, labelled sets are listed right of a narrower plot.
        chart.SetValue(QVX_CHART_LegendShow, 1);
        const QVXChartLayout legend = draw(boxes);
        QVERIFY(legend.frame.right() < plain.frame.right() - 20);
        QVERIFY(boxes.count(QStringLiteral("Pre")));
        QVERIFY(boxes[QStringLiteral("Pre")].left() > legend.frame.right());
        QVERIFY(!boxes.count(QStringLiteral("Post")));

        // Header and footer centred above and below the plot; an empty line takes no room.
        chart.SetValues({{QVX_CHART_HeaderStrings, QStringList{QStringLiteral("Spirometry")}},
                         {QVX_CHART_FooterStrings, QStringList{QString(), QStringLiteral("Effort 2")}}});
        const QVXChartLayout titled = draw(boxes);
        const QRectF header = boxes[QStringLiteral("Spirometry")];
        const QRectF footer = boxes[QStringLiteral("Effort 2")];
        QVERIFY(!header.isNull() && !footer.isNull());
        QVERIFY(header.bottom() <= titled.frame.top());
        QVERIFY(footer.top() >= titled.frame.bottom());
        // 200 is the middle of the 400 pixel chart. The legend still takes room on the right, so
        // the titles are centred on the chart rather than on the narrowed frame.
        QVERIFY(std::fabs(header.center().x() - 200.0) < 1.0 && std::fabs(footer.center().x() - 200.0) < 1.0);
        // Compared with the drawing that already has the legend, so the loss of height is due to
        // the titles alone.
        QVERIFY(titled.frame.height() < legend.frame.height());
        chart.SetValue(QVX_CHART_FooterStrings, QStringList{QStringLiteral("Effort 2")});
        // Leaving out the empty first line must give the very same frame, which shows that it took
        // no room before.
        QCOMPARE(draw(boxes).frame, titled.frame);
    }

    void ComputedRangeIsReadBackThroughItsProperty()
    {
        QVXChart chart;
        chart.SetValue(QVX_CHART_Data, QVariant::fromValue(MakeLine({0, 1, 2}, {0.5, 2.2, 7.9})));
        // Nothing has been drawn yet: reading the property is enough to have the range worked out
        // from the data. 0.5 to 7.9 rounds outwards to 0 to 8.
        QCOMPARE(chart.GetValue(QVX_CHART_YMax).toDouble(), 8.0);
        QCOMPARE(chart.GetValue(QVX_CHART_YMin).toDouble(), 0.0);
        chart.SetValues({{QVX_CHART_YMax, 20.0}, {QVX_CHART_XMin, -1.0}});
        QCOMPARE(chart.GetValue(QVX_CHART_YMax).toDouble(), 20.0);
        QCOMPARE(chart.GetValue(QVX_CHART_XMin).toDouble(), -1.0);
        // A number the layer does not draw is kept for reading back.
        chart.SetValue(3619, 1);
        QCOMPARE(chart.GetValue(3619).toInt(), 1);
    }

    void HoleBreaksTheLineAndHiddenSetDrawsNothing()
    {
        QVXChart chart;
        // The hole at index 2 removes both segments that touch it. Five points would give four
        // lines; only those from 0 to 1 and from 3 to 4 are left.
        auto data = MakeLine({0, 1, 2, 3, 4}, {1, 2, QVXChartData::DEFAULT_HOLE, 4, 5});
        chart.SetData(1, data);
        chart.SetDataStyle(1, 0, {QVXChartLine::Solid, 1, QVXRGB(255, 0, 0), 1, 1, 0, 0});
        QVXChartLayout layout;
        std::vector<QLineF> lines = DrawnLines(chart, Qt::red, &layout);
        QCOMPARE(int(lines.size()), 2);
        QPointF second = layout.ChartPixel(1, 1, 2);
        QPointF fourth = layout.ChartPixel(1, 3, 4);
        // The count of two would not notice a line that bridges the hole, so the segment from the
        // second to the fourth point is ruled out by its ends.
        for (const QLineF& line : lines)
            QVERIFY(!(line.p1() == second && line.p2() == fourth));

        data->SetDisplay(0, QVXChartData::Hidden);
        QVERIFY(DrawnLines(chart, Qt::red).empty());
    }

    void DataLinesNeverDrawThinnerThanOneDevicePixel_data()
    {
        QTest::addColumn<int>("dotsPerInch");
        QTest::addColumn<int>("chartWidth"); // 0: as wide as the target at 96 per inch
        QTest::addColumn<int>("lineWidth");
        QTest::addColumn<bool>("hairline");
        // An 800 pixel chart drawn on a 400 pixel target is scaled by one half, which would leave
        // a 1 pixel line only half a device pixel wide.
        QTest::newRow("montage cell: chart drawn at half size") << 96 << 800 << 1 << true;
        QTest::newRow("screen, one to one") << 96 << 0 << 1 << true;
        QTest::newRow("screen, two-pixel line") << 96 << 0 << 2 << false;
        // At 300 per inch a chart pixel covers 300 / 96, or 3.125, device pixels, so the line
        // keeps its scaled width and needs no hairline.
        QTest::newRow("paper at 300 per inch") << 300 << 0 << 1 << false;
    }
    void DataLinesNeverDrawThinnerThanOneDevicePixel()
    {
        QFETCH(int, dotsPerInch);
        QFETCH(int, chartWidth);
        QFETCH(int, lineWidth);
        QFETCH(bool, hairline);
        QVXChart chart;
        chart.SetData(1, MakeLine({0, 1, 2}, {0, 3, 1}));
        chart.SetDataStyle(1, 0, {QVXChartLine::Solid, 1, QVXRGB(255, 0, 0), lineWidth, 1, 0, 0});
        if (chartWidth > 0)
        {
            chart.SetValue(QVX_CHART_Width, chartWidth);
            // A height of three quarters of the width matches the 400 by 300 target, so both
            // directions scale alike.
            chart.SetValue(QVX_CHART_Height, chartWidth * 3 / 4);
        }
        QVXRecordingPaintDevice device(400, 300, dotsPerInch);
        QPainter painter(&device);
        chart.Draw(painter, QRectF(0, 0, 400, 300));
        painter.end();
        int drawn = 0;
        for (const QVXRecordedCommand& command : device.OfKind(QVXRecordedCommand::Line))
            if (command.pen == Qt::red)
            {
                ++drawn;
                // A cosmetic pen in Qt keeps its width whatever the painter's scale, which is what
                // holds the line at one device pixel. The others keep the style's width, recorded
                // here before scaling.
                QCOMPARE(command.penCosmetic, hairline);
                QCOMPARE(command.penWidth, qreal(hairline ? 1 : lineWidth));
            }
        // Three points give two segments; without this count the loop could pass with no red line
        // recorded.
        QCOMPARE(drawn, 2);
    }

    void RightAxisGridOnlyWhenItsSpacingIsSet()
    {
        QVXChart chart;
        chart.SetData(2, MakeLine({0, 10}, {-10, 0}));
        chart.SetValues({{QVX_CHART_Y2Show, 1}, {QVX_CHART_Y2Min, -10.0}, {QVX_CHART_Y2Max, 0.0}});
        const QColor grid(0xC0, 0xC0, 0xC0);
        // Showing the right axis must not bring a grid by itself, and no other axis has a grid
        // spacing set, so the picture has no grey line at all.
        QVERIFY(DrawnLines(chart, grid).empty());
        chart.SetValue(QVX_CHART_Y2GridSpacing, 2.0);
        QVXChartLayout layout;
        std::vector<QLineF> lines = DrawnLines(chart, grid, &layout);
        // -10 to 0 every 2 gives six lines, the two ends included.
        QCOMPARE(int(lines.size()), 6);
        for (const QLineF& line : lines)
        {
            QCOMPARE(line.y1(), line.y2());
            double x = 0, y = 0;
            // Turns the line's row back into a value on the right axis. The x of the plot's centre
            // serves only to give a point inside the plot. A line belongs to the grid if its value
            // is a whole multiple of 2.
            QVERIFY(layout.ChartPixelToData(2, QPointF(layout.plotArea.center().x(), line.y1()), x, y));
            QVERIFY(std::fabs(y / 2.0 - std::round(y / 2.0)) < 1e-6);
        }
    }

    void PixelsMapToDataAndBack()
    {
        QVXChart chart;
        chart.SetValues(
            {{QVX_CHART_XMin, 0.0}, {QVX_CHART_XMax, 10.0}, {QVX_CHART_YMin, -5.0}, {QVX_CHART_YMax, 5.0}});
        QVXChartLayout layout;
        // Called only for the layout; the lines returned and the colour asked for do not matter.
        DrawnLines(chart, Qt::black, &layout);
        QPointF pixel = layout.ChartPixel(1, 2.5, 1.0);
        QVERIFY(layout.plotArea.contains(pixel));
        double x = 0, y = 0;
        QVERIFY(layout.ChartPixelToData(1, pixel, x, y));
        QVERIFY(std::fabs(x - 2.5) < 1e-9 && std::fabs(y - 1.0) < 1e-9);
        // Both minimums meet at the bottom left, since flow of values is upwards while pixel y
        // grows downwards.
        QCOMPARE(layout.ChartPixel(1, 0.0, -5.0), layout.plotArea.bottomLeft());
    }

    void SamePictureOnEveryResolution()
    {
        QVXChart chart;
        chart.SetData(1, MakeLine({0, 1, 2}, {0, 3, 1}));
        chart.SetValue(QVX_CHART_XTitle, QStringLiteral("Time (s)"));
        QVXRecordingPaintDevice screen(400, 300, 96);
        // 600 / 96 is 6.25, and 2500 by 1875 is 400 by 300 times that, so both devices show the
        // same physical size.
        QVXRecordingPaintDevice printer(2500, 1875, 600);
        {
            QPainter painter(&screen);
            chart.Draw(painter, QRectF(0, 0, 400, 300));
        }
        {
            QPainter painter(&printer);
            chart.Draw(painter, QRectF(0, 0, 2500, 1875));
        }
        std::vector<QVXRecordedCommand> small = screen.Texts();
        std::vector<QVXRecordedCommand> large = printer.Texts();
        // Texts are compared pair by pair, so the counts must agree first. This also means that
        // the same labels have to be kept at both resolutions.
        QCOMPARE(large.size(), small.size());
        for (size_t index = 0; index < small.size(); ++index)
        {
            QCOMPARE(large[index].text, small[index].text);
            QVERIFY(std::fabs(large[index].position.x() - small[index].position.x() * 6.25) < 0.01);
        }
    }

    void LiveAppendInsideTheAxesDrawsOnlyTheNewSegment()
    {
        QVXChart chart;
        auto data = std::make_shared<QVXChartData>(QVXChartData::General, 1, 0);
        chart.SetData(1, data);
        // All four limits are fixed, so points inside them cannot change the axes, and the part
        // already painted stays valid.
        chart.SetValues(
            {{QVX_CHART_XMin, 0.0}, {QVX_CHART_XMax, 10.0}, {QVX_CHART_YMin, 0.0}, {QVX_CHART_YMax, 10.0}});
        QVXChartLiveCanvas canvas(chart);
        // The first full paint, counted as 1 below, gives the canvas the picture and layout that
        // later points are added to.
        canvas.Repaint(QSize(200, 150));
        QCOMPARE(canvas.AppendPoint(1, 0, 1.0, 1.0), 0);
        QCOMPARE(canvas.AppendPoint(1, 0, 2.0, 5.0), 0);
        QCOMPARE(canvas.FullRepaints(), 1);
        // The canvas also stores the points in the chart's data: two appended points make the last
        // index 1.
        QCOMPARE(data->GetLastPoint(0), 1);
        // The result has a flag for each limit passed, joined with or: 12 is above the x maximum
        // of 10 and -1 below the y minimum of 0. A result of 0 means the point is inside.
        QCOMPARE(canvas.AppendPoint(1, 0, 12.0, -1.0), QVXChart::XAboveMax | QVXChart::YBelowMin);
        QCOMPARE(canvas.FullRepaints(), 2);
    }

    void FixedWindowClipsAPointBeyondTheAxesInsteadOfRepainting()
    {
        QVXChart chart;
        auto data = std::make_shared<QVXChartData>(QVXChartData::General, 1, 0);
        chart.SetData(1, data);
        chart.SetValues({{QVX_CHART_XMin, 0.0},
                         {QVX_CHART_XMax, 10.0},
                         {QVX_CHART_YMin, 0.0},
                         {QVX_CHART_YMax, 10.0},
                         {QVX_CHART_FrameShow, 1}});
        QVXChartStyle style;
        // Three pixels of width keep the line on the tested row even if rounding shifts that row
        // by one.
        style.width = 3;
        chart.SetDataStyle(1, 0, style);
        QVXChartLiveCanvas canvas(chart);
        canvas.SetFixedWindow(true);
        canvas.Repaint(QSize(200, 150));
        const QRectF frame = canvas.Layout().FrameRect();
        canvas.AppendPoint(1, 0, 9.0, 5.0);
        // A QImage assigned by value keeps its own content when the canvas paints on, so it serves
        // as the picture before the next segment.
        QImage before = canvas.Image();
        // Both points have y 5, so the segment is horizontal and stays on the row looked up below.
        // x 14 lies beyond the maximum of 10, which makes the segment cross the frame's right
        // edge.
        QCOMPARE(canvas.AppendPoint(1, 0, 14.0, 5.0), int(QVXChart::XAboveMax));
        QCOMPARE(canvas.FullRepaints(), 1);
        QCOMPARE(canvas.Segments(), 2);
        // The segment reaches the frame and stops there.
        const int row = int(std::lround(canvas.Layout().ToPixel(1, 9.0, 5.0).y()));
        // The two columns lie a few pixels either side of the frame's right edge, far enough away
        // that the frame's own line is not what gets compared.
        const int inside = int(frame.right()) - 3;
        const int outside = int(frame.right()) + 4;
        QVERIFY(canvas.Image().pixel(inside, row) != before.pixel(inside, row));
        QCOMPARE(canvas.Image().pixel(outside, row), before.pixel(outside, row));

        // A window that follows the data repaints instead.
        canvas.SetFixedWindow(false);
        canvas.AppendPoint(1, 0, 15.0, 5.0);
        QCOMPARE(canvas.FullRepaints(), 2);
    }
};

QVX_REGISTER_QTEST(QVXChartTest);
#include "QVXChartTest.moc"
