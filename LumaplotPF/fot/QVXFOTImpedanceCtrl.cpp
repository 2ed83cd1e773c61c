/*
 * Registers the impedance graph with the control factory and builds the table that ties its
 * property names to model fields and effort filters. Behaviour beyond that comes from the shared
 * FOT graph, whose Draw is used without an override. A property added to the class needs its entry
 * here as well to be part of the table.
 */
#include "QVXFOTImpedanceCtrl.h"

#include "QVXGraphFactory.h"

namespace
{
// Constructing this object is what registers the class; nothing refers to it by name afterwards.
QVXGraphControlRegistrar impedanceRegistrar(QVXGraphControlClassOf<QVXFOTImpedanceCtrl>(
    "QVXFOTImpedanceCtrl", "LumaplotFOTImpedance", "LUMAPLOTPF.LumaplotFOTImpedanceCtrl.1"));
} // namespace

const QVXPropertyTable& QVXFOTImpedanceCtrl::Table()
{
    // Built by the lambda on the first call and shared by every control of this class from then
    // on.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using M = QVXFOTImpedanceModel;
        QVXPropertyTable t(QStringLiteral("FOTImpedance"), Version);
        t.Add<M>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, false);
        t.Add<M>(QStringLiteral("ShowSubtitle"), T::Bool, &QVXGraphModel::showSubtitle, true);
        // P is the private alias of the control class; the lambda may use it because it stands
        // inside a member function.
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
        t.AddOwn<M>("FreqGrid", T::Bool, &P::FreqGrid);
        t.AddOwn<M>("ResistanceGrid", T::Bool, &P::ResistanceGrid);
        t.AddOwn<M>("FreqLabelsEvery", T::Short, &P::FreqLabelsEvery);
        t.AddOwn<M>("ResistanceLabelsEvery", T::Short, &P::ResistanceLabelsEvery);
        // Each auto-scale flag is an entry separate from the fixed ends of its axis, so a table
        // entry exists for the ends whether or not scaling is automatic.
        t.AddOwn<M>("AutoScaleResistance", T::Bool, &P::AutoScaleResistance);
        t.AddOwn<M>("AutoScaleReactance", T::Bool, &P::AutoScaleReactance);
        t.AddOwn<M>("ResistanceMin", T::Short, &P::ResistanceMin);
        t.AddOwn<M>("ResistanceMax", T::Short, &P::ResistanceMax);
        t.AddOwn<M>("ReactanceMin", T::Short, &P::ReactanceMin);
        t.AddOwn<M>("ReactanceMax", T::Short, &P::ReactanceMax);
        t.AddOwn<M>("ReactanceLabelsEvery", T::Short, &P::ReactanceLabelsEvery);
        QVXPropertyInfo& sampleCount = t.Add<M>(QStringLiteral("SampleSubgraphCount"), T::Short,
                                                &QVXGraphModel::sampleSubgraphCount, short(1));
        // The default is one sample sub-graph, and the range runs from 1 to 8, the number of
        // efforts the model can hold. This differs from the coherence graph, where the upper limit
        // is 1.
        sampleCount.minimum = 1;
        sampleCount.maximum = M::MaxEfforts;
        return t;
    }();
    return table;
}

QVXFOTImpedanceCtrl::QVXFOTImpedanceCtrl(QWidget* parent) : QVXFOTGraphOf(parent)
{
    m_model.chart.SetPropString(QVX_CHART_Font, "Ariel,12");
    InitializeProperties();
}
