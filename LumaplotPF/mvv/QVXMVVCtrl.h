#pragma once

#include "QVXChartLayout.h"
#include "QVXGraphControl.h"
#include "QVXMVVModel.h"
#include "QVXMVVRenderer.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

// The maximal-voluntary-ventilation graph: each effort's volume trace with
// its total expired volume on a second axis, as a montage or all efforts in
// one graph, or the live trace of a running manoeuvre point by point.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXMVVCtrl : public QVXGraphControl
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
    Q_PROPERTY(bool ShowTotalVolume READ GetShowTotalVolume WRITE SetShowTotalVolume)
    Q_PROPERTY(int StartVolume READ GetStartVolume WRITE SetStartVolume)
    Q_PROPERTY(short TimeMin READ GetTimeMin WRITE SetTimeMin)

public:
    static constexpr short RealTimeDrawMode = QVX_DRAW_REALTIME;
    static constexpr short GraphTypeMVV = 3;
    static constexpr uint32_t Version = QVXPropertyTable::MakeVersion(1, 16);

    explicit QVXMVVCtrl(QWidget* parent = nullptr);
    ~QVXMVVCtrl() override;

    QVXGraphModel& Model() override { return m_model; }
    QVXMVVRenderer& Renderer() override { return m_renderer; }
    const QVXPropertyTable& PropertyTable() const override { return Table(); }
    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeMVV; }
    QVXMVVModel& MVV() { return m_model; }
    const QVXMVVModel& MVV() const { return m_model; }

    // Persistent properties.
    const QVXMVVProperties& Properties() const { return m_model.properties; }
    short GetTimeMax() const { return m_model.properties.TimeMax; }
    void SetTimeMax(short value);
    short GetVolumeMax() const { return m_model.properties.VolumeMax; }
    void SetVolumeMax(short value);
    bool GetTimeGrid() const { return m_model.properties.TimeGrid; }
    void SetTimeGrid(bool value);
    bool GetVolumeGrid() const { return m_model.properties.VolumeGrid; }
    void SetVolumeGrid(bool value);
    bool GetVolumeInverted() const { return m_model.properties.VolumeInverted; }
    void SetVolumeInverted(bool value);
    short GetVolumeLabelsEvery() const { return m_model.properties.VolumeLabelsEvery; }
    void SetVolumeLabelsEvery(short value);
    short GetTimeLabelsEvery() const { return m_model.properties.TimeLabelsEvery; }
    void SetTimeLabelsEvery(short value);
    float GetTargetAspectRatio() const { return m_model.properties.TargetAspectRatio; }
    void SetTargetAspectRatio(float value);
    bool GetShowAxisTitles() const { return m_model.properties.ShowAxisTitles; }
    void SetShowAxisTitles(bool value);
    bool GetMaintainDataAspectRatio() const { return m_model.properties.MaintainDataAspectRatio; }
    void SetMaintainDataAspectRatio(bool value);
    bool GetShowTotalVolume() const { return m_model.properties.ShowTotalVolume; }
    void SetShowTotalVolume(bool value);
    int GetStartVolume() const { return m_model.properties.StartVolume; }
    void SetStartVolume(int millilitres);
    short GetTimeMin() const { return m_model.properties.TimeMin; }
    void SetTimeMin(short value);

    // Efforts.
    short CountEfforts() const { return m_model.CountEfforts(); }
    void ClearEfforts() { m_model.ClearEfforts(); }
    bool Draw() override;
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, const std::vector<uint8_t>& rawData);
    int32_t AddEffort2(QVXMVVEffort* effort) { return m_model.AddEffort2(effort); }
    bool RemoveEffort(int32_t colorIndex) { return m_model.RemoveEffort(colorIndex); }
    void OnVisitChange() override;
    // Largest time of the volume data, rounded up.
    short GetDataMaxTime() const;

    // Real time.
    void RTClear();
    void RTAddPoint(double timeSeconds, double volumeLitres);
    void RTSetPrevVolRange(double minimum, double maximum);
    // Volume added to every live volume (L).
    double LiveVolumeOffset() const;

    const QVXMVVLiveState& LiveState() const { return m_model.live; }
    const QImage& LivePicture() const { return m_livePicture; }
    int LiveFullRepaints() const { return m_liveFullRepaints; }
    int LiveSegments() const { return m_liveSegments; }

    const QVXMVVEffort* ContextEffortAt(const QPoint& point);
    std::string ContextPointsText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void OnDrawModeChanged(short previousMode) override;
    bool SelectContextSubgraph(int subgraph) override;
    QString PointsText(int command) const override;

private:
    void Changed(bool repaint = true);
    // Repaints: the live picture in real-time draw mode, else the widget.
    void RefreshGraph();
    void RepaintLive();

    QVXMVVModel m_model;
    QVXMVVRenderer m_renderer{m_model};
    const QVXMVVEffort* m_contextEffort = nullptr;
    uint64_t m_contextGeneration = 0;
    QImage m_livePicture;
    QVXChartLayout m_liveLayout;
    int m_liveFullRepaints = 0;
    int m_liveSegments = 0;
};
