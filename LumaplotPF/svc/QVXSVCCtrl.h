#pragma once

#include "QVXChartLayout.h"
#include "QVXGraphControl.h"
#include "QVXSVCModel.h"
#include "QVXSVCRenderer.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

class QVXSVCSourceData;

// The slow-vital-capacity graph: each effort's volume-time trace with its
// end-tidal and baseline-IC levels, switch-in mark and, after an SBN2
// manoeuvre, the flow guide lines; as a montage, the first effort alone, or
// the live trace of a running manoeuvre point by point.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXSVCCtrl : public QVXGraphControl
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
    Q_PROPERTY(bool ShowLegend READ GetShowLegend WRITE SetShowLegend)
    Q_PROPERTY(bool ShowAxisTitles READ GetShowAxisTitles WRITE SetShowAxisTitles)
    Q_PROPERTY(bool MaintainDataAspectRatio READ GetMaintainDataAspectRatio WRITE SetMaintainDataAspectRatio)
    Q_PROPERTY(int StartVolume READ GetStartVolume WRITE SetStartVolume)

public:
    static constexpr short SingleEffortDrawMode = QVXSVCRenderer::SingleEffortDrawMode;
    static constexpr short RealTimeDrawMode = QVX_DRAW_REALTIME;
    static constexpr short GraphTypeSVC = 2;
    static constexpr uint32_t Version = QVXPropertyTable::MakeVersion(1, 16);

    explicit QVXSVCCtrl(QWidget* parent = nullptr);
    ~QVXSVCCtrl() override;

    QVXGraphModel& Model() override { return m_model; }
    QVXSVCRenderer& Renderer() override { return m_renderer; }
    const QVXPropertyTable& PropertyTable() const override { return Table(); }
    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeSVC; }
    QVXSVCModel& SVC() { return m_model; }
    const QVXSVCModel& SVC() const { return m_model; }

    // Persistent properties.
    const QVXSVCProperties& Properties() const { return m_model.properties; }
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
    bool GetShowLegend() const { return m_model.properties.ShowLegend; }
    void SetShowLegend(bool value);
    bool GetShowAxisTitles() const { return m_model.properties.ShowAxisTitles; }
    void SetShowAxisTitles(bool value);
    bool GetMaintainDataAspectRatio() const { return m_model.properties.MaintainDataAspectRatio; }
    void SetMaintainDataAspectRatio(bool value);
    int GetStartVolume() const { return m_model.properties.StartVolume; }
    void SetStartVolume(int millilitres);

    // Efforts.
    short CountEfforts() const { return m_model.CountEfforts(); }
    void ClearEfforts() { m_model.ClearEfforts(); }
    bool Draw() override;
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, const std::vector<uint8_t>& rawData);
    int32_t AddEffort2(QVXSVCEffort* effort) { return m_model.AddEffort2(effort); }
    bool RemoveEffort(int32_t colorIndex) { return m_model.RemoveEffort(colorIndex); }
    void OnVisitChange() override;
    // Baseline inspiratory capacity in L; 0 or less: none.
    void SetBaselineIC(double IC);
    // Moves the end-tidal and baseline-IC lines of the single-effort view.
    void AdjustIC(double newValue);

    // Real time.
    void RTClear();
    void RTAddPoint(double timeSeconds, double volumeLitres);
    void RTSetPrevSVC(double SVC) { m_model.live.previousSVC = SVC; }
    void RTSetExpEndTidal(double expEndTidal);
    void RTSetSwitchInTime(const QVXSVCSourceData* sourceData, double timeSeconds);
    void RTShowInspiratoryFlowLine();
    void RTShowExpiratoryFlowLine();
    // Volume added to every live volume (L).
    double LiveVolumeOffset() const;

    const QVXSVCLiveState& LiveState() const { return m_model.live; }
    // The live picture and how it was drawn (whole repaints vs. segments).
    const QImage& LivePicture() const { return m_livePicture; }
    int LiveFullRepaints() const { return m_liveFullRepaints; }
    int LiveSegments() const { return m_liveSegments; }

    // The effort a right click at the point chooses for "Copy Points"; null
    // outside every sub-graph.
    const QVXSVCEffort* ContextEffortAt(const QPoint& point);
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
    // Grows the live volume axis for a live volume; true when it changed.
    bool RescaleVolume(double volume);

    QVXSVCModel m_model;
    QVXSVCRenderer m_renderer{m_model};
    const QVXSVCEffort* m_contextEffort = nullptr;
    uint64_t m_contextGeneration = 0;
    QImage m_livePicture;
    QVXChartLayout m_liveLayout;
    int m_liveFullRepaints = 0;
    int m_liveSegments = 0;
};
