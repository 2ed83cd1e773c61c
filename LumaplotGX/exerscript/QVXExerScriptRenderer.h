#pragma once

#include "QVXGraphRenderer.h"

#include <QString>

class QVXExerScriptModel;

// Paints the two training zones as filled bars over the heart-rate axis,
// with their labels and the threshold heart rate; without a server, why not.
class QVXExerScriptRenderer : public QVXGraphRenderer
{
public:
    static const QString NoCalcObjectText;

    explicit QVXExerScriptRenderer(QVXExerScriptModel& model);
    void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    // Fills the chart's zone data, axis and labels from the model.
    void UpdateChart();

    int WeightLossLabel() const { return m_weightLossLabel; }
    int FitnessLabel() const { return m_fitnessLabel; }
    int ThresholdLabel() const { return m_thresholdLabel; }

private:
    QVXExerScriptModel& m_model;
    int m_weightLossLabel = -1;
    int m_fitnessLabel = -1;
    int m_thresholdLabel = -1;
};
