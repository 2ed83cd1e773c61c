/*
 * Paints charts on a recording paint device and checks the recorded lines, polygons and texts
 * instead of comparing images. The painting tests set up a chart, draw it, and use the returned
 * layout to turn data values into the pixels where recorded commands should lie. Pen colour tells
 * the parts of the picture apart: blue for the loop's data, black for axes and ticks, a fixed grey
 * for the grid. Label and minor tick values are also checked on an axis object alone, whose range
 * has to be computed before its values are read.
 */
#include "QVXChart.h"
#include "QVXQtTestRegistry.h"
#include "QVXRecordingPaintDevice.h"

#include <QPainter>
#include <QTest>

#include <cmath>

namespace
{
// Grid lines are recognised by an exact pen match, so this has to equal the grey the chart draws
// its grid with. If the two differed, grid lines would go unnoticed and only the black axes would
// be compared with the fills.
const QColor gridColour(0xC0, 0xC0, 0xC0);

// A flow-volume loop: volume 0..5 L across, flow -10..10 L/s up.
QVXChartDataPtr LoopData()
{
    auto data = std::make_shared<QVXChartData>(QVXChartData::General, 1, 0);
    // The loop goes out to 4.5 L and comes back to 0 L, so x does not rise steadily. It starts and
    // ends on 0 L, the lower limit of the volume range, and so reaches the very edge of the plot
    // area.
    data->SetXData(0, {0.0, 0.4, 2.0, 4.5, 2.2, 0.0});
    data->SetYData(0, {0.0, 9.0, 4.5, 0.0, -6.0, 0.0});
    return data;
}

// Both ranges are set by hand so that tests know the labels in advance: 0 to 5 for volume and -10
// to 10 in twos for flow. Origins, aspect and frame stay unset here; tests that need them set them
// afterwards.
void SetUpLoop(QVXChart& chart)
{
    chart.SetData(1, LoopData());
    // Pure blue keeps the data lines apart from the black axis lines when recorded commands are
    // sorted by pen.
    chart.SetDataStyle(1, 0, QVXChartStyle{QVXChartLine::Solid, 1, QVXRGB(0, 0, 255), 2, 1, 0, 5});
    chart.SetValues({{QVX_CHART_XMin, 0.0},
                     {QVX_CHART_XMax, 5.0},
                     {QVX_CHART_YMin, -10.0},
                     {QVX_CHART_YMax, 10.0},
                     {QVX_CHART_XLabelSpacing, 1.0},
                     {QVX_CHART_YLabelSpacing, 2.0}});
}

// The painter lives only inside this function, so painting has ended before the caller reads the
// commands, and the same device can be painted on again. The layout is returned by value and
// outlives the painter.
QVXChartLayout DrawOn(QVXChart& chart, QVXRecordingPaintDevice& device, const QRectF& target)
{
    QPainter painter(&device);
    return chart.Draw(painter, target);
}

// Black lines at least `length` long running across (horizontal) or up.
std::vector<QLineF> LongAxisLines(QVXRecordingPaintDevice& device, bool horizontal, double length)
{
    // The pen test drops grid and data lines, the length test drops ticks. Callers pass the plot's
    // own width or height as the length, so only a line spanning the whole plot counts.
    std::vector<QLineF> found;
    for (const QVXRecordedCommand& command : device.OfKind(QVXRecordedCommand::Line))
    {
        const QLineF& line = command.line;
        bool across = std::fabs(line.dy()) < 1e-6;
        bool up = std::fabs(line.dx()) < 1e-6;
        if (command.pen == Qt::black && (horizontal ? across : up) && line.length() >= length)
            found.push_back(line);
    }
    return found;
}
} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data, or once if
// there is none. Each run builds its own chart or axis, so nothing carries over between rows. The
// class has Q_OBJECT and is declared in a source file, which is why the .moc include at the end is
// needed.
class QVXChartLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void VolumeAxisCrossesAtZeroFlow_data()
    {
        // A QVariant can hold no value at all, which the test takes to mean that the origin is
        // left unset. A plain double could not say that.
        QTest::addColumn<QVariant>("origin");
        QTest::addColumn<double>("crossingFlow");
        QTest::newRow("at zero flow") << QVariant(0.0) << 0.0;
        QTest::newRow("unset: bottom edge") << QVariant() << -10.0;
        // -50 lies below the flow minimum of -10, and the axis is then expected where it stands
        // with no origin set.
        QTest::newRow("beyond the range: bottom edge") << QVariant(-50.0) << -10.0;
    }
    void VolumeAxisCrossesAtZeroFlow()
    {
        QFETCH(QVariant, origin);
        QFETCH(double, crossingFlow);
        QVXChart chart;
        SetUpLoop(chart);
        if (origin.isValid())
            chart.SetValue(QVX_CHART_YOrigin, origin);
        QVXRecordingPaintDevice device(400, 600, 96);
        QVXChartLayout layout = DrawOn(chart, device, QRectF(0, 0, 400, 600));
        std::vector<QLineF> axes = LongAxisLines(device, true, layout.PlotRect().width());
        // Exactly one match is required before axes[0] is read; an empty list fails here and
        // leaves the test function.
        QCOMPARE(int(axes.size()), 1);
        // The bottom edge is the frame's, not the pixel of flow -10, because the plot area is
        // inset from the frame. The exact comparison with -10.0 works since the value comes
        // unchanged from the table. The 2 L given to ToPixel is arbitrary, as only y is used.
        double expected =
            crossingFlow == -10.0 ? layout.FrameRect().bottom() : layout.ToPixel(1, 2.0, 0.0).y();
        QVERIFY2(std::fabs(axes[0].y1() - expected) < 0.01,
                 qPrintable(QStringLiteral("axis at %1, expected %2").arg(axes[0].y1()).arg(expected)));
        // Its labels stand under it, wherever it is.
        for (const QVXRecordedCommand& text : device.Texts())
            if (text.text == QStringLiteral("3"))
                QVERIFY(text.position.y() > expected && text.position.y() < expected + 30);
    }

    // Where the axes cross inside the frame no label is struck through or
    // touched by the other axis or the frame, and each stays beside its own
    // tick.
    void CrossingAxesKeepTheirLabelsClearOfEachOther_data()
    {
        QTest::addColumn<QVariant>("volumeOrigin");
        QTest::newRow("flow axis at the left edge") << QVariant();
        QTest::newRow("flow axis at 2 L") << QVariant(2.0);
    }
    void CrossingAxesKeepTheirLabelsClearOfEachOther()
    {
        QFETCH(QVariant, volumeOrigin);
        QVXChart chart;
        SetUpLoop(chart);
        // Zero flow lies between the flow limits, so the volume axis runs through the inside of
        // the frame, where its labels and those of the flow axis compete for room.
        chart.SetValues({{QVX_CHART_YOrigin, 0.0},
                         {QVX_CHART_XMinorTicks, 1},
                         {QVX_CHART_YMinorTicks, 1},
                         {QVX_CHART_FrameShow, 1},
                         {QVX_CHART_DataAspect, 0.5}});
        if (volumeOrigin.isValid())
            chart.SetValue(QVX_CHART_XOrigin, volumeOrigin);
        QVXRecordingPaintDevice device(640, 480, 96);
        const QVXChartLayout layout = DrawOn(chart, device, QRectF(0, 0, 640, 480));
        std::vector<QLineF> lines = LongAxisLines(device, true, layout.PlotRect().width());
        const std::vector<QLineF> upright = LongAxisLines(device, false, layout.PlotRect().height());
        lines.insert(lines.end(), upright.begin(), upright.end());
        // Only the two axes may match here. The count comes before the frame's edges are appended,
        // since those would add to the list and hide a missing axis.
        QCOMPARE(int(lines.size()), 2);
        const QRectF frame = layout.FrameRect();
        lines.insert(lines.end(), {QLineF(frame.topLeft(), frame.topRight()),
                                   QLineF(frame.bottomLeft(), frame.bottomRight()),
                                   QLineF(frame.topLeft(), frame.bottomLeft()),
                                   QLineF(frame.topRight(), frame.bottomRight())});
        const std::vector<QRectF> boxes = device.NumberBoxes();
        // With too few boxes the loops below would pass while checking little or nothing.
        QVERIFY(boxes.size() > 10);
        // A line closer to a label than this touches it on the screen.
        const double clearance = 1.5;
        for (const QRectF& box : boxes)
            for (const QLineF& line : lines)
            {
                const QRectF near = box.adjusted(-clearance, -clearance, clearance, clearance);
                // The clearance is applied across the line only; along it the label's plain box
                // must overlap the line's extent. For a label from y 100 to 112 the grown box ends
                // at 113.5, so a horizontal line at 113 touches it and one at 114 does not. min
                // and max are needed because a line may have been drawn in either direction.
                const bool struck = line.y1() == line.y2()
                                        ? line.y1() > near.top() && line.y1() < near.bottom() &&
                                              std::min(line.x1(), line.x2()) < box.right() &&
                                              std::max(line.x1(), line.x2()) > box.left()
                                        : line.x1() > near.left() && line.x1() < near.right() &&
                                              std::min(line.y1(), line.y2()) < box.bottom() &&
                                              std::max(line.y1(), line.y2()) > box.top();
                QVERIFY2(!struck, qPrintable(QStringLiteral("label at %1,%2 touched by the line at %3,%4")
                                                 .arg(box.x())
                                                 .arg(box.y())
                                                 .arg(line.x1())
                                                 .arg(line.y1())));
            }
        // The crossing's own zeros are still drawn beside their ticks.
        const QPointF crossing = layout.ToPixel(1, volumeOrigin.isValid() ? 2.0 : 0.0, 0.0);
        // With the flow axis at the left edge this is the crossing itself. With it at 2 L the
        // point lies two litres further left, so the volume axis has its zero under 0 L while the
        // flow axis has its zero beside the crossing.
        const QPointF volumeZero = layout.ToPixel(1, 0.0, 0.0);
        int zeros = 0;
        for (const QVXRecordedCommand& text : device.Texts())
            if (text.text == QStringLiteral("0"))
            {
                ++zeros;
                const QPointF at = text.position;
                const bool nearVolumeZero = std::fabs(at.x() - volumeZero.x()) < 15 && at.y() > crossing.y();
                const bool nearFlowZero = std::fabs(at.y() - crossing.y()) < 15 && at.x() < crossing.x();
                QVERIFY2(nearVolumeZero || nearFlowZero,
                         qPrintable(QStringLiteral("a 0 at %1,%2").arg(at.x()).arg(at.y())));
            }
        // One zero belongs to each axis: neither may be dropped to make room at the crossing, nor
        // drawn twice.
        QCOMPARE(zeros, 2);
    }

    void DataStayInsideTheFrameAndSpinesAreDrawnOverThem()
    {
        QVXChart chart;
        SetUpLoop(chart);
        QVXRecordingPaintDevice device(400, 600, 96);
        QVXChartLayout layout = DrawOn(chart, device, QRectF(0, 0, 400, 600));
        QRectF frame = layout.FrameRect();
        QRectF plot = layout.PlotRect();
        // The plot is inset by more than a pixel on all four sides, so data lying exactly on a
        // range limit still falls inside the frame.
        QVERIFY(plot.left() > frame.left() + 1 && plot.bottom() < frame.bottom() - 1);
        QVERIFY(plot.right() < frame.right() - 1 && plot.top() > frame.top() + 1);
        // The last blue (data) line comes before the first black axis line.
        const std::vector<QVXRecordedCommand>& commands = device.Commands();
        // lastData ends as the highest blue index and firstAxis as the lowest black one, so one
        // comparison covers both groups. With blue lines at 40 and 57 and black ones from 60 on,
        // 57 < 60 passes.
        size_t lastData = 0, firstAxis = commands.size();
        for (size_t index = 0; index < commands.size(); ++index)
        {
            if (commands[index].kind != QVXRecordedCommand::Line)
                continue;
            if (commands[index].pen == Qt::blue)
                lastData = index;
            else if (commands[index].pen == Qt::black)
                firstAxis = std::min(firstAxis, index);
        }
        QVERIFY(lastData > 0 && lastData < firstAxis);
    }

    void FillsLieUnderTheGridAndTheAxes_data()
    {
        QTest::addColumn<bool>("areaChart");
        QTest::newRow("band between two sets") << false;
        QTest::newRow("area chart over a white area") << true;
    }
    void FillsLieUnderTheGridAndTheAxes()
    {
        QFETCH(bool, areaChart);
        QVXChart chart;
        auto data = std::make_shared<QVXChartData>(QVXChartData::Array, 2, 0);
        data->SetXData(0, {20, 40, 60, 80});
        // Set 1 runs 2.0 below set 0 at each of the four x values, so the band between them never
        // closes or crosses over.
        data->SetYData(0, {5.0, 4.5, 4.0, 3.5});
        data->SetYData(1, {3.0, 2.5, 2.0, 1.5});
        chart.SetData(1, data);
        if (areaChart)
        {
            chart.SetChartType(1, QVXChart::Area);
            chart.SetDataStyle(1, 0, QVXChartStyle{QVXChartLine::None, 2, QVXRGB(0, 200, 0), 1, 1, 0, 5});
            // The lower set is filled in white over the green of the upper one, leaving green only
            // between the two curves. That white would also wipe out grid lines drawn before it,
            // which the order check below would catch.
            chart.SetDataStyle(1, 1, QVXChartStyle{QVXChartLine::None, 2, QVXRGB(255, 255, 255), 1, 1, 0, 5});
        }
        else
            chart.AddFillBetween(1, 0, 1, QVXRGB(0, 200, 0));
        chart.SetValues(
            {{QVX_CHART_XGridSpacing, 10.0}, {QVX_CHART_YGridSpacing, 1.0}, {QVX_CHART_YMin, 0.0}});
        QVXRecordingPaintDevice device(400, 300, 96);
        DrawOn(chart, device, QRectF(0, 0, 400, 300));
        const std::vector<QVXRecordedCommand>& commands = device.Commands();
        size_t lastFill = 0, firstGridOrAxis = commands.size();
        int fills = 0;
        for (size_t index = 0; index < commands.size(); ++index)
        {
            const QVXRecordedCommand& command = commands[index];
            if (command.kind == QVXRecordedCommand::Polygon && command.brush.isValid())
            {
                lastFill = index;
                ++fills;
            }
            else if (command.kind == QVXRecordedCommand::Line &&
                     (command.pen == gridColour || command.pen == Qt::black))
                firstGridOrAxis = std::min(firstGridOrAxis, index);
        }
        // This has to be checked first: with no fill recorded lastFill keeps its starting 0, and
        // the order check alone could pass.
        QVERIFY(fills > 0);
        QVERIFY(lastFill < firstGridOrAxis);
        // A hidden edge takes the band away.
        if (!areaChart)
        {
            // The chart was given this same data object, so hiding a set takes effect at the next
            // draw without another SetData.
            data->SetDisplay(1, QVXChartData::Hidden);
            // Without clearing, the polygons of the first drawing would still be counted.
            device.Clear();
            DrawOn(chart, device, QRectF(0, 0, 400, 300));
            QVERIFY(device.OfKind(QVXRecordedCommand::Polygon).empty());
        }
    }

    void MinorTicks()
    {
        QVXChartAxis log;
        log.logarithmic = true;
        log.ComputeRange(1.0, 100.0);
        // Each decade is divided at 2 to 9 times its start, eight ticks for each of the two
        // decades. 1, 10 and 100 are missing because they are not minor ticks.
        QCOMPARE(log.MinorTickValues(),
                 (std::vector<double>{2, 3, 4, 5, 6, 7, 8, 9, 20, 30, 40, 50, 60, 70, 80, 90}));
        QVERIFY(log.MinorTicksShown());
        QVXChartAxis linear;
        linear.labelSpacing = 2.0; // a step of 2 splits in four
        linear.minIsManual = linear.maxIsManual = true;
        linear.manualMin = 0.0;
        linear.manualMax = 4.0;
        linear.ComputeRange(0.0, 4.0);
        // The step of 2 split in four gives 0.5, and the multiples that fall on the labels 0, 2
        // and 4 are left out. The values are available even though a linear axis does not show
        // minor ticks unless asked.
        QCOMPARE(linear.MinorTickValues(), (std::vector<double>{0.5, 1.0, 1.5, 2.5, 3.0, 3.5}));
        QVERIFY(!linear.MinorTicksShown());

        // Drawn: a short tick on the log axis at 2, 20 and so on.
        QVXChart chart;
        auto data = std::make_shared<QVXChartData>(QVXChartData::General, 1, 0);
        data->SetXData(0, {0, 1, 2});
        // On a logarithmic axis 1.5 to 80 widens to 1 to 100, which brings all four checked values
        // inside the range.
        data->SetYData(0, {80, 9, 1.5});
        chart.SetData(1, data);
        chart.Axis(QVXChart::YAxis).logarithmic = true;
        QVXRecordingPaintDevice device(400, 300, 96);
        QVXChartLayout layout = DrawOn(chart, device, QRectF(0, 0, 400, 300));
        int found = 0;
        for (double value : {2.0, 5.0, 20.0, 50.0})
        {
            double y = layout.ToPixel(1, 0.0, value).y();
            // A tick is told from the axis and other long lines by its length of under 5 pixels,
            // and from other ticks by its row. Labelled ticks do not interfere, as none of the
            // four values is a power of ten.
            for (const QVXRecordedCommand& command : device.OfKind(QVXRecordedCommand::Line))
                if (command.pen == Qt::black && std::fabs(command.line.y1() - y) < 0.01 &&
                    std::fabs(command.line.y2() - y) < 0.01 && command.line.length() < 5)
                    ++found;
        }
        QCOMPARE(found, 4);
    }

    void RangeEndsAreLabelled_data()
    {
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("end half a step on") << 4.5 << QStringList{"0", "1", "2", "3", "4", "4.5"};
        // The regular label 4 stands only 0.3 of a step before the end and is dropped, while at
        // 4.5 the half step is enough to keep both. The range's end is never the one to give way.
        QTest::newRow("close label gives way") << 4.3 << QStringList{"0", "1", "2", "3", "4.3"};
        QTest::newRow("end on the step") << 5.0 << QStringList{"0", "1", "2", "3", "4", "5"};
    }
    void RangeEndsAreLabelled()
    {
        QFETCH(double, maximum);
        QFETCH(QStringList, labels);
        QVXChartAxis axis;
        axis.minIsManual = axis.maxIsManual = true;
        axis.manualMax = maximum;
        axis.labelSpacing = 1.0;
        axis.ComputeRange(0.0, maximum);
        QStringList texts;
        for (double value : axis.LabelValues())
            texts << axis.LabelText(value);
        QCOMPARE(texts, labels);
    }

    void HiddenAxisDrawsNothingAndGivesItsRoomToThePlot()
    {
        QVXChart chart;
        SetUpLoop(chart);
        QVXRecordingPaintDevice shown(400, 600, 96);
        QVXChartLayout withAxis = DrawOn(chart, shown, QRectF(0, 0, 400, 600));
        chart.SetValue(QVX_CHART_YAxisShow, 0);
        QVXRecordingPaintDevice hidden(400, 600, 96);
        QVXChartLayout withoutAxis = DrawOn(chart, hidden, QRectF(0, 0, 400, 600));
        // Each layout has its own plot height, so the length has to come from the drawing without
        // the axis.
        QVERIFY(LongAxisLines(hidden, false, withoutAxis.PlotRect().height()).empty());
        // -10 can only come from the flow axis, since volume runs from 0 to 5. Labels such as 0, 2
        // and 4 occur on both axes and would prove nothing.
        for (const QVXRecordedCommand& text : hidden.Texts())
            QVERIFY2(text.text != QStringLiteral("-10"), "a label of the hidden flow axis");
        QVERIFY(withoutAxis.FrameRect().left() < withAxis.FrameRect().left());
    }

    void AspectLockKeepsTwoLitresPerSecondToOneLitre_data()
    {
        QTest::addColumn<QSizeF>("size");
        // The shapes differ so that sometimes the width and sometimes the height limits the scale.
        QTest::newRow("wide") << QSizeF(900, 360);
        QTest::newRow("tall") << QSizeF(300, 900);
        QTest::newRow("square") << QSizeF(500, 500);
    }
    void AspectLockKeepsTwoLitresPerSecondToOneLitre()
    {
        QFETCH(QSizeF, size);
        QVXChart chart;
        SetUpLoop(chart);
        chart.SetValue(QVX_CHART_DataAspect, 0.5);
        QVXRecordingPaintDevice device(int(size.width()), int(size.height()), 96);
        QVXChartLayout layout = DrawOn(chart, device, QRectF(QPointF(0, 0), size));
        double litre = layout.ToPixel(1, 1.0, 0.0).x() - layout.ToPixel(1, 0.0, 0.0).x();
        // Pixel y grows downwards, so the higher flow has the smaller y and is subtracted. With an
        // aspect of 0.5 a unit of flow takes half the pixels of a unit of volume: at 60 pixels per
        // litre, 2 L/s take 2 times 30.
        double twoLitresPerSecond = layout.ToPixel(1, 0.0, 0.0).y() - layout.ToPixel(1, 0.0, 2.0).y();
        // A collapsed layout would give two equal lengths near zero and satisfy the comparison
        // below.
        QVERIFY(litre > 10);
        QVERIFY2(
            std::fabs(litre - twoLitresPerSecond) < 0.01,
            qPrintable(QStringLiteral("%1 px per L, %2 px per 2 L/s").arg(litre).arg(twoLitresPerSecond)));
        QVERIFY(QRectF(QPointF(0, 0), size).contains(layout.FrameRect()));
    }

    void EveryMontageCellMapsItsOwnClick()
    {
        QVXChart chart;
        SetUpLoop(chart);
        QVXRecordingPaintDevice device(800, 600, 96);
        std::vector<QRectF> cells;
        std::vector<QVXChartLayout> layouts;
        {
            QPainter painter(&device);
            for (int cell = 0; cell < 4; ++cell)
            {
                // The integer division gives the row and the remainder the column: cell 3 starts
                // at 400, 300 and cell 2 at 0, 300.
                cells.emplace_back((cell % 2) * 400.0, (cell / 2) * 300.0, 400.0, 300.0);
                layouts.push_back(chart.Draw(painter, cells.back()));
            }
        }
        // The chart changes after the montage; the kept layouts do not.
        chart.SetValue(QVX_CHART_XMax, 10.0);
        for (int cell = 0; cell < 4; ++cell)
        {
            const QVXChartLayout& layout = layouts[size_t(cell)];
            // The volume differs from cell to cell, from 1.5 L to 3.0 L. Had a kept layout
            // followed the chart to its new maximum of 10, it would no longer match the picture
            // drawn in its cell.
            QPointF click = layout.ToPixel(1, 1.5 + cell * 0.5, -3.0);
            QVERIFY(cells[size_t(cell)].contains(click));
            QVERIFY(layout.Contains(click));
            for (int other = 0; other < 4; ++other)
                QVERIFY(other == cell || !layouts[size_t(other)].Contains(click));
            double volume = 0, flow = 0;
            QVERIFY(layout.ToData(1, click, volume, flow));
            QVERIFY(std::fabs(volume - (1.5 + cell * 0.5)) < 1e-9 && std::fabs(flow + 3.0) < 1e-9);
        }
        // A layout never drawn maps nothing.
        double volume = 0, flow = 0;
        QVERIFY(!QVXChartLayout().ToData(1, QPointF(10, 10), volume, flow));
    }

    void FontsKeepTheirPointSizeAt96And600Dpi()
    {
        // 5 by 3.75 inches on a screen and on a page.
        QVXChart chart;
        SetUpLoop(chart);
        chart.SetValue(QVX_CHART_Font, QStringLiteral("Arial,9"));
        chart.SetValue(QVX_CHART_XTitle, QStringLiteral("Volume (L)"));
        QVXRecordingPaintDevice screen(480, 360, 96);
        QVXRecordingPaintDevice page(3000, 2250, 600);
        DrawOn(chart, screen, QRectF(0, 0, 480, 360));
        DrawOn(chart, page, QRectF(0, 0, 3000, 2250));
        auto title = [](QVXRecordingPaintDevice& device)
        {
            // Returns a copy of the first match. A missing title comes back as an empty command,
            // which the isEmpty checks below turn into a failure.
            for (const QVXRecordedCommand& text : device.Texts())
                if (text.text == QStringLiteral("Volume (L)"))
                    return text;
            return QVXRecordedCommand();
        };
        QVXRecordedCommand small = title(screen);
        QVXRecordedCommand large = title(page);
        QVERIFY(!small.text.isEmpty() && !large.text.isEmpty());
        // The font's pixel size applies before the painter's scaling, so only the product is the
        // height on the device. Qt reports -1 as the pixel size of a font set in points, so this
        // also needs the chart to set its fonts in pixels.
        double smallHeight = small.font.pixelSize() * small.scale;
        double largeHeight = large.font.pixelSize() * large.scale;
        // 9 points is 12 pixels at 96 dpi and 75 dots at 600 dpi.
        QVERIFY2(std::fabs(smallHeight - 12.0) < 0.6, qPrintable(QString::number(smallHeight)));
        QVERIFY2(std::fabs(largeHeight - 75.0) < 3.75, qPrintable(QString::number(largeHeight)));
        // 600 / 96 is 6.25. Each height alone is allowed about 5 percent for rounding, but their
        // ratio has to be exact, and so does that of the baselines.
        QVERIFY(std::fabs(largeHeight / smallHeight - 6.25) < 1e-6);
        QVERIFY(std::fabs(large.position.y() / small.position.y() - 6.25) < 1e-6);
    }
};

QVX_REGISTER_QTEST(QVXChartLayoutTest);
#include "QVXChartLayoutTest.moc"
