/*
 * Runs the dialog that makes, replaces and deletes database backups in a chosen folder. The state
 * is the kind of action in m_kind and the folder in m_folder: LoadSettings takes both from the
 * settings, UpdateControls shows them in the widgets, and done writes them back. OnBackup picks
 * the action by m_kind; replacing is a new backup followed by the deletion of the old one. Backups
 * are written under a temporary name first and then published under their final one. Paths are
 * built by appending names to m_folder, so it has to end in a slash.
 */
#include "CBackupDBDlg.h"

#include "CStravoToolsApp.h"
#include "CStravoToolsStrings.h"
#include "QVXBackupCommands.h"
#include "QVXDatabaseBackup.h"
#include "QVXSafeFiles.h"

#include "QVXClock.h"
#include "QVXFormat.h"
#include "QVXUIHooks.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace
{
// The four option buttons are missing here because CreateControls builds them from KIND_BUTTONS.
// The list of backups at height 84 lies between the buttons for replacing and deleting, which both
// use it.
const QVXControlEntry CONTROLS[] = {
    {0, QVXControlKind::GroupBox, 0, "Backup Selection", {7, 3, 242, 122}},
    {CBackupDBDlg::IDC_BACKUPS, QVXControlKind::ComboBox, 0, nullptr, {40, 84, 180, 14}},
    {0, QVXControlKind::GroupBox, 0, "Backup Directory", {7, 127, 242, 35}},
    {CBackupDBDlg::IDC_FOLDER, QVXControlKind::Edit, 0, nullptr, {11, 140, 210, 14}},
    {CBackupDBDlg::IDC_BROWSE, QVXControlKind::Button, 0, "...", {225, 140, 21, 14}},
    {CBackupDBDlg::IDC_BACKUP, QVXControlKind::Button, 0, "Backup", {43, 171, 75, 14}},
    {CBackupDBDlg::IDC_DONE, QVXControlKind::Button, 0, "Done", {137, 171, 75, 14}},
};

struct KindButton
{
    int id;
    const char* caption;
    QRect units;
};
// The position in this array is the value stored in m_kind, so the order has to match the
// constants CommonBackup, NewBackup, ReplaceBackup and DeleteBackup.
const KindButton KIND_BUTTONS[4] = {
    {CBackupDBDlg::IDC_COMMON, "Common Backup (ie. Backup.bak)", {20, 16, 220, 14}},
    {CBackupDBDlg::IDC_NEW, "New Backup (ie. Backup_YYYYMMDD_HHMMSS)", {20, 36, 220, 14}},
    {CBackupDBDlg::IDC_REPLACE, "Replace Existing Backup", {20, 56, 220, 14}},
    {CBackupDBDlg::IDC_DELETE, "Delete Backup", {20, 104, 220, 14}},
};

// The title becomes part of the path of a file to be deleted. An empty one would leave only the
// extension, and one with a slash could lead out of the backup folder, so "", "a/b", "." and ".."
// are refused.
bool IsPlainTitle(const std::string& title)
{
    return !title.empty() && title.find('/') == std::string::npos && title != "." && title != "..";
}
} // namespace

CBackupDBDlg::CBackupDBDlg(CStravoToolsApp& app, QWidget* parent) : QVXTouchPage(parent), m_app(app)
{
    setWindowTitle("Backup DB");
}

CBackupDBDlg::~CBackupDBDlg() = default;

void CBackupDBDlg::CreateControls()
{
    BuildControls(CONTROLS);
    for (int kind = 0; kind < 4; ++kind)
    {
        m_kinds[kind] = new QRadioButton(KIND_BUTTONS[kind].caption, this);
        m_kinds[kind]->setObjectName(QString::number(KIND_BUTTONS[kind].id));
        m_kinds[kind]->setGeometry(Builder().Pixels(KIND_BUTTONS[kind].units));
        // The kind is captured by value, because the loop variable has changed or is gone by the
        // time a button is clicked.
        connect(m_kinds[kind], &QRadioButton::clicked, this, [this, kind]() { SetKind(kind); });
    }
    m_backups = ControlAs<QComboBox>(IDC_BACKUPS);
    m_folderEdit = ControlAs<QLineEdit>(IDC_FOLDER);
    // The folder changes only through the browse button, so that OnFolderChosen can add the
    // trailing slash.
    m_folderEdit->setReadOnly(true);
    m_backupButton = ControlAs<QPushButton>(IDC_BACKUP);
    m_backupButton->setDefault(true);
    connect(m_backupButton, &QPushButton::clicked, this, &CBackupDBDlg::OnBackup);
    connect(ControlAs<QPushButton>(IDC_BROWSE), &QPushButton::clicked, this, &CBackupDBDlg::OnBrowse);
    connect(ControlAs<QPushButton>(IDC_DONE), &QPushButton::clicked, this, &QDialog::accept);
}

void CBackupDBDlg::LoadSettings()
{
    const CStravoToolsRegistry& settings = m_app.GetSettings();
    // The dialog opens on making a backup: a remembered Delete would leave
    // one Enter from deleting the first backup of the list.
    m_kind = settings.nBackupSelection >= CommonBackup && settings.nBackupSelection < DeleteBackup
                 ? settings.nBackupSelection
                 : CommonBackup;
    m_folder = settings.strBackupPath;
    FillBackupList();
    UpdateControls();
}

// QDialog sends both accept and reject through done, so the kind and the folder are remembered
// however the dialog is closed.
void CBackupDBDlg::done(int result)
{
    m_app.GetSettings().nBackupSelection = m_kind;
    m_app.GetSettings().strBackupPath = m_folder;
    QVXTouchPage::done(result);
}

void CBackupDBDlg::UpdateControls()
{
    // setChecked does not emit clicked, so this does not call SetKind again.
    for (int kind = 0; kind < 4; ++kind)
        m_kinds[kind]->setChecked(kind == m_kind);
    m_folderEdit->setText(QString::fromStdString(m_folder));
    m_backups->setEnabled(m_kind == ReplaceBackup || m_kind == DeleteBackup);
    m_backupButton->setText(m_kind == DeleteBackup ? IDS_DELETE_BUTTON : IDS_BACKUP_BUTTON);
}

void CBackupDBDlg::SetKind(int kind)
{
    m_kind = kind;
    UpdateControls();
}

// Reads the titles from the folder again. The list is emptied first, so the first title becomes
// the selected one and an earlier choice is lost.
void CBackupDBDlg::FillBackupList()
{
    m_backups->clear();
    QVXKeepBackupsToTheirOwner(m_folder);
    for (const std::string& title : QVXListTimeStampedBackups(m_folder))
        m_backups->addItem(QString::fromStdString(title));
}

void CBackupDBDlg::OnBrowse()
{
    // A cancelled dialog gives an empty string, which OnFolderChosen takes as no change of folder.
    const QString chosen =
        QFileDialog::getExistingDirectory(this, IDS_SELECT_FOLDER, QString::fromStdString(m_folder));
    OnFolderChosen(chosen.toStdString());
}

void CBackupDBDlg::OnFolderChosen(const std::string& folder)
{
    // An empty name keeps the present folder, but the list is still read again below.
    if (!folder.empty())
        m_folder = QVXWithTrailingSlash(folder);
    FillBackupList();
    UpdateControls();
}

// Returns true when the file is gone afterwards, so one that did not exist counts as deleted.
// After any other error the user has already been told, and the caller need not report it.
bool CBackupDBDlg::DeleteBackupFile(const std::string& path)
{
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    QVXMessageBox(QVXFormat(IDS_CANT_DELETE_FILE, path.c_str()), QVX_MB_OK);
    return false;
}

// Keeps two generations: the common backup becomes the previous one and the new backup takes its
// place. The old previous backup is deleted first; if that fails, nothing else is touched.
void CBackupDBDlg::BackupCommon()
{
    const std::string path = m_folder + QVXCommonBackupName;
    const std::string previous = m_folder + QVXPreviousBackupName;
    if (QVXFileExists(previous) && ::unlink(previous.c_str()) != 0)
    {
        QVXMessageBox(QVXFormat(IDS_CANT_DELETE_FILE, previous.c_str()), QVX_MB_OK);
        return;
    }
    // The new backup is made first: a failure leaves the common backup
    // there is as it was.
    std::string temporary;
    std::string error;
    if (!QVXMakeBackup(this, m_folder, temporary, error))
    {
        QVXMessageBox(error, QVX_MB_OK);
        return;
    }
    // Remembered now, because after the rename the path no longer shows whether there was a common
    // backup to put back.
    const bool hadCommon = QVXFileExists(path);
    // If the common backup cannot be moved aside, it stays where it is and the new temporary file
    // is deleted.
    if (hadCommon && std::rename(path.c_str(), previous.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        QVXMessageBox(QVXFormat(IDS_CANT_RENAME_FILE, path.c_str(), previous.c_str()), QVX_MB_OK);
        return;
    }
    if (!QVXPublishReplacing(temporary, path, error))
    {
        // Publishing failed after the common backup was moved aside, so it is moved back to its
        // old name.
        if (hadCommon)
            std::rename(previous.c_str(), path.c_str());
        QVXMessageBox(error, QVX_MB_OK);
        return;
    }
    QVXMessageBox(QVXFormat(IDS_BACKED_UP, path.c_str()), QVX_MB_OK);
}

// Makes a backup named after the local time. With a title, it then deletes that older backup; an
// empty title means there is nothing to replace.
void CBackupDBDlg::BackupNew(const std::string& replacedTitle)
{
    std::string temporary;
    std::string error;
    if (!QVXMakeBackup(this, m_folder, temporary, error))
    {
        QVXMessageBox(error, QVX_MB_OK);
        return;
    }
    // Two backups in one second get two names.
    std::string path;
    if (!QVXPublishWithoutReplacing(temporary, m_folder,
                                    QVXTimeStampedBackupStem(QVXGetWallClock().LocalNow()),
                                    QVXBackupExtension, path, error))
    {
        QVXMessageBox(error, QVX_MB_OK);
        return;
    }
    QVXMessageBox(QVXFormat(IDS_BACKED_UP, path.c_str()), QVX_MB_OK);
    // The old backup goes only after the new one is in place, so a failure above leaves it
    // untouched. Since publishing does not reuse an existing name, the file deleted here cannot be
    // the new one.
    if (!replacedTitle.empty())
        DeleteBackupFile(m_folder + replacedTitle + QVXBackupExtension);
    FillBackupList();
}

void CBackupDBDlg::OnBackup()
{
    QVXShowWaitCursor(true);
    // Empty when the folder has no backups; IsPlainTitle then refuses it in the two cases that use
    // it.
    const std::string chosen = m_backups->currentText().toStdString();
    switch (m_kind)
    {
    case CommonBackup:
        BackupCommon();
        break;
    case NewBackup:
        BackupNew({});
        break;
    case ReplaceBackup:
        if (!IsPlainTitle(chosen))
            QVXMessageBox(IDS_NO_BACKUP_SELECTED, QVX_MB_OK);
        else
            BackupNew(chosen);
        break;
    case DeleteBackup:
        if (!IsPlainTitle(chosen))
        {
            QVXMessageBox(IDS_NO_BACKUP_SELECTED, QVX_MB_OK);
        }
        else
        {
            const std::string path = m_folder + chosen + QVXBackupExtension;
            // No is the preselected answer. The file is deleted only after a Yes, and the success
            // message and the new list follow only if the deletion worked.
            if (QVXMessageBox(QVXFormat(IDS_CONFIRM_DELETE_BACKUP, path.c_str()), QVX_MB_YESNO,
                              QVX_MB_ICONQUESTION, QVX_IDNO) == QVX_IDYES &&
                DeleteBackupFile(path))
            {
                QVXMessageBox(QVXFormat(IDS_BACKUP_DELETED, path.c_str()), QVX_MB_OK);
                FillBackupList();
            }
        }
        break;
    default:
        break;
    }
    QVXShowWaitCursor(false);
    UpdateControls();
}
