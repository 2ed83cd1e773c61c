#pragma once

#include "QVXChart.h"

#include <QWidget>

// CO2 against time for the fan-speed calibration: a sweep of 30 s that
// starts again at the left edge, drawn by the chart layer.
class QVXFanSpeedGraph : public QWidget
{
    Q_OBJECT

public:
    static constexpr double TIME_AXIS_MAX = 30.0; // s
    static constexpr double CO2_AXIS_MAX = 6.0;   // %
    static constexpr int MAX_POINTS = 1000;

    explicit QVXFanSpeedGraph(QWidget* parent = nullptr);
    ~QVXFanSpeedGraph() override;

    void Setup();
    void AddPoint(double timeSeconds, double co2Percent);

    int PointCount() const;
    double PointTime(int point) const;
    QVXChart& Chart() { return m_chart; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVXChart m_chart;
    QVXChartDataPtr m_data;
};
