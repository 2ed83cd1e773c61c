#pragma once

#include "QVXGraphRenderer.h"

#include <QString>

class QVXLungVolumesModel;

// Paints the lung-volume bars of a model onto any painter: one graph, in
// every draw mode, with the layers named in a legend and the bars named
// by their effort kind below them.
class QVXLungVolumesRenderer : public QVXMontageRenderer
{
public:
    // Depth (per cent of a bar's width) and view angles of the 3-D bars.
    static constexpr int Bar3DDepth = 20;
    static constexpr double Bar3DElevation = 10.0;
    static constexpr double Bar3DRotation = 10.0;
    // Colour of the footer's message on a colour target (0x00BBGGRR: red).
    static constexpr uint32_t FooterColour = 0x0000FF;

    explicit QVXLungVolumesRenderer(QVXLungVolumesModel& model);

    static QString VolumeAxisTitle() { return QStringLiteral("Volume (L)"); }

protected:
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    bool DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                              const QVXRenderTarget& target) override;
    int SubgraphCount() const override { return 1; }
    void ShowSubgraph(int) override {}

private:
    QVXLungVolumesModel& m_volumes;
};
