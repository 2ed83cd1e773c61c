/*
 * Plots the columns of a text table as curves over time on two value axes, with channel buttons,
 * readouts, scroll bars and zoom buttons around the picture. m_state holds the visible window of
 * time and values; table rows pass through it into one chart data object per axis, and the canvas
 * image made from them is what the view paints. Most controls change m_state first and then reload
 * the points from the table. New rows take a shorter path that appends points and draws just
 * those, unless the time window has to move. Create must succeed before settings apply or controls
 * are placed.
 */
#include "QVXTesterGraph.h"

#include "KTRTesterRegistry.h"
#include "QVXChartProperty.h"
#include "QVXFormat.h"
#include "QVXGraphPropertiesDlg.h"
#include "QVXTextTable.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace
{
// The table's mark for a missing value. Both chart data objects get it as their hole value, so
// table and chart use one number for a gap.
constexpr double Hole = QVXTextTableColumn::MissingValue;
constexpr int ButtonHeight = 22;
constexpr int ReadoutHeight = 26;
constexpr int ColumnWidth = 90;
constexpr int BarWidth = 16;
constexpr int SlotGap = 8;

// The chart counts its data groups from 1, the arrays here count axes from 0. With four pens an
// axis, pen 5 has axis 5 / 4 = 1, so it is set 5 % 4 = 1 of group 2.
int GroupOf(int axis)
{
    return axis == 0 ? 1 : 2;
}
} // namespace

QVXTesterGraph::QVXTesterGraph(QWidget* parent) : QWidget(parent)
{
    for (int axis = 0; axis < 2; ++axis)
    {
        // The chart is handed the same shared object that m_data keeps, so points, labels and
        // display flags changed through m_data are what it draws.
        m_data[axis] = std::make_shared<QVXChartData>(QVXChartData::General, PensPerAxis, 0);
        m_data[axis]->SetHole(Hole);
        m_chart.SetData(GroupOf(axis), m_data[axis]);
    }
    m_chart.SetValue(QVX_CHART_Type, QVXChart::Plot);
    m_chart.SetValue(QVX_CHART_Type2, QVXChart::Plot);
    m_chart.SetValue(QVX_CHART_Font, "Times New Roman,9");
    m_canvas.SetFixedWindow(true);
    for (int pen = 0; pen < PenCount; ++pen)
    {
        // Screen pens start white and print pens black. ApplySettings replaces the colour alone,
        // and just for the slots its lists hold, so a shorter list leaves the other pens as they
        // were.
        m_screenStyles[size_t(pen)] = {QVXChartLine::Solid, QVXChartFill::None, 0xFFFFFF, 1,
                                       QVXChartPoint::None, 0xFFFFFF,           0};
        m_printStyles[size_t(pen)] = {QVXChartLine::Solid, QVXChartFill::None, 0x000000, 1,
                                      QVXChartPoint::None, 0x000000,           0};
    }
    BuildControls();
}

QVXTesterGraph::~QVXTesterGraph() = default;

// Creates each control once without placing it; LayoutControls does that after Create. Qt's parent
// relation owns the widgets, so the stored pointers are never deleted here.
void QVXTesterGraph::BuildControls()
{
    m_view = new QWidget(this);
    m_view->setObjectName("chart");
    // Without tracking, Qt reports mouse moves only while a button is held, and the cursor in
    // eventFilter has to follow a free mouse.
    m_view->setMouseTracking(true);
    m_view->installEventFilter(this);
    static const char* const captions[PenCount] = {"Canal 1", "Canal 2", "Canal 3", "Canal 4",
                                                   "Can 5",   "Can 6",   "Can 7",   "Can 8"};
    for (int pen = 0; pen < PenCount; ++pen)
    {
        auto* button = new QPushButton(captions[pen], this);
        button->setCheckable(true);
        button->setObjectName(QString("channel%1").arg(pen + 1));
        connect(button, &QPushButton::clicked, this, [this, pen] { OnChannelButton(pen); });
        m_channelButtons[size_t(pen)] = button;
        auto* readout = new QLabel(this);
        readout->setAlignment(Qt::AlignCenter);
        readout->setFont(QFont("Times New Roman", 16, QFont::Bold));
        readout->setAutoFillBackground(true);
        m_readouts[size_t(pen)] = readout;
    }
    m_timeBar = new QScrollBar(Qt::Horizontal, this);
    // Listens to actionTriggered and not to valueChanged: setValue calls made by this class do not
    // emit it, so moving the bar from code never comes back as a user's scroll.
    connect(m_timeBar, &QScrollBar::actionTriggered, this, [this](int action) { OnTimeScroll(action); });
    // When this signal arrives the slider already counts as up, so OnTimeScroll takes the move as
    // a final thumb position. That ends the tracking state and brings the curves back.
    connect(m_timeBar, &QScrollBar::sliderReleased, this,
            [this] { OnTimeScroll(QAbstractSlider::SliderMove); });
    m_timeZoomIn = new QPushButton("+", this);
    m_timeZoomOut = new QPushButton("-", this);
    connect(m_timeZoomIn, &QPushButton::clicked, this,
            [this]
            {
                // Time levels run against axis levels: "+" lowers the level here, down to 0, while
                // "+" on a value axis raises it, up to 9.
                m_state.timeZoomLevel = std::max(0, m_state.timeZoomLevel - 1);
                ApplyTimeZoom(false);
                ReloadAllRows();
            });
    connect(m_timeZoomOut, &QPushButton::clicked, this,
            [this]
            {
                m_state.timeZoomLevel =
                    std::min(QVXTesterGraphState::TimeZoomLevels - 1, m_state.timeZoomLevel + 1);
                ApplyTimeZoom(false);
                ReloadAllRows();
            });
    for (int axis = 0; axis < 2; ++axis)
    {
        m_axisBars[axis] = new QScrollBar(Qt::Vertical, this);
        m_axisBars[axis]->setRange(0, QVXTesterGraphState::AxisScrollRange);
        connect(m_axisBars[axis], &QScrollBar::actionTriggered, this,
                [this, axis](int action) { OnAxisScroll(axis, action); });
        m_axisZoomIn[axis] = new QPushButton("+", this);
        m_axisZoomOut[axis] = new QPushButton("-", this);
        connect(m_axisZoomIn[axis], &QPushButton::clicked, this, [this, axis] { OnAxisZoom(axis, 1); });
        connect(m_axisZoomOut[axis], &QPushButton::clicked, this, [this, axis] { OnAxisZoom(axis, -1); });
    }
    m_lockBox = new QCheckBox("Blocca", this);
    m_timeGridBox = new QCheckBox("|||", this);
    m_yGridBox = new QCheckBox("=", this);
    connect(m_lockBox, &QCheckBox::clicked, this,
            [this]
            {
                // The flag is flipped, not read from the box. The two stay in step because clicked
                // is emitted for a user's click but not for the setChecked call in ApplySettings.
                m_lock = !m_lock;
                if (m_lock)
                {
                    // Switching the lock on brings the second axis to the first one's zoom level
                    // and thumb position, so that later shared steps start from the same place.
                    // Each axis keeps its own full range.
                    m_state.axes[1].zoomLevel = m_state.axes[0].zoomLevel;
                    m_state.ApplyAxisZoom(1, m_state.axes[1].zoomLevel);
                    m_state.ScrollAxis(1, QVXTesterGraphState::ThumbPosition, m_state.axes[0].scrollPosition);
                }
                ReloadAllRows();
            });
    connect(m_timeGridBox, &QCheckBox::clicked, this,
            [this]
            {
                m_timeGrid = !m_timeGrid;
                m_chart.SetValue(QVX_CHART_XGridShow, m_timeGrid ? 1 : 0);
                Redraw();
            });
    connect(m_yGridBox, &QCheckBox::clicked, this,
            [this]
            {
                m_yGrid = !m_yGrid;
                m_chart.SetValue(QVX_CHART_YGridShow, m_yGrid ? 1 : 0);
                Redraw();
            });
}

// Refuses a null settings object or table before changing anything. Both are kept as pointers and
// used by later calls, so they must outlive that use. The total time and m_layoutReady are set
// before ApplySettings, because it derives the time window from the total and LayoutControls
// returns at once while the flag is false. Thirty minutes become 30 * 60 = 1800 seconds.
bool QVXTesterGraph::Create(KTRTesterRegistry* settings, int minutes, int sampleRate, QVXTextTable* table)
{
    if (settings == nullptr || table == nullptr)
        return false;
    m_settings = settings;
    m_table = table;
    m_sampleRate = sampleRate;
    m_state.SetTotalSeconds(minutes * 60);
    m_layoutReady = true;
    ApplySettings();
    return true;
}

// Changes the total alone. The time bar's range is worked out again in ApplyTimeZoom, which
// Refresh, Clear and the time zoom buttons reach.
void QVXTesterGraph::SetBufferMinutes(int minutes)
{
    m_state.SetTotalSeconds(minutes * 60);
}

void QVXTesterGraph::ApplyColors(bool print)
{
    // m_colors holds screen foreground, screen background, print foreground and print background,
    // in that order; ApplySettings, StoreSettings and ShowProperties rely on the same indices.
    const QVXColorRef foreground = m_colors[print ? 2 : 0];
    const QVXColorRef background = m_colors[print ? 3 : 1];
    m_chart.SetValue(QVX_CHART_Background, background);
    m_chart.SetValue(QVX_CHART_Foreground, foreground);
    m_chart.SetValue(QVX_CHART_GridColour, foreground);
    const auto& styles = print ? m_printStyles : m_screenStyles;
    for (int pen = 0; pen < PenCount; ++pen)
        m_chart.SetDataStyle(GroupOf(pen / PensPerAxis), pen % PensPerAxis, styles[size_t(pen)]);
    // The readouts are screen widgets and take no part in printing, so they keep their screen
    // colours.
    if (print)
        return;
    for (int pen = 0; pen < PenCount; ++pen)
    {
        QPalette palette = m_readouts[size_t(pen)]->palette();
        // Each readout has its trace's screen colour as background, which ties the number to its
        // curve.
        palette.setColor(QPalette::Window, QVXToQColor(m_screenStyles[size_t(pen)].colour));
        palette.setColor(QPalette::WindowText, Qt::black);
        m_readouts[size_t(pen)]->setPalette(palette);
    }
}

// Loads the stored view in a fixed order: full axis ranges, then zoom levels, then scroll
// positions, since each step works on the result of the one before. StoreSettings writes the same
// fields back, so a setting added to one method belongs in the other too.
void QVXTesterGraph::ApplySettings()
{
    if (m_settings == nullptr)
        return;
    KTRTesterRegistry& settings = *m_settings;
    m_lock = settings.YScrollLock;
    m_timeGrid = settings.XAxisGrids;
    m_yGrid = settings.YAxisGrids;
    m_state.timeZoomLevel = settings.XAxisScaleFactorIdx;
    // Axis levels run from 0 to 9, the same ends at which UpdateAxisLimits disables the buttons; a
    // stored 12 becomes 9.
    m_state.axes[0].zoomLevel = std::clamp(settings.YAxisScaleFactorIdx, 0, 9);
    m_state.axes[1].zoomLevel = std::clamp(settings.Y2AxisScaleFactorIdx, 0, 9);
    m_colors[0] = settings.Foreground;
    m_colors[1] = settings.Background;
    m_colors[2] = settings.PrintForeground;
    m_colors[3] = settings.PrintBackground;
    const std::vector<KTRTesterRegistry::INPUT_CHAN_SETTINGS>* lists[2] = {&settings.InputChanSettings,
                                                                           &settings.Input2ChanSettings};
    for (int axis = 0; axis < 2; ++axis)
        for (int slot = 0; slot < PensPerAxis && slot < int(lists[axis]->size()); ++slot)
        {
            // Slots of the second list follow those of the first: with four pens an axis, slot 2
            // of axis 1 is pen 1 * 4 + 2 = 6.
            const int pen = axis * PensPerAxis + slot;
            m_screenStyles[size_t(pen)].colour = (*lists[axis])[size_t(slot)].screenColor;
            m_printStyles[size_t(pen)].colour = (*lists[axis])[size_t(slot)].printColor;
        }
    m_state.SetAxisRange(0, settings.YAxisMin, settings.YAxisMax);
    m_state.SetAxisRange(1, settings.Y2AxisMin, settings.Y2AxisMax);
    ApplyTimeZoom(true);
    for (int axis = 0; axis < 2; ++axis)
    {
        m_state.ApplyAxisZoom(axis, m_state.axes[size_t(axis)].zoomLevel);
        const int position = axis == 0 ? settings.YSBPos : settings.Y2SBPos;
        // A negative position means none is stored, and the axis stays where the zoom put it.
        if (position >= 0)
            m_state.ScrollAxis(axis, QVXTesterGraphState::ThumbPosition, position);
    }
    m_chart.SetValue(QVX_CHART_XGridShow, m_timeGrid ? 1 : 0);
    m_chart.SetValue(QVX_CHART_YGridShow, m_yGrid ? 1 : 0);
    ApplyColors(false);
    m_lockBox->setChecked(m_lock);
    m_timeGridBox->setChecked(m_timeGrid);
    m_yGridBox->setChecked(m_yGrid);
    LayoutControls();
    ReloadAllRows();
}

// Stores the full axis limits, not the visible ones; the visible part comes back from the zoom
// level and scroll position when ApplySettings runs. The channel lists are not grown, so pens
// beyond their size are not stored.
void QVXTesterGraph::StoreSettings()
{
    if (m_settings == nullptr)
        return;
    KTRTesterRegistry& settings = *m_settings;
    settings.YScrollLock = m_lock;
    settings.XAxisGrids = m_timeGrid;
    settings.YAxisGrids = m_yGrid;
    settings.XAxisScaleFactorIdx = m_state.timeZoomLevel;
    settings.YAxisScaleFactorIdx = m_state.axes[0].zoomLevel;
    settings.Y2AxisScaleFactorIdx = m_state.axes[1].zoomLevel;
    settings.YAxisMin = m_state.axes[0].fullMinimum;
    settings.YAxisMax = m_state.axes[0].fullMaximum;
    settings.Y2AxisMin = m_state.axes[1].fullMinimum;
    settings.Y2AxisMax = m_state.axes[1].fullMaximum;
    settings.YSBPos = m_state.axes[0].scrollPosition;
    settings.Y2SBPos = m_state.axes[1].scrollPosition;
    settings.Foreground = m_colors[0];
    settings.Background = m_colors[1];
    settings.PrintForeground = m_colors[2];
    settings.PrintBackground = m_colors[3];
    std::vector<KTRTesterRegistry::INPUT_CHAN_SETTINGS>* lists[2] = {&settings.InputChanSettings,
                                                                     &settings.Input2ChanSettings};
    for (int axis = 0; axis < 2; ++axis)
        for (int slot = 0; slot < PensPerAxis && slot < int(lists[axis]->size()); ++slot)
        {
            const int pen = axis * PensPerAxis + slot;
            (*lists[axis])[size_t(slot)].screenColor = m_screenStyles[size_t(pen)].colour;
            (*lists[axis])[size_t(slot)].printColor = m_printStyles[size_t(pen)].colour;
        }
}

// Has m_state work out the visible window for the current level, then fits buttons and bar to it.
// Points are not reloaded here; callers do that or clear them.
void QVXTesterGraph::ApplyTimeZoom(bool reset)
{
    m_state.ApplyTimeZoom(m_state.timeZoomLevel, reset);
    m_timeZoomIn->setEnabled(m_state.timeZoomLevel > 0);
    m_timeZoomOut->setEnabled(m_state.timeZoomLevel < QVXTesterGraphState::TimeZoomLevels - 1);
    const int span = int(std::ceil(m_state.xRight - m_state.xLeft));
    // The bar's value is the window's left edge in seconds, so its end is the total less the
    // window: 1800 s with a 60 s window gives 0 to 1740 and a page of 60. A window as long as the
    // total gives 0 to 0, and the bar cannot move.
    m_timeBar->setRange(0, std::max(0, m_state.GetTotalSeconds() - span));
    m_timeBar->setPageStep(std::max(1, span));
    m_timeBar->setValue(int(m_state.xLeft));
    UpdateTimeAxis();
}

// Picks the smallest step that splits the window into at most six intervals and labels each
// multiple of it inside the window. From 95 to 215 s the span is 120: a step of 15 would give 8
// intervals, 30 gives 4, so the labels stand at 120, 150, 180 and 210 and read "02:00" to "03:30".
std::vector<std::pair<double, std::string>> QVXTesterGraph::TimeLabels(double left, double right)
{
    // Steps a reader counts time in; at most about six labels.
    static const int stepsSeconds[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200};
    constexpr int MaximumIntervals = 6;
    std::vector<std::pair<double, std::string>> labels;
    // Written as a negation so that a NaN limit also ends here, along with an empty or reversed
    // window.
    if (!(right > left))
        return labels;
    // The largest step is the fallback: beyond 6 * 7200 = 43200 s no candidate fits, and the
    // number of labels grows past the usual limit.
    int step = stepsSeconds[std::size(stepsSeconds) - 1];
    for (int candidate : stepsSeconds)
        if ((right - left) / candidate <= MaximumIntervals)
        {
            step = candidate;
            break;
        }
    // Rounding up starts at the first multiple inside the window. The small allowance keeps a
    // label that falls exactly on the right edge.
    for (double value = std::ceil(left / step) * step; value <= right + 1e-9; value += step)
    {
        const int seconds = int(std::lround(value));
        std::string text;
        // The right edge alone picks the format, so all labels of one window look alike: in a
        // window ending at 90 s, second 30 reads "00:30".
        if (right >= 3600)
            text = QVXFormat("%.2d:%.2d:%.2d", seconds / 3600, seconds / 60 % 60, seconds % 60);
        else if (right >= 60)
            text = QVXFormat("%.2d:%.2d", seconds / 60, seconds % 60);
        else
            text = QVXFormat("%.2d", seconds);
        labels.emplace_back(value, text);
    }
    return labels;
}

// Passes the window in m_state to the chart and the time bar. The labels are cleared first because
// each call builds the whole set again.
void QVXTesterGraph::UpdateTimeAxis()
{
    m_chart.SetValue(QVX_CHART_XMin, m_state.xLeft);
    m_chart.SetValue(QVX_CHART_XMax, m_state.xRight);
    QVXChartAxis& time = m_chart.Axis(QVXChart::XAxis);
    time.annotationMethod = QVXChartAxis::ValueLabels;
    time.valueLabels.clear();
    for (const auto& [value, text] : TimeLabels(m_state.xLeft, m_state.xRight))
        time.valueLabels.push_back({value, QString::fromStdString(text)});
    // The bar follows the window here, so its signals are held back and no listener takes this for
    // a change by the user.
    m_timeBar->blockSignals(true);
    m_timeBar->setValue(int(m_state.xLeft));
    m_timeBar->blockSignals(false);
}

// Gives the chart the visible part of each axis and makes bars and zoom buttons match it. It must
// run after every change to an axis in m_state, which ReloadAllRows sees to for most callers.
void QVXTesterGraph::UpdateAxisLimits()
{
    m_chart.SetValue(QVX_CHART_YMin, m_state.axes[0].visibleMinimum);
    m_chart.SetValue(QVX_CHART_YMax, m_state.axes[0].visibleMaximum);
    m_chart.SetValue(QVX_CHART_Y2Min, m_state.axes[1].visibleMinimum);
    m_chart.SetValue(QVX_CHART_Y2Max, m_state.axes[1].visibleMaximum);
    for (int axis = 0; axis < 2; ++axis)
    {
        QScrollBar* bar = m_axisBars[axis];
        bar->blockSignals(true);
        // A page of at least 1 keeps clicks beside the thumb working.
        bar->setPageStep(std::max(1, m_state.axes[size_t(axis)].scrollPage));
        bar->setValue(m_state.axes[size_t(axis)].scrollPosition);
        bar->blockSignals(false);
        m_axisZoomIn[axis]->setEnabled(m_state.axes[size_t(axis)].zoomLevel < 9);
        m_axisZoomOut[axis]->setEnabled(m_state.axes[size_t(axis)].zoomLevel > 0);
    }
}

// Empties the chart's points but not the table, whose rows would return with the next reload. The
// labels are read from the table's columns, so new columns must be in place before this call.
void QVXTesterGraph::Clear()
{
    for (QVXChartDataPtr& data : m_data)
        data->Clear();
    ApplyTimeZoom(true);
    RebuildLabels();
    Redraw();
}

// Brings everything in line with the table after larger changes: window, axis zoom, labels, then
// points. The cursor comes last, because the reload sets the readouts to the last row and
// PlaceCursor must then replace them with its own.
void QVXTesterGraph::Refresh()
{
    m_state.timeZoomLevel = std::clamp(m_state.timeZoomLevel, 0, QVXTesterGraphState::TimeZoomLevels - 1);
    ApplyTimeZoom(false);
    for (int axis = 0; axis < 2; ++axis)
        m_state.ApplyAxisZoom(axis, m_state.axes[size_t(axis)].zoomLevel);
    RebuildLabels();
    ReloadAllRows();
    if (m_cursorMode)
    {
        const double last = LastValidTime();
        // The cursor goes to the last valid time if that is visible, otherwise to the middle: with
        // a window of 60 to 120 and a last time of 45 it stands at 90.
        PlaceCursor(last >= m_state.xLeft && last <= m_state.xRight ? last
                                                                    : (m_state.xLeft + m_state.xRight) / 2.0);
    }
}

// Hides every pen first and then shows those the table has, so a column that is gone leaves no
// button, readout or label behind. The counts gathered here decide which side controls appear and
// where LayoutControls puts the chart.
void QVXTesterGraph::RebuildLabels()
{
    m_traceCount = {0, 0};
    for (int pen = 0; pen < PenCount; ++pen)
    {
        m_data[pen / PensPerAxis]->SetSetLabel(pen % PensPerAxis, "");
        m_data[pen / PensPerAxis]->SetDisplay(pen % PensPerAxis, QVXChartData::Hidden);
        m_channelButtons[size_t(pen)]->hide();
        m_channelButtons[size_t(pen)]->setChecked(false);
        m_readouts[size_t(pen)]->hide();
    }
    // Column 0 holds the times, so traces start at column 1.
    for (int column = 1; m_table != nullptr && column < m_table->GetColumnCount(); ++column)
    {
        // The column's id, not its position, selects the pen. Ids count from 1, and columns with
        // ids outside 1 to PenCount are not plotted.
        const int pen = m_table->GetColumn(column)->GetColumnID();
        if (pen < 1 || pen > PenCount)
            continue;
        const int index = pen - 1;
        std::string name = m_table->GetColumn(column)->GetName();
        // Drops leading blanks. A name made of blanks alone becomes empty, since erase then gets
        // npos as its count.
        name.erase(0, name.find_first_not_of(' '));
        m_data[index / PensPerAxis]->SetSetLabel(index % PensPerAxis, name);
        m_data[index / PensPerAxis]->SetDisplay(index % PensPerAxis, QVXChartData::Shown);
        m_channelButtons[size_t(index)]->setText(QString::fromStdString(name));
        // setChecked does not emit clicked, so OnChannelButton does not run; the trace's display
        // is set directly above.
        m_channelButtons[size_t(index)]->setChecked(true);
        m_channelButtons[size_t(index)]->show();
        m_readouts[size_t(index)]->setText(QString());
        m_readouts[size_t(index)]->show();
        ++m_traceCount[size_t(index / PensPerAxis)];
    }
    const bool right = m_traceCount[1] > 0;
    m_chart.SetValue(QVX_CHART_Y2Show, right ? 1 : 0);
    m_axisZoomIn[1]->setVisible(right);
    m_axisZoomOut[1]->setVisible(right);
    m_lockBox->setVisible(right);
    m_axisBars[1]->setVisible(right);
    LayoutControls();
}

// Discards all points and reads the visible rows again, then renews time axis, value axes,
// readouts and picture. Callers change m_state first and call this last.
void QVXTesterGraph::ReloadAllRows()
{
    for (QVXChartDataPtr& data : m_data)
        data->Clear();
    const int rows = m_table != nullptr ? std::max(m_table->GetColumnLength(0), 0) : 0;
    if (rows > 0)
    {
        const QVXTextTableColumn* times = m_table->GetColumn(0);
        int first = 0, last = 0;
        // The visible rows are found from the first two times, which relies on evenly spaced rows.
        // A single row has no spacing, so it is taken as it is.
        m_state.VisibleRows(rows, times->GetValue(0), rows > 1 ? times->GetValue(1) : 0.0, first, last);
        if (rows < 2)
            last = rows - 1;
        // A wide window is thinned to a few thousand points a set.
        const int stride = std::max(1, (last - first + 1) / MaximumDrawnPoints);
        // The whole-number division keeps every row until there are twice MaximumDrawnPoints of
        // them, so slightly less than twice that many points can be kept. At ten times the
        // maximum, every tenth row is used.
        for (int row = first; row <= last; row += stride)
        {
            const double time = times->GetValue(row);
            // Rows are in time order, so the first one at or past the total ends the loop.
            if (time >= m_state.GetTotalSeconds())
                break;
            for (int column = 1; column < m_table->GetColumnCount(); ++column)
            {
                const int pen = m_table->GetColumn(column)->GetColumnID();
                if (pen < 1 || pen > PenCount)
                    continue;
                const int axis = (pen - 1) / PensPerAxis;
                m_data[axis]->AppendPoint(
                    (pen - 1) % PensPerAxis, time,
                    m_state.ClampToAxis(axis, m_table->GetColumn(column)->GetValue(row)));
            }
        }
    }
    UpdateTimeAxis();
    UpdateAxisLimits();
    // A negative time asks for the last row of the table.
    ShowReadouts(-1.0);
    Redraw();
}

// Adds rows that are already in the table, without thinning. If following a sample moves the time
// window, the points added so far are dropped by ReloadAllRows, which reads the batch again from
// the table, so nothing is doubled.
void QVXTesterGraph::AppendRows(int firstRow, int rowCount)
{
    if (m_table == nullptr || rowCount <= 0)
        return;
    const QVXTextTableColumn* times = m_table->GetColumn(0);
    const double batchStart = times->GetValue(firstRow);
    std::array<int, PenCount> fromPoint{};
    // Point counts before the batch tell the incremental drawing below where the new part of each
    // curve begins.
    for (int pen = 0; pen < PenCount; ++pen)
        fromPoint[size_t(pen)] = m_data[pen / PensPerAxis]->GetNumPoints(pen % PensPerAxis);
    bool moved = false;
    for (int row = firstRow; row < firstRow + rowCount; ++row)
    {
        const double time = times->GetValue(row);
        // A missing time, or one at or past the total, ends the batch.
        if (time == Hole || time >= m_state.GetTotalSeconds())
            break;
        // While the user drags the time thumb the window stays under the user's hand. Points are
        // still collected, and the reload after the release draws them.
        if (!m_tracking && m_state.FollowSample(time, batchStart))
            moved = true;
        for (int column = 1; column < m_table->GetColumnCount(); ++column)
        {
            const int pen = m_table->GetColumn(column)->GetColumnID();
            if (pen < 1 || pen > PenCount)
                continue;
            const int axis = (pen - 1) / PensPerAxis;
            m_data[axis]->AppendPoint((pen - 1) % PensPerAxis, time,
                                      m_state.ClampToAxis(axis, m_table->GetColumn(column)->GetValue(row)));
        }
    }
    if (moved)
    {
        // The window jumped: the batch starts a fresh picture.
        ReloadAllRows();
        return;
    }
    // Drawing into the existing image is possible only if it has the view's size; otherwise the
    // paint event makes a full new one. Each curve starts one point early, at its last old point,
    // so that the new piece joins on: with 100 points before, it starts at index 99.
    if (!m_tracking && m_canvas.Image().size() == m_view->size())
        for (int pen = 0; pen < PenCount; ++pen)
            m_canvas.DrawNewestPoints(GroupOf(pen / PensPerAxis), pen % PensPerAxis,
                                      std::max(0, fromPoint[size_t(pen)] - 1));
    ShowReadouts(-1.0);
    m_view->update();
}

// Writes one row's values into the readouts: the last row for a negative time, otherwise the row
// nearest to the given time.
void QVXTesterGraph::ShowReadouts(double timeSeconds)
{
    if (m_table == nullptr)
        return;
    const int rows = std::max(m_table->GetColumnLength(0), 0);
    int row = rows - 1;
    if (timeSeconds >= 0.0 && rows > 1)
    {
        const double time0 = m_table->GetColumn(0)->GetValue(0);
        const double step = m_table->GetColumn(0)->GetValue(1) - time0;
        // Assumes evenly spaced times. With a first time of 0 and a step of 0.5, 10.3 s gives 20.6
        // + 0.5, cut to row 21. Times outside the table take its first or last row, and a step
        // that is not positive takes row 0.
        row = step > 0.0 ? std::clamp(int((timeSeconds - time0) / step + 0.5), 0, rows - 1) : 0;
    }
    else if (timeSeconds >= 0.0)
        row = 0;
    for (int column = 1; column < m_table->GetColumnCount(); ++column)
    {
        const int pen = m_table->GetColumn(column)->GetColumnID();
        if (pen < 1 || pen > PenCount)
            continue;
        const double value = row >= 0 ? m_table->GetColumn(column)->GetValue(row) : Hole;
        m_readouts[size_t(pen - 1)]->setText(
            QString::fromStdString(QVXTesterGraphState::FormatReadout(value)));
    }
}

// Walks back from the end past rows whose time is missing; without a table or any valid time the
// answer is 0.
double QVXTesterGraph::LastValidTime() const
{
    if (m_table == nullptr)
        return 0.0;
    for (int row = m_table->GetColumnLength(0) - 1; row >= 0; --row)
        if (m_table->GetColumn(0)->GetValue(row) != Hole)
            return m_table->GetColumn(0)->GetValue(row);
    return 0.0;
}

void QVXTesterGraph::PlaceCursor(double timeSeconds)
{
    // Never below zero, because ShowReadouts would take a negative time as a request for the last
    // row. The marker stands at the exact time, while the readouts show the nearest row.
    m_cursorTime = std::max(0.0, timeSeconds);
    ShowReadouts(m_cursorTime);
    m_chart.SetValue(QVX_CHART_XMarker, m_cursorTime);
    Redraw();
}

// Returns the former mode, so a caller can put it back later. Asking for the mode already set
// changes nothing and leaves the cursor where it is.
bool QVXTesterGraph::SetCursorMode(bool on)
{
    const bool previous = m_cursorMode;
    if (previous == on)
        return previous;
    m_cursorMode = on;
    m_chart.SetValue(QVX_CHART_XMarkerShow, on ? 1 : 0);
    if (on)
        PlaceCursor(LastValidTime());
    else
        Redraw();
    return previous;
}

void QVXTesterGraph::CentreAxis(int axis, double value)
{
    m_state.CentreAxis(axis, value);
    UpdateAxisLimits();
    Redraw();
}

// Translates Qt's slider actions into the scroll codes of m_state and lets it move the window.
void QVXTesterGraph::OnTimeScroll(int action)
{
    int code = QVXTesterGraphState::EndScroll;
    switch (action)
    {
    case QAbstractSlider::SliderSingleStepAdd:
        code = QVXTesterGraphState::LineForward;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = QVXTesterGraphState::LineBack;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = QVXTesterGraphState::PageForward;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = QVXTesterGraphState::PageBack;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = QVXTesterGraphState::ToStart;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = QVXTesterGraphState::ToEnd;
        break;
    case QAbstractSlider::SliderMove:
        // The same action comes from a drag, from the release handler and from the mouse wheel;
        // only while the slider is held down does it count as tracking.
        code =
            m_timeBar->isSliderDown() ? QVXTesterGraphState::ThumbTrack : QVXTesterGraphState::ThumbPosition;
        break;
    default:
        return;
    }
    const bool wasTracking = m_tracking;
    // Qt emits actionTriggered before it updates the value, so sliderPosition() holds the new
    // place and value() would still be the old one.
    m_tracking = m_state.ScrollTime(code, m_timeBar->sliderPosition());
    if (m_tracking)
    {
        // While the thumb moves only the axes are drawn.
        for (QVXChartDataPtr& data : m_data)
            data->Clear();
        UpdateTimeAxis();
        Redraw();
        return;
    }
    (void)wasTracking;
    // Reads the points back from the table, including rows that arrived during a drag.
    ReloadAllRows();
}

// Unlike the time bar there is no tracking state: each step of a dragged thumb reloads the curves.
void QVXTesterGraph::OnAxisScroll(int axis, int action)
{
    int code = QVXTesterGraphState::EndScroll;
    switch (action)
    {
    case QAbstractSlider::SliderSingleStepSub:
        code = QVXTesterGraphState::LineBack;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = QVXTesterGraphState::LineForward;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = QVXTesterGraphState::PageBack;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = QVXTesterGraphState::PageForward;
        break;
    case QAbstractSlider::SliderMove:
        code = QVXTesterGraphState::ThumbPosition;
        break;
    default:
        return;
    }
    // With the lock on, both axes get the same code and the position of the bar that was moved.
    for (int moved = 0; moved < 2; ++moved)
        if (moved == axis || m_lock)
            m_state.ScrollAxis(moved, code, m_axisBars[axis]->sliderPosition());
    ReloadAllRows();
}

// Each axis steps from its own level, and the lock steps both. The reload then sets the zoom
// buttons for the new levels.
void QVXTesterGraph::OnAxisZoom(int axis, int step)
{
    for (int zoomed = 0; zoomed < 2; ++zoomed)
        if (zoomed == axis || m_lock)
            m_state.ApplyAxisZoom(zoomed, m_state.axes[size_t(zoomed)].zoomLevel + step);
    ReloadAllRows();
}

// Only the display flag changes. A hidden trace keeps its points and goes on receiving new ones,
// so showing it again needs no reload.
void QVXTesterGraph::OnChannelButton(int pen)
{
    QVXChartData& data = *m_data[pen / PensPerAxis];
    const bool shown = m_channelButtons[size_t(pen)]->isChecked();
    data.SetDisplay(pen % PensPerAxis, shown ? QVXChartData::Shown : QVXChartData::Hidden);
    Redraw();
}

// Renews the off-screen image and then asks for a paint event, which copies it to the view. A view
// without any area is skipped.
void QVXTesterGraph::Redraw()
{
    if (m_view == nullptr || m_view->width() <= 0 || m_view->height() <= 0)
        return;
    m_canvas.Repaint(m_view->size());
    m_view->update();
}

// Borrows the screen's chart for the printout: cursor marker off, legend on, print colours.
// Everything set before Draw has to be set back after it, since the next screen picture comes from
// the same chart.
void QVXTesterGraph::Print(QPainter& painter, const QRectF& target)
{
    const bool cursor = m_cursorMode;
    m_chart.SetValue(QVX_CHART_XMarkerShow, 0);
    m_chart.SetValue(QVX_CHART_LegendShow, 1);
    ApplyColors(true);
    m_chart.Draw(painter, target);
    ApplyColors(false);
    m_chart.SetValue(QVX_CHART_LegendShow, 0);
    m_chart.SetValue(QVX_CHART_XMarkerShow, cursor ? 1 : 0);
    Redraw();
}

void QVXTesterGraph::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void QVXTesterGraph::LayoutControls()
{
    if (!m_layoutReady)
        return;
    const int bottomRow = height() - ButtonHeight;
    // Trace columns at the edges, four slots each from the top.
    const bool leftTraces = m_traceCount[0] > 0;
    int leftEdge = 2;
    for (int slot = 0; slot < PensPerAxis; ++slot)
    {
        // Each slot takes 22 + 26 + 1 + 8 = 57 pixels, so the four begin at 0, 57, 114 and 171.
        const int top = slot * (ButtonHeight + ReadoutHeight + 1 + SlotGap);
        m_channelButtons[size_t(slot)]->setGeometry(2, top, ColumnWidth, ButtonHeight);
        m_readouts[size_t(slot)]->setGeometry(2, top + ButtonHeight + 1, ColumnWidth, ReadoutHeight);
        m_channelButtons[size_t(slot + 4)]->setGeometry(width() - ColumnWidth - 2, top, ColumnWidth,
                                                        ButtonHeight);
        m_readouts[size_t(slot + 4)]->setGeometry(width() - ColumnWidth - 2, top + ButtonHeight + 1,
                                                  ColumnWidth, ReadoutHeight);
    }
    // Without left traces the chart side begins at 2, with them at 90 + 4 = 94.
    if (leftTraces)
        leftEdge = ColumnWidth + 4;
    m_yGridBox->setGeometry(leftEdge, 0, 40, ButtonHeight);
    m_axisBars[0]->setGeometry(leftEdge, ButtonHeight, BarWidth, bottomRow - 2 * ButtonHeight - ButtonHeight);
    m_axisZoomIn[0]->setGeometry(leftEdge, bottomRow - 2 * ButtonHeight, 30, ButtonHeight);
    m_axisZoomOut[0]->setGeometry(leftEdge, bottomRow - ButtonHeight, 30, ButtonHeight);
    // Mirrors the left side and leaves 60 pixels for the second axis's controls: a width of 800
    // gives 800 - 94 - 60 = 646 with right traces and 738 without.
    const int rightEdge = width() - (m_traceCount[1] > 0 ? ColumnWidth + 4 : 2) - 60;
    m_lockBox->setGeometry(rightEdge, 0, 60, ButtonHeight);
    m_axisBars[1]->setGeometry(rightEdge + 44, ButtonHeight, BarWidth, bottomRow - 3 * ButtonHeight);
    m_axisZoomIn[1]->setGeometry(rightEdge + 30, bottomRow - 2 * ButtonHeight, 30, ButtonHeight);
    m_axisZoomOut[1]->setGeometry(rightEdge + 30, bottomRow - ButtonHeight, 30, ButtonHeight);
    const int chartLeft = leftEdge + 34;
    m_timeZoomOut->setGeometry(chartLeft, bottomRow, 30, ButtonHeight);
    m_timeZoomIn->setGeometry(chartLeft + 35, bottomRow, 30, ButtonHeight);
    m_timeBar->setGeometry(chartLeft + 70, bottomRow + 3, std::max(10, rightEdge - chartLeft - 120),
                           BarWidth);
    m_timeGridBox->setGeometry(rightEdge - 45, bottomRow, 45, ButtonHeight);
    // With left edge 94 the chart starts at 128, and a right edge of 646 makes it 514 wide. The
    // minimum of 10 keeps the size positive in a very small window.
    m_view->setGeometry(chartLeft, 0, std::max(10, rightEdge - chartLeft - 4), std::max(10, bottomRow - 2));
    Redraw();
}

// Handles the view's events here, so it can stay a plain QWidget. Returning true keeps an event
// from the view's own handlers.
bool QVXTesterGraph::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Paint)
    {
        if (m_canvas.Image().size() != m_view->size())
            m_canvas.Repaint(m_view->size());
        QPainter painter(m_view);
        painter.drawImage(QPoint(0, 0), m_canvas.Image());
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick)
    {
        ShowProperties();
        return true;
    }
    if (event->type() == QEvent::MouseMove && m_cursorMode)
    {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        double x = 0.0, y = 0.0;
        // Only the time is used, so asking for group 1 is enough. A position that cannot be
        // converted leaves the cursor where it was.
        if (m_canvas.Layout().ChartPixelToData(1, mouse->position(), x, y))
            PlaceCursor(x);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The dialog works on a copy of colours and limits, so cancelling changes nothing.
void QVXTesterGraph::ShowProperties()
{
    QVXGraphPropertiesDlg dialog(this);
    QVXGraphPropertiesDlg::Properties properties;
    properties.screen.foreground = m_colors[0];
    properties.screen.background = m_colors[1];
    properties.print.foreground = m_colors[2];
    properties.print.background = m_colors[3];
    for (int pen = 0; pen < PenCount; ++pen)
    {
        properties.screen.traces[size_t(pen)] = m_screenStyles[size_t(pen)].colour;
        properties.print.traces[size_t(pen)] = m_printStyles[size_t(pen)].colour;
    }
    for (int axis = 0; axis < 2; ++axis)
    {
        // Limits lie in pairs, minimum then maximum: indices 0 and 1 for the first axis, 2 and 3
        // for the second. They are whole numbers, so 2.5 is offered as 2.
        properties.limits[size_t(2 * axis)] = int(m_state.axes[size_t(axis)].fullMinimum);
        properties.limits[size_t(2 * axis + 1)] = int(m_state.axes[size_t(axis)].fullMaximum);
    }
    dialog.SetProperties(properties);
    if (dialog.exec() != QDialog::Accepted)
        return;
    properties = dialog.GetProperties();
    // Kept as chosen, even where they equal the program's defaults.
    if (m_settings != nullptr)
        m_settings->MarkChosen({"Foreground", "Background", "PrintForeground", "PrintBackground", "YAxisMin",
                                "YAxisMax", "Y2AxisMin", "Y2AxisMax"});
    m_colors[0] = properties.screen.foreground;
    m_colors[1] = properties.screen.background;
    m_colors[2] = properties.print.foreground;
    m_colors[3] = properties.print.background;
    for (int pen = 0; pen < PenCount; ++pen)
    {
        m_screenStyles[size_t(pen)].colour = properties.screen.traces[size_t(pen)];
        m_printStyles[size_t(pen)].colour = properties.print.traces[size_t(pen)];
    }
    ApplyColors(false);
    for (int axis = 0; axis < 2; ++axis)
    {
        m_state.SetAxisRange(axis, properties.limits[size_t(2 * axis)],
                             properties.limits[size_t(2 * axis + 1)]);
        // The zoom level is applied again because the visible part must be derived from the new
        // full range.
        m_state.ApplyAxisZoom(axis, m_state.axes[size_t(axis)].zoomLevel);
    }
    UpdateAxisLimits();
    ReloadAllRows();
}
