// Pictures of the oxygen-uptake kinetics and the exercise-prescription
// controls from a synthetic square-wave test: 3 min rest, 20 s unloaded
// pedalling, 8 min of constant work (VO2 rising by 1.6 L/min with a time
// constant of 30 s) and 8 min of recovery (45 s), breaths every 4 s with
// measurement noise.

#include "LumaplotGallery.h"

#include "KineticsTestServer.h"
#include "QVXExerScriptCtrl.h"
#include "QVXO2KineticsCtrl.h"

#include <QPainter>

namespace
{
bool Save(QVXGraphControl& control, const QSize& size, const QString& folder, const QString& name)
{
    QImage image = LumaplotGalleryBlank(size);
    {
        QPainter painter(&image);
        control.Render(painter, QRectF(QPointF(0, 0), QSizeF(size)), QVXRenderTarget());
    }
    bool written = LumaplotGallerySavePng(image, folder, name);
    written &= LumaplotGallerySaveSvg(size, folder, name,
                                      [&](QPainter& painter, const QRectF& bounds)
                                      { control.Render(painter, bounds, QVXRenderTarget()); });
    return written;
}

bool DrawKinetics(const QString& folder)
{
    KineticsProfile profile;
    profile.noise = 0.05;
    KineticsTestServer server(profile);
    bool written = true;
    const QSize size(1000, 640);
    {
        QVXO2KineticsCtrl control;
        control.resize(size);
        control.AttachCalcObject(&server);
        written &= Save(control, size, folder, "o2kinetics-work-start");
        control.SetCalcStartPoint(0);
        written &= Save(control, size, folder, "o2kinetics-exercise-start");
        control.DetachCalcObject();
    }
    {
        // A recovery too short for its own analysis: only the onset is shown.
        KineticsProfile shortRecovery = profile;
        shortRecovery.recoverySeconds = 240;
        KineticsTestServer shortServer(shortRecovery);
        QVXO2KineticsCtrl control;
        control.resize(size);
        control.AttachCalcObject(&shortServer);
        written &= Save(control, size, folder, "o2kinetics-short-recovery");
        control.DetachCalcObject();
    }
    {
        KineticsTestServer metabolic(profile);
        metabolic.scriptType = 1;
        QVXO2KineticsCtrl control;
        control.resize(QSize(600, 300));
        control.AttachCalcObject(&metabolic);
        written &= Save(control, QSize(600, 300), folder, "o2kinetics-not-exercise");
        control.DetachCalcObject();
    }
    return written;
}

bool DrawExerScript(const QString& folder)
{
    KineticsTestServer server;
    bool written = true;
    const QSize size(800, 360);
    // Overlapping zones (the weight-loss zone is cut where fitness begins),
    // the fitness zone reaching past the threshold heart rate of 150.
    server.limits[0] = 60;
    server.limits[1] = 80;
    server.limits[2] = 75;
    server.limits[3] = 105;
    QVXExerScriptCtrl control;
    control.resize(size);
    control.AttachCalcObject(&server);
    written &= Save(control, size, folder, "exerscript-zones");
    // Zones apart, both below a threshold of 142.
    server.limits[0] = 55;
    server.limits[1] = 65;
    server.limits[2] = 75;
    server.limits[3] = 85;
    server.thresholdHeartRate = 142;
    control.OnVisitChange();
    written &= Save(control, size, folder, "exerscript-zones-apart");
    control.DetachCalcObject();
    written &= Save(control, size, folder, "exerscript-no-server");
    return written;
}

LumaplotGalleryRegistrar kinetics(QStringLiteral("o2kinetics"), &DrawKinetics);
LumaplotGalleryRegistrar exerScript(QStringLiteral("exerscript"), &DrawExerScript);
} // namespace
