#pragma once

#include "QVXGraphRenderer.h"

#include <QString>

class QVXO2KineticsModel;

// Paints the kinetics graph: the breaths, the rest and end-of-exercise
// levels, the start, recovery and marker lines with their labels, the two
// model curves and the two results boxes; or, when there is nothing to
// show, the reason in words.
class QVXO2KineticsRenderer : public QVXGraphRenderer
{
public:
    // Series of the chart's first data.
    enum Series : int
    {
        S_BREATHS = 0,
        S_REST = 1,
        S_START = 2,
        S_MARKER_A = 3,
        S_ONSET_MODEL = 4,
        S_RECOVERY_START = 5,
        S_MARKER_C = 6,
        S_RECOVERY_MODEL = 7,
        S_VO2_AT_D = 8,
        S_MARKER_B = 9,
        S_VO2_AT_B = 10,
        S_END_OF_EXERCISE = 11,
        S_MARKER_D = 12,
        SERIES_COUNT = 13,
    };

    static const QString NoCalcObjectText;
    static const QString NotExerciseText;
    static const QString NotEnoughDataText;

    explicit QVXO2KineticsRenderer(QVXO2KineticsModel& model);
    void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;

    // The text drawn instead of the graph; empty when the graph is drawn.
    QString Message() const;
    // Fills the chart's data, styles and labels from the model.
    void UpdateChart();
    // Minutes under a point of the last draw.
    double MinutesAt(const QPointF& point) const;

private:
    void CreateTextAreas();

    QVXO2KineticsModel& m_model;
    int m_exerciseBox = -1;
    int m_recoveryBox = -1;
    int m_labels[6] = {-1, -1, -1, -1, -1, -1}; // start, A, B, C, D, recovery
};
