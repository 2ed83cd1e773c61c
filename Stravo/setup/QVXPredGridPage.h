#pragma once

#include "QVXTouchPage.h"

#include <span>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QVXDataStore;
class QVXFormulaRowSizer;
class QVXResComboBox;
class QVXStravoRegistry;
class QVXVTKSpreadSheet;

// What the pulmonary and the exercise predicted-value screens share: the
// patient's numbers in fields with their units, a grid of one row per value
// (name, value, author, formula) whose formula grows while it is held, a
// failure reason the operator can read in full, and the on-screen keyboard
// for the fields the operator types into.
class QVXPredGridPage : public QVXTouchPage
{
    Q_OBJECT

public:
    static constexpr int IDC_GRID = 1054;
    static constexpr int RowHeightTwips = 275;
    // Grid columns both screens have in the same place.
    static constexpr int NameColumn = 1;
    static constexpr int ValueColumn = 2;
    static constexpr int AuthorColumn = 3;
    static constexpr int FormulaColumn = 4;

    QLineEdit* Edit(int id) const;
    QVXResComboBox* List(int id) const;
    QLabel* Label(int id) const;
    QPushButton* Button(int id) const;
    QVXVTKSpreadSheet* Grid() const { return m_grid; }
    QVXFormulaRowSizer* RowSizer() const { return m_rowSizer; }
    // The line under the grid that gives the whole reason of the value row
    // the operator touched last; empty when that row has none.
    QLabel* ReasonLine() const { return m_reasonLine; }

    // Unit labels as the screens show them.
    static const char* WeightUnitLabel(int unit);
    static const char* HeightUnitLabel(int unit);

protected:
    QVXPredGridPage(QVXDataStore& dataStore, QVXStravoRegistry& settings, int quiet, QWidget* parent);

    // The grid over its design rectangle, the reason line under it and the
    // keyboard, hidden until a field it types into takes the focus.
    void CreateGrid();
    void AddSexes(int listId);
    // The keys type into the fields; touching one that can be typed into
    // brings up the keyboard.
    void AddTypedFields(std::span<const int> editIds);
    // Headers of row 0 from the name column on, the row heights, the stored
    // column widths and a name column never narrower than its longest name.
    // Starts filling the grid: drawing held, sizes in twips, no row headers,
    // the given size, the id column hidden. LayOutGrid ends it.
    void BeginGrid(int columnCount, int rowCount, int hiddenColumn);
    void LayOutGrid(std::span<const char* const> headers, std::span<const int> storedWidths);
    // Widens the name column to its longest name when it is narrower.
    void FitNameColumn();
    // Widens a column to its longest text, its header included; a failure
    // reason counts up to a third of the grid, as it wraps.
    void FitColumn(int column);
    // Gives the formula column the room the others leave and each row the
    // height its whole formula, or its whole failure reason, needs, wrapped.
    void FitFormulaColumn();
    // A row's value, or in red the reason it could not be computed.
    void ShowValue(int row, const std::string& value, const std::string& reason);
    // The weight and height fields from the visit's kilograms and
    // centimetres, in the display units with the stored decimals.
    void ShowWeightAndHeight(int weightId, double kilograms, int heightId, double centimetres);
    // The screen computes: the keyboard gives the grid its room back.
    void HideKeyboard();
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QVXDataStore& m_dataStore;
    QVXStravoRegistry& m_settings;
    int m_quiet;
    QVXVTKSpreadSheet* m_grid = nullptr;
    QVXFormulaRowSizer* m_rowSizer = nullptr;
    int m_weightUnit = 0;
    int m_heightUnit = 0;
    bool m_initialized = false;

private:
    void PlaceGrid();
    void ShowReasonOf(int row);

    QLabel* m_reasonLine = nullptr;
    bool m_keyboardShown = false;
};

// Conversions and field reading shared by the predicted-value screens.
namespace QVXPredUnits
{
// Fields and cells are read as far as they start with a number.
double LeadingNumber(const QLineEdit* edit);
bool KnownWeightUnit(int unit);
bool KnownHeightUnit(int unit);
// The value unchanged when either unit is unknown.
double ConvertWeight(double value, int from, int to);
double ConvertHeight(double value, int from, int to);
} // namespace QVXPredUnits
