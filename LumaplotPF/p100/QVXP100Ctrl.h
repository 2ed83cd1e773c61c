#pragma once

#include "QVXP100Model.h"
#include "QVXP100Renderer.h"
#include "QVXVolumeTimeGraphCtrl.h"

#include <cstdint>

// The occlusion-pressure (P100) graph: per effort the tidal volume against
// time up to the occlusion and the mouth pressure after it (a montage), or
// every effort's occlusion pressure against its CO2 with the fitted line
// and its slope (the overlay); and the running effort point by point.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXP100Ctrl : public QVXVolumeTimeGraphOf<QVXP100Ctrl, QVXP100Model, QVXP100Renderer>
{
    Q_OBJECT
    Q_PROPERTY(short PressureMin READ GetPressureMin WRITE SetPressureMin)
    Q_PROPERTY(bool PressureGrid READ GetPressureGrid WRITE SetPressureGrid)
    Q_PROPERTY(short PressureLabelsEvery READ GetPressureLabelsEvery WRITE SetPressureLabelsEvery)
    Q_PROPERTY(short GraphType READ GetGraphType WRITE SetGraphType)
    Q_PROPERTY(bool CO2Grid READ GetCO2Grid WRITE SetCO2Grid)
    Q_PROPERTY(short CO2LabelsEvery READ GetCO2LabelsEvery WRITE SetCO2LabelsEvery)
    Q_PROPERTY(short CO2Max READ GetCO2Max WRITE SetCO2Max)

public:
    // Code of this graph among the graph types ("P100").
    static constexpr short GraphTypeCode = 13;

    explicit QVXP100Ctrl(QWidget* parent = nullptr);

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeCode; }
    QVXP100Model& P100() { return m_model; }
    const QVXP100Model& P100() const { return m_model; }

    short GetPressureMin() const { return Properties().PressureMin; }
    void SetPressureMin(short value);
    bool GetPressureGrid() const { return Properties().PressureGrid; }
    void SetPressureGrid(bool value) { SetProperty(m_model.properties.PressureGrid, value); }
    short GetPressureLabelsEvery() const { return Properties().PressureLabelsEvery; }
    void SetPressureLabelsEvery(short value)
    {
        SetProperty(m_model.properties.PressureLabelsEvery, QVXP100Properties::SanitizeLabelsEvery(value));
    }
    short GetGraphType() const { return Properties().GraphType; }
    void SetGraphType(short value);
    bool GetCO2Grid() const { return Properties().CO2Grid; }
    void SetCO2Grid(bool value) { SetProperty(m_model.properties.CO2Grid, value); }
    short GetCO2LabelsEvery() const { return Properties().CO2LabelsEvery; }
    void SetCO2LabelsEvery(short value)
    {
        SetProperty(m_model.properties.CO2LabelsEvery, QVXP100Properties::SanitizeLabelsEvery(value));
    }
    short GetCO2Max() const { return Properties().CO2Max; }
    void SetCO2Max(short value)
    {
        SetProperty(m_model.properties.CO2Max, QVXP100Properties::SanitizeCO2Max(value));
    }

    int32_t AddEffort2(QVXP100Effort* effort) { return m_model.AddEffort2(effort); }

    // Real time.
    void RTSetPrevVolRange(double dMin, double dMax);
    void RTClear();
    void RTAddPoint(double dTime, double dPressure, double dVolume);
    void RTCloseShutter() { m_model.live.shutterClosed = true; }

    // The effort a right click at the point chooses for "Copy Points"; null
    // when none.
    const QVXP100Effort* ContextEffortAt(const QPoint& point);

protected:
    void PrepareLiveSets() override;
    void OnDrawModeChanged(short previousMode) override;
    void OnPropertiesLoaded() override;
    int DoubleClickSubgraph(const QPoint& point) const override;

private:
    bool IsOverlay() const { return Properties().GraphType == QVXP100Properties::CO2PoccOverlay; }
    void ApplyGraphTypeStyles();
};
