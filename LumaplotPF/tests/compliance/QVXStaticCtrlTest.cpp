/*
 * Checks the static compliance graph: its stored properties, the efforts it accepts, the curves
 * and axes it derives, the live trace and the selection of occlusion points by double click.
 * Synthetic efforts with known volumes make the expected numbers computable by hand. AddEffort2
 * followed by Draw fills the chart data, and Paint then sets the axes that are read back. Live
 * tests go through GoLive before RTAddPoint, and the selection tests need a painted window because
 * they turn trace points into pixels.
 */
#include "QVXStaticCtrl.h"

#include "ComplianceControlTest.h"
#include "FilteredEffortsServer.h"
#include "QVXCapturedReports.h"
#include "QVXGraphFactory.h"
#include "StaticSyntheticEfforts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Data = QVXStaticChartData;

// Gives the tests direct access to the chart data and chart properties, so that they can compare
// computed values and not just drawn output.
class StaticControl : public QVXComplianceControlTest<QVXStaticCtrl>
{
protected:
    Data& Chart() { return control.Static().ChartData(); }
    QVXChartData& Object(Data::Object object) { return *Chart().Data(object); }
    double ChartValue(int property) { return control.Static().chart.GetValue(property).toDouble(); }

    // Set 0 of the time-volume object is the live trace; its last index is the newest sample,
    // including start volume and lift.
    double LastLiveVolume()
    {
        return Object(Data::TimeVolume).GetYElement(0, Object(Data::TimeVolume).GetLastPoint(0));
    }
};

// --- Properties ---

TEST_F(StaticControl, OutOfRangePropertiesTakeTheirFallbacks)
{
    // Rows are property, value written, value read back. CalcObjectAttached differs from the range
    // cases: it reads false after writing true, because it reports whether an object is really
    // attached.
    QVXExpectStoredProperties(control, {
                                           {"PressureMax", short(60), short(0)},
                                           {"PressureMax", short(-50), short(-50)},
                                           {"PercentTLCLabelsEvery", short(5), short(10)},
                                           {"PercentTLCMax", short(250), short(100)},
                                           {"PressureLabelsEvery", short(3), short(5)},
                                           {"FlowMax", short(21), short(0)},
                                           {"FlowLabelsEvery", short(0), short(2)},
                                           {"TimeMax", short(61), short(0)},
                                           {"TimeLabelsEvery", short(25), short(5)},
                                           {"GraphType", short(4), short(0)},
                                           {"SampleSubgraphCount", short(9), short(1)},
                                           {"CalcObjectAttached", true, false},
                                       });
    EXPECT_TRUE(control.GetShowAxisTitles());
    EXPECT_NE(dynamic_cast<QVXStaticCtrl*>(
                  QVXGraphFactory::Create(QStringLiteral("LUMAPLOTPF.LumaplotStaticCtrl.1")).get()),
              nullptr);
}

TEST_F(StaticControl, ImageRoundTripRestylesForTheGraphType)
{
    control.SetGraphType(QVXStaticProperties::PressureVolume);
    control.SetUsePredictedTLC(true);
    control.SetStartVolume(2500);
    QByteArray image;
    ASSERT_TRUE(control.ExchangeProperties(image, true));
    // Resetting between saving and loading proves that the values checked afterwards come from the
    // image and were not simply left in the control.
    control.ResetState();
    EXPECT_EQ(control.GetGraphType(), 0);
    ASSERT_TRUE(control.ExchangeProperties(image, false));
    EXPECT_EQ(control.GetGraphType(), QVXStaticProperties::PressureVolume);
    EXPECT_TRUE(control.GetUsePredictedTLC());
    EXPECT_EQ(control.GetStartVolume(), 2500);
    // The pressure-volume curve is purple.
    EXPECT_EQ(control.Static().palette.GetSetColor(0), 0x800080u);
}

// --- Efforts ---

TEST_F(StaticControl, EffortsAreRefusedWhenFullTakenOrDuplicateAndHeldInTimeOrder)
{
    const StaticSynthetic::Shape shape;
    // Eight efforts fill the graph, added out of order on purpose. They share the hour 9, so
    // comparing minutes is enough to prove the time order.
    for (int minute : {30, 10, 20, 0, 40, 50, 5, 15})
    {
        QVXStaticEffort effort = StaticSynthetic::Effort(shape, 9, minute);
        ASSERT_GE(control.AddEffort2(&effort), 0) << minute;
    }
    QVXStaticEffort ninth = StaticSynthetic::Effort(shape, 11, 0);
    EXPECT_EQ(control.AddEffort2(&ninth), -1);
    EXPECT_EQ(control.CountEfforts(), 8);
    for (int i = 1; i < 8; ++i)
        EXPECT_LT(control.Static().Efforts().GetItemAs(i - 1)->GetEffortTime().GetMinute(),
                  control.Static().Efforts().GetItemAs(i)->GetEffortTime().GetMinute());

    // The graph is emptied first, since a full one answers -1 and the other refusals could not be
    // told apart.
    control.ClearEfforts();
    QVXStaticEffort first = StaticSynthetic::Effort(shape, 9, 0);
    first.SetGraphColorIndex(9);
    EXPECT_EQ(control.AddEffort2(&first), 9);
    // The time differs and just the colour index 9 clashes, so -4 stands for a colour already in
    // use. The next effort is the reverse case: a time already held gives -3.
    QVXStaticEffort taken = StaticSynthetic::Effort(shape, 9, 1);
    taken.SetGraphColorIndex(9);
    EXPECT_EQ(control.AddEffort2(&taken), -4);
    QVXStaticEffort sameTime = StaticSynthetic::Effort(shape, 9, 0);
    EXPECT_EQ(control.AddEffort2(&sameTime), -3);
    QVXStaticEffort unread = StaticSynthetic::Effort(shape, 9, 2);
    // A trace whose data state is rejected is refused with -2, even though its time is new.
    unread.GetStaticSourceData().SetDataState(QVXSourceData::DATA_STATE_REJECTED);
    EXPECT_EQ(control.AddEffort2(&unread), -2);

    // The argument is a colour index, not a position: with a single effort held, 9 is found and 12
    // is not. After the removal the colour is free again for the effort refused before.
    EXPECT_FALSE(control.RemoveEffort(12));
    EXPECT_TRUE(control.RemoveEffort(9));
    taken.SetGraphColorIndex(9);
    EXPECT_EQ(control.AddEffort2(&taken), 9);
}

TEST_F(StaticControl, FiltersReloadOnlyAfterAVisitWasLoaded)
{
    FilteredEffortsServer server;
    server.hasVisitData = 0;
    // No server is attached yet, so the visit change has nobody to ask and the count stays 0.
    control.OnVisitChange();
    EXPECT_EQ(server.filterCalls, 0);
    control.AttachCalcObject(&server);
    control.SetPreFilter(true);
    EXPECT_TRUE(control.IsModified());
    EXPECT_EQ(server.filterCalls, 0);
    // The visit change makes the first request. From here on a filter change reloads by itself,
    // which is why setting the post filter brings the count to 2.
    control.OnVisitChange();
    EXPECT_EQ(server.filterCalls, 1);
    // The predicted row is asked for too (its predicted TLC).
    EXPECT_EQ(server.lastFilter.at(1), 1);
    control.SetPostFilter(true);
    EXPECT_EQ(server.filterCalls, 2);
    // The server is destroyed at the end of this body, before the fixture's control, so the
    // control must let go of it here.
    control.DetachCalcObject();
}

TEST_F(StaticControl, DrawWithoutEffortsAndTheMenuOffTheCells)
{
    EXPECT_FALSE(control.Draw());
    Paint();
    EXPECT_EQ(QVXMenuCommands(control, QPoint(5, 5)), (QList<int>{QVX_CMD_PROPERTIES, QVX_CMD_COPY_IMAGE}));

    QVXStaticEffort effort = StaticSynthetic::Effort(StaticSynthetic::Shape(), 9, 0);
    ASSERT_GE(control.AddEffort2(&effort), 0);
    ASSERT_TRUE(control.Draw());
    Paint();
    // The copy commands appear just when the point lies in a drawn cell, so the cell rectangle is
    // read after Paint.
    const QPoint inside = control.Model().subgraphRects.at(0).center();
    EXPECT_EQ(QVXMenuCommands(control, inside),
              (QList<int>{QVX_CMD_PROPERTIES, QVX_CMD_COPY_IMAGE, QVXStaticCtrl::CopyAllPoints,
                          QVXStaticCtrl::CopySelectedPoints}));
    // Four selected points: the header and four rows.
    EXPECT_EQ(control.PointsText(QVXStaticCtrl::CopySelectedPoints).count('\n'), 5);
}

// --- Drawing ---

TEST_F(StaticControl, TheICLinesAndTheVolumeAxisFollowTheBaseline)
{
    // The earlier effort has no IC and so neither an IC line nor a baseline line. Efforts are held
    // in time order, which makes it set offset 0 and the 9:05 effort offset 1.
    StaticSynthetic::Shape noIC;
    QVXStaticEffort withoutIC = StaticSynthetic::Effort(noIC, 9, 0);
    withoutIC.SetVariable(QVXStaticEffort::ICSt, 0.0);
    QVXStaticEffort small = StaticSynthetic::Effort(noIC, 9, 5);
    small.SetVariable(QVXStaticEffort::ICSt, 0.3);
    ASSERT_GE(control.AddEffort2(&withoutIC), 0);
    ASSERT_GE(control.AddEffort2(&small), 0);
    control.SetBaselineIC(0.5);
    control.Draw();
    EXPECT_EQ(Object(Data::TimeVolume).GetNumPoints(Data::ICLineSets + 0), 0);
    EXPECT_EQ(Object(Data::TimeVolume).GetNumPoints(Data::ICBaselineSets + 0), 0);
    // The baseline line lies at the IC less the baseline IC: 0.3 - 0.5 = -0.2 L. The volume axis
    // must reach below zero for it and ends 0.1 L further down, at -0.3.
    EXPECT_NEAR(Object(Data::TimeVolume).GetYElement(Data::ICBaselineSets + 1, 0), -0.2, 1e-12);
    Paint();
    EXPECT_NEAR(ChartValue(QVX_CHART_YMin), -0.3, 1e-12);
}

TEST_F(StaticControl, ThePressureGraphsRunTheirPressureReversedToFive)
{
    QVXStaticEffort effort = StaticSynthetic::Effort(StaticSynthetic::Shape(), 9, 0);
    ASSERT_GE(control.AddEffort2(&effort), 0);
    control.Draw();
    control.SetGraphType(QVXStaticProperties::PressureVolume);
    // The maximum is given as a positive 30 but used as the negative end, so the axis runs from
    // -30 to 5 and is drawn reversed.
    control.SetPressureMax(30);
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_XMin), -30.0);
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 5.0);
    EXPECT_TRUE(control.Static().chart.Axis(QVXChart::XAxis).reversed);
    // The FRC level and the compliance level above it.
    EXPECT_EQ(ChartValue(QVX_CHART_YMarker), 3.0);
}

TEST_F(StaticControl, WithPredictedTLCTheCurveMovesAndTheRecoilPointsStay)
{
    StaticSynthetic::Shape shape;
    QVXStaticEffort effort = StaticSynthetic::Effort(shape, 9, 0);
    ASSERT_GE(control.AddEffort2(&effort), 0);
    control.Draw();
    // The same index is used in three objects, which works because the percent curves hold the
    // points of the volume curve in the same order. They differ in the divisor: measured TLC,
    // which is IC + FRC, or predicted TLC.
    const int last = Object(Data::PressureTLCB).GetLastPoint(0);
    const double lungVolume = Object(Data::PressureVolumeB).GetYElement(0, last);
    EXPECT_NEAR(Object(Data::PressureTLCB).GetYElement(0, last), lungVolume / (shape.IC + shape.FRC) * 100,
                1e-9);
    EXPECT_NEAR(Object(Data::PressurePredB).GetYElement(0, last), lungVolume / shape.predictedTLC * 100,
                1e-9);
    // The recoil points sit at fixed percentages, 20 for index 0 up to 90 for index 7, whichever
    // TLC the curve is scaled by.
    for (int point = 0; point < 8; ++point)
        for (Data::Object object : {Data::PressureTLCA, Data::PressurePredA})
            EXPECT_NEAR(Object(object).GetYElement(Data::RecoilSets, point), 20.0 + 10 * point, 1e-9);

    // Both percent curves are kept filled, and the property chooses which one is shown along with
    // its axis title.
    control.SetGraphType(QVXStaticProperties::PressurePercentTLC);
    control.SetUsePredictedTLC(true);
    Paint();
    EXPECT_TRUE(Object(Data::PressurePredB).IsShown(0));
    EXPECT_FALSE(Object(Data::PressureTLCB).IsShown(0));
    EXPECT_TRUE(HasText("% Predicted TLC"));
}

// --- Real time ---

TEST_F(StaticControl, TheLiveVolumeAxisStartsAboveThePreviousSVC)
{
    struct Case
    {
        double previousSVC;
        double axis;
        double startVolume;
    };
    // The trace starts at 60 % of the axis: 0.6 x 5 = 3.0 L and 0.6 x 4 = 2.4 L. A negative
    // previous SVC counts by its magnitude, so -3.3 gives the same axis as 3.3.
    for (const Case& c : {Case{3.3, 5.0, 3.0}, Case{2.8, 4.0, 2.4}, Case{-3.3, 5.0, 3.0}})
    {
        GoLive(c.previousSVC);
        EXPECT_EQ(control.Static().live.volumeAxisMax, c.axis) << c.previousSVC;
        control.RTAddPoint(0.1, 0.0, 0.0, 0.0, 0.0);
        EXPECT_NEAR(LastLiveVolume(), c.startVolume, 1e-12) << c.previousSVC;
    }
}

TEST_F(StaticControl, ALiveVolumeAtOrBelowZeroLiftsTheTraceByWholeLitres)
{
    // The lifted volume must end above zero, not at it. For -0.4 one litre is enough and gives
    // 0.6; for -1.0 one litre would give exactly 0, so two are added and the result is 1.0.
    for (auto [volume, lift] : {std::pair{-0.4, 1.0}, std::pair{-1.0, 2.0}})
    {
        GoLive(0.0); // a 2 L axis, the trace starts at 1.2 L
        control.RTAddPoint(0.1, 0.0, 0.0, 0.0, 0.0);
        // Incoming volumes are relative to the 1.2 L start, so 1.2 is subtracted to make the trace
        // reach the wanted level: -1.6 arrives as -0.4. The lift also moves points already stored,
        // so the first one becomes 2.2 or 3.2.
        control.RTAddPoint(0.2, volume - 1.2, 0.0, 0.0, 0.0);
        EXPECT_NEAR(LastLiveVolume(), volume + lift, 1e-12) << volume;
        EXPECT_NEAR(Object(Data::TimeVolume).GetYElement(0, 0), 1.2 + lift, 1e-12) << volume;
    }
}

TEST_F(StaticControl, LiveAxesAndTheDrawModeRules)
{
    QVXCapturedReports reports;
    // Outside real time the point is reported but still stored, so the message is not a refusal.
    control.RTAddPoint(1.0, 0.5, 2.0, 0.1, 0.0);
    EXPECT_EQ(Object(Data::TimeVolume).GetNumPoints(0), 1);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid draw mode: 0."});

    // Going live must bring back the time view, so a different graph type is set beforehand to
    // make the change visible.
    control.SetGraphType(QVXStaticProperties::PressurePercentTLC);
    GoLive(2.8); // an automatic 4 L axis
    EXPECT_EQ(control.GetGraphType(), QVXStaticProperties::TimePressureVolume);
    // A fixed volume maximum is in force after RTClear. Setting it back to 0 restores the
    // automatic 4 L at once, and the time axis its 30 s.
    control.SetVolumeMax(5);
    control.SetTimeMax(20);
    control.RTClear();
    EXPECT_EQ(control.Static().live.volumeAxisMax, 5.0);
    control.SetVolumeMax(0);
    EXPECT_EQ(control.Static().live.volumeAxisMax, 4.0);
    control.SetTimeMax(0);
    EXPECT_EQ(control.Static().live.timeAxisMax, 30.0);
    // Each value passes its axis and extends it: 31 s to 35, a pressure of -27 to 30 and a flow of
    // -6 to 7, the last two by magnitude.
    control.RTAddPoint(31.0, 0.0, -27.0, -6.0, 0.0);
    EXPECT_EQ(control.Static().live.timeAxisMax, 35.0);
    EXPECT_EQ(control.Static().live.pressureAxisMax, 30.0);
    EXPECT_EQ(control.Static().live.flowAxisMax, 7.0);
}

// --- Reading and selecting points ---

class StaticPointSelection : public StaticControl
{
protected:
    // The control's size and the painted size must agree, as PressurePixel uses the layout of that
    // painting to aim the clicks. The effort has to be drawn before the window draw mode is
    // painted.
    void SetUp() override
    {
        control.resize(600, 400);
        effort = StaticSynthetic::Effort(shape, 9, 0);
        ASSERT_GE(control.AddEffort2(&effort), 0);
        control.Draw();
        control.SetDrawMode(QVXStaticCtrl::InWindowDrawMode);
        Paint(600, 400);
        connect = QObject::connect(&control, &QVXGraphControl::DblClickGraph,
                                   [this](short index) { clicked.push_back(index); });
    }
    // The slot writes to clicked, a member that is destroyed before the control in the base class,
    // so the connection is cut first.
    void TearDown() override { QObject::disconnect(connect); }
    // The effort as the control holds it. The tests look here because double clicks change its
    // selection and its recoil values.
    const QVXStaticEffort& Held() { return *control.Static().Efforts().GetItemAs(0); }
    // Where the trace point's pressure is drawn in the window.
    QPointF PressurePixel(int index)
    {
        const QVXStaticSourceData& trace = Held().GetStaticSourceData();
        return control.Renderer().WindowLayout().ToPixel(2, trace.GetValue(CHAN_Time, index),
                                                         trace.GetValue(CHAN_EsoPr, index));
    }

    StaticSynthetic::Shape shape;
    QVXStaticEffort effort;
    QMetaObject::Connection connect;
    std::vector<short> clicked;
};

TEST_F(StaticPointSelection, ADoubleClickOnAPointTogglesItAndTheRecoilPressuresFollow)
{
    const QVXStaticSourceData& trace = Held().GetStaticSourceData();
    // The pressure at 90 % of TLC lies between the first two occlusions;
    // without the first there is nothing below it to read from.
    const double at90 = Held().GetVariable(QVXStaticEffort::Ptp90TLC);
    ASSERT_NE(at90, 0.0);
    // The index is read before the first click, because once the point is deselected, selected
    // point 0 is a different one.
    const int firstOcclusion = trace.GetSelectedPoint(0);

    bool selected = false;
    double time = 0.0, value = 0.0;
    ASSERT_TRUE(control.PickPoint(PressurePixel(firstOcclusion), selected, time, value));
    EXPECT_TRUE(selected);
    EXPECT_EQ(time, trace.GetValue(CHAN_Time, firstOcclusion));
    EXPECT_EQ(value, trace.GetValue(CHAN_EsoPr, firstOcclusion));

    // Deselecting leaves three of four points, so the last index of the selected set is 2. The 90
    // % recoil value falls to 0 in the effort, and its place in the chart, index 7, becomes a hole
    // and not a point at zero pressure.
    QVXDoubleClick(control, PressurePixel(firstOcclusion));
    EXPECT_EQ(trace.GetSelectedPointCount(), 3);
    EXPECT_EQ(clicked, std::vector<short>{short(firstOcclusion)});
    EXPECT_EQ(Held().GetVariable(QVXStaticEffort::Ptp90TLC), 0.0);
    EXPECT_EQ(Object(Data::TimePressure).GetLastPoint(Data::SelectedSets), 2);
    EXPECT_EQ(Object(Data::PressureVolumeA).GetXElement(Data::RecoilSets, 7), Chart().Hole());

    // The second click selects the point again and must restore the very same recoil pressure. The
    // signal came both times, so clicked now holds two entries.
    QVXDoubleClick(control, PressurePixel(firstOcclusion));
    EXPECT_EQ(trace.GetSelectedPointCount(), 4);
    EXPECT_EQ(Held().GetVariable(QVXStaticEffort::Ptp90TLC), at90);
    EXPECT_EQ(Object(Data::PressureVolumeA).GetXElement(Data::RecoilSets, 7), at90);
    EXPECT_EQ(clicked.size(), 2u);
}

TEST_F(StaticPointSelection, PointsBeforeTheExpirationAndBesideTheTraceAreNotPicked)
{
    const QVXStaticSourceData& trace = Held().GetStaticSourceData();
    // Ten samples before the last transition is still inspiration, and adding 40 lands 30 samples
    // after it. The first click is exactly on the trace but too early; the second is late enough
    // but 30 pixels below the trace. Each therefore fails for one reason alone.
    const int inspiration = trace.GetTransitionIndex(trace.GetTransitionCount() - 1) - 10;
    QVXDoubleClick(control, PressurePixel(inspiration));
    const int expiration = inspiration + 40;
    QVXDoubleClick(control, PressurePixel(expiration) + QPointF(0, 30));
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(trace.GetSelectedPointCount(), 4);
}
} // namespace
