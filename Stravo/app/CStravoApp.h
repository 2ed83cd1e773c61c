#pragma once

#include "QVXStravoRegistry.h"

#include "QVXCalibrationDefaultsRecord.h"
#include "QVXCalibrationRecord.h"
#include "QVXDataStore.h"
#include "QVXPFProtocol.h"
#include "QVXPatientFile.h"
#include "QVXPatientVisitCollection.h"
#include "QVXSite.h"
#include "QVXVKTRBoss.h"
#include "QVXWorkstation.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QDialog;
class QWidget;
class QVXPatient;
class QVXSingleInstance;
class QVXVisit;

// The workstation program's application object: one per process. It starts
// the program (single instance, settings, instruments, database, the records
// every test needs), runs the visit list as the main window and shuts down.
// Every screen reaches the shared state (data store, settings, patient file,
// records, hardware) through it.
class CStravoApp : public QObject
{
    Q_OBJECT

public:
    // Asks the system for a normal power-off; false with a reason when the
    // system refuses or does not allow it.
    using PowerOffFunction = std::function<bool(std::string& reason)>;
    // Makes the main window when start-up is done; the visit list unless a
    // factory is set.
    using MainWindowFactory = std::function<std::unique_ptr<QDialog>()>;

    struct Options
    {
        // Makes the instruments; empty: the real devices.
        QVXVKTRMaker deviceMaker;
        // Empty: logind.
        PowerOffFunction powerOff;
        // Name of the single-instance lock and socket; empty: one per data
        // home, so programs on different data homes do not meet.
        std::string instanceName;
        // A simulated analyzer's device path: used for the analyzer's port
        // when the settings name no real analyzer (this run only).
        std::string simulatedAnalyzerPath;
        // The simulated analyzer's hardware type, used when the settings
        // name none.
        int simulatedAnalyzerType = 0;
        // A simulated gas-calibration unit's device path: reached on a port
        // of its own instead of through the USB bridge (this run only).
        std::string simulatedGasCalUnitPath;
    };

    CStravoApp();
    explicit CStravoApp(Options options);
    ~CStravoApp() override;
    CStravoApp(const CStravoApp&) = delete;
    CStravoApp& operator=(const CStravoApp&) = delete;

    // The process's application object; null before it is made.
    static CStravoApp* GetApp();

    // The whole start-up and the main window; always false, the program
    // ends when the main window closes.
    bool InitInstance();
    // Start-up up to the main window; false when the program must end
    // (another instance runs, the database cannot be opened).
    bool Startup();
    // Splash screen, then the main window, modally.
    void RunMainWindow();
    // Shut-down: settings stored, single-instance lock released.
    int ExitInstance();

    // Ends every modal loop and lets the program shut down normally
    // (Ctrl+C, a termination request).
    void RequestQuit();
    void SetMainWindowFactory(MainWindowFactory factory) { m_mainWindowFactory = std::move(factory); }
    // The program's main window: the visit list, whose commands run the
    // visit hub.
    std::unique_ptr<QDialog> MakeVisitList();
    // The window a second start raises; null while none runs.
    QWidget* GetMainWindow() const { return m_mainWindow; }
    void SetMainWindow(QWidget* window) { m_mainWindow = window; }

    void StoreSettings();
    // False, after "Stravo is already running.", when another instance
    // runs; that instance's window is raised.
    bool IsFirstInstance();
    bool OpenPatientDatabase();
    // "<message>\n\nException Occurred.\n\n<exception text>".
    void ReportException(const std::string& exceptionText, int messageId);
    void ReportException(const std::string& exceptionText, const std::string& message);
    void LoadDefaultPFProtocol();
    void LoadWorkstation();
    // The site a workstation without one takes: the only site there is,
    // else a "No Site" of its own (made when no workstation's is free).
    QVXStoreKey SiteOfWorkstationWithoutOne();
    void AttachExternalDevices();
    void LoadSites();
    void LoadCalibrationRecords();
    void ApplyCalibrationToHardware();
    void ZeroFlow(QWidget* parent);
    // Outputs stay as the caller set them when the analyzer does not answer.
    void ReadAmbientConditions(QWidget* parent, double& temperature, double& pressure, double& humidity);
    void PurgeOldCalibrations();
    // The display units from the settings, for the whole process.
    void ApplyDisplayUnits();

    QVXVisit* GetCurrentVisit();
    QVXPatient* GetPatient();
    std::string GetTobaccoTypeText(int tobaccoTypeId);

    // The Shutdown command's last step, after its questions: asks for a
    // normal power-off; when the system does not allow it, says so and
    // returns false. The program stays open either way until the system
    // ends it.
    bool PowerOffComputer(QWidget* parent);
    // The request alone: false, with the reason, when the system refuses.
    bool RequestPowerOff(std::string& reason);

    QVXDataStore& GetDataStore() { return m_dataStore; }
    QVXStravoRegistry& GetSettings() { return m_settings; }
    QVXPatientFile& GetPatientFile() { return m_patientFile; }
    QVXPFProtocol& GetDefaultProtocol() { return m_defaultProtocol; }
    QVXWorkstation& GetWorkstation() { return m_workstation; }
    QVXSite& GetSite() { return m_site; }
    QVXCalibrationRecord& GetCalibrationRecord() { return m_calibrationRecord; }
    QVXCalibrationDefaultsRecord& GetCalibrationDefaults() { return m_calibrationDefaults; }
    QVXPatientVisitCollection& GetPatientVisitList() { return m_patientVisitList; }
    QVXVKTRBoss& GetHardware() { return *m_hardware; }
    int GetBikeDeviceIndex() const { return m_bikeDeviceIndex; }
    int GetHeartRateDeviceIndex() const { return m_heartRateDeviceIndex; }
    int GetPulseOxDeviceIndex() const { return m_pulseOxDeviceIndex; }
    int GetTreadmillDeviceIndex() const { return m_treadmillDeviceIndex; }

private:
    void UseSimulatedAnalyzer();
    // On a simulated analyzer: the simulated cart's exercise set-up stored
    // where the database lacks it, and its bike and treadmill used for
    // this run where the settings name none.
    void UseSimulatedErgometers();
    // False without a main instrument or when it does not answer.
    bool ConnectMainInstrument();

    Options m_options;
    QVXDataStore m_dataStore;
    QVXStravoRegistry m_settings;
    QVXPatientFile m_patientFile;
    QVXPFProtocol m_defaultProtocol;
    QVXWorkstation m_workstation;
    QVXSite m_site;
    QVXCalibrationRecord m_calibrationRecord;
    QVXCalibrationDefaultsRecord m_calibrationDefaults;
    QVXPatientVisitCollection m_patientVisitList;
    std::unique_ptr<QVXVKTRBoss> m_hardware;
    int m_bikeDeviceIndex = -1;
    int m_heartRateDeviceIndex = -1;
    int m_pulseOxDeviceIndex = -1;
    int m_treadmillDeviceIndex = -1;

    std::unique_ptr<QVXSingleInstance> m_singleInstance;
    MainWindowFactory m_mainWindowFactory;
    QWidget* m_mainWindow = nullptr;
    // The port and hardware type the settings held before a simulated
    // analyzer stood in; they go back to the settings at shut-down.
    int m_settingsComPort = -1;
    int m_settingsHardwareType = 0;
    bool m_simulatedAnalyzerInUse = false;
    // The simulated ergometers standing in for this run (0: none).
    int m_simulatedBikeId = 0;
    int m_simulatedTreadmillId = 0;
    bool m_started = false;
    bool m_missingProtocolReported = false;
    bool m_quitRequested = false;
};
