/*
 * Shows the stored visits in a grid and deletes the selected ones from the data store.
 * FillFromDomain loads the visits into m_visits and FillGrid copies them into rows, with keys and
 * the list position in the columns after the visit date. OnDelete works from the key cells of each
 * selected row, so it needs a filled grid and an open data store.
 */
#include "CDeletePatientsDlg.h"

#include "CStravoToolsApp.h"
#include "CStravoToolsStrings.h"

#include "QVXUIHooks.h"

#include <QLineEdit>
#include <QPushButton>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {0, QVXControlKind::GroupBox, 0, "Start date", {19, 141, 100, 27}},
    {CDeletePatientsDlg::IDC_START_EDIT, QVXControlKind::Edit, 0, nullptr, {25, 151, 48, 12}},
    {CDeletePatientsDlg::IDC_START, QVXControlKind::Button, 0, "...", {78, 151, 35, 13}},
    {0, QVXControlKind::GroupBox, 0, "End date", {136, 141, 100, 27}},
    {CDeletePatientsDlg::IDC_END_EDIT, QVXControlKind::Edit, 0, nullptr, {142, 151, 48, 12}},
    {CDeletePatientsDlg::IDC_END, QVXControlKind::Button, 0, "...", {195, 151, 35, 13}},
    {CDeletePatientsDlg::IDC_DELETE, QVXControlKind::Button, 0, "Delete", {36, 171, 75, 14}},
    {CDeletePatientsDlg::IDC_DONE, QVXControlKind::Button, 0, "Done", {144, 171, 75, 14}},
};
} // namespace

CDeletePatientsDlg::CDeletePatientsDlg(CStravoToolsApp& app, QWidget* parent)
    : CVisitListDlg(app, app.GetSettings().DeletePatientList, parent)
{
    setWindowTitle("Delete Patients");
}

CDeletePatientsDlg::~CDeletePatientsDlg() = default;

void CDeletePatientsDlg::CreateControls()
{
    BuildControls(CONTROLS);
    // The entries stand in the order of the Column enum, which counts from 1: the fifth is
    // ColumnVisitDate, the ninth ColumnIndex. A new column has to go into the same place in both.
    // The visit date sorts by ColumnSortDate, not by the text the user sees.
    BuildGrid({7, 7, 242, 132},
              {{IDS_PATIENT_ID, true, false},
               {IDS_LAST_NAME, true, false},
               {IDS_FIRST_NAME, true, false},
               {IDS_MIDDLE_NAME, true, false},
               {IDS_VISIT_DATE, true, false, true},
               {"", false, false},
               {"", false, true},
               {"", false, false},
               {"", false, true}},
              {{ColumnID, {ColumnID}},
               {ColumnLastName, {ColumnLastName, ColumnFirstName, ColumnSortDate}},
               {ColumnVisitDate, {ColumnSortDate, ColumnLastName, ColumnFirstName}}});
    AttachListControls(IDC_DELETE, IDC_DONE, [this]() { OnDelete(); });
}

void CDeletePatientsDlg::FillFromDomain()
{
    m_setUp = true;
    LoadVisitList();
    FillGrid();
    // Sorting moves grid rows but leaves m_visits as it was, so from here on a row number no
    // longer tells the position in the list.
    SortGrid(m_list.nSortCol);
    UpdateActionButton();
    m_setUp = false;
}

void CDeletePatientsDlg::FillGrid()
{
    SetRowCount(m_visits.GetCount());
    for (int index = 0; index < m_visits.GetCount(); ++index)
    {
        const QVXPatientVisit& visit = *m_visits.GetItemAs(index);
        // Grid rows count from 1 and the list from 0: visit 0 fills row 1 and keeps "0" in
        // ColumnIndex.
        const int row = index + 1;
        SetCellText(ColumnID, row, visit.GetPatientIDNum());
        SetCellText(ColumnLastName, row, visit.GetPatientLastName());
        SetCellText(ColumnFirstName, row, visit.GetPatientFirstName());
        SetCellText(ColumnMiddleName, row, visit.GetPatientMidName());
        SetCellText(ColumnVisitDate, row, VisitDateText(visit.GetVisitDateTime()));
        SetCellText(ColumnPatientKey, row, visit.GetPatientGUID().GetKey());
        SetCellText(ColumnVisitKey, row, std::to_string(visit.GetPatVisitID().GetLongKey()));
        SetCellText(ColumnSortDate, row, VisitSortText(visit.GetVisitDateTime()));
        SetCellText(ColumnIndex, row, std::to_string(index));
    }
}

const QVXPatientVisit* CDeletePatientsDlg::RowVisit(int row) const
{
    // Goes through the stored index because the grid may have been sorted. With three visits, 0 to
    // 2 find one; a negative number or 3 gives null.
    const long index = CellNumber(ColumnIndex, row);
    return index >= 0 && index < m_visits.GetCount() ? m_visits.GetItemAs(static_cast<int>(index)) : nullptr;
}

void CDeletePatientsDlg::OnDelete()
{
    if (QVXMessageBox(IDS_CONFIRM_DELETE, QVX_MB_YESNO, QVX_MB_ICONQUESTION, QVX_IDNO) != QVX_IDYES)
        return;
    QVXShowWaitCursor(true);
    if (m_app.OpenDataStore())
    {
        // The keys come from the grid, so the grid must stay unchanged until the loop ends; that
        // is why the list is reloaded once afterwards and not after each deletion.
        for (int row = NextSelectedRow(0); row > 0; row = NextSelectedRow(row))
            m_app.GetDataStore().DeletePatientVisit(CellText(ColumnPatientKey, row),
                                                    static_cast<int32_t>(CellNumber(ColumnVisitKey, row)));
        ReloadList();
        m_app.CloseDataStore();
        ClearSelection();
    }
    QVXShowWaitCursor(false);
}
