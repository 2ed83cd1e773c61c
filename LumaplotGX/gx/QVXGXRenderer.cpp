#include "QVXGXRenderer.h"

#include "QVXGXModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The chart's own range around the plot square: a narrow border, and room
// above for the sample symbols at y = 1.04.
constexpr double chartLeft = -0.0125;
constexpr double chartRight = 1.0125;
constexpr double chartBottom = -0.0125;
constexpr double chartTop = 1.05;
constexpr double screenDotsPerInch = 96.0;

bool TitleShown(const QVXGXText& title)
{
    return title.shown && !title.text.isEmpty();
}

bool StackedTitles(const QVXGXModel& model)
{
    return (TitleShown(model.axisTitles[GX_Y1]) && TitleShown(model.axisTitles[GX_Y2])) ||
           (TitleShown(model.axisTitles[GX_Y3]) && TitleShown(model.axisTitles[GX_Y4]));
}

// The widest tick label of an axis; 0 when it shows none.
double LabelColumnWidth(const QVXGXModel& model, int axis, QVXGXTextWidths& widths)
{
    double widest = 0;
    if (model.axisTextsCreated[size_t(axis)])
        for (const QVXGXText& label : model.tickLabels[size_t(axis)])
            if (label.shown && !label.text.isEmpty())
                widest = std::max(widest, widths.Of(label.text));
    return widest;
}

// The room the inner axis of an edge (Y2 at the left, Y3 at the right)
// takes outside the plot: its labels stand next to the plot, where no data
// covers them, and the outer axis's labels beyond them.
double InnerLabelRoom(const QVXGXModel& model, int axis, QVXGXTextWidths& widths, double dot)
{
    const double width = LabelColumnWidth(model, axis, widths);
    return width > 0 ? width + 4 * dot : 0.0;
}

// How far the Y titles stay above the plot's top edge, clear of the top
// tick labels centred on it.
double TitleClearance(const QFontMetricsF& metrics, double dot)
{
    return metrics.height() / 2 + 2 * dot;
}

bool IsHole(const QPointF& point)
{
    // Positions far outside the chart (holes, labels moved away) are not drawn.
    return point.x() == QVX_GX_HOLE || point.y() == QVX_GX_HOLE;
}

QFont TextFont(const QVXGXModel& model, double dotsPerInch)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, int(std::lround(model.props.FontSize * dotsPerInch / 72.0))));
    return font;
}

Qt::PenStyle PenStyle(int pattern)
{
    switch (pattern)
    {
    case QVXGXSeries::Dotted:
        return Qt::DotLine;
    case QVXGXSeries::Dashed:
        return Qt::DashLine;
    case QVXGXSeries::DashDot:
        return Qt::DashDotLine;
    case QVXGXSeries::NoLine:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// The smallest rectangle holding every pixel of the image that is not
// wholly transparent; empty when there is none.
QRect CoveredRect(const QImage& image)
{
    QRect covered;
    for (int y = 0; y < image.height(); ++y)
    {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0)
                covered |= QRect(x, y, 1, 1);
    }
    return covered;
}

void DrawSymbol(QPainter& painter, const QPointF& centre, int style, double size, const QColor& colour)
{
    const double r = size / 2;
    const QRectF box(centre.x() - r, centre.y() - r, size, size);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    switch (style)
    {
    case 3:
        painter.drawRect(box);
        break;
    case 4:
    {
        const QPointF diamond[] = {{centre.x(), box.top()},
                                   {box.right(), centre.y()},
                                   {centre.x(), box.bottom()},
                                   {box.left(), centre.y()}};
        painter.drawPolygon(diamond, 4);
        break;
    }
    case 5:
    case 10:
    {
        if (style == 10)
            painter.setBrush(colour);
        const QPointF triangle[] = {
            {centre.x(), box.top()}, {box.right(), box.bottom()}, {box.left(), box.bottom()}};
        painter.drawPolygon(triangle, 3);
        break;
    }
    case 6:
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
        break;
    case 7:
        painter.drawLine(QPointF(box.left(), centre.y()), QPointF(box.right(), centre.y()));
        painter.drawLine(QPointF(centre.x(), box.top()), QPointF(centre.x(), box.bottom()));
        break;
    case 9:
        painter.setBrush(colour);
        painter.drawRect(box);
        break;
    default:
        painter.drawEllipse(box);
        break;
    }
}

// The tick labels of one axis to draw, by index: all of them while they stay
// clear of each other, else the range's ends (0 and the last) and every 2nd,
// 5th or 10th label between them, the first such choice that keeps them
// apart; labels between that would touch an end give way to it.
template <class Labels, class Drawable, class Box>
std::vector<int> TickLabelsApart(const Labels& labels, Drawable drawable, Box box)
{
    const int last = int(labels.size()) - 1;
    // Each box once: measuring a text is the dear part.
    std::vector<int> shown;
    std::vector<QRectF> boxes(labels.size());
    for (int index = 0; index <= last; ++index)
        if (drawable(labels[size_t(index)]))
        {
            shown.push_back(index);
            boxes[size_t(index)] = box(labels[size_t(index)]);
        }
    auto touch = [&](int a, int b) { return boxes[size_t(a)].intersects(boxes[size_t(b)]); };
    auto clear = [&](const std::vector<int>& kept)
    {
        for (size_t i = 0; i < kept.size(); ++i)
            for (size_t j = i + 1; j < kept.size(); ++j)
                if (touch(kept[i], kept[j]))
                    return false;
        return true;
    };
    const bool endShown[2] = {!shown.empty() && shown.front() == 0, !shown.empty() && shown.back() == last};
    for (int every : {1, 2, 5, 10})
    {
        std::vector<int> kept;
        for (int index : shown)
            if (index == 0 || index == last || index % every == 0)
                kept.push_back(index);
        if (every > 1)
            kept.erase(std::remove_if(kept.begin(), kept.end(),
                                      [&](int index)
                                      {
                                          if (index == 0 || index == last)
                                              return false;
                                          return (endShown[0] && touch(index, 0)) ||
                                                 (endShown[1] && touch(index, last));
                                      }),
                       kept.end());
        if (clear(kept))
            return kept;
    }
    return shown.empty() ? shown : std::vector<int>{shown.front()};
}
} // namespace

void QVXGXTextWidths::Use(const QFont& font, int dotsPerInch)
{
    QString key = font.key() + QLatin1Char('@') + QString::number(dotsPerInch);
    if (key == m_key)
        return;
    m_key = std::move(key);
    m_metrics = QFontMetricsF(font);
    m_widths.clear();
}

double QVXGXTextWidths::Of(const QString& text)
{
    if (text.isEmpty())
        return 0.0;
    if (const auto known = m_widths.constFind(text); known != m_widths.constEnd())
        return *known;
    // Ranges that keep changing bring new labels; the old ones go.
    if (m_widths.size() >= 1024)
        m_widths.clear();
    const double width = m_metrics.horizontalAdvance(text);
    m_widths.insert(text, width);
    return width;
}

QVXGXRenderer::QVXGXRenderer(QVXGXModel& model) : m_model(model) {}

QRectF QVXGXRenderer::PlotMargins(const QVXGXModel& model, const QSizeF& size, double dotsPerInch)
{
    QVXGXTextWidths widths;
    return PlotMargins(model, size, dotsPerInch, widths);
}

QRectF QVXGXRenderer::PlotMargins(const QVXGXModel& model, const QSizeF& size, double dotsPerInch,
                                  QVXGXTextWidths& widths)
{
    // A font of no device: the resolution is the font's own.
    widths.Use(TextFont(model, dotsPerInch), 0);
    const QFontMetricsF& metrics = widths.Metrics();
    const double dot = dotsPerInch / screenDotsPerInch;
    auto width = [&widths](const QVXGXText& text) { return widths.Of(text.text); };
    double left = 0;
    if (model.axisTextsCreated[GX_Y1])
    {
        left = std::max(width(model.tickLabels[GX_Y1][0]), width(model.tickLabels[GX_Y1][10]));
        if (model.HasVariable(GX_Y2))
            left = std::max(left, width(model.axisTitles[GX_Y1]));
        left += 8 * dot;
    }
    if (const double inner = InnerLabelRoom(model, GX_Y2, widths, dot); inner > 0)
        left = left > 0 ? left + inner : inner + 4 * dot;
    double right = 0;
    if (model.axisTextsCreated[GX_Y4])
    {
        right = std::max(width(model.tickLabels[GX_Y4][0]), width(model.tickLabels[GX_Y4][10]));
        if (model.HasVariable(GX_Y3))
            right = std::max(right, width(model.axisTitles[GX_Y4]));
        right += 8 * dot;
    }
    if (const double inner = InnerLabelRoom(model, GX_Y3, widths, dot); inner > 0)
        right = right > 0 ? right + inner : inner + 4 * dot;
    right = std::max(right, width(model.tickLabels[GX_X][10]) / 2);
    double top = metrics.height() + 2 * dot;
    const double bottom = model.props.FontSize * dot + top + 10 * dot + metrics.height();
    // Two Y axes at one edge share its place: their titles stand one above
    // the other, so they never read as one.
    const double titles = metrics.height() * (StackedTitles(model) ? 2 : 1);
    // The top tick labels stand centred on the plot's top edge; the titles
    // keep clear of them, which in a low chart takes more than its border.
    const double borderShare = (chartTop - 1.0) / (chartTop - chartBottom);
    top = std::max(titles + 2 * dot,
                   (titles + TitleClearance(metrics, dot) - borderShare * (size.height() - bottom)) /
                       (1.0 - borderShare));
    if (model.props.MaintainAxisAspectRatio)
    {
        left = std::max(0.0, left + (model.props.FontSize - 14) * dot);
        right = std::max(0.0, right + (model.props.FontSize - 14) * dot);
        const double plotWidth = size.width() - left - right;
        const double plotHeight = size.height() - top - bottom;
        if (plotHeight < plotWidth)
        {
            // Equal side margins keep the square plot in the middle.
            const double sides = left + right + (plotWidth - plotHeight);
            left = right = sides / 2;
        }
        else if (plotHeight > plotWidth)
            return QRectF(left, top + (plotHeight - plotWidth) / 2, right,
                          bottom + (plotHeight - plotWidth) / 2);
    }
    return QRectF(left, top, right, bottom);
}

QPointF QVXGXRenderer::FromPlot(const QPointF& plot) const
{
    const QRectF& r = m_chartRect;
    return QPointF(r.left() + (plot.x() - chartLeft) / (chartRight - chartLeft) * r.width(),
                   r.bottom() - (plot.y() - chartBottom) / (chartTop - chartBottom) * r.height());
}

QPointF QVXGXRenderer::ToPlot(const QPointF& point) const
{
    const QRectF& r = m_chartRect;
    if (r.width() <= 0 || r.height() <= 0)
        return {};
    return QPointF(chartLeft + (point.x() - r.left()) / r.width() * (chartRight - chartLeft),
                   chartBottom + (r.bottom() - point.y()) / r.height() * (chartTop - chartBottom));
}

void QVXGXRenderer::Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    m_bounds = bounds;
    painter.save();
    if (!m_message.isEmpty())
    {
        painter.fillRect(bounds, Qt::white);
        painter.setPen(Qt::black);
        painter.setFont(TextFont(m_model, target.dotsPerInch));
        const QFontMetricsF metrics(painter.font());
        const double width = metrics.horizontalAdvance(m_message);
        painter.drawText(QPointF(bounds.center().x() - width / 2, bounds.center().y() + metrics.ascent()),
                         m_message);
        m_chartRect = QRectF();
        painter.restore();
        return;
    }
    const QVXGXModel& m = m_model;
    const QColor background = target.monochrome ? QColor(Qt::white) : QVXToQColor(m.props.BackgroundColor);
    painter.fillRect(bounds, background);
    const QRectF margins = PlotMargins(m, bounds.size(), target.dotsPerInch, m_marginWidths);
    m_chartRect = QRectF(bounds.left() + margins.left(), bounds.top() + margins.top(),
                         std::max(1.0, bounds.width() - margins.left() - margins.width()),
                         std::max(1.0, bounds.height() - margins.top() - margins.height()));
    auto colour = [&target](QVXColorRef value)
    { return target.monochrome ? QColor(Qt::black) : QVXToQColor(value); };
    const double dot = target.dotsPerInch / screenDotsPerInch;
    painter.setRenderHint(QPainter::Antialiasing, true);

    const QRectF plotSquare(FromPlot({0, 1}), FromPlot({1, 0}));
    painter.save();
    painter.setClipRect(plotSquare.adjusted(-1, -1, 1, 1));
    for (const QVXGXArea& area : m.areas)
    {
        const QRectF rect = QRectF(FromPlot({area.plotRect.left(), area.plotRect.bottom()}),
                                   FromPlot({area.plotRect.right(), area.plotRect.top()}))
                                .normalized();
        painter.fillRect(rect, background);
        painter.fillRect(rect, QBrush(colour(area.colour), area.pattern));
    }
    painter.restore();

    // Lines that run past the axes' ranges (reference bands, fits) end at the chart's edge.
    auto isSample = [](int index)
    { return index >= QVXGXModel::S_SAMPLE_SYMBOL && index < QVXGXModel::S_SAMPLE_SYMBOL + 4; };
    painter.save();
    painter.setClipRect(m_chartRect);
    for (int index = 0; index < QVXGXModel::S_COUNT; ++index)
        if (!isSample(index))
            DrawSeries(painter, index, colour, dot);
    painter.restore();
    // The outer axes' sample symbols stand on the chart's edge: whole, not cut by it.
    for (int index = QVXGXModel::S_SAMPLE_SYMBOL; index < QVXGXModel::S_SAMPLE_SYMBOL + 4; ++index)
        DrawSeries(painter, index, colour, dot);

    painter.setFont(TextFont(m, target.dotsPerInch));
    const QPaintDevice* device = painter.device();
    m_labelWidths.Use(painter.font(), device != nullptr ? device->logicalDpiX() : 0);
    const QFontMetricsF& metrics = m_labelWidths.Metrics();
    auto drawable = [](const QVXGXText& text)
    { return text.shown && !text.text.isEmpty() && text.position.x() > -5 && text.position.y() > -5; };
    // Where a text's box lies, moved sideways by `shift`, its baseline
    // starting at `at`.
    auto textBox = [&](const QVXGXText& text, double shift, QPointF& at)
    {
        const QPointF anchor = FromPlot(text.position) + QPointF(shift, 0);
        const double width = m_labelWidths.Of(text.text);
        // Texts beside a point keep a little room from it.
        const double gap = 4 * dot;
        double x = text.alignX < 0   ? anchor.x() + gap
                   : text.alignX > 0 ? anchor.x() - width - gap
                                     : anchor.x() - width / 2;
        double baseline = text.alignY < 0   ? anchor.y() + metrics.ascent()
                          : text.alignY > 0 ? anchor.y() - metrics.descent()
                                            : anchor.y() + (metrics.ascent() - metrics.descent()) / 2;
        at = QPointF(x, baseline);
        return QRectF(x, baseline - metrics.ascent(), width, metrics.height());
    };
    auto drawText = [&](const QVXGXText& text, double shift = 0.0)
    {
        if (!drawable(text))
            return;
        QPointF at;
        textBox(text, shift, at);
        painter.setPen(colour(text.colour));
        painter.drawText(at, text.text);
    };
    {
        // The outer axes' labels stand beyond the inner axes' ones.
        const double shifts[GX_AXIS_COUNT] = {0.0, -InnerLabelRoom(m, GX_Y2, m_labelWidths, dot), 0.0, 0.0,
                                              InnerLabelRoom(m, GX_Y3, m_labelWidths, dot)};
        for (int axis = 0; axis < GX_AXIS_COUNT; ++axis)
        {
            if (!m.axisTextsCreated[size_t(axis)])
                continue;
            const double shift = shifts[axis];
            for (int index :
                 TickLabelsApart(m.tickLabels[size_t(axis)], drawable,
                                 [&](const QVXGXText& text)
                                 {
                                     QPointF at;
                                     return textBox(text, shift, at).adjusted(-dot, -dot, dot, dot);
                                 }))
                drawText(m.tickLabels[size_t(axis)][size_t(index)], shift);
        }
    }
    // The X title sits below the tick labels.
    QVXGXText xTitle = m.axisTitles[GX_X];
    const double titleDrop = metrics.height() + 4 * dot;
    xTitle.position.setY(-0.0125 - titleDrop / m_chartRect.height() * (chartTop - chartBottom));
    drawText(xTitle);
    // The Y titles stand on the chart's top edge, or higher where the top
    // tick labels reach above it; the outer of two titles at one edge a line
    // above the inner one.
    const double titleBottom = std::min(m_chartRect.top(), plotSquare.top() - TitleClearance(metrics, dot));
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
    {
        QVXGXText title = m.axisTitles[size_t(axis)];
        const int inner = axis == GX_Y1 ? GX_Y2 : GX_Y3;
        const bool outer = (axis == GX_Y1 || axis == GX_Y4) && TitleShown(m.axisTitles[size_t(inner)]);
        title.position.setY(ToPlot(QPointF(0, titleBottom - (outer ? metrics.height() : 0))).y());
        drawText(title);
    }
    for (const QVXGXText& label : m.markerLabels)
        drawText(label);
    for (const QVXGXText* label : {&m.labelMVV, &m.labelIC, &m.labelVC})
        drawText(*label);
    for (const auto& labels : m.windowLabels)
        for (const QVXGXText& label : labels)
            drawText(label);
    painter.restore();
}

void QVXGXRenderer::DrawSeries(QPainter& painter, int index, const std::function<QColor(QVXColorRef)>& colour,
                               double dot)
{
    const QVXGXSeries& series = m_model.series[size_t(index)];
    if (!series.shown || series.points.empty())
        return;
    const int first = std::max(series.first, 0);
    const int last = std::min(series.last, int(series.points.size()) - 1);
    if (series.pattern != QVXGXSeries::NoLine)
    {
        QPen pen(colour(series.colour), std::max(1.0, series.width * dot), PenStyle(series.pattern));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        m_run.clear();
        auto flush = [&]
        {
            if (m_run.size() > 1)
                painter.drawPolyline(m_run.data(), int(m_run.size()));
            m_run.clear();
        };
        for (int i = first; i <= last; ++i)
        {
            const QPointF& point = series.points[size_t(i)];
            if (IsHole(point))
            {
                flush();
                continue;
            }
            m_run.push_back(FromPlot(point));
        }
        flush();
    }
    if (series.pointStyle <= 0)
        return;
    const QColor symbolColour = colour(series.pointColour);
    const double size = series.pointSize * dot;
    // On pictures every symbol is the same small image: stamping it is far
    // quicker than drawing hundreds of smoothed outlines. Vector targets
    // (SVG, PDF, printers) keep the shapes.
    const bool stamp = painter.device() != nullptr && painter.device()->devType() == QInternal::Image &&
                       painter.worldTransform().isIdentity();
    QImage stampImage;
    QPointF stampOffset;
    if (stamp)
    {
        const int side = int(std::ceil(size)) + 3;
        QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        {
            QPainter stampPainter(&square);
            stampPainter.setRenderHint(QPainter::Antialiasing, true);
            DrawSymbol(stampPainter, QPointF(side / 2.0, side / 2.0), series.pointStyle, size, symbolColour);
        }
        // Only the pixels the symbol covers: the blank border would cost
        // as much to blend as the symbol. None: nothing to stamp.
        const QRect covered = CoveredRect(square);
        if (!covered.isEmpty())
            stampImage = square.copy(covered);
        stampOffset = QPointF(covered.left() - side / 2.0, covered.top() - side / 2.0);
    }
    for (int i = first; i <= last; ++i)
    {
        const QPointF& point = series.points[size_t(i)];
        if (IsHole(point))
            continue;
        const QPointF centre = FromPlot(point);
        if (stamp)
        {
            if (!stampImage.isNull())
                painter.drawImage(centre + stampOffset, stampImage);
        }
        else
            DrawSymbol(painter, centre, series.pointStyle, size, symbolColour);
    }
}

void QVXGXRenderer::AppendNewestBreath()
{
    if (m_picture.isNull() || m_chartRect.isEmpty())
        return;
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    auto colour = [](QVXColorRef value) { return QVXToQColor(value); };
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
    {
        const QVXGXSeries& data = m_model.series[size_t(QVXGXModel::S_DATA + axis - 1)];
        const int last = data.last;
        if (data.shown && last >= 1 && last < int(data.points.size()))
        {
            const QPointF& from = data.points[size_t(last - 1)];
            const QPointF& to = data.points[size_t(last)];
            if (!IsHole(from) && !IsHole(to))
            {
                painter.setPen(QPen(colour(data.colour), data.width, PenStyle(data.pattern)));
                painter.drawLine(FromPlot(from), FromPlot(to));
            }
        }
        const QVXGXSeries& symbols = m_model.series[size_t(QVXGXModel::S_SYMBOLS + axis - 1)];
        if (symbols.shown && symbols.last >= 0 && symbols.last < int(symbols.points.size()) &&
            data.last >= 0 && symbols.points[size_t(symbols.last)] == data.points[size_t(data.last)] &&
            !IsHole(symbols.points[size_t(symbols.last)]))
            DrawSymbol(painter, FromPlot(symbols.points[size_t(symbols.last)]), symbols.pointStyle,
                       symbols.pointSize, colour(symbols.pointColour));
    }
}

void QVXGXRenderer::DrawPicture(const QSize& size, double dotsPerInch)
{
    // Opaque: every drawing starts by filling its whole rectangle, so the
    // window copies the picture instead of blending it.
    if (m_picture.size() != size)
        m_picture = QImage(size, QImage::Format_RGB32);
    QPainter painter(&m_picture);
    QVXRenderTarget target;
    target.dotsPerInch = dotsPerInch;
    Draw(painter, QRectF(QPointF(0, 0), QSizeF(size)), target);
}
