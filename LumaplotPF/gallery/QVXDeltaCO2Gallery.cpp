// Pictures of the delta-CO2 graph from tidal-breathing runs with a sigh
// (tidal volume 0.5 L, sigh 1.5 L, CO2 plateau from 5 %).

#include "LumaplotGallery.h"

#include "../tests/deltaco2/DeltaCO2SyntheticEfforts.h"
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
    for (QVXDeltaCO2Effort& effort : efforts)
        control.AddEffort2(&effort);
    control.SetShowAxisTitles(true);
    control.SetMaintainDataAspectRatio(false);
    control.Draw();
}

struct Picture
{
    const char* name;
    QSize size;
    std::function<void(QVXDeltaCO2Ctrl&)> options;
};

bool DrawGraphTypes(const QString& folder)
{
    const Picture pictures[] = {
        {"deltaco2-volume-co2-time", QSize(1100, 450), [](QVXDeltaCO2Ctrl&) {}},
        {"deltaco2-co2-volume", QSize(1100, 450), [](QVXDeltaCO2Ctrl& c) { c.SetGraphType(1); }},
        {"deltaco2-single-expirogram", QSize(800, 500),
         [](QVXDeltaCO2Ctrl& c)
         {
             c.SetGraphType(1);
             c.SetCO2Grid(true);
             c.SetTotalExhaledVolumeGrid(true);
             c.SetDrawMode(QVXDeltaCO2Ctrl::SingleEffortDrawMode);
         }},
    };
    bool written = true;
    for (const Picture& picture : pictures)
    {
        QVXDeltaCO2Ctrl control;
        LoadVisit(control);
        picture.options(control);
        written &= LumaplotGallerySaveGraph(control, picture.size, folder, QString::fromLatin1(picture.name));
    }
    return written;
}

LumaplotGalleryRegistrar graphTypes(QStringLiteral("deltaco2-graph-types"), &DrawGraphTypes);
} // namespace
