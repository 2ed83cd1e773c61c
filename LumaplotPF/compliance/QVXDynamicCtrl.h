#pragma once

#include "QVXDynamicModel.h"
#include "QVXDynamicRenderer.h"
#include "QVXVolumeTimeGraphCtrl.h"

#include <cstdint>

// The dynamic lung compliance graph: per effort the tidal breathing as
// volume (or flow) and oesophageal pressure against time, or as the
// pressure-volume loop; as a montage, or the running test whose axes grow
// with it.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXDynamicCtrl : public QVXVolumeTimeGraphOf<QVXDynamicCtrl, QVXDynamicModel, QVXDynamicRenderer>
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
    static constexpr short GraphTypeDynamic = 12;
    enum GraphTypes : short
    {
        TimePressureVolume = 0,
        TimePressureFlow = 1,
        PressureVolume = 2,
    };

    explicit QVXDynamicCtrl(QWidget* parent = nullptr);

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeDynamic; }
    QVXDynamicModel& Dynamic() { return m_model; }
    const QVXDynamicModel& Dynamic() const { return m_model; }

    // Persistent properties (the time and volume axes are the base's).
    bool GetPressureGrid() const { return P().PressureGrid; }
    void SetPressureGrid(bool value) { SetProperty(P().PressureGrid, value); }
    bool GetFlowGrid() const { return P().FlowGrid; }
    void SetFlowGrid(bool value) { SetProperty(P().FlowGrid, value); }
    short GetPressureLabelsEvery() const { return P().PressureLabelsEvery; }
    void SetPressureLabelsEvery(short value)
    {
        SetProperty(P().PressureLabelsEvery, QVXComplianceProperties::SanitizePressureLabelsEvery(value));
    }
    short GetPressureMax() const { return P().PressureMax; }
    void SetPressureMax(short value)
    {
        SetProperty(P().PressureMax, QVXComplianceProperties::SanitizePressureMax(value));
    }
    short GetFlowMax() const { return P().FlowMax; }
    void SetFlowMax(short value)
    {
        SetProperty(P().FlowMax, QVXComplianceProperties::SanitizeFlowMax(value));
    }
    short GetFlowLabelsEvery() const { return P().FlowLabelsEvery; }
    void SetFlowLabelsEvery(short value)
    {
        SetProperty(P().FlowLabelsEvery, QVXComplianceProperties::SanitizeFlowLabelsEvery(value));
    }
    short GetGraphType() const { return P().GraphType; }
    // Restyles the chart for the graph type.
    void SetGraphType(short value);

    // Efforts.
    int32_t AddEffort2(QVXDynamicEffort* effort) { return m_model.AddEffort2(effort); }

    // Real time.
    void RTClear();
    void RTAddPoint(double dTime, double dVolume, double dPressure, double dFlow);
    void RTSetPrevSVC(double dPrevSVC) { m_model.live.previousSVC = dPrevSVC; }
    // Grows the automatic live volume axis for a drawn volume, or lifts the
    // volume trace by whole litres above zero; true when it changed.
    bool RescaleRealTimeVolume(double volume);

protected:
    void PrepareLiveSets() override;
    void OnPropertiesLoaded() override;

private:
    QVXComplianceProperties& P() { return m_model.properties; }
    const QVXComplianceProperties& P() const { return m_model.properties; }
    void DrawNewestPoint(int group, QVXDynamicChartData::Object object);
};
