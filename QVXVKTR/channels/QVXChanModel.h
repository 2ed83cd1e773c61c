#pragma once

#include <vector>

// A piecewise-linear table of (X, Y) points, kept in the order added. A
// channel reads it backwards: its value is the Y, and the X is the result.
class QVXChanModel
{
public:
    QVXChanModel() = default;
    QVXChanModel(const QVXChanModel&) = default;
    QVXChanModel& operator=(const QVXChanModel&) = default;
    virtual ~QVXChanModel();

    // The first point sets the ranges, later points widen them.
    void AddPoint(double x, double y);
    // The ranges stay as they were until the next first point.
    void RemoveAllPoints();

    int GetSize() const;
    double GetPointX(int index) const;
    double GetPointY(int index) const;

    double GetMinX() const { return m_minX; }
    double GetMaxX() const { return m_maxX; }
    double GetMinY() const { return m_minY; }
    double GetMaxY() const { return m_maxY; }

    // Linear interpolation along the segment that holds the argument, and
    // extrapolation along the end segment beyond the table; 0 below two
    // points or on a segment of zero width. The table is taken as monotonic
    // in the coordinate searched.
    double XFromY(double y) const;
    double YFromX(double x) const;

private:
    struct Point
    {
        double x;
        double y;
    };

    double m_minX = 0.0;
    double m_maxX = 0.0;
    double m_minY = 0.0;
    double m_maxY = 0.0;
    std::vector<Point> m_points;
};
