#pragma once

#include "QVXGraphRenderer.h"

class QVXFlowCalModel;

// Paints the flow-calibration graph of a model onto any painter: one
// volume-time chart filling the bounds, axes from the properties or the
// data, the title object's header in black.
class QVXFlowCalRenderer : public QVXGraphRenderer
{
public:
    // Automatic axes stop here.
    static constexpr double TimeAxisLimitS = 60.0;
    static constexpr double VolumeAxisLimitL = 10.0;

    explicit QVXFlowCalRenderer(QVXFlowCalModel& model) : m_model(model) {}
    void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;

private:
    QVXFlowCalModel& m_model;
};
