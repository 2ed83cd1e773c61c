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

QVXChart::QVXChart()
    : m_font(QVXChartFont::FromDescription("Arial,8")), m_headerFont(QVXChartFont::FromDescription("Arial,12")),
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

    double widestLeftLabel = 0.0;
    for (double value : leftAxis.LabelValues())
        widestLeftLabel = std::max(widestLeftLabel, labels.horizontalAdvance(leftAxis.LabelText(value)));
    double widestRightLabel = 0.0;
    if (m_y2Shown && !m_inverted)
        for (double value : m_axes[Y2Axis].LabelValues())
            widestRightLabel =
                std::max(widestRightLabel, labels.horizontalAdvance(m_axes[Y2Axis].LabelText(value)));

    int headerLines = 0, footerLines = 0;
    for (const QString& line : m_header)
        headerLines += line.isEmpty() ? 0 : 1;
    for (const QString& line : m_footer)
        footerLines += line.isEmpty() ? 0 : 1;

    double top = GAP + headerLines * header.height() + labels.height() / 2;
    double bottom = GAP + footerLines * footer.height() + TICK_LENGTH + labels.height() + GAP;
    if (!bottomAxis.title.isEmpty())
        bottom += labels.height() + GAP;
    double left = GAP + widestLeftLabel + TICK_LENGTH + GAP;
    if (!leftAxis.title.isEmpty())
        left += (leftAxis.titleRotation == 0 ? 0.0 : labels.height() + GAP);
    if (!leftAxis.title.isEmpty() && leftAxis.titleRotation == 0)
        top += labels.height() + GAP;
    double right = GAP + labels.horizontalAdvance(QStringLiteral("0000")) / 2;
    if (m_y2Shown && !m_inverted)
    {
        right = GAP + widestRightLabel + TICK_LENGTH + GAP;
        if (!m_axes[Y2Axis].title.isEmpty())
            right += m_axes[Y2Axis].titleRotation == 0 ? 0.0 : labels.height() + GAP;
    }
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
            right += LEGEND_SWATCH + GAP * 3 + widest;
    }
    if (m_bar3dDepthPercent > 0)
        top += GAP * 3;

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
    m_plotArea = QRectF(left, top, width, height);
}

QPointF QVXChart::Unmap(int group, double x, double y) const
{
    double xFraction = m_axes[XAxis].ToFraction(x);
    double yFraction = YAxisOf(group).ToFraction(y);
    if (m_inverted)
        return QPointF(m_plotArea.left() + yFraction * m_plotArea.width(),
                       m_plotArea.bottom() - xFraction * m_plotArea.height());
    return QPointF(m_plotArea.left() + xFraction * m_plotArea.width(),
                   m_plotArea.bottom() - yFraction * m_plotArea.height());
}

bool QVXChart::Map(int group, const QPointF& pixel, double& x, double& y) const
{
    if (m_plotArea.width() <= 0 || m_plotArea.height() <= 0)
        return false;
    double across = (pixel.x() - m_plotArea.left()) / m_plotArea.width();
    double up = (m_plotArea.bottom() - pixel.y()) / m_plotArea.height();
    x = m_axes[XAxis].FromFraction(m_inverted ? up : across);
    y = YAxisOf(group).FromFraction(m_inverted ? across : up);
    return true;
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

void QVXChart::Draw(QPainter& painter, const QRectF& target)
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
    DrawAxes(painter);
    painter.save();
    painter.setClipRect(m_plotArea.adjusted(-1, -1, 1, 1));
    for (int group = 2; group >= 1; --group)
        if (group == 1 || m_y2Shown || GroupOf(2).data)
            DrawGroup(painter, group);
    DrawMarkers(painter);
    painter.restore();
    DrawTextAreas(painter);
    DrawTitles(painter);
    DrawLegend(painter);
    painter.restore();
}

void QVXChart::DrawNewestPoints(QPainter& painter, const QRectF& target, int group, int set, int fromPoint)
{
    if (m_chartSize.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / m_chartSize.width(), target.height() / m_chartSize.height());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(m_plotArea.adjusted(-1, -1, 1, 1));
    DrawLineSet(painter, group, set, std::max(0, fromPoint));
    painter.restore();
}

void QVXChart::DrawAxes(QPainter& painter)
{
    QFont font = ScaledFont(m_font);
    QFontMetricsF metrics(font);
    painter.setFont(font);
    QColor foreground = ColourOf(m_foreground);

    auto drawAxis = [&](const QVXChartAxis& axis, bool horizontal, bool farSide)
    {
        if (!axis.shown)
            return;
        std::vector<double> values = axis.LabelValues();
        // Grid lines first, under everything else.
        QPen gridPen(ColourOf(m_gridColour), 1, Qt::DotLine);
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
            gridValues = values;
        painter.setPen(gridPen);
        for (double value : gridValues)
        {
            double fraction = axis.ToFraction(value);
            if (horizontal)
            {
                double x = m_plotArea.left() + fraction * m_plotArea.width();
                painter.drawLine(QPointF(x, m_plotArea.top()), QPointF(x, m_plotArea.bottom()));
            }
            else
            {
                double y = m_plotArea.bottom() - fraction * m_plotArea.height();
                painter.drawLine(QPointF(m_plotArea.left(), y), QPointF(m_plotArea.right(), y));
            }
        }

        painter.setPen(QPen(foreground, 1));
        if (horizontal)
        {
            double y = farSide ? m_plotArea.top() : m_plotArea.bottom();
            painter.drawLine(QPointF(m_plotArea.left(), y), QPointF(m_plotArea.right(), y));
            for (double value : values)
            {
                double x = m_plotArea.left() + axis.ToFraction(value) * m_plotArea.width();
                painter.drawLine(QPointF(x, y), QPointF(x, y + TICK_LENGTH));
                QString text = axis.LabelText(value);
                double width = metrics.horizontalAdvance(text);
                painter.drawText(QPointF(x - width / 2, y + TICK_LENGTH + metrics.ascent()), text);
            }
            if (!axis.title.isEmpty())
            {
                double width = metrics.horizontalAdvance(axis.title);
                painter.drawText(QPointF(m_plotArea.center().x() - width / 2,
                                         y + TICK_LENGTH + metrics.height() + GAP + metrics.ascent()),
                                 axis.title);
            }
            return;
        }
        double x = farSide ? m_plotArea.right() : m_plotArea.left();
        double direction = farSide ? 1.0 : -1.0;
        painter.drawLine(QPointF(x, m_plotArea.top()), QPointF(x, m_plotArea.bottom()));
        double widest = 0.0;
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
        if (axis.title.isEmpty())
            return;
        double titleWidth = metrics.horizontalAdvance(axis.title);
        if (axis.titleRotation == 0)
        {
            double left = farSide ? m_plotArea.right() - titleWidth : m_plotArea.left();
            painter.drawText(QPointF(std::max(0.0, left),
                                     m_plotArea.top() - metrics.height() / 2 - GAP - metrics.descent()),
                             axis.title);
            return;
        }
        double centreX = farSide ? x + TICK_LENGTH + GAP * 2 + widest + metrics.height() / 2
                                 : x - TICK_LENGTH - GAP * 2 - widest - metrics.height() / 2;
        painter.save();
        painter.translate(centreX, m_plotArea.center().y());
        painter.rotate(axis.titleRotation == 3 ? 90.0 : -90.0);
        painter.drawText(QPointF(-titleWidth / 2, metrics.ascent() - metrics.height() / 2), axis.title);
        painter.restore();
    };

    drawAxis(m_axes[m_inverted ? YAxis : XAxis], true, false);
    drawAxis(m_axes[m_inverted ? XAxis : YAxis], false, false);
    if (m_y2Shown && !m_inverted)
        drawAxis(m_axes[Y2Axis], false, true);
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
        DrawAreas(painter, group);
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

void QVXChart::DrawAreas(QPainter& painter, int group)
{
    // Each set is filled from its edge line down to the bottom of the plot,
    // in set order, so a later area covers an earlier one.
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
                QPolygonF polygon;
                polygon << QPointF(run.front().x(), m_plotArea.bottom());
                for (const QPointF& pixel : run)
                    polygon << pixel;
                polygon << QPointF(run.back().x(), m_plotArea.bottom());
                painter.setPen(Qt::NoPen);
                painter.setBrush(BrushOf(style.fillPattern, style.colour));
                painter.drawPolygon(polygon);
                if (style.linePattern != QVXChartLine::None)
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

void QVXChart::DrawMarkers(QPainter& painter)
{
    painter.setPen(QPen(ColourOf(m_foreground), 1, Qt::DashLine));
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
        QPointF topLeft;
        switch (area.anchor)
        {
        case QVXChartTextArea::AnchorEast:
            topLeft = QPointF(place.x() + area.offset, place.y() - box.height() / 2);
            break;
        case QVXChartTextArea::AnchorWest:
            topLeft = QPointF(place.x() - area.offset - box.width(), place.y() - box.height() / 2);
            break;
        case QVXChartTextArea::AnchorNorth:
            topLeft = QPointF(place.x() - box.width() / 2, place.y() - area.offset - box.height());
            break;
        case QVXChartTextArea::AnchorSouth:
            topLeft = QPointF(place.x() - box.width() / 2, place.y() + area.offset);
            break;
        default:
            topLeft = place - QPointF(box.width() / 2, box.height() / 2);
        }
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
    double y = GAP;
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
    y = m_chartSize.height() - GAP - lines.size() * footerMetrics.height();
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
    x -= widest + LEGEND_SWATCH + GAP * 2;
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
