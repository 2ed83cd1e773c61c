/*
 * Drives the tester's main window: live recording in modes 0 and 3, scripted fixture tests in
 * modes 1 and 2. OnInitDialog must run once after construction, because it loads the settings and
 * creates the panels that other methods use. StartController gives the controller a channel list,
 * a shared array and a lock; its messages return through the bridge to OnTesterMessage, and OnData
 * moves the samples into m_table, which graph and grid both show. Test steps advance through
 * NextTestStep, driven by status messages, sample times and dialogs. Title and buttons are
 * computed from the current state, so they need refreshing after it changes.
 */
#include "CKTRTesterDlg.h"

#include "CKTRTesterApp.h"
#include "KTRTesterCalculations.h"
#include "QVXEnvironmentPanel.h"
#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXLowFlowResultsDlg.h"
#include "QVXOutputVoltsPanel.h"
#include "QVXOxygenTestSetupDlg.h"
#include "QVXPDFOutputFolder.h"
#include "QVXPatientFiles.h"
#include "QVXPaths.h"
#include "QVXProgressWindow.h"
#include "QVXRunningStep.h"
#include "QVXRunningStepButtons.h"
#include "QVXSerialNumberDlg.h"
#include "QVXStatusWindow.h"
#include "QVXTesterAboutDlg.h"
#include "QVXTesterBridge.h"
#include "QVXTesterGraph.h"
#include "QVXTesterOptionsDlg.h"
#include "QVXTesterPanel.h"
#include "QVXTesterSessionFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace
{
// The buttons in their order along the bottom, with their ids and texts.
struct ButtonSpec
{
    // The id becomes the button's object name in decimal, and Button() finds it again by that
    // name.
    int id;
    const char* text;
};
// The order must match ButtonIndex, since both this table and m_buttons are indexed by the same
// positions.
constexpr ButtonSpec ButtonSpecs[7] = {
    {1044, "Esempio"}, {1026, "Flusso Zero"}, {1045, "Apri\nFile..."}, {1051, "Salva\nFile..."},
    {1052, "Stampa"},  {1038, "Opzioni ..."}, {1068, "&Esci"},
};
enum ButtonIndex
{
    SampleButton,
    ZeroFlowButton,
    OpenButton,
    SaveButton,
    PrintButton,
    OptionsButton,
    ExitButton
};
constexpr int Margin = 5;
constexpr int ButtonWidth = 90;
constexpr int ButtonHeight = 40;
constexpr int ZeroFlowSwitch = 22;
constexpr int NoFlowSolenoidsSwitch = 21;
constexpr int SetupHwTab = 3;
constexpr int SetupSerialNumber = 4;
constexpr int PdfResolution = 300;
// OnInitDialog asks for the same setting with a literal 2700, so the two have to change together.
constexpr int FlowTransducerTypeSetup = 2700;
constexpr int FlowTransducerPowerSwitch = 28;
// The tests' chart: both axes -10..10 V, the warm-up zoomed in.
constexpr double TestAxisLimit = 10.0;
constexpr int WarmupScaleIndex = 6;
// The low-flow noise is the span of the first ten seconds after a
// quarter-second settling.
constexpr double NoiseWindowStart = 0.25;
constexpr double NoiseWindowSeconds = 10.0;

// localtime_r fills the caller's own structure, so the result does not depend on the static buffer
// that localtime shares between callers.
std::tm LocalTime(const QDateTime& time)
{
    const std::time_t seconds = std::time_t(time.toSecsSinceEpoch());
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

QString ErrorText(const char* prefix, const std::string& reason)
{
    return QString::fromUtf8(prefix) + ":\n" + QString::fromStdString(reason);
}

// Minutes and seconds, as "9:05".
QString MinutesAndSeconds(int seconds)
{
    // A phase that overruns its planned length would give a negative rest; it shows as "0:00"
    // instead. 125 seconds give "2:05", the seconds padded to two digits.
    seconds = std::max(0, seconds);
    return QString("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

// Session files and reports live in the data home, not in whatever folder
// the program was started from.
QString DataHomeFolder()
{
    return QString::fromStdString(QVXDataHome());
}
} // namespace

// Only the widgets that need no settings are made here. The panels, the table layout and the
// hardware connection wait for OnInitDialog, and m_layoutReady keeps earlier resize events from
// laying out what does not exist yet.
CKTRTesterDlg::CKTRTesterDlg(int mode, CKTRTesterApp* app, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_app(app), m_bridge(std::make_unique<QVXTesterBridge>())
{
    setObjectName("CKTRTesterDlg");
    setMinimumSize(600, 425);
    for (int index = 0; index < 7; ++index)
    {
        auto* button = new QPushButton(QString::fromUtf8(ButtonSpecs[index].text), this);
        button->setObjectName(QString::number(ButtonSpecs[index].id));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        button->setAutoDefault(false);
        m_buttons[size_t(index)] = button;
    }
    // Interrompi ends a running test and Esci the program; Esempio, Flusso
    // Zero, Apri and Opzioni may throw away a recording: none takes the
    // focus, so a Space meant for another button never ends or discards.
    QVXRunningStepButtons::KeepOffFocus({m_buttons[SampleButton], m_buttons[ZeroFlowButton],
                                         m_buttons[OpenButton], m_buttons[OptionsButton],
                                         m_buttons[ExitButton]});
    connect(m_buttons[SampleButton], &QPushButton::clicked, this, [this] { OnSample(); });
    connect(m_buttons[ZeroFlowButton], &QPushButton::clicked, this, [this] { OnZeroFlow(); });
    connect(m_buttons[OpenButton], &QPushButton::clicked, this, [this] { OnOpen(); });
    connect(m_buttons[SaveButton], &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_buttons[PrintButton], &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(m_buttons[ExitButton], &QPushButton::clicked, this, [this] { OnExit(); });
    connect(m_buttons[OptionsButton], &QPushButton::clicked, this, [this] { OnOptions(); });
    m_grid = new QTableWidget(this);
    m_grid->setObjectName("1049");
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_graph = new QVXTesterGraph(this);
    m_graph->setObjectName("QVXTesterGraph");
    connect(m_bridge.get(), &QVXTesterBridge::TesterMessage, this, &CKTRTesterDlg::OnTesterMessage);
    // The window's own menu holds the about box.
    auto* about = new QAction("&Informazioni su KTRTester...", this);
    about->setObjectName("AboutCommand");
    connect(about, &QAction::triggered, this, [this] { OnSysCommand(AboutCommand); });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CKTRTesterDlg::OnSysCommand(int id)
{
    // The low four bits are ignored, as is usual for Windows system commands, so AboutCommand
    // itself must have them clear.
    if ((id & 0xFFF0) != AboutCommand)
        return;
    QVXTesterAboutDlg about(this);
    about.exec();
}

CKTRTesterDlg::~CKTRTesterDlg()
{
    // The controller's thread posts to the bridge: it ends first.
    if (m_controller)
        m_controller->Stop();
    m_controller.reset();
    // Without a completed OnInitDialog the settings were never loaded, and storing them would
    // overwrite the saved ones with defaults.
    if (m_layoutReady)
    {
        // Right and bottom are kept as inclusive edges: a window at x 100 with width 800 stores
        // 899, and OnInitDialog gets 800 back from 899 - 100 + 1.
        m_settings.nDialogLeft = x();
        m_settings.nDialogTop = y();
        m_settings.nDialogRight = x() + width() - 1;
        m_settings.nDialogBottom = y() + height() - 1;
        // While a session file is open the graph shows the file's view, which must not replace the
        // user's own.
        if (m_sessionPath.isEmpty())
            m_graph->StoreSettings();
        // The simulated type and port were written over the real ones in OnInitDialog. The loaded
        // values go back before storing, so a simulated run does not change which instrument the
        // next run looks for.
        if (m_simulated)
        {
            m_settings.nHardwareType = m_storedHardwareType;
            m_settings.nHardwareComPort = m_storedComPort;
        }
        m_settings.Store();
    }
}

QPushButton* CKTRTesterDlg::Button(int id) const
{
    for (QPushButton* button : m_buttons)
        if (button->objectName() == QString::number(id))
            return button;
    return nullptr;
}

// Returns null for an unknown id, and for every id until OnInitDialog has filled m_panels.
QVXTesterPanel* CKTRTesterDlg::Panel(int templateId) const
{
    for (QVXTesterPanel* panel : m_panels)
        if (panel != nullptr && panel->TemplateId() == templateId)
            return panel;
    return nullptr;
}

HARDWARE_TYPE CKTRTesterDlg::FixtureType() const
{
    return HARDWARE_TYPE(m_mode == 1 ? 36 : 39);
}

int CKTRTesterDlg::BufferMinutes() const
{
    // At least one minute, so that a stored zero or negative length cannot give a table without
    // rows.
    return std::max(1, m_settings.MaxSampleMinutes);
}

void CKTRTesterDlg::ResetTableCapacity(int minutes)
{
    // One row for each sample: 5 minutes at 100 samples a second need 5 * 100 * 60 = 30000 rows,
    // provided the rate is within MaximumSampleRate.
    m_table.SetRowCount(minutes * std::min(m_settings.nSampleRate, MaximumSampleRate) * 60);
}

// Loads the settings, settles the hardware type and buffer length for the mode, then builds the
// panels, graph and table before anything is started. Modes 0 and 3 start the controller here;
// modes 1 and 2 start it later from their own steps, which the closing NextTestStep call sets
// going. With hardware type 0 the controller is not started here.
bool CKTRTesterDlg::OnInitDialog()
{
    m_settings.Load(m_mode);
    // Taken before the simulated analyzer may overwrite both values, so that the destructor can
    // put them back.
    m_storedHardwareType = m_settings.nHardwareType;
    m_storedComPort = m_settings.nHardwareComPort;
    m_simulated = m_app != nullptr && !m_app->GetOptions().simulatedAnalyzerPath.empty();
    int minutes = BufferMinutes();
    if (m_mode == 1 || m_mode == 2)
    {
        // The scripted tests run on their fixtures over USB.
        m_hardwareType = FixtureType();
        m_displayType = 0;
        m_settings.HumanFlowCorr = false;
        m_settings.nSampleRate = m_mode == 1 ? 100 : 200;
        m_settings.XAxisScaleFactorIdx = QVXTesterGraphState::TimeZoomLevels - 1;
        if (m_mode == 2)
        {
            const KTRTesterRegistry::O2_TEST_SETTINGS& o2 = m_settings.O2TestSettings;
            minutes = KTRTesterCalculations::OxygenBufferMinutes(o2.SoakSeconds, o2.RespFlushSeconds,
                                                                 o2.CoolDownSeconds);
        }
        else
        {
            // The record to use depends on the transducer type, which is read from the device, so
            // the fixture has to be connected before the lookup.
            if (m_boss.GetDevice(0) == nullptr && m_app != nullptr)
                m_app->ConnectHardware(m_hardwareType, HARDWARE_COM_PORT(0), m_boss);
            const KTRTesterRegistry::Pelk_SETTINGS& record =
                m_settings.PelkSettingsFor(m_boss.GetDevSpecInt(0, 2700));
            // The warm-up and the test share one buffer, so the longer of the two sets its size:
            // 30 and 5 minutes give 30.
            minutes = std::max(record.WarmupMinutes, record.TestMinutes);
        }
        m_settings.MaxSampleMinutes = std::max(1, minutes);
    }
    else
    {
        if (m_simulated)
        {
            m_settings.nHardwareType = m_app->GetOptions().simulatedAnalyzerType;
            m_settings.nHardwareComPort = CKTRTesterApp::SimulatedAnalyzerComPort;
        }
        m_hardwareType = HARDWARE_TYPE(m_settings.nHardwareType);
        m_displayType = m_settings.nDisplayType;
        if (m_mode == 0)
            ChooseFirstChartChannels();
    }
    if (m_settings.nDialogRight > m_settings.nDialogLeft && m_settings.nDialogBottom > m_settings.nDialogTop)
        setGeometry(m_settings.nDialogLeft, m_settings.nDialogTop,
                    std::max(minimumWidth(), m_settings.nDialogRight - m_settings.nDialogLeft + 1),
                    std::max(minimumHeight(), m_settings.nDialogBottom - m_settings.nDialogTop + 1));

    for (size_t index = 0; index < PanelTemplates.size(); ++index)
    {
        const int templateId = PanelTemplates[index];
        // These two templates have classes of their own and are also kept under typed pointers,
        // because OnTesterMessage calls methods on them that the common panel class may not offer.
        if (templateId == 156)
            m_panels[index] = m_voltsPanel = new QVXOutputVoltsPanel(this);
        else if (templateId == 157)
            m_panels[index] = m_environmentPanel = new QVXEnvironmentPanel(this, &m_settings);
        else
            m_panels[index] = new QVXTesterPanel(*QVXTesterPanel::DefinitionOf(templateId), this);
    }
    // The graph and the spread view are given the addresses of m_settings and m_table. Those
    // members must therefore stay in place; new contents are assigned into them.
    m_graph->Create(&m_settings, minutes, MaximumSampleRate, &m_table);
    m_spreadView.Attach(&m_table, m_grid);
    m_table.SetColumnCount(0);
    ShowDisplayType();
    SetupColumns();
    // From here on LayoutControls works and the destructor stores the settings, so the panels, the
    // graph and the loaded settings must all be in place.
    m_layoutReady = true;
    ResetTableCapacity(minutes);
    LayoutControls();
    UpdateButtons();
    if (m_hardwareType != 0)
    {
        // Recording is switched on before the controller starts, because StartController passes
        // the recording command on only when m_recording is already set.
        SetRecording(true);
        if (m_mode == 0 || m_mode == 3)
            StartController();
    }
    else
        SetRecording(false);
    UpdateTitle();
    // NextTestStep counts up before it acts, so -1 leads to step 0. In modes 1 and 2 that step
    // opens a modal set-up dialog from within this method.
    m_testStep = -1;
    NextTestStep();
    return true;
}

// Fills in chart channels only when neither list has one, so a choice already made is not touched.
// The device has to be connected to learn which channels it has; StartController later finds it
// attached and does not connect again.
void CKTRTesterDlg::ChooseFirstChartChannels()
{
    const auto empty = [](const std::vector<KTRTesterRegistry::INPUT_CHAN_SETTINGS>& list)
    {
        return std::all_of(list.begin(), list.end(),
                           [](const KTRTesterRegistry::INPUT_CHAN_SETTINGS& entry)
                           { return entry.channel == 0; });
    };
    if (m_hardwareType == 0 || !empty(m_settings.InputChanSettings) || !empty(m_settings.Input2ChanSettings))
        return;
    if (m_boss.GetDevice(0) == nullptr && m_app != nullptr)
        m_app->ConnectHardware(m_hardwareType, HARDWARE_COM_PORT(m_settings.nHardwareComPort), m_boss);
    if (m_boss.GetDevice(0) == nullptr)
        return;
    const auto fill = [this](std::vector<KTRTesterRegistry::INPUT_CHAN_SETTINGS>& list,
                             std::initializer_list<CHANNEL_ID> wanted)
    {
        // The slot moves on only when a channel is taken, so the list has no gaps: on a device
        // without CHAN_Flow, CHAN_Volume lands in slot 0.
        size_t slot = 0;
        for (CHANNEL_ID channel : wanted)
            if (slot < list.size() && m_boss.HasChannel(channel))
                list[slot++].channel = channel;
    };
    fill(m_settings.InputChanSettings, {CHAN_Flow, CHAN_Volume});
    fill(m_settings.Input2ChanSettings, {CHAN_O2V, CHAN_CO2V});
}

void CKTRTesterDlg::ShowDisplayType()
{
    m_graph->setVisible(m_displayType == 0);
    m_grid->setVisible(m_displayType != 0);
}

// Connects the hardware if no device is attached, binds the panels to the controller, then
// configures and starts it. SetupColumns must have run before, since m_channelList is handed over
// here. Returns false when there is no device, in which case the window goes offline, or when the
// controller does not start.
bool CKTRTesterDlg::StartController()
{
    if (m_hardwareType != 0)
    {
        if (m_boss.GetDevice(0) == nullptr && m_app != nullptr)
        {
            // The test fixtures are on USB.
            const int port = m_mode == 1 || m_mode == 2 ? 0 : m_settings.nHardwareComPort;
            m_app->ConnectHardware(m_hardwareType, HARDWARE_COM_PORT(port), m_boss);
        }
        if (m_boss.GetDevice(0) != nullptr)
        {
            // The attached device reports its own type, which replaces the one that was asked for
            // and then decides the panels and the title.
            m_hardwareType = m_boss.GetDeviceHwType(0);
            m_hwTab = m_boss.GetDevSpecInt(0, SetupHwTab);
            m_serialText = m_boss.GetDevSpecString(0, SetupSerialNumber);
        }
    }
    if (m_boss.GetDevice(0) == nullptr)
    {
        // Offline: no panel shows a device's state, and the window is laid
        // out again without them.
        m_hardwareType = HARDWARE_TYPE(0);
        m_hwTab = 0;
        m_serialText.clear();
        SetRecording(false);
        for (QVXTesterPanel* panel : m_panels)
            panel->Configure(m_boss, nullptr);
        LayoutControls();
        return false;
    }
    // A controller left by StopController(false) is used again; only a release or the first start
    // makes a new one.
    if (!m_controller)
        m_controller = std::make_unique<QVXKTRTesterTestController>(m_boss, m_bridge.get());
    // In the extended case panel 163 takes the controller and the single switch panels are
    // configured with null instead, so an output is operated from one place only.
    const bool extended = m_mode == 3 || m_hardwareType == 46;
    const int rate = std::min(m_settings.nSampleRate, MaximumSampleRate);
    // The limit after which the controller reports StatusSampleLimit, for example 2 minutes at 100
    // samples a second = 12000. The oxygen test replaces it with the length of all its phases,
    // since one controller run covers them.
    int totalSamples = BufferMinutes() * rate * 60;
    std::vector<IOAction> actions;
    if (m_mode == 2)
    {
        const KTRTesterRegistry::O2_TEST_SETTINGS& o2 = m_settings.O2TestSettings;
        actions = KTRTesterCalculations::OxygenActions(o2.SoakSeconds, o2.RespFlushSeconds, rate);
        totalSamples = KTRTesterCalculations::OxygenTotalSamples(o2.SoakSeconds, o2.RespFlushSeconds,
                                                                 o2.CoolDownSeconds, rate);
    }
    else if (m_mode == 0 || m_mode == 3)
    {
        // Panel()'s result is used without a null check, so every id listed here must also be in
        // PanelTemplates.
        static const int switchPanels[] = {137, 139, 141, 138, 142, 143, 144, 140, 166, 161, 164, 167};
        for (int templateId : switchPanels)
            Panel(templateId)->Configure(m_boss, extended ? nullptr : m_controller.get());
        if (extended)
            Panel(163)->Configure(m_boss, m_controller.get());
        m_environmentPanel->Configure(m_boss, m_controller.get());
        m_voltsPanel->ConfigureOutputs(m_boss, m_controller.get(), extended);
        Panel(158)->Configure(m_boss, m_controller.get());
    }
    LayoutControls();
    // OnTesterMessage's routeSwitch maps these same four ids to panels. A switch added here
    // without an entry there has its ready and run-time messages dropped.
    const std::vector<IO_SWITCH_ID> watched = {IO_SWITCH_ID(16), IO_SWITCH_ID(11), IO_SWITCH_ID(19),
                                               IO_SWITCH_ID(27)};
    UpdateButtons();
    // The controller keeps working with the addresses of the shared array, the lock and the
    // hardware description. These members must outlive it, and the first two must only be touched
    // together.
    m_controller->Configure(
        extended, !m_settings.HumanFlowCorr, m_settings.PneumoType, m_settings.ClearOnZeroFlow, rate,
        totalSamples, m_settings.ZeroFlowMinutes * rate * 60, m_settings.BreathDetectMode, m_channelList,
        &m_sharedArray, &m_sharedLock, watched, &m_hardwareDescription, actions);
    if (!m_controller->Start())
        return false;
    m_testStartTime = QDateTime::currentDateTime();
    // The command is a toggle, so it is sent only if the dialog is already recording, to bring the
    // newly started controller into the same state.
    if (m_recording)
        SendCommand(QVXKTRTesterTestController::CommandToggleRecording, 0);
    return true;
}

// With release false the controller object and the attached devices stay, ready for the next
// StartController. With release true the controller is destroyed first and the devices are
// detached after it, because it was built on m_boss and must not outlast them.
void CKTRTesterDlg::StopController(bool release)
{
    if (!m_controller)
        return;
    m_controller->Stop();
    if (!release)
        return;
    m_controller.reset();
    // Type 0 makes ConnectHardware return once everything is detached, so the port number passed
    // here has no effect.
    if (m_app != nullptr)
        m_app->ConnectHardware(HARDWARE_TYPE(0), HARDWARE_COM_PORT(1), m_boss);
    else
    {
        m_boss.DeactivateAllChannels();
        m_boss.DetachAllDevices();
    }
}

// Does nothing when the state is unchanged. Switching on empties the table and both views;
// switching off keeps the rows and turns on the graph's cursor for looking at them. The controller
// is not told: callers that need it to follow send the toggle themselves.
void CKTRTesterDlg::SetRecording(bool on)
{
    if (on == m_recording)
        return;
    m_recording = on;
    m_graph->SetCursorMode(!on);
    if (on)
    {
        m_table.ClearColumn(-1);
        m_graph->Clear();
        m_spreadView.Reset();
    }
    UpdateButtons();
}

// The channel list and the table's columns come from one layout, which is what lets OnData put
// channel n into column n. A running controller still uses the list it was configured with, so the
// controller is stopped before the columns change and started again afterwards.
void CKTRTesterDlg::SetupColumns()
{
    const KTRTesterCalculations::Layout layout =
        KTRTesterCalculations::SetupColumns(m_mode, m_displayType, m_testStep, m_serialNumbers, m_settings);
    m_channelList = layout.channels;
    KTRTesterCalculations::ApplyLayout(layout, m_table);
    m_graph->Clear();
    m_spreadView.Reset();
}

void CKTRTesterDlg::SetSwitch(IO_SWITCH_ID id, bool on)
{
    if (m_controller)
        m_controller->SetSwitch(id, on);
}

void CKTRTesterDlg::SendCommand(int code, int value)
{
    if (m_controller)
        m_controller->SendCommand(code, value);
}

// Modes 0 and 3 have no script and stay at step 0. In the test modes a step may call this again
// from inside itself, when it has nothing to wait for; the outer calls then refresh title and
// buttons once more from the final m_testStep.
void CKTRTesterDlg::NextTestStep()
{
    if (m_mode == 0 || m_mode == 3)
    {
        m_testStep = 0;
        return;
    }
    ++m_testStep;
    if (m_mode == 1)
        RunLowFlowStep();
    else
        RunOxygenStep();
    UpdateTitle();
    UpdateButtons();
}

void CKTRTesterDlg::GoToTestStep(int step)
{
    // One less than the target, because NextTestStep adds it back: a request for step 4 sets 3 and
    // then runs step 4.
    m_testStep = step - 1;
    NextTestStep();
}

int CKTRTesterDlg::TransducerType() const
{
    return m_boss.GetDevice(0) != nullptr ? m_boss.GetDevSpecInt(0, FlowTransducerTypeSetup) : 0;
}

int CKTRTesterDlg::SampleRate() const
{
    return std::min(m_settings.nSampleRate, MaximumSampleRate);
}

// Prepares the settings for one test phase. It has to come before StartController, which passes
// the zero-flow interval on to the controller; 0 minutes arrive there as 0 samples.
void CKTRTesterDlg::ViewForTest(int minutes, int scaleIndex)
{
    m_settings.MaxSampleMinutes = minutes;
    m_settings.YAxisMin = m_settings.Y2AxisMin = -TestAxisLimit;
    m_settings.YAxisMax = m_settings.Y2AxisMax = TestAxisLimit;
    m_settings.YAxisScaleFactorIdx = m_settings.Y2AxisScaleFactorIdx = scaleIndex;
    m_settings.YScrollLock = true;
    m_settings.ZeroFlowMinutes = 0;
    m_graph->ApplySettings();
    m_graph->CentreAxis(0, 0.0);
    m_graph->CentreAxis(1, 0.0);
}

// Step 0 asks for serials, 1 warms up, 2 zeroes the flow, 3 measures, 4 shows results and 5 is the
// resting state. Steps 0 and 4 go on by themselves when their dialog is done; 1 and 3 end with the
// controller's sample limit, and 2 ends when the zero flow succeeds.
void CKTRTesterDlg::RunLowFlowStep()
{
    const KTRTesterRegistry::Pelk_SETTINGS& record = m_settings.PelkSettingsFor(TransducerType());
    switch (m_testStep)
    {
    case 0:
    {
        m_graph->Clear();
        SetRecording(true);
        m_lowFlowExtent = QVXLowFlowResults::RunExtent();
        QVXSerialNumberDlg serials(this);
        serials.boss = &m_boss;
        serials.serialNumbers = &m_serialNumbers;
        if (serials.exec() != QDialog::Accepted)
        {
            // No transducers warm up on a cancelled entry; Avvio asks again.
            SetRecording(false);
            m_testStep = -1;
            break;
        }
        // Looked up again after the dialog, which was given m_boss, rather than relying on the
        // transducer type read before it opened.
        const KTRTesterRegistry::Pelk_SETTINGS& chosen = m_settings.PelkSettingsFor(TransducerType());
        ResetTableCapacity(std::max(chosen.WarmupMinutes, chosen.TestMinutes));
        NextTestStep();
        break;
    }
    case 1:
        // The warm-up reads the transducers without their stored offsets.
        for (int slot = 1; slot <= QVXSerialNumberDlg::Positions; ++slot)
            ClearCalibrationOffset(KTRTesterCalculations::LowFlowChannel(slot));
        ViewForTest(record.WarmupMinutes, WarmupScaleIndex);
        SetupColumns();
        StartController();
        SetSwitch(IO_SWITCH_ID(FlowTransducerPowerSwitch), true);
        break;
    case 2:
        SetSwitch(IO_SWITCH_ID(ZeroFlowSwitch), true);
        break;
    case 3:
        // The controller must be stopped before the columns and the length change. The instrument
        // stays attached, and the transducers' power switch, turned on for the warm-up, is not
        // turned off here.
        StopController(false);
        m_graph->Clear();
        m_settings.MaxSampleMinutes = record.TestMinutes;
        m_settings.ZeroFlowMinutes = record.ZeroFlowMinutes;
        // A zero during the test must not empty the table, because the drift is measured over the
        // whole run.
        m_settings.ClearOnZeroFlow = false;
        m_graph->ApplySettings();
        m_graph->CentreAxis(0, 0.0);
        m_graph->CentreAxis(1, 0.0);
        SetupColumns();
        StartController();
        break;
    case 4:
        // The switch command goes through the controller, so it is sent while the controller is
        // still running.
        SetSwitch(IO_SWITCH_ID(FlowTransducerPowerSwitch), false);
        StopController(false);
        ShowLowFlowResults();
        NextTestStep();
        break;
    case 5:
        StopController(false);
        SetRecording(false);
        break;
    default:
        break;
    }
}

// Sets the offset of one channel to zero and writes its gains and delay back as they were read.
// Devices are tried in index order until GetDevice returns null, and only the first one that has
// the channel is changed.
void CKTRTesterDlg::ClearCalibrationOffset(CHANNEL_ID channel)
{
    for (int device = 0; QVXVKTR* instrument = m_boss.GetDevice(device); ++device)
    {
        if (instrument->GetChannel(channel) == nullptr)
            continue;
        double offset = 0.0, delay = 0.0;
        std::vector<double> gains;
        instrument->GetChannelCal(channel, offset, gains, delay);
        instrument->SetChannelCal(channel, 0.0, gains, delay);
        return;
    }
}

void CKTRTesterDlg::ShowLowFlowResults()
{
    const int rows = m_table.GetColumnLength(0);
    const QVXTextTableColumn* times = m_table.GetColumn(0);
    // The last value in the time column is the length of the run; an empty table counts as 0
    // seconds.
    const double duration = rows > 0 && times != nullptr ? times->GetValue(rows - 1) : 0.0;
    const int rate = SampleRate();
    QVXLowFlowResultsDlg results(&m_settings, TransducerType(), LocalTime(QDateTime::currentDateTime()),
                                 this);
    results.SetRunExtent(m_lowFlowExtent);
    // Column 0 holds the times and each named transducer takes two columns, the first for noise
    // and the next for drift. Blank positions take none: serials "A", "", "C" put A in columns 1
    // and 2 and C in 3 and 4, while C is still reported as position 3.
    int flowColumn = 1;
    const int positions = std::min<int>(QVXSerialNumberDlg::Positions, int(m_serialNumbers.size()));
    for (int position = 1; position <= positions; ++position)
    {
        const std::string& serial = m_serialNumbers[size_t(position - 1)];
        if (serial.empty())
            continue;
        const double noise = KTRTesterCalculations::WindowSpan(m_table, flowColumn, rate, NoiseWindowStart,
                                                               NoiseWindowSeconds);
        const double drift =
            KTRTesterCalculations::WindowDeviation(m_table, flowColumn + 1, 0.0, rate, 0.0, duration);
        results.SetResult(position, serial, noise, drift);
        flowColumn += 2;
    }
    results.exec();
}

// Step 0 is the set-up, 1 the soak, 2 the response and 3 the cool-down. The controller starts
// once, in step 1, and runs through all three phases. AppendOxygenSamples ends steps 1 and 2 by
// the sample times, while the sample limit ends step 3 and leads to the default case, which begins
// another cycle.
void CKTRTesterDlg::RunOxygenStep()
{
    KTRTesterRegistry::O2_TEST_SETTINGS& o2 = m_settings.O2TestSettings;
    switch (m_testStep)
    {
    case 0:
    {
        StopController(false);
        m_graph->Clear();
        SetRecording(true);
        QVXOxygenTestSetupDlg setup(this);
        setup.settings = &o2;
        if (setup.exec() != QDialog::Accepted)
        {
            // No sensors soak on a cancelled set-up; Avvio asks again.
            SetRecording(false);
            m_testStep = -1;
            break;
        }
        // The cart's cylinders: kept as chosen, even at the program's defaults.
        m_settings.MarkChosen({"SoakO2Pct", "RefO2Pct", "CalO2Pct"});
        m_serialNumbers = o2.SerialNumbers;
        if (!o2.LogFolder.empty())
        {
            // A folder that cannot be made does not stop the test here; writing the results later
            // fails and reports its own reason.
            std::error_code ignored;
            std::filesystem::create_directory(o2.LogFolder, ignored);
        }
        NextTestStep();
        break;
    }
    case 1:
    {
        m_graph->StoreSettings();
        // A stored list shorter than four pens is completed with the
        // defaults before the sensors take its pens.
        std::vector<KTRTesterRegistry::INPUT_CHAN_SETTINGS>* lists[2] = {&m_settings.InputChanSettings,
                                                                         &m_settings.Input2ChanSettings};
        for (int list = 0; list < 2; ++list)
        {
            while (lists[list]->size() < size_t(KTRTesterRegistry::PensPerAxis))
            {
                const COLORREF colour = KTRTesterRegistry::DefaultPenColor(list, int(lists[list]->size()));
                lists[list]->push_back({0, colour, colour});
            }
            // Pens and sensor positions run on across both axes: with four pens for each axis, the
            // first list takes positions 1 to 4 and the second 5 to 8.
            for (int slot = 0; slot < KTRTesterRegistry::PensPerAxis; ++slot)
                (*lists[list])[size_t(slot)].channel =
                    KTRTesterCalculations::OxygenChannel(list * KTRTesterRegistry::PensPerAxis + slot + 1);
        }
        // Whole minutes, rounded up so that the phase fits: 90 seconds give (90 + 59) / 60 = 2.
        ViewForTest((o2.SoakSeconds + 59) / 60, 0);
        SetupColumns();
        StartController();
        break;
    }
    case 2:
    {
        const int rate = SampleRate();
        const int positions = std::min<int>(QVXSerialNumberDlg::Positions, int(m_serialNumbers.size()));
        // Indexed by position, not by column, so a blank position keeps 0.0 and WriteOxygenResults
        // can look values up in the same way.
        m_soakValues.assign(size_t(positions), 0.0);
        int column = 0;
        for (int position = 0; position < positions; ++position)
        {
            if (m_serialNumbers[size_t(position)].empty())
                continue;
            // Columns count only named sensors, after the time in column 0. A soak of 600 seconds
            // is averaged from second 540 on; one of 40 seconds starts at 0.
            ++column;
            // The last minute of the soak.
            m_soakValues[size_t(position)] = KTRTesterCalculations::WindowMean(
                m_table, column, rate, std::max(o2.SoakSeconds - 60, 0), 60.0);
        }
        // Recording is already on, and SetRecording(true) alone would return at once. Switching it
        // off and on empties the table for the next phase, so the soak means have to be taken
        // before this.
        SetRecording(false);
        SetRecording(true);
        m_graph->StoreSettings();
        if (o2.RespFlushSeconds < 1)
        {
            NextTestStep();
            break;
        }
        // The response phase lasts three flush periods: 45 seconds each make 135, which rounds up
        // to 3 minutes.
        m_settings.MaxSampleMinutes = (3 * o2.RespFlushSeconds + 59) / 60;
        m_graph->ApplySettings();
        break;
    }
    case 3:
        // The results are worked out from the response rows still in the table, so they must be
        // written before recording is restarted.
        WriteOxygenResults();
        SetRecording(false);
        SetRecording(true);
        m_graph->StoreSettings();
        if (o2.CoolDownSeconds < 1)
        {
            NextTestStep();
            break;
        }
        m_settings.MaxSampleMinutes = (o2.CoolDownSeconds + 59) / 60;
        m_graph->ApplySettings();
        break;
    default:
        // The run is over: the same sensors soak again.
        StopController(false);
        GoToTestStep(1);
        break;
    }
}

// Writes the trace of the response phase and adds one result to each named sensor's file. A file
// that fails does not keep the others from being written: the reasons are gathered in notWritten
// and shown together at the end.
void CKTRTesterDlg::WriteOxygenResults()
{
    const KTRTesterRegistry::O2_TEST_SETTINGS& o2 = m_settings.O2TestSettings;
    const std::tm started = LocalTime(m_testStartTime);
    const int rate = SampleRate();
    const double flush = o2.RespFlushSeconds;
    std::string notWritten;
    if (o2.RespFlushSeconds > 0)
    {
        char name[64] = {};
        std::strftime(name, sizeof(name), "%Y_%m_%d_%H_%M_Resp.txt", &started);
        // Cycles are shorter than a minute: each keeps its own trace. One
        // that cannot be written does not stop the test, but is said.
        std::string path = o2.LogFolder + "/" + name;
        std::string error;
        if (!WriteSessionFile(path, error, true))
            notWritten += std::string("\n") + TraceNotWrittenText + ": " + error;
    }
    char startText[64] = {};
    std::strftime(startText, sizeof(startText), "%m/%d/%Y %H:%M", &started);
    const int positions = std::min<int>(QVXSerialNumberDlg::Positions, int(m_serialNumbers.size()));
    int column = 0;
    for (int position = 0; position < positions; ++position)
    {
        const std::string& serial = m_serialNumbers[size_t(position)];
        if (serial.empty())
            continue;
        // Counted before the file name is checked, so a serial that yields no usable name is
        // skipped without shifting the columns of the sensors after it.
        ++column;
        // A typed serial names the file only through the sanitiser.
        const std::string fileName = QVXLowFlowResults::SerialFileName(serial);
        if (fileName.empty())
            continue;
        KTRTesterCalculations::OxygenResult result;
        result.startTime = startText;
        result.soakValue = size_t(position) < m_soakValues.size() ? m_soakValues[size_t(position)] : 0.0;
        // With a flush of 20 seconds the first pair of calls is given 20 and the second 40, for
        // the change and the change back. Each response is the 90 percent time minus the 2 percent
        // time, so a delay common to both drops out. Without a flush the response fields keep
        // their initial values.
        if (flush >= 1.0)
        {
            const double t2 = KTRTesterCalculations::ResponseTime(m_table, column, rate, 2.0, flush, flush,
                                                                  result.refV, result.calV);
            const double t90 = KTRTesterCalculations::ResponseTime(m_table, column, rate, 90.0, flush, flush,
                                                                   result.refV, result.calV);
            result.resp1 = t90 - t2;
            const double back2 = KTRTesterCalculations::ResponseTime(m_table, column, rate, 2.0, 2.0 * flush,
                                                                     flush, result.calV, result.refV2);
            const double back90 = KTRTesterCalculations::ResponseTime(
                m_table, column, rate, 90.0, 2.0 * flush, flush, result.calV, result.refV2);
            result.resp2 = back90 - back2;
        }
        std::string error;
        if (!KTRTesterCalculations::AppendOxygenResult(o2.LogFolder + "/" + fileName + "_Results.txt", o2,
                                                       result, &error))
            notWritten += "\n" + QVXLowFlowResults::ShortText(serial) + ": " + error;
    }
    // The test goes on soaking; the window says what was lost.
    if (!notWritten.empty())
        ShowStatus(QString::fromStdString(ResultsNotWrittenText + notWritten), Red);
}

// Builds the whole title from the current state and can be called at any time, except with
// m_sharedLock held, since it takes that lock itself and a std::mutex cannot be locked twice by
// one thread.
void CKTRTesterDlg::UpdateTitle()
{
    QString title;
    if (m_mode == 1)
    {
        title = "Banco trasduttori a basso flusso";
        const QString phase = LowFlowPhase();
        if (!phase.isEmpty())
            title += " (" + phase + ")";
    }
    else if (m_mode == 2)
    {
        title = "Banco sensori O2";
        if (!m_serialText.empty())
            title += " " + QString::fromStdString(m_serialText);
        static const char* const phases[] = {"", "Soak", "Risposta Misura", "Cool Down"};
        if (m_testStep >= 1 && m_testStep <= 3)
            title += QString(" (") + phases[m_testStep] + ")";
    }
    else
    {
        title = "KTRTester";
        if (!m_sessionPath.isEmpty())
            title += " " + m_sessionPath;
        else
        {
            std::string description = "Offline";
            if (m_hardwareType != 0)
            {
                description = GetHwTypeName(m_hardwareType, false);
                const std::string range = GetSerialNumberRange(m_hardwareType, true);
                // The number is padded to three digits, so 7 becomes "-007". The serial number
                // range is used only when the device gave no such number.
                if (m_hwTab > 0)
                    description += QVXFormat("-%.3d", m_hwTab);
                else if (!range.empty())
                    description += "-" + range;
                if (m_settings.nHardwareComPort != 0)
                    description += " " + GetComPortName(HARDWARE_COM_PORT(m_settings.nHardwareComPort));
                if (!m_serialText.empty())
                    description += " " + m_serialText;
            }
            title += QString(" [") + QString::fromStdString(description) + "]";
            std::string hardware;
            {
                // The controller was given this string's address, so it is copied under the lock
                // and the title is built after the lock is released.
                std::lock_guard<std::mutex> guard(m_sharedLock);
                hardware = m_hardwareDescription;
            }
            if (m_hardwareType != 0 && !hardware.empty())
                title += " " + QString::fromStdString(hardware);
        }
    }
    setWindowTitle(title);
}

int CKTRTesterDlg::PhaseSeconds() const
{
    // Time is counted in rows rather than by the clock: 4500 rows at 100 samples a second are 45
    // seconds. The rate is held to at least 1 to avoid a division by zero.
    return std::max(m_table.GetColumnLength(0), 0) / std::max(1, SampleRate());
}

QString CKTRTesterDlg::LowFlowPhase() const
{
    const KTRTesterRegistry::Pelk_SETTINGS& record = m_settings.PelkSettingsFor(TransducerType());
    // A run of 35 minutes shows where it is: its phase and the time left.
    const int elapsedSeconds = PhaseSeconds();
    switch (m_testStep)
    {
    case 1:
        // A warm-up of 30 minutes with 95 seconds gone leaves 1705 seconds, shown as "28:25".
        return "Riscaldamento, mancano " + MinutesAndSeconds(record.WarmupMinutes * 60 - elapsedSeconds);
    case 2:
        return "Azzeramento flusso";
    case 3:
        return "Test, mancano " + MinutesAndSeconds(record.TestMinutes * 60 - elapsedSeconds);
    default:
        return QString();
    }
}

bool CKTRTesterDlg::HasUnsavedRecording() const
{
    // Test modes never count as unsaved, nor does an opened file. OnData clears m_recordingSaved
    // with each batch, so a recording that goes on after a save is unsaved again.
    return (m_mode == 0 || m_mode == 3) && m_sessionPath.isEmpty() && !m_recordingSaved &&
           m_table.GetColumnLength(0) > 0;
}

bool CKTRTesterDlg::MayDiscardRecording()
{
    return QVXRunningStep::MayEnd(HasUnsavedRecording(), DiscardQuestion);
}

// Decides whether leaving or stopping needs a question. Low-flow steps 4 and 5 only show results
// and so do not count. The oxygen test has no final step and repeats its cycle, so there the
// recording flag is checked as well.
bool CKTRTesterDlg::IsTestRunning() const
{
    if (m_mode == 1)
        return m_testStep >= 1 && m_testStep <= 3;
    if (m_mode == 2)
        return m_recording && m_testStep >= 1;
    return false;
}

// Derives each button's state from the mode, the open file, the hardware type, the recording flag
// and the row count. It has to be called after one of these changes, as nothing here watches them.
void CKTRTesterDlg::UpdateButtons()
{
    const bool fileOpen = !m_sessionPath.isEmpty();
    const bool liveData = !fileOpen && m_hardwareType != 0;
    QPushButton* sample = m_buttons[SampleButton];
    if (m_mode == 0 || m_mode == 3)
    {
        sample->setText(!m_recording || !liveData ? "Esempio" : "Interrompi");
        for (int index : {SampleButton, ZeroFlowButton, OpenButton, SaveButton, PrintButton, OptionsButton})
            m_buttons[size_t(index)]->setVisible(true);
        sample->setEnabled(liveData);
        m_buttons[ZeroFlowButton]->setEnabled(liveData && m_boss.HasSwitch(ZeroFlowSwitch));
        m_buttons[OptionsButton]->setEnabled(!fileOpen);
    }
    else
    {
        sample->setText(m_recording ? "Interrompi" : "Avvio");
        sample->setVisible(true);
        m_buttons[PrintButton]->setVisible(true);
        m_buttons[ZeroFlowButton]->setVisible(false);
        m_buttons[OptionsButton]->setVisible(false);
    }
    m_buttons[OpenButton]->setText(fileOpen ? "Chiudi\nFile" : "Apri\nFile...");
    // A file can be opened or closed only while no live recording runs, since opening replaces the
    // table that the samples go into.
    m_buttons[OpenButton]->setEnabled(!m_recording || !liveData);
    m_buttons[SaveButton]->setEnabled(!fileOpen && !m_recording && m_table.GetColumnLength(0) > 0);
}

// Places the panels from left to right in rows, the buttons along the bottom edge, and the graph
// or grid in what remains. It runs on each resize and whenever the set of shown panels may have
// changed.
void CKTRTesterDlg::LayoutControls()
{
    if (!m_layoutReady)
        return;
    const int clientWidth = width();
    int x = 0, y = 0, rowBottom = 0;
    for (QVXTesterPanel* panel : m_panels)
    {
        // isHidden is used because children of a window that is not yet shown are not visible but
        // are not hidden either, so the layout also works before the dialog appears.
        if (panel == nullptr || panel->isHidden())
            continue;
        // In a window 700 wide, panels of 300 go two to a row and the third wraps, as 600 + 300
        // exceeds 700. The test for x above 0 keeps a panel wider than the window from leaving an
        // empty row before it.
        if (x > 0 && x + panel->width() > clientWidth)
        {
            x = 0;
            y = rowBottom;
        }
        panel->move(x, y);
        x += panel->width();
        rowBottom = std::max(rowBottom, y + panel->height());
    }
    const int buttonTop = height() - Margin - ButtonHeight;
    // The spare width is shared among the six gaps: at 800 it is (800 - 630 - 10) / 6 = 26, so the
    // buttons start 116 apart and the last one ends at 791.
    const int spacing = ButtonWidth + std::max(0, (clientWidth - 7 * ButtonWidth - 10) / 6);
    for (int index = 0; index < 7; ++index)
        m_buttons[size_t(index)]->setGeometry(Margin + index * spacing, buttonTop, ButtonWidth, ButtonHeight);
    // Graph and grid share one rectangle, since ShowDisplayType shows only one of them. The height
    // stays at 10 or more even when the panels fill the window.
    const QRect middle(Margin, rowBottom + Margin, clientWidth - 2 * Margin,
                       std::max(10, buttonTop - Margin - rowBottom - Margin));
    m_graph->setGeometry(middle);
    m_grid->setGeometry(middle);
    update();
}

void CKTRTesterDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

// The status window is made on first use and then reused, so a new text replaces the old one.
// HideStatus destroys it.
void CKTRTesterDlg::ShowStatus(const QString& text, unsigned background)
{
    if (!m_statusWindow)
        m_statusWindow = std::make_unique<QVXStatusWindow>(this);
    m_statusWindow->SetColors(background, 0x000000);
    m_statusWindow->SetText(text);
}

void CKTRTesterDlg::HideStatus()
{
    m_statusWindow.reset();
}

// One button with a meaning for each mode: cut the low-flow test short or begin it, stop the
// oxygen test or begin it, or toggle live recording.
void CKTRTesterDlg::OnSample()
{
    if (m_mode == 1)
    {
        // The run is cut short to its results, after the question, or a
        // finished or cancelled test starts again; other steps ignore the
        // button.
        if (IsTestRunning())
        {
            // The run goes on while the question waits: it may have ended.
            if (QVXRunningStep::MayEnd(true, StopQuestion) && IsTestRunning())
                CutLowFlowTestShort();
        }
        else if (m_testStep == 5 || m_testStep == -1)
            GoToTestStep(0);
    }
    else if (m_mode == 2)
    {
        // Interrompi stops the running test, after the question; Avvio
        // starts a new one from its set-up.
        if (IsTestRunning())
        {
            if (!QVXRunningStep::MayEnd(true, StopQuestion) || !IsTestRunning())
                return;
            // A cycle's results are written when its response phase ends.
            const bool resultsPending = m_testStep < 3;
            // Stopping resets m_testStep to -1, which is why the step is examined before this
            // call.
            StopOxygenTest();
            if (resultsPending)
                ShowStatus(OxygenCutShortText, Yellow);
        }
        else if (!m_recording)
            GoToTestStep(0);
    }
    else
    {
        // Interrompi keeps what was recorded; Esempio starts afresh.
        if (!m_recording && !MayDiscardRecording())
            return;
        // The dialog and the controller each flip their own state, so both lines must run together
        // or the two drift apart.
        SetRecording(!m_recording);
        SendCommand(QVXKTRTesterTestController::CommandToggleRecording, 0);
    }
}

// Records how far the run came, then goes to the results step. Cut 95 seconds into the warm-up, it
// notes 95 warm-up and 0 test seconds; cut 60 seconds into the test, it notes the full warm-up and
// 60. The extent must be set first, because step 4 passes it to the results dialog.
void CKTRTesterDlg::CutLowFlowTestShort()
{
    const KTRTesterRegistry::Pelk_SETTINGS& record = m_settings.PelkSettingsFor(TransducerType());
    QVXLowFlowResults::RunExtent extent;
    extent.whole = false;
    extent.cutPhase = m_testStep;
    extent.phaseSeconds = m_testStep == 2 ? 0 : PhaseSeconds();
    extent.warmupSeconds = m_testStep == 1 ? extent.phaseSeconds : record.WarmupMinutes * 60;
    extent.testSeconds = m_testStep == 3 ? extent.phaseSeconds : 0;
    m_lowFlowExtent = extent;
    GoToTestStep(4);
}

// The devices stay attached for another run. Once recording is off, OnData drops samples that
// still arrive, and step -1 lets the button begin again from the set-up.
void CKTRTesterDlg::StopOxygenTest()
{
    StopController(false);
    SetRecording(false);
    m_testStep = -1;
    UpdateTitle();
    UpdateButtons();
}

void CKTRTesterDlg::OnZeroFlow()
{
    // A zero that clears the table takes the recording with it.
    if (m_settings.ClearOnZeroFlow && !MayDiscardRecording())
        return;
    SetSwitch(IO_SWITCH_ID(ZeroFlowSwitch), true);
}

void CKTRTesterDlg::OnOptions()
{
    // The options lay the table out anew, whatever they are left with.
    if (!MayDiscardRecording())
        return;
    m_graph->StoreSettings();
    // The options dialog may connect other hardware on the same m_boss, so the controller must not
    // be running on it meanwhile.
    StopController(false);
    {
        std::lock_guard<std::mutex> guard(m_sharedLock);
        m_hardwareDescription.clear();
    }
    QVXTesterOptionsDlg options(m_mode, this);
    options.settings = &m_settings;
    options.boss = &m_boss;
    options.simulatedType = m_simulated ? m_app->GetOptions().simulatedAnalyzerType : 0;
    options.connect = [this](KTRTesterRegistry& settings, QVXVKTRBoss& boss)
    {
        return m_app != nullptr && m_app->ConnectHardware(HARDWARE_TYPE(settings.nHardwareType),
                                                          HARDWARE_COM_PORT(settings.nHardwareComPort), boss);
    };
    if (options.exec() == QDialog::Accepted)
    {
        m_settings.nSampleRate = std::min(m_settings.nSampleRate, MaximumSampleRate);
        ResetTableCapacity(BufferMinutes());
        m_graph->ApplySettings();
        m_displayType = m_settings.nDisplayType;
        ShowDisplayType();
    }
    // Read again even after a cancel, because the dialog may have connected something else, and
    // because an offline window holds type 0 here. Leaving the options therefore also tries a lost
    // connection again.
    m_hardwareType = HARDWARE_TYPE(m_settings.nHardwareType);
    m_graph->Clear();
    m_spreadView.Reset();
    SetupColumns();
    StartController();
    UpdateTitle();
    UpdateButtons();
}

// Closes the open session file if there is one, and otherwise opens one, from the given path or
// from a file dialog. The user's view is stored before opening and applied again on closing, so
// the file's view lasts only while it is open.
void CKTRTesterDlg::OnOpen(const QString& chosen)
{
    if (!m_sessionPath.isEmpty())
    {
        if (m_displayType == 0)
            m_graph->ApplySettings();
        ResetTableCapacity(BufferMinutes());
        m_graph->Clear();
        m_spreadView.Reset();
        // ReadSessionFile changes only m_displayType and leaves the setting alone, so the user's
        // own choice is still there. It must be restored before SetupColumns, which builds the
        // columns from it.
        m_displayType = m_settings.nDisplayType;
        ShowDisplayType();
        m_sessionPath.clear();
        SetupColumns();
    }
    else
    {
        if (!MayDiscardRecording())
            return;
        m_graph->StoreSettings();
        QString path = chosen;
        if (path.isEmpty())
        {
            QFileDialog dialog(this, QString(), DataHomeFolder(), "(*.txt)");
            dialog.setObjectName("OpenSessionDialog");
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setDefaultSuffix("txt");
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return;
            path = dialog.selectedFiles().first();
        }
        std::string error;
        // The path is set only after a successful read; a non-empty m_sessionPath is what marks
        // the window as showing a file.
        if (ReadSessionFile(path.toStdString(), error))
        {
            m_graph->SetCursorMode(true);
            m_sessionPath = path;
        }
        else
            ShowStatus(ErrorText("Errore di caricamento file", error), Red);
    }
    UpdateTitle();
    UpdateButtons();
}

void CKTRTesterDlg::OnSave(const QString& chosen)
{
    QString path = chosen;
    if (path.isEmpty())
    {
        QFileDialog dialog(this, QString(), DataHomeFolder(), "(*.txt)");
        dialog.setObjectName("SaveSessionDialog");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("txt");
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        path = dialog.selectedFiles().first();
    }
    std::string error;
    std::string written = path.toStdString();
    if (!WriteSessionFile(written, error))
    {
        ShowStatus(ErrorText("Errore di salvataggio delle modifiche", error), Red);
        return;
    }
    // Set only after a successful write, so a failed save still brings up the question before the
    // recording is discarded.
    m_recordingSaved = true;
}

// Writes m_table behind a line that describes the current view, using the wait cursor and a
// progress window. With keepExisting it goes through WriteNew instead of Write. The path is passed
// by reference to both, so callers hand in a copy of their own.
bool CKTRTesterDlg::WriteSessionFile(std::string& path, std::string& error, bool keepExisting)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string viewLine =
        m_settings.nDisplayType != 0 ? QVXSpreadView::GetHeaderLine() : m_graph->FormatSettingsLine();
    QVXProgressWindow progress;
    progress.SetCaption(QString("Salvataggio File: ") + QString::fromStdString(path));
    progress.show();
    const auto range = [&](int steps) { progress.Init(0, steps, 1); };
    const auto step = [&] { progress.Step(); };
    const bool written = keepExisting
                             ? QVXTesterSessionFile::WriteNew(path, viewLine, m_table, error, range, step)
                             : QVXTesterSessionFile::Write(path, viewLine, m_table, error, range, step);
    QApplication::restoreOverrideCursor();
    return written;
}

bool CKTRTesterDlg::ReadSessionFile(const std::string& path, std::string& error)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QVXTesterSessionFile::Contents contents;
    QVXProgressWindow progress;
    progress.SetCaption(QString("Caricamento File: ") + QString::fromStdString(path));
    progress.show();
    const bool read = QVXTesterSessionFile::Read(
        path, m_displayType, contents, error, [&](int steps) { progress.Init(0, steps, 1); },
        [&] { progress.Step(); });
    QApplication::restoreOverrideCursor();
    // A file that cannot be read leaves the table and the view as they were.
    if (!read)
        return false;
    // Moved into the existing table object, because the graph and the spread view hold its
    // address.
    m_table = std::move(contents.table);
    // Any other non-zero type in the file is treated as the grid. The views are cleared and then
    // refreshed only after the type is known, so that just the visible one is redrawn.
    m_displayType = contents.displayType == 0 ? 0 : 1;
    if (contents.hasGraphSettings)
        m_graph->ReadSettingsLine(contents.graphSettings);
    m_graph->Clear();
    m_spreadView.Reset();
    ShowDisplayType();
    if (m_displayType == 0)
        m_graph->Refresh();
    else
        m_spreadView.Refresh();
    return true;
}

void CKTRTesterDlg::OnPrint(const QString& chosen)
{
    QString path = chosen;
    if (path.isEmpty())
    {
        const QString folder = QString::fromStdString(DefaultPDFOutputFolder());
        QDir().mkpath(folder);
        path = folder + "KTRTester " + QDateTime::currentDateTime().toString("yyyy-MM-dd hh-mm-ss") + ".pdf";
    }
    // It lies beside the patients' printed reports, which are their owner's
    // alone; so is it, before the writer puts anything in it.
    std::string reason;
    if (!QVXEmptyPatientFile(path.toStdString(), reason))
    {
        ShowStatus(ErrorText("Stampa", "the file cannot be written: " + path.toStdString() + ": " + reason),
                   Red);
        return;
    }
    QPdfWriter writer(path);
    writer.setResolution(PdfResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setTitle(windowTitle());
    QPainter painter(&writer);
    // The painter does not become active if the writer cannot open its file; drawing would then
    // produce nothing while success was reported.
    if (!painter.isActive())
    {
        ShowStatus(ErrorText("Stampa", "the file cannot be written: " + path.toStdString()), Red);
        return;
    }
    const QRect page = painter.viewport();
    QFont font("Times New Roman", 12, QFont::Bold);
    painter.setFont(font);
    const int headerHeight = page.height() / 14;
    painter.drawText(QRect(0, 0, page.width(), headerHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     windowTitle());
    const QRectF body(0, headerHeight, page.width(), page.height() - headerHeight);
    if (m_displayType == 0)
        m_graph->Print(painter, body);
    else
    {
        painter.setFont(QFont("Courier", 8));
        const int lineHeight = painter.fontMetrics().height();
        int y = int(body.top()) + lineHeight;
        // Starts at row -1, one before the first data row, and stops at the bottom edge: the grid
        // prints on a single page, and rows beyond it are left out.
        for (int row = -1; row < m_table.GetColumnLength(0) && y < page.height(); ++row, y += lineHeight)
        {
            std::string line = m_table.FormatRow(row);
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            painter.drawText(0, y, QString::fromStdString(line));
        }
    }
    // Ending the painter completes the PDF, so it comes before the message that says the file is
    // saved.
    painter.end();
    m_lastPrint = path;
    ShowStatus("PDF salvato in:\n" + QDir::toNativeSeparators(path), Yellow);
}

void CKTRTesterDlg::OnExit()
{
    reject();
}

// Escape and the window's close button also arrive here in a QDialog, so each way out passes the
// same questions. If the first is refused the second is not asked. The controller and the devices
// are released before the dialog ends.
void CKTRTesterDlg::reject()
{
    // A fixture test may have run for half an hour: one key does not end it.
    if (!QVXRunningStep::MayEnd(IsTestRunning(), ExitQuestion) || !MayDiscardRecording())
        return;
    StopController(true);
    QDialog::reject();
}

// Finds the panel that shows an output. Ids with bit 0x8000 belong to panel 163; the rest are
// looked up in the table, where the first match wins, so an id should stand in one row only. An id
// without an owner gives null and the caller ignores the message.
QVXTesterPanel* CKTRTesterDlg::PanelForOutput(int outputId) const
{
    if ((outputId & 0x8000) != 0)
        return Panel(163);
    struct Owner
    {
        int templateId;
        std::vector<int> outputs;
    };
    static const std::vector<Owner> owners = {
        {139, {0, 1, 2}},     {138, {3, 4, 18, 19, 23, 25, 26, 29, 30}},
        {137, {5, 6, 7, 24}}, {141, {8, 9, 10, 16, 37}},
        {144, {11}},          {142, {12, 13, 14}},
        {143, {15, 17}},      {140, {20, 21, 38}},
        {161, {32}},          {164, {34}},
        {166, {35, 36}},      {167, {39}},
    };
    for (const Owner& owner : owners)
        if (std::find(owner.outputs.begin(), owner.outputs.end(), outputId) != owner.outputs.end())
            return Panel(owner.templateId);
    return nullptr;
}

// Passes the controller's messages on to the panel or handler concerned. What wParam and lParam
// hold depends on the message: usually an id or index and its new value.
void CKTRTesterDlg::OnTesterMessage(quint32 message, qintptr wParam, qintptr lParam)
{
    auto routeSwitch = [this](int switchId) -> QVXTesterPanel*
    {
        switch (switchId)
        {
        case 11:
            return Panel(144);
        case 16:
            return Panel(141);
        case 19:
            return Panel(138);
        case 27:
            return Panel(158);
        default:
            return nullptr;
        }
    };
    switch (message)
    {
    case KTRTesterMessage::Status:
        OnStatus(int(wParam), int(lParam));
        break;
    case KTRTesterMessage::Data:
        // A Data message with -1 announces no samples, only something that the title shows.
        if (lParam == -1)
            UpdateTitle();
        else
            OnData();
        break;
    case KTRTesterMessage::SwitchReady:
        if (QVXTesterPanel* panel = routeSwitch(int(wParam)))
            panel->OnSwitchReady(int(wParam), lParam != 0);
        break;
    case KTRTesterMessage::SwitchTime:
        if (QVXTesterPanel* panel = routeSwitch(int(wParam)))
            panel->OnSwitchRunTime(int(wParam), int(lParam));
        break;
    case KTRTesterMessage::DigitalInput:
        if (QVXTesterPanel* panel = Panel(wParam == 0 ? 137 : 164); panel != nullptr && wParam <= 1)
            panel->OnDeviceStatus(int(wParam), lParam != 0);
        break;
    case KTRTesterMessage::Output:
        if (QVXTesterPanel* panel = PanelForOutput(int(wParam)))
            panel->OnOutputChanged(int(wParam), lParam != 0);
        break;
    case KTRTesterMessage::Environment:
        // Message parameters are integers, so fractions travel as thousandths: 21500 becomes 21.5.
        m_environmentPanel->OnEnvironment(int(wParam), double(lParam) * 0.001);
        break;
    case KTRTesterMessage::OutputVolts:
        m_voltsPanel->OnOutputVolts(int(wParam), double(lParam) * 0.001);
        break;
    default:
        break;
    }
}

void CKTRTesterDlg::OnData()
{
    std::vector<double> values;
    {
        std::lock_guard<std::mutex> guard(m_sharedLock);
        // Swapping empties the shared array and holds the lock only for a moment. If several
        // messages have queued up, the first takes all the samples and the later ones find nothing
        // and return.
        values.swap(m_sharedArray);
    }
    const size_t channels = m_channelList.size();
    if (values.empty() || channels == 0)
        return;
    // What a stopped test's controller sent on its way out is not part of
    // any phase.
    if ((m_mode == 1 || m_mode == 2) && !m_recording)
        return;
    const int firstRow = std::max(m_table.GetColumnLength(0), 0);
    // Samples lie one after another, each with all its channels: 12 values for 3 channels are 4
    // samples, and sample 2 of channel 1 is at 2 * 3 + 1 = 7.
    const size_t samples = values.size() / channels;
    m_recordingSaved = false;
    if (m_mode == 2)
        AppendOxygenSamples(values, channels);
    else if (m_displayType == 0)
    {
        const int columns = std::min<int>(m_table.GetColumnCount(), int(channels));
        for (int column = 0; column < columns; ++column)
        {
            std::vector<double> cells(samples);
            for (size_t sample = 0; sample < samples; ++sample)
                cells[sample] = values[sample * channels + size_t(column)];
            m_table.SetColumnValues(column, true, cells);
        }
        m_graph->AppendRows(firstRow, std::max(m_table.GetColumnLength(0), 0) - firstRow);
    }
    else
    {
        // A breath can span two batches, so the last state is kept in a member between calls.
        KTRTesterCalculations::AppendBreathRows(values, channels, m_lastBreathState, m_table);
        m_spreadView.AddRows(firstRow, std::max(m_table.GetColumnLength(0), 0) - firstRow);
    }
    if (m_mode == 1)
        UpdateTitle();
    UpdateButtons();
}

// Adds the samples one at a time, because a batch may contain the end of a phase. With a 600
// second soak and a 20 second flush, the sample at 600 becomes time 0 of the response, the one at
// 610 becomes 10, and the one at 660 begins the cool-down at 0 again.
void CKTRTesterDlg::AppendOxygenSamples(const std::vector<double>& values, size_t channels)
{
    const KTRTesterRegistry::O2_TEST_SETTINGS& o2 = m_settings.O2TestSettings;
    const size_t samples = values.size() / channels;
    int firstRow = std::max(m_table.GetColumnLength(0), 0);
    for (size_t sample = 0; sample < samples; ++sample)
    {
        // Each phase has its own time, from 0 where the phase began.
        double time = values[sample * channels];
        bool phaseEnds = false;
        if (m_testStep == 1)
            phaseEnds = time >= o2.SoakSeconds;
        else if (m_testStep == 2)
        {
            time -= o2.SoakSeconds;
            phaseEnds = time >= 3.0 * o2.RespFlushSeconds;
        }
        else if (m_testStep == 3)
            time -= o2.SoakSeconds + 3.0 * o2.RespFlushSeconds;
        if (phaseEnds)
        {
            // The graph is given the finished phase's rows before NextTestStep, which evaluates
            // and then empties the table. The first row must be read again afterwards for the same
            // reason.
            m_graph->AppendRows(firstRow, std::max(m_table.GetColumnLength(0), 0) - firstRow);
            NextTestStep();
            time = 0.0;
            firstRow = std::max(m_table.GetColumnLength(0), 0);
        }
        const int columns = std::min<int>(m_table.GetColumnCount(), int(channels));
        for (int column = 0; column < columns; ++column)
            m_table.SetColumnValues(column, true,
                                    {column == 0 ? time : values[sample * channels + size_t(column)]});
    }
    m_graph->AppendRows(firstRow, std::max(m_table.GetColumnLength(0), 0) - firstRow);
}

// Reacts to the controller's reports: a lost connection, the sample limit, and the progress of a
// zero flow. The last two also move the scripted tests forward.
void CKTRTesterDlg::OnStatus(int code, int detail)
{
    switch (code)
    {
    case QVXKTRTesterTestController::StatusNoConnection:
    case QVXKTRTesterTestController::StatusNoSamples:
    {
        HideStatus();
        // The panels let go of the controller before StopController(true) destroys it.
        for (QVXTesterPanel* panel : m_panels)
            panel->Configure(m_boss, nullptr);
        // The device names come from m_boss, so the text has to be built before the devices are
        // detached.
        const std::string text = CKTRTesterApp::HardwareErrorText(&m_boss, detail);
        StopController(true);
        m_hardwareType = HARDWARE_TYPE(0);
        m_hwTab = 0;
        m_serialText.clear();
        const auto answer = QMessageBox::critical(this, windowTitle(), QString::fromStdString(text),
                                                  QMessageBox::Retry | QMessageBox::Cancel);
        // Connecting again starts a new table: a recording not saved stays
        // offline, to be saved, unless it may go.
        if (answer == QMessageBox::Retry && MayDiscardRecording())
        {
            m_table.ClearColumn(-1);
            m_graph->Clear();
            m_spreadView.Reset();
            // The type was set to 0 above, and StartController does not try to connect with 0, so
            // it is restored from the mode or the settings.
            m_hardwareType =
                m_mode == 1 || m_mode == 2 ? FixtureType() : HARDWARE_TYPE(m_settings.nHardwareType);
            StartController();
        }
        UpdateTitle();
        UpdateButtons();
        LayoutControls();
        break;
    }
    case QVXKTRTesterTestController::StatusSampleLimit:
        if (m_mode == 1 || m_mode == 2)
        {
            // A limit reported after the test was stopped must not start another step.
            if (m_recording)
                NextTestStep();
        }
        else
        {
            SetRecording(false);
            ShowStatus("Campionamento bloccato automaticamente quando è fuori tempo limite.", Yellow);
        }
        break;
    case QVXKTRTesterTestController::StatusZeroFlow:
        if (detail == QVXKTRTesterTestController::ZeroFlowSucceeded)
        {
            HideStatus();
            // Zero flows during the measuring step also succeed, so only step 2 may move on here.
            if (m_mode == 1 && m_testStep == 2)
                NextTestStep();
        }
        else if (detail == QVXKTRTesterTestController::ZeroFlowFailed)
            ShowStatus("Errore Flusso Zero!", Red);
        else if (detail == QVXKTRTesterTestController::ZeroFlowStarted)
        {
            QString text;
            // Without this switch the text first asks the operator to make sure that there is no
            // flow.
            if (!m_boss.HasSwitch(NoFlowSolenoidsSwitch))
                text = "Assicurarsi che non ci sia del flusso.\n";
            ShowStatus(text + "Azzeramento flussimetro...", Yellow);
        }
        else if (detail == QVXKTRTesterTestController::ZeroFlowCleared)
        {
            m_table.ClearColumn(-1);
            m_graph->Clear();
            m_spreadView.Reset();
        }
        break;
    default:
        break;
    }
}
