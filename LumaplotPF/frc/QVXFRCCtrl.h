#pragma once

#include "QVXFRCModel.h"
#include "QVXFRCRenderer.h"
#include "QVXGraphControlOf.h"

#include <cstdint>
#include <vector>

class QVXOleDateTime;

// The nitrogen-washout (FRC) graph: per effort the %N2 of each breath as
// bars against time, or against the expired volume on a logarithmic %N2
// axis with the predicted FRC marked; as a montage of up to eight efforts,
// or a running washout point by point.
class QVXFRCCtrl : public QVXGraphControlOf<QVXFRCCtrl, QVXFRCModel, QVXFRCRenderer>
{
    Q_OBJECT
    Q_PROPERTY(short GraphType READ GetGraphType WRITE SetGraphType)
    Q_PROPERTY(short TimeMax READ GetTimeMax WRITE SetTimeMax)
    Q_PROPERTY(bool TimeGrid READ GetTimeGrid WRITE SetTimeGrid)
    Q_PROPERTY(short TimeLabelsEvery READ GetTimeLabelsEvery WRITE SetTimeLabelsEvery)
    Q_PROPERTY(short VolumeMax READ GetVolumeMax WRITE SetVolumeMax)
    Q_PROPERTY(bool VolumeGrid READ GetVolumeGrid WRITE SetVolumeGrid)
    Q_PROPERTY(short VolumeLabelsEvery READ GetVolumeLabelsEvery WRITE SetVolumeLabelsEvery)
    Q_PROPERTY(float TargetAspectRatio READ GetTargetAspectRatio WRITE SetTargetAspectRatio)
    Q_PROPERTY(bool ShowAxisTitles READ GetShowAxisTitles WRITE SetShowAxisTitles)

public:
    static constexpr short GraphTypeFRC = 6;
    static constexpr short RealTimeDrawMode = QVX_DRAW_REALTIME;

    explicit QVXFRCCtrl(QWidget* parent = nullptr);
    ~QVXFRCCtrl() override;

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeFRC; }
    QVXFRCModel& FRC() { return m_model; }
    const QVXFRCModel& FRC() const { return m_model; }
    const QVXFRCProperties& Properties() const { return m_model.properties; }
    const QVXFRCLiveState& LiveState() const { return m_model.live; }

    // Persistent properties.
    short GetGraphType() const { return P().GraphType; }
    void SetGraphType(short value);
    short GetTimeMax() const { return P().TimeMax; }
    void SetTimeMax(short value);
    bool GetTimeGrid() const { return P().TimeGrid; }
    void SetTimeGrid(bool value) { SetProperty(P().TimeGrid, value); }
    short GetTimeLabelsEvery() const { return P().TimeLabelsEvery; }
    void SetTimeLabelsEvery(short value);
    short GetVolumeMax() const { return P().VolumeMax; }
    void SetVolumeMax(short value);
    bool GetVolumeGrid() const { return P().VolumeGrid; }
    void SetVolumeGrid(bool value) { SetProperty(P().VolumeGrid, value); }
    short GetVolumeLabelsEvery() const { return P().VolumeLabelsEvery; }
    void SetVolumeLabelsEvery(short value);
    float GetTargetAspectRatio() const { return P().TargetAspectRatio; }
    void SetTargetAspectRatio(float value);
    bool GetShowAxisTitles() const { return P().ShowAxisTitles; }
    void SetShowAxisTitles(bool value) { SetProperty(P().ShowAxisTitles, value); }

    // Efforts.
    short CountEfforts() const { return m_model.CountEfforts(); }
    // Also forgets the predicted FRC; nothing is repainted.
    void ClearEfforts() { m_model.ClearEfforts(); }
    bool Draw() override;
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, const std::vector<uint8_t>& rawData)
    {
        return m_model.AddEffort(time, testMode, rawData);
    }
    int32_t AddEffort2(QVXFRCEffort* effort) { return m_model.AddEffort2(effort); }
    bool RemoveEffort(int32_t colorIndex) { return m_model.RemoveEffort(colorIndex); }
    // Litres; nothing is repainted.
    void AddPredictedFRC(double FRC) { m_model.predictedFRC = FRC; }
    // mmHg; nothing is repainted.
    void SetBarometricPressure(float pressure) { m_model.barometricPressure = pressure; }

    // Real time: seconds, litres and % of N2.
    void RTClear();
    void RTAddPoint(double dTime, double dVolume, double dPercentN2);

    // The washout points of the effort a right click chose ("Copy Points").
    QString PointsText(int command) const override;

protected:
    bool LoadVisitData(IQVXExCalc& server) override;
    void OnDrawModeChanged(short previousMode) override;
    bool SelectContextSubgraph(int subgraph) override;

private:
    QVXFRCProperties& P() { return m_model.properties; }
    const QVXFRCProperties& P() const { return m_model.properties; }
    // Shows the live set of the graph type chosen.
    void ShowLiveSet();

    int m_contextEffort = -1;
    uint64_t m_contextGeneration = 0;
};
