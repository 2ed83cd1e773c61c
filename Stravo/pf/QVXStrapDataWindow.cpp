/*
 * Shows a strap effort on a chart with two y axes, as a series of views. ShowEffort has Build put
 * the curves into the sets of m_data and m_data2 once, then has ShowView choose, by m_view, which
 * sets are visible and how the axes are scaled. The builders also collect the value ranges that
 * RangesOfView returns later, so a new curve needs a set, a range and a place in ShowSets.
 * NextView and PreviousView change m_view alone; the chart follows at the next ShowView.
 */
#include "QVXStrapDataWindow.h"

#include "QVXStravoRegistry.h"

#include "QVXArrayHelpers.h"
#include "QVXFormat.h"
#include "QVXStrapSourceData.h"
#include "QVXVTKChartWnd.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace
{
constexpr QVXColorRef RED = QVXRGB(255, 0, 0);
constexpr QVXColorRef BLUE = QVXRGB(0, 0, 255);
constexpr QVXColorRef GREEN = QVXRGB(0, 128, 0);
constexpr QVXColorRef PURPLE = QVXRGB(128, 0, 128);
constexpr QVXColorRef BLACK = QVXRGB(0, 0, 0);
constexpr int POINT_SIZE = 8;
constexpr int CROSS = 9;

constexpr QVXChartStyle Line(QVXColorRef colour, int pattern = QVXChartLine::Solid)
{
    return {pattern, QVXChartFill::None, colour, 1, QVXChartPoint::None, colour, POINT_SIZE};
}
constexpr QVXChartStyle Crosses(QVXColorRef colour)
{
    return {QVXChartLine::None, QVXChartFill::None, colour, 1, CROSS, colour, POINT_SIZE};
}

// Styles of the sets of the first data (left axis) and the second.
const QVXChartStyleList DATA_STYLES{Line(RED),     Line(BLUE),    Line(GREEN),  Line(PURPLE),
                                    Line(RED),     Crosses(BLUE), Line(PURPLE), Line(RED),
                                    Crosses(BLUE), Line(PURPLE),  Line(RED),    Crosses(BLUE),
                                    Line(RED),     Line(RED),     Line(RED),    Line(BLUE)};
// The place in the list is the set number: 0 is the pressure, 1 and 2 are the volumes, 3 to 8 the
// fit-window lines and 9 to 12 the mark lines, the last two of them solid. A style inserted in the
// middle shifts the look of the sets after it.
const QVXChartStyleList DATA2_STYLES{Line(GREEN),
                                     Line(PURPLE),
                                     Line(PURPLE),
                                     Line(BLACK, QVXChartLine::LongDash),
                                     Line(BLACK, QVXChartLine::LongDash),
                                     Line(BLACK, QVXChartLine::LongDash),
                                     Line(BLACK, QVXChartLine::LongDash),
                                     Line(BLACK, QVXChartLine::LongDash),
                                     Line(BLACK, QVXChartLine::LongDash),
                                     Line(BLACK, QVXChartLine::LongDash),
                                     Line(BLACK, QVXChartLine::LongDash),
                                     Line(BLACK),
                                     Line(BLACK)};

// Sets of the first data that hold each model's lists.
constexpr int SHUTTER_ESTIMATE_SETS[] = {3, 6, 9};
// These lists are indexed by model, counted from 0. Model 1, for example, has its shutter estimate
// in set 6, its candidates in sets 7 and 8 and its tidal estimate in set 13.
constexpr int SHUTTER_CANDIDATE_SETS[] = {4, 7, 10};
constexpr int TIDAL_CANDIDATE_SETS[] = {5, 8, 11};
constexpr int TIDAL_ESTIMATE_SETS[] = {12, 13, 14};
constexpr int MEASURED_TIDAL_SET = 15;
// Sets of the second data.
constexpr int PRESSURE_SET = 0;
constexpr int MEASURED_VOLUME_SET = 1;
constexpr int ESTIMATED_VOLUME_SET = 2;
// Each entry is the first of a pair: the start of the fit window goes into this set and the end
// into the next. Model 1 uses sets 5 and 6.
constexpr int FIT_WINDOW_LINE_SETS[] = {3, 5, 7};
constexpr int FIRST_MARK_LINE_SET = 9;
// Offsets of the strap traces so that the three lie apart.
constexpr double AB_OFFSET = 0.01;
constexpr double VERT_OFFSET = -0.01;
// Smoothing of the straps and of the estimates.
constexpr int STRAP_MEDIAN_WIDTH = 30;
constexpr int ESTIMATE_AVERAGE_WIDTH = 10;
// The fit-window lines reach this far past the pressures.
constexpr double PRESSURE_LINE_MARGIN = 5.0;
// The last mark line stands these samples before the end of the run.
constexpr int END_MARK_SAMPLES = 5;

// The order is that of the strap arguments of EvaluateModel. SmoothedEstimates passes the straps
// by index, so a changed order would feed the model the wrong straps.
constexpr CHANNEL_ID STRAPS[] = {CHAN_AbStrapV, CHAN_ChestStrapV, CHAN_VertLStrapV};

// Sets shown in each view (the first data; the second data).
struct ShownSets
{
    std::vector<int> data;
    std::vector<int> data2;
};

// A range that took a single value has equal ends and still counts as valid; one whose ends are
// crossed does not.
bool IsValid(const QVXStrapDataWindow::Range& range)
{
    return range.min <= range.max;
}

void ApplyRange(QVXChartAxis& axis, const QVXStrapDataWindow::Range& range)
{
    // An empty list leaves its range at the sentinels; the axis then fits
    // whatever is shown.
    const bool valid = IsValid(range);
    axis.minIsManual = valid;
    axis.maxIsManual = valid;
    axis.manualMin = range.min;
    axis.manualMax = range.max;
}
} // namespace

void QVXStrapDataWindow::Range::Take(double value)
{
    min = std::min(min, value);
    max = std::max(max, value);
}

QVXStrapDataWindow::QVXStrapDataWindow(const QVXStravoRegistry* settings)
    : m_settings(settings), m_data(std::make_shared<QVXChartData>(QVXChartData::General, DATA_SETS, 0)),
      m_data2(std::make_shared<QVXChartData>(QVXChartData::General, DATA2_SETS, 0))
{
    m_chart.SetData(1, m_data);
    m_chart.SetData(2, m_data2);
    m_chart.SetDataStyles(1, DATA_STYLES);
    m_chart.SetDataStyles(2, DATA2_STYLES);
    m_chart.SetValue(QVX_CHART_Y2Show, 1);
    m_caption = m_chart.CreateTextArea();
    // The caption is placed by the values of data group 1, that is, on the left axis. ShowView
    // must therefore give it a y taken from m_shown.y and not from m_shown.y2. It stays hidden
    // until a view has text for it.
    m_chart.SetTextAreaValue(m_caption, QVX_TEXT_AttachMethod, QVXChartTextArea::AttachValues);
    m_chart.SetTextAreaValue(m_caption, QVX_TEXT_DataGroup, 1);
    m_chart.SetTextAreaValue(m_caption, QVX_TEXT_Shown, 0);
}

QVXStrapDataWindow::~QVXStrapDataWindow()
{
    // The window paints this object's chart: it goes first.
    delete m_window.data();
}

bool QVXStrapDataWindow::Create(QWidget* parent)
{
    // A second call keeps the existing window and ignores the parent it is given.
    if (m_window == nullptr)
    {
        m_window = new QVXVTKChartWnd(m_chart, parent);
        m_window->setObjectName("StrapDataWnd");
    }
    return true;
}

QWidget* QVXStrapDataWindow::Window() const
{
    return m_window;
}

void QVXStrapDataWindow::SetPosition(const QRect& rectangle)
{
    if (m_window != nullptr)
        m_window->setGeometry(rectangle);
}

int QVXStrapDataWindow::SettingShowVolError() const
{
    // Without settings the even views show volumes rather than candidates. SettingModel likewise
    // falls back to 1, which ChosenModel turns into Low, as it does any setting other than 2 or 3.
    return m_settings != nullptr ? m_settings->StrapTGVDlg.bShowVolError : 1;
}

int QVXStrapDataWindow::SettingModel() const
{
    return m_settings != nullptr ? m_settings->StrapTGVDlg.nStrapDataWindowModel : 1;
}

int QVXStrapDataWindow::ChosenModel(int setting)
{
    if (setting == 3)
        return QVXStrapTGVEffort::High;
    if (setting == 2)
        return QVXStrapTGVEffort::Med;
    return QVXStrapTGVEffort::Low;
}

double QVXStrapDataWindow::CaptionY(const Range& y)
{
    return std::fabs(y.min) > std::fabs(y.max) ? y.min : y.max;
}

const QVXStrapTGVEffort::STRAP_MODEL_RESULT& QVXStrapDataWindow::GetResult(int model) const
{
    // Callers count models from 1, while m_results counts from 0. Numbers outside 1 to 3 go to the
    // nearest model: 0 gives the first result and 5 the third.
    return m_results[size_t(std::clamp(model, 1, 3) - 1)];
}

void QVXStrapDataWindow::NextView()
{
    m_view = (m_view + 1) % VIEW_COUNT;
}

void QVXStrapDataWindow::PreviousView()
{
    // VIEW_COUNT is added first because % keeps the sign in C++: stepping back from view 0 would
    // otherwise give -1 instead of the last view.
    m_view = (m_view + VIEW_COUNT - 1) % VIEW_COUNT;
}

// With a total time of 60 and a window length of 20 the window becomes 40 to 60. A run shorter
// than the window gets a negative start, so its end still sits at the right edge.
void QVXStrapDataWindow::ScrollToEnd()
{
    m_windowEnd = m_totalTime;
    m_windowStart = m_totalTime - m_windowLength;
}

// Only stores the window; ApplyTimeWindow brings it to the chart. ShowView is no substitute, since
// in view 0 it scrolls to the end first and overwrites these values.
void QVXStrapDataWindow::SetTimeWindow(double start, double end)
{
    m_windowStart = start;
    m_windowEnd = end;
}

void QVXStrapDataWindow::ApplyTimeWindow()
{
    // Just the x axis moves. The y scales stay as ShowView set them, so the curves keep their
    // height while the window travels along the run.
    m_shown.x = Range{m_windowStart, m_windowEnd};
    ApplyRange(m_chart.Axis(QVXChart::XAxis), m_shown.x);
    if (m_window != nullptr)
        m_window->update();
}

void QVXStrapDataWindow::ShowEffort(const QVXStrapTGVEffort* effort)
{
    if (effort == nullptr)
        return;
    // The builders append, so a second run would put the curves in twice. Once built, later calls
    // show the same sets whatever effort they pass. A trace that is not loaded leaves m_built
    // false, and a later call can still build.
    if (!m_built)
    {
        // Nothing is drawn for a trace that is not loaded.
        if (effort->GetStrapSourceData().GetDataState() != QVXSourceData::DATA_STATE_LOADED)
            return;
        Build(*effort);
    }
    ShowView();
}

void QVXStrapDataWindow::Build(const QVXStrapTGVEffort& effort)
{
    const QVXStrapSourceData& trace = effort.GetStrapSourceData();
    for (int model = 0; model < QVXStrapTGVEffort::ModelCount; ++model)
        m_results[size_t(model)] = effort.GetFitResults(model);
    const int count = trace.GetTracePointCount();
    const int S = effort.GetShutterWindowStart();
    // E is one past the last sample of the shutter window and is cut at the end of the trace: a
    // start of 900 and a length of 300 in a trace of 1000 points give 1000, not 1200. B below is
    // limited in the same way.
    const int E = std::min(S + effort.GetShutterWindowLength(), count);
    BuildRawRun(effort, trace, S, E);
    BuildShutterSegment(effort, trace, S, E);
    BuildCandidates(effort);
    const int A = effort.GetLastBreathStart();
    const int B = std::min(effort.GetLastBreathEnd(), count);
    BuildTidalWindow(effort, trace, A, B);
    // Has to come last: the heights of the lines come from m_pressureY and m_volumeY, which
    // BuildShutterSegment and BuildRawRun fill.
    BuildLines(trace, S, E, A, B);
    m_built = true;
}

void QVXStrapDataWindow::BuildRawRun(const QVXStrapTGVEffort& effort, const QVXStrapSourceData& trace, int S,
                                     int E)
{
    const double hole = m_data->GetHole();
    const int model = ChosenModel(SettingModel());
    // With E at 0 there may be no point to read, and the loop below does not run either.
    const double firstAb = E > 0 ? trace.GetValue(CHAN_AbStrapV, 0) : 0.0;
    const double firstChest = E > 0 ? trace.GetValue(CHAN_ChestStrapV, 0) : 0.0;
    const double firstVert = E > 0 ? trace.GetValue(CHAN_VertLStrapV, 0) : 0.0;
    for (int i = 0; i < E; ++i)
    {
        const double time = trace.GetValue(CHAN_Time, i);
        m_totalTime = std::max(m_totalTime, time);
        // Taking off the first value makes the trace begin at its offset. With a first value of
        // 1.20, a sample of 1.25 is drawn at 0.06. The chest strap begins at 0 and the vertical
        // one at -0.01.
        const double ab = trace.GetValue(CHAN_AbStrapV, i) + (AB_OFFSET - firstAb);
        const double chest = trace.GetValue(CHAN_ChestStrapV, i) - firstChest;
        const double vert = trace.GetValue(CHAN_VertLStrapV, i) + (VERT_OFFSET - firstVert);
        m_data->AppendPoint(0, time, ab);
        m_data->AppendPoint(1, time, chest);
        m_data->AppendPoint(2, time, vert);
        m_strapY.Take(ab);
        m_strapY.Take(chest);
        m_strapY.Take(vert);
        // Up to S the volume is the measured one, from S on the model's estimate. The set that has
        // no value gets a hole, so both sets keep one point per sample and neither line runs on
        // into the other's part.
        if (i < S)
        {
            const double volume = trace.GetValue(CHAN_Volume, i);
            m_data2->AppendPoint(MEASURED_VOLUME_SET, time, volume);
            m_volumeY.Take(volume);
            m_data2->AppendPoint(ESTIMATED_VOLUME_SET, time, hole);
        }
        else
        {
            m_data2->AppendPoint(MEASURED_VOLUME_SET, time, hole);
            // The model works on strap changes since S, and the measured volume at S is added so
            // that the estimate carries on from there. With 1.5 at S and a model result of 0.2 the
            // point lies at 1.7.
            const double estimate =
                effort.EvaluateModel(
                    model, trace.GetValue(CHAN_AbStrapV, i) - trace.GetValue(CHAN_AbStrapV, S),
                    trace.GetValue(CHAN_ChestStrapV, i) - trace.GetValue(CHAN_ChestStrapV, S),
                    trace.GetValue(CHAN_VertLStrapV, i) - trace.GetValue(CHAN_VertLStrapV, S)) +
                trace.GetValue(CHAN_Volume, S);
            m_data2->AppendPoint(ESTIMATED_VOLUME_SET, time, estimate);
        }
    }
}

// Smooths twice: a moving median on each strap before the model and a moving average on each
// model's result. The strap changes are counted from the first smoothed sample. The result is
// indexed by model and then by sample minus first, so callers rely on the filters returning as
// many values as they take.
std::array<std::vector<double>, 3> QVXStrapDataWindow::SmoothedEstimates(const QVXStrapTGVEffort& effort,
                                                                         const QVXStrapSourceData& trace,
                                                                         int first, int end) const
{
    std::array<std::vector<double>, 3> smoothedStraps;
    for (size_t strap = 0; strap < smoothedStraps.size(); ++strap)
    {
        std::vector<double> values;
        for (int i = first; i < end; ++i)
            values.push_back(trace.GetValue(STRAPS[strap], i));
        MovingMedianFilter(values, STRAP_MEDIAN_WIDTH, smoothedStraps[strap]);
    }
    std::array<std::vector<double>, 3> estimates;
    const size_t length = smoothedStraps[0].size();
    for (int model = 0; model < QVXStrapTGVEffort::ModelCount; ++model)
    {
        std::vector<double> raw;
        for (size_t k = 0; k < length; ++k)
            raw.push_back(effort.EvaluateModel(model, smoothedStraps[0][k] - smoothedStraps[0][0],
                                               smoothedStraps[1][k] - smoothedStraps[1][0],
                                               smoothedStraps[2][k] - smoothedStraps[2][0]));
        MovingAverageFilter(raw, ESTIMATE_AVERAGE_WIDTH, estimates[size_t(model)]);
    }
    return estimates;
}

void QVXStrapDataWindow::BuildShutterSegment(const QVXStrapTGVEffort& effort, const QVXStrapSourceData& trace,
                                             int S, int E)
{
    // An empty window leaves its sets empty and its ranges untouched. The check also ensures that
    // the samples S and E - 1 read below exist.
    if (S < 0 || S >= E)
        return;
    const std::array<std::vector<double>, 3> estimates = SmoothedEstimates(effort, trace, S, E);
    const double start = trace.GetValue(CHAN_Time, S);
    for (int i = S; i < E; ++i)
    {
        // Time counts from the start of the window here, unlike in the raw run. The fit-window
        // lines in BuildLines subtract the same start and so fall on the right samples.
        const double x = trace.GetValue(CHAN_Time, i) - start;
        m_closedX.Take(x);
        const double pressure = trace.GetValue(CHAN_MIPMEP, i);
        m_data2->AppendPoint(PRESSURE_SET, x, pressure);
        m_pressureY.Take(pressure);
        for (size_t model = 0; model < estimates.size(); ++model)
        {
            const double estimate = estimates[model][size_t(i - S)];
            m_data->AppendPoint(SHUTTER_ESTIMATE_SETS[model], x, estimate);
            m_shutterY[model].Take(estimate);
        }
    }
    // A hole after each model's line ends it.
    const double lastX = trace.GetValue(CHAN_Time, E - 1) - start;
    for (int set : SHUTTER_ESTIMATE_SETS)
        m_data->AppendPoint(set, lastX, m_data->GetHole());
}

void QVXStrapDataWindow::BuildCandidates(const QVXStrapTGVEffort& effort)
{
    for (int model = 0; model < QVXStrapTGVEffort::ModelCount; ++model)
    {
        std::vector<double> shutter;
        std::vector<double> tidal;
        effort.GetShutterCandidates(shutter, model);
        effort.GetTidalCandidates(tidal, model);
        // Nothing beyond the candidate grid is read.
        shutter.resize(std::min<size_t>(shutter.size(), CANDIDATE_STEPS));
        tidal.resize(std::min<size_t>(tidal.size(), CANDIDATE_STEPS));
        // Both candidate lists widen one range, because they are drawn against each other and need
        // a common scale.
        Range& y = m_candidateY[size_t(model)];
        for (size_t i = 0; i < shutter.size(); ++i)
        {
            // The first candidate stands at one CANDIDATE_STEP, not at zero, and the third at
            // three steps. The tidal candidates below use the same positions, so equal indices lie
            // above each other.
            m_data->AppendPoint(SHUTTER_CANDIDATE_SETS[model], CANDIDATE_STEP * double(i + 1), shutter[i]);
            y.Take(shutter[i]);
        }
        for (size_t i = 0; i < tidal.size(); ++i)
        {
            m_data->AppendPoint(TIDAL_CANDIDATE_SETS[model], CANDIDATE_STEP * double(i + 1), tidal[i]);
            y.Take(tidal[i]);
        }
        if (!shutter.empty())
            m_candidateX[size_t(model)] = Range{CANDIDATE_STEP * double(shutter.size()), 0.0};
    }
}

void QVXStrapDataWindow::BuildTidalWindow(const QVXStrapTGVEffort& effort, const QVXStrapSourceData& trace,
                                          int A, int B)
{
    if (A < 0 || A >= B)
        return;
    const std::array<std::vector<double>, 3> estimates = SmoothedEstimates(effort, trace, A, B);
    // B is one past the last sample, hence B - 1 for the right edge.
    m_tidalX = Range{trace.GetValue(CHAN_Time, A), trace.GetValue(CHAN_Time, B - 1)};
    const double firstVolume = trace.GetValue(CHAN_Volume, A);
    for (int i = A; i < B; ++i)
    {
        const double time = trace.GetValue(CHAN_Time, i);
        // The volume is counted from its value at A, just as the estimates come from strap changes
        // since A. That puts the measured and the estimated curves on a common base.
        m_data->AppendPoint(MEASURED_TIDAL_SET, time, trace.GetValue(CHAN_Volume, i) - firstVolume);
        for (size_t model = 0; model < estimates.size(); ++model)
        {
            const double estimate = estimates[model][size_t(i - A)];
            m_data->AppendPoint(TIDAL_ESTIMATE_SETS[model], time, estimate);
            m_tidalY[model].Take(estimate);
        }
    }
}

void QVXStrapDataWindow::BuildLines(const QVXStrapSourceData& trace, int S, int E, int A, int B)
{
    const int count = trace.GetTracePointCount();
    auto inTrace = [count](int index) { return index >= 0 && index < count; };
    // Two points with the same x make a vertical line from bottom to top.
    auto line = [this](int set, double x, double bottom, double top)
    {
        m_data2->AppendPoint(set, x, bottom);
        m_data2->AppendPoint(set, x, top);
    };
    if (inTrace(S))
    {
        const double start = trace.GetValue(CHAN_Time, S);
        for (size_t model = 0; model < m_results.size(); ++model)
        {
            // The offsets count samples from S. A start of 20 in model 1 draws set 5 at the time
            // from S to sample S + 20. A negative offset, or one that leads past the trace, draws
            // no line.
            const int offsets[] = {m_results[model].CandidateStart, m_results[model].CandidateEnd};
            for (int end = 0; end < 2; ++end)
                if (offsets[end] >= 0 && inTrace(S + offsets[end]))
                    line(FIT_WINDOW_LINE_SETS[model] + end,
                         trace.GetValue(CHAN_Time, S + offsets[end]) - start,
                         m_pressureY.min - PRESSURE_LINE_MARGIN, m_pressureY.max + PRESSURE_LINE_MARGIN);
        }
    }
    // The time of point 0 is read next, so an empty trace has to stop here.
    if (count == 0)
        return;
    const double zero = trace.GetValue(CHAN_Time, 0);
    const int marks[] = {A, B, S, E - END_MARK_SAMPLES};
    // A, B, S and the end mark go into sets 9, 10, 11 and 12, the ones ShowSets lists for view 0.
    // An index outside the trace gets no line.
    for (int mark = 0; mark < 4; ++mark)
        if (inTrace(marks[mark]))
            line(FIRST_MARK_LINE_SET + mark, trace.GetValue(CHAN_Time, marks[mark]) - zero, m_volumeY.min,
                 m_volumeY.max);
}

QVXStrapDataWindow::ViewRanges QVXStrapDataWindow::RangesOfView() const
{
    ViewRanges ranges;
    if (m_view == 0)
        return {Range{m_windowStart, m_windowEnd}, m_strapY, m_volumeY};
    // After view 0 the views come in pairs, one pair per model. Integer division puts both on the
    // same model: views 3 and 4 give 2 / 2 and 3 / 2, both 1. Odd views show the shutter window,
    // even ones the comparison.
    const size_t model = size_t((m_view - 1) / 2);
    if (m_view % 2 == 1)
        return {Range{0.0, m_closedX.max}, m_shutterY[model], m_pressureY};
    // The same y range serves the left and the right axis, so both scales read alike when the
    // second data has nothing of its own to show.
    if (SettingShowVolError() == 0)
        return {m_candidateX[model], m_candidateY[model], m_candidateY[model]};
    return {m_tidalX, m_tidalY[model], m_tidalY[model]};
}

// Const although it alters the picture, because the display flags belong to the chart data behind
// the shared pointers. The cases must match RangesOfView, or a view would show its sets on another
// view's scale.
void QVXStrapDataWindow::ShowSets() const
{
    ShownSets shown;
    const bool volumeError = SettingShowVolError() != 0;
    switch (m_view)
    {
    case 0:
        shown = {{0, 1, 2}, {MEASURED_VOLUME_SET, 9, 10, 11, 12}};
        break;
    case 1:
    case 3:
    case 5:
    {
        const size_t model = size_t((m_view - 1) / 2);
        shown = {{SHUTTER_ESTIMATE_SETS[model]},
                 {PRESSURE_SET, FIT_WINDOW_LINE_SETS[model], FIT_WINDOW_LINE_SETS[model] + 1}};
        break;
    }
    default:
    {
        const size_t model = size_t((m_view - 2) / 2);
        // shown.data2 stays empty in these views, so the pressure, the measured volume and all
        // vertical lines are hidden.
        if (volumeError)
            shown.data = {TIDAL_ESTIMATE_SETS[model], MEASURED_TIDAL_SET};
        else
            shown.data = {SHUTTER_CANDIDATE_SETS[model], TIDAL_CANDIDATE_SETS[model]};
        break;
    }
    }
    // Sets that are not listed are hidden explicitly; otherwise those of the previous view would
    // stay on the chart.
    for (int set = 0; set < DATA_SETS; ++set)
        m_data->SetDisplay(set, std::count(shown.data.begin(), shown.data.end(), set) > 0
                                    ? QVXChartData::Shown
                                    : QVXChartData::Hidden);
    // The chosen model's estimate keeps the display it has.
    for (int set = 0; set < DATA2_SETS; ++set)
        if (set != ESTIMATED_VOLUME_SET)
            m_data2->SetDisplay(set, std::count(shown.data2.begin(), shown.data2.end(), set) > 0
                                         ? QVXChartData::Shown
                                         : QVXChartData::Hidden);
}

void QVXStrapDataWindow::ShowView()
{
    // Must come before RangesOfView, which takes the x range of view 0 from the window set here.
    if (m_view == 0)
        ScrollToEnd();
    m_shown = RangesOfView();
    m_captionText.clear();
    // Only the even views have a caption, and only when they show candidates. View 4 takes the
    // FitR2 of model (4 - 2) / 2 = 1.
    if (m_view != 0 && m_view % 2 == 0 && SettingShowVolError() == 0)
        m_captionText = QVXFormat("Correlation = %.4f", m_results[size_t((m_view - 2) / 2)].FitR2);
    ShowSets();
    m_captionX = (m_shown.x.min + m_shown.x.max) / 2.0;
    m_captionY = CaptionY(m_shown.y);
    m_chart.SetTextAreaValue(m_caption, QVX_TEXT_X, m_captionX);
    m_chart.SetTextAreaValue(m_caption, QVX_TEXT_Y, m_captionY);
    m_chart.SetTextAreaValue(m_caption, QVX_TEXT_Strings, QStringList{QString::fromStdString(m_captionText)});
    // The text was cleared above, so a view without a caption also hides the one left by the view
    // before.
    m_chart.SetTextAreaValue(m_caption, QVX_TEXT_Shown, m_captionText.empty() ? 0 : 1);
    ApplyRange(m_chart.Axis(QVXChart::XAxis), m_shown.x);
    ApplyRange(m_chart.Axis(QVXChart::YAxis), m_shown.y);
    ApplyRange(m_chart.Axis(QVXChart::Y2Axis), m_shown.y2);
    if (m_window != nullptr)
        m_window->update();
}
