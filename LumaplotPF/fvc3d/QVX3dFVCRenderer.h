#pragma once

#include "QVXGraphRenderer.h"

class QVX3dFVCModel;

// Paints the 3-D FVC graph of a model onto any painter: one turned box per
// effort, laid out as a montage to the target aspect ratio, each headed
// "FVC" and the effort's label in the effort's colour. While rotation is
// enabled the first effort alone fills the bounds; without efforts an empty
// box headed "FVC" in black.
class QVX3dFVCRenderer : public QVXGraphRenderer
{
public:
    explicit QVX3dFVCRenderer(QVX3dFVCModel& model) : m_model(model) {}
    void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;

private:
    QVX3dFVCModel& m_model;
};
