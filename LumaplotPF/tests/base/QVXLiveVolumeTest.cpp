/*
 * Checks that live graphs keep their axes when a sample, or the size of a previous effort, is
 * beyond any plausible range. The first two tests drive QVXLiveAxes directly; the rest go through
 * the controls, each held in a Live wrapper that starts it in real-time mode. The controls take
 * their samples through different argument lists, so each of these tests builds a table of lambdas
 * that hides the difference and runs one loop over it: give a usable value, note the axes, give
 * bad values and compare. The lambdas refer to controls local to the test, so a table must not
 * outlive them.
 */
#include "QVXDLCOCtrl.h"
#include "QVXDeltaCO2Ctrl.h"
#include "QVXDynamicCtrl.h"
#include "QVXFVCCtrl.h"
#include "QVXLiveAxes.h"
#include "QVXMIPMEPCtrl.h"
#include "QVXMVVCtrl.h"
#include "QVXP100Ctrl.h"
#include "QVXSBN2Ctrl.h"
#include "QVXSVCCtrl.h"
#include "QVXStaticCtrl.h"
#include "QVXStrapCtrl.h"
#include "fvc/FVCTestApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
TEST(QVXLiveAxesTest, TheVolumeAxisGrowsToTheVolumeInOneStepOfWholeLitres)
{
    // The volume axis starts at 5 L. A volume equal to the top still fits, so the first call
    // returns false. 7.3 rounds up to 8, and 42, already whole, is reached from 8 in a single
    // call.
    QVXLiveAxes axes(30.0, 5.0);
    EXPECT_FALSE(axes.GrowVolumeAxis(5.0));
    EXPECT_TRUE(axes.GrowVolumeAxis(7.3));
    EXPECT_EQ(axes.volumeAxisMax, 8.0);
    EXPECT_TRUE(axes.GrowVolumeAxis(42.0));
    EXPECT_EQ(axes.volumeAxisMax, 42.0);
}

TEST(QVXLiveAxesTest, AnImplausibleVolumeNeitherGrowsNorLiftsTheAxis)
{
    QVXLiveAxes axes(30.0, 5.0);
    axes.Clear(0, 0, 3.0); // 5 L, offset 3000 mL
    // One axes object takes all five values in turn, so a change left behind by one of them would
    // also show in the checks of the next. A return of 0.0 from LiftAboveZero means that nothing
    // was lifted.
    for (double volume : {1e7, 1e12, -1e12, std::numeric_limits<double>::infinity(), std::nan("")})
    {
        EXPECT_FALSE(axes.GrowVolumeAxis(volume)) << volume;
        EXPECT_EQ(axes.LiftAboveZero(volume), 0.0) << volume;
        EXPECT_EQ(axes.volumeAxisMax, 5.0) << volume;
        EXPECT_EQ(axes.volumeOffsetML, 3000) << volume;
    }
    // A plausible volume below zero lifts by whole litres.
    EXPECT_EQ(axes.LiftAboveZero(-2.5), 3.0);
    // -2.5 rounds away from zero to a lift of 3 L, which goes into both values: the axis from 5 to
    // 8 L and the offset from 3000 to 6000 mL.
    EXPECT_EQ(axes.volumeAxisMax, 8.0);
    EXPECT_EQ(axes.volumeOffsetML, 6000);
}

// A live graph of a control whose volume axis follows the data.
template <class Control> struct Live
{
    Control control;
    Live()
    {
        // RTClear comes after the size and the mode are set. A test that then changes the graph
        // type or the previous effort calls RTClear again before it feeds samples or reads the
        // axes.
        control.resize(400, 300);
        control.SetDrawMode(QVX_DRAW_REALTIME);
        control.RTClear();
    }
    std::pair<double, int32_t> Axis() const
    {
        // The axis top is in litres and the offset in millilitres; returning them as a pair lets a
        // single comparison catch a move of either.
        return {control.LiveState().volumeAxisMax, control.LiveState().volumeOffsetML};
    }
};

// Every live graph, fed one usable sample and then samples no lung gives:
// those are gaps, and the axis and the offset stay where the usable one
// left them.
TEST(QVXLiveVolumeTest, AVolumeNoLungGivesIsAGapOnEveryLiveGraph)
{
    FVCTestApp();
    Live<QVXFVCCtrl> fvcFlowVolume;
    fvcFlowVolume.control.SetGraphType(QVXFVCChartData::FlowVolumeOverlay);
    fvcFlowVolume.control.RTClear();
    Live<QVXFVCCtrl> fvcVolumeTime;
    fvcVolumeTime.control.SetGraphType(QVXFVCChartData::VolumeTimeOverlay);
    fvcVolumeTime.control.RTClear();
    Live<QVXSVCCtrl> svc;
    Live<QVXMVVCtrl> mvv;
    Live<QVXDLCOCtrl> dlco;
    Live<QVXDeltaCO2Ctrl> deltaCO2;
    Live<QVXStrapCtrl> strap;
    Live<QVXStaticCtrl> staticCompliance;
    Live<QVXDynamicCtrl> dynamicCompliance;
    Live<QVXMIPMEPCtrl> mipmep;
    Live<QVXP100Ctrl> p100;

    // The argument of feed is the volume alone. Each lambda puts it in the right place of its
    // control's RTAddPoint and fills the other arguments with ordinary values, so that only the
    // volume can cause a gap.
    struct Case
    {
        const char* name;
        std::function<void(double)> feed;
        std::function<std::pair<double, int32_t>()> axis;
    };
    // The feed lambdas capture this by reference and read it at each call, so the loop below moves
    // the sample time on without passing it.
    double time = 0.1;
    const Case cases[] = {
        {"FVC flow-volume", [&](double v) { fvcFlowVolume.control.RTAddPoint(1.0, v, time); },
         [&] { return fvcFlowVolume.Axis(); }},
        {"FVC volume-time", [&](double v) { fvcVolumeTime.control.RTAddPoint(1.0, v, time); },
         [&] { return fvcVolumeTime.Axis(); }},
        {"SVC", [&](double v) { svc.control.RTAddPoint(time, v); }, [&] { return svc.Axis(); }},
        {"MVV", [&](double v) { mvv.control.RTAddPoint(time, v); }, [&] { return mvv.Axis(); }},
        {"DLCO", [&](double v) { dlco.control.RTAddPoint(time, v); }, [&] { return dlco.Axis(); }},
        {"Delta-CO2", [&](double v) { deltaCO2.control.RTAddPoint(time, v, 4.0); },
         [&] { return deltaCO2.Axis(); }},
        {"Strap", [&](double v) { strap.control.RTAddPoint(time, v, 1.0); }, [&] { return strap.Axis(); }},
        {"Static compliance", [&](double v) { staticCompliance.control.RTAddPoint(time, v, 1.0, 0.2, 0.0); },
         [&] { return staticCompliance.Axis(); }},
        {"Dynamic compliance", [&](double v) { dynamicCompliance.control.RTAddPoint(time, v, 1.0, 0.2); },
         [&] { return dynamicCompliance.Axis(); }},
        {"MIP/MEP", [&](double v) { mipmep.control.RTAddPoint(time, v, 1.0); },
         [&] { return mipmep.Axis(); }},
        {"P0.1", [&](double v) { p100.control.RTAddPoint(time, 1.0, v); }, [&] { return p100.Axis(); }},
    };
    for (const Case& c : cases)
    {
        // Each graph starts again at 0.1 s. The 0.5 L sample comes first because it may itself
        // move the axis, and the state it leaves is the one to be kept.
        time = 0.1;
        c.feed(0.5);
        const auto before = c.axis();
        // The bad volumes follow one another without a clear, at 0.11 to 0.15 s, and each is
        // compared with the state after the usable sample, so slow growth over several samples
        // would be caught too.
        for (double volume : {1e7, -1e7, 1e12, -1e12, std::nan("")})
        {
            time += 0.01;
            c.feed(volume);
            EXPECT_EQ(c.axis(), before) << c.name << " " << volume;
        }
    }

    // The nitrogen graph's volume runs across; it keeps its axis too.
    Live<QVXSBN2Ctrl> sbn2;
    // Volume is the first argument here and there is no time, so this graph does not fit the table
    // above. Only its axis top is compared, not the offset.
    sbn2.control.RTAddPoint(0.5, 20.0);
    const double sbn2Axis = sbn2.control.LiveState().volumeAxisMax;
    sbn2.control.RTAddPoint(1e12, 20.0);
    EXPECT_EQ(sbn2.control.LiveState().volumeAxisMax, sbn2Axis);
}
} // namespace

namespace
{
bool LastIsGap(const QVXChartDataPtr& data, int set)
{
    // A negative last index gives false before any element is read, so a set without a last point
    // does not count as ending in a gap.
    const int last = data->GetLastPoint(set);
    return last >= 0 && data->IsHole(data->GetXElement(set, last), data->GetYElement(set, last));
}

// A previous effort's size that no lung gives (a failed calculation, a
// corrupt row) sizes the new live graph as no previous effort would, on
// every graph that takes one.
TEST(QVXLiveVolumeTest, APreviousSizeNoLungGivesSizesTheAxisAsNoPreviousEffort)
{
    FVCTestApp();
    Live<QVXFVCCtrl> fvcByVolume;
    Live<QVXFVCCtrl> fvcByFlow;
    Live<QVXSVCCtrl> svc;
    Live<QVXMVVCtrl> mvv;
    Live<QVXDLCOCtrl> dlco;
    Live<QVXStaticCtrl> staticCompliance;
    Live<QVXDynamicCtrl> dynamicCompliance;
    Live<QVXMIPMEPCtrl> mipmep;
    Live<QVXP100Ctrl> p100;

    // The setter and RTClear are joined in one step because the previous size is given first and
    // the axes are read after the clear that follows it.
    struct Case
    {
        const char* name;
        std::function<void(double)> setPreviousAndClear;
        std::function<std::pair<double, int32_t>()> axis;
    };
    // The graphs sized by the previous effort's SVC, or by the top of its
    // volume range.
    auto bySVC = [](const char* name, auto& live)
    {
        // The inner lambdas capture the control behind the live parameter, which belongs to the
        // test, so they stay valid after this helper returns. The auto parameter lets one helper
        // serve control classes that share no type here.
        return Case{name,
                    [&live](double v)
                    {
                        live.control.RTSetPrevSVC(v);
                        live.control.RTClear();
                    },
                    [&live] { return live.Axis(); }};
    };
    auto byVolumeRange = [](const char* name, auto& live)
    {
        return Case{name,
                    [&live](double v)
                    {
                        // The bottom of the range stays at 0, so the value under test is always
                        // the top.
                        live.control.RTSetPrevVolRange(0.0, v);
                        live.control.RTClear();
                    },
                    [&live] { return live.Axis(); }};
    };
    const Case cases[] = {
        {"FVC by its FVC",
         [&](double v)
         {
             // The volume and the peak flow are tried on separate controls with the other argument
             // at 0, so that neither can hide how the other is handled.
             fvcByVolume.control.RTSetPrevFVC(v, 0.0);
             fvcByVolume.control.RTClear();
         },
         [&] { return fvcByVolume.Axis(); }},
        {"FVC by its peak flow",
         [&](double v)
         {
             fvcByFlow.control.RTSetPrevFVC(0.0, v);
             fvcByFlow.control.RTClear();
         },
         [&] { return fvcByFlow.Axis(); }},
        bySVC("SVC", svc),
        byVolumeRange("MVV", mvv),
        bySVC("DLCO", dlco),
        bySVC("Static compliance", staticCompliance),
        bySVC("Dynamic compliance", dynamicCompliance),
        bySVC("MIP/MEP", mipmep),
        byVolumeRange("P0.1", p100),
    };
    for (const Case& c : cases)
    {
        // Zero stands for no previous effort. Its result is first pinned to a 2 L axis with a 1200
        // mL offset, so the comparisons below cannot pass merely because all sizes give the same
        // wrong axis.
        c.setPreviousAndClear(0.0);
        const auto noPrevious = c.axis();
        EXPECT_EQ(noPrevious, std::make_pair(2.0, int32_t(1200))) << c.name;
        // The control is reused from value to value, so each clear has to size the axes afresh and
        // not build on the size before.
        for (double previous : {std::nan(""), std::numeric_limits<double>::infinity(), 1e7, -1e7, 1e30})
        {
            c.setPreviousAndClear(previous);
            EXPECT_EQ(c.axis(), noPrevious) << c.name << " " << previous;
        }
    }
}

// Times and flows no patient gives are gaps too: the line breaks and no
// axis moves, where before they were drawn to the chart's edge and grew the
// time axis by a step per sample.
TEST(QVXLiveVolumeTest, ATimeOrFlowNoPatientGivesIsAGapOnEveryLiveGraph)
{
    FVCTestApp();
    Live<QVXFVCCtrl> fvcFlowVolume;
    fvcFlowVolume.control.SetGraphType(QVXFVCChartData::FlowVolumeOverlay);
    fvcFlowVolume.control.RTClear();
    Live<QVXFVCCtrl> fvcVolumeTime;
    fvcVolumeTime.control.SetGraphType(QVXFVCChartData::VolumeTimeOverlay);
    fvcVolumeTime.control.RTClear();
    Live<QVXSVCCtrl> svc;
    Live<QVXMVVCtrl> mvv;
    Live<QVXDLCOCtrl> dlco;
    Live<QVXDeltaCO2Ctrl> deltaCO2;
    Live<QVXStrapCtrl> strap;
    Live<QVXStaticCtrl> staticCompliance;
    Live<QVXDynamicCtrl> dynamicCompliance;
    Live<QVXMIPMEPCtrl> mipmep;
    Live<QVXP100Ctrl> p100;

    // Here the lambdas take time and flow and hold the volume at 0.5. Graphs without a flow
    // argument ignore the second parameter.
    struct Case
    {
        const char* name;
        std::function<void(double time, double flow)> feed;
        std::function<double()> timeAxis;
        std::function<bool()> timeGap; // the newest point breaks the line
        // Graphs that take a flow: its axis and whether the newest flow is a gap.
        std::function<double()> flowAxis = nullptr;
        // Both flow members are given or both left empty: the loop tests only flowAxis before it
        // calls the two, and calling an empty std::function throws.
        std::function<bool()> flowGap = nullptr;
    };
    // Returns a reader, not a value, so the axis is looked up anew at each call, after the latest
    // sample.
    auto timeAxisOf = [](auto& live) { return [&live] { return live.control.LiveState().timeAxisMax; }; };
    // Both FVC graphs take flow first and time last. Neither reads a flow axis of its own: the
    // flow-volume case watches the volume axis and the volume-time case the time axis. In both, a
    // bad flow must break the same line that a bad time breaks.
    const Case cases[] = {
        {"FVC flow-volume", [&](double t, double f) { fvcFlowVolume.control.RTAddPoint(f, 0.5, t); },
         timeAxisOf(fvcFlowVolume),
         [&]
         { return LastIsGap(fvcFlowVolume.control.FVC().ChartData().Data(QVXFVCChartData::FlowVolume), 0); },
         [&] { return fvcFlowVolume.control.LiveState().volumeAxisMax; },
         [&]
         { return LastIsGap(fvcFlowVolume.control.FVC().ChartData().Data(QVXFVCChartData::FlowVolume), 0); }},
        {"FVC volume-time", [&](double t, double f) { fvcVolumeTime.control.RTAddPoint(f, 0.5, t); },
         timeAxisOf(fvcVolumeTime),
         [&]
         { return LastIsGap(fvcVolumeTime.control.FVC().ChartData().Data(QVXFVCChartData::VolumeTime), 0); },
         timeAxisOf(fvcVolumeTime),
         [&]
         { return LastIsGap(fvcVolumeTime.control.FVC().ChartData().Data(QVXFVCChartData::VolumeTime), 0); }},
        {"SVC", [&](double t, double) { svc.control.RTAddPoint(t, 0.5); }, timeAxisOf(svc),
         [&] { return LastIsGap(svc.control.SVC().ChartData().Data(), QVXSVCChartData::TraceSets); }},
        {"MVV", [&](double t, double) { mvv.control.RTAddPoint(t, 0.5); }, timeAxisOf(mvv),
         [&] { return LastIsGap(mvv.control.MVV().ChartData().VolumeData(), 0); }},
        {"DLCO", [&](double t, double) { dlco.control.RTAddPoint(t, 0.5); }, timeAxisOf(dlco),
         [&] { return LastIsGap(dlco.control.DLCO().ChartData().VolumeData(), 1); }},
        {"Delta-CO2", [&](double t, double) { deltaCO2.control.RTAddPoint(t, 0.5, 4.0); },
         timeAxisOf(deltaCO2), [&] { return LastIsGap(deltaCO2.control.DeltaCO2().VolumeData(), 0); }},
        {"Strap", [&](double t, double) { strap.control.RTAddPoint(t, 0.5, 1.0); }, timeAxisOf(strap),
         [&]
         { return LastIsGap(strap.control.Strap().ChartData().VolumeData(), QVXStrapChartData::TraceSets); }},
        {"Static compliance",
         [&](double t, double f) { staticCompliance.control.RTAddPoint(t, 0.5, 1.0, f, 0.0); },
         timeAxisOf(staticCompliance),
         [&] {
             // Time and flow gaps are looked for in different data: a bad time in the volume
             // curve, a bad flow in the flow curve.
             return LastIsGap(
                 staticCompliance.control.Static().ChartData().Data(QVXStaticChartData::TimeVolume), 0);
         },
         [&] { return staticCompliance.control.LiveState().flowAxisMax; },
         [&] {
             return LastIsGap(
                 staticCompliance.control.Static().ChartData().Data(QVXStaticChartData::TimeFlow), 0);
         }},
        {"Dynamic compliance",
         [&](double t, double f) { dynamicCompliance.control.RTAddPoint(t, 0.5, 1.0, f); },
         timeAxisOf(dynamicCompliance),
         [&]
         {
             return LastIsGap(
                 dynamicCompliance.control.Dynamic().ChartData().Data(QVXDynamicChartData::VolumeTime), 0);
         },
         [&] { return dynamicCompliance.control.LiveState().flowAxisMax; },
         [&]
         {
             return LastIsGap(
                 dynamicCompliance.control.Dynamic().ChartData().Data(QVXDynamicChartData::FlowTime), 0);
         }},
        {"MIP/MEP", [&](double t, double) { mipmep.control.RTAddPoint(t, 0.5, 1.0); }, timeAxisOf(mipmep),
         [&] { return LastIsGap(mipmep.control.MipMep().ChartData().Volume(), 0); }},
        {"P0.1", [&](double t, double) { p100.control.RTAddPoint(t, 1.0, 0.5); }, timeAxisOf(p100),
         [&] { return LastIsGap(p100.control.P100().ChartData().Volume(), 0); }},
    };
    for (const Case& c : cases)
    {
        c.feed(0.1, 1.0);
        // If the usable sample were already a gap, the checks below would prove nothing, so the
        // test stops here.
        ASSERT_FALSE(c.timeGap()) << c.name;
        const double timeAxis = c.timeAxis();
        // The flow stays at the usable 1.0, so a gap can only come from the time.
        for (double time : {1e12, -1e12, 1e7})
        {
            c.feed(time, 1.0);
            EXPECT_TRUE(c.timeGap()) << c.name << " " << time;
            EXPECT_EQ(c.timeAxis(), timeAxis) << c.name << " " << time;
        }
        if (!c.flowAxis)
            continue;
        // A usable sample after the bad times must join the line again; it also gives the baseline
        // for the flow checks, whose gaps then cannot be left over from the times above.
        c.feed(0.2, 1.0);
        ASSERT_FALSE(c.flowGap()) << c.name;
        const double flowAxis = c.flowAxis();
        for (double flow : {1e30, -1e30, 1e7})
        {
            // The time is held at a plausible 0.3 for all three samples, leaving the flow as the
            // only cause of a gap.
            c.feed(0.3, flow);
            EXPECT_TRUE(c.flowGap()) << c.name << " " << flow;
            EXPECT_EQ(c.flowAxis(), flowAxis) << c.name << " " << flow;
        }
    }
}
} // namespace
