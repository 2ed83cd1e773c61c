#pragma once

#include "QVXTouchPage.h"

#include <string>

class CStravoToolsApp;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Backs the patient database up: the common backup (the previous one kept
// as Temp.bak), a new time-stamped one, one replacing a chosen time-stamped
// backup, or deletes a chosen one.
class CBackupDBDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    enum Kind
    {
        CommonBackup = 0,
        NewBackup = 1,
        ReplaceBackup = 2,
        DeleteBackup = 3,
    };
    enum ControlId
    {
        IDC_DONE = 2,
        IDC_BACKUP = 1003,
        IDC_COMMON = 1010,
        IDC_NEW = 1011,
        IDC_REPLACE = 1012,
        IDC_BACKUPS = 1013,
        IDC_BROWSE = 1014,
        IDC_FOLDER = 1015,
        IDC_DELETE = 1016,
    };

    CBackupDBDlg(CStravoToolsApp& app, QWidget* parent = nullptr);
    ~CBackupDBDlg() override;

    void OnBackup();
    void SetKind(int kind);
    // The folder chosen in the browser ("" when it was cancelled).
    void OnFolderChosen(const std::string& folder);
    void FillBackupList();

    QRadioButton* KindButton(int kind) const { return m_kinds[kind]; }
    QComboBox* Backups() const { return m_backups; }
    QPushButton* BackupButton() const { return m_backupButton; }
    QLineEdit* FolderEdit() const { return m_folderEdit; }
    const std::string& Folder() const { return m_folder; }

protected:
    void CreateControls() override;
    void LoadSettings() override;
    void done(int result) override;

private:
    void UpdateControls();
    void BackupCommon();
    void BackupNew(const std::string& replacedTitle);
    bool DeleteBackupFile(const std::string& path);
    void OnBrowse();

    CStravoToolsApp& m_app;
    int m_kind = CommonBackup;
    std::string m_folder;
    QRadioButton* m_kinds[4] = {};
    QComboBox* m_backups = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QPushButton* m_backupButton = nullptr;
};
