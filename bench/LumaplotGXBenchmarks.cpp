// The gas-exchange graph on a ramp test of 850 breaths: a full redraw of the
// panel (drawing pass and painting), and one new breath added and drawn
// during a live test.

#include "GXTestServer.h"
#include "QVXGXCtrl.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace
{
// Measures the gas-exchange panel against a test server of this many breaths, both redrawn whole
// and growing by one breath at a time. Both benchmarks configure the panel, attach the server and
// update the plot before timing starts. The growing case lowers the server's reported count to
// half, then raises it by one per iteration until the full count is reached, when it rewinds
// untimed.
constexpr int breaths = 850;

void SetUpPanel(QVXGXCtrl& control, bool fixedRanges)
{
    control.resize(800, 600);
    control.SetY1Variable(3190);
    control.SetY2Variable(3191);
    control.SetY3Variable(3032);
    control.SetY4Variable(3068);
    control.SetY1Color(0xC00000);
    control.SetY2Color(0x0000C0);
    control.SetY3Color(0x808000);
    control.SetY4Color(0x008000);
    control.SetConnectPoints(true);
    control.SetPointSymbolFrequency(1);
    control.SetXMarkAT(true);
    control.SetXMarkExerciseStart(true);
    control.SetXMarkRecoveryStart(true);
    // Only the new-breath benchmark asks for manual ranges; the full redraw keeps the control's
    // own range settings.
    if (fixedRanges)
    {
        control.SetXMaxType(0);
        control.SetXManualMax(40);
        // Starts at 1 because the X axis was set just above. Axes 1 and 2 get a maximum of 5, axis
        // 3 gets 200 and axis 4 gets 220.
        for (int axis = 1; axis <= 4; ++axis)
        {
            auto& properties = control.GX().props.axes[size_t(axis)];
            properties.minType = 1;
            properties.maxType = 1;
            properties.manualMax = axis == 3 ? 200 : axis == 4 ? 220 : 5;
        }
    }
}

void BM_GXFullRedraw850Breaths(benchmark::State& state)
{
    GXTestServer server(breaths, 120, 1500);
    QVXGXCtrl control;
    SetUpPanel(control, false);
    control.AttachCalcObject(&server);
    control.UpdatePlot();
    for (auto _ : state)
    {
        // Nothing else changes between iterations, so the range flag is raised on each axis to
        // give UpdatePlot work to do.
        for (int axis = 0; axis < GX_AXIS_COUNT; ++axis)
            control.GX().RaiseAxis(QVXGXModel::RangeFlag, axis);
        control.UpdatePlot();
        control.Renderer().DrawPicture(control.size(), 96);
        benchmark::DoNotOptimize(control.Renderer().Picture().constBits());
    }
    state.counters["breaths"] = control.GX().breathCount;
}
BENCHMARK(BM_GXFullRedraw850Breaths)->Unit(benchmark::kMillisecond);

void BM_GXNewBreathAddedAndDrawn(benchmark::State& state)
{
    GXTestServer server(breaths, 120, 1500);
    QVXGXCtrl control;
    SetUpPanel(control, true);
    control.AttachCalcObject(&server);
    // Read before the server's count is lowered, while the control still reflects the whole test.
    // With 850 breaths, a run starts at 425 and adds 425.
    const int last = control.GX().breathCount;
    const int first = last / 2;
    server.reportedBreaths = first;
    control.OnVisitChange();
    control.UpdatePlot();
    control.Renderer().DrawPicture(control.size(), 96);
    for (auto _ : state)
    {
        if (server.reportedBreaths >= last)
        {
            state.PauseTiming();
            server.reportedBreaths = first;
            control.OnVisitChange();
            control.UpdatePlot();
            control.Renderer().DrawPicture(control.size(), 96);
            state.ResumeTiming();
        }
        // The count goes up first because AddNewBreath takes no argument and the new breath has to
        // be on the server by then.
        ++server.reportedBreaths;
        control.AddNewBreath();
        benchmark::DoNotOptimize(control.Renderer().Picture().constBits());
    }
}
BENCHMARK(BM_GXNewBreathAddedAndDrawn)->Unit(benchmark::kMicrosecond);
} // namespace
