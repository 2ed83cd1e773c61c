#pragma once

#include "CStravoToolsRegistry.h"
#include "QVXTouchPage.h"

// moc cannot parse the C++20 library headers these include.
#ifndef Q_MOC_RUN
#include "QVXOleDateTime.h"
#include "QVXPatientVisitCollection.h"
#endif

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class CStravoToolsApp;
class QLineEdit;
class QPushButton;
class QTableWidget;

// What the delete, export and import dialogs share: a grid of visits (its
// columns numbered from 1, its data rows from 1), sorting by the keys of a
// column with the order remembered, a date range that selects the rows in
// it, and an action button enabled while any row is selected.
class CVisitListDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    // The date controls every list has.
    enum DateControlId
    {
        IDC_START_EDIT = 1006,
        IDC_END_EDIT = 1007,
        IDC_START = 1022,
        IDC_END = 1023,
    };
    struct ColumnSpec
    {
        const char* header;
        bool visible;
        bool wholeNumber;
        // Never narrower than a whole visit date and time.
        bool dateTime = false;
    };

    // Data rows; 0 when empty.
    int RowCount() const;
    std::string CellText(int column, int row) const;
    long CellNumber(int column, int row) const;
    void SetCellText(int column, int row, const std::string& text);
    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool selected);
    // The next selected row after the given one; -1 when none.
    int NextSelectedRow(int after) const;
    int SelectedRowCount() const;

    void SortGrid(int column);
    void SelectDateRange();
    void UpdateActionButton();
    void ClearSelection();
    // A click on a header (row 0) sorts by its column.
    void OnGridClick(int column, int row);
    // The day picked for the start or the end of the range.
    void SetStartDay(const QVXOleDateTime& day);
    void SetEndDay(const QVXOleDateTime& day);

    QTableWidget* Grid() const { return m_grid; }
    QPushButton* ActionButton() const { return m_actionButton; }
    QLineEdit* StartEdit() const { return m_startEdit; }
    QLineEdit* EndEdit() const { return m_endEdit; }
    int SortColumn() const { return m_list.nSortCol; }
    int SortOrder() const { return m_list.nSortOrder; }
    const QVXPatientVisitCollection& Visits() const { return m_visits; }

    static std::string VisitDateText(const QVXOleDateTime& time, bool noSeconds = false);
    static std::string VisitSortText(const QVXOleDateTime& time);

protected:
    CVisitListDlg(CStravoToolsApp& app, CStravoToolsRegistry::ListSettings& list, QWidget* parent);
    ~CVisitListDlg() override;

    // The grid at its place, with its columns and the sort keys of the
    // columns that sort; the date buttons and edits; the action button.
    void BuildGrid(const QRect& units, std::vector<ColumnSpec> columns,
                   std::map<int, std::vector<int>> sortKeys);
    // The date edits and buttons, the action button (the default) that runs
    // the command, and the button that closes the dialog.
    void AttachListControls(int actionId, int doneId, std::function<void()> action);
    // The list read again from the data store, sorted as before.
    void ReloadList();
    virtual void FillGrid() {}
    void SetRowCount(int rows);
    void LoadVisitList();
    void done(int result) override;
    // Row r's visit, for the date range (delete and export lists).
    virtual const QVXPatientVisit* RowVisit(int row) const;
    // The import list compares texts instead of dates.
    virtual bool RowInRange(int row) const;

    CStravoToolsApp& m_app;
    CStravoToolsRegistry::ListSettings& m_list;
    QVXPatientVisitCollection m_visits;
    bool m_setUp = false;
    QVXOleDateTime m_startDate;
    QVXOleDateTime m_endDate;
    std::vector<ColumnSpec> m_columns;

private:
    void PickDate(bool start);

    QTableWidget* m_grid = nullptr;
    QPushButton* m_actionButton = nullptr;
    QLineEdit* m_startEdit = nullptr;
    QLineEdit* m_endEdit = nullptr;
    std::map<int, std::vector<int>> m_sortKeys;
};
