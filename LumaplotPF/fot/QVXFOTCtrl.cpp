/*
 * Registers the coherence graph with the control factory, describes its properties in a table and
 * adjusts two behaviours of the shared FOT graph. The table ties each property name to the model
 * field, or to the effort filter, that holds its value. Drawing first restores the reference line
 * and then follows the shared path, which draws the model and refreshes the widget.
 */
#include "QVXFOTCtrl.h"

#include "QVXGraphFactory.h"

namespace
{
// Registration happens as a side effect of constructing this namespace-scope object, before any
// control exists.
QVXGraphControlRegistrar fotRegistrar(QVXGraphControlClassOf<QVXFOTCtrl>("QVXFOTCtrl", "LumaplotFOT",
                                                                         "LUMAPLOTPF.LumaplotFOTCtrl.1"));
} // namespace

const QVXPropertyTable& QVXFOTCtrl::Table()
{
    // The lambda runs once, on the first call; later calls return the same table, so the reference
    // stays valid for the rest of the program.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXFOTProperties;
        using M = QVXFOTCoherenceModel;
        QVXPropertyTable t(QStringLiteral("FOT"), Version);
        // AddOwn points at fields of this graph's own properties, the same ones the getters and
        // setters use. Add points at fields common to the graph models and passes a default along.
        t.AddOwn<M>("TimeGrid", T::Bool, &P::TimeGrid);
        t.AddOwn<M>("VolumeGrid", T::Bool, &P::VolumeGrid);
        t.AddOwn<M>("VolumeLabelsEvery", T::Short, &P::VolumeLabelsEvery);
        t.AddOwn<M>("TimeLabelsEvery", T::Short, &P::TimeLabelsEvery);
        t.Add<M>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, false);
        // One effort, so one sample sub-graph.
        QVXPropertyInfo& sampleCount = t.Add<M>(QStringLiteral("SampleSubgraphCount"), T::Short,
                                                &QVXGraphModel::sampleSubgraphCount, short(1));
        // MaxEfforts is 1 here, so minimum and maximum meet and 1 is the one value within the
        // range.
        sampleCount.minimum = 1;
        sampleCount.maximum = M::MaxEfforts;
        t.Add<M>(QStringLiteral("ShowSubtitle"), T::Bool, &QVXGraphModel::showSubtitle, true);
        t.AddOwn<M>("ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        t.Add<M>(QStringLiteral("Enabled"), T::Bool, &QVXGraphModel::enabled, true);
        t.AddFilter(QStringLiteral("PreFilter"), &QVXEffortFilters::PreFilter);
        t.AddFilter(QStringLiteral("ChlgFilter"), &QVXEffortFilters::ChlgFilter);
        t.AddFilter(QStringLiteral("PostFilter"), &QVXEffortFilters::PostFilter);
        t.AddFilter(QStringLiteral("StageFilter"), &QVXEffortFilters::StageFilter);
        t.AddFilter(QStringLiteral("AllSelectedFilter"), &QVXEffortFilters::AllSelectedFilter);
        t.Add<M>(QStringLiteral("DrawMode"), T::Short, &QVXGraphModel::drawMode, short(0));
        t.AddFilter(QStringLiteral("AllSelectedPreFilter"), &QVXEffortFilters::AllSelectedPreFilter);
        t.AddFilter(QStringLiteral("AllSelectedPostFilter"), &QVXEffortFilters::AllSelectedPostFilter);
        t.AddOwn<M>("TargetAspectRatio", T::Float, &P::TargetAspectRatio);
        return t;
    }();
    return table;
}

QVXFOTCtrl::QVXFOTCtrl(QWidget* parent) : QVXFOTGraphOf(parent)
{
    m_model.chart.SetPropString(QVX_CHART_Font, "Ariel,12");
    InitializeProperties();
}

bool QVXFOTCtrl::Draw()
{
    // A real-time clear empties the reference line with the live sets: it
    // is the graph's own and comes back with the efforts.
    m_model.BuildReferenceLine();
    // The line has to be rebuilt before this call, since the base draws the model at once.
    return QVXFOTGraphOf::Draw();
}

// With one effort held, 0 is accepted while -1 and 1 are refused; with none held, every index is
// refused.
bool QVXFOTCtrl::SelectContextSubgraph(int subgraph)
{
    // "Copy Points" is offered over an effort but copies nothing: FOT
    // efforts have no points text.
    return subgraph >= 0 && subgraph < CountEfforts();
}
