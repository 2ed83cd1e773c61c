#pragma once

#include "QVXGraphModel.h"
#include "QVXPropertyTable.h"

// Property-table entries that many controls share, in the order their
// images keep them. `Model::properties` is the control's own record and
// `Model::MaxEfforts` its largest montage.
namespace QVXCommonProperties
{
// Enabled, ShowTitle, ShowSubtitle (on by default), TargetAspectRatio and
// SampleSubgraphCount (1 to Model::MaxEfforts).
template <class Model, class Record> void AddDisplay(QVXPropertyTable& t, float Record::*targetAspectRatio)
{
    using T = QVXPropertyType;
    t.Add<Model>(QStringLiteral("Enabled"), T::Bool, &QVXGraphModel::enabled, true);
    t.Add<Model>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, false);
    t.Add<Model>(QStringLiteral("ShowSubtitle"), T::Bool, &QVXGraphModel::showSubtitle, true);
    t.AddOwn<Model>("TargetAspectRatio", T::Float, targetAspectRatio);
    QVXPropertyInfo& sampleCount = t.Add<Model>(QStringLiteral("SampleSubgraphCount"), T::Short,
                                                &QVXGraphModel::sampleSubgraphCount, short(1));
    sampleCount.minimum = 1;
    sampleCount.maximum = Model::MaxEfforts;
}

// The pre, challenge, post, stage and all-selected filters, then DrawMode.
template <class Model> void AddFiltersAndDrawMode(QVXPropertyTable& t)
{
    t.AddFilter(QStringLiteral("PreFilter"), &QVXEffortFilters::PreFilter);
    t.AddFilter(QStringLiteral("ChlgFilter"), &QVXEffortFilters::ChlgFilter);
    t.AddFilter(QStringLiteral("PostFilter"), &QVXEffortFilters::PostFilter);
    t.AddFilter(QStringLiteral("StageFilter"), &QVXEffortFilters::StageFilter);
    t.AddFilter(QStringLiteral("AllSelectedFilter"), &QVXEffortFilters::AllSelectedFilter);
    t.Add<Model>(QStringLiteral("DrawMode"), QVXPropertyType::Short, &QVXGraphModel::drawMode, short(0));
}
} // namespace QVXCommonProperties
