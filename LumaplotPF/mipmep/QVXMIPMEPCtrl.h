#pragma once

#include "QVXMIPMEPModel.h"
#include "QVXMIPMEPRenderer.h"
#include "QVXVolumeTimeGraphCtrl.h"

#include <cstdint>

// The graph of the maximal inspiratory and expiratory mouth pressures: per
// effort the volume and mouth pressure against time (a montage), or every
// effort's pressure against lung volume in % TLC with the normal bands of
// the patient's sex and age and the predicted values (the overlay); and the
// running effort point by point.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXMIPMEPCtrl : public QVXVolumeTimeGraphOf<QVXMIPMEPCtrl, QVXMIPMEPModel, QVXMIPMEPRenderer>
{
    Q_OBJECT
    Q_PROPERTY(bool PressureGrid READ GetPressureGrid WRITE SetPressureGrid)
    Q_PROPERTY(bool PercentTLCGrid READ GetPercentTLCGrid WRITE SetPercentTLCGrid)
    Q_PROPERTY(short PressureLabelsEvery READ GetPressureLabelsEvery WRITE SetPressureLabelsEvery)
    Q_PROPERTY(short PressureMax READ GetPressureMax WRITE SetPressureMax)
    Q_PROPERTY(short PercentTLCMax READ GetPercentTLCMax WRITE SetPercentTLCMax)
    Q_PROPERTY(short PercentTLCLabelsEvery READ GetPercentTLCLabelsEvery WRITE SetPercentTLCLabelsEvery)
    Q_PROPERTY(bool ShowNormals READ GetShowNormals WRITE SetShowNormals)
    Q_PROPERTY(short GraphType READ GetGraphType WRITE SetGraphType)

public:
    // Code of this graph among the graph types ("Mip/Mep").
    static constexpr short GraphTypeCode = 10;

    explicit QVXMIPMEPCtrl(QWidget* parent = nullptr);

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeCode; }
    QVXMIPMEPModel& MipMep() { return m_model; }
    const QVXMIPMEPModel& MipMep() const { return m_model; }

    bool GetPressureGrid() const { return Properties().PressureGrid; }
    void SetPressureGrid(bool value) { SetProperty(m_model.properties.PressureGrid, value); }
    bool GetPercentTLCGrid() const { return Properties().PercentTLCGrid; }
    void SetPercentTLCGrid(bool value) { SetProperty(m_model.properties.PercentTLCGrid, value); }
    short GetPressureLabelsEvery() const { return Properties().PressureLabelsEvery; }
    void SetPressureLabelsEvery(short value);
    short GetPressureMax() const { return Properties().PressureMax; }
    void SetPressureMax(short value);
    short GetPercentTLCMax() const { return Properties().PercentTLCMax; }
    void SetPercentTLCMax(short value);
    short GetPercentTLCLabelsEvery() const { return Properties().PercentTLCLabelsEvery; }
    void SetPercentTLCLabelsEvery(short value);
    bool GetShowNormals() const { return Properties().ShowNormals; }
    void SetShowNormals(bool value) { SetProperty(m_model.properties.ShowNormals, value); }
    short GetGraphType() const { return Properties().GraphType; }
    void SetGraphType(short value);

    // Efforts, predicted values and the patient's normal values.
    int32_t AddEffort2(QVXMIPMEPEffort* effort) { return m_model.AddEffort2(effort); }
    // Always 0.
    int32_t AddPredictedData(double dMip, double dMep);
    void SetAgeAndSex(float fAge, int16_t nSex) { m_model.SetAgeAndSex(fAge, nSex); }
    void SetSexAndAge(int16_t nSex, float fAge) { m_model.SetSexAndAge(nSex, fAge); }

    // Real time.
    void RTSetPrevSVC(double dPrevSVC) { m_model.live.previousSVC = dPrevSVC; }
    void RTClear();
    void RTAddPoint(double dTime, double dVolume, double dPressure);
    void RTCloseShutter() { m_model.live.shutterClosed = true; }
    // Litres added to each incoming live volume.
    double GetStartVolumeOffset() const { return LiveVolumeOffset(); }
    // Grows the automatic live volume axis for a drawn volume, or lifts the
    // trace by whole litres above zero; true when the graph must be repainted.
    bool GrowVolumeAxis(double volume);

    // The effort a right click at the point chooses for "Copy Points"; null
    // when none.
    const QVXMIPMEPEffort* ContextEffortAt(const QPoint& point);

protected:
    void PrepareLiveSets() override;
    void OnDrawModeChanged(short previousMode) override;
    void OnPropertiesLoaded() override;
    bool SelectContextSubgraph(int subgraph) override;
    int DoubleClickSubgraph(const QPoint& point) const override;

private:
    bool IsOverlay() const { return Properties().GraphType == QVXMIPMEPProperties::PressurePercentTLC; }
    void ApplyGraphTypeStyles();
};
