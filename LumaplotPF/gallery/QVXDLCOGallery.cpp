// Pictures of the DLCO graph from single-breath diffusion manoeuvres of an
// adult (VC 4.5 L, ERV 1.5 L, a 10 s breath hold).

#include "LumaplotGallery.h"

#include "../tests/dlco/DLCOSyntheticEfforts.h"
#include "QVXDLCOCtrl.h"

#include <functional>

namespace
{
// The pre-analysis trace, a pre effort, a further effort and a post effort.
void LoadVisit(QVXDLCOCtrl& control)
{
    // Fields not set here keep the defaults of Shape, so the efforts differ just in vital capacity
    // and alveolar voltage.
    DLCOSynthetic::Shape smaller;
    smaller.vitalCapacity = 4.2;
    smaller.alveolarVolts = 1.6;
    DLCOSynthetic::Shape post;
    post.vitalCapacity = 4.7;
    post.alveolarVolts = 2.0;
    // Held in a named array because AddEffort2 is given the address of each effort. The array ends
    // with this function, before the shot's options and the drawing run.
    QVXDLCOEffort efforts[] = {
        DLCOSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 10, 0),
        DLCOSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 16, 30, smaller),
        DLCOSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 45, 0, post),
    };
    for (QVXDLCOEffort& effort : efforts)
        control.AddEffort2(&effort);
    DLCOSynthetic::Shape preAnalysis;
    preAnalysis.alveolarVolts = 2.4;
    // Marked KindPredicted and handed over by a call of its own, apart from the efforts above. Its
    // alveolar voltage of 2.4 is the highest of the four traces.
    QVXDLCOEffort pre = DLCOSynthetic::MakeEffort(QVXPFEffort::KindPredicted, 9, 5, 0, preAnalysis);
    control.AddPreAnalysisData2(&pre);
    // As on a report: every axis named with its unit.
    control.SetShowAxisTitles(true);
    control.Draw();
}

bool DrawGraphTypes(const QString& folder)
{
    // Every shot gets a fresh control, filled by LoadVisit before its options run. A setting made
    // in one shot therefore does not carry over to the next, and an option overrides what
    // LoadVisit has set.
    bool written = LumaplotGallerySaveShots<QVXDLCOCtrl>(
        folder, LoadVisit,
        {
            {"dlco-volume-time-montage", QSize(1200, 450), false, [](QVXDLCOCtrl&) {}},
            {"dlco-voltage-time-montage", QSize(1200, 450), false, [](QVXDLCOCtrl& c) { c.SetGraphType(1); }},
            {"dlco-volume-time-superimposed", QSize(800, 500), false,
             [](QVXDLCOCtrl& c) { c.SetAllSelectedPreFilter(true); }},
            {"dlco-single-effort", QSize(800, 500), false,
             [](QVXDLCOCtrl& c)
             {
                 c.SetShowTitle(true);
                 c.SetTimeVolumeGrid(true);
                 c.SetVolumeGrid(true);
                 c.SetTimeVolumeLabelsEvery(5);
                 c.SetDrawMode(QVXDLCOCtrl::SingleEffortDrawMode);
             }},
            {"dlco-voltage-time-monochrome", QSize(1200, 450), true,
             [](QVXDLCOCtrl& c) { c.SetGraphType(1); }},
        });
    QVXDLCOCtrl empty;
    empty.Draw();
    written &= LumaplotGallerySaveGraph(empty, QSize(500, 400), folder, QStringLiteral("dlco-empty"), false);
    return written;
}

// A manoeuvre drawn sample by sample into the live picture, then marked up;
// and the analyser trace of the same manoeuvre.
bool DrawLiveFrames(const QString& folder)
{
    // The one shape feeds both the effort and the samples below, so the mark-up at the end belongs
    // to the very trace that was drawn.
    const DLCOSynthetic::Shape shape;
    QVXDLCOEffort effort = DLCOSynthetic::MakeEffort(0, 9, 30, 0, shape);
    // Counts the whole steps; the fraction is cut off. A manoeuvre of 20 s sampled every 0.25 s
    // would give 80 steps, and the loops below, which include both ends, would add 81 points.
    const int samples = int(DLCOSynthetic::DurationSeconds(shape) / DLCOSynthetic::SAMPLE_SECONDS);

    QVXDLCOCtrl volume;
    // LivePicture takes no size, so the control is sized before the drawing starts. The mode, the
    // previous SVC and the clearing also come before the first point.
    volume.resize(800, 500);
    volume.SetDrawMode(QVXDLCOCtrl::RealTimeDrawMode);
    volume.RTSetPrevSVC(4.4);
    volume.RTClear();
    for (int sample = 0; sample <= samples; ++sample)
    {
        // Multiplied out from the index rather than summed up, so rounding errors do not pile up
        // over the run.
        double seconds = sample * DLCOSynthetic::SAMPLE_SECONDS;
        volume.RTAddPoint(seconds, DLCOSynthetic::VolumeAt(shape, seconds));
    }
    // Comes after the last point, since it marks up the finished trace.
    volume.RTMarkUpSVCGraph(&effort.GetSVCSourceData(), shape.vitalCapacity, 0);
    bool written = LumaplotGallerySavePng(volume.LivePicture(), folder, QStringLiteral("dlco-live-volume"));

    QVXDLCOCtrl voltage;
    voltage.SetGraphType(1);
    voltage.resize(800, 500);
    QVXDLCOEffort pre = DLCOSynthetic::MakeEffort(QVXPFEffort::KindPredicted, 9, 5, 0, shape);
    // The pre-analysis trace is added before the control is switched to real-time drawing.
    voltage.AddPreAnalysisData2(&pre);
    voltage.SetDrawMode(QVXDLCOCtrl::RealTimeDrawMode);
    voltage.RTClear();
    for (int sample = 0; sample <= samples; ++sample)
    {
        double seconds = sample * DLCOSynthetic::SAMPLE_SECONDS;
        // True from half a second after the end of the hold, then for every later sample as well,
        // so the call is repeated, each time ahead of that sample's point. With a hold ending at
        // 20 s it would start at 20.5 s.
        if (seconds >= DLCOSynthetic::HoldEnd(shape) + 0.5)
            voltage.RTFinishedN2Peak(true);
        voltage.RTAddPoint(seconds, DLCOSynthetic::VoltsAt(shape, seconds));
    }
    written &= LumaplotGallerySavePng(voltage.LivePicture(), folder, QStringLiteral("dlco-live-voltage"));
    return written;
}

// A manoeuvre after three minutes of tidal breathing, on a time axis fixed
// at 30 s: drawn whole.
bool DrawLongEffort(const QString& folder)
{
    DLCOSynthetic::Shape longer;
    // Three minutes over 45 breaths is 4 s a breath, so the tidal breathing alone is six times as
    // long as the 30 s axis set below.
    longer.tidalBreaths = 45;
    QVXDLCOEffort effort = DLCOSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 10, 0, longer);
    QVXDLCOCtrl control;
    control.AddEffort2(&effort);
    control.SetShowAxisTitles(true);
    control.SetTimeVolumeMax(30);
    control.Draw();
    return LumaplotGallerySaveGraph(control, QSize(900, 450), folder, QStringLiteral("dlco-long-effort"),
                                    false);
}

LumaplotGalleryRegistrar graphTypes(QStringLiteral("dlco-graph-types"), &DrawGraphTypes);
LumaplotGalleryRegistrar longEffort(QStringLiteral("dlco-long-effort"), &DrawLongEffort);
// The pictures run in name order, not in the order of these lines: "dlco-live" comes before
// "dlco-long-effort".
LumaplotGalleryRegistrar liveFrames(QStringLiteral("dlco-live"), &DrawLiveFrames);
} // namespace
