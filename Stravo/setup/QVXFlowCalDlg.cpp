/*
 * Runs a flow calibration with a syringe: six strokes, even ones withdrawn (direction 0,
 * inspiration) and odd ones injected (direction 1, expiration). PromptStroke starts the
 * controller's worker for one stroke; its messages come back through a queued signal to
 * OnControllerStatus, which checks the stroke, evaluates its direction and prompts the next.
 * m_strokeIndex holds the state: -1 means idle, and reaching six makes EndRun judge the run. The
 * worker shares m_points with the screen under m_pointsLock. Gains go to the flow channel when a
 * run starts; on leaving, either the new gains are saved or the opening ones put back.
 */
#include "QVXFlowCalDlg.h"

#include "CStravoApp.h"
#include "QVXCalSpreadPnl.h"
#include "QVXConnectionErrorText.h"
#include "QVXFlowCalGraph.h"
#include "QVXStravoRegistry.h"

#include "QVXCalibrationDefaultsRecord.h"
#include "QVXCalibrationRecord.h"
#include "QVXChannel.h"
#include "QVXClock.h"
#include "QVXDataStore.h"
#include "QVXGlobalHelpers.h"
#include "QVXRunningStep.h"
#include "QVXRunningStepButtons.h"
#include "QVXUIHooks.h"
#include "QVXVKTR.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRDefs.h"
#include "QVXSite.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXWorkstation.h"
#include "QVXWaitCursor.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace
{
using Point = QVXFlowCalTestController::FLOW_CAL_PNT;

const QVXControlEntry CONTROLS[] = {
    {QVXFlowCalDlg::IDC_STATUS, QVXControlKind::Label, 0, nullptr, {4, 4, 214, 14}},
    {QVXFlowCalDlg::IDC_BACK, QVXControlKind::BackButton, 0, "Back", {222, 2, 30, 25}},
    {0, QVXControlKind::Label, 0, "Syringe (L):", {4, 24, 40, 9}},
    {QVXFlowCalDlg::IDC_START, QVXControlKind::Button, 0, "Start", {76, 21, 34, 14}},
    {QVXFlowCalDlg::IDC_ZERO_FLOW, QVXControlKind::Button, 0, "Zero Flow", {114, 21, 34, 14}},
    {QVXFlowCalDlg::IDC_RESET, QVXControlKind::Button, 0, "Reset", {152, 21, 30, 14}},
    {QVXFlowCalDlg::IDC_PRINT, QVXControlKind::Button, 0, "Print", {186, 21, 30, 14}},
};
const QRect SYRINGE_UNITS{44, 21, 28, 14};
const QRect STROKE_GRID_UNITS{4, 40, 84, 44};
const QRect RESULT_GRID_UNITS{94, 40, 124, 44};
const QRect CHART_UNITS{4, 88, 248, 100};

const char* const TEXT_CANT_SAVE = "Can't save calibration record.";
const char* const TEXT_NO_PDF_FILE = "The PDF file cannot be written: check the PDF folder setting.";
const char* const TEXT_TIMED_OUT = "Communication Error:  Timed Out";
const char* const TEXT_COMMUNICATION = "Communication Error";
const char* const TEXT_INSP = "Insp";
const char* const TEXT_EXP = "Exp";
const char* const RESULT_LABELS[] = {"Mean Volume (L)", "Error (%)", "Gain (L/Sec/V)"};
const char* const TEXT_CLICK_START = "Click the Start button to begin calibration.";
const char* const TEXT_STOP_STROKES = "A calibration is running. Stop it?";
const char* const TEXT_STOP_STROKES_AND_LEAVE = "A calibration is running. Stop it and leave this screen?";
const char* const TEXT_SUCCESS = "Calibration successful.";
const char* const TEXT_FAILED = "Calibration failed!";
const char* const TEXT_CUT_SHORT = "Calibration stopped before its last stroke: nothing to save.";
const char* const TEXT_WITHDRAW = "Withdraw the syringe.";
const char* const TEXT_INJECT = "Inject the syringe.";
const char* const TEXT_REPOSITION_WITHDRAW = "Reposition the syringe for withdrawal.";
const char* const TEXT_REPOSITION_INJECT = "Reposition the syringe for injection.";

constexpr int STROKE_DONE = 9;
constexpr int DEVICE_NOT_CONNECTED = 4;
constexpr int TIMED_OUT = 24;
constexpr int PAUSE_BETWEEN_STROKES_MS = 250;
constexpr int CRITICAL_CARE_CART = 32;
constexpr int SYRINGE_MIN_L = 1;
constexpr int SYRINGE_MAX_L = 10;
// Both grids have this many rows: three stroke pairs in one, three results in the other.
// RESULT_LABELS and PAIR_COLOURS are indexed up to it, so a larger STROKE_COUNT needs more entries
// in both.
constexpr int STROKE_PAIRS = QVXFlowCalDlg::STROKE_COUNT / 2;
constexpr unsigned WHITE = 0xFFFFFF;
constexpr unsigned RED = 0x0000FF;
// One colour per stroke pair (0x00BBGGRR).
const std::vector<unsigned> PAIR_COLOURS{0x008080, 0x800000, 0xFF00FF};
// A stroke's trace takes a point every hundredth of a second.
constexpr double TRACE_STEP_S = 0.01;
constexpr double TIME_EPSILON = 0.000001;
constexpr int MILLILITRES_PER_LITRE = 1000;

QColor ColourOf(unsigned colourRef)
{
    return QColor(int(colourRef & 0xFF), int((colourRef >> 8) & 0xFF), int((colourRef >> 16) & 0xFF));
}

QVXOleDateTime LocalNow()
{
    const std::tm now = QVXGetWallClock().LocalNow();
    return QVXOleDateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
                          now.tm_sec);
}

// Row 0 and column 0 of the sheet hold the headers, so data cells count from 1 in both directions.
// Redrawing is off while the cells are filled. rowLabels picks the result names; otherwise the
// rows are numbered by stroke pair.
void SetupGrid(QVXVTKSpreadSheet& grid, bool rowLabels)
{
    QVXVTKSpreadModel& sheet = grid.Sheet();
    sheet.SetReDraw(false);
    sheet.SetMaxCols(2);
    sheet.SetMaxRows(STROKE_PAIRS);
    sheet.SetDisplayRowHeaders(true);
    const char* const headers[] = {TEXT_INSP, TEXT_EXP};
    for (int column = 1; column <= 2; ++column)
    {
        sheet.SetCol(column);
        sheet.SetRow(0);
        sheet.SetText(headers[column - 1]);
    }
    for (int row = 1; row <= STROKE_PAIRS; ++row)
    {
        sheet.SetCol(0);
        sheet.SetRow(row);
        sheet.SetText(rowLabels ? RESULT_LABELS[row - 1] : std::to_string(row));
    }
    sheet.SetReDraw(true);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.resizeColumnToContents(0);
}
} // namespace

QVXCalibrationContext QVXCalibrationContext::Application(CStravoApp& app)
{
    QVXCalibrationContext context;
    context.hardware = &app.GetHardware();
    context.dataStore = &app.GetDataStore();
    context.record = &app.GetCalibrationRecord();
    context.defaults = &app.GetCalibrationDefaults();
    context.settings = &app.GetSettings();
    context.site = &app.GetSite();
    context.workstation = &app.GetWorkstation();
    context.zeroFlow = [&app](QWidget* parent) { app.ZeroFlow(parent); };
    context.readAmbientConditions = [&app](QWidget* parent)
    {
        double temperature = 0.0, pressure = 0.0, humidity = 0.0;
        app.ReadAmbientConditions(parent, temperature, pressure, humidity);
    };
    return context;
}

// Builds no widgets: CreateControls and FillFromDomain do that, so members such as m_status stay
// null until then. The default pause sleeps on the calling thread; SetStrokePause can replace it.
QVXFlowCalDlg::QVXFlowCalDlg(const QVXCalibrationContext& context, QWidget* parent)
    : QVXTouchPage(parent), m_context(context),
      m_strokePause([] { QThread::msleep(PAUSE_BETWEEN_STROKES_MS); })
{
    setWindowTitle("Flow Calibration");
    // The worker's messages reach the screen in order, on its own thread.
    connect(this, &QVXFlowCalDlg::ControllerMessage, this, &QVXFlowCalDlg::OnControllerMessage,
            Qt::QueuedConnection);
}

// m_controller is declared ahead of m_pointsLock and m_points, so it would be destroyed after
// them. The worker is stopped here while the lock and the points it was given still exist.
QVXFlowCalDlg::~QVXFlowCalDlg()
{
    StopController();
}

// Called on the worker thread, so it touches no widget and only emits the signal; the queued
// connection runs OnControllerMessage on the dialog's thread.
void QVXFlowCalDlg::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    emit ControllerMessage(message, qulonglong(wParam), qlonglong(lParam));
}

void QVXFlowCalDlg::OnControllerMessage(unsigned message, qulonglong wParam, qlonglong lParam)
{
    if (message == QVXTestController::MSG_DATA_READY)
        OnDataReady(int(wParam));
    else if (message == QVXTestController::MSG_STATUS)
        OnControllerStatus(int(wParam), int(lParam));
}

QPushButton* QVXFlowCalDlg::Button(int id) const
{
    return ControlAs<QPushButton>(id);
}

QString QVXFlowCalDlg::StatusText() const
{
    return m_status ? m_status->text() : QString();
}

void QVXFlowCalDlg::CreateControls()
{
    BuildControls(CONTROLS);
    // The buttons that stop the strokes never hold the focus.
    QVXRunningStepButtons::KeepOffFocus(
        {Button(IDC_START), Button(IDC_RESET), Button(IDC_ZERO_FLOW), BackButton()});
    m_status = ControlAs<QLabel>(IDC_STATUS);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setAutoFillBackground(true);
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);

    m_syringe = new QSpinBox(this);
    m_syringe->setObjectName(QString::number(IDC_SYRINGE));
    m_syringe->setGeometry(Builder().Pixels(SYRINGE_UNITS));
    m_syringe->setRange(SYRINGE_MIN_L, SYRINGE_MAX_L);

    m_strokeGrid = new QVXVTKSpreadSheet(this);
    m_strokeGrid->setObjectName(QString::number(IDC_STROKE_GRID));
    m_strokeGrid->setGeometry(Builder().Pixels(STROKE_GRID_UNITS));
    m_resultGrid = new QVXVTKSpreadSheet(this);
    m_resultGrid->setObjectName(QString::number(IDC_RESULT_GRID));
    m_resultGrid->setGeometry(Builder().Pixels(RESULT_GRID_UNITS));

    m_chart = new QVXFlowCalGraph(this);

    connect(Button(IDC_START), &QPushButton::clicked, this, &QVXFlowCalDlg::OnStart);
    connect(Button(IDC_ZERO_FLOW), &QPushButton::clicked, this, &QVXFlowCalDlg::OnZeroFlow);
    connect(Button(IDC_RESET), &QPushButton::clicked, this, &QVXFlowCalDlg::OnReset);
    connect(Button(IDC_PRINT), &QPushButton::clicked, this, &QVXFlowCalDlg::OnPrint);
    connect(m_syringe, &QSpinBox::valueChanged, this, &QVXFlowCalDlg::OnSyringeVolumeChange);
}

// Needs the widgets from CreateControls. The order matters: the limits and stored results must be
// in place before ShowResults compares them, the syringe volume must be settled before the chart
// is set up, and m_initialized is set last so that filling the spin box does not trigger a chart
// setup of its own.
void QVXFlowCalDlg::FillFromDomain()
{
    const double storedSyringe = m_context.record ? m_context.record->GetSyringe() : double(m_syringeLitres);
    SetLimits(0, storedSyringe);
    SetLimits(1, storedSyringe);
    // Hardware type 32 gets a lower top target flow, 1.5 instead of 3.0; without hardware the
    // higher set is used.
    const bool criticalCare =
        m_context.hardware != nullptr && int(m_context.hardware->GetDeviceHwType(0)) == CRITICAL_CARE_CART;
    m_targetFlows = criticalCare ? std::vector<double>{0.5, 1.0, 1.5} : std::vector<double>{0.5, 1.0, 3.0};
    // The conversion drops any fraction, so a stored 3.5 L becomes 3; the clamp below then keeps
    // it within 1 to 10.
    if (m_context.record != nullptr)
        m_syringeLitres = int(m_context.record->GetSyringe());
    LoadResultsFromRecord();
    // Kept before any run changes the results, since OnBack writes these gains back when nothing
    // is to be saved.
    m_openingGains = {m_results[0][GainInUse], m_results[1][GainInUse]};

    SetupGrid(*m_strokeGrid, false);
    SetupGrid(*m_resultGrid, true);
    m_syringe->setValue(std::clamp(m_syringeLitres, SYRINGE_MIN_L, SYRINGE_MAX_L));
    // A run works with the volume the operator sees.
    m_syringeLitres = m_syringe->value();
    m_chart->MoveTo(Builder().Pixels(CHART_UNITS));
    m_chart->Setup(m_targetFlows, PAIR_COLOURS, MINIMUM_FLOW, double(m_syringeLitres));
    SetStatus(TEXT_CLICK_START, INSTRUCTION_COLOUR);

    if (m_context.hardware != nullptr && m_context.hardware->HasEnvSensor(0) &&
        m_context.hardware->HasEnvSensor(1) && m_context.hardware->HasEnvSensor(2) &&
        m_context.readAmbientConditions)
        m_context.readAmbientConditions(this);
    // The flowmeter is zeroed each time the screen opens.
    if (m_context.zeroFlow)
        m_context.zeroFlow(this);
    if (m_context.hardware != nullptr)
        m_controller = std::make_unique<QVXFlowCalTestController>(m_context.hardware, this);
    ShowResults(0);
    ShowResults(1);
    Button(IDC_START)->setFocus();
    m_initialized = true;
}

void QVXFlowCalDlg::SetStatus(const QString& text, unsigned colour)
{
    m_statusColour = colour;
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::Window, ColourOf(colour));
    palette.setColor(QPalette::WindowText, Qt::black);
    m_status->setPalette(palette);
    m_status->setText(text);
}

// Fills the limits for one direction as low and high pairs: mean volume, range, error in percent,
// gain. The first two pairs scale with the syringe: 3 L allows a mean of 2.94 to 3.06 L and a
// range up to 0.09 L. The last two come from the calibration defaults.
void QVXFlowCalDlg::SetLimits(int direction, double syringeLitres)
{
    auto& limits = m_limits[size_t(direction)];
    limits[0] = syringeLitres * 0.98;
    limits[1] = syringeLitres * 1.02;
    limits[2] = -(syringeLitres * 0.03);
    limits[3] = syringeLitres * 0.03;
    if (m_context.defaults == nullptr)
        return;
    const QVXCalibrationDefaultsRecord& defaults = *m_context.defaults;
    limits[4] = direction == 0 ? defaults.SpiroInsErrorL : defaults.SpiroExpErrorL;
    limits[5] = direction == 0 ? defaults.SpiroInsErrorU : defaults.SpiroExpErrorU;
    limits[6] = direction == 0 ? defaults.SpiroInsFactorL : defaults.SpiroExpFactorL;
    limits[7] = direction == 0 ? defaults.SpiroInsFactorU : defaults.SpiroExpFactorU;
}

void QVXFlowCalDlg::LoadResultsFromRecord()
{
    if (m_context.record == nullptr)
        return;
    const QVXCalibrationRecord& record = *m_context.record;
    m_results[0] = {record.GetSpiroInsMean(), record.GetSpiroInsRange(), record.GetSpiroInsError(),
                    record.GetSpiroInsFactor(), record.GetSpiroInsFactor()};
    m_results[1] = {record.GetSpiroExpMean(), record.GetSpiroExpRange(), record.GetSpiroExpError(),
                    record.GetSpiroExpFactor(), record.GetSpiroExpFactor()};
}

// A value of exactly 0.0 is shown as an empty cell, which is how ResetRun blanks the stroke grid.
// The sheet's current cell is left on the one written and the text colour goes back to 0, so
// EvaluateDirection sets its pair colour after this call.
void QVXFlowCalDlg::SetCell(QVXVTKSpreadSheet* grid, int row, int column, double value, int decimals,
                            unsigned background)
{
    QVXVTKSpreadModel& sheet = grid->Sheet();
    sheet.SetCol(column);
    sheet.SetRow(row);
    sheet.SetText(value == 0.0 ? std::string() : FormatLocaleDecimal(decimals, value, false));
    sheet.SetBackColor(background);
    sheet.SetForeColor(0);
}

void QVXFlowCalDlg::OnStart()
{
    if (m_strokeIndex >= 0)
    {
        // The strokes go on while the question waits: they may have ended.
        if (QVXRunningStep::MayEnd(true, TEXT_STOP_STROKES) && m_strokeIndex >= 0)
        {
            StopController();
            EndRun();
        }
        return;
    }
    // A repeated run builds on the gain the previous one worked out, even when that run failed;
    // after a run cut short Gain already equals GainInUse.
    for (auto& results : m_results)
        results[GainInUse] = results[Gain];
    SetLimits(0, m_syringeLitres);
    SetLimits(1, m_syringeLitres);
    ResetRun();
    Button(IDC_START)->setText("Stop");
    m_syringe->setEnabled(false);
    // The channel must sample with the same gains as GainInUse, because EvaluateDirection scales
    // the new gain from them.
    WriteGains(m_results[0][GainInUse], m_results[1][GainInUse]);
    m_repositioning = false;
    m_strokeIndex = 0;
    PromptStroke(false, 0);
}

// Clears volumes, cells, trace and the failed and unsaved flags, so an unstored earlier run is
// given up here. Gain and GainInUse are left alone, as the new run needs them.
void QVXFlowCalDlg::ResetRun()
{
    m_unsaved = false;
    m_chart->ClearAll();
    m_strokeVolumes.fill(0.0);
    for (int row = 1; row <= STROKE_PAIRS; ++row)
        for (int column = 1; column <= 2; ++column)
            SetCell(m_strokeGrid, row, column, 0.0, 3, WHITE);
    for (auto& results : m_results)
        results[Mean] = results[Range] = results[Error] = 0.0;
    m_trace.Clear();
    ShowResults(0);
    ShowResults(1);
    m_failed = false;
}

void QVXFlowCalDlg::StopController()
{
    if (m_controller)
        m_controller->StopThread();
}

void QVXFlowCalDlg::PromptStroke(bool reposition, int stroke)
{
    StopController();
    const bool inject = IsInjectStroke(stroke);
    double threshold = inject ? STROKE_THRESHOLD : -STROKE_THRESHOLD;
    if (!reposition)
    {
        m_strokeIndex = stroke;
        SetStatus(inject ? TEXT_INJECT : TEXT_WITHDRAW, INSTRUCTION_COLOUR);
    }
    else
    {
        m_repositioning = true;
        SetStatus(inject ? TEXT_REPOSITION_INJECT : TEXT_REPOSITION_WITHDRAW, ALERT_COLOUR);
        m_chart->ClearStroke(stroke);
        // The controller now waits for a stroke the other way.
        threshold = -threshold;
    }
    m_lastDrawnPoint = -1;
    if (!m_controller)
        return;
    m_controller->SetTestParameters(false, double(m_syringeLitres), threshold, nullptr, &m_pointsLock,
                                    &m_points);
    m_controller->StartThread();
}

// Draws just the points not yet drawn. The newest index is capped at the points present, because a
// queued message may arrive after m_points has changed. Repositioning movements are not drawn, and
// a message left over from an ended run finds m_strokeIndex at -1.
void QVXFlowCalDlg::OnDataReady(int newestIndex)
{
    if (m_repositioning || m_strokeIndex < 0)
        return;
    std::lock_guard<std::mutex> locked(m_pointsLock);
    const int last = std::min(newestIndex, int(m_points.size()) - 1);
    for (int index = m_lastDrawnPoint + 1; index <= last; ++index)
        m_chart->AddPoint(m_strokeIndex, m_points[size_t(index)].time, m_points[size_t(index)].volume);
    m_lastDrawnPoint = std::max(m_lastDrawnPoint, last);
}

void QVXFlowCalDlg::OnControllerStatus(int code, int parameter)
{
    if (code == DEVICE_NOT_CONNECTED || code == TIMED_OUT)
    {
        StopController();
        EndRun();
        QVXMessageBox(code == DEVICE_NOT_CONNECTED
                          ? QVXConnectionErrorText(m_context.hardware, parameter, TEXT_COMMUNICATION)
                          : TEXT_TIMED_OUT,
                      QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    if (code != STROKE_DONE || m_strokeIndex < 0)
        return;
    if (m_repositioning)
    {
        m_repositioning = false;
        PromptStroke(false, m_strokeIndex);
        return;
    }
    std::vector<Point> points;
    {
        std::lock_guard<std::mutex> locked(m_pointsLock);
        points = m_points;
    }
    // Points the last announcement did not cover.
    for (size_t index = size_t(m_lastDrawnPoint + 1); index < points.size(); ++index)
        m_chart->AddPoint(m_strokeIndex, points[index].time, points[index].volume);
    m_lastDrawnPoint = int(points.size()) - 1;
    // The last point carries the volume of the whole stroke, positive for an injection. No points
    // gives 0.0, which an injection stroke rejects as the wrong direction and a withdrawal stroke
    // rejects at the half-volume check.
    const double volume = points.empty() ? 0.0 : points.back().volume;
    const bool injected = volume > 0.0;
    if (injected != IsInjectStroke(m_strokeIndex))
    {
        PromptStroke(false, m_strokeIndex);
        return;
    }
    m_strokeVolumes[size_t(m_strokeIndex)] = std::fabs(volume);
    // Exactly half still counts as incomplete: a 3 L syringe needs more than 1.5 L. The volume
    // just stored is overwritten when the stroke is repeated.
    if (m_syringeLitres * 0.5 >= std::fabs(volume))
    {
        PromptStroke(true, m_strokeIndex);
        return;
    }
    if (injected)
    {
        // Only injections go into the stored trace, thinned to at most one point per 0.01 s step.
        // nextTime comes from the count of points kept rather than from the last time, so lateness
        // does not add up: points at 0.000, 0.004, 0.008, 0.012, 0.016 and 0.020 s keep 0.000,
        // 0.012 and 0.020.
        bool added = false;
        double nextTime = 0.0;
        int addedInStroke = 0;
        for (const Point& point : points)
        {
            if (point.time + TIME_EPSILON < nextTime)
                continue;
            m_trace.AddTracePoint({point.volume, point.time});
            ++addedInStroke;
            nextTime = addedInStroke * TRACE_STEP_S;
            added = true;
        }
        // Kept points have times from 0 up, so the -1 marks where this stroke ends.
        m_trace.AddTracePoint({0.0, -1.0});
        if (added)
            m_trace.SetModified(true);
    }
    // EvaluateDirection stands first because || would skip it once m_failed is set, and the grids
    // would stop updating. The flag then stays set for the rest of the run.
    m_failed = EvaluateDirection(m_strokeIndex & 1) || m_failed;
    ++m_strokeIndex;
    if (m_strokeIndex >= STROKE_COUNT)
    {
        EndRun();
        return;
    }
    if (m_strokePause)
        m_strokePause();
    PromptStroke(false, m_strokeIndex);
}

bool QVXFlowCalDlg::EvaluateDirection(int direction)
{
    double sum = 0.0;
    int count = 0;
    int smallest = -1;
    int largest = -1;
    for (int stroke = direction; stroke < STROKE_COUNT; stroke += 2)
    {
        const double volume = m_strokeVolumes[size_t(stroke)];
        if (volume <= 0.0)
            continue;
        sum += volume;
        ++count;
        if (smallest < 0 || volume < m_strokeVolumes[size_t(smallest)])
            smallest = stroke;
        if (largest < 0 || volume > m_strokeVolumes[size_t(largest)])
            largest = stroke;
    }
    auto& results = m_results[size_t(direction)];
    const auto& limits = m_limits[size_t(direction)];
    results[Mean] = results[Range] = results[Error] = 0.0;
    bool rangeFailed = false;
    const double syringe = m_syringeLitres;
    if (count > 0 && syringe > 0.0 && sum > 0.0)
    {
        results[Mean] = sum / count;
        results[Range] = m_strokeVolumes[size_t(largest)] - m_strokeVolumes[size_t(smallest)];
        results[Error] = (results[Mean] - syringe) / syringe * 100.0;
        // A mean below the syringe volume raises the gain and one above lowers it. GainInUse is
        // not touched, so each evaluation in a run starts from the same base.
        results[Gain] = (syringe / results[Mean]) * results[GainInUse];
        rangeFailed = results[Range] < limits[2] || results[Range] > limits[3];
    }
    for (int stroke = direction; stroke < STROKE_COUNT; stroke += 2)
    {
        const bool extreme = rangeFailed && (stroke == smallest || stroke == largest);
        SetCell(m_strokeGrid, stroke / 2 + 1, direction + 1, m_strokeVolumes[size_t(stroke)], 3,
                extreme ? RED : WHITE);
        m_strokeGrid->Sheet().SetForeColor(PAIR_COLOURS[size_t(stroke / 2)]);
    }
    const bool resultsFailed = ShowResults(direction);
    return rangeFailed || resultsFailed;
}

bool QVXFlowCalDlg::ShowResults(int direction)
{
    const auto& results = m_results[size_t(direction)];
    const auto& limits = m_limits[size_t(direction)];
    const auto outside = [](double value, double low, double high) { return value < low || value > high; };
    const bool meanRed = results[Mean] != 0.0 && outside(results[Mean], limits[0], limits[1]);
    const bool errorRed = outside(results[Error], limits[4], limits[5]);
    const bool gainRed = outside(results[Gain], limits[6], limits[7]) ||
                         outside(results[Gain], results[GainInUse] * 0.98, results[GainInUse] * 1.02);
    SetCell(m_resultGrid, 1, direction + 1, results[Mean], 3, meanRed ? RED : WHITE);
    SetCell(m_resultGrid, 2, direction + 1, results[Error], 1, errorRed ? RED : WHITE);
    SetCell(m_resultGrid, 3, direction + 1, results[Gain], 2, gainRed ? RED : WHITE);
    return meanRed || errorRed || gainRed;
}

// Returns the screen to idle after a finished or stopped run. The status and the clearing depend
// on m_strokeIndex, so it is set to -1 only after them; called when idle, it leaves the results as
// they are.
void QVXFlowCalDlg::EndRun()
{
    // Only the six strokes make a calibration: fewer are neither judged
    // nor stored.
    if (m_strokeIndex >= STROKE_COUNT)
    {
        SetStatus(m_failed ? TEXT_FAILED : TEXT_SUCCESS, m_failed ? ALERT_COLOUR : SUCCESS_COLOUR);
        // Set for a failed run too: OnPrint can then print it, while OnBack saves only when
        // m_failed is false.
        m_unsaved = true;
    }
    else if (m_strokeIndex > 1)
        SetStatus(TEXT_CUT_SHORT, ALERT_COLOUR);
    else
        SetStatus(TEXT_CLICK_START, INSTRUCTION_COLOUR);
    if (m_strokeIndex >= 0 && m_strokeIndex < STROKE_COUNT)
    {
        // The strokes so far give no result: the gains stay those in use.
        for (auto& results : m_results)
        {
            results[Mean] = results[Range] = results[Error] = 0.0;
            results[Gain] = results[GainInUse];
        }
        ShowResults(0);
        ShowResults(1);
    }
    m_strokeIndex = -1;
    m_repositioning = false;
    Button(IDC_START)->setText("Start");
    m_syringe->setEnabled(true);
}

void QVXFlowCalDlg::WriteGains(double inspiratory, double expiratory)
{
    if (m_context.hardware == nullptr)
        return;
    // On the channel itself, sampling or not, so the next acquisition uses
    // it. A step table: flows at or below 0 take the first gain, above 0 the
    // last.
    QVXVKTRBoss& hardware = *m_context.hardware;
    QVXVKTR* device = hardware.GetDevice(hardware.FindDeviceForChannel(CHAN_Flow));
    QVXChannel* flow = device != nullptr ? device->GetChannel(CHAN_Flow) : nullptr;
    if (flow == nullptr)
        return;
    flow->SetOffsets({0.0});
    flow->SetGains({inspiratory, 0.0, expiratory});
    // A test arms the channel afresh from the analyzer's calibration table.
    double offset = 0.0, delay = 0.0;
    std::vector<double> gains;
    // Read first so that the delay can be passed back unchanged; the offset and gains read here
    // are replaced.
    device->GetChannelCal(CHAN_Flow, offset, gains, delay);
    device->SetChannelCal(CHAN_Flow, 0.0, {inspiratory, 0.0, expiratory}, delay);
}

// Fills a record from the results on screen: the application's own on saving, a copy on printing.
// The dates are the moment of the call, not of the last stroke.
void QVXFlowCalDlg::FillRecord(QVXCalibrationRecord& record)
{
    // Ten litres, the spin box maximum, is 10000 ml and fits the 16-bit value; a maximum above 32
    // L would not.
    m_trace.SetCalibrationValue(int16_t(m_syringeLitres * MILLILITRES_PER_LITRE));
    const QVXOleDateTime now = LocalNow();
    record.SetCalibrationDateTime(now);
    record.SetEnvironmentCalTime(now);
    record.SetPneumotachCalTime(now);
    if (m_context.hardware != nullptr)
    {
        record.GetHardware().SetHardwareID(uint8_t(m_context.hardware->GetDeviceHwType(0)));
        double temperature = 0.0, pressure = 0.0, humidity = 0.0;
        m_context.hardware->GetEnvironment(temperature, pressure, humidity);
        record.SetTemperature(temperature);
        record.SetBarPressure(pressure);
        record.SetHumidity(humidity);
    }
    record.SetSyringe(double(m_syringeLitres));
    record.SetSpiroInsMean(m_results[0][Mean]);
    record.SetSpiroInsRange(m_results[0][Range]);
    record.SetSpiroInsError(m_results[0][Error]);
    record.SetSpiroInsFactor(m_results[0][Gain]);
    record.SetSpiroExpMean(m_results[1][Mean]);
    record.SetSpiroExpRange(m_results[1][Range]);
    record.SetSpiroExpError(m_results[1][Error]);
    record.SetSpiroExpFactor(m_results[1][Gain]);
    record.SetFlowCalSourceData(m_trace);
}

// Returns false when there is no record or data store, or when the store fails. OnBack then keeps
// m_unsaved and stays open, so pressing Back tries again.
bool QVXFlowCalDlg::SaveCalibration()
{
    if (m_context.record == nullptr || m_context.dataStore == nullptr)
        return false;
    WriteGains(m_results[0][Gain], m_results[1][Gain]);
    FillRecord(*m_context.record);
    // Stored as a new row: the calibration history keeps the earlier ones.
    m_context.record->SetExists(false);
    return m_context.dataStore->Store(m_context.record) == DS_STORE_SUCCESS;
}

void QVXFlowCalDlg::reject()
{
    // Escape and the close box leave as Back does.
    OnBack();
}

// Strokes go on while the question is open, so the flags and the index are read after it: a run
// that completes meanwhile is saved if it succeeded. Otherwise the opening gains are written back,
// which covers a failed, stopped or reset run as well as no run.
void QVXFlowCalDlg::OnBack()
{
    if (!QVXRunningStep::MayEnd(m_strokeIndex >= 0, TEXT_STOP_STROKES_AND_LEAVE))
        return;
    if (m_unsaved && !m_failed)
    {
        if (!SaveCalibration())
        {
            QVXMessageBox(TEXT_CANT_SAVE, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
            return;
        }
        m_unsaved = false;
        QVXTouchPage::reject();
        return;
    }
    if (m_strokeIndex >= 0)
    {
        StopController();
        EndRun();
    }
    WriteGains(m_openingGains[0], m_openingGains[1]);
    QVXTouchPage::reject();
}

// Gives up an unsaved run and takes the default gains as both Gain and GainInUse. They reach the
// channel only when the next run starts; leaving without one puts the opening gains back.
void QVXFlowCalDlg::OnReset()
{
    if (!QVXRunningStep::MayEnd(m_strokeIndex >= 0, TEXT_STOP_STROKES))
        return;
    if (m_strokeIndex >= 0)
    {
        StopController();
        EndRun();
    }
    for (auto& results : m_results)
        results[Mean] = results[Range] = results[Error] = 0.0;
    m_unsaved = false;
    if (m_context.defaults != nullptr)
    {
        m_results[0][Gain] = m_results[0][GainInUse] = m_context.defaults->SpiroInsFactorDflt;
        m_results[1][Gain] = m_results[1][GainInUse] = m_context.defaults->SpiroExpFactorDflt;
    }
    ShowResults(0);
    ShowResults(1);
}

void QVXFlowCalDlg::OnZeroFlow()
{
    if (!QVXRunningStep::MayEnd(m_strokeIndex >= 0, TEXT_STOP_STROKES))
        return;
    QVXWaitCursor waiting;
    if (m_strokeIndex >= 0)
    {
        StopController();
        EndRun();
    }
    if (m_context.zeroFlow)
        m_context.zeroFlow(this);
    SetStatus(TEXT_CLICK_START, INSTRUCTION_COLOUR);
}

void QVXFlowCalDlg::OnPrint()
{
    if (m_context.record == nullptr)
        return;
    // The run on screen, when it is not stored yet; else the stored one.
    QVXCalibrationRecord shown = *m_context.record;
    // m_unsaved stays false while strokes run, so printing then gives the stored calibration. A
    // failed run is printed from its results like a successful one.
    if (m_unsaved)
        FillRecord(shown);
    if (m_context.settings != nullptr && m_context.settings->General.bPrintToPDF != 0 &&
        !SetPDFOutputFile(QVXCalSpreadPnl::FormatPrintTime(shown.GetCalibrationDateTime()) + "_FLOWCAL"))
    {
        QVXMessageBox(TEXT_NO_PDF_FILE, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    QVXCalSpreadPnl panel(m_context.settings ? &m_context.settings->CalLog : nullptr, this);
    panel.hide();
    panel.SetTargetFactory(m_printTargetFactory);
    static const QVXCalibrationDefaultsRecord noDefaults;
    panel.ShowCalReports({shown}, m_context.defaults ? *m_context.defaults : noDefaults);
    static const QVXSite noSite;
    static const QVXWorkstation noWorkstation;
    m_printedPages = panel.Print(m_context.site ? *m_context.site : noSite,
                                 m_context.workstation ? *m_context.workstation : noWorkstation);
}

// The spin box is disabled during a run, so the operator cannot change the volume between strokes.
// The chart is set up again at once, while the limits follow at the next start.
void QVXFlowCalDlg::OnSyringeVolumeChange(int litres)
{
    if (!m_initialized)
        return;
    m_syringeLitres = litres;
    m_chart->Setup(m_targetFlows, PAIR_COLOURS, MINIMUM_FLOW, double(m_syringeLitres));
}
