/*
 * Runs the fan speed calibration page in two presses of one button: the first stores the ambient
 * O2/CO2 reference, the second stops sampling and closes. FillFromDomain starts a controller whose
 * worker thread appends points to m_points and reports through PostMessage. That call only emits a
 * queued signal, so the handlers run on the screen's thread. OnDataReady copies the new points
 * under the controller's lock, draws them and keeps the means on show for OnApply. The worker must
 * be stopped before the points are destroyed.
 */
#include "QVXFanSpeedDlg.h"

#include "QVXFanSpeedGraph.h"

#include "QVXConnectionErrorText.h"
#include "QVXFormat.h"
#include "QVXUIHooks.h"
#include "QVXVKTRBoss.h"

#include <QPushButton>
#include <QTextEdit>

#include <mutex>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {QVXFanSpeedDlg::IDC_VALUES, QVXControlKind::RichText, 0, nullptr, {4, 150, 70, 24}},
    {QVXFanSpeedDlg::IDC_STATUS, QVXControlKind::RichText, 0, nullptr, {78, 150, 130, 24}},
    {QVXFanSpeedDlg::IDC_APPLY, QVXControlKind::Button, 0, "Apply", {212, 150, 40, 24}},
};
// In the same design units as the table: the chart ends at 4 + 142 = 146, four above the boxes at
// 150.
const QRect GRAPH_UNITS{4, 4, 248, 142};
const char* const TEXT_PRESS_START = "Press Start To Set Ambient O2/CO2";
const char* const TEXT_ADJUST_FAN = "Adjust Fan Speed Then Press Start";
const char* const TEXT_TIMED_OUT = "Communication Error:  Timed Out";
const char* const TEXT_NO_READING =
    "No complete O2/CO2 reading has come from the analyzer: the ambient reference is not set.";
const char* const TEXT_COMMUNICATION = "Communication Error";
const char* const BOX_STYLE =
    "QTextEdit { background: #FFFF00; color: black; font-weight: bold; font-size: 10pt; }";
} // namespace

// The hardware may be null. The page then opens without a controller, and Apply answers that there
// is no reading.
QVXFanSpeedDlg::QVXFanSpeedDlg(QVXVKTRBoss* hardware, QWidget* parent)
    : QVXTouchPage(parent), m_hardware(hardware)
{
    setWindowTitle("Fan Speed Calibration");
    SetDesignUnits({256, 180});
    // The worker's messages reach the screen in order, on its own thread.
    connect(this, &QVXFanSpeedDlg::ControllerMessage, this, &QVXFanSpeedDlg::OnControllerMessage,
            Qt::QueuedConnection);
}

// Members are destroyed in reverse order, so m_points goes before m_controller. A worker still
// running then would append to a destroyed list.
QVXFanSpeedDlg::~QVXFanSpeedDlg()
{
    StopController();
}

QPushButton* QVXFanSpeedDlg::ApplyButton() const
{
    return ControlAs<QPushButton>(IDC_APPLY);
}

QString QVXFanSpeedDlg::StatusText() const
{
    auto* status = ControlAs<QTextEdit>(IDC_STATUS);
    return status ? status->toPlainText() : QString();
}

QString QVXFanSpeedDlg::ValuesText() const
{
    auto* values = ControlAs<QTextEdit>(IDC_VALUES);
    return values ? values->toPlainText() : QString();
}

// False also when no controller was made.
bool QVXFanSpeedDlg::IsSampling() const
{
    return m_controller && m_controller->GetThreadState() == QVXTestController::THREAD_RUNNING;
}

void QVXFanSpeedDlg::CreateControls()
{
    BuildControls(CONTROLS);
    for (int id : {IDC_VALUES, IDC_STATUS})
    {
        auto* box = ControlAs<QTextEdit>(id);
        // The boxes only display; the operator cannot type in them.
        box->setEnabled(false);
        box->setStyleSheet(BOX_STYLE);
    }
    m_graph = new QVXFanSpeedGraph(this);
    m_graph->setGeometry(Builder().Pixels(GRAPH_UNITS));
    connect(ApplyButton(), &QPushButton::clicked, this, &QVXFanSpeedDlg::OnApply);
}

void QVXFanSpeedDlg::FillFromDomain()
{
    ControlAs<QTextEdit>(IDC_STATUS)->setPlainText(TEXT_PRESS_START);
    m_graph->Setup();
    if (m_hardware == nullptr)
        return;
    m_controller = std::make_unique<QVXFanSpeedTestController>(m_hardware, this);
    // No point is drawn yet, so drawing starts at index 0.
    m_lastDrawnPoint = -1;
    // The worker appends to this list, so it is handed over before the thread starts.
    m_controller->SetPointList(&m_points);
    m_controller->StartThread();
}

// Runs on the worker's thread and so touches no control. The values are widened to Qt's own
// integer types, which a queued signal can copy.
void QVXFanSpeedDlg::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    emit ControllerMessage(message, qulonglong(wParam), qlonglong(lParam));
}

void QVXFanSpeedDlg::OnControllerMessage(unsigned message, qulonglong wParam, qlonglong lParam)
{
    if (message == QVXTestController::MSG_DATA_READY)
        OnDataReady(int(wParam));
    else if (message == QVXTestController::MSG_STATUS)
        OnControllerStatus(int(wParam), int(lParam));
}

// Draws whatever lies between the last drawn point and the newest one reported. With point 4 drawn
// last, index 7 reported and 7 points in the list, newest is 6 and points 5 and 6 are copied.
void QVXFanSpeedDlg::OnDataReady(int newestIndex)
{
    // A copy of the new points under the worker's lock; the drawing is done
    // without it.
    std::vector<QVXFanSpeedTestController::FAN_SPEED_PNT> fresh;
    {
        std::unique_lock<std::mutex> locked;
        // The worker's append may move the vector's storage, so reading it needs the lock. Without
        // a controller there is no worker to guard against.
        if (m_controller)
            locked = std::unique_lock<std::mutex>(m_controller->PointListMutex());
        const int newest = std::min(newestIndex, int(m_points.size()) - 1);
        for (int index = m_lastDrawnPoint + 1; index <= newest; ++index)
            fresh.push_back(m_points[size_t(index)]);
        // Moves only forward, so no point is drawn twice, and an empty list, where newest is -1,
        // changes nothing.
        if (newest > m_lastDrawnPoint)
            m_lastDrawnPoint = newest;
    }
    for (const auto& point : fresh)
        m_graph->AddPoint(point.time, point.co2);
    if (fresh.empty())
        return;
    // The figures shown are the means of the latest complete block, the
    // reference Apply stores; until the first block, the newest reading.
    double o2 = fresh.back().o2;
    double co2 = fresh.back().co2;
    // Cleared first, so that without a complete block the single reading on show cannot be stored
    // by Apply.
    m_shownMeans.reset();
    if (m_controller && m_controller->LatestMeans(o2, co2))
        m_shownMeans = std::make_pair(o2, co2);
    ControlAs<QTextEdit>(IDC_VALUES)
        ->setPlainText(QString::fromStdString(QVXFormat("O2/CO2\n%.2f/%.2f", o2, co2)));
}

// The parameter matters only for a failed connection, where it helps choose the text. Other codes
// are ignored.
void QVXFanSpeedDlg::OnControllerStatus(int code, int parameter)
{
    if (code == QVXTestController::STATUS_NOT_CONNECTED)
        QVXMessageBox(QVXConnectionErrorText(m_hardware, parameter, TEXT_COMMUNICATION), QVX_MB_OK,
                      QVX_MB_ICONEXCLAMATION);
    else if (code == QVXTestController::STATUS_COMMUNICATION_TIMEOUT)
        QVXMessageBox(TEXT_TIMED_OUT, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}

// m_referencePending tells the two presses apart. A refused first press leaves it set, so the
// operator can try again once a block is complete.
void QVXFanSpeedDlg::OnApply()
{
    if (m_referencePending)
    {
        // The means on show, never readings yet to come; without a complete
        // block, or once the analyzer has left one unfilled, nothing is stored.
        if (!m_controller || !m_shownMeans || !m_controller->HasMeans())
        {
            QVXMessageBox(TEXT_NO_READING, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
            return;
        }
        m_controller->StoreReference(m_shownMeans->first, m_shownMeans->second);
        m_referencePending = false;
        ControlAs<QTextEdit>(IDC_STATUS)->setPlainText(TEXT_ADJUST_FAN);
        return;
    }
    StopController();
    reject();
}

// Stops the thread but keeps the controller, so messages still in the queue find it and its lock.
// It can run more than once for one controller, from OnApply, done and the destructor.
void QVXFanSpeedDlg::StopController()
{
    if (m_controller)
        m_controller->StopThread();
}

// Sampling ends before the base class closes the page.
void QVXFanSpeedDlg::done(int result)
{
    StopController();
    QVXTouchPage::done(result);
}
