// Pictures of the CO2-rebreathing graph from manoeuvres whose end-tidal
// peaks climb towards the bag's equilibrium (3.5 + 3 log10 t %), breaths
// every 2.5 s, as the effort calculates them (selected breaths, fitted
// equilibrium CO2).

#include "LumaplotGallery.h"

#include "../tests/nico/NICOSyntheticEfforts.h"
#include "QVXNICOCtrl.h"

#include <functional>

namespace
{
void LoadVisit(QVXNICOCtrl& control)
{
    QVXNICOEffort efforts[] = {
        NICOSynthetic::MakeEffort(10, 5, 25.0),
        NICOSynthetic::MakeEffort(10, 12, 30.0),
        NICOSynthetic::MakeEffort(10, 20, 22.0),
    };
    // The last one by the plateau method: trace and equilibrium only.
    efforts[2].GetNICOSourceData().SetMethodFlag(1);
    for (QVXNICOEffort& effort : efforts)
        control.AddEffort2(&effort);
    control.Draw();
}

bool DrawGraphTypes(const QString& folder)
{
    bool written = LumaplotGallerySaveShots<QVXNICOCtrl>(
        folder, LoadVisit,
        {
            {"nico-montage", QSize(1200, 420), false, [](QVXNICOCtrl&) {}},
            {"nico-single-effort", QSize(800, 500), false,
             [](QVXNICOCtrl& c)
             {
                 c.SetShowTitle(true);
                 c.SetTimeGrid(true);
                 c.SetCO2Grid(true);
                 c.SetTimeLabelsEvery(5);
                 c.SetDrawMode(QVXNICOCtrl::SingleEffortDrawMode);
             }},
            {"nico-montage-monochrome", QSize(1200, 420), true, [](QVXNICOCtrl&) {}},
        });
    QVXNICOCtrl sample;
    sample.SetSampleSubgraphCount(2);
    written &=
        LumaplotGallerySaveGraph(sample, QSize(900, 400), folder, QStringLiteral("nico-sample"), false);
    QVXNICOCtrl empty;
    empty.Draw();
    written &= LumaplotGallerySaveGraph(empty, QSize(500, 400), folder, QStringLiteral("nico-empty"), false);
    return written;
}

// A manoeuvre drawn sample by sample into the live picture.
bool DrawLiveFrame(const QString& folder)
{
    QVXNICOCtrl control;
    control.resize(800, 500);
    control.SetDrawMode(QVXNICOCtrl::RealTimeDrawMode);
    control.RTClear();
    for (int sample = 0; sample <= 350; ++sample)
    {
        const double seconds = sample * NICOSynthetic::SAMPLE_SECONDS;
        control.RTAddPoint(seconds, NICOSynthetic::CO2At(seconds));
    }
    return LumaplotGallerySavePng(control.LivePicture(), folder, QStringLiteral("nico-live"));
}

// A rebreathing manoeuvre of four minutes on a time axis fixed at 30 s:
// drawn whole.
bool DrawLongEffort(const QString& folder)
{
    QVXNICOEffort effort = NICOSynthetic::MakeEffort(10, 5, 240.0);
    QVXNICOCtrl control;
    control.AddEffort2(&effort);
    control.SetShowAxisTitles(true);
    control.SetTimeMax(30);
    control.Draw();
    return LumaplotGallerySaveGraph(control, QSize(900, 450), folder, QStringLiteral("nico-long-effort"),
                                    false);
}

LumaplotGalleryRegistrar graphTypes(QStringLiteral("nico-graph-types"), &DrawGraphTypes);
LumaplotGalleryRegistrar longEffort(QStringLiteral("nico-long-effort"), &DrawLongEffort);
LumaplotGalleryRegistrar liveFrame(QStringLiteral("nico-live"), &DrawLiveFrame);
} // namespace
