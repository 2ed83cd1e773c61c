/*
 * Adds cell kinds, locks, captions and drop-down lists to a spreadsheet widget. Text and colours
 * stay in the sheet's model; kind, lock, caption and entries sit in m_extras, and the live combo
 * boxes in m_dropDowns, both keyed by row first although the cell methods take the column first.
 * SyncDropDowns brings the widgets in line with m_extras; methods that move or clear rows first
 * drop them. Check boxes are painted by the delegate and turned over in ClickCell, while a choice
 * in a list comes back through ChooseDropDownEntry. Both write the cell's text before they emit
 * their signal.
 */
#include "QVXEffortGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

#include <limits>

namespace
{
// Room a static cell leaves either side of its text.
constexpr int CELL_PADDING_PIXELS = 12;

// Draws a check box cell as a box (ticked for "1") and its caption; every
// other cell as the toolkit's grid does.
class EffortCellDelegate : public QStyledItemDelegate
{
public:
    explicit EffortCellDelegate(QVXEffortGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (m_grid.GetCellKind(index.column(), index.row()) != QVXEffortGrid::CheckBoxCell)
        {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The view paints its cells with a shared painter, so the pen and font set here must not
        // reach the next cell.
        painter->save();
        painter->fillRect(option.rect, QVXToQColor(m_grid.GetBackColor(index.column(), index.row())));
        QStyleOptionButton box;
        // The box is 4 pixels lower than the row but at most 16: a row of 18 pixels gets a box of
        // 14, a row of 30 one of 16.
        const int side = std::min(option.rect.height() - 4, 16);
        box.rect = QRect(option.rect.left() + 4, option.rect.center().y() - side / 2, side, side);
        box.state = QStyle::State_Enabled;
        box.state |=
            m_grid.GetCellText(index.column(), index.row()) == "1" ? QStyle::State_On : QStyle::State_Off;
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
        const std::string caption = m_grid.GetCheckCaption(index.column(), index.row());
        if (!caption.empty())
        {
            QFont bold = option.font;
            bold.setBold(true);
            painter->setFont(bold);
            painter->setPen(QColor(255, 0, 0));
            // The caption starts 6 pixels right of the box, which itself begins 4 pixels into the
            // cell.
            painter->drawText(option.rect.adjusted(side + 10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              QString::fromStdString(caption));
        }
        painter->restore();
    }

    // The view places every drop-down list again at each new row, and asking
    // the style costs more than the row itself in a breath-by-breath table
    // whose list row has scrolled away. A list that is out of sight and
    // whose cell stays out of sight is left where it is; the grid places it
    // again when a scroll brings either into sight.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        const QWidget* viewport = editor != nullptr ? editor->parentWidget() : nullptr;
        // Both rectangles must be out of sight: a list still on screen whose cell has scrolled
        // away has to be moved off with it.
        if (viewport != nullptr && !option.rect.intersects(viewport->rect()) &&
            !editor->geometry().intersects(viewport->rect()))
            return;
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    }

private:
    QVXEffortGrid& m_grid;
};
} // namespace

QVXEffortGrid::QVXEffortGrid(QWidget* parent) : QVXVTKSpreadSheet(parent)
{
    // The toolkit's own editing, selection and focus are switched off, so a cell changes through
    // this class's methods, a click or a list widget.
    setItemDelegate(new EffortCellDelegate(*this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // FitColumnToCell and the screens give column widths in twips.
    Sheet().SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    connect(this, &QVXVTKSpreadSheet::Click, this,
            [this](int column, int row)
            {
                if (row > 0)
                    ClickCell(column, row);
            });
    // A resize resets the view, which drops its cell widgets.
    connect(&Sheet(), &QAbstractItemModel::modelReset, this,
            [this]
            {
                // The map forgets its pointers without touching the widgets, which went with the
                // view's reset. The new lists are built from m_extras, which the reset leaves
                // alone.
                m_dropDowns.clear();
                SyncDropDowns();
            });
}

QVXEffortGrid::~QVXEffortGrid() = default;

void QVXEffortGrid::SetColumnCount(int columns)
{
    Sheet().SetMaxCols(columns);
    // The toolkit's heading row is not one of the screens' rows.
    Sheet().SetRow(0);
    Sheet().SetRowHidden(true);
}

void QVXEffortGrid::SetRowCount(int rows)
{
    const int before = GetRowCount();
    // The keys sort by row and then column, so this bound is the first extra of the first dropped
    // row: with 5 rows left, erasing starts at row 6, whatever the column.
    m_extras.erase(m_extras.lower_bound({rows + 1, std::numeric_limits<int>::min()}), m_extras.end());
    Sheet().SetMaxRows(rows);
    Sheet().SetRow(0);
    if (!Sheet().IsRowHidden(0))
        Sheet().SetRowHidden(true);
    // Rows added at the end bring no cell kinds: the lists stay as they are.
    if (rows <= before || GetRowCount() != rows)
        SyncDropDowns();
}

// Writes the text and, in a drop-down cell, moves the list to the matching entry. No signal of
// this class is emitted, so callers may use it from a signal handler.
void QVXEffortGrid::SetCellText(int column, int row, const std::string& text)
{
    QVXVTKSpreadModel& sheet = Sheet();
    // With block mode off, the column and row set next address one cell instead of a range.
    sheet.SetBlockMode(false);
    sheet.SetCol(column);
    sheet.SetRow(row);
    sheet.SetText(text);
    const auto dropDown = m_dropDowns.find({row, column});
    if (dropDown != m_dropDowns.end())
    {
        // The flag tells the list's handler that code, not the operator, is moving the choice. A
        // text that matches no entry gives -1, which shows the list without a choice.
        m_syncing = true;
        dropDown->second->setCurrentIndex(GetDropDownSelection(column, row));
        m_syncing = false;
    }
}

std::string QVXEffortGrid::GetCellText(int column, int row) const
{
    const QVXVTKSpreadModel::Cell* cell = Sheet().CellAt(column, row);
    return cell != nullptr ? cell->text : std::string();
}

void QVXEffortGrid::SetCellColors(int column, int row, QVXColorRef back, QVXColorRef fore)
{
    QVXVTKSpreadModel& sheet = Sheet();
    sheet.SetBlockMode(false);
    sheet.SetCol(column);
    sheet.SetRow(row);
    sheet.SetBackColor(back);
    sheet.SetForeColor(fore);
}

QVXColorRef QVXEffortGrid::GetBackColor(int column, int row) const
{
    const QVXVTKSpreadModel::Cell* cell = Sheet().CellAt(column, row);
    return cell != nullptr ? cell->background : 0xFFFFFF;
}

QVXColorRef QVXEffortGrid::GetForeColor(int column, int row) const
{
    const QVXVTKSpreadModel::Cell* cell = Sheet().CellAt(column, row);
    return cell != nullptr ? cell->foreground : 0;
}

// Null stands for a cell with default extras: static, not locked, no caption and no entries. The
// pointer goes stale once the cell's extra is erased, as ClearCell does.
const QVXEffortGrid::CellExtra* QVXEffortGrid::Extra(int column, int row) const
{
    const auto extra = m_extras.find({row, column});
    return extra != m_extras.end() ? &extra->second : nullptr;
}

QVXEffortGrid::CellExtra& QVXEffortGrid::MakeExtra(int column, int row)
{
    return m_extras[{row, column}];
}

// Stores the kind and lets SyncDropDowns add or remove the list widget. Kind and entries may be
// set in either order: a new list is filled from the stored entries, and a live one is refilled by
// SetDropDownEntries.
void QVXEffortGrid::SetCellKind(int column, int row, CellKind kind)
{
    if (Sheet().CellAt(column, row) == nullptr)
        return;
    CellExtra& extra = MakeExtra(column, row);
    if (extra.kind == kind)
        return;
    extra.kind = kind;
    SyncDropDowns();
}

QVXEffortGrid::CellKind QVXEffortGrid::GetCellKind(int column, int row) const
{
    const CellExtra* extra = Extra(column, row);
    return extra != nullptr ? extra->kind : StaticCell;
}

// The lock of a list takes effect on its widget at once; that of a check box is looked up when
// ClickCell runs.
void QVXEffortGrid::SetLocked(int column, int row, bool locked)
{
    if (Sheet().CellAt(column, row) == nullptr)
        return;
    MakeExtra(column, row).locked = locked;
    const auto dropDown = m_dropDowns.find({row, column});
    if (dropDown != m_dropDowns.end())
        dropDown->second->setEnabled(!locked);
}

bool QVXEffortGrid::IsLocked(int column, int row) const
{
    const CellExtra* extra = Extra(column, row);
    return extra != nullptr && extra->locked;
}

void QVXEffortGrid::SetCheckCaption(int column, int row, const std::string& caption)
{
    if (Sheet().CellAt(column, row) != nullptr)
        MakeExtra(column, row).caption = caption;
}

std::string QVXEffortGrid::GetCheckCaption(int column, int row) const
{
    const CellExtra* extra = Extra(column, row);
    return extra != nullptr ? extra->caption : std::string();
}

void QVXEffortGrid::SetDropDownEntries(int column, int row, const std::vector<std::string>& entries)
{
    if (Sheet().CellAt(column, row) == nullptr)
        return;
    MakeExtra(column, row).entries = entries;
    const auto dropDown = m_dropDowns.find({row, column});
    if (dropDown == m_dropDowns.end())
        return;
    // Clearing the list loses its choice, so it is worked out again from the cell's text: text "B"
    // with the entries A, B, C selects 1.
    m_syncing = true;
    dropDown->second->clear();
    for (const std::string& entry : entries)
        dropDown->second->addItem(QString::fromStdString(entry));
    dropDown->second->setCurrentIndex(GetDropDownSelection(column, row));
    m_syncing = false;
}

// The choice is not stored anywhere; it is derived from the text by exact comparison. Of two equal
// entries the first one is reported.
int QVXEffortGrid::GetDropDownSelection(int column, int row) const
{
    const CellExtra* extra = Extra(column, row);
    if (extra == nullptr)
        return -1;
    const std::string text = GetCellText(column, row);
    for (size_t entry = 0; entry < extra->entries.size(); ++entry)
        if (extra->entries[entry] == text)
            return int(entry);
    return -1;
}

// The lock and the range are checked here too, since code can call this without going through a
// widget. Choosing the entry that already stands still emits ComboChanged.
void QVXEffortGrid::ChooseDropDownEntry(int column, int row, int entry)
{
    const CellExtra* extra = Extra(column, row);
    if (extra == nullptr || extra->kind != DropDownCell || extra->locked || entry < 0 ||
        size_t(entry) >= extra->entries.size())
        return;
    SetCellText(column, row, extra->entries[size_t(entry)]);
    emit ComboChanged(column, row);
}

void QVXEffortGrid::SetRowHidden(int row, bool hidden)
{
    Sheet().SetRow(row);
    Sheet().SetRowHidden(hidden);
}

bool QVXEffortGrid::IsRowHidden(int row) const
{
    return Sheet().IsRowHidden(row);
}

void QVXEffortGrid::CopyCell(int column, int fromRow, int toRow)
{
    const QVXVTKSpreadModel::Cell* from = Sheet().CellAt(column, fromRow);
    if (from == nullptr)
        return;
    // A copy by value, because the writes below go to the same sheet the pointer leads into.
    const QVXVTKSpreadModel::Cell cell = *from;
    QVXVTKSpreadModel& sheet = Sheet();
    sheet.SetBlockMode(false);
    sheet.SetCol(column);
    sheet.SetRow(toRow);
    sheet.SetText(cell.text);
    sheet.SetBackColor(cell.background);
    sheet.SetForeColor(cell.foreground);
    sheet.SetFontBold(cell.bold);
    sheet.SetFontUnderline(cell.underline);
    sheet.SetFontSize(cell.fontSize);
    sheet.SetTypeHAlign(cell.hAlign);
    sheet.SetTypeVAlign(cell.vAlign);
    sheet.SetCellType(cell.cellType);
    sheet.SetCellBorderType(cell.borderSides);
    sheet.SetCellBorderColor(cell.borderColour);
    sheet.SetOutOfRange(cell.outOfRange);
    // Kind, lock, caption and entries travel with the cell; a source without extras removes the
    // target's, or an old lock or kind would stay behind. List widgets are not moved here:
    // InsertRow and DeleteRow rebuild them.
    const auto extra = m_extras.find({fromRow, column});
    if (extra != m_extras.end())
        m_extras[{toRow, column}] = extra->second;
    else
        m_extras.erase({toRow, column});
}

void QVXEffortGrid::ClearCell(int column, int row)
{
    // A default-constructed cell supplies the blank values. Erasing the extra below also makes the
    // cell static and unlocked, but a list on it remains until the caller syncs.
    const QVXVTKSpreadModel::Cell empty;
    QVXVTKSpreadModel& sheet = Sheet();
    sheet.SetBlockMode(false);
    sheet.SetCol(column);
    sheet.SetRow(row);
    sheet.SetText(empty.text);
    sheet.SetBackColor(empty.background);
    sheet.SetForeColor(empty.foreground);
    sheet.SetFontBold(empty.bold);
    sheet.SetFontUnderline(empty.underline);
    sheet.SetFontSize(empty.fontSize);
    sheet.SetTypeHAlign(empty.hAlign);
    sheet.SetTypeVAlign(empty.vAlign);
    sheet.SetCellType(empty.cellType);
    sheet.SetCellBorderType(0);
    sheet.SetOutOfRange(false);
    m_extras.erase({row, column});
}

// The row must already exist; a row below the last one is added with SetRowCount instead.
void QVXEffortGrid::InsertRow(int row)
{
    const int rows = GetRowCount();
    if (row < 1 || row > rows)
        return;
    Sheet().SetMaxRows(rows + 1);
    // Works from the bottom up so that no row is overwritten before it is copied. Inserting at 2
    // in a grid of 4 rows copies 4 to 5, 3 to 4 and 2 to 3, then clears row 2.
    for (int target = rows + 1; target > row; --target)
    {
        for (int column = 0; column <= GetColumnCount(); ++column)
            CopyCell(column, target - 1, target);
        SetRowHidden(target, IsRowHidden(target - 1));
    }
    for (int column = 0; column <= GetColumnCount(); ++column)
        ClearCell(column, row);
    SetRowHidden(row, false);
    // The lists are still keyed by their old rows, so they are dropped and made again from the
    // moved extras.
    DropAllDropDowns();
    SyncDropDowns();
}

void QVXEffortGrid::DeleteRow(int row)
{
    const int rows = GetRowCount();
    if (row < 1 || row > rows)
        return;
    // Works from the top down, the reverse of InsertRow: deleting row 3 of 5 copies 4 to 3 and 5
    // to 4, and the last row is then cut off.
    for (int target = row; target < rows; ++target)
    {
        for (int column = 0; column <= GetColumnCount(); ++column)
            CopyCell(column, target + 1, target);
        SetRowHidden(target, IsRowHidden(target + 1));
    }
    DropAllDropDowns();
    // The shrinking count removes the last row's extras and also makes SetRowCount call
    // SyncDropDowns, which rebuilds the lists dropped above.
    SetRowCount(rows - 1);
}

void QVXEffortGrid::ClearRows(int firstRow)
{
    // Starts at row 1 at the earliest, so the hidden heading row keeps its state.
    for (int row = std::max(1, firstRow); row <= GetRowCount(); ++row)
    {
        for (int column = 0; column <= GetColumnCount(); ++column)
            ClearCell(column, row);
        SetRowHidden(row, false);
    }
    DropAllDropDowns();
    SyncDropDowns();
}

void QVXEffortGrid::ClickCell(int column, int row)
{
    if (Sheet().CellAt(column, row) == nullptr)
        return;
    const CellExtra* extra = Extra(column, row);
    if (extra != nullptr && extra->kind == CheckBoxCell)
    {
        // A click on a locked check box is swallowed; it is not reported as a plain cell click
        // either.
        if (extra->locked)
            return;
        // Any text other than "1" counts as not ticked, so an empty cell turns to "1" on its first
        // click.
        const bool ticked = GetCellText(column, row) != "1";
        SetCellText(column, row, ticked ? "1" : "0");
        emit ButtonClicked(column, row, ticked ? 1 : 0);
        return;
    }
    emit CellClicked(column, row);
}

int QVXEffortGrid::RowHeightPixels(int row) const
{
    return rowHeight(row);
}

void QVXEffortGrid::SetTopRow(int row)
{
    if (row >= 0 && row <= GetRowCount())
        scrollTo(model()->index(row, 0), QAbstractItemView::PositionAtTop);
}

void QVXEffortGrid::scrollContentsBy(int dx, int dy)
{
    QVXVTKSpreadSheet::scrollContentsBy(dx, dy);
    // Qt moves the lists only by the scroll's distance: one left out of
    // sight at an old place would come back beside its cell, not on it.
    updateEditorGeometries();
}

void QVXEffortGrid::DropAllDropDowns()
{
    for (const auto& [place, list] : m_dropDowns)
    {
        setIndexWidget(model()->index(place.first, place.second), nullptr);
        // The view lets go of the list without hiding it.
        list->hide();
        // Deletion waits for the event loop, so a list whose own signal led here is not destroyed
        // while that signal is still being handled.
        list->deleteLater();
    }
    m_dropDowns.clear();
}

// The first pass takes lists off cells that are no longer drop-down cells, the second makes those
// that are missing. Lists already in place are left alone, so repeated calls do no harm to a
// choice.
void QVXEffortGrid::SyncDropDowns()
{
    for (auto dropDown = m_dropDowns.begin(); dropDown != m_dropDowns.end();)
    {
        const auto [row, column] = dropDown->first;
        if (GetCellKind(column, row) == DropDownCell && row <= GetRowCount())
        {
            ++dropDown;
            continue;
        }
        QComboBox* list = dropDown->second;
        setIndexWidget(model()->index(row, column), nullptr);
        list->hide();
        list->deleteLater();
        dropDown = m_dropDowns.erase(dropDown);
    }
    for (auto& [place, extra] : m_extras)
    {
        const auto [row, column] = place;
        if (extra.kind != DropDownCell || m_dropDowns.count(place) != 0)
            continue;
        auto* list = new QComboBox();
        list->setEditable(false);
        // The list is entered in the map before it is filled, because SetDropDownEntries looks it
        // up there. The entries are assigned onto themselves and stay unchanged.
        m_dropDowns[place] = list;
        SetDropDownEntries(column, row, extra.entries);
        list->setEnabled(!extra.locked);
        // Qt emits this signal when the user picks an entry. The handler then looks up the list's
        // place in the map.
        connect(list, &QComboBox::activated, this,
                [this, list](int entry)
                {
                    if (m_syncing)
                        return;
                    for (const auto& [where, widget] : m_dropDowns)
                        if (widget == list)
                            ChooseDropDownEntry(where.second, where.first, entry);
                });
        setIndexWidget(model()->index(row, column), list);
    }
}

void QVXEffortGrid::FitColumnToCell(int column, int row)
{
    const QVXVTKSpreadModel::Cell* cell = Sheet().CellAt(column, row);
    if (cell == nullptr || cell->text.empty())
        return;
    const QString text = QString::fromStdString(cell->text);
    int neededPixels = 0;
    const auto dropDown = m_dropDowns.find({row, column});
    if (dropDown != m_dropDowns.end())
    {
        // The style works out how wide a combo box must be around this text, its frame and arrow
        // included.
        QComboBox* list = dropDown->second;
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.currentText = text;
        const QFontMetrics metrics = list->fontMetrics();
        const QSize content(metrics.horizontalAdvance(text), metrics.height());
        neededPixels = list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, list).width();
    }
    else
    {
        const QFont font = model()->data(model()->index(row, column), Qt::FontRole).value<QFont>();
        neededPixels = QFontMetrics(font).horizontalAdvance(text) + CELL_PADDING_PIXELS;
    }
    const int neededTwips = neededPixels * QVXVTKSpreadModel::TWIPS_PER_PIXEL;
    if (neededTwips <= Sheet().ColumnWidthTwips(column))
        return;
    QVXVTKSpreadModel& sheet = Sheet();
    // SetColWidth reads its value in the sheet's current unit, so twips are set for the call and
    // the former unit is put back.
    const int unit = sheet.GetUnitType();
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    sheet.SetColWidth(column, neededTwips);
    sheet.SetUnitType(unit);
}
