/*
 * Builds a grid of curve-fit settings and results over the model of a graph control, and writes
 * each choice back to that control through its named properties. The constructor creates the
 * cells, wires the signals and runs Fill, which loads the drop-downs and then has FillColumn write
 * the results of each visible axis. Later edits arrive through OnCellChanged and
 * OnCheckBoxClicked, which set a property and call UpdatePlot; a new fit or window also rereads
 * its column. The m_filling flag is shared by these paths and separates the dialog's own writes
 * from the user's.
 */
#include "QVXCurveFitsDlg.h"

#include "QVXGXCtrl.h"

#include <QComboBox>
#include <QHeaderView>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// Indexed with row - 1, because row 0 of the grid is hidden and the named rows start at 1.
const char* const RowLabels[] = {"Variable", "Window",    "Fit",      "Equation",   "Correlation",
                                 "Mean",     "Std Error", "Show Std", "Extrapolate"};
// The position of a text is the curveFit value itself: Fill selects by that value and
// OnCellChanged stores the chosen index. Reordering the texts would change the meaning of stored
// settings.
const QStringList FitTypeTexts = {"<none>", "Linear", "Exponential", "Log",
                                  "Power",  "Best",   "Slope = 1",   "Slope = 10"};
// These take window indexes 0 to 5; Fill appends the graph's own data windows after them, so the
// first of those has index 6.
const QStringList FixedWindowTexts = {"Rest",         "Exercise",     "Recovery", "Work Start - AT",
                                      "AT - Max VO2", "AT - Max Work"};

// Maps columns 2 to 5 to four consecutive axis indexes starting at GX_Y1. The setter tables
// further down are indexed with axis - 1 and so count on GX_Y1 being 1.
int AxisOf(int column)
{
    return column - QVXCurveFitsDlg::FirstYColumn + GX_Y1;
}

// Gives an empty string when no variable has the id, which leaves the cell blank.
QString VariableName(const QVXGXModel& model, int32_t id)
{
    for (const QVXGXVariableInfo& variable : model.variables)
        if (variable.id == id)
            return variable.name;
    return {};
}
} // namespace

QVXCurveFitsDlg::QVXCurveFitsDlg(QVXGXCtrl* control, QWidget* parent)
    : QDialog(parent != nullptr ? parent : control), m_control(control), m_grid(new QTableWidget(10, 6, this))
{
    setWindowTitle(QStringLiteral("Curve Fits"));
    setSizeGripEnabled(true);
    resize(580, 190);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setRowHidden(0, true);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setColumnWidth(0, 80);
    for (int row = 0; row < m_grid->rowCount(); ++row)
        for (int column = 0; column < m_grid->columnCount(); ++column)
        {
            auto* item = new QTableWidgetItem;
            // Only the check boxes and the extrapolation X are the user's to change.
            Qt::ItemFlags flags = Qt::ItemIsEnabled;
            if (row == ShowStdRow && column >= FirstYColumn)
                flags |= Qt::ItemIsUserCheckable;
            if (row == ExtrapolateRow && column == XColumn)
                flags |= Qt::ItemIsEditable | Qt::ItemIsSelectable;
            item->setFlags(flags);
            m_grid->setItem(row, column, item);
        }
    // Only these two rows of the Y columns hold drop-downs. The activated signal comes from a
    // user's choice and not from setCurrentIndex, so filling the boxes does not write back to the
    // graph.
    for (int column = FirstYColumn; column <= LastYColumn; ++column)
        for (int row : {WindowRow, FitRow})
        {
            auto* box = new QComboBox(m_grid);
            m_grid->setCellWidget(row, column, box);
            connect(box, &QComboBox::activated, this, [this, column, row] { OnCellChanged(column, row); });
        }
    connect(m_grid, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item)
            {
                // itemChanged also fires when the dialog itself sets a text or a check state.
                // Without this test, filling the grid would run the edit handlers.
                if (m_filling)
                    return;
                if (item->row() == ExtrapolateRow && item->column() == XColumn)
                    OnCellChanged(XColumn, ExtrapolateRow);
                else if (item->row() == ShowStdRow && item->column() >= FirstYColumn)
                    OnCheckBoxClicked(item->column(), ShowStdRow);
            });
    // Has to come last: SetCell and SetDropDown use the items and boxes created above without
    // testing for null.
    Fill();
}

// Reads " -12.7" as -12: the blank is skipped, the sign becomes -1, the digits build 1 and then
// 12, and the point ends the loop.
int QVXCurveFitsDlg::WholeNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    int sign = 1;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        sign = text[i++] == '-' ? -1 : 1;
    long long value = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value; the limit of 128 keeps to ASCII.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128 && value < 1000000000)
        value = value * 10 + (text[i++].unicode() - '0');
    return int(sign * value);
}

QString QVXCurveFitsDlg::CellText(int column, int row) const
{
    // A drop-down cell also has a table item underneath, so the box must be asked first.
    if (auto* box = qobject_cast<QComboBox*>(m_grid->cellWidget(row, column)))
        return box->currentText();
    const QTableWidgetItem* item = m_grid->item(row, column);
    return item != nullptr ? item->text() : QString();
}

QStringList QVXCurveFitsDlg::DropDownEntries(int column, int row) const
{
    QStringList entries;
    if (auto* box = qobject_cast<QComboBox*>(m_grid->cellWidget(row, column)))
        for (int i = 0; i < box->count(); ++i)
            entries << box->itemText(i);
    return entries;
}

// The result is -1 when the cell has no drop-down or the drop-down has no selection.
int QVXCurveFitsDlg::DropDownSelection(int column, int row) const
{
    auto* box = qobject_cast<QComboBox*>(m_grid->cellWidget(row, column));
    return box != nullptr ? box->currentIndex() : -1;
}

bool QVXCurveFitsDlg::IsColumnHidden(int column) const
{
    return m_grid->isColumnHidden(column);
}

// Takes the column first, as this class does throughout, whereas the table's own calls take the
// row first.
void QVXCurveFitsDlg::SetCell(int column, int row, const QString& text)
{
    // The former flag is put back at the end instead of false, so a call made while filling is
    // already under way does not end it early.
    const bool filling = m_filling;
    m_filling = true;
    QTableWidgetItem* item = m_grid->item(row, column);
    item->setText(text);
    if (row == ShowStdRow && column >= FirstYColumn)
    {
        // A check box shows "1" ticked and "0" clear; empty is neither.
        if (text.isEmpty())
            item->setData(Qt::CheckStateRole, QVariant());
        else
            item->setCheckState(text == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = filling;
}

// Refilling loses the former choice, so Fill selects the stored index again right afterwards.
void QVXCurveFitsDlg::SetDropDown(int column, int row, const QStringList& entries)
{
    auto* box = qobject_cast<QComboBox*>(m_grid->cellWidget(row, column));
    box->clear();
    box->addItems(entries);
}

void QVXCurveFitsDlg::Select(int column, int row, int index)
{
    if (auto* box = qobject_cast<QComboBox*>(m_grid->cellWidget(row, column)))
        box->setCurrentIndex(index);
}

QString QVXCurveFitsDlg::FitValueAt(int axis, int x) const
{
    return QString::asprintf("%0.3f", m_control->GX().curveFits[size_t(axis)].Evaluate(double(x)));
}

// Drop-downs are loaded before any column is filled, because FillColumn selects an entry by index
// and needs the list to be there.
void QVXCurveFitsDlg::Fill()
{
    QVXGXModel& gx = m_control->GX();
    SetCell(XColumn, VariableRow, VariableName(gx, gx.props.axes[GX_X].variable));
    QStringList windows = FixedWindowTexts;
    // With two data windows the list ends in "Window 1" at index 6 and "Window 2" at index 7.
    for (size_t i = 0; i < gx.dataWindows.size(); ++i)
        windows << QString::asprintf("%s %d", "Window", int(i) + 1);
    for (int column = FirstYColumn; column <= LastYColumn; ++column)
    {
        const QVXGXAxisProperties& axis = gx.props.axes[size_t(AxisOf(column))];
        SetCell(column, VariableRow, VariableName(gx, axis.variable));
        SetDropDown(column, FitRow, FitTypeTexts);
        Select(column, FitRow, axis.curveFit);
        SetDropDown(column, WindowRow, windows);
        Select(column, WindowRow, axis.curveFitWindow);
    }
    for (int row = VariableRow; row <= ExtrapolateRow; ++row)
        SetCell(0, row, QString::fromLatin1(RowLabels[row - 1]));
    // Set before the columns are filled, since FillColumn reads this cell to evaluate each fit.
    SetCell(XColumn, ExtrapolateRow, QStringLiteral("0"));
    for (int column = FirstYColumn; column <= LastYColumn; ++column)
    {
        // Variable number 0 means the axis plots nothing; its column is hidden and its results are
        // not read.
        const bool hidden = gx.props.axes[size_t(AxisOf(column))].variable == 0;
        m_grid->setColumnHidden(column, hidden);
        if (!hidden)
            FillColumn(column);
    }
    SetCell(XColumn, FitRow, QString::asprintf("n = %d", gx.breathCount));
}

// Writes one of three pictures: no fit clears everything from the equation down, a fixed-slope fit
// shows its equation alone, and the other fits show all results.
void QVXCurveFitsDlg::FillColumn(int column)
{
    QVXGXModel& gx = m_control->GX();
    const int axis = AxisOf(column);
    const QVXGXAxisProperties& p = gx.props.axes[size_t(axis)];
    QVXCurveFit& fit = gx.curveFits[size_t(axis)];
    Select(column, WindowRow, p.curveFitWindow);
    // Starts below the equation row, so the fixed-slope case can keep its equation.
    auto emptyRows = [&]
    {
        for (int row = CorrelationRow; row <= ExtrapolateRow; ++row)
            SetCell(column, row, QString());
    };
    if (p.curveFit == QVXCurveFit::FIT_NONE)
    {
        // No fit, no equation either: a stale one would read as a result.
        SetCell(column, EquationRow, QString());
        emptyRows();
        return;
    }
    if (p.curveFit == QVXCurveFit::FIT_SLOPE_ONE || p.curveFit == QVXCurveFit::FIT_SLOPE_TEN)
    {
        SetCell(column, EquationRow, QString::fromStdString(fit.GetEquationText()));
        emptyRows();
        return;
    }
    const QVXGXFitResult& result = gx.fits[size_t(axis)];
    SetCell(column, CorrelationRow, QString::asprintf("%0.3f", result.correlation));
    SetCell(column, MeanRow, QString::asprintf("%0.2f", result.mean));
    SetCell(column, StdErrorRow, QString::asprintf("%0.2f", fit.GetStandardError()));
    SetCell(column, EquationRow, QString::fromStdString(fit.GetEquationText()));
    SetCell(column, ShowStdRow, p.curveFitShowStdError ? QStringLiteral("1") : QStringLiteral("0"));
    SetCell(column, ExtrapolateRow, FitValueAt(axis, WholeNumber(CellText(XColumn, ExtrapolateRow))));
    // The X column has a single mean cell, so it shows the mean of the fit filled last.
    SetCell(XColumn, MeanRow, QString::asprintf("%0.2f", fit.GetMeanX()));
}

void QVXCurveFitsDlg::OnCellChanged(int column, int row)
{
    m_grid->setCurrentCell(row, column);
    // A new X only evaluates the existing fits again. No property changes, so the graph is not
    // replotted; axes without a fit get an empty cell.
    if (row == ExtrapolateRow)
    {
        const int x = WholeNumber(CellText(column, row));
        const QVXGXModel& gx = m_control->GX();
        for (int y = FirstYColumn; y <= LastYColumn; ++y)
        {
            if (IsColumnHidden(y))
                continue;
            const int axis = AxisOf(y);
            SetCell(y, ExtrapolateRow,
                    gx.props.axes[size_t(axis)].curveFit != 0 ? FitValueAt(axis, x) : QString());
        }
        return;
    }
    if (column < FirstYColumn || (row != FitRow && row != WindowRow))
        return;
    const int axis = AxisOf(column);
    const short index = short(DropDownSelection(column, row));
    static const char* const fitSetters[] = {"Y1CurveFit", "Y2CurveFit", "Y3CurveFit", "Y4CurveFit"};
    static const char* const windowSetters[] = {"Y1CurveFitWindow", "Y2CurveFitWindow", "Y3CurveFitWindow",
                                                "Y4CurveFitWindow"};
    // The drop-down index is stored unchanged as the property value. For column 3, axis - 1 is 1,
    // which picks "Y2CurveFit" or "Y2CurveFitWindow".
    m_control->setProperty(row == FitRow ? fitSetters[axis - 1] : windowSetters[axis - 1], index);
    // The graph refits and repaints before the column reads the new results.
    m_control->UpdatePlot();
    m_control->update();
    FillColumn(column);
}

void QVXCurveFitsDlg::OnCheckBoxClicked(int column, int row)
{
    if (row != ShowStdRow || column < FirstYColumn)
        return;
    QTableWidgetItem* item = m_grid->item(row, column);
    // A click changes the check state but not the item's text. The text is brought into line here
    // because CellText reads it for the property below.
    SetCell(column, row, item->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    static const char* const setters[] = {"Y1CurveFitShowStdError", "Y2CurveFitShowStdError",
                                          "Y3CurveFitShowStdError", "Y4CurveFitShowStdError"};
    m_control->setProperty(setters[AxisOf(column) - 1], CellText(column, row) == QLatin1String("1"));
    m_control->UpdatePlot();
    m_control->update();
}

// Select does not emit activated, so the handler has to be called explicitly.
void QVXCurveFitsDlg::ChooseDropDown(int column, int row, int index)
{
    Select(column, row, index);
    OnCellChanged(column, row);
}

// Bypasses SetCell on purpose of the signal: m_filling stays false, so itemChanged carries the
// text to OnCellChanged. Setting the same text again emits nothing.
void QVXCurveFitsDlg::TypeExtrapolation(const QString& text)
{
    m_grid->item(ExtrapolateRow, XColumn)->setText(text);
}

// Also reaches its handler through itemChanged, and only if the check state really changes.
void QVXCurveFitsDlg::ClickCheckBox(int column, bool checked)
{
    m_grid->item(ShowStdRow, column)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}
