/*
 * Builds, fills and lays out the grid that the predicted-value screens share, and converts weights
 * and heights for their fields. CreateGrid has to come first, then BeginGrid, ShowValue for the
 * rows and LayOutGrid; the formula column is fitted last, since it takes the room the others
 * leave. A failed row has no flag of its own: ShowValue gives its value cell the colour
 * FAILURE_TEXT, and drawing, measuring and the reason line recognise the failure by that colour.
 * PlaceGrid divides the height among grid, reason line and keyboard when the window or the
 * keyboard changes.
 */
#include "QVXPredGridPage.h"

#include "QVXColorRef.h"
#include "QVXFormat.h"
#include "QVXFormulaRowSizer.h"
#include "QVXGlobalHelpers.h"
#include "QVXHeight.h"
#include "QVXResComboBox.h"
#include "QVXStravoRegistry.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXWeight.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace
{
const QRect GRID_UNITS{3, 54, 250, 136};
// The keyboard over the lower part of the grid while the operator types.
const QRect KEYBOARD_UNITS{3, 118, 250, 72};
// The grid keeps these margins (pixels) to the right and bottom edges.
constexpr int GRID_WIDTH_MARGIN = 20;
constexpr int GRID_HEIGHT_MARGIN = 175;
// Between the grid, the reason line and the keyboard.
constexpr int GAP_PIXELS = 4;
// A reason of a sentence or two fits without being cut.
constexpr int REASON_LINES = 2;
// Room for a cell's own margins beside its text.
constexpr int CELL_PADDING_PIXELS = 12;
// A failure reason wraps rather than take more than this part of the grid.
constexpr int REASON_SHARE_OF_GRID = 3;

// The colour is also the mark of a failure, compared for equality in the code below, so no
// ordinary value may be shown in it. The reason line's style sheet in CreateGrid repeats it in
// digits and has to change with it.
constexpr QVXColorRef FAILURE_TEXT = QVXRGB(192, 0, 0);
// Below this the formulas scroll sideways rather than wrap letter by letter.
constexpr int MINIMUM_FORMULA_PIXELS = 120;

struct ListEntry
{
    const char* text;
    int code;
};
const ListEntry SEXES[] = {{"Male", 1}, {"Female", 2}};

// The unit classes convert in single precision; digits beyond what a
// measurement carries are dropped, so 20 cm is 0.2 m exactly.
constexpr int CONVERTED_DECIMALS = 6;

// A delegate that draws a cell's background as the style does, then its
// text wrapped inside the cell's padding.
class WrappedTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The pen is chosen from the cell's own options.
    void PaintWrapped(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                      int flags,
                      QColor (*textColor)(const QStyleOptionViewItem& cell, const QModelIndex& index)) const
    {
        // The option is const and does not hold the cell's text yet; initStyleOption fills the
        // copy with the index's text, font and palette.
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QString text = cell.text;
        // With its text emptied, the item is drawn by the style as background and selection only;
        // otherwise the text would appear twice, once of it unwrapped.
        cell.text.clear();
        const QWidget* view = option.widget;
        QStyle* style = view != nullptr ? view->style() : nullptr;
        // Without a view there is no style to draw with, and the cell stays unpainted.
        if (style == nullptr)
            return;
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
        painter->save();
        painter->setFont(cell.font);
        painter->setPen(textColor(cell, index));
        const int margin = CELL_PADDING_PIXELS / 2;
        // A padding of 12 gives 6 pixels at the left and right and 3 above the text.
        painter->drawText(cell.rect.adjusted(margin, margin / 2, -margin, 0), flags, text);
        painter->restore();
    }
};

// Formulas have few blanks: their text wraps anywhere, never cut short.
class FormulaDelegate : public WrappedTextDelegate
{
public:
    using WrappedTextDelegate::WrappedTextDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        PaintWrapped(painter, option, index,
                     int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere),
                     [](const QStyleOptionViewItem& cell, const QModelIndex& cellIndex)
                     {
                         // A brush set on the cell wins; without one the formula takes the
                         // palette's text colour.
                         const QVariant foreground = cellIndex.data(Qt::ForegroundRole);
                         return foreground.canConvert<QBrush>() ? foreground.value<QBrush>().color()
                                                                : cell.palette.color(QPalette::Text);
                     });
    }
};

// A failure reason wraps at its blanks inside its cell, so that it reads
// whole; a number draws as any cell does.
class ReasonDelegate : public WrappedTextDelegate
{
public:
    using WrappedTextDelegate::WrappedTextDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the exact failure colour takes the wrapped path; a cell without a brush or with
        // another colour is left to the base class.
        const QVariant foreground = index.data(Qt::ForegroundRole);
        if (!foreground.canConvert<QBrush>() || foreground.value<QBrush>().color() != ReasonColor())
        {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // On the selection's colour the reason takes the selected text's.
        PaintWrapped(painter, option, index, int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap),
                     [](const QStyleOptionViewItem& cell, const QModelIndex&)
                     {
                         return (cell.state & QStyle::State_Selected) != 0
                                    ? cell.palette.color(QPalette::HighlightedText)
                                    : ReasonColor();
                     });
    }

    static QColor ReasonColor() { return QVXToQColor(FAILURE_TEXT); }
};

// The width of a reason's longest word: a reason never wraps inside a word.
int LongestWord(const QFontMetrics& metrics, const QString& text)
{
    // Words are split at blanks only, so "FEV1/FVC missing" counts as two; an empty text gives 0.
    int longest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longest = std::max(longest, metrics.horizontalAdvance(word));
    return longest;
}
} // namespace

namespace QVXPredUnits
{
double LeadingNumber(const QLineEdit* edit)
{
    // atof reads the number the text begins with: "70 kg" gives 70, while an empty field or "abc"
    // gives 0, which a caller cannot tell from a typed 0.
    return std::atof(edit->text().toStdString().c_str());
}

// The label tables further down are indexed with unit - 1 and hold four entries, so a unit that
// passes this test or the one for heights must lie from 1 to 4. A new unit needs its label there
// too.
bool KnownWeightUnit(int unit)
{
    return unit >= QVXWeight::Ounce && unit <= QVXWeight::Gram;
}

bool KnownHeightUnit(int unit)
{
    return unit >= QVXHeight::Inch && unit <= QVXHeight::Centimetre;
}

// The units are checked before the unit class sees them: with an unknown one the caller gets its
// own number back, neither converted nor rounded.
double ConvertWeight(double value, int from, int to)
{
    if (!KnownWeightUnit(from) || !KnownWeightUnit(to))
        return value;
    QVXWeight weight;
    weight.Set(float(value), from);
    weight.ConvertTo(to);
    return RoundedToDecimals(weight.value, CONVERTED_DECIMALS);
}

double ConvertHeight(double value, int from, int to)
{
    if (!KnownHeightUnit(from) || !KnownHeightUnit(to))
        return value;
    QVXHeight height;
    height.Set(float(value), from);
    height.ConvertTo(to);
    // As a float, 0.2 widens to about 0.200000003; six decimals bring it back to 0.2.
    return RoundedToDecimals(height.value, CONVERTED_DECIMALS);
}
} // namespace QVXPredUnits

using namespace QVXPredUnits;

// The data store and the settings are kept by reference and must outlive the page.
QVXPredGridPage::QVXPredGridPage(QVXDataStore& dataStore, QVXStravoRegistry& settings, int quiet,
                                 QWidget* parent)
    : QVXTouchPage(parent), m_dataStore(dataStore), m_settings(settings), m_quiet(quiet)
{
}

const char* QVXPredGridPage::WeightUnitLabel(int unit)
{
    static const char* const labels[] = {"oz", "lb", "kg", "gm"};
    return KnownWeightUnit(unit) ? labels[unit - 1] : "??";
}

const char* QVXPredGridPage::HeightUnitLabel(int unit)
{
    static const char* const labels[] = {"in", "ft", "m", "cms"};
    return KnownHeightUnit(unit) ? labels[unit - 1] : "??";
}

QLineEdit* QVXPredGridPage::Edit(int id) const
{
    return ControlAs<QLineEdit>(id);
}

QVXResComboBox* QVXPredGridPage::List(int id) const
{
    return ControlAs<QVXResComboBox>(id);
}

QLabel* QVXPredGridPage::Label(int id) const
{
    return ControlAs<QLabel>(id);
}

QPushButton* QVXPredGridPage::Button(int id) const
{
    return ControlAs<QPushButton>(id);
}

void QVXPredGridPage::CreateGrid()
{
    m_grid = new QVXVTKSpreadSheet(this);
    m_grid->setObjectName(QString::number(IDC_GRID));
    m_grid->setGeometry(Builder().Pixels(GRID_UNITS));
    m_grid->setWordWrap(true);
    // The screen computes; nothing in its grid is typed.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not own the delegates set on its columns; the grid, as their parent, deletes
    // them.
    m_grid->setItemDelegateForColumn(FormulaColumn, new FormulaDelegate(m_grid));
    m_grid->setItemDelegateForColumn(ValueColumn, new ReasonDelegate(m_grid));
    m_rowSizer = new QVXFormulaRowSizer(*m_grid, FormulaColumn);
    connect(m_grid, &QVXVTKSpreadSheet::Click, this,
            [this](int, int row)
            {
                HideKeyboard();
                ShowReasonOf(row);
            });

    m_reasonLine = new QLabel(this);
    m_reasonLine->setWordWrap(true);
    m_reasonLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_reasonLine->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));

    AttachKeyboard(KEYBOARD_UNITS)->hide();
    // Comes after the reason line is created, because PlaceGrid checks only the grid for null and
    // then positions both.
    PlaceGrid();
}

void QVXPredGridPage::AddSexes(int listId)
{
    for (const ListEntry& sex : SEXES)
        List(listId)->AddItemAndData(sex.text, sex.code);
}

// Each id must name a line edit that is already built. The filter is what brings a press on the
// field to eventFilter, which shows the keyboard.
void QVXPredGridPage::AddTypedFields(std::span<const int> editIds)
{
    for (int id : editIds)
    {
        AddKeyboardField(Edit(id), QVXVTKKeyboardPnl::DecimalNumber);
        Edit(id)->installEventFilter(this);
    }
}

// Reacts to the press and then passes the event on to the base class instead of consuming it here.
// A watched object that is no line edit falls through the cast.
bool QVXPredGridPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // A field the screen fills by itself takes no keys.
        if (edit != nullptr && !edit->isReadOnly() && edit->isEnabled() && Keyboard() != nullptr)
        {
            // Set before PlaceGrid, which reads this flag and the keyboard's geometry to shorten
            // the grid.
            m_keyboardShown = true;
            Keyboard()->show();
            Keyboard()->raise();
            RetargetKeyboard(edit);
            PlaceGrid();
        }
    }
    return QVXTouchPage::eventFilter(watched, event);
}

void QVXPredGridPage::HideKeyboard()
{
    // With the keyboard already down there is nothing to give back, so a touch on the grid does
    // not lay it out again.
    if (!m_keyboardShown || Keyboard() == nullptr)
        return;
    m_keyboardShown = false;
    Keyboard()->hide();
    PlaceGrid();
}

// Finds the bottom edge first and builds upward from it: reason line, gap, grid. With the
// keyboard's top at 500 pixels and a line spacing of 16, the bottom is 496, the two reason lines
// start at 464 and the grid ends at 460. Until m_initialized is set, the designed rectangle counts
// instead of the window's size.
void QVXPredGridPage::PlaceGrid()
{
    if (m_grid == nullptr)
        return;
    const QRect designed = Builder().Pixels(GRID_UNITS);
    const int width = m_initialized ? this->width() - GRID_WIDTH_MARGIN : designed.width();
    int bottom = m_initialized ? designed.top() + this->height() - GRID_HEIGHT_MARGIN : designed.bottom();
    if (m_keyboardShown && Keyboard() != nullptr)
        bottom = std::min(bottom, Keyboard()->geometry().top() - GAP_PIXELS);
    const int reasonHeight = REASON_LINES * QFontMetrics(m_reasonLine->font()).lineSpacing();
    m_reasonLine->setGeometry(designed.left(), bottom - reasonHeight, width, reasonHeight);
    // In a very low window the remaining height can come out negative; the grid then shrinks to
    // nothing.
    m_grid->setGeometry(designed.left(), designed.top(), width,
                        std::max(0, bottom - reasonHeight - GAP_PIXELS - designed.top()));
}

void QVXPredGridPage::BeginGrid(int columnCount, int rowCount, int hiddenColumn)
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetReDraw(false);
    // Set before LayOutGrid and the Fit methods, which give widths and heights in twips.
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    sheet.SetDisplayRowHeaders(false);
    sheet.SetMaxCols(columnCount);
    sheet.SetMaxRows(rowCount);
    // The sheet works on a current column: SetCol picks the one that SetColHidden then hides.
    sheet.SetCol(hiddenColumn);
    sheet.SetColHidden(true);
}

// Needs the row count that BeginGrid set. Both spans start at the name column, so entry 0 goes to
// column 1 and entry 3 to column 4, the formula. The name column is fitted after the stored
// widths, which would otherwise undo the fit.
void QVXPredGridPage::LayOutGrid(std::span<const char* const> headers, std::span<const int> storedWidths)
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    for (size_t index = 0; index < headers.size(); ++index)
    {
        sheet.SetCol(NameColumn + int(index));
        sheet.SetRow(0);
        sheet.SetText(headers[index]);
    }
    const int rows = sheet.GetMaxRows();
    for (int row = 0; row <= rows; ++row)
        sheet.SetRowHeight(row, RowHeightTwips);
    for (size_t index = 0; index < storedWidths.size(); ++index)
        sheet.SetColWidth(NameColumn + int(index), storedWidths[index]);
    FitNameColumn();
}

void QVXPredGridPage::FitNameColumn()
{
    // A stored width never cuts a variable's name.
    FitColumn(NameColumn);
}

void QVXPredGridPage::FitColumn(int column)
{
    // Cells draw in the grid model's own font. A failure reason wraps: it
    // takes at most a third of the grid, never less than its longest word.
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    // The font of the header row's cell stands for the whole column.
    const QFontMetrics metrics(
        m_grid->model()->data(m_grid->model()->index(0, column), Qt::FontRole).value<QFont>());
    int widest = 0;
    for (int row = 0; row <= sheet.GetMaxRows(); ++row)
    {
        const QVXVTKSpreadModel::Cell* cell = sheet.CellAt(column, row);
        if (cell == nullptr)
            continue;
        const QString text = QString::fromStdString(cell->text);
        const int width = metrics.horizontalAdvance(text);
        // In a grid 900 pixels wide, a reason 500 pixels long with a longest word of 80 counts as
        // 300, a third of the grid; with a longest word of 340 it counts as 340.
        if (cell->foreground != FAILURE_TEXT)
            widest = std::max(widest, width);
        else
            widest = std::max(widest, std::max(LongestWord(metrics, text),
                                               std::min(width, m_grid->width() / REASON_SHARE_OF_GRID)));
    }
    const int needed = (widest + CELL_PADDING_PIXELS) * QVXVTKSpreadModel::TWIPS_PER_PIXEL;
    // Only widens: a column that is already wider stays so, and one fitted to a long text does not
    // shrink when a shorter text replaces it.
    if (sheet.ColumnWidthTwips(column) < needed)
        sheet.SetColWidth(column, needed);
}

// Run it once the other columns have their final widths: this column gets the remainder, and the
// row heights depend on the value column's width too.
void QVXPredGridPage::FitFormulaColumn()
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    // The formula column takes the room the other columns leave.
    int others = 0;
    for (int column = 0; column <= sheet.GetMaxCols(); ++column)
        if (column != FormulaColumn && !m_grid->isColumnHidden(column))
            others += m_grid->columnWidth(column);
    // The scroll bar's width is kept free whether or not the bar shows. With a grid of 900 pixels,
    // a frame of 1, a bar of 16 and other columns of 500, 382 remain.
    const int room = m_grid->width() - 2 * m_grid->frameWidth() -
                     m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid) - others;
    sheet.SetColWidth(FormulaColumn,
                      std::max(MINIMUM_FORMULA_PIXELS, room) * QVXVTKSpreadModel::TWIPS_PER_PIXEL);
    // A row is as high as its whole formula needs, wrapped anywhere.
    const int width = std::max(1, sheet.ColumnWidthTwips(FormulaColumn) / QVXVTKSpreadModel::TWIPS_PER_PIXEL -
                                      CELL_PADDING_PIXELS);
    // Measured with the width and the wrap flags FormulaDelegate draws with. If the two differed,
    // the last line would be cut or blank room left under the text.
    const QFontMetrics metrics(
        m_grid->model()->data(m_grid->model()->index(0, FormulaColumn), Qt::FontRole).value<QFont>());
    const int valueWidth = std::max(
        1, sheet.ColumnWidthTwips(ValueColumn) / QVXVTKSpreadModel::TWIPS_PER_PIXEL - CELL_PADDING_PIXELS);
    const QFontMetrics valueMetrics(
        m_grid->model()->data(m_grid->model()->index(0, ValueColumn), Qt::FontRole).value<QFont>());
    // Row 0 is left out: the header keeps the height LayOutGrid gave it.
    for (int row = 1; row <= sheet.GetMaxRows(); ++row)
    {
        int neededPixels = 0;
        const QVXVTKSpreadModel::Cell* cell = sheet.CellAt(FormulaColumn, row);
        if (cell != nullptr && !cell->text.empty())
            neededPixels =
                metrics
                    .boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap | Qt::TextWrapAnywhere,
                                  QString::fromStdString(cell->text))
                    .height() +
                CELL_PADDING_PIXELS;
        // A reason, wrapped at its blanks, is as high as it needs too.
        const QVXVTKSpreadModel::Cell* value = sheet.CellAt(ValueColumn, row);
        if (value != nullptr && value->foreground == FAILURE_TEXT)
            neededPixels = std::max(neededPixels,
                                    valueMetrics
                                            .boundingRect(QRect(0, 0, valueWidth, INT_MAX), Qt::TextWordWrap,
                                                          QString::fromStdString(value->text))
                                            .height() +
                                        CELL_PADDING_PIXELS);
        // Neither a formula nor a reason: the row keeps the height it has.
        if (neededPixels == 0)
            continue;
        // Set outright, not only raised, so a row that was high for a long reason comes down to
        // what its formula needs once a number replaces the reason, though never below the
        // standard height.
        sheet.SetRowHeight(row, std::max(RowHeightTwips, neededPixels * QVXVTKSpreadModel::TWIPS_PER_PIXEL));
    }
}

// A reason that is not empty takes the value's place. The colour is set in both cases: without the
// reset to 0, a row that failed earlier and now succeeds would still be treated as failed.
void QVXPredGridPage::ShowValue(int row, const std::string& value, const std::string& reason)
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetRow(row);
    sheet.SetCol(ValueColumn);
    sheet.SetText(reason.empty() ? value : reason);
    sheet.SetForeColor(reason.empty() ? 0 : FAILURE_TEXT);
}

// Reads the cells themselves, so the line gives what the last ShowValue left in the row. The
// header row, a missing cell and an ordinary value empty the line.
void QVXPredGridPage::ShowReasonOf(int row)
{
    const QVXVTKSpreadModel& sheet = m_grid->Sheet();
    const QVXVTKSpreadModel::Cell* value = row > 0 ? sheet.CellAt(ValueColumn, row) : nullptr;
    if (value == nullptr || value->foreground != FAILURE_TEXT)
    {
        m_reasonLine->clear();
        return;
    }
    const QVXVTKSpreadModel::Cell* name = sheet.CellAt(NameColumn, row);
    m_reasonLine->setText(
        QString::fromStdString((name != nullptr ? name->text + ": " : std::string()) + value->text));
}

// With an unknown display unit the figures stay in kilograms or centimetres, since the conversion
// passes them through. As an example, 70 kg in pounds with one decimal is shown as 154.3.
void QVXPredGridPage::ShowWeightAndHeight(int weightId, double kilograms, int heightId, double centimetres)
{
    const int weightDecimals = m_settings.nWeightDecimals;
    const int heightDecimals = m_settings.nHeightDecimals;
    const double weight = ConvertWeight(kilograms, QVXWeight::Kilogram, m_weightUnit);
    const double height = ConvertHeight(centimetres, QVXHeight::Centimetre, m_heightUnit);
    Edit(weightId)->setText(
        QString::fromStdString(QVXFormat("%.*f", weightDecimals, RoundedToDecimals(weight, weightDecimals))));
    Edit(heightId)->setText(
        QString::fromStdString(QVXFormat("%.*f", heightDecimals, RoundedToDecimals(height, heightDecimals))));
}

void QVXPredGridPage::resizeEvent(QResizeEvent* event)
{
    QVXTouchPage::resizeEvent(event);
    // Before that, PlaceGrid would only repeat the designed rectangle, whatever the new size.
    if (m_initialized)
        PlaceGrid();
}
