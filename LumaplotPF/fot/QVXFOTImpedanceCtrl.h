/*
 * Publishes the impedance graph's axis, grid and label settings as Qt properties backed by the
 * model. Getters read through a const view of the model's properties. Setters pass the field
 * itself to SetProperty, after a sanitizer where the value is a number; flags go in unchanged. No
 * setting is kept in the control, so the renderer and property pages work from the model's values.
 */
#pragma once

#include "QVXFOTGraphOf.h"
#include "QVXFOTImpedanceModel.h"
#include "QVXFOTImpedanceRenderer.h"

// The forced-oscillation impedance graph: resistance and reactance of up
// to 8 efforts against frequency, measured as points and fitted as lines,
// with a resistance axis on the left and a reactance axis on the right.
class QVXFOTImpedanceCtrl
    : public QVXFOTGraphOf<QVXFOTImpedanceCtrl, QVXFOTImpedanceModel, QVXFOTImpedanceRenderer>
{
    Q_OBJECT
    Q_PROPERTY(bool ShowAxisTitles READ GetShowAxisTitles WRITE SetShowAxisTitles)
    Q_PROPERTY(float TargetAspectRatio READ GetTargetAspectRatio WRITE SetTargetAspectRatio)
    Q_PROPERTY(bool FreqGrid READ GetFreqGrid WRITE SetFreqGrid)
    Q_PROPERTY(bool ResistanceGrid READ GetResistanceGrid WRITE SetResistanceGrid)
    Q_PROPERTY(short FreqLabelsEvery READ GetFreqLabelsEvery WRITE SetFreqLabelsEvery)
    Q_PROPERTY(short ResistanceLabelsEvery READ GetResistanceLabelsEvery WRITE SetResistanceLabelsEvery)
    Q_PROPERTY(bool AutoScaleResistance READ GetAutoScaleResistance WRITE SetAutoScaleResistance)
    Q_PROPERTY(bool AutoScaleReactance READ GetAutoScaleReactance WRITE SetAutoScaleReactance)
    Q_PROPERTY(short ResistanceMin READ GetResistanceMin WRITE SetResistanceMin)
    Q_PROPERTY(short ResistanceMax READ GetResistanceMax WRITE SetResistanceMax)
    Q_PROPERTY(short ReactanceMin READ GetReactanceMin WRITE SetReactanceMin)
    Q_PROPERTY(short ReactanceMax READ GetReactanceMax WRITE SetReactanceMax)
    Q_PROPERTY(short ReactanceLabelsEvery READ GetReactanceLabelsEvery WRITE SetReactanceLabelsEvery)

    using P = QVXFOTImpedanceProperties;

public:
    explicit QVXFOTImpedanceCtrl(QWidget* parent = nullptr);

    // Lists these same properties by name; a name there has to match the Q_PROPERTY above.
    static const QVXPropertyTable& Table();
    // Gives direct access to the model, bypassing the sanitizers in the setters below.
    QVXFOTImpedanceModel& Impedance() { return m_model; }

    bool GetShowAxisTitles() const { return Own().ShowAxisTitles; }
    void SetShowAxisTitles(bool value) { SetProperty(m_model.properties.ShowAxisTitles, value); }
    // Kept for the Montage page; the graph lays out no cells.
    float GetTargetAspectRatio() const { return Own().TargetAspectRatio; }
    void SetTargetAspectRatio(float value)
    {
        // Unlike the coherence graph, which sanitizes through its properties type, the ratio is
        // validated by the geometry manager.
        SetProperty(m_model.properties.TargetAspectRatio, QVXGeometryManager::ValidTargetRatio(value, 1.0f));
    }
    bool GetFreqGrid() const { return Own().FreqGrid; }
    void SetFreqGrid(bool value) { SetProperty(m_model.properties.FreqGrid, value); }
    bool GetResistanceGrid() const { return Own().ResistanceGrid; }
    void SetResistanceGrid(bool value) { SetProperty(m_model.properties.ResistanceGrid, value); }
    short GetFreqLabelsEvery() const { return Own().FreqLabelsEvery; }
    void SetFreqLabelsEvery(short value)
    {
        // Frequency has a sanitizer of its own, while resistance and reactance share one. The Axis
        // page likewise offers 1 to 10 for frequency labels and 1 to 5 for the other two.
        SetProperty(m_model.properties.FreqLabelsEvery, P::SanitizeFreqLabelsEvery(value));
    }
    short GetResistanceLabelsEvery() const { return Own().ResistanceLabelsEvery; }
    void SetResistanceLabelsEvery(short value)
    {
        SetProperty(m_model.properties.ResistanceLabelsEvery, P::SanitizeLabelsEvery(value));
    }
    bool GetAutoScaleResistance() const { return Own().AutoScaleResistance; }
    // Passes on the flag alone; the fixed ends stay in their own fields and can be used again when
    // scaling is turned off.
    void SetAutoScaleResistance(bool value) { SetProperty(m_model.properties.AutoScaleResistance, value); }
    bool GetAutoScaleReactance() const { return Own().AutoScaleReactance; }
    void SetAutoScaleReactance(bool value) { SetProperty(m_model.properties.AutoScaleReactance, value); }
    short GetResistanceMin() const { return Own().ResistanceMin; }
    // Each end is handled by itself: setting the minimum neither reads nor moves the maximum, so a
    // host may set the two in either order.
    void SetResistanceMin(short value)
    {
        // Lower ends hand the sanitizer -20 and upper ends 20, the same two limits the Axis page
        // gives its spin boxes.
        SetProperty(m_model.properties.ResistanceMin, P::SanitizeAxisEnd(value, -20));
    }
    short GetResistanceMax() const { return Own().ResistanceMax; }
    void SetResistanceMax(short value)
    {
        SetProperty(m_model.properties.ResistanceMax, P::SanitizeAxisEnd(value, 20));
    }
    short GetReactanceMin() const { return Own().ReactanceMin; }
    void SetReactanceMin(short value)
    {
        // Reactance follows the resistance rule but has its own fields, so the left and right axes
        // can have different ends.
        SetProperty(m_model.properties.ReactanceMin, P::SanitizeAxisEnd(value, -20));
    }
    short GetReactanceMax() const { return Own().ReactanceMax; }
    void SetReactanceMax(short value)
    {
        SetProperty(m_model.properties.ReactanceMax, P::SanitizeAxisEnd(value, 20));
    }
    short GetReactanceLabelsEvery() const { return Own().ReactanceLabelsEvery; }
    void SetReactanceLabelsEvery(short value)
    {
        SetProperty(m_model.properties.ReactanceLabelsEvery, P::SanitizeLabelsEvery(value));
    }

private:
    // Const on purpose: getters read through it, whereas setters must name the model's field
    // directly because SetProperty needs to write to it.
    const P& Own() const { return m_model.properties; }
};
