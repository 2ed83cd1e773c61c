#pragma once

#include "QVXMVVModel.h"
#include "QVXMVVRenderer.h"
#include "QVXVolumeTimeGraphCtrl.h"

#include <cstdint>

// The maximal-voluntary-ventilation graph: each effort's volume trace with
// its total expired volume on a second axis, as a montage or all efforts in
// one graph, or the live trace of a running manoeuvre point by point.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXMVVCtrl : public QVXVolumeTimeGraphCtrl
{
    Q_OBJECT
    Q_PROPERTY(bool ShowTotalVolume READ GetShowTotalVolume WRITE SetShowTotalVolume)
    Q_PROPERTY(short TimeMin READ GetTimeMin WRITE SetTimeMin)

public:
    static constexpr short RealTimeDrawMode = QVX_DRAW_REALTIME;
    static constexpr short GraphTypeMVV = 3;
    static constexpr uint32_t Version = QVXPropertyTable::MakeVersion(1, 16);

    explicit QVXMVVCtrl(QWidget* parent = nullptr);

    QVXGraphModel& Model() override { return m_model; }
    QVXMVVRenderer& Renderer() override { return m_renderer; }
    const QVXPropertyTable& PropertyTable() const override { return Table(); }
    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeMVV; }
    QVXMVVModel& MVV() { return m_model; }
    const QVXMVVModel& MVV() const { return m_model; }

    // Persistent properties (the axes' are the base's).
    const QVXMVVProperties& Properties() const { return m_model.properties; }
    bool GetShowTotalVolume() const { return m_model.properties.ShowTotalVolume; }
    void SetShowTotalVolume(bool value) { SetProperty(m_model.properties.ShowTotalVolume, value); }
    short GetTimeMin() const { return m_model.properties.TimeMin; }
    void SetTimeMin(short value) { SetProperty(m_model.properties.TimeMin, value); }

    // Efforts.
    int32_t AddEffort2(QVXMVVEffort* effort) { return m_model.AddEffort2(effort); }
    // Largest time of the volume data, rounded up.
    short GetDataMaxTime() const;

    // Real time.
    void RTClear();
    void RTAddPoint(double timeSeconds, double volumeLitres);
    void RTSetPrevVolRange(double minimum, double maximum);

    const QVXMVVLiveState& LiveState() const { return m_model.live; }

    const QVXMVVEffort* ContextEffortAt(const QPoint& point);

protected:
    QVXEffortsModel& EffortsModel() override { return m_model; }
    QVXVolumeTimeProperties& Axes() override { return m_model.properties; }
    QVXLiveAxes& LiveAxes() override { return m_model.live; }
    void PrepareLiveSets() override;

private:
    QVXMVVModel m_model;
    QVXMVVRenderer m_renderer{m_model};
};
