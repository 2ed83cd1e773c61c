/*
 * Records the numbered settings of one text area, measures it and paints it. SetValue only stores
 * converted values; Draw gives them their effect and falls back to the chart's font and foreground
 * where the matching flag is unset. Draw takes a place already worked out in chart pixels and
 * reads neither shown nor attachMethod, so those are for the caller. Its text is measured with the
 * same ScaledFont as in BottomOverFrame.
 */
#include "QVXChartTextArea.h"

#include "QVXChartFont.h"
#include "QVXChartLayout.h"
#include "QVXChartPaint.h"
#include "QVXChartProperty.h"
#include "QVXChartValue.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>

using namespace QVXChartPaint;
using QVXChartValue::ToDouble;
using QVXChartValue::ToInt;

bool QVXChartTextArea::SetValue(int property, const QVariant& value)
{
    switch (property)
    {
    case QVX_TEXT_Border:
        border = ToInt(value) != 0;
        break;
    case QVX_TEXT_Shown:
        shown = ToInt(value) != 0;
        break;
    case QVX_TEXT_PictureShown:
        pictureShown = ToInt(value) != 0;
        break;
    case QVX_TEXT_Background:
        // The flag marks the colour as set, since 0 is a valid colour (black) and could not stand
        // for an unset one.
        hasBackground = true;
        background = QVXColorRef(ToInt(value));
        break;
    case QVX_TEXT_Foreground:
        hasForeground = true;
        foreground = QVXColorRef(ToInt(value));
        break;
    case QVX_TEXT_X:
        x = ToDouble(value);
        break;
    case QVX_TEXT_Y:
        y = ToDouble(value);
        break;
    case QVX_TEXT_Font:
        hasFont = true;
        font = value.typeId() == QMetaType::QFont
                   ? value.value<QFont>()
                   : QVXChartFont::FromDescription(value.toString().toStdString());
        break;
    case QVX_TEXT_AttachSet:
        attachSet = ToInt(value);
        break;
    case QVX_TEXT_AttachPoint:
        attachPoint = ToInt(value);
        break;
    case QVX_TEXT_Offset:
        offset = ToInt(value);
        break;
    case QVX_TEXT_Strings:
        lines = value.toStringList();
        break;
    case QVX_TEXT_PictureFile:
        pictureFile = value.toString();
        break;
    case QVX_TEXT_Adjust:
        adjust = ToInt(value);
        break;
    case QVX_TEXT_Anchor:
        anchor = ToInt(value);
        break;
    case QVX_TEXT_DataGroup:
        dataGroup = ToInt(value) == 2 ? 2 : 1;
        break;
    case QVX_TEXT_Rotation:
        rotation = ToInt(value);
        break;
    case QVX_TEXT_AttachMethod:
        attachMethod = ToInt(value);
        break;
    case QVX_TEXT_KeptInside:
        keptInside = ToInt(value) != 0;
        break;
    case QVX_TEXT_OverFrame:
        overFrame = ToInt(value) != 0;
        break;
    default:
        return false;
    }
    return true;
}

double QVXChartTextArea::BottomOverFrame(const QFont& chartFont, double above) const
{
    if (!shown || !overFrame || lines.isEmpty())
        return 0.0;
    QFontMetricsF metrics(ScaledFont(hasFont ? font : chartFont));
    // With above at 20, offset 4 and two lines of height 15, the text ends at 20 + 4 + 30 = 54.
    return above + offset + metrics.height() * lines.size();
}

void QVXChartTextArea::Draw(QPainter& painter, const QPointF& place, const QVXChartLayout& layout,
                            const QFont& chartFont, QVXColorRef chartForeground) const
{
    if (pictureShown)
    {
        // The file is read anew at each draw. One that cannot be loaded leaves the place empty;
        // the text does not step in.
        QImage picture(pictureFile);
        if (picture.isNull())
            return;
        QSizeF size = picture.size();
        // Only shrinks: 800 x 400 in a plot of 400 x 300 becomes 400 x 200. Anchor, offset and
        // rotation play no part for a picture.
        if (size.width() > layout.plotArea.width() || size.height() > layout.plotArea.height())
            size.scale(layout.plotArea.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(place - QPointF(size.width() / 2, size.height() / 2), size), picture);
        return;
    }

    QFont scaled = ScaledFont(hasFont ? font : chartFont);
    QFontMetricsF metrics(scaled);
    double width = 0.0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    double height = metrics.height() * lines.size();
    bool turned = rotation == 2 || rotation == 3;
    // A quarter turn swaps the sides: text 80 wide and 30 high needs a box 30 wide and 80 high.
    QSizeF box = turned ? QSizeF(height, width) : QSizeF(width, height);
    // East or west, north or south of the place, or both (a corner);
    // a side not named centres the text on the place.
    const int sides = anchor == AnchorCentre ? 0 : anchor;
    // Place 100, offset 8 and box width 80 give left 108 for east, 12 for west and 60 when neither
    // is named.
    double left = place.x() - box.width() / 2;
    if (sides & AnchorEast)
        left = place.x() + offset;
    else if (sides & AnchorWest)
        left = place.x() - offset - box.width();
    double top = place.y() - box.height() / 2;
    if (sides & AnchorNorth)
        top = place.y() - offset - box.height();
    else if (sides & AnchorSouth)
        top = place.y() + offset;
    if (keptInside)
    {
        // The inner max keeps the upper bound at 0 or more, which std::clamp needs; text wider
        // than the chart then starts at 0.
        left = std::clamp(left, 0.0, std::max(0.0, layout.chartSize.width() - box.width()));
        top = std::clamp(top, 0.0, std::max(0.0, layout.chartSize.height() - box.height()));
    }
    QRectF frame(QPointF(left, top), box);
    if (hasBackground)
        painter.fillRect(frame.adjusted(-2, -1, 2, 1), ColourOf(background));
    painter.setPen(QPen(ColourOf(hasForeground ? foreground : chartForeground), 1));
    painter.setBrush(Qt::NoBrush);
    if (border)
        painter.drawRect(frame.adjusted(-2, -1, 2, 1));
    painter.setFont(scaled);
    painter.save();
    // Lines are laid out round the origin in unturned measures, so the same formulas serve every
    // rotation. Positive angles turn clockwise in Qt.
    painter.translate(frame.center());
    if (turned)
        painter.rotate(rotation == 3 ? 90.0 : -90.0);
    for (int line = 0; line < lines.size(); ++line)
    {
        double lineWidth = metrics.horizontalAdvance(lines[line]);
        double lineLeft = -width / 2;
        if (adjust == 1)
            lineLeft = -lineWidth / 2;
        else if (adjust == 2)
            lineLeft = width / 2 - lineWidth;
        // drawText takes the baseline, hence the ascent: two lines of height 15 and ascent 12 have
        // their baselines at -3 and 12.
        painter.drawText(QPointF(lineLeft, -height / 2 + line * metrics.height() + metrics.ascent()),
                         lines[line]);
    }
    painter.restore();
}
