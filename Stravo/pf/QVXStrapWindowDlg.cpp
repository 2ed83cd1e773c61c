/*
 * Shows one strap effort as a chart with a row of figures and lets the operator step through its
 * views. CreateControls must run before FillFromDomain, which places the chart against the scroll
 * bar, loads the effort and sets the scroll range. A step button changes the data window's view,
 * shows the effort again and calls Refresh, which rewrites headings, values and label and shows
 * the scroll bar for the tidal view only. Scroll bar actions pass through OnScrollAction to
 * ScrollTimeWindow, which moves the time window within the recording and then puts the thumb where
 * the window ended up.
 */
#include "QVXStrapWindowDlg.h"

#include "QVXEffortGrid.h"
#include "QVXStravoRegistry.h"

#include "QVXFormat.h"
#include "QVXStrapTGVEffort.h"
#include "QVXWaitCursor.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace
{
// Positions are in dialog units. The scroll bar and the grid are not in this table; CreateControls
// makes them itself.
const QVXControlEntry CONTROLS[] = {
    {QVXStrapWindowDlg::IDC_BACK, QVXControlKind::BackButton, 0, "Back", {2, 165, 30, 25}},
    {QVXStrapWindowDlg::IDC_PREVIOUS_VIEW, QVXControlKind::Button, 0, "<", {37, 165, 15, 12}},
    {QVXStrapWindowDlg::IDC_NEXT_VIEW, QVXControlKind::Button, 0, ">", {55, 165, 15, 12}},
    {QVXStrapWindowDlg::IDC_VIEW_LABEL, QVXControlKind::Label, 0, "Mode", {36, 180, 34, 10}},
};
// Ends at unit 163 (155 + 8), two units above the row of buttons and the grid at 165.
constexpr QRect SCROLL_UNITS(2, 155, 252, 8);
constexpr QRect GRID_UNITS(76, 165, 168, 25);
constexpr QRect PAGE_UNITS(0, 0, 256, 192);
// Room between the chart and the page's edges and the scroll bar.
constexpr int CHART_MARGIN_PIXELS = 10;
// A line step moves by this fraction of the window: a window 20 long moves by 2.
constexpr int LINE_SHARE_OF_WINDOW = 10;

constexpr QVXColorRef LIGHT_GREY = QVXRGB(220, 220, 220);
constexpr QVXColorRef WHITE = QVXRGB(255, 255, 255);
constexpr QVXColorRef BLACK = QVXRGB(0, 0, 0);
constexpr QVXColorRef RED = QVXRGB(255, 0, 0);
constexpr QVXColorRef BLUE = QVXRGB(0, 0, 255);
constexpr QVXColorRef GREEN = QVXRGB(0, 128, 0);
constexpr QVXColorRef PURPLE = QVXRGB(128, 0, 128);

struct Heading
{
    const char* text;
    QVXColorRef colour;
};
// The headings of the tidal view and of the model views.
const Heading TIDAL_HEADINGS[QVXStrapWindowDlg::COLUMN_COUNT] = {
    {"Ab", RED}, {"Chest", BLUE}, {"Vert", GREEN}, {"Vol", PURPLE}, {" ", BLACK}, {" ", BLACK}};
// The order must match the values that Refresh fills in, since column n takes entry n - 1 of both:
// "TGV" is entry 1 here, and the TGV goes into values[1].
const Heading MODEL_HEADINGS[QVXStrapWindowDlg::COLUMN_COUNT] = {
    {"Rank", BLACK}, {"TGV", BLACK}, {"Sum", PURPLE}, {"Vol", BLACK}, {"Mouth", GREEN}, {"Error", BLACK}};
} // namespace

// Keeps the effort as a plain pointer and reads it again at each change of view, so the effort
// must outlive the page. The control pointers stay null until CreateControls has run.
QVXStrapWindowDlg::QVXStrapWindowDlg(const QVXStrapTGVEffort* effort, const QVXStravoRegistry* settings,
                                     QWidget* parent)
    : QVXTouchPage(parent), m_effort(effort), m_dataWindow(settings)
{
}

QVXStrapWindowDlg::~QVXStrapWindowDlg() = default;

std::string QVXStrapWindowDlg::ViewLabel() const
{
    // Gives an empty text before the controls exist.
    return m_viewLabel != nullptr ? m_viewLabel->text().toStdString() : std::string();
}

void QVXStrapWindowDlg::CreateControls()
{
    BuildControls(CONTROLS);
    BackButton()->setText("Back");
    connect(ControlAs<QPushButton>(IDC_NEXT_VIEW), &QPushButton::clicked, this,
            &QVXStrapWindowDlg::OnNextView);
    connect(ControlAs<QPushButton>(IDC_PREVIOUS_VIEW), &QPushButton::clicked, this,
            &QVXStrapWindowDlg::OnPreviousView);
    m_viewLabel = ControlAs<QLabel>(IDC_VIEW_LABEL);
    m_viewLabel->setAlignment(Qt::AlignCenter);

    // The page is the parent of the scroll bar and the grid, so Qt deletes them with it.
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setObjectName("timeWindow");
    m_scroll->setGeometry(Builder().Pixels(SCROLL_UNITS));
    // Qt emits this signal for slider actions but not for setValue, so the thumb can be placed
    // with setValue elsewhere without moving the time window.
    connect(m_scroll, &QScrollBar::actionTriggered, this, &QVXStrapWindowDlg::OnScrollAction);

    m_grid = new QVXEffortGrid(this);
    m_grid->setObjectName("modelGrid");
    m_grid->setGeometry(Builder().Pixels(GRID_UNITS));
}

void QVXStrapWindowDlg::FillFromDomain()
{
    // The chart fills the page but for a margin, down to the scroll bar.
    const QRect page = Builder().Pixels(PAGE_UNITS);
    // Leaves the margin on all four sides, the bottom one measured from the scroll bar. With the
    // page top at 0 and the scroll bar at 400, the chart starts at 10, is 380 high and ends at
    // 390.
    const QRect chart(page.left() + CHART_MARGIN_PIXELS, page.top() + CHART_MARGIN_PIXELS,
                      page.width() - 2 * CHART_MARGIN_PIXELS,
                      m_scroll->geometry().top() - CHART_MARGIN_PIXELS - (page.top() + CHART_MARGIN_PIXELS));
    m_dataWindow.Create(this);
    m_dataWindow.SetPosition(chart);
    m_dataWindow.ShowEffort(m_effort);
    SetupGrid();
    m_grid->SetCellText(0, HEADING_ROW, " ");

    // The scroll value is the start of the time window, so its maximum is the total less one
    // window: 45.7 in all with a window of 10 gives 0 to 35. A recording shorter than the window
    // gives 0 to 0.
    const int page10 = int(m_dataWindow.GetWindowLength());
    m_scroll->setPageStep(page10);
    m_scroll->setRange(0, std::max(0, int(m_dataWindow.GetTotalTime()) - page10));
    m_scroll->setValue(0);
    Refresh();
}

void QVXStrapWindowDlg::SetupGrid()
{
    m_grid->SetColumnCount(COLUMN_COUNT);
    m_grid->SetRowCount(VALUE_ROW);
    m_grid->Sheet().SetColWidth(0, 1);
    const int view = m_dataWindow.GetView();
    // For a view outside the known range the headings and colours stay as they were.
    if (view < 0 || view >= QVXStrapDataWindow::VIEW_COUNT)
        return;
    const Heading* headings = view == 0 ? TIDAL_HEADINGS : MODEL_HEADINGS;
    for (int column = 1; column <= COLUMN_COUNT; ++column)
    {
        const Heading& heading = headings[column - 1];
        m_grid->SetCellKind(column, HEADING_ROW, QVXEffortGrid::StaticCell);
        m_grid->SetCellText(column, HEADING_ROW, heading.text);
        m_grid->SetCellColors(column, HEADING_ROW, LIGHT_GREY, heading.colour);
        m_grid->SetCellColors(column, VALUE_ROW, WHITE, BLACK);
        // The alignment applies to the sheet's current cell, so column and row have to be set
        // before it.
        m_grid->Sheet().SetCol(column);
        m_grid->Sheet().SetRow(HEADING_ROW);
        m_grid->Sheet().SetTypeHAlign(QVXVTKSpreadModel::HALIGN_CENTER);
    }
}

void QVXStrapWindowDlg::Refresh()
{
    // The headings depend on the view, so they are set up again before the row of values is
    // filled.
    SetupGrid();
    const int view = m_dataWindow.GetView();
    // The tidal view's headings name its traces: no model's value belongs
    // under them, so its row stays empty.
    std::string values[COLUMN_COUNT];
    std::string label;
    if (view == 0)
    {
        label = "Tidal";
        // The tidal view opens on the last stretch of the recording. Returning to it from a model
        // view does the same, so an earlier scroll position is not kept.
        m_dataWindow.ScrollToEnd();
        m_dataWindow.ApplyTimeWindow();
        m_scroll->setValue(int(m_dataWindow.GetTotalTime() - m_dataWindow.GetWindowLength()));
        m_scroll->show();
    }
    else
    {
        // Each model has two views in a row: views 1 and 2 give model 1, 3 and 4 give model 2, 5
        // and 6 give model 3. The row of values is the same for both views of a model.
        const int model = (view + 1) / 2;
        label = QVXFormat("M%d", model);
        const QVXStrapTGVEffort::STRAP_MODEL_RESULT shown = m_dataWindow.GetResult(model);
        values[0] = QVXFormat("%d", shown.CandidateCount);
        values[1] = QVXFormat("%.3f", shown.TGV);
        values[2] = QVXFormat("%.3f", shown.DeltaSum);
        values[3] = QVXFormat("%.3f", shown.DeltaVol);
        values[4] = QVXFormat("%.3f", shown.DeltaMouth);
        values[5] = shown.Errors;
        m_scroll->hide();
    }
    // Writes all columns, so the empty strings of the tidal view wipe the figures of the model
    // shown before.
    for (int column = 1; column <= COLUMN_COUNT; ++column)
        m_grid->SetCellText(column, VALUE_ROW, values[column - 1]);
    m_viewLabel->setText(QString::fromStdString(label));
}

void QVXStrapWindowDlg::OnNextView()
{
    m_dataWindow.NextView();
    // The effort is shown again for the new view before Refresh reads the view and its result.
    m_dataWindow.ShowEffort(m_effort);
    Refresh();
}

void QVXStrapWindowDlg::OnPreviousView()
{
    m_dataWindow.PreviousView();
    m_dataWindow.ShowEffort(m_effort);
    Refresh();
}

void QVXStrapWindowDlg::OnScrollAction(int action)
{
    // Placing the thumb from here is no request of the operator's.
    if (m_placingThumb)
        return;
    switch (action)
    {
    case QAbstractSlider::SliderSingleStepSub:
        ScrollTimeWindow(SB_LINELEFT, 0);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        ScrollTimeWindow(SB_LINERIGHT, 0);
        break;
    case QAbstractSlider::SliderPageStepSub:
        ScrollTimeWindow(SB_PAGELEFT, 0);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        ScrollTimeWindow(SB_PAGERIGHT, 0);
        break;
    case QAbstractSlider::SliderMove:
        // While the signal is emitted, Qt has already moved the slider position but not yet the
        // value, so the position is the one to read.
        ScrollTimeWindow(SB_THUMBTRACK, m_scroll->sliderPosition());
        break;
    case QAbstractSlider::SliderToMinimum:
        ScrollTimeWindow(SB_LEFT, 0);
        break;
    case QAbstractSlider::SliderToMaximum:
        ScrollTimeWindow(SB_RIGHT, 0);
        break;
    default:
        break;
    }
}

void QVXStrapWindowDlg::ScrollTimeWindow(int code, int position)
{
    // Lets the codes 0 to 7 through; SB_ENDSCROLL asks for no movement and is dropped.
    if (code < SB_LINELEFT || code > SB_RIGHT)
        return;
    QVXWaitCursor waiting;
    const double start = m_dataWindow.GetWindowStart();
    const double width = m_dataWindow.GetWindowEnd() - start;
    const double total = m_dataWindow.GetTotalTime();
    double newStart = start;
    switch (code)
    {
    case SB_LINELEFT:
        newStart = start - width / LINE_SHARE_OF_WINDOW;
        break;
    case SB_LINERIGHT:
        newStart = start + width / LINE_SHARE_OF_WINDOW;
        break;
    case SB_PAGELEFT:
        newStart = start - width;
        break;
    case SB_PAGERIGHT:
        newStart = start + width;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        newStart = position;
        break;
    case SB_LEFT:
        newStart = 0.0;
        break;
    // After the range test above, only SB_RIGHT is left for this case.
    default:
        newStart = total - width;
        break;
    }
    // Keeps the window inside the recording without changing its width where it fits. With a total
    // of 45 and a window from 30 to 40, a page to the right asks for 40 to 50 and ends as 35 to
    // 45. If the total is only 6 and the width 10, the window becomes 0 to 6.
    newStart = std::max(0.0, newStart);
    double newEnd = newStart + width;
    if (newEnd > total)
    {
        newEnd = total;
        newStart = std::max(0.0, total - width);
    }
    m_dataWindow.SetTimeWindow(newStart, newEnd);
    m_dataWindow.ApplyTimeWindow();
    // Inside an action the scroll bar applies its slider position after it.
    m_placingThumb = true;
    m_scroll->setSliderPosition(int(newStart));
    m_scroll->setValue(int(newStart));
    m_placingThumb = false;
}
