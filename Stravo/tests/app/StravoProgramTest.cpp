// The workstation program driven through its screens as an operator would:
// a first start on an empty data home, a patient and a visit made on the
// visit hub's pages, stored, found with the find panel, reopened, and a
// restart that finds everything again.
#include "CStravoApp.h"
#include "QVXFakeInstrument.h"
#include "QVXFindPanel.h"
#include "QVXStravoScreens.h"
#include "QVXVisitDlg.h"
#include "QVXVisitInfoAPnl.h"
#include "QVXVisitInfoBPnl.h"
#include "QVXVisitListDlg.h"

#include "QVXCalibrationDefaultsRecord.h"
#include "QVXCapturedMessages.h"
#include "QVXCapturedReports.h"
#include "QVXPatient.h"
#include "QVXResComboBox.h"
#include "QVXSitesCollection.h"
#include "QVXTestFolder.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXVisit.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace
{
struct PatientEntry
{
    const char* lastName;
    const char* firstName;
    const char* id;
    const char* birthDate;
};

class StravoProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        QVXStravoRegistry settings;
        settings.Load();
        settings.nHardwareType = 30;
        settings.HeightUnit = 4; // cm
        settings.WeightUnit = 3; // kg
        settings.Store();
        // The analyzer measures the room, as the simulated one does.
        m_instruments.mainInstrumentRoom = QVXFakeInstrument::Room{22.0, 760.0, 40.0};
    }

    std::unique_ptr<CStravoApp> StartProgram()
    {
        static std::atomic<int> counter{0};
        CStravoApp::Options options;
        options.deviceMaker = m_instruments.Maker();
        options.instanceName = "StravoProgramTest-" + std::to_string(QCoreApplication::applicationPid()) +
                               "-" + std::to_string(++counter);
        auto app = std::make_unique<CStravoApp>(options);
        if (!app->Startup())
            return nullptr;
        return app;
    }

    // Runs the action on the modal screen that the command opens, then lets
    // the command return.
    static void OnNextModalScreen(std::function<void(QVXVisitDlg&)> action)
    {
        QTimer::singleShot(0,
                           [action]()
                           {
                               auto* hub = qobject_cast<QVXVisitDlg*>(QApplication::activeModalWidget());
                               ASSERT_NE(hub, nullptr);
                               action(*hub);
                           });
    }

    static void EnterPatient(QVXVisitDlg& hub, const PatientEntry& entry)
    {
        QVXVisitInfoAPnl& page = *hub.PatientPanel();
        page.LastNameEdit()->setText(entry.lastName);
        page.FirstNameEdit()->setText(entry.firstName);
        page.IDEdit()->setText(entry.id);
        page.GenderList()->SelectItemByData(QVXVisitInfoAPnl::Female);
        page.RaceList()->SelectItemByData(QVXVisitInfoAPnl::Caucasian);
        page.BirthDateEdit()->setText(entry.birthDate);
        page.HeightEdit()->setText("165.5");
        page.WeightEdit()->setText("61.25");
    }

    // New Patient on the visit list, the pages filled in and stored.
    void MakePatientAndVisit(QVXVisitListDlg& visitList, const PatientEntry& entry, bool saveScreens)
    {
        OnNextModalScreen(
            [&, entry, saveScreens](QVXVisitDlg& hub)
            {
                EnterPatient(hub, entry);
                if (saveScreens)
                    QVXSaveScreen(hub, "StravoVisitHubPatientPage");
                hub.NextPage();
                hub.ConditionsPanel()->PhysicianEdit()->setText("Dr. Wells");
                if (saveScreens)
                    QVXSaveScreen(hub, "StravoVisitHubConditionsPage");
                EXPECT_TRUE(hub.SaveVisit()) << ::testing::PrintToString(m_messages.BoxTexts());
                hub.OnBack();
            });
        visitList.NewPatientButton()->click();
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
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop,
                         [&]()
                         {
                             const int top = visitList.FindPanel()->y();
                             const int height = visitList.height();
                             if ((up && top <= height / 2) || (!up && top >= height))
                                 loop.quit();
                         });
        poll.start(1);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QVXFreshSettings m_settings;
    QVXCapturedMessages m_messages;
    QVXCapturedReports m_reports;
    QVXFakeInstrumentMaker m_instruments;
};
} // namespace

TEST_F(StravoProgramTest, APatientAndVisitAreMadeStoredFoundAndReopenedAndSurviveARestart)
{
    const PatientEntry miller{"Miller", "Anna", "A-1001", "03/15/1950"};
    const PatientEntry adams{"Adams", "Ben", "A-1002", "07/02/1961"};
    {
        std::unique_ptr<CStravoApp> app = StartProgram();
        ASSERT_NE(app, nullptr);
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(m_settings.Home() + "QVXDBase.db")));
        EXPECT_TRUE(app->GetWorkstation().Exists());
        QVXSitesCollection sites;
        app->GetDataStore().Load(&sites);
        ASSERT_EQ(sites.GetCount(), 1);
        EXPECT_EQ(sites.GetItemAs(0)->GetSiteName(), "No Site");
        // The fresh database holds what a start loads.
        ASSERT_EQ(app->GetDefaultProtocol().GetStages().GetCount(), 1);
        EXPECT_EQ(app->GetDefaultProtocol().GetStages().GetItemAs(0)->GetIndex(), 0);
        EXPECT_TRUE(app->GetCalibrationDefaults().Exists());
        EXPECT_EQ(app->GetCalibrationDefaults().TemperatureDflt, 22.0);

        std::unique_ptr<QDialog> mainWindow = app->MakeVisitList();
        auto& visitList = static_cast<QVXVisitListDlg&>(*mainWindow);
        app->SetMainWindow(&visitList);
        visitList.OnInitDialog();
        visitList.show();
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
        visitList.FindVisitButton()->click();
        WaitForSlide(visitList, true);
        visitList.FindPanel()->SearchEdit()->setText("mil");
        EXPECT_EQ(Cell(visitList, QVXVisitListDlg::ColumnLastName, visitList.ActiveRow()), "Miller");
        QVXSaveScreen(visitList, "StravoFindPanel");
        visitList.FindPanel()->CloseKeyboardButton()->click();
        WaitForSlide(visitList, false);

        // Reopened, the hub shows the stored patient and visit.
        std::string shownLastName, shownId, shownHeight;
        OnNextModalScreen(
            [&](QVXVisitDlg& hub)
            {
                shownLastName = hub.PatientPanel()->LastNameEdit()->text().toStdString();
                shownId = hub.PatientPanel()->IDEdit()->text().toStdString();
                shownHeight = hub.PatientPanel()->HeightEdit()->text().toStdString();
                QVXSaveScreen(hub, "StravoVisitHubReopened");
                hub.OnBack();
            });
        visitList.OpenVisitButton()->click();
        EXPECT_EQ(shownLastName, "Miller");
        EXPECT_EQ(shownId, "A-1001");
        EXPECT_FALSE(shownHeight.empty());
        // A first start, two new visits and a reopened one: not one warning.
        EXPECT_TRUE(m_messages.BoxTexts().empty()) << ::testing::PrintToString(m_messages.BoxTexts());
        EXPECT_TRUE(m_reports.Messages().empty()) << ::testing::PrintToString(m_reports.Messages());
        EXPECT_EQ(app->GetCurrentVisit()->GetTemperature(), 22.0f);
        EXPECT_EQ(app->GetCurrentVisit()->GetBarPress(), 760.0f);

        // A sort the operator chose is a setting that outlives the run.
        visitList.OnGridClick(QVXVisitListDlg::ColumnVisitDate, 0);
        visitList.reject();
        mainWindow.reset();
        app->SetMainWindow(nullptr);
        app->ExitInstance();
    }

    std::unique_ptr<CStravoApp> app = StartProgram();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetSettings().VisitListDlg.nSortCol, QVXVisitListDlg::ColumnVisitDate);
    std::unique_ptr<QDialog> mainWindow = app->MakeVisitList();
    auto& visitList = static_cast<QVXVisitListDlg&>(*mainWindow);
    visitList.OnInitDialog();
    EXPECT_EQ(visitList.Grid()->Sheet().GetMaxRows(), 2);
    EXPECT_EQ(visitList.GetSortColumn(), QVXVisitListDlg::ColumnVisitDate);
    mainWindow.reset();
    app->ExitInstance();
}
