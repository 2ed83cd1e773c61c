#pragma once

#include "QVXChart.h"
#include "QVXColorRef.h"

#include <QRect>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QVXVTKCalResultsPnl;
class QVXVTKChartWnd;
class QVXPrintCanvas;

// The results of one gas: a coloured caption, the results grid and a chart of
// the measured response with its target line and markers.
class QVXVTKGasCalResultsPnl : public QWidget
{
    Q_OBJECT

public:
    // Chart series.
    enum Series
    {
        TARGET_SERIES = 0,
        MEASURED_SERIES = 1,
        MARKER_SERIES = 2,
    };

    explicit QVXVTKGasCalResultsPnl(QWidget* parent = nullptr);
    ~QVXVTKGasCalResultsPnl() override;

    void CreatePanel(QWidget* parent);
    void SetupSpread(int rows, int visibleRows);
    void SetSpreadRowHdr(int row, const std::string& text);
    void SetSpreadRowHdr(int row, int stringId);
    bool SetSpreadRowVals(int row, double value, int decimals, double low, double high);
    // Caption; alignment 1 left, 2 right, 3 centre. Shown only when not empty.
    void SetLbl(const std::string& text, QVXColorRef textColour, QVXColorRef background, int alignment);
    void SetLbl(int stringId, QVXColorRef textColour, QVXColorRef background, int alignment);
    std::string GetLbl() const { return m_captionText; }
    // Y-axis caption; the target and measured lines take its colour.
    void SetGraphLbl(const std::string& text, QVXColorRef colour);
    void SetGraphLbl(int stringId, QVXColorRef colour);
    void ShowGraph(bool show, bool asWideAsGrid);
    void Clear();
    void DrawTarget(double a, double b, double xEnd, bool atLower);
    void DrawMarkers(bool append, const std::vector<double>& xValues, const std::vector<double>& yValues);
    void GraphPoints(bool append, const std::vector<double>& values, int first, int count, double xStep);
    void Print(QVXPrintCanvas& print, QRect& rect);

    // The height the panel's content needs.
    int ContentHeight() const;
    QVXChart& Chart() { return m_chart; }
    QVXChartDataPtr ChartData() const { return m_data; }
    QVXVTKCalResultsPnl* Results() const { return m_results; }
    bool HasCaption() const { return m_hasCaption; }
    void LayOut();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_caption = nullptr;
    std::string m_captionText;
    QVXVTKCalResultsPnl* m_results = nullptr;
    QVXVTKChartWnd* m_chartWindow = nullptr;
    QVXChart m_chart;
    QVXChartDataPtr m_data;
    bool m_resizing = false;
    bool m_hasCaption = false;
    bool m_showGraph = true;
    bool m_graphAsWideAsGrid = false;
};
