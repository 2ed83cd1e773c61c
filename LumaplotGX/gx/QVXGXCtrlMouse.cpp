/*
 * Turns mouse presses, moves and releases on the graph into drags, according to the model's mode.
 * A press finds what lies under the pointer and records it in m_drag, m_dragIndex and m_edge;
 * moves then change the model and redraw; the release settles the final value, stores it in the
 * current visit's test and emits a signal, except for curve fits, which are only shifted on the
 * graph. A press on a free spot in modes 4 and 5 also creates and stores a new exclusion or window
 * before the drag stretches it. The code relies on both lists being sorted and free of overlap,
 * and on windowPositions matching dataWindows index for index.
 */
#include "QVXGXCtrl.h"

#include "IQVXExCalc.h"
#include "QVXGXDataLoader.h"
#include "QVXGXDrawingPass.h"
#include "QVXGXTest.h"
#include "QVXGlobalHelpers.h"
#include "QVXUIHooks.h"
#include "QVXVisit.h"

#include <QLineF>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <functional>

// Moving the markers, excluding breaths, drawing data windows and picking
// curve fits with the mouse.
namespace
{
// How close a press must come to what it moves.
constexpr double markerTolerance = 0.01;
// Exclusions are matched in seconds of test time, fits and breaths in widget pixels, while markers
// and window edges are matched in plot units, so the reach on screen scales differently for each.
constexpr int exclusionToleranceSeconds = 2;
constexpr double fitPickPixels = 10.0;
constexpr double breathPickPixels = 4.0;
// Data windows shorter than this are dropped on release.
constexpr int shortestWindowSeconds = 3;
} // namespace

// Gives null when there is no server, no calculation object or no current visit, so callers must
// check before writing. The test belongs to the visit; the pointer is fetched anew for each
// operation and not kept.
QVXGXTest* QVXGXCtrl::EditableTest() const
{
    if (m_model.server == nullptr || CalcObject() == nullptr)
        return nullptr;
    QVXVisit* visit = nullptr;
    if (FAILED(m_model.server->GetCurrentVisit(&visit)) || visit == nullptr)
        return nullptr;
    return &visit->GetGXTest();
}

// Replaces the test's whole list with the model's and marks the test as modified. Without a test
// the change stays in the model alone.
void QVXGXCtrl::StoreExclusions()
{
    QVXGXTest* test = EditableTest();
    if (test == nullptr)
        return;
    std::vector<QVXGXTest::TimeWindow> exclusions;
    for (const QVXGXTimeWindow& exclusion : m_model.exclusions)
        exclusions.push_back({exclusion.start, exclusion.end});
    test->SetExclusions(exclusions);
    test->SetModified(true);
}

// Works as StoreExclusions does, for the windows. It writes the seconds in dataWindows, not the
// plot positions derived from them.
void QVXGXCtrl::StoreDataWindows()
{
    QVXGXTest* test = EditableTest();
    if (test == nullptr)
        return;
    std::vector<QVXGXTest::TimeWindow> windows;
    for (const QVXGXTimeWindow& window : m_model.dataWindows)
        windows.push_back({window.start, window.end});
    test->SetDataWindows(windows);
    test->SetModified(true);
}

QPointF QVXGXCtrl::PlotPoint(const QPointF& widgetPoint) const
{
    return m_renderer.ToPlot(widgetPoint);
}

// Finds the drawn point closest to the pointer and returns its breath, or -1 when none lies nearer
// than breathPickPixels. The search starts with that limit as the best distance, so a point
// exactly 4 pixels away is not picked, and of two equally near points the first one visited wins.
int QVXGXCtrl::BreathNear(const QPointF& widgetPoint) const
{
    const QVXGXModel& m = m_model;
    double best = breathPickPixels;
    int breath = -1;
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
    {
        for (int index : {QVXGXModel::S_DATA + axis - 1, QVXGXModel::S_SYMBOLS + axis - 1})
        {
            const QVXGXSeries& series = m.series[size_t(index)];
            if (!series.shown)
                continue;
            // Both ends are held within the points present. An empty series gives last = -1, so
            // the loop does not run.
            const int last = std::min(series.last, int(series.points.size()) - 1);
            for (int i = std::max(series.first, 0); i <= last; ++i)
            {
                const QPointF& point = series.points[size_t(i)];
                if (point.x() == QVX_GX_HOLE || point.y() == QVX_GX_HOLE)
                    continue;
                const double distance = QLineF(m_renderer.FromPlot(point), widgetPoint).length();
                if (distance < best)
                {
                    best = distance;
                    // A data point's index is the breath itself, but symbols are drawn only at
                    // intervals. With firstDrawnBreath 5 and a frequency of 3, symbol 2 stands for
                    // breath 5 + 2 * 3 = 11. The frequency is raised to at least 1 so that symbols
                    // never all map to the first breath.
                    breath = index == QVXGXModel::S_DATA + axis - 1
                                 ? i
                                 : m.firstDrawnBreath + i * std::max<int>(m.props.PointSymbolFrequency, 1);
                }
            }
        }
    }
    return breath;
}

// Moves a marker on the graph only; the test is not touched. The line, its label and
// markerPosition have to change together, because the hit tests and drag limits read
// markerPosition.
void QVXGXCtrl::MoveMarkerLine(int marker, double x)
{
    // Indexed by marker, so the order must follow the GX_MARK_ constants.
    static const int lines[GX_MARK_COUNT] = {
        QVXGXModel::S_WORK_START,
        QVXGXModel::S_RER1,
        QVXGXModel::S_MAX_VO2,
        QVXGXModel::S_MAX_WORK,
        QVXGXModel::S_EXERCISE_START,
        QVXGXModel::S_RECOVERY_START,
        QVXGXModel::S_AT,
        QVXGXModel::S_RC,
    };
    m_model.series[size_t(lines[marker])].points = {{x, 0}, {x, 1}};
    m_model.markerLabels[size_t(marker)].position.setX(x);
    m_model.markerPosition[size_t(marker)] = x;
}

// Places the exclusions again from the model without reloading the visit, which keeps it cheap
// enough to run on each move of a drag.
void QVXGXCtrl::RedrawExclusions()
{
    QVXGXDataLoader loader(m_model);
    QVXGXDrawingPass(m_model, loader).PlaceExclusionsAndRanges();
    m_forceRedraw = true;
    update();
}

// Must follow each change to dataWindows: the drag code reads the neighbours' limits from
// windowPositions under the same index.
void QVXGXCtrl::RecomputeWindows()
{
    QVXGXDataLoader loader(m_model);
    QVXGXDrawingPass(m_model, loader).PlaceWindows();
    m_forceRedraw = true;
    update();
}

bool QVXGXCtrl::AnyCurveFit() const
{
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
        if (m_model.props.axes[size_t(axis)].curveFit != 0)
            return true;
    return false;
}

// Expects m_drag to be DragNone on entry, as ReleaseAt leaves it. The tests below use that value
// to tell whether something has been caught.
void QVXGXCtrl::PressAt(const QPointF& widgetPoint)
{
    QVXGXModel& m = m_model;
    const short mode = m.mode;
    if (mode == 0 || mode == 8)
    {
        // The breath comes from the last MoveTo, not from the press position, so hovering decides
        // what a click picks.
        if (m_breathUnderMouse >= 0)
            emit PickPoint(m_breathUnderMouse);
        return;
    }
    const QPointF plot = PlotPoint(widgetPoint);
    const double x = plot.x();
    // A marker that is not placed holds QVX_GX_HOLE and must not match. With a marker at 0.40, a
    // press at 0.405 catches it and one at 0.42 does not.
    auto near = [x](double position)
    { return position != QVX_GX_HOLE && std::abs(x - position) <= markerTolerance; };
    switch (mode)
    {
    case 1:
        // The threshold view holds both thresholds: the RC, where it is
        // drawn, moves here too.
        if (near(m.markerPosition[GX_MARK_AT]))
            m_drag = DragAT;
        else if (near(m.markerPosition[GX_MARK_RC]))
            m_drag = DragRC;
        else
        {
            // The inner break leaves only the loop over points, so the outer condition must also
            // watch m_drag. The first axis with a point in reach wins, even if a later axis has a
            // nearer one.
            for (int axis = GX_Y1; axis <= GX_Y4 && m_drag == DragNone; ++axis)
            {
                const QVXGXSeries& fit = m.series[size_t(QVXGXModel::S_FIT + axis - 1)];
                if (!fit.shown || m.props.axes[size_t(axis)].curveFit != 6)
                    continue;
                for (const QPointF& point : fit.points)
                    if (point.x() != QVX_GX_HOLE && point.y() != QVX_GX_HOLE &&
                        QLineF(m_renderer.FromPlot(point), widgetPoint).length() < fitPickPixels)
                    {
                        m_drag = DragFit;
                        m_dragIndex = axis;
                        // MoveTo shifts the curve by the distance from this x, so it has to start
                        // at the press.
                        m_lastFitX = x;
                        break;
                    }
            }
        }
        break;
    case 2:
        if (near(m.markerPosition[GX_MARK_RC]))
            m_drag = DragRC;
        break;
    case 3:
        if (near(m.markerPosition[GX_MARK_EXERCISE_START]))
            m_drag = DragExerciseStart;
        else if (near(m.markerPosition[GX_MARK_RECOVERY_START]))
            m_drag = DragRecoveryStart;
        break;
    case 4:
    {
        // Edges are compared in seconds: for an exclusion from 60 to 75, a press at 62 takes the
        // start and one at 63 takes nothing. When both edges are in reach the start wins, which
        // matters for very short exclusions.
        const int32_t seconds = m.SecondsAt(x);
        for (size_t i = 0; i < m.exclusions.size(); ++i)
        {
            if (std::abs(m.exclusions[i].start - seconds) <= exclusionToleranceSeconds)
                m_edge = EdgeStart;
            else if (std::abs(m.exclusions[i].end - seconds) <= exclusionToleranceSeconds)
                m_edge = EdgeEnd;
            else
                continue;
            m_drag = DragExclusion;
            m_dragIndex = int(i);
            break;
        }
        if (m_drag != DragNone)
            break;
        // A press inside an exclusion but away from its edges does nothing; a new one there would
        // overlap it.
        for (const QVXGXTimeWindow& exclusion : m.exclusions)
            if (exclusion.start <= seconds && seconds <= exclusion.end)
                return;
        // Inserting before the first exclusion that starts later keeps the list sorted: with
        // starts at 10 and 50, a press at 30 goes to index 1.
        auto later = std::find_if(m.exclusions.begin(), m.exclusions.end(),
                                  [seconds](const QVXGXTimeWindow& e) { return e.start > seconds; });
        // Taken before the insert, which invalidates the iterator.
        const int index = int(later - m.exclusions.begin());
        m.exclusions.insert(later, QVXGXTimeWindow{seconds, seconds});
        StoreExclusions();
        RedrawExclusions();
        emit ExclusionAdded(short(index), seconds, seconds);
        m_drag = DragExclusion;
        m_dragIndex = index;
        // The new exclusion has no length yet, so either edge may be the one dragged; the first
        // move decides. It is already stored, so a click without a move leaves an exclusion of a
        // single moment.
        m_edge = EdgeUndecided;
        m_anchor = x;
        break;
    }
    case 5:
    {
        for (size_t i = 0; i < m.windowPositions.size(); ++i)
        {
            if (near(m.windowPositions[i].first))
                m_edge = EdgeStart;
            else if (near(m.windowPositions[i].second))
                m_edge = EdgeEnd;
            else
                continue;
            m_drag = DragWindow;
            m_dragIndex = int(i);
            break;
        }
        // The limit stops only new windows; the edges of existing ones can still be dragged when
        // the list is full.
        if (m_drag != DragNone || int(m.dataWindows.size()) >= MaxDataWindows)
            break;
        for (const auto& [start, end] : m.windowPositions)
            if (start <= x && x <= end)
                return;
        const int32_t seconds = m.SecondsAt(x);
        int index = 0;
        // Counts the windows starting at or before x. The index is found in windowPositions and
        // used for dataWindows, which works because the two lists run in parallel.
        while (index < int(m.windowPositions.size()) && m.windowPositions[size_t(index)].first <= x)
            ++index;
        m.dataWindows.insert(m.dataWindows.begin() + index, QVXGXTimeWindow{seconds, seconds});
        StoreDataWindows();
        RecomputeWindows();
        emit WindowAdded(short(index), seconds, seconds);
        m_drag = DragWindow;
        m_dragIndex = index;
        m_edge = EdgeUndecided;
        m_anchor = x;
        break;
    }
    default:
        break;
    }
    if (m_drag != DragNone)
        setCursor(Qt::SizeHorCursor);
}

// Carries out the current drag, or, when nothing is held, only sets the cursor. Positions outside
// the allowed range are ignored rather than clamped, so the item stays at its last valid place
// until ReleaseAt settles it.
void QVXGXCtrl::MoveTo(const QPointF& widgetPoint)
{
    QVXGXModel& m = m_model;
    const short mode = m.mode;
    if (mode == 0 || mode == 8)
    {
        // Remembered for PressAt, and -1 when no breath is in reach, which keeps a click from
        // picking one.
        m_breathUnderMouse = BreathNear(widgetPoint);
        setCursor(m_breathUnderMouse >= 0 ? Qt::CrossCursor : Qt::ArrowCursor);
        return;
    }
    const double x = PlotPoint(widgetPoint).x();
    const double exercise = m.markerPosition[GX_MARK_EXERCISE_START];
    const double recovery = m.markerPosition[GX_MARK_RECOVERY_START];
    switch (m_drag)
    {
    case DragAT:
    case DragRC:
        if (exercise < x && x < recovery)
            MoveMarkerLine(m_drag == DragAT ? GX_MARK_AT : GX_MARK_RC, x);
        break;
    case DragFit:
        // Only the step since the last move is added: from 0.30 to 0.34 the points shift by 0.04.
        // Outside the plot m_lastFitX is left alone, so on return the curve makes up the whole
        // distance and stays under the pointer.
        if (0 <= x && x <= 1)
        {
            for (QPointF& point : m.series[size_t(QVXGXModel::S_FIT + m_dragIndex - 1)].points)
                if (point.x() != QVX_GX_HOLE)
                    point.rx() += x - m_lastFitX;
            m_lastFitX = x;
        }
        break;
    case DragExerciseStart:
        if (0 < x && x < recovery)
            MoveMarkerLine(GX_MARK_EXERCISE_START, x);
        break;
    case DragRecoveryStart:
        if (exercise < x && x < m.lastBreathPosition)
            MoveMarkerLine(GX_MARK_RECOVERY_START, x);
        break;
    case DragExclusion:
    {
        // The direction of the first move picks the edge: pressed at 0.50 and moved to 0.52, the
        // end is dragged; moved to 0.48, the start.
        if (m_edge == EdgeUndecided)
            m_edge = x > m_anchor ? EdgeEnd : EdgeStart;
        if (!(0 < x && x < 1))
            break;
        const int32_t seconds = m.SecondsAt(x);
        QVXGXTimeWindow& exclusion = m.exclusions[size_t(m_dragIndex)];
        const bool hasPrevious = m_dragIndex > 0;
        const bool hasNext = m_dragIndex + 1 < int(m.exclusions.size());
        // While dragging, an edge stops short of its neighbour and of its own other edge. Merging
        // and deleting wait for the release, so a drag that goes too far can still be brought
        // back.
        if (m_edge == EdgeStart && seconds < exclusion.end &&
            (!hasPrevious || seconds > m.exclusions[size_t(m_dragIndex - 1)].end))
            exclusion.start = seconds;
        else if (m_edge == EdgeEnd && seconds > exclusion.start &&
                 (!hasNext || seconds < m.exclusions[size_t(m_dragIndex + 1)].start))
            exclusion.end = seconds;
        RedrawExclusions();
        break;
    }
    case DragWindow:
    {
        if (m_edge == EdgeUndecided)
            m_edge = x > m_anchor ? EdgeEnd : EdgeStart;
        const auto& positions = m.windowPositions;
        const size_t i = size_t(m_dragIndex);
        // The first window is bounded by the left edge of the plot and the last by the right edge,
        // at 0 and 1.
        const double previousEnd = i == 0 ? 0.0 : positions[i - 1].second;
        const double nextStart = i + 1 < positions.size() ? positions[i + 1].first : 1.0;
        if (m_edge == EdgeStart && x > previousEnd && x < positions[i].second)
            m.dataWindows[i].start = m.SecondsAt(x);
        else if (m_edge == EdgeEnd && x > positions[i].first && x < nextStart)
            m.dataWindows[i].end = m.SecondsAt(x);
        // Refreshes windowPositions, so that the next move is checked against the window as it is
        // now.
        RecomputeWindows();
        break;
    }
    case DragNone:
    {
        auto near = [x](double position)
        { return position != QVX_GX_HOLE && std::abs(x - position) <= markerTolerance; };
        // Shows the resize cursor wherever PressAt would catch an edge or marker. The tolerances
        // must match those used there, or the cursor would promise a drag that does not start.
        bool edge =
            (mode == 1 && (near(m.markerPosition[GX_MARK_AT]) || near(m.markerPosition[GX_MARK_RC]))) ||
            (mode == 2 && near(m.markerPosition[GX_MARK_RC])) ||
            (mode == 3 && (near(exercise) || near(recovery)));
        if (mode == 4)
        {
            const int32_t seconds = m.SecondsAt(x);
            for (const QVXGXTimeWindow& exclusion : m.exclusions)
                edge |= std::abs(exclusion.start - seconds) <= exclusionToleranceSeconds ||
                        std::abs(exclusion.end - seconds) <= exclusionToleranceSeconds;
        }
        if (mode == 5)
            for (const auto& [start, end] : m.windowPositions)
                edge |= near(start) || near(end);
        setCursor(edge ? Qt::SizeHorCursor : Qt::ArrowCursor);
        // Hovering changes nothing in the drawing, so the forced redraw below is skipped.
        return;
    }
    }
    m_forceRedraw = true;
    update();
}

void QVXGXCtrl::ReleaseAt(const QPointF& widgetPoint)
{
    QVXGXModel& m = m_model;
    const Drag drag = m_drag;
    // Cleared before the work below, which can open a message box or reload the visit, so that
    // mouse moves handled meanwhile do not continue the drag. m_edge and m_dragIndex keep their
    // values and are still read here.
    m_drag = DragNone;
    setCursor(Qt::ArrowCursor);
    double x = PlotPoint(widgetPoint).x();
    const double exercise = m.markerPosition[GX_MARK_EXERCISE_START];
    const double recovery = m.markerPosition[GX_MARK_RECOVERY_START];
    switch (drag)
    {
    case DragAT:
    case DragRC:
        // The bounds are ordered with min and max because std::clamp requires the lower one first.
        if (exercise != QVX_GX_HOLE && recovery != QVX_GX_HOLE)
            x = std::clamp(x, std::min(exercise, recovery), std::max(exercise, recovery));
        PlaceThreshold(drag == DragAT ? GX_MARK_AT : GX_MARK_RC, x);
        break;
    case DragFit:
        break;
    case DragExerciseStart:
    case DragRecoveryStart:
    {
        // Uses the lines as the last move left them, not the release position. Each upper bound is
        // raised to at least the lower one to keep std::clamp valid: with start at 0.2, recovery
        // at 0.7 and the last breath at 0.6, end becomes 0.6.
        const double start = std::clamp(exercise, 0.0, std::max(recovery, 0.0));
        const double end = std::clamp(recovery, start, std::max(start, m.lastBreathPosition));
        MoveMarkerLine(GX_MARK_EXERCISE_START, start);
        MoveMarkerLine(GX_MARK_RECOVERY_START, end);
        int32_t startSeconds = m.SecondsAt(start);
        int32_t endSeconds = m.SecondsAt(end);
        if (QVXGXTest* test = EditableTest())
        {
            // The mark not dragged keeps its time: its line stands on its
            // breath, not on the time itself.
            if (drag == DragExerciseStart)
                endSeconds = test->GetStartRecoveryTime();
            else
                startSeconds = test->GetStartExerciseTime();
            test->SetStartExerciseTime(startSeconds);
            test->SetStartRecoveryTime(endSeconds);
            test->SetModified(true);
        }
        emit ExerciseWindowChanged(startSeconds, endSeconds);
        OnVisitChange();
        break;
    }
    case DragWindow:
    {
        const size_t i = size_t(m_dragIndex);
        const auto positions = m.windowPositions;
        const double previousEnd = i == 0 ? 0.0 : positions[i - 1].second;
        const double nextStart = i + 1 < positions.size() ? positions[i + 1].first : 1.0;
        QVXGXTimeWindow& window = m.dataWindows[i];
        // An edge released too far is held at the neighbouring window or at its own other edge, so
        // windows never merge as exclusions do.
        if (m_edge == EdgeStart)
            window.start =
                m.SecondsAt(std::clamp(x, previousEnd, std::max(previousEnd, positions[i].second)));
        else if (m_edge == EdgeEnd)
            window.end =
                m.SecondsAt(std::clamp(x, positions[i].first, std::max(positions[i].first, nextStart)));
        // Also drops a window that was clicked but never stretched, since its start equals its
        // end; WindowAdded is then followed by WindowDeleted. A window from 100 to 102 goes, one
        // from 100 to 103 stays.
        if (window.end - window.start < shortestWindowSeconds)
        {
            // The reference window points into this list and must not be read after the erase.
            m.dataWindows.erase(m.dataWindows.begin() + std::ptrdiff_t(i));
            StoreDataWindows();
            RecomputeWindows();
            emit WindowDeleted(short(i));
        }
        else
        {
            StoreDataWindows();
            RecomputeWindows();
            emit WindowChanged(short(i), window.start, window.end);
        }
        bool repaint = false;
        for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
            if (m.props.axes[size_t(axis)].curveFitWindow >= 6)
            {
                m.RaiseAxis(QVXGXModel::CurveFitFlag, axis);
                repaint = true;
            }
        // One refresh after the loop serves all the axes flagged in it.
        if (repaint)
            Refresh();
        break;
    }
    case DragExclusion:
    {
        const int32_t seconds = m.SecondsAt(std::clamp(x, 0.0, 1.0));
        const size_t i = size_t(m_dragIndex);
        auto& exclusions = m.exclusions;
        const bool hasPrevious = i > 0;
        const bool hasNext = i + 1 < exclusions.size();
        // Reaching the previous exclusion merges the two: with 10 to 20 and 30 to 40, pulling the
        // second start to 18 gives 10 to 40. The same result follows from pulling it to 5, as the
        // start is taken from the neighbour.
        if (m_edge == EdgeStart && hasPrevious && seconds <= exclusions[i - 1].end)
        {
            exclusions[i].start = exclusions[i - 1].start;
            // Emitted before the erase, so the index is the one from before the deletion.
            // ExclusionDeleted then names the neighbour that was absorbed; a receiver must apply
            // the two in this order.
            emit ExclusionChanged(short(i), exclusions[i].start, exclusions[i].end);
            exclusions.erase(exclusions.begin() + std::ptrdiff_t(i - 1));
            StoreExclusions();
            RedrawExclusions();
            emit ExclusionDeleted(short(i - 1));
        }
        else if (m_edge == EdgeEnd && hasNext && seconds >= exclusions[i + 1].start)
        {
            exclusions[i].end = exclusions[i + 1].end;
            emit ExclusionChanged(short(i), exclusions[i].start, exclusions[i].end);
            exclusions.erase(exclusions.begin() + std::ptrdiff_t(i + 1));
            StoreExclusions();
            RedrawExclusions();
            emit ExclusionDeleted(short(i + 1));
        }
        else if ((m_edge == EdgeStart && seconds >= exclusions[i].end) ||
                 (m_edge == EdgeEnd && seconds <= exclusions[i].start))
        {
            // An edge pulled onto or past its own other edge removes the exclusion; this is how
            // one is deleted with the mouse.
            exclusions.erase(exclusions.begin() + std::ptrdiff_t(i));
            StoreExclusions();
            RedrawExclusions();
            emit ExclusionDeleted(short(i));
        }
        else
        {
            if (m_edge == EdgeStart)
                exclusions[i].start = seconds;
            else if (m_edge == EdgeEnd)
                exclusions[i].end = seconds;
            StoreExclusions();
            RedrawExclusions();
            emit ExclusionChanged(short(i), exclusions[i].start, exclusions[i].end);
        }
        // Excluded breaths are left out of the data here, so the visit has to be loaded again and
        // not just redrawn.
        if (m.props.OmitExcludedData)
            OnVisitChange();
        break;
    }
    case DragNone:
        break;
    }
    m_forceRedraw = true;
    update();
}

// Returns the row of the drawn data nearest x, or -1 if no axis has a variable or no row
// qualifies. Positions are read from the first Y axis that has a variable. An empty accepts lets
// all rows through, and on a tie the lower row wins.
int QVXGXCtrl::NearestBreath(double x, const std::function<bool(int row)>& accepts) const
{
    const QVXGXModel& m = m_model;
    int axis = GX_Y1;
    while (axis <= GX_Y4 && !m.HasVariable(axis))
        ++axis;
    if (axis > GX_Y4)
        return -1;
    const QVXGXSeries& data = m.series[size_t(QVXGXModel::S_DATA + axis - 1)];
    int best = -1;
    double distance = 0;
    const int last = std::min(data.last, int(data.points.size()) - 1);
    for (int i = std::max(data.first, 0); i <= last; ++i)
    {
        const double position = data.points[size_t(i)].x();
        if (position == QVX_GX_HOLE || (accepts && !accepts(i)))
            continue;
        if (best < 0 || std::abs(position - x) < distance)
        {
            best = i;
            distance = std::abs(position - x);
        }
    }
    return best;
}

// Works in two steps: the drawn row nearest x gives a time, and the breath nearest that time in a
// separate calculation gives the result in seconds. Returns -1 when there is no test, no such
// breath or a server call fails.
int QVXGXCtrl::ExerciseBreathTimeNear(double x) const
{
    const QVXGXModel& m = m_model;
    const QVXGXTest* test = EditableTest();
    if (test == nullptr || m.calcSlot < 0)
        return -1;
    const int exerciseStart = test->GetStartExerciseTime();
    const int recoveryStart = test->GetStartRecoveryTime();
    // Start Exercise is included and Start Rec is not, so a breath exactly at the start of
    // recovery cannot carry a threshold.
    auto inExercise = [&](double seconds) { return seconds >= exerciseStart && seconds < recoveryStart; };
    IQVXExCalc* server = m.server;

    // The drawn row nearest x among the exercise's: along an uptake (the
    // V-slope) a rest or recovery row may lie nearer.
    double rowSeconds = -1.0;
    const int row =
        NearestBreath(x,
                      [&](int candidate)
                      {
                          double seconds = -1.0;
                          return SUCCEEDED(server->GetGXBxBData(m.calcSlot, QVXGXVariableId::TimeOfDay,
                                                                candidate, &seconds)) &&
                                 inExercise(seconds);
                      });
    if (row < 0 || FAILED(server->GetGXBxBData(m.calcSlot, QVXGXVariableId::TimeOfDay, row, &rowSeconds)))
        return -1;

    // The test's own breaths, whatever the graph averages: a threshold is a
    // breath, never a window.
    int32_t slot = -1;
    // From here on the temporary slot must be given back, so failures below only leave best at -1
    // and run on to RemoveGXCalc.
    if (FAILED(server->AddGXCalc(&slot)))
        return -1;
    int32_t breaths = 0;
    double best = -1.0;
    if (SUCCEEDED(server->InitializeGXCalc(slot)) && SUCCEEDED(server->ComputeGXCalc(slot, 0, 0, 0, 1)) &&
        SUCCEEDED(server->GetGXBreathCount(slot, &breaths)))
        for (int breath = 0; breath < breaths; ++breath)
        {
            double seconds = -1.0;
            if (SUCCEEDED(server->GetGXBxBData(slot, QVXGXVariableId::TimeOfDay, breath, &seconds)) &&
                inExercise(seconds) &&
                (best < 0.0 || std::abs(seconds - rowSeconds) < std::abs(best - rowSeconds)))
                best = seconds;
        }
    server->RemoveGXCalc(slot);
    // Rounded as the derived data round a breath's time, so that the
    // stored seconds read back as this breath and not its neighbour.
    return best < 0.0 ? -1 : RoundFloatToInt(static_cast<float>(best));
}

// Snaps a threshold to a breath, checks its order against the other one, then stores it and
// reloads the visit. Returns false without a message when there is no test, and with one when the
// place is refused.
bool QVXGXCtrl::PlaceThreshold(int marker, double x)
{
    QVXGXTest* test = EditableTest();
    if (test == nullptr)
        return false;
    const bool threshold = marker == GX_MARK_AT;
    const int seconds = ExerciseBreathTimeNear(x);
    std::string refusal;
    // The two may not share a breath: with the RC at 300 seconds, an AT at 299 is accepted and one
    // at 300 refused. A stored time of 0 or less sets no limit.
    if (seconds < 0)
        refusal = threshold ? "There is no breath between Start Exercise and Start Rec to place the AT on."
                            : "There is no breath between Start Exercise and Start Rec to place the RC on.";
    else if (threshold && test->GetRCElapsedTime() > 0 && seconds >= test->GetRCElapsedTime())
        refusal = "The AT must come before the RC: move the RC first.";
    else if (!threshold && test->GetATElapsedTime() > 0 && seconds <= test->GetATElapsedTime())
        refusal = "The RC must come after the AT.";
    if (!refusal.empty())
    {
        QVXMessageBox(refusal, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        // A dragged marker goes back to its threshold.
        OnVisitChange();
        return false;
    }
    if (threshold)
    {
        test->SetATElapsedTime(seconds);
        test->SetATPlacedByHand(true);
    }
    else
    {
        test->SetRCElapsedTime(seconds);
        test->SetRCPlacedByHand(true);
    }
    test->SetModified(true);
    if (threshold)
        emit ATChanged(seconds);
    else
        emit RCChanged(seconds);
    // The marker stands on the row that holds the breath.
    OnVisitChange();
    return true;
}

// In modes 0 and 8 the press ends here; in the other modes the base class receives it too, even
// when a drag has begun.
void QVXGXCtrl::mousePressEvent(QMouseEvent* event)
{
    const short mode = m_model.mode;
    if (event->button() == Qt::LeftButton && mode >= 0 && mode <= 8 && mode != 6 && mode != 7 &&
        m_model.AnyYVariable())
    {
        PressAt(event->position());
        if (mode == 0 || mode == 8)
            return;
    }
    QVXGraphControl::mousePressEvent(event);
}

void QVXGXCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const short mode = m_model.mode;
    if (mode >= 0 && mode <= 8 && mode != 6 && mode != 7)
    {
        MoveTo(event->position());
        if (mode == 0 || mode == 8)
            return;
    }
    QVXGraphControl::mouseMoveEvent(event);
}

void QVXGXCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // Modes without drags never set m_drag, so this test alone is enough. The base class receives
    // the release in any case.
    if (event->button() == Qt::LeftButton && m_drag != DragNone)
        ReleaseAt(event->position());
    QVXGraphControl::mouseReleaseEvent(event);
}
