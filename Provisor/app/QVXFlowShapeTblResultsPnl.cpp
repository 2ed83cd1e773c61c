/*
 * Shows the flow results as a table with a chart of transfer factor against volts below it.
 * SetRowCount makes room for the rows, SetRow fills them one by one, and ShowShapeTable copies the
 * points and axis limits out of the model. Painting works from those copies: the chart view hands
 * its paint event back to DrawChart, so a change of the points has to be followed by an update of
 * the view.
 */
#include "QVXFlowShapeTblResultsPnl.h"

#include "QVXChanModel.h"
#include "QVXChartData.h"
#include "QVXFlowSetupCalc.h"
#include "QVXFormat.h"
#include "QVXProvisorStrings.h"
#include "QVXVTKSpreadModel.h"
#include "QVXVTKSpreadSheet.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace
{
constexpr int EDGE = 5;
constexpr int CHART_GAP = 10;
constexpr int COLUMNS = 4;
constexpr int HEADERS[COLUMNS] = {10095, 10017, 10028, 10027};
constexpr int TEXT_VOLTS = 10028;
constexpr int TEXT_STF = 10027;
constexpr QVXColorRef WHITE = 0xFFFFFF;
constexpr QVXColorRef PURPLE = 0x800080;

// Column and row choose the cell that the text and colour calls then act on, so they come first.
void SetCell(QVXVTKSpreadModel& sheet, int column, int row, const std::string& text, QVXColorRef background)
{
    sheet.SetCol(column);
    sheet.SetRow(row);
    sheet.SetText(text);
    sheet.SetBackColor(background);
}

// Holds no data of its own. As a child of the panel it refers to, it goes when the panel goes.
class ChartView : public QWidget
{
public:
    explicit ChartView(QVXFlowShapeTblResultsPnl& panel) : QWidget(&panel), m_panel(panel) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        m_panel.DrawChart(painter, QRectF(rect()));
    }

private:
    QVXFlowShapeTblResultsPnl& m_panel;
};
} // namespace

QVXFlowShapeTblResultsPnl::QVXFlowShapeTblResultsPnl(QWidget* parent)
    : QWidget(parent), m_table(new QVXVTKSpreadSheet(this)), m_chartView(new ChartView(*this))
{
    QVXVTKSpreadModel& sheet = m_table->Sheet();
    // Row 0 and column 0 are headers and not counted in the maxima: four headings need a maximum
    // of three columns, and column 0 carries the target flow.
    sheet.SetMaxCols(COLUMNS - 1);
    sheet.SetMaxRows(0);
    for (int column = 0; column < COLUMNS; ++column)
        SetCell(sheet, column, 0, ProvisorString(HEADERS[column]), WHITE);
    FitColumns();
    m_chart.SetValue(QVX_CHART_XTitle, QString::fromStdString(ProvisorString(TEXT_VOLTS)));
    m_chart.SetValue(QVX_CHART_YTitle, QString::fromStdString(ProvisorString(TEXT_STF)));
    ClearResults();
}

void QVXFlowShapeTblResultsPnl::ClearResults()
{
    QVXVTKSpreadModel& sheet = m_table->Sheet();
    // Starts at row 1 to keep the headings. The number of rows and the axis limits stay as they
    // were.
    for (int row = 1; row <= sheet.GetMaxRows(); ++row)
        for (int column = 0; column < COLUMNS; ++column)
            SetCell(sheet, column, row, "", WHITE);
    m_x.clear();
    m_y.clear();
    m_chartView->update();
}

void QVXFlowShapeTblResultsPnl::SetRowCount(int rows)
{
    m_table->Sheet().SetMaxRows(rows);
}

void QVXFlowShapeTblResultsPnl::SetRow(int row, double targetFlow, double volume, double volts, double stf,
                                       bool stfOutOfRange)
{
    QVXVTKSpreadModel& sheet = m_table->Sheet();
    SetCell(sheet, 0, row, QVXFormat("%.3f", targetFlow), WHITE);
    SetCell(sheet, 1, row, QVXFormat("%.3f", volume), WHITE);
    SetCell(sheet, 2, row, QVXFormat("%.3f", volts), WHITE);
    // The caller judges the factor; the panel only colours it.
    SetCell(sheet, 3, row, QVXFormat("%.4f", stf), stfOutOfRange ? OUT_OF_RANGE_RED : WHITE);
    FitColumns();
}

void QVXFlowShapeTblResultsPnl::FitColumns()
{
    for (int column = 0; column < COLUMNS; ++column)
        m_table->FitColumnToText(column, 2 * EDGE);
}

void QVXFlowShapeTblResultsPnl::ShowShapeTable(const QVXChanModel& table)
{
    // The table maps volts (its input) to the transfer factor. At 0 V no
    // flow passes and the linearisation gives 0 for want of a factor: that
    // entry is no transfer factor and stays off the chart.
    m_xMin = table.GetMinY();
    m_xMax = table.GetMaxY();
    m_x.clear();
    m_y.clear();
    for (int point = 0; point < table.GetSize(); ++point)
    {
        if (table.GetPointY(point) == 0.0)
            continue;
        // The model keeps volts as Y and the factor as X, so the two change places for the chart.
        m_x.push_back(table.GetPointY(point));
        m_y.push_back(table.GetPointX(point));
    }
    // Factors read against the window they are judged by, not scaled to
    // their own spread (a table of ones would fill the chart with rounding).
    m_yMin = QVXFlowSetupCalc::STF_WINDOW_MIN;
    m_yMax = QVXFlowSetupCalc::STF_WINDOW_MAX;
    // The smallest and largest element of an empty list may not be read. Factors inside the window
    // leave the axis as it is; one beyond either end stretches it just that far.
    if (!m_y.empty())
    {
        m_yMin = std::min(m_yMin, *std::min_element(m_y.begin(), m_y.end()));
        m_yMax = std::max(m_yMax, *std::max_element(m_y.begin(), m_y.end()));
    }
    m_chartView->update();
}

void QVXFlowShapeTblResultsPnl::DrawChart(QPainter& painter, const QRectF& bounds)
{
    auto data = std::make_shared<QVXChartData>(QVXChartData::General, 1, 0);
    data->SetNumPoints(0, int(m_x.size()));
    data->SetXData(0, m_x);
    data->SetYData(0, m_y);
    QVXChartStyle style;
    style.linePattern = QVXChartLine::None;
    style.pointStyle = 2;
    style.pointColour = PURPLE;
    style.colour = PURPLE;
    style.pointSize = 3;
    // Repainting is off until data, style and axes are all set, so that they take effect together.
    m_chart.SetValue(QVX_CHART_Repaint, 0);
    m_chart.SetData(1, data);
    m_chart.SetDataStyle(1, 0, style);
    m_chart.SetValues({{QVX_CHART_XMin, m_xMin}, {QVX_CHART_XMax, m_xMax}});
    // Before the first ShowShapeTable both limits are 0, which is no usable range, so the factor
    // axis is left alone.
    if (m_yMax > m_yMin)
        m_chart.SetValues({{QVX_CHART_YMin, m_yMin}, {QVX_CHART_YMax, m_yMax}});
    m_chart.SetValue(QVX_CHART_Repaint, 1);
    m_chart.Draw(painter, bounds);
}

void QVXFlowShapeTblResultsPnl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize table = m_table->ContentSize();
    // A table wider than the panel is cut to the panel's width. With a table 120 high in a panel
    // of 400, the chart starts at 135 and is 260 high.
    m_table->setGeometry(EDGE, EDGE, std::min(table.width(), width() - 2 * EDGE), table.height());
    const int top = EDGE + table.height() + CHART_GAP;
    m_chartView->setGeometry(EDGE, top, width() - 2 * EDGE, std::max(0, height() - top - EDGE));
}
