#pragma once

#include "QVXExerScriptModel.h"
#include "QVXExerScriptRenderer.h"
#include "QVXGXSlotControl.h"

// The exercise prescription of the current visit's exercise test as two
// heart-rate training zones, weight loss and fitness, drawn as coloured bars
// over the heart-rate axis and reported to the host in beats per minute.
class QVXExerScriptCtrl : public QVXGXSlotControl
{
    Q_OBJECT
    Q_PROPERTY(uint Zone1Color READ GetZone1Color WRITE SetZone1Color)
    Q_PROPERTY(uint Zone2Color READ GetZone2Color WRITE SetZone2Color)

public:
    // Heart rate, and the summary value at the anaerobic threshold.
    static constexpr int32_t HeartRateVariable = 3078;
    static constexpr int32_t AtThresholdSummary = 10203;
    // Averaging of the zones: the middle five of seven breaths.
    static constexpr int32_t MiddleFiveOfSeven = 2;

    explicit QVXExerScriptCtrl(QWidget* parent = nullptr);
    ~QVXExerScriptCtrl() override;

    QVXGraphModel& Model() override { return m_model; }
    QVXGraphRenderer& Renderer() override { return m_renderer; }
    const QVXPropertyTable& PropertyTable() const override { return Table(); }
    static const QVXPropertyTable& Table();
    QVXExerScriptModel& ExerScript() { return m_model; }

    // Computes and draws the zones of the server's current visit.
    void OnVisitChange() override;

    uint GetZone1Color() const { return m_model.Zone1Color; }
    void SetZone1Color(uint colour);
    uint GetZone2Color() const { return m_model.Zone2Color; }
    void SetZone2Color(uint colour);

    // The weight-loss zone's lower and upper and the fitness zone's lower
    // and upper heart rate, in whole beats per minute (0 before any zones).
    void GetZoneHeartRates(long* nZone1Start, long* nZone1End, long* nZone2Start, long* nZone2End) const;

signals:
    void ColorChanged();

protected:
    QList<QVXMenuItem> OwnMenu() const override;
    void SetAttached(bool attached) override { m_model.attached = attached; }

private:
    QVXExerScriptModel m_model;
    QVXExerScriptRenderer m_renderer;
};
