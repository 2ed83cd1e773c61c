/*
 * Lists the visit files of a folder and imports the selected ones into the patient database.
 * FillFileList reads each file to fill its row and marks visits already found in m_visits, so the
 * stored visits have to be loaded before it runs. OnImport opens the data store and passes each
 * selected row to ImportRow, which reads the file again by the name in the row and asks before it
 * replaces a stored visit. The results gather in m_counts, from which the closing summary is
 * built.
 */
#include "CImportPatientsDlg.h"

#include "CProgressDlg.h"
#include "CStravoToolsApp.h"
#include "CStravoToolsStrings.h"
#include "CYesNoAllDlg.h"
#include "QVXPatientFileNames.h"
#include "QVXSafeFiles.h"
#include "QVXVisitArchive.h"

#include "QVXAsciiCase.h"
#include "QVXFormat.h"
#include "QVXShownText.h"
#include "QVXUIHooks.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <dirent.h>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {0, QVXControlKind::GroupBox, 0, "Start date", {20, 114, 100, 27}},
    {CImportPatientsDlg::IDC_START_EDIT, QVXControlKind::Edit, 0, nullptr, {26, 124, 48, 12}},
    {CImportPatientsDlg::IDC_START, QVXControlKind::Button, 0, "...", {79, 124, 35, 13}},
    {0, QVXControlKind::GroupBox, 0, "End date", {135, 114, 100, 27}},
    {CImportPatientsDlg::IDC_END_EDIT, QVXControlKind::Edit, 0, nullptr, {141, 124, 48, 12}},
    {CImportPatientsDlg::IDC_END, QVXControlKind::Button, 0, "...", {194, 124, 35, 13}},
    {0, QVXControlKind::GroupBox, 0, "Import directory", {7, 142, 242, 26}},
    {CImportPatientsDlg::IDC_FOLDER, QVXControlKind::Edit, 0, nullptr, {11, 150, 210, 14}},
    {CImportPatientsDlg::IDC_BROWSE, QVXControlKind::Button, 0, "...", {225, 150, 21, 14}},
    {CImportPatientsDlg::IDC_IMPORT, QVXControlKind::Button, 0, "Import", {43, 171, 75, 14}},
    {CImportPatientsDlg::IDC_DONE, QVXControlKind::Button, 0, "Done", {137, 171, 75, 14}},
};

bool HasVisitFileExtension(const std::string& name)
{
    // The name must be longer than the extension, which rules out a file called only ".cow" and
    // keeps the subtraction below from wrapping. "a.COW" has 5 characters against 4, so its last 4
    // are compared and match whatever their case.
    const std::string extension = QVXVisitFileExtension;
    return name.size() > extension.size() &&
           QVXAsciiEqualIgnoringCase(std::string_view(name).substr(name.size() - extension.size()),
                                     extension);
}

QVXOleDateTime OleOf(const TIMESTAMP_STRUCT& time)
{
    // A year of 0 stands for no date and gives a default-constructed time instead of one built
    // from zeros. The fraction of a second in the structure is not carried over.
    if (time.year == 0)
        return QVXOleDateTime();
    return QVXOleDateTime(time.year, time.month, time.day, time.hour, time.minute, time.second);
}
// A name or number of a file's header as the list and the questions show it.
std::string Shown(const std::string& text)
{
    return QString::fromStdString(QVXShownText(text)).trimmed().toStdString();
}
} // namespace

CImportPatientsDlg::CImportPatientsDlg(CStravoToolsApp& app, QWidget* parent)
    : CVisitFilesDlg(app, app.GetSettings().Import, app.GetSettings().strImportPath, parent)
{
    setWindowTitle("Import Patients");
}

CImportPatientsDlg::~CImportPatientsDlg() = default;

void CImportPatientsDlg::CreateControls()
{
    BuildControls(CONTROLS);
    BuildFileGrid({7, 3, 242, 109}, {{"", false, false}, {"", false, false}}, ColumnSortDate);
    AttachFileControls(IDC_FOLDER, IDC_IMPORT, [this]() { OnImport(); });
}

void CImportPatientsDlg::FillFromDomain()
{
    m_setUp = true;
    ShowRememberedFolder();
    LoadVisitList();
    FillFileList();
    SortGrid(m_list.nSortCol);
    UpdateActionButton();
    m_setUp = false;
}

// The visits are loaded again before the files are listed, because the "exists" marks of the new
// rows are worked out against m_visits.
void CImportPatientsDlg::FolderChanged()
{
    LoadVisitList();
    FillFileList();
    SortGrid(m_list.nSortCol);
}

// Looks only in the loaded list, not in the database. A visit counts as the same when the patient
// number and the sortable text of its time both agree; names are not compared.
bool CImportPatientsDlg::IsVisitInDatabase(const std::string& idNumber, const std::string& sortText) const
{
    for (int index = 0; index < m_visits.GetCount(); ++index)
    {
        const QVXPatientVisit& visit = *m_visits.GetItemAs(index);
        if (visit.GetPatientIDNum() == idNumber && VisitSortText(visit.GetVisitDateTime()) == sortText)
            return true;
    }
    return false;
}

void CImportPatientsDlg::FillFileList()
{
    // Emptied first, so an invalid folder or one without visit files leaves an empty list and not
    // the rows of the folder before.
    SetRowCount(0);
    if (!QVXFolderExists(m_folder))
    {
        QVXMessageBox(IDS_INVALID_IMPORT_FOLDER, QVX_MB_OK);
        return;
    }
    std::vector<std::string> names;
    if (DIR* directory = ::opendir(m_folder.c_str()))
    {
        while (const dirent* entry = ::readdir(directory))
        {
            const std::string name = entry->d_name;
            // readdir gives bare names, so the folder is put in front for the check. The row later
            // keeps the bare name, and ImportRow adds the folder again.
            if (HasVisitFileExtension(name) && QVXFileExists(QVXWithTrailingSlash(m_folder) + name))
                names.push_back(name);
        }
        ::closedir(directory);
    }
    // readdir promises no order; sorting makes the files arrive in the same order each time.
    std::sort(names.begin(), names.end());
    if (names.empty())
        return;
    QVXShowWaitCursor(true);
    CProgressDlg adding(this, "Adding patients to the list");
    adding.SetRange(0, static_cast<int>(names.size()));
    adding.SetStep(1);
    int row = 0;
    for (const std::string& name : names)
    {
        // A cancel keeps the rows read so far. The grid grows by one row for each file, so no
        // blank rows are left for the files that were not reached.
        if (adding.IsCancelRequested())
            break;
        ++row;
        SetRowCount(row);
        QVXVisitArchive archive;
        std::string error;
        if (QVXReadVisitArchive(QVXWithTrailingSlash(m_folder) + name, archive, error))
        {
            const QVXOleDateTime visitTime = OleOf(archive.visitDateTime);
            const std::string sortText = VisitSortText(visitTime);
            SetCellText(ColumnID, row, Shown(archive.patientIDNum));
            SetCellText(ColumnLastName, row, Shown(archive.lastName));
            SetCellText(ColumnFirstName, row, Shown(archive.firstName));
            SetCellText(ColumnVisitDate, row, VisitDateText(visitTime));
            SetCellText(ColumnSortDate, row, sortText);
            // The comparison takes the number as the file holds it, not the text of the ID cell,
            // which Shown may have changed for display.
            SetCellText(ColumnStatus, row,
                        IsVisitInDatabase(archive.patientIDNum, sortText) ? IDS_EXISTS : "");
        }
        else
        {
            // A damaged file stays in the list, saying which and why; it
            // imports nothing.
            ShowFailure(row, name + ": " + error);
        }
        // Set for damaged files too: the name is what ImportRow needs to find the file, and a row
        // without one is refused there as unreadable.
        SetCellText(ColumnFileName, row, name);
        adding.SetStatusText(QString("Count: %1").arg(row));
        adding.StepIt();
    }
    QVXShowWaitCursor(false);
}

bool CImportPatientsDlg::RowInRange(int row) const
{
    // A date that is not valid leaves its side of the range open. The limits and the cell are
    // compared as text, which relies on VisitSortText giving strings that sort in order of time.
    // An empty sort cell fails as soon as there is a start limit, but passes when only an end
    // limit is set.
    const std::string start =
        m_startDate.GetStatus() == QVXOleDateTime::Status::Valid ? VisitSortText(m_startDate) : std::string();
    const std::string end =
        m_endDate.GetStatus() == QVXOleDateTime::Status::Valid ? VisitSortText(m_endDate) : std::string();
    const std::string text = CellText(ColumnSortDate, row);
    return (start.empty() || text >= start) && (end.empty() || text <= end);
}

void CImportPatientsDlg::ShowFailure(int row, const std::string& why)
{
    SetCellText(ColumnStatus, row, std::string(IDS_FAILED) + " " + why);
    // QTableWidget counts rows and columns from 0, the dialog from 1, hence both subtractions.
    // item() returns null for a cell that was never given an item, so the text is set first.
    Grid()->item(row - 1, ColumnStatus - 1)->setToolTip(QString::fromStdString(why));
}

// Returns the answer of m_question when one is set, without opening a dialog; otherwise that of
// CYesNoAllDlg. A dialog closed without being accepted gives -1, and ImportRow takes a negative
// answer as the wish to stop.
int CImportPatientsDlg::AskReplace(const QString& message)
{
    if (m_question)
        return m_question(message);
    CYesNoAllDlg dialog(message, this);
    return dialog.exec() == QDialog::Accepted ? dialog.GetAnswer() : -1;
}

// Imports the file of one row and counts it as imported, failed or not processed. replaceAll and
// skipAll belong to the whole run: a "to all" answer given here holds for the rows that follow.
// They are never both true, because once either is set no further question is asked.
CVisitFilesDlg::RowOutcome CImportPatientsDlg::ImportRow(int row, CProgressDlg& progress, bool& replaceAll,
                                                         bool& skipAll)
{
    const std::string path = QVXWithTrailingSlash(m_folder) + CellText(ColumnFileName, row);
    QVXVisitArchive archive;
    std::string error;
    if (CellText(ColumnFileName, row).empty() || !QVXReadVisitArchive(path, archive, error))
    {
        // The error is still empty when the row has no file name, since the archive was then never
        // read; the fixed text stands in for it.
        const std::string failure =
            CellText(ColumnFileName, row) + ": " + (error.empty() ? std::string(IDS_UNREADABLE_ROW) : error);
        ++m_counts.failed;
        m_counts.failures.push_back(failure);
        QVXMessageBox(failure, QVX_MB_OK);
        ShowFailure(row, failure);
        return RowOutcome::Handled;
    }
    const QVXOleDateTime visitTime = OleOf(archive.visitDateTime);
    const std::string dateText = VisitDateText(visitTime, true);
    progress.SetStatusText(
        QString::fromStdString(QVXFormat(IDS_STATUS_FORMAT, IDS_IMPORT, Shown(archive.firstName).c_str(),
                                         Shown(archive.lastName).c_str(), dateText.c_str())));
    // The list read at opening marks most stored visits; the import itself
    // finds the rest (a row imported a moment ago, a second copy of a file).
    bool exists = IsVisitInDatabase(archive.patientIDNum, VisitSortText(visitTime));
    QVXDbConnection* database = m_app.GetDataStore().GetPatientDatabase();
    bool imported = false;
    // Runs at most twice. With exists false the import is tried without a question; if the store
    // reports the visit as already there, exists turns true and the second pass asks, replaces or
    // skips. With replaceAll set, the first try still passes exists as false, and the second
    // replaces without asking.
    for (;;)
    {
        bool import = replaceAll || !exists;
        if (!import && !skipAll)
        {
            const int answer = AskReplace(QString::fromStdString(
                QVXFormat("The visit of %s %s on %s already exists. Do you want to replace it?",
                          Shown(archive.firstName).c_str(), Shown(archive.lastName).c_str(),
                          VisitDateText(visitTime).c_str())));
            // Stopping counts the row nowhere, so the summary's total covers only the rows settled
            // before it.
            if (answer < 0)
                return RowOutcome::StopHere;
            if (answer == CYesNoAllDlg::YesToAll)
                replaceAll = true;
            else if (answer == CYesNoAllDlg::NoToAll)
                skipAll = true;
            import = answer == CYesNoAllDlg::Yes || answer == CYesNoAllDlg::YesToAll;
        }
        if (!import)
        {
            ++m_counts.notProcessed;
            return RowOutcome::Handled;
        }
        bool alreadyStored = false;
        imported =
            database != nullptr && QVXImportVisit(*database, archive, exists, error, nullptr, &alreadyStored);
        // Leaves on success, on a failure other than "already stored", and after any try made with
        // exists true. The last condition keeps the loop from going round again.
        if (imported || !alreadyStored || exists)
            break;
        exists = true;
        SetCellText(ColumnStatus, row, IDS_EXISTS);
    }
    if (imported)
    {
        ++m_counts.imported;
        SetCellText(ColumnStatus, row, IDS_IMPORTED);
        // An earlier failed try may have left its reason as the tool tip of this cell.
        Grid()->item(row - 1, ColumnStatus - 1)->setToolTip(QString());
        return RowOutcome::Handled;
    }
    // Refused as an unreadable file is: the row, the message and the
    // summary name the file and the reason.
    ++m_counts.failed;
    if (error.empty())
        error = IDS_CANT_OPEN;
    const std::string failure = CellText(ColumnFileName, row) + ": " + error;
    m_counts.failures.push_back(failure);
    QVXMessageBox(failure, QVX_MB_OK);
    ShowFailure(row, failure);
    return RowOutcome::Handled;
}

void CImportPatientsDlg::OnImport()
{
    // Cleared before the first check, so a run that ends early does not keep the counts of the one
    // before.
    m_counts = Counts();
    if (!QVXFolderExists(m_folder))
    {
        QVXMessageBox(IDS_INVALID_IMPORT_FOLDER, QVX_MB_OK);
        return;
    }
    if (!m_app.OpenDataStore())
        return;
    // Declared outside the row function so that the answers last from row to row, and local so
    // that the next import asks again.
    bool replaceAll = false;
    bool skipAll = false;
    ForEachSelectedRow(IDS_IMPORTING_PATIENTS, [&](int row, CProgressDlg& progress)
                       { return ImportRow(row, progress, replaceAll, skipAll); });
    m_app.CloseDataStore();
    // With 3 imported, 1 failed and 2 not processed the summary says 6 handled. The imported ones
    // have no line of their own.
    const int handled = m_counts.imported + m_counts.failed + m_counts.notProcessed;
    std::string summary =
        QVXFormat("The import is complete.\n\nVisits handled: %d\nFailed: %d\nNot processed: %d", handled,
                  m_counts.failed, m_counts.notProcessed);
    if (!m_counts.failures.empty())
        summary += "\n";
    for (const std::string& failure : m_counts.failures)
        summary += "\n" + failure;
    QVXMessageBox(summary, QVX_MB_OK, QVX_MB_ICONINFORMATION);
    ClearSelection();
}
