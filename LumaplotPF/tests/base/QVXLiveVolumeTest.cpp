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
    for (double volume : {1e7, 1e12, -1e12, std::numeric_limits<double>::infinity(), std::nan("")})
    {
        EXPECT_FALSE(axes.GrowVolumeAxis(volume)) << volume;
        EXPECT_EQ(axes.LiftAboveZero(volume), 0.0) << volume;
        EXPECT_EQ(axes.volumeAxisMax, 5.0) << volume;
        EXPECT_EQ(axes.volumeOffsetML, 3000) << volume;
    }
    // A plausible volume below zero lifts by whole litres.
    EXPECT_EQ(axes.LiftAboveZero(-2.5), 3.0);
    EXPECT_EQ(axes.volumeAxisMax, 8.0);
    EXPECT_EQ(axes.volumeOffsetML, 6000);
}

// A live graph of a control whose volume axis follows the data.
template <class Control> struct Live
{
    Control control;
    Live()
    {
        control.resize(400, 300);
        control.SetDrawMode(QVX_DRAW_REALTIME);
        control.RTClear();
    }
    std::pair<double, int32_t> Axis() const
    {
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

    struct Case
    {
        const char* name;
        std::function<void(double)> feed;
        std::function<std::pair<double, int32_t>()> axis;
    };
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
        time = 0.1;
        c.feed(0.5);
        const auto before = c.axis();
        for (double volume : {1e7, -1e7, 1e12, -1e12, std::nan("")})
        {
            time += 0.01;
            c.feed(volume);
            EXPECT_EQ(c.axis(), before) << c.name << " " << volume;
        }
    }

    // The nitrogen graph's volume runs across; it keeps its axis too.
    Live<QVXSBN2Ctrl> sbn2;
    sbn2.control.RTAddPoint(0.5, 20.0);
    const double sbn2Axis = sbn2.control.LiveState().volumeAxisMax;
    sbn2.control.RTAddPoint(1e12, 20.0);
    EXPECT_EQ(sbn2.control.LiveState().volumeAxisMax, sbn2Axis);
}
} // namespace
