#pragma once

#include <QWidget>

class QVXChart;

// A window that shows a chart; the chart is drawn by the chart layer, so the
// same picture goes to printers and files.
class QVXVTKChartWnd : public QWidget
{
    Q_OBJECT

public:
    QVXVTKChartWnd(QVXChart& chart, QWidget* parent = nullptr);
    ~QVXVTKChartWnd() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVXChart& m_chart;
};
