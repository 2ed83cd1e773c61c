// Run control, status handling and screen states, the exercise device and
// the pause of the gas-exchange test screen.
#include "QVXGXDlg.h"

#include "QVXConnectionErrorText.h"
#include "QVXEffortGrid.h"
#include "QVXGXSettingsPanel.h"
#include "QVXGXStrings.h"
#include "QVXStravoRegistry.h"

#include "IQVXExCalc.h"
#include "QVXAssert.h"
#include "QVXBikeController.h"
#include "QVXCardioContBikeController.h"
#include "QVXCardioContTMController.h"
#include "QVXClock.h"
#include "QVXDataStore.h"
#include "QVXExProtocol.h"
#include "QVXExProtocolStage.h"
#include "QVXExternalDevice.h"
#include "QVXExternalDeviceCollection.h"
#include "QVXGlobalHelpers.h"
#include "QVXGXCtrl.h"
#include "QVXStravoGXTestController.h"
#include "QVXTreadmillController.h"
#include "QVXUIHooks.h"
#include "QVXVKTRBoss.h"
#include "QVXVariable.h"
#include "QVXVisit.h"
#include "QVXWorkstation.h"

#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace
{
// Shared by every screen: the stage panel's second line turns through
// time, load and the second value, one a call.
int s_stagePanelCounter = 0;

constexpr QVXColorRef PANEL_YELLOW = QVXRGB(255, 255, 0);
constexpr int HIDE = 0;
constexpr int SHOW = 1;
constexpr int KEEP = -1;
// Device types of the exercise devices that the driver library runs itself.
constexpr int DEVICE_TYPE_OWN_BIKE = 17;
constexpr int DEVICE_TYPE_OWN_TREADMILL = 18;
// Treadmills that need longer before they take a command.
constexpr int SLOW_TREADMILLS[] = {14, 15, 16};
constexpr int SLOW_TREADMILL_DELAY = 8;
// The stage types of a protocol.
constexpr int STAGE_EXERCISE = 1;
constexpr int STAGE_RECOVERY = 2;
// Channels the screen puts into the test's data, stored as tenths.
constexpr int16_t SCREEN_CHANNEL_MULTIPLIER = 10;
// The device-range check's channels.
constexpr int CHANNEL_GRADE = 1070;
constexpr int CHANNEL_SPEED = 1072;
constexpr int CHANNEL_LOAD = 1073;
constexpr int CHANNEL_RPM = 1132;
// The visit's flags that say it holds an exercise test, and of which kind.
constexpr QVXVisit::TestFlag EXERCISE_TEST_FLAGS[] = {QVXVisit::BikeTest, QVXVisit::TreadmillTest,
                                                      QVXVisit::NKTStandardTest, QVXVisit::NKTCanopyTest,
                                                      QVXVisit::NKTVentTest};

std::string Format(const std::string& format, double value)
{
    char text[128];
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

std::string FormatInt2(const std::string& format, int first, int second)
{
    char text[128];
    std::snprintf(text, sizeof text, format.c_str(), first, second);
    return text;
}

void ReportAssert(const char* format, int value)
{
    char message[160];
    std::snprintf(message, sizeof message, format, value);
    ReportAssertFailure(0, __FILE__, __LINE__, message);
}

// The speed's display units are the program's setting: a database without
// the speed among its variables still shows speeds in them.
const QVXVariable* SpeedVariable(const QVXVariablesCollection& variables)
{
    static const QVXVariable bareSpeed = []
    {
        QVXVariable speed;
        speed.SetVariableId(QVXGXDlg::VAR_SPEED);
        return speed;
    }();
    const int index = variables.FindVariable(QVXGXDlg::VAR_SPEED);
    return index >= 0 ? variables.GetItemAs(index) : &bareSpeed;
}

QVXOleDateTime LocalNow()
{
    const std::tm now = QVXGetWallClock().LocalNow();
    return QVXOleDateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
                          now.tm_sec);
}

// The state's controls: Start, AutoCal, End, Start Exercise, Start Rec,
// Next Stage, Pause, Back, view button with the configuration name, clock
// and prompt; then the prompt's text.
struct StateControls
{
    int first;
    int last;
    std::array<int, 11> shown;
    int prompt;
};

const StateControls STATE_TABLE[] = {
    {101, 101, {HIDE, HIDE, HIDE, HIDE, HIDE, HIDE, HIDE, SHOW, SHOW, HIDE, HIDE}, 0},
    {102, 102, {HIDE, KEEP, HIDE, HIDE, HIDE, HIDE, HIDE, SHOW, SHOW, HIDE, SHOW}, 0},
    {103, 105, {HIDE, HIDE, SHOW, HIDE, HIDE, HIDE, HIDE, HIDE, HIDE, SHOW, SHOW}, IDS_GX_TESTING},
    {106, 108, {HIDE, HIDE, SHOW, SHOW, HIDE, HIDE, HIDE, HIDE, HIDE, SHOW, SHOW}, IDS_GX_REST},
    {110, 115, {SHOW, HIDE, HIDE, HIDE, HIDE, HIDE, KEEP, SHOW, HIDE, HIDE, SHOW}, IDS_GX_PRESS_START},
    {116, 117, {HIDE, HIDE, SHOW, HIDE, SHOW, SHOW, KEEP, HIDE, HIDE, SHOW, SHOW}, 0},
    {118, 119, {HIDE, HIDE, SHOW, HIDE, SHOW, HIDE, KEEP, HIDE, HIDE, SHOW, SHOW}, 0},
    {120, 120, {HIDE, HIDE, SHOW, HIDE, SHOW, HIDE, HIDE, HIDE, HIDE, SHOW, SHOW}, IDS_GX_EXERCISE},
    {121, 122, {HIDE, HIDE, SHOW, HIDE, HIDE, SHOW, SHOW, HIDE, HIDE, SHOW, SHOW}, 0},
    {123, 124, {HIDE, HIDE, SHOW, HIDE, HIDE, HIDE, KEEP, HIDE, HIDE, SHOW, SHOW}, 0},
    {125, 125, {HIDE, HIDE, SHOW, HIDE, HIDE, HIDE, KEEP, HIDE, HIDE, SHOW, SHOW}, IDS_GX_RECOVERY},
};
} // namespace

void QVXGXDlg::ResetStagePanelCounter()
{
    s_stagePanelCounter = 0;
}

void QVXGXDlg::ShowControl(int id, bool shown)
{
    if (QWidget* control = Control(id))
        control->setVisible(shown);
}

void QVXGXDlg::SetStatusLine(const std::string& text, bool secondLine, int controlId)
{
    auto* box = ControlAs<QTextEdit>(controlId);
    if (box == nullptr)
    {
        ReportAssertFailure(0, __FILE__, __LINE__, "Text control does not exist.");
        return;
    }
    const std::string current = box->toPlainText().toStdString();
    const size_t feed = current.find('\n');
    std::string first = feed == std::string::npos ? current : current.substr(0, feed);
    std::string second = feed == std::string::npos ? std::string() : current.substr(feed);
    if (!secondLine)
    {
        first = text;
        second.clear();
    }
    else
        second = "\n" + text;
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, QVXToQColor(PANEL_YELLOW));
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    box->setPlainText(QString::fromStdString(first + second));
    box->repaint();
}

void QVXGXDlg::SetStatusLineById(int stringId, bool secondLine, int controlId)
{
    SetStatusLine(QVXGXLoadString(stringId), secondLine, controlId);
}

void QVXGXDlg::ShowReadyCountdown(int seconds)
{
    if (seconds <= 0)
    {
        SetStatusLine("", false, IDC_PROMPT);
        return;
    }
    char text[80];
    std::snprintf(text, sizeof text, "%s: %.2d:%.2d", QVXGXLoadString(IDS_GX_READY_IN).c_str(),
                  (seconds / 60) % 60, seconds % 60);
    SetStatusLine(text, false, IDC_PROMPT);
}

void QVXGXDlg::OnTimer()
{
    if (!m_readyAt)
    {
        m_readyTimer->stop();
        return;
    }
    const auto left = *m_readyAt - QVXGetWallClock().Now();
    const int remaining = int(std::lround(std::chrono::duration<double>(left).count()));
    ShowReadyCountdown(remaining);
    if (remaining > 0)
        return;
    m_readyAt.reset();
    m_readyTimer->stop();
    ShowControl(IDC_AUTOCAL, true);
    SetStatusLineById(IDS_GX_PRESS_CALIBRATION, false, IDC_PROMPT);
}

void QVXGXDlg::ShowStateControls(int state)
{
    const StateControls* entry = nullptr;
    for (const StateControls& candidate : STATE_TABLE)
        if (state >= candidate.first && state <= candidate.last)
            entry = &candidate;
    if (entry == nullptr)
        return;
    m_screenState = state;
    const int ids[] = {IDC_START,          IDC_AUTOCAL,    IDC_END,   IDC_START_EXERCISE,
                       IDC_START_RECOVERY, IDC_NEXT_STAGE, IDC_PAUSE, IDC_BACK};
    for (size_t index = 0; index < std::size(ids); ++index)
        if (entry->shown[index] != KEEP)
            ShowControl(ids[index], entry->shown[index] == SHOW);
    ShowControl(IDC_VIEW, entry->shown[8] == SHOW);
    ShowControl(IDC_CONFIG_NAME, entry->shown[8] == SHOW);
    ShowControl(IDC_CLOCK, entry->shown[9] == SHOW);
    ShowControl(IDC_PROMPT, entry->shown[10] == SHOW);
    ShowControl(IDC_EVENT, false);
    // A treadmill ramp has no stages to step through.
    if ((state == STATE_BIKE_STAGES || state == STATE_TREADMILL_STAGES) && m_pProtocol != nullptr &&
        m_pProtocol->IsRamp() && m_pProtocol->GetDeviceType() == 0)
        ShowControl(IDC_NEXT_STAGE, false);
    if (entry->prompt != 0)
        SetStatusLineById(entry->prompt, false, IDC_PROMPT);
    if (entry->shown[9] == SHOW)
        Clock()->repaint();
    if (state != STATE_AWAITING_CALIBRATION)
        return;

    // Awaiting calibration: the room, the sample pump, the flow zero, then
    // the warm-up of the analyzer and the pump.
    if (m_context.readAmbient)
        m_context.readAmbient(this);
    QVXVKTRBoss* boss = m_context.hardware;
    if (boss != nullptr)
        boss->SetSwitch(IOSW_GXVacuum, true);
    if (m_context.zeroFlow)
        m_context.zeroFlow(this);
    int remaining = 0;
    if (boss != nullptr)
        for (int switchId : {int(IOSW_MainDevPwr), int(IOSW_GXVacuum)})
        {
            int secondsOn = 0;
            int minimumRuntime = 0;
            if (!boss->IsSwitchReady(switchId, secondsOn, minimumRuntime))
                remaining = std::max(remaining, minimumRuntime - secondsOn);
        }
    if (remaining <= 0)
    {
        ShowControl(IDC_AUTOCAL, true);
        SetStatusLineById(IDS_GX_PRESS_CALIBRATION, false, IDC_PROMPT);
        return;
    }
    ShowControl(IDC_AUTOCAL, false);
    ShowReadyCountdown(remaining);
    m_readyAt = QVXGetWallClock().Now() + std::chrono::seconds(remaining);
    m_readyTimer->start();
}

int QVXGXDlg::OnStatus(int code, int parameter)
{
    switch (code)
    {
    case STATUS_COMMUNICATION_ERROR:
    case STATUS_TIMED_OUT:
        EndByCommunicationFailure(code, parameter);
        break;
    case STATUS_NEW_BREATH:
        ProcessNewBreath();
        break;
    case STATUS_CLOCK:
        RunClock(parameter);
        break;
    case STATUS_CALIBRATION_STEP1:
    case STATUS_CALIBRATION_STEP2:
        OnCalibrationStep(code, parameter);
        break;
    case STATUS_AUTO_ZERO:
        if (parameter == QVXTestController::PARAM_FAILED)
            QVXMessageBox(QVXGXLoadString(IDS_GX_FLOW_OFFSET), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        else if (parameter != QVXTestController::PARAM_SUCCEEDED &&
                 parameter != QVXTestController::PARAM_BEGINS)
        {
            char message[80];
            std::snprintf(message, sizeof message, "Invalid auto zero flow substate: %ld.", long(parameter));
            ReportAssertFailure(0, __FILE__, __LINE__, message);
        }
        break;
    default:
        if (code >= STATE_ENDED && code <= STATE_OTHER_RECOVERY)
        {
            ShowStateControls(code);
            emit StateShown(code);
        }
        break;
    }
    return 0;
}

void QVXGXDlg::EndByCommunicationFailure(int code, int parameter)
{
    std::string message =
        QVXGXLoadString(code == STATUS_TIMED_OUT ? IDS_GX_TIMED_OUT : IDS_GX_COMMUNICATION_ERROR);
    message += "\n";
    if (m_context.hardware != nullptr)
        message += m_context.hardware->GetDeviceNames(parameter);
    if (code == STATUS_COMMUNICATION_ERROR)
        message = QVXConnectionErrorText(m_context.hardware, parameter, message);
    QVXMessageBox(message, QVX_MB_OK, QVX_MB_ICONNONE);
    if (!m_bCalibrating && m_bRunning)
        OnEndTest();
}

void QVXGXDlg::ProcessNewBreath()
{
    if (m_pGXTest == nullptr)
        return;
    int after = 0;
    {
        // The worker appends to the raw data the derived data and the
        // server read.
        std::unique_lock<std::mutex> lock;
        if (std::mutex* appending = SourceDataMutex())
            lock = std::unique_lock<std::mutex>(*appending);
        const int before = m_derived.GetBreathCount();
        const uint32_t unmeasured = m_derived.GetUnmeasuredValues();
        m_derived.AddNewBreath(m_avgType);
        after = m_derived.GetBreathCount();
        if (after <= before && before != 0)
            return;
        if (m_calc != nullptr)
            m_calc->NewGXBreathAdded();
        m_pGXTest->SetEndTime(LocalNow());
        if (after <= 0)
            return;
        m_nBreathCount = after;
        const int row = m_gridBxB->GetRowCount() + 1;
        m_gridBxB->setUpdatesEnabled(false);
        m_gridBxB->SetRowCount(row);
        // The row's cells tell the view of their change once, not per look.
        m_gridBxB->Sheet().SetReDraw(false);
        RefreshBxBRow(row);
        // A breath that brings a value the test lacked so far (the first
        // work after a rest at 0 W) gives it to the rows shown before it.
        if (m_derived.GetUnmeasuredValues() != unmeasured)
            for (int column = 1; column <= QVXGXDlgSettings::BxBColumnCount; ++column)
                RefreshBxBColumn(column);
        m_gridBxB->Sheet().SetReDraw(true);
        m_gridBxB->setUpdatesEnabled(true);
        m_gridBxB->SetTopRow(std::max(FirstBreathRow(), row - 1));
        if (m_calc != nullptr)
            m_calc->AddNewBreath();
    }
    if (++m_nBreathsSinceStore >= BREATHS_PER_STORE)
    {
        StoreVisitNow();
        m_nBreathsSinceStore = 0;
    }
    emit BreathShown(after);
}

void QVXGXDlg::RunClock(int seconds)
{
    m_nElapsed = seconds;
    if (!m_bPaused)
        m_nActive = seconds - m_nPaused;
    int stageSeconds = m_nActive - m_nStageStart;
    const int phaseClock = m_nRecoveryStart >= 0   ? seconds - m_nRecoveryStart
                           : m_nExerciseStart >= 0 ? seconds - m_nExerciseStart
                                                   : seconds;
    m_nPhaseClock = phaseClock;
    SetStatusLine(FormatInt2("%d:%02d", phaseClock / 60, phaseClock % 60), true, IDC_CLOCK);
    UpdateStagePanel(phaseClock);
    if (!m_bErgometerScript)
        return;

    const bool ramp = m_pProtocol != nullptr && m_pProtocol->IsRamp();
    if (m_nStage <= 1 && stageSeconds >= m_nErgoStartDelay && m_pErgometer != nullptr &&
        m_nErgoState == ERGO_WAITING)
    {
        m_nErgoState = ERGO_RUNNING;
        if (ramp)
        {
            m_pErgometer->SetSetpoint(0, m_pErgometer->GetMinimum(0));
            if (m_nDeviceKind == QVXErgometerController::TypeTreadmill)
                m_pErgometer->SetSetpoint(1, m_pErgometer->GetMinimum(1));
        }
        else
            m_pErgometer->GoToStage(m_nStage);
    }
    if (m_pErgometer != nullptr && m_nErgoState == ERGO_RUNNING)
    {
        m_pErgometer->Poll();
        m_nErgoState = m_pErgometer->GetState();
    }
    if (stageSeconds == m_nStageSecond)
        return;
    m_nStageSecond = stageSeconds;
    // The recovery's stage time counts from the next tick: a recovery that
    // the last exercise stage's end began now keeps its first stage.
    const int phase = m_nPhase;
    if (phase == PHASE_EXERCISE && m_nErgoState == ERGO_RUNNING)
    {
        if (!ramp)
        {
            if (stageSeconds >= m_nStageDuration)
            {
                if (m_nStage == m_nExerciseStages)
                    OnStartRecovery();
                else
                    AdvanceStage();
            }
        }
        else if (m_nDeviceKind == QVXErgometerController::TypeBike)
        {
            if (stageSeconds > m_nFreewheelTime || m_bNoFreewheel)
            {
                if (!m_bRampStarted)
                {
                    stageSeconds = 0;
                    m_nFreewheelTime = 0;
                    m_bNoFreewheel = true;
                    m_bRampStarted = true;
                    m_nStageStart = m_nActive;
                    OnStatus(STATE_BIKE_LAST_STAGE, 0);
                }
                if (m_pErgometer != nullptr && !m_bPaused)
                    m_pErgometer->RampStep(stageSeconds);
            }
        }
        else if (m_pErgometer != nullptr && !m_bPaused)
            m_pErgometer->RampStep(stageSeconds);
    }
    if (phase == PHASE_RECOVERY && stageSeconds >= m_nStageDuration)
    {
        if (m_nStage == m_nStageCount)
            OnEndTest();
        else
            AdvanceStage();
    }
}

void QVXGXDlg::MarkVisitTestKind()
{
    QVXVisit* visit = m_context.visit;
    if (visit == nullptr || m_pGXTest == nullptr)
        return;
    for (QVXVisit::TestFlag flag : EXERCISE_TEST_FLAGS)
        visit->SetTestFlag(flag, 0);
    QVXVisit::TestFlag flag = QVXVisit::BikeTest;
    switch (ScriptType())
    {
    case SCRIPT_BIKE:
    case SCRIPT_OTHER:
        flag = QVXVisit::BikeTest;
        break;
    case SCRIPT_TREADMILL:
        flag = QVXVisit::TreadmillTest;
        break;
    case SCRIPT_METABOLIC:
        flag = QVXVisit::NKTStandardTest;
        break;
    case SCRIPT_CANOPY:
        flag = QVXVisit::NKTCanopyTest;
        break;
    case SCRIPT_DIRECT_CONNECT:
        flag = QVXVisit::NKTVentTest;
        break;
    default:
        ReportAssert(QVXGXLoadString(IDS_GX_INVALID_SCRIPT_TYPE).c_str(), ScriptType());
        return;
    }
    visit->SetTestFlag(flag, 1);
    m_pGXTest->SetModified(true);
}

int QVXGXDlg::EnsureExerciseStart()
{
    if (m_nExerciseStart < 0)
        m_nExerciseStart = m_nElapsed;
    return m_nExerciseStart;
}

int QVXGXDlg::EnsureRecoveryStart()
{
    if (m_nRecoveryStart < 0)
        m_nRecoveryStart = m_nElapsed;
    return m_nRecoveryStart;
}

std::unique_ptr<QVXStravoGXTestController> QVXGXDlg::MakeTestController()
{
    if (m_context.hardware == nullptr)
        return nullptr;
    return std::make_unique<QVXStravoGXTestController>(m_context.hardware, &m_bridge);
}

std::unique_ptr<QVXErgometerController>
QVXGXDlg::MakeErgometer(int scriptType, const QVXExternalDevice* device, bool attached)
{
    const QVXStravoRegistry* settings = m_context.settings;
    const int configured = settings == nullptr              ? 0
                           : scriptType == SCRIPT_TREADMILL ? settings->General.nTreadmillID
                                                            : settings->General.nBikeID;
    QVXExProtocol* protocol = m_pProtocol;
    if (scriptType == SCRIPT_BIKE)
    {
        if (configured == 0)
            return std::make_unique<QVXBikeController>(nullptr, protocol);
        if (!attached && device != nullptr)
        {
            if (device->GetType() == DEVICE_TYPE_OWN_BIKE)
                return nullptr;
            return std::make_unique<QVXCardioContBikeController>(device, protocol);
        }
        return std::make_unique<QVXBikeController>(device, protocol);
    }
    if (configured == 0)
        return std::make_unique<QVXTreadmillController>(nullptr, protocol);
    if (!attached && device != nullptr)
    {
        if (device->GetType() == DEVICE_TYPE_OWN_TREADMILL)
            return nullptr;
        return std::make_unique<QVXCardioContTMController>(device, protocol);
    }
    return std::make_unique<QVXTreadmillController>(device, protocol);
}

QVXExProtocol* QVXGXDlg::SelectedProtocol()
{
    return m_panels != nullptr ? m_panels->GetSelectedProtocol() : nullptr;
}

bool QVXGXDlg::PrepareTestController()
{
    if (m_pGXController == nullptr)
        return true;
    m_pGXController->SetTestRecord(m_context.visit, m_context.calibration);
    m_pGXController->SetErgometer(m_pErgometer.get());
    const QVXStravoRegistry* settings = m_context.settings;
    int ergometerDevice = -1;
    if (settings != nullptr && ScriptType() == SCRIPT_BIKE && settings->General.nBikeID != 0)
        ergometerDevice = m_context.bikeDevice;
    if (settings != nullptr && ScriptType() == SCRIPT_TREADMILL && settings->General.nTreadmillID != 0)
        ergometerDevice = m_context.treadmillDevice;
    m_pGXController->SetErgometerDevice(ergometerDevice);
    m_pGXController->SetHeartRateDevice(m_context.heartRateDevice);
    m_pGXController->SetPulseOximeterDevice(m_context.pulseOximeterDevice);
    return m_pGXController->ConnectDevices();
}

void QVXGXDlg::StartTestController()
{
    if (m_pGXController == nullptr)
        return;
    m_pGXController->StartThread();
    m_pGXController->PostThreadCommand(QVXStravoGXTestController::COMMAND_START_TEST, 0);
}

void QVXGXDlg::EndTestController()
{
    if (m_pGXController == nullptr)
        return;
    m_pGXController->PostThreadCommand(QVXStravoGXTestController::COMMAND_END_TEST, 0);
    m_pGXController->StopThread();
}

bool QVXGXDlg::MayStartTest()
{
    if (ScriptType() == SCRIPT_NONE && ReportMissingSetUp())
        return false;

    m_bErgometerScript = false;
    m_bEnding = false;
    m_nElapsed = 0;
    m_nExerciseStart = -1;
    m_nRecoveryStart = -1;
    m_nStageSecond = 0;
    m_nStageStart = 0;
    m_nErgoState = ERGO_IDLE;
    m_pProtocol = nullptr;
    m_pStages = nullptr;
    m_nPhase = PHASE_REST;
    const int type = ScriptType();
    m_bErgometerScript = type == SCRIPT_BIKE || type == SCRIPT_TREADMILL;
    bool good = true;

    if (m_bErgometerScript)
    {
        m_pProtocol = SelectedProtocol();
        if (m_pProtocol == nullptr)
        {
            // Stages, ramp and device range all come from the protocol.
            QVXMessageBox(QVXGXLoadString(IDS_GX_NO_PROTOCOL), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
            return false;
        }
        if (m_pDataStore != nullptr && !m_pProtocol->GetKey().GetKey().empty())
            m_pDataStore->Load(m_pProtocol);
        m_pStages = &m_pProtocol->GetStages();
        m_pStages->SetCurrentIndex(0);

        QVXExternalDeviceCollection devices;
        if (m_pDataStore != nullptr)
            m_pDataStore->Load(&devices);
        if (m_pGXController != nullptr)
            m_pGXController->SetErgometer(nullptr);
        m_pErgometer.reset();

        const QVXStravoRegistry* settings = m_context.settings;
        const bool treadmill = type == SCRIPT_TREADMILL;
        const int configured = settings == nullptr ? 0
                               : treadmill         ? settings->General.nTreadmillID
                                                   : settings->General.nBikeID;
        const int treadmillId = settings != nullptr ? settings->General.nTreadmillID : 0;
        m_nErgoStartDelay = std::find(std::begin(SLOW_TREADMILLS), std::end(SLOW_TREADMILLS), treadmillId) !=
                                    std::end(SLOW_TREADMILLS)
                                ? SLOW_TREADMILL_DELAY
                                : 1;
        const QVXExternalDevice* device = nullptr;
        for (int index = 0; index < devices.GetCount() && configured != 0; ++index)
            if (devices.GetItemAs(index)->GetID() == configured)
                device = devices.GetItemAs(index);
        const int deviceIndex = treadmill ? m_context.treadmillDevice : m_context.bikeDevice;
        const bool attached = configured != 0 && deviceIndex >= 0;
        m_pErgometer = MakeErgometer(type, device, attached);
        m_nDeviceKind = treadmill ? QVXErgometerController::TypeTreadmill : QVXErgometerController::TypeBike;
        if (m_pErgometer != nullptr)
        {
            const int port = settings == nullptr ? 0
                             : treadmill         ? settings->General.nTreadmillPort
                                                 : settings->General.nBikePort;
            if (!m_pErgometer->Initialize(m_context.executablePath, port, &QVXGXBridge::DriverNotify,
                                          &m_bridge))
            {
                QVXMessageBox(QVXGXLoadString(IDS_GX_ERGOMETER_ERROR), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
                m_pErgometer.reset();
                good = false;
            }
        }
        ResetStageState();
        if (device != nullptr)
        {
            m_nDeviceKind = device->GetType();
            if (!CheckProtocolAgainstDevice(device))
                good = false;
        }
        if (m_pProtocol->IsRamp() && good && m_pErgometer != nullptr)
        {
            if (m_pProtocol->GetDeviceType() == 0)
                m_pErgometer->SetupRamp(m_pGXTest->GetExRampSpeed(), m_pGXTest->GetExRampMETs(),
                                        m_pGXTest->GetExRampTime());
            else if (m_pProtocol->GetDeviceType() == 1)
                m_pErgometer->SetupRamp(m_pGXTest->GetExRampWatts(), 0, 0);
        }
    }

    if (m_pGXController == nullptr)
        m_pGXController = MakeTestController();
    if (!PrepareTestController())
        return false;
    return good;
}

void QVXGXDlg::OnStartTest()
{
    QVXVisit* visit = m_context.visit;
    if (visit == nullptr || m_pGXTest == nullptr)
        return;
    const bool replacing = visit->HasExerciseTestFlag();
    if (replacing && QVXMessageBox(QVXGXLoadString(IDS_GX_REPLACE_TEST), QVX_MB_YESNO, QVX_MB_ICONEXCLAMATION,
                                   QVX_IDNO) != QVX_IDYES)
        return;
    // A Start refused leaves the stored test as it was.
    if (!MayStartTest())
        return;
    // Until its first breath the run replaces nothing: the stored test, or
    // a visit's having none, comes back when it ends without one.
    m_nStateBeforeRun = m_screenState;
    if (replacing)
    {
        KeepStoredTestAside();
        m_gridBxB->clearSpans();
        m_gridBxB->SetRowCount(1);
        m_pGXTest->ResetRealTimeData();
        m_panels->PrepareNewTest();
        if (m_calc != nullptr)
        {
            m_calc->InitializeGXCalc(-1);
            m_calc->RedrawGXGraphs();
        }
    }
    m_panels->ApplyDeadSpace();
    // A visit without a test keeps what its pages gave the run.
    if (!replacing)
        KeepStoredTestAside();
    const int type = ScriptType();
    m_panels->setEnabled(false);
    int clockLabel = 0;
    int state = 0;
    switch (type)
    {
    case SCRIPT_METABOLIC:
        clockLabel = IDS_GX_TOTAL_TIME;
        state = STATE_METABOLIC;
        break;
    case SCRIPT_DIRECT_CONNECT:
        clockLabel = IDS_GX_TOTAL_TIME;
        state = STATE_DIRECT_CONNECT;
        break;
    case SCRIPT_CANOPY:
        clockLabel = IDS_GX_TOTAL_TIME;
        state = STATE_CANOPY;
        break;
    case SCRIPT_BIKE:
        clockLabel = IDS_GX_REST_TIME;
        state = STATE_BIKE_REST;
        break;
    case SCRIPT_TREADMILL:
        clockLabel = IDS_GX_REST_TIME;
        state = STATE_TREADMILL_REST;
        break;
    case SCRIPT_OTHER:
        clockLabel = IDS_GX_REST_TIME;
        state = STATE_OTHER_REST;
        break;
    default:
        break;
    }
    if (clockLabel != 0)
    {
        SetStatusLineById(clockLabel, false, IDC_CLOCK);
        OnStatus(state, 0);
    }
    m_bRunning = true;
    MarkVisitTestKind();
    OnViewButton();

    m_pGXTest->SetModified(true);
    m_derived.Initialize(&m_pGXTest->GetRawData(), &m_pGXTest->GetManuallyEnteredData(), m_pPatient, visit);
    m_nBreathCount = 0;
    QVXGXSourceData& raw = m_pGXTest->GetRawData();
    std::vector<CHANNEL_ID> channels;
    if (type == SCRIPT_BIKE)
        channels = {CHAN_Watts, CHAN_RPM};
    else if (type == SCRIPT_TREADMILL)
        channels = {CHAN_SpeedKPH, CHAN_Grade};
    channels.push_back(CHAN_HR);
    channels.push_back(CHAN_SPO2Pct);
    for (CHANNEL_ID channel : channels)
        raw.AddChannel(channel, SCREEN_CHANNEL_MULTIPLIER, true, QVXSourceData::SAMPLE_WIDTH_16);
    m_nBreathsSinceStore = 0;
    StartTestController();

    m_pGXTest->SetStartTime(LocalNow());
    if (m_context.workstation != nullptr)
    {
        m_pGXTest->SetWorkstation(*m_context.workstation);
        m_pGXTest->SetHardwareID(m_context.workstation->GetHardware().GetHardwareID());
    }
}

void QVXGXDlg::KeepStoredTestAside()
{
    GivenUpTest givenUp{*m_pGXTest, {}};
    static_assert(std::size(EXERCISE_TEST_FLAGS) == std::tuple_size_v<decltype(givenUp.flags)>);
    for (size_t index = 0; index < std::size(EXERCISE_TEST_FLAGS); ++index)
        givenUp.flags[index] = m_context.visit->GetTestFlag(EXERCISE_TEST_FLAGS[index]);
    m_givenUp = std::move(givenUp);
}

bool QVXGXDlg::PutBackStoredTest()
{
    if (!m_givenUp)
        return false;
    GivenUpTest givenUp = std::move(*m_givenUp);
    m_givenUp.reset();
    if (m_pGXTest == nullptr || m_context.visit == nullptr)
        return false;
    {
        // Under the worker's lock, should it not have stopped yet.
        std::unique_lock<std::mutex> lock;
        if (std::mutex* appending = SourceDataMutex())
            lock = std::unique_lock<std::mutex>(*appending);
        if (m_pGXTest->GetRawData().GetTracePointCount() > 0)
            return false;
        *m_pGXTest = std::move(givenUp.test);
    }
    for (size_t index = 0; index < std::size(EXERCISE_TEST_FLAGS); ++index)
        m_context.visit->SetTestFlag(EXERCISE_TEST_FLAGS[index], givenUp.flags[index]);
    m_panels->ShowStoredTestAgain();
    if (m_calc != nullptr)
    {
        m_calc->InitializeGXCalc(-1);
        m_calc->RedrawGXGraphs();
    }
    return true;
}

void QVXGXDlg::ResetStageState()
{
    m_nStageCount = 0;
    m_nStage = 0;
    m_nExerciseStages = 0;
    m_nRecoveryStages = 0;
    m_nProtocolDevice = 0;
    m_nFreewheelTime = 0;
    m_nExerciseStart = -1;
    m_nRecoveryStart = -1;
    m_nStageStart = 0;
    m_nStageDuration = 0;
    m_nStageSecond = 0;
    m_nErgoState = ERGO_IDLE;
    m_bNoFreewheel = false;
    m_bRampStarted = false;
    m_bNextStageRequested = false;
    if (m_pProtocol == nullptr || !m_bErgometerScript)
        return;
    m_nProtocolDevice = m_pProtocol->GetDeviceType();
    m_pStages = &m_pProtocol->GetStages();
    m_nExerciseStages = m_pProtocol->CountStagesOfType1();
    m_nRecoveryStages = m_pProtocol->CountStagesOfType2();
    m_nStageCount = m_pStages->GetCount();
    if (m_pProtocol->IsRamp())
    {
        m_nExerciseStages = 0;
        if (m_nProtocolDevice == 1 && m_pGXTest != nullptr)
        {
            m_nFreewheelTime = m_pGXTest->GetExRampFreewheelTime();
            m_bNoFreewheel = m_nFreewheelTime == 0;
        }
    }
}

void QVXGXDlg::OnStartExercise()
{
    // The exercise begins only once the operator has confirmed it: No
    // leaves the test resting with nothing marked.
    if (m_pErgometer != nullptr && QVXMessageBox(QVXGXLoadString(IDS_GX_CONFIRM_EXERCISE), QVX_MB_YESNO,
                                                 QVX_MB_ICONEXCLAMATION, QVX_IDYES) != QVX_IDYES)
        return;
    m_nPhase = PHASE_EXERCISE;
    m_nExerciseStart = m_nElapsed;
    if (m_pGXTest != nullptr)
        m_pGXTest->SetStartExerciseTime(m_nElapsed);
    if (m_calc != nullptr)
        m_calc->RTMarkExerciseStart();
    if (m_pErgometer != nullptr)
    {
        if (!m_pErgometer->Start())
            ReportAssertFailure(0, __FILE__, __LINE__, "Failed to start ergometer.");
        m_nErgoState = m_nDeviceKind == QVXErgometerController::TypeTreadmill ? ERGO_WAITING : ERGO_RUNNING;
        m_pErgometer->SetSetpoint(0, m_pErgometer->GetMinimum(0));
        m_pErgometer->SetSetpoint(1, m_pErgometer->GetMinimum(1));
    }
    AdvanceStage();
    UpdateStagePanel(0);
    SetStatusLineById(IDS_GX_EXERCISE_TIME, false, IDC_CLOCK);
    const int exerciseStages = m_pProtocol != nullptr ? m_pProtocol->CountStagesOfType1() : 0;
    switch (ScriptType())
    {
    case SCRIPT_BIKE:
        OnStatus(exerciseStages > 1 ? STATE_BIKE_STAGES : STATE_BIKE_LAST_STAGE, 0);
        break;
    case SCRIPT_TREADMILL:
        OnStatus(exerciseStages > 1 ? STATE_TREADMILL_STAGES : STATE_TREADMILL_LAST_STAGE, 0);
        break;
    case SCRIPT_OTHER:
        OnStatus(STATE_OTHER_EXERCISE, 0);
        break;
    default:
        break;
    }
}

void QVXGXDlg::OnNextStage()
{
    if (m_bPaused)
        return;
    m_bNextStageRequested = true;
    AdvanceStage();
    UpdateStagePanel(0);
}

void QVXGXDlg::OnStartRecovery()
{
    if (m_bPaused)
        return;
    m_nPhase = PHASE_RECOVERY;
    m_nRecoveryStart = m_nElapsed;
    if (m_pGXTest != nullptr)
        m_pGXTest->SetStartRecoveryTime(m_nElapsed);
    if (m_calc != nullptr)
        m_calc->RTMarkRecoveryStart();
    const int recoveryStages = m_pProtocol != nullptr ? m_pProtocol->CountStagesOfType2() : 0;
    if (recoveryStages > 0)
    {
        m_nStage = m_nExerciseStages;
        AdvanceStage();
    }
    else if (ScriptType() != SCRIPT_OTHER)
    {
        OnEndTest();
        return;
    }
    UpdateStagePanel(0);
    SetStatusLineById(IDS_GX_RECOVERY_TIME, false, IDC_CLOCK);
    switch (ScriptType())
    {
    case SCRIPT_BIKE:
        OnStatus(recoveryStages > 1 ? STATE_BIKE_RECOVERY_STAGES : STATE_BIKE_RECOVERY_LAST, 0);
        break;
    case SCRIPT_TREADMILL:
        OnStatus(recoveryStages > 1 ? STATE_TREADMILL_RECOVERY_STAGES : STATE_TREADMILL_RECOVERY_LAST, 0);
        break;
    case SCRIPT_OTHER:
        OnStatus(STATE_OTHER_RECOVERY, 0);
        break;
    default:
        break;
    }
}

void QVXGXDlg::OnEndTest()
{
    m_bEnding = true;
    m_nPhase = PHASE_ENDED;
    EndTestController();
    if (QVXMessageBox(QVXGXLoadString(IDS_GX_TURN_PUMP_OFF), QVX_MB_YESNO, QVX_MB_ICONNONE, QVX_IDNO) ==
            QVX_IDYES &&
        m_context.hardware != nullptr)
        m_context.hardware->SetSwitch(IOSW_GXVacuum, false);
    if (m_pErgometer != nullptr && m_nErgoState == ERGO_RUNNING)
        m_pErgometer->Stop();
    // A new run that ends before its first breath leaves the stored test
    // it was to replace as it was, on screen and in the database.
    const bool putBack = PutBackStoredTest();
    if (!putBack && m_pGXTest != nullptr)
    {
        m_pGXTest->SetEndTime(LocalNow());
        m_pGXTest->SetStartExerciseTime(EnsureExerciseStart());
        m_pGXTest->SetStartRecoveryTime(EnsureRecoveryStart());
        // Breaths added live leave the exercise and recovery breaths where
        // the last full computation found them: detect on the whole test.
        ComputeDerivedData();
        m_pGXTest->SetATElapsedTime(m_derived.DetectAT());
        m_pGXTest->SetRCElapsedTime(m_derived.DetectRC());
        m_pGXTest->SetModified(true);
    }
    if (!putBack)
        StoreVisitNow();
    m_nBreathsSinceStore = 0;
    m_bRunning = false;
    m_bDataChanged = true;
    OnViewButton();
    m_panels->setEnabled(true);
    m_panels->RefreshEnabling();
    m_gridBxB->SetTopRow(FirstBreathRow());
    // A visit that had no test is ready for one again.
    const bool noTest = putBack && m_context.visit != nullptr && !m_context.visit->HasExerciseTestFlag();
    OnStatus(noTest ? m_nStateBeforeRun : STATE_ENDED, 0);
}

void QVXGXDlg::UpdateStagePanel(int seconds)
{
    const int type = ScriptType();
    if ((type != SCRIPT_BIKE && type != SCRIPT_TREADMILL) || seconds % 3 != 0)
        return;
    std::string first;
    if (m_nPhase == PHASE_REST)
        first = QVXGXLoadString(IDS_GX_REST);
    else if (m_nPhase == PHASE_EXERCISE && m_pProtocol != nullptr && m_pProtocol->IsRamp())
        first =
            QVXGXLoadString(m_nProtocolDevice == 1 && !m_bNoFreewheel ? IDS_GX_FREEWHEEL : IDS_GX_RAMPING);
    else if (m_nPhase == PHASE_EXERCISE)
        first = FormatInt2(QVXGXLoadString(IDS_GX_STAGE_OF), m_nStage, m_nExerciseStages);
    else
        first = FormatInt2(QVXGXLoadString(IDS_GX_STAGE_OF), m_nStage - m_nExerciseStages,
                           m_nStageCount - m_nExerciseStages);
    SetStatusLine(first, false, IDC_PROMPT);
    if (m_nPhase < PHASE_EXERCISE)
        return;
    double load = 0.0;
    double second = 0.0;
    GetCurrentLoad(load, second);
    const bool bike = type == SCRIPT_BIKE;
    std::string line;
    switch (s_stagePanelCounter)
    {
    case 0:
    {
        const int stageSeconds = std::max(0, m_nActive - m_nStageStart);
        line = FormatInt2(QVXGXLoadString(IDS_GX_STAGE_TIME), stageSeconds / 60, stageSeconds % 60);
        break;
    }
    case 1:
        line = Format(QVXGXLoadString(bike ? IDS_GX_WATTS : IDS_GX_SPEED),
                      RoundedToDecimals(load, bike ? 0 : 1));
        break;
    default:
        line = Format(QVXGXLoadString(bike ? IDS_GX_RPM : IDS_GX_GRADE),
                      RoundedToDecimals(second, bike ? 0 : 1));
        break;
    }
    SetStatusLine(line, true, IDC_PROMPT);
    s_stagePanelCounter = (s_stagePanelCounter + 1) % 3;
}

void QVXGXDlg::GetCurrentLoad(double& first, double& second)
{
    first = 0.0;
    second = 0.0;
    const QVXVariable* speed = SpeedVariable(m_variables);
    if (m_pErgometer != nullptr && m_nErgoState == ERGO_RUNNING)
    {
        if (m_nDeviceKind == QVXErgometerController::TypeBike)
            first = RoundedToDecimals(m_pErgometer->GetMeasured(0), 2);
        else if (m_nDeviceKind == QVXErgometerController::TypeTreadmill)
        {
            const double measured = m_pErgometer->GetMeasured(0);
            first = RoundedToDecimals(speed != nullptr ? speed->ToDisplayUnits(measured) : measured, 2);
            const double maximum = m_pErgometer->GetMaximum(0);
            if (std::trunc(speed != nullptr ? speed->ToDisplayUnits(maximum) : maximum) < first)
                first = 0.0;
        }
        second = RoundedToDecimals(m_pErgometer->GetMeasured(1), 2);
        return;
    }
    if (m_nStage <= 0 || m_pStages == nullptr)
        return;
    const QVXExProtocolStage* stage = m_pStages->GetItemAs(m_nStage - 1);
    if (stage == nullptr)
        return;
    if (m_nProtocolDevice == 0)
    {
        first = RoundedToDecimals(
            speed != nullptr ? speed->ToDisplayUnits(stage->GetSpeed()) : stage->GetSpeed(), 2);
        second = stage->GetGrade();
    }
    else
        first = stage->GetWatts();
}

bool QVXGXDlg::CheckProtocolAgainstDevice(const QVXExternalDevice* device)
{
    if (device == nullptr)
    {
        ReportAssertFailure(0, __FILE__, __LINE__, "External device pointer not set.");
        return false;
    }
    m_nDeviceKind = device->GetType();
    struct Bounds
    {
        double minimum = DBL_MAX;
        double maximum = -DBL_MAX;
    };
    Bounds load, rpm, grade, speed;
    const QVXExternalDeviceChannelCollection& channels = device->GetChannels();
    for (int index = 0; index < channels.GetCount(); ++index)
    {
        const QVXExternalDeviceChannel* channel = channels.GetItemAs(index);
        Bounds* bounds = nullptr;
        switch (channel->GetParamsDefID())
        {
        case CHANNEL_LOAD:
            bounds = &load;
            break;
        case CHANNEL_RPM:
            bounds = &rpm;
            break;
        case CHANNEL_GRADE:
            bounds = &grade;
            break;
        case CHANNEL_SPEED:
            bounds = &speed;
            break;
        default:
            break;
        }
        if (bounds != nullptr)
        {
            bounds->minimum = channel->GetMin();
            bounds->maximum = channel->GetMax();
        }
    }
    const QVXVariable* speedVariable = SpeedVariable(m_variables);
    auto display = [speedVariable](double value)
    { return speedVariable != nullptr ? speedVariable->ToDisplayUnits(value) : value; };
    if (speed.minimum != DBL_MAX)
        speed.minimum = RoundedToDecimals(display(speed.minimum), 2);
    if (speed.maximum != -DBL_MAX)
        speed.maximum = RoundedToDecimals(display(speed.maximum), 2);
    const std::string protocolName = m_pProtocol != nullptr ? m_pProtocol->GetName() : std::string();
    const std::string deviceName = device->GetName();
    const std::string speedUnit = speedVariable != nullptr ? speedVariable->GetUnitsText() : std::string();
    bool result = true;
    auto complain = [&](int messageId, int stage, const std::string& value, const std::string& bound)
    {
        char text[512];
        const std::string format = QVXGXLoadString(messageId);
        if (stage > 0)
            std::snprintf(text, sizeof text, format.c_str(), protocolName.c_str(), deviceName.c_str(), stage,
                          value.c_str(), bound.c_str());
        else
            std::snprintf(text, sizeof text, format.c_str(), protocolName.c_str(), deviceName.c_str(),
                          value.c_str(), bound.c_str());
        QVXMessageBox(text, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        result = false;
    };
    auto withUnit = [](double value, const std::string& unit)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%0.1f %s", value, unit.c_str());
        return std::string(text);
    };
    if (m_pProtocol == nullptr)
        return true;
    if (m_pProtocol->IsRamp() && m_pProtocol->GetDeviceType() == 0 && m_pGXTest != nullptr)
    {
        const double rampSpeed = RoundedToDecimals(display(m_pGXTest->GetExRampSpeed()), 2);
        if (rampSpeed < speed.minimum)
            complain(IDS_GX_RANGE_RAMP_LOW, 0, withUnit(rampSpeed, speedUnit),
                     withUnit(speed.minimum, speedUnit));
        if (rampSpeed > speed.maximum)
            complain(IDS_GX_RANGE_RAMP_HIGH, 0, withUnit(rampSpeed, speedUnit),
                     withUnit(speed.maximum, speedUnit));
    }
    const QVXExProtocolStagesCollection& stages = m_pProtocol->GetStages();
    for (int number = 1; number <= stages.GetCount(); ++number)
    {
        const QVXExProtocolStage* stage = stages.GetItemAs(number - 1);
        switch (m_pProtocol->GetDeviceType())
        {
        case 0:
        {
            if (m_nDeviceKind != QVXErgometerController::TypeTreadmill)
            {
                ReportAssert("Invalid external device for treadmill: %d.", m_nDeviceKind);
                return false;
            }
            const double stageSpeed = RoundedToDecimals(display(stage->GetSpeed()), 1);
            if (stageSpeed < speed.minimum && stageSpeed != 0.0)
                complain(IDS_GX_RANGE_STAGE_LOW, number, withUnit(stageSpeed, speedUnit),
                         withUnit(speed.minimum, speedUnit));
            if (stageSpeed > speed.maximum)
                complain(IDS_GX_RANGE_STAGE_HIGH, number, withUnit(stageSpeed, speedUnit),
                         withUnit(speed.maximum, speedUnit));
            if (stage->GetGrade() < grade.minimum)
                complain(IDS_GX_RANGE_STAGE_LOW, number, withUnit(stage->GetGrade(), "%"),
                         withUnit(grade.minimum, "%"));
            if (stage->GetGrade() > grade.maximum)
                complain(IDS_GX_RANGE_STAGE_HIGH, number, withUnit(stage->GetGrade(), "%"),
                         withUnit(grade.maximum, "%"));
            break;
        }
        case 1:
            if (m_nDeviceKind != QVXErgometerController::TypeBike)
            {
                ReportAssert("Invalid external device for bike: %d.", m_nDeviceKind);
                return false;
            }
            if (stage->GetSpeed() < rpm.minimum)
                complain(IDS_GX_RANGE_STAGE_LOW, number, withUnit(stage->GetSpeed(), "RPM"),
                         withUnit(rpm.minimum, "RPM"));
            if (stage->GetSpeed() > rpm.maximum)
                complain(IDS_GX_RANGE_STAGE_HIGH, number, withUnit(stage->GetSpeed(), "RPM"),
                         withUnit(rpm.maximum, "RPM"));
            if (stage->GetWatts() < load.minimum)
                complain(IDS_GX_RANGE_STAGE_LOW, number, withUnit(stage->GetWatts(), "Watts"),
                         withUnit(load.minimum, "Watts"));
            if (stage->GetWatts() > load.maximum)
                complain(IDS_GX_RANGE_STAGE_HIGH, number, withUnit(stage->GetWatts(), "Watts"),
                         withUnit(load.maximum, "Watts"));
            break;
        default:
            ReportAssert("Unknown external device type: %d.", m_pProtocol->GetDeviceType());
            break;
        }
    }
    return result;
}

void QVXGXDlg::AdvanceStage()
{
    if (!m_bErgometerScript || m_bPaused)
        return;
    const bool ramp = m_pProtocol != nullptr && m_pProtocol->IsRamp();
    if (m_nStageCount > 0)
    {
        const bool more = (m_nPhase == PHASE_EXERCISE && m_nStage < m_nExerciseStages) ||
                          (m_nPhase == PHASE_RECOVERY && m_nStage < m_nStageCount);
        if (more)
        {
            m_nStage = std::min(m_nStage + 1, m_nStageCount);
            m_pStages->SetCurrentIndex(m_nStage - 1);
            if (const QVXExProtocolStage* stage = m_pStages->GetItemAs(m_nStage - 1))
                m_nStageDuration = stage->GetDuration();
            m_nStageStart = m_nActive;
            if (m_pErgometer != nullptr)
            {
                if (m_nErgoState != ERGO_RUNNING)
                {
                    m_pErgometer->Start();
                    m_nErgoState =
                        m_nDeviceKind == QVXErgometerController::TypeTreadmill ? ERGO_WAITING : ERGO_RUNNING;
                }
                m_pErgometer->GoToStage(m_nStage);
            }
        }
        else if (m_nPhase == PHASE_EXERCISE && ramp)
            m_nStageStart = m_nExerciseStart;
    }
    else if (m_nPhase == PHASE_EXERCISE && ramp)
        m_nStageStart = m_nExerciseStart;
    if (m_nPhase == PHASE_EXERCISE && ramp && m_nProtocolDevice == 1 && !m_bRampStarted &&
        m_bNextStageRequested)
        m_bNoFreewheel = true;
    if (m_pProtocol == nullptr || !m_pProtocol->IsLastStageOfType())
        return;
    const bool recovery = m_nRecoveryStart >= 0;
    if (ScriptType() == SCRIPT_BIKE)
        OnStatus(recovery ? STATE_BIKE_RECOVERY_LAST : STATE_BIKE_LAST_STAGE, 0);
    else if (ScriptType() == SCRIPT_TREADMILL)
        OnStatus(recovery ? STATE_TREADMILL_RECOVERY_LAST : STATE_TREADMILL_LAST_STAGE, 0);
}

void QVXGXDlg::ShowDeviceError(int code)
{
    if (m_nErgoState != ERGO_RUNNING)
        return;
    int message = 0;
    switch (code)
    {
    case 4:
        message = IDS_GX_SETSPEED_RUNNING;
        break;
    case 16:
        message = IDS_GX_BAD_DATA_FORMAT;
        break;
    case 32:
        message = IDS_GX_DEVICE_NOT_RESPONDING;
        break;
    default:
        return;
    }
    QVXMessageBox(QVXGXLoadString(message), QVX_MB_OK, QVX_MB_ICONNONE);
}

void QVXGXDlg::OnDeviceEvent(unsigned message, int wParam, int lParam)
{
    // A reading answers the one request the ergometer has outstanding on
    // its channel, whatever the device's state here: dropped, it would
    // leave the ergometer waiting for it and never asking again (a breath
    // read the belt while it was being started).
    switch (message)
    {
    case DEVICE_VALUE_0:
    case DEVICE_VALUE_1:
    {
        const int channel = message == DEVICE_VALUE_0 ? 0 : 1;
        if (wParam == 0 && m_pErgometer != nullptr)
            m_pErgometer->SetMeasured(channel, lParam);
        else if (wParam != 0 && m_pErgometer != nullptr)
            ShowDeviceError(lParam);
        break;
    }
    case DEVICE_READING_0:
    case DEVICE_READING_1:
    {
        const int channel = message == DEVICE_READING_0 ? 0 : 1;
        if (wParam == 0 && m_pErgometer != nullptr)
            m_pErgometer->SetMeasured(channel, lParam);
        else if (wParam != 0)
        {
            ShowDeviceError(lParam);
            if (m_pErgometer != nullptr)
                m_pErgometer->SetMeasured(channel, 0);
        }
        break;
    }
    case DEVICE_ERROR_0:
    case DEVICE_ERROR_1:
        if (wParam == 1)
            ShowDeviceError(lParam);
        break;
    case DEVICE_STOPPED:
        if (lParam != 256)
            break;
        m_nErgoState = ERGO_IDLE;
        if (m_pErgometer != nullptr && m_bEnding)
        {
            if (m_pGXController != nullptr)
                m_pGXController->SetErgometer(nullptr);
            m_pErgometer.reset();
        }
        break;
    default:
        break;
    }
}

void QVXGXDlg::OnPause()
{
    QPushButton* button = Button(IDC_PAUSE);
    const auto keepButton = [&] { button->setChecked(m_bPaused); };
    if (m_pProtocol == nullptr ||
        (m_pProtocol->IsRamp() && m_nDeviceKind == QVXErgometerController::TypeBike && !m_bRampStarted))
    {
        keepButton();
        return;
    }
    m_bPaused = !m_bPaused;
    if (m_bPaused)
        m_nPauseStart = m_nElapsed;
    else
    {
        m_nPauseEnd = m_nElapsed;
        m_nPaused += m_nElapsed - m_nPauseStart;
    }
    keepButton();
    button->setText(m_bPaused ? "Resume" : "Pause");
}
