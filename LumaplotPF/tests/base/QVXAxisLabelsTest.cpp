/*
 * Paints small FVC and DLCO graphs into a recording device and checks that the numbers along a
 * bottom axis do not overlap. Each case supplies a function that builds a control with synthetic
 * efforts; the test renders it, groups the recorded number boxes by baseline and compares the
 * boxes within each group.
 */
#include "QVXDLCOCtrl.h"
#include "QVXFVCCtrl.h"
#include "QVXRecordingPaintDevice.h"
#include "dlco/DLCOSyntheticEfforts.h"
#include "fvc/FVCSyntheticEfforts.h"
#include "fvc/FVCTestApp.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace
{
// Graphs whose default label steps are finer than their labels are wide,
// painted small: the numbers along any one line of labels never run into
// each other.
struct ReviewGraph
{
    const char* name;
    QSize size;
    std::function<std::unique_ptr<QVXGraphControl>()> make;
};

std::unique_ptr<QVXGraphControl> FVCGraph(short type)
{
    auto control = std::make_unique<QVXFVCCtrl>();
    for (int second = 0; second < 3; ++second)
    {
        QVXFVCEffort effort = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, second);
        control->AddEffort2(&effort);
    }
    control->Draw();
    control->SetGraphType(type);
    return control;
}

std::unique_ptr<QVXGraphControl> DLCOMontage()
{
    auto control = std::make_unique<QVXDLCOCtrl>();
    for (int minute = 0; minute < 4; ++minute)
    {
        QVXDLCOEffort effort = DLCOSynthetic::MakeEffort(0, 9, minute, 0);
        control->AddEffort2(&effort);
    }
    control->Draw();
    return control;
}

TEST(QVXAxisLabelsTest, TickLabelsOfAReviewGraphNeverRunTogether)
{
    // Comes before any control is made, as Qt widgets and fonts need an application object.
    FVCTestApp();
    const ReviewGraph graphs[] = {
        {"FVC volume-time", QSize(250, 200), [] { return FVCGraph(QVXFVCChartData::VolumeTimeOverlay); }},
        {"FVC volume-time montage", QSize(800, 600),
         [] { return FVCGraph(QVXFVCChartData::VolumeTimeMontage); }},
        {"FVC flow-volume", QSize(300, 300), [] { return FVCGraph(QVXFVCChartData::FlowVolumeOverlay); }},
        {"DLCO montage", QSize(800, 400), DLCOMontage},
    };
    for (const ReviewGraph& graph : graphs)
    {
        std::unique_ptr<QVXGraphControl> control = graph.make();
        // The painter's inner scope ends the painting before the recorded boxes are read.
        QVXRecordingPaintDevice device(graph.size.width(), graph.size.height(), 96);
        {
            QPainter painter(&device);
            control->Renderer().Draw(painter, QRectF(QPointF(0, 0), QSizeF(graph.size)), QVXRenderTarget());
        }
        // The numbers that stand on one baseline: the labels of a bottom axis.
        std::map<long, std::vector<QRectF>> rows;
        // Rounding to hundredths keeps tiny floating-point differences from splitting a row:
        // bottoms of 187.4999 and 187.5001 both give key 18750.
        for (const QRectF& box : device.NumberBoxes())
            rows[std::lround(box.bottom() * 100)].push_back(box);
        int checked = 0;
        for (const auto& [baseline, labels] : rows)
        {
            // One or two numbers on a baseline may be labels of an upright axis that happen to
            // line up, so they do not count as a row.
            if (labels.size() < 3)
                continue;
            ++checked;
            // Compares every pair once, so the order in which the labels were drawn does not
            // matter.
            for (size_t i = 0; i < labels.size(); ++i)
                for (size_t j = i + 1; j < labels.size(); ++j)
                    EXPECT_FALSE(labels[i].intersects(labels[j])) << graph.name << " at " << baseline / 100.0;
        }
        // Without this, a graph that drew no row of labels would pass unchecked.
        EXPECT_GT(checked, 0) << graph.name;
    }
}
} // namespace
