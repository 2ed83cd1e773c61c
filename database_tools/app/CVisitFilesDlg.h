#pragma once

#include "CVisitListDlg.h"

#include <functional>
#include <string>

class CProgressDlg;
class QLineEdit;

// What the export and import dialogs share beyond the visit list: a folder
// of visit files, chosen with the folder browser and remembered in the
// settings, and a run over the selected rows under a progress window whose
// cancel the user confirms.
class CVisitFilesDlg : public CVisitListDlg
{
    Q_OBJECT

public:
    enum SharedControlId
    {
        IDC_DONE = 2,
        IDC_BROWSE = 1014,
    };

    // A cancelled browser gives an empty folder, which keeps the one there.
    void OnFolderChosen(const std::string& folder);
    const std::string& Folder() const { return m_folder; }
    // Called after each step of the progress window, which the run owns.
    void SetStepWatch(std::function<void(CProgressDlg&)> watch) { m_stepWatch = std::move(watch); }

protected:
    CVisitFilesDlg(CStravoToolsApp& app, CStravoToolsRegistry::ListSettings& list, std::string& folderSetting,
                   QWidget* parent);
    ~CVisitFilesDlg() override;

    // The grid of both lists: patient number, last name, first name, visit
    // date and status shown, then the hidden columns; the name, date and
    // status columns sort with the hidden sort text of the visit's date.
    void BuildFileGrid(const QRect& units, const std::vector<ColumnSpec>& hidden, int sortDateColumn);
    // The date controls, the read-only folder edit and its browse button,
    // the action button (the default) that runs the command, and Done.
    void AttachFileControls(int folderId, int actionId, std::function<void()> action);
    // The remembered folder, shown.
    void ShowRememberedFolder();
    // After the user chose a folder.
    virtual void FolderChanged() {}
    void done(int result) override;

    enum class RowOutcome
    {
        Handled,
        StopHere
    };
    // Each selected row in turn, under a progress window with the caption
    // whose range is the selected-row count. Before each row a cancel the
    // user confirms ends the run; each row handled advances the bar by one
    // step; StopHere ends the run at once, without a step.
    void ForEachSelectedRow(const char* caption,
                            const std::function<RowOutcome(int row, CProgressDlg&)>& handle);

    std::string m_folder;

private:
    void OnBrowse();

    std::string& m_folderSetting;
    QLineEdit* m_folderEdit = nullptr;
    std::function<void(CProgressDlg&)> m_stepWatch;
};
