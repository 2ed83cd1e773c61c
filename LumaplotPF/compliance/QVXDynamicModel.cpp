/*
 * Prepares the palette, footer and title for the effort slots and turns efforts into chart sets.
 * LoadFromServer resets the live volume state before it fetches efforts, and LoadEffort builds the
 * sets of one slot. SetStyles is static and also serves the widget, which calls it when the graph
 * type changes.
 */
#include "QVXDynamicModel.h"

#include "IQVXExCalc.h"
#include "QVXChartStyle.h"
#include "QVXPFTestType.h"

namespace
{
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t BLUE = 0xFF0000;
// Must stay equal to QVXDynamicCtrl::PressureVolume.
constexpr int LOOP_GRAPH = 2;
} // namespace

QVXDynamicModel::QVXDynamicModel() : QVXEffortGraphModel(MaxEfforts)
{
    palette.Init(&chart, QVXDynamicChartData::EffortSlots, QVXDynamicChartData::EffortSlots);
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(QStringLiteral("Dynamic"));
    SetStyles(palette, properties.GraphType);
    ClearEfforts();
}

void QVXDynamicModel::SetStyles(QVXPalette& palette, int graphType)
{
    const int solid = QVXChartLine::Solid;
    for (int i = 0; i < QVXDynamicChartData::EffortSlots; ++i)
    {
        palette.SetDataStyle(i, graphType == LOOP_GRAPH ? BLACK : RED, solid, QVXChartPoint::None, solid,
                             BLACK, 7, 1);
        palette.SetData2Style(i, BLUE, solid, QVXChartPoint::None, solid, BLACK, 7, 1);
    }
}

bool QVXDynamicModel::LoadFromServer(IQVXExCalc& server)
{
    live.previousSVC = 0.0;
    live.volumeOffsetML = 0;
    // The filters are switched off in a copy, so the model's own settings survive the load.
    QVXEffortFilters asked = filters;
    asked.ExFVLFilter = false;
    asked.AllSelectedPreFilter = false;
    asked.AllSelectedPostFilter = false;
    return LoadFiltered(server, PF_TEST_TYPE_Dynamic, asked);
}

std::string QVXDynamicModel::EffortLabel(const QVXDynamicEffort& effort) const
{
    return QVXGraphEfforts::Label(effort, QVXGraphEfforts::NamesStage);
}

bool QVXDynamicModel::LoadEffort(int i, const QVXDynamicEffort& effort)
{
    // The sets are rebuilt even for an effort without points; the result only reports whether it
    // has a trace.
    m_chartData.BuildEffortSets(i, effort);
    return effort.GetDynamicSourceData().GetTracePointCount() > 0;
}
