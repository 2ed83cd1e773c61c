/*
 * Drives a timed breathing test from the Start button to a filed effort. FillFromDomain loads the
 * visit's efforts and creates the controller; OnStart connects the device and hands m_pending to
 * the controller, whose reports come back as OnSample and OnStatus. OnEffortComplete then computes
 * the effort, adds it to the visit, lists and plots it, and ticks it through OnGridButtonClicked
 * when it is its stage's best. m_running tells whether the screen is in a run, m_acquiring whether
 * the worker is still busy, and m_gridWriting keeps the screen's own cell writes from being taken
 * for clicks.
 */
#include "QVXMVVDlg.h"

#include "QVXConnectionErrorText.h"
#include "QVXEffortGrid.h"
#include "QVXPFStrings.h"
#include "QVXStravoRegistry.h"

#include "QVXCalibrationRecord.h"
#include "QVXClock.h"
#include "QVXMVVCtrl.h"
#include "QVXMVVEffort.h"
#include "QVXMVVEffortsCollection.h"
#include "QVXMVVTestController.h"
#include "QVXPatient.h"
#include "QVXResComboBox.h"
#include "QVXSVCEffort.h"
#include "QVXUIHooks.h"
#include "QVXVKTRBoss.h"
#include "QVXVisit.h"
#include "QVXWaitCursor.h"
#include "QVXWorkstation.h"

#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace
{
// The status box, the stage list and the effort grid share a right edge: 108 + 146, 211 + 43 and
// 168 + 86 all give 254, so a change to one calls for the others to follow. The button row at 165
// lies below the graph and the grid, which end at 162.
const QVXControlEntry CONTROLS[] = {
    {QVXMVVDlg::IDC_BACK, QVXControlKind::BackButton, 0, "Back", {2, 165, 30, 25}},
    {QVXMVVDlg::IDC_START, QVXControlKind::Button, 0, "Start", {37, 165, 30, 25}},
    {QVXMVVDlg::IDC_ZERO_FLOW, QVXControlKind::Button, 0, "Zero\nFlow", {72, 165, 30, 25}},
    {QVXMVVDlg::IDC_STAGES, QVXControlKind::ComboBox, 0, nullptr, {211, 178, 43, 12}},
    {QVXMVVDlg::IDC_COUNTER, QVXControlKind::RichText, 0, nullptr, {175, 176, 19, 15}},
    {QVXMVVDlg::IDC_STATUS, QVXControlKind::RichText, 0, nullptr, {108, 165, 146, 11}},
};
constexpr QRect REVIEW_GRAPH_UNITS(2, 2, 165, 160);
constexpr QRect GRID_UNITS(168, 2, 86, 160);

// Searches of the source data: the smallest and the largest value.
constexpr int FIND_SMALLEST = 2;
constexpr int FIND_LARGEST = 3;
// The controller's reports of the timed part and the count-down.
constexpr int STATUS_TIMED_PART_BEGINS = 13;
constexpr int STATUS_TIME_OVER = 14;
constexpr int STATUS_COUNT_DOWN = 15;

// The result kind a selected effort takes from its protocol stage; the
// measured kind where the stage names none. A protocol whose stages count
// from 0 has its baseline there.
uint8_t SelectedKind(int stageIndex)
{
    switch (stageIndex)
    {
    case 0:
    case 1:
        return QVXPFEffort::KindPre;
    case 2:
        return QVXPFEffort::KindChallenge;
    case 3:
        return QVXPFEffort::KindPost;
    // A stage such as 4 leaves the effort a measured one, which makes OnGridButtonClicked skip
    // SelectStageEffort.
    default:
        return QVXPFEffort::KindMeasured;
    }
}
} // namespace

// Pairs with the extern template line in the header: units that include the header rely on this
// instantiation when they are linked.
template class QVXTestDlgOf<QVXMVVCtrl, QVXMVVEffort>;

QVXMVVDlg::QVXMVVDlg(const QVXTestScreenContext& context, QWidget* parent) : QVXTestDlgOf(context, parent) {}

QVXMVVDlg::~QVXMVVDlg()
{
    // The worker ends before what it fills and reports to goes.
    m_controller.reset();
}

// Afterwards GetTestController gives null and OnStart returns at once, until CreateController
// builds a new controller.
void QVXMVVDlg::DeleteController()
{
    m_controller.reset();
}

QVXTestController* QVXMVVDlg::GetTestController()
{
    return m_controller.get();
}

QVXMVVEffortsCollection* QVXMVVDlg::MVVEfforts()
{
    return VisitEfforts(&QVXVisit::GetMVVEfforts);
}

QVXPFEffortsCollection* QVXMVVDlg::Efforts()
{
    return MVVEfforts();
}

QVXStravoRegistry::TestDlgSettings* QVXMVVDlg::ScreenSettings() const
{
    return SettingsOf(&QVXStravoRegistry::MVVDlg);
}

// Puts each further text in front of the ones before it, which turns the order round; a code it
// does not know shows as "?".
std::string QVXMVVDlg::CodeMessage(const std::string& codes)
{
    std::string message;
    for (char code : codes)
    {
        const std::string text =
            code == QVXMVVEffort::CODE_RATIO_BELOW_LIMIT ? QVXPFLoadString(IDS_PF_MVV_RATIO_LOW)
            : code == QVXMVVEffort::CODE_SHORT_MANEUVER  ? QVXPFLoadString(IDS_PF_MVV_TIME_SHORT)
                                                         : std::string("?");
        message = message.empty() ? text : text + ", " + message;
    }
    message.insert(0, " ");
    // The separator ", " becomes a line break and a blank, so texts A and B end up as " B" with "
    // A" on the next line. A comma inside a loaded text breaks the line as well.
    std::replace(message.begin(), message.end(), ',', '\n');
    return message;
}

void QVXMVVDlg::CreateControls()
{
    BuildGraphControls(CONTROLS, REVIEW_GRAPH_UNITS, GRID_UNITS);
}

void QVXMVVDlg::FillFromDomain()
{
    CounterBox()->hide();
    m_idleTimer->start();
    m_liveGraph->SetDrawMode(QVXMVVCtrl::RealTimeDrawMode);

    LoadVariables(PF_TEST_TYPE_MVV);
    FillStageList(StageList());
    SetupEffortGrid();
    LoadEfforts();
    LayoutGridAndGraph(Grid(), m_reviewGraph, FIRST_COLUMN_TWIPS, FIRST_VARIABLE_COLUMN,
                       LAST_VARIABLE_COLUMN);

    // Where testing is not allowed no controller is created, so OnStart finds none and returns,
    // while the efforts loaded above stay on view.
    if (!IsTestAllowed())
    {
        StartButton()->hide();
        StatusBox()->hide();
        CounterBox()->hide();
        StageList()->hide();
    }
    else
    {
        SetStatusTextById(StatusBox(), IDS_PF_PRESS_START, YELLOW, false);
        SetNumberText(CounterBox(), 0);
        // These setters are static, so they act on the classes and not on this screen alone. They
        // come before CreateController so that the controller is built with them in force.
        QVXSVCEffort::SetCalcOption(true);
        QVXMVVEffort::SetCalcMethod(true);
        QVXMVVTestController::SetRelaxedEffortCheck(true);
        // The same constant starts m_countDown in OnStart, which keeps the number shown in step
        // with the lead-in asked of the controller.
        QVXMVVTestController::SetLeadInBreaths(COUNT_DOWN_BREATHS);
        CreateController();
    }

    LoadGraphProperties();
    m_liveGraph->SetDrawMode(QVXMVVCtrl::RealTimeDrawMode);
}

// Does nothing when a controller exists or there is no hardware; in the second case m_controller
// stays null and Start has no effect. The controller gets a plain pointer to m_bridge, so it has
// to be gone before the bridge is.
void QVXMVVDlg::CreateController()
{
    if (m_controller != nullptr || m_context.hardware == nullptr)
        return;
    m_controller = std::make_unique<QVXMVVTestController>(m_context.hardware, &m_bridge);
    m_controller->ConfigureHardware(IsSyringe());
    if (m_context.calibration != nullptr)
        m_controller->CheckCalibration(*m_context.calibration);
}

// Works as a toggle: a call during a run ends it through ShowIdle, another call tries to start
// one. OnStatus ends a run with the same call and therefore checks m_running first; without that
// check a late report could start a new effort.
void QVXMVVDlg::OnStart()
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
    // Connecting comes before the screen changes anything, so a failed connection leaves the
    // buttons, the idle timer and m_running as they were.
    if (!m_controller->ConnectDevice(0))
        return;
    m_idleTimer->stop();
    m_running = true;
    ZeroFlowButton()->hide();
    CounterBox()->show();
    TakeCalibration();
    SetStatusTextById(StatusBox(), IDS_PF_COUNTING_DOWN, YELLOW, false);
    StartButton()->setText("Stop");
    m_liveGraph->RTClear();
    m_liveGraph->show();
    m_liveGraph->raise();
    m_liveGraph->SetDrawMode(QVXMVVCtrl::RealTimeDrawMode);
    const short timeMax = m_reviewGraph->GetTimeMax();
    // The review graph's time axis sets the breathing time: 15 gives 15 seconds, 0 falls back to
    // 12.
    m_duration = timeMax != 0 ? timeMax : DEFAULT_DURATION_SECONDS;
    m_controller->SetDuration(m_duration);
    m_countDown = COUNT_DOWN_BREATHS;
    // Frees the effort of the run before, which must wait until the m_acquiring check above has
    // ruled out a worker still filling it. m_pending keeps ownership; the controller gets a plain
    // pointer, so the object has to stay in place until the acquisition ends.
    m_pending = std::make_unique<QVXMVVEffort>();
    m_bridge.SetAnswer(QVXTestInterface::SAMPLE_GO_ON);
    m_acquiring = m_controller->StartAcquisition(m_pending.get());
}

void QVXMVVDlg::OnSample(const QList<double>& record)
{
    m_liveGraph->RTAddPoint(m_bridge.LookupPointValue(record, CHAN_Time),
                            m_bridge.LookupPointValue(record, CHAN_Volume));
}

void QVXMVVDlg::OnStatus(int code, int parameter)
{
    switch (code)
    {
    case QVXTestController::STATUS_LONGEST_EFFORT:
        // The time-up status follows and ends the run as on Stop.
        TakeLongestEffort(parameter);
        break;
    case QVXTestController::STATUS_NOT_CONNECTED:
        QVXMessageBox(QVXConnectionErrorText(m_context.hardware, parameter,
                                             QVXPFLoadString(IDS_PF_COMMUNICATION_ERROR)),
                      QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        if (m_running)
            OnStart();
        break;
    // This case does not call OnEffortComplete, yet it emits EffortFinished too, so that a
    // listener also learns of an effort that was not accepted.
    case QVXTestController::STATUS_INVALID_EFFORT:
        ShowInvalidEffort(parameter, QVX_MB_ICONEXCLAMATION);
        if (m_running)
            OnStart();
        emit EffortFinished();
        break;
    case QVXTestController::STATUS_EFFORT_COMPLETE:
        OnEffortComplete();
        ShowLongestEffortFiled();
        break;
    case STATUS_TIMED_PART_BEGINS:
        SetStatusTextById(StatusBox(), IDS_PF_PRESS_STOP, YELLOW, false);
        break;
    // Ends the run as a press of Stop does; if the operator was quicker, the run is over and there
    // is nothing left to stop.
    case STATUS_TIME_OVER:
        if (m_running)
            OnStart();
        break;
    // Shows the number before lowering it: starting from 3, the reports put 3, 2, 1 and 0 on the
    // counter, and further ones keep showing 0.
    case STATUS_COUNT_DOWN:
        SetNumberText(CounterBox(), m_countDown);
        if (m_countDown > 0)
            --m_countDown;
        break;
    case QVXTestController::STATUS_COMMUNICATION_TIMEOUT:
        QVXMessageBox(QVXPFLoadString(IDS_PF_TIMED_OUT), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        // The worker has ended the acquisition: only a running screen
        // has anything to stop.
        if (m_running)
            OnStart();
        break;
    default:
        break;
    }
}

// The reason code is not used; one text serves for them all.
std::string QVXMVVDlg::InvalidEffortReason(int) const
{
    return QVXPFLoadString(IDS_PF_INVALID_MVV_FEW_BREATHS);
}

void QVXMVVDlg::OnEffortComplete()
{
    QVXMVVEffortsCollection* efforts = MVVEfforts();
    QVXVisit* visit = m_context.visit;
    QVXEffortGrid* grid = Grid();
    if (efforts == nullptr || visit == nullptr || grid == nullptr || m_pending == nullptr ||
        m_context.workstation == nullptr)
        return;
    QVXWaitCursor waiting;
    // The visit gets a copy, so the results and the time must be in m_pending before AddEffort;
    // values set later would not reach the filed effort.
    m_pending->Calculate(visit);
    m_pending->ComputeVariables(visit);
    m_pending->SetEffortTime(Now());
    // A refused effort gets no row and no curve, but listeners are still told that it is finished.
    if (!visit->AddEffort(*m_pending, *m_context.workstation))
    {
        emit EffortFinished();
        return;
    }
    // Takes the added effort to be the last in the collection: with five efforts its index is 4.
    const int newIndex = efforts->GetCount() - 1;

    // The new row's number equals the new row count: a grid of 9 rows, with 9 above
    // FIRST_EFFORT_ROW, grows to 10 and the effort goes into row 10.
    const int lastRow = std::max(grid->GetRowCount(), FIRST_EFFORT_ROW);
    grid->SetRowCount(lastRow + 1);
    grid->SetCellText(EFFORT_INDEX_COLUMN, lastRow + 1, std::to_string(newIndex));
    // Saved and put back rather than cleared, so that a caller already writing to the grid keeps
    // its flag.
    const bool writing = m_gridWriting;
    m_gridWriting = true;
    RefreshEffortRow(lastRow + 1);
    m_gridWriting = writing;
    ScrollGridToEnd(grid);

    RefreshAllEfforts();
    // Looked up by effort index again, so nothing depends on the row still being lastRow + 1 after
    // the refresh.
    const int row = GetEffortRow(newIndex);
    TogglePlot(FIRST_VARIABLE_COLUMN, row);
    int found = 0;
    const QVXMVVSourceData& trace = m_pending->GetMVVSourceData();
    m_liveGraph->RTSetPrevVolRange(trace.GetValueAtFoundPoint(CHAN_Volume, FIND_SMALLEST, found),
                                   trace.GetValueAtFoundPoint(CHAN_Volume, FIND_LARGEST, found));

    const QVXPFProtocolStage stage = efforts->GetItem(newIndex)->GetProtocolStage();
    if (row > 0 && efforts->GetBestEffortIndexForStage(&stage, VAR_MVV) == newIndex)
    {
        // Ticked for the operator, and handled as his tick.
        m_gridWriting = true;
        grid->SetCellText(LABEL_COLUMN, row, "1");
        // Has to be put back before the call below, which returns without selecting anything while
        // the flag is set. The cell itself is written under the flag so that the tick is not
        // handled twice.
        m_gridWriting = writing;
        OnGridButtonClicked(LABEL_COLUMN, row, 1);
    }
    RefreshEffortColumn(LABEL_COLUMN);
    LayoutGridAndGraph(grid, m_reviewGraph, FIRST_COLUMN_TWIPS, FIRST_VARIABLE_COLUMN, LAST_VARIABLE_COLUMN);

    const std::string& codes = m_pending->GetCodeString();
    if (!codes.empty())
        SetStatusText(StatusBox(), CodeMessage(codes), RED, false);
    // Comes after the tick, so that the selection it made is there to be stored along with the
    // effort.
    if (m_context.storePatientAndVisit)
        m_context.storePatientAndVisit();
    emit EffortFinished();
}

// A negative colour index marks an effort that is not plotted, and such an effort is left alone.
// RemoveEffort needs the old index, so the reset to -1 follows it; the row is coloured only if
// GraphAddEffort has given the effort an index again.
void QVXMVVDlg::ReplotEffort(int effortIndex)
{
    QVXMVVEffortsCollection* efforts = MVVEfforts();
    if (efforts == nullptr || effortIndex < 0 || effortIndex >= efforts->GetCount())
        return;
    QVXPFEffort* effort = efforts->GetItem(effortIndex);
    if (effort->GetGraphColorIndex() < 0)
        return;
    m_reviewGraph->RemoveEffort(effort->GetGraphColorIndex());
    effort->SetGraphColorIndex(-1);
    GraphAddEffort(effort);
    const int row = GetEffortRow(effortIndex);
    if (row > 0 && effort->GetGraphColorIndex() >= 0)
        ColorPlottedRow(row, effort);
}

void QVXMVVDlg::OnGridButtonClicked(int column, int row, int /*state*/)
{
    QVXMVVEffortsCollection* efforts = MVVEfforts();
    QVXVisit* visit = m_context.visit;
    if (m_gridWriting || Grid() == nullptr || visit == nullptr || efforts == nullptr ||
        column != LABEL_COLUMN || row < FIRST_EFFORT_ROW)
        return;
    const int index = GetRowEffortIndex(row);
    if (index < 0 || index >= efforts->GetCount())
        return;
    // The cell's text decides, not the state argument, so the cell must be written before this
    // method is called directly.
    const bool ticked = Grid()->GetCellText(column, row) == "1";
    int changed = -1;
    visit->SelectEffort(PF_TEST_TYPE_MVV, index, changed, ticked, 0);

    const QVXPFProtocolStage stage = efforts->GetItem(index)->GetProtocolStage();
    // Both stay -1 unless SelectStageEffort fills them in, and ReplotEffort returns at once for
    // -1.
    int first = -1;
    int second = -1;
    const uint8_t kind = SelectedKind(stage.GetIndex());
    if (ticked && kind != QVXPFEffort::KindMeasured)
    {
        visit->SelectStageEffort(PF_TEST_TYPE_MVV, index, kind, first, second);
        if (kind == QVXPFEffort::KindPre && m_context.settings != nullptr &&
            m_context.settings->Predicteds.nPredMaxVE == 3 && m_context.recalculatePredicteds)
            m_context.recalculatePredicteds();
    }
    // One selected effort a stage; after the kinds moved, since an effort
    // that is a stage's result cannot be unselected.
    for (int other = 0; other < efforts->GetCount(); ++other)
    {
        // Runs after an untick as well. With selected efforts 0 and 1 in different stages, ticking
        // effort 2 of the same stage as 0 unselects 0 and leaves 1 selected. Artificial efforts
        // and kinds that are not evaluated are passed over.
        const QVXPFEffort* effort = efforts->GetItem(other);
        if (other == index || !QVXPFEffort::IsEvaluatedKind(effort->GetEffortTypeID()) ||
            effort->GetEffortArtificial() != 0 || !effort->GetProtocolStage().IsSameContent(stage) ||
            !effort->IsSelected(0))
            continue;
        int otherChanged = -1;
        visit->SelectEffort(PF_TEST_TYPE_MVV, other, otherChanged, false, 0);
    }

    RefreshEffortColumn(LABEL_COLUMN);
    ReplotEffort(first);
    ReplotEffort(second);
    ReplotEffort(index);
    GraphDraw();
    RefreshModeColumns();
    LayoutGridAndGraph(Grid(), m_reviewGraph, FIRST_COLUMN_TWIPS, FIRST_VARIABLE_COLUMN,
                       LAST_VARIABLE_COLUMN);
}

void QVXMVVDlg::done(int result)
{
    CloseScreen(result);
}
