#pragma once

#include "QVXGraphControlOf.h"
#include "QVXSBN2Model.h"
#include "QVXSBN2Renderer.h"

#include <cstdint>
#include <vector>

// The single-breath nitrogen graph: per effort the nitrogen breathed out
// against the volume, with the starts of phases 2, 3 and 4, the anatomic
// dead space and the phase-3 line; as a montage, the first effort alone
// (where the host moves the markers), or a running breath point by point.
class QVXSBN2Ctrl : public QVXGraphControlOf<QVXSBN2Ctrl, QVXSBN2Model, QVXSBN2Renderer>
{
    Q_OBJECT
    Q_PROPERTY(short N2Max READ GetN2Max WRITE SetN2Max)
    Q_PROPERTY(short VolumeMax READ GetVolumeMax WRITE SetVolumeMax)
    Q_PROPERTY(bool N2Grid READ GetN2Grid WRITE SetN2Grid)
    Q_PROPERTY(bool VolumeGrid READ GetVolumeGrid WRITE SetVolumeGrid)
    Q_PROPERTY(short VolumeLabelsEvery READ GetVolumeLabelsEvery WRITE SetVolumeLabelsEvery)
    Q_PROPERTY(short N2LabelsEvery READ GetN2LabelsEvery WRITE SetN2LabelsEvery)
    Q_PROPERTY(float TargetAspectRatio READ GetTargetAspectRatio WRITE SetTargetAspectRatio)
    Q_PROPERTY(bool ShowAxisTitles READ GetShowAxisTitles WRITE SetShowAxisTitles)
    Q_PROPERTY(bool InvertVolumeData READ GetInvertVolumeData WRITE SetInvertVolumeData)

public:
    static constexpr short GraphTypeSBN2 = 9;
    static constexpr short SingleEffortDrawMode = QVXSBN2Renderer::SingleEffortDrawMode;
    static constexpr short RealTimeDrawMode = QVX_DRAW_REALTIME;
    // The live breath is drawn into trace set 0 of the measured data.
    static constexpr int LiveSet = QVXSBN2Model::TraceSets;

    explicit QVXSBN2Ctrl(QWidget* parent = nullptr);
    ~QVXSBN2Ctrl() override;

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeSBN2; }
    QVXSBN2Model& SBN2() { return m_model; }
    const QVXSBN2Model& SBN2() const { return m_model; }

    short GetN2Max() const { return P().N2Max; }
    void SetN2Max(short value) { SetProperty(P().N2Max, QVXSBN2Properties::SanitizeN2Max(value)); }
    short GetVolumeMax() const { return P().VolumeMax; }
    void SetVolumeMax(short value);
    bool GetN2Grid() const { return P().N2Grid; }
    void SetN2Grid(bool value) { SetProperty(P().N2Grid, value); }
    bool GetVolumeGrid() const { return P().VolumeGrid; }
    void SetVolumeGrid(bool value) { SetProperty(P().VolumeGrid, value); }
    short GetVolumeLabelsEvery() const { return P().VolumeLabelsEvery; }
    void SetVolumeLabelsEvery(short value)
    {
        SetProperty(P().VolumeLabelsEvery, QVXSBN2Properties::SanitizeVolumeLabelsEvery(value));
    }
    short GetN2LabelsEvery() const { return P().N2LabelsEvery; }
    void SetN2LabelsEvery(short value)
    {
        SetProperty(P().N2LabelsEvery, QVXSBN2Properties::SanitizeN2LabelsEvery(value));
    }
    float GetTargetAspectRatio() const { return P().TargetAspectRatio; }
    void SetTargetAspectRatio(float value)
    {
        SetProperty(P().TargetAspectRatio, QVXSBN2Properties::SanitizeTargetAspectRatio(value));
    }
    bool GetShowAxisTitles() const { return P().ShowAxisTitles; }
    void SetShowAxisTitles(bool value) { SetProperty(P().ShowAxisTitles, value); }
    bool GetInvertVolumeData() const { return P().InvertVolumeData; }
    void SetInvertVolumeData(bool value) { SetProperty(P().InvertVolumeData, value); }

    // Efforts.
    short CountEfforts() const { return m_model.CountEfforts(); }
    void ClearEfforts();
    bool Draw() override;
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, double dPhase3,
                      const std::vector<uint8_t>& rawData)
    {
        return m_model.AddEffort(time, testMode, dPhase3, rawData);
    }
    int32_t AddEffort2(QVXSBN2Effort* effort) { return m_model.AddEffort2(effort); }
    bool RemoveEffort(int32_t colorIndex);

    // Real time.
    void RTClear();
    void RTAddPoint(double dVolume, double dN2);
    void RTMarkPhases(double dPhase3StartVol, double dPhase4StartVol);
    const QVXSBN2LiveState& LiveState() const { return m_model.live; }

    // Moves the markers and the phase-3 line of the single-effort view.
    void AdjustMarkers(double dP2StartVol, double dP3StartVol, double dP4StartVol, double dVDan,
                       double dSlope, double dYIntercept);

    // The effort a right click chose for "Copy Points"; null when none.
    const QVXSBN2Effort* PickedEffort() const;
    QString PointsText(int command) const override;

protected:
    bool LoadVisitData(IQVXExCalc& server) override;
    void OnDrawModeChanged(short previousMode) override;
    bool SelectContextSubgraph(int subgraph) override;

private:
    QVXSBN2Properties& P() { return m_model.properties; }
    const QVXSBN2Properties& P() const { return m_model.properties; }

    int m_pickedEffort = -1;
};
