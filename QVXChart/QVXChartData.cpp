/*
 * Holds the point rows of a chart's sets, with a shown range, display state and label for each.
 * Array data keeps one shared x row and general data one per set; XRow hides that difference from
 * the other methods. Element writes past the end go through Grow, which fills new places with the
 * hole value. Set numbers are checked on entry: an invalid set reads as holes, hidden or empty,
 * and writes to it do nothing.
 */
#include "QVXChartData.h"

#include <algorithm>

namespace
{
// GetSetLabel returns a reference, so an invalid set needs a string that outlives the call.
const std::string NO_LABEL;
}

// A kind other than Array becomes General, and negative counts become 0. With no points lastPoint
// is -1, so the shown range starts empty.
QVXChartData::QVXChartData(Kind kind, int setCount, int pointCount)
    : m_kind(kind == Array ? Array : General), m_sets(size_t(std::max(0, setCount)))
{
    int count = std::max(0, pointCount);
    for (int set = 0; set < int(m_sets.size()); ++set)
    {
        m_sets[set].y.assign(size_t(count), m_hole);
        m_sets[set].lastPoint = count - 1;
        if (m_kind == General)
            m_sets[set].x.assign(size_t(count), m_hole);
    }
    if (m_kind == Array)
        m_sharedX.assign(size_t(count), m_hole);
}

// Does not check the set number; callers do that first. Array data ignores the number, so a write
// through this row changes x for all sets.
std::vector<double>& QVXChartData::XRow(int set)
{
    return m_kind == Array ? m_sharedX : m_sets[set].x;
}

const std::vector<double>& QVXChartData::XRow(int set) const
{
    return m_kind == Array ? m_sharedX : m_sets[set].x;
}

int QVXChartData::GetNumPoints(int set) const
{
    return IsValidSet(set) ? int(m_sets[set].y.size()) : 0;
}

void QVXChartData::SetNumPoints(int set, int count)
{
    if (!IsValidSet(set) || count < 0)
        return;
    auto resize = [&](Set& target)
    {
        target.y.resize(size_t(count), m_hole);
        target.lastPoint = std::min(target.lastPoint, count - 1);
        if (target.lastPoint < 0 || target.lastPoint == int(target.y.size()) - 1)
            target.lastPoint = count - 1;
    };
    if (m_kind == Array)
    {
        m_sharedX.resize(size_t(count), m_hole);
        for (Set& each : m_sets)
            resize(each);
        return;
    }
    m_sets[set].x.resize(size_t(count), m_hole);
    resize(m_sets[set]);
}

// Lengthens a set to at least count points and never shortens it. In array data the y rows of the
// other sets keep their length.
void QVXChartData::Grow(int set, int count)
{
    if (GetNumPoints(set) < count)
    {
        // Must be read before y is resized, since GetNumPoints follows its length. With 5 points
        // and lastPoint 4, growing to 8 moves lastPoint to 7; a lastPoint of 2 would stay at 2.
        bool followsEnd = m_sets[set].lastPoint >= GetNumPoints(set) - 1;
        if (m_kind == Array && int(m_sharedX.size()) < count)
            m_sharedX.resize(size_t(count), m_hole);
        if (m_kind == General)
            m_sets[set].x.resize(size_t(count), m_hole);
        m_sets[set].y.resize(size_t(count), m_hole);
        if (followsEnd)
            m_sets[set].lastPoint = count - 1;
    }
}

int QVXChartData::GetFirstPoint(int set) const
{
    return IsValidSet(set) ? m_sets[set].firstPoint : 0;
}

int QVXChartData::GetLastPoint(int set) const
{
    return IsValidSet(set) ? m_sets[set].lastPoint : -1;
}

void QVXChartData::SetFirstPoint(int set, int point)
{
    if (IsValidSet(set))
        m_sets[set].firstPoint = std::max(0, point);
}

void QVXChartData::SetLastPoint(int set, int point)
{
    if (IsValidSet(set))
        m_sets[set].lastPoint = point;
}

double QVXChartData::GetXElement(int set, int point) const
{
    // Tests the x row's own length, because a shared row can be longer or shorter than this set's
    // y row.
    if (!IsValidSet(set) || point < 0 || point >= int(XRow(set).size()))
        return m_hole;
    return XRow(set)[size_t(point)];
}

double QVXChartData::GetYElement(int set, int point) const
{
    if (!IsValidSet(set) || point < 0 || point >= GetNumPoints(set))
        return m_hole;
    return m_sets[set].y[size_t(point)];
}

void QVXChartData::SetXElement(int set, int point, double value)
{
    if (!IsValidSet(set) || point < 0)
        return;
    Grow(set, point + 1);
    XRow(set)[size_t(point)] = value;
}

void QVXChartData::SetYElement(int set, int point, double value)
{
    if (!IsValidSet(set) || point < 0)
        return;
    Grow(set, point + 1);
    m_sets[set].y[size_t(point)] = value;
}

void QVXChartData::SetXData(int set, const std::vector<double>& values)
{
    if (!IsValidSet(set))
        return;
    XRow(set) = values;
    // General data keeps both rows equally long and shows the whole set again. Array data replaces
    // only the shared row; y rows and shown ranges stay as they were.
    if (m_kind == General)
    {
        m_sets[set].y.resize(values.size(), m_hole);
        m_sets[set].firstPoint = 0;
        m_sets[set].lastPoint = int(values.size()) - 1;
    }
}

void QVXChartData::SetYData(int set, const std::vector<double>& values)
{
    if (!IsValidSet(set))
        return;
    m_sets[set].y = values;
    m_sets[set].firstPoint = 0;
    m_sets[set].lastPoint = int(values.size()) - 1;
    if (m_kind == General)
        m_sets[set].x.resize(values.size(), m_hole);
}

// Changes made through the pointer bypass Grow, so the shown range and the other row do not follow
// a new length.
std::vector<double>* QVXChartData::XData(int set)
{
    return IsValidSet(set) ? &XRow(set) : nullptr;
}

std::vector<double>* QVXChartData::YData(int set)
{
    return IsValidSet(set) ? &m_sets[set].y : nullptr;
}

const std::vector<double>* QVXChartData::XData(int set) const
{
    return IsValidSet(set) ? &XRow(set) : nullptr;
}

const std::vector<double>* QVXChartData::YData(int set) const
{
    return IsValidSet(set) ? &m_sets[set].y : nullptr;
}

void QVXChartData::AppendPoint(int set, double x, double y)
{
    if (!IsValidSet(set))
        return;
    Set& target = m_sets[set];
    // The new point goes after the last shown one, not at the end of the rows: with 10 points and
    // lastPoint 3 it overwrites point 4. It is worked out first because the writes below may move
    // lastPoint.
    int next = target.lastPoint + 1;
    SetXElement(set, next, x);
    SetYElement(set, next, y);
    // Grow moves lastPoint only when the set gets longer, so an overwritten point needs this step
    // to be shown.
    target.lastPoint = next;
}

int QVXChartData::GetDisplay(int set) const
{
    return IsValidSet(set) ? m_sets[set].display : Hidden;
}

void QVXChartData::SetDisplay(int set, int display)
{
    // Values other than Shown are stored as Hidden.
    if (IsValidSet(set))
        m_sets[set].display = display == Shown ? Shown : Hidden;
}

const std::string& QVXChartData::GetSetLabel(int set) const
{
    return IsValidSet(set) ? m_sets[set].label : NO_LABEL;
}

void QVXChartData::SetSetLabel(int set, const std::string& label)
{
    if (IsValidSet(set))
        m_sets[set].label = label;
}

// The sets themselves stay, with their labels and display states. With lastPoint at -1 the next
// AppendPoint writes point 0.
void QVXChartData::Clear()
{
    m_sharedX.clear();
    for (Set& each : m_sets)
    {
        each.x.clear();
        each.y.clear();
        each.firstPoint = 0;
        each.lastPoint = -1;
    }
}
