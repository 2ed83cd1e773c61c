#include "QVXChart.h"

#include "QVXChartFont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const double REFERENCE_DPI = 96.0;
const double POINTS_PER_INCH = 72.0;
const double TICK_LENGTH = 5.0;
const double GAP = 4.0;
const double BAR_CLUSTER_WIDTH = 0.8;
const double LEGEND_SWATCH = 20.0;

QColor ColourOf(QVXColorRef colour)
{
    return QVXToQColor(colour);
}

QColor Darker(QVXColorRef colour, int factor)
{
    return QVXToQColor(colour).darker(factor);
}

Qt::PenStyle PenStyleOf(int linePattern)
{
    switch (linePattern)
    {
    case QVXChartLine::None:
        return Qt::NoPen;
    case QVXChartLine::LongDash:
        return Qt::DashLine;
    case QVXChartLine::Dotted:
        return Qt::DotLine;
    case QVXChartLine::ShortDash:
        return Qt::DashLine;
    case QVXChartLine::DashDot:
        return Qt::DashDotLine;
    case QVXChartLine::DashDotDot:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

QBrush BrushOf(int fillPattern, QVXColorRef colour)
{
    static const Qt::BrushStyle hatches[] = {Qt::BDiagPattern,     Qt::FDiagPattern, Qt::CrossPattern,
                                             Qt::DiagCrossPattern, Qt::HorPattern,   Qt::VerPattern};
    if (fillPattern == QVXChartFill::None)
        return Qt::NoBrush;
    if (fillPattern <= QVXChartFill::Solid)
        return QBrush(ColourOf(colour));
    return QBrush(ColourOf(colour), hatches[(fillPattern - 3) % 6]);
}

QPen PenOf(const QVXChartStyle& style)
{
    QPen pen(ColourOf(style.colour), std::max(1, style.width), PenStyleOf(style.linePattern));
    // Long and short dashes must be told apart on paper.
    if (style.linePattern == QVXChartLine::LongDash)
        pen.setDashPattern({9.0, 4.0});
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void DrawSymbol(QPainter& painter, const QPointF& centre, const QVXChartStyle& style)
{
    if (style.pointStyle <= QVXChartPoint::None || style.pointSize <= 0)
        return;
    double half = style.pointSize / 2.0;
    QColor colour = ColourOf(style.pointColour);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    QRectF box(centre.x() - half, centre.y() - half, 2 * half, 2 * half);
    QPolygonF triangle({QPointF(centre.x(), box.top()), box.bottomRight(), box.bottomLeft()});
    QPolygonF diamond({QPointF(centre.x(), box.top()), QPointF(box.right(), centre.y()),
                       QPointF(centre.x(), box.bottom()), QPointF(box.left(), centre.y())});
    switch (style.pointStyle)
    {
    case 2: // dot
        painter.setBrush(colour);
        painter.drawEllipse(centre, 1.5, 1.5);
        break;
    case 3: // box
        painter.drawRect(box);
        break;
    case 4:
        painter.drawPolygon(triangle);
        break;
    case 5:
        painter.drawPolygon(diamond);
        break;
    case 6: // star
        painter.drawLine(QPointF(box.left(), centre.y()), QPointF(box.right(), centre.y()));
        painter.drawLine(QPointF(centre.x(), box.top()), QPointF(centre.x(), box.bottom()));
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
        break;
    case 7:
        painter.drawLine(QPointF(centre.x(), box.top()), QPointF(centre.x(), box.bottom()));
        break;
    case 8:
        painter.drawLine(QPointF(box.left(), centre.y()), QPointF(box.right(), centre.y()));
        break;
    case 9: // cross
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
        break;
    case 10:
        painter.drawEllipse(box);
        break;
    case 11:
        painter.setBrush(colour);
        painter.drawRect(box);
        break;
    case 12:
        painter.setBrush(colour);
        painter.drawPolygon(triangle);
        break;
    case 14:
        painter.setBrush(colour);
        painter.drawPolygon(diamond);
        break;
    default: // 13 and any other code: filled circle
        painter.setBrush(colour);
        painter.drawEllipse(box);
        break;
    }
}

double ToDouble(const QVariant& value)
{
    bool converted = false;
    double number = value.toDouble(&converted);
    return converted ? number : 0.0;
}

int ToInt(const QVariant& value)
{
    return int(std::lround(ToDouble(value)));
}
} // namespace

void QVXChart::DrawPointSymbol(QPainter& painter, const QPointF& centre, const QVXChartStyle& style)
{
    DrawSymbol(painter, centre, style);
}

QVXChart::QVXChart()
    : m_font(QVXChartFont::FromDescription("Arial,8")),
      m_headerFont(QVXChartFont::FromDescription("Arial,12")),
      m_footerFont(QVXChartFont::FromDescription("Arial,8"))
{
    for (Group& group : m_groups)
        group.defaultStyle = QVXChartStyle();
}

QVXChart::~QVXChart() = default;

void QVXChart::RequestRepaint()
{
    if (!m_repaintHeld && m_repaintCallback)
        m_repaintCallback();
}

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
    m_values[property] = value;
    switch (property)
    {
    case QVX_CHART_Repaint:
        m_repaintHeld = ToInt(value) == 0;
        break;
    case QVX_CHART_LegendShow:
        m_legendShown = ToInt(value) != 0;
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
        m_headerColour = QVXColorRef(ToInt(value));
        break;
    case QVX_CHART_FooterColour:
        m_footerColour = QVXColorRef(ToInt(value));
        break;
    case QVX_CHART_GridColour:
        m_gridColour = QVXColorRef(ToInt(value));
        break;
    case QVX_CHART_Data:
    case QVX_CHART_Data2:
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
        m_font = value.canConvert<QFont>() && value.typeId() == QMetaType::QFont
                     ? value.value<QFont>()
                     : QVXChartFont::FromDescription(value.toString().toStdString());
        break;
    case QVX_CHART_HeaderFont:
        m_headerFont = QVXChartFont::FromDescription(value.toString().toStdString());
        break;
    case QVX_CHART_FooterFont:
        m_footerFont = QVXChartFont::FromDescription(value.toString().toStdString());
        break;
    case QVX_CHART_MarginBottom:
    case QVX_CHART_MarginLeft:
    case QVX_CHART_MarginRight:
    case QVX_CHART_MarginTop:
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
        m_header = value.toStringList();
        break;
    case QVX_CHART_FooterStrings:
        m_footer = value.toStringList();
        break;
    case QVX_CHART_XValueLabels:
    {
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
    default:
        break;
    }
    RequestRepaint();
}

void QVXChart::SetValues(std::initializer_list<std::pair<int, QVariant>> values)
{
    bool held = m_repaintHeld;
    m_repaintHeld = true;
    for (const auto& [property, value] : values)
        SetValue(property, value);
    if (m_repaintHeld)
        m_repaintHeld = held;
    RequestRepaint();
}

QVariant QVXChart::GetValue(int property)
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
        ComputeAxes();
        static const AxisId axes[] = {XAxis, YAxis, Y2Axis, XAxis, YAxis, Y2Axis};
        int index = property - QVX_CHART_XMax;
        const QVXChartAxis& axis = m_axes[axes[index]];
        return index < 3 ? axis.Max() : axis.Min();
    }
    case QVX_CHART_Width:
        return m_width;
    case QVX_CHART_Height:
        return m_height;
    case QVX_CHART_Data:
        return QVariant::fromValue(GetData(1));
    case QVX_CHART_Data2:
        return QVariant::fromValue(GetData(2));
    default:
    {
        auto found = m_values.find(property);
        return found == m_values.end() ? QVariant() : found->second;
    }
    }
}

void QVXChart::SetPropString(int property, const std::string& fontSpec)
{
    SetValue(property, QString::fromStdString(fontSpec));
}

void QVXChart::SetData(int group, QVXChartDataPtr data)
{
    GroupOf(group).data = std::move(data);
}

QVXChartDataPtr QVXChart::GetData(int group) const
{
    return GroupOf(group).data;
}

void QVXChart::SetChartType(int group, int type)
{
    GroupOf(group).type = type >= Plot && type <= Area ? type : Plot;
}

void QVXChart::SetDataStyle(int group, int set, const QVXChartStyle& style)
{
    if (set < 0)
        return;
    QVXChartStyleList& styles = GroupOf(group).styles;
    if (int(styles.size()) <= set)
        styles.resize(size_t(set) + 1, GroupOf(group).defaultStyle);
    styles[size_t(set)] = style;
}

QVXChartStyle QVXChart::GetDataStyle(int group, int set) const
{
    const Group& target = GroupOf(group);
    if (set >= 0 && set < int(target.styles.size()))
        return target.styles[size_t(set)];
    return target.defaultStyle;
}

void QVXChart::SetDataStyles(int group, const QVXChartStyleList& styles)
{
    GroupOf(group).styles = styles;
}

void QVXChart::SetDefaultStyle(int group, const QVXChartStyle& style)
{
    GroupOf(group).defaultStyle = style;
}

void QVXChart::SetBar3D(int depthPercent, double elevationDegrees, double rotationDegrees)
{
    m_bar3dDepthPercent = std::clamp(depthPercent, 0, 100);
    m_bar3dElevation = std::clamp(elevationDegrees, 0.0, 45.0);
    m_bar3dRotation = std::clamp(rotationDegrees, 0.0, 45.0);
}

void QVXChart::AddFillBetween(int group, int upperSet, int lowerSet, QVXColorRef colour, int fillPattern)
{
    m_fills.push_back({group == 2 ? 2 : 1, upperSet, lowerSet, colour, fillPattern});
}

void QVXChart::SetFooterLine(int line, const QString& text)
{
    if (line < 0)
        return;
    while (m_footer.size() <= line)
        m_footer.append(QString());
    m_footer[line] = text;
}

int QVXChart::CreateTextArea()
{
    int handle = m_nextTextArea++;
    m_textAreas[handle] = QVXChartTextArea();
    return handle;
}

void QVXChart::DestroyTextArea(int handle)
{
    m_textAreas.erase(handle);
}

QVXChartTextArea* QVXChart::TextArea(int handle)
{
    auto found = m_textAreas.find(handle);
    return found == m_textAreas.end() ? nullptr : &found->second;
}

bool QVXChart::SetTextAreaValue(int handle, int property, const QVariant& value)
{
    QVXChartTextArea* area = TextArea(handle);
    if (area == nullptr)
        return false;
    switch (property)
    {
    case QVX_TEXT_Border:
        area->border = ToInt(value) != 0;
        break;
    case QVX_TEXT_Shown:
        area->shown = ToInt(value) != 0;
        break;
    case QVX_TEXT_PictureShown:
        area->pictureShown = ToInt(value) != 0;
        break;
    case QVX_TEXT_Background:
        area->hasBackground = true;
        area->background = QVXColorRef(ToInt(value));
        break;
    case QVX_TEXT_Foreground:
        area->hasForeground = true;
        area->foreground = QVXColorRef(ToInt(value));
        break;
    case QVX_TEXT_X:
        area->x = ToDouble(value);
        break;
    case QVX_TEXT_Y:
        area->y = ToDouble(value);
        break;
    case QVX_TEXT_Font:
        area->hasFont = true;
        area->font = value.typeId() == QMetaType::QFont
                         ? value.value<QFont>()
                         : QVXChartFont::FromDescription(value.toString().toStdString());
        break;
    case QVX_TEXT_AttachSet:
        area->attachSet = ToInt(value);
        break;
    case QVX_TEXT_AttachPoint:
        area->attachPoint = ToInt(value);
        break;
    case QVX_TEXT_Offset:
        area->offset = ToInt(value);
        break;
    case QVX_TEXT_Strings:
        area->lines = value.toStringList();
        break;
    case QVX_TEXT_PictureFile:
        area->pictureFile = value.toString();
        break;
    case QVX_TEXT_Adjust:
        area->adjust = ToInt(value);
        break;
    case QVX_TEXT_Anchor:
        area->anchor = ToInt(value);
        break;
    case QVX_TEXT_DataGroup:
        area->dataGroup = ToInt(value) == 2 ? 2 : 1;
        break;
    case QVX_TEXT_Rotation:
        area->rotation = ToInt(value);
        break;
    case QVX_TEXT_AttachMethod:
        area->attachMethod = ToInt(value);
        break;
    case QVX_TEXT_KeptInside:
        area->keptInside = ToInt(value) != 0;
        break;
    case QVX_TEXT_OverFrame:
        area->overFrame = ToInt(value) != 0;
        break;
    default:
        return false;
    }
    RequestRepaint();
    return true;
}

void QVXChart::ComputeAxes()
{
    const double none = std::numeric_limits<double>::infinity();
    double xLow = none, xHigh = -none;
    double yLow[2] = {none, none}, yHigh[2] = {-none, -none};
    bool anyBars[2] = {false, false};
    double smallestSpacing = none;

    for (int groupIndex = 0; groupIndex < 2; ++groupIndex)
    {
        const Group& group = m_groups[groupIndex];
        if (!group.data)
            continue;
        const QVXChartData& data = *group.data;
        bool stacked = group.type == StackingBar;
        bool bars = group.type == Bar || stacked;
        anyBars[groupIndex] = bars;
        bool logY = m_axes[groupIndex == 0 ? YAxis : Y2Axis].logarithmic;
        bool logX = m_axes[XAxis].logarithmic;
        std::map<int, std::pair<double, double>> stackSums; // point -> (positive, negative)
        for (int set = 0; set < data.GetNumSets(); ++set)
        {
            if (!data.IsShown(set))
                continue;
            int last = std::min(data.GetLastPoint(set), data.GetNumPoints(set) - 1);
            double previousX = none;
            for (int point = data.GetFirstPoint(set); point <= last; ++point)
            {
                double x = data.GetXElement(set, point);
                double y = data.GetYElement(set, point);
                if (data.IsHole(x, y) || !std::isfinite(x) || !std::isfinite(y))
                    continue;
                if (!(logX && x <= 0.0))
                {
                    xLow = std::min(xLow, x);
                    xHigh = std::max(xHigh, x);
                }
                if (bars && previousX != none && x != previousX)
                    smallestSpacing = std::min(smallestSpacing, std::fabs(x - previousX));
                previousX = x;
                if (stacked)
                {
                    auto& sums = stackSums[point];
                    (y >= 0 ? sums.first : sums.second) += y;
                    continue;
                }
                if (logY && y <= 0.0)
                    continue;
                yLow[groupIndex] = std::min(yLow[groupIndex], y);
                yHigh[groupIndex] = std::max(yHigh[groupIndex], y);
            }
        }
        for (const auto& [point, sums] : stackSums)
        {
            yLow[groupIndex] = std::min(yLow[groupIndex], sums.second);
            yHigh[groupIndex] = std::max(yHigh[groupIndex], sums.first);
        }
        if (bars && yLow[groupIndex] <= yHigh[groupIndex])
        {
            // Bars grow from zero.
            yLow[groupIndex] = std::min(yLow[groupIndex], 0.0);
            yHigh[groupIndex] = std::max(yHigh[groupIndex], 0.0);
        }
    }
    if ((anyBars[0] || anyBars[1]) && xLow <= xHigh)
    {
        double half = (smallestSpacing == none ? 1.0 : smallestSpacing) / 2.0;
        xLow -= half;
        xHigh += half;
    }
    m_axes[XAxis].ComputeRange(xLow, xHigh);
    m_axes[YAxis].ComputeRange(yLow[0], yHigh[0]);
    m_axes[Y2Axis].ComputeRange(yLow[1], yHigh[1]);
}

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

double QVXChart::BottomLabelDepth(const QVXChartAxis& axis, const QFontMetricsF& metrics)
{
    if (axis.labelAngle != 90)
        return metrics.height();
    double longest = 0.0;
    for (double value : axis.LabelValues())
        longest = std::max(longest, metrics.horizontalAdvance(axis.LabelText(value)));
    return longest + GAP / 2;
}

QFont QVXChart::ScaledFont(const QFont& font) const
{
    // Point sizes become chart pixels at 96 per inch, whatever the device.
    QFont scaled(font);
    double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * POINTS_PER_INCH / REFERENCE_DPI;
    scaled.setPixelSize(std::max(1, int(std::lround(points * REFERENCE_DPI / POINTS_PER_INCH))));
    return scaled;
}

void QVXChart::Layout(const QSizeF& size)
{
    m_chartSize = size;
    QFontMetricsF labels(ScaledFont(m_font));
    QFontMetricsF header(ScaledFont(m_headerFont));
    QFontMetricsF footer(ScaledFont(m_footerFont));

    const QVXChartAxis& bottomAxis = m_axes[m_inverted ? YAxis : XAxis];
    const QVXChartAxis& leftAxis = m_axes[m_inverted ? XAxis : YAxis];
    const bool rightAxisShown = m_y2Shown && !m_inverted && m_axes[Y2Axis].shown;

    double widestLeftLabel = 0.0;
    if (leftAxis.shown)
        for (double value : leftAxis.LabelValues())
            widestLeftLabel = std::max(widestLeftLabel, labels.horizontalAdvance(leftAxis.LabelText(value)));
    double widestRightLabel = 0.0;
    if (rightAxisShown)
        for (double value : m_axes[Y2Axis].LabelValues())
            widestRightLabel =
                std::max(widestRightLabel, labels.horizontalAdvance(m_axes[Y2Axis].LabelText(value)));

    int headerLines = 0, footerLines = 0;
    for (const QString& line : m_header)
        headerLines += line.isEmpty() ? 0 : 1;
    for (const QString& line : m_footer)
        footerLines += line.isEmpty() ? 0 : 1;

    double top = GAP + headerLines * header.height() + labels.height() / 2;
    double bottom = GAP + footerLines * footer.height() + GAP;
    if (bottomAxis.shown)
        bottom += TICK_LENGTH + BottomLabelDepth(bottomAxis, labels);
    if (!bottomAxis.title.isEmpty())
        bottom += labels.height() + GAP;
    double left = GAP + (leftAxis.shown ? widestLeftLabel + TICK_LENGTH + GAP : 0.0);
    if (!leftAxis.title.isEmpty())
        left += (leftAxis.titleRotation == 0 ? 0.0 : labels.height() + GAP);
    if (!leftAxis.title.isEmpty() && leftAxis.titleRotation == 0)
        top += labels.height() + GAP;
    // Room for half of the last bottom label.
    double right = GAP + labels.horizontalAdvance(QStringLiteral("0000")) / 2;
    if (rightAxisShown)
    {
        right = GAP + widestRightLabel + TICK_LENGTH + GAP;
        if (!m_axes[Y2Axis].title.isEmpty())
            right += m_axes[Y2Axis].titleRotation == 0 ? 0.0 : labels.height() + GAP;
    }
    m_axisRoomRight = right;
    if (m_legendShown)
    {
        double widest = 0.0;
        for (const Group& group : m_groups)
            if (group.data)
                for (int set = 0; set < group.data->GetNumSets(); ++set)
                    if (group.data->IsShown(set) && !group.data->GetSetLabel(set).empty())
                        widest = std::max(widest, labels.horizontalAdvance(
                                                      QString::fromStdString(group.data->GetSetLabel(set))));
        if (widest > 0)
            right += LEGEND_SWATCH + GAP * 5 + widest;
    }
    if (m_bar3dDepthPercent > 0)
        top += GAP * 3;
    for (const auto& [id, area] : m_textAreas)
        if (area.shown && area.overFrame && !area.lines.isEmpty())
        {
            QFontMetricsF metrics(ScaledFont(area.hasFont ? area.font : m_font));
            top = std::max(top, GAP + headerLines * header.height() + area.offset +
                                    metrics.height() * area.lines.size());
        }

    m_neededRoom = {left, right, top, bottom};
    left = std::max(left, m_minimumRoom.left);
    right = std::max(right, m_minimumRoom.right);
    top = std::max(top, m_minimumRoom.top);
    bottom = std::max(bottom, m_minimumRoom.bottom);
    // Explicit margins (pixels) override the computed ones.
    if (m_margins[0] >= 0)
        bottom = m_margins[0];
    if (m_margins[1] >= 0)
        left = m_margins[1];
    if (m_margins[2] >= 0)
        right = m_margins[2];
    if (m_margins[3] >= 0)
        top = m_margins[3];
    double width = std::max(1.0, size.width() - left - right);
    double height = std::max(1.0, size.height() - top - bottom);
    QRectF frame(left, top, width, height);
    double margin = std::clamp(m_dataMargin, 0.0, std::min(width, height) / 4);
    // Bars stand on their axis.
    for (const Group& group : m_groups)
        if (group.data && (group.type == Bar || group.type == StackingBar))
            margin = 0.0;

    // Aspect lock: the data area shrinks (centred) in one direction until a
    // length shows the asked number of horizontal units per vertical unit.
    const QVXChartAxis& across = bottomAxis;
    const QVXChartAxis& up = leftAxis;
    m_titleShift = 0.0;
    if (m_dataAspect > 0 && !across.logarithmic && !up.logarithmic)
    {
        double acrossSpan = std::fabs(across.Max() - across.Min());
        double upSpan = std::fabs(up.Max() - up.Min());
        double dataWidth = width - 2 * margin;
        double dataHeight = height - 2 * margin;
        if (acrossSpan > 0 && upSpan > 0 && dataWidth > 0 && dataHeight > 0)
        {
            double wantedWidth = acrossSpan * dataHeight / (upSpan * m_dataAspect);
            if (wantedWidth <= dataWidth)
                frame.adjust((dataWidth - wantedWidth) / 2, 0, -(dataWidth - wantedWidth) / 2, 0);
            else
            {
                double wantedHeight = upSpan * m_dataAspect * dataWidth / acrossSpan;
                m_titleShift = (dataHeight - wantedHeight) / 2;
                frame.adjust(0, m_titleShift, 0, -m_titleShift);
            }
        }
    }
    m_frame = frame;
    m_plotArea = frame.adjusted(margin, margin, -margin, -margin);

    m_layout.chartSize = m_chartSize;
    m_layout.frame = m_frame;
    m_layout.plotArea = m_plotArea;
    m_layout.x = m_axes[XAxis];
    m_layout.y = m_axes[YAxis];
    m_layout.y2 = m_axes[Y2Axis];
    m_layout.inverted = m_inverted;
}

QPointF QVXChart::Unmap(int group, double x, double y) const
{
    return m_layout.ChartPixel(group, x, y);
}

bool QVXChart::Map(int group, const QPointF& pixel, double& x, double& y) const
{
    return m_layout.ChartPixelToData(group, pixel, x, y);
}

int QVXChart::CheckAxisBounds(int group, int set) const
{
    const QVXChartDataPtr& data = GroupOf(group).data;
    if (!data)
        return 0;
    int last = std::min(data->GetLastPoint(set), data->GetNumPoints(set) - 1);
    if (last < 0)
        return 0;
    double x = data->GetXElement(set, last);
    double y = data->GetYElement(set, last);
    if (data->IsHole(x, y))
        return 0;
    const QVXChartAxis& xAxis = m_axes[XAxis];
    const QVXChartAxis& yAxis = YAxisOf(group);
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

QVXChart::Room QVXChart::MeasureRoom(const QPainter& painter, const QRectF& target)
{
    // The last drawn layout stays what clicks and live points are mapped with.
    const QVXChartLayout keptLayout = m_layout;
    const QSizeF keptSize = m_chartSize;
    const QRectF keptFrame = m_frame;
    const QRectF keptPlot = m_plotArea;
    const double keptShift = m_titleShift;
    const double keptAxisRoom = m_axisRoomRight;
    const Room minimum = m_minimumRoom;
    m_minimumRoom = Room();
    ComputeAxes();
    Layout(SizeFor(painter, target));
    m_minimumRoom = minimum;
    m_layout = keptLayout;
    m_chartSize = keptSize;
    m_frame = keptFrame;
    m_plotArea = keptPlot;
    m_titleShift = keptShift;
    m_axisRoomRight = keptAxisRoom;
    return m_neededRoom;
}

QVXChartLayout QVXChart::Draw(QPainter& painter, const QRectF& target)
{
    QSizeF size = SizeFor(painter, target);
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / size.width(), target.height() / size.height());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    painter.fillRect(QRectF(QPointF(0, 0), size), ColourOf(m_background));

    ComputeAxes();
    Layout(size);
    m_layout.target = target;
    // Fills first, then the grid over them, then the lines; the axes go on
    // top so no data hides them.
    painter.save();
    painter.setClipRect(m_frame.adjusted(-1, -1, 1, 1));
    DrawFills(painter);
    DrawGrid(painter);
    for (int group = 2; group >= 1; --group)
        if (group == 1 || m_y2Shown || GroupOf(2).data)
            DrawGroup(painter, group);
    DrawMarkers(painter);
    painter.restore();
    DrawAxes(painter);
    DrawTextAreas(painter);
    DrawTitles(painter);
    DrawLegend(painter);
    painter.restore();
    return m_layout;
}

void QVXChart::DrawNewestPoints(QPainter& painter, const QRectF& target, int group, int set, int fromPoint)
{
    QVXChartLayout layout = m_layout;
    layout.target = target;
    DrawNewestPoints(painter, layout, group, set, fromPoint);
}

void QVXChart::DrawNewestPoints(QPainter& painter, const QVXChartLayout& layout, int group, int set,
                                int fromPoint)
{
    if (layout.chartSize.isEmpty() || layout.target.isEmpty())
        return;
    QVXChartLayout kept = m_layout;
    m_layout = layout;
    painter.save();
    painter.translate(layout.target.topLeft());
    painter.scale(layout.target.width() / layout.chartSize.width(),
                  layout.target.height() / layout.chartSize.height());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(layout.frame.adjusted(-1, -1, 1, 1));
    DrawLineSet(painter, group, set, std::max(0, fromPoint));
    painter.restore();
    m_layout = kept;
}

double QVXChart::CrossingPixel(const QVXChartAxis& other, bool horizontal) const
{
    // An axis sits at the frame's edge unless the other axis names a value
    // inside its range where it is to be crossed (the volume axis at zero
    // flow, say).
    double edge = horizontal ? m_frame.bottom() : m_frame.left();
    if (!other.originIsManual)
        return edge;
    double low = std::min(other.Min(), other.Max());
    double high = std::max(other.Min(), other.Max());
    if (!(other.origin > low && other.origin < high) || (other.logarithmic && other.origin <= 0))
    {
        // At a range end: on the frame at that end.
        double fraction = other.ToFraction(std::clamp(other.origin, low, high));
        if (horizontal)
            return fraction > 0.5 ? m_frame.top() : m_frame.bottom();
        return fraction > 0.5 ? m_frame.right() : m_frame.left();
    }
    double fraction = other.ToFraction(other.origin);
    return horizontal ? m_plotArea.bottom() - fraction * m_plotArea.height()
                      : m_plotArea.left() + fraction * m_plotArea.width();
}

void QVXChart::DrawGrid(QPainter& painter)
{
    auto drawGrid = [&](const QVXChartAxis& axis, bool horizontal)
    {
        std::vector<double> gridValues;
        if (axis.gridSpacing > 0 && !axis.logarithmic)
        {
            double first = std::ceil(axis.Min() / axis.gridSpacing - 1e-9) * axis.gridSpacing;
            for (double value = first;
                 value <= axis.Max() + axis.gridSpacing * 1e-9 && gridValues.size() < 500;
                 value += axis.gridSpacing)
                gridValues.push_back(value);
        }
        else if (axis.gridShown || (axis.gridSpacing > 0 && axis.logarithmic))
            gridValues = axis.LabelValues();
        painter.setPen(QPen(ColourOf(m_gridColour), 1, Qt::DotLine));
        for (double value : gridValues)
        {
            double fraction = axis.ToFraction(value);
            if (horizontal)
            {
                double x = m_plotArea.left() + fraction * m_plotArea.width();
                painter.drawLine(QPointF(x, m_frame.top()), QPointF(x, m_frame.bottom()));
            }
            else
            {
                double y = m_plotArea.bottom() - fraction * m_plotArea.height();
                painter.drawLine(QPointF(m_frame.left(), y), QPointF(m_frame.right(), y));
            }
        }
    };
    drawGrid(m_axes[m_inverted ? YAxis : XAxis], true);
    drawGrid(m_axes[m_inverted ? XAxis : YAxis], false);
    // The right axis draws its own grid only when asked for one.
    if (m_y2Shown && m_axes[Y2Axis].gridSpacing > 0)
        drawGrid(m_axes[Y2Axis], m_inverted);
}

void QVXChart::DrawAxes(QPainter& painter)
{
    QFont font = ScaledFont(m_font);
    QFontMetricsF metrics(font);
    painter.setFont(font);
    QColor foreground = ColourOf(m_foreground);
    const double minorLength = TICK_LENGTH * 0.6;
    painter.setBrush(Qt::NoBrush);
    if (m_frameShown)
    {
        painter.setPen(QPen(foreground, 1));
        painter.drawRect(m_frame);
    }

    const QVXChartAxis& bottomAxis = m_axes[m_inverted ? YAxis : XAxis];
    const QVXChartAxis& leftAxis = m_axes[m_inverted ? XAxis : YAxis];

    auto drawAxis = [&](const QVXChartAxis& axis, bool horizontal, double at, bool farSide)
    {
        // Where a label lies along its axis, with a gap's room on either side.
        auto extent = [&](double value)
        {
            const double fraction = axis.ToFraction(value);
            const bool across = !horizontal || axis.labelAngle == 90;
            const double half =
                (across ? metrics.height() : metrics.horizontalAdvance(axis.LabelText(value))) / 2 + GAP / 2;
            const double centre = horizontal ? m_plotArea.left() + fraction * m_plotArea.width()
                                             : m_plotArea.bottom() - fraction * m_plotArea.height();
            return std::pair{centre - half, centre + half};
        };
        std::vector<double> values = axis.LabelValuesApart(extent);
        painter.setPen(QPen(foreground, 1));
        if (horizontal)
        {
            double y = at;
            if (axis.shown)
            {
                painter.drawLine(QPointF(m_frame.left(), y), QPointF(m_frame.right(), y));
                if (axis.MinorTicksShown())
                    for (double value : axis.MinorTickValues())
                    {
                        double x = m_plotArea.left() + axis.ToFraction(value) * m_plotArea.width();
                        painter.drawLine(QPointF(x, y), QPointF(x, y + minorLength));
                    }
                for (double value : values)
                {
                    double x = m_plotArea.left() + axis.ToFraction(value) * m_plotArea.width();
                    painter.drawLine(QPointF(x, y), QPointF(x, y + TICK_LENGTH));
                    QString text = axis.LabelText(value);
                    double width = metrics.horizontalAdvance(text);
                    if (axis.labelAngle != 90)
                    {
                        painter.drawText(QPointF(x - width / 2, y + TICK_LENGTH + metrics.ascent()), text);
                        continue;
                    }
                    // Read upwards, ending just under the tick.
                    painter.save();
                    painter.translate(x, y + TICK_LENGTH + GAP / 2);
                    painter.rotate(-90.0);
                    painter.drawText(QPointF(-width, metrics.ascent() - metrics.height() / 2), text);
                    painter.restore();
                }
            }
            if (!axis.title.isEmpty())
            {
                double width = metrics.horizontalAdvance(axis.title);
                bool labelsBelowFrame = axis.shown && y >= m_frame.bottom() - 0.5;
                double below = m_frame.bottom() +
                               (labelsBelowFrame ? TICK_LENGTH + BottomLabelDepth(axis, metrics) : 0.0) + GAP;
                painter.drawText(QPointF(m_frame.center().x() - width / 2, below + metrics.ascent()),
                                 axis.title);
            }
            return;
        }
        double x = at;
        double direction = farSide ? 1.0 : -1.0;
        double widest = 0.0;
        if (axis.shown)
        {
            painter.drawLine(QPointF(x, m_frame.top()), QPointF(x, m_frame.bottom()));
            if (axis.MinorTicksShown())
                for (double value : axis.MinorTickValues())
                {
                    double y = m_plotArea.bottom() - axis.ToFraction(value) * m_plotArea.height();
                    painter.drawLine(QPointF(x, y), QPointF(x + direction * minorLength, y));
                }
            for (double value : values)
            {
                double y = m_plotArea.bottom() - axis.ToFraction(value) * m_plotArea.height();
                painter.drawLine(QPointF(x, y), QPointF(x + direction * TICK_LENGTH, y));
                QString text = axis.LabelText(value);
                double width = metrics.horizontalAdvance(text);
                widest = std::max(widest, width);
                double left = farSide ? x + TICK_LENGTH + GAP : x - TICK_LENGTH - GAP - width;
                painter.drawText(QPointF(left, y + metrics.ascent() - metrics.height() / 2), text);
            }
        }
        if (axis.title.isEmpty())
            return;
        // Titles stay outside the frame, even when the axis crosses inside it.
        double edge = farSide ? m_frame.right() : m_frame.left();
        double titleWidth = metrics.horizontalAdvance(axis.title);
        if (axis.titleRotation == 0)
        {
            double left = farSide ? m_frame.right() - titleWidth : m_frame.left();
            painter.drawText(
                QPointF(std::max(0.0, left), m_frame.top() - metrics.height() / 2 - GAP - metrics.descent()),
                axis.title);
            return;
        }
        double labelRoom = axis.shown && x == edge ? TICK_LENGTH + GAP + widest : 0.0;
        double centreX = farSide ? edge + labelRoom + GAP + metrics.height() / 2
                                 : edge - labelRoom - GAP - metrics.height() / 2;
        painter.save();
        painter.translate(centreX, m_frame.center().y());
        painter.rotate(axis.titleRotation == 3 ? 90.0 : -90.0);
        painter.drawText(QPointF(-titleWidth / 2, metrics.ascent() - metrics.height() / 2), axis.title);
        painter.restore();
    };

    drawAxis(bottomAxis, true, CrossingPixel(leftAxis, true), false);
    drawAxis(leftAxis, false, CrossingPixel(bottomAxis, false), false);
    if (m_y2Shown && !m_inverted)
        drawAxis(m_axes[Y2Axis], false, m_frame.right(), true);
}

void QVXChart::DrawGroup(QPainter& painter, int group)
{
    const Group& target = GroupOf(group);
    if (!target.data)
        return;
    switch (target.type)
    {
    case Bar:
        DrawBars(painter, group, false);
        return;
    case StackingBar:
        DrawBars(painter, group, true);
        return;
    case Area:
        DrawAreas(painter, group, false);
        return;
    default:
        for (int set = 0; set < target.data->GetNumSets(); ++set)
            if (target.data->IsShown(set))
                DrawLineSet(painter, group, set, target.data->GetFirstPoint(set));
    }
}

void QVXChart::DrawLineSet(QPainter& painter, int group, int set, int fromPoint)
{
    const QVXChartData& data = *GroupOf(group).data;
    QVXChartStyle style = GetDataStyle(group, set);
    int last = std::min(data.GetLastPoint(set), data.GetNumPoints(set) - 1);
    int first = std::max(fromPoint, data.GetFirstPoint(set));
    bool logX = m_axes[XAxis].logarithmic;
    bool logY = YAxisOf(group).logarithmic;

    // A hole, or a value a logarithmic axis cannot show, ends the run.
    std::vector<QPointF> run;
    std::vector<QPointF> symbols;
    auto flush = [&]
    {
        if (run.size() >= 2 && style.linePattern != QVXChartLine::None)
        {
            painter.setPen(PenOf(style));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(run.data(), int(run.size()));
        }
        run.clear();
    };
    for (int point = first; point <= last; ++point)
    {
        double x = data.GetXElement(set, point);
        double y = data.GetYElement(set, point);
        if (data.IsHole(x, y) || !std::isfinite(x) || !std::isfinite(y) || (logX && x <= 0) ||
            (logY && y <= 0))
        {
            flush();
            continue;
        }
        QPointF pixel = Unmap(group, x, y);
        run.push_back(pixel);
        symbols.push_back(pixel);
    }
    flush();
    for (const QPointF& pixel : symbols)
        DrawSymbol(painter, pixel, style);
}

void QVXChart::DrawBars(QPainter& painter, int group, bool stacked)
{
    const QVXChartData& data = *GroupOf(group).data;
    std::vector<int> shownSets;
    for (int set = 0; set < data.GetNumSets(); ++set)
        if (data.IsShown(set))
            shownSets.push_back(set);
    if (shownSets.empty())
        return;

    // Bar width from the closest spacing of x values.
    double spacing = std::numeric_limits<double>::infinity();
    for (int set : shownSets)
        for (int point = data.GetFirstPoint(set) + 1;
             point <= std::min(data.GetLastPoint(set), data.GetNumPoints(set) - 1); ++point)
        {
            double gap = std::fabs(data.GetXElement(set, point) - data.GetXElement(set, point - 1));
            if (gap > 0 && !data.IsHole(data.GetXElement(set, point), 0) &&
                !data.IsHole(data.GetXElement(set, point - 1), 0))
                spacing = std::min(spacing, gap);
        }
    if (!std::isfinite(spacing))
        spacing = 1.0;
    const QVXChartAxis& valueAxis = YAxisOf(group);
    double clusterPixels =
        std::fabs(Unmap(group, spacing, 0).x() - Unmap(group, 0, 0).x()) * BAR_CLUSTER_WIDTH;
    if (m_inverted)
        clusterPixels = std::fabs(Unmap(group, spacing, 0).y() - Unmap(group, 0, 0).y()) * BAR_CLUSTER_WIDTH;
    double barPixels = stacked ? clusterPixels : clusterPixels / double(shownSets.size());
    double depth = barPixels * m_bar3dDepthPercent / 100.0;
    double depthX = depth * std::cos(m_bar3dRotation * M_PI / 180.0 + M_PI / 4);
    double depthY = depth * std::sin(m_bar3dElevation * M_PI / 180.0 + M_PI / 8);
    double zero = valueAxis.logarithmic ? valueAxis.Min() : std::clamp(0.0, valueAxis.Min(), valueAxis.Max());

    std::map<int, std::pair<double, double>> stackTops; // point -> (positive, negative)
    for (size_t order = 0; order < shownSets.size(); ++order)
    {
        int set = shownSets[order];
        QVXChartStyle style = GetDataStyle(group, set);
        int last = std::min(data.GetLastPoint(set), data.GetNumPoints(set) - 1);
        for (int point = data.GetFirstPoint(set); point <= last; ++point)
        {
            double x = data.GetXElement(set, point);
            double y = data.GetYElement(set, point);
            if (data.IsHole(x, y) || !std::isfinite(x) || !std::isfinite(y))
                continue;
            double base = zero;
            double top = y;
            if (stacked)
            {
                auto& tops = stackTops[point];
                double& end = y >= 0 ? tops.first : tops.second;
                base = end;
                end += y;
                top = end;
            }
            QPointF from = Unmap(group, x, base);
            QPointF to = Unmap(group, x, top);
            QRectF bar;
            if (m_inverted)
            {
                double centre = from.y() + (stacked ? 0 : (order - (shownSets.size() - 1) / 2.0) * barPixels);
                bar = QRectF(QPointF(std::min(from.x(), to.x()), centre - barPixels / 2),
                             QPointF(std::max(from.x(), to.x()), centre + barPixels / 2));
            }
            else
            {
                double centre = from.x() + (stacked ? 0 : (order - (shownSets.size() - 1) / 2.0) * barPixels);
                bar = QRectF(QPointF(centre - barPixels / 2, std::min(from.y(), to.y())),
                             QPointF(centre + barPixels / 2, std::max(from.y(), to.y())));
            }
            QPen outline(ColourOf(m_foreground), 1);
            painter.setPen(outline);
            if (depth > 0 && !m_inverted)
            {
                QPolygonF topFace({bar.topLeft(), bar.topLeft() + QPointF(depthX, -depthY),
                                   bar.topRight() + QPointF(depthX, -depthY), bar.topRight()});
                QPolygonF sideFace({bar.topRight(), bar.topRight() + QPointF(depthX, -depthY),
                                    bar.bottomRight() + QPointF(depthX, -depthY), bar.bottomRight()});
                painter.setBrush(Darker(style.colour, 130));
                painter.drawPolygon(topFace);
                painter.setBrush(Darker(style.colour, 160));
                painter.drawPolygon(sideFace);
            }
            painter.setBrush(
                BrushOf(style.fillPattern == QVXChartFill::None ? QVXChartFill::Solid : style.fillPattern,
                        style.colour));
            painter.drawRect(bar);
        }
    }
}

void QVXChart::DrawAreas(QPainter& painter, int group, bool fillPass)
{
    // Each set is filled from its edge line down to the bottom of the frame,
    // in set order, so a later area covers an earlier one. The fills go down
    // in the fill pass (under the grid), the edge lines with the data.
    const QVXChartData& data = *GroupOf(group).data;
    for (int set = 0; set < data.GetNumSets(); ++set)
    {
        if (!data.IsShown(set))
            continue;
        QVXChartStyle style = GetDataStyle(group, set);
        int last = std::min(data.GetLastPoint(set), data.GetNumPoints(set) - 1);
        std::vector<QPointF> run;
        auto fill = [&]
        {
            if (run.size() >= 2)
            {
                if (fillPass)
                {
                    QPolygonF polygon;
                    polygon << QPointF(run.front().x(), m_frame.bottom());
                    for (const QPointF& pixel : run)
                        polygon << pixel;
                    polygon << QPointF(run.back().x(), m_frame.bottom());
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(BrushOf(style.fillPattern, style.colour));
                    painter.drawPolygon(polygon);
                }
                else if (style.linePattern != QVXChartLine::None)
                {
                    painter.setPen(PenOf(style));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawPolyline(run.data(), int(run.size()));
                }
            }
            run.clear();
        };
        for (int point = data.GetFirstPoint(set); point <= last; ++point)
        {
            double x = data.GetXElement(set, point);
            double y = data.GetYElement(set, point);
            if (data.IsHole(x, y) || !std::isfinite(x) || !std::isfinite(y))
            {
                fill();
                continue;
            }
            run.push_back(Unmap(group, x, y));
        }
        fill();
    }
}

void QVXChart::DrawFills(QPainter& painter)
{
    for (int group = 2; group >= 1; --group)
        if (GroupOf(group).data && GroupOf(group).type == Area)
            DrawAreas(painter, group, true);

    for (const FillBetween& band : m_fills)
    {
        QVXChartDataPtr data = GetData(band.group);
        if (!data || !data->IsShown(band.upperSet) || !data->IsShown(band.lowerSet))
            continue;
        bool logX = m_axes[XAxis].logarithmic;
        bool logY = YAxisOf(band.group).logarithmic;
        auto edge = [&](int set)
        {
            std::vector<QPointF> points;
            int last = std::min(data->GetLastPoint(set), data->GetNumPoints(set) - 1);
            for (int point = std::max(0, data->GetFirstPoint(set)); point <= last; ++point)
            {
                double x = data->GetXElement(set, point);
                double y = data->GetYElement(set, point);
                if (data->IsHole(x, y) || !std::isfinite(x) || !std::isfinite(y) || (logX && x <= 0) ||
                    (logY && y <= 0))
                    continue;
                points.push_back(Unmap(band.group, x, y));
            }
            return points;
        };
        std::vector<QPointF> upper = edge(band.upperSet);
        std::vector<QPointF> lower = edge(band.lowerSet);
        if (upper.empty() || lower.empty() || upper.size() + lower.size() < 3)
            continue;
        QPolygonF polygon;
        for (const QPointF& pixel : upper)
            polygon << pixel;
        for (auto pixel = lower.rbegin(); pixel != lower.rend(); ++pixel)
            polygon << *pixel;
        painter.setPen(Qt::NoPen);
        painter.setBrush(BrushOf(band.fillPattern, band.colour));
        painter.drawPolygon(polygon);
    }
}

void QVXChart::DrawMarkers(QPainter& painter)
{
    painter.setPen(m_hasMarkerStyle ? PenOf(m_markerStyle) : QPen(ColourOf(m_foreground), 1, Qt::DashLine));
    if (m_xMarkerShown)
    {
        QPointF at = Unmap(1, m_xMarker, m_axes[YAxis].Min());
        if (m_inverted)
            painter.drawLine(QPointF(m_plotArea.left(), at.y()), QPointF(m_plotArea.right(), at.y()));
        else
            painter.drawLine(QPointF(at.x(), m_plotArea.top()), QPointF(at.x(), m_plotArea.bottom()));
    }
    if (m_yMarkerShown)
    {
        QPointF at = Unmap(1, m_axes[XAxis].Min(), m_yMarker);
        if (m_inverted)
            painter.drawLine(QPointF(at.x(), m_plotArea.top()), QPointF(at.x(), m_plotArea.bottom()));
        else
            painter.drawLine(QPointF(m_plotArea.left(), at.y()), QPointF(m_plotArea.right(), at.y()));
    }
}

void QVXChart::DrawTextAreas(QPainter& painter)
{
    for (const auto& [handle, area] : m_textAreas)
    {
        if (!area.shown)
            continue;
        QPointF place(area.x, area.y);
        if (area.attachMethod == QVXChartTextArea::AttachValues)
            place = Unmap(area.dataGroup, area.x, area.y);
        else if (area.attachMethod == QVXChartTextArea::AttachDataPoint)
        {
            QVXChartDataPtr data = GetData(area.dataGroup);
            if (!data)
                continue;
            double x = data->GetXElement(area.attachSet, area.attachPoint);
            double y = data->GetYElement(area.attachSet, area.attachPoint);
            if (data->IsHole(x, y))
                continue;
            place = Unmap(area.dataGroup, x, y);
        }
        else if (area.attachMethod == QVXChartTextArea::AttachPlotArea)
            place = m_plotArea.center();
        else if (area.attachMethod == QVXChartTextArea::AttachLowerLeftCorner)
        {
            // Left of the bottom axis's first label and below the left axis's
            // lowest one, which reach half a label past the frame's corner.
            QFontMetricsF labels(ScaledFont(m_font));
            double right =
                std::max(0.0, m_frame.left() - labels.horizontalAdvance(QStringLiteral("0000")) / 2);
            double top = std::min(m_chartSize.height(), m_frame.bottom() + labels.height() / 2 + GAP);
            place = QPointF(right / 2, (top + m_chartSize.height()) / 2);
        }

        if (area.pictureShown)
        {
            QImage picture(area.pictureFile);
            if (picture.isNull())
                continue;
            QSizeF size = picture.size();
            if (size.width() > m_plotArea.width() || size.height() > m_plotArea.height())
                size.scale(m_plotArea.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(place - QPointF(size.width() / 2, size.height() / 2), size), picture);
            continue;
        }

        QFont font = ScaledFont(area.hasFont ? area.font : m_font);
        QFontMetricsF metrics(font);
        double width = 0.0;
        for (const QString& line : area.lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        double height = metrics.height() * area.lines.size();
        bool turned = area.rotation == 2 || area.rotation == 3;
        QSizeF box = turned ? QSizeF(height, width) : QSizeF(width, height);
        // East or west, north or south of the place, or both (a corner);
        // a side not named centres the text on the place.
        const int anchor = area.anchor == QVXChartTextArea::AnchorCentre ? 0 : area.anchor;
        double left = place.x() - box.width() / 2;
        if (anchor & QVXChartTextArea::AnchorEast)
            left = place.x() + area.offset;
        else if (anchor & QVXChartTextArea::AnchorWest)
            left = place.x() - area.offset - box.width();
        double top = place.y() - box.height() / 2;
        if (anchor & QVXChartTextArea::AnchorNorth)
            top = place.y() - area.offset - box.height();
        else if (anchor & QVXChartTextArea::AnchorSouth)
            top = place.y() + area.offset;
        if (area.keptInside)
        {
            left = std::clamp(left, 0.0, std::max(0.0, m_chartSize.width() - box.width()));
            top = std::clamp(top, 0.0, std::max(0.0, m_chartSize.height() - box.height()));
        }
        const QPointF topLeft(left, top);
        QRectF frame(topLeft, box);
        if (area.hasBackground)
            painter.fillRect(frame.adjusted(-2, -1, 2, 1), ColourOf(area.background));
        painter.setPen(QPen(ColourOf(area.hasForeground ? area.foreground : m_foreground), 1));
        painter.setBrush(Qt::NoBrush);
        if (area.border)
            painter.drawRect(frame.adjusted(-2, -1, 2, 1));
        painter.setFont(font);
        painter.save();
        painter.translate(frame.center());
        if (turned)
            painter.rotate(area.rotation == 3 ? 90.0 : -90.0);
        for (int line = 0; line < area.lines.size(); ++line)
        {
            double lineWidth = metrics.horizontalAdvance(area.lines[line]);
            double left = -width / 2;
            if (area.adjust == 1)
                left = -lineWidth / 2;
            else if (area.adjust == 2)
                left = width / 2 - lineWidth;
            painter.drawText(QPointF(left, -height / 2 + line * metrics.height() + metrics.ascent()),
                             area.lines[line]);
        }
        painter.restore();
    }
}

void QVXChart::DrawTitles(QPainter& painter)
{
    QFont header = ScaledFont(m_headerFont);
    QFontMetricsF headerMetrics(header);
    painter.setFont(header);
    painter.setPen(ColourOf(m_headerColour));
    double y = GAP + m_titleShift;
    for (const QString& line : m_header)
    {
        if (line.isEmpty())
            continue;
        double width = headerMetrics.horizontalAdvance(line);
        painter.drawText(QPointF((m_chartSize.width() - width) / 2, y + headerMetrics.ascent()), line);
        y += headerMetrics.height();
    }
    QFont footer = ScaledFont(m_footerFont);
    QFontMetricsF footerMetrics(footer);
    painter.setFont(footer);
    painter.setPen(ColourOf(m_footerColour));
    QStringList lines;
    for (const QString& line : m_footer)
        if (!line.isEmpty())
            lines << line;
    y = m_chartSize.height() - GAP - m_titleShift - lines.size() * footerMetrics.height();
    for (const QString& line : lines)
    {
        double width = footerMetrics.horizontalAdvance(line);
        painter.drawText(QPointF((m_chartSize.width() - width) / 2, y + footerMetrics.ascent()), line);
        y += footerMetrics.height();
    }
}

void QVXChart::DrawLegend(QPainter& painter)
{
    if (!m_legendShown)
        return;
    QFont font = ScaledFont(m_font);
    QFontMetricsF metrics(font);
    painter.setFont(font);
    struct Entry
    {
        QString label;
        QVXChartStyle style;
        bool filled;
    };
    std::vector<Entry> entries;
    for (int group = 1; group <= 2; ++group)
    {
        const Group& target = GroupOf(group);
        if (!target.data)
            continue;
        for (int set = 0; set < target.data->GetNumSets(); ++set)
            if (target.data->IsShown(set) && !target.data->GetSetLabel(set).empty())
                entries.push_back({QString::fromStdString(target.data->GetSetLabel(set)),
                                   GetDataStyle(group, set), target.type != Plot && target.type != Pie});
    }
    if (entries.empty())
        return;
    double x = m_chartSize.width() - GAP;
    double widest = 0.0;
    for (const Entry& entry : entries)
        widest = std::max(widest, metrics.horizontalAdvance(entry.label));
    // The box (a gap wider than the entries on each side) ends a gap inside the edge.
    x -= widest + LEGEND_SWATCH + GAP * 3;
    // Beside the plot, also when the aspect lock made the plot narrower.
    x = std::min(x, m_frame.right() + m_axisRoomRight + GAP);
    double y = m_plotArea.top();
    painter.setPen(QPen(ColourOf(m_foreground), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(x - GAP, y - GAP, widest + LEGEND_SWATCH + GAP * 4,
                            entries.size() * metrics.height() + GAP * 2));
    for (const Entry& entry : entries)
    {
        double middle = y + metrics.height() / 2;
        if (entry.filled)
        {
            painter.setPen(QPen(ColourOf(m_foreground), 1));
            painter.setBrush(BrushOf(entry.style.fillPattern == QVXChartFill::None ? QVXChartFill::Solid
                                                                                   : entry.style.fillPattern,
                                     entry.style.colour));
            painter.drawRect(QRectF(x, middle - 4, LEGEND_SWATCH, 8));
        }
        else
        {
            if (entry.style.linePattern != QVXChartLine::None)
            {
                painter.setPen(PenOf(entry.style));
                painter.drawLine(QPointF(x, middle), QPointF(x + LEGEND_SWATCH, middle));
            }
            DrawSymbol(painter, QPointF(x + LEGEND_SWATCH / 2, middle), entry.style);
        }
        painter.setPen(ColourOf(m_foreground));
        painter.drawText(QPointF(x + LEGEND_SWATCH + GAP, y + metrics.ascent()), entry.label);
        y += metrics.height();
    }
}
