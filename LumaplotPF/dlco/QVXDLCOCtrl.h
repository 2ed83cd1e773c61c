#pragma once

#include "QVXDLCOModel.h"
#include "QVXDLCORenderer.h"
#include "QVXGraphControlOf.h"

#include <cstdint>
#include <vector>

class QVXDLCOSVCSourceData;

// The single-breath diffusion graph: per effort its volume-time trace with
// the manoeuvre's marks, the SVC lines, the sample window and the
// end-tidal line, or its gas-analyser trace with the wash-out tangent and
// the pre-analysis trace behind it; as a montage, the first effort alone
// (where the host moves the end-tidal line), or a running test point by point.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXDLCOCtrl : public QVXGraphControlOf<QVXDLCOCtrl, QVXDLCOModel, QVXDLCORenderer>
{
    Q_OBJECT
    Q_PROPERTY(short GraphType READ GetGraphType WRITE SetGraphType)
    Q_PROPERTY(short TimeVolumeMax READ GetTimeVolumeMax WRITE SetTimeVolumeMax)
    Q_PROPERTY(bool TimeVolumeGrid READ GetTimeVolumeGrid WRITE SetTimeVolumeGrid)
    Q_PROPERTY(short TimeVolumeLabelsEvery READ GetTimeVolumeLabelsEvery WRITE SetTimeVolumeLabelsEvery)
    Q_PROPERTY(short TimeVoltageMax READ GetTimeVoltageMax WRITE SetTimeVoltageMax)
    Q_PROPERTY(bool TimeVoltageGrid READ GetTimeVoltageGrid WRITE SetTimeVoltageGrid)
    Q_PROPERTY(short TimeVoltageLabelsEvery READ GetTimeVoltageLabelsEvery WRITE SetTimeVoltageLabelsEvery)
    Q_PROPERTY(short VolumeMax READ GetVolumeMax WRITE SetVolumeMax)
    Q_PROPERTY(bool VolumeGrid READ GetVolumeGrid WRITE SetVolumeGrid)
    Q_PROPERTY(short VolumeLabelsEvery READ GetVolumeLabelsEvery WRITE SetVolumeLabelsEvery)
    Q_PROPERTY(bool VolumeInverted READ GetVolumeInverted WRITE SetVolumeInverted)
    Q_PROPERTY(bool VoltageGrid READ GetVoltageGrid WRITE SetVoltageGrid)
    Q_PROPERTY(float TargetAspectRatio READ GetTargetAspectRatio WRITE SetTargetAspectRatio)
    Q_PROPERTY(bool ShowAxisTitles READ GetShowAxisTitles WRITE SetShowAxisTitles)
    Q_PROPERTY(int StartVolume READ GetStartVolume WRITE SetStartVolume)
    Q_PROPERTY(short TimeMin READ GetTimeMin WRITE SetTimeMin)

public:
    static constexpr short GraphTypeDLCO = 4;
    static constexpr short SingleEffortDrawMode = QVXDLCORenderer::SingleEffortDrawMode;
    static constexpr short RealTimeDrawMode = QVX_DRAW_REALTIME;
    static constexpr int CopySVCPoints = 32793;
    static constexpr int CopyChromatographPoints = 32795;
    // Colour of the live trace (0x00BBGGRR: blue).
    static constexpr uint32_t LiveColour = 0xFF0000;

    explicit QVXDLCOCtrl(QWidget* parent = nullptr);
    ~QVXDLCOCtrl() override;

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeDLCO; }
    QVXDLCOModel& DLCO() { return m_model; }
    const QVXDLCOModel& DLCO() const { return m_model; }
    const QVXDLCOProperties& Properties() const { return m_model.properties; }
    const QVXDLCOLiveState& LiveState() const { return m_model.live; }

    // Persistent properties.
    short GetGraphType() const { return P().GraphType; }
    void SetGraphType(short value)
    {
        SetProperty(P().GraphType, QVXDLCOProperties::SanitizeGraphType(value));
    }
    short GetTimeVolumeMax() const { return P().TimeVolumeMax; }
    void SetTimeVolumeMax(short value);
    bool GetTimeVolumeGrid() const { return P().TimeVolumeGrid; }
    void SetTimeVolumeGrid(bool value) { SetProperty(P().TimeVolumeGrid, value); }
    short GetTimeVolumeLabelsEvery() const { return P().TimeVolumeLabelsEvery; }
    void SetTimeVolumeLabelsEvery(short value);
    short GetTimeVoltageMax() const { return P().TimeVoltageMax; }
    void SetTimeVoltageMax(short value);
    bool GetTimeVoltageGrid() const { return P().TimeVoltageGrid; }
    void SetTimeVoltageGrid(bool value) { SetProperty(P().TimeVoltageGrid, value); }
    short GetTimeVoltageLabelsEvery() const { return P().TimeVoltageLabelsEvery; }
    void SetTimeVoltageLabelsEvery(short value);
    short GetVolumeMax() const { return P().VolumeMax; }
    void SetVolumeMax(short value);
    bool GetVolumeGrid() const { return P().VolumeGrid; }
    void SetVolumeGrid(bool value) { SetProperty(P().VolumeGrid, value); }
    short GetVolumeLabelsEvery() const { return P().VolumeLabelsEvery; }
    void SetVolumeLabelsEvery(short value);
    bool GetVolumeInverted() const { return P().VolumeInverted; }
    void SetVolumeInverted(bool value) { SetProperty(P().VolumeInverted, value); }
    bool GetVoltageGrid() const { return P().VoltageGrid; }
    void SetVoltageGrid(bool value) { SetProperty(P().VoltageGrid, value); }
    float GetTargetAspectRatio() const { return P().TargetAspectRatio; }
    void SetTargetAspectRatio(float value);
    bool GetShowAxisTitles() const { return P().ShowAxisTitles; }
    void SetShowAxisTitles(bool value) { SetProperty(P().ShowAxisTitles, value); }
    int GetStartVolume() const { return P().StartVolume; }
    // Taken by the next live sample; nothing is repainted.
    void SetStartVolume(int millilitres);
    short GetTimeMin() const { return P().TimeMin; }
    void SetTimeMin(short value) { SetProperty(P().TimeMin, value); }

    // Efforts.
    short CountEfforts() const { return m_model.CountEfforts(); }
    void ClearEfforts() { m_model.ClearEfforts(); }
    bool Draw() override;
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, const std::vector<uint8_t>& SVCRawData,
                      const std::vector<uint8_t>& gasRawData, double SVC);
    int32_t AddEffort2(QVXDLCOEffort* effort) { return m_model.AddEffort2(effort); }
    bool RemoveEffort(int32_t colorIndex) { return m_model.RemoveEffort(colorIndex); }
    void AddPreAnalysisData(const std::vector<uint8_t>& gasRawData)
    {
        m_model.AddPreAnalysisData(gasRawData);
    }
    void AddPreAnalysisData2(const QVXDLCOEffort* effort) { m_model.AddPreAnalysisData2(effort); }
    void ClearPreAnalysisData() { m_model.ClearPreAnalysisData(); }
    // The largest time of the drawn traces, rounded up to whole seconds.
    short GetDataMaxTime() const;

    // Real time.
    void RTClear();
    void RTAddPoint(double dTime, double dY);
    void RTSetPrevSVC(double dPrevSVC) { m_model.live.previousSVC = dPrevSVC; }
    void RTFinishedN2Peak(bool bFinished) { m_model.live.N2PeakFinished = bFinished; }
    void RTMarkUpSVCGraph(const QVXDLCOSVCSourceData* sourceData, double dSVC, int32_t color);
    // Moves the end-tidal line of the single-effort view.
    void AdjustIC(double dNewValue);

    // The effort a right click at the point chooses for the copy-points
    // commands; null outside every sub-graph.
    const QVXDLCOEffort* ContextEffortAt(const QPoint& point);
    QString PointsText(int command) const override;

protected:
    bool LoadVisitData(IQVXExCalc& server) override;
    bool AcceptsDrawMode(short mode) const override;
    void OnDrawModeChanged(short previousMode) override;
    QList<QVXMenuItem> OwnMenu() const override;
    bool SelectContextSubgraph(int subgraph) override;

private:
    QVXDLCOProperties& P() { return m_model.properties; }
    const QVXDLCOProperties& P() const { return m_model.properties; }
    // Follows a plotted live volume with the automatic volume axis; true
    // when the axis grew or the trace was lifted.
    bool AdjustRealTimeVolumeScale(double volume);
    double GetRealTimeBase() const;
    void SetLiveStyles();

    int m_contextEffort = -1;
};
