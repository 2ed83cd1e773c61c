#pragma once

#include <QPointF>
#include <QRectF>

// A point of a three-dimensional chart in data units.
struct QVXChartPoint3D
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// An orthographic view of the unit box (each axis -0.5 .. 0.5) turned by
// three angles in degrees. The box turns first about its vertical Z axis,
// then about Y, then about X; the viewer looks along the turned Y axis, so
// the turned X runs across the picture, the turned Z up, and the turned Y
// into the picture (depth). With every angle 0 the viewer sees the X-Z face
// straight on; a positive X angle tips the top towards the viewer, so the
// floor is seen from above.
class QVXChart3DProjection
{
public:
    struct Rotated
    {
        double across = 0.0;
        double up = 0.0;
        double depth = 0.0;
    };

    QVXChart3DProjection() : QVXChart3DProjection(0.0, 0.0, 0.0) {}
    QVXChart3DProjection(double xRotationDegrees, double yRotationDegrees, double zRotationDegrees);

    Rotated Rotate(double x, double y, double z) const;
    // Across and up of a box point, before fitting to a rectangle.
    QPointF Project(double x, double y, double z) const;

    // Fits the whole turned box into a rectangle (centred, one scale for
    // both directions, up on the screen is up in the box). After this,
    // ToPixel maps box points to the rectangle's pixels.
    void FitInto(const QRectF& rect);
    QPointF ToPixel(double x, double y, double z) const;
    double Scale() const { return m_scale; }

private:
    double m_matrix[3][3];
    double m_scale = 1.0;
    QPointF m_centre;
    QPointF m_boxCentre;
};
