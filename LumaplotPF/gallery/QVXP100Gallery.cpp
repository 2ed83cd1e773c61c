// Pictures of the occlusion-pressure graph: a CO2 rebreathing response of
// an adult (room air, 4, 5.5 and 7 % CO2; the inspiratory drive rising with
// the CO2), as a montage and as the occlusion pressure against CO2 with the
// fitted line; and one effort drawn live.

#include "LumaplotGallery.h"

#include "../tests/p100/P100SyntheticEfforts.h"
#include "QVXP100Ctrl.h"

namespace
{
void LoadVisit(QVXP100Ctrl& control)
{
    using P100Synthetic::MakeEffort;
    QVXP100Effort efforts[] = {
        MakeEffort(QVXPFEffort::KindMeasured, 9, 0, {-12.0, 0.0}),
        MakeEffort(QVXPFEffort::KindMeasured, 9, 5, {-18.0, 4.0}),
        MakeEffort(QVXPFEffort::KindMeasured, 9, 10, {-25.0, 5.5}),
        MakeEffort(QVXPFEffort::KindMeasured, 9, 15, {-36.0, 7.0}),
    };
    for (QVXP100Effort& effort : efforts)
        control.AddEffort2(&effort);
    control.Draw();
}

bool DrawReview(const QString& folder)
{
    using Shot = LumaplotGalleryShot<QVXP100Ctrl>;
    bool written = LumaplotGallerySaveShots<QVXP100Ctrl>(
        folder, &LoadVisit,
        {
            Shot{"p100-montage", QSize(1200, 800), false,
                 [](QVXP100Ctrl& c) { c.SetTargetAspectRatio(1.5f); }},
            Shot{"p100-montage-monochrome", QSize(1200, 800), true,
                 [](QVXP100Ctrl& c) { c.SetTargetAspectRatio(1.5f); }},
            Shot{"p100-overlay", QSize(800, 600), false, [](QVXP100Ctrl& c) { c.SetGraphType(1); }},
            Shot{"p100-overlay-grid-monochrome", QSize(800, 600), true,
                 [](QVXP100Ctrl& c)
                 {
                     c.SetGraphType(1);
                     c.SetShowTitle(true);
                     c.SetCO2Grid(true);
                     c.SetPressureGrid(true);
                 }},
        });
    QVXP100Ctrl empty;
    empty.Draw();
    written &= LumaplotGallerySaveGraph(empty, QSize(600, 450), folder, QStringLiteral("p100-empty"), false);
    QVXP100Ctrl sample;
    sample.SetSampleSubgraphCount(2);
    written &=
        LumaplotGallerySaveGraph(sample, QSize(800, 400), folder, QStringLiteral("p100-sample"), false);
    return written;
}

// An effort fed sample by sample as a test screen would, the shutter
// closing at the occlusion.
bool DrawLive(const QString& folder)
{
    QVXP100Ctrl control;
    control.resize(900, 500);
    control.SetTimeMax(25);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.RTSetPrevVolRange(0.0, 0.8);
    control.RTClear();
    const P100Synthetic::Shape shape{-25.0, 5.5};
    for (int sample = 0; sample <= P100Synthetic::IndexAt(P100Synthetic::OCCLUSION_END); ++sample)
    {
        const double t = sample * P100Synthetic::SAMPLE_SECONDS;
        if (sample == P100Synthetic::IndexAt(P100Synthetic::OCCLUSION_START) + 1)
            control.RTCloseShutter();
        control.RTAddPoint(t, P100Synthetic::PressureAt(shape, t),
                           P100Synthetic::VolumeAt(t) - P100Synthetic::END_EXPIRATORY_L);
    }
    bool written = LumaplotGallerySavePng(control.LivePicture(), folder, QStringLiteral("p100-live-cached"));
    written &= LumaplotGallerySaveGraph(control, QSize(900, 500), folder, QStringLiteral("p100-live"), false);
    return written;
}

LumaplotGalleryRegistrar review(QStringLiteral("p100-review"), &DrawReview);
LumaplotGalleryRegistrar live(QStringLiteral("p100-live"), &DrawLive);
} // namespace
