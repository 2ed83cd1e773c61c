#pragma once

#include "CVisitFilesDlg.h"

#include <functional>
#include <string>
#include <vector>

// Lists the visit files (".cow") of a folder with the patient and visit
// each holds, marks those already stored, and imports the selected ones,
// asking before it replaces a stored visit.
class CImportPatientsDlg : public CVisitFilesDlg
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_FOLDER = 1026,
        IDC_IMPORT = 1027,
    };
    enum Column
    {
        ColumnID = 1,
        ColumnLastName,
        ColumnFirstName,
        ColumnVisitDate,
        ColumnStatus,
        ColumnFileName,
        ColumnSortDate,
    };

    CImportPatientsDlg(CStravoToolsApp& app, QWidget* parent = nullptr);
    ~CImportPatientsDlg() override;

    void OnImport();
    void FillFileList();

    // The question for a visit that exists: gives a CYesNoAllDlg answer, or
    // -1 for cancel. Tests answer it; by default the dialog asks.
    void SetReplaceQuestion(std::function<int(const QString& message)> question)
    {
        m_question = std::move(question);
    }

    struct Counts
    {
        int imported = 0;
        int failed = 0;
        int notProcessed = 0;
        // "file: reason" of each failed row, in order.
        std::vector<std::string> failures;
    };
    const Counts& LastCounts() const { return m_counts; }

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    bool RowInRange(int row) const override;
    void FolderChanged() override;

private:
    bool IsVisitInDatabase(const std::string& idNumber, const std::string& sortText) const;
    int AskReplace(const QString& message);
    // "<Failed>" and why, in the row's status and its tooltip.
    void ShowFailure(int row, const std::string& why);
    RowOutcome ImportRow(int row, CProgressDlg& progress, bool& replaceAll, bool& skipAll);

    std::function<int(const QString& message)> m_question;
    Counts m_counts;
};
