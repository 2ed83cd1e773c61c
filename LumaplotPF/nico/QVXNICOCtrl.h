#pragma once

#include "QVXGraphControlOf.h"
#include "QVXNICOModel.h"
#include "QVXNICORenderer.h"

#include <QPoint>

#include <cstdint>
#include <vector>

class QVXOleDateTime;

// The CO2-rebreathing (cardiac output) graph: per effort the CO2 trace
// against time with the equilibrium CO2, the selected end-tidal peaks and
// the log curve through them; as a montage of up to sixteen efforts, the
// first effort alone (where the user picks the breaths the fit uses), or a
// running manoeuvre point by point.
class QVXNICOCtrl : public QVXGraphControlOf<QVXNICOCtrl, QVXNICOModel, QVXNICORenderer>
{
    Q_OBJECT
    Q_PROPERTY(short TimeMax READ GetTimeMax WRITE SetTimeMax)
    Q_PROPERTY(bool TimeGrid READ GetTimeGrid WRITE SetTimeGrid)
    Q_PROPERTY(short TimeLabelsEvery READ GetTimeLabelsEvery WRITE SetTimeLabelsEvery)
    Q_PROPERTY(short CO2Max READ GetCO2Max WRITE SetCO2Max)
    Q_PROPERTY(bool CO2Grid READ GetCO2Grid WRITE SetCO2Grid)
    Q_PROPERTY(short CO2LabelsEvery READ GetCO2LabelsEvery WRITE SetCO2LabelsEvery)
    Q_PROPERTY(float TargetAspectRatio READ GetTargetAspectRatio WRITE SetTargetAspectRatio)
    Q_PROPERTY(bool ShowAxisTitles READ GetShowAxisTitles WRITE SetShowAxisTitles)

public:
    static constexpr short SingleEffortDrawMode = QVXNICORenderer::SingleEffortDrawMode;
    static constexpr short RealTimeDrawMode = QVX_DRAW_REALTIME;
    // How near (s and % alike) a double click must come to a breath to pick it.
    static constexpr double PickReach = 0.2;

    explicit QVXNICOCtrl(QWidget* parent = nullptr);
    ~QVXNICOCtrl() override;

    static const QVXPropertyTable& Table();
    QVXNICOModel& NICO() { return m_model; }
    const QVXNICOModel& NICO() const { return m_model; }
    const QVXNICOProperties& Properties() const { return m_model.properties; }
    const QVXNICOLiveState& LiveState() const { return m_model.live; }

    // Persistent properties.
    short GetTimeMax() const { return P().TimeMax; }
    void SetTimeMax(short value);
    bool GetTimeGrid() const { return P().TimeGrid; }
    void SetTimeGrid(bool value) { SetProperty(P().TimeGrid, value); }
    short GetTimeLabelsEvery() const { return P().TimeLabelsEvery; }
    void SetTimeLabelsEvery(short value);
    short GetCO2Max() const { return P().CO2Max; }
    void SetCO2Max(short value);
    bool GetCO2Grid() const { return P().CO2Grid; }
    void SetCO2Grid(bool value) { SetProperty(P().CO2Grid, value); }
    short GetCO2LabelsEvery() const { return P().CO2LabelsEvery; }
    void SetCO2LabelsEvery(short value);
    float GetTargetAspectRatio() const { return P().TargetAspectRatio; }
    void SetTargetAspectRatio(float value);
    bool GetShowAxisTitles() const { return P().ShowAxisTitles; }
    void SetShowAxisTitles(bool value) { SetProperty(P().ShowAxisTitles, value); }

    // Efforts.
    short CountEfforts() const { return m_model.CountEfforts(); }
    void ClearEfforts() { m_model.ClearEfforts(); }
    bool Draw() override;
    // The test mode is not used.
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, const std::vector<uint8_t>& rawData)
    {
        return m_model.AddEffort(time, testMode, rawData);
    }
    int32_t AddEffort2(QVXNICOEffort* effort) { return m_model.AddEffort2(effort); }
    bool RemoveEffort(int32_t colorIndex) { return m_model.RemoveEffort(colorIndex); }

    // Real time: seconds and % of CO2.
    void RTClear();
    void RTAddPoint(double dX, double dY);
    // Moves the equilibrium line of the single-effort view until its next rebuild.
    void AdjustFeqCO2(double dNewValue);
    // The trace index of the breath a point of the single-effort view picks; -1 for none.
    int PickBreath(const QPoint& point);

protected:
    bool LoadVisitData(IQVXExCalc& server) override;
    void OnDrawModeChanged(short previousMode) override;
    QList<QVXMenuItem> OwnMenu() const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QVXNICOProperties& P() { return m_model.properties; }
    const QVXNICOProperties& P() const { return m_model.properties; }
};
