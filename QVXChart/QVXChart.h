#pragma once

#include "QVXChartAxis.h"
#include "QVXChartCurve.h"
#include "QVXChartData.h"
#include "QVXChartLayout.h"
#include "QVXChartLegend.h"
#include "QVXChartProperty.h"
#include "QVXChartStyle.h"
#include "QVXChartTextArea.h"
#include "QVXChartTitles.h"

#include <QFont>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QPainter;

Q_DECLARE_METATYPE(QVXChartDataPtr)
Q_DECLARE_METATYPE(QVXChartStyle)
Q_DECLARE_METATYPE(QVXChartStyleList)

// A two-dimensional chart that paints itself on any QPainter: a widget, a
// printer, a PDF, an SVG or an image get the same picture. It holds two
// curves (data objects on the left and the right Y axis, with their styles
// and chart types), three axes, the header and footer titles, the legend,
// marker lines and text areas. Settings arrive as numbered properties
// (QVXChartProperty.h), which land on those elements, or through the typed
// members.
//
// Drawing changes nothing in the chart: it works out the axis ranges in
// force and where everything goes, paints, and returns that layout, which
// the caller keeps to map clicks and to draw live points later.
//
// Drawing works in the chart's own pixels (QVX_CHART_Width by
// QVX_CHART_Height, or the target rectangle at 96 pixels per inch when no
// size is set) and scales them to the target rectangle, so fonts (given in
// points) and line widths keep their proportions on every device.
//
// Order of painting: fills (areas, bands between two sets), grid, data,
// markers; then axes, ticks and labels on top, so data never hides an axis.
// The data stay a margin (QVX_CHART_DataMargin) inside the frame.
class QVXChart
{
public:
    enum ChartType
    {
        Plot = QVXChartCurve::Plot,
        Bar = QVXChartCurve::Bar,
        StackingBar = QVXChartCurve::StackingBar,
        Pie = QVXChartCurve::Pie, // drawn as a plot
        Area = QVXChartCurve::Area,
    };
    enum AxisId
    {
        XAxis = 0,
        YAxis = 1,
        Y2Axis = 2,
    };
    // One point symbol as the chart draws it, centred at a point (also the
    // pictures of the symbol lists on the property pages).
    static void DrawPointSymbol(QPainter& painter, const QPointF& centre, const QVXChartStyle& style);
    // Bits of CheckAxisBounds.
    enum BoundsBits
    {
        XBelowMin = 1,
        XAboveMax = 2,
        YBelowMin = 4,
        YAboveMax = 8,
    };

    QVXChart();
    ~QVXChart();
    QVXChart(const QVXChart&) = delete;
    QVXChart& operator=(const QVXChart&) = delete;

    // Numbered properties. Setting QVX_CHART_Repaint to 1 (or any property
    // outside a batch) calls the repaint callback.
    void SetValue(int property, const QVariant& value);
    void SetValues(std::initializer_list<std::pair<int, QVariant>> values);
    // The stored value; the axis ends answer the range in force (computed
    // when automatic).
    QVariant GetValue(int property) const;
    // A font from "face,points" (QVX_CHART_Font, QVX_CHART_HeaderFont ...).
    void SetPropString(int property, const std::string& fontSpec);

    void SetRepaintCallback(std::function<void()> callback) { m_repaintCallback = std::move(callback); }
    bool IsRepaintHeld() const { return m_repaintHeld; }

    // Data objects: group 1 (left Y axis) and 2 (right Y axis).
    void SetData(int group, QVXChartDataPtr data);
    QVXChartDataPtr GetData(int group) const;
    void SetChartType(int group, int type);
    void SetDataStyle(int group, int set, const QVXChartStyle& style);
    QVXChartStyle GetDataStyle(int group, int set) const;
    void SetDataStyles(int group, const QVXChartStyleList& styles);
    void SetDefaultStyle(int group, const QVXChartStyle& style);

    // An axis's settings; the range in force is the layout's (or GetValue's).
    QVXChartAxis& Axis(AxisId axis) { return m_axes[axis]; }
    const QVXChartAxis& Axis(AxisId axis) const { return m_axes[axis]; }
    // Three-dimensional bars: depth in per cent of the bar width, and the
    // view's elevation and rotation in degrees.
    void SetBar3D(int depthPercent, double elevationDegrees, double rotationDegrees);

    void SetHeader(const QStringList& lines) { m_titles.SetHeader(lines); }
    void SetFooter(const QStringList& lines) { m_titles.SetFooter(lines); }
    void SetFooterLine(int line, const QString& text) { m_titles.SetFooterLine(line, text); }

    // Text areas, addressed by the handle CreateTextArea returns.
    int CreateTextArea();
    void DestroyTextArea(int handle);
    bool SetTextAreaValue(int handle, int property, const QVariant& value);
    QVXChartTextArea* TextArea(int handle);

    // Paints the whole chart into the rectangle and returns where it put
    // things and the axis ranges in force; keep it to map clicks on that
    // rectangle later.
    QVXChartLayout Draw(QPainter& painter, const QRectF& target) const;
    // Paints only the points of a set from fromPoint to its last point, with
    // the mapping of a layout Draw returned; for live drawing into a cached
    // picture.
    void DrawNewestPoints(QPainter& painter, const QVXChartLayout& layout, int group, int set,
                          int fromPoint) const;
    // The room (chart pixels) around the plot: axes, labels, titles, header,
    // footer and legend. The cells of a montage measure what each needs and
    // all take the largest, so every cell of one montage shares one plot
    // size whatever its own labels or legend need.
    struct Room
    {
        double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
        Room Widened(const Room& other) const
        {
            return {std::max(left, other.left), std::max(right, other.right), std::max(top, other.top),
                    std::max(bottom, other.bottom)};
        }
    };
    // What the chart as set now needs in the target rectangle (draws nothing).
    Room MeasureRoom(const QPainter& painter, const QRectF& target) const;
    // The least room every following Draw leaves (an empty Room: none).
    void SetMinimumRoom(const Room& room) { m_minimumRoom = room; }
    // Whether the newest point of a set lies outside the axes of a drawing
    // (BoundsBits; 0 inside).
    int CheckAxisBounds(const QVXChartLayout& layout, int group, int set) const;

    // A band filled between two sets of a group (upper edge forward, lower
    // edge back), under the grid and the lines. Holes are left out of the
    // edges; the band shows only while both sets are shown.
    void AddFillBetween(int group, int upperSet, int lowerSet, QVXColorRef colour,
                        int fillPattern = QVXChartFill::Solid);
    void ClearFillBetween() { m_fills.clear(); }
    // Horizontal data units per vertical data unit of the same length (0.5
    // for 1 L of volume across per 2 L/s of flow up); 0 lets the plot fill
    // its space. Also QVX_CHART_DataAspect.
    void SetDataAspect(double horizontalPerVertical) { m_dataAspect = std::max(0.0, horizontalPerVertical); }
    // Colour, pattern and width of both marker lines (unset: thin dashes in the foreground colour).
    void SetMarkerStyle(const QVXChartStyle& style)
    {
        m_markerStyle = style;
        m_hasMarkerStyle = true;
    }

private:
    QVXChartCurve& CurveOf(int group) { return m_curves[group == 2 ? 1 : 0]; }
    const QVXChartCurve& CurveOf(int group) const { return m_curves[group == 2 ? 1 : 0]; }
    void RequestRepaint();
    void SetAxisEnd(AxisId axis, bool maximum, const QVariant& value);
    struct FillBetween
    {
        int group;
        int upperSet;
        int lowerSet;
        QVXColorRef colour;
        int fillPattern;
    };
    // What placing the chart found besides the layout.
    struct Placement
    {
        // How far the aspect lock moved the frame in from the top (and
        // bottom): the header and footer move with it, so they stay with
        // their plot.
        double titleShift = 0.0;
        double axisRoomRight = 0.0;
        Room needed;
    };

    QSizeF SizeFor(const QPainter& painter, const QRectF& target) const;
    // The axes with the ranges in force, into the layout.
    void ComputeAxes(QVXChartLayout& layout) const;
    // The frame and plot area at this size, into the layout (its axes computed).
    Placement Place(const QSizeF& size, const Room& minimum, QVXChartLayout& layout) const;
    std::vector<QVXChartLegend::Entry> LegendEntries() const;
    void DrawMarkers(QPainter& painter, const QVXChartLayout& layout) const;
    void DrawTextAreas(QPainter& painter, const QVXChartLayout& layout) const;

    std::map<int, QVariant> m_values;
    std::function<void()> m_repaintCallback;
    bool m_repaintHeld = false;
    QVXChartCurve m_curves[2] = {QVXChartCurve(1), QVXChartCurve(2)};
    QVXChartAxis m_axes[3];
    QVXChartTitles m_titles;
    QVXChartLegend m_legend;
    QVXColorRef m_background = 0xFFFFFF;
    QVXColorRef m_foreground = 0;
    QVXColorRef m_gridColour = 0xC0C0C0;
    QFont m_font;
    bool m_y2Shown = false;
    bool m_inverted = false;
    bool m_xMarkerShown = false;
    bool m_yMarkerShown = false;
    double m_xMarker = 0.0;
    double m_yMarker = 0.0;
    bool m_hasMarkerStyle = false;
    QVXChartStyle m_markerStyle;
    double m_width = 0.0;
    double m_height = 0.0;
    double m_margins[4] = {-1, -1, -1, -1}; // bottom, left, right, top
    QVXChartCurve::Bar3D m_bar3d;
    std::map<int, QVXChartTextArea> m_textAreas;
    int m_nextTextArea = 1;
    bool m_frameShown = false;
    double m_dataMargin = 4.0;
    double m_dataAspect = 0.0;
    Room m_minimumRoom;
    std::vector<FillBetween> m_fills;
};
