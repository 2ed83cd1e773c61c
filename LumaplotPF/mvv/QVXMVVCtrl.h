#pragma once

#include "QVXMVVModel.h"
#include "QVXMVVRenderer.h"
#include "QVXVolumeTimeGraphCtrl.h"

#include <cstdint>

// The maximal-voluntary-ventilation graph: each effort's volume trace with
// its total expired volume on a second axis, as a montage or all efforts in
// one graph, or the live trace of a running manoeuvre point by point.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXMVVCtrl : public QVXVolumeTimeGraphOf<QVXMVVCtrl, QVXMVVModel, QVXMVVRenderer>
{
    Q_OBJECT
    Q_PROPERTY(bool ShowTotalVolume READ GetShowTotalVolume WRITE SetShowTotalVolume)
    Q_PROPERTY(short TimeMin READ GetTimeMin WRITE SetTimeMin)

public:
    static constexpr short GraphTypeMVV = 3;

    explicit QVXMVVCtrl(QWidget* parent = nullptr);

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeMVV; }
    QVXMVVModel& MVV() { return m_model; }
    const QVXMVVModel& MVV() const { return m_model; }

    bool GetShowTotalVolume() const { return m_model.properties.ShowTotalVolume; }
    void SetShowTotalVolume(bool value) { SetProperty(m_model.properties.ShowTotalVolume, value); }
    short GetTimeMin() const { return m_model.properties.TimeMin; }
    void SetTimeMin(short value) { SetProperty(m_model.properties.TimeMin, value); }

    // Efforts.
    int32_t AddEffort2(QVXMVVEffort* effort) { return m_model.AddEffort2(effort); }
    // Largest time of the volume data, rounded up.
    short GetDataMaxTime() const;

    // Real time.
    void RTClear();
    void RTAddPoint(double timeSeconds, double volumeLitres);
    void RTSetPrevVolRange(double minimum, double maximum);

    const QVXMVVEffort* ContextEffortAt(const QPoint& point);

protected:
    void PrepareLiveSets() override;
};
