/*
 * Runs one effort after another from the Start button to a graded row in the grid. FillFromDomain
 * lays out the columns, loads the filed efforts and, where testing is allowed, creates the
 * controller. OnStart then hands the controller an empty m_pending to fill. While the worker
 * acquires, OnSample feeds the live graph and OnStatus follows the phases, until a completed
 * effort reaches OnEffortComplete, which calculates it, files it with the visit, grades its stage
 * and redraws grid and graph. Two flags keep the runs apart: m_running is the screen's view and
 * m_acquiring the worker's, and a new effort needs both to be false.
 */
#include "QVXFVCDlg.h"

#include "QVXConnectionErrorText.h"
#include "QVXEffortGrid.h"
#include "QVXPFStrings.h"
#include "QVXStravoRegistry.h"

#include "QVXCalibrationRecord.h"
#include "QVXClock.h"
#include "QVXDataStore.h"
#include "QVXEffortType.h"
#include "QVXFVCCtrl.h"
#include "QVXFVCEffort.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXFVCTestController.h"
#include "QVXLogRing.h"
#include "QVXPatientFiles.h"
#include "QVXPatient.h"
#include "QVXResComboBox.h"
#include "QVXUIHooks.h"
#include "QVXVKTRBoss.h"
#include "QVXVisit.h"
#include "QVXWaitCursor.h"
#include "QVXWorkstation.h"

#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace
{
// Positions share one unit with the two rectangles below, and the right-hand edges line up: 211 +
// 43, 108 + 146 and 118 + 136 all give 254. Of the message box only the width lasts, since
// BeforePlot sets its place and height anew whenever it shows the box.
const QVXControlEntry CONTROLS[] = {
    {QVXFVCDlg::IDC_BACK, QVXControlKind::BackButton, 0, "Back", {2, 165, 30, 25}},
    {QVXFVCDlg::IDC_START, QVXControlKind::Button, 0, "Start", {37, 165, 30, 25}},
    {QVXFVCDlg::IDC_ZERO_FLOW, QVXControlKind::Button, 0, "Zero\nFlow", {72, 165, 30, 25}},
    {QVXFVCDlg::IDC_STAGES, QVXControlKind::ComboBox, 0, nullptr, {211, 178, 43, 12}},
    {QVXFVCDlg::IDC_COUNTER, QVXControlKind::RichText, 0, nullptr, {175, 176, 19, 15}},
    {QVXFVCDlg::IDC_STATUS, QVXControlKind::RichText, 0, nullptr, {108, 165, 146, 11}},
    {QVXFVCDlg::IDC_MESSAGE, QVXControlKind::RichText, 0, nullptr, {135, 160, 108, 10}},
};
constexpr QRect REVIEW_GRAPH_UNITS(2, 2, 112, 160);
constexpr QRect GRID_UNITS(118, 2, 136, 160);

constexpr int MESSAGE_MS = 2000;
// These stand in for the live graph's marks when neither an earlier effort nor the predicted one
// supplies a value, and for the predicted mark in a syringe test.
constexpr double DEFAULT_PREVIOUS_FVC = 3.0;
constexpr double DEFAULT_PREDICTED_FVC = 3.0;
// A difference must exceed these limits to count as a mismatch. The report in CheckPeakFlowAndFEV6
// repeats both numbers as text in its labels, so a change here has to be made there as well.
constexpr double PEF_TOLERANCE = 1.0;
constexpr double FEV6_TOLERANCE = 0.150;
constexpr QVXColorRef DARK_GREEN = QVXRGB(0, 128, 0);
constexpr int REVIEW_GRAPH_TYPE_A = 2;
constexpr int REVIEW_GRAPH_TYPE_B = 3;

// The breath counter is one for the whole program.
std::atomic<int> breathCounter{0};
// Shared by every instance of the screen; atomic, so it can be switched from one thread while
// another reads it.
std::atomic<bool> peakFlowReport{false};

// The effort time as days since 30 December 1899.
double DateValue(const QVXOleDateTime& time)
{
    // An invalid time gives 0, the same figure the time column shows for the predicted and best-of
    // rows.
    if (time.GetStatus() != QVXOleDateTime::Status::Valid)
        return 0.0;
    constexpr double SECONDS_PER_DAY = 86400.0;
    constexpr double DAYS_1899_TO_1970 = 25569.0;
    // The whole part is the day and the fraction the time of day: 43200 seconds after the start of
    // 1970 give 0.5 + 25569 = 25569.5.
    return double(time.ToSysSeconds().time_since_epoch().count()) / SECONDS_PER_DAY + DAYS_1899_TO_1970;
}

// The pointers are borrowed from the collection and keep its order. GradeStage depends on that
// order, because it takes the first match.
std::vector<QVXFVCEffort*> StageEfforts(QVXFVCEffortsCollection& efforts, const QVXPFProtocolStage& stage)
{
    std::vector<QVXFVCEffort*> found;
    for (int index = 0; index < efforts.GetCount(); ++index)
    {
        QVXFVCEffort* effort = efforts.GetItemAs(index);
        if (effort->GetProtocolStage().IsSameStage(stage))
            found.push_back(effort);
    }
    return found;
}

std::string RepeatabilityCodes(const QVXFVCEffort& effort)
{
    std::string codes;
    effort.GetATSRepeatabilityCodes(codes);
    return codes;
}

// The largest value and the next one below it (values equal to the
// largest are skipped), both from 0.
void LargestTwo(const std::vector<double>& values, double& largest, double& next)
{
    // For 5.0, 4.2 and 5.0 the result is 5.0 and 4.2. With one value, or with equal values only,
    // the next stays 0, which CheckPeakFlowAndFEV6 reads as nothing to compare.
    largest = 0.0;
    next = 0.0;
    for (double value : values)
        largest = std::max(largest, value);
    for (double value : values)
        if (value != largest)
            next = std::max(next, value);
}
} // namespace

// Pairs with the extern template declaration in the header: other sources rely on this one
// instantiation, and without it they would fail to link. The control and effort headers have to be
// included above it.
template class QVXTestDlgOf<QVXFVCCtrl, QVXFVCEffort>;

QVXFVCDlg::QVXFVCDlg(const QVXTestScreenContext& context, QWidget* parent) : QVXTestDlgOf(context, parent) {}

QVXFVCDlg::~QVXFVCDlg()
{
    // The worker ends before what it fills and reports to goes.
    m_controller.reset();
}

// Leaves the pointer null, which OnStart takes as nothing to run and CreateController as leave to
// build a new one.
void QVXFVCDlg::DeleteController()
{
    m_controller.reset();
}

// The screen keeps ownership; the result is null until CreateController has succeeded.
QVXTestController* QVXFVCDlg::GetTestController()
{
    return m_controller.get();
}

void QVXFVCDlg::SetPeakFlowReport(bool on)
{
    peakFlowReport = on;
}

int QVXFVCDlg::GetBreathCounter()
{
    return breathCounter;
}

QVXFVCEffortsCollection* QVXFVCDlg::FVCEfforts()
{
    return VisitEfforts(&QVXVisit::GetFVCEfforts);
}

QVXPFEffortsCollection* QVXFVCDlg::Efforts()
{
    return FVCEfforts();
}

QVXStravoRegistry::TestDlgSettings* QVXFVCDlg::ScreenSettings() const
{
    return SettingsOf(&QVXStravoRegistry::FVCDlg);
}

// Gives the variable shown in a grid column, or -1 where the column shows none.
int QVXFVCDlg::ColumnVariableId(int column) const
{
    const int position = column - FIRST_VARIABLE_COLUMN;
    if (OperatingMode() == 0)
    {
        static constexpr int PRIMARY_CARE_COLUMNS[] = {VAR_FEV1, VAR_FEV6, VAR_FEV1_FEV6};
        if (position < 0 || position >= 3)
            return -1;
        // In mode 0 the stored setting only decides whether the column is shown; which variable it
        // holds is fixed by position. A stored 12 at position 1 still gives VAR_FEV6, while a
        // stored -1 gives -1. Without settings the 0 keeps all three columns visible.
        const int setting =
            m_context.settings != nullptr ? m_context.settings->FVCDlg.nColVarID[size_t(position)] : 0;
        return setting < 0 ? -1 : PRIMARY_CARE_COLUMNS[position];
    }
    // In the other modes the settings name the variable themselves, so without settings there is
    // nothing to show.
    if (position < 0 || position >= 4 || m_context.settings == nullptr)
        return -1;
    return m_context.settings->FVCDlg.nColVarID[size_t(position)];
}

void QVXFVCDlg::StoreColumnVariableId(int column, int variableId)
{
    const int position = column - FIRST_VARIABLE_COLUMN;
    // A column outside the four stored positions, or a screen without settings, drops the change
    // silently. In mode 0 the stored number counts only by its sign when ColumnVariableId reads it
    // back.
    if (m_context.settings != nullptr && position >= 0 && position < 4)
        m_context.settings->FVCDlg.nColVarID[size_t(position)] = variableId;
}

void QVXFVCDlg::ShowReviewAxisTitles()
{
    m_reviewGraph->SetFlag(QVXFVCCtrl::ShowAxisTitles, true);
    // The volume-time graph fills its cell; the flow-volume graph keeps
    // its proportions.
    m_reviewGraph->SetFlag(QVXFVCCtrl::MaintainVolTimeDataAspectRatio, false);
}

void QVXFVCDlg::CreateControls()
{
    // Has to come first: the review graph and the message box used below are made from this table.
    BuildGraphControls(CONTROLS, REVIEW_GRAPH_UNITS, GRID_UNITS);
    connect(m_reviewGraph, &QVXGraphControl::Click, this, &QVXFVCDlg::OnGraphClick);
    m_messageBox = ControlAs<QTextEdit>(IDC_MESSAGE);
    m_messageBox->hide();
    // The dialog is the timer's parent and so deletes it. Being single-shot, it hides the box once
    // for each start in BeforePlot.
    m_messageTimer = new QTimer(this);
    m_messageTimer->setSingleShot(true);
    connect(m_messageTimer, &QTimer::timeout, m_messageBox, &QWidget::hide);
}

void QVXFVCDlg::FillFromDomain()
{
    const int operatingMode = OperatingMode();
    // The service columns follow the last variable column. Mode 0 has three variables, which puts
    // them at 5, 6 and 7 behind column 4; the other modes have four, giving 6, 7 and 8 behind
    // column 5. They are set before the grid is built, because its set-up asks for them.
    m_lastVariableColumn = operatingMode == 0 ? 4 : 5;
    m_timeColumn = m_lastVariableColumn + 1;
    m_atsColumn = m_lastVariableColumn + 2;
    m_effortIndexColumn = m_lastVariableColumn + 3;
    CounterBox()->hide();
    m_idleTimer->start();

    LoadVariables(PF_TEST_TYPE_FVC);
    // Types and names are cleared together because they run in parallel: an entry chosen in the
    // drop-down is used as an index into both.
    m_effortTypes.Clear();
    m_effortTypeNames.clear();
    if (m_context.dataStore != nullptr)
        m_context.dataStore->Load(&m_effortTypes);
    for (int index = 0; index < m_effortTypes.GetCount(); ++index)
        m_effortTypeNames.push_back(m_effortTypes.GetItemAs(index)->GetDescription());

    SetupEffortGrid();
    // A switch common to all efforts, so it is set before LoadEfforts fills the rows. GradeStage
    // passes it on as well.
    QVXFVCEffort::SetUseNewATSCodes(operatingMode != 0);
    FillStageList(StageList());
    LoadEfforts();
    LayoutGridAndGraph(Grid(), m_reviewGraph, FIRST_COLUMN_TWIPS, FIRST_VARIABLE_COLUMN,
                       m_lastVariableColumn);

    // Where testing is not allowed no controller is created, so OnStart would return at once; the
    // screen serves for review of the filed efforts only.
    if (!IsTestAllowed())
    {
        StartButton()->hide();
        CounterBox()->hide();
        StageList()->hide();
        StatusBox()->hide();
    }
    else
    {
        SetStatusTextById(StatusBox(), IDS_PF_PRESS_START, YELLOW, false);
        SetNumberText(CounterBox(), 0);
        // These checks are static settings that reach beyond this screen, and they are in place
        // before a controller exists that could acquire under them.
        QVXFVCEffort::SetATSAcceptabilityCheck(true);
        QVXFVCEffort::SetATSExtraCheck(true);
        QVXFVCTestController::SetRelaxedEffortCheck(true);
        m_repeatabilityEvaluation = true;
        CreateController();
    }

    LoadGraphProperties();
    m_liveGraph->SetDrawMode(QVXFVCCtrl::RealTimeDrawMode);
}

void QVXFVCDlg::CreateController()
{
    // A second call keeps the controller there is. Without hardware the pointer stays null and
    // Start does nothing.
    if (m_controller != nullptr || m_context.hardware == nullptr)
        return;
    // The controller holds plain pointers to the hardware and the bridge, so both must outlive it.
    m_controller = std::make_unique<QVXFVCTestController>(m_context.hardware, &m_bridge);
    m_controller->SetVisit(m_context.visit);
    m_controller->ConfigureHardware(IsSyringe());
    if (m_context.calibration != nullptr)
        m_controller->CheckCalibration(*m_context.calibration);
}

// Sets the marks the patient blows against. Before the first evaluated effort they come from the
// predicted values, afterwards from the newest measured effort. With a predicted FVC of 4.2 a
// patient's first effort has both FVC marks at 4.2; a first syringe effort has both at 3.0.
void QVXFVCDlg::SetLiveMarks()
{
    QVXFVCEffortsCollection* efforts = FVCEfforts();
    double previousFVC = DEFAULT_PREVIOUS_FVC;
    double previousPeak = 0.0;
    double predictedFVC = DEFAULT_PREDICTED_FVC;
    QVXPFEffort* predicted = efforts != nullptr ? efforts->GetPredEffort() : nullptr;
    if (efforts != nullptr)
    {
        // A negative index means that no effort has been evaluated yet.
        if (efforts->GetFirstEvaluatedEffortIndex() < 0)
        {
            if (!IsSyringe() && predicted != nullptr)
            {
                previousFVC = predicted->GetVariable(VAR_FVC);
                previousPeak = predicted->GetVariable(VAR_FEFMAX);
            }
        }
        else if (efforts->GetCount() >= 2)
        {
            // The newest measured effort sits just before the last item, which is the stage's
            // best-of: of three items it is at index 1. If something else stands there, the
            // defaults remain.
            const QVXPFEffort* newest = efforts->GetItem(efforts->GetCount() - 2);
            if (newest->GetEffortArtificial() == 0 && newest->GetEffortTypeID() == QVXPFEffort::KindMeasured)
            {
                previousFVC = newest->GetVariable(VAR_FVC);
                previousPeak = newest->GetVariable(VAR_FEFMAX);
            }
        }
    }
    // The predicted mark does not depend on earlier efforts, so it is chosen apart from the
    // previous one.
    if (!IsSyringe() && predicted != nullptr)
        predictedFVC = predicted->GetVariable(VAR_FVC);
    m_liveGraph->RTSetPrevFVC(previousFVC, previousPeak);
    m_liveGraph->RTSetPredFVC(predictedFVC);
}

// The same button starts and stops: while an effort is running, the call only returns the screen
// to idle.
void QVXFVCDlg::OnStart()
{
    if (m_controller == nullptr)
        return;
    if (m_running)
    {
        ShowIdle();
        return;
    }
    // The last effort is still winding down on the worker, which owns the
    // analyzer until then: the screen connects only once it is idle.
    if (m_acquiring || !IsControllerReady())
        return;
    // Nothing on the screen has been touched yet, so a failed connection leaves it idle and ready
    // for another try.
    if (!m_controller->ConnectDevice(0))
        return;
    m_idleTimer->stop();
    SetStatusTextById(StatusBox(), IDS_PF_PRESS_STOP, YELLOW, false);
    ZeroFlowButton()->hide();
    CounterBox()->show();
    SetLiveMarks();
    m_liveGraph->RTClear();
    m_liveGraph->show();
    m_liveGraph->raise();
    m_liveGraph->SetDrawMode(QVXFVCCtrl::RealTimeDrawMode);
    StartButton()->setText("Stop");
    m_running = true;
    m_endedByBack = false;
    TakeCalibration();
    // Replacing the effort is allowed only because m_acquiring was found false above; until then
    // the worker may still be writing to the old one.
    m_pending = std::make_unique<QVXFVCEffort>();
    // Reset before the worker starts, or an answer left from the run before could end this one at
    // its first sample.
    m_bridge.SetAnswer(QVXTestInterface::SAMPLE_GO_ON);
    // The worker gets a plain pointer, so m_pending must stay in place until OnAcquisitionEnded.
    m_acquiring = m_controller->StartAcquisition(m_pending.get());
}

void QVXFVCDlg::OnAcquisitionEnded(bool)
{
    // From here OnStart may begin another effort, as soon as the controller also reports ready.
    m_acquiring = false;
    // Re-armed for the next effort, as after every run.
    if (m_controller != nullptr && !m_closing)
        m_controller->ConfigureHardware(IsSyringe());
}

void QVXFVCDlg::OnGraphClick()
{
    // A graph of any other type switches to type B first, after which clicks alternate between the
    // two.
    m_reviewGraph->SetGraphType(m_reviewGraph->GetGraphType() == REVIEW_GRAPH_TYPE_B ? REVIEW_GRAPH_TYPE_A
                                                                                     : REVIEW_GRAPH_TYPE_B);
}

// Only draws. The samples that count are gathered by the controller in m_pending, so nothing here
// affects the result.
void QVXFVCDlg::OnSample(const QList<double>& record)
{
    m_liveGraph->RTAddPoint(m_bridge.LookupPointValue(record, CHAN_Flow),
                            m_bridge.LookupPointValue(record, CHAN_Volume),
                            m_bridge.LookupPointValue(record, CHAN_Time));
}

void QVXFVCDlg::OnStatus(int code, int parameter)
{
    switch (code)
    {
    case QVXFVCTestController::STATUS_PHASE:
        // The green prompt tells the operator that the effort may end; acquisition goes on until
        // Stop is pressed or a new breath resets the prompt.
        if (parameter == QVXFVCTestController::PHASE_END_OF_TEST)
            SetStatusTextById(StatusBox(), IDS_PF_PRESS_STOP, GREEN, false);
        else if (parameter == QVXFVCTestController::PHASE_FORCED_EXPIRATION)
        {
            m_liveGraph->RTSetExpiring(true);
            // Despite its name the counter shows seconds of the current expiration: it starts at 0
            // here, three one-more-second reports bring it to 3, and a new breath sets it back to
            // 0.
            breathCounter = 0;
            SetNumberText(CounterBox(), 0);
        }
        else if (parameter == QVXFVCTestController::PHASE_ONE_MORE_SECOND)
            SetNumberText(CounterBox(), ++breathCounter);
        break;
    case QVXFVCTestController::STATUS_NEW_BREATH:
        // Undoes what the expiration and end-of-test phases set, because one run can hold several
        // breaths.
        m_liveGraph->RTSetExpiring(false);
        breathCounter = 0;
        SetNumberText(CounterBox(), 0);
        SetStatusTextById(StatusBox(), IDS_PF_PRESS_STOP, YELLOW, false);
        break;
    case QVXTestController::STATUS_NOT_CONNECTED:
        QVXMessageBox(QVXConnectionErrorText(m_context.hardware, parameter,
                                             QVXPFLoadString(IDS_PF_COMMUNICATION_ERROR)),
                      QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        break;
    case QVXTestController::STATUS_INVALID_EFFORT:
        ShowInvalidEffort(parameter, QVX_MB_ICONEXCLAMATION);
        // A rejected effort ends without being filed. Listeners still have to hear of its end, and
        // OnEffortComplete, which emits this signal otherwise, is not reached.
        emit EffortFinished();
        break;
    case QVXTestController::STATUS_EFFORT_COMPLETE:
        OnEffortComplete();
        ShowLongestEffortFiled();
        break;
    case QVXTestController::STATUS_LONGEST_EFFORT:
        // The controller has stopped as on Stop; the screen follows, and
        // the effort's end says why.
        if (m_running)
            ShowIdle();
        TakeLongestEffort(parameter);
        break;
    case QVXTestController::STATUS_COMMUNICATION_TIMEOUT:
        QVXMessageBox(QVXPFLoadString(IDS_PF_TIMED_OUT), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        // With m_running set, OnStart takes its stop branch. The flag is tested first because the
        // same call on a stopped screen would start a new effort.
        if (m_running)
            OnStart();
        break;
    default:
        break;
    }
}

std::string QVXFVCDlg::InvalidEffortReason(int reason) const
{
    switch (reason)
    {
    case QVXFVCTestController::INVALID_TOO_FEW_SEGMENTS:
        return QVXPFLoadString(IDS_PF_INVALID_FVC_FEW_BREATHS);
    case QVXFVCTestController::INVALID_TOO_LITTLE_BREATHING:
        return QVXPFLoadString(IDS_PF_INVALID_FVC_LITTLE_BREATHING);
    case QVXFVCTestController::INVALID_NO_VOLUME_CHANGE:
        return QVXPFLoadString(IDS_PF_INVALID_FVC_NO_VOLUME_CHANGE);
    case QVXFVCTestController::INVALID_NO_PAIR:
        return QVXPFLoadString(IDS_PF_INVALID_FVC_NO_PAIR);
    case QVXFVCTestController::INVALID_TOO_FEW_BEFORE_EXPIRATION:
        return QVXPFLoadString(IDS_PF_INVALID_FVC_FEW_BEFORE_EXPIRATION);
    case QVXFVCTestController::INVALID_TOO_SMALL:
        return QVXPFLoadString(IDS_PF_INVALID_FVC_TOO_SMALL);
    // A reason without a text of its own gives an empty string.
    default:
        return std::string();
    }
}

void QVXFVCDlg::OnEffortComplete()
{
    QVXFVCEffortsCollection* efforts = FVCEfforts();
    QVXVisit* visit = m_context.visit;
    if (efforts == nullptr || visit == nullptr || m_pending == nullptr || m_context.workstation == nullptr)
        return;
    QVXWaitCursor waiting;
    // The order matters: values are calculated, variables derived and the time set before
    // AddEffort, because the visit files a copy and later changes to m_pending would not reach it.
    m_pending->Calculate(visit);
    m_pending->ComputeVariables(visit);
    m_pending->SetEffortTime(Now());
    // If the visit refuses the effort, grid, grades and stored data stay as they were.
    if (!visit->AddEffort(*m_pending, *m_context.workstation))
    {
        emit EffortFinished();
        return;
    }
    // The first of several status texts. The row's own message and then the repeatability result
    // may overwrite it further down, so the last one that applies is what the operator reads.
    if (OperatingMode() == 0)
        CheckPeakFlowAndFEV6();
    // After filing, the stage's best-of is the last item and the new effort stands before it: with
    // three items, the new one is at index 1. The cell, grade and repeatability steps below all
    // build on this position.
    const int newIndex = efforts->GetCount() - 2;
    // Taken as a copy, so it holds good while the efforts are graded and changed below.
    const QVXPFProtocolStage stage = efforts->GetItem(newIndex)->GetProtocolStage();
    UpdateQualityGrades(&stage);

    // The rows must exist before they are refreshed and before GetEffortRow can find the new one.
    AddNewEffortRows();
    RefreshAllEfforts();
    const int row = GetEffortRow(newIndex);
    TogglePlot(FIRST_VARIABLE_COLUMN, row);
    m_liveGraph->RTSetPrevFVC(m_pending->GetVariable(VAR_FVC), m_pending->GetVariable(VAR_FEFMAX));

    QVXPFEffort* last = efforts->GetItem(efforts->GetCount() - 1);
    // A pre result feeds the mode columns of other rows and, under this setting, the predicted
    // values, so both are brought up to date.
    if (last->GetEffortTypeID() == QVXPFEffort::KindPre)
    {
        RefreshModeColumns();
        if (m_context.settings != nullptr && m_context.settings->Predicteds.nPredMaxVE == 2 &&
            m_context.recalculatePredicteds)
            m_context.recalculatePredicteds();
    }
    else if (last->GetEffortTypeID() == QVXPFEffort::KindStage && !visit->GetKeepStageKind())
    {
        // A stage between the first and the last gives a further result.
        last->SetEffortTypeID(QVXPFEffort::KindChallenge);
        // Flagged before the patient and visit are stored at the end of this method.
        last->SetModified(true);
        RefreshEffortRow(GetEffortRow(efforts->GetCount() - 1));
    }
    LayoutGridAndGraph(Grid(), m_reviewGraph, FIRST_COLUMN_TWIPS, FIRST_VARIABLE_COLUMN,
                       m_lastVariableColumn);

    // Read back from the cell that the refresh above has just written. RefreshEffortCell puts a
    // single space where there is no message, hence the test for both forms of blank.
    const std::string message = row > 0 ? Grid()->GetCellText(m_atsColumn, row) : " ";
    if (!message.empty() && message != " ")
        SetStatusText(StatusBox(), message, RED, false);
    if (m_repeatabilityEvaluation &&
        efforts->EvaluateReproducibility(&stage) == QVXFVCEffortsCollection::RepeatabilityMet)
        SetStatusTextById(StatusBox(), IDS_PF_REPEATABILITY_MET, GREEN, false);
    if (m_endedByBack && !m_running)
    {
        // Back left the screen standing: the finding alone reads as an end,
        // so the box (one line high) goes on with what to do next.
        const QString prompt = QString::fromStdString(QVXPFLoadString(IDS_PF_PRESS_START)).trimmed();
        const QString finding = StatusBox()->toPlainText().trimmed();
        // The prompt is added only if the box does not already show it, so it never appears twice.
        if (finding != prompt)
            StatusBox()->setPlainText(finding.isEmpty() ? prompt : finding + " - " + prompt);
    }
    // Stored last, once grades and effort kinds have settled; the signal follows, so listeners
    // find the effort already filed.
    if (m_context.storePatientAndVisit)
        m_context.storePatientAndVisit();
    emit EffortFinished();
}

std::string QVXFVCDlg::GradeStage(QVXFVCEffortsCollection& efforts, const QVXPFProtocolStage& stage)
{
    QVXFVCEffort* bestOf = nullptr;
    // The first effort of the stage that is not of the measured kind counts as its best-of.
    for (QVXFVCEffort* effort : StageEfforts(efforts, stage))
        if (effort->GetEffortTypeID() != QVXPFEffort::KindMeasured)
        {
            bestOf = effort;
            break;
        }
    if (bestOf == nullptr)
        return std::string();
    const std::string grade = efforts.GradeStage(stage, QVXFVCEffort::GetUseNewATSCodes());
    // An empty grade is stored too, so that an earlier one does not linger after efforts have been
    // deselected.
    bestOf->SetFVLATSCodes(grade);
    return grade;
}

std::string QVXFVCDlg::ATSMessage(const std::string& codes, int operatingMode)
{
    std::string message;
    for (char code : codes)
    {
        int textId = 0;
        bool unknown = false;
        // Mode 0 has words for codes 5 and 6 only. Code 1, which has a text of its own in the
        // other modes, shows as a question mark here.
        if (operatingMode == 0)
        {
            if (code == '5')
                textId = IDS_PF_ATS_DONT_HESITATE;
            else if (code == '6')
                textId = IDS_PF_ATS_BLOW_OUT_LONGER;
            else
                unknown = true;
        }
        else
        {
            switch (code)
            {
            case '0':
                textId = IDS_PF_ATS_REJECTED_BY_USER;
                break;
            case '1':
                textId = IDS_PF_ATS_BACK_EXTRAP;
                break;
            case '2':
                textId = IDS_PF_ATS_COUGH;
                break;
            case '3':
                textId = IDS_PF_ATS_ABRUPT_END;
                break;
            case '4':
                textId = IDS_PF_ATS_END_OF_TEST;
                break;
            case 'A':
                textId = IDS_PF_ATS_FVC_VARIATION;
                break;
            case 'B':
                textId = IDS_PF_ATS_FEV1_VARIATION;
                break;
            // Known codes without a text: they add nothing to the message, whereas an unknown code
            // adds a question mark.
            case '5':
            case '6':
            case 'a':
            case 'b':
            case 'c':
            case 'd':
            case 'f':
            case 'm':
            case 'z':
                break;
            default:
                unknown = true;
                break;
            }
        }
        // In mode 0 these two are known but silent, as they are in the other modes.
        if (operatingMode == 0 && (code == 'm' || code == 'z'))
            unknown = false;
        const std::string text = unknown ? "?" : (textId != 0 ? QVXPFLoadString(textId) : std::string());
        if (text.empty())
            continue;
        // Each text goes in front of those before it. In mode 0 the codes 5m6 give the text of 6,
        // a comma, then the text of 5; the silent m leaves no stray comma.
        message = message.empty() ? text : text + ", " + message;
    }
    return message;
}

void QVXFVCDlg::UpdateQualityGrades(const QVXPFProtocolStage* stageOfLastEffort)
{
    QVXFVCEffortsCollection* efforts = FVCEfforts();
    if (efforts == nullptr)
        return;
    // The stage just tested is graded first and skipped in the loop below. With a null stage the
    // loop grades every stage that has a best-of.
    if (stageOfLastEffort != nullptr)
        GradeStage(*efforts, *stageOfLastEffort);
    for (int index = 0; index < efforts->GetCount(); ++index)
    {
        const QVXFVCEffort* effort = efforts->GetItemAs(index);
        // Best-of efforts are the artificial ones, so passing over the rest visits a stage through
        // its best-of and not once per measured effort.
        if (effort->GetEffortArtificial() == 0)
            continue;
        const QVXPFProtocolStage stage = effort->GetProtocolStage();
        if (stageOfLastEffort == nullptr || !stage.IsSameStage(*stageOfLastEffort))
            GradeStage(*efforts, stage);
    }
}

void QVXFVCDlg::CheckPeakFlowAndFEV6()
{
    QVXFVCEffortsCollection* efforts = FVCEfforts();
    if (efforts == nullptr || efforts->GetCount() < 2)
        return;
    // The newest measured effort, standing before the best-of at the end. Its stage decides which
    // efforts are compared.
    const QVXFVCEffort* reference = efforts->GetItemAs(efforts->GetCount() - 2);
    std::vector<double> peaks;
    std::vector<double> fev6s;
    for (QVXFVCEffort* effort : StageEfforts(*efforts, reference->GetProtocolStage()))
    {
        // Compared are measured results only: of an evaluated kind, not artificial and free of
        // repeatability codes.
        if (!QVXPFEffort::IsEvaluatedKind(effort->GetEffortTypeID()) || effort->GetEffortArtificial() != 0 ||
            !RepeatabilityCodes(*effort).empty())
            continue;
        peaks.push_back(effort->GetVariable(VAR_FEFMAX));
        fev6s.push_back(effort->GetVariable(VAR_FEV6));
    }
    const int count = int(peaks.size());
    double bestPeak = 0.0, nextPeak = 0.0, bestFEV6 = 0.0, nextFEV6 = 0.0;
    LargestTwo(peaks, bestPeak, nextPeak);
    LargestTwo(fev6s, bestFEV6, nextFEV6);
    if (count < 2)
        nextPeak = nextFEV6 = 0.0;
    // Both values must be above 0, so a lone effort cannot fail. Peaks of 8.2 and 6.9 differ by
    // 1.3 and fail the limit of 1.0; FEV6 values of 4.10 and 3.98 differ by 0.12 and pass the
    // limit of 0.150.
    const bool peakMismatch = bestPeak > 0.0 && nextPeak > 0.0 && bestPeak - nextPeak > PEF_TOLERANCE;
    const bool fev6Mismatch = bestFEV6 > 0.0 && nextFEV6 > 0.0 && bestFEV6 - nextFEV6 > FEV6_TOLERANCE;

    // Written before the check on the newest effort's own codes, so the figures are recorded even
    // when no coaching follows.
    if (peakFlowReport)
    {
        const std::string path = QVXLogFilePath("FVC.txt");
        std::string reason;
        FILE* file =
            path.empty() || !QVXMakePatientFile(path, reason) ? nullptr : std::fopen(path.c_str(), "a");
        // The patient's flows are its owner's alone, also in a report an
        // older run left readable to others.
        if (file != nullptr && !QVXRestrictToOwner(fileno(file)))
        {
            std::fclose(file);
            file = nullptr;
        }
        // A report that cannot be written costs the test nothing.
        if (file != nullptr)
        {
            std::fprintf(file, "\nNumber Acceptable Efforts: %d\n", count);
            std::fprintf(file, "Best FEFMax:\t\t%f\n", bestPeak);
            std::fprintf(file, "Next Best FEFMax:\t%f\n", nextPeak);
            std::fprintf(file, "Difference(1.0):\t%f\n", bestPeak - nextPeak);
            if (peakMismatch)
                std::fprintf(file, "PEF match FAILURE - Blast out harder... \n\n");
            std::fprintf(file, "Best FEV6:\t\t%f\n", bestFEV6);
            std::fprintf(file, "Next Best FEV6:\t\t%f\n", nextFEV6);
            std::fprintf(file, "Difference(0.150):\t%f\n", bestFEV6 - nextFEV6);
            if (fev6Mismatch)
                std::fprintf(file, "FEV6 match FAILURE - Deeper breath... \n\n");
            std::fclose(file);
        }
    }

    // An effort with acceptability codes gets no coaching on top: the advice compares good efforts
    // with each other.
    if (!reference->GetATSAcceptabilityCodes().empty())
        return;
    // One piece of advice at a time, peak flow first. With fewer than two acceptable efforts
    // nothing is shown and the status stays as it was.
    if (peakMismatch)
        SetStatusTextById(StatusBox(), IDS_PF_BLAST_OUT_HARDER, RED, false);
    else if (fev6Mismatch)
        SetStatusTextById(StatusBox(), IDS_PF_DEEPER_BREATH, RED, false);
    else if (count >= 2)
        SetStatusTextById(StatusBox(), IDS_PF_GOOD_TEST_SESSION, GREEN, false);
}

void QVXFVCDlg::RefreshEffortCell(int row, int column)
{
    QVXEffortGrid* grid = Grid();
    QVXPFEffort* effort = RowEffort(row);
    // The cast also gives null for a row without an effort, so one test covers both cases.
    auto* fvc = dynamic_cast<QVXFVCEffort*>(effort);
    if (grid == nullptr || fvc == nullptr)
        return;
    const bool predictedRow = row == PREDICTED_ROW;
    const bool artificial = fvc->GetEffortArtificial() != 0;
    // The label cell takes one of three forms: a tick box for a measured effort, a fixed grade for
    // a best-of in mode 0, and a drop-down of effort types for a best-of in the other modes.
    if (column == LABEL_COLUMN && !predictedRow)
    {
        if (!artificial)
        {
            QVXTestDlg::RefreshEffortCell(row, column);
            // The exclamation mark is also a signal: BeforePlot shows the message box only for
            // rows that carry it.
            grid->SetCheckCaption(column, row, fvc->GetATSAcceptabilityCodes().empty() ? "" : "!");
            return;
        }
        if (OperatingMode() == 0)
        {
            std::string grade = fvc->GetATSAcceptabilityCodes();
            // The cast is needed because toupper is undefined for negative values, which a plain
            // char can hold.
            for (char& letter : grade)
                letter = char(std::toupper(static_cast<unsigned char>(letter)));
            // The whole text is compared, so anything but a single known letter, an empty grade
            // included, stays black.
            const QVXColorRef colour = grade == "A" || grade == "B" || grade == "C" ? DARK_GREEN
                                       : grade == "D" || grade == "F"               ? RED
                                                                                    : BLACK;
            grid->SetCellKind(column, row, QVXEffortGrid::StaticCell);
            grid->SetCellText(column, row, grade);
            grid->SetCellColors(column, row, LIGHT_GREY, colour);
            // The sheet's alignment call names no cell; it works on the column and row set just
            // before it.
            grid->Sheet().SetCol(column);
            grid->Sheet().SetRow(row);
            grid->Sheet().SetTypeHAlign(QVXVTKSpreadModel::HALIGN_CENTER);
            grid->SetLocked(column, row, true);
            return;
        }
        grid->SetCellKind(column, row, QVXEffortGrid::DropDownCell);
        grid->SetDropDownEntries(column, row, m_effortTypeNames);
        grid->SetCellColors(column, row, LIGHT_GREY, BLACK);
        // An effort type missing from the list falls back to the first entry, and an empty list
        // gives an empty text.
        int chosen = 0;
        for (int index = 0; index < m_effortTypes.GetCount(); ++index)
            if (m_effortTypes.GetItemAs(index)->GetIdentifier() == fvc->GetEffortTypeID())
                chosen = index;
        grid->SetCellText(column, row,
                          size_t(chosen) < m_effortTypeNames.size() ? m_effortTypeNames[size_t(chosen)] : "");
        grid->SetLocked(column, row, FVCEfforts()->GetStateFlag() == 0);
        return;
    }
    if (column == m_timeColumn)
    {
        char text[64];
        // Six decimals of a day are steps of about 0.09 seconds, fine enough to keep efforts a
        // second apart distinct.
        std::snprintf(text, sizeof text, "%f",
                      predictedRow || artificial ? 0.0 : DateValue(fvc->GetEffortTime()));
        grid->SetCellText(column, row, predictedRow || artificial ? "0" : text);
        return;
    }
    if (column == m_atsColumn)
    {
        if (predictedRow)
        {
            grid->SetCellText(column, row, " ");
            grid->SetCellColors(column, row, YELLOW, BLACK);
            grid->SetLocked(column, row, true);
            return;
        }
        if (artificial)
        {
            grid->SetCellText(column, row, " ");
            grid->SetCellColors(column, row, LIGHT_GREY, BLACK);
            return;
        }
        const std::string message = ATSMessage(RepeatabilityCodes(*fvc), OperatingMode());
        // The space marks an empty message, which OnEffortComplete tests for when it picks the
        // status text.
        grid->SetCellText(column, row, message.empty() ? " " : message);
        grid->SetCellColors(column, row, WHITE, RED);
        return;
    }
    // Everything else, the label of the predicted row included, is left to the base class.
    QVXTestDlg::RefreshEffortCell(row, column);
}

void QVXFVCDlg::BeforePlot(int row)
{
    QVXEffortGrid* grid = Grid();
    if (grid == nullptr || grid->GetCheckCaption(LABEL_COLUMN, row) != "!")
        return;
    // A countdown still running from an earlier row would otherwise hide the new message too soon.
    m_messageTimer->stop();
    const std::string message = grid->GetCellText(m_atsColumn, row);
    SetStatusText(m_messageBox, message, RED, false);
    const int lines = 1 + int(std::count(message.begin(), message.end(), '\n'));
    const QRect cell = grid->visualRect(grid->model()->index(row, LABEL_COLUMN));
    // The cell is measured within the grid's viewport, while the box is placed in the dialog, so
    // the point has to be converted.
    const QPoint cellTop = grid->viewport()->mapTo(this, cell.topLeft());
    // A row high per line, or as high as its bold lines need: never a
    // scroll bar in a box that shows for a moment.
    QTextDocument* text = m_messageBox->document();
    // The wrapping width must be set before the height is read, since the height depends on where
    // the lines break.
    text->setTextWidth(m_messageBox->width() - 2 * m_messageBox->frameWidth());
    const int textHeight = int(std::ceil(text->size().height())) + 2 * m_messageBox->frameWidth();
    // The box stands against the grid's left edge, level with its row. Two lines on rows 20 pixels
    // high ask for 40; if the text needs 46, it gets 46.
    m_messageBox->setGeometry(grid->x() - m_messageBox->width(), cellTop.y() + 2, m_messageBox->width(),
                              std::max(lines * grid->RowHeightPixels(row), textHeight));
    m_messageBox->raise();
    m_messageBox->show();
    m_messageTimer->start(MESSAGE_MS);
}

void QVXFVCDlg::OnGridButtonClicked(int column, int row, int /*state*/)
{
    QVXFVCEffortsCollection* efforts = FVCEfforts();
    // While m_gridWriting is set the cells are being filled by the program, and a change then must
    // not count as a click.
    if (m_gridWriting || Grid() == nullptr || m_context.visit == nullptr || efforts == nullptr ||
        column != LABEL_COLUMN || row < FIRST_EFFORT_ROW)
        return;
    const int index = GetRowEffortIndex(row);
    if (index < 0 || index >= efforts->GetCount())
        return;
    const bool ticked = Grid()->GetCellText(column, row) == "1";
    // Stays -1 unless the visit reports another effort altered by this choice.
    int changed = -1;
    m_context.visit->SelectEffort(PF_TEST_TYPE_FVC, index, changed, ticked, 0);
    const QVXPFProtocolStage stage = efforts->GetItem(index)->GetProtocolStage();
    // Graded before the label column is redrawn, because in mode 0 that column shows the grade.
    GradeStage(*efforts, stage);
    RefreshEffortColumn(LABEL_COLUMN);
    // When flows are taken from the best FVC, one tick can alter the values in other rows, so all
    // value columns are redrawn.
    if (QVXFVCEffort::GetUseBestFVCForFlows())
        for (int valueColumn = FIRST_VARIABLE_COLUMN; valueColumn <= m_lastVariableColumn; ++valueColumn)
            RefreshEffortColumn(valueColumn);
    if (changed >= 0 && changed < efforts->GetCount())
    {
        const int changedRow = GetEffortRow(changed);
        RefreshEffortRow(changedRow);
        QVXPFEffort* other = efforts->GetItem(changed);
        if (other->GetEffortTypeID() == QVXPFEffort::KindPre)
        {
            RefreshModeColumns();
            if (m_context.settings != nullptr && m_context.settings->Predicteds.nPredMaxVE == 2 &&
                m_context.recalculatePredicteds)
                m_context.recalculatePredicteds();
        }
        if (other->GetGraphColorIndex() >= 0)
        {
            // The curve on the graph is the old one. It is removed under its old index, which is
            // then cleared, and the effort is added afresh; its row is coloured only if the graph
            // gave it a new index.
            m_reviewGraph->RemoveEffort(other->GetGraphColorIndex());
            other->SetGraphColorIndex(-1);
            GraphAddEffort(other);
            GraphDraw();
            if (changedRow > 0 && other->GetGraphColorIndex() >= 0)
                ColorPlottedRow(changedRow, other);
        }
    }
    LayoutGridAndGraph(Grid(), m_reviewGraph, FIRST_COLUMN_TWIPS, FIRST_VARIABLE_COLUMN,
                       m_lastVariableColumn);
}

void QVXFVCDlg::OnGridComboChanged(int column, int row)
{
    QVXFVCEffortsCollection* efforts = FVCEfforts();
    if (efforts == nullptr || m_context.visit == nullptr)
        return;
    if (column == LABEL_COLUMN && row >= FIRST_EFFORT_ROW)
    {
        const int index = GetRowEffortIndex(row);
        // A negative entry means that nothing is selected, and the effort keeps its type.
        const int entry = Grid()->GetDropDownSelection(column, row);
        if (index < 0 || entry < 0 || entry >= m_effortTypes.GetCount())
            return;
        // Remembered because the choice may make another effort the reference. The value columns
        // are then redrawn, as they are when flows follow the best FVC; otherwise the labels
        // suffice.
        const QVXPFEffort* referenceBefore = efforts->GetKind2Effort();
        int first = -1, second = -1;
        m_context.visit->SelectStageEffort(PF_TEST_TYPE_FVC, index,
                                           m_effortTypes.GetItemAs(entry)->GetIdentifier(), first, second);
        RefreshEffortColumn(LABEL_COLUMN);
        if (QVXFVCEffort::GetUseBestFVCForFlows() || efforts->GetKind2Effort() != referenceBefore)
            for (int valueColumn = FIRST_VARIABLE_COLUMN; valueColumn <= m_lastVariableColumn; ++valueColumn)
                RefreshEffortColumn(valueColumn);
        return;
    }
    // Combo boxes outside the effort labels are handled by the base class.
    QVXTestDlg::OnGridComboChanged(column, row);
}

void QVXFVCDlg::done(int result)
{
    // Stopped first, so that the message box's countdown cannot fire while the screen closes.
    m_messageTimer->stop();
    CloseScreen(result);
}
