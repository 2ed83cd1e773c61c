/*
 * Checks what the graph control computes and paints: tick values, labels, data lines, symbols,
 * fits, margins, printouts and files. Most tests set properties on the fixture's control or values
 * on its server, call Draw() to run a drawing pass and then read the model through GX(). Where the
 * painted result matters, the graph is painted into a QVXRecordingPaintDevice and the test
 * searches the recorded commands. Renderer().FromPlot turns plot fractions into device points for
 * that search, and is asked after the painting it is compared with. Changed server data need
 * OnVisitChange() before Draw(), or the model keeps the old rows.
 */
#include "GXControlFixture.h"

#include "QVXCapturedReports.h"
#include "QVXGXDataLoader.h"
#include "QVXGXDrawingPass.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXTestFolder.h"

#include <QFontMetricsF>
#include <QPainter>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
using M = QVXGXModel;
using GXDrawing = GXControlFixture;

// Collects the shown labels in slot order. Hidden slots are skipped, so an axis with two labels
// gives two entries however many slots it has.
std::vector<QString> Labels(const QVXGXModel& gx, int axis)
{
    std::vector<QString> texts;
    for (const QVXGXText& label : gx.tickLabels[size_t(axis)])
        if (label.shown)
            texts.push_back(label.text);
    return texts;
}

// A step must be a whole number of last-decimal units: 0 to 1.5 at one decimal is 15 tenths, split
// into 5 steps of 3 tenths, which makes 6 labels. 13 has no divisor that gives 10 steps or fewer,
// so only its two ends remain.
TEST(GXTickValues, IntervalsDivideTheSpanInUnitsOfTheLastDecimal)
{
    // The third case spans less than one unit of its decimals and still gets eleven labels, at
    // tenths of the span: 0.07 / 10 = 0.007. An empty span, 5 to 5, gets none.
    struct Case
    {
        double low, high;
        int decimals;
        int labels;
        double second; // the first value after the minimum (0 when none)
    } cases[] = {
        {0, 100, 0, 11, 10},
        {0, 1.5, 1, 6, 0.3},
        {0, 0.07, 1, 11, 0.007},
        {0, 13, 0, 2, 0},
        {5, 5, 0, 0, 0},
        // A span no count of decimal units holds (a breath value no
        // instrument gives): the ends alone.
        {0, 1e30, 2, 2, 0},
        {-1e300, 1e300, 0, 2, 0},
    };
    for (const Case& c : cases)
    {
        // Eleven slots are needed whatever the returned count: the inner values fill up from slot
        // 1 and the maximum sits in slot 10.
        double values[11];
        EXPECT_EQ(QVXGXDrawingPass::TickValues(c.low, c.high, c.decimals, values), c.labels) << c.high;
        if (c.labels > 2)
        {
            // Steps such as 0.3 have no exact binary form, so the second value is compared with a
            // tolerance.
            EXPECT_NEAR(values[1], c.second, 1e-12) << c.high;
        }
        // Compared exactly and for every case, even those with no or two labels: the maximum has
        // to be stored as given, not summed up from steps.
        EXPECT_EQ(values[10], c.high);
    }
}

TEST_F(GXDrawing, AxisLabelsAndTickMarksFollowTheRange)
{
    // The type that makes the manual maximum count differs between the axes: 1 on Y1 but 0 on X.
    control->SetY1MaxType(1);
    control->SetY1ManualMax(13);
    control->SetY1TickDensity(1);
    control->SetXMaxType(0);
    control->SetXManualMax(100);
    Draw();
    const QVXGXModel& gx = control->GX();
    EXPECT_EQ(Labels(gx, GX_X),
              (std::vector<QString>{"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}));
    EXPECT_EQ(Labels(gx, GX_Y1), (std::vector<QString>{"0", "13"}));
    // Two labels and one mark between them: three marks, the middle one short.
    const QVXGXSeries& ticks = gx.series[M::S_TICKS + GX_Y1];
    // Each mark takes three points, and the middle one (index 3k + 1, so 1, 4 and 7) is its outer
    // end. A negative x, as a fraction of the plot's width, lies left of the plot; the unlabelled
    // mark is half as long.
    ASSERT_EQ(ticks.points.size(), 9u);
    EXPECT_DOUBLE_EQ(ticks.points[1].x(), -0.0125);
    EXPECT_DOUBLE_EQ(ticks.points[4].x(), -0.00625);
    EXPECT_DOUBLE_EQ(ticks.points[7].x(), -0.0125);

    // The same labels reach the painter, left of the plot for Y1.
    QVXRecordingPaintDevice device(800, 600, 96);
    {
        // The inner block ends the painter before the recorded commands are read; the other tests
        // that paint do the same.
        QPainter painter(&device);
        control->DrawToDC(painter, QRectF(0, 0, 800, 600));
    }
    // Plot fractions grow to the right and upwards, so {0, 0} is the lower left corner of the
    // plot.
    const QPointF origin = control->Renderer().FromPlot({0, 0});
    int y1Labels = 0;
    for (const QVXRecordedCommand& text : device.Texts())
        if (text.text == QStringLiteral("13") && text.position.x() < origin.x())
            ++y1Labels;
    EXPECT_EQ(y1Labels, 1);
}

// Labels are checked pair by pair along each axis, at sizes down to 160 x 120, where eleven X
// labels have very little room.
TEST_F(GXDrawing, TickLabelsOfASmallGraphNeverRunTogether)
{
    control->SetXMaxType(0);
    control->SetXManualMax(100);
    control->SetY1MaxType(1);
    control->SetY1ManualMax(1000);
    // The pass runs once, before the loop. The smaller sizes are painted from the same model, so
    // keeping labels apart is up to the painting.
    Draw();
    for (const QSize size : {QSize(800, 600), QSize(240, 180), QSize(160, 120)})
    {
        QVXRecordingPaintDevice device(size.width(), size.height(), 96);
        {
            QPainter painter(&device);
            control->DrawToDC(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        // Numbers on one baseline (the X axis) and numbers with one right
        // edge (the Y1 axis).
        std::map<long, std::vector<QRectF>> rows, columns;
        for (const QRectF& box : device.NumberBoxes())
        {
            // Rounding to whole pixels puts labels that differ by a tiny fraction into one group.
            // Each box enters both maps, because nothing in the box tells which axis it belongs
            // to.
            rows[std::lround(box.bottom())].push_back(box);
            columns[std::lround(box.right())].push_back(box);
        }
        int lines = 0;
        for (const auto* groups : {&rows, &columns})
            for (const auto& [place, labels] : *groups)
            {
                // A box alone in its group has nothing to collide with; an X label usually ends up
                // so in the columns.
                if (labels.size() < 2)
                    continue;
                ++lines;
                for (size_t i = 0; i < labels.size(); ++i)
                    for (size_t j = i + 1; j < labels.size(); ++j)
                        EXPECT_FALSE(labels[i].intersects(labels[j]))
                            << size.width() << " " << place << ": " << i << " " << j;
            }
        // Guards against an empty success: at least two groups must have been compared, or a graph
        // without labels would pass.
        EXPECT_GE(lines, 2) << size.width();
    }
}

TEST_F(GXDrawing, DataLinesBreakAtMissingValues)
{
    // A value of 0.0 stands for a missing measurement here, so breath 50 becomes a gap in the
    // trace.
    server.overrides[VO2][50] = 0.0;
    control->SetY2Variable(0);
    // The colour is how the Y1 lines are found among the recorded commands, so the other traces
    // must not share it. Y2 is switched off above for the same reason.
    control->SetY1Color(0x0000FF);
    control->OnVisitChange();
    Draw();
    QVXRecordingPaintDevice device(800, 600, 96);
    {
        QPainter painter(&device);
        control->DrawToDC(painter, QRectF(0, 0, 800, 600));
    }
    // The VO2 trace reaches the breaths on both sides of the gap but never joins them.
    const QVXGXModel& gx = control->GX();
    const QColor colour = QVXToQColor(gx.props.axes[GX_Y1].color);
    // The data series has one point per breath, so 49 and 51 are the neighbours of the missing
    // breath 50.
    const QPointF before = control->Renderer().FromPlot(gx.series[M::S_DATA].points[49]);
    const QPointF after = control->Renderer().FromPlot(gx.series[M::S_DATA].points[51]);
    // Any line with one end left and the other right of this x would join the two sides of the
    // gap.
    const double middle = (before.x() + after.x()) / 2;
    int bridges = 0;
    int reachingBefore = 0;
    int leavingAfter = 0;
    for (const QVXRecordedCommand& command : device.OfKind(QVXRecordedCommand::Line))
    {
        if (command.pen != colour)
            continue;
        const QLineF& line = command.line;
        // The comparison gives 0 or 1 and is added up as a count. Taking the smaller and larger x
        // makes it independent of the direction in which a line was drawn.
        bridges += std::min(line.x1(), line.x2()) < middle && std::max(line.x1(), line.x2()) > middle;
        // Lines run in breath order, so the one from 48 to 49 ends at the point before the gap and
        // the one from 51 to 52 starts at the point after it. QPointF compares with a small
        // tolerance.
        reachingBefore += line.p2() == before;
        leavingAfter += line.p1() == after;
    }
    EXPECT_EQ(bridges, 0);
    EXPECT_EQ(reachingBefore, 1);
    EXPECT_EQ(leavingAfter, 1);
}

TEST_F(GXDrawing, SymbolsEveryNthBreathAndNothingWithoutLinesOrSymbols)
{
    // The test changes the model directly and runs a single step of the pass on it, so no full
    // drawing pass resets the breath range in between.
    QVXGXModel& gx = control->GX();
    gx.firstDrawnBreath = 0;
    gx.lastDrawnBreath = 10;
    gx.props.PointSymbolFrequency = 3;
    QVXGXDataLoader loader(gx);
    QVXGXDrawingPass pass(gx, loader);
    pass.RebuildSymbols();
    const QVXGXSeries& symbols = gx.series[M::S_SYMBOLS];
    // Breaths 0 to 10 at every third give 10 / 3 + 1 = 4 symbols, on breaths 0, 3, 6 and 9. The
    // last symbol must therefore equal data point 9.
    ASSERT_EQ(symbols.points.size(), 4u);
    EXPECT_EQ(symbols.points[3], gx.series[M::S_DATA].points[9]);

    // An end this far before the start makes the symbol count negative: -10 / 3 + 1 = -2, as
    // integer division cuts towards zero. That is the figure in the expected report.
    gx.lastDrawnBreath = -10;
    // Has to exist before the rebuild, so that the report lands here.
    QVXCapturedReports reports;
    pass.RebuildSymbols();
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid DestinationPoints: -2."});
    // The rebuild must refuse a negative count before it touches the series, so the four earlier
    // symbols stay.
    EXPECT_EQ(symbols.points.size(), 4u) << "left unchanged";

    // With neither lines nor symbols there is nothing for a sample symbol to explain, so it has to
    // disappear along with the data.
    control->SetConnectPoints(false);
    control->SetPointSymbolFrequency(0);
    Draw();
    // The enumerators are cast to int so that all elements of the list have one type. The entries
    // with + 1 are those of Y2.
    for (int index :
         {int(M::S_DATA), M::S_DATA + 1, int(M::S_SYMBOLS), M::S_SYMBOLS + 1, int(M::S_SAMPLE_SYMBOL)})
        EXPECT_FALSE(gx.series[size_t(index)].shown) << index;
}

TEST_F(GXDrawing, ReferenceBarsFollowSexAndAge)
{
    // 2 selects the ranges for women; with an age of 45 the group of 40 and over applies.
    server.sex = 2;
    server.age = 45;
    control->SetXVariable(VO2);
    control->SetY1Variable(3032);
    control->SetShowVESpiroBars(true);
    control->OnVisitChange();
    Draw();
    const QVXGXSeries& bars = control->GX().series[M::S_VE_BARS];
    ASSERT_TRUE(bars.shown);
    // A bar owns seven points in a row, and its first six must hold real values: bar 2 is read
    // from points 14 to 19. A missing bar is filled with holes while the series as a whole stays
    // shown.
    auto drawn = [&bars](int bar)
    {
        for (int k = 0; k < 6; ++k)
            if (bars.points[size_t(bar * 7 + k)].y() == QVX_GX_HOLE)
                return false;
        return true;
    };
    EXPECT_TRUE(drawn(0));
    EXPECT_TRUE(drawn(1));
    EXPECT_FALSE(drawn(2)) << "no VE range at 1.5 L/min for women of 40 and over";
}

// The hatching tells the areas apart: the cross pattern marks an exclusion, the two diagonal
// patterns mark predicted bands once there are two of them.
TEST_F(GXDrawing, TwoPredictedBandsHideTheExclusions)
{
    server.Test().SetExclusions({{200, 260}});
    control->SetY1ShowPredMax(true);
    control->SetY1PredRangeLowerBound(80);
    control->OnVisitChange();
    Draw();
    const QVXGXModel& gx = control->GX();
    // Counts at the moment of the call. The lambda holds a reference to the model, so the same
    // lambda sees the areas of the second pass further down.
    const auto hatchedWith = [&gx](Qt::BrushStyle pattern)
    {
        return std::count_if(gx.areas.begin(), gx.areas.end(),
                             [pattern](const QVXGXArea& a) { return a.pattern == pattern; });
    };
    EXPECT_EQ(hatchedWith(Qt::CrossPattern), 1) << "one band: the exclusion is drawn";

    // The predicted VCO2 gives Y2 a band of its own. From then on the exclusion's hatching must go
    // and the two bands must lean in opposite directions.
    server.predicted[VCO2] = 2.4;
    control->SetY2ShowPredMax(true);
    control->SetY2PredRangeLowerBound(80);
    control->OnVisitChange();
    Draw();
    EXPECT_EQ(hatchedWith(Qt::CrossPattern), 0);
    EXPECT_EQ(hatchedWith(Qt::BDiagPattern), 1);
    EXPECT_EQ(hatchedWith(Qt::FDiagPattern), 1);
}

TEST_F(GXDrawing, FitWindowsFindTheirBreaths)
{
    QVXGXModel& gx = control->GX();
    QVXGXDataLoader loader(gx);
    int first = 0, last = 0;
    gx.markerBreath[GX_MARK_EXERCISE_START] = 0; // a test without an exercise start
    gx.markerBreath[GX_MARK_RECOVERY_START] = 200;
    gx.props.axes[GX_Y1].curveFitWindow = 1;
    loader.FitWindow(GX_Y1, first, last);
    EXPECT_EQ(first, 0);
    // The window ends on the breath before the recovery mark: 200 - 1 = 199.
    EXPECT_EQ(last, 199);

    // A data window that starts before the first breath.
    gx.dataWindows = {{-30, 60}};
    // Window 6 takes its limits from the first data window instead of the exercise marks.
    gx.props.axes[GX_Y1].curveFitWindow = 6;
    loader.FitWindow(GX_Y1, first, last);
    // A first breath of -1 means that no usable window was found; the start is not moved up to
    // breath 0. Callers must test for it before they index breaths.
    EXPECT_EQ(first, -1);
    control->SetY1CurveFit(1);
    control->SetY1CurveFitWindow(6);
    Draw();
    // The same window seen through the control: the pass must leave the fit hidden rather than
    // draw a curve from an invalid start.
    EXPECT_FALSE(gx.series[M::S_FIT].shown);
}

TEST_F(GXDrawing, ALinearFitGivesItsResultsAndStandardErrorCurves)
{
    control->SetY1CurveFit(1);
    control->SetY1CurveFitWindow(1);
    control->SetY1CurveFitShowStdError(true);
    // The slope, correlation and error getters below report results of the fit, so a pass has to
    // run first.
    Draw();
    const QVXGXModel& gx = control->GX();
    EXPECT_TRUE(gx.series[M::S_FIT].shown);
    EXPECT_TRUE(gx.series[M::S_STD_ERROR_UPPER].shown);
    EXPECT_GT(control->GetY1CurveFitSlope(), 0.1) << "VO2 rises with time during the ramp";
    EXPECT_GT(control->GetY1CurveFitCorrelation(), 0.9);
    EXPECT_GT(control->GetY1CurveFitStdError(), 0.0);
    const QVXGXSeries& fit = gx.series[M::S_FIT];
    const QVXGXSeries& upper = gx.series[M::S_STD_ERROR_UPPER];
    // Point 500 is in the middle of the curve's 1000 points, well away from the gap at its start.
    EXPECT_GT(upper.points[500].y(), fit.points[500].y());
    EXPECT_EQ(fit.first, 1) << "X = 0 is a gap, so the line starts at its second point";
}

TEST_F(GXDrawing, SquarePlotWithEqualSideMargins)
{
    control->SetMaintainAxisAspectRatio(true);
    Draw();
    // The returned QRectF carries margins and is not a rectangle on the chart: left() is the left
    // margin and width() is the right one.
    const QRectF margins = QVXGXRenderer::PlotMargins(control->GX(), QSizeF(800, 600), 96);
    EXPECT_DOUBLE_EQ(margins.left(), margins.width());
    const QRectF chart = control->Renderer().LastChartRect();
    EXPECT_NEAR(chart.width(), chart.height(), 1.0);
    // Equal sides alone would also hold for a collapsed plot, so a useful size is asked for too.
    EXPECT_GT(chart.width(), 400);

    // A control with no server and no drawing pass has no labels or titles to make room for.
    QVXGXCtrl bare;
    const QRectF none = QVXGXRenderer::PlotMargins(bare.GX(), QSizeF(800, 600), 96);
    EXPECT_EQ(none.left(), 0.0);

    // Without Y variables only half the last X label keeps the right side
    // from the edge, so that label is not cut off.
    QVXGXCtrl timeOnly;
    timeOnly.resize(800, 600);
    timeOnly.SetY1Variable(0);
    timeOnly.SetY2Variable(0);
    timeOnly.SetY3Variable(0);
    timeOnly.SetY4Variable(0);
    timeOnly.AttachCalcObject(&server);
    timeOnly.UpdatePlot();
    const QVXGXModel& gx = timeOnly.GX();
    const QRectF sides = QVXGXRenderer::PlotMargins(gx, QSizeF(800, 600), 96);
    QFont font(QStringLiteral("Arial"));
    // Points become pixels at 96 dots per inch, so 12 points are 12 * 96 / 72 = 16 pixels. The
    // font must match the painted one, as the margin is compared with a measured text width.
    font.setPixelSize(int(std::lround(gx.props.FontSize * 96 / 72.0)));
    // Slot 10 holds the label of the axis maximum, the one centred on the right edge of the plot.
    const QString lastX = gx.tickLabels[GX_X][10].text;
    // An empty label would have no width, and the comparison would then prove nothing.
    ASSERT_FALSE(lastX.isEmpty());
    EXPECT_EQ(sides.left(), 0.0);
    EXPECT_DOUBLE_EQ(sides.width(), QFontMetricsF(font).horizontalAdvance(lastX) / 2);
    // The server belongs to the fixture and outlives this local control, so the control lets go of
    // it before it is destroyed.
    timeOnly.DetachCalcObject();
}

TEST_F(GXDrawing, DrawToDCShowsThePlotAsTheLastPassLeftIt)
{
    const QVXColorRef before = control->GX().series[M::S_DATA].colour;
    // Sets the property without a pass. DrawToDC must paint the model as it stands, and only the
    // later Draw() may carry the new colour into the series.
    control->SetY1Color(0x00FF00);
    QVXRecordingPaintDevice device(800, 600, 96);
    {
        QPainter painter(&device);
        control->DrawToDC(painter, QRectF(0, 0, 800, 600));
    }
    EXPECT_EQ(control->GX().series[M::S_DATA].colour, before);
    Draw();
    EXPECT_EQ(control->GX().series[M::S_DATA].colour, 0x00FF00u);
}

// Widths kept from a screen drawing must not place the labels of a printout.
TEST_F(GXDrawing, APrintoutAfterTheScreenPlacesItsTextsAsAFirstDrawingWould)
{
    auto print = [](QVXGXCtrl& graph)
    {
        // 4800 x 3600 dots at 600 dots per inch is a page area of 8 x 6 inches.
        QVXRecordingPaintDevice device(4800, 3600, 600);
        {
            QPainter painter(&device);
            QVXRenderTarget target;
            // The resolution travels in the target, which is why this lambda calls the renderer
            // itself rather than DrawToDC.
            target.dotsPerInch = 600;
            graph.Renderer().Draw(painter, QRectF(0, 0, 4800, 3600), target);
        }
        std::vector<std::pair<QString, QPointF>> texts;
        // Text and position are kept in painting order, so the comparison also notices a text that
        // is painted earlier or later.
        for (const QVXRecordedCommand& text : device.Texts())
            texts.emplace_back(text.text, text.position);
        return texts;
    };
    // Set up like the fixture's graph but never painted on screen, so its printout cannot depend
    // on widths kept from a screen drawing.
    QVXGXCtrl fresh;
    fresh.resize(800, 600);
    fresh.SetY1Variable(VO2);
    fresh.SetY2Variable(VCO2);
    fresh.SetConnectPoints(true);
    fresh.AttachCalcObject(&server);
    fresh.UpdatePlot();
    const auto expected = print(fresh);
    fresh.DetachCalcObject();

    // The fixture's graph has been drawn on screen already.
    const auto printed = print(*control);
    // Two printouts without any text would be equal too.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(printed, expected);
    // And the screen again after the printout.
    const QImage before = control->Renderer().Picture().copy();
    Draw();
    EXPECT_EQ(control->Renderer().Picture(), before);
}

TEST_F(GXDrawing, ModesOutsideTheKnownOnesDrawNothingButKeepWorking)
{
    control->SetMode(9);
    control->SetY1Color(0x0000FF);
    QImage shown(control->size(), QImage::Format_ARGB32);
    // Paints the widget straight into the image, which also fills its background; the image starts
    // out uninitialised.
    control->render(&shown);
    EXPECT_EQ(shown.pixel(400, 300), control->palette().color(QPalette::Window).rgba()) << "nothing drawn";
    // A pass clears the pending change flags, so flags that are still set show that none ran and
    // the colour change is waiting.
    EXPECT_TRUE(control->GX().flags.any()) << "no drawing pass ran";
    EXPECT_EQ(control->GetY1Color(), 0x0000FFu);
    // Notifications from the server must still be handled while the mode draws nothing.
    server.Notify("OnVisitChange");
    EXPECT_TRUE(control->GX().haveVisit);
}

// Runs each fit type through the whole chain: type, results given by the control, points of the
// curve and the painted line.
TEST_F(GXDrawing, EveryFitTypeDrawsItsOwnCurve)
{
    const QVXGXModel& gx = control->GX();
    for (short type = 1; type <= 7; ++type)
    {
        SCOPED_TRACE(type);
        control->SetY1CurveFit(type);
        control->SetY1CurveFitWindow(1);
        Draw();
        const QVXGXSeries& fit = gx.series[M::S_FIT];
        ASSERT_TRUE(fit.shown);
        const QVXCurveFit& curve = gx.curveFits[GX_Y1];
        // "Best" settles on one of the four regression forms.
        if (type == 5)
        {
            EXPECT_GE(curve.GetFitType(), 1);
            EXPECT_LE(curve.GetFitType(), 4);
        }
        else
            EXPECT_EQ(curve.GetFitType(), type);
        // Exact equality, because the control has to hand out the numbers of the curve that was
        // drawn and not compute its own.
        EXPECT_EQ(control->GetY1CurveFitSlope(), curve.GetSlope());
        EXPECT_EQ(control->GetY1CurveFitIntercept(), curve.GetIntercept());

        // A point of the curve inside the plot is where the fit says, and the
        // painter draws a line through it.
        ASSERT_EQ(fit.points.size(), 1000u);
        // 0 means not found, so point 0 is never a candidate. The search runs from the middle to
        // the right end and then over points 1 to 499, because some curves leave the plot early.
        size_t inside = 0;
        for (size_t k = 500; k < fit.points.size() && inside == 0; ++k)
            if (fit.points[k].y() > 0.05 && fit.points[k].y() < 0.95)
                inside = k;
        if (inside == 0)
            for (size_t k = 1; k < 500 && inside == 0; ++k)
                if (fit.points[k].y() > 0.05 && fit.points[k].y() < 0.95)
                    inside = k;
        ASSERT_NE(inside, 0u) << "the curve crosses the plot";
        // The fit is evaluated in data units at the x stored for this point, and Map turns the
        // result into a plot fraction on the Y1 axis.
        EXPECT_NEAR(fit.points[inside].y(), gx.Map(GX_Y1, curve.Evaluate(gx.fitXs[GX_Y1][inside])), 1e-12);

        QVXRecordingPaintDevice device(800, 600, 96);
        {
            QPainter painter(&device);
            control->DrawToDC(painter, QRectF(0, 0, 800, 600));
        }
        const QPointF at = control->Renderer().FromPlot(fit.points[inside]);
        int through = 0;
        for (const QVXRecordedCommand& line : device.OfKind(QVXRecordedCommand::Line))
            if (QLineF(line.line.p1(), at).length() < 0.5 || QLineF(line.line.p2(), at).length() < 0.5)
                ++through;
        EXPECT_GE(through, 1);
    }
}

TEST_F(GXDrawing, FixedSlopeFitsRunBelowEveryBreathOfTheirWindow)
{
    control->SetY1CurveFit(6);
    control->SetY1CurveFitWindow(1);
    Draw();
    const QVXGXModel& gx = control->GX();
    int first = 0, last = 0;
    // Asks for the same window the pass used, so the loop covers exactly the breaths that were
    // fitted.
    QVXGXDataLoader(control->GX()).FitWindow(GX_Y1, first, last);
    ASSERT_LT(first, last);
    double closest = 1e9;
    // The height of a breath above the line. If the smallest height is 0, no breath lies below the
    // line and at least one lies on it.
    for (int i = first; i <= last; ++i)
        closest = std::min(closest, gx.ys[GX_Y1][size_t(i)] - gx.curveFits[GX_Y1].Evaluate(gx.xs[size_t(i)]));
    EXPECT_NEAR(closest, 0.0, 1e-12) << "touches the lowest breath";
    EXPECT_EQ(control->GetY1CurveFitSlope(), 1.0);
}
} // namespace

// Two Y axes stand at each edge of the plot: their titles must read as two,
// and no tick label may run into a title, in a large panel or a small one.
TEST_F(GXDrawing, TitlesOfAxesSharingAnEdgeStandApartFromEachOtherAndTheLabels)
{
    constexpr int32_t heartRate = 3068;
    constexpr int32_t RER = 1060;
    control->SetY3Variable(heartRate);
    control->SetY4Variable(RER);
    control->SetFontSize(12);
    for (const QSize& size : {QSize(800, 600), QSize(420, 200)})
    {
        SCOPED_TRACE(size.height());
        control->resize(size);
        Draw();
        QVXRecordingPaintDevice device(size.width(), size.height(), 96);
        {
            QPainter painter(&device);
            control->DrawToDC(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        const QVXGXModel& gx = control->GX();
        std::vector<std::pair<QString, QRectF>> texts;
        for (const QVXRecordedCommand& text : device.Texts())
        {
            // A text's position is the left end of its baseline, so the top of its box is the
            // position minus the ascent.
            const QFontMetricsF metrics(text.font);
            texts.push_back({text.text, QRectF(text.position.x(), text.position.y() - metrics.ascent(),
                                               metrics.horizontalAdvance(text.text), metrics.height())});
        }
        auto titleRect = [&](int axis)
        {
            const auto found = std::find_if(texts.begin(), texts.end(),
                                            [&](const auto& text)
                                            { return text.first == gx.axisTitles[size_t(axis)].text; });
            // An ASSERT cannot be used in a lambda that returns a value. A missing title is
            // reported here and an empty rectangle is returned.
            EXPECT_NE(found, texts.end()) << axis;
            return found == texts.end() ? QRectF() : found->second;
        };
        // The outer axis comes first in each pair: Y1 and Y2 on the left, Y4 and Y3 on the right.
        for (const auto& [outer, inner] : {std::pair{GX_Y1, GX_Y2}, std::pair{GX_Y4, GX_Y3}})
        {
            const QRectF outerTitle = titleRect(outer);
            // Device y grows downwards, so the bottom of the upper title must not exceed the top
            // of the lower one, apart from half a pixel.
            const QRectF innerTitle = titleRect(inner);
            // One above the other, the outer axis's on top.
            EXPECT_LE(outerTitle.bottom(), innerTitle.top() + 0.5) << outer;
            for (const auto& [text, rect] : texts)
                for (const QRectF& title : {outerTitle, innerTitle})
                {
                    // Skips the title itself, which is among the texts as well. The other title of
                    // the pair is still compared.
                    if (rect != title)
                    {
                        // The box is shrunk by half a pixel on each side, so that texts which just
                        // touch do not count as a collision.
                        EXPECT_FALSE(rect.adjusted(0.5, 0.5, -0.5, -0.5).intersects(title))
                            << text.toStdString() << " runs into a title";
                    }
                }
        }
    }
}

// Every Y axis labels outside the plot, where the first and the last
// breaths' points cannot cover its labels: the inner axis of an edge (Y2,
// Y3) next to the plot, the outer one (Y1, Y4) beyond it without touching.
TEST_F(GXDrawing, EveryYAxisLabelsOutsideThePlotAndTheOuterBeyondTheInner)
{
    // Indexed by axis number, with slot 0 for X unused. Four distinct colours let a recorded text
    // be traced back to its axis.
    const QVXColorRef colours[] = {0, 0x0000C0, 0xC00000, 0x008000, 0x800080};
    control->SetY3Variable(3068);
    control->SetY4Variable(1060);
    control->SetY1Color(colours[GX_Y1]);
    control->SetY2Color(colours[GX_Y2]);
    control->SetY3Color(colours[GX_Y3]);
    control->SetY4Color(colours[GX_Y4]);
    Draw();
    QVXRecordingPaintDevice device(800, 600, 96);
    {
        QPainter painter(&device);
        control->DrawToDC(painter, QRectF(0, 0, 800, 600));
    }
    // Built from the top left corner {0, 1} and the bottom right corner {1, 0}, since plot
    // fractions count upwards and device points downwards.
    const QRectF plot(control->Renderer().FromPlot({0, 1}), control->Renderer().FromPlot({1, 0}));
    // The horizontal extent of an axis's tick labels (the titles stand above the plot).
    auto labelsOf = [&](int axis)
    {
        QRectF extent;
        int count = 0;
        for (const QVXRecordedCommand& text : device.OfKind(QVXRecordedCommand::Text))
            if (text.pen == QVXToQColor(colours[axis]) && text.position.y() > plot.top() &&
                !text.text.isEmpty())
            {
                const double width = QFontMetricsF(text.font).horizontalAdvance(text.text);
                // Uniting with a null QRectF gives the other rectangle, so the first label sets
                // the extent. Only left and right are used later; the height of 1 keeps the box
                // from being empty.
                extent |= QRectF(text.position.x(), text.position.y() - 1, width, 1);
                ++count;
            }
        // Without labels the extent would be a rectangle at 0, which could satisfy some of the
        // comparisons below by accident.
        EXPECT_GE(count, 2) << "axis " << axis;
        return extent;
    };
    const QRectF first = labelsOf(GX_Y1), second = labelsOf(GX_Y2), third = labelsOf(GX_Y3),
                 fourth = labelsOf(GX_Y4);
    // From left to right the order must be Y1 labels, Y2 labels, plot, Y3 labels, Y4 labels, all
    // within the 800 pixels of the device.
    EXPECT_LE(second.right(), plot.left());
    EXPECT_LE(first.right(), second.left());
    EXPECT_GE(third.left(), plot.right());
    EXPECT_GE(fourth.left(), third.right());
    EXPECT_GE(first.left(), 0.0);
    EXPECT_LE(fourth.right(), 800.0);
}

// Each Y axis's sample symbol above the plot shows whole, the outer ones at
// the chart's edge too; the data stay inside the chart.
TEST_F(GXDrawing, SampleSymbolsOfEveryYAxisShowWhole)
{
    control->SetY3Variable(3068);
    control->SetY4Variable(1060);
    Draw();
    QVXRecordingPaintDevice device(800, 600, 96);
    {
        QPainter painter(&device);
        control->DrawToDC(painter, QRectF(0, 0, 800, 600));
    }
    const QVXGXModel& gx = control->GX();
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
    {
        const QPointF centre =
            control->Renderer().FromPlot(gx.series[size_t(M::S_SAMPLE_SYMBOL + axis - 1)].points.at(0));
        int symbols = 0;
        for (const QVXRecordedCommand& command : device.Commands())
        {
            // The shape of a symbol can differ between axes, so all three kinds of command are
            // accepted.
            const bool shape = command.kind == QVXRecordedCommand::Ellipse ||
                               command.kind == QVXRecordedCommand::Rect ||
                               command.kind == QVXRecordedCommand::Polygon;
            // Size and place single out the sample symbol: at most 10 pixels wide and centred
            // within 1.5 pixels of its point. Larger shapes such as backgrounds fall out.
            if (!shape || command.rect.width() > 10 || QLineF(command.rect.center(), centre).length() > 1.5)
                continue;
            ++symbols;
            // A null clip means that the command was painted without clipping.
            EXPECT_TRUE(command.clip.isNull() || command.clip.contains(command.rect))
                << "axis " << axis << ": symbol " << command.rect.x() << " " << command.rect.width()
                << " cut by the clip " << command.clip.x() << " " << command.clip.width();
        }
        EXPECT_EQ(symbols, 1) << "axis " << axis;
    }
    int clippedData = 0;
    // Checks the other side of the rule: leaving out the clip altogether would show the symbols
    // whole but let data run out of the chart.
    for (const QVXRecordedCommand& line : device.OfKind(QVXRecordedCommand::Line))
        clippedData += line.pen == QVXToQColor(gx.props.axes[GX_Y1].color) && !line.clip.isNull();
    EXPECT_GT(clippedData, 0);
}

// A graph written to a file holds the patient's data: its owner's alone,
// also over a file that others could read.
TEST_F(GXDrawing, AGraphDrawnToAFileIsItsOwnersAlone)
{
    QVXTestFolder folder;
    const std::string path = folder.File("graph.svg");
    // Under this mask an ordinary new file would be readable by others (0666 less 022 is 0644), so
    // the 0600 found below cannot come from the mask. The old mask is put back at the end.
    const mode_t mask = ::umask(022);
    // The first round creates the file. The second opens its mode up to 0644 and writes over it,
    // which must narrow the mode again.
    for (const bool there : {false, true})
    {
        if (there)
        {
            ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        }
        ASSERT_TRUE(control->DrawToFile(QString::fromStdString(path))) << there;
        struct stat status = {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // st_mode also holds the file type, so it is cut down to the permission bits; 0600 is
        // reading and writing for the owner alone.
        EXPECT_EQ(status.st_mode & 0777, 0600u) << there;
        EXPECT_GT(status.st_size, 0) << there;
    }
    ::umask(mask);
}
