// The workstation program driven through its screens as an operator would,
// from a fresh `make run`: a first start on an empty data home, a patient
// and a visit made on the visit hub's pages, stored, found with the find
// panel, reopened, and a restart that finds everything again.
#include "StravoProgramRun.h"

#include "QVXFirstProgramOnCart.h"

#include "QVXFindPanel.h"
#include "QVXVisitInfoBPnl.h"

#include "QVXDKTRIOMan.h"
#include "QVXHwSetupSettings.h"
#include "QVXSitesCollection.h"
#include "QVXVisit.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace
{
class StravoProgramTest : public StravoProgramRun
{
protected:
    // make run's own patient: breathing quietly.
    void SetUp() override { StartSimulator(QVXAnalyzerScenario::Kind::TidalBreathing); }

    // New Patient on the visit list, the pages filled in and stored.
    void MakePatientAndVisit(QVXVisitListDlg& visitList, const NewPatient& patient, bool saveScreens)
    {
        WhenActive<QVXVisitDlg>(
            [this, patient, saveScreens](QVXVisitDlg& hub)
            {
                EnterPatient(*hub.PatientPanel(), patient);
                if (saveScreens)
                    QVXSaveScreen(hub, "StravoVisitHubPatientPage");
                hub.NextPage();
                Type(hub.ConditionsPanel()->PhysicianEdit(), "Dr. Wells");
                if (saveScreens)
                    QVXSaveScreen(hub, "StravoVisitHubConditionsPage");
                EXPECT_TRUE(hub.SaveVisit()) << ::testing::PrintToString(BoxTexts());
                QTest::mouseClick(hub.Button(QVXVisitDlg::IDC_BACK), Qt::LeftButton);
            });
        QTest::mouseClick(visitList.NewPatientButton(), Qt::LeftButton);
    }

    static std::string Cell(QVXVisitListDlg& visitList, int column, int row)
    {
        QVXVTKSpreadModel& sheet = visitList.Grid()->Sheet();
        sheet.SetCol(column);
        sheet.SetRow(row);
        return sheet.GetText();
    }

    // Lets the find panel's slide run to its end.
    static void WaitForSlide(QVXVisitListDlg& visitList, bool up)
    {
        EXPECT_TRUE(WaitFor(
            [&]
            {
                const int top = visitList.FindPanel()->y();
                const int height = visitList.height();
                return (up && top <= height / 2) || (!up && top >= height);
            }));
    }
};
} // namespace

TEST_F(StravoProgramTest, APatientAndVisitAreMadeStoredFoundAndReopenedAndSurviveARestart)
{
    const NewPatient miller{"Miller", "Anna", "A-1001", QVXVisitInfoAPnl::Female, "03/15/1950", "65", "135"};
    const NewPatient adams{"Adams", "Ben", "A-1002", QVXVisitInfoAPnl::Male, "07/02/1961", "70", "170"};
    EXPECT_EQ(
        RunProgram(
            [&](QVXVisitListDlg& visitList)
            {
                CStravoApp& app = *CStravoApp::GetApp();
                EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(m_settings.Home() + "QVXDBase.db")));
                EXPECT_TRUE(app.GetWorkstation().Exists());
                QVXSitesCollection sites;
                app.GetDataStore().Load(&sites);
                ASSERT_EQ(sites.GetCount(), 1);
                EXPECT_EQ(sites.GetItemAs(0)->GetSiteName(), "No Site");
                // The fresh database holds what a start loads.
                ASSERT_EQ(app.GetDefaultProtocol().GetStages().GetCount(), 1);
                EXPECT_EQ(app.GetDefaultProtocol().GetStages().GetItemAs(0)->GetIndex(), 0);
                EXPECT_TRUE(app.GetCalibrationDefaults().Exists());
                EXPECT_EQ(app.GetCalibrationDefaults().TemperatureDflt, 22.0);

                EXPECT_EQ(visitList.Grid()->Sheet().GetMaxRows(), 0);
                QVXSaveScreen(visitList, "StravoVisitListEmpty");

                MakePatientAndVisit(visitList, miller, true);
                ASSERT_EQ(visitList.Grid()->Sheet().GetMaxRows(), 1);
                EXPECT_EQ(Cell(visitList, QVXVisitListDlg::ColumnLastName, 1), "Miller");
                EXPECT_EQ(Cell(visitList, QVXVisitListDlg::ColumnPatientID, 1), "A-1001");
                MakePatientAndVisit(visitList, adams, false);
                ASSERT_EQ(visitList.Grid()->Sheet().GetMaxRows(), 2);
                // The new visit's row is the active one.
                EXPECT_EQ(Cell(visitList, QVXVisitListDlg::ColumnLastName, visitList.ActiveRow()), "Adams");
                QVXSaveScreen(visitList, "StravoVisitList");

                // Sorted by last name: "mil" finds Miller.
                if (visitList.GetSortColumn() != QVXVisitListDlg::ColumnLastName)
                    visitList.OnGridClick(QVXVisitListDlg::ColumnLastName, 0);
                QTest::mouseClick(visitList.FindVisitButton(), Qt::LeftButton);
                WaitForSlide(visitList, true);
                QTest::keyClicks(visitList.FindPanel()->SearchEdit(), "mil");
                EXPECT_EQ(Cell(visitList, QVXVisitListDlg::ColumnLastName, visitList.ActiveRow()), "Miller");
                QVXSaveScreen(visitList, "StravoFindPanel");
                QTest::mouseClick(visitList.FindPanel()->CloseKeyboardButton(), Qt::LeftButton);
                WaitForSlide(visitList, false);

                // Reopened, the hub shows the stored patient and visit with
                // the room the analyzer read when the visit was made.
                std::string shownLastName, shownId, shownHeight, shownTemperature, shownPressure;
                WhenActive<QVXVisitDlg>(
                    [&](QVXVisitDlg& hub)
                    {
                        shownLastName = hub.PatientPanel()->LastNameEdit()->text().toStdString();
                        shownId = hub.PatientPanel()->IDEdit()->text().toStdString();
                        shownHeight = hub.PatientPanel()->HeightEdit()->text().toStdString();
                        QVXSaveScreen(hub, "StravoVisitHubReopened");
                        hub.NextPage();
                        shownTemperature = hub.ConditionsPanel()->TemperatureEdit()->text().toStdString();
                        shownPressure = hub.ConditionsPanel()->PressureEdit()->text().toStdString();
                        QVXSaveScreen(hub, "StravoVisitHubReopenedConditions");
                        // Zero Flow while the patient breathes on: the cart's
                        // solenoids shut the sensor off from him (a failure would
                        // say "Flow offset is out of range.").
                        QTest::mouseClick(hub.Button(QVXVisitDlg::IDC_ZERO_FLOW), Qt::LeftButton);
                        QTest::mouseClick(hub.Button(QVXVisitDlg::IDC_BACK), Qt::LeftButton);
                    });
                QTest::mouseClick(visitList.OpenVisitButton(), Qt::LeftButton);
                EXPECT_EQ(shownLastName, "Miller");
                EXPECT_EQ(shownId, "A-1001");
                EXPECT_FALSE(shownHeight.empty());
                // The simulated room, as its sensors read it.
                const QVXAnalyzerSimulator::Room& room = Analyzer().GetConfig().room;
                EXPECT_NEAR(app.GetCurrentVisit()->GetTemperature(), room.temperatureCelsius, 0.1);
                EXPECT_NEAR(app.GetCurrentVisit()->GetBarPress(), room.pressureMmHg, 0.5);
                EXPECT_NEAR(app.GetCurrentVisit()->GetHumidity(), room.humidityPercent, 0.5);
                EXPECT_FALSE(shownTemperature.empty());
                EXPECT_FALSE(shownPressure.empty());

                // A sort the operator chose is a setting that outlives the run.
                visitList.OnGridClick(QVXVisitListDlg::ColumnVisitDate, 0);
            }),
        0);
    // A first start, two new visits and a reopened one: not one message.
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());

    RunProgram(
        [&](QVXVisitListDlg& visitList)
        {
            EXPECT_EQ(CStravoApp::GetApp()->GetSettings().VisitListDlg.nSortCol,
                      QVXVisitListDlg::ColumnVisitDate);
            EXPECT_EQ(visitList.Grid()->Sheet().GetMaxRows(), 2);
            EXPECT_EQ(visitList.GetSortColumn(), QVXVisitListDlg::ColumnVisitDate);
            QVXSaveScreen(visitList, "StravoVisitListRestarted");

            // A visit made on the second start keeps the first start's site.
            const NewPatient clark{"Clark",      "Cora", "A-1003", QVXVisitInfoAPnl::Female,
                                   "11/20/1972", "64",   "140"};
            MakePatientAndVisit(visitList, clark, false);
            CStravoApp& app = *CStravoApp::GetApp();
            ASSERT_NE(app.GetCurrentVisit(), nullptr);
            EXPECT_EQ(app.GetCurrentVisit()->GetSite().GetSiteName(), "No Site");
            QVXVisit stored;
            stored.SetKey(app.GetCurrentVisit()->GetKey());
            ASSERT_EQ(app.GetDataStore().Load(&stored), DS_LOAD_SUCCESS);
            EXPECT_EQ(stored.GetSite().GetSiteName(), "No Site");
        });
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
}

// A second program on the cart: a first one streams from the analyzer when
// Stravo starts on the same line. Stravo says at its start that the
// analyzer is in use by another program; nothing of it reaches the
// analyzer, and the first program's stream goes on.
TEST_F(StravoProgramTest, ASecondProgramOnTheCartIsToldTheAnalyzerIsInUseAndTheFirstStreamsOn)
{
    QVXFirstProgramOnCart first(DEFAULT_TYPE, m_cart->AnalyzerPath());
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(first.FramesCome());
    Analyzer().ClearCommands();

    EXPECT_EQ(RunProgram(
                  [&](QVXVisitListDlg&)
                  {
                      EXPECT_EQ(BoxTexts(),
                                std::vector<std::string>{"In use by another program:\n" +
                                                         GetHwTypeName(HARDWARE_TYPE(DEFAULT_TYPE), true) +
                                                         "\nClose that program and try again."});
                      EXPECT_TRUE(first.FramesCome());
                  }),
              0);
    EXPECT_EQ(BoxTexts().size(), 1u) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(Analyzer().CommandLetters().empty());
    EXPECT_TRUE(first.IsSampling());
    EXPECT_TRUE(first.FramesCome());
}

// A data home an earlier version left readable by other accounts: the
// database a first start made, a backup, an exported visit and a printed
// report, opened to others between starts. The next start gives each to its
// owner alone, the database said as it opens and every other file in one
// message; the start after says nothing.
TEST_F(StravoProgramTest,
       AnOlderDatabaseAndThePatientFilesBesideItReadableByOthersAreMadeTheirOwnersAloneAndSaidOnce)
{
    const std::string home = m_settings.Home();
    const std::string database = home + "QVXDBase.db";
    const auto nothing = [](QVXVisitListDlg&) {};
    ASSERT_EQ(RunProgram(nothing), 0);
    std::vector<std::string> opened = {database};
    for (const std::string& log : {database + "-wal", database + "-shm", database + "-journal"})
        if (QFileInfo::exists(QString::fromStdString(log)))
            opened.push_back(log);
    const std::string backup = home + "Backup/Backup_20190301_101500.bak";
    const std::string visit = home + "Export Files/Okafor_201903011015.cow";
    const std::string report = home + "PDF Report/Okafor 2019-03-01.pdf";
    for (const std::string& file : {backup, visit, report})
    {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file) << "patient";
        opened.push_back(file);
    }
    for (const std::string& file : opened)
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0) << file;
    const size_t before = BoxTexts().size();

    ASSERT_EQ(RunProgram(nothing), 0);
    ASSERT_EQ(RunProgram(nothing), 0);
    // A log the last close folded into the database is gone.
    for (const std::string& file : opened)
    {
        struct stat status = {};
        if (::stat(file.c_str(), &status) == 0 || file.find(".db-") == std::string::npos)
        {
            EXPECT_EQ(status.st_mode & 0777, 0600u) << file;
        }
    }
    EXPECT_EQ(
        std::vector<std::string>(BoxTexts().begin() + long(before), BoxTexts().end()),
        (std::vector<std::string>{
            "The database file " + database +
                " could be read by other accounts of this computer; it is now readable by its owner alone.",
            "Files holding patient data could be read by other accounts of this computer; they are now "
            "readable by their owner alone:\nBackups in " +
                home + "Backup/: Backup_20190301_101500.bak\nExported visits in " + home +
                "Export Files/: Okafor_201903011015.cow\nPrinted reports in " + home +
                "PDF Report/: Okafor 2019-03-01.pdf"}));
}
