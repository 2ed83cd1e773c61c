/*
 * Draws up to eight curves of points as a montage with one sub-graph per curve, and registers the
 * control so it can be created by name. The control owns the model, and the renderer works on that
 * same model by reference, so a setter or a property load changes what the next drawing reads.
 * Curves are kept as given; they are scaled and copied into the chart's single data group only
 * when their sub-graph is shown. The menu's context curve decides which points are copied as text.
 */
#include "QVXTinyGraphControl.h"

#include "QVXGraphFactory.h"

#include <QPainter>

QVXTinyGraphModel::QVXTinyGraphModel()
{
    // Group 1 gets one set for each possible curve, so set numbers and curve indices are the same
    // throughout the renderer.
    chart.SetData(1, std::make_shared<QVXChartData>(QVXChartData::General, MaxCurves, 0));
    palette.Init(&chart, MaxCurves, 0);
    title.Init(&chart, MaxCurves);
    title.SetTitle(QStringLiteral("Tiny"));
    footer.Init(&chart, MaxCurves);
    footer.SetAllLines(QStringLiteral("Sample Data Only!!"));
}

QVXTinyGraphRenderer::QVXTinyGraphRenderer(QVXTinyGraphModel& model)
    : QVXMontageRenderer(model), m_tiny(model)
{
}

void QVXTinyGraphRenderer::ApplyProperties(const QVXRenderTarget&)
{
    // The fifth argument is the line pattern used on monochrome targets, where colours no longer
    // tell curves apart: curve 0 gets 2, curve 7 gets 9.
    for (int i = 0; i < int(m_tiny.curves.size()); ++i)
        m_tiny.palette.SetDataStyle(i, QVXPalette::GetColor(QVXPalette::FirstNumberedColor + i), 2, 1, 2 + i,
                                    0, 5, m_tiny.lineWidth);
}

int QVXTinyGraphRenderer::SubgraphCount() const
{
    return int(m_tiny.curves.size());
}

void QVXTinyGraphRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    m_tiny.footer.SetLine(0, QStringLiteral("No efforts were selected."));
    m_tiny.footer.ShowLine(0);
    QVXMontageRenderer::DrawEmpty(painter, bounds, target);
}

void QVXTinyGraphRenderer::ShowSubgraph(int i)
{
    QVXChartDataPtr data = m_tiny.chart.GetData(1);
    for (int set = 0; set < data->GetNumSets(); ++set)
    {
        // The sub-graphs share one chart, so every set but the i-th must be hidden again. With
        // three curves, an i of 3 hides all the sets.
        bool shown = set == i && set < int(m_tiny.curves.size());
        if (shown)
        {
            std::vector<double> x, y;
            for (const QPointF& point : m_tiny.curves[set])
            {
                // Scaling happens on each showing and leaves the stored curve alone: at scale 1.5
                // the point (2, 3) is charted as (3, 4.5).
                x.push_back(point.x() * m_tiny.scale);
                y.push_back(point.y() * m_tiny.scale);
            }
            data->SetXData(set, x);
            data->SetYData(set, y);
        }
        data->SetDisplay(set, shown ? QVXChartData::Shown : QVXChartData::Hidden);
    }
}

float QVXTinyGraphRenderer::TargetAspectRatio() const
{
    return m_tiny.targetAspectRatio;
}

bool QVXTinyGraphRenderer::MaintainDataAspectRatio() const
{
    return m_tiny.maintainDataAspectRatio;
}

const QVXPropertyTable& QVXTinyGraphControl::Table()
{
    using M = QVXTinyGraphModel;
    using T = QVXPropertyType;
    // Built once, on first use, and shared by all instances; values that differ per control live
    // in the model, reached through the member pointers.
    static const QVXPropertyTable table = []
    {
        QVXPropertyTable properties(QStringLiteral("QVXTinyGraphCtrl"), Version);
        QVXPropertyInfo& width =
            properties.Add<M>(QStringLiteral("LineWidth"), T::Short, &M::lineWidth, short(2));
        // The returned reference is used before the next Add, so nothing relies on it staying
        // valid as the table grows. SetLineWidth repeats this range and default; change them
        // together.
        width.minimum = 1;
        width.maximum = 5;
        properties.Add<M>(QStringLiteral("ShowTitle"), T::Bool, &M::showTitle, false);
        properties.Add<M>(QStringLiteral("ShowSubtitle"), T::Bool, &M::showSubtitle, true);
        QVXPropertyInfo& count = properties.Add<M>(QStringLiteral("SampleSubgraphCount"), T::Short,
                                                   &M::sampleSubgraphCount, short(1));
        count.minimum = 1;
        count.maximum = 15;
        properties.Add<M>(QStringLiteral("TargetAspectRatio"), T::Float, &M::targetAspectRatio, 1.0f);
        properties.Add<M>(QStringLiteral("MaintainDataAspectRatio"), T::Bool, &M::maintainDataAspectRatio,
                          true);
        properties.Add<M>(QStringLiteral("CurveColor"), T::Colour, &M::curveColour, uint32_t(0xFF0000));
        properties.Add<M>(QStringLiteral("Scale"), T::Double, &M::scale, 1.0);
        properties.Add<M>(QStringLiteral("Caption"), T::String, &M::caption, QStringLiteral("Tiny"));
        properties.Add<M>(QStringLiteral("Enabled"), T::Bool, &M::enabled, true);
        properties.AddFilter(QStringLiteral("PredFilter"), &QVXEffortFilters::PredFilter);
        properties.AddFilter(QStringLiteral("PostFilter"), &QVXEffortFilters::PostFilter);
        properties.Add<M>(QStringLiteral("DrawMode"), T::Short, &M::drawMode, short(0));
        QVXPropertyInfo& newer =
            properties.Add<M>(QStringLiteral("NewerOption"), T::Bool, &M::newerOption, true);
        newer.sinceVersion = QVXPropertyTable::MakeVersion(1, 11);
        newer.olderValue = false;
        QVXPropertyInfo& highlight =
            properties.Add<M>(QStringLiteral("Highlight"), T::Bool, &M::highlight, false);
        highlight.persisted = false;
        return properties;
    }();
    return table;
}

const QVXPropertyTable& QVXTinyGraphControl::PropertyTable() const
{
    return Table();
}

QVXTinyGraphControl::QVXTinyGraphControl(QWidget* parent) : QVXGraphControl(parent), m_renderer(m_model)
{
    // Model() and PropertyTable() resolve to this class only after the base constructor has
    // finished, hence the call from here.
    InitializeProperties();
}

bool QVXTinyGraphControl::AddCurve(std::vector<QPointF> points)
{
    if (int(m_model.curves.size()) >= QVXTinyGraphModel::MaxCurves)
        return false;
    // Must come before the push_back: the old size is the new curve's index, and its label counts
    // from one, so index 0 reads "Curve 1".
    m_model.title.SetSubtitle(int(m_model.curves.size()),
                              QStringLiteral("Curve %1").arg(m_model.curves.size() + 1));
    m_model.curves.push_back(std::move(points));
    // Adding a curve drops the menu's selection, so PointsText gives nothing until a sub-graph is
    // selected again.
    m_contextCurve = -1;
    return true;
}

void QVXTinyGraphControl::OnVisitChange()
{
    ++m_visitChanges;
    SetDataLoaded(true);
}

void QVXTinyGraphControl::SetLineWidth(short width)
{
    // A width out of range becomes the default, not the nearest bound: both 0 and 9 give 2.
    m_model.lineWidth = width >= 1 && width <= 5 ? width : 2;
    SetModifiedFlag();
    Refresh();
}

void QVXTinyGraphControl::SetTargetAspectRatio(float ratio)
{
    // The getter returns what the check gave back, which may differ from the ratio passed in.
    m_model.targetAspectRatio = QVXGeometryManager::ValidTargetRatio(ratio, 1.0f);
    SetModifiedFlag();
    Refresh();
}

void QVXTinyGraphControl::SetCaption(const QString& caption)
{
    m_model.caption = caption;
    m_model.title.SetTitle(caption);
    SetModifiedFlag();
    Refresh();
}

void QVXTinyGraphControl::OnPropertiesLoaded()
{
    // Loading writes the caption field directly and bypasses SetCaption, so the title has to be
    // brought into step here.
    m_model.title.SetTitle(m_model.caption);
}

QList<QVXMenuItem> QVXTinyGraphControl::OwnMenu() const
{
    return {{QVX_CMD_PROPERTIES, QStringLiteral("&Properties ...")},
            {QVX_CMD_SEPARATOR, QString()},
            {QVX_CMD_COPY_IMAGE, QStringLiteral("Copy Image")},
            {QVX_CMD_COPY_POINTS_FIRST, QStringLiteral("Copy Points")}};
}

bool QVXTinyGraphControl::SelectContextSubgraph(int subgraph)
{
    // An index without a curve clears the selection instead of keeping the former one.
    m_contextCurve = subgraph >= 0 && subgraph < int(m_model.curves.size()) ? subgraph : -1;
    return m_contextCurve >= 0;
}

QString QVXTinyGraphControl::PointsText(int command) const
{
    if (command != QVX_CMD_COPY_POINTS_FIRST || m_contextCurve < 0)
        return QString();
    QString text;
    // Copies the stored points without the scale, one per line: (1, 2.5) becomes 1, a tab, 2.5 and
    // a CRLF.
    for (const QPointF& point : m_model.curves[m_contextCurve])
        text += QStringLiteral("%1\t%2\r\n").arg(point.x()).arg(point.y());
    return text;
}

namespace
{
// A namespace-scope object, so its constructor does the registering without any call from a test.
// The 3 matches OwnGraphType().
QVXGraphControlRegistrar tinyRegistrar({QStringLiteral("QVXTinyGraphCtrl"), QStringLiteral("LumaplotTiny"),
                                        QStringLiteral("LUMAPLOTPF.QVXTinyGraphCtrl.1"), 3,
                                        [] { return std::make_unique<QVXTinyGraphControl>(); }});
} // namespace
