// The tools driven as a user drives them, with clicks and keys, on both
// backends.
#include "CBackupDBDlg.h"
#include "CDeletePatientsDlg.h"
#include "CExportPatientsDlg.h"
#include "CImportPatientsDlg.h"
#include "CRestoreDBDlg.h"
#include "CStravoToolsDlg.h"
#include "CYesNoAllDlg.h"
#include "QVXVisitArchive.h"

#include "QVXToolsTestFixture.h"
#include "QVXToolsTestVisits.h"

#include "QVXDbStatement.h"
#include "QVXPatientVisitCollection.h"
#include "QVXTestDatabasePool.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <dirent.h>

#include <gtest/gtest.h>

namespace
{
// Drives the tools' main dialog and the dialogs it opens with simulated clicks and keys, then
// checks the result through message texts, files on disk and a newly opened data store. A test
// first queues what the next modal dialog shall do, then clicks the main dialog's button, since
// that click returns only when the modal dialog has closed. Message boxes collect in m_messages,
// backups in m_backups and exported visits in m_exports. Tests that import first call
// UseFreshDatabase, which changes the settings so that stores opened afterwards see an empty
// database.
class StravoToolsEndToEndTest : public QVXToolsTest
{
protected:
    void SetUp() override
    {
        QVXToolsTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked here before m_app is dereferenced.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_main = std::make_unique<CStravoToolsDlg>(*m_app);
        m_main->OnInitDialog();
        m_main->show();
    }

    void TearDown() override
    {
        // The dialog was built on *m_app, so it goes before the base class takes its own state
        // down. After a skipped SetUp the pointer is null and reset does nothing.
        m_main.reset();
        QVXToolsTest::TearDown();
    }

    // The visits the workstation's data store lists, as "last name id".
    std::vector<std::string> ListedVisits()
    {
        // A store is opened anew on each call, so the list follows the settings of the moment,
        // also after UseFreshDatabase has moved them.
        QVXDataStore store;
        EXPECT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS) << store.GetLastError();
        QVXPatientVisitCollection visits;
        store.Load(&visits);
        std::vector<std::string> listed;
        for (int index = 0; index < visits.GetCount(); ++index)
            listed.push_back(visits.GetItemAs(index)->GetPatientLastName() + " " +
                             visits.GetItemAs(index)->GetPatientIDNum());
        return listed;
    }

    // On its round button: a click beyond its caption misses it.
    static void ClickRadio(QRadioButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        EXPECT_TRUE(button->isChecked());
    }

    static void ClickRow(QTableWidget& grid, int row)
    {
        // Item views take mouse events on their viewport, and visualItemRect is in viewport
        // coordinates. The row counts from 0 here, while CellText and SetRowSelected count from 1:
        // ClickRow(grid, 0) selects what CellText calls row 1.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualItemRect(grid.item(row, 0)).center());
    }

    // Returns bare file names in the order readdir gives them, which is unspecified, so callers
    // compare a count or a single name. A folder that cannot be opened gives an empty list.
    std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension)
    {
        std::vector<std::string> names;
        if (DIR* directory = ::opendir(folder.c_str()))
        {
            while (const dirent* entry = ::readdir(directory))
            {
                const std::string name = entry->d_name;
                // The strict comparison leaves out a file named just like the extension. For
                // "a.cow" and ".cow" the sizes are 5 and 4, and substr(1) gives ".cow", a match.
                if (name.size() > extension.size() &&
                    name.substr(name.size() - extension.size()) == extension)
                    names.push_back(name);
            }
            ::closedir(directory);
        }
        return names;
    }

    std::string ScreenName(const std::string& name) const
    {
        // Each test runs once per backend, so the suffix keeps the second run from writing over
        // the first run's pictures.
        return name + (Backend() == QVXDbBackend::SQLite ? "" : "-postgresql");
    }

    // Points the data store at a new, empty patient database.
    void UseFreshDatabase()
    {
        if (Backend() == QVXDbBackend::SQLite)
        {
            // With SQLite a different folder is enough to get a different database.
            PutSetting(commonKey, "strLocalServerPath", QVXSettingsValue::String(m_freshHome.Path()));
            return;
        }
        CreateSharedDatabase("fresh_dbase");
        CreateSharedDatabase("fresh_audit");
        // The prefix ends in "fresh_", the same start as the two databases created above, so both
        // must exist before a store is opened with it.
        PutSetting(dataStoreKey, "strSharedDatabasePrefix",
                   QVXSettingsValue::String(SharedPrefix() + "fresh_"));
    }

    std::unique_ptr<CStravoToolsDlg> m_main;
    // A member, not a local of UseFreshDatabase, because the setting goes on naming this folder
    // until the test ends.
    QVXTestFolder m_freshHome;
};

TEST_P(StravoToolsEndToEndTest, ABackupBringsADeletedPatientBack)
{
    QVXPatient patient = StorePatient("E2E-1", "Okafor");
    StoreVisit(patient, QVXOleDateTime(2024, 4, 8, 9, 30, 0));
    QVXSaveScreen(*m_main, ScreenName("stravotools-main"));

    OnNextModal<CBackupDBDlg>(
        [this](CBackupDBDlg& backup)
        {
            ClickRadio(backup.KindButton(CBackupDBDlg::NewBackup));
            QVXSaveScreen(backup, ScreenName("stravotools-backup"));
            QTest::mouseClick(backup.BackupButton(), Qt::LeftButton);
            // The list must show the new backup at once, while the dialog is still open.
            EXPECT_EQ(backup.Backups()->count(), 1);
            backup.accept();
        });
    QTest::mouseClick(m_main->Button(CStravoToolsDlg::IDC_BACKUP_DB), Qt::LeftButton);
    ASSERT_EQ(FilesIn(m_backups.Path(), ".bak").size(), 1u);
    ASSERT_EQ(m_messages.BoxTexts().size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // part of the file name after "Backup_" is not compared.
    EXPECT_EQ(m_messages.BoxTexts()[0].rfind(
                  "Database successfully backed up to " + m_backups.Path() + "Backup_", 0),
              0u)
        << m_messages.BoxTexts()[0];

    // Escape in the main dialog opens the delete dialog.
    OnNextModal<CDeletePatientsDlg>(
        [this](CDeletePatientsDlg& list)
        {
            ASSERT_EQ(list.Grid()->rowCount(), 1);
            // The action button is enabled only by a selection, so it is checked before and after
            // the row is clicked.
            EXPECT_FALSE(list.ActionButton()->isEnabled());
            ClickRow(*list.Grid(), 0);
            EXPECT_TRUE(list.ActionButton()->isEnabled());
            QVXSaveScreen(list, ScreenName("stravotools-delete"));
            // The answer must be queued before the click, because the confirmation is asked while
            // the click is still being handled.
            m_messages.AnswerNext(QVX_IDYES);
            QTest::mouseClick(list.ActionButton(), Qt::LeftButton);
            EXPECT_EQ(list.Grid()->rowCount(), 0);
            list.accept();
        });
    QTest::keyClick(m_main.get(), Qt::Key_Escape);
    // Escape closes an ordinary QDialog, so this makes sure the main dialog stayed open.
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_EQ(ListedVisits(), std::vector<std::string>());

    OnNextModal<CRestoreDBDlg>(
        [this](CRestoreDBDlg& restore)
        {
            ClickRadio(restore.MethodButton(CRestoreDBDlg::ExistingBackup));
            EXPECT_EQ(restore.Backups()->count(), 1);
            QVXSaveScreen(restore, ScreenName("stravotools-restore"));
            QTest::mouseClick(restore.ControlAs<QPushButton>(CRestoreDBDlg::IDC_RESTORE), Qt::LeftButton);
            restore.accept();
        });
    QTest::mouseClick(m_main->Button(CStravoToolsDlg::IDC_RESTORE_DB), Qt::LeftButton);
    // Earlier boxes, such as the one from the backup, are still in the list, so only the last is
    // read.
    EXPECT_EQ(m_messages.BoxTexts().back(), "Database has been restored.");
    EXPECT_EQ(ListedVisits(), std::vector<std::string>{"Okafor E2E-1"});
}

TEST_P(StravoToolsEndToEndTest, AnExportedVisitOpensInAnotherDatabaseWithItsEfforts)
{
    QVXPatient patient = StorePatient("E2E-2", "Mensah");
    // Declared outside the block because it is the reference for the comparison at the end, long
    // after the first store has closed.
    QVXVisit visit;
    {
        QVXDataStore store;
        ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(QVXOleDateTime(2024, 4, 8, 9, 30, 0));
        visit.GetFVCEfforts().Append(MakeTestEffort(QVXPFEffort::KindPredicted, 0));
        visit.GetFVCEfforts().Append(MakeTestEffort(QVXPFEffort::KindMeasured, 1));
        visit.GetFVCEfforts().Append(MakeTestEffort(QVXPFEffort::KindMeasured, 2));
        visit.GetFVCEfforts().SetModified(true);
        ASSERT_EQ(store.Store(&visit), DS_STORE_SUCCESS) << store.GetLastError();
        // The visit is read back so that the comparison is between two visits loaded from a
        // database with the same arguments, not between a loaded one and one built in memory.
        ASSERT_EQ(store.LoadFullVisit(&visit, 1, 0), DS_LOAD_SUCCESS);
    }

    OnNextModal<CExportPatientsDlg>(
        [this](CExportPatientsDlg& exporter)
        {
            EXPECT_TRUE(exporter.TargetButton(CExportPatientsDlg::currentVersionTarget)->isChecked());
            ClickRow(*exporter.Grid(), 0);
            QVXSaveScreen(exporter, ScreenName("stravotools-export"));
            QTest::mouseClick(exporter.ActionButton(), Qt::LeftButton);
            EXPECT_EQ(exporter.CellText(CExportPatientsDlg::ColumnStatus, 1), "<Exported>");
            exporter.accept();
        });
    QTest::mouseClick(m_main->Button(CStravoToolsDlg::IDC_EXPORT_PATIENTS), Qt::LeftButton);
    EXPECT_EQ(m_messages.BoxTexts(), std::vector<std::string>());
    ASSERT_EQ(FilesIn(m_exports.Path(), ".cow").size(), 1u);

    UseFreshDatabase();
    // Proves that the switch took effect: in the old database Mensah would still be listed, and
    // the import would show nothing new.
    EXPECT_EQ(ListedVisits(), std::vector<std::string>());
    OnNextModal<CImportPatientsDlg>(
        [this](CImportPatientsDlg& importer)
        {
            ASSERT_EQ(importer.Grid()->rowCount(), 1);
            EXPECT_EQ(importer.CellText(CImportPatientsDlg::ColumnLastName, 1), "Mensah");
            // Name and status are read before the import: the name already comes from the file,
            // and the status stays empty until the visit is handled.
            EXPECT_EQ(importer.CellText(CImportPatientsDlg::ColumnStatus, 1), "");
            ClickRow(*importer.Grid(), 0);
            QVXSaveScreen(importer, ScreenName("stravotools-import"));
            QTest::mouseClick(importer.ActionButton(), Qt::LeftButton);
            EXPECT_EQ(importer.CellText(CImportPatientsDlg::ColumnStatus, 1), "<Imported>");
            importer.accept();
        });
    QTest::mouseClick(m_main->Button(CStravoToolsDlg::IDC_IMPORT_PATIENTS), Qt::LeftButton);
    EXPECT_EQ(m_messages.BoxTexts().back(),
              "The import is complete.\n\nVisits handled: 1\nFailed: 0\nNot processed: 0");

    // The workstation's data store opens the visit with every effort.
    QVXDataStore store;
    ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
    QVXPatientVisitCollection visits;
    store.Load(&visits);
    ASSERT_EQ(visits.GetCount(), 1);
    QVXVisit imported;
    imported.SetKey(visits.GetItemAs(0)->GetPatVisitID());
    ASSERT_EQ(store.LoadFullVisit(&imported, 1, 0), DS_LOAD_SUCCESS) << store.GetLastError();
    // Must be fatal, since the loop below uses one index for both collections.
    ASSERT_EQ(imported.GetFVCEfforts().GetCount(), visit.GetFVCEfforts().GetCount());
    for (int index = 0; index < visit.GetFVCEfforts().GetCount(); ++index)
    {
        SCOPED_TRACE(index);
        QVXFVCEffort& before = *visit.GetFVCEfforts().GetItemAs(index);
        QVXFVCEffort& after = *imported.GetFVCEfforts().GetItemAs(index);
        // Going through the column table means that a variable or trace column added there is
        // compared here too. Columns of other kinds are passed over.
        for (const auto& column : FVCEffortTable().columns)
        {
            if (column.kind == QVXEffortColumn<QVXFVCEffort>::Kind::Variable)
            {
                EXPECT_EQ(after.GetVariable(column.variableId), before.GetVariable(column.variableId))
                    << column.name;
            }
            else if (column.kind == QVXEffortColumn<QVXFVCEffort>::Kind::Trace)
            {
                EXPECT_EQ(TraceBytes(column.trace(after)), TraceBytes(column.trace(before))) << column.name;
            }
        }
    }
}

// The review's cases of an import, as a user meets them: two copies of one
// visit's file in the folder, Import pressed twice, a file name that a
// stored visit of another patient holds, and a damaged file.
TEST_P(StravoToolsEndToEndTest, EachVisitIsImportedOnceAndAFailedFileSaysWhichAndWhy)
{
    QVXPatient patient = StorePatient("E2E-3", "Mensah");
    const int32_t visitID = StoreVisit(patient, QVXOleDateTime(2024, 4, 8, 9, 30, 0));
    {
        QVXDataStore store;
        ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
        // The archive is made in memory instead of by the export dialog, so that its content can
        // be changed before it is written.
        QVXVisitArchive archive;
        std::string error;
        ASSERT_TRUE(
            QVXExportVisit(*store.GetPatientDatabase(), patient.GetKey().GetKey(), visitID, archive, error))
            << error;
        for (QVXArchiveTable& table : archive.tables)
            if (table.name == "PatVisit")
                for (size_t column = 0; column < table.columns.size(); ++column)
                    if (table.columns[column] == "DTXName" || table.columns[column] == "dtxname")
                        table.rows[0][column] = QVXDbValue::Text("Mensah.dtx");
        QVXWriteWholeFile(m_exports.File("a.cow"), archive.Encode());
        // The same bytes under a second name: two files, one visit.
        QVXWriteWholeFile(m_exports.File("b.cow"), archive.Encode());
    }
    QVXWriteWholeFile(m_exports.File("c.cow"), "QVXVISIT damaged");

    // The switch comes after the export and before Owusu is stored, so the new database holds
    // Owusu's visit but not Mensah's.
    UseFreshDatabase();
    {
        // Another patient's visit holds the file's name already.
        QVXPatient other = StorePatient("E2E-4", "Owusu");
        QVXDataStore store;
        ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
        QVXVisit visit;
        visit.SetPatient(&other);
        visit.SetVisitDateTime(QVXOleDateTime(2024, 3, 1, 8, 0, 0));
        visit.SetDTXName("Mensah.dtx");
        ASSERT_EQ(store.Store(&visit), DS_STORE_SUCCESS) << store.GetLastError();
    }
    int questions = 0;
    OnNextModal<CImportPatientsDlg>(
        [&](CImportPatientsDlg& importer)
        {
            ASSERT_EQ(importer.Grid()->rowCount(), 3);
            // Finds a row by its file name, so the test does not depend on the order of the grid.
            // "<no row>" makes a missing file show up in the failure text.
            auto status = [&importer](const std::string& file)
            {
                for (int row = 1; row <= importer.RowCount(); ++row)
                    if (importer.CellText(CImportPatientsDlg::ColumnFileName, row) == file)
                        return importer.CellText(CImportPatientsDlg::ColumnStatus, row);
                return std::string("<no row>");
            };
            // The damaged file is listed with its reason before Import is pressed.
            EXPECT_EQ(status("c.cow"), "<Failed> c.cow: The file is not a visit file.");
            // The reason shows whole in its column.
            const QTableWidget& grid = *importer.Grid();
            // Column constants count from 1 and QTableWidget columns from 0, hence the
            // subtraction.
            EXPECT_GE(grid.columnWidth(CImportPatientsDlg::ColumnStatus - 1),
                      grid.fontMetrics().horizontalAdvance("<Failed> c.cow: The file is not a visit file."));
            // Answers No to each replace question and counts them. A visit refused this way ends
            // as "<Exists>" and is counted as not processed.
            importer.SetReplaceQuestion(
                [&questions](const QString&)
                {
                    ++questions;
                    return int(CYesNoAllDlg::No);
                });
            for (int row = 1; row <= 3; ++row)
                importer.SetRowSelected(row, true);
            QVXSaveScreen(importer, ScreenName("stravotools-import-cases"));
            QTest::mouseClick(importer.ActionButton(), Qt::LeftButton);
            // Whichever copy came first is imported; the other is the same visit.
            const std::string imported = status("a.cow") == "<Imported>" ? "a.cow" : "b.cow";
            EXPECT_EQ(status(imported), "<Imported>");
            EXPECT_EQ(status(imported == "a.cow" ? "b.cow" : "a.cow"), "<Exists>");
            EXPECT_EQ(status("c.cow"), "<Failed> c.cow: The file is not a visit file.");
            QVXSaveScreen(importer, ScreenName("stravotools-import-cases-done"));
            // Import pressed again on the row just imported.
            for (int row = 1; row <= 3; ++row)
                importer.SetRowSelected(row, importer.CellText(CImportPatientsDlg::ColumnFileName, row) ==
                                                 imported);
            QTest::mouseClick(importer.ActionButton(), Qt::LeftButton);
            EXPECT_EQ(status(imported), "<Exists>");
            importer.accept();
        });
    QTest::mouseClick(m_main->Button(CStravoToolsDlg::IDC_IMPORT_PATIENTS), Qt::LeftButton);
    // One question for the second copy in the first run, and one for the repeated import.
    EXPECT_EQ(questions, 2);
    const std::vector<std::string>& boxes = m_messages.BoxTexts();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "c.cow: The file is not a visit file.");
    // Three handled: one imported, one failed, and one not processed because the replace question
    // was answered No.
    EXPECT_EQ(boxes[1], "The import is complete.\n\nVisits handled: 3\nFailed: 1\nNot processed: 1\n\n"
                        "c.cow: The file is not a visit file.");
    EXPECT_EQ(boxes[2], "The import is complete.\n\nVisits handled: 1\nFailed: 0\nNot processed: 1");

    QVXDataStore store;
    ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
    // Reads the stored file names directly. Sorting by last name gives the rows a fixed order for
    // the comparison.
    QVXDbStatement names(*store.GetPatientDatabase(),
                         "SELECT p.PatientLastName AS name, v.DTXName AS file FROM PatVisit v JOIN Patient p "
                         "ON p.PatientGUID = v.PatientGUID ORDER BY p.PatientLastName");
    std::vector<std::string> stored;
    while (names.Step() == QVXDbStepResult::Row)
        stored.push_back(names.GetText("name") + " " + names.GetText("file"));
    // Mensah.dtx was taken, so the imported visit got "_2" while Owusu's kept its name. A single
    // Mensah row shows that neither the second copy nor the repeat added a visit.
    EXPECT_EQ(stored, (std::vector<std::string>{"Mensah Mensah_2.dtx", "Owusu Mensah.dtx"}));
}

// No template ships: the first new database makes it, on either backend.
TEST_P(StravoToolsEndToEndTest, ANewDatabaseFromATemplateMadeOnTheSpotHoldsOnlyItsSite)
{
    QVXPatient patient = StorePatient("E2E-5", "Addo");
    // Gives the old database a visit, so that the empty list later proves it was replaced.
    StoreVisit(patient, QVXOleDateTime(2024, 4, 8, 9, 30, 0));
    OnNextModal<CRestoreDBDlg>(
        [this](CRestoreDBDlg& restore)
        {
            ClickRadio(restore.MethodButton(CRestoreDBDlg::NewDatabase));
            // Typing then replaces whatever the field already holds instead of adding to it.
            restore.SiteName()->selectAll();
            QTest::keyClicks(restore.SiteName(), "East Wing");
            m_messages.AnswerNext(QVX_IDYES);
            QTest::mouseClick(restore.ControlAs<QPushButton>(CRestoreDBDlg::IDC_RESTORE), Qt::LeftButton);
            restore.accept();
        });
    QTest::mouseClick(m_main->Button(CStravoToolsDlg::IDC_RESTORE_DB), Qt::LeftButton);
    EXPECT_EQ(m_messages.BoxTexts().back(), "Database has been restored.");
    // The folder held no backup before, so this one file is the template made during the restore.
    EXPECT_EQ(FilesIn(m_backups.Path(), ".bak"), std::vector<std::string>{"EmptyQVXDBase.bak"});
    EXPECT_EQ(ListedVisits(), std::vector<std::string>());
    QVXDataStore store;
    ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
    QVXDbStatement sites(*store.GetPatientDatabase(), "SELECT SiteName FROM Site");
    ASSERT_EQ(sites.Step(), QVXDbStepResult::Row);
    EXPECT_EQ(sites.GetText("SiteName"), "East Wing");
    // A second step without a row proves that there is exactly one site.
    EXPECT_EQ(sites.Step(), QVXDbStepResult::Done);
}

// TEST_P only defines the tests; this line gives them the backends to run on.
QVX_INSTANTIATE_BACKEND_TESTS(StravoToolsEndToEndTest);
} // namespace
