/*
 * Turns the chosen restore method into a backup file name, joins it to the chosen folder and hands
 * the path to QVXRestoreBackup. m_method and m_folder hold the choices: the handlers change them
 * and UpdateControls copies them to the widgets, while done writes them back to the settings.
 * CreateControls has to run before LoadSettings, which fills the widgets. For a new database a
 * site and a workstation are stored afterwards, once the restore has succeeded.
 */
#include "CRestoreDBDlg.h"

#include "CStravoToolsApp.h"
#include "CStravoToolsStrings.h"
#include "QVXBackupCommands.h"
#include "QVXDatabaseBackup.h"
#include "QVXSafeFiles.h"

#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXSite.h"
#include "QVXUIHooks.h"
#include "QVXWorkstation.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace
{
// The hardware id a new database's workstation starts with.
constexpr uint8_t newWorkstationHardwareID = 20;

const QVXControlEntry CONTROLS[] = {
    {0, QVXControlKind::GroupBox, 0, "Select Restore Method", {5, 11, 244, 121}},
    {0, QVXControlKind::GroupBox, 0, "Configuration name", {28, 38, 212, 30}},
    {CRestoreDBDlg::IDC_SITE_NAME, QVXControlKind::Edit, 0, nullptr, {34, 49, 200, 14}},
    {CRestoreDBDlg::IDC_BACKUPS, QVXControlKind::ComboBox, 0, nullptr, {34, 110, 200, 14}},
    {0, QVXControlKind::GroupBox, 0, "Backup Directory", {7, 135, 242, 32}},
    {CRestoreDBDlg::IDC_FOLDER, QVXControlKind::Edit, 0, nullptr, {11, 148, 210, 14}},
    {CRestoreDBDlg::IDC_BROWSE, QVXControlKind::Button, 0, "...", {225, 148, 21, 14}},
    {CRestoreDBDlg::IDC_RESTORE, QVXControlKind::Button, 0, "Restore", {43, 173, 75, 14}},
    {CRestoreDBDlg::IDC_DONE, QVXControlKind::Button, 0, "Done", {137, 173, 75, 14}},
};

struct MethodButton
{
    int id;
    const char* caption;
    QRect units;
};
// The position in this table is the Method value, so the rows must stay in the order of that enum:
// row 2 is ExistingBackup.
const MethodButton METHOD_BUTTONS[3] = {
    {CRestoreDBDlg::IDC_NEW_DATABASE, "New Database (EmptyQVXDBase.bak)", {16, 22, 220, 14}},
    {CRestoreDBDlg::IDC_COMMON, "Common Backup (ie. Backup.bak)", {16, 74, 220, 14}},
    {CRestoreDBDlg::IDC_EXISTING, "Existing Backup (ie. Backup_YYYYMMDD_HHMMSS)", {16, 93, 220, 14}},
};
} // namespace

CRestoreDBDlg::CRestoreDBDlg(CStravoToolsApp& app, QWidget* parent) : QVXTouchPage(parent), m_app(app)
{
    setWindowTitle("Restore DB");
}

CRestoreDBDlg::~CRestoreDBDlg() = default;

void CRestoreDBDlg::CreateControls()
{
    BuildControls(CONTROLS);
    for (int method = 0; method < 3; ++method)
    {
        m_methods[method] = new QRadioButton(METHOD_BUTTONS[method].caption, this);
        m_methods[method]->setObjectName(QString::number(METHOD_BUTTONS[method].id));
        m_methods[method]->setGeometry(Builder().Pixels(METHOD_BUTTONS[method].units));
        // Qt sends clicked for a user's click but not for setChecked, so the setChecked calls in
        // UpdateControls do not come back here.
        connect(m_methods[method], &QRadioButton::clicked, this, [this, method]() { SetMethod(method); });
    }
    m_backups = ControlAs<QComboBox>(IDC_BACKUPS);
    m_folderEdit = ControlAs<QLineEdit>(IDC_FOLDER);
    m_folderEdit->setReadOnly(true);
    m_siteName = ControlAs<QLineEdit>(IDC_SITE_NAME);
    m_siteName->setMaxLength(maximumSiteNameLength);
    auto* restore = ControlAs<QPushButton>(IDC_RESTORE);
    restore->setDefault(true);
    connect(restore, &QPushButton::clicked, this, &CRestoreDBDlg::OnRestore);
    connect(ControlAs<QPushButton>(IDC_BROWSE), &QPushButton::clicked, this, &CRestoreDBDlg::OnBrowse);
    connect(ControlAs<QPushButton>(IDC_DONE), &QPushButton::clicked, this, &QDialog::accept);
}

void CRestoreDBDlg::LoadSettings()
{
    const CStravoToolsRegistry& settings = m_app.GetSettings();
    // A stored number outside 0 to 2 falls back to NewDatabase, because UpdateControls would
    // otherwise check no button: a stored 7 becomes 0.
    m_method = settings.nRestoreMethod >= NewDatabase && settings.nRestoreMethod <= ExistingBackup
                   ? settings.nRestoreMethod
                   : NewDatabase;
    m_folder = settings.strRestorePath;
    m_siteName->setText(IDS_DEFAULT_SITE_NAME);
    FillBackupList();
    UpdateControls();
}

// Accepting and rejecting a QDialog both end here, so the method and folder are kept even when
// nothing was restored. The typed site name is not kept.
void CRestoreDBDlg::done(int result)
{
    m_app.GetSettings().nRestoreMethod = m_method;
    m_app.GetSettings().strRestorePath = m_folder;
    QVXTouchPage::done(result);
}

// The radio buttons exclude one another, so checking the button of m_method also clears the one
// checked before. The site name and the backup list are open only for the method that reads them.
void CRestoreDBDlg::UpdateControls()
{
    for (int method = 0; method < 3; ++method)
        m_methods[method]->setChecked(method == m_method);
    m_folderEdit->setText(QString::fromStdString(m_folder));
    m_siteName->setEnabled(m_method == NewDatabase);
    m_backups->setEnabled(m_method == ExistingBackup);
}

void CRestoreDBDlg::SetMethod(int method)
{
    m_method = method;
    UpdateControls();
}

// The first title added to an empty combo box becomes the current one. Without backups the current
// text stays empty, and OnRestore refuses that.
void CRestoreDBDlg::FillBackupList()
{
    m_backups->clear();
    QVXKeepBackupsToTheirOwner(m_folder);
    for (const std::string& title : QVXListTimeStampedBackups(m_folder))
        m_backups->addItem(QString::fromStdString(title));
}

void CRestoreDBDlg::OnBrowse()
{
    const QString chosen =
        QFileDialog::getExistingDirectory(this, IDS_SELECT_FOLDER, QString::fromStdString(m_folder));
    OnFolderChosen(chosen.toStdString());
}

void CRestoreDBDlg::OnFolderChosen(const std::string& folder)
{
    // A cancelled folder dialog gives an empty string: the old folder stays, and its list is read
    // again. The slash matters because RestoreFile joins folder and file name with nothing between
    // them.
    if (!folder.empty())
        m_folder = QVXWithTrailingSlash(folder);
    FillBackupList();
    UpdateControls();
}

void CRestoreDBDlg::OnRestore()
{
    // Asked before any file is touched, since the name is needed only after the restore, when the
    // old data is already replaced. A name of spaces alone counts as empty.
    if (m_method == NewDatabase && m_siteName->text().trimmed().isEmpty())
    {
        QVXMessageBox(IDS_SITE_NAME_MISSING, QVX_MB_OK);
        return;
    }
    std::string file;
    switch (m_method)
    {
    case NewDatabase:
        file = QVXTemplateBackupName;
        break;
    case CommonBackup:
        file = QVXCommonBackupName;
        break;
    case ExistingBackup:
    {
        const std::string title = m_backups->currentText().toStdString();
        // A title has to be a plain name within m_folder; a slash would make the joined path point
        // into another folder.
        if (title.empty() || title.find('/') != std::string::npos)
        {
            QVXMessageBox(IDS_NO_BACKUP_SELECTED, QVX_MB_OK);
            return;
        }
        file = title + QVXBackupExtension;
        break;
    }
    // SetMethod takes any number, so a value outside the enum ends here without a restore.
    default:
        QVXMessageBox(IDS_NO_BACKUP_SELECTED, QVX_MB_OK);
        return;
    }
    if (RestoreFile(file) && m_method == NewDatabase)
        StoreNewSiteAndWorkstation();
}

// Returns true only when the database has been restored. Failures are reported here, so the caller
// needs no message of its own; answering No to the new database question returns false silently.
bool CRestoreDBDlg::RestoreFile(const std::string& file)
{
    const std::string path = m_folder + file;
    // The empty database's template is made when it is missing: a fresh
    // install has none.
    if (!QVXFileExists(path) && m_method != NewDatabase)
    {
        QVXMessageBox(QVXFormat(IDS_CANT_FIND_BACKUP, path.c_str()), QVX_MB_OK);
        return false;
    }
    // The question comes before the template is made, so answering No leaves neither a changed
    // database nor a new file.
    if (m_method == NewDatabase &&
        QVXMessageBox(IDS_CONFIRM_NEW_DATABASE, QVX_MB_YESNO, QVX_MB_ICONQUESTION, QVX_IDNO) != QVX_IDYES)
        return false;
    std::string error;
    // Only NewDatabase can get here with the file missing, as the other methods have returned
    // above.
    if (!QVXFileExists(path))
    {
        QVXShowWaitCursor(true);
        const bool made = QVXMakeTemplateBackup(this, path, error);
        QVXShowWaitCursor(false);
        if (!made)
        {
            QVXMessageBox(error, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
            return false;
        }
    }
    QVXShowWaitCursor(true);
    const bool restored = QVXRestoreBackup(m_app, this, path, error);
    QVXShowWaitCursor(false);
    if (!restored)
    {
        // An empty error text means there is nothing to tell, and the restore ends without a
        // message.
        if (!error.empty())
            QVXMessageBox(error, QVX_MB_OK);
        return false;
    }
    QVXMessageBox(IDS_RESTORED, QVX_MB_OK);
    return true;
}

void CRestoreDBDlg::StoreNewSiteAndWorkstation()
{
    // OpenDataStore has already told the user why it failed. After a successful open,
    // CloseDataStore must follow, as the store is open only for one operation.
    if (!m_app.OpenDataStore())
        return;
    QVXSite site;
    site.SetSiteName(m_siteName->text().trimmed().toStdString());
    // The site goes in first, and its key then ties the workstation to it.
    m_app.GetDataStore().Store(&site);
    QVXWorkstation workstation;
    std::string computer;
    GetComputerNameString(computer);
    workstation.SetName(computer);
    workstation.SetSiteKey(site.GetKey());
    workstation.GetHardware().SetHardwareID(newWorkstationHardwareID);
    m_app.GetDataStore().Store(&workstation);
    m_app.CloseDataStore();
}
