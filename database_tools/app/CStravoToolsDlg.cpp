/*
 * Offers the maintenance commands as buttons and runs the chosen one to its end before the next
 * can start. Five of them open a modal dialog that shares the application object; compact and
 * repair works directly here, opening the data store, checking the database and closing the store
 * again. Only the Done button reaches accept, since reject is turned into a command.
 */
#include "CStravoToolsDlg.h"

#include "CBackupDBDlg.h"
#include "CDeletePatientsDlg.h"
#include "CExportPatientsDlg.h"
#include "CImportPatientsDlg.h"
#include "CRestoreDBDlg.h"
#include "CStravoToolsApp.h"
#include "CStravoToolsStrings.h"

#include "QVXDatabaseBackup.h"

#include "QVXUIHooks.h"

#include <QPushButton>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {CStravoToolsDlg::IDC_COMPACT_REPAIR, QVXControlKind::Button, 0, "Compact/Repair DB", {20, 15, 100, 22}},
    {CStravoToolsDlg::IDC_EXPORT_PATIENTS, QVXControlKind::Button, 0, "Export Patients", {137, 15, 100, 22}},
    {CStravoToolsDlg::IDC_BACKUP_DB, QVXControlKind::Button, 0, "Backup DB", {20, 58, 100, 22}},
    {CStravoToolsDlg::IDC_IMPORT_PATIENTS, QVXControlKind::Button, 0, "Import Patients", {137, 58, 100, 22}},
    {CStravoToolsDlg::IDC_RESTORE_DB, QVXControlKind::Button, 0, "Restore DB", {20, 101, 100, 22}},
    {CStravoToolsDlg::IDC_DELETE_PATIENTS, QVXControlKind::Button, 0, "Delete Patients", {137, 101, 100, 22}},
    {CStravoToolsDlg::IDC_DONE, QVXControlKind::Button, 0, "Done", {103, 147, 50, 25}},
};
} // namespace

CStravoToolsDlg::CStravoToolsDlg(CStravoToolsApp& app, QWidget* parent) : QVXTouchPage(parent), m_app(app)
{
    setWindowTitle("StravoTools");
}

CStravoToolsDlg::~CStravoToolsDlg() = default;

void CStravoToolsDlg::CreateControls()
{
    BuildControls(CONTROLS);
    connect(Button(IDC_COMPACT_REPAIR), &QPushButton::clicked, this, &CStravoToolsDlg::OnCompactRepair);
    connect(Button(IDC_BACKUP_DB), &QPushButton::clicked, this, &CStravoToolsDlg::OnBackup);
    connect(Button(IDC_RESTORE_DB), &QPushButton::clicked, this, &CStravoToolsDlg::OnRestore);
    connect(Button(IDC_EXPORT_PATIENTS), &QPushButton::clicked, this, &CStravoToolsDlg::OnExport);
    connect(Button(IDC_IMPORT_PATIENTS), &QPushButton::clicked, this, &CStravoToolsDlg::OnImport);
    connect(Button(IDC_DELETE_PATIENTS), &QPushButton::clicked, this, &CStravoToolsDlg::OnDeletePatients);
    connect(Button(IDC_DONE), &QPushButton::clicked, this, &QDialog::accept);
    Button(IDC_DONE)->setDefault(true);
}

// The base reject is not called, so Escape leaves this dialog open once the delete dialog has
// closed.
void CStravoToolsDlg::reject()
{
    OnDeletePatients();
}

void CStravoToolsDlg::OnCompactRepair()
{
    // The reason for a failed open has already been shown, so a second message would only repeat
    // it.
    if (!m_app.OpenDataStore())
        return;
    std::string error;
    bool checked = false;
    {
        QVXShowWaitCursor(true);
        QVXDbConnection* database = m_app.GetDataStore().GetPatientDatabase();
        // The null test comes first because the check takes a reference. A null connection leaves
        // checked false and error empty, which picks the general text below.
        checked = database != nullptr && QVXCheckAndCompactDatabase(*database, error);
        QVXShowWaitCursor(false);
    }
    // Closed before the result is shown, so the database is not held open while a message waits
    // for the user.
    m_app.CloseDataStore();
    if (checked)
        QVXMessageBox(IDS_COMPACT_COMPLETED, QVX_MB_OK);
    else
        QVXMessageBox(error.empty() ? IDS_CANT_OPEN : error, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}

void CStravoToolsDlg::OnBackup()
{
    // The dialog lives on the stack and exec returns only when it has closed, so m_app and the
    // parent outlast it. The other commands rely on the same.
    CBackupDBDlg dialog(m_app, this);
    dialog.exec();
}

void CStravoToolsDlg::OnRestore()
{
    CRestoreDBDlg dialog(m_app, this);
    dialog.exec();
}

void CStravoToolsDlg::OnExport()
{
    CExportPatientsDlg dialog(m_app, this);
    dialog.exec();
}

void CStravoToolsDlg::OnImport()
{
    CImportPatientsDlg dialog(m_app, this);
    dialog.exec();
}

void CStravoToolsDlg::OnDeletePatients()
{
    CDeletePatientsDlg dialog(m_app, this);
    dialog.exec();
}
