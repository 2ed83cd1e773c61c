#pragma once

#include "QVXColorRef.h"

#include <QFont>
#include <QPointF>
#include <QStringList>
#include <QVariant>

class QPainter;
class QVXChartLayout;

// A text or picture placed on a chart: at pixels, at data values, at a
// data point, or centred on the plot area.
struct QVXChartTextArea
{
    enum AttachMethod
    {
        AttachPixels = 0,
        AttachValues = 1,
        AttachDataPoint = 2,
        AttachPlotArea = 5,
        // Centred in the lower left corner of the chart, clear of the axes' labels.
        AttachLowerLeftCorner = 6,
    };
    // Side of the place where the text lies, or a corner (a vertical and a
    // horizontal side together); other codes centre it.
    enum Anchor
    {
        AnchorEast = 2,
        AnchorSouth = 4,
        AnchorSouthWest = 4 | 8,
        AnchorWest = 8,
        AnchorNorth = 16,
        AnchorNorthWest = 16 | 8,
        AnchorNorthEast = 16 | 2,
        AnchorCentre = 32,
    };

    QStringList lines;
    bool shown = true;
    int attachMethod = AttachPixels;
    double x = 0.0;
    double y = 0.0;
    int attachSet = 0;
    int attachPoint = 0;
    int dataGroup = 1;
    int anchor = AnchorCentre;
    int adjust = 1;
    int offset = 0;
    int rotation = 1;
    bool border = false;
    bool hasBackground = false;
    QVXColorRef background = 0xFFFFFF;
    bool hasForeground = false;
    QVXColorRef foreground = 0;
    bool hasFont = false;
    QFont font;
    // Moved back inside the chart where it would reach past its edges.
    bool keptInside = false;
    // Stands over the frame's top: the top margin leaves it a band of its
    // own under the header.
    bool overFrame = false;
    bool pictureShown = false;
    QString pictureFile;

    // A numbered property (QVXChartTextProperty); false for one it does not know.
    bool SetValue(int property, const QVariant& value);
    // Where it ends, in chart pixels, when it stands over the frame's top
    // below `above` (the header), with the chart's font for one without its
    // own; 0 when it does not stand there.
    double BottomOverFrame(const QFont& chartFont, double above) const;
    // Draws it at its place (chart pixels); the chart's font and foreground
    // serve where it has none of its own.
    void Draw(QPainter& painter, const QPointF& place, const QVXChartLayout& layout, const QFont& chartFont,
              QVXColorRef chartForeground) const;
};
