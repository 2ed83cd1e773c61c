// Pictures of the lung-volumes graph: a visit with predicted volumes of an
// adult (TLC 6.4 L), a mildly hyperinflated pre-drug result and the
// post-drug result after the bronchodilator let trapped air out.

#include "LumaplotGallery.h"

#include "QVXLungVolumesCtrl.h"

#include <functional>

namespace
{
void LoadVisit(QVXLungVolumesCtrl& control)
{
    control.ClearEfforts();
    control.AddEffort(QVXPFEffort::KindPredicted, 1.9, 1.4, 3.1);
    control.AddEffort(QVXPFEffort::KindPre, 2.9, 1.1, 2.6);
    control.AddEffort(QVXPFEffort::KindPost, 2.4, 1.3, 2.9);
    control.Draw();
}

bool DrawGraphs(const QString& folder)
{
    bool written = LumaplotGallerySaveShots<QVXLungVolumesCtrl>(
        folder, LoadVisit,
        {
            {"lungvolumes", QSize(700, 500), false, [](QVXLungVolumesCtrl&) {}},
            {"lungvolumes-3d-grid", QSize(700, 500), false,
             [](QVXLungVolumesCtrl& c)
             {
                 c.SetShow3D(true);
                 c.SetVolumeGrid(true);
             }},
            {"lungvolumes-monochrome", QSize(700, 500), true,
             [](QVXLungVolumesCtrl& c) { c.SetShow3D(true); }},
        });
    QVXLungVolumesCtrl sample;
    written &=
        LumaplotGallerySaveGraph(sample, QSize(700, 500), folder, QStringLiteral("lungvolumes-sample"));
    QVXLungVolumesCtrl empty;
    empty.ClearEfforts();
    empty.Draw();
    written &= LumaplotGallerySaveGraph(empty, QSize(500, 400), folder, QStringLiteral("lungvolumes-empty"));
    return written;
}

LumaplotGalleryRegistrar graphs(QStringLiteral("lungvolumes"), &DrawGraphs);
} // namespace
