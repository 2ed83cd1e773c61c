// Pictures of the SVC graph from the efforts of an adult (SVC about 4.6 L,
// IC 3.0 L, tidal breaths of 0.5 L at 15 a minute before the manoeuvre).

#include "LumaplotGallery.h"

#include "../tests/svc/SVCSyntheticEfforts.h"
#include "QVXSVCCtrl.h"

#include <QPainter>

#include <functional>

namespace
{
// Pre, two further efforts (one an SBN2 manoeuvre with its switch-in) and
// a post effort; a baseline IC of 2.8 L.
void LoadVisit(QVXSVCCtrl& control)
{
    SVCSynthetic::Shape smaller;
    smaller.vitalCapacity = 4.3;
    smaller.inspiratoryCapacity = 2.8;
    SVCSynthetic::Shape sbn2;
    sbn2.sourceTestType = PF_TEST_TYPE_SBN2;
    // One tidal breath, so that the whole manoeuvre fits the 30 s window.
    sbn2.tidalBreaths = 1;
    sbn2.guidedFlow = 0.48;
    sbn2.switchInTime = SVCSynthetic::SwitchInSeconds(sbn2);
    SVCSynthetic::Shape post;
    post.vitalCapacity = 4.8;
    post.inspiratoryCapacity = 3.1;
    QVXSVCEffort efforts[] = {
        SVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 10, 0),
        SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 12, 30, smaller),
        SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 14, 5, sbn2),
        SVCSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 40, 0, post),
    };
    for (QVXSVCEffort& effort : efforts)
        control.AddEffort2(&effort);
    // As on a report: every axis named with its unit.
    control.SetShowAxisTitles(true);
    control.SetBaselineIC(2.8);
    control.Draw();
}

bool DrawGraphTypes(const QString& folder)
{
    bool written = LumaplotGallerySaveShots<QVXSVCCtrl>(
        folder, LoadVisit,
        {
            {"svc-montage", QSize(1100, 700), false,
             [](QVXSVCCtrl& c)
             {
                 c.SetTargetAspectRatio(1.5f);
                 c.SetMaintainDataAspectRatio(false);
             }},
            {"svc-montage-kept-aspect", QSize(1100, 700), false, [](QVXSVCCtrl&) {}},
            {"svc-single-effort", QSize(800, 500), false,
             [](QVXSVCCtrl& c)
             {
                 c.SetShowLegend(true);
                 c.SetShowTitle(true);
                 c.SetTimeGrid(true);
                 c.SetVolumeGrid(true);
                 c.SetMaintainDataAspectRatio(false);
                 c.SetDrawMode(QVXSVCCtrl::SingleEffortDrawMode);
             }},
            {"svc-montage-monochrome", QSize(1100, 700), true,
             [](QVXSVCCtrl& c)
             {
                 c.SetTargetAspectRatio(1.5f);
                 c.SetMaintainDataAspectRatio(false);
             }},
        });
    QVXSVCCtrl empty;
    empty.Draw();
    written &= LumaplotGallerySaveGraph(empty, QSize(500, 400), folder, QStringLiteral("svc-empty"), false);
    return written;
}

// A manoeuvre half done: tidal breathing, the maximal inspiration and the
// start of the expiration drawn sample by sample into the live picture.
bool DrawLiveFrame(const QString& folder)
{
    QVXSVCCtrl control;
    control.resize(800, 500);
    control.SetDrawMode(QVXSVCCtrl::RealTimeDrawMode);
    control.SetBaselineIC(2.8);
    control.RTSetPrevSVC(4.5);
    control.RTClear();
    SVCSynthetic::Shape shape;
    control.RTSetExpEndTidal(0.0);
    int samples = int(24.0 / SVCSynthetic::SAMPLE_SECONDS);
    for (int sample = 0; sample <= samples; ++sample)
    {
        double seconds = sample * SVCSynthetic::SAMPLE_SECONDS;
        control.RTAddPoint(seconds, SVCSynthetic::VolumeAt(shape, seconds));
    }
    control.RTShowExpiratoryFlowLine();
    return LumaplotGallerySavePng(control.LivePicture(), folder, QStringLiteral("svc-live"));
}

// A slow vital capacity left running to the longest time its trace stores
// (327 s): reviewed on the default fixed 30 s axis with 1 s = 1 L kept, and
// live on the same axis as the manoeuvre ends.
bool DrawLongEffort(const QString& folder)
{
    SVCSynthetic::Shape shape;
    shape.tidalBreaths = 0;
    shape.tidalBreaths = int((327.0 - SVCSynthetic::DurationSeconds(shape)) / SVCSynthetic::BREATH_SECONDS);
    QVXSVCCtrl review;
    QVXSVCEffort effort = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 10, 0, shape);
    review.AddEffort2(&effort);
    review.SetShowAxisTitles(true);
    review.Draw();
    bool written =
        LumaplotGallerySaveGraph(review, QSize(800, 500), folder, QStringLiteral("svc-long-effort"), false);

    QVXSVCCtrl live;
    live.resize(800, 500);
    live.SetDrawMode(QVXSVCCtrl::RealTimeDrawMode);
    live.RTSetPrevSVC(4.5);
    live.RTClear();
    live.RTSetExpEndTidal(0.0);
    const int samples = int(SVCSynthetic::DurationSeconds(shape) / SVCSynthetic::SAMPLE_SECONDS);
    for (int sample = 0; sample <= samples; sample += 10)
    {
        const double seconds = sample * SVCSynthetic::SAMPLE_SECONDS;
        live.RTAddPoint(seconds, SVCSynthetic::VolumeAt(shape, seconds));
    }
    written &= LumaplotGallerySavePng(live.LivePicture(), folder, QStringLiteral("svc-live-long-effort"));
    return written;
}

LumaplotGalleryRegistrar graphTypes(QStringLiteral("svc-graph-types"), &DrawGraphTypes);
LumaplotGalleryRegistrar longEffort(QStringLiteral("svc-long-effort"), &DrawLongEffort);
LumaplotGalleryRegistrar liveFrame(QStringLiteral("svc-live"), &DrawLiveFrame);
} // namespace
