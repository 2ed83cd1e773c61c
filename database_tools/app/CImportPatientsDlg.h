#pragma once

#include "CVisitListDlg.h"

#include <functional>

class QLineEdit;

// Lists the visit files (".cow") of a folder with the patient and visit
// each holds, marks those already stored, and imports the selected ones,
// asking before it replaces a stored visit.
class CImportPatientsDlg : public CVisitListDlg
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_DONE = 2,
        IDC_START_EDIT = 1006,
        IDC_END_EDIT = 1007,
        IDC_BROWSE = 1014,
        IDC_FOLDER = 1026,
        IDC_IMPORT = 1027,
        IDC_START = 1022,
        IDC_END = 1023,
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
    void OnFolderChosen(const std::string& folder);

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
    };
    const Counts& LastCounts() const { return m_counts; }
    const std::string& Folder() const { return m_folder; }

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    void done(int result) override;
    bool RowInRange(int row) const override;

private:
    bool IsVisitInDatabase(const std::string& idNumber, const std::string& sortText) const;
    int AskReplace(const QString& message);
    void OnBrowse();

    std::string m_folder;
    QLineEdit* m_folderEdit = nullptr;
    std::function<int(const QString& message)> m_question;
    Counts m_counts;
};
