#pragma once

#include "QVXComplianceProperties.h"
#include "QVXVolumeTimeGraphCtrl.h"

#include "QVXAssert.h"

#include <algorithm>
#include <optional>

// What the static and dynamic compliance graphs share beside the
// volume-time axes: the oesophageal pressure and flow axes, the graph type
// and the common part of their property tables.
class QVXComplianceGraphCtrl : public QVXVolumeTimeGraphCtrl
{
    Q_OBJECT
    Q_PROPERTY(bool PressureGrid READ GetPressureGrid WRITE SetPressureGrid)
    Q_PROPERTY(bool FlowGrid READ GetFlowGrid WRITE SetFlowGrid)
    Q_PROPERTY(short PressureLabelsEvery READ GetPressureLabelsEvery WRITE SetPressureLabelsEvery)
    Q_PROPERTY(short PressureMax READ GetPressureMax WRITE SetPressureMax)
    Q_PROPERTY(short FlowMax READ GetFlowMax WRITE SetFlowMax)
    Q_PROPERTY(short FlowLabelsEvery READ GetFlowLabelsEvery WRITE SetFlowLabelsEvery)
    Q_PROPERTY(short GraphType READ GetGraphType WRITE SetGraphType)

public:
    // Persistent properties (the time and volume axes are the base's).
    bool GetPressureGrid() const { return Compliance().PressureGrid; }
    void SetPressureGrid(bool value) { SetProperty(Compliance().PressureGrid, value); }
    bool GetFlowGrid() const { return Compliance().FlowGrid; }
    void SetFlowGrid(bool value) { SetProperty(Compliance().FlowGrid, value); }
    short GetPressureLabelsEvery() const { return Compliance().PressureLabelsEvery; }
    void SetPressureLabelsEvery(short value)
    {
        SetProperty(Compliance().PressureLabelsEvery,
                    QVXComplianceProperties::SanitizePressureLabelsEvery(value));
    }
    short GetPressureMax() const { return Compliance().PressureMax; }
    void SetPressureMax(short value)
    {
        SetProperty(Compliance().PressureMax, QVXComplianceProperties::SanitizePressureMax(value));
    }
    short GetFlowMax() const { return Compliance().FlowMax; }
    void SetFlowMax(short value)
    {
        SetProperty(Compliance().FlowMax, QVXComplianceProperties::SanitizeFlowMax(value));
    }
    short GetFlowLabelsEvery() const { return Compliance().FlowLabelsEvery; }
    void SetFlowLabelsEvery(short value)
    {
        SetProperty(Compliance().FlowLabelsEvery, QVXComplianceProperties::SanitizeFlowLabelsEvery(value));
    }
    short GetGraphType() const { return Compliance().GraphType; }
    // Restyles the chart for the graph type.
    virtual void SetGraphType(short value) = 0;

    // The entries both graphs' property tables hold, in image order; the
    // static graph's % TLC entries follow them.
    template <class Model> static void AddComplianceProperties(QVXPropertyTable& t)
    {
        using T = QVXPropertyType;
        using P = QVXComplianceProperties;
        using V = QVXVolumeTimeProperties;
        t.AddOwn<Model>("PressureMax", T::Short, &P::PressureMax);
        t.AddOwn<Model>("PressureGrid", T::Bool, &P::PressureGrid);
        t.AddOwn<Model>("PressureLabelsEvery", T::Short, &P::PressureLabelsEvery);
        t.AddOwn<Model>("TimeMax", T::Short, &V::TimeMax);
        t.AddOwn<Model>("TimeGrid", T::Bool, &V::TimeGrid);
        t.AddOwn<Model>("TimeLabelsEvery", T::Short, &V::TimeLabelsEvery);
        t.AddOwn<Model>("VolumeMax", T::Short, &V::VolumeMax);
        t.AddOwn<Model>("VolumeGrid", T::Bool, &V::VolumeGrid);
        t.AddOwn<Model>("VolumeLabelsEvery", T::Short, &V::VolumeLabelsEvery);
        t.AddOwn<Model>("FlowMax", T::Short, &P::FlowMax);
        t.AddOwn<Model>("FlowGrid", T::Bool, &P::FlowGrid);
        t.AddOwn<Model>("FlowLabelsEvery", T::Short, &P::FlowLabelsEvery);
        t.Add<Model>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, false);
        t.Add<Model>(QStringLiteral("DrawMode"), T::Short, &QVXGraphModel::drawMode, short(0));
        t.AddOwn<Model>("GraphType", T::Short, &P::GraphType);
        t.AddOwn<Model>("StartVolume", T::Long, &V::StartVolume);
        t.AddOwn<Model>("TargetAspectRatio", T::Float, &V::TargetAspectRatio);
        QVXPropertyInfo& sampleCount = t.Add<Model>(QStringLiteral("SampleSubgraphCount"), T::Short,
                                                    &QVXGraphModel::sampleSubgraphCount, short(1));
        sampleCount.minimum = 1;
        sampleCount.maximum = Model::MaxEfforts;
        t.Add<Model>(QStringLiteral("ShowSubtitle"), T::Bool, &QVXGraphModel::showSubtitle, true);
        t.AddOwn<Model>("ShowAxisTitles", T::Bool, &V::ShowAxisTitles);
        t.AddFilter(QStringLiteral("PreFilter"), &QVXEffortFilters::PreFilter);
        t.AddFilter(QStringLiteral("ChlgFilter"), &QVXEffortFilters::ChlgFilter);
        t.AddFilter(QStringLiteral("PostFilter"), &QVXEffortFilters::PostFilter);
        t.AddFilter(QStringLiteral("StageFilter"), &QVXEffortFilters::StageFilter);
        t.AddFilter(QStringLiteral("AllSelectedFilter"), &QVXEffortFilters::AllSelectedFilter);
        t.AddOwn<Model>("VolumeInverted", T::Bool, &V::VolumeInverted);
    }

protected:
    explicit QVXComplianceGraphCtrl(QWidget* parent);

    virtual QVXComplianceProperties& Compliance() = 0;
    const QVXComplianceProperties& Compliance() const
    {
        return const_cast<QVXComplianceGraphCtrl*>(this)->Compliance();
    }
};

// A compliance graph holding its model and renderer.
template <class Derived, class GraphModel, class GraphRenderer>
class QVXComplianceGraphOf
    : public QVXVolumeTimeGraphOf<Derived, GraphModel, GraphRenderer, QVXComplianceGraphCtrl>
{
protected:
    explicit QVXComplianceGraphOf(QWidget* parent)
        : QVXVolumeTimeGraphOf<Derived, GraphModel, GraphRenderer, QVXComplianceGraphCtrl>(parent)
    {
    }

    QVXComplianceProperties& Compliance() override { return this->m_model.properties; }

    // A live volume the automatic volume axis must show: the axis grows
    // (nothing to lift: 0), or, on an axis from zero, the trace is to be
    // lifted above zero by the litres given back; none when the axis stays.
    std::optional<double> LiveVolumeLift(double volume)
    {
        if (this->GetDrawMode() != QVX_DRAW_REALTIME)
        {
            QVX_REPORT("Invalid draw mode: %d.", int(this->GetDrawMode()));
            return std::nullopt;
        }
        const auto& properties = this->m_model.properties;
        if (properties.VolumeMax != 0 || volume == this->m_model.ChartData().Hole())
            return std::nullopt;
        auto& live = this->m_model.live;
        if (live.GrowVolumeAxis(volume))
            return 0.0;
        if (volume > 0.0 || properties.StartVolume != 0)
            return std::nullopt;
        return live.LiftAboveZero(volume);
    }

    // Draws the newest live point of a group's data onto the live picture
    // while the axes still hold it (the live trace is in slot 0).
    template <class Object> void DrawNewestPoint(int group, Object object)
    {
        if (!this->UsesLivePicture() || this->LiveCanvas().CheckAxisBounds(group, 0) != 0)
            return;
        const int last = this->m_model.ChartData().Data(object)->GetLastPoint(0);
        this->LiveCanvas().DrawNewestPoints(group, 0, std::max(0, last - 1));
        this->update();
    }
};
