/*
 * Shows a spread model in a Qt table view and keeps the view in step with it. The model's signals
 * drive this: a geometry change or a reset makes FollowModel apply sizes, hidden flags and scroll
 * bars again, while added rows are sized alone. A delegate draws the cell borders from the model
 * after Qt has painted the cell. The model counts sizes in twips and the view in pixels, so they
 * are converted on the way.
 */
#include "QVXVTKSpreadSheet.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace
{
// Paints each cell's own border sides over the normal cell.
class BorderDelegate : public QStyledItemDelegate
{
public:
    BorderDelegate(const QVXVTKSpreadModel& model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QVXVTKSpreadModel::Cell* cell = m_model.CellAt(index.column(), index.row());
        if (cell == nullptr || cell->borderSides == 0)
            return;
        painter->save();
        painter->setPen(QVXToQColor(cell->borderColour));
        // The rectangle is one pixel smaller, so the right and bottom lines fall inside the cell:
        // a cell at x 0 that is 80 wide gets its right line at x 78.
        QRect box = option.rect.adjusted(0, 0, -1, -1);
        if (cell->borderSides & QVXVTKSpreadModel::BORDER_LEFT)
            painter->drawLine(box.topLeft(), box.bottomLeft());
        if (cell->borderSides & QVXVTKSpreadModel::BORDER_RIGHT)
            painter->drawLine(box.topRight(), box.bottomRight());
        if (cell->borderSides & QVXVTKSpreadModel::BORDER_TOP)
            painter->drawLine(box.topLeft(), box.topRight());
        if (cell->borderSides & QVXVTKSpreadModel::BORDER_BOTTOM)
            painter->drawLine(box.bottomLeft(), box.bottomRight());
        // The view uses the same painter for the following cells, so the border pen must not stay
        // set.
        painter->restore();
    }

private:
    // The sheet owns both this delegate and the model. The model is a member and is destroyed
    // before the child delegate, so a destructor added here must not use it.
    const QVXVTKSpreadModel& m_model;
};

// The view's rows first..last take the sheet's heights and hidden rows.
void FollowRows(QTableView& view, const QVXVTKSpreadModel& model, int first, int last)
{
    for (int row = first; row <= last; ++row)
    {
        view.setRowHeight(row, model.RowHeightTwips(row) / QVXVTKSpreadModel::TWIPS_PER_PIXEL);
        view.setRowHidden(row, model.IsRowHidden(row));
    }
}
} // namespace

QVXVTKSpreadSheet::QVXVTKSpreadSheet(QWidget* parent) : QTableView(parent)
{
    setModel(&m_model);
    setItemDelegate(new BorderDelegate(m_model, this));
    // Row 0 and column 0 of the model are the headings, so Qt's own headers would show a second
    // set.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // With Qt's normal minimum, narrow columns and low rows of the model would be drawn larger
    // than it says.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(&m_model, &QVXVTKSpreadModel::GeometryChanged, this, &QVXVTKSpreadSheet::FollowModel);
    // A reset can change the number of rows and columns, so the whole geometry is applied again.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &QVXVTKSpreadSheet::FollowModel);
    // Rows added at the end take their sizes alone; the rows above keep theirs.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { FollowRows(*this, m_model, first, last); });
    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex& index) { emit Click(index.column(), index.row()); });
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { emit DblClick(index.column(), index.row()); });
    // The model was there before the connections were made, so its first state has to be taken
    // over by hand.
    FollowModel();
}

QVXVTKSpreadSheet::~QVXVTKSpreadSheet() = default;

void QVXVTKSpreadSheet::FollowModel()
{
    // The limit is included, because column 0 holds the row headings and the data columns run from
    // 1 to GetMaxCols.
    for (int column = 0; column <= m_model.GetMaxCols(); ++column)
    {
        setColumnWidth(column, m_model.ColumnWidthTwips(column) / QVXVTKSpreadModel::TWIPS_PER_PIXEL);
        setColumnHidden(column,
                        m_model.IsColumnHidden(column) || (column == 0 && !m_model.GetDisplayRowHeaders()));
    }
    FollowRows(*this, m_model, 0, m_model.GetMaxRows());
    // 0 gives no scroll bars, 1 gives both when needed, and 2 or more gives the vertical one only.
    setVerticalScrollBarPolicy(m_model.GetScrollBars() == 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(m_model.GetScrollBars() >= 2 || m_model.GetScrollBars() == 0
                                     ? Qt::ScrollBarAlwaysOff
                                     : Qt::ScrollBarAsNeeded);
}

QSize QVXVTKSpreadSheet::ContentSize() const
{
    // The frame takes its width on both sides; room for scroll bars is not included.
    int width = 2 * frameWidth(), height = 2 * frameWidth();
    for (int column = 0; column <= m_model.GetMaxCols(); ++column)
        if (!isColumnHidden(column))
            width += columnWidth(column);
    for (int row = 0; row <= m_model.GetMaxRows(); ++row)
        if (!isRowHidden(row))
            height += rowHeight(row);
    return QSize(width, height);
}

int QVXVTKSpreadSheet::FitColumnToText(int column, int padding)
{
    // Starting from the present width is what keeps the column from getting narrower.
    int widest = m_model.ColumnWidthTwips(column) / QVXVTKSpreadModel::TWIPS_PER_PIXEL;
    const int current = widest;
    for (int row = 0; row <= m_model.GetMaxRows(); ++row)
    {
        const QModelIndex cell = m_model.index(row, column);
        const QString text = m_model.data(cell, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        // Each cell is measured in its own font, as a bold heading is wider than the same text in
        // normal type. In a column 60 pixels wide, a text of 72 with a padding of 8 gives 80.
        const QFont font = m_model.data(cell, Qt::FontRole).value<QFont>();
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(text) + padding);
    }
    if (widest > current)
    {
        // The new width is in twips, so the model is switched to that unit for the call and then
        // back, or the caller's later sizes would be read in the wrong unit.
        const int unit = m_model.GetUnitType();
        m_model.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
        m_model.SetColWidth(column, widest * QVXVTKSpreadModel::TWIPS_PER_PIXEL);
        m_model.SetUnitType(unit);
    }
    return widest;
}
