#include "QVXPredAuthorGrid.h"

#include <QComboBox>

QVXPredAuthorGrid::QVXPredAuthorGrid(QWidget* parent) : QVXVTKSpreadSheet(parent) {}

QVXPredAuthorGrid::~QVXPredAuthorGrid() = default;

void QVXPredAuthorGrid::SetDropDown(int column, int row, const std::string& tabSeparatedList,
                                    int currentEntry)
{
    QComboBox*& dropDown = m_dropDowns[{column, row}];
    if (dropDown == nullptr)
    {
        dropDown = new QComboBox();
        setIndexWidget(Sheet().index(row, column), dropDown);
    }
    dropDown->clear();
    // Every entry, the empty ones included, keeps its place.
    dropDown->addItems(QString::fromStdString(tabSeparatedList).split('\t'));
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
