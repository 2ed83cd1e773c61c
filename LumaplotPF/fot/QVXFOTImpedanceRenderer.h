#pragma once

#include "QVXGraphRenderer.h"

#include <QString>

class QVXFOTImpedanceModel;

// Paints the impedance graph of a model onto any painter: the measured and
// fitted resistance (left axis) and reactance (right axis) of every held
// effort against frequency on one chart over the whole rectangle, in every
// draw mode.
class QVXFOTImpedanceRenderer : public QVXMontageRenderer
{
public:
    explicit QVXFOTImpedanceRenderer(QVXFOTImpedanceModel& model);

    static QString FrequencyAxisTitle() { return QStringLiteral("Frequency (Hz)"); }
    static QString ResistanceAxisTitle() { return QStringLiteral("Resistance (hPa s/l) - Solid"); }
    static QString ReactanceAxisTitle() { return QStringLiteral("Reactance (hPa s/l) - Dashed"); }

    // The axis ends the next paint gets: from the measured points when
    // scaled automatically (whole numbers, within -20 .. 20), else the
    // properties as they are.
    void ResistanceRange(double& minimum, double& maximum) const;
    void ReactanceRange(double& minimum, double& maximum) const;

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    bool DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                              const QVXRenderTarget& target) override;
    int SubgraphCount() const override { return 0; }
    void ShowSubgraph(int) override {}

private:
    void DrawWhole(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target);

    QVXFOTImpedanceModel& m_fot;
};
