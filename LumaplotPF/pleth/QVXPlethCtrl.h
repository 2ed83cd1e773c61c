#pragma once

#include "QVXGraphControlOf.h"
#include "QVXPlethModel.h"
#include "QVXPlethRenderer.h"

#include <cstdint>
#include <vector>

// The body-plethysmography graph: per effort the closed-shutter loop (mouth
// pressure against box pressure) and the open-shutter panting loop (flow
// against box pressure) on one box-pressure axis, each with the lines the
// test fitted to it; as a montage, the first effort alone while the host
// adjusts its lines, or the running test point by point with its final
// mark-up.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXPlethCtrl : public QVXGraphControlOf<QVXPlethCtrl, QVXPlethModel, QVXPlethRenderer>
{
    Q_OBJECT
    Q_PROPERTY(
        short BoxPressureMaxForOpenData READ GetBoxPressureMaxForOpenData WRITE SetBoxPressureMaxForOpenData)
    Q_PROPERTY(short FlowMax READ GetFlowMax WRITE SetFlowMax)
    Q_PROPERTY(bool ShowBoxPressureAxis READ GetShowBoxPressureAxis WRITE SetShowBoxPressureAxis)
    Q_PROPERTY(bool ShowFlowAxis READ GetShowFlowAxis WRITE SetShowFlowAxis)
    Q_PROPERTY(bool ShowLegend READ GetShowLegend WRITE SetShowLegend)
    Q_PROPERTY(bool ShowMouthPressureAxis READ GetShowMouthPressureAxis WRITE SetShowMouthPressureAxis)
    Q_PROPERTY(float TargetAspectRatio READ GetTargetAspectRatio WRITE SetTargetAspectRatio)
    Q_PROPERTY(bool MaintainAxisAspectRatio READ GetMaintainAxisAspectRatio WRITE SetMaintainAxisAspectRatio)
    Q_PROPERTY(bool ShowOpenFittedLine READ GetShowOpenFittedLine WRITE SetShowOpenFittedLine)
    Q_PROPERTY(bool ShowClosedFittedLine READ GetShowClosedFittedLine WRITE SetShowClosedFittedLine)
    Q_PROPERTY(bool ShowOpenIFittedLine READ GetShowOpenIFittedLine WRITE SetShowOpenIFittedLine)
    Q_PROPERTY(bool ShowOpenEFittedLine READ GetShowOpenEFittedLine WRITE SetShowOpenEFittedLine)
    Q_PROPERTY(bool ShowOpenEffortData READ GetShowOpenEffortData WRITE SetShowOpenEffortData)
    Q_PROPERTY(bool ShowClosedEffortData READ GetShowClosedEffortData WRITE SetShowClosedEffortData)
    Q_PROPERTY(short BoxPressureMaxForClosedData READ GetBoxPressureMaxForClosedData WRITE
                   SetBoxPressureMaxForClosedData)
    Q_PROPERTY(short MouthPressureMax READ GetMouthPressureMax WRITE SetMouthPressureMax)

public:
    static constexpr short GraphTypePleth = 5;
    static constexpr short LineAdjustmentDrawMode = QVXPlethRenderer::LineAdjustmentDrawMode;
    static constexpr short RealTimeDrawMode = QVX_DRAW_REALTIME;
    static constexpr int CopyOpenShutterPoints = 32793;
    static constexpr int CopyClosedShutterPoints = 32794;

    explicit QVXPlethCtrl(QWidget* parent = nullptr);

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypePleth; }
    QVXPlethModel& Pleth() { return m_model; }
    const QVXPlethModel& Pleth() const { return m_model; }

    // Persistent properties.
    short GetBoxPressureMaxForOpenData() const { return P().BoxPressureMaxForOpenData; }
    void SetBoxPressureMaxForOpenData(short value)
    {
        SetProperty(P().BoxPressureMaxForOpenData,
                    QVXPlethProperties::SanitizeBoxPressureMaxForOpenData(value));
    }
    short GetFlowMax() const { return P().FlowMax; }
    void SetFlowMax(short value) { SetProperty(P().FlowMax, QVXPlethProperties::SanitizeFlowMax(value)); }
    bool GetShowBoxPressureAxis() const { return P().ShowBoxPressureAxis; }
    void SetShowBoxPressureAxis(bool value) { SetProperty(P().ShowBoxPressureAxis, value); }
    bool GetShowFlowAxis() const { return P().ShowFlowAxis; }
    void SetShowFlowAxis(bool value) { SetProperty(P().ShowFlowAxis, value); }
    bool GetShowLegend() const { return P().ShowLegend; }
    void SetShowLegend(bool value) { SetProperty(P().ShowLegend, value); }
    bool GetShowMouthPressureAxis() const { return P().ShowMouthPressureAxis; }
    void SetShowMouthPressureAxis(bool value) { SetProperty(P().ShowMouthPressureAxis, value); }
    float GetTargetAspectRatio() const { return P().TargetAspectRatio; }
    void SetTargetAspectRatio(float value)
    {
        SetProperty(P().TargetAspectRatio, QVXPlethProperties::SanitizeTargetAspectRatio(value));
    }
    bool GetMaintainAxisAspectRatio() const { return P().MaintainAxisAspectRatio; }
    void SetMaintainAxisAspectRatio(bool value) { SetProperty(P().MaintainAxisAspectRatio, value); }
    bool GetShowOpenFittedLine() const { return P().ShowOpenFittedLine; }
    void SetShowOpenFittedLine(bool value) { SetProperty(P().ShowOpenFittedLine, value); }
    bool GetShowClosedFittedLine() const { return P().ShowClosedFittedLine; }
    void SetShowClosedFittedLine(bool value) { SetProperty(P().ShowClosedFittedLine, value); }
    bool GetShowOpenIFittedLine() const { return P().ShowOpenIFittedLine; }
    void SetShowOpenIFittedLine(bool value) { SetProperty(P().ShowOpenIFittedLine, value); }
    bool GetShowOpenEFittedLine() const { return P().ShowOpenEFittedLine; }
    void SetShowOpenEFittedLine(bool value) { SetProperty(P().ShowOpenEFittedLine, value); }
    bool GetShowOpenEffortData() const { return P().ShowOpenEffortData; }
    void SetShowOpenEffortData(bool value) { SetProperty(P().ShowOpenEffortData, value); }
    bool GetShowClosedEffortData() const { return P().ShowClosedEffortData; }
    void SetShowClosedEffortData(bool value) { SetProperty(P().ShowClosedEffortData, value); }
    short GetBoxPressureMaxForClosedData() const { return P().BoxPressureMaxForClosedData; }
    // The loops are built again for the new axis.
    void SetBoxPressureMaxForClosedData(short value);
    short GetMouthPressureMax() const { return P().MouthPressureMax; }
    void SetMouthPressureMax(short value);

    // Efforts.
    short CountEfforts() const { return m_model.CountEfforts(); }
    void ClearEfforts() { m_model.ClearEfforts(); }
    bool Draw() override;
    int32_t AddEffort2(QVXPlethEffort* effort) { return m_model.AddEffort2(effort); }
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, double openSlope, double openOffset,
                      double openISlope, double openIOffset, double openESlope, double openEOffset,
                      double closedSlope, double closedOffset, const std::vector<uint8_t>& rawClosedData,
                      const std::vector<uint8_t>& rawOpenData);
    bool RemoveEffort(int32_t colorIndex) { return m_model.RemoveEffort(colorIndex); }

    // Line adjustment of the first effort (draw mode 1 only); nothing is
    // stored in the effort.
    void AdjustOpenLine(double dNewOffset, double dNewSlope);
    void AdjustOpenILine(double dNewOffset, double dNewSlope);
    void AdjustOpenELine(double dNewOffset, double dNewSlope);
    void AdjustClosedLine(double dNewOffset, double dNewSlope);

    // Real time.
    void RTClear();
    void RTAddClosedPoint(double dBox, double dMouth);
    void RTAddOpenPoint(double dBox, double dFlow);
    void ShowFlowMarkerLines(bool bVisible);
    // Keeps the last sOpenLoops panting cycles, centres both loops and draws
    // the lines the test fitted to them.
    void RTFinalMarkup(double openSlope, double openOffset, double closedSlope, double closedOffset,
                       short sOpenLoops);

    QString PointsText(int command) const override;

protected:
    bool LoadVisitData(IQVXExCalc& server) override { return m_model.LoadFromServer(server); }
    void OnDrawModeChanged(short previousMode) override;
    QList<QVXMenuItem> OwnMenu() const override;
    bool SelectContextSubgraph(int subgraph) override;

private:
    QVXPlethProperties& P() { return m_model.properties; }
    const QVXPlethProperties& P() const { return m_model.properties; }
    void AdjustOpen(int set, QVXPlethChartData::OpenLine kind, double offset, double slope);
    // Draws the newest point of a live set into the cached picture.
    void DrawNewestPoint(int group, int set);

    int m_contextEffort = -1;
    uint64_t m_contextGeneration = 0;
};
