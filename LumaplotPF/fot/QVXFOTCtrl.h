/*
 * Gives the coherence graph its Qt properties on top of the shared FOT control. Reads come
 * straight from the model's properties, while writes go through SetProperty, the numeric ones
 * after a sanitizer has seen the value. The control keeps no copy of these values, so the model is
 * the one place where they live.
 */
#pragma once

#include "QVXFOTCoherenceModel.h"
#include "QVXFOTGraphOf.h"
#include "QVXFOTRenderer.h"

// The forced-oscillation coherence graph: the coherence of one effort at
// each oscillation frequency as bars against the 0.95 reference line.
class QVXFOTCtrl : public QVXFOTGraphOf<QVXFOTCtrl, QVXFOTCoherenceModel, QVXFOTRenderer>
{
    Q_OBJECT
    Q_PROPERTY(bool TimeGrid READ GetTimeGrid WRITE SetTimeGrid)
    Q_PROPERTY(bool VolumeGrid READ GetVolumeGrid WRITE SetVolumeGrid)
    Q_PROPERTY(short VolumeLabelsEvery READ GetVolumeLabelsEvery WRITE SetVolumeLabelsEvery)
    Q_PROPERTY(short TimeLabelsEvery READ GetTimeLabelsEvery WRITE SetTimeLabelsEvery)
    Q_PROPERTY(bool ShowAxisTitles READ GetShowAxisTitles WRITE SetShowAxisTitles)
    Q_PROPERTY(float TargetAspectRatio READ GetTargetAspectRatio WRITE SetTargetAspectRatio)

public:
    explicit QVXFOTCtrl(QWidget* parent = nullptr);

    // Static, so the property description can be had without a widget.
    static const QVXPropertyTable& Table();
    // Hands out the model for changing; a field written through it does not pass the sanitizers or
    // SetProperty.
    QVXFOTCoherenceModel& Fot() { return m_model; }

    bool GetTimeGrid() const { return m_model.properties.TimeGrid; }
    void SetTimeGrid(bool value) { SetProperty(m_model.properties.TimeGrid, value); }
    bool GetVolumeGrid() const { return m_model.properties.VolumeGrid; }
    void SetVolumeGrid(bool value) { SetProperty(m_model.properties.VolumeGrid, value); }
    short GetVolumeLabelsEvery() const { return m_model.properties.VolumeLabelsEvery; }
    void SetVolumeLabelsEvery(short value)
    {
        // The sanitizer runs first, so SetProperty is given the adjusted value and a getter may
        // return something other than what the caller passed.
        SetProperty(m_model.properties.VolumeLabelsEvery, QVXFOTProperties::SanitizeVolumeLabelsEvery(value));
    }
    short GetTimeLabelsEvery() const { return m_model.properties.TimeLabelsEvery; }
    void SetTimeLabelsEvery(short value)
    {
        SetProperty(m_model.properties.TimeLabelsEvery, QVXFOTProperties::SanitizeTimeLabelsEvery(value));
    }
    bool GetShowAxisTitles() const { return m_model.properties.ShowAxisTitles; }
    void SetShowAxisTitles(bool value) { SetProperty(m_model.properties.ShowAxisTitles, value); }
    float GetTargetAspectRatio() const { return m_model.properties.TargetAspectRatio; }
    void SetTargetAspectRatio(float value)
    {
        // A float from the host takes the same route as the label spacings: sanitized first,
        // stored second.
        SetProperty(m_model.properties.TargetAspectRatio, QVXFOTProperties::SanitizeTargetAspectRatio(value));
    }

    // Rebuilds the reference line before the shared drawing; its return value is that of the
    // model's drawing.
    bool Draw() override;

protected:
    bool SelectContextSubgraph(int subgraph) override;
};
