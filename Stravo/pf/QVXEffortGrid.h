#pragma once

#include "QVXVTKSpreadSheet.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class QComboBox;

// The effort grid of the test screens: the toolkit's spreadsheet with the
// cell kinds the screens need (static text, drop-down list, check box),
// locked cells, rows inserted and deleted in place, and three events. Rows
// and columns are numbered as the screens count them: data rows from 1,
// column 0 the row header; the toolkit's heading row stays hidden.
//
// A check-box cell holds "1" or "0" as its text; a drop-down cell holds the
// text of its chosen entry.
class QVXEffortGrid : public QVXVTKSpreadSheet
{
    Q_OBJECT

public:
    enum CellKind
    {
        StaticCell,
        DropDownCell,
        CheckBoxCell,
    };

    explicit QVXEffortGrid(QWidget* parent = nullptr);
    ~QVXEffortGrid() override;

    void SetColumnCount(int columns);
    int GetColumnCount() const { return Sheet().GetMaxCols(); }
    // Rows beyond the new count are dropped with their kinds.
    void SetRowCount(int rows);
    int GetRowCount() const { return Sheet().GetMaxRows(); }

    // Cell access in one call.
    void SetCellText(int column, int row, const std::string& text);
    std::string GetCellText(int column, int row) const;
    void SetCellColors(int column, int row, QVXColorRef back, QVXColorRef fore);
    QVXColorRef GetBackColor(int column, int row) const;
    QVXColorRef GetForeColor(int column, int row) const;

    void SetCellKind(int column, int row, CellKind kind);
    CellKind GetCellKind(int column, int row) const;
    void SetLocked(int column, int row, bool locked);
    bool IsLocked(int column, int row) const;
    // A check box's caption beside its box ("!" marks a finding).
    void SetCheckCaption(int column, int row, const std::string& caption);
    std::string GetCheckCaption(int column, int row) const;
    // A drop-down cell's entries; its text picks the entry that matches.
    void SetDropDownEntries(int column, int row, const std::vector<std::string>& entries);
    // The chosen entry, 0-based; -1 when the text matches none.
    int GetDropDownSelection(int column, int row) const;
    // Chooses an entry as the operator does: the text changes and the
    // change event follows.
    void ChooseDropDownEntry(int column, int row, int entry);

    void SetRowHidden(int row, bool hidden);
    bool IsRowHidden(int row) const;
    // A new empty row at the row; the rows from there move down one.
    void InsertRow(int row);
    void DeleteRow(int row);
    // Every cell of the rows from this one on back to an empty white cell.
    void ClearRows(int firstRow);

    // The operator's click on a cell: a check box that is not locked turns
    // over and reports the change; any other cell reports the click.
    void ClickCell(int column, int row);
    int RowHeightPixels(int row) const;
    // Widens the column (never narrows it) until the cell's text shows in
    // full: beside the arrow in a drop-down cell, in the cell's own font in
    // any other.
    void FitColumnToCell(int column, int row);
    // The first row shown at the top.
    void SetTopRow(int row);

signals:
    // A check box changed (state 1 ticked, 0 not).
    void ButtonClicked(int column, int row, int state);
    // A drop-down cell's choice changed.
    void ComboChanged(int column, int row);
    // A cell other than a check box that is not locked was clicked.
    void CellClicked(int column, int row);

protected:
    void scrollContentsBy(int dx, int dy) override;

private:
    struct CellExtra
    {
        CellKind kind = StaticCell;
        bool locked = false;
        std::string caption;
        std::vector<std::string> entries;
    };
    using Place = std::pair<int, int>; // row, column

    const CellExtra* Extra(int column, int row) const;
    CellExtra& MakeExtra(int column, int row);
    void CopyCell(int column, int fromRow, int toRow);
    void ClearCell(int column, int row);
    // Puts a list widget on every drop-down cell and takes it off others.
    void SyncDropDowns();
    // After rows moved: every list widget is made again where it belongs.
    void DropAllDropDowns();

    std::map<Place, CellExtra> m_extras;
    std::map<Place, QComboBox*> m_dropDowns;
    bool m_syncing = false;
};
