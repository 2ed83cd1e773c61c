#pragma once

#include "QVXGraphRenderer.h"

#include <QString>

class QVXDLCODxModel;

// Paints the diffusion diagnostic plot of a model onto any painter: one
// graph of DL against DL/VA with its bands, lines and results.
class QVXDLCODxRenderer : public QVXMontageRenderer
{
public:
    explicit QVXDLCODxRenderer(QVXDLCODxModel& model);

    static QString PercentXTitle() { return QStringLiteral("DL/VA (%pred)"); }
    static QString PercentYTitle() { return QStringLiteral("DL (%pred)"); }
    static QString AbsoluteXTitle() { return QStringLiteral("DL/VA"); }
    static QString AbsoluteYTitle() { return QStringLiteral("DL"); }

protected:
    bool DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                              const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override { return 1; }
    void ShowSubgraph(int) override {}

private:
    QVXDLCODxModel& m_dx;
};
