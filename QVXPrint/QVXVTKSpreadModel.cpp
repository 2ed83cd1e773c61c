/*
 * Stores a grid's cells row by row in one vector and serves them in two ways. Callers set an
 * active cell or block, and the property setters run through one template that changes the cells
 * and then announces it; the getters read just the active cell. Qt views reach the same cells by
 * index through the model functions, without moving the active cell. Widths and heights are kept
 * in twips and converted at 15 to the pixel. Set the grid's size before writing, since writes
 * outside it are dropped.
 */
#include "QVXVTKSpreadModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <algorithm>
#include <cmath>

namespace
{
// In pixels the defaults are 1200 / 15 = 80 wide and 300 / 15 = 20 high.
const int DEFAULT_COLUMN_TWIPS = 1200;
const int DEFAULT_ROW_TWIPS = 300;
} // namespace

QVXVTKSpreadModel::QVXVTKSpreadModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Leaves one cell, the heading corner, so the vectors and index (0, 0) are valid in an empty
    // grid.
    Resize(0, 0);
}

QVXVTKSpreadModel::~QVXVTKSpreadModel() = default;

void QVXVTKSpreadModel::Resize(int columns, int rows)
{
    columns = std::max(0, columns);
    rows = std::max(0, rows);
    // Headings count too: 999 columns by 999 rows make exactly 1,000,000 cells and pass, one more
    // row is refused. A refusal is silent and keeps the old size, so compare GetMaxCols or
    // GetMaxRows afterwards if it matters.
    if (int64_t(columns + 1) * (rows + 1) > MAX_CELLS)
        return;
    if (columns == m_columns && rows == m_rows + 1 && m_rows > 0 &&
        m_cells.size() == size_t(m_columns + 1) * size_t(m_rows + 1))
    {
        // One row added at the end, as a running test adds its rows: the
        // cells are kept row by row, so the ones there stay in place, and
        // the view keeps what it shows of them.
        beginInsertRows(QModelIndex(), m_rows + 1, rows);
        m_cells.resize(size_t(columns + 1) * size_t(rows + 1));
        // The count changes between beginInsertRows and endInsertRows, as Qt requires. Growing
        // from 5 to 6 announces model row 6, because row 0 is the heading; GeometryChanged is not
        // sent on this path.
        m_rows = rows;
        m_rowTwips.resize(size_t(rows + 1), DEFAULT_ROW_TWIPS);
        m_hiddenRows.resize(size_t(rows + 1), false);
        endInsertRows();
        return;
    }
    beginResetModel();
    std::vector<Cell> cells(size_t(columns + 1) * size_t(rows + 1));
    // False on the call from the constructor, when both counts are 0 but no cell exists yet;
    // copying would then read from an empty vector.
    bool hasCells = m_cells.size() == size_t(m_columns + 1) * size_t(m_rows + 1);
    // Copies by place because the row length changes with the columns: going from 2 to 3 columns
    // moves the cell at column 1, row 1 from position 4 to 5. Cells beyond the smaller size are
    // lost.
    for (int row = 0; hasCells && row <= std::min(rows, m_rows); ++row)
        for (int column = 0; column <= std::min(columns, m_columns); ++column)
            cells[size_t(row) * (columns + 1) + column] = m_cells[size_t(row) * (m_columns + 1) + column];
    m_cells = std::move(cells);
    m_columns = columns;
    m_rows = rows;
    // Columns and rows that remain keep their sizes and hidden flags; those cut off come back with
    // defaults when the grid grows again.
    m_columnTwips.resize(size_t(columns + 1), DEFAULT_COLUMN_TWIPS);
    m_rowTwips.resize(size_t(rows + 1), DEFAULT_ROW_TWIPS);
    m_hiddenColumns.resize(size_t(columns + 1), false);
    m_hiddenRows.resize(size_t(rows + 1), false);
    endResetModel();
    emit GeometryChanged();
}

void QVXVTKSpreadModel::SetMaxCols(int columns)
{
    Resize(columns, m_rows);
}

void QVXVTKSpreadModel::SetMaxRows(int rows)
{
    Resize(m_columns, rows);
}

QVXVTKSpreadModel::Cell* QVXVTKSpreadModel::ActiveCell()
{
    return const_cast<Cell*>(CellAt(m_column, m_row));
}

const QVXVTKSpreadModel::Cell* QVXVTKSpreadModel::ActiveCell() const
{
    return CellAt(m_column, m_row);
}

const QVXVTKSpreadModel::Cell* QVXVTKSpreadModel::CellAt(int column, int row) const
{
    // The counts leave out the headings, so column m_columns and row m_rows are still inside. An
    // active column or row of -1 gives null here, and the getters then return defaults.
    if (column < 0 || row < 0 || column > m_columns || row > m_rows)
        return nullptr;
    // The pointer goes into the vector, so a resize can make it invalid.
    return &m_cells[size_t(row) * (m_columns + 1) + column];
}

template <typename Change> void QVXVTKSpreadModel::ForActive(Change change)
{
    if (!m_blockMode)
    {
        if (Cell* cell = ActiveCell())
            change(*cell);
        CellsChanged();
        return;
    }
    // A block end of -1 means the whole row or column.
    int firstColumn =
        std::max(0, m_column == -1 ? 0 : std::min(m_column, m_column2 == -1 ? m_columns : m_column2));
    // The corners may come in either order: 3 and 1 give columns 1 to 3. An end of -1 stands for
    // the last column, and a start of -1 for column 0, so -1 with -1 covers the full width.
    // Clamping to the grid keeps the loops inside m_cells; a block wholly outside changes nothing.
    int lastColumn = std::min(m_columns, std::max(m_column, m_column2 == -1 ? m_columns : m_column2));
    int firstRow = std::max(0, m_row == -1 ? 0 : std::min(m_row, m_row2 == -1 ? m_rows : m_row2));
    int lastRow = std::min(m_rows, std::max(m_row, m_row2 == -1 ? m_rows : m_row2));
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column)
            change(m_cells[size_t(row) * (m_columns + 1) + column]);
    CellsChanged();
}

void QVXVTKSpreadModel::CellsChanged()
{
    // Announces the whole grid, however few cells changed, so switch redraw off around a long
    // series of writes.
    if (m_redraw && m_rows >= 0 && m_columns >= 0)
        emit dataChanged(index(0, 0), index(m_rows, m_columns));
}

void QVXVTKSpreadModel::SetReDraw(bool redraw)
{
    m_redraw = redraw;
    // Switching redraw on sends one notice that covers the writes made meanwhile; switching it off
    // sends none.
    CellsChanged();
}

void QVXVTKSpreadModel::SetText(const std::string& text)
{
    ForActive([&](Cell& cell) { cell.text = text; });
}

std::string QVXVTKSpreadModel::GetText() const
{
    // In block mode too, this reads the one cell at the active column and row, not the block.
    const Cell* cell = ActiveCell();
    return cell ? cell->text : std::string();
}

void QVXVTKSpreadModel::SetBackColor(QVXColorRef colour)
{
    ForActive([&](Cell& cell) { cell.background = colour; });
}

QVXColorRef QVXVTKSpreadModel::GetBackColor() const
{
    const Cell* cell = ActiveCell();
    // Outside the grid the getters answer with the defaults of Cell, white here, so such a place
    // looks like an untouched cell.
    return cell ? cell->background : 0xFFFFFF;
}

void QVXVTKSpreadModel::SetForeColor(QVXColorRef colour)
{
    ForActive([&](Cell& cell) { cell.foreground = colour; });
}

QVXColorRef QVXVTKSpreadModel::GetForeColor() const
{
    const Cell* cell = ActiveCell();
    return cell ? cell->foreground : 0;
}

void QVXVTKSpreadModel::SetFontBold(bool bold)
{
    ForActive([&](Cell& cell) { cell.bold = bold; });
}

bool QVXVTKSpreadModel::GetFontBold() const
{
    const Cell* cell = ActiveCell();
    return cell && cell->bold;
}

void QVXVTKSpreadModel::SetFontUnderline(bool underline)
{
    ForActive([&](Cell& cell) { cell.underline = underline; });
}

bool QVXVTKSpreadModel::GetFontUnderline() const
{
    const Cell* cell = ActiveCell();
    return cell && cell->underline;
}

void QVXVTKSpreadModel::SetOutOfRange(bool outOfRange)
{
    ForActive([&](Cell& cell) { cell.outOfRange = outOfRange; });
}

bool QVXVTKSpreadModel::GetOutOfRange() const
{
    const Cell* cell = ActiveCell();
    return cell && cell->outOfRange;
}

void QVXVTKSpreadModel::SetFontSize(float points)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes;
    // data() hands the size to QFont, which needs it positive.
    if (!(points > 0.0f))
        return;
    ForActive([&](Cell& cell) { cell.fontSize = points; });
}

float QVXVTKSpreadModel::GetFontSize() const
{
    const Cell* cell = ActiveCell();
    return cell ? cell->fontSize : 10.0f;
}

void QVXVTKSpreadModel::SetTypeHAlign(int align)
{
    ForActive([&](Cell& cell) { cell.hAlign = align; });
}

int QVXVTKSpreadModel::GetTypeHAlign() const
{
    const Cell* cell = ActiveCell();
    return cell ? cell->hAlign : HALIGN_LEFT;
}

void QVXVTKSpreadModel::SetTypeVAlign(int align)
{
    ForActive([&](Cell& cell) { cell.vAlign = align; });
}

int QVXVTKSpreadModel::GetTypeVAlign() const
{
    const Cell* cell = ActiveCell();
    return cell ? cell->vAlign : VALIGN_CENTER;
}

void QVXVTKSpreadModel::SetCellType(int type)
{
    ForActive([&](Cell& cell) { cell.cellType = type; });
}

int QVXVTKSpreadModel::GetCellType() const
{
    const Cell* cell = ActiveCell();
    return cell ? cell->cellType : 0;
}

void QVXVTKSpreadModel::SetCellBorderType(int sides)
{
    ForActive([&](Cell& cell) { cell.borderSides = sides; });
}

int QVXVTKSpreadModel::GetCellBorderType() const
{
    const Cell* cell = ActiveCell();
    return cell ? cell->borderSides : 0;
}

void QVXVTKSpreadModel::SetCellBorderColor(QVXColorRef colour)
{
    ForActive([&](Cell& cell) { cell.borderColour = colour; });
}

QVXColorRef QVXVTKSpreadModel::GetCellBorderColor() const
{
    const Cell* cell = ActiveCell();
    return cell ? cell->borderColour : 0;
}

void QVXVTKSpreadModel::SetColHidden(bool hidden)
{
    // Acts on the active column alone, even in block mode. Column 0, the row headings, can be
    // hidden as well.
    if (m_column < 0 || m_column > m_columns)
        return;
    m_hiddenColumns[size_t(m_column)] = hidden;
    emit GeometryChanged();
}

void QVXVTKSpreadModel::SetRowHidden(bool hidden)
{
    if (m_row < 0 || m_row > m_rows)
        return;
    m_hiddenRows[size_t(m_row)] = hidden;
    emit GeometryChanged();
}

bool QVXVTKSpreadModel::IsColumnHidden(int column) const
{
    return column >= 0 && column <= m_columns && m_hiddenColumns[size_t(column)];
}

bool QVXVTKSpreadModel::IsRowHidden(int row) const
{
    return row >= 0 && row <= m_rows && m_hiddenRows[size_t(row)];
}

void QVXVTKSpreadModel::SetDisplayRowHeaders(bool shown)
{
    m_rowHeadersShown = shown;
    emit GeometryChanged();
}

double QVXVTKSpreadModel::GetColWidth(int column) const
{
    int twips = ColumnWidthTwips(column);
    return m_unit == UNIT_TWIPS ? twips : double(twips) / TWIPS_PER_PIXEL;
}

void QVXVTKSpreadModel::SetColWidth(int column, double width)
{
    // Takes its column as an argument, not the active one. Zero is a valid width; negative values
    // and NaN are ignored.
    if (column < 0 || column > m_columns || !(width >= 0.0))
        return;
    // Rounds to whole twips, so pixels may not read back exactly: 80.5 pixels become 1207.5,
    // stored as 1208, and read back as 80.53.
    m_columnTwips[size_t(column)] = int(std::lround(m_unit == UNIT_TWIPS ? width : width * TWIPS_PER_PIXEL));
    emit GeometryChanged();
}

double QVXVTKSpreadModel::GetRowHeight(int row) const
{
    int twips = RowHeightTwips(row);
    return m_unit == UNIT_TWIPS ? twips : double(twips) / TWIPS_PER_PIXEL;
}

void QVXVTKSpreadModel::SetRowHeight(int row, double height)
{
    if (row < 0 || row > m_rows || !(height >= 0.0))
        return;
    m_rowTwips[size_t(row)] = int(std::lround(m_unit == UNIT_TWIPS ? height : height * TWIPS_PER_PIXEL));
    emit GeometryChanged();
}

bool QVXVTKSpreadModel::ColWidthToTwips(float width, long* twips) const
{
    if (twips == nullptr)
        return false;
    *twips = long(std::lround(m_unit == UNIT_TWIPS ? width : width * TWIPS_PER_PIXEL));
    return true;
}

// The row number plays no part: the height passed in is converted, not the one stored for that
// row.
bool QVXVTKSpreadModel::RowHeightToTwips(long, float height, long* twips) const
{
    if (twips == nullptr)
        return false;
    *twips = long(std::lround(m_unit == UNIT_TWIPS ? height : height * TWIPS_PER_PIXEL));
    return true;
}

int QVXVTKSpreadModel::ColumnWidthTwips(int column) const
{
    // A hidden column still reports its stored width, so a caller laying out columns has to ask
    // IsColumnHidden too.
    return column >= 0 && column <= m_columns ? m_columnTwips[size_t(column)] : 0;
}

int QVXVTKSpreadModel::RowHeightTwips(int row) const
{
    return row >= 0 && row <= m_rows ? m_rowTwips[size_t(row)] : 0;
}

int QVXVTKSpreadModel::rowCount(const QModelIndex& parent) const
{
    // Cells of a table have no children, hence 0 under a valid parent.
    return parent.isValid() ? 0 : m_rows + 1;
}

int QVXVTKSpreadModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns + 1;
}

QVariant QVXVTKSpreadModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row and column -1, which CellAt turns into null.
    const Cell* cell = CellAt(index.column(), index.row());
    if (cell == nullptr)
        return QVariant();
    bool heading = index.row() == 0 || index.column() == 0;
    switch (role)
    {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(cell->text);
    case Qt::BackgroundRole:
        // A white heading shows grey, even if white was set on purpose; other heading colours are
        // kept.
        return QBrush(heading && cell->background == 0xFFFFFF ? QColor(0xE0, 0xE0, 0xE0)
                                                              : QVXToQColor(cell->background));
    case Qt::ForegroundRole:
        return QBrush(QVXToQColor(cell->foreground));
    case Qt::FontRole:
    {
        QFont font;
        font.setPointSizeF(cell->fontSize);
        font.setBold(cell->bold);
        font.setUnderline(cell->underline);
        return font;
    }
    case Qt::TextAlignmentRole:
    {
        // The cell type for centred text wins over the cell's own horizontal alignment.
        int horizontal = cell->cellType == CELL_TYPE_CENTRED || cell->hAlign == HALIGN_CENTER
                             ? Qt::AlignHCenter
                             : (cell->hAlign == HALIGN_RIGHT ? Qt::AlignRight : Qt::AlignLeft);
        int vertical = cell->vAlign == VALIGN_TOP
                           ? Qt::AlignTop
                           : (cell->vAlign == VALIGN_BOTTOM ? Qt::AlignBottom : Qt::AlignVCenter);
        return horizontal | vertical;
    }
    default:
        return QVariant();
    }
}

bool QVXVTKSpreadModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const Cell* cell = CellAt(index.column(), index.row());
    if (cell == nullptr || role != Qt::EditRole)
        return false;
    // Writes the indexed cell, not the active one, and announces just that cell even while redraw
    // is off. The editable switch is not checked here; views learn of it from flags().
    const_cast<Cell*>(cell)->text = value.toString().toStdString();
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags QVXVTKSpreadModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable && index.row() > 0 && index.column() > 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}
