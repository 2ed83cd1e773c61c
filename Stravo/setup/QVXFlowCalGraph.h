#pragma once

#include "QVXChart.h"

#include <QWidget>

#include <vector>

// The syringe strokes as they are recorded: volume over time, withdrawals
// below zero and injections above. Two red lines mark the syringe volume
// either way, dashed lines from the origin show the target flows (a stroke
// at that flow meets the syringe line where its target line does), and
// each pair of strokes has its own colour. A stroke longer than the time
// axis goes on from the left edge after a gap.
//
// Sets of the chart's data: 0 the two syringe lines, 1 the target-flow
// lines, 2 + s the trace of stroke s.
class QVXFlowCalGraph : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SYRINGE_SET = 0;
    static constexpr int TARGET_SET = 1;
    static constexpr int FIRST_STROKE_SET = 2;
    // Never drawn; breaks the line it lies on.
    static constexpr double HOLE = -1.7976931348623157e308;

    explicit QVXFlowCalGraph(QWidget* parent = nullptr);
    ~QVXFlowCalGraph() override;

    // Moves and sizes the chart to a rectangle of the parent.
    void MoveTo(const QRect& rectangle);
    // Axes, reference lines and stroke styles for a syringe volume; two
    // stroke sets per target flow, pair k drawn in colour k (wrapping).
    void Setup(const std::vector<double>& targetFlows, const std::vector<unsigned>& pairColours,
               double minimumFlow, double syringeLitres);
    void AddPoint(int stroke, double timeSeconds, double volumeLitres);
    void ClearStroke(int stroke);
    void ClearAll();

    int StrokeSetCount() const { return m_strokeSets; }
    double TimeAxisMax() const { return m_timeAxisMax; }
    double VolumeAxisMax() const { return m_volumeAxisMax; }
    // The points of a stroke's set, holes included (a cleared stroke holds one hole).
    int StrokePointCount(int stroke) const;
    QPointF StrokePoint(int stroke, int point) const;
    QVXChart& Chart() { return m_chart; }
    const QVXChartData& Data() const { return *m_data; }
    // The "Time (sec)" text at the top of the time range.
    QVXChartTextArea* TimeTitle() { return m_chart.TextArea(m_timeTitle); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void HoldRepaint(bool held);

    QVXChart m_chart;
    QVXChartDataPtr m_data;
    int m_timeTitle = 0;
    bool m_wrapped = false;
    double m_timeAxisMax = 1.0;
    double m_volumeAxisMax = 1.0;
    int m_strokeSets = 0;
};
