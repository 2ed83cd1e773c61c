// Pictures of the respiratory-pressure graph: an adult man's MIP and MEP
// manoeuvres (MIP near residual volume, MEP near total lung capacity) with
// his predicted values and the normal bands of his sex and age, and a MIP
// manoeuvre drawn live.

#include "LumaplotGallery.h"

#include "../tests/mipmep/MIPMEPSyntheticEfforts.h"
#include "QVXMIPMEPCtrl.h"

#include <functional>

namespace
{
// Two MIP and two MEP manoeuvres and a post-bronchodilator MIP; a man of 35.
void LoadVisit(QVXMIPMEPCtrl& control)
{
    using MIPMEPSynthetic::MakeEffort;
    QVXMIPMEPEffort efforts[] = {
        MakeEffort(QVXPFEffort::KindMeasured, 9, 0, {-92.0, 24.0}),
        MakeEffort(QVXPFEffort::KindMeasured, 9, 2, {-104.0, 27.0}),
        MakeEffort(QVXPFEffort::KindMeasured, 9, 4, {148.0, 92.0}),
        MakeEffort(QVXPFEffort::KindMeasured, 9, 6, {163.0, 89.0}),
        MakeEffort(QVXPFEffort::KindPost, 9, 30, {-110.0, 26.0}),
    };
    for (QVXMIPMEPEffort& effort : efforts)
        control.AddEffort2(&effort);
    control.SetSexAndAge(1, 35.0f);
    control.AddPredictedData(-118.0, 205.0);
    control.Draw();
}

bool DrawReview(const QString& folder)
{
    using Shot = LumaplotGalleryShot<QVXMIPMEPCtrl>;
    bool written = LumaplotGallerySaveShots<QVXMIPMEPCtrl>(
        folder, &LoadVisit,
        {
            Shot{"mipmep-time-montage", QSize(1200, 800), false,
                 [](QVXMIPMEPCtrl& c) { c.SetTargetAspectRatio(1.5f); }},
            Shot{"mipmep-time-montage-monochrome", QSize(1200, 800), true,
                 [](QVXMIPMEPCtrl& c) { c.SetTargetAspectRatio(1.5f); }},
            Shot{"mipmep-overlay", QSize(800, 800), false, [](QVXMIPMEPCtrl& c) { c.SetGraphType(1); }},
            Shot{"mipmep-overlay-grid-monochrome", QSize(800, 800), true,
                 [](QVXMIPMEPCtrl& c)
                 {
                     c.SetGraphType(1);
                     c.SetShowTitle(true);
                     c.SetPressureMax(250);
                     c.SetPressureGrid(true);
                     c.SetPercentTLCGrid(true);
                 }},
            Shot{"mipmep-overlay-woman", QSize(800, 800), false,
                 [](QVXMIPMEPCtrl& c)
                 {
                     c.SetGraphType(1);
                     c.SetSexAndAge(2, 52.0f);
                     c.AddPredictedData(-82.0, 118.0);
                 }},
        });
    QVXMIPMEPCtrl empty;
    empty.Draw();
    written &=
        LumaplotGallerySaveGraph(empty, QSize(600, 450), folder, QStringLiteral("mipmep-empty"), false);
    QVXMIPMEPCtrl emptyOverlay;
    emptyOverlay.SetGraphType(1);
    emptyOverlay.SetSexAndAge(1, 35.0f);
    written &= LumaplotGallerySaveGraph(emptyOverlay, QSize(600, 600), folder,
                                        QStringLiteral("mipmep-overlay-empty"), false);
    return written;
}

// A MIP manoeuvre fed sample by sample as a test screen would, the shutter
// closing at the occlusion.
bool DrawLive(const QString& folder)
{
    QVXMIPMEPCtrl control;
    control.resize(900, 500);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.RTSetPrevSVC(4.2);
    control.RTClear();
    const MIPMEPSynthetic::Shape shape{-96.0, 25.0};
    for (int sample = 0; sample <= MIPMEPSynthetic::IndexAt(MIPMEPSynthetic::END); ++sample)
    {
        const double t = sample * MIPMEPSynthetic::SAMPLE_SECONDS;
        if (sample == MIPMEPSynthetic::IndexAt(MIPMEPSynthetic::OCCLUSION_START))
            control.RTCloseShutter();
        control.RTAddPoint(t, MIPMEPSynthetic::VolumeAt(shape, t) - MIPMEPSynthetic::END_EXPIRATORY_L,
                           MIPMEPSynthetic::PressureAt(shape, t));
    }
    bool written =
        LumaplotGallerySavePng(control.LivePicture(), folder, QStringLiteral("mipmep-live-cached"));
    written &=
        LumaplotGallerySaveGraph(control, QSize(900, 500), folder, QStringLiteral("mipmep-live"), false);
    return written;
}

LumaplotGalleryRegistrar review(QStringLiteral("mipmep-review"), &DrawReview);
LumaplotGalleryRegistrar live(QStringLiteral("mipmep-live"), &DrawLive);
} // namespace
