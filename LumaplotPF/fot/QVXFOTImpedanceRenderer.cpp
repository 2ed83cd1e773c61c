/*
 * Draws resistance and reactance as two plots in one chart, with the efforts laid over each other
 * rather than put in cells. ApplyProperties loads the chart with both data objects, the axis ends,
 * label steps, grids and titles; DrawWhole shows the effort sets, prepares title and footer and
 * draws. The montage path and the live path both end in DrawWhole, so the picture is built the
 * same way in either. The range methods store nothing and work out the axis ends anew on each
 * call.
 */
#include "QVXFOTImpedanceRenderer.h"

#include "QVXFOTImpedanceModel.h"
#include "QVXFOTRenderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int COUNTER_CLOCKWISE = 2;
constexpr int CLOCKWISE = 3;

// Whole-number ends around the measured points of the first `count` sets,
// within -limit .. limit; ±limit without a point.
void AutomaticRange(const QVXChartData& data, int count, double limit, double& minimum, double& maximum)
{
    double smallest = std::numeric_limits<double>::max();
    // lowest() is the most negative double; min() would be the smallest positive one and would
    // hide a largest value below zero.
    double largest = std::numeric_limits<double>::lowest();
    // The inner bound is the lower of the last point and the number of points less one, so a set
    // whose last point is -1 is passed over.
    for (int set = 0; set < count; ++set)
        for (int point = 0; point <= std::min(data.GetLastPoint(set), data.GetNumPoints(set) - 1); ++point)
        {
            const double y = data.GetYElement(set, point);
            if (data.IsHole(data.GetXElement(set, point), y))
                continue;
            smallest = std::min(smallest, y);
            largest = std::max(largest, y);
        }
    // Still true only if no point was taken, as the start values lie the wrong way round and the
    // first point replaces both.
    if (largest < smallest)
    {
        minimum = -limit;
        maximum = limit;
        return;
    }
    // Rounded outwards and then cut at the limit: with limit 20, points from -3.2 to 27.3 give -4
    // .. 20.
    minimum = std::max(-limit, std::floor(smallest));
    maximum = std::min(limit, std::ceil(largest));
}
} // namespace

QVXFOTImpedanceRenderer::QVXFOTImpedanceRenderer(QVXFOTImpedanceModel& model)
    : QVXMontageRenderer(model), m_fot(model)
{
}

void QVXFOTImpedanceRenderer::ResistanceRange(double& minimum, double& maximum) const
{
    const QVXFOTImpedanceProperties& p = m_fot.properties;
    if (!p.AutoScaleResistance)
    {
        minimum = p.ResistanceMin;
        maximum = p.ResistanceMax;
        return;
    }
    // The count is that of the efforts, so sets behind the first CountEfforts() in the same data
    // do not widen the axis.
    AutomaticRange(*m_fot.Resistance(), m_fot.CountEfforts(), QVXFOTImpedanceProperties::AxisLimit, minimum,
                   maximum);
}

void QVXFOTImpedanceRenderer::ReactanceRange(double& minimum, double& maximum) const
{
    const QVXFOTImpedanceProperties& p = m_fot.properties;
    // A switch of its own, so one axis can follow the data while the other stays fixed.
    if (!p.AutoScaleReactance)
    {
        minimum = p.ReactanceMin;
        maximum = p.ReactanceMax;
        return;
    }
    AutomaticRange(*m_fot.Reactance(), m_fot.CountEfforts(), QVXFOTImpedanceProperties::AxisLimit, minimum,
                   maximum);
}

void QVXFOTImpedanceRenderer::ApplyProperties(const QVXRenderTarget&)
{
    const QVXFOTImpedanceProperties& p = m_fot.properties;
    double resistanceMin = 0.0, resistanceMax = 0.0, reactanceMin = 0.0, reactanceMax = 0.0;
    ResistanceRange(resistanceMin, resistanceMax);
    ReactanceRange(reactanceMin, reactanceMax);
    const bool titled = p.ShowAxisTitles;
    // Resistance goes in as the first data with the Y axis, reactance as the second with Y2. A
    // grid follows the label step of its axis: with FreqLabelsEvery at 5, FreqGrid gives a spacing
    // of 5.0 when on and 0.0 when off. Y2 gets a label step but no grid spacing here.
    m_fot.chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(m_fot.Resistance())},
                           {QVX_CHART_Data2, QVariant::fromValue(m_fot.Reactance())},
                           {QVX_CHART_Type, QVXChart::Plot},
                           {QVX_CHART_Type2, QVXChart::Plot},
                           {QVX_CHART_FrameShow, 1},
                           {QVX_CHART_Y2Show, 1},
                           {QVX_CHART_XMin, QVXFOTRenderer::FrequencyAxisMinHz},
                           {QVX_CHART_XMax, QVXFOTRenderer::FrequencyAxisMaxHz},
                           // Handed over as they are, also a minimum above its maximum.
                           {QVX_CHART_YMin, resistanceMin},
                           {QVX_CHART_YMax, resistanceMax},
                           {QVX_CHART_Y2Min, reactanceMin},
                           {QVX_CHART_Y2Max, reactanceMax},
                           {QVX_CHART_XPrecision, 0},
                           {QVX_CHART_YPrecision, 0},
                           {QVX_CHART_Y2Precision, 0},
                           {QVX_CHART_XLabelSpacing, double(p.FreqLabelsEvery)},
                           {QVX_CHART_YLabelSpacing, double(p.ResistanceLabelsEvery)},
                           {QVX_CHART_Y2LabelSpacing, double(p.ReactanceLabelsEvery)},
                           {QVX_CHART_XAnnotation, 0},
                           {QVX_CHART_XGridSpacing, p.FreqGrid ? double(p.FreqLabelsEvery) : 0.0},
                           {QVX_CHART_YGridSpacing, p.ResistanceGrid ? double(p.ResistanceLabelsEvery) : 0.0},
                           {QVX_CHART_XTitle, titled ? FrequencyAxisTitle() : QString()},
                           {QVX_CHART_YTitle, titled ? ResistanceAxisTitle() : QString()},
                           {QVX_CHART_Y2Title, titled ? ReactanceAxisTitle() : QString()},
                           {QVX_CHART_YTitleRotation, COUNTER_CLOCKWISE},
                           {QVX_CHART_Y2TitleRotation, CLOCKWISE},
                           {QVX_CHART_FooterStrings, QStringList()}});
    m_fot.chart.SetDataAspect(0.0);
}

void QVXFOTImpedanceRenderer::DrawWhole(QPainter& painter, const QRectF& bounds,
                                        const QVXRenderTarget& target)
{
    // Comes before Draw, which paints the sets that are switched on at that moment.
    m_fot.ShowEffortSets();
    m_fot.title.SetColor(0x000000);
    // One chart holds all the efforts, so a subtitle naming a single one would not fit it.
    m_fot.title.SetShowSubtitle(false);
    m_fot.title.Apply(0, target.monochrome);
    m_fot.footer.ShowLine(0);
    m_fot.chart.SetValue(QVX_CHART_Repaint, 1);
    // The geometry works with whole pixels, hence toRect; the chart itself gets the unrounded
    // bounds.
    m_fot.geometry.SizeGraphWindow(bounds.toRect());
    m_fot.chart.Draw(painter, bounds);
}

// Returns true after painting the whole graph, in step with SubgraphCount() being 0: there are no
// cells to fill.
bool QVXFOTImpedanceRenderer::DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                                                   const QVXRenderTarget& target)
{
    DrawWhole(painter, bounds, target);
    return true;
}

void QVXFOTImpedanceRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    DrawWhole(painter, bounds, target);
}
