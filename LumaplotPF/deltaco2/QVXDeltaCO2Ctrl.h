#pragma once

#include "QVXDeltaCO2Model.h"
#include "QVXDeltaCO2Renderer.h"
#include "QVXVolumeTimeGraphCtrl.h"

#include <QPoint>

// The delta-CO2 (dead-space) graph: per effort the volume and CO2 traces
// against time with the analysed breaths marked, or the expirogram of the
// analysed expirations and the sigh with their phase markers and phase-3
// slope lines; as a montage, the first effort alone (where the user drags
// the phase markers), or a running test point by point.
class QVXDeltaCO2Ctrl : public QVXVolumeTimeGraphOf<QVXDeltaCO2Ctrl, QVXDeltaCO2Model, QVXDeltaCO2Renderer>
{
    Q_OBJECT
    Q_PROPERTY(bool ShowLegend READ GetShowLegend WRITE SetShowLegend)
    Q_PROPERTY(short GraphType READ GetGraphType WRITE SetGraphType)
    Q_PROPERTY(bool CO2Grid READ GetCO2Grid WRITE SetCO2Grid)
    Q_PROPERTY(bool TotalExhaledVolumeGrid READ GetTotalExhaledVolumeGrid WRITE SetTotalExhaledVolumeGrid)

public:
    static constexpr short GraphTypeDeltaCO2 = 14;
    static constexpr short SingleEffortDrawMode = QVXDeltaCO2Renderer::SingleEffortDrawMode;
    // How close (L of exhaled volume, % CO2) a press must come to a phase marker to take it.
    static constexpr double MarkerReach = 0.05;
    // The smallest gap the drag keeps between markers of one breath (L).
    static constexpr double MarkerGap = 0.01;

    explicit QVXDeltaCO2Ctrl(QWidget* parent = nullptr);

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeDeltaCO2; }
    QVXDeltaCO2Model& DeltaCO2() { return m_model; }

    bool GetShowLegend() const { return m_model.properties.ShowLegend; }
    void SetShowLegend(bool value) { SetProperty(m_model.properties.ShowLegend, value); }
    short GetGraphType() const { return m_model.properties.GraphType; }
    void SetGraphType(short value);
    bool GetCO2Grid() const { return m_model.properties.CO2Grid; }
    void SetCO2Grid(bool value) { SetProperty(m_model.properties.CO2Grid, value); }
    bool GetTotalExhaledVolumeGrid() const { return m_model.properties.TotalExhaledVolumeGrid; }
    void SetTotalExhaledVolumeGrid(bool value)
    {
        SetProperty(m_model.properties.TotalExhaledVolumeGrid, value);
    }

    int32_t AddEffort2(QVXDeltaCO2Effort* effort) { return m_model.AddEffort2(effort); }

    // Real time.
    void RTClear();
    void RTAddPoint(double dTime, double dVolume, double dCO2);

    // The marker a drag moves: its phase (QVXDeltaCO2Model::Phase) and breath; -1 when none.
    int DraggedPhase() const { return m_dragPhase; }
    int DraggedBreath() const { return m_dragBreath; }

signals:
    // The phase-2, -3 and -4 starts of the four analysed breaths and the
    // sigh, breath by breath, after a phase drag.
    void PhasesChanged(short nFirstPhase2Index, short nFirstPhase3Index, short nFirstPhase4Index,
                       short nSecondPhase2Index, short nSecondPhase3Index, short nSecondPhase4Index,
                       short nThirdPhase2Index, short nThirdPhase3Index, short nThirdPhase4Index,
                       short nFourthPhase2Index, short nFourthPhase3Index, short nFourthPhase4Index,
                       short nFifthPhase2Index, short nFifthPhase3Index, short nFifthPhase4Index);

protected:
    void PrepareLiveSets() override;
    void OnPropertiesLoaded() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool DragsPhases() const;
    // The data point under a widget point of the single-effort view; false outside it.
    bool ToData(const QPoint& point, double& x, double& y) const;
    // The first phase marker within reach of a data point: phase and breath, or false.
    bool MarkerAt(double x, double y, int& phase, int& breath) const;
    // The sample of the shown expirogram nearest to x within the drag limits.
    int SnapToCurve(double x) const;
    void MoveDraggedMarker(int sample);
    void SetMarkerLine(bool shown, double x = 0.0);

    int m_dragPhase = -1;
    int m_dragBreath = -1;
    double m_dragMin = 0.0;
    double m_dragMax = 0.0;
};
