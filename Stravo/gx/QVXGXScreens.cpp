/*
 * Builds the context a gas-exchange dialog works with and registers one opener for each of five
 * screens on the visit hub. An opener runs when its screen is asked for: it builds a fresh context
 * from the hub and the application object, then runs the dialog modally until it is closed. The
 * context holds pointers and callbacks into the hub and the application, so both must outlive the
 * dialog.
 */
#include "QVXGXScreens.h"

#include "CStravoApp.h"
#include "QVXPFScreens.h"
#include "QVXStravoRegistry.h"
#include "QVXVisitDlg.h"

#include "QVXVKTRBoss.h"

#include <QCoreApplication>

QVXGXScreenContext QVXGXScreenContextFor(QVXVisitDlg& hub)
{
    QVXGXScreenContext context;
    // Assigns only the base part of the context; the fields that QVXGXScreenContext adds are set
    // one by one below.
    static_cast<QVXTestScreenContext&>(context) = QVXPFScreenContext(hub);
    context.storePatientAndVisitCopy = [&hub](QVXVisit& copy) { return hub.StorePatientAndVisit(&copy); };
    CStravoApp* application = CStravoApp::GetApp();
    // Without an application the context goes back with just the hub's part and the store callback
    // set.
    if (application == nullptr)
        return context;
    context.patientFile = &application->GetPatientFile();
    context.calibrationDefaults = &application->GetCalibrationDefaults();
    context.applyCalibration = [application] { application->ApplyCalibrationToHardware(); };
    context.readAmbient = [application](QWidget* parent)
    {
        double temperature = 0.0;
        double pressure = 0.0;
        double humidity = 0.0;
        application->ReadAmbientConditions(parent, temperature, pressure, humidity);
    };
    context.bikeDevice = application->GetBikeDeviceIndex();
    context.treadmillDevice = application->GetTreadmillDeviceIndex();
    context.heartRateDevice = application->GetHeartRateDeviceIndex();
    context.pulseOximeterDevice = application->GetPulseOxDeviceIndex();
    context.executablePath = QCoreApplication::applicationDirPath().toStdString();
    context.hardwareType = int(application->GetHardware().GetDeviceHwType(0));
    return context;
}

void QVXInstallGXScreens(QVXVisitDlg& hub)
{
    const std::pair<QVXVisitDlg::Screen, int> modes[] = {
        {QVXVisitDlg::GXExerciseScreen, 0}, {QVXVisitDlg::GXMetabolicScreen, 1},
        {QVXVisitDlg::GXCanopyScreen, 2},   {QVXVisitDlg::GXDirectConnectScreen, 3},
        {QVXVisitDlg::GXNICOScreen, 4},
    };
    // The opener copies the mode, since this array is gone by the time a screen is opened.
    for (const auto& [screen, mode] : modes)
        hub.SetScreen(screen,
                      [mode](QVXVisitDlg& owner)
                      {
                          QVXGXDlg dialog(QVXGXScreenContextFor(owner), mode, &owner);
                          dialog.exec();
                      });
}
