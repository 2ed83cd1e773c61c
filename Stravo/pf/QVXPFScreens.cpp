/*
 * Gives each test button of the visit hub a handler that opens its screen. Pressing a button
 * gathers the application's present patient, visit and records into a fresh context and runs the
 * dialog on it, so installing the handlers reads no patient data.
 */
#include "QVXPFScreens.h"

#include "CStravoApp.h"
#include "QVXFVCDlg.h"
#include "QVXMVVDlg.h"
#include "QVXSVCDlg.h"
#include "QVXStrapRawDlg.h"
#include "QVXStrapTGVDlg.h"
#include "QVXVisitDlg.h"

QVXTestScreenContext QVXPFScreenContext(QVXVisitDlg& hub)
{
    QVXTestScreenContext context;
    CStravoApp* application = CStravoApp::GetApp();
    // With no application object the context goes back as constructed, its callbacks unassigned.
    if (application == nullptr)
        return context;
    context.patient = application->GetPatient();
    context.visit = application->GetCurrentVisit();
    // Only the newest visit of the file takes new efforts.
    context.newestVisit = application->GetPatientFile().GetVisits().GetCurrentIndex() == 0;
    // From here on the context holds addresses of the application's own objects, so it must not
    // outlive them.
    context.dataStore = &application->GetDataStore();
    context.settings = &application->GetSettings();
    context.hardware = &application->GetHardware();
    context.workstation = &application->GetWorkstation();
    context.calibration = &application->GetCalibrationRecord();
    // Both hub callbacks capture the hub by reference and need it alive. The second only raises a
    // flag; nothing is recalculated here.
    context.storePatientAndVisit = [&hub] { return hub.StorePatientAndVisit(); };
    context.recalculatePredicteds = [&hub] { hub.recalculatePredicteds = true; };
    context.zeroFlow = [application](QWidget* parent) { application->ZeroFlow(parent); };
    return context;
}

namespace
{
template <class TestScreen> void InstallScreen(QVXVisitDlg& hub, QVXVisitDlg::Screen button)
{
    hub.SetScreen(button,
                  [](QVXVisitDlg& owner)
                  {
                      TestScreen screen(QVXPFScreenContext(owner), &owner);
                      screen.exec();
                  });
}
} // namespace

void QVXInstallPFScreens(QVXVisitDlg& hub)
{
    InstallScreen<QVXFVCDlg>(hub, QVXVisitDlg::FVCScreen);
    InstallScreen<QVXSVCDlg>(hub, QVXVisitDlg::SVCScreen);
    InstallScreen<QVXMVVDlg>(hub, QVXVisitDlg::MVVScreen);
    InstallScreen<QVXStrapRawDlg>(hub, QVXVisitDlg::StrapScreen);
    InstallScreen<QVXStrapTGVDlg>(hub, QVXVisitDlg::StrapTGVScreen);
}
