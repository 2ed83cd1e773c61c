// Pictures of the 3-D FVC graph: forced expirations of an adult (FVC about
// 4.5 L, PEF 9 L/s) as curves of time, volume and flow.

#include "LumaplotGallery.h"

#include "../tests/fvc/FVCSyntheticEfforts.h"
#include "QVX3dFVCCtrl.h"

#include <QPainter>

#include <functional>

namespace
{
void LoadVisit(QVX3dFVCCtrl& control)
{
    FVCSynthetic::Shape weaker;
    weaker.scale = 0.9;
    weaker.peakFlow = 8.2;
    FVCSynthetic::Shape post;
    post.scale = 1.06;
    post.peakFlow = 9.6;
    // The result of AddEffort is not looked at. The model refuses a duplicate time or a taken
    // colour with a negative number, and a refused effort would simply be absent from the montage.
    control.FVC3d().AddEffort(FVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 10, 0));
    control.FVC3d().AddEffort(FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 12, 30, weaker));
    control.FVC3d().AddEffort(FVCSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 40, 0, post));
    control.Draw();
}

bool Draw3dFVC(const QString& folder)
{
    bool written = LumaplotGallerySaveShots<QVX3dFVCCtrl>(
        folder, LoadVisit,
        {
            {"fvc3d-montage", QSize(1200, 420), false, [](QVX3dFVCCtrl&) {}},
            {"fvc3d-rotation-enabled", QSize(640, 520), false,
             [](QVX3dFVCCtrl& c) { c.SetRotationEnabled(true); }},
            {"fvc3d-turned", QSize(640, 520), false,
             [](QVX3dFVCCtrl& c)
             {
                 // With rotation enabled the first effort fills the picture. The box is turned
                 // from the model's initial 35 and -40 degrees to 20 and -70; the Y rotation stays
                 // as it was.
                 c.SetRotationEnabled(true);
                 c.SetXRotation(20);
                 c.SetZRotation(-70);
             }},
            {"fvc3d-montage-mono", QSize(1200, 420), true, [](QVX3dFVCCtrl&) {}},
        });
    // Saved without loading, so the renderer takes its path for no built curves: one box with axes
    // from 0 to 10.
    QVX3dFVCCtrl empty;
    written &= LumaplotGallerySaveGraph(empty, QSize(520, 440), folder, QStringLiteral("fvc3d-empty"));
    return written;
}

LumaplotGalleryRegistrar fvc3d("fvc3d", &Draw3dFVC);
} // namespace
