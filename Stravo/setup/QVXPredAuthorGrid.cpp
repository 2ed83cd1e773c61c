/*
 * Lays combo boxes over chosen cells of a spreadsheet and remembers them in a map keyed by column
 * and row. Reading a cell and fitting a column consult that map first and fall back on the sheet,
 * so a drop-down's text wins over whatever the cell beneath it holds. Methods here take column
 * before row, while Qt's index calls take row before column.
 */
#include "QVXPredAuthorGrid.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace
{
// Room for the cell's own margins on both sides.
constexpr int AUTHOR_CELL_PADDING_PIXELS = 12;

// The width a drop-down needs for its longest entry beside its arrow.
int DropDownWidth(const QComboBox& dropDown)
{
    const QFontMetrics metrics(dropDown.font());
    int longest = 0;
    for (int entry = 0; entry < dropDown.count(); ++entry)
        longest = std::max(longest, metrics.horizontalAdvance(dropDown.itemText(entry)));
    // The style adds its frame and arrow to the text size, so the result follows the style in use
    // instead of a fixed allowance.
    QStyleOptionComboBox option;
    option.initFrom(&dropDown);
    const QSize contents(longest + AUTHOR_CELL_PADDING_PIXELS, metrics.height());
    return dropDown.style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, &dropDown).width();
}
} // namespace

QVXPredAuthorGrid::QVXPredAuthorGrid(QWidget* parent) : QVXVTKSpreadSheet(parent) {}

QVXPredAuthorGrid::~QVXPredAuthorGrid() = default;

void QVXPredAuthorGrid::SetDropDown(int column, int row, const std::string& tabSeparatedList,
                                    int currentEntry)
{
    // operator[] inserts a null pointer for a new cell, and the reference lets the assignment
    // below fill the map entry directly. A second call for the same cell reuses its box.
    QComboBox*& dropDown = m_dropDowns[{column, row}];
    if (dropDown == nullptr)
    {
        dropDown = new QComboBox();
        // The view takes ownership of the widget, so the map only refers to it and the destructor
        // deletes nothing.
        setIndexWidget(Sheet().index(row, column), dropDown);
    }
    dropDown->clear();
    // Every entry, the empty ones included, keeps its place.
    dropDown->addItems(QString::fromStdString(tabSeparatedList).split('\t'));
    // Checked against the new list: with three entries, 5 falls back to 0, while -1 passes the
    // test and leaves nothing selected.
    dropDown->setCurrentIndex(currentEntry < dropDown->count() ? currentEntry : 0);
}

QComboBox* QVXPredAuthorGrid::DropDown(int column, int row) const
{
    const auto found = m_dropDowns.find({column, row});
    return found != m_dropDowns.end() ? found->second : nullptr;
}

std::string QVXPredAuthorGrid::CellText(int column, int row) const
{
    if (const QComboBox* dropDown = DropDown(column, row))
        return dropDown->currentText().toStdString();
    const QVXVTKSpreadModel::Cell* cell = Sheet().CellAt(column, row);
    return cell != nullptr ? cell->text : std::string();
}

void QVXPredAuthorGrid::SetCell(int column, int row, const std::string& text, uint32_t background,
                                uint32_t foreground)
{
    QVXVTKSpreadModel& sheet = Sheet();
    sheet.SetBlockMode(false);
    sheet.SetCol(column);
    sheet.SetRow(row);
    sheet.SetText(text);
    sheet.SetBackColor(background);
    sheet.SetForeColor(foreground);
}

void QVXPredAuthorGrid::FitColumns(int firstColumn, int lastColumn)
{
    QVXVTKSpreadModel& sheet = Sheet();
    for (int column = firstColumn; column <= lastColumn; ++column)
    {
        int widest = 0;
        // Starts at row 0, so a heading held there counts towards the width too.
        for (int row = 0; row <= sheet.GetMaxRows(); ++row)
        {
            if (const QComboBox* dropDown = DropDown(column, row))
            {
                widest = std::max(widest, DropDownWidth(*dropDown));
                continue;
            }
            const QVXVTKSpreadModel::Cell* cell = sheet.CellAt(column, row);
            if (cell == nullptr || cell->text.empty())
                continue;
            // Cells draw in the grid model's own font.
            const QFontMetrics metrics(
                model()->data(model()->index(row, column), Qt::FontRole).value<QFont>());
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(cell->text)) +
                                          AUTHOR_CELL_PADDING_PIXELS);
        }
        // The comparison is made in twips, but SetColWidth expects the sheet's current unit, hence
        // the choice between the two figures. Columns that are already wide enough keep their
        // width.
        const int neededTwips = widest * QVXVTKSpreadModel::TWIPS_PER_PIXEL;
        if (sheet.ColumnWidthTwips(column) < neededTwips)
            sheet.SetColWidth(column,
                              sheet.GetUnitType() == QVXVTKSpreadModel::UNIT_TWIPS ? neededTwips : widest);
    }
}
