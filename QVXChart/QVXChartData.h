#pragma once

#include "QVXChartStyle.h"

#include <memory>
#include <string>
#include <vector>

// The values a chart draws: a number of sets, each a row of (x, y) points.
// A point whose x or y equals the hole value is never drawn and breaks the
// line it lies on. The data keeps its values between paints, so one chart
// can be painted several times with different sets shown.
class QVXChartData
{
public:
    // Array data shares one row of x values between all sets; general data
    // gives each set its own.
    enum Kind
    {
        Array = 1,
        General = 2,
    };
    enum Display
    {
        Shown = 1,
        Hidden = 2,
    };

    static constexpr double DEFAULT_HOLE = 3.4028235e38;

    QVXChartData(Kind kind, int setCount, int pointCount);

    Kind GetKind() const { return m_kind; }
    int GetNumSets() const { return int(m_sets.size()); }
    double GetHole() const { return m_hole; }
    void SetHole(double hole) { m_hole = hole; }
    bool IsHole(double x, double y) const { return x == m_hole || y == m_hole; }

    // Number of points a set holds (its arrays' length); out-of-range sets give 0.
    int GetNumPoints(int set) const;
    // Resizes a set; new points are holes. Array data resizes every set.
    void SetNumPoints(int set, int count);
    // Shown range of a set: the first and last point drawn (inclusive).
    int GetFirstPoint(int set) const;
    int GetLastPoint(int set) const;
    void SetFirstPoint(int set, int point);
    void SetLastPoint(int set, int point);

    double GetXElement(int set, int point) const;
    double GetYElement(int set, int point) const;
    // Out-of-range places are ignored; a place beyond the end grows the set.
    void SetXElement(int set, int point, double value);
    void SetYElement(int set, int point, double value);
    // Copies whole rows in; the set takes their length as its point count.
    void SetXData(int set, const std::vector<double>& values);
    void SetYData(int set, const std::vector<double>& values);
    // Direct access to a set's rows (x is shared by every set of array data).
    std::vector<double>* XData(int set);
    std::vector<double>* YData(int set);
    const std::vector<double>* XData(int set) const;
    const std::vector<double>* YData(int set) const;

    // Appends a point to a set and shows it (the last point moves with it).
    void AppendPoint(int set, double x, double y);

    int GetDisplay(int set) const;
    void SetDisplay(int set, int display);
    bool IsShown(int set) const { return GetDisplay(set) == Shown; }

    const std::string& GetSetLabel(int set) const;
    void SetSetLabel(int set, const std::string& label);

    // Empties every set.
    void Clear();

private:
    struct Set
    {
        std::vector<double> x;
        std::vector<double> y;
        int firstPoint = 0;
        int lastPoint = -1;
        int display = Shown;
        std::string label;
    };

    bool IsValidSet(int set) const { return set >= 0 && set < int(m_sets.size()); }
    std::vector<double>& XRow(int set);
    const std::vector<double>& XRow(int set) const;
    void Grow(int set, int count);

    Kind m_kind;
    double m_hole = DEFAULT_HOLE;
    std::vector<Set> m_sets;
    std::vector<double> m_sharedX;
};

using QVXChartDataPtr = std::shared_ptr<QVXChartData>;
