/*
 * Checks two behaviours that the mechanics graph controls share. One test builds eight controls in
 * turn and compares the image each gives after Draw with the image it gives once switched to
 * real-time mode. The other gives three controls one effort each, resets them, and expects the
 * efforts to stay while changed properties go back. Both tests fetch the application object first,
 * because the controls are Qt widgets and cannot exist without it.
 */
#include "QVXDynamicCtrl.h"
#include "QVXFOTCtrl.h"
#include "QVXFOTImpedanceCtrl.h"
#include "QVXMIPMEPCtrl.h"
#include "QVXP100Ctrl.h"
#include "QVXPlethCtrl.h"
#include "QVXStaticCtrl.h"
#include "QVXStrapCtrl.h"

#include "compliance/DynamicSyntheticEfforts.h"
#include "fot/FOTSyntheticEfforts.h"
#include "fvc/FVCTestApp.h"
#include "p100/P100SyntheticEfforts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// The picture every mechanics graph copies: its empty graph before any
// effort, nothing while it draws in real time (its chart then paints the
// control's own window).
TEST(MechanicsSharedCommands, TheCopiedPictureIsTheEmptyGraphAndNothingInRealTime)
{
    QApplication& application = FVCTestApp();
    (void)application;
    // The entries hold factories, since a unique_ptr could not be copied out of the initializer
    // list, and each control is then built only when its turn comes.
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QVXGraphControl>()>>> controls = {
        {"strap", [] { return std::make_unique<QVXStrapCtrl>(); }},
        {"pleth", [] { return std::make_unique<QVXPlethCtrl>(); }},
        {"static", [] { return std::make_unique<QVXStaticCtrl>(); }},
        {"dynamic", [] { return std::make_unique<QVXDynamicCtrl>(); }},
        {"mipmep", [] { return std::make_unique<QVXMIPMEPCtrl>(); }},
        {"p100", [] { return std::make_unique<QVXP100Ctrl>(); }},
        {"fot", [] { return std::make_unique<QVXFOTCtrl>(); }},
        {"fot impedance", [] { return std::make_unique<QVXFOTImpedanceCtrl>(); }},
    };
    for (const auto& [name, make] : controls)
    {
        std::unique_ptr<QVXGraphControl> control = make();
        control->Draw();
        QVXGraphImage empty = control->MakeImage(QSize(400, 300));
        EXPECT_TRUE(empty.svg.contains("<path") || empty.svg.contains("<polyline")) << name;
        control->SetDrawMode(QVX_DRAW_REALTIME);
        // Same control and same size, so the draw mode is all that differs between the two images.
        QVXGraphImage live = control->MakeImage(QSize(400, 300));
        EXPECT_FALSE(live.svg.contains("<path") || live.svg.contains("<polyline")) << name;
        // (200, 150) is the centre of the 400 by 300 image, so the raster copy is checked as well
        // as the SVG.
        EXPECT_EQ(live.png.pixelColor(200, 150), QColor(Qt::white)) << name;
    }
}

// Resetting the properties leaves the held efforts alone.
TEST(MechanicsSharedCommands, ResetStateKeepsTheEfforts)
{
    QApplication& application = FVCTestApp();
    (void)application;
    QVXDynamicCtrl dynamic;
    QVXDynamicEffort breathing = DynamicSynthetic::Effort(DynamicSynthetic::Shape(), 9, 0);
    ASSERT_GE(dynamic.AddEffort2(&breathing), 0);
    // This type and the label step of 5 below differ from what the reset must restore,
    // TimePressureVolume and 1, so a reset that did nothing would fail.
    dynamic.SetGraphType(QVXDynamicCtrl::PressureVolume);
    QVXP100Ctrl p100;
    QVXP100Effort occlusion = P100Synthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0);
    ASSERT_GE(p100.AddEffort2(&occlusion), 0);
    QVXFOTImpedanceCtrl impedance;
    QVXFOTEffort oscillation = FOTSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0);
    ASSERT_GE(impedance.AddEffort2(&oscillation), 0);
    impedance.SetFreqLabelsEvery(5);

    dynamic.ResetState();
    p100.ResetState();
    impedance.ResetState();
    EXPECT_EQ(dynamic.CountEfforts(), 1);
    EXPECT_EQ(dynamic.GetGraphType(), QVXDynamicCtrl::TimePressureVolume);
    EXPECT_EQ(p100.CountEfforts(), 1);
    EXPECT_EQ(impedance.CountEfforts(), 1);
    EXPECT_EQ(impedance.GetFreqLabelsEvery(), 1);
}
} // namespace
