#pragma once

#include "QVXColorRef.h"

#include <QRect>
#include <QWidget>

#include <string>

class QVXPrintCanvas;
class QVXVTKSpreadSheet;

// A small results grid: one row per result with its measured value and its
// lower and upper limit; a value outside its limits gets a red cell.
class QVXVTKCalResultsPnl : public QWidget
{
    Q_OBJECT

public:
    static constexpr QVXColorRef WHITE = 0xFFFFFF;
    static constexpr QVXColorRef RED = 0x0000FF;

    explicit QVXVTKCalResultsPnl(QWidget* parent = nullptr);
    ~QVXVTKCalResultsPnl() override;

    void CreatePanel(QWidget* parent);
    // Rows of results, of which visibleRows are shown without scrolling.
    void Setup(int rows, int visibleRows);
    void SetRowHdr(int row, const std::string& text);
    void SetRowHdr(int row, int stringId);
    // True when low <= value <= high; a value that is not a number shows
    // empty and counts as within.
    bool SetRowVals(int row, double value, int decimals, double low, double high);
    static bool WithinLimits(double value, double low, double high);
    void Clear();
    void GetSpreadDimensions(int& width, int& height) const;
    void Print(QVXPrintCanvas& print, QRect& rect);
    QVXVTKSpreadSheet* Grid() const { return m_grid; }

protected:
    void SetSpreadStr(int row, int column, const std::string& text);
    void SetSpreadVal(int row, int column, double value, int decimals, QVXColorRef background);
    // Widens the column (never narrows it), and the panel with it, to show
    // its texts whole.
    void FitColumn(int column);
    void resizeEvent(QResizeEvent* event) override;

private:
    QVXVTKSpreadSheet* m_grid = nullptr;
};
