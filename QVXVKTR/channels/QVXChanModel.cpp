/*
 * Stores calibration points and interpolates between them in either direction. AddPoint keeps the
 * running minimum and maximum of both coordinates, which FindSegment needs to send keys at or
 * beyond the ends to an end segment. XFromY and YFromX then run a straight line through the two
 * points of the segment found.
 */
#include "QVXChanModel.h"

#include "QVXAssert.h"

#include <algorithm>

QVXChanModel::~QVXChanModel() = default;

void QVXChanModel::AddPoint(double x, double y)
{
    if (m_points.empty())
    {
        m_minX = m_maxX = x;
        m_minY = m_maxY = y;
    }
    else
    {
        m_minX = std::min(m_minX, x);
        m_maxX = std::max(m_maxX, x);
        m_minY = std::min(m_minY, y);
        m_maxY = std::max(m_maxY, y);
    }
    m_points.push_back({x, y});
}

void QVXChanModel::RemoveAllPoints()
{
    m_points.clear();
}

int QVXChanModel::GetSize() const
{
    return int(m_points.size());
}

double QVXChanModel::GetPointX(int index) const
{
    if (index < 0 || index >= GetSize())
    {
        QVX_REPORT("Invalid point index = %d, size = %d\n", index, GetSize());
        return 0.0;
    }
    return m_points[size_t(index)].x;
}

double QVXChanModel::GetPointY(int index) const
{
    if (index < 0 || index >= GetSize())
    {
        QVX_REPORT("Invalid point index = %d, size = %d\n", index, GetSize());
        return 0.0;
    }
    return m_points[size_t(index)].y;
}

namespace
{
// The index of the first point of the segment that serves the key, searched
// on one coordinate of a table of at least two points.
template <typename Points, typename Coordinate>
size_t FindSegment(const Points& points, double key, double minimum, double maximum, Coordinate coordinate)
{
    // Unsigned arithmetic: with fewer than two points this would wrap, so both callers return
    // before the search.
    const size_t lastSegment = points.size() - 2;
    // The first two points alone decide the direction for the whole table; equal ones count as
    // descending.
    const bool descending = coordinate(points[0]) >= coordinate(points[1]);
    if (key <= minimum)
        return descending ? lastSegment : 0;
    if (key >= maximum)
        return descending ? 0 : lastSegment;
    size_t segment = 0;
    // With 0, 10, 20 and key 15, point 1 is passed and point 2 stops the walk, giving segment 1.
    for (size_t i = 1; i < points.size(); ++i)
    {
        if (descending ? coordinate(points[i]) <= key : coordinate(points[i]) >= key)
            break;
        ++segment;
    }
    // A key that compares with nothing (NaN) passes every point.
    return std::min(segment, lastSegment);
}
} // namespace

double QVXChanModel::XFromY(double y) const
{
    if (m_points.size() < 2)
        return 0.0;
    const size_t segment =
        FindSegment(m_points, y, m_minY, m_maxY, [](const Point& point) { return point.y; });
    const Point& a = m_points[segment];
    const Point& b = m_points[segment + 1];
    // Tested before the zero-width check, so an exact hit on a flat segment still yields its first
    // X.
    if (y == a.y)
        return a.x;
    if (b.y == a.y)
        return 0.0;
    // From (0, 0) to (2, 10), a Y of 5 gives 0 + 5 * 2 / 10 = 1.
    return a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
}

double QVXChanModel::YFromX(double x) const
{
    if (m_points.size() < 2)
        return 0.0;
    const size_t segment =
        FindSegment(m_points, x, m_minX, m_maxX, [](const Point& point) { return point.x; });
    const Point& a = m_points[segment];
    const Point& b = m_points[segment + 1];
    if (b.x == a.x)
        return 0.0;
    return a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
}
