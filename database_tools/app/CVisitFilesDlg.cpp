/*
 * Gives dialogs that work on a folder of visit files their grid, folder field and row loop. A
 * derived dialog calls BuildFileGrid and AttachFileControls to set up, then ShowRememberedFolder.
 * A newly picked folder reaches it through FolderChanged, and its action walks the selection with
 * ForEachSelectedRow. m_folder is the working copy, which done writes back to m_folderSetting.
 */
#include "CVisitFilesDlg.h"

#include "CProgressDlg.h"
#include "CStravoToolsApp.h"
#include "CStravoToolsStrings.h"
#include "QVXSafeFiles.h"

#include "QVXUIHooks.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

CVisitFilesDlg::CVisitFilesDlg(CStravoToolsApp& app, CStravoToolsRegistry::ListSettings& list,
                               std::string& folderSetting, QWidget* parent)
    : CVisitListDlg(app, list, parent), m_folderSetting(folderSetting)
{
}

CVisitFilesDlg::~CVisitFilesDlg() = default;

void CVisitFilesDlg::BuildFileGrid(const QRect& units, const std::vector<ColumnSpec>& hidden,
                                   int sortDateColumn)
{
    // Grid columns count from 1, in the order of the list below. The hidden ones follow from 6: a
    // file name in 6 and a sort date in 7 make sortDateColumn 7.
    enum Column
    {
        ID = 1,
        LastName,
        FirstName,
        VisitDate,
        Status
    };
    std::vector<ColumnSpec> columns = {{IDS_PATIENT_ID, true, false},
                                       {IDS_LAST_NAME, true, false},
                                       {IDS_FIRST_NAME, true, false},
                                       {IDS_VISIT_DATE, true, false, true},
                                       {IDS_STATUS, true, false}};
    columns.insert(columns.end(), hidden.begin(), hidden.end());
    // Each pair names a column and the columns that decide its order, first to last. Dates are
    // ordered by the hidden sort date, not by the displayed text.
    BuildGrid(units, std::move(columns),
              {{ID, {ID}},
               {LastName, {LastName, FirstName, sortDateColumn}},
               {VisitDate, {sortDateColumn, LastName, FirstName}},
               {Status, {Status, sortDateColumn, LastName, FirstName}}});
}

void CVisitFilesDlg::AttachFileControls(int folderId, int actionId, std::function<void()> action)
{
    AttachListControls(actionId, IDC_DONE, std::move(action));
    m_folderEdit = ControlAs<QLineEdit>(folderId);
    m_folderEdit->setReadOnly(true);
    connect(ControlAs<QPushButton>(IDC_BROWSE), &QPushButton::clicked, this, &CVisitFilesDlg::OnBrowse);
}

void CVisitFilesDlg::ShowRememberedFolder()
{
    m_folder = m_folderSetting;
    m_folderEdit->setText(QString::fromStdString(m_folder));
}

// Runs however the dialog is closed, so the last folder is remembered without any action having
// been started.
void CVisitFilesDlg::done(int result)
{
    m_folderSetting = m_folder;
    CVisitListDlg::done(result);
}

void CVisitFilesDlg::OnBrowse()
{
    const QString chosen =
        QFileDialog::getExistingDirectory(this, IDS_SELECT_FOLDER, QString::fromStdString(m_folder));
    OnFolderChosen(chosen.toStdString());
}

void CVisitFilesDlg::OnFolderChosen(const std::string& folder)
{
    // Cancelling the folder dialog gives an empty string, which keeps the folder; FolderChanged is
    // called even then.
    if (!folder.empty())
        m_folder = QVXWithTrailingSlash(folder);
    m_folderEdit->setText(QString::fromStdString(m_folder));
    FolderChanged();
}

void CVisitFilesDlg::ForEachSelectedRow(const char* caption,
                                        const std::function<RowOutcome(int row, CProgressDlg&)>& handle)
{
    // Disables this dialog while it lives, so the selection cannot be changed by hand during the
    // loop. Each return destroys it and enables the dialog again.
    CProgressDlg progress(this, caption);
    progress.SetRange(0, SelectedRowCount());
    progress.SetStep(1);
    // Rows start at 1, so 0 begins the search and a result of 0 or less ends it.
    for (int row = NextSelectedRow(0); row > 0; row = NextSelectedRow(row))
    {
        // Reading the flag clears it, so after a No the question returns only if the user cancels
        // again.
        if (progress.IsCancelled() &&
            QVXMessageBox(IDS_CONFIRM_CANCEL, QVX_MB_YESNO, QVX_MB_ICONQUESTION, QVX_IDNO) == QVX_IDYES)
            return;
        if (handle(row, progress) == RowOutcome::StopHere)
            return;
        // Reached only by a row that did not stop the loop: with four rows selected, the first one
        // brings the bar to 25%.
        progress.StepIt();
        if (m_stepWatch)
            m_stepWatch(progress);
    }
}
