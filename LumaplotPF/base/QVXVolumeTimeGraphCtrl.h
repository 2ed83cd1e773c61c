#pragma once

#include "QVXEffortGraphModel.h"
#include "QVXGraphControl.h"
#include "QVXGraphControlOf.h"
#include "QVXLiveAxes.h"
#include "QVXVolumeTimeProperties.h"

#include <cstdint>
#include <string>
#include <vector>

class QVXOleDateTime;

// A volume-time graph of one test's efforts with a live mode (the SVC and
// MVV graphs): the settings of its axes, the efforts from the host or the
// server, "Copy Points" of the effort under a right click, and the live
// axes. A graph adds its model, its drawing and its own settings.
class QVXVolumeTimeGraphCtrl : public QVXGraphControl
{
    Q_OBJECT
    Q_PROPERTY(short TimeMax READ GetTimeMax WRITE SetTimeMax)
    Q_PROPERTY(short VolumeMax READ GetVolumeMax WRITE SetVolumeMax)
    Q_PROPERTY(bool TimeGrid READ GetTimeGrid WRITE SetTimeGrid)
    Q_PROPERTY(bool VolumeGrid READ GetVolumeGrid WRITE SetVolumeGrid)
    Q_PROPERTY(bool VolumeInverted READ GetVolumeInverted WRITE SetVolumeInverted)
    Q_PROPERTY(short VolumeLabelsEvery READ GetVolumeLabelsEvery WRITE SetVolumeLabelsEvery)
    Q_PROPERTY(short TimeLabelsEvery READ GetTimeLabelsEvery WRITE SetTimeLabelsEvery)
    Q_PROPERTY(float TargetAspectRatio READ GetTargetAspectRatio WRITE SetTargetAspectRatio)
    Q_PROPERTY(bool ShowAxisTitles READ GetShowAxisTitles WRITE SetShowAxisTitles)
    Q_PROPERTY(bool MaintainDataAspectRatio READ GetMaintainDataAspectRatio WRITE SetMaintainDataAspectRatio)
    Q_PROPERTY(int StartVolume READ GetStartVolume WRITE SetStartVolume)

public:
    ~QVXVolumeTimeGraphCtrl() override;

    // Persistent properties.
    short GetTimeMax() const { return Axes().TimeMax; }
    void SetTimeMax(short value);
    short GetVolumeMax() const { return Axes().VolumeMax; }
    void SetVolumeMax(short value);
    bool GetTimeGrid() const { return Axes().TimeGrid; }
    void SetTimeGrid(bool value) { SetProperty(Axes().TimeGrid, value); }
    bool GetVolumeGrid() const { return Axes().VolumeGrid; }
    void SetVolumeGrid(bool value) { SetProperty(Axes().VolumeGrid, value); }
    bool GetVolumeInverted() const { return Axes().VolumeInverted; }
    void SetVolumeInverted(bool value) { SetProperty(Axes().VolumeInverted, value); }
    short GetVolumeLabelsEvery() const { return Axes().VolumeLabelsEvery; }
    void SetVolumeLabelsEvery(short value);
    short GetTimeLabelsEvery() const { return Axes().TimeLabelsEvery; }
    void SetTimeLabelsEvery(short value);
    float GetTargetAspectRatio() const { return Axes().TargetAspectRatio; }
    void SetTargetAspectRatio(float value);
    bool GetShowAxisTitles() const { return Axes().ShowAxisTitles; }
    void SetShowAxisTitles(bool value) { SetProperty(Axes().ShowAxisTitles, value); }
    bool GetMaintainDataAspectRatio() const { return Axes().MaintainDataAspectRatio; }
    void SetMaintainDataAspectRatio(bool value) { SetProperty(Axes().MaintainDataAspectRatio, value); }
    int GetStartVolume() const { return Axes().StartVolume; }
    // Taken by the next live sample; nothing is repainted.
    void SetStartVolume(int millilitres);

    // Efforts.
    short CountEfforts() const { return EffortsModel().CountEfforts(); }
    void ClearEfforts() { EffortsModel().ClearEfforts(); }
    bool RemoveEffort(int32_t colorIndex) { return EffortsModel().RemoveEffort(colorIndex); }
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, const std::vector<uint8_t>& rawData);
    bool Draw() override;

    // Volume added to every live volume (L).
    double LiveVolumeOffset() const;

    // Point text of the effort a right click chose; empty without one, or
    // once the efforts changed.
    std::string ContextPointsText() const;

    // The entries of a volume-time graph's property table before its own
    // ones, in image order: the axes and the shared display settings.
    template <class Model> static void AddLeadingProperties(QVXPropertyTable& t)
    {
        AddAxisProperties<Model>(t);
        AddDisplayProperties<Model>(t);
    }
    template <class Model> static void AddAxisProperties(QVXPropertyTable& t)
    {
        using T = QVXPropertyType;
        using P = QVXVolumeTimeProperties;
        t.AddOwn<Model>("TimeMax", T::Short, &P::TimeMax);
        t.AddOwn<Model>("TimeGrid", T::Bool, &P::TimeGrid);
        t.AddOwn<Model>("TimeLabelsEvery", T::Short, &P::TimeLabelsEvery);
        t.AddOwn<Model>("VolumeMax", T::Short, &P::VolumeMax);
        t.AddOwn<Model>("VolumeGrid", T::Bool, &P::VolumeGrid);
        t.AddOwn<Model>("VolumeLabelsEvery", T::Short, &P::VolumeLabelsEvery);
        t.AddOwn<Model>("VolumeInverted", T::Bool, &P::VolumeInverted);
    }
    template <class Model> static void AddDisplayProperties(QVXPropertyTable& t)
    {
        using T = QVXPropertyType;
        t.Add<Model>(QStringLiteral("Enabled"), T::Bool, &QVXGraphModel::enabled, true);
        t.Add<Model>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, false);
        t.Add<Model>(QStringLiteral("ShowSubtitle"), T::Bool, &QVXGraphModel::showSubtitle, true);
        t.AddOwn<Model>("TargetAspectRatio", T::Float, &QVXVolumeTimeProperties::TargetAspectRatio);
        QVXPropertyInfo& sampleCount = t.Add<Model>(QStringLiteral("SampleSubgraphCount"), T::Short,
                                                    &QVXGraphModel::sampleSubgraphCount, short(1));
        sampleCount.minimum = 1;
        sampleCount.maximum = Model::MaxEfforts;
    }
    // The entries after a graph's own ones: the effort filters, the draw
    // mode and the live start volume.
    template <class Model> static void AddTrailingProperties(QVXPropertyTable& t)
    {
        t.AddFilter(QStringLiteral("PreFilter"), &QVXEffortFilters::PreFilter);
        t.AddFilter(QStringLiteral("ChlgFilter"), &QVXEffortFilters::ChlgFilter);
        t.AddFilter(QStringLiteral("PostFilter"), &QVXEffortFilters::PostFilter);
        t.AddFilter(QStringLiteral("StageFilter"), &QVXEffortFilters::StageFilter);
        t.AddFilter(QStringLiteral("AllSelectedFilter"), &QVXEffortFilters::AllSelectedFilter);
        t.Add<Model>(QStringLiteral("DrawMode"), QVXPropertyType::Short, &QVXGraphModel::drawMode, short(0));
        t.AddOwn<Model>("StartVolume", QVXPropertyType::Long, &QVXVolumeTimeProperties::StartVolume);
    }

protected:
    explicit QVXVolumeTimeGraphCtrl(QWidget* parent);

    // Real-time draw mode switches the title, the sub-title and the data
    // aspect off for good and titles the live graph "Testing" in black; the
    // graph shows its live sets only (PrepareLiveSets).
    void OnDrawModeChanged(short previousMode) override;
    virtual void PrepareLiveSets() = 0;

    virtual QVXEffortsModel& EffortsModel() = 0;
    const QVXEffortsModel& EffortsModel() const
    {
        return const_cast<QVXVolumeTimeGraphCtrl*>(this)->EffortsModel();
    }
    virtual QVXVolumeTimeProperties& Axes() = 0;
    const QVXVolumeTimeProperties& Axes() const { return const_cast<QVXVolumeTimeGraphCtrl*>(this)->Axes(); }
    virtual QVXLiveAxes& LiveAxes() = 0;
    const QVXLiveAxes& LiveAxes() const { return const_cast<QVXVolumeTimeGraphCtrl*>(this)->LiveAxes(); }

    bool LoadVisitData(IQVXExCalc& server) override;
    bool SelectContextSubgraph(int subgraph) override;
    QString PointsText(int command) const override;
    // Index of the effort the last right click chose, -1 for none.
    int ContextIndex() const { return m_contextIndex; }

private:
    int m_contextIndex = -1;
    uint64_t m_contextGeneration = 0;
};

// A volume-time graph holding its model and renderer; Base may be a
// volume-time graph class that a family of graphs shares.
template <class Derived, class GraphModel, class GraphRenderer, class Base = QVXVolumeTimeGraphCtrl>
class QVXVolumeTimeGraphOf : public QVXGraphControlOf<Derived, GraphModel, GraphRenderer, Base>
{
    using Holder = QVXGraphControlOf<Derived, GraphModel, GraphRenderer, Base>;

public:
    static constexpr short RealTimeDrawMode = QVX_DRAW_REALTIME;

    // Persistent properties (the axes' are the base's).
    const auto& Properties() const { return this->m_model.properties; }
    const auto& LiveState() const { return this->m_model.live; }

protected:
    explicit QVXVolumeTimeGraphOf(QWidget* parent) : Holder(parent) {}

    QVXEffortsModel& EffortsModel() override { return this->m_model; }
    QVXVolumeTimeProperties& Axes() override { return this->m_model.properties; }
    QVXLiveAxes& LiveAxes() override { return this->m_model.live; }
};
