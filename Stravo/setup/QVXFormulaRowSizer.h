#pragma once

#include <QObject>

class QVXVTKSpreadSheet;

// Lets the operator read a long equation in a predicted-value grid: while
// the left button is held on a data row's formula cell, that row grows to
// the height its text needs; releasing the button over a formula cell gives
// it its height back, and a press anywhere else forgets the row.
class QVXFormulaRowSizer : public QObject
{
    Q_OBJECT

public:
    QVXFormulaRowSizer(QVXVTKSpreadSheet& grid, int formulaColumn);

    // The enlarged row; 0 when none.
    int PressedRow() const { return m_pressedRow; }

    void MouseDown(int column, int row);
    void MouseUp(int column, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVXVTKSpreadSheet& m_grid;
    int m_formulaColumn;
    int m_pressedRow = 0;
    // The row's height before it grew, in the grid's units.
    double m_savedHeight = 200.0;
};
