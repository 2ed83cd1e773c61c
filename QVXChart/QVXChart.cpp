/*
 * Turns stored settings and two data curves into a painted chart, and answers the layout that
 * painting used. Settings come in through SetValue or the typed setters and land on the curves,
 * axes, titles, legend or plain members; the numbered ones also ask for a repaint. Draw then runs
 * in a fixed order: SizeFor gives the chart's pixel size, ComputeAxes copies the axes into a
 * layout and finds their ranges, and Place measures labels against those ranges to fix the frame.
 * MeasureRoom follows the same path without painting, while DrawNewestPoints and CheckAxisBounds
 * work from a layout the caller kept.
 */
#include "QVXChart.h"

#include "QVXChartAxesPainter.h"
#include "QVXChartFont.h"
#include "QVXChartPaint.h"
#include "QVXChartValue.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace QVXChartPaint;
using QVXChartValue::ToDouble;
using QVXChartValue::ToInt;

namespace
{
// Picks the layout's copy of an axis, which carries the computed range, rather than the settings
// in m_axes. Whatever is neither X nor Y answers the right-hand axis.
const QVXChartAxis& AxisIn(const QVXChartLayout& layout, QVXChart::AxisId axis)
{
    return axis == QVXChart::XAxis ? layout.x : axis == QVXChart::YAxis ? layout.y : layout.y2;
}
} // namespace

void QVXChart::DrawPointSymbol(QPainter& painter, const QPointF& centre, const QVXChartStyle& style)
{
    DrawSymbol(painter, centre, style);
}

QVXChart::QVXChart() : m_font(QVXChartFont::FromDescription("Arial,8")) {}

QVXChart::~QVXChart() = default;

// Does nothing while repainting is held or when no callback is set. A request made during a hold
// is not remembered: releasing the hold makes its own request.
void QVXChart::RequestRepaint()
{
    if (!m_repaintHeld && m_repaintCallback)
        m_repaintCallback();
}

// An invalid or null value hands this end of the axis back to automatic; a value that holds
// something makes it manual. The two ends are independent, so a chart can fix its minimum and let
// the maximum follow the data.
void QVXChart::SetAxisEnd(AxisId axis, bool maximum, const QVariant& value)
{
    QVXChartAxis& target = m_axes[axis];
    bool manual = value.isValid() && !value.isNull();
    if (maximum)
    {
        target.maxIsManual = manual;
        target.manualMax = ToDouble(value);
    }
    else
    {
        target.minIsManual = manual;
        target.manualMin = ToDouble(value);
    }
}

void QVXChart::SetValue(int property, const QVariant& value)
{
    // Keeps the value as it was given, before conversion or clamping. A QVX_CHART_DataMargin of -3
    // is therefore read back as -3 although the chart draws with 0.
    m_values[property] = value;
    switch (property)
    {
    case QVX_CHART_Repaint:
        // Zero starts the hold. Any other number ends it, and the RequestRepaint at the end of
        // this method then calls the callback at once.
        m_repaintHeld = ToInt(value) == 0;
        break;
    case QVX_CHART_LegendShow:
        m_legend.SetShown(ToInt(value) != 0);
        break;
    case QVX_CHART_Y2Show:
        m_y2Shown = ToInt(value) != 0;
        break;
    case QVX_CHART_Inverted:
        m_inverted = ToInt(value) != 0;
        break;
    case QVX_CHART_XMarkerShow:
        m_xMarkerShown = ToInt(value) != 0;
        break;
    case QVX_CHART_YMarkerShow:
        m_yMarkerShown = ToInt(value) != 0;
        break;
    case QVX_CHART_XReversed:
        m_axes[XAxis].reversed = ToInt(value) != 0;
        break;
    case QVX_CHART_YReversed:
        m_axes[YAxis].reversed = ToInt(value) != 0;
        break;
    case QVX_CHART_Background:
        m_background = QVXColorRef(ToInt(value));
        break;
    case QVX_CHART_Foreground:
        m_foreground = QVXColorRef(ToInt(value));
        break;
    case QVX_CHART_HeaderColour:
        m_titles.SetHeaderColour(QVXColorRef(ToInt(value)));
        break;
    case QVX_CHART_FooterColour:
        m_titles.SetFooterColour(QVXColorRef(ToInt(value)));
        break;
    case QVX_CHART_GridColour:
        m_gridColour = QVXColorRef(ToInt(value));
        break;
    case QVX_CHART_Data:
    case QVX_CHART_Data2:
        // A variant holding some other type yields a default-constructed pointer, so passing an
        // empty value takes the data away from the group.
        SetData(property == QVX_CHART_Data ? 1 : 2, value.value<QVXChartDataPtr>());
        break;
    case QVX_CHART_DefaultStyle:
    case QVX_CHART_DefaultStyle2:
        SetDefaultStyle(property == QVX_CHART_DefaultStyle ? 1 : 2, value.value<QVXChartStyle>());
        break;
    case QVX_CHART_DataStyles:
    case QVX_CHART_DataStyles2:
        SetDataStyles(property == QVX_CHART_DataStyles ? 1 : 2, value.value<QVXChartStyleList>());
        break;
    case QVX_CHART_Width:
        // Zero, and a negative number clamped to it, means no fixed size: SizeFor then derives
        // this side from the target rectangle.
        m_width = std::max(0.0, ToDouble(value));
        break;
    case QVX_CHART_Height:
        m_height = std::max(0.0, ToDouble(value));
        break;
    case QVX_CHART_XLabelSpacing:
        m_axes[XAxis].labelSpacing = std::max(0.0, ToDouble(value));
        break;
    case QVX_CHART_YLabelSpacing:
        m_axes[YAxis].labelSpacing = std::max(0.0, ToDouble(value));
        break;
    case QVX_CHART_Y2LabelSpacing:
        m_axes[Y2Axis].labelSpacing = std::max(0.0, ToDouble(value));
        break;
    case QVX_CHART_XOrigin:
        // Setting an origin marks it manual whatever the value, unlike the axis ends, where an
        // empty value means automatic.
        m_axes[XAxis].origin = ToDouble(value);
        m_axes[XAxis].originIsManual = true;
        break;
    case QVX_CHART_YOrigin:
        m_axes[YAxis].origin = ToDouble(value);
        m_axes[YAxis].originIsManual = true;
        break;
    case QVX_CHART_XMarker:
        m_xMarker = ToDouble(value);
        break;
    case QVX_CHART_YMarker:
        m_yMarker = ToDouble(value);
        break;
    case QVX_CHART_XGridSpacing:
        m_axes[XAxis].gridSpacing = std::max(0.0, ToDouble(value));
        break;
    case QVX_CHART_YGridSpacing:
        m_axes[YAxis].gridSpacing = std::max(0.0, ToDouble(value));
        break;
    case QVX_CHART_Y2GridSpacing:
        m_axes[Y2Axis].gridSpacing = std::max(0.0, ToDouble(value));
        break;
    case QVX_CHART_XGridShow:
        m_axes[XAxis].gridShown = ToInt(value) != 0;
        break;
    case QVX_CHART_YGridShow:
        m_axes[YAxis].gridShown = ToInt(value) != 0;
        break;
    case QVX_CHART_XMax:
        SetAxisEnd(XAxis, true, value);
        break;
    case QVX_CHART_YMax:
        SetAxisEnd(YAxis, true, value);
        break;
    case QVX_CHART_Y2Max:
        SetAxisEnd(Y2Axis, true, value);
        break;
    case QVX_CHART_XMin:
        SetAxisEnd(XAxis, false, value);
        break;
    case QVX_CHART_YMin:
        SetAxisEnd(YAxis, false, value);
        break;
    case QVX_CHART_Y2Min:
        SetAxisEnd(Y2Axis, false, value);
        break;
    case QVX_CHART_Font:
        // Qt can also convert a string to QFont, so canConvert alone would catch descriptions such
        // as "Arial,8". The exact type check sends those to FromDescription instead.
        m_font = value.canConvert<QFont>() && value.typeId() == QMetaType::QFont
                     ? value.value<QFont>()
                     : QVXChartFont::FromDescription(value.toString().toStdString());
        break;
    case QVX_CHART_HeaderFont:
        m_titles.SetHeaderFont(QVXChartFont::FromDescription(value.toString().toStdString()));
        break;
    case QVX_CHART_FooterFont:
        m_titles.SetFooterFont(QVXChartFont::FromDescription(value.toString().toStdString()));
        break;
    case QVX_CHART_MarginBottom:
    case QVX_CHART_MarginLeft:
    case QVX_CHART_MarginRight:
    case QVX_CHART_MarginTop:
        // Needs the four margin ids to be consecutive in the order bottom, left, right, top, which
        // is the order of m_margins: the right margin lands in slot 2. Place uses a value of 0 or
        // more as it stands, and a negative one brings back the computed margin.
        m_margins[property - QVX_CHART_MarginBottom] = ToDouble(value);
        break;
    case QVX_CHART_XTitle:
        m_axes[XAxis].title = value.toString();
        break;
    case QVX_CHART_YTitle:
        m_axes[YAxis].title = value.toString();
        break;
    case QVX_CHART_Y2Title:
        m_axes[Y2Axis].title = value.toString();
        break;
    case QVX_CHART_HeaderStrings:
        m_titles.SetHeader(value.toStringList());
        break;
    case QVX_CHART_FooterStrings:
        m_titles.SetFooter(value.toStringList());
        break;
    case QVX_CHART_XValueLabels:
    {
        // The new list replaces the old labels as a whole. An entry that isn't a pair of value and
        // text is dropped, and the rest are still taken.
        m_axes[XAxis].valueLabels.clear();
        for (const QVariant& entry : value.toList())
        {
            QVariantList pair = entry.toList();
            if (pair.size() == 2)
                m_axes[XAxis].valueLabels.push_back({ToDouble(pair[0]), pair[1].toString()});
        }
        break;
    }
    case QVX_CHART_XAnnotation:
        m_axes[XAxis].annotationMethod = ToInt(value);
        break;
    case QVX_CHART_YAnnotation:
        m_axes[YAxis].annotationMethod = ToInt(value);
        break;
    case QVX_CHART_YTitleRotation:
        m_axes[YAxis].titleRotation = ToInt(value);
        break;
    case QVX_CHART_Y2TitleRotation:
        m_axes[Y2Axis].titleRotation = ToInt(value);
        break;
    case QVX_CHART_XPrecision:
    case QVX_CHART_YPrecision:
    case QVX_CHART_Y2Precision:
        // The offset from the X id serves as the axis index, so the X, Y and Y2 ids must be
        // consecutive, in the order of AxisId. The same holds for the label ends, labels apart and
        // axis show cases below. Anything under -1 is stored as -1.
        m_axes[property - QVX_CHART_XPrecision].precision = std::max(-1, ToInt(value));
        break;
    case QVX_CHART_XLabelEnds:
    case QVX_CHART_YLabelEnds:
    case QVX_CHART_Y2LabelEnds:
        m_axes[property - QVX_CHART_XLabelEnds].labelEnds = ToInt(value) != 0;
        break;
    case QVX_CHART_XLabelsApart:
    case QVX_CHART_YLabelsApart:
    case QVX_CHART_Y2LabelsApart:
        m_axes[property - QVX_CHART_XLabelsApart].labelsKeptApart = ToInt(value) != 0;
        break;
    case QVX_CHART_XLabelAngle:
        // Only upright or level labels exist: 90 is kept and any other angle, such as 45, becomes
        // 0.
        m_axes[XAxis].labelAngle = ToInt(value) == 90 ? 90 : 0;
        break;
    case QVX_CHART_XPowerOfTenLabels:
        m_axes[XAxis].powerOfTenLabels = ToInt(value) != 0;
        break;
    case QVX_CHART_XLogarithmic:
        m_axes[XAxis].logarithmic = ToInt(value) != 0;
        break;
    case QVX_CHART_XMinorTicks:
    case QVX_CHART_YMinorTicks:
        // Only the X and Y ids are used as an offset here; Y2 has its own case, so its id need not
        // follow them. Any non-zero number becomes 1.
        m_axes[property - QVX_CHART_XMinorTicks].minorTicks = ToInt(value) != 0 ? 1 : 0;
        break;
    case QVX_CHART_Y2MinorTicks:
        m_axes[Y2Axis].minorTicks = ToInt(value) != 0 ? 1 : 0;
        break;
    case QVX_CHART_XAxisShow:
    case QVX_CHART_YAxisShow:
    case QVX_CHART_Y2AxisShow:
        m_axes[property - QVX_CHART_XAxisShow].shown = ToInt(value) != 0;
        break;
    case QVX_CHART_FrameShow:
        m_frameShown = ToInt(value) != 0;
        break;
    case QVX_CHART_DataAspect:
        SetDataAspect(ToDouble(value));
        break;
    case QVX_CHART_DataMargin:
        m_dataMargin = std::max(0.0, ToDouble(value));
        break;
    case QVX_CHART_Type:
        SetChartType(1, ToInt(value));
        break;
    case QVX_CHART_Type2:
        SetChartType(2, ToInt(value));
        break;
    // An id without a case is still stored in m_values and can be read back with GetValue; it also
    // asks for a repaint.
    default:
        break;
    }
    RequestRepaint();
}

// Applies the settings in list order under a hold, so that a batch of ordinary properties ends in
// one callback instead of one for each entry. If the caller already held repainting, the final
// request stays silent too.
void QVXChart::SetValues(std::initializer_list<std::pair<int, QVariant>> values)
{
    bool held = m_repaintHeld;
    m_repaintHeld = true;
    for (const auto& [property, value] : values)
        SetValue(property, value);
    // The flag is off here only if the batch itself released it with QVX_CHART_Repaint. Putting
    // the old hold back would undo that release, so it is restored only while the flag is still
    // on.
    if (m_repaintHeld)
        m_repaintHeld = held;
    RequestRepaint();
}

QVariant QVXChart::GetValue(int property) const
{
    switch (property)
    {
    case QVX_CHART_XMin:
    case QVX_CHART_XMax:
    case QVX_CHART_YMin:
    case QVX_CHART_YMax:
    case QVX_CHART_Y2Min:
    case QVX_CHART_Y2Max:
    {
        // The ends are worked out anew on each call, from the present data and settings, with the
        // same ComputeAxes that Draw uses. The answer therefore matches what a drawing made now
        // would show.
        QVXChartLayout layout;
        ComputeAxes(layout);
        static const AxisId axes[] = {XAxis, YAxis, Y2Axis, XAxis, YAxis, Y2Axis};
        // Counts from the X maximum, which needs the ids in the order of the table: three maxima,
        // then three minima. The Y minimum gives index 4, which is the Y axis in the table and,
        // being 3 or more, answers Min().
        int index = property - QVX_CHART_XMax;
        const QVXChartAxis& axis = AxisIn(layout, axes[index]);
        return index < 3 ? axis.Max() : axis.Min();
    }
    case QVX_CHART_Width:
        // Size, data and footer are read from the live members: clamping changes the sizes, and
        // SetData and SetFooterLine change the others without writing to m_values.
        return m_width;
    case QVX_CHART_Height:
        return m_height;
    case QVX_CHART_Data:
        return QVariant::fromValue(GetData(1));
    case QVX_CHART_Data2:
        return QVariant::fromValue(GetData(2));
    case QVX_CHART_FooterStrings:
        return m_titles.Footer();
    default:
    {
        auto found = m_values.find(property);
        // A property that was never set through SetValue gives an invalid QVariant, not the
        // chart's built-in default.
        return found == m_values.end() ? QVariant() : found->second;
    }
    }
}

// Goes through SetValue, so the text is converted by the property's own case, is stored for
// GetValue and asks for a repaint.
void QVXChart::SetPropString(int property, const std::string& fontSpec)
{
    SetValue(property, QString::fromStdString(fontSpec));
}

// Like the other typed setters for curves below, this changes the curve without asking for a
// repaint; the same change made through SetValue does ask. CurveOf treats any group other than 2
// as group 1.
void QVXChart::SetData(int group, QVXChartDataPtr data)
{
    CurveOf(group).SetData(std::move(data));
}

QVXChartDataPtr QVXChart::GetData(int group) const
{
    return CurveOf(group).Data();
}

void QVXChart::SetChartType(int group, int type)
{
    CurveOf(group).SetType(type);
}

void QVXChart::SetDataStyle(int group, int set, const QVXChartStyle& style)
{
    CurveOf(group).SetStyle(set, style);
}

QVXChartStyle QVXChart::GetDataStyle(int group, int set) const
{
    return CurveOf(group).Style(set);
}

void QVXChart::SetDataStyles(int group, const QVXChartStyleList& styles)
{
    CurveOf(group).SetStyles(styles);
}

void QVXChart::SetDefaultStyle(int group, const QVXChartStyle& style)
{
    CurveOf(group).SetDefaultStyle(style);
}

// Out-of-range settings are pulled to the nearest limit: 150 per cent, 60 and -5 degrees become
// 100, 45 and 0. A depth of 0 also drops the extra headroom that Place adds for bars with depth.
void QVXChart::SetBar3D(int depthPercent, double elevationDegrees, double rotationDegrees)
{
    m_bar3d.depthPercent = std::clamp(depthPercent, 0, 100);
    m_bar3d.elevation = std::clamp(elevationDegrees, 0.0, 45.0);
    m_bar3d.rotation = std::clamp(rotationDegrees, 0.0, 45.0);
}

// The group is reduced to 1 or 2 by the same rule as CurveOf. Bands add up until ClearFillBetween
// and are painted in the order they were added, so a later one covers an earlier one where they
// overlap.
void QVXChart::AddFillBetween(int group, int upperSet, int lowerSet, QVXColorRef colour, int fillPattern)
{
    m_fills.push_back({group == 2 ? 2 : 1, upperSet, lowerSet, colour, fillPattern});
}

int QVXChart::CreateTextArea()
{
    // Handles count up from 1 and are not reused after DestroyTextArea, so an old handle can't
    // come to mean a newer area.
    int handle = m_nextTextArea++;
    m_textAreas[handle] = QVXChartTextArea();
    return handle;
}

void QVXChart::DestroyTextArea(int handle)
{
    m_textAreas.erase(handle);
}

// Gives null for an unknown handle. The pointer stays valid until that area is destroyed, since
// adding or removing other map entries doesn't move it. Changes made through it ask for no
// repaint; SetTextAreaValue does that.
QVXChartTextArea* QVXChart::TextArea(int handle)
{
    auto found = m_textAreas.find(handle);
    return found == m_textAreas.end() ? nullptr : &found->second;
}

// Answers false, without a repaint, for an unknown handle or when the area itself refuses the
// property.
bool QVXChart::SetTextAreaValue(int handle, int property, const QVariant& value)
{
    QVXChartTextArea* area = TextArea(handle);
    if (area == nullptr || !area->SetValue(property, value))
        return false;
    RequestRepaint();
    return true;
}

// Works on copies of the axes, which is how drawing and GetValue can stay const. Both curves share
// one X range, while each has its own Y range. A curve without data leaves its Y range at low =
// infinity and high = -infinity, and ComputeRange receives it in that form.
void QVXChart::ComputeAxes(QVXChartLayout& layout) const
{
    layout.x = m_axes[XAxis];
    layout.y = m_axes[YAxis];
    layout.y2 = m_axes[Y2Axis];
    // Starting the lows at infinity and the highs at -infinity lets the first real value replace
    // them through min and max, with no separate flag for "nothing seen yet".
    const double none = std::numeric_limits<double>::infinity();
    double xLow = none, xHigh = -none;
    double yLow[2] = {none, none}, yHigh[2] = {-none, -none};
    bool anyBars = false;
    double smallestSpacing = none;
    for (int index = 0; index < 2; ++index)
    {
        const QVXChartCurve& curve = m_curves[index];
        if (!curve.Data())
            continue;
        const QVXChartCurve::Extent extent =
            curve.DataExtent(layout.x.logarithmic, (index == 0 ? layout.y : layout.y2).logarithmic);
        xLow = std::min(xLow, extent.xLow);
        xHigh = std::max(xHigh, extent.xHigh);
        yLow[index] = extent.yLow;
        yHigh[index] = extent.yHigh;
        smallestSpacing = std::min(smallestSpacing, extent.barSpacing);
        anyBars = anyBars || curve.IsBars();
    }
    // Bars are centred on their X value, so the range grows by half a spacing at each end to keep
    // the outer ones whole. Bars at 1, 2 and 3 give 0.5 to 3.5. With no spacing to go by, as for a
    // single bar, 1 is used. The test on the lows and highs leaves a range without points alone.
    if (anyBars && xLow <= xHigh)
    {
        double half = (smallestSpacing == none ? 1.0 : smallestSpacing) / 2.0;
        xLow -= half;
        xHigh += half;
    }
    layout.x.ComputeRange(xLow, xHigh);
    layout.y.ComputeRange(yLow[0], yHigh[0]);
    layout.y2.ComputeRange(yLow[1], yHigh[1]);
}

// Each side is either the size set for the chart or the target converted from device dots to
// reference pixels. At 96 reference pixels per inch, a target 2400 dots wide on a 300 dpi printer
// becomes 768 pixels. The result is at least 1 by 1, because Draw divides by it.
QSizeF QVXChart::SizeFor(const QPainter& painter, const QRectF& target) const
{
    double dpiX = REFERENCE_DPI, dpiY = REFERENCE_DPI;
    if (painter.device() != nullptr)
    {
        dpiX = painter.device()->logicalDpiX();
        dpiY = painter.device()->logicalDpiY();
    }
    double width = m_width > 0 ? m_width : target.width() * REFERENCE_DPI / std::max(1.0, dpiX);
    double height = m_height > 0 ? m_height : target.height() * REFERENCE_DPI / std::max(1.0, dpiY);
    return QSizeF(std::max(1.0, width), std::max(1.0, height));
}

// Used both by Place, to reserve room, and by Draw, to paint the legend, so the two work from the
// same entries.
std::vector<QVXChartLegend::Entry> QVXChart::LegendEntries() const
{
    std::vector<QVXChartLegend::Entry> entries;
    for (const QVXChartCurve& curve : m_curves)
        curve.AddLegendEntries(entries);
    return entries;
}

// Needs the layout's axes computed first, since label widths depend on the ranges. Margins are
// settled in a strict order: what the chart itself needs, then the minimum room, then explicit
// margins, which win even when smaller. Only then does the aspect lock shrink the frame inside
// what is left.
QVXChart::Placement QVXChart::Place(const QSizeF& size, const Room& minimum, QVXChartLayout& layout) const
{
    Placement placement;
    layout.chartSize = size;
    layout.inverted = m_inverted;
    QFontMetricsF labels(ScaledFont(m_font));

    // An inverted chart runs Y along the bottom and X up the left side, so measuring goes by
    // position rather than by axis name. The right-hand axis gets no room when inverted.
    const QVXChartAxis& bottomAxis = m_inverted ? layout.y : layout.x;
    const QVXChartAxis& leftAxis = m_inverted ? layout.x : layout.y;
    const bool rightAxisShown = m_y2Shown && !m_inverted && layout.y2.shown;

    double widestLeftLabel = 0.0;
    if (leftAxis.shown)
        for (double value : leftAxis.LabelValues())
            widestLeftLabel = std::max(widestLeftLabel, labels.horizontalAdvance(leftAxis.LabelText(value)));
    double widestRightLabel = 0.0;
    if (rightAxisShown)
        for (double value : layout.y2.LabelValues())
            widestRightLabel =
                std::max(widestRightLabel, labels.horizontalAdvance(layout.y2.LabelText(value)));

    const double headerHeight = m_titles.HeaderHeight();
    double top = GAP + headerHeight + labels.height() / 2;
    double bottom = GAP + m_titles.FooterHeight() + GAP;
    if (bottomAxis.shown)
        bottom += TICK_LENGTH + QVXChartAxesPainter::BottomLabelDepth(bottomAxis, labels);
    if (!bottomAxis.title.isEmpty())
        bottom += labels.height() + GAP;
    double left = GAP + (leftAxis.shown ? widestLeftLabel + TICK_LENGTH + GAP : 0.0);
    // An upright title stands beside the labels and takes width. With rotation 0 it takes no width
    // here but a line of height above the frame, added just below.
    if (!leftAxis.title.isEmpty())
        left += (leftAxis.titleRotation == 0 ? 0.0 : labels.height() + GAP);
    if (!leftAxis.title.isEmpty() && leftAxis.titleRotation == 0)
        top += labels.height() + GAP;
    // Room for half of the last bottom label.
    double right = GAP + labels.horizontalAdvance(QStringLiteral("0000")) / 2;
    if (rightAxisShown)
    {
        // Replaces the half-label allowance instead of adding to it, since the axis labels already
        // take more room on this side.
        right = GAP + widestRightLabel + TICK_LENGTH + GAP;
        if (!layout.y2.title.isEmpty())
            right += layout.y2.titleRotation == 0 ? 0.0 : labels.height() + GAP;
    }
    // Noted before the legend's share is added, so that Draw can tell the legend how much of the
    // right side belongs to the axis.
    placement.axisRoomRight = right;
    right += m_legend.Room(labels, LegendEntries());
    if (m_bar3d.depthPercent > 0)
        top += GAP * 3;
    // A text area reaching below the header can push the frame down. The largest demand counts,
    // not the sum, so areas side by side don't add up.
    for (const auto& [id, area] : m_textAreas)
        top = std::max(top, area.BottomOverFrame(m_font, GAP + headerHeight));

    // Recorded before the minimum room and explicit margins come in, so MeasureRoom reports the
    // chart's own need, not a size imposed on it.
    placement.needed = {left, right, top, bottom};
    left = std::max(left, minimum.left);
    right = std::max(right, minimum.right);
    top = std::max(top, minimum.top);
    bottom = std::max(bottom, minimum.bottom);
    // Explicit margins (pixels) override the computed ones.
    if (m_margins[0] >= 0)
        bottom = m_margins[0];
    if (m_margins[1] >= 0)
        left = m_margins[1];
    if (m_margins[2] >= 0)
        right = m_margins[2];
    if (m_margins[3] >= 0)
        top = m_margins[3];
    // Margins larger than the chart still leave a frame of 1 pixel, so the size never turns zero
    // or negative.
    double width = std::max(1.0, size.width() - left - right);
    double height = std::max(1.0, size.height() - top - bottom);
    QRectF frame(left, top, width, height);
    // The margin is limited to a quarter of the shorter side, so at least half of it stays for
    // data: with a frame 8 pixels high, a margin of 4 becomes 2. Bars on either curve remove it
    // for both.
    double margin = std::clamp(m_dataMargin, 0.0, std::min(width, height) / 4);
    // Bars stand on their axis.
    for (const QVXChartCurve& curve : m_curves)
        if (curve.Data() && curve.IsBars())
            margin = 0.0;

    // Aspect lock: the data area shrinks (centred) in one direction until a
    // length shows the asked number of horizontal units per vertical unit.
    const QVXChartAxis& across = bottomAxis;
    const QVXChartAxis& up = leftAxis;
    // The lock needs a constant length per unit, which a logarithmic axis doesn't have, so one
    // such axis switches it off.
    if (m_dataAspect > 0 && !across.logarithmic && !up.logarithmic)
    {
        double acrossSpan = std::fabs(across.Max() - across.Min());
        double upSpan = std::fabs(up.Max() - up.Min());
        double dataWidth = width - 2 * margin;
        double dataHeight = height - 2 * margin;
        if (acrossSpan > 0 && upSpan > 0 && dataWidth > 0 && dataHeight > 0)
        {
            // With 6 units across, 12 up, an aspect of 0.5 and a data height of 300, the wanted
            // width is 6 * 300 / (12 * 0.5) = 300, or 50 pixels per unit across and 25 up. If 400
            // are available, 50 come off each side. If only 200 are, the height shrinks to 200
            // instead and the frame moves in 50 at top and bottom.
            double wantedWidth = acrossSpan * dataHeight / (upSpan * m_dataAspect);
            if (wantedWidth <= dataWidth)
                frame.adjust((dataWidth - wantedWidth) / 2, 0, -(dataWidth - wantedWidth) / 2, 0);
            else
            {
                double wantedHeight = upSpan * m_dataAspect * dataWidth / acrossSpan;
                placement.titleShift = (dataHeight - wantedHeight) / 2;
                frame.adjust(0, placement.titleShift, 0, -placement.titleShift);
            }
        }
    }
    // The margin is taken off after the lock. The lock's sizes were those of the data area without
    // margin, so the plot area comes out at exactly the locked proportions.
    layout.frame = frame;
    layout.plotArea = frame.adjusted(margin, margin, -margin, -margin);
    return placement;
}

// Compares with the axes of the given drawing, not with ranges recomputed now, since the question
// is whether that picture still holds the point. No data, an empty set and a hole all answer 0,
// the same as a point inside.
int QVXChart::CheckAxisBounds(const QVXChartLayout& layout, int group, int set) const
{
    const QVXChartDataPtr& data = CurveOf(group).Data();
    if (!data)
        return 0;
    // The last point is capped at the number of points less one; an empty set gives -1 and ends
    // here.
    int last = std::min(data->GetLastPoint(set), data->GetNumPoints(set) - 1);
    if (last < 0)
        return 0;
    double x = data->GetXElement(set, last);
    double y = data->GetYElement(set, last);
    if (data->IsHole(x, y))
        return 0;
    const QVXChartAxis& xAxis = layout.x;
    const QVXChartAxis& yAxis = group == 2 ? layout.y2 : layout.y;
    // One bit for each side crossed, so a point right of the X range and under the Y range gives 2
    // + 4 = 6. A value exactly on an end counts as inside.
    int bits = 0;
    if (x < xAxis.Min())
        bits |= XBelowMin;
    if (x > xAxis.Max())
        bits |= XAboveMax;
    if (y < yAxis.Min())
        bits |= YBelowMin;
    if (y > yAxis.Max())
        bits |= YAboveMax;
    return bits;
}

// Passes an empty Room instead of m_minimumRoom, so a minimum set for an earlier drawing doesn't
// feed back into the measurement. The painter serves only to tell the device's resolution.
QVXChart::Room QVXChart::MeasureRoom(const QPainter& painter, const QRectF& target) const
{
    QVXChartLayout layout;
    ComputeAxes(layout);
    return Place(SizeFor(painter, target), Room(), layout).needed;
}

// Maps chart pixels onto the target and clips to the chart, so everything after that works in
// chart pixels. Each save has its restore, which hands the painter back as it came.
QVXChartLayout QVXChart::Draw(QPainter& painter, const QRectF& target) const
{
    QSizeF size = SizeFor(painter, target);
    painter.save();
    painter.translate(target.topLeft());
    // Width and height scale separately: a 400 by 300 chart in an 800 by 300 target is stretched
    // to double width.
    painter.scale(target.width() / size.width(), target.height() / size.height());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    painter.fillRect(QRectF(QPointF(0, 0), size), ColourOf(m_background));

    QVXChartLayout layout;
    // Stored so that DrawNewestPoints can rebuild this same mapping later.
    layout.target = target;
    ComputeAxes(layout);
    const Placement placement = Place(size, m_minimumRoom, layout);
    // Fills first, then the grid over them, then the lines; the axes go on
    // top so no data hides them.
    painter.save();
    // One pixel of slack keeps lines that run along the frame from being cut in half.
    painter.setClipRect(layout.frame.adjusted(-1, -1, 1, 1));
    // Group 2 is painted first, so group 1 lies on top where they cross; the data loop below keeps
    // the same order.
    for (int group = 2; group >= 1; --group)
        CurveOf(group).DrawFills(painter, layout);
    for (const FillBetween& band : m_fills)
        CurveOf(band.group)
            .DrawBand(painter, layout, band.upperSet, band.lowerSet, BrushOf(band.fillPattern, band.colour));
    QVXChartAxesPainter::DrawGrid(painter, layout, m_gridColour, m_y2Shown);
    for (int group = 2; group >= 1; --group)
        CurveOf(group).Draw(painter, layout, m_foreground, m_bar3d);
    DrawMarkers(painter, layout);
    // Lifts the clip to the frame, which would otherwise cut off labels, titles and the legend, as
    // they lie outside it.
    painter.restore();
    const QFont font = ScaledFont(m_font);
    QVXChartAxesPainter::DrawAxes(painter, layout, font, m_foreground, m_frameShown, m_y2Shown);
    DrawTextAreas(painter, layout);
    m_titles.Draw(painter, layout.chartSize, placement.titleShift);
    m_legend.Draw(painter, layout, LegendEntries(), font, placement.axisRoomRight, m_foreground);
    painter.restore();
    return layout;
}

// Repeats Draw's transformation from the kept layout without computing axes again, so new points
// line up with the picture already there. Nothing is erased, and a point beyond the old ranges
// doesn't widen them; CheckAxisBounds tells the caller about that case. An empty layout returns
// early, before the divisions by its size.
void QVXChart::DrawNewestPoints(QPainter& painter, const QVXChartLayout& layout, int group, int set,
                                int fromPoint) const
{
    const QVXChartCurve& curve = CurveOf(group);
    if (layout.chartSize.isEmpty() || layout.target.isEmpty() || !curve.Data())
        return;
    painter.save();
    painter.translate(layout.target.topLeft());
    painter.scale(layout.target.width() / layout.chartSize.width(),
                  layout.target.height() / layout.chartSize.height());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(layout.frame.adjusted(-1, -1, 1, 1));
    curve.DrawLineSet(painter, layout, set, std::max(0, fromPoint));
    painter.restore();
}

void QVXChart::DrawMarkers(QPainter& painter, const QVXChartLayout& layout) const
{
    const QRectF& plotArea = layout.plotArea;
    painter.setPen(m_hasMarkerStyle ? PenOf(m_markerStyle) : QPen(ColourOf(m_foreground), 1, Qt::DashLine));
    if (m_xMarkerShown)
    {
        // The Y minimum only completes the coordinate pair; one half of the resulting pixel is
        // used. In an inverted chart X runs up the side, so the X marker becomes a horizontal line
        // placed by at.y().
        QPointF at = layout.ChartPixel(1, m_xMarker, layout.y.Min());
        if (m_inverted)
            painter.drawLine(QPointF(plotArea.left(), at.y()), QPointF(plotArea.right(), at.y()));
        else
            painter.drawLine(QPointF(at.x(), plotArea.top()), QPointF(at.x(), plotArea.bottom()));
    }
    if (m_yMarkerShown)
    {
        // The mirror case: the X minimum is the filler, and both markers are placed on the axes of
        // group 1.
        QPointF at = layout.ChartPixel(1, layout.x.Min(), m_yMarker);
        if (m_inverted)
            painter.drawLine(QPointF(at.x(), plotArea.top()), QPointF(at.x(), plotArea.bottom()));
        else
            painter.drawLine(QPointF(plotArea.left(), at.y()), QPointF(plotArea.right(), at.y()));
    }
}

// Areas are painted in the order of their handles, so a newer one covers an older one. An area
// tied to a data point is left out when its group has no data or the point is a hole.
void QVXChart::DrawTextAreas(QPainter& painter, const QVXChartLayout& layout) const
{
    for (const auto& [handle, area] : m_textAreas)
    {
        if (!area.shown)
            continue;
        // Without one of the attachments below, x and y are taken directly as chart pixels.
        QPointF place(area.x, area.y);
        if (area.attachMethod == QVXChartTextArea::AttachValues)
            place = layout.ChartPixel(area.dataGroup, area.x, area.y);
        else if (area.attachMethod == QVXChartTextArea::AttachDataPoint)
        {
            QVXChartDataPtr data = GetData(area.dataGroup);
            if (!data)
                continue;
            double x = data->GetXElement(area.attachSet, area.attachPoint);
            double y = data->GetYElement(area.attachSet, area.attachPoint);
            if (data->IsHole(x, y))
                continue;
            place = layout.ChartPixel(area.dataGroup, x, y);
        }
        else if (area.attachMethod == QVXChartTextArea::AttachPlotArea)
            place = layout.plotArea.center();
        else if (area.attachMethod == QVXChartTextArea::AttachLowerLeftCorner)
        {
            // Left of the bottom axis's first label and below the left axis's
            // lowest one, which reach half a label past the frame's corner.
            QFontMetricsF labels(ScaledFont(m_font));
            // Finds the right edge of the free corner. With the frame starting at 60 and "0000" 28
            // pixels wide, the edge is 60 - 14 = 46, and the text is placed at half of that, 23.
            // The limits here and below keep the corner inside the chart when margins are very
            // small.
            double right =
                std::max(0.0, layout.frame.left() - labels.horizontalAdvance(QStringLiteral("0000")) / 2);
            double top =
                std::min(layout.chartSize.height(), layout.frame.bottom() + labels.height() / 2 + GAP);
            place = QPointF(right / 2, (top + layout.chartSize.height()) / 2);
        }
        area.Draw(painter, place, layout, m_font, m_foreground);
    }
}
