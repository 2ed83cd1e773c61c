#pragma once

#include "QVXSVCModel.h"
#include "QVXSVCRenderer.h"
#include "QVXVolumeTimeGraphCtrl.h"

#include <cstdint>

class QVXSVCSourceData;

// The slow-vital-capacity graph: each effort's volume-time trace with its
// end-tidal and baseline-IC levels, switch-in mark and, after an SBN2
// manoeuvre, the flow guide lines; as a montage, the first effort alone, or
// the live trace of a running manoeuvre point by point.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXSVCCtrl : public QVXVolumeTimeGraphOf<QVXSVCCtrl, QVXSVCModel, QVXSVCRenderer>
{
    Q_OBJECT
    Q_PROPERTY(bool ShowLegend READ GetShowLegend WRITE SetShowLegend)

public:
    static constexpr short SingleEffortDrawMode = QVXSVCRenderer::SingleEffortDrawMode;
    static constexpr short GraphTypeSVC = 2;

    explicit QVXSVCCtrl(QWidget* parent = nullptr);

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeSVC; }
    QVXSVCModel& SVC() { return m_model; }
    const QVXSVCModel& SVC() const { return m_model; }

    bool GetShowLegend() const { return m_model.properties.ShowLegend; }
    void SetShowLegend(bool value) { SetProperty(m_model.properties.ShowLegend, value); }

    // Efforts.
    int32_t AddEffort2(QVXSVCEffort* effort) { return m_model.AddEffort2(effort); }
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

    // The effort a right click at the point chooses for "Copy Points"; null
    // outside every sub-graph.
    const QVXSVCEffort* ContextEffortAt(const QPoint& point);

protected:
    void PrepareLiveSets() override;

private:
    // A guide line from the newest live point to `endVolume` at 0.5 L/s.
    void ShowLiveGuide(int set, double endVolume);
    // Grows the live volume axis for a live volume; true when it changed.
    bool RescaleVolume(double volume);
};
