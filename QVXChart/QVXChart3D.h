#pragma once

#include "QVXChart3DProjection.h"
#include "QVXChartAxis.h"
#include "QVXChartStyle.h"
#include "QVXColorRef.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;

// Where one drawing of a three-dimensional chart put things; keep it to
// map data points to the pixels of that drawing.
class QVXChart3DLayout
{
public:
    QRectF target;   // the rectangle drawn into
    QRectF plotArea; // where the turned box was fitted
    QVXChart3DProjection projection;
    QVXChartAxis axes[3];

    bool IsValid() const { return !plotArea.isEmpty() && projection.Scale() > 0; }
    // Pixel of a data point (axis ranges of this drawing).
    QPointF ToPixel(double x, double y, double z) const;
};

// A small three-dimensional line chart on any QPainter: one trace of
// (x, y, z) points in an axis box, turned by three angles and drawn as an
// orthographic projection. The box's back walls carry grid lines at the
// labels; the three axes run along the front edges, labelled. A point whose
// coordinate equals the hole value breaks the line. No hidden-line removal:
// the trace is drawn over the walls.
class QVXChart3D
{
public:
    enum AxisId
    {
        XAxis = 0,
        YAxis = 1,
        ZAxis = 2,
    };
    static constexpr double DEFAULT_HOLE = 1e308;

    QVXChart3D();

    void SetRotation(double xDegrees, double yDegrees, double zDegrees);
    double XRotation() const { return m_rotation[0]; }
    double YRotation() const { return m_rotation[1]; }
    double ZRotation() const { return m_rotation[2]; }

    QVXChartAxis& Axis(AxisId axis) { return m_axes[axis]; }
    const QVXChartAxis& Axis(AxisId axis) const { return m_axes[axis]; }
    // A fixed range; without one the axis spans the data.
    void SetAxisRange(AxisId axis, double minimum, double maximum);
    void SetAutomaticRange(AxisId axis);

    void SetData(std::vector<QVXChartPoint3D> points, double hole = DEFAULT_HOLE);
    const std::vector<QVXChartPoint3D>& Data() const { return m_points; }
    double Hole() const { return m_hole; }
    bool IsHole(const QVXChartPoint3D& point) const;
    void SetLineStyle(const QVXChartStyle& style) { m_lineStyle = style; }
    const QVXChartStyle& LineStyle() const { return m_lineStyle; }

    void SetHeader(const QStringList& lines) { m_header = lines; }
    const QStringList& Header() const { return m_header; }
    void SetHeaderColour(QVXColorRef colour) { m_headerColour = colour; }
    QVXColorRef HeaderColour() const { return m_headerColour; }
    void SetFont(const QFont& font) { m_font = font; }
    void SetHeaderFont(const QFont& font) { m_headerFont = font; }

    // Fixes the axis ranges from the data (Draw does this too).
    void ComputeAxes();
    // Paints the chart into the rectangle; a monochrome target draws in black.
    QVXChart3DLayout Draw(QPainter& painter, const QRectF& target, bool monochrome = false);

private:
    double BoxCoordinate(int axis, double value) const;
    void DrawWalls(QPainter& painter, const QVXChart3DLayout& layout);
    void DrawAxis(QPainter& painter, const QVXChart3DLayout& layout, int axis, const QPointF& boxCentrePixel);
    void DrawTrace(QPainter& painter, const QVXChart3DLayout& layout, bool monochrome);

    double m_rotation[3] = {0.0, 0.0, 0.0};
    QVXChartAxis m_axes[3];
    std::vector<QVXChartPoint3D> m_points;
    double m_hole = DEFAULT_HOLE;
    QVXChartStyle m_lineStyle;
    QStringList m_header;
    QVXColorRef m_headerColour = 0;
    QFont m_font;
    QFont m_headerFont;
    // The edge each axis runs along, chosen by the last Draw: the box
    // coordinates (-0.5 or 0.5) of the two other axes.
    double m_edge[3][2] = {};
};
