/*
 * Converts dialog units to pixels for either font, and draws the back arrow in code, with no image
 * file.
 */
#include "QVXShellLayout.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>

QRect QVXDialogUnitsToPixels(int left, int top, int width, int height, QVXDialogFont font)
{
    const double x = font == QVXDialogFont::Large ? 3.125 : 1.5;
    const double y = font == QVXDialogFont::Large ? 3.125 : 1.625;
    const auto scale = [](int units, double pixels) { return static_cast<int>(std::lround(units * pixels)); };
    // Each number is rounded on its own: 210 by 110 small-font units are 315 by 178.75, giving 315
    // by 179.
    return QRect(scale(left, x), scale(top, y), scale(width, x), scale(height, y));
}

QIcon QVXBackButtonIcon()
{
    // A pixmap needs the GUI application to exist, so this cannot run in a static initialiser.
    QPixmap picture(64, 64);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(QColor(40, 110, 200));
    const QPolygonF arrow({{6, 32}, {30, 8}, {30, 22}, {58, 22}, {58, 42}, {30, 42}, {30, 56}});
    painter.drawPolygon(arrow);
    // The painter must let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(picture);
}
