/*
 * Runs the screen of the SVC test between a sampling worker and the visit. FillFromDomain loads
 * the stored efforts and, where testing is allowed, creates the controller, gives it its
 * parameters and starts it. The worker then fills m_pending and reports through m_bridge:
 * OnDataReady draws new points from a snapshot, and OnTestStatus sets the buttons, prompts and
 * live graph. OnEffortComplete turns a finished trace into an effort of the visit. OnStart only
 * posts a command; the running state falls back when the controller reports that it waits.
 */
#include "QVXSVCDlg.h"

#include "QVXEffortGrid.h"
#include "QVXPFStrings.h"

#include "QVXAssert.h"
#include "QVXResComboBox.h"
#include "QVXSVCCtrl.h"
#include "QVXSVCEffortsCollection.h"
#include "QVXSpiroTestController.h"
#include "QVXUIHooks.h"
#include "QVXVisit.h"
#include "QVXWaitCursor.h"

#include <QPushButton>
#include <QTextEdit>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {QVXSVCDlg::IDC_BACK, QVXControlKind::BackButton, 0, "Back", {2, 165, 30, 25}},
    {QVXSVCDlg::IDC_START, QVXControlKind::Button, 0, "Start", {37, 165, 30, 25}},
    {QVXSVCDlg::IDC_ZERO_FLOW, QVXControlKind::Button, 0, "Zero\nFlow", {72, 165, 30, 25}},
    {QVXSVCDlg::IDC_STAGES, QVXControlKind::ComboBox, 0, nullptr, {211, 178, 43, 12}},
    {QVXSVCDlg::IDC_STATUS, QVXControlKind::RichText, 0, nullptr, {108, 165, 146, 11}},
};
// The graph covers x 2 to 166 and the grid 168 to 253. Both end at y 161, above the row of
// controls that starts at 165.
constexpr QRect REVIEW_GRAPH_UNITS(2, 2, 165, 160);
constexpr QRect GRID_UNITS(168, 2, 86, 160);

// The controller's statuses and their substates.
constexpr int STATUS_WAITING = 0;
constexpr int STATUS_FULL_MANEUVER = 11;
constexpr int STATUS_MANEUVER_BEGINS = 12;
constexpr int SUBSTATE_WAITING_FOR_START = QVXTestController::PARAM_BEGINS;
constexpr int SUBSTATE_UNDER_WAY = QVXTestController::PARAM_UNDER_WAY;
constexpr int SUBSTATE_TRACE_RESTARTS = 33;
// Has the same value as SUBSTATE_WAITING_FOR_START. A substate means something only together with
// its status, so OnTestStatus must switch on the code first.
constexpr int SUBSTATE_ZEROING_BEGINS = QVXTestController::PARAM_BEGINS;
constexpr int SUBSTATE_ZEROING_DONE = QVXTestController::PARAM_SUCCEEDED;
constexpr int SUBSTATE_ZEROING_FAILED = QVXTestController::PARAM_FAILED;
} // namespace

template class QVXTestDlgOf<QVXSVCCtrl, QVXSVCEffort>;

QVXSVCDlg::QVXSVCDlg(const QVXTestScreenContext& context, QWidget* parent) : QVXTestDlgOf(context, parent)
{
    connect(
        &m_bridge, &QVXTestBridge::DataReady, this,
        [this](qulonglong pointCount, qlonglong lParam)
        {
            // The connection is queued, so a point reported before the screen began to close can
            // still arrive afterwards. The flag is therefore tested on arrival.
            if (!m_closing)
                OnDataReady(pointCount, lParam);
        },
        Qt::QueuedConnection);
}

QVXSVCDlg::~QVXSVCDlg()
{
    // Must happen here: when the base destructor runs, m_pending is already gone and a virtual
    // call would no longer reach this class's DeleteController.
    DeleteController();
}

void QVXSVCDlg::DeleteController()
{
    if (m_controller == nullptr)
        return;
    StopController();
    // Its destructor waits for the worker, which fills m_pending.
    m_controller.reset();
}

QVXTestController* QVXSVCDlg::GetTestController()
{
    return m_controller.get();
}

QVXSVCEffortsCollection* QVXSVCDlg::SVCEfforts()
{
    return VisitEfforts(&QVXVisit::GetSVCEfforts);
}

QVXPFEffortsCollection* QVXSVCDlg::Efforts()
{
    return SVCEfforts();
}

QVXStravoRegistry::TestDlgSettings* QVXSVCDlg::ScreenSettings() const
{
    return SettingsOf(&QVXStravoRegistry::SVCDlg);
}

void QVXSVCDlg::CreateControls()
{
    BuildGraphControls(CONTROLS, REVIEW_GRAPH_UNITS, GRID_UNITS);
}

void QVXSVCDlg::FillFromDomain()
{
    LoadVariables(PF_TEST_TYPE_SVC);
    SetupEffortGrid();
    FillStageList(StageList());
    LoadEfforts();
    UpdateBaselineIC();
    LayoutGridAndGraph(Grid(), m_reviewGraph, FIRST_COLUMN_TWIPS, FIRST_VARIABLE_COLUMN,
                       LAST_VARIABLE_COLUMN);

    // Without permission to test, the screen just lists and plots stored efforts. No controller is
    // created here, so OnStart has nothing to command.
    if (!IsTestAllowed())
    {
        StartButton()->hide();
        StatusBox()->hide();
        StageList()->hide();
    }
    else
    {
        SetStatusTextById(StatusBox(), IDS_PF_PRESS_START, YELLOW, false);
        QVXSVCEffort::SetCalcOption(true);
        CreateTestController();
        SetControllerParameters();
        StartController();
    }
    LoadGraphProperties();
    m_liveGraph->SetDrawMode(QVXSVCCtrl::RealTimeDrawMode);
}

void QVXSVCDlg::CreateTestController()
{
    if (m_controller != nullptr || m_context.hardware == nullptr)
        return;
    m_controller = std::make_unique<QVXSpiroTestController>(m_context.hardware, &m_bridge);
}

// The controller gets the address of m_pending, not a copy. m_pending is declared before
// m_controller and so is destroyed after it; keep that order.
void QVXSVCDlg::SetControllerParameters()
{
    if (m_controller != nullptr)
        m_controller->SetTestParameters(m_context.visit, &m_pending, m_context.calibration, true);
}

void QVXSVCDlg::UpdateBaselineIC()
{
    QVXSVCEffortsCollection* efforts = SVCEfforts();
    const QVXPFEffort* reference = efforts != nullptr ? efforts->GetKind2Effort() : nullptr;
    // Without a reference effort the baseline goes back to 0.0, so the value of an earlier one
    // does not linger on the graph.
    m_reviewGraph->SetBaselineIC(reference != nullptr ? reference->GetVariable(QVXSVCEffort::ICSVC) : 0.0);
}

// Changes the flag and the buttons but sends nothing to the controller. Zero Flow is hidden during
// a manoeuvre because it would stop the worker.
void QVXSVCDlg::SetRunning(bool running)
{
    m_running = running;
    ZeroFlowButton()->setVisible(!running);
    StartButton()->setText(running ? "Stop" : "Start");
}

void QVXSVCDlg::OnStart()
{
    // The controller starts a manoeuvre when it waits and ends the one
    // under way; without its worker there is nothing to tell. The worker
    // owns the analyzer while it runs: the screen never talks to the device
    // itself (connecting from here would send on the line between the
    // worker's own commands).
    if (m_controller != nullptr && IsControllerReady())
        m_controller->PostThreadCommand(QVXSpiroTestController::COMMAND_START, 0);
}

void QVXSVCDlg::OnBack()
{
    if (m_running)
    {
        // The manoeuvre ends as with Stop and is evaluated; the screen
        // stays open.
        SetRunning(true);
        // The same command ends the manoeuvre under way. m_running is cleared when the waiting
        // status arrives, and a Back after that leaves the screen.
        OnStart();
        return;
    }
    StopController();
    Leave();
}

void QVXSVCDlg::OnZeroFlow()
{
    const bool ready = IsControllerReady();
    // The worker owns the analyzer, so it has to stop before the base class zeroes the flow. If it
    // does not stop, no zeroing is tried. Afterwards it is started again only if it was ready
    // before.
    if (ready && !StopController())
        return;
    QVXTestDlg::OnZeroFlow();
    if (ready)
        StartController();
}

void QVXSVCDlg::OnDataReady(qulonglong pointCount, qlonglong lParam)
{
    if (lParam != 0 || m_controller == nullptr)
        return;
    // The worker may be appending: the screen reads a copy. Each message
    // names the points stored so far; those not drawn yet are drawn.
    const QVXSVCSourceData trace = m_controller->GetSVCTraceSnapshot();
    const int stored = trace.GetTracePointCount();
    // A message can outlive its trace: a queued count of 120 may arrive when the trace has
    // restarted and holds 3 points. Comparing before the cast to int also keeps out counts that an
    // int cannot hold.
    if (pointCount > qulonglong(stored))
        return;
    // With 10 points drawn and a count of 13, this draws indices 10, 11 and 12 and leaves the
    // counter at 13. A repeated or lower count draws nothing.
    for (; m_livePointsDrawn < int(pointCount); ++m_livePointsDrawn)
        m_liveGraph->RTAddPoint(trace.GetValue(CHAN_Time, m_livePointsDrawn),
                                trace.GetValue(CHAN_Volume, m_livePointsDrawn));
}

void QVXSVCDlg::OnTestStatus(int code, int substate)
{
    if (OnEffortStatus(code, m_liveGraph, substate))
        return;
    switch (code)
    {
    case STATUS_WAITING:
        if (substate == SUBSTATE_WAITING_FOR_START)
        {
            SetRunning(false);
            SetStatusTextById(StatusBox(), IDS_PF_PRESS_START, YELLOW, false);
            // A manoeuvre ended without a result (Back, Stop) leaves no
            // live trace over the grid.
            m_liveGraph->hide();
        }
        break;
    case STATUS_FULL_MANEUVER:
        SetStatusTextById(StatusBox(), IDS_PF_PERFORM_SVC, YELLOW, false);
        break;
    case STATUS_MANEUVER_BEGINS:
        if (substate == SUBSTATE_UNDER_WAY)
        {
            SetRunning(true);
            SetStatusTextById(StatusBox(), IDS_PF_TIDAL_BREATHING, YELLOW, false);
            TakeCalibration();
            m_liveGraph->RTClear();
            // Goes together with RTClear. With the old counter, the first points of the new trace
            // would be taken as drawn already and be left out.
            m_livePointsDrawn = 0;
            m_liveGraph->show();
            m_liveGraph->raise();
        }
        else if (substate == SUBSTATE_TRACE_RESTARTS)
        {
            // The manoeuvre goes on with a new trace, so the drawing starts over while the buttons
            // and the prompt stay as they are.
            m_liveGraph->RTClear();
            m_livePointsDrawn = 0;
        }
        break;
    case QVXTestController::STATUS_FLOW_ZEROING:
        if (substate == SUBSTATE_ZEROING_BEGINS)
            SetStatusTextById(StatusBox(), IDS_PF_ZEROING_FLOW, YELLOW, false);
        else if (substate == SUBSTATE_ZEROING_FAILED)
            QVXMessageBox(QVXPFLoadString(IDS_PF_FLOW_OFFSET_OUT_OF_RANGE), QVX_MB_OK,
                          QVX_MB_ICONEXCLAMATION);
        else if (substate != SUBSTATE_ZEROING_DONE)
            QVX_REPORT("Invalid auto zero flow substate: %ld.", long(substate));
        break;
    default:
        break;
    }
}

std::string QVXSVCDlg::InvalidEffortReason(int) const
{
    return QVXPFLoadString(IDS_PF_INVALID_SVC_FEW_BREATHS);
}

void QVXSVCDlg::OnEffortComplete()
{
    QVXSVCEffortsCollection* efforts = SVCEfforts();
    QVXVisit* visit = m_context.visit;
    if (efforts == nullptr || visit == nullptr || m_controller == nullptr || m_context.workstation == nullptr)
        return;
    QVXWaitCursor waiting;
    // The trace as the worker finished it, copied under its lock.
    QVXSVCEffort effort;
    effort.GetSVCSourceData() = m_controller->GetSVCTraceSnapshot();
    effort.Calculate(visit);
    effort.ComputeVariables(visit);
    effort.SetEffortTime(Now());
    if (!visit->AddEffort(effort, *m_context.workstation))
    {
        // A refused effort gets no grid row and no plot, but listeners still learn that the
        // manoeuvre is over.
        emit EffortFinished();
        return;
    }
    const int newIndex = efforts->GetCount() - 2;
    AddNewEffortRows();
    RefreshEffortColumn(LABEL_COLUMN);
    RefreshEffortRow(GetEffortRow(efforts->GetCount() - 1));

    QVXPFEffort* newest = efforts->GetItem(efforts->GetCount() - 1);
    if (newest->GetEffortTypeID() == QVXPFEffort::KindPre)
    {
        RefreshModeColumns();
        UpdateBaselineIC();
    }
    else if (newest->GetEffortTypeID() == QVXPFEffort::KindStage)
    {
        // A new stage effort is filed as a challenge. The type is changed before the rows are
        // refreshed and the visit is stored below.
        newest->SetEffortTypeID(QVXPFEffort::KindChallenge);
        newest->SetModified(true);
    }

    RefreshAllEfforts();
    m_liveGraph->hide();
    // The rebuilt grid has its stage rows again: the new effort's row anew.
    TogglePlot(FIRST_VARIABLE_COLUMN, GetEffortRow(newIndex));
    m_liveGraph->RTSetPrevSVC(effort.GetVariable(QVXSVCEffort::VCSVC));
    LayoutGridAndGraph(Grid(), m_reviewGraph, FIRST_COLUMN_TWIPS, FIRST_VARIABLE_COLUMN,
                       LAST_VARIABLE_COLUMN);
    if (m_context.storePatientAndVisit)
        m_context.storePatientAndVisit();
    // Comes last, so that listeners find the grid, the plots and the stored visit up to date.
    emit EffortFinished();
}

void QVXSVCDlg::done(int result)
{
    // QDialog's accept and reject both end in done, so these ways of closing pass through
    // CloseScreen too.
    CloseScreen(result);
}
