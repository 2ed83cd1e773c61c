// The database tools and their launcher run as a user runs them: the
// program's own start on the empty data home of a fresh install, every
// message a real box answered by a click, every step a click or a key.
#include "CBackupDBDlg.h"
#include "CDeletePatientsDlg.h"
#include "CExportPatientsDlg.h"
#include "CImportPatientsDlg.h"
#include "CRestoreDBDlg.h"
#include "CStravoToolsDlg.h"
#include "CStravoToolsPlusDlg.h"
#include "QVXStravoToolsMain.h"
#include "QVXStravoToolsPlusMain.h"
#include "QVXGoneProcess.h"

#include "QVXMessageBoxAnswers.h"
#include "QVXStravoScreens.h"
#include "QVXWaitFor.h"

#include "QVXDataStore.h"
#include "QVXDbStatement.h"
#include "QVXPatient.h"
#include "QVXPatientVisitCollection.h"
#include "QVXTestFolder.h"
#include "QVXUIHooks.h"
#include "QVXVisit.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace
{
// Passed to QVXWaitFor as the limit on how long the launcher test waits for its dialog; the
// WhenOpened polls have no limit of their own.
constexpr int StepLimitMs = 30000;

// Gives null while nothing modal is open, while the modal widget on top is of another type such as
// a message box, and while the dialog is not yet visible. Callers can therefore ask again and
// again until the pointer is set.
template <typename Dialog> Dialog* ActiveDialog()
{
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
}

// Runs the action on the next modal dialog of the type once it shows: the
// click that opens it returns only when it closes.
template <typename Dialog> void WhenOpened(std::function<void(Dialog&)> action)
{
    // On the heap and owned by the application, because WhenOpened returns before the dialog
    // exists. The action is copied into the connection, but whatever the action captured by
    // reference must live until it has run.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp,
                     [poll, action]()
                     {
                         Dialog* dialog = ActiveDialog<Dialog>();
                         if (dialog == nullptr)
                             return;
                         // The poll ends before the action starts, so the action runs once even
                         // though its clicks open further dialogs with event loops of their own.
                         // The timer is still emitting here, hence the deferred delete.
                         poll->stop();
                         poll->deleteLater();
                         action(*dialog);
                     });
    // Ticks arrive only while an event loop runs, which is the loop the opened dialog itself
    // starts. The poll must therefore be armed before the click that opens the dialog.
    poll->start(5);
}

// On its round button: a click beyond its caption misses it.
void ClickRadio(QRadioButton* button)
{
    // Six pixels in from the left edge and half-way down: a button 20 pixels high is clicked at
    // (6, 10). Without a position the click would go to the widget's centre.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    EXPECT_TRUE(button->isChecked());
}

// The row counts from 0, while the CellText calls in the tests below pass 1 for the first patient.
// The cell in column 0 must exist, so callers check the row count first.
void ClickRow(QTableWidget& grid, int row)
{
    // The click goes to the viewport because visualItemRect answers in viewport coordinates.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(row, 0)).center());
}

// Returns only after everything the click set off has finished, including a modal dialog it
// opened. The assertion leaves just this function, so a missing button is recorded as a failure
// and the caller carries on.
void Click(QPushButton* button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

class StravoToolsProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        // The program installs its Qt hooks for good; the suite's other
        // tests expect the ones they had.
        m_previousHooks = QVXSetUIHooks({});
        // The setter hands back the hooks it replaces, so setting empty ones is the way to read
        // the current ones. They go straight back in and are kept for TearDown.
        QVXSetUIHooks(m_previousHooks);
        m_answers = std::make_unique<QVXMessageBoxAnswers>();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the message box answers go first, then the hooks.
        m_answers.reset();
        QVXSetUIHooks(m_previousHooks);
    }

    // Starts the tools as their main does and drives them with the script
    // once the main dialog shows; the exit status.
    int RunTools(const std::function<void(CStravoToolsDlg&)>& script)
    {
        // Polled, not waited for: a message the start shows first runs its
        // own loop, which a wait here would hold open.
        WhenOpened<CStravoToolsDlg>(
            [script](CStravoToolsDlg& tools)
            {
                script(tools);
                // By now each click in the script has returned, so its dialogs are closed. Done
                // then ends the main dialog and lets the call below return.
                Click(tools.Button(CStravoToolsDlg::IDC_DONE));
            });
        // Blocks until the main dialog closes, which is why the script had to be armed beforehand.
        return QVXStravoToolsMain({});
    }

    std::string Home() const { return m_home.Home(); }

    // Bare names without the folder, in QDir's default order by name; the expected lists below
    // rely on that order. Hidden entries count too, so a leftover starting with a dot cannot go
    // unnoticed. A folder that does not exist gives an empty list.
    std::vector<std::string> Files(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const QString& name : QDir(QString::fromStdString(folder))
                                       .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            names.push_back(name.toStdString());
        return names;
    }

    int64_t Count(const std::string& sql)
    {
        QVXDataStore store;
        EXPECT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS) << store.GetLastError();
        QVXDbStatement count(*store.GetPatientDatabase(), sql);
        // -1 stands for a query that gave no row. No COUNT can yield it, so a comparison with an
        // expected count fails.
        return count.Step() == QVXDbStepResult::Row ? count.GetInt64(count.GetFieldName(0)) : -1;
    }

    // Built with the fixture, before SetUp, and destroyed after TearDown, so the data home
    // outlasts every start of the program within one test. Several RunTools calls in a test share
    // it.
    QVXFreshSettings m_home;
    std::unique_ptr<QVXMessageBoxAnswers> m_answers;
    QVXUIHooks m_previousHooks;
};

TEST_F(StravoToolsProgramTest, OnAFreshDataHomeABackupRestoresAndANewDatabaseGetsItsSite)
{
    const std::string backups = Home() + "Backup/";
    // What backups killed half-way left, by this program (its process gone)
    // and by an older one: the start removes both.
    ASSERT_EQ(::mkdir(backups.c_str(), 0700), 0);
    QVXGoneProcess ended;
    // An ASSERT inside the helper would leave only the helper; this wrapper ends the test as well,
    // so the prefix is not used when no ended process was obtained.
    ASSERT_NO_FATAL_FAILURE(QVXEndedProcess(ended));
    QVXWriteWholeFile(backups + ended.Prefix() + "a1b2c3", "half a backup");
    QVXWriteWholeFile(backups + ".partial-Q1w2E3", "half an older backup");
    std::string backupTitle;
    const int status = RunTools(
        [&](CStravoToolsDlg& tools)
        {
            // The script runs once the main dialog shows, so the cleaning has to be finished by
            // then.
            EXPECT_EQ(Files(backups), std::vector<std::string>());
            QVXSaveScreen(tools, "stravotools-program-main");
            WhenOpened<CBackupDBDlg>(
                [&](CBackupDBDlg& backup)
                {
                    EXPECT_EQ(backup.FolderEdit()->text().toStdString(), backups);
                    ClickRadio(backup.KindButton(CBackupDBDlg::NewBackup));
                    Click(backup.BackupButton());
                    EXPECT_EQ(backup.Backups()->count(), 1);
                    // The title is the file name without its extension: the message and the folder
                    // listing below both add ".bak" to it.
                    backupTitle = backup.Backups()->itemText(0).toStdString();
                    QVXSaveScreen(backup, "stravotools-program-backup");
                    Click(backup.ControlAs<QPushButton>(CBackupDBDlg::IDC_DONE));
                });
            Click(tools.Button(CStravoToolsDlg::IDC_BACKUP_DB));
            EXPECT_EQ(m_answers->Texts().size(), 1u);
            // The size check above does not stop the test, and back() on an empty vector is
            // undefined, hence the empty string in that case.
            EXPECT_EQ(m_answers->Texts().empty() ? std::string() : m_answers->Texts().back(),
                      "Database successfully backed up to " + backups + backupTitle + ".bak.");

            WhenOpened<CRestoreDBDlg>(
                [&](CRestoreDBDlg& restore)
                {
                    ClickRadio(restore.MethodButton(CRestoreDBDlg::ExistingBackup));
                    EXPECT_EQ(restore.Backups()->currentText().toStdString(), backupTitle);
                    Click(restore.ControlAs<QPushButton>(CRestoreDBDlg::IDC_RESTORE));
                    EXPECT_EQ(m_answers->Texts().back(), "Database has been restored.");

                    // A new database: no template ships, so the first one
                    // is made.
                    ClickRadio(restore.MethodButton(CRestoreDBDlg::NewDatabase));
                    // Selected first so that the typed name replaces whatever the field holds
                    // instead of being added to it.
                    restore.SiteName()->selectAll();
                    QTest::keyClicks(restore.SiteName(), "North Clinic");
                    QVXSaveScreen(restore, "stravotools-program-restore-new");
                    // Queued before the click, because the click shows the question and returns
                    // only once it has been answered.
                    m_answers->AnswerNext(QMessageBox::Yes);
                    Click(restore.ControlAs<QPushButton>(CRestoreDBDlg::IDC_RESTORE));
                    Click(restore.ControlAs<QPushButton>(CRestoreDBDlg::IDC_DONE));
                });
            Click(tools.Button(CStravoToolsDlg::IDC_RESTORE_DB));
        });
    EXPECT_EQ(status, 0);
    // Fatal, since indexes 2 and 3 are read next. The four are the backup message, the first
    // restore, the question about the empty database and the second restore.
    ASSERT_EQ(m_answers->Texts().size(), 4u);
    EXPECT_EQ(m_answers->Texts()[2],
              "Restoring a new database will result in an empty database.  All patient data will be lost.  "
              "Do you wish to procede?");
    EXPECT_EQ(m_answers->Texts()[3], "Database has been restored.");
    // Making the new database adds EmptyQVXDBase.bak beside the user's backup, and that backup
    // survives the restore.
    EXPECT_EQ(Files(backups), (std::vector<std::string>{backupTitle + ".bak", "EmptyQVXDBase.bak"}));
    EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM Site WHERE SiteName = 'North Clinic'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM Workstation"), 1);
}

TEST_F(StravoToolsProgramTest, AVisitExportedAndDeletedComesBackByImport)
{
    // The tools make no patients: the visit is stored as the workstation
    // stores a new patient's visit.
    {
        // The block ends the store's life before the tools start and open the same database.
        QVXDataStore store;
        ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS) << store.GetLastError();
        QVXPatient patient;
        patient.SetIDNumber("P-100");
        patient.SetLastName("Okafor");
        patient.SetFirstName("Ada");
        // The patient is stored ahead of the visit that points to it; the count at the end joins
        // the two by PatientGUID.
        ASSERT_EQ(store.Store(&patient), DS_STORE_SUCCESS) << store.GetLastError();
        QVXVisit visit;
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(QVXOleDateTime(2024, 4, 8, 9, 30, 0));
        ASSERT_EQ(store.Store(&visit), DS_STORE_SUCCESS) << store.GetLastError();
    }
    const std::string exports = Home() + "Export Files/";
    const int status = RunTools(
        [&](CStravoToolsDlg& tools)
        {
            WhenOpened<CExportPatientsDlg>(
                [&](CExportPatientsDlg& exporter)
                {
                    EXPECT_EQ(exporter.Grid()->rowCount(), 1);
                    if (exporter.Grid()->rowCount() > 0)
                        ClickRow(*exporter.Grid(), 0);
                    Click(exporter.ActionButton());
                    EXPECT_EQ(exporter.CellText(CExportPatientsDlg::ColumnStatus, 1), "<Exported>");
                    QVXSaveScreen(exporter, "stravotools-program-export");
                    Click(exporter.ControlAs<QPushButton>(CExportPatientsDlg::IDC_DONE));
                });
            Click(tools.Button(CStravoToolsDlg::IDC_EXPORT_PATIENTS));

            // Escape opens the delete list.
            WhenOpened<CDeletePatientsDlg>(
                [&](CDeletePatientsDlg& list)
                {
                    EXPECT_EQ(list.Grid()->rowCount(), 1);
                    if (list.Grid()->rowCount() > 0)
                        ClickRow(*list.Grid(), 0);
                    m_answers->AnswerNext(QMessageBox::Yes);
                    Click(list.ActionButton());
                    // The patient has left the list, so what the import brings back can only come
                    // from the exported file.
                    EXPECT_EQ(list.Grid()->rowCount(), 0);
                    Click(list.ControlAs<QPushButton>(CDeletePatientsDlg::IDC_DONE));
                });
            QTest::keyClick(&tools, Qt::Key_Escape);

            WhenOpened<CImportPatientsDlg>(
                [&](CImportPatientsDlg& importer)
                {
                    EXPECT_EQ(importer.Grid()->rowCount(), 1);
                    EXPECT_EQ(importer.CellText(CImportPatientsDlg::ColumnLastName, 1), "Okafor");
                    // Blank before the import, so the "<Imported>" checked below is the result of
                    // this click.
                    EXPECT_EQ(importer.CellText(CImportPatientsDlg::ColumnStatus, 1), "");
                    if (importer.Grid()->rowCount() > 0)
                        ClickRow(*importer.Grid(), 0);
                    Click(importer.ActionButton());
                    EXPECT_EQ(importer.CellText(CImportPatientsDlg::ColumnStatus, 1), "<Imported>");
                    QVXSaveScreen(importer, "stravotools-program-import");
                    Click(importer.ControlAs<QPushButton>(CImportPatientsDlg::IDC_DONE));
                });
            Click(tools.Button(CStravoToolsDlg::IDC_IMPORT_PATIENTS));
        });
    EXPECT_EQ(status, 0);
    // One visit makes one export file, and importing it leaves the file in place.
    EXPECT_EQ(Files(exports).size(), 1u);
    EXPECT_TRUE(m_answers->Shown("Are you sure you want to delete selected patients?"));
    EXPECT_EQ(m_answers->Texts().back(),
              "The import is complete.\n\nVisits handled: 1\nFailed: 0\nNot processed: 0");
    EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM PatVisit v JOIN Patient p ON p.PatientGUID = v.PatientGUID "
                    "WHERE p.PatientLastName = 'Okafor' AND p.PatientIDNum = 'P-100'"),
              1);
}

// A data home an earlier version left readable by other accounts: its
// database and backups made by a first start, then opened to others. The
// next start gives the backups to their owner alone, the first open of the
// database the database, each said once; a third start says nothing.
TEST_F(StravoToolsProgramTest, AnOlderDatabaseAndItsBackupsReadableByOthersAreMadeTheirOwnersAloneAndSaidOnce)
{
    const std::string backups = Home() + "Backup/";
    const std::string database = Home() + "QVXDBase.db";
    // Serves both as a step in the first start's script and as the whole script of the two later
    // starts. It makes each start open the database, which is when the database file's permissions
    // are dealt with.
    const auto compact = [](CStravoToolsDlg& tools)
    { Click(tools.Button(CStravoToolsDlg::IDC_COMPACT_REPAIR)); };
    ASSERT_EQ(RunTools(
                  [&](CStravoToolsDlg& tools)
                  {
                      compact(tools);
                      WhenOpened<CBackupDBDlg>(
                          [&](CBackupDBDlg& backup)
                          {
                              // One backup of each kind, so that the message has two names to
                              // list.
                              for (int kind : {int(CBackupDBDlg::CommonBackup), int(CBackupDBDlg::NewBackup)})
                              {
                                  ClickRadio(backup.KindButton(kind));
                                  Click(backup.BackupButton());
                              }
                              Click(backup.ControlAs<QPushButton>(CBackupDBDlg::IDC_DONE));
                          });
                      Click(tools.Button(CStravoToolsDlg::IDC_BACKUP_DB));
                  }),
              0);
    std::vector<std::string> opened = {database};
    // Files SQLite may keep beside a database. Which of them exist depends on its journal mode and
    // on how the last connection closed, so only those found are opened to others.
    for (const std::string& log : {database + "-wal", database + "-shm", database + "-journal"})
        if (QFileInfo::exists(QString::fromStdString(log)))
            opened.push_back(log);
    const std::vector<std::string> backupNames = Files(backups);
    ASSERT_EQ(backupNames.size(), 2u) << testing::PrintToString(backupNames);
    std::string namesSaid;
    for (const std::string& name : backupNames)
    {
        opened.push_back(backups + name);
        // Joined in the order Files gives, for example "a.bak, b.bak", which must match the order
        // in the program's message.
        namesSaid += (namesSaid.empty() ? "" : ", ") + name;
    }
    for (const std::string& file : opened)
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0) << file;

    // Messages of the first start are counted here and skipped below, so that only the two later
    // starts are compared.
    const size_t before = m_answers->Texts().size();
    ASSERT_EQ(RunTools(compact), 0);
    ASSERT_EQ(RunTools(compact), 0);
    // A log the last close folded into the database is gone.
    for (const std::string& file : opened)
    {
        struct stat status = {};
        // A missing file is excused only if its path contains ".db-", as QVXDBase.db-wal does. If
        // the database or a backup were missing, the zeroed status would give mode 0 and the check
        // would fail.
        if (::stat(file.c_str(), &status) == 0 || file.find(".db-") == std::string::npos)
        {
            // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
            EXPECT_EQ(status.st_mode & 0777, 0600u) << file;
        }
    }
    const std::vector<std::string> said(m_answers->Texts().begin() + long(before), m_answers->Texts().end());
    // The second start gives the first three: the backups at its start, the database when it is
    // opened, then the compaction. The third start adds only the last one.
    EXPECT_EQ(said,
              (std::vector<std::string>{
                  "Files holding patient data could be read by other accounts of this computer; they are "
                  "now readable by their owner alone:\nBackups in " +
                      backups + ": " + namesSaid,
                  "The database file " + database +
                      " could be read by other accounts of this computer; it is now readable by its owner "
                      "alone.",
                  "Compact/Repair completed.", "Compact/Repair completed."}));
}

TEST_F(StravoToolsProgramTest, TheLauncherSaysThatNothingNeedsAttachingOrDetaching)
{
    // Queued before the launcher's main is called, because that call blocks; the lambda runs
    // inside the first event loop that main starts.
    QTimer::singleShot(0,
                       []()
                       {
                           ASSERT_TRUE(QVXWaitFor(
                               [] { return ActiveDialog<CStravoToolsPlusDlg>() != nullptr; }, StepLimitMs));
                           CStravoToolsPlusDlg& launcher = *ActiveDialog<CStravoToolsPlusDlg>();
                           QVXSaveScreen(launcher, "stravotoolsplus-program-main");
                           Click(launcher.Button(CStravoToolsPlusDlg::IDC_ATTACH));
                           Click(launcher.Button(CStravoToolsPlusDlg::IDC_DETACH));
                           // Closes the launcher, which lets the main below return its status.
                           Click(launcher.Button(CStravoToolsPlusDlg::IDC_DONE));
                       });
    EXPECT_EQ(QVXStravoToolsPlusMain({}), 0);
    // Compares the whole list, so an additional message, or the two in the other order, would
    // fail.
    EXPECT_EQ(m_answers->Texts(),
              (std::vector<std::string>{CStravoToolsPlusDlg::AttachText, CStravoToolsPlusDlg::DetachText}));
}
} // namespace
