#include "CStravoApp.h"

#include "QVXConnectionErrorText.h"
#include "QVXGXVariableSeed.h"
#include "QVXPFPredictedSeed.h"
#include "QVXPFVariableSeed.h"
#include "QVXPowerOff.h"
#include "QVXSingleInstance.h"
#include "QVXSplashscreen.h"
#include "QVXStatusDlg.h"
#include "QVXStravoStrings.h"
#include "QVXReportsDlg.h"
#include "QVXSimulatedCartSetup.h"
#include "QVXVisitDlg.h"
#include "QVXVisitListDlg.h"
#include "QVXSerialComm.h"
#include "QVXWaitCursor.h"

#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXFVCEffort.h"
#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXOlderPatientFiles.h"
#include "QVXPFConsult.h"
#include "QVXPaths.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXSitesCollection.h"
#include "QVXWorkstationsCollection.h"
#include "QVXStringTable.h"
#include "QVXUIHooks.h"
#include "QVXVKTRDefs.h"
#include "QVXVKTR.h"
#include "QVXVKTRFactory.h"
#include "QVXVariable.h"
#include "QVXVisit.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <ctime>

namespace
{
CStravoApp* g_application = nullptr;

// Settings values the start-up acts on.
constexpr int LimitsAsPercentPredicted = 1;
constexpr int NewWorkstationHardwareId = 30;
constexpr const char* NoSiteName = "No Site";
constexpr int IntegratedAnalyzerHardwareType = 49;
constexpr int BikeHardwareType = 47;
constexpr int TreadmillHardwareType = 48;
constexpr int PulseOximeterHardwareType = 25;
constexpr int MainInstrumentHeartRate = 9;
constexpr int PulseOximeterId = 8;

// The COM number a simulated analyzer is reached through for one run; the
// machine setting of that number names the simulator's pseudo-terminal.
constexpr int SimulatedAnalyzerComPort = 99;
constexpr int SimulatedGasCalUnitComPort = 98;
constexpr int GasCalUnitHardwareType = 37;
const char* const PortsKeyPath = "SoftWare\\Velorant\\Ports";

const char* const AlreadyRunningText = "Stravo is already running.";
const char* const WrongVersionText = "The database does not have the correct version.";
const char* const OpenFailedText = "Unable to open the database.";
const char* const CommunicationErrorText = "Communication Error";

QVXOleDateTime LocalNow()
{
    const std::tm now = QVXGetWallClock().LocalNow();
    return QVXOleDateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
                          now.tm_sec);
}

bool IsValid(const QVXOleDateTime& time)
{
    return time.GetStatus() == QVXOleDateTime::Status::Valid;
}

// The instruments; a simulated gas-calibration unit is reached on its own
// port, whose setting names the simulator's pseudo-terminal.
QVXVKTRMaker DeviceMaker(const CStravoApp::Options& options)
{
    if (options.simulatedGasCalUnitPath.empty())
        return options.deviceMaker;
    QVXVKTRMaker make = options.deviceMaker ? options.deviceMaker : QVXVKTRMaker(&QVXCreateVKTR);
    return [make](HARDWARE_TYPE type, HARDWARE_COM_PORT port, int deviceIndex)
    {
        if (type == GasCalUnitHardwareType && port == HARDWARE_COM_PORT_USB)
            port = HARDWARE_COM_PORT(SimulatedGasCalUnitComPort);
        return make(type, port, deviceIndex);
    };
}

void ShowExclamation(const std::string& text)
{
    QVXMessageBox(text, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}

// Sets a channel's calibration on the device that provides it, whether the
// channel is sampling or not, so that the next acquisition uses it.
// Into the analyzer's calibration table, which a test's arming builds the
// channel from (its delay kept), and onto the channel as it stands now.
void SetChannelCalibration(QVXVKTRBoss& hardware, int channelId, double offset,
                           const std::vector<double>& gains, double postOffset)
{
    QVXVKTR* device = hardware.GetDevice(hardware.FindDeviceForChannel(channelId));
    QVXChannel* channel = device != nullptr ? device->GetChannel(channelId) : nullptr;
    if (channel == nullptr)
        return;
    double tableOffset = 0.0, delay = 0.0;
    std::vector<double> tableGains;
    device->GetChannelCal(channelId, tableOffset, tableGains, delay);
    device->SetChannelCal(channelId, offset, gains, delay);
    channel->SetOffsets({offset});
    channel->SetGains(gains);
    channel->SetPostOffsets({postOffset});
}

// The gas channels are built from the analyzer's calibration table each
// time a test links them, so the calibration goes into that table, with
// its phase delay as the channel's delay.
void SetGasCalibration(QVXVKTRBoss& hardware, int channelId, double offset, double gain, double phaseDelay)
{
    if (QVXVKTR* device = hardware.GetDevice(hardware.FindDeviceForChannel(channelId)))
        device->SetChannelCal(channelId, offset, {gain}, phaseDelay);
}
} // namespace

CStravoApp::CStravoApp() : CStravoApp(Options{}) {}

CStravoApp::CStravoApp(Options options)
    : m_options(std::move(options)), m_hardware(std::make_unique<QVXVKTRBoss>(DeviceMaker(m_options)))
{
    // The first object is the program's; a later one (a test's second start)
    // does not take its place.
    if (g_application == nullptr)
        g_application = this;
}

CStravoApp::~CStravoApp()
{
    // The hardware manager stops sampling, stores its settings and detaches
    // its devices as it goes.
    m_hardware.reset();
    if (g_application == this)
        g_application = nullptr;
}

CStravoApp* CStravoApp::GetApp()
{
    return g_application;
}

bool CStravoApp::InitInstance()
{
    if (Startup())
        RunMainWindow();
    return false;
}

bool CStravoApp::Startup()
{
    if (!IsFirstInstance())
        return false;

    m_settings.Load();
    UseSimulatedAnalyzer();
    ApplyDisplayUnits();

    const int deviceIndex = m_hardware->AttachDevice(HARDWARE_TYPE(m_settings.nHardwareType),
                                                     HARDWARE_COM_PORT(m_settings.nHardwareComPort));
    if (deviceIndex >= 0 && m_hardware->ConnectDevice(0))
        m_settings.nHardwareType = int(m_hardware->GetDeviceHwType(0));
    else if (deviceIndex >= 0 && m_hardware->IsDevicePortInUse(1))
        QVXMessageBox(QVXConnectionErrorText(m_hardware.get(), 1, CommunicationErrorText), QVX_MB_OK,
                      QVX_MB_ICONEXCLAMATION);

    if (!OpenPatientDatabase())
        return false;
    // Files beside the database that an earlier version left readable by
    // other accounts.
    QVXSayOlderPatientFilesReport(QVXKeepOlderPatientFilesToTheirOwner());
    PurgeOldCalibrations();
    // A fresh database lists nothing in the test screens' grids otherwise,
    // names no value of the Kinora reports and computes no predicted value.
    QVXPFVariableSeed::StoreMissing(m_dataStore);
    QVXGXVariableSeed::StoreMissing(m_dataStore);
    QVXPFPredictedSeed::StoreMissing(m_dataStore);
    if (m_simulatedAnalyzerInUse)
        UseSimulatedErgometers();

    QVXVisitsCollection& visits = m_patientFile.GetVisits();
    visits.Append(QVXVisit());
    visits.SetCurrentIndex(0);

    LoadDefaultPFProtocol();
    LoadWorkstation();
    AttachExternalDevices();
    LoadSites();
    LoadCalibrationRecords();
    ApplyCalibrationToHardware();

    QVXVisit::SetLLULNCalcAlgorithm(m_settings.nLimitCalculations);
    QVXFVCEffort::SetATSAcceptabilityCheck(true);
    QVXFVCEffort::SetUseBestFVCForFlows(true);
    QVXPFConsult::s_configFolder = m_settings.GetConfigurationFolder();

    m_started = true;
    return true;
}

void CStravoApp::RunMainWindow()
{
    {
        QVXSplashscreen splash(m_settings.nHardwareType == IntegratedAnalyzerHardwareType);
        splash.exec();
    }
    if (m_quitRequested)
        return;
    std::unique_ptr<QDialog> mainWindow = m_mainWindowFactory ? m_mainWindowFactory() : MakeVisitList();
    if (!mainWindow)
        return;
    m_mainWindow = mainWindow.get();
    mainWindow->exec();
    m_mainWindow = nullptr;
}

void CStravoApp::RequestQuit()
{
    m_quitRequested = true;
    QCoreApplication::exit(0);
}

std::unique_ptr<QDialog> CStravoApp::MakeVisitList()
{
    auto visitList = std::make_unique<QVXVisitListDlg>(*this);
    visitList->SetVisitHubRunner(
        [](QWidget* parent)
        {
            QVXVisitDlg hub(parent);
            QVXInstallReportScreens(hub);
            return hub.exec() == QDialog::Accepted;
        });
    return visitList;
}

int CStravoApp::ExitInstance()
{
    if (m_started)
    {
        ResetPDFOutputFile();
        StoreSettings();
        m_started = false;
    }
    if (m_singleInstance)
        m_singleInstance->Release();
    return 0;
}

void CStravoApp::StoreSettings()
{
    // A simulated analyzer and ergometers stand in for this run only: the
    // settings keep the port, hardware type and devices they named.
    QVXStravoRegistry::GeneralSettings& general = m_settings.General;
    const int runPort = m_settings.nHardwareComPort;
    const int runType = m_settings.nHardwareType;
    const int runBike = general.nBikeID;
    const int runTreadmill = general.nTreadmillID;
    if (m_settingsComPort >= 0)
    {
        m_settings.nHardwareComPort = m_settingsComPort;
        m_settings.nHardwareType = m_settingsHardwareType;
    }
    if (m_simulatedBikeId != 0 && general.nBikeID == m_simulatedBikeId)
        general.nBikeID = 0;
    if (m_simulatedTreadmillId != 0 && general.nTreadmillID == m_simulatedTreadmillId)
        general.nTreadmillID = 0;
    m_settings.Store();
    m_settings.nHardwareComPort = runPort;
    m_settings.nHardwareType = runType;
    general.nBikeID = runBike;
    general.nTreadmillID = runTreadmill;
}

bool CStravoApp::IsFirstInstance()
{
    if (m_singleInstance)
        return true;
    const std::string name = m_options.instanceName.empty()
                                 ? QVXSingleInstance::NameForDataHome(QVXDataHome())
                                 : m_options.instanceName;
    auto instance = std::make_unique<QVXSingleInstance>(name);
    if (!instance->Acquire())
    {
        QVXMessageBox(AlreadyRunningText, QVX_MB_OK);
        instance->SignalFirstInstance();
        return false;
    }
    connect(instance.get(), &QVXSingleInstance::RaiseRequested, this,
            [this]()
            {
                QWidget* window = QApplication::activeModalWidget();
                if (window == nullptr)
                    window = m_mainWindow;
                if (window == nullptr)
                    return;
                if (window->isMinimized())
                    window->showNormal();
                window->raise();
                window->activateWindow();
            });
    m_singleInstance = std::move(instance);
    return true;
}

bool CStravoApp::OpenPatientDatabase()
{
    switch (m_dataStore.OpenPatientDatabase())
    {
    case DS_OPEN_SUCCESS:
        return true;
    case DS_OPEN_INVALID_VERSION:
        ShowExclamation(WrongVersionText);
        return false;
    default:
        ShowExclamation(OpenFailedText);
        return false;
    }
}

void CStravoApp::ReportException(const std::string& exceptionText, int messageId)
{
    std::string message;
    QVXStringTable::Load(messageId, message);
    ReportException(exceptionText, message);
}

void CStravoApp::ReportException(const std::string& exceptionText, const std::string& message)
{
    QVXMessageBox(QVXFormat("%s\n\nException Occurred.\n\n%s", message.c_str(), exceptionText.c_str()),
                  QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}

void CStravoApp::PurgeOldCalibrations()
{
    int count = 0;
    QVXOleDateTime oldest;
    if (!m_dataStore.GetCalibrationInfo(count, oldest))
        return;
    if (count >= m_settings.General.nCalibrationThreshold)
        m_dataStore.DeleteCalibrationByCount(m_settings.General.nCalibrationDeleteCount);
}

void CStravoApp::LoadDefaultPFProtocol()
{
    m_defaultProtocol.Clear();
    if (m_dataStore.Load(&m_defaultProtocol) != DS_LOAD_SUCCESS)
    {
        // Said once a run: the reload after the database tools would only
        // repeat it.
        if (!m_missingProtocolReported)
            ShowExclamation("Can't load default PF protocol.");
        m_missingProtocolReported = true;
        m_defaultProtocol.Clear();
    }
}

void CStravoApp::LoadWorkstation()
{
    std::string computerName;
    GetComputerNameString(computerName);
    m_workstation.Clear();
    m_workstation.SetName(computerName);
    if (m_dataStore.Load(&m_workstation, 0) == DS_LOAD_SUCCESS)
    {
        // Earlier starts stored the workstation before its site existed:
        // without one, every visit it makes is stored without a site.
        if (m_workstation.GetSiteKey().GetKey().empty())
        {
            m_workstation.SetSiteKey(SiteOfWorkstationWithoutOne());
            if (!m_workstation.GetSiteKey().GetKey().empty())
                m_dataStore.Store(&m_workstation);
        }
        // In memory only: the record keeps the type it was stored with.
        m_workstation.GetHardware().SetHardwareID(uint8_t(m_settings.nHardwareType));
    }
    else
    {
        m_workstation.Clear();
        m_workstation.SetName(computerName);
        m_workstation.SetSiteKey(SiteOfWorkstationWithoutOne());
        m_workstation.GetHardware().SetHardwareID(NewWorkstationHardwareId);
        if (m_dataStore.Store(&m_workstation) == DS_STORE_SUCCESS)
            m_workstation.GetHardware().SetHardwareID(uint8_t(m_settings.nHardwareType));
    }
    // Patients this workstation opens are locked in its name.
    if (m_workstation.Exists())
        m_dataStore.SetLockStation(m_workstation.GetKey());
}

void CStravoApp::AttachExternalDevices()
{
    const QVXStravoRegistry::GeneralSettings& general = m_settings.General;
    auto detachOwn = [this](int& deviceIndex)
    {
        // Device 0 is the main instrument, never one of these.
        if (deviceIndex > 0)
            m_hardware->DetachDevice(deviceIndex);
        deviceIndex = -1;
    };
    // A device whose port cannot be opened is said and left out; the
    // others are attached all the same.
    auto attach = [this](const char* what, int hardwareType, int port)
    {
        const int index = m_hardware->AttachDevice(HARDWARE_TYPE(hardwareType), HARDWARE_COM_PORT(port));
        const bool opened = index >= 0 && m_hardware->ConnectDevice(index);
        if (index >= 0)
            m_hardware->DisconnectDevice(index);
        if (opened)
            return index;
        const bool inUse = index >= 0 && m_hardware->IsDevicePortInUse(1 << index);
        if (index >= 0)
            m_hardware->DetachDevice(index);
        QVXMessageBox(
            QVXFormat(inUse ? "The %s on %s is in use by another program." : "The %s on %s cannot be opened.",
                      what, GetComPortName(HARDWARE_COM_PORT(port)).c_str()),
            QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return -1;
    };

    detachOwn(m_bikeDeviceIndex);
    if (general.nBikeID == 56 || general.nBikeID == 70)
        m_bikeDeviceIndex = attach("bike", BikeHardwareType, general.nBikePort);

    detachOwn(m_treadmillDeviceIndex);
    if (general.nTreadmillID >= 14 && general.nTreadmillID <= 16)
        m_treadmillDeviceIndex = attach("treadmill", TreadmillHardwareType, general.nTreadmillPort);

    m_heartRateDeviceIndex = general.nHRMonID == MainInstrumentHeartRate ? 0 : -1;

    detachOwn(m_pulseOxDeviceIndex);
    if (general.nPulseOxID == PulseOximeterId)
    {
        m_pulseOxDeviceIndex = attach("pulse oximeter", PulseOximeterHardwareType, general.nPulseOxPort);
        if (general.nHRMonID == general.nPulseOxID)
            m_heartRateDeviceIndex = m_pulseOxDeviceIndex;
    }
}

QVXStoreKey CStravoApp::SiteOfWorkstationWithoutOne()
{
    QVXSitesCollection sites;
    m_dataStore.Load(&sites);
    if (sites.GetCount() == 1 && sites.GetItemAs(0) != nullptr)
        return sites.GetItemAs(0)->GetKey();
    // Among several sites the one a cart belongs to is not ours to guess:
    // it gets a site of its own, the placeholder nobody names if there is
    // one, until the operator names its site.
    for (int index = 0; index < sites.GetCount(); ++index)
    {
        const QVXSite* site = sites.GetItemAs(index);
        if (site == nullptr || site->GetSiteName() != NoSiteName)
            continue;
        // An empty list loads as a failure; one the database failed to
        // read leaves its error.
        const std::string errorBefore = m_dataStore.GetLastError();
        QVXWorkstationsCollection named;
        named.SetOwnerKey(site->GetKey());
        if (m_dataStore.Load(&named) != DS_LOAD_SUCCESS && m_dataStore.GetLastError() == errorBefore)
            return site->GetKey();
    }
    QVXSite noSite;
    noSite.SetSiteName(NoSiteName);
    if (m_dataStore.Store(&noSite) != DS_STORE_SUCCESS)
        return QVXStoreKey();
    return noSite.GetKey();
}

void CStravoApp::LoadSites()
{
    m_site.Clear();
    QVXSitesCollection sites;
    m_dataStore.Load(&sites);
    if (sites.GetCount() == 0)
    {
        m_site.SetSiteName(NoSiteName);
        m_dataStore.Store(&m_site);
        return;
    }
    for (int index = 0; index < sites.GetCount(); ++index)
    {
        const QVXSite* site = sites.GetItemAs(index);
        if (site != nullptr && site->GetKey() == m_workstation.GetSiteKey())
        {
            m_site = *site;
            m_site.SetExists(true);
            return;
        }
    }
}

void CStravoApp::LoadCalibrationRecords()
{
    m_calibrationRecord.Clear();
    if (!m_workstation.Exists())
        return;
    m_calibrationRecord.SetWorkstation(m_workstation);
    m_calibrationRecord.SetCalibrationDateTime(LocalNow());
    m_calibrationRecord.GetHardware().SetHardwareID(uint8_t(m_settings.nHardwareType));
    m_calibrationDefaults.HardwareID = m_settings.nHardwareType;
    if (m_dataStore.Load(&m_calibrationDefaults) != DS_LOAD_SUCCESS)
    {
        ShowExclamation("Can't load calibration defaults record.");
        return;
    }
    if (m_dataStore.LoadCalRec(&m_calibrationRecord) != DS_LOAD_SUCCESS)
    {
        m_calibrationRecord.SetCalibrationDateTime(QVXOleDateTime());
        m_calibrationRecord.SetTemperature(m_calibrationDefaults.TemperatureDflt);
        m_calibrationRecord.SetBarPressure(m_calibrationDefaults.BarPressureDflt);
        m_calibrationRecord.SetHumidity(m_calibrationDefaults.HumidityDflt);
        m_calibrationRecord.SetSyringe(m_calibrationDefaults.SyringeDflt);
    }
    if (m_calibrationRecord.GetSpiroExpFactor() == 0.0)
        m_calibrationRecord.SetSpiroExpFactor(m_calibrationDefaults.SpiroExpFactorDflt);
    if (m_calibrationRecord.GetSpiroInsFactor() == 0.0)
        m_calibrationRecord.SetSpiroInsFactor(m_calibrationDefaults.SpiroInsFactorDflt);
}

void CStravoApp::ApplyCalibrationToHardware()
{
    const QVXCalibrationRecord& record = m_calibrationRecord;
    std::vector<double> flowGains;
    if (IsValid(record.GetPneumotachCalTime()))
    {
        flowGains = {record.GetSpiroInsFactor(), 0.0, record.GetSpiroExpFactor()};
        SetChannelCalibration(*m_hardware, CHAN_Flow, 0.0, flowGains, 0.0);
    }
    if (IsValid(record.GetMipMepCalTime()))
    {
        // Without the no-pressure output the zero volts pass as they are;
        // with it the first flow gain stands, as the instrument expects.
        const double zeroGain = !m_hardware->HasSwitch(IOSW_NoPressure) ? 1.0
                                : flowGains.empty()                     ? 0.0
                                                                        : flowGains.front();
        SetChannelCalibration(*m_hardware, CHAN_MIPMEPZeroV, record.GetMipZeroOffset(), {zeroGain}, 0.0);
        SetChannelCalibration(*m_hardware, CHAN_MIPMEP, 0.0, {record.GetMipPressureGain()}, 0.0);
    }
    if (IsValid(record.GetO2CO2CalTime()))
    {
        SetGasCalibration(*m_hardware, CHAN_O2Pct, record.GetO2Offset(), record.GetO2Gain(),
                          record.GetO2PhaseDelay());
        SetGasCalibration(*m_hardware, CHAN_CO2Pct, record.GetCO2Offset(), record.GetCO2Gain(),
                          record.GetCO2PhaseDelay());
    }
}

bool CStravoApp::ConnectMainInstrument()
{
    return m_hardware->GetDevice(0) != nullptr && m_hardware->ConnectDevice(0);
}

void CStravoApp::ZeroFlow(QWidget* parent)
{
    QVXWaitCursor waitCursor;
    if (!ConnectMainInstrument())
    {
        ShowExclamation(QVXConnectionErrorText(m_hardware.get(), 1, CommunicationErrorText));
        return;
    }
    QVXStatusDlg status(parent);
    status.SetText(IDS_STATUS_ZEROING_FLOW, QVXStatusDlg::AlignCenter);
    status.WaitUntilShown();
    if (!m_hardware->SetSwitch(IOSW_ZeroFlow, true))
        ShowExclamation("Flow offset is out of range.");
}

void CStravoApp::ReadAmbientConditions(QWidget* parent, double& temperature, double& pressure,
                                       double& humidity)
{
    QVXWaitCursor waitCursor;
    if (!ConnectMainInstrument())
    {
        ShowExclamation(QVXConnectionErrorText(m_hardware.get(), 1, CommunicationErrorText));
        return;
    }
    QVXStatusDlg status(parent);
    status.SetText(IDS_STATUS_READING_AMBIENT, QVXStatusDlg::AlignCenter);
    status.WaitUntilShown();
    const bool vacuumWasOn = m_hardware->GetSwitchState(IOSW_GXVacuum);
    if (!m_hardware->UpdateEnvironmentFromDevices())
        ShowExclamation("Error reading pressure, temperature, and humidity!");
    m_hardware->GetEnvironment(temperature, pressure, humidity);
    if (vacuumWasOn)
        m_hardware->SetSwitch(IOSW_GXVacuum, true);
}

void CStravoApp::ApplyDisplayUnits()
{
    QVXVariable::SetDisplayUnits(m_settings.SIUnit, m_settings.SpeedUnit, m_settings.TemperatureUnit);
}

QVXVisit* CStravoApp::GetCurrentVisit()
{
    return m_patientFile.GetVisits().GetCurrentItemAs();
}

QVXPatient* CStravoApp::GetPatient()
{
    return &m_patientFile.GetPatient();
}

std::string CStravoApp::GetTobaccoTypeText(int tobaccoTypeId)
{
    switch (tobaccoTypeId)
    {
    case 1:
        return std::string();
    case 2:
        return "Cigarette";
    case 3:
        return "Cigar";
    case 4:
        return "Pipe";
    case 5:
        return "<None>";
    default:
        QVX_REPORT("Invalid Tobacco ID: %d.", tobaccoTypeId);
        return std::string();
    }
}

bool CStravoApp::RequestPowerOff(std::string& reason)
{
    return m_options.powerOff ? m_options.powerOff(reason) : QVXRequestPowerOff(reason);
}

bool CStravoApp::PowerOffComputer(QWidget* /*parent*/)
{
    std::string reason;
    const bool requested = RequestPowerOff(reason);
    if (!requested)
        ShowExclamation(QVXFormat("The computer cannot be shut down from here: %s", reason.c_str()));
    return requested;
}

void CStravoApp::UseSimulatedAnalyzer()
{
    if (m_options.simulatedAnalyzerPath.empty())
        return;
    // A port whose setting names a device that is not a pseudo-terminal is
    // a real analyzer: it stays.
    const int port = m_settings.nHardwareComPort;
    if (port > 0 && port != SimulatedAnalyzerComPort)
    {
        const QVXSettingsKey ports = QVXSettingsKey::Open(QVXMachineSettings(), PortsKeyPath);
        QVXSettingsValue value;
        if (ports.IsValid() && ports.QueryValue(QVXFormat("COM%d", port), value) &&
            value.type == QVX_REG_SZ && !value.text.empty() && value.text.rfind("/dev/pts/", 0) != 0)
            return;
    }
    // The simulator's line is this run's alone: the machine settings keep
    // the port and type a real cart uses.
    QVXSerialComm::SetProcessPortPath(SimulatedAnalyzerComPort, m_options.simulatedAnalyzerPath);
    m_settingsComPort = port;
    m_settingsHardwareType = m_settings.nHardwareType;
    m_simulatedAnalyzerInUse = true;
    if (!m_options.simulatedGasCalUnitPath.empty())
        QVXSerialComm::SetProcessPortPath(SimulatedGasCalUnitComPort, m_options.simulatedGasCalUnitPath);
    m_settings.nHardwareComPort = SimulatedAnalyzerComPort;
    // The simulator's type, whatever an earlier run found: a data home
    // moves between simulated carts of different families.
    if (m_options.simulatedAnalyzerType > 0 || m_settings.nHardwareType == 0)
        m_settings.nHardwareType = m_options.simulatedAnalyzerType;
}

void CStravoApp::UseSimulatedErgometers()
{
    // Stored into this data home's own database only; a real cart's site
    // sets up its ergometers, scripts and protocols itself.
    if (!QVXSimulatedCartSetup::StoreMissing(m_dataStore))
        ShowExclamation(QVXFormat("The simulated cart's exercise set-up could not be stored: %s",
                                  m_dataStore.GetLastError().c_str()));
    // Ids the start-up reads as instruments on a port of their own are
    // left alone.
    auto isInstrumentId = [](int id) { return id == 56 || id == 70 || (id >= 14 && id <= 16); };
    QVXStravoRegistry::GeneralSettings& general = m_settings.General;
    const std::pair<int*, int> devices[] = {
        {&m_simulatedBikeId, QVXSimulatedCartSetup::DEVICE_TYPE_BIKE},
        {&m_simulatedTreadmillId, QVXSimulatedCartSetup::DEVICE_TYPE_TREADMILL}};
    for (const auto& [simulatedId, type] : devices)
    {
        int& configured =
            type == QVXSimulatedCartSetup::DEVICE_TYPE_BIKE ? general.nBikeID : general.nTreadmillID;
        if (configured != 0)
            continue;
        const int id = QVXSimulatedCartSetup::FindSimulatedDevice(m_dataStore, type);
        if (id == 0 || isInstrumentId(id))
            continue;
        *simulatedId = id;
        configured = id;
    }
}
