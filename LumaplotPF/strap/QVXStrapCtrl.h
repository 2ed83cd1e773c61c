#pragma once

#include "QVXStrapModel.h"
#include "QVXStrapRenderer.h"
#include "QVXVolumeTimeGraphCtrl.h"

#include <cstdint>

// The strap plethysmography graph: per effort the mouth volume up to the
// shutter closure and the mouth pressure from there on, against time, with
// marks where the open panting, the closure and the SVC manoeuvre started;
// as a montage, or the running test point by point.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXStrapCtrl : public QVXVolumeTimeGraphOf<QVXStrapCtrl, QVXStrapModel, QVXStrapRenderer>
{
    Q_OBJECT
    Q_PROPERTY(bool ShowLegend READ GetShowLegend WRITE SetShowLegend)
    Q_PROPERTY(short PressureMax READ GetPressureMax WRITE SetPressureMax)

public:
    // Colour of the live pressure (0x00BBGGRR: blue).
    static constexpr uint32_t LivePressureColour = 0xFF0000;

    explicit QVXStrapCtrl(QWidget* parent = nullptr);

    static const QVXPropertyTable& Table();
    QVXStrapModel& Strap() { return m_model; }
    const QVXStrapModel& Strap() const { return m_model; }

    bool GetShowLegend() const { return m_model.properties.ShowLegend; }
    void SetShowLegend(bool value) { SetProperty(m_model.properties.ShowLegend, value); }
    short GetPressureMax() const { return m_model.properties.PressureMax; }
    void SetPressureMax(short value)
    {
        SetProperty(m_model.properties.PressureMax, QVXStrapProperties::SanitizePressureMax(value));
    }

    // Efforts.
    int32_t AddEffort2(QVXStrapGraphEffort* effort) { return m_model.AddEffort2(effort); }

    // Real time.
    void RTClear();
    void RTAddPoint(double dTime, double dVolume, double dPressure);
    void RTMarkOpenPantStart();
    void RTMarkCloseShutter();
    void RTMarkSVCStart();
    // Litres added to each incoming live volume.
    double GetRealTimeVolumeOffset() const { return LiveVolumeOffset(); }
    // Grows the automatic live volume axis for a drawn volume, or lifts the
    // trace by whole litres above zero; true when the graph must be repainted.
    bool AdjustRealTimeVolumeAxis(double volume);

    // The effort a right click at the point chooses for "Copy Points"; null
    // outside every sub-graph.
    const QVXStrapGraphEffort* ContextEffortAt(const QPoint& point);

protected:
    void PrepareLiveSets() override;
    // While graph-type changes are allowed a right click shows no menu.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowMark(int setOffset);
};
