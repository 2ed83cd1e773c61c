// Pictures of the MVV graph from the efforts of an adult: 12 s at 90 breaths
// a minute, breaths of about 1.5 to 2 L.

#include "LumaplotGallery.h"

#include "../tests/mvv/MVVSyntheticEfforts.h"
#include "QVXMVVCtrl.h"

#include <QPainter>

#include <functional>

namespace
{
// Draws the MVV graph from synthetic efforts, both as finished graphs and as a live trace.
// LoadVisit fills a control with three efforts, and DrawGraphTypes has it saved under several
// settings. DrawLiveFrame instead feeds one control point by point and saves its live picture,
// while DrawLiveSample feeds nothing. The registrars at the end make the three drawing functions
// known to the gallery.
void LoadVisit(QVXMVVCtrl& control)
{
    MVVSynthetic::Shape shallower;
    shallower.tidalVolume = 1.5;
    shallower.breathsPerMinute = 84.0;
    MVVSynthetic::Shape deeper;
    deeper.tidalVolume = 1.9;
    deeper.breathsPerMinute = 92.0;
    QVXMVVEffort efforts[] = {
        MVVSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 20, 0),
        MVVSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 23, 0, shallower),
        MVVSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 50, 0, deeper),
    };
    for (QVXMVVEffort& effort : efforts)
        control.AddEffort2(&effort);
    // As on a report: every axis named with its unit.
    control.SetShowAxisTitles(true);
    control.Draw();
}

bool DrawGraphTypes(const QString& folder)
{
    bool written = LumaplotGallerySaveShots<QVXMVVCtrl>(
        folder, LoadVisit,
        {
            {"mvv-montage", QSize(1100, 700), false,
             [](QVXMVVCtrl& c)
             {
                 // This row and the next form a pair: the same efforts and size, first with the
                 // data aspect ratio released, then with the settings LoadVisit leaves.
                 c.SetTargetAspectRatio(1.5f);
                 c.SetMaintainDataAspectRatio(false);
             }},
            {"mvv-montage-kept-aspect", QSize(1100, 700), false, [](QVXMVVCtrl&) {}},
            {"mvv-overlay", QSize(900, 560), false,
             [](QVXMVVCtrl& c)
             {
                 // No graph type is set for the overlay; besides the title and grids, this filter
                 // is what sets the row apart from the montages.
                 c.SetAllSelectedPreFilter(true);
                 c.SetMaintainDataAspectRatio(false);
                 c.SetShowTitle(true);
                 c.SetTimeGrid(true);
                 c.SetVolumeGrid(true);
             }},
            {"mvv-montage-monochrome", QSize(1100, 700), true,
             [](QVXMVVCtrl& c)
             {
                 c.SetTargetAspectRatio(1.5f);
                 c.SetMaintainDataAspectRatio(false);
             }},
        });
    QVXMVVCtrl sample;
    sample.SetSampleSubgraphCount(4);
    written &= LumaplotGallerySaveGraph(sample, QSize(800, 600), folder, QStringLiteral("mvv-sample"), false);
    return written;
}

bool DrawLiveFrame(const QString& folder)
{
    QVXMVVCtrl control;
    control.resize(800, 500);
    control.SetDrawMode(QVXMVVCtrl::RealTimeDrawMode);
    // The range is given before RTClear, and the samples follow it.
    control.RTSetPrevVolRange(0.0, 1.8);
    control.RTClear();
    MVVSynthetic::Shape shape;
    // The loop includes both ends, so it feeds one point more than this count, from 0 s to about 8
    // s.
    int samples = int(8.0 / MVVSynthetic::SAMPLE_SECONDS);
    for (int sample = 0; sample <= samples; ++sample)
    {
        double seconds = sample * MVVSynthetic::SAMPLE_SECONDS;
        // The offset of 0.9 is half of the 1.8 L range given above.
        control.RTAddPoint(seconds, MVVSynthetic::VolumeAt(shape, seconds) - 0.9);
    }
    return LumaplotGallerySavePng(control.LivePicture(), folder, QStringLiteral("mvv-live"));
}

// A new control loading a kept layout in the live draw mode, before any
// host feeds it: the sample's breaths, labelled as a sample.
bool DrawLiveSample(const QString& folder)
{
    return LumaplotGallerySaveKeptLayout<QVXMVVCtrl>(
        [](QVXMVVCtrl& live) { live.SetDrawMode(QVXMVVCtrl::RealTimeDrawMode); }, QSize(800, 500), folder,
        QStringLiteral("mvv-live-sample"));
}

LumaplotGalleryRegistrar graphTypes(QStringLiteral("mvv-graph-types"), &DrawGraphTypes);
LumaplotGalleryRegistrar liveFrame(QStringLiteral("mvv-live"), &DrawLiveFrame);
LumaplotGalleryRegistrar liveSample(QStringLiteral("mvv-live-sample"), &DrawLiveSample);
} // namespace
