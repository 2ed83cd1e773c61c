/*
 * Writes the selected visits into files of the export folder and can delete each visit once its
 * file has been written. OnExport checks the folder, asks for confirmation where visits would be
 * deleted, opens the data store and hands each selected row to ExportVisit, whose outcome goes
 * into the status column. ExportVisit takes the keys from the row's cells, builds the bytes for
 * the chosen target, writes a temporary file and publishes it under its final name. When deletion
 * is on, the list is reloaded at the end and the statuses are put back on the rows that remain.
 */
#include "CExportPatientsDlg.h"

#include "CProgressDlg.h"
#include "CStravoToolsApp.h"
#include "CStravoToolsStrings.h"
#include "QVXPatientFileNames.h"
#include "QVXSafeFiles.h"
#include "QVXVisitArchive.h"

#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXUIHooks.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <map>
#include <string>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {0, QVXControlKind::GroupBox, 0, "Export to version", {4, 49, 248, 47}},
    {0, QVXControlKind::GroupBox, 0, "Start date", {19, 97, 100, 27}},
    {CExportPatientsDlg::IDC_START_EDIT, QVXControlKind::Edit, 0, nullptr, {25, 107, 48, 12}},
    {CExportPatientsDlg::IDC_START, QVXControlKind::Button, 0, "...", {78, 107, 35, 13}},
    {0, QVXControlKind::GroupBox, 0, "End date", {136, 98, 100, 27}},
    {CExportPatientsDlg::IDC_END_EDIT, QVXControlKind::Edit, 0, nullptr, {144, 108, 48, 12}},
    {CExportPatientsDlg::IDC_END, QVXControlKind::Button, 0, "...", {197, 108, 35, 13}},
    {0, QVXControlKind::GroupBox, 0, "Export directory", {4, 125, 249, 27}},
    {CExportPatientsDlg::IDC_FOLDER, QVXControlKind::Edit, 0, nullptr, {7, 134, 215, 14}},
    {CExportPatientsDlg::IDC_BROWSE, QVXControlKind::Button, 0, "...", {226, 134, 21, 14}},
    {CExportPatientsDlg::IDC_EXPORT, QVXControlKind::Button, 0, "Export", {36, 171, 75, 14}},
    {CExportPatientsDlg::IDC_DONE, QVXControlKind::Button, 0, "Done", {144, 171, 75, 14}},
};

// One radio button for an export target. The position in TARGET_BUTTONS is the target number that
// SetTarget takes, so entry 0 must stay the summary and entry 1 the current version, as the
// constants of the class say. The id only becomes the object name of the button.
struct TargetButton
{
    int id;
    const char* caption;
    QRect units;
    bool shown;
};
const TargetButton TARGET_BUTTONS[CExportPatientsDlg::targetCount] = {
    {1033, "Stravo HIS (Sum)", {11, 58, 120, 10}, true},
    {1028, "Stravo 1.2 (Current Version)", {11, 70, 120, 10}, true},
    {1032, "Stravo 1.0", {11, 83, 120, 10}, true},
    {1029, "Kelvra 6.2C or Greater", {142, 58, 104, 10}, true},
    {1031, "Kelvra 6.2", {142, 70, 104, 10}, false},
    {1030, "Kelvra 6.2A/B", {142, 83, 104, 10}, false},
};

// The summary is plain text with one "name=value" pair on each line, the last line ended as well.
// The values go in as they are, without escaping, and the date is the text of the row's visible
// date cell.
std::string SummaryText(const QVXVisitArchive& archive, const std::string& visitDate)
{
    return "PatientIDNum=" + archive.patientIDNum + "\nPatientLastName=" + archive.lastName +
           "\nPatientFirstName=" + archive.firstName + "\nVisitDateTime=" + visitDate + "\n";
}
} // namespace

CExportPatientsDlg::CExportPatientsDlg(CStravoToolsApp& app, QWidget* parent)
    : CVisitFilesDlg(app, app.GetSettings().Export, app.GetSettings().strExportPath, parent)
{
    setWindowTitle("Export Patients");
}

CExportPatientsDlg::~CExportPatientsDlg() = default;

std::string CExportPatientsDlg::SummaryFileStem(const std::string& lastName, const std::string& sortText)
{
    // The last name and the sortable time are joined before the sanitiser runs, so it sees the
    // whole stem. The fallback keeps the name from consisting of the extension alone.
    std::string stem = SanitizeFileNamePart(lastName + "_" + sortText);
    return stem.empty() ? "_" : stem;
}

std::string CExportPatientsDlg::VisitFileStem(const std::string& dtxName)
{
    // Only the last dot counts: "a.b.dtx" passes "a.b" to the sanitiser. A name such as ".dtx"
    // leaves an empty part, just as a name without a dot does.
    const size_t dot = dtxName.rfind('.');
    std::string stem =
        SanitizeFileNamePart(dot == std::string::npos ? std::string() : dtxName.substr(0, dot));
    // A data-file name without a dot gives a name of the extension alone;
    // a visible stem is kinder to the user.
    return stem.empty() ? "visit" : stem;
}

void CExportPatientsDlg::CreateControls()
{
    BuildControls(CONTROLS);
    BuildFileGrid(
        {5, 0, 246, 49},
        {{"", false, false}, {"", false, false}, {"", false, true}, {"", false, false}, {"", false, true}},
        ColumnSortDate);
    // A button is made for each target, also for 4 and 5, which are not shown. SetTarget walks the
    // whole array without a null check, so no entry may be left out.
    for (int target = 0; target < targetCount; ++target)
    {
        m_targets[target] = new QRadioButton(TARGET_BUTTONS[target].caption, this);
        m_targets[target]->setObjectName(QString::number(TARGET_BUTTONS[target].id));
        m_targets[target]->setGeometry(Builder().Pixels(TARGET_BUTTONS[target].units));
        m_targets[target]->setVisible(TARGET_BUTTONS[target].shown);
        m_targets[target]->setEnabled(TARGET_BUTTONS[target].shown);
        // The handler hangs on clicked, which Qt emits for the user's clicks but not for
        // setChecked. SetTarget can therefore set the buttons without calling itself again; the
        // check box below relies on the same rule.
        connect(m_targets[target], &QRadioButton::clicked, this, [this, target]() { SetTarget(target); });
    }
    m_deleteAfter = new QCheckBox("Delete Patient After Export", this);
    m_deleteAfter->setObjectName(QString::number(IDC_DELETE_AFTER));
    m_deleteAfter->setGeometry(Builder().Pixels({21, 154, 223, 15}));
    connect(m_deleteAfter, &QCheckBox::clicked, this, [this](bool on) { SetDeleteAfterExport(on); });
    AttachFileControls(IDC_FOLDER, IDC_EXPORT, [this]() { OnExport(); });
}

void CExportPatientsDlg::FillFromDomain()
{
    m_setUp = true;
    LoadVisitList();
    FillGrid();
    SortGrid(m_list.nSortCol);
    ShowRememberedFolder();
    // The delete choice is taken from the settings, where done() stores it when the dialog ends.
    // The target is not remembered: it starts at the current version each time the dialog is
    // filled.
    SetDeleteAfterExport(m_app.GetSettings().bDeletePatient != 0);
    SetTarget(currentVersionTarget);
    UpdateActionButton();
    m_setUp = false;
}

void CExportPatientsDlg::done(int result)
{
    m_app.GetSettings().bDeletePatient = m_deleteAfterExport ? 1 : 0;
    CVisitFilesDlg::done(result);
}

void CExportPatientsDlg::SetTarget(int target)
{
    m_target = target;
    for (int index = 0; index < targetCount; ++index)
        m_targets[index]->setChecked(index == target);
}

void CExportPatientsDlg::SetDeleteAfterExport(bool on)
{
    m_deleteAfterExport = on;
    m_deleteAfter->setChecked(on);
}

void CExportPatientsDlg::FillGrid()
{
    SetRowCount(m_visits.GetCount());
    for (int index = 0; index < m_visits.GetCount(); ++index)
    {
        const QVXPatientVisit& visit = *m_visits.GetItemAs(index);
        const int row = index + 1;
        SetCellText(ColumnID, row, visit.GetPatientIDNum());
        SetCellText(ColumnLastName, row, visit.GetPatientLastName());
        SetCellText(ColumnFirstName, row, visit.GetPatientFirstName());
        SetCellText(ColumnVisitDate, row, VisitDateText(visit.GetVisitDateTime()));
        SetCellText(ColumnStatus, row, "");
        // From here on the cells serve the code. ExportVisit reads the two keys, the data-file
        // name and the sortable date from the row, and OnExport uses the visit key to find a row
        // again after a reload.
        SetCellText(ColumnPatientKey, row, visit.GetPatientGUID().GetKey());
        SetCellText(ColumnDTXName, row, visit.GetDTXName());
        SetCellText(ColumnVisitKey, row, std::to_string(visit.GetPatVisitID().GetLongKey()));
        SetCellText(ColumnSortDate, row, VisitSortText(visit.GetVisitDateTime()));
        SetCellText(ColumnIndex, row, std::to_string(index));
    }
}

const QVXPatientVisit* CExportPatientsDlg::RowVisit(int row) const
{
    // The row may have moved in a sort, so the visit is found by the index kept in its cell. An
    // index outside the list gives null.
    const long index = CellNumber(ColumnIndex, row);
    return index >= 0 && index < m_visits.GetCount() ? m_visits.GetItemAs(static_cast<int>(index)) : nullptr;
}

// Exports the visit of one row. On success path holds the name the file was given, and on
// ExportedNotDeleted error names that file too. The steps run in a fixed order: read, write a
// temporary file, publish, delete. Each failure before the deletion returns Failed, so the visit
// is deleted only when its file already has its final name.
CExportPatientsDlg::ExportOutcome CExportPatientsDlg::ExportVisit(int row, std::string& path,
                                                                  std::string& error)
{
    QVXDbConnection* database = m_app.GetDataStore().GetPatientDatabase();
    QVXVisitArchive archive;
    if (database == nullptr ||
        !QVXExportVisit(*database, CellText(ColumnPatientKey, row),
                        static_cast<int32_t>(CellNumber(ColumnVisitKey, row)), archive, error))
        return ExportOutcome::Failed;
    // Only target 0 is told apart: targets 1 to 5 all write the same encoded archive.
    const bool summary = m_target == summaryTarget;
    const std::string bytes =
        summary ? SummaryText(archive, CellText(ColumnVisitDate, row)) : archive.Encode();
    // The workstation gives a visit no data-file name: the file is named
    // after the patient and the visit's time, as a summary is.
    const std::string dtxName = CellText(ColumnDTXName, row);
    const std::string stem = summary || dtxName.empty() ? SummaryFileStem(CellText(ColumnLastName, row),
                                                                          CellText(ColumnSortDate, row))
                                                        : VisitFileStem(dtxName);
    std::string temporary;
    if (!QVXWriteTemporaryFile(m_folder, bytes, temporary, error))
        return ExportOutcome::Failed;
    // An earlier export of the same name stays; this one gets a new name.
    if (!QVXPublishWithoutReplacing(temporary, m_folder, stem,
                                    summary ? QVXSummaryFileExtension : QVXVisitFileExtension, path, error))
        return ExportOutcome::Failed;
    // A summary never leads to a deletion, even with the box ticked, since it holds only four
    // fields of the visit and could not be imported again.
    if (!summary && m_deleteAfterExport &&
        !m_app.GetDataStore().DeletePatientVisit(CellText(ColumnPatientKey, row),
                                                 static_cast<int32_t>(CellNumber(ColumnVisitKey, row))))
    {
        error = QVXFormat("The visit was exported to %s but could not be deleted: %s", path.c_str(),
                          m_app.GetDataStore().GetLastError().c_str());
        return ExportOutcome::ExportedNotDeleted;
    }
    return ExportOutcome::Exported;
}

void CExportPatientsDlg::OnExport()
{
    if (!QVXFolderExists(m_folder))
    {
        QVXMessageBox(IDS_INVALID_EXPORT_FOLDER, QVX_MB_OK);
        return;
    }
    // The question is asked only where ExportVisit would delete: a visit-file target with the box
    // ticked. An answer other than Yes ends the export before the data store is opened.
    if (m_target > summaryTarget && m_deleteAfterExport &&
        QVXMessageBox(IDS_CONFIRM_DELETE_AFTER_EXPORT, QVX_MB_YESNO, QVX_MB_ICONQUESTION, QVX_IDNO) !=
            QVX_IDYES)
        return;
    if (!m_app.OpenDataStore())
        return;
    ForEachSelectedRow(
        IDS_EXPORTING_PATIENTS,
        [this](int row, CProgressDlg& progress)
        {
            progress.SetStatusText(QString::fromStdString(
                QVXFormat(IDS_STATUS_FORMAT, IDS_EXPORTING, CellText(ColumnFirstName, row).c_str(),
                          CellText(ColumnLastName, row).c_str(), CellText(ColumnVisitDate, row).c_str())));
            std::string path;
            std::string error;
            QVXShowWaitCursor(true);
            const ExportOutcome outcome = ExportVisit(row, path, error);
            // The wait cursor is taken back before a message can appear, so the user does not
            // answer a message box under it.
            QVXShowWaitCursor(false);
            if (outcome != ExportOutcome::Exported)
                QVXMessageBox(error, QVX_MB_OK);
            SetCellText(ColumnStatus, row,
                        outcome == ExportOutcome::Exported             ? IDS_EXPORTED
                        : outcome == ExportOutcome::ExportedNotDeleted ? IDS_EXPORTED_NOT_DELETED
                                                                       : IDS_FAILED);
            // A failed row counts as handled as well: its failure is in the status cell, and the
            // rows after it still get their turn.
            return RowOutcome::Handled;
        });
    if (m_deleteAfterExport)
    {
        // The deleted visits leave the list; the rows that stay keep what
        // their export said ("<Exported, not deleted>", "<Failed>").
        std::map<std::string, std::string> statuses;
        // Statuses are kept by visit key, not by row number, because the rows close up when visits
        // leave. If row 1 was deleted and row 2 failed, the failed visit may come back as row 1
        // and still finds its text. Rows that were not exported have an empty status and are left
        // out.
        for (int row = 1; row <= RowCount(); ++row)
            if (!CellText(ColumnStatus, row).empty())
                statuses[CellText(ColumnVisitKey, row)] = CellText(ColumnStatus, row);
        // The reload runs while the data store is still open, so the close has to stay below it.
        ReloadList();
        for (int row = 1; row <= RowCount(); ++row)
            if (const auto status = statuses.find(CellText(ColumnVisitKey, row)); status != statuses.end())
                SetCellText(ColumnStatus, row, status->second);
    }
    m_app.CloseDataStore();
    ClearSelection();
}
