#pragma once

#include "CVisitListDlg.h"

// Deletes the selected visits; a patient goes with its last visit.
class CDeletePatientsDlg : public CVisitListDlg
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_DONE = 1,
        IDC_DELETE = 2,
    };
    // Columns of the grid.
    enum Column
    {
        ColumnID = 1,
        ColumnLastName,
        ColumnFirstName,
        ColumnMiddleName,
        ColumnVisitDate,
        ColumnPatientKey,
        ColumnVisitKey,
        ColumnSortDate,
        ColumnIndex,
    };

    CDeletePatientsDlg(CStravoToolsApp& app, QWidget* parent = nullptr);
    ~CDeletePatientsDlg() override;

    void OnDelete();
    void FillGrid() override;

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    const QVXPatientVisit* RowVisit(int row) const override;
};
