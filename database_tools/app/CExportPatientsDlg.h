#pragma once

#include "CVisitFilesDlg.h"

class QCheckBox;
class QRadioButton;

// Writes the selected visits into files of the export folder: a visit file
// (".cow", the visit archive) that the import reads, or a summary (".sum")
// for a hospital information system; optionally deletes each visit after
// it was written.
class CExportPatientsDlg : public CVisitFilesDlg
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_FOLDER = 1020,
        IDC_EXPORT = 1025,
        IDC_DELETE_AFTER = 1104,
    };
    enum Column
    {
        ColumnID = 1,
        ColumnLastName,
        ColumnFirstName,
        ColumnVisitDate,
        ColumnStatus,
        ColumnPatientKey,
        ColumnDTXName,
        ColumnVisitKey,
        ColumnSortDate,
        ColumnIndex,
    };
    // Target 0 writes a summary; the others a visit file.
    static constexpr int targetCount = 6;
    static constexpr int summaryTarget = 0;
    static constexpr int currentVersionTarget = 1;

    CExportPatientsDlg(CStravoToolsApp& app, QWidget* parent = nullptr);
    ~CExportPatientsDlg() override;

    void OnExport();
    void FillGrid() override;
    void SetTarget(int target);
    void SetDeleteAfterExport(bool on);

    int Target() const { return m_target; }
    QRadioButton* TargetButton(int target) const { return m_targets[target]; }
    QCheckBox* DeleteAfterExport() const { return m_deleteAfter; }

    // The file names the export gives: the summary's from the last name and
    // the visit's time, the visit file's from its data-file name; each
    // passes the file-name sanitiser.
    static std::string SummaryFileStem(const std::string& lastName, const std::string& sortText);
    static std::string VisitFileStem(const std::string& dtxName);

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    void done(int result) override;
    const QVXPatientVisit* RowVisit(int row) const override;

private:
    enum class ExportOutcome
    {
        Failed,
        Exported,
        // The file is written; the visit stayed in the database.
        ExportedNotDeleted,
    };
    ExportOutcome ExportVisit(int row, std::string& path, std::string& error);

    int m_target = currentVersionTarget;
    bool m_deleteAfterExport = false;
    QRadioButton* m_targets[targetCount] = {};
    QCheckBox* m_deleteAfter = nullptr;
};
