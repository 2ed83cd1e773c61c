#pragma once

#include "QVXVTKSpreadSheet.h"

#include <map>
#include <string>
#include <utility>

class QComboBox;

// The grid of the author-selection screens: a spreadsheet whose author
// cells can be drop-down lists. A list is given as one tab-separated text;
// its entry 0 is empty when the text begins with a tab.
class QVXPredAuthorGrid : public QVXVTKSpreadSheet
{
    Q_OBJECT

public:
    explicit QVXPredAuthorGrid(QWidget* parent = nullptr);
    ~QVXPredAuthorGrid() override;

    // Makes a cell a drop-down list with the given entries and current entry.
    void SetDropDown(int column, int row, const std::string& tabSeparatedList, int currentEntry);
    // The drop-down of a cell; null for a plain cell.
    QComboBox* DropDown(int column, int row) const;
    // A cell's text: the chosen entry of a drop-down, else the cell's own.
    std::string CellText(int column, int row) const;

    // Widens each column from first to last that is narrower than its
    // widest cell: a text in the grid's font with the cell's margins, a
    // drop-down with room for its longest entry and its arrow.
    void FitColumns(int firstColumn, int lastColumn);

    // Sets a cell's text, background and text colour in one go.
    void SetCell(int column, int row, const std::string& text, uint32_t background, uint32_t foreground = 0);

private:
    std::map<std::pair<int, int>, QComboBox*> m_dropDowns;
};
