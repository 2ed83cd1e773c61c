#pragma once

#include "QVXChart.h"

#include <QWidget>

class QVXChanModel;
class QVXVTKSpreadSheet;

// The flow step's results: per target flow and direction the stroke volume,
// volts and transfer factor, a factor outside its window on red, and the
// generated shape table's chart below.
class QVXFlowShapeTblResultsPnl : public QWidget
{
    Q_OBJECT
public:
    static constexpr uint32_t OUT_OF_RANGE_RED = 0x0000FF;

    explicit QVXFlowShapeTblResultsPnl(QWidget* parent = nullptr);

    void ClearResults();
    void SetRowCount(int rows);
    void SetRow(int row, double targetFlow, double volume, double volts, double stf, bool stfOutOfRange);
    void ShowShapeTable(const QVXChanModel& table);
    QVXVTKSpreadSheet* Table() const { return m_table; }
    int ShownPointCount() const { return int(m_x.size()); }
    // The transfer factors' axis: the step's window and every plotted factor.
    double StfAxisMin() const { return m_yMin; }
    double StfAxisMax() const { return m_yMax; }
    void DrawChart(QPainter& painter, const QRectF& bounds);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitColumns();

    QVXVTKSpreadSheet* m_table;
    QWidget* m_chartView;
    QVXChart m_chart;
    std::vector<double> m_x;
    std::vector<double> m_y;
    double m_xMin = -10.0;
    double m_xMax = 10.0;
    double m_yMin = 0.0;
    double m_yMax = 0.0;
};
