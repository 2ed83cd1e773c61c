#include "QVXGraphModel.h"

#include <algorithm>
#include <cmath>

QVXGraphModel::QVXGraphModel()
{
    geometry.Init(&chart);
}

QVXGraphModel::~QVXGraphModel() = default;

namespace
{
// Whether the chart shows measured data: a set of three points or more that
// do not all lie at one height. A level line (a reference, a threshold, the
// zero line of an empty trace) and a two-point line or marker are drawn
// from no measurement.
bool ShowsData(const QVXChart& chart)
{
    constexpr int fewestPoints = 3;
    for (int group : {1, 2})
    {
        const QVXChartDataPtr data = chart.GetData(group);
        if (!data)
            continue;
        for (int set = 0; set < data->GetNumSets(); ++set)
        {
            if (!data->IsShown(set))
                continue;
            const int last = std::min(data->GetLastPoint(set), data->GetNumPoints(set) - 1);
            int points = 0;
            double lowest = 0.0, highest = 0.0;
            for (int point = std::max(0, data->GetFirstPoint(set)); point <= last; ++point)
            {
                const double x = data->GetXElement(set, point);
                const double y = data->GetYElement(set, point);
                if (data->IsHole(x, y) || !std::isfinite(x) || !std::isfinite(y))
                    continue;
                lowest = points == 0 ? y : std::min(lowest, y);
                highest = points == 0 ? y : std::max(highest, y);
                ++points;
            }
            if (points >= fewestPoints && highest > lowest)
                return true;
        }
    }
    return false;
}
} // namespace

QVXChartLayout QVXGraphModel::DrawChart(QPainter& painter, const QRectF& target)
{
    LabelSample();
    chartLayout = chart.Draw(painter, target);
    return chartLayout;
}

void QVXGraphModel::LabelSample()
{
    // Whatever shows the sample's points says so in the footer, where the
    // montage's cells carry the label; never over the host's live trace. A
    // picture of its own (the live graph, a view of one effort) that shows
    // none keeps no label left from an earlier picture.
    const bool sample = sampleMode && !liveTraceBegun && ShowsData(chart);
    const QStringList footer = chart.GetValue(QVX_CHART_FooterStrings).toStringList();
    const bool labelled = !footer.isEmpty() && footer.front() == SampleDataText();
    if (sample && !labelled)
        chart.SetFooterLine(0, SampleDataText());
    else if (!sample && labelled && drawMode != QVX_DRAW_NORMAL)
        chart.SetFooterLine(0, QString());
}

int QVXGraphModel::HitSubgraph(const QPoint& point) const
{
    for (int index = 0; index < subgraphCount && index < int(subgraphRects.size()); ++index)
        if (subgraphRects[index].contains(point))
            return index;
    return -1;
}
