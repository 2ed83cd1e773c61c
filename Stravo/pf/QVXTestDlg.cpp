/*
 * Runs the shared part of a test screen: it builds the controls, switches between idle and
 * running, tells the user how an effort ended and closes in a fixed order. Worker reports arrive
 * through m_bridge's queued signals, in the order they were emitted. m_running follows what the
 * screen shows and m_acquiring follows the worker, so the two can differ for a while after a stop.
 * ShowIdle needs the widgets and the timer that BuildTestControls makes. A stage choice goes
 * through OnStageSelChange, which advances the visit, adds a grid row and a log entry, then folds
 * the stage before.
 */
#include "QVXTestDlg.h"

#include "QVXConnectionErrorText.h"
#include "QVXEffortGrid.h"
#include "QVXPFStrings.h"
#include "QVXStravoRegistry.h"

#include "QVXCalibrationRecord.h"
#include "QVXClock.h"
#include "QVXFormat.h"
#include "QVXGraphControl.h"
#include "QVXPFEffortsCollection.h"
#include "QVXPatient.h"
#include "QVXResComboBox.h"
#include "QVXRunningStep.h"
#include "QVXRunningStepButtons.h"
#include "QVXTestController.h"
#include "QVXUIHooks.h"
#include "QVXVisit.h"
#include "QVXVKTRBoss.h"
#include "QVXVisitLogEntry.h"
#include "QVXWorkstation.h"

#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <strings.h>

namespace
{
constexpr int STATUS_TEXT_POINTS = 10; // 200 twips
const char* const CHALLENGE_STAGE = "Chlg";

bool SameTextIgnoringCase(const std::string& left, const std::string& right)
{
    return strcasecmp(left.c_str(), right.c_str()) == 0;
}

// A message as a status box shows it: the line end many messages carry
// would open an empty second line in a box one line high.
QString OneLine(const std::string& text)
{
    // "Ready\r\n" becomes "Ready", while line ends inside the text stay. A text of nothing but
    // line ends finds no other character and comes back empty.
    const size_t end = text.find_last_not_of("\r\n");
    return QString::fromStdString(end == std::string::npos ? std::string() : text.substr(0, end + 1));
}
} // namespace

QVXTestDlg::QVXTestDlg(const QVXTestScreenContext& context, QWidget* parent)
    : QVXEffortGridPage(context, parent)
{
    // Reports that arrive while the screen closes are not handled.
    connect(
        &m_bridge, &QVXTestBridge::Status, this,
        [this](int code, int parameter)
        {
            // Tested on delivery, not on emission: a report queued before the close can still
            // arrive after m_closing was set.
            if (!m_closing)
                OnStatus(code, parameter);
        },
        Qt::QueuedConnection);
    connect(
        &m_bridge, &QVXTestBridge::Sample, this,
        [this](const QList<double>& record)
        {
            if (!m_closing)
                OnSample(record);
        },
        Qt::QueuedConnection);
    connect(
        &m_bridge, &QVXTestBridge::AcquisitionEnded, this,
        [this](bool result) { OnAcquisitionEnded(result); }, Qt::QueuedConnection);
}

QVXTestDlg::~QVXTestDlg() = default;

QVXOleDateTime QVXTestDlg::Now()
{
    const std::tm now = QVXGetWallClock().LocalNow();
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become the year 2024 and month 1.
    return QVXOleDateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
                          now.tm_sec);
}

bool QVXTestDlg::IsSyringe() const
{
    return m_context.patient != nullptr && m_context.patient->GetSyringeFlag() != 0;
}

QPushButton* QVXTestDlg::StartButton() const
{
    return ControlAs<QPushButton>(IDC_START);
}

QPushButton* QVXTestDlg::ZeroFlowButton() const
{
    return ControlAs<QPushButton>(ZeroFlowId());
}

void QVXTestDlg::BuildTestControls(std::span<const QVXControlEntry> controls, QVXGraphControl* reviewGraph,
                                   const QRect& reviewUnits, const QRect& gridUnits,
                                   QVXGraphControl* liveGraph)
{
    // Has to come first: the lookups by id below find the widgets made here, and Start, Back and
    // the stage list are then used without a null test.
    BuildControls(controls);
    // Start (Stop while an effort runs) and Back never hold the focus: a
    // Space or Enter meant for something else ends no effort.
    QVXRunningStepButtons::KeepOffFocus({StartButton(), BackButton()});
    connect(StartButton(), &QPushButton::clicked, this, [this] { OnStartClicked(); });
    // The strap screens have no Zero Flow button.
    if (ZeroFlowButton() != nullptr)
        connect(ZeroFlowButton(), &QPushButton::clicked, this, &QVXTestDlg::OnZeroFlow);
    BackButton()->setText("Back");
    auto* stages = ControlAs<QVXResComboBox>(IDC_STAGES);
    SetStageList(stages);
    // activated fires on the user's choice only, so filling the list or setting its row from code
    // does not run OnStageSelChange. It also fires when the same row is picked again, which
    // AdvanceStage turns away.
    connect(stages, &QComboBox::activated, this, [this] { OnStageSelChange(); });
    SetStatusBox(ControlAs<QTextEdit>(IDC_STATUS));
    SetCounterBox(ControlAs<QTextEdit>(IDC_COUNTER));

    m_reviewGraphControl = reviewGraph;
    reviewGraph->setObjectName("reviewGraph");
    reviewGraph->setGeometry(Builder().Pixels(reviewUnits));
    auto* grid = new QVXEffortGrid(this);
    grid->setObjectName("effortGrid");
    grid->setGeometry(Builder().Pixels(gridUnits));
    SetGrid(grid);

    // Over review graph and grid, shown only while an effort runs.
    m_liveGraphControl = liveGraph;
    liveGraph->setObjectName("liveGraph");
    const QRect review = reviewGraph->geometry();
    // QRect::right() is the last pixel inside the rectangle, hence the 1 added: a review graph
    // starting at 10 and a grid whose right is 409 give a width of 400.
    liveGraph->setGeometry(review.left(), review.top(), grid->geometry().right() - review.left() + 1,
                           review.height());
    liveGraph->hide();

    // Only created here; ShowIdle starts it, so no zeroing can begin before the screen has first
    // gone idle.
    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(IDLE_MS);
    connect(m_idleTimer, &QTimer::timeout, this, &QVXTestDlg::OnIdleTimer);
}

QVXTestDlg::GraphPropertyImages QVXTestDlg::GraphPropertyStore() const
{
    QVXStravoRegistry::TestDlgSettings* section = ScreenSettings();
    // Without a settings section both pointers stay null: loading then falls back to the graphs'
    // defaults, and saving stores nothing.
    if (section == nullptr)
        return {};
    return {&section->GraphProps, &section->RTGraphProps};
}

void QVXTestDlg::LoadGraphProperties()
{
    const GraphPropertyImages store = GraphPropertyStore();
    for (auto [graph, bytes] :
         {std::pair{m_reviewGraphControl, store.review}, std::pair{m_liveGraphControl, store.live}})
    {
        if (graph == nullptr)
            continue;
        // Stays empty when there is no store or its size is not exactly GRAPH_PROPERTY_BYTES, so
        // such bytes never reach the graph. An image the graph itself refuses ends in the same
        // reset.
        QByteArray image;
        if (bytes != nullptr && bytes->size() == GRAPH_PROPERTY_BYTES)
            image = QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
        if (image.isEmpty() || !graph->ExchangeProperties(image, false))
        {
            // The axis titles are switched on only after a reset; an image that loaded is left
            // with the settings it brought.
            graph->ResetState();
            if (graph == m_reviewGraphControl)
                ShowReviewAxisTitles();
        }
    }
}

void QVXTestDlg::ShowReviewAxisTitles()
{
    if (m_reviewGraphControl == nullptr)
        return;
    // Properties are set by name because the concrete graph class is not known here. Qt would add
    // an undeclared name as a dynamic property without complaint, so the aspect ratio is looked up
    // in the meta-object first.
    m_reviewGraphControl->setProperty("ShowAxisTitles", true);
    // A volume-time graph fills its cell rather than keeping equal
    // lengths for a second and a litre.
    if (m_reviewGraphControl->metaObject()->indexOfProperty("MaintainDataAspectRatio") >= 0)
        m_reviewGraphControl->setProperty("MaintainDataAspectRatio", false);
}

void QVXTestDlg::SaveGraphProperties()
{
    const GraphPropertyImages store = GraphPropertyStore();
    for (auto [graph, bytes] :
         {std::pair{m_reviewGraphControl, store.review}, std::pair{m_liveGraphControl, store.live}})
    {
        // The buffer is handed over at full size and checked again afterwards. The store is
        // overwritten only by a complete image, so a graph that fails to write one leaves the
        // previous image in place.
        QByteArray image(GRAPH_PROPERTY_BYTES, '\0');
        if (graph == nullptr || bytes == nullptr || !graph->ExchangeProperties(image, true) ||
            image.size() != GRAPH_PROPERTY_BYTES)
            continue;
        bytes->assign(image.begin(), image.end());
    }
}

void QVXTestDlg::TakeCalibration()
{
    // The two halves are independent: a missing calibration does not keep the workstation key from
    // being recorded, nor the other way round.
    if (m_context.visit != nullptr && m_context.calibration != nullptr)
        m_context.visit->SetCalibrationDateTime(m_context.calibration->GetCalibrationDateTime());
    if (m_context.visit != nullptr && m_context.workstation != nullptr)
        m_context.visit->SetCalibrationWorkstationKey(m_context.workstation->GetKey());
}

void QVXTestDlg::ShowIdle()
{
    m_idleTimer->start();
    // m_acquiring is left alone: the worker may still be finishing, and the flag is cleared in
    // OnAcquisitionEnded.
    m_running = false;
    // From here a sample still coming in is answered with stop, so whatever starts the next
    // acquisition has to set the answer back first.
    m_bridge.SetAnswer(QVXTestInterface::SAMPLE_STOP);
    ZeroFlowButton()->show();
    if (CounterBox() != nullptr)
        CounterBox()->hide();
    SetStatusTextById(StatusBox(), IDS_PF_PRESS_START, YELLOW, false);
    StartButton()->setText("Start");
    m_liveGraphControl->hide();
}

void QVXTestDlg::OnBack()
{
    if (!m_running)
    {
        Leave();
        return;
    }
    // The effort ends as with Stop, and the grid shows again: a live graph
    // left standing would hide it with a trace that no longer moves.
    m_endedByBack = true;
    // Clears m_running, so a second press of Back takes the branch above and closes the screen.
    ShowIdle();
}

bool QVXTestDlg::MayLeave() const
{
    return QVXRunningStep::MayEnd(m_running, QVXPFLoadString(IDS_PF_STOP_EFFORT_AND_LEAVE));
}

void QVXTestDlg::Leave()
{
    // Names the base class on purpose: calling reject() unqualified would come back to this
    // class's override and its question.
    QVXEffortGridPage::reject();
}

void QVXTestDlg::reject()
{
    if (MayLeave())
        Leave();
}

void QVXTestDlg::OnZeroFlow()
{
    if (m_context.zeroFlow)
        m_context.zeroFlow(this);
}

void QVXTestDlg::OnIdleTimer()
{
    // An effort still winding down on the worker owns the analyzer.
    QVXTestController* controller = GetTestController();
    // Giving up here loses nothing, as the timer fires again after IDLE_MS and every condition is
    // tested anew.
    if (controller == nullptr || m_context.hardware == nullptr || m_acquiring || !controller->IsFlowZeroDue())
        return;
    // Only the text is kept and put back; colours and font are not changed by this method.
    const QString saved = StatusBox()->toPlainText();
    StatusBox()->setPlainText(OneLine(QVXPFLoadString(IDS_PF_ZEROING_FLOW)));
    // Draws the box at once. SetSwitch runs inside this handler, so an ordinary update would wait
    // for the event loop and show the message too late.
    StatusBox()->repaint();
    if (!m_context.hardware->SetSwitch(IOSW_ZeroFlow, true))
        QVXMessageBox(QVXPFLoadString(IDS_PF_FLOW_OFFSET_OUT_OF_RANGE), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    StatusBox()->setPlainText(saved);
}

void QVXTestDlg::CloseScreen(int result)
{
    // Set before anything else, because queued Status and Sample signals may still be delivered
    // during the steps below.
    m_closing = true;
    if (m_idleTimer != nullptr)
        m_idleTimer->stop();
    // The worker ends first: nothing it reports is handled any more.
    DeleteController();
    QVXPFEffortsCollection* efforts = Efforts();
    // Read only after the controller is gone, so the worker can no longer add to what is stored.
    // The graph properties are saved below whether or not the efforts changed.
    if (efforts != nullptr && efforts->IsModified() && m_context.storePatientAndVisit)
        m_context.storePatientAndVisit();
    SaveGraphProperties();
    QVXTouchPage::done(result);
}

std::string QVXTestDlg::NumberText(int number)
{
    // 7 becomes "07", while 12 and 123 stay as they are. A sign counts as a character, so -5 is
    // not padded.
    std::string text = std::to_string(number);
    if (text.size() < 2)
        text.insert(0, "0");
    return text;
}

void QVXTestDlg::SetNumberText(QTextEdit* box, int number)
{
    if (box == nullptr)
        return;
    box->setPlainText(QString::fromStdString(NumberText(number)));
    // Alignment applies to the current paragraph, so it is set after the text that makes up that
    // paragraph.
    box->setAlignment(Qt::AlignCenter);
}

void QVXTestDlg::SetStatusTextById(QTextEdit* box, int textId, QVXColorRef back, bool highlighted)
{
    SetStatusText(box, QVXPFLoadString(textId), back, highlighted);
}

void QVXTestDlg::SetStatusText(QTextEdit* box, const std::string& text, QVXColorRef back, bool highlighted)
{
    if (box == nullptr)
        return;
    QPalette palette = box->palette();
    // Base is the palette role an edit box paints behind its text; Window would colour the wrong
    // area.
    palette.setColor(QPalette::Base, QVXToQColor(back));
    palette.setColor(QPalette::Text, highlighted ? Qt::white : Qt::black);
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    QFont bold = box->font();
    bold.setBold(true);
    bold.setPointSize(STATUS_TEXT_POINTS);
    box->setFont(bold);
    box->setPlainText(OneLine(text));
}

bool QVXTestDlg::IsControllerReady()
{
    QVXTestController* controller = GetTestController();
    if (controller == nullptr)
        return false;
    // A window-mode controller is ready while its thread runs; one that
    // acquires for the bridge is ready when its worker is idle.
    const bool running = controller->GetThreadState() == QVXTestController::THREAD_RUNNING;
    // A null test interface is what marks window mode, here as in StartController and
    // StopController. The same thread state therefore means opposite things: a running thread is
    // ready in one mode and busy in the other.
    return controller->GetTestInterface() == nullptr ? running : !running;
}

void QVXTestDlg::StartController()
{
    QVXTestController* controller = GetTestController();
    if (controller != nullptr && controller->GetTestInterface() == nullptr)
        controller->StartThread();
}

bool QVXTestDlg::StopController()
{
    QVXTestController* controller = GetTestController();
    // True means that nothing is left for the caller to wait for here. It is also the answer for a
    // controller that acquires for the bridge, although its worker is not stopped by this call.
    if (controller == nullptr || controller->GetTestInterface() != nullptr)
        return true;
    if (controller->StopThread())
        return true;
    QVXMessageBox(QVXPFLoadString(IDS_PF_STOP_CONTROLLER_FAILED), QVX_MB_OK, QVX_MB_ICONNONE);
    return false;
}

void QVXTestDlg::ShowInvalidEffort(int reason, QVX_MB_ICON icon)
{
    // Zero seconds still counts as a stored time; only a negative value means none.
    if (m_longestEffortSeconds < 0)
    {
        QVXMessageBox(QVXPFLoadString(IDS_PF_INVALID_EFFORT), QVX_MB_OK, icon);
        return;
    }
    std::string why = InvalidEffortReason(reason);
    // The base InvalidEffortReason returns an empty string, so a screen that does not override it
    // shows the text for an unknown reason.
    if (why.empty())
        why = QVXPFLoadString(IDS_PF_INVALID_REASON_UNKNOWN);
    const std::string text = QVXFormat(QVXPFLoadString(IDS_PF_LONGEST_EFFORT_INVALID).c_str(),
                                       m_longestEffortSeconds, why.c_str());
    // Cleared before the box opens, so a status handled while it is up cannot report the same time
    // again, nor can the next effort inherit it.
    m_longestEffortSeconds = -1;
    QVXMessageBox(text, QVX_MB_OK, icon);
}

void QVXTestDlg::ShowLongestEffortFiled()
{
    if (m_longestEffortSeconds < 0)
        return;
    const std::string text =
        QVXFormat(QVXPFLoadString(IDS_PF_LONGEST_EFFORT).c_str(), m_longestEffortSeconds);
    m_longestEffortSeconds = -1;
    QVXMessageBox(text, QVX_MB_OK, QVX_MB_ICONINFORMATION);
}

bool QVXTestDlg::OnEffortStatus(int code, QWidget* liveGraph, int parameter)
{
    switch (code)
    {
    case QVXTestController::STATUS_LONGEST_EFFORT:
        // Shows nothing yet. The seconds wait until the invalid or complete status of the same
        // effort, which must therefore come later: 15 stored here appears in that effort's closing
        // box.
        TakeLongestEffort(parameter);
        return true;
    case QVXTestController::STATUS_NOT_CONNECTED:
        QVXMessageBox(QVXConnectionErrorText(m_context.hardware, parameter,
                                             QVXPFLoadString(IDS_PF_COMMUNICATION_ERROR)),
                      QVX_MB_OK, QVX_MB_ICONNONE);
        return true;
    case QVXTestController::STATUS_COMMUNICATION_TIMEOUT:
        QVXMessageBox(QVXPFLoadString(IDS_PF_TIMED_OUT), QVX_MB_OK, QVX_MB_ICONNONE);
        SetRunning(false);
        return true;
    case QVXTestController::STATUS_INVALID_EFFORT:
        // Hidden before the box opens, so the review graph and grid are already visible behind it.
        if (liveGraph != nullptr)
            liveGraph->hide();
        ShowInvalidEffort(parameter, QVX_MB_ICONNONE);
        emit EffortFinished();
        return true;
    case QVXTestController::STATUS_EFFORT_COMPLETE:
        // Files the effort first; the box about the longest time follows and speaks of an effort
        // already filed.
        OnEffortComplete();
        ShowLongestEffortFiled();
        return true;
    default:
        return false;
    }
}

bool QVXTestDlg::FillStageList(QVXResComboBox* list)
{
    if (list == nullptr || m_context.visit == nullptr)
        return true;
    list->clear();
    m_hiddenStages.clear();
    const QVXPFProtocolStagesCollection& stages = m_context.visit->GetProtocol().GetStages();
    const bool hideChallenge = OperatingMode() == 0;
    for (int index = 0; index < stages.GetCount(); ++index)
    {
        const QVXPFProtocolStage* stage = stages.GetItemAs(index);
        if (hideChallenge && SameTextIgnoringCase(stage->GetLabel(), CHALLENGE_STAGE))
            continue;
        // A skipped stage shifts the rows after it, so each item carries the stage's own index.
        // With the second of three stages hidden, the third sits in row 1 but keeps its index as
        // item data.
        list->AddItemAndData(stage->GetLabel(), stage->GetIndex());
        // One entry for each listed stage, in list order, added only after the skip so that the
        // two stay parallel.
        m_hiddenStages.push_back({stage->GetLabel(), false});
    }
    list->SelectItemByData(m_context.visit->GetLastPFProtocolStageIndex());
    // The accepted row, which AdvanceStage compares with and returns to when a choice is refused.
    m_stageListSelection = list->currentIndex();
    return true;
}

bool QVXTestDlg::AdvanceStage(QVXResComboBox* list)
{
    if (list == nullptr || m_context.visit == nullptr)
        return false;
    if (list->currentIndex() == m_stageListSelection)
        return false;
    int chosen = 0;
    list->GetSelItemData(chosen);
    // Compares stage indexes, not rows. With stage 1 reached, choosing 2 is accepted and stored,
    // while choosing 0 brings the message and puts the old row back.
    if (chosen > m_context.visit->GetLastPFProtocolStageIndex())
    {
        m_context.visit->SetLastPFProtocolStageIndex(uint8_t(chosen));
        m_stageListSelection = list->currentIndex();
        return true;
    }
    QVXMessageBox(QVXPFLoadString(IDS_PF_EARLIER_STAGE), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    // Keeps the list's signals quiet while the row is put back, so the correction is not taken for
    // another change.
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(m_stageListSelection);
    return false;
}

void QVXTestDlg::OnStageSelChange()
{
    QVXEffortGrid* grid = Grid();
    // AdvanceStage stands last because it changes the visit: it must not run when there is no grid
    // to show the new stage in.
    if (grid == nullptr || m_context.visit == nullptr || !AdvanceStage(m_stageList))
        return;
    const std::string name = m_stageList->currentText().toStdString();
    InsertStageRow(STAGE_OPEN + name, grid->GetRowCount() + 1);
    ScrollGridToEnd(grid);
    QVXVisitLogEntry entry;
    entry.SetType(QVXVisitLogEntry::ProtocolStageStarted);
    entry.SetTime(Now());
    entry.SetText(name);
    QVXVisitLogEntriesCollection& log = m_context.visit->GetVisitLog();
    log.SetCurrentIndex(log.GetCount());
    log.Insert(entry);
    // Runs after the new stage row is in the grid, since the search counts that row as the first
    // stage from the bottom.
    CollapsePreviousStage();
}

void QVXTestDlg::CollapsePreviousStage()
{
    QVXEffortGrid* grid = Grid();
    if (grid == nullptr)
        return;
    int stagesSeen = 0;
    for (int row = grid->GetRowCount(); row >= FIRST_EFFORT_ROW; --row)
    {
        // An effort index of -1 marks a stage row; effort rows are passed over.
        if (GetRowEffortIndex(row) != -1)
            continue;
        if (++stagesSeen < 2)
            continue;
        // With stage rows at 2 and 5 and efforts at 3 and 4, the search meets 5 first, then stops
        // at 2 and clicks it because row 3 is visible. If row 3 is hidden, the stage is already
        // folded and gets no click.
        if (row + 1 <= grid->GetRowCount() && !grid->IsRowHidden(row + 1))
            OnGridClick(0, row);
        return;
    }
}
