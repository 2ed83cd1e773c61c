#pragma once

#include "QVXTouchPage.h"

class CStravoToolsApp;
#include <QPushButton>

// The tools' main dialog: one button per command, each command a modal
// dialog on top of it. Escape opens the delete dialog (its button has the
// cancel id); only Done closes the program.
class CStravoToolsDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_DONE = 1,
        IDC_DELETE_PATIENTS = 2,
        IDC_RESTORE_DB = 1001,
        IDC_EXPORT_PATIENTS = 1002,
        IDC_BACKUP_DB = 1003,
        IDC_IMPORT_PATIENTS = 1004,
        IDC_COMPACT_REPAIR = 1005,
    };

    explicit CStravoToolsDlg(CStravoToolsApp& app, QWidget* parent = nullptr);
    ~CStravoToolsDlg() override;

    void OnCompactRepair();
    void OnBackup();
    void OnRestore();
    void OnExport();
    void OnImport();
    void OnDeletePatients();

    QPushButton* Button(int id) const { return ControlAs<QPushButton>(id); }

protected:
    void CreateControls() override;
    void reject() override;

private:
    CStravoToolsApp& m_app;
};
