/*
 * Tests the body-box graph control from its property limits through adding, drawing and adjusting
 * efforts to live sampling. Typically a test makes synthetic efforts, adds them to the fixture's
 * control and calls Draw, which turns them into the point sets of an open-shutter and a
 * closed-shutter chart; the test then reads those sets back. Drawing leaves the sample mode in
 * which the control starts. Live tests switch the draw mode, clear, feed points one by one and end
 * with the final mark-up. The fitted-line tests run the same checks over several draw modes, so
 * that each way of drawing has to put the lines in the same place relative to the samples.
 */
#include "QVXPlethCtrl.h"

#include "FilteredEffortsServer.h"
#include "PlethSyntheticEfforts.h"
#include "QVXBlobData.h"
#include "QVXCapturedReports.h"
#include "QVXControlTestFixture.h"
#include "QVXGraphFactory.h"
#include "QVXPFTestType.h"
#include "QVXPropertyImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
using Data = QVXPlethChartData;

// Packs a trace into the byte form that AddEffort and the server take. The bytes are copied out
// because the locked pointer belongs to the local blob. A failed conversion is recorded with
// EXPECT, since ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> BlobOf(const QVXSourceData& trace)
{
    QVXBlobData blob;
    EXPECT_TRUE(trace.ToBlob(blob));
    const uint8_t* bytes = std::as_const(blob).Lock();
    return std::vector<uint8_t>(bytes, bytes + blob.GetLength());
}

// How far (in y) a point lies from the segment of a two-point set, +inf
// when it lies beside the segment's x range.
double OffSegment(const QVXChartData& data, int set, double x, double y)
{
    // A line that was not drawn has no two points; infinity then fails the caller's EXPECT_LT
    // instead of passing unnoticed.
    if (data.GetNumPoints(set) != 2)
        return std::numeric_limits<double>::infinity();
    const double x0 = data.GetXElement(set, 0), y0 = data.GetYElement(set, 0);
    const double x1 = data.GetXElement(set, 1), y1 = data.GetYElement(set, 1);
    // Room for rounding at the ends, relative to their size: ends at -1500 and 1500 allow 3e-6.
    const double slack = 1e-9 * (std::fabs(x0) + std::fabs(x1));
    if (x < std::min(x0, x1) - slack || x > std::max(x0, x1) + slack)
        return std::numeric_limits<double>::infinity();
    // The segment's height at x is taken away from y. From (0, 0) to (10, 20), the point (5, 12)
    // is 2 off, as the line is at 10 there. The two ends must differ in x.
    return std::fabs(y - (y0 + (x - x0) * (y1 - y0) / (x1 - x0)));
}

// The accessors ask the control for its chart data at each call, so a test can use them before and
// after a redraw.
class PlethControl : public QVXControlTest<QVXPlethCtrl>
{
protected:
    Data& Chart() { return control.Pleth().ChartData(); }
    QVXChartData& Open() { return *Chart().OpenData(); }
    QVXChartData& Closed() { return *Chart().ClosedData(); }

    // Saves the control's present values as a program of the given version would have: the table
    // is cut down to the properties that existed by then, so later ones are absent from the image.
    QByteArray OlderImage(uint32_t version)
    {
        QVXPropertyTable older(QStringLiteral("Pleth"), version);
        for (const QVXPropertyInfo& info : QVXPlethCtrl::Table().Properties())
            if (info.sinceVersion <= version)
                older.Append(info);
        QByteArray image;
        EXPECT_EQ(QVXPropertyImage::Save(older, control.Model(), image), QVXPropertyImage::Result::Done);
        return image;
    }
};

// --- Properties ---

TEST_F(PlethControl, OutOfRangePropertiesTakeTheirFallbacks)
{
    // Each row holds a property, the value set and the value expected back. A value out of range
    // is replaced by a fallback, not clamped to the nearest limit: 4000 becomes 1500 and 17
    // subgraphs become 1, while 16 is still accepted. Negative axis ends within the range are
    // kept.
    QVXExpectStoredProperties(control, {
                                           {"BoxPressureMaxForClosedData", short(4000), short(1500)},
                                           {"BoxPressureMaxForClosedData", short(-3000), short(-3000)},
                                           {"FlowMax", short(-5000), short(-5000)},
                                           {"FlowMax", short(10001), short(3000)},
                                           {"BoxPressureMaxForOpenData", short(301), short(100)},
                                           {"BoxPressureMaxForOpenData", short(-300), short(-300)},
                                           {"MouthPressureMax", short(-1001), short(500)},
                                           {"SampleSubgraphCount", short(17), short(1)},
                                           {"SampleSubgraphCount", short(16), short(16)},
                                           {"TargetAspectRatio", 0.7f, 1.0f},
                                           {"CalcObjectAttached", true, false},
                                       });
}

TEST_F(PlethControl, TheClosedAxisEndsRedrawAndOlderImagesGiveThemTheirDefaults)
{
    // Before the host's first Draw the setter keeps the sample, drawn to the new axis end.
    EXPECT_TRUE(control.Pleth().sampleMode);
    control.SetBoxPressureMaxForClosedData(4000);
    EXPECT_TRUE(control.Pleth().sampleMode);

    // All three values differ from what a reset control has, so a later check can tell a restored
    // value from a default.
    control.SetMouthPressureMax(300);
    control.SetBoxPressureMaxForClosedData(2000);
    control.SetShowLegend(true);
    // Both images are taken before the reset, while the changed values are still in the model.
    QByteArray version1_9 = OlderImage(QVXPropertyTable::MakeVersion(1, 9));
    QByteArray current;
    ASSERT_TRUE(control.ExchangeProperties(current, true));
    control.ResetState();
    // The older image lacks the two axis ends, which come back as 500 and 1500, but it does hold
    // the legend setting. Loading the current image afterwards brings back 300 and 2000.
    ASSERT_TRUE(control.ExchangeProperties(version1_9, false));
    EXPECT_EQ(control.GetMouthPressureMax(), 500);
    EXPECT_EQ(control.GetBoxPressureMaxForClosedData(), 1500);
    EXPECT_TRUE(control.GetShowLegend());
    ASSERT_TRUE(control.ExchangeProperties(current, false));
    EXPECT_EQ(control.GetMouthPressureMax(), 300);
    EXPECT_EQ(control.GetBoxPressureMaxForClosedData(), 2000);
}

TEST_F(PlethControl, FactoryMakesTheControlByItsNamesAndGraphType)
{
    // The made control lives only until the end of the statement, so nothing but its type is
    // looked at.
    for (const char* name : {"QVXPlethCtrl", "LumaplotPleth", "LUMAPLOTPF.LumaplotPlethCtrl.1"})
        EXPECT_NE(dynamic_cast<QVXPlethCtrl*>(QVXGraphFactory::Create(QString::fromLatin1(name)).get()),
                  nullptr)
            << name;
    EXPECT_NE(dynamic_cast<QVXPlethCtrl*>(QVXGraphFactory::CreateByGraphType(5).get()), nullptr);
}

// --- Efforts ---

TEST_F(PlethControl, EffortsAreRefusedWhenFullTakenOrUnreadable)
{
    // A result of 0 or more means the effort was added. The refusals are -1 for a full control, -2
    // when neither trace can be read, -3 for a time already present and -4 for a colour already in
    // use.
    PlethSynthetic::Shape shape;
    for (int minute = 0; minute < 16; ++minute)
    {
        // Each effort gets its own minute, as a repeated time would be refused before the limit of
        // 16 is reached.
        QVXPlethEffort effort = PlethSynthetic::Effort(shape, 9, minute);
        ASSERT_GE(control.AddEffort2(&effort), 0) << minute;
    }
    QVXPlethEffort seventeenth = PlethSynthetic::Effort(shape, 10, 0);
    EXPECT_EQ(control.AddEffort2(&seventeenth), -1);
    EXPECT_EQ(control.CountEfforts(), 16);

    control.ClearEfforts();
    QVXPlethEffort first = PlethSynthetic::Effort(shape, 9, 0);
    ASSERT_GE(control.AddEffort2(&first), 0);
    QVXPlethEffort sameTime = PlethSynthetic::Effort(shape, 9, 0);
    EXPECT_EQ(control.AddEffort2(&sameTime), -3);
    // The time is new, so the colour alone can be the reason for the refusal. It is read from the
    // first effort after that was added.
    QVXPlethEffort takenColour = PlethSynthetic::Effort(shape, 9, 5);
    takenColour.SetGraphColorIndex(first.GetGraphColorIndex());
    EXPECT_EQ(control.AddEffort2(&takenColour), -4);
    EXPECT_EQ(control.CountEfforts(), 1);

    // A closed-shutter trace is enough; an open blob that is refused does
    // not refuse the effort. Neither trace refuses it.
    const QVXOleDateTime time(2026, 12, 14, 11, 0, 0);
    const std::vector<uint8_t> closedBlob = BlobOf(PlethSynthetic::ClosedTrace(shape));
    const std::vector<uint8_t> badBlob = {1, 2, 3, 4, 5, 6, 7};
    QVXCapturedReports reports;
    // The closed blob comes before the open one in this call.
    EXPECT_GE(control.AddEffort(time, 0, 0, 0, 0, 0, 0, 0, 1.0, 0, closedBlob, badBlob), 0);
    EXPECT_EQ(
        control.AddEffort(QVXOleDateTime(2026, 12, 14, 12, 0, 0), 0, 0, 0, 0, 0, 0, 0, 0, 0, badBlob, {}),
        -2);
    // The effort kept from before and the one with the readable closed trace; the refused ones
    // left nothing behind.
    EXPECT_EQ(control.CountEfforts(), 2);
}

TEST_F(PlethControl, EffortsAreDrawnInTimeOrderWithTheirLabels)
{
    PlethSynthetic::Shape shape;
    QVXPlethEffort late = PlethSynthetic::Effort(shape, 11, 30, QVXPFEffort::KindPost);
    QVXPlethEffort early = PlethSynthetic::Effort(shape, 9, 15);
    QVXPlethEffort middle = PlethSynthetic::Effort(shape, 10, 0, QVXPFEffort::KindPre);
    // Added as 11:30, 9:15, 10:00, so neither the order of adding nor its reverse gives the order
    // expected below.
    for (QVXPlethEffort* effort : {&late, &early, &middle})
        ASSERT_GE(control.AddEffort2(effort), 0);
    ASSERT_TRUE(control.Draw());
    Paint();
    EXPECT_EQ(control.Model().subgraphCount, 3);
    // An effort of the default kind is labelled with its time, the other two with their kind.
    for (const char* label : {"09:15:00", "Pre", "Post"})
        EXPECT_TRUE(HasText(QString::fromLatin1(label))) << label;
    EXPECT_EQ(control.Pleth().Efforts().GetItemAs(0)->GetEffortTime(), early.GetEffortTime());
    EXPECT_EQ(control.Pleth().Efforts().GetItemAs(2)->GetEffortTime(), late.GetEffortTime());
}

TEST_F(PlethControl, DrawWithoutEffortsShowsTheEmptyChartAndItsZeroCross)
{
    Paint();
    EXPECT_TRUE(HasText("Sample Data Only!!"));
    // Without efforts Draw returns false, yet it still ends the sample mode: the next picture is
    // an empty chart.
    EXPECT_FALSE(control.Draw());
    control.SetShowSubtitle(true);
    Paint();
    EXPECT_FALSE(HasText("Sample Data Only!!"));
    EXPECT_EQ(control.Model().subgraphCount, 0);
    // The zero cross spans the axes exactly.
    const int horizontal = Data::HorizontalZeroSets, vertical = Data::VerticalZeroSets;
    EXPECT_TRUE(Closed().IsShown(horizontal));
    EXPECT_TRUE(Closed().IsShown(vertical));
    // The line of zero mouth pressure runs between the box pressure ends and the line of zero box
    // pressure between the mouth pressure ends, here the defaults 1500 and 500 with both signs.
    EXPECT_EQ(Closed().GetXElement(horizontal, 0), -1500);
    EXPECT_EQ(Closed().GetXElement(horizontal, 1), 1500);
    EXPECT_EQ(Closed().GetYElement(vertical, 0), -500);
    EXPECT_EQ(Closed().GetYElement(vertical, 1), 500);
    EXPECT_FALSE(Closed().IsShown(Data::ClosedLoopSets));
}

TEST_F(PlethControl, TheMenuOffersCopyPointsOnlyOverAnEffort)
{
    PlethSynthetic::Shape shape;
    QVXPlethEffort effort = PlethSynthetic::Effort(shape, 9, 0);
    ASSERT_GE(control.AddEffort2(&effort), 0);
    control.Draw();
    // The subgraph rectangles depend on the size and are read after painting, so both steps come
    // before a point is picked.
    control.resize(400, 300);
    Paint(400, 300);
    const QPoint inside = control.Model().subgraphRects.at(0).center();
    EXPECT_EQ(QVXMenuCommands(control, inside),
              (QList<int>{QVX_CMD_PROPERTIES, QVX_CMD_COPY_IMAGE, 32793, 32794}));
    // The text belongs to the effort under the point where the menu was last opened, which makes
    // the order of these calls matter. Opening it outside the control leaves no effort to copy
    // from.
    EXPECT_TRUE(control.PointsText(QVXPlethCtrl::CopyOpenShutterPoints).startsWith("Index"));
    EXPECT_EQ(QVXMenuCommands(control, QPoint(-5, -5)), (QList<int>{QVX_CMD_PROPERTIES, QVX_CMD_COPY_IMAGE}));
    EXPECT_TRUE(control.PointsText(QVXPlethCtrl::CopyOpenShutterPoints).isEmpty());

    control.SetAllowGraphTypeChanges(true);
    // Stays -1 if no entry is ticked. The ticked one must be the entry for graph type 5, the
    // number by which the factory makes this control.
    int checked = -1;
    QVXMenuCommands(control, inside, &checked);
    EXPECT_EQ(checked, QVX_CMD_GRAPH_TYPE_FIRST + 5);
}

TEST_F(PlethControl, TheServerHandsTheOpenThenClosedBlobAndTheFittedLines)
{
    PlethSynthetic::Shape shape;
    FilteredEffortsServer server;
    // Tells the server which variable the 12.5 passed below belongs to.
    server.valueVariable = QVXPlethEffort::PlethOpenSlope;
    server.Add(QVXOleDateTime(2026, 12, 14, 9, 0, 0), 2, BlobOf(PlethSynthetic::OpenTrace(shape)),
               BlobOf(PlethSynthetic::ClosedTrace(shape)), 12.5);
    // Attaching fetches the efforts at once, so the filter has to be set before it.
    control.SetPreFilter(true);
    control.AttachCalcObject(&server);
    ASSERT_EQ(control.CountEfforts(), 1);
    EXPECT_EQ(server.lastFilter, (std::vector<int32_t>{PF_TEST_TYPE_Pleth, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    const QVXPlethEffort& held = *control.Pleth().Efforts().GetItemAs(0);
    // The open trace has 8 cycles of 83 samples, 664 in all, and the closed one 6 cycles, 498, so
    // blobs taken in the wrong order would show up in the counts.
    EXPECT_EQ(held.GetPlethOpenSourceData().GetTracePointCount(),
              PlethSynthetic::OpenTrace(shape).GetTracePointCount());
    EXPECT_EQ(held.GetPlethClosedSourceData().GetTracePointCount(),
              PlethSynthetic::ClosedTrace(shape).GetTracePointCount());
    // The slope is the one the server gave, not one fitted anew to the samples.
    EXPECT_EQ(held.GetVariable(QVXPlethEffort::PlethOpenSlope), 12.5);
    // There is no Draw call in this test; attaching alone has to bring the line onto the chart.
    EXPECT_EQ(Open().GetNumPoints(Data::OpenLineSets), 2);
    // The server goes before the fixture's control.
    control.DetachCalcObject();
}

// --- Loops and fitted lines ---

// Samples lying on one line, cycles of two sizes and a lopsided swing: the
// middle of the analysed cycles, the centre of the trace and the zero-flow
// box pressure all differ.
PlethSynthetic::Shape LineShape()
{
    // In normal cycles the box pressure runs from about 8 - 90 = -82 to 8 + 60 = 68, middle -7.
    // The larger cycles reach from -136 to 104, middle -16, while flow is zero at 8. A line placed
    // by the wrong one of these three would miss the samples.
    PlethSynthetic::Shape shape;
    shape.loopPhase = 0.0;
    shape.lopsided = 1.5;
    shape.leadingCycles = 2;
    shape.closedPhase = 0.0;
    return shape;
}

// Middle of the box range of the cycles the test analyses (the last four,
// all of normal size).
double AnalysedMiddle(const PlethSynthetic::Shape& shape)
{
    const QVXPlethOpenSourceData trace = PlethSynthetic::OpenTrace(shape);
    // Skips 2 * 83 = 166 samples. The six cycles left are more than the test analyses, but they
    // are alike, so their range is the same as that of the last four.
    const int first = shape.leadingCycles * int(PlethSynthetic::SAMPLES_PER_SECOND / PlethSynthetic::PANT_HZ);
    // Start values far outside the samples, so that the first sample replaces both.
    double minimum = 1e9, maximum = -1e9;
    for (int k = first; k < trace.GetTracePointCount(); ++k)
    {
        minimum = std::min(minimum, trace.GetValue(CHAN_BoxPr, k));
        maximum = std::max(maximum, trace.GetValue(CHAN_BoxPr, k));
    }
    return (minimum + maximum) / 2.0;
}

// The ways in which lines reach the chart: drawn from the stored effort, set again through the
// adjusting calls, or passed to the final mark-up after live samples.
enum class Mode
{
    Montage,
    LineAdjustment,
    RealTime,
};

class PlethFittedLines : public PlethControl, public ::testing::WithParamInterface<Mode>
{
protected:
    // Draws the effort in the mode; in real time its samples arrive live
    // and the final mark-up draws its lines.
    void DrawIn(Mode mode, QVXPlethEffort& effort)
    {
        control.resize(600, 400);
        if (mode == Mode::RealTime)
        {
            control.SetDrawMode(QVX_DRAW_REALTIME);
            // Empties the live trace before the first point is fed.
            control.RTClear();
            const QVXPlethOpenSourceData& open = effort.GetPlethOpenSourceData();
            for (int k = 0; k < open.GetTracePointCount(); ++k)
                control.RTAddOpenPoint(open.GetValue(CHAN_BoxPr, k), open.GetValue(CHAN_Flow, k));
            const QVXPlethClosedSourceData& closed = effort.GetPlethClosedSourceData();
            for (int k = 0; k < closed.GetTracePointCount(); ++k)
                control.RTAddClosedPoint(closed.GetValue(CHAN_BoxPr, k), closed.GetValue(CHAN_MouthPr, k));
            using V = QVXPlethEffort::VariableId;
            // The mark-up takes slope before offset, while the adjusting calls further down take
            // offset before slope. The final 4 keeps as many cycles as the test analyses.
            control.RTFinalMarkup(
                effort.GetVariable(V::PlethOpenSlope), effort.GetVariable(V::PlethOpenOffset),
                effort.GetVariable(V::PlethClosedSlope), effort.GetVariable(V::PlethClosedOffset), 4);
            return;
        }
        // A failed ASSERT leaves only this method; the calling test goes on with its own checks.
        ASSERT_GE(control.AddEffort2(&effort), 0);
        ASSERT_TRUE(control.Draw());
        if (mode == Mode::LineAdjustment)
        {
            // Adjusting works only in this mode, and the effort must have been drawn before there
            // are lines to move.
            control.SetDrawMode(QVXPlethCtrl::LineAdjustmentDrawMode);
            Paint();
            // The lines drawn away from the effort's, then back to them.
            control.AdjustOpenLine(1.0, 3.0);
            control.AdjustClosedLine(5.0, -2.0);
            using V = QVXPlethEffort::VariableId;
            control.AdjustOpenLine(effort.GetVariable(V::PlethOpenOffset),
                                   effort.GetVariable(V::PlethOpenSlope));
            control.AdjustOpenILine(effort.GetVariable(V::PlethOpenIOffset),
                                    effort.GetVariable(V::PlethOpenISlope));
            control.AdjustOpenELine(effort.GetVariable(V::PlethOpenEOffset),
                                    effort.GetVariable(V::PlethOpenESlope));
            control.AdjustClosedLine(effort.GetVariable(V::PlethClosedOffset),
                                     effort.GetVariable(V::PlethClosedSlope));
        }
        Paint();
    }
};

TEST_P(PlethFittedLines, SamplesOnTheEffortsLinesAreDrawnOnTheDrawnLines)
{
    const PlethSynthetic::Shape shape = LineShape();
    QVXPlethEffort effort = PlethSynthetic::Effort(shape, 9, 0);
    ASSERT_EQ(effort.GetCalculationStatus(), QVXPlethEffort::CALCULATED);
    // With an offset of zero the line would pass through the middle, and an offset ignored or
    // applied with the wrong sign would go unnoticed.
    ASSERT_NE(effort.GetVariable(QVXPlethEffort::PlethOpenOffset), 0.0);
    DrawIn(GetParam(), effort);

    const int openLoop = Data::OpenLoopSets, openLine = Data::OpenLineSets;
    // Keeps the loop below from passing on an empty or nearly empty set. GetLastPoint is an index,
    // hence the <= in the loop.
    ASSERT_GT(Open().GetLastPoint(openLoop), 100);
    for (int point = 0; point <= Open().GetLastPoint(openLoop); ++point)
        EXPECT_LT(OffSegment(Open(), openLine, Open().GetXElement(openLoop, point),
                             Open().GetYElement(openLoop, point)),
                  1e-6)
            << "open sample " << point;
    // The same check for the closed chart, where the line relates mouth pressure to box pressure.
    const int closedLoop = Data::ClosedLoopSets, closedLine = Data::ClosedLineSets;
    ASSERT_GT(Closed().GetLastPoint(closedLoop), 100);
    for (int point = 0; point <= Closed().GetLastPoint(closedLoop); ++point)
        EXPECT_LT(OffSegment(Closed(), closedLine, Closed().GetXElement(closedLoop, point),
                             Closed().GetYElement(closedLoop, point)),
                  1e-6)
            << "closed sample " << point;
}

TEST_P(PlethFittedLines, TheHalfLinesAreTheEffortsHalfLines)
{
    if (GetParam() == Mode::RealTime)
        GTEST_SKIP() << "the live mark-up draws the whole open line only";
    const PlethSynthetic::Shape shape = LineShape();
    QVXPlethEffort effort = PlethSynthetic::Effort(shape, 9, 0);
    DrawIn(GetParam(), effort);

    // How box pressure is drawn, read off two drawn samples.
    const QVXPlethOpenSourceData& trace = effort.GetPlethOpenSourceData();
    // Drawn point k is taken to be trace sample k. The two samples must have different box
    // pressures, as their difference is the divisor for the scale.
    const int a = 5, b = 30;
    const double scale =
        (Open().GetXElement(Data::OpenLoopSets, b) - Open().GetXElement(Data::OpenLoopSets, a)) /
        (trace.GetValue(CHAN_BoxPr, b) - trace.GetValue(CHAN_BoxPr, a));
    // Solves x = scale * box + shift for the shift at sample a, so the expected positions need no
    // knowledge of how the control scales its axis.
    const double shift = Open().GetXElement(Data::OpenLoopSets, a) - scale * trace.GetValue(CHAN_BoxPr, a);
    const double middle = AnalysedMiddle(shape);
    using V = QVXPlethEffort::VariableId;
    struct Line
    {
        int set;
        V slope;
        V offset;
        double flow; // a flow on the half the line is drawn for
    };
    // Each line is tested at a flow on its own side of zero, and the whole line at a larger one,
    // since each set covers its own stretch.
    for (const Line& line : {Line{Data::OpenILineSets, V::PlethOpenISlope, V::PlethOpenIOffset, -400.0},
                             Line{Data::OpenELineSets, V::PlethOpenESlope, V::PlethOpenEOffset, 400.0},
                             Line{Data::OpenLineSets, V::PlethOpenSlope, V::PlethOpenOffset, 700.0}})
    {
        const double s = effort.GetVariable(line.slope), o = effort.GetVariable(line.offset);
        // The slope divides in the next step, so a zero has to stop the test here.
        ASSERT_NE(s, 0.0);
        // flow = -(s * (box - middle) + o)
        const double box = middle - (line.flow + o) / s;
        // The box pressure comes from solving the line's equation for the given flow. With slope
        // 15, offset -225 and middle -7, a flow of -400 gives -7 + 625 / 15, about 34.67, which
        // fits the shape's flow of -15 * (34.67 - 8).
        EXPECT_LT(OffSegment(Open(), line.set, scale * box + shift, line.flow), 1e-6) << line.set;
    }
}

INSTANTIATE_TEST_SUITE_P(EachDrawMode, PlethFittedLines,
                         ::testing::Values(Mode::Montage, Mode::LineAdjustment, Mode::RealTime),
                         [](const ::testing::TestParamInfo<Mode>& info)
                         {
                             // GoogleTest puts these names into the test names, so they must be
                             // unique and made of letters, digits or underscores.
                             switch (info.param)
                             {
                             case Mode::Montage:
                                 return std::string("Montage");
                             case Mode::LineAdjustment:
                                 return std::string("LineAdjustment");
                             // Leaves the switch for the return at the end, so the function
                             // returns a value on every path.
                             case Mode::RealTime:
                                 break;
                             }
                             return std::string("RealTime");
                         });

TEST_F(PlethControl, AClosedSlopeOfTwoRunsBetweenTheMouthPressureEnds)
{
    PlethSynthetic::Shape shape;
    QVXPlethEffort effort = PlethSynthetic::Effort(shape, 9, 0);
    // Set after the effort was calculated, so these values replace the fitted ones. Mouth pressure
    // is then 2 * box + 100, which reaches -500 at box -300 and 500 at box 200. Both lie well
    // inside the box ends of 1500, so the mouth pressure ends limit the line.
    effort.SetVariable(QVXPlethEffort::PlethClosedSlope, 2.0);
    effort.SetVariable(QVXPlethEffort::PlethClosedOffset, 100.0);
    effort.SetVariable(QVXPlethEffort::PlethOpenISlope, 0.0);
    ASSERT_GE(control.AddEffort2(&effort), 0);
    control.Draw();
    const int line = Data::ClosedLineSets;
    // The line is centred with the loop (the fitted-line tests); this
    // trace's centres lie within a hundredth of zero.
    EXPECT_NEAR(Closed().GetXElement(line, 0), -300.0, 0.01);
    EXPECT_EQ(Closed().GetYElement(line, 0), -500.0);
    EXPECT_NEAR(Closed().GetXElement(line, 1), 200.0, 0.01);
    EXPECT_EQ(Closed().GetYElement(line, 1), 500.0);
    // A zero slope draws no line.
    EXPECT_EQ(Open().GetNumPoints(Data::OpenILineSets), 0);
}

TEST_F(PlethControl, TheOpenScaleFollowsWithoutAReload)
{
    PlethSynthetic::Shape shape;
    QVXPlethEffort effort = PlethSynthetic::Effort(shape, 9, 0);
    ASSERT_GE(control.AddEffort2(&effort), 0);
    control.Draw();
    Paint();
    // Width of a set in x. Just the points in use are searched, not the whole vector. A width does
    // not change when the set is shifted, so it shows the scale alone.
    auto extent = [this](int set)
    {
        const std::vector<double>& xs = *Open().XData(set);
        auto [low, high] = std::minmax_element(xs.begin(), xs.begin() + Open().GetNumPoints(set));
        return *high - *low;
    };
    const double loop = extent(Data::OpenLoopSets), line = extent(Data::OpenLineSets);
    // An unchanged generation after the new axis end shows that the efforts were not loaded again.
    const uint64_t generation = control.Pleth().Generation();
    // Twice the axis end of 100, so the loop and its line must both shrink to half their width.
    control.SetBoxPressureMaxForOpenData(200);
    Paint();
    EXPECT_NEAR(extent(Data::OpenLoopSets), loop / 2.0, 1e-9 * loop);
    EXPECT_NEAR(extent(Data::OpenLineSets), line / 2.0, 1e-9 * line);
    EXPECT_EQ(control.Pleth().Generation(), generation);
    // The flow markers span the chart and not the data, so they stay at full width under the new
    // scale.
    EXPECT_EQ(Open().GetXElement(Data::FlowMarkerSet, 0), -1500);
    EXPECT_EQ(Open().GetXElement(Data::FlowMarkerSet, 4), 1500);
}

TEST_F(PlethControl, FlowMarkersShowOnlyWithTheOpenLoop)
{
    PlethSynthetic::Shape shape;
    QVXPlethEffort effort = PlethSynthetic::Effort(shape, 9, 0);
    ASSERT_GE(control.AddEffort2(&effort), 0);
    control.Draw();
    control.ShowFlowMarkerLines(true);
    Paint();
    EXPECT_TRUE(Open().IsShown(Data::FlowMarkerSet));
    control.SetShowOpenEffortData(false);
    // Asked for again with the open loop switched off, the markers must still stay hidden.
    control.ShowFlowMarkerLines(true);
    Paint();
    EXPECT_FALSE(Open().IsShown(Data::FlowMarkerSet));
    EXPECT_FALSE(Open().IsShown(Data::OpenLoopSets));
}

TEST_F(PlethControl, TheFinalMarkupKeepsTheLastCyclesCentred)
{
    PlethSynthetic::Shape shape;
    control.resize(400, 300);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.RTClear();
    const QVXPlethOpenSourceData trace = PlethSynthetic::OpenTrace(shape);
    for (int k = 0; k < trace.GetTracePointCount(); ++k)
        control.RTAddOpenPoint(trace.GetValue(CHAN_BoxPr, k), trace.GetValue(CHAN_Flow, k));
    // The samples must already be drawn live, before the mark-up is called.
    EXPECT_GT(control.LiveSegments(), 0);
    // Slopes of 0 stand for no lines; the 3 is the number of cycles to keep.
    control.RTFinalMarkup(0.0, 0.0, 0.0, 0.0, 3);

    const int set = Data::OpenLoopSets;
    const int count = Open().GetLastPoint(set) + 1;
    const int perCycle = int(PlethSynthetic::SAMPLES_PER_SECOND / PlethSynthetic::PANT_HZ);
    // Of the 664 samples fed, at most 3 * 83 = 249 may remain, and more than 166, so that a third
    // cycle is at least begun.
    EXPECT_LE(count, 3 * perCycle);
    EXPECT_GT(count, 2 * perCycle);
    int signChanges = 0;
    for (int point = 1; point < count; ++point)
        if ((Open().GetYElement(set, point) >= 0.0) != (Open().GetYElement(set, point - 1) >= 0.0))
            ++signChanges;
    // Three whole cycles have six half cycles and so five changes of sign between them; more would
    // mean that part of another cycle was kept.
    EXPECT_LE(signChanges, 5);
    const std::vector<double>& xs = *Open().XData(set);
    auto [low, high] = std::minmax_element(xs.begin(), xs.begin() + count);
    // Centred means that the lowest and the highest x are equally far from zero.
    EXPECT_NEAR(*low + *high, 0.0, 1e-9);
    // Both slopes 0: no line.
    EXPECT_EQ(Open().GetNumPoints(Data::OpenLineSets), 0);
    EXPECT_EQ(Closed().GetNumPoints(Data::ClosedLineSets), 0);
}

TEST_F(PlethControl, LiveModeTitlesTestingAndAdjustingNeedsItsOwnMode)
{
    PlethSynthetic::Shape shape;
    QVXPlethEffort effort = PlethSynthetic::Effort(shape, 9, 0);
    ASSERT_GE(control.AddEffort2(&effort), 0);
    control.Draw();
    const double before = Open().GetXElement(Data::OpenLineSets, 0);
    // The control is still in its normal drawing mode, so this call must leave the line where it
    // was.
    control.AdjustOpenLine(10.0, 5.0);
    EXPECT_EQ(Open().GetXElement(Data::OpenLineSets, 0), before);

    // Switched on first, so that the false read below can come only from the change to live mode.
    control.SetShowTitle(true);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    EXPECT_FALSE(control.GetShowTitle());
    EXPECT_FALSE(control.GetShowSubtitle());
    // The live title is in the model although the title property reads false.
    EXPECT_EQ(control.Model().title.Title(), "Testing");
}
} // namespace
