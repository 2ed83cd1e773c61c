#pragma once

#include "QVXGraphRenderer.h"

class QVXFEV1LungAgeModel;

// Paints the lung-age graph of a model onto any painter: one chart filling
// the bounds, bands on the per-cent axis, the patient's marks on the litre axis.
class QVXFEV1LungAgeRenderer : public QVXGraphRenderer
{
public:
    explicit QVXFEV1LungAgeRenderer(QVXFEV1LungAgeModel& model) : m_model(model) {}
    void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;

private:
    QVXFEV1LungAgeModel& m_model;
};
