#pragma once

#include "QVXComplianceGraphCtrl.h"
#include "QVXDynamicModel.h"
#include "QVXDynamicRenderer.h"

#include <cstdint>

// The dynamic lung compliance graph: per effort the tidal breathing as
// volume (or flow) and oesophageal pressure against time, or as the
// pressure-volume loop; as a montage, or the running test whose axes grow
// with it.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXDynamicCtrl : public QVXComplianceGraphOf<QVXDynamicCtrl, QVXDynamicModel, QVXDynamicRenderer>
{
    Q_OBJECT

public:
    static constexpr short GraphTypeDynamic = 12;
    enum GraphTypes : short
    {
        TimePressureVolume = 0,
        TimePressureFlow = 1,
        PressureVolume = 2,
    };

    explicit QVXDynamicCtrl(QWidget* parent = nullptr);

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeDynamic; }
    QVXDynamicModel& Dynamic() { return m_model; }
    const QVXDynamicModel& Dynamic() const { return m_model; }

    void SetGraphType(short value) override;

    // Efforts.
    int32_t AddEffort2(QVXDynamicEffort* effort) { return m_model.AddEffort2(effort); }

    // Real time.
    void RTClear();
    void RTAddPoint(double dTime, double dVolume, double dPressure, double dFlow);
    void RTSetPrevSVC(double dPrevSVC) { m_model.live.previousSVC = dPrevSVC; }
    // Grows the automatic live volume axis for a drawn volume, or lifts the
    // volume trace by whole litres above zero; true when it changed.
    bool RescaleRealTimeVolume(double volume);

protected:
    void PrepareLiveSets() override;
    void OnPropertiesLoaded() override;

private:
    QVXComplianceProperties& P() { return m_model.properties; }
    const QVXComplianceProperties& P() const { return m_model.properties; }
};
