/*
 * Declares the restore dialog, whose public handlers let a caller choose a method and folder and
 * start a restore without going through the widgets.
 */
#pragma once

#include "QVXTouchPage.h"

#include <string>

class CStravoToolsApp;
class QComboBox;
class QLineEdit;
class QRadioButton;

// Restores the patient database from the common backup, a time-stamped
// backup, or the empty template (then with a first site and this
// workstation).
class CRestoreDBDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    // The values serve as index into m_methods and as the number kept in the settings, so
    // renumbering them would change what a stored choice means.
    enum Method
    {
        NewDatabase = 0,
        CommonBackup = 1,
        ExistingBackup = 2,
    };
    enum ControlId
    {
        IDC_DONE = 2,
        IDC_COMMON = 1010,
        IDC_BROWSE = 1014,
        IDC_NEW_DATABASE = 1016,
        IDC_EXISTING = 1017,
        IDC_BACKUPS = 1018,
        IDC_FOLDER = 1019,
        IDC_RESTORE = 1021,
        IDC_SITE_NAME = 1029,
    };
    static constexpr int maximumSiteNameLength = 80;

    CRestoreDBDlg(CStravoToolsApp& app, QWidget* parent = nullptr);
    ~CRestoreDBDlg() override;

    void OnRestore();
    void SetMethod(int method);
    void OnFolderChosen(const std::string& folder);

    // Takes a Method value; the index is not checked, and the pointer is null until CreateControls
    // has run.
    QRadioButton* MethodButton(int method) const { return m_methods[method]; }
    QComboBox* Backups() const { return m_backups; }
    QLineEdit* SiteName() const { return m_siteName; }

protected:
    void CreateControls() override;
    void LoadSettings() override;
    void done(int result) override;

private:
    void UpdateControls();
    void FillBackupList();
    bool RestoreFile(const std::string& file);
    void StoreNewSiteAndWorkstation();
    void OnBrowse();

    CStravoToolsApp& m_app;
    int m_method = NewDatabase;
    // Expected to end in a slash, since file names are appended directly. OnFolderChosen sees to
    // that for a newly picked folder.
    std::string m_folder;
    QRadioButton* m_methods[3] = {};
    QComboBox* m_backups = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QLineEdit* m_siteName = nullptr;
};
