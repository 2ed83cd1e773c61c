/*
 * Turns the unit box by three angles and maps it flat onto a rectangle. The constructor combines
 * the turns into one matrix, Rotate applies it, and Project drops the depth. FitInto measures the
 * eight projected corners to set the scale and centres that ToPixel uses, so it has to run first
 * for pixels in a given rectangle.
 */
#include "QVXChart3DProjection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
// A NaN or infinite angle counts as 0, as it would otherwise spread through the matrix into the
// pixels.
double Radians(double degrees)
{
    return std::isfinite(degrees) ? degrees * std::numbers::pi / 180.0 : 0.0;
}

// The result must not share an array with either input, which is still being read while it is
// filled.
void Multiply(const double a[3][3], const double b[3][3], double out[3][3])
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                sum += a[row][k] * b[k][column];
            out[row][column] = sum;
        }
}
} // namespace

QVXChart3DProjection::QVXChart3DProjection(double xRotationDegrees, double yRotationDegrees,
                                           double zRotationDegrees)
{
    const double ax = Radians(xRotationDegrees);
    const double ay = Radians(yRotationDegrees);
    const double az = Radians(zRotationDegrees);
    // Columns are x, y, z of the box; rows across, depth, up of the view.
    const double aboutX[3][3] = {
        {1, 0, 0}, {0, std::cos(ax), -std::sin(ax)}, {0, std::sin(ax), std::cos(ax)}};
    const double aboutY[3][3] = {
        {std::cos(ay), 0, std::sin(ay)}, {0, 1, 0}, {-std::sin(ay), 0, std::cos(ay)}};
    const double aboutZ[3][3] = {
        {std::cos(az), -std::sin(az), 0}, {std::sin(az), std::cos(az), 0}, {0, 0, 1}};
    double yz[3][3];
    Multiply(aboutY, aboutZ, yz);
    // The rightmost factor acts on a point first, so this product turns about Z, then Y, then X.
    Multiply(aboutX, yz, m_matrix);
}

QVXChart3DProjection::Rotated QVXChart3DProjection::Rotate(double x, double y, double z) const
{
    Rotated r;
    r.across = m_matrix[0][0] * x + m_matrix[0][1] * y + m_matrix[0][2] * z;
    r.depth = m_matrix[1][0] * x + m_matrix[1][1] * y + m_matrix[1][2] * z;
    r.up = m_matrix[2][0] * x + m_matrix[2][1] * y + m_matrix[2][2] * z;
    return r;
}

QPointF QVXChart3DProjection::Project(double x, double y, double z) const
{
    Rotated r = Rotate(x, y, z);
    return QPointF(r.across, r.up);
}

void QVXChart3DProjection::FitInto(const QRectF& rect)
{
    double left = std::numeric_limits<double>::max();
    double right = -left;
    double bottom = left;
    double top = -left;
    for (double x : {-0.5, 0.5})
        for (double y : {-0.5, 0.5})
            for (double z : {-0.5, 0.5})
            {
                QPointF p = Project(x, y, z);
                left = std::min(left, p.x());
                right = std::max(right, p.x());
                bottom = std::min(bottom, p.y());
                top = std::max(top, p.y());
            }
    const double width = std::max(right - left, 1e-9);
    const double height = std::max(top - bottom, 1e-9);
    // The smaller ratio fits both ways: a 1 by 1 outline in 300 by 200 gets 200. A negative
    // rectangle size gives scale 0.
    m_scale = std::max(0.0, std::min(rect.width() / width, rect.height() / height));
    m_centre = rect.center();
    m_boxCentre = QPointF((left + right) / 2.0, (bottom + top) / 2.0);
}

QPointF QVXChart3DProjection::ToPixel(double x, double y, double z) const
{
    QPointF p = Project(x, y, z);
    // Subtracted because up is positive in the box while pixel y grows downwards.
    return QPointF(m_centre.x() + (p.x() - m_boxCentre.x()) * m_scale,
                   m_centre.y() - (p.y() - m_boxCentre.y()) * m_scale);
}
