// Pictures of the strap graph from strap plethysmography runs of an adult
// (tidal volume 0.5 L, VC 4.5 L, panting at 2 Hz, ±12 cmH2O against the
// closed shutter).

#include "LumaplotGallery.h"

#include "../tests/strap/StrapSyntheticEfforts.h"
#include "QVXStrapCtrl.h"

#include <functional>

namespace
{
// An airway-resistance run before and after the bronchodilator, a
// gas-volume run (no open panting: the closure shows its pressure guide)
// and a challenge run.
void LoadVisit(QVXStrapCtrl& control)
{
    StrapSynthetic::Shape gasVolume;
    gasVolume.openPanting = false;
    gasVolume.closedPantCmH2O = 9.0;
    StrapSynthetic::Shape post;
    post.vitalCapacity = 4.8;
    post.closedPantCmH2O = 10.0;
    StrapSynthetic::Shape challenge;
    challenge.vitalCapacity = 4.0;
    challenge.closedPantCmH2O = 16.0;
    QVXStrapGraphEffort efforts[] = {
        StrapSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 2, 0, gasVolume),
        StrapSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 10, 0),
        StrapSynthetic::MakeEffort(QVXPFEffort::KindChallenge, 9, 25, 0, challenge),
        StrapSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 45, 0, post),
    };
    for (QVXStrapGraphEffort& effort : efforts)
        control.AddEffort2(&effort);
    // As on a report: every axis named with its unit.
    control.SetShowAxisTitles(true);
    control.SetTimeMax(0);
    control.Draw();
}

struct Picture
{
    const char* name;
    QSize size;
    bool monochrome;
    std::function<void(QVXStrapCtrl&)> options;
};

bool DrawReview(const QString& folder)
{
    const Picture pictures[] = {
        {"strap-montage", QSize(1200, 800), false, [](QVXStrapCtrl& c) { c.SetTargetAspectRatio(1.5f); }},
        {"strap-montage-monochrome", QSize(1200, 800), true,
         [](QVXStrapCtrl& c) { c.SetTargetAspectRatio(1.5f); }},
        {"strap-one-effort-grid-inverted", QSize(900, 560), false,
         [](QVXStrapCtrl& c)
         {
             // The post effort alone, with grids, title, legend and expiration down.
             while (c.CountEfforts() > 1)
                 c.RemoveEffort(c.Strap().Efforts().GetItemAs(0)->GetGraphColorIndex());
             c.Draw();
             c.SetTargetAspectRatio(1.67f);
             c.SetShowTitle(true);
             c.SetShowLegend(true);
             c.SetTimeGrid(true);
             c.SetVolumeGrid(true);
             c.SetVolumeInverted(true);
         }},
    };
    bool written = true;
    for (const Picture& picture : pictures)
    {
        QVXStrapCtrl control;
        LoadVisit(control);
        picture.options(control);
        written &= LumaplotGallerySaveGraph(control, picture.size, folder, QString::fromLatin1(picture.name),
                                            picture.monochrome);
    }
    QVXStrapCtrl empty;
    empty.Draw();
    written &= LumaplotGallerySaveGraph(empty, QSize(500, 400), folder, QStringLiteral("strap-empty"), false);
    QVXStrapCtrl sample;
    sample.SetSampleSubgraphCount(2);
    written &=
        LumaplotGallerySaveGraph(sample, QSize(800, 400), folder, QStringLiteral("strap-sample"), false);
    return written;
}

// A run fed sample by sample as the strap test screens do, with the marks
// at their moments; the live picture and a full repaint of it.
bool DrawLiveRun(const QString& folder, const QString& name, const StrapSynthetic::Shape& shape)
{
    QVXStrapCtrl control;
    control.resize(900, 500);
    control.SetTimeMax(0);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.RTClear();
    const StrapSynthetic::Phases phases = StrapSynthetic::PhasesOf(shape);
    const int samples = StrapSynthetic::IndexAt(phases.end);
    for (int sample = 0; sample <= samples; ++sample)
    {
        const double t = sample * StrapSynthetic::SAMPLE_SECONDS;
        if (sample == StrapSynthetic::IndexAt(phases.svcStart))
            control.RTMarkSVCStart();
        if (sample == StrapSynthetic::IndexAt(phases.openPantStart))
            control.RTMarkOpenPantStart();
        if (sample == StrapSynthetic::IndexAt(phases.closure))
            control.RTMarkCloseShutter();
        // The screens hand over volumes from the end-expiratory level.
        control.RTAddPoint(t, StrapSynthetic::VolumeAt(shape, t) - shape.endExpiratoryL,
                           StrapSynthetic::PressureAt(shape, t));
    }
    bool written = LumaplotGallerySavePng(control.LivePicture(), folder, name + "-cached");
    written &= LumaplotGallerySaveGraph(control, QSize(900, 500), folder, name, false);
    return written;
}

bool DrawLive(const QString& folder)
{
    StrapSynthetic::Shape gasVolume;
    gasVolume.openPanting = false;
    return DrawLiveRun(folder, QStringLiteral("strap-live-raw"), StrapSynthetic::Shape()) &&
           DrawLiveRun(folder, QStringLiteral("strap-live-tgv"), gasVolume);
}

LumaplotGalleryRegistrar review(QStringLiteral("strap-review"), &DrawReview);
LumaplotGalleryRegistrar live(QStringLiteral("strap-live"), &DrawLive);
} // namespace
