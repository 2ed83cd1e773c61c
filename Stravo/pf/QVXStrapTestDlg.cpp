/*
 * Drives the part that strap test screens have in common: a start request goes out to the
 * controller as a thread command, and progress comes back as statuses, live values and point
 * counts. OnTestStatus turns statuses into prompts, button states and graph changes, while
 * OnDataReady copies new trace points and draws them on the live graph. A finished effort goes
 * through FileEffort, which either shows its faults or adds it to the visit, the grid and the
 * review graph. Two members tie these paths together: m_livePointsDrawn says where drawing
 * resumes, and m_effortError keeps later prompts from overwriting a fault text until the next
 * start.
 */
#include "QVXStrapTestDlg.h"

#include "QVXEffortGrid.h"
#include "QVXPFStrings.h"

#include "QVXDataStore.h"
#include "QVXFormat.h"
#include "QVXPFEffortsCollection.h"
#include "QVXResComboBox.h"
#include "QVXStrapCtrl.h"
#include "QVXStrapGraphEffort.h"
#include "QVXStrapRawEffort.h"
#include "QVXStrapTGVEffort.h"
#include "QVXStrapTestController.h"
#include "QVXUIHooks.h"
#include "QVXVariable.h"
#include "QVXVisit.h"
#include "QVXWaitCursor.h"

#include <QPushButton>
#include <QTextEdit>

namespace
{
using Controller = QVXStrapTestController;
constexpr int SUBSTATE_BEGINS = QVXTestController::PARAM_BEGINS;
constexpr int SUBSTATE_UNDER_WAY = QVXTestController::PARAM_UNDER_WAY;
constexpr int SUBSTATE_TRACE_RESTARTS = 33;
constexpr int SUBSTATE_SUCCEEDED = QVXTestController::PARAM_SUCCEEDED;
constexpr int SUBSTATE_FAILED = QVXTestController::PARAM_FAILED;
constexpr QRect REVIEW_GRAPH_UNITS(2, 2, 165, 160);
constexpr QRect GRID_UNITS(168, 2, 86, 160);
constexpr int RATE_TEXT_POINTS = 25; // 500 twips
const char* const STRAP_WORD = "Strap";

// Tries the two effort classes that carry a strap trace and returns null for any other, or for a
// null effort. The pointer refers to what the effort's accessor returns, and nothing is copied
// here, so it must not be kept beyond the effort.
const QVXStrapSourceData* StrapTraceOf(const QVXPFEffort* effort)
{
    if (const auto* raw = dynamic_cast<const QVXStrapRawEffort*>(effort))
        return &raw->GetStrapSourceData();
    if (const auto* tgv = dynamic_cast<const QVXStrapTGVEffort*>(effort))
        return &tgv->GetStrapSourceData();
    return nullptr;
}
} // namespace

// The header declares this instantiation extern, so the template's members are generated here,
// where the graph control and the graph effort are complete types.
template class QVXTestDlgOf<QVXStrapCtrl, QVXStrapGraphEffort>;

QVXStrapTestDlg::QVXStrapTestDlg(const QVXTestScreenContext& context, QWidget* parent)
    : QVXTestDlgOf(context, parent)
{
    // The queued connection runs the handler later from the event loop of the dialog's thread, so
    // the emitting thread never touches widgets. A message can therefore still be waiting when the
    // screen starts to close, which is why m_closing is tested on delivery and not on sending.
    connect(
        &m_bridge, &QVXTestBridge::DataReady, this,
        [this](qulonglong pointCount, qlonglong lParam)
        {
            if (!m_closing)
                OnDataReady(pointCount, lParam);
        },
        Qt::QueuedConnection);
    // Live values take the same queued route and need the same test on delivery.
    connect(
        &m_bridge, &QVXTestBridge::Value, this,
        [this](qulonglong kind, qlonglong value)
        {
            if (!m_closing)
                OnStatusValue(kind, value);
        },
        Qt::QueuedConnection);
}

// Defaulted here and not in the header because the unique_ptr can delete the controller only where
// its class is complete.
QVXStrapTestDlg::~QVXStrapTestDlg() = default;

QVXTestController* QVXStrapTestDlg::GetTestController()
{
    return StrapController();
}

void QVXStrapTestDlg::DeleteController()
{
    // A repeated call finds no controller and does nothing.
    if (m_controller == nullptr)
        return;
    StopController();
    // Its destructor waits for the worker, which fills the pending efforts.
    m_controller.reset();
}

void QVXStrapTestDlg::done(int result)
{
    CloseScreen(result);
}

void QVXStrapTestDlg::BuildStrapControls(std::span<const QVXControlEntry> controls)
{
    BuildGraphControls(controls, REVIEW_GRAPH_UNITS, GRID_UNITS);
    m_rateBox = ControlAs<QTextEdit>(IDC_RATE);
    if (m_rateBox != nullptr)
    {
        QFont large = m_rateBox->font();
        large.setPointSize(RATE_TEXT_POINTS);
        large.setBold(true);
        m_rateBox->setFont(large);
        // The box stays hidden until OnStart shows it through ShowBoxes.
        m_rateBox->hide();
    }
}

bool QVXStrapTestDlg::ShowStartOrReviewOnly()
{
    // Start is hidden in both cases. When efforts are allowed, a later flow zeroing or tank status
    // brings it back.
    if (!IsTestAllowed())
    {
        StartButton()->hide();
        StatusBox()->hide();
        StageList()->hide();
        return false;
    }
    StartButton()->hide();
    SetStatusTextById(StatusBox(), IDS_PF_PRESS_START, YELLOW, false);
    return true;
}

std::string QVXStrapTestDlg::ListedName(const std::string& userName) const
{
    std::string name = userName;
    // The search starts again from the front after each removal, so a word that forms when the two
    // sides close up is removed too: "StStraprap" becomes "Strap", then an empty name. Case counts
    // and spaces stay, so "Strap Vol" becomes " Vol".
    for (size_t found = name.find(STRAP_WORD); found != std::string::npos; found = name.find(STRAP_WORD))
        name.erase(found, std::char_traits<char>::length(STRAP_WORD));
    return name;
}

void QVXStrapTestDlg::LoadVariables(PF_TEST_TYPE testType)
{
    // The base loads the strap test's variables first, so the SVC variables follow them in the
    // list. Without a data store only the base's variables are listed.
    QVXTestDlg::LoadVariables(testType);
    if (m_context.dataStore != nullptr)
    {
        QVXVariablesCollection svc;
        svc.SetTestType(PF_TEST_TYPE_SVC);
        m_context.dataStore->Load(&svc, 0);
        for (int index = 0; index < svc.GetCount(); ++index)
            m_variables.Append(*svc.GetItemAs(index));
    }
    ListVariables();
}

void QVXStrapTestDlg::ListVariables()
{
    // Renames in place and then takes the count, so it has to run after the last variable has been
    // appended.
    for (int index = 0; index < m_variables.GetCount(); ++index)
    {
        QVXVariable* variable = m_variables.GetItemAs(index);
        variable->SetUserName(ListedName(variable->GetUserName()));
    }
    m_variableCount = m_variables.GetCount();
}

int QVXStrapTestDlg::ColumnVariableId(int column) const
{
    const std::array<int, 3>* columns = Section().columns;
    // Maps a grid column to one of the three stored ids: FIRST_VARIABLE_COLUMN reads entry 0, and
    // two columns further reads entry 2. The negative test must come before the cast, which would
    // turn -1 into a huge index. Without settings, or outside the three entries, the answer is -1.
    const int position = column - FIRST_VARIABLE_COLUMN;
    if (columns == nullptr || position < 0 || size_t(position) >= columns->size())
        return -1;
    return (*columns)[size_t(position)];
}

void QVXStrapTestDlg::StoreColumnVariableId(int column, int variableId)
{
    // Writes straight into the settings that Section points to. A column outside the three entries
    // is ignored, matching the -1 that ColumnVariableId gives for it.
    std::array<int, 3>* columns = Section().columns;
    const int position = column - FIRST_VARIABLE_COLUMN;
    if (columns != nullptr && position >= 0 && size_t(position) < columns->size())
        (*columns)[size_t(position)] = variableId;
}

int QVXStrapTestDlg::TidalRateLimit() const
{
    // Stored as a floating-point number, used as a whole one.
    const double* limit = Section().tidalRateLimit;
    // The cast drops the fraction, so a stored 15.9 acts as 15. Without settings the current high
    // limit is returned, and the tidal status then sets the same limit again.
    return limit != nullptr ? int(*limit) : m_rateHigh;
}

int QVXStrapTestDlg::GraphAddEffort(QVXPFEffort* effort)
{
    const QVXStrapSourceData* trace = StrapTraceOf(effort);
    if (trace == nullptr)
        return QVX_ADD_UNUSABLE_DATA;
    // The graph takes strap graph efforts: a copy carries the trace and
    // brings the colour it was given back.
    QVXStrapGraphEffort copy;
    // Clearing has to come first, as it would otherwise undo the fields set below.
    copy.Clear();
    copy.SetSourceData(*trace);
    copy.SetEffortArtificial(effort->GetEffortArtificial());
    copy.SetGraphColor(effort->GetGraphColor());
    copy.SetGraphColorIndex(effort->GetGraphColorIndex());
    copy.SetKey(effort->GetKey());
    copy.SetEffortRpLp(effort->GetEffortRpLp());
    copy.SetSelected(effort->IsSelected(0), 0);
    copy.SetEffortTime(effort->GetEffortTime());
    const int result = m_reviewGraph->AddEffort2(&copy);
    // The colour is written back whatever the result, so the effort ends up with the colour and
    // index that the copy holds after the call.
    effort->SetGraphColorIndex(copy.GetGraphColorIndex());
    effort->SetGraphColor(copy.GetGraphColor());
    return result;
}

void QVXStrapTestDlg::ShowBoxes(bool shown)
{
    m_rateBox->setVisible(shown);
}

void QVXStrapTestDlg::OnStart()
{
    if (m_controller == nullptr || !IsControllerReady())
        return;
    // Forgetting the last effort's faults lets the waiting and tank statuses write their prompts
    // again. The running state is not changed here; it follows when the controller reports tidal
    // breathing.
    m_effortError = false;
    ShowBoxes(true);
    m_controller->PostThreadCommand(Controller::COMMAND_START, 0);
}

void QVXStrapTestDlg::OnTestStatus(int code, int substate)
{
    // The order matters: the derived screen sees a status first, then the base's effort handling.
    // Once either accepts it, the switch below is skipped.
    if (OnOwnStatus(code, substate) || OnEffortStatus(code, m_liveGraph, substate))
        return;
    switch (code)
    {
    case Controller::STATUS_WAITING:
        if (substate == SUBSTATE_BEGINS)
        {
            SetRunning(false);
            // After a faulty effort the controller goes back to waiting, and the fault text must
            // stay readable, so the prompt is held back until OnStart clears the flag.
            if (!m_effortError)
                SetStatusTextById(StatusBox(), IDS_PF_PRESS_START, YELLOW, false);
        }
        break;
    case Controller::STATUS_TIDAL:
        if (substate == SUBSTATE_UNDER_WAY)
        {
            SetRunning(true);
            SetStatusTextById(StatusBox(), IDS_PF_TIDAL_BREATHING, YELLOW, false);
            TakeCalibration();
            ShowLiveGraph();
            StartButton()->hide();
            // With a low limit of 0, ShowRate colours any positive rate below the high limit
            // green.
            SetRateLimits(0, TidalRateLimit());
        }
        else if (substate == SUBSTATE_TRACE_RESTARTS)
            RestartLiveTrace();
        else if (substate == Controller::PARAM_SMALL_STRAP_SWING)
            SetStatusTextById(StatusBox(), IDS_PF_NO_STRAP_SIGNAL, RED, false);
        break;
    case Controller::STATUS_CLOSED_SHUTTER:
        // The trace starts afresh here while the graph stays as it is, since it was already shown
        // when tidal breathing began.
        if (substate == SUBSTATE_TRACE_RESTARTS)
            RestartLiveTrace();
        break;
    case QVXTestController::STATUS_FLOW_ZEROING:
        if (substate == SUBSTATE_BEGINS)
        {
            SetStatusTextById(StatusBox(), IDS_PF_ZEROING_FLOW, YELLOW, false);
            // Start stays hidden while zeroing runs and returns on success and on failure alike.
            StartButton()->hide();
        }
        else if (substate == SUBSTATE_SUCCEEDED)
        {
            SetStatusTextById(StatusBox(), IDS_PF_PRESS_START, YELLOW, false);
            StartButton()->show();
        }
        else if (substate == SUBSTATE_FAILED)
        {
            QVXMessageBox(QVXPFLoadString(IDS_PF_FLOW_OFFSET_OUT_OF_RANGE), QVX_MB_OK,
                          QVX_MB_ICONEXCLAMATION);
            StartButton()->show();
        }
        break;
    case Controller::STATUS_TANK:
        // The rate box goes away for any tank status, whatever its substate.
        ShowBoxes(false);
        if (substate == SUBSTATE_UNDER_WAY)
        {
            // The same rule as for waiting: a fault text is not replaced by the preparing prompt.
            if (!m_effortError)
                SetStatusTextById(StatusBox(), IDS_PF_PREPARING, YELLOW, false);
            StartButton()->hide();
        }
        else if (substate == SUBSTATE_FAILED)
        {
            SetStatusTextById(StatusBox(), IDS_PF_TANK_FAILED, RED, false);
            StartButton()->hide();
        }
        else if (substate == SUBSTATE_SUCCEEDED)
            StartButton()->show();
        break;
    default:
        break;
    }
}

void QVXStrapTestDlg::SetRunning(bool running)
{
    m_running = running;
}

void QVXStrapTestDlg::SetRateLimits(int low, int high)
{
    m_rateLow = low;
    m_rateHigh = high;
}

void QVXStrapTestDlg::OnStatusValue(qulonglong kind, qlonglong value)
{
    // Other kinds of value are dropped here; a derived screen that wants them overrides this
    // method.
    if (kind == RATE_VALUE_KIND)
        ShowRate(value);
}

void QVXStrapTestDlg::ShowRate(qlonglong rateThousandths)
{
    const double rate = double(rateThousandths) * RATE_PER_THOUSANDTH;
    if (rate <= 0.0 || m_rateBox == nullptr)
        return;
    // The unrounded rate is compared, while the text is rounded. With limits 0 and 15, a value of
    // 14600 is 14.6 and shows "15" in green, whereas 15000 is exactly 15 and shows "15" in red.
    const bool inside = m_rateLow < rate && rate < m_rateHigh;
    SetStatusText(m_rateBox, QVXFormat("%.0f", rate), inside ? GREEN : RED, false);
    // The status format, in the rate box's large type.
    QFont large = m_rateBox->font();
    large.setPointSize(RATE_TEXT_POINTS);
    m_rateBox->setFont(large);
    m_rateBox->setAlignment(Qt::AlignCenter);
}

void QVXStrapTestDlg::RestartLiveTrace()
{
    // The graph and the counter must be reset together. With the old counter kept, the cleared
    // graph would miss the start of the new trace; with the old points kept, the new trace would
    // be drawn over them.
    m_liveGraph->RTClear();
    m_livePointsDrawn = 0;
}

void QVXStrapTestDlg::ShowLiveGraph()
{
    RestartLiveTrace();
    m_liveGraph->show();
    m_liveGraph->raise();
}

void QVXStrapTestDlg::OnDataReady(qulonglong pointCount, qlonglong lParam)
{
    QVXStrapTestController* controller = StrapController();
    // Counts arrive through a queue, so one may be no higher than what is already drawn; it then
    // adds nothing.
    if (lParam != 0 || controller == nullptr || pointCount <= qulonglong(m_livePointsDrawn))
        return;
    // The worker may be appending: the points are read under its lock and
    // drawn after it is released.
    std::vector<std::array<double, 3>> points;
    controller->ReadStrapTrace(
        [&](const QVXStrapSourceData& trace)
        {
            // The trace can be shorter than a count that was queued earlier. This return leaves
            // only the lambda, so no points are collected and the counter stays put.
            if (pointCount > qulonglong(trace.GetTracePointCount()))
                return;
            // Copies from the first undrawn point up to the count: with 120 drawn and a count of
            // 125, points 120 to 124 are taken. If a message adds nothing, a later, higher count
            // picks up its points as well.
            for (int point = m_livePointsDrawn; point < int(pointCount); ++point)
                points.push_back({trace.GetValue(CHAN_Time, point), trace.GetValue(CHAN_Volume, point),
                                  trace.GetValue(CHAN_MIPMEP, point)});
        });
    for (const auto& [time, volume, pressure] : points)
        m_liveGraph->RTAddPoint(time, volume, pressure);
    // Advances by the number of points copied, not to pointCount, so a refused count does not skip
    // points.
    m_livePointsDrawn += int(points.size());
}

void QVXStrapTestDlg::LayoutGrid()
{
    LayoutGridAndGraph(Grid(), m_reviewGraph, FIRST_COLUMN_TWIPS, FIRST_VARIABLE_COLUMN,
                       LAST_VARIABLE_COLUMN);
}

void QVXStrapTestDlg::FileEffort(QVXPFEffort& effort, const std::string& errorCodes)
{
    QVXPFEffortsCollection* efforts = Efforts();
    QVXVisit* visit = m_context.visit;
    // Every way out of this method emits EffortFinished, so whoever waits for it is released even
    // when nothing could be filed.
    if (efforts == nullptr || visit == nullptr || m_context.workstation == nullptr)
    {
        emit EffortFinished();
        return;
    }
    QVXWaitCursor waiting;
    if (!errorCodes.empty())
    {
        // Set so that the waiting and tank statuses that follow leave the fault text in the status
        // box.
        m_effortError = true;
        SetStatusText(StatusBox(), FormatEffortErrors(errorCodes), RED, false);
        RefreshAllEfforts();
        m_liveGraph->hide();
        LayoutGrid();
        emit EffortFinished();
        return;
    }
    // If the visit refuses the effort, nothing is listed, plotted or stored.
    if (!visit->AddEffort(effort, *m_context.workstation))
    {
        emit EffortFinished();
        return;
    }
    const int newIndex = efforts->GetCount() - 2;
    AddNewEffortRows();
    RefreshAllEfforts();
    m_liveGraph->hide();
    // The rebuilt grid has its stage rows again: the new effort's row anew.
    TogglePlot(FIRST_VARIABLE_COLUMN, GetEffortRow(newIndex));
    QVXPFEffort* newest = efforts->GetItem(efforts->GetCount() - 1);
    if (newest->GetEffortTypeID() == QVXPFEffort::KindPre)
        RefreshModeColumns();
    else if (newest->GetEffortTypeID() == QVXPFEffort::KindStage)
    {
        // A stage effort becomes a challenge effort once it has been added and plotted. This and
        // the modified mark must come before the store call below, so that the visit is stored
        // with the new type.
        newest->SetEffortTypeID(QVXPFEffort::KindChallenge);
        newest->SetModified(true);
    }
    LayoutGrid();
    if (m_context.storePatientAndVisit)
        m_context.storePatientAndVisit();
    // Emitted last, so listeners find the grid, the graph and the stored visit up to date.
    emit EffortFinished();
}
