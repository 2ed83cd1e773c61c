#pragma once

#include <QDialog>
#include <QString>

class QTableWidget;
class QVXGXCtrl;

// The curve fits of a gas-exchange graph's four Y axes as a table: one
// column per plotted variable, one row per quantity. The user picks each
// axis's fit type and window, shows its standard-error curves and
// evaluates every fit at an X of their choice. Every change goes straight to
// the graph, which refits and repaints behind the dialog; there is nothing
// to undo on closing.
class QVXCurveFitsDlg : public QDialog
{
    Q_OBJECT

public:
    // Rows and columns as the table numbers them; column c of 2..5 is Y axis c - 1.
    enum Row : int
    {
        VariableRow = 1,
        WindowRow = 2,
        FitRow = 3,
        EquationRow = 4,
        CorrelationRow = 5,
        MeanRow = 6,
        StdErrorRow = 7,
        ShowStdRow = 8,
        ExtrapolateRow = 9,
    };
    static constexpr int XColumn = 1;
    static constexpr int FirstYColumn = 2;
    static constexpr int LastYColumn = 5;

    explicit QVXCurveFitsDlg(QVXGXCtrl* control, QWidget* parent = nullptr);

    QTableWidget& Grid() { return *m_grid; }
    // What a cell shows: its text, or the chosen entry of a drop-down.
    QString CellText(int column, int row) const;
    // The entries and the chosen index of a drop-down cell.
    QStringList DropDownEntries(int column, int row) const;
    int DropDownSelection(int column, int row) const;
    bool IsColumnHidden(int column) const;

    // What the user does, as the table reports it.
    void ChooseDropDown(int column, int row, int index);
    void TypeExtrapolation(const QString& text);
    void ClickCheckBox(int column, bool checked);

    // A cell's text read as a whole number: leading blanks and one sign,
    // then digits up to the first other character; 0 without a digit.
    static int WholeNumber(const QString& text);

private:
    void Fill();
    void FillColumn(int column);
    void OnCellChanged(int column, int row);
    void OnCheckBoxClicked(int column, int row);
    void SetCell(int column, int row, const QString& text);
    void SetDropDown(int column, int row, const QStringList& entries);
    void Select(int column, int row, int index);
    QString FitValueAt(int axis, int x) const;

    QVXGXCtrl* m_control;
    QTableWidget* m_grid;
    bool m_filling = false;
};
