/*
 * Drives the database tools' dialogs as a user would, against a patient database and temporary
 * folders, and checks the cells, message boxes, files and row counts that result. The fixture
 * opens dialogs without blocking and counts rows through a store of its own. A test queues its
 * answer before the call that asks, then reads the captured boxes. The dialog tests run on SQLite,
 * and the test of unreadable dates runs on the backends its macro supplies. The last tests check
 * the replace question, the launcher, cancelled jobs and the progress window without storing a
 * patient. List rows count from 1.
 */
#include "CBackupDBDlg.h"
#include "CDeletePatientsDlg.h"
#include "CExportPatientsDlg.h"
#include "CImportPatientsDlg.h"
#include "CRestoreDBDlg.h"
#include "CStravoToolsDlg.h"
#include "CProgressDlg.h"
#include "CStravoToolsPlusDlg.h"
#include "CStravoToolsStrings.h"
#include "CYesNoAllDlg.h"
#include "QVXDatabaseBackup.h"
#include "QVXSafeFiles.h"
#include "QVXToolsJob.h"
#include "QVXVisitArchive.h"

#include "QVXToolsTestFixture.h"
#include "QVXWaitFor.h"

#include "QVXDbStatement.h"
#include "QVXTestClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QProgressBar>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace
{
// The dialogs' own rules do not depend on the backend.
class CStravoToolsDialogsTest : public QVXToolsTest
{
protected:
    // OnInitDialog is called by hand because the dialog is shown and not run with exec, so the
    // test keeps control and can act between two steps. The dialogs of one test share m_app, which
    // is how a setting kept by one opening reaches the next. The caller owns the dialog.
    template <typename Dialog> std::unique_ptr<Dialog> Open()
    {
        auto dialog = std::make_unique<Dialog>(*m_app);
        dialog->OnInitDialog();
        dialog->show();
        return dialog;
    }

    // Opens a store of its own for each count, so the number is what has reached the database and
    // not what a dialog holds in its list. A query that gives no row counts as -1, which no test
    // expects. The table name goes into the SQL as it is, so pass literals only.
    int64_t Count(const std::string& table)
    {
        QVXDataStore store;
        EXPECT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
        QVXDbStatement count(*store.GetPatientDatabase(), "SELECT COUNT(*) AS n FROM " + table);
        return count.Step() == QVXDbStepResult::Row ? count.GetInt64("n") : -1;
    }

    // Every file of the folder, temporaries included, by name.
    static std::vector<std::string> FileNames(const std::string& folder)
    {
        std::vector<std::string> names;
        // QDir leaves hidden entries out unless asked. A temporary can start with a dot, as
        // .partial-Q1w2E3 does below, and without the Hidden flag a leftover would go unnoticed.
        for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden))
            names.push_back(name.toStdString());
        return names;
    }

    // Reads the cells from top to bottom as shown, so one comparison checks the order and the
    // number of rows together.
    std::vector<std::string> Column(CVisitListDlg& list, int column)
    {
        std::vector<std::string> cells;
        for (int row = 1; row <= list.RowCount(); ++row)
            cells.push_back(list.CellText(column, row));
        return cells;
    }
};

// Temp.bak holds the common backup before the current one. The first run has none to keep, the
// second leaves the first run's bytes in Temp.bak and new ones in Backup.bak, and the third fails
// with Backup.bak still as the second run wrote it.
TEST_P(CStravoToolsDialogsTest, ACommonBackupKeepsThePreviousOneAndAFailedOneLosesNothing)
{
    StorePatient("K-1", "First");
    auto backup = Open<CBackupDBDlg>();
    backup->SetKind(CBackupDBDlg::CommonBackup);
    EXPECT_EQ(backup->BackupButton()->text(), "Backup");
    // A backup killed half-way by an older program left its file: the next
    // backup removes it.
    QVXWriteWholeFile(m_backups.File(".partial-Q1w2E3"), "half a backup");
    // No common backup yet: nothing is moved.
    backup->OnBackup();
    EXPECT_TRUE(QVXFileExists(m_backups.File("Backup.bak")));
    EXPECT_FALSE(QVXFileExists(m_backups.File("Temp.bak")));
    EXPECT_EQ(FileNames(m_backups.Path()), (std::vector<std::string>{"Backup.bak"}));
    const std::string first = QVXReadWholeFile(m_backups.File("Backup.bak"));

    // A second patient makes the next backup differ from the first, so the comparisons can tell
    // which bytes ended up in which file.
    StorePatient("K-2", "Second");
    backup->OnBackup();
    EXPECT_EQ(QVXReadWholeFile(m_backups.File("Temp.bak")), first);
    const std::string second = QVXReadWholeFile(m_backups.File("Backup.bak"));
    EXPECT_NE(second, first);

    // The database cannot be read: the backups there are stay whole.
    PutSetting(commonKey, "strLocalServerPath", QVXSettingsValue::String(DataFolder() + "gone/"));
    // The setting now names a folder that does not exist, so this run ends in a message and must
    // not cost the user the last good backup.
    backup->OnBackup();
    EXPECT_EQ(QVXReadWholeFile(m_backups.File("Backup.bak")), second);
    EXPECT_NE(m_messages.BoxTexts().back().find("does not exist"), std::string::npos)
        << m_messages.BoxTexts().back();
    // Three runs, three boxes: a failure is told once, not once for each step that could not be
    // done.
    EXPECT_EQ(m_messages.BoxTexts().size(), 3u);
}

TEST_P(CStravoToolsDialogsTest, TwoNewBackupsInOneSecondGetTwoFilesAndReplaceOrDeleteNeedAChoice)
{
    // This clock gives both runs the same second, so both arrive at the name
    // Backup_20240408_093000. The second run must not overwrite the first file and adds _2 to its
    // own name.
    auto clock = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2024, 4, 8, 9, 30, 0));
    QVXSetWallClock(clock);
    StorePatient("K-1", "First");
    auto backup = Open<CBackupDBDlg>();
    backup->SetKind(CBackupDBDlg::NewBackup);
    backup->OnBackup();
    backup->OnBackup();
    // The clock is put back before the ASSERT below, because a failing ASSERT leaves the test at
    // once and would leave the test clock set for whatever runs next.
    QVXSetWallClock(nullptr);
    ASSERT_EQ(backup->Backups()->count(), 2);
    EXPECT_EQ(backup->Backups()->itemText(0), "Backup_20240408_093000");
    EXPECT_EQ(backup->Backups()->itemText(1), "Backup_20240408_093000_2");

    for (int kind : {int(CBackupDBDlg::ReplaceBackup), int(CBackupDBDlg::DeleteBackup)})
    {
        backup->SetKind(kind);
        // Index -1 clears the choice in the combo box. Both kinds act on an existing file, so
        // without a choice each has to stop at the message, and the two backups counted after the
        // loop show that none was deleted.
        backup->Backups()->setCurrentIndex(-1);
        backup->OnBackup();
        EXPECT_EQ(m_messages.BoxTexts().back(), "No backup file is selected.");
    }
    // The loop ended on DeleteBackup, and the button's text follows the kind.
    EXPECT_EQ(backup->BackupButton()->text(), "Delete");
    EXPECT_EQ(QVXListTimeStampedBackups(m_backups.Path()).size(), 2u);

    // Deleting asks first, No its default; No keeps the file.
    backup->Backups()->setCurrentIndex(1);
    // OnBackup returns only after its question is answered, so the answer has to be queued before
    // the call.
    m_messages.AnswerNext(QVX_IDNO);
    backup->OnBackup();
    EXPECT_EQ(m_messages.BoxTexts().back(), "Do you want to delete the backup file " +
                                                m_backups.File("Backup_20240408_093000_2.bak") + "?");
    // The default is what a hasty Enter gives, so it has to be the answer that keeps the file.
    EXPECT_EQ(m_messages.Boxes().back().defaultAnswer, QVX_IDNO);
    EXPECT_TRUE(QVXFileExists(m_backups.File("Backup_20240408_093000_2.bak")));

    // A chosen backup whose file has vanished counts as deleted.
    backup->Backups()->setCurrentIndex(0);
    // The file goes behind the dialog's back while the combo box still offers it. The entry has to
    // leave the box all the same, so the count falls from 2 to 1.
    std::remove(m_backups.File("Backup_20240408_093000.bak").c_str());
    m_messages.AnswerNext(QVX_IDYES);
    backup->OnBackup();
    EXPECT_EQ(m_messages.BoxTexts().back(), "Backup file " + m_backups.File("Backup_20240408_093000.bak") +
                                                " has been successfully deleted.");
    EXPECT_EQ(backup->Backups()->count(), 1);

    // The next opening is on making a backup, not on deleting one.
    backup->accept();
    // The settings do keep DeleteBackup, so it is the dialog that has to pass over it when it
    // opens. Otherwise a user who deleted once would find the button ready to delete again.
    EXPECT_EQ(m_app->GetSettings().nBackupSelection, int(CBackupDBDlg::DeleteBackup));
    auto reopened = Open<CBackupDBDlg>();
    EXPECT_TRUE(reopened->KindButton(CBackupDBDlg::CommonBackup)->isChecked());
    EXPECT_EQ(reopened->BackupButton()->text(), "Backup");
}

TEST_P(CStravoToolsDialogsTest, ANewDatabaseComesFromATemplateMadeWhenMissingAndOnlyWhenConfirmed)
{
    StorePatient("K-1", "Kept");
    auto restore = Open<CRestoreDBDlg>();
    restore->SetMethod(CRestoreDBDlg::NewDatabase);
    // No must stop the run before the template is made, not just before the database is replaced:
    // the backup folder stays empty and the stored patient stays.
    m_messages.AnswerNext(QVX_IDNO);
    restore->OnRestore();
    EXPECT_EQ(m_messages.BoxTexts().back(), IDS_CONFIRM_NEW_DATABASE);
    EXPECT_EQ(FileNames(m_backups.Path()), std::vector<std::string>());
    EXPECT_EQ(Count("Patient"), 1);
    EXPECT_EQ(Count("Site"), 0);

    // No answer is queued for this run: an empty site name ends it with a message of its own.
    restore->SiteName()->setText("");
    restore->OnRestore();
    EXPECT_EQ(m_messages.BoxTexts().back(), "You must enter a site name for new database.");

    // Where no template can be made, the message says how to make one.
    restore->SiteName()->setText("North Clinic");
    // The chosen folder does not exist, so the template cannot be written there. The message has
    // to give the full path, gone/EmptyQVXDBase.bak under the backup folder, because that is the
    // file the user must provide. The patient counted afterwards shows that the old database was
    // not given up first.
    restore->OnFolderChosen(m_backups.File("gone"));
    m_messages.AnswerNext(QVX_IDYES);
    restore->OnRestore();
    EXPECT_NE(m_messages.BoxTexts().back().find("could not be made"), std::string::npos)
        << m_messages.BoxTexts().back();
    EXPECT_NE(m_messages.BoxTexts().back().find("name the file " + m_backups.File("gone/EmptyQVXDBase.bak")),
              std::string::npos)
        << m_messages.BoxTexts().back();
    EXPECT_EQ(Count("Patient"), 1);

    restore->OnFolderChosen(m_backups.Path());
    m_messages.AnswerNext(QVX_IDYES);
    restore->OnRestore();
    EXPECT_EQ(m_messages.BoxTexts().back(), "Database has been restored.");
    // The new database has no patient but one site and one workstation. The site count was 0
    // before the run, so the row comes from this restore.
    EXPECT_EQ(Count("Patient"), 0);
    EXPECT_EQ(Count("Site"), 1);
    EXPECT_EQ(Count("Workstation"), 1);
    // A sound backup of a new database, and nothing else left in the folder.
    std::string error;
    EXPECT_TRUE(QVXCheckSQLiteBackup(m_backups.File("EmptyQVXDBase.bak"), error)) << error;
    // FileNames lists files only. This listing takes in folders as well, so a working folder left
    // beside the template would also show.
    EXPECT_EQ(QDir(QString::fromStdString(m_backups.Path()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .join(" ")
                  .toStdString(),
              "EmptyQVXDBase.bak");

    // The next new database comes from the same template.
    StorePatient("K-2", "Later");
    // The patient stored since then must not come back with the template: it stays empty whatever
    // the database has gained in the meantime.
    m_messages.AnswerNext(QVX_IDYES);
    restore->OnRestore();
    EXPECT_EQ(Count("Patient"), 0);
}

TEST_P(CStravoToolsDialogsTest, TheListSortsByItsKeysAndSelectsADateRange)
{
    QVXPatient okafor = StorePatient("3", "Okafor");
    StoreVisit(okafor, QVXOleDateTime(2024, 4, 8, 9, 30, 0));
    StoreVisit(okafor, QVXOleDateTime(2024, 4, 10, 23, 59, 0));
    QVXPatient adeyemi = StorePatient("1", "Adeyemi");
    StoreVisit(adeyemi, QVXOleDateTime(2024, 4, 9, 8, 0, 0));
    m_app->GetSettings().DeletePatientList.nSortCol = 3; // a column without keys
    auto list = Open<CDeletePatientsDlg>();
    // Load order, newest first; the remembered column stays.
    EXPECT_EQ(Column(*list, CDeletePatientsDlg::ColumnSortDate),
              (std::vector<std::string>{"20240410235900", "20240409080000", "20240408093000"}));
    EXPECT_EQ(list->SortColumn(), 3);

    // Row 0 is the heading. The first click on a heading sorts ascending (order 1), a second click
    // on the same heading descending (order 2), and a click on another heading starts again at
    // ascending.
    list->OnGridClick(CDeletePatientsDlg::ColumnLastName, 0);
    EXPECT_EQ(Column(*list, CDeletePatientsDlg::ColumnLastName),
              (std::vector<std::string>{"Adeyemi", "Okafor", "Okafor"}));
    // Equal last names are ordered by visit time: of Okafor's two visits the one of 8 April now
    // comes first, although it was loaded after the one of 10 April.
    EXPECT_EQ(Column(*list, CDeletePatientsDlg::ColumnSortDate)[1], "20240408093000");
    list->OnGridClick(CDeletePatientsDlg::ColumnLastName, 0);
    EXPECT_EQ(Column(*list, CDeletePatientsDlg::ColumnLastName),
              (std::vector<std::string>{"Okafor", "Okafor", "Adeyemi"}));
    EXPECT_EQ(list->SortOrder(), 2);
    list->OnGridClick(CDeletePatientsDlg::ColumnVisitDate, 0);
    EXPECT_EQ(list->SortOrder(), 1);
    // By date the visits are 8 April (ID 3), 9 April (ID 1) and 10 April (ID 3), so the IDs alone
    // show the order.
    EXPECT_EQ(Column(*list, CDeletePatientsDlg::ColumnID), (std::vector<std::string>{"3", "1", "3"}));

    // NextSelectedRow looks behind the row it is given, so 0 starts the search at row 1. It
    // returns -1 when no selected row is left, which ends the loop.
    auto selected = [&list]()
    {
        std::vector<int> rows;
        for (int row = list->NextSelectedRow(0); row > 0; row = list->NextSelectedRow(row))
            rows.push_back(row);
        return rows;
    };
    // Only an end: every visit up to and including that day.
    list->SetEndDay(QVXOleDateTime(2024, 4, 9, 0, 0, 0));
    // The rows are still in date order, so rows 1 and 2 are 8 April 09:30 and 9 April 08:00. The
    // end day is given as midnight, yet the visit at 08:00 of that day is in: the whole day
    // counts.
    EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(list->ActionButton()->isEnabled());
    // The end is still 9 April, so a start of 10 April leaves an empty range. Changing the range
    // has to clear the earlier selection too, or the button would act on visits outside the dates
    // shown.
    list->SetStartDay(QVXOleDateTime(2024, 4, 10, 0, 0, 0));
    EXPECT_EQ(selected(), std::vector<int>());
    EXPECT_FALSE(list->ActionButton()->isEnabled());
}

TEST_P(CStravoToolsDialogsTest, DeletingTheLastVisitOfAPatientDeletesThePatient)
{
    QVXPatient okafor = StorePatient("3", "Okafor");
    StoreVisit(okafor, QVXOleDateTime(2024, 4, 8, 9, 30, 0));
    StoreVisit(okafor, QVXOleDateTime(2024, 4, 10, 9, 0, 0));
    QVXPatient adeyemi = StorePatient("1", "Adeyemi");
    StoreVisit(adeyemi, QVXOleDateTime(2024, 4, 9, 8, 0, 0));
    // Sorting by visit date makes the row numbers below predictable: 8 April is row 1, 9 April row
    // 2 and 10 April row 3.
    m_app->GetSettings().DeletePatientList.nSortCol = CDeletePatientsDlg::ColumnVisitDate;
    auto list = Open<CDeletePatientsDlg>();
    list->SetRowSelected(1, true); // Okafor, 8 April
    list->SetRowSelected(2, true); // Adeyemi
    m_messages.AnswerNext(QVX_IDNO);
    list->OnDelete();
    EXPECT_EQ(Count("PatVisit"), 3);

    // The selection has survived the No. Adeyemi loses the only visit and is deleted with it,
    // while Okafor still has 10 April and stays: 3 - 2 = 1 visit and one patient.
    m_messages.AnswerNext(QVX_IDYES);
    list->OnDelete();
    EXPECT_EQ(Count("PatVisit"), 1);
    EXPECT_EQ(Count("Patient"), 1);
    EXPECT_EQ(Column(*list, CDeletePatientsDlg::ColumnLastName), std::vector<std::string>{"Okafor"});
    // No row may stay selected once the list is read again, because the old row numbers now stand
    // for other visits and the next deletion would take the wrong one.
    EXPECT_EQ(list->NextSelectedRow(0), -1);
    EXPECT_FALSE(list->ActionButton()->isEnabled());
}

TEST_P(CStravoToolsDialogsTest, ImportListsVisitFilesAndAsksBeforeReplacingStoredVisits)
{
    // Three visits exported: two of them stay stored.
    QVXPatient okafor = StorePatient("3", "Okafor");
    std::vector<int32_t> visits = {StoreVisit(okafor, QVXOleDateTime(2024, 4, 8, 9, 30, 0)),
                                   StoreVisit(okafor, QVXOleDateTime(2024, 4, 9, 9, 30, 0)),
                                   StoreVisit(okafor, QVXOleDateTime(2024, 4, 10, 9, 30, 0))};
    {
        QVXDataStore store;
        ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
        // The capitals in b.COW check that the extension is matched in either case.
        const char* names[3] = {"a.cow", "b.COW", "c.cow"};
        for (int index = 0; index < 3; ++index)
        {
            QVXVisitArchive archive;
            std::string error;
            ASSERT_TRUE(QVXExportVisit(*store.GetPatientDatabase(), okafor.GetKey().GetKey(),
                                       visits[static_cast<size_t>(index)], archive, error))
                << error;
            QVXWriteWholeFile(m_exports.File(names[index]), archive.Encode());
        }
        // Only the third visit is deleted, so a.cow and b.COW will meet a stored visit while c.cow
        // will not.
        store.DeletePatientVisit(okafor.GetKey().GetKey(), visits[2]);
    }
    QVXWriteWholeFile(m_exports.File("notes.txt"), "not a visit");
    // These bytes begin with the format's mark but are only 16 long, shorter than the 20-byte
    // header, so a check of the mark alone would let them through.
    QVXWriteWholeFile(m_exports.File("d.cow"), "QVXVISIT damaged");

    auto importer = Open<CImportPatientsDlg>();
    // notes.txt is passed over for its name, while the damaged d.cow gets a row, so the user sees
    // that the file was found and why it cannot be used.
    ASSERT_EQ(importer->RowCount(), 4);
    std::vector<std::string> status;
    for (int row = 1; row <= 4; ++row)
        status.push_back(importer->CellText(CImportPatientsDlg::ColumnFileName, row) + " " +
                         importer->CellText(CImportPatientsDlg::ColumnStatus, row));
    // Sorted so that the test does not depend on the order in which the list shows the files.
    std::sort(status.begin(), status.end());
    EXPECT_EQ(status, (std::vector<std::string>{"a.cow <Exists>", "b.COW <Exists>", "c.cow ",
                                                "d.cow <Failed> d.cow: The file is not a visit file."}));

    // "No to all": every stored visit after it is skipped without asking.
    int questions = 0;
    // Answers in place of the modal question, which would wait for a user. It counts its calls
    // because an answer that covers the rest may be asked for only once.
    importer->SetReplaceQuestion(
        [&questions](const QString&)
        {
            ++questions;
            return int(CYesNoAllDlg::NoToAll);
        });
    for (int row = 1; row <= 4; ++row)
        importer->SetRowSelected(row, true);
    importer->OnImport();
    EXPECT_EQ(questions, 1);
    // The four rows divide into c.cow imported, d.cow failed and two not processed: one by the
    // answer itself, the other without being asked about.
    EXPECT_EQ(importer->LastCounts().imported, 1);
    EXPECT_EQ(importer->LastCounts().failed, 1);
    EXPECT_EQ(importer->LastCounts().notProcessed, 2);
    EXPECT_EQ(m_messages.BoxTexts().back(),
              "The import is complete.\n\nVisits handled: 4\nFailed: 1\nNot processed: 2\n\n"
              "d.cow: The file is not a visit file.");
    // Two visits were stored and c.cow brings back the third. The file's patient is matched with
    // the stored one, so no second Okafor is added.
    EXPECT_EQ(Count("PatVisit"), 3);
    EXPECT_EQ(Count("Patient"), 1);

    // Cancel ends the import; the summary counts what was handled.
    importer->SetReplaceQuestion([](const QString&) { return -1; });
    // Rows are found by file name because their numbers need not be the same after an import. Both
    // chosen files hold stored visits, so the first one already asks, and the cancel leaves 0
    // visits handled.
    for (int row = 1; row <= 4; ++row)
    {
        const std::string name = importer->CellText(CImportPatientsDlg::ColumnFileName, row);
        importer->SetRowSelected(row, name == "a.cow" || name == "b.COW");
    }
    importer->OnImport();
    EXPECT_EQ(m_messages.BoxTexts().back(),
              "The import is complete.\n\nVisits handled: 0\nFailed: 0\nNot processed: 0");
    EXPECT_EQ(Count("PatVisit"), 3);
}

// A name of a file's header is shown short in the list and the question,
// however long the file made it.
TEST_P(CStravoToolsDialogsTest, ImportShowsTheNamesOfAFileShort)
{
    // Of these 100000 letters, 40 and three dots may be shown, 43 characters in all, or a single
    // file could make a cell or a message box unusable.
    const std::string longName(100000, 'N');
    QVXPatient patient = StorePatient("4", longName);
    const int32_t visit = StoreVisit(patient, QVXOleDateTime(2024, 4, 8, 9, 30, 0));
    {
        QVXDataStore store;
        ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
        QVXVisitArchive archive;
        std::string error;
        ASSERT_TRUE(
            QVXExportVisit(*store.GetPatientDatabase(), patient.GetKey().GetKey(), visit, archive, error))
            << error;
        QVXWriteWholeFile(m_exports.File("long.cow"), archive.Encode());
    }
    auto importer = Open<CImportPatientsDlg>();
    ASSERT_EQ(importer->RowCount(), 1);
    const std::string shownName = std::string(40, 'N') + "...";
    EXPECT_EQ(importer->CellText(CImportPatientsDlg::ColumnLastName, 1), shownName);
    std::string question;
    // Keeps the text for the comparison below. The answer No leaves the stored visit as it is.
    importer->SetReplaceQuestion(
        [&question](const QString& text)
        {
            question = text.toStdString();
            return int(CYesNoAllDlg::No);
        });
    importer->SetRowSelected(1, true);
    importer->OnImport();
    EXPECT_EQ(question, "The visit of Ada " + shownName +
                            " on 04/08/2024  09:30:00 already exists. Do you want to replace it?");
}

// A visit file the import refuses (here one of another schema) is named in
// its row, its message and the summary, as an unreadable one is.
TEST_P(CStravoToolsDialogsTest, AnImportRefusedNamesTheFileInItsRowAndItsMessage)
{
    QVXPatient okafor = StorePatient("3", "Okafor");
    const int32_t visit = StoreVisit(okafor, QVXOleDateTime(2024, 4, 8, 9, 30, 0));
    {
        QVXDataStore store;
        ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
        QVXVisitArchive archive;
        std::string error;
        ASSERT_TRUE(
            QVXExportVisit(*store.GetPatientDatabase(), okafor.GetKey().GetKey(), visit, archive, error))
            << error;
        // The extra column is added to the names and to the row alike, since a row has one value
        // per column. Encode runs after the change, so length and checksum match and the file is
        // refused only when its columns meet the database.
        for (QVXArchiveTable& table : archive.tables)
            if (table.name == "PatVisit")
            {
                table.columns.push_back("VisitMood");
                table.rows[0].push_back(QVXDbValue::Text("calm"));
            }
        QVXWriteWholeFile(m_exports.File("e.cow"), archive.Encode());
        // With the stored visit gone, the refusal cannot come from a visit already there, and no
        // replace question gets in the way.
        store.DeletePatientVisit(okafor.GetKey().GetKey(), visit);
    }
    auto importer = Open<CImportPatientsDlg>();
    ASSERT_EQ(importer->RowCount(), 1);
    // Listing reads the file but does not compare its columns with the database, so the status is
    // empty until the import is tried.
    EXPECT_EQ(importer->CellText(CImportPatientsDlg::ColumnStatus, 1), "");
    importer->SetRowSelected(1, true);
    importer->OnImport();
    const std::string failure = "e.cow: Table PatVisit of this database has no column VisitMood.";
    EXPECT_EQ(importer->CellText(CImportPatientsDlg::ColumnStatus, 1),
              std::string(IDS_FAILED) + " " + failure);
    const std::vector<std::string> texts = m_messages.BoxTexts();
    // This has to be an ASSERT: the two elements read below would lie past the end of a shorter
    // list.
    ASSERT_EQ(texts.size(), 2u) << testing::PrintToString(texts);
    EXPECT_EQ(texts[0], failure);
    EXPECT_EQ(texts[1],
              "The import is complete.\n\nVisits handled: 1\nFailed: 1\nNot processed: 0\n\n" + failure);
    // The import is one transaction, so the refusal leaves no part of the visit behind.
    EXPECT_EQ(Count("PatVisit"), 0);
}

TEST_P(CStravoToolsDialogsTest, DeletingAfterExportAsksFirstAndTheSummaryDeletesNothing)
{
    QVXPatient okafor = StorePatient("3", "Okafor");
    StoreVisit(okafor, QVXOleDateTime(2024, 4, 8, 9, 30, 0));
    auto exporter = Open<CExportPatientsDlg>();
    // Set once, the deletion choice stays on for both targets. It is the target that decides
    // whether it takes effect.
    exporter->SetDeleteAfterExport(true);

    // The summary: no question, nothing deleted, the list read again with
    // the row's status kept.
    exporter->SetTarget(CExportPatientsDlg::summaryTarget);
    exporter->SetRowSelected(1, true);
    exporter->OnExport();
    EXPECT_EQ(m_messages.BoxTexts(), std::vector<std::string>());
    EXPECT_TRUE(QVXFileExists(m_exports.File("Okafor_20240408093000.sum")));
    EXPECT_EQ(Count("PatVisit"), 1);
    EXPECT_EQ(exporter->CellText(CExportPatientsDlg::ColumnStatus, 1), IDS_EXPORTED);

    // A visit file: No keeps everything, Yes exports and deletes.
    exporter->SetTarget(CExportPatientsDlg::currentVersionTarget);
    exporter->SetRowSelected(1, true);
    m_messages.AnswerNext(QVX_IDNO);
    exporter->OnExport();
    EXPECT_EQ(m_messages.BoxTexts().back(), "Are you sure you want to delete patients after exporting them?");
    EXPECT_EQ(Count("PatVisit"), 1);
    // The No left the row selected, so this run needs no new selection. With its only visit
    // deleted, the list ends up empty.
    m_messages.AnswerNext(QVX_IDYES);
    exporter->OnExport();
    EXPECT_EQ(Count("PatVisit"), 0);
    EXPECT_EQ(exporter->RowCount(), 0);
}

TEST_P(CStravoToolsDialogsTest, AnExportedVisitIsNamedForItsPatientAndAFailedDeletionSaysSo)
{
    QVXPatient okafor = StorePatient("3", "Okafor");
    StoreVisit(okafor, QVXOleDateTime(2024, 4, 8, 9, 30, 0));
    {
        QVXDataStore store;
        ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
        // The trigger lets the export read the visit but makes the database refuse its deletion,
        // with words the test can look for. It is written in SQLite's own syntax, which works
        // because this suite runs on SQLite alone.
        ASSERT_TRUE(
            store.GetPatientDatabase()->ExecuteScript("CREATE TRIGGER refuse BEFORE DELETE ON PatVisit BEGIN "
                                                      "SELECT RAISE(ABORT, 'refused here'); END"));
    }
    auto exporter = Open<CExportPatientsDlg>();
    exporter->SetDeleteAfterExport(true);
    exporter->SetRowSelected(1, true);
    m_messages.AnswerNext(QVX_IDYES);
    // With the mask 022 a file created with the usual 0666 would end up as 0644, readable by
    // everyone. A result of 0600 can therefore come only from the export itself. The mask belongs
    // to the whole process, so it is put back right after the call.
    const mode_t mask = ::umask(022);
    exporter->OnExport();
    ::umask(mask);
    // Named for the patient and the visit's time, its owner's alone.
    const std::string file = m_exports.File("Okafor_20240408093000.cow");
    ASSERT_TRUE(QVXFileExists(file));
    struct stat status = {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // st_mode also carries the file type, so only the permission bits are compared.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    bool said = false;
    // The boxes are searched because this one need not be the only or the last. It must begin with
    // the file's path and hold the trigger's words, so that the user learns both where the file is
    // and why the visit is still stored.
    for (const std::string& text : m_messages.BoxTexts())
        said = said ||
               (text.rfind("The visit was exported to " + file + " but could not be deleted: ", 0) == 0 &&
                text.find("refused here") != std::string::npos);
    EXPECT_TRUE(said) << testing::PrintToString(m_messages.BoxTexts());
    EXPECT_EQ(Count("PatVisit"), 1);
    // The list is read again after the deletions; the row still says what
    // happened to it.
    ASSERT_EQ(exporter->RowCount(), 1);
    EXPECT_EQ(exporter->CellText(CExportPatientsDlg::ColumnStatus, 1), IDS_EXPORTED_NOT_DELETED);
}

// A cancel the user confirms ends the export between two visits: each file
// written is whole, a file of an earlier export keeps its bytes, and no
// temporary is left. A cancel answered No goes on; each row is one step.
TEST_P(CStravoToolsDialogsTest, ACancelledExportLeavesWholeFilesOnlyAndEachRowIsOneStep)
{
    QVXPatient okafor = StorePatient("3", "Okafor");
    for (int day = 8; day <= 10; ++day)
        StoreVisit(okafor, QVXOleDateTime(2024, 4, day, 9, 30, 0));
    auto exporter = Open<CExportPatientsDlg>();
    // One row is exported on its own first, so that a file from an earlier run is there when the
    // cancelled run begins.
    exporter->SetRowSelected(1, true);
    exporter->OnExport();
    const std::vector<std::string> earlier = FileNames(m_exports.Path());
    ASSERT_EQ(earlier.size(), 1u);
    const std::string earlierBytes = QVXReadWholeFile(m_exports.File(earlier[0]));

    std::vector<int> steps;
    // The watch sees the progress window once a row's step is taken, so a cancel clicked in its
    // first call falls between the first visit and the second. The recorded steps then end at {1}.
    exporter->SetStepWatch(
        [&steps](CProgressDlg& progress)
        {
            steps.push_back(progress.Bar()->value());
            if (steps.size() == 1)
                progress.CancelButton()->click();
        });
    for (int row = 1; row <= 3; ++row)
        exporter->SetRowSelected(row, true);
    m_messages.AnswerNext(QVX_IDYES);
    exporter->OnExport();
    EXPECT_EQ(m_messages.BoxTexts().back(), "Are you sure you want to cancel?");
    EXPECT_EQ(steps, std::vector<int>{1});
    const std::vector<std::string> afterCancel = FileNames(m_exports.Path());
    // The earlier file and the one row finished before the cancel make two.
    ASSERT_EQ(afterCancel.size(), 2u) << "no temporary and no second visit";
    EXPECT_EQ(QVXReadWholeFile(m_exports.File(earlier[0])), earlierBytes);
    // Decoding checks the length and the checksum, so a file cut off half-way would fail here.
    for (const std::string& name : afterCancel)
    {
        QVXVisitArchive archive;
        std::string error;
        EXPECT_TRUE(QVXReadVisitArchive(m_exports.File(name), archive, error)) << name << ": " << error;
    }

    // The second watch clicks Cancel when one step is recorded. Without the clearing the count
    // would begin at 2 and the cancel would not be clicked.
    steps.clear();
    for (int row = 1; row <= 3; ++row)
        exporter->SetRowSelected(row, true);
    m_messages.AnswerNext(QVX_IDNO);
    exporter->SetStepWatch(
        [&steps](CProgressDlg& progress)
        {
            steps.push_back(progress.Bar()->value());
            if (steps.size() == 1)
                progress.CancelButton()->click();
            // The range is the number of selected rows, so one row is one step and the third of
            // three must read 100%.
            EXPECT_EQ(progress.Bar()->maximum(), 3);
            if (steps.size() == 3)
            {
                EXPECT_EQ(progress.PercentLabel()->text(), "100%");
            }
        });
    exporter->OnExport();
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    // Two files were there and each of the three rows adds one: 2 + 3 = 5. A visit exported before
    // gets a new name instead of overwriting its earlier file.
    EXPECT_EQ(FileNames(m_exports.Path()).size(), 5u);
}

// "Yes to all" replaces every later stored visit without a question; a file
// that cannot be read is a failed row; every row handled is one step.
TEST_P(CStravoToolsDialogsTest, YesToAllReplacesTheFollowingStoredVisitsWithoutAsking)
{
    QVXPatient okafor = StorePatient("3", "Okafor");
    {
        QVXDataStore store;
        ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
        // Each visit is exported and stays stored, so every one of the three files will meet its
        // own visit in the database.
        for (int day = 8; day <= 10; ++day)
        {
            const int32_t visit = StoreVisit(okafor, QVXOleDateTime(2024, 4, day, 9, 30, 0));
            QVXVisitArchive archive;
            std::string error;
            ASSERT_TRUE(
                QVXExportVisit(*store.GetPatientDatabase(), okafor.GetKey().GetKey(), visit, archive, error))
                << error;
            QVXWriteWholeFile(m_exports.File("visit" + std::to_string(day) + ".cow"), archive.Encode());
        }
    }
    QVXWriteWholeFile(m_exports.File("damaged.cow"), "QVXVISIT damaged");
    auto importer = Open<CImportPatientsDlg>();
    ASSERT_EQ(importer->RowCount(), 4);
    int questions = 0;
    importer->SetReplaceQuestion(
        [&questions](const QString&)
        {
            ++questions;
            return int(CYesNoAllDlg::YesToAll);
        });
    std::vector<int> steps;
    importer->SetStepWatch([&steps](CProgressDlg& progress) { steps.push_back(progress.Bar()->value()); });
    for (int row = 1; row <= 4; ++row)
        importer->SetRowSelected(row, true);
    importer->OnImport();
    // The first stored visit asks and its answer covers the other two. The damaged file asks
    // nothing, as there is no visit in it to compare.
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(importer->LastCounts().imported, 3);
    EXPECT_EQ(importer->LastCounts().failed, 1);
    EXPECT_EQ(importer->LastCounts().notProcessed, 0);
    EXPECT_EQ(Count("PatVisit"), 3) << "replaced, not added";
}

// No folder chosen yet for the export; an import folder without visit
// files. Neither writes nor lists anything, and each says what is wrong.
TEST_P(CStravoToolsDialogsTest, EmptyFoldersWriteAndListNothing)
{
    QVXPatient okafor = StorePatient("3", "Okafor");
    StoreVisit(okafor, QVXOleDateTime(2024, 4, 8, 9, 30, 0));
    m_app->GetSettings().strExportPath = "";
    auto exporter = Open<CExportPatientsDlg>();
    exporter->SetRowSelected(1, true);
    exporter->OnExport();
    EXPECT_EQ(m_messages.BoxTexts(), std::vector<std::string>{"Invalid export directory."});
    // The export stops before the first row, so no row gets a status.
    EXPECT_EQ(exporter->CellText(CExportPatientsDlg::ColumnStatus, 1), "");

    QVXTestFolder empty;
    QVXWriteWholeFile(empty.File("notes.txt"), "not a visit");
    m_app->GetSettings().strImportPath = empty.Path();
    auto importer = Open<CImportPatientsDlg>();
    EXPECT_EQ(importer->RowCount(), 0);
    EXPECT_FALSE(importer->ActionButton()->isEnabled());
    // Still the one box of the export: opening the importer on a folder without visit files shows
    // an empty list and a disabled button, but no box.
    EXPECT_EQ(m_messages.BoxTexts().size(), 1u);
}

TEST_P(CStravoToolsDialogsTest, AnEmptyDatabaseListsNothingAndDeletesNothing)
{
    auto list = Open<CDeletePatientsDlg>();
    EXPECT_EQ(list->RowCount(), 0);
    // A heading can be clicked even when there are no rows, so sorting has to cope with an empty
    // list.
    list->OnGridClick(CDeletePatientsDlg::ColumnLastName, 0);
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_FALSE(list->ActionButton()->isEnabled());
}

// Each opening starts at the current version; the folder and the deletion
// choice stay from the last time.
TEST_P(CStravoToolsDialogsTest, TheExportStartsAtTheCurrentVersionAndKeepsFolderAndDeletion)
{
    QVXTestFolder elsewhere;
    {
        // This dialog is accepted and destroyed before the next one is made, so what the second
        // shows must come from what was kept at the accept and not from a live window.
        auto exporter = Open<CExportPatientsDlg>();
        exporter->SetTarget(CExportPatientsDlg::summaryTarget);
        exporter->SetDeleteAfterExport(true);
        exporter->OnFolderChosen(elsewhere.Path());
        exporter->accept();
    }
    auto exporter = Open<CExportPatientsDlg>();
    EXPECT_EQ(exporter->Target(), CExportPatientsDlg::currentVersionTarget);
    EXPECT_TRUE(exporter->TargetButton(CExportPatientsDlg::currentVersionTarget)->isChecked());
    EXPECT_TRUE(exporter->DeleteAfterExport()->isChecked());
    // The folder was chosen through a plain path but is held with a slash at its end.
    EXPECT_EQ(exporter->Folder(), QVXWithTrailingSlash(elsewhere.Path()));
}

// The visit date and time shows whole at the lists' first width.
TEST_P(CStravoToolsDialogsTest, TheVisitDateColumnFitsItsDateAndTime)
{
    QVXPatient okafor = StorePatient("3", "Okafor");
    StoreVisit(okafor, QVXOleDateTime(2024, 12, 28, 20, 58, 58));
    auto deleter = Open<CDeletePatientsDlg>();
    auto exporter = Open<CExportPatientsDlg>();
    // The entries refer to the dialogs and do not copy them, so both dialogs have to outlive this
    // table. Each list holds the one visit stored above, which is why row 1 is measured.
    const struct
    {
        CVisitListDlg& list;
        int column;
    } lists[] = {{*deleter, CDeletePatientsDlg::ColumnVisitDate},
                 {*exporter, CExportPatientsDlg::ColumnVisitDate}};
    for (const auto& shown : lists)
    {
        const QString text = QString::fromStdString(shown.list.CellText(shown.column, 1));
        ASSERT_FALSE(text.isEmpty());
        // The list counts its columns from 1 and the grid from 0, hence the - 1. The text is
        // measured in the grid's own font, and the column has to be wider than it, not equal.
        EXPECT_GT(shown.list.Grid()->columnWidth(shown.column - 1),
                  shown.list.Grid()->fontMetrics().horizontalAdvance(text));
    }
    QVXSaveScreen(*deleter, "stravotools-delete-list");
    QVXSaveScreen(*exporter, "stravotools-export-list");
}

TEST_P(CStravoToolsDialogsTest, TheMainDialogCompactsAndEscapeOpensTheDeleteDialog)
{
    CStravoToolsDlg main(*m_app);
    main.OnInitDialog();
    main.show();
    main.Button(CStravoToolsDlg::IDC_COMPACT_REPAIR)->click();
    EXPECT_EQ(m_messages.BoxTexts(), std::vector<std::string>{"Compact/Repair completed."});

    bool opened = false;
    // Prepared before the key press because the delete dialog is modal and opens inside keyClick,
    // which returns only after that dialog has closed. The accept is what closes it.
    OnNextModal<CDeletePatientsDlg>(
        [&opened](CDeletePatientsDlg& list)
        {
            opened = true;
            list.accept();
        });
    QTest::keyClick(&main, Qt::Key_Escape);
    EXPECT_TRUE(opened);
    // In a plain QDialog Escape closes the window. Here it must leave the main dialog open.
    EXPECT_TRUE(main.isVisible());
}

// Another backend cannot simply be added here: the trigger in the test of the failed deletion is
// SQLite's syntax, which PostgreSQL does not take.
INSTANTIATE_TEST_SUITE_P(SQLite, CStravoToolsDialogsTest, testing::Values(QVXDbBackend::SQLite),
                         QVXBackendName);

namespace
{
// What a list reads depends on what the backend's columns can hold.
class CStravoToolsListsTest : public CStravoToolsDialogsTest
{
};
} // namespace

// An older database may hold a visit time or a patient's date that no date
// reads as: the export and delete lists show every visit, the odd one as
// "(no visit date)", and every visit can be deleted.
TEST_P(CStravoToolsListsTest, AVisitWhoseTimeIsNoDateIsListedAndEveryVisitCanBeDeleted)
{
    QVXPatient okafor = StorePatient("3", "Okafor");
    StoreVisit(okafor, QVXOleDateTime(2024, 4, 8, 9, 30, 0));
    const int32_t odd = StoreVisit(okafor, QVXOleDateTime(2024, 4, 10, 9, 0, 0));
    QVXPatient adeyemi = StorePatient("1", "Adeyemi");
    StoreVisit(adeyemi, QVXOleDateTime(2024, 4, 9, 8, 0, 0));
    // What each backend can hold where a date belongs.
    const bool sqlite = Backend() == QVXDbBackend::SQLite;
    {
        QVXDataStore store;
        ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
        // SQLite lets a column hold a value of another type, so a blob, a word and a number can
        // stand where dates belong. PostgreSQL checks the type, but its date types accept infinity
        // and -infinity. Writing them by SQL goes round the dialogs and the store's own functions.
        ASSERT_TRUE(store.GetPatientDatabase()->ExecuteScript(
            "UPDATE PatVisit SET VisitDateTime = " + std::string(sqlite ? "x'00FF'" : "'infinity'") +
            " WHERE PatVisitID = " + std::to_string(odd) +
            "; UPDATE Patient SET Birthday = " + (sqlite ? "'yesterday'" : "'-infinity'") +
            ", LastTest = " + (sqlite ? "5" : "'infinity'") + " WHERE PatientIDNum = '1'"))
            << store.GetPatientDatabase()->GetLastError();
    }
    // Gives 0 for a text that is not in the column. No row has that number, so the assertions
    // below ask for more than 0.
    const auto rowOf = [](CVisitListDlg& list, int column, const std::string& text)
    {
        for (int row = 1; row <= list.RowCount(); ++row)
            if (list.CellText(column, row) == text)
                return row;
        return 0;
    };
    const std::string kept = CVisitListDlg::VisitDateText(QVXOleDateTime(2024, 4, 8, 9, 30, 0));
    // Written in sorted order, because only the list's side is sorted before the comparison: "("
    // comes before the digits, and 8 April before 9 April.
    const std::vector<std::string> dates = {
        "(no visit date)", kept, CVisitListDlg::VisitDateText(QVXOleDateTime(2024, 4, 9, 8, 0, 0))};
    const auto sorted = [](std::vector<std::string> texts)
    {
        std::sort(texts.begin(), texts.end());
        return texts;
    };

    auto exporter = Open<CExportPatientsDlg>();
    EXPECT_EQ(sorted(Column(*exporter, CExportPatientsDlg::ColumnVisitDate)), dates);
    // A visit with a proper date has to export as usual even while the same list holds one that
    // has none.
    const int okaforsVisit = rowOf(*exporter, CExportPatientsDlg::ColumnVisitDate, kept);
    ASSERT_GT(okaforsVisit, 0);
    exporter->SetRowSelected(okaforsVisit, true);
    exporter->OnExport();
    EXPECT_EQ(exporter->CellText(CExportPatientsDlg::ColumnStatus, okaforsVisit), IDS_EXPORTED);
    exporter.reset();

    auto list = Open<CDeletePatientsDlg>();
    EXPECT_EQ(sorted(Column(*list, CDeletePatientsDlg::ColumnVisitDate)), dates);
    const int oddRow = rowOf(*list, CDeletePatientsDlg::ColumnVisitDate, "(no visit date)");
    ASSERT_GT(oddRow, 0);
    list->SetRowSelected(oddRow, true);
    list->SetRowSelected(rowOf(*list, CDeletePatientsDlg::ColumnLastName, "Adeyemi"), true);
    // Okafor loses the odd visit and keeps 8 April. Adeyemi, whose own row holds the unreadable
    // birthday and last test, loses the only visit and goes too. One visit and one patient are
    // left.
    m_messages.AnswerNext(QVX_IDYES);
    list->OnDelete();
    EXPECT_EQ(Count("PatVisit"), 1);
    EXPECT_EQ(Count("Patient"), 1);
    EXPECT_EQ(Column(*list, CDeletePatientsDlg::ColumnVisitDate), std::vector<std::string>{kept});
    // The question is the only box of the whole test: neither reading the odd dates nor the export
    // before it raised a message.
    EXPECT_EQ(m_messages.BoxTexts(),
              std::vector<std::string>{"Are you sure you want to delete selected patients?"});
}

QVX_INSTANTIATE_BACKEND_TESTS(CStravoToolsListsTest);

// The replace question would delete the stored visit: one Enter, wherever
// the focus starts, answers No.
TEST(CYesNoAllDlgTest, EnterOnTheReplaceQuestionAnswersNo)
{
    QVXEnsureApplication();
    CYesNoAllDlg question("The visit is stored already. Replace it?");
    // exec does not return while the dialog is open, so the key press is queued first and runs
    // from the dialog's own event loop.
    QTimer::singleShot(0, &question,
                       [&question]
                       {
                           question.activateWindow();
                           // A key sent to a window that is not active, or with no widget in
                           // focus, would prove nothing about where Enter goes, so it is sent only
                           // when both are settled.
                           if (QTest::qWaitForWindowActive(&question) &&
                               QApplication::focusWidget() != nullptr)
                               QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                           // Still visible means that no Enter arrived or that it did not close
                           // the dialog. Closing it here lets exec return, so the test goes on to
                           // its checks instead of hanging.
                           if (question.isVisible())
                               question.done(-5);
                       });
    question.exec();
    EXPECT_EQ(question.GetAnswer(), int(CYesNoAllDlg::No));
    EXPECT_TRUE(question.AnswerButton(CYesNoAllDlg::No)->isDefault());
}

TEST(CStravoToolsPlusDlgTest, AttachAndDetachSayWhyThereIsNothingToDoAndTheToolsStartFromAnyFolder)
{
    QVXEnsureApplication();
    QVXCapturedMessages messages;
    QVXTestFolder programs;
    // The blanks would split the path if it were passed as one unquoted command line. The slash at
    // the end is required, because the launcher appends the program's name directly.
    const std::string folder = programs.File("program folder with blanks/");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    CStravoToolsPlusDlg launcher(folder);
    launcher.OnInitDialog();
    launcher.show();
    QVXSaveScreen(launcher, "stravotoolsplus-main");

    launcher.Button(CStravoToolsPlusDlg::IDC_ATTACH)->click();
    launcher.Button(CStravoToolsPlusDlg::IDC_DETACH)->click();
    launcher.Button(CStravoToolsPlusDlg::IDC_START_TOOLS)->click();
    // The folder is still empty at the third click, so that click ends in a message and starts
    // nothing.
    EXPECT_EQ(messages.BoxTexts(),
              (std::vector<std::string>{CStravoToolsPlusDlg::AttachText, CStravoToolsPlusDlg::DetachText,
                                        folder + "StravoTools does not exist."}));

    // The stand-in leaves a mark beside itself when it runs.
    const std::string mark = folder + "started";
    // The script finds its folder from its own path and quotes it for the blanks. A mark in the
    // right place therefore shows that the path arrived in one piece.
    QVXWriteWholeFile(folder + "StravoTools", "#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n");
    // The file was written as plain data. Without the right to execute, the start would fail even
    // though the file is there.
    QFile::setPermissions(QString::fromStdString(folder + "StravoTools"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Started from a folder with blanks, without waiting for it.
    launcher.Button(CStravoToolsPlusDlg::IDC_START_TOOLS)->click();
    // The launcher returns before the program has run, so the mark can appear some time after the
    // click and the test has to wait for it, with a limit.
    EXPECT_TRUE(QVXWaitFor([&mark] { return QVXFileExists(mark); }, 30000));
    // Still the three boxes from before: a start that succeeds says nothing.
    EXPECT_EQ(messages.BoxTexts().size(), 3u);
}
} // namespace

namespace
{
// Presses the cancel button of whatever progress window shows up, from the
// screen's own event loop: it runs only while the screen stays responsive.
class CancelWhenShown
{
public:
    CancelWhenShown()
    {
        // The job makes its progress window itself and gives the test no pointer to it, so the
        // top-level windows are searched every 5 ms. The lambda uses this object, which is in
        // order because the timer that calls it is a member and ends with it.
        QObject::connect(&m_poll, &QTimer::timeout,
                         [this]()
                         {
                             for (QWidget* window : QApplication::topLevelWidgets())
                                 if (auto* progress = qobject_cast<CProgressDlg*>(window);
                                     progress != nullptr && progress->isVisible())
                                 {
                                     // A window can be met again before it has closed, so one job
                                     // may be clicked several times. That is why the test asks for
                                     // at least one click and not an exact number.
                                     progress->CancelButton()->click();
                                     ++clicks;
                                 }
                         });
        m_poll.start(5);
    }
    int clicks = 0;

private:
    QTimer m_poll;
};

TEST(QVXToolsJobTest, CancelStopsAWorkerJobAndAChildProgram)
{
    QVXEnsureApplication();
    CancelWhenShown cancel;
    std::string error;
    // The work ends only when the cancel flag is set, so this call returns only if the button
    // could be clicked while the job was running. Work done on the screen's own thread would keep
    // the timer from firing, and the test would hang.
    EXPECT_FALSE(QVXRunToolsJob(
        nullptr, "Working",
        [](QVXJobControl& control, std::string& problem)
        {
            while (!control.cancelled.load())
                std::this_thread::yield();
            problem = "Cancelled.";
            return false;
        },
        error));
    EXPECT_EQ(error, "Cancelled.");
    EXPECT_GE(cancel.clicks, 1);

    // Cleared because both runs end in the same text, and the first one's message must not pass
    // for the second's.
    error.clear();
    // The child would sleep for ten minutes, so coming back with "Cancelled." shows that its end
    // was not waited for.
    EXPECT_FALSE(QVXRunToolsProgram(nullptr, "Working", {"sleep", "600"}, error));
    EXPECT_EQ(error, "Cancelled.");
}
} // namespace

namespace
{
TEST(CProgressDlgTest, ThePercentFollowsTheStepsUpToAWholeHundred)
{
    QVXEnsureApplication();
    // The question takes no part in the percentages. It is shown only so that a picture of it can
    // be saved.
    CYesNoAllDlg question(
        "The visit of Ada Okafor on 08/04/2024  09:30:00 already exists. Do you want to replace it?");
    question.show();
    QVXSaveScreen(question, "stravotools-replace-question");

    CProgressDlg progress(nullptr, "Exporting Patients...");
    progress.SetRange(0, 3);
    progress.SetStep(1);
    progress.SetStatusText("Exporting Ada Okafor 08/04/2024  09:30");
    progress.StepIt();
    // One step of three is 33.3 and reads 33%. The label has to be worked out from the position
    // each time: adding 33 for each step would stop at 99%, not at the 100% expected after the
    // third.
    EXPECT_EQ(progress.PercentLabel()->text(), "33%");
    QVXSaveScreen(progress, "stravotools-progress");
    progress.StepIt();
    progress.StepIt();
    EXPECT_EQ(progress.PercentLabel()->text(), "100%");
}
} // namespace
