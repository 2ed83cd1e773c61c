#pragma once

#include "QVXColorRef.h"

#include <QAbstractTableModel>

#include <string>
#include <vector>

// The table behind every spreadsheet grid of the screens: cell texts and
// looks, sizes, hidden rows and columns. Cells are addressed the grid's way:
// set the active column and row, then read or write the cell's properties;
// in block mode a written property applies to the whole block. Row 0 holds
// the column headings and column 0 the row headings. Printing reads this
// model, so it needs no window.
class QVXVTKSpreadModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Unit
    {
        UNIT_PIXELS = 0,
        UNIT_TWIPS = 2,
    };
    enum HAlign
    {
        HALIGN_LEFT = 0,
        HALIGN_RIGHT = 1,
        HALIGN_CENTER = 2,
    };
    enum VAlign
    {
        VALIGN_TOP = 0,
        VALIGN_BOTTOM = 1,
        VALIGN_CENTER = 2,
    };
    // Border sides of a cell.
    enum Border
    {
        BORDER_LEFT = 1,
        BORDER_RIGHT = 2,
        BORDER_TOP = 4,
        BORDER_BOTTOM = 8,
    };
    static constexpr int CELL_TYPE_CENTRED = 10;
    static constexpr int TWIPS_PER_PIXEL = 15;
    static constexpr int MAX_CELLS = 1000000;

    struct Cell
    {
        std::string text;
        QVXColorRef background = 0xFFFFFF;
        QVXColorRef foreground = 0;
        bool bold = false;
        bool underline = false;
        float fontSize = 10.0f;
        int hAlign = HALIGN_LEFT;
        int vAlign = VALIGN_CENTER;
        int cellType = 0;
        int borderSides = 0;
        QVXColorRef borderColour = 0;
        // A value outside its limits: printed with a mark as well as its colour.
        bool outOfRange = false;
    };

    explicit QVXVTKSpreadModel(QObject* parent = nullptr);
    ~QVXVTKSpreadModel() override;

    // Size (columns and rows without the heading column and row).
    void SetMaxCols(int columns);
    void SetMaxRows(int rows);
    int GetMaxCols() const { return m_columns; }
    int GetMaxRows() const { return m_rows; }

    // The active cell and block.
    void SetCol(int column) { m_column = column; }
    void SetRow(int row) { m_row = row; }
    void SetCol2(int column) { m_column2 = column; }
    void SetRow2(int row) { m_row2 = row; }
    int GetCol() const { return m_column; }
    int GetRow() const { return m_row; }
    void SetBlockMode(bool on) { m_blockMode = on; }
    bool GetBlockMode() const { return m_blockMode; }

    // Properties of the active cell (or block).
    void SetText(const std::string& text);
    std::string GetText() const;
    void SetBackColor(QVXColorRef colour);
    QVXColorRef GetBackColor() const;
    void SetForeColor(QVXColorRef colour);
    QVXColorRef GetForeColor() const;
    void SetFontBold(bool bold);
    bool GetFontBold() const;
    void SetFontUnderline(bool underline);
    bool GetFontUnderline() const;
    void SetOutOfRange(bool outOfRange);
    bool GetOutOfRange() const;
    void SetFontSize(float points);
    float GetFontSize() const;
    void SetTypeHAlign(int align);
    int GetTypeHAlign() const;
    void SetTypeVAlign(int align);
    int GetTypeVAlign() const;
    void SetCellType(int type);
    int GetCellType() const;
    void SetCellBorderType(int sides);
    int GetCellBorderType() const;
    void SetCellBorderColor(QVXColorRef colour);
    QVXColorRef GetCellBorderColor() const;

    // Hidden state of the active column and row.
    void SetColHidden(bool hidden);
    bool GetColHidden() const { return IsColumnHidden(m_column); }
    void SetRowHidden(bool hidden);
    bool GetRowHidden() const { return IsRowHidden(m_row); }
    bool IsColumnHidden(int column) const;
    bool IsRowHidden(int row) const;

    void SetDisplayRowHeaders(bool shown);
    bool GetDisplayRowHeaders() const { return m_rowHeadersShown; }
    void SetEditable(bool editable) { m_editable = editable; }
    // Screen redraw: off during a series of changes.
    void SetReDraw(bool redraw);
    bool GetReDraw() const { return m_redraw; }
    void SetScrollBars(int bars) { m_scrollBars = bars; }
    int GetScrollBars() const { return m_scrollBars; }
    void SetUnitType(int unit) { m_unit = unit == UNIT_TWIPS ? UNIT_TWIPS : UNIT_PIXELS; }
    int GetUnitType() const { return m_unit; }

    // Sizes in the current unit.
    double GetColWidth(int column) const;
    void SetColWidth(int column, double width);
    double GetRowHeight(int row) const;
    void SetRowHeight(int row, double height);
    // Sizes in the current unit to twips.
    bool ColWidthToTwips(float width, long* twips) const;
    bool RowHeightToTwips(long row, float height, long* twips) const;
    int ColumnWidthTwips(int column) const;
    int RowHeightTwips(int row) const;

    // A cell by place (no active cell involved); null outside the grid.
    const Cell* CellAt(int column, int row) const;

    // QAbstractTableModel: rows and columns include the headings.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // Sizes or hidden rows and columns changed; the view follows.
    void GeometryChanged();

private:
    template <typename Change> void ForActive(Change change);
    Cell* ActiveCell();
    const Cell* ActiveCell() const;
    void Resize(int columns, int rows);
    void CellsChanged();

    int m_columns = 0;
    int m_rows = 0;
    std::vector<Cell> m_cells; // (rows + 1) x (columns + 1), row by row
    std::vector<int> m_columnTwips;
    std::vector<int> m_rowTwips;
    std::vector<bool> m_hiddenColumns;
    std::vector<bool> m_hiddenRows;
    int m_column = 0;
    int m_row = 0;
    int m_column2 = 0;
    int m_row2 = 0;
    bool m_blockMode = false;
    bool m_rowHeadersShown = true;
    bool m_editable = false;
    bool m_redraw = true;
    int m_scrollBars = 2;
    int m_unit = UNIT_PIXELS;
};
