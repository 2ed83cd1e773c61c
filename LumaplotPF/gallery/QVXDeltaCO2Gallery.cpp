// Pictures of the delta-CO2 graph from tidal-breathing runs with a sigh
// (tidal volume 0.5 L, sigh 1.5 L, CO2 plateau from 5 %).

#include "LumaplotGallery.h"

#include "QVXSyntheticDeltaCO2.h"
#include "QVXDeltaCO2Ctrl.h"

#include <functional>

namespace
{
void LoadVisit(QVXDeltaCO2Ctrl& control)
{
    QVXDeltaCO2Effort efforts[] = {
        DeltaCO2Synthetic::MakeEffort(QVXPFEffort::KindPre, 9, 10, 5.0),
        DeltaCO2Synthetic::MakeEffort(QVXPFEffort::KindPost, 9, 40, 4.6),
    };
    // The loop variable is a reference, so AddEffort2 gets the address of the array element and
    // not of a copy that ends with each pass.
    for (QVXDeltaCO2Effort& effort : efforts)
        control.AddEffort2(&effort);
    control.SetShowAxisTitles(true);
    control.SetMaintainDataAspectRatio(false);
    control.Draw();
}

bool DrawGraphTypes(const QString& folder)
{
    // The middle shot and the last both choose graph type 1 for themselves, because each starts
    // from a new control on the default type.
    return LumaplotGallerySaveShots<QVXDeltaCO2Ctrl>(
        folder, LoadVisit,
        {
            {"deltaco2-volume-co2-time", QSize(1100, 450), false, [](QVXDeltaCO2Ctrl&) {}},
            {"deltaco2-co2-volume", QSize(1100, 450), false, [](QVXDeltaCO2Ctrl& c) { c.SetGraphType(1); }},
            {"deltaco2-single-expirogram", QSize(800, 500), false,
             [](QVXDeltaCO2Ctrl& c)
             {
                 c.SetGraphType(1);
                 // The two grids belong to the axes of graph type 1, CO2 against exhaled volume,
                 // which is why the type is chosen in the same options.
                 c.SetCO2Grid(true);
                 c.SetTotalExhaledVolumeGrid(true);
                 // Two efforts are loaded, but this mode shows a single one.
                 c.SetDrawMode(QVXDeltaCO2Ctrl::SingleEffortDrawMode);
             }},
        });
}

LumaplotGalleryRegistrar graphTypes(QStringLiteral("deltaco2-graph-types"), &DrawGraphTypes);
} // namespace
