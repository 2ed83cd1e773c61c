#pragma once

#include "QVXColorRef.h"

#include <QFrame>
#include <QToolButton>

#include <array>
#include <vector>

// The pop-up of a plot colour well: twenty fixed colours in a grid of five
// columns and four rows, or a module's own colours in its own grid. A click
// on a colour picks it and closes the pop-up.
class QVXPlotColorPopupWell : public QFrame
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 5;
    static constexpr int RowCount = 4;
    static const std::array<QVXColorRef, ColumnCount * RowCount>& Colors();

    explicit QVXPlotColorPopupWell(QWidget* parent = nullptr);
    // A grid of the given colours, row by row, `columns` to a row.
    QVXPlotColorPopupWell(std::vector<QVXColorRef> colors, int columns, QWidget* parent = nullptr);

    const std::vector<QVXColorRef>& Palette() const { return m_colors; }
    int Columns() const { return m_columns; }

    // Marks the colour the well holds, when it is one of the grid's.
    void SetCurrentColor(QVXColorRef color);
    // The cell of a colour of the grid, in the grid's order.
    QToolButton* Cell(int index) const;

signals:
    void ColorPicked(QVXColorRef color);

private:
    std::vector<QVXColorRef> m_colors;
    int m_columns = ColumnCount;
    std::vector<QToolButton*> m_cells;
};

// A button showing a colour; a click opens the pop-up grid and a pick
// changes the colour.
class QVXColorWell : public QToolButton
{
    Q_OBJECT

public:
    explicit QVXColorWell(QWidget* parent = nullptr);

    QVXColorRef Color() const { return m_color; }
    // Sets the colour without a change notice.
    void SetColor(QVXColorRef color);
    // The colours the pop-up offers, row by row; without one it offers the
    // twenty plot colours.
    void SetPalette(std::vector<QVXColorRef> colors, int columns);

    // Opens the pop-up below the well; it closes when a colour is picked or
    // the user clicks elsewhere.
    QVXPlotColorPopupWell* OpenPopup();

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    // A colour picked by the user.
    void ColorChanged(QVXColorRef color);

private:
    void ShowColor();

    QVXColorRef m_color = 0;
    std::vector<QVXColorRef> m_palette;
    int m_paletteColumns = 0;
};
