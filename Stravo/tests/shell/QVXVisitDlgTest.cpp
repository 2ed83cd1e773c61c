/*
 * Drives the visit hub, a dialog with a patient page and a conditions page, against a data store
 * with a fixed clock, a fixed locale and captured message boxes. Tests open a hub on the fixture's
 * patient and visit, type into the fields, save or press a button, and compare what reached memory
 * and the database. Pressing a test button saves first and runs the screen only if that save
 * succeeded. The fixture's objects outlive the hubs, so a later hub in the same test starts from
 * what an earlier one left behind.
 */
#include "CStravoApp.h"
#include "QVXStravoRegistry.h"
#include "QVXStravoScreens.h"
#include "QVXStravoStrings.h"
#include "QVXVisitDlg.h"
#include "QVXVisitInfoAPnl.h"
#include "QVXVisitInfoBPnl.h"

#include "QVXCapturedMessages.h"
#include "QVXClock.h"
#include "QVXDataStore.h"
#include "QVXDbConnection.h"
#include "QVXKTRVKTRTables.h"
#include "QVXDateTime.h"
#include "QVXFixedLocale.h"
#include "QVXLocale.h"
#include "QVXPatient.h"
#include "QVXPFProtocol.h"
#include "QVXResComboBox.h"
#include "QVXStringTable.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"
#include "QVXVariable.h"
#include "QVXVisit.h"
#include "QVXVisitLogEntry.h"
#include "QVXVisitsCollection.h"
#include "QVXVTKKeyboardPnl.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using Hub = QVXVisitDlg;

class QVXVisitDlgTest : public testing::Test
{
protected:
    // The clock stands at 10:00 on 13 December 2026 and the visit at 9:30 that day, so ages and
    // the limits on birth dates do not depend on the day of the run. If the database does not
    // open, the assertion leaves SetUp and GoogleTest skips the test body.
    void SetUp() override
    {
        QVXEnsureApplication();
        QVXSetLocale(std::make_shared<QVXFixedLocale>());
        m_clock = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2026, 12, 13, 10, 0, 0));
        QVXSetWallClock(m_clock);
        ASSERT_EQ(m_dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << m_dataStore.GetLastError();
        m_settings.Load();
        m_settings.HeightUnit = 4;      // cm
        m_settings.WeightUnit = 3;      // kg
        m_settings.PressureUnit = 0;    // mmHg
        m_settings.TemperatureUnit = 2; // C
        // Hardware 30 in operating mode 1 gives the hub the flow zeroing, FVC, SVC and MVV
        // buttons. Tests that need other buttons change these two settings before they open a hub.
        m_settings.nHardwareType = 30;
        m_settings.General.nOperatingMode = 1;
        m_visit.SetVisitDateTime(QVXOleDateTime(2026, 12, 13, 9, 30, 0));
    }

    // The clock and the locale were installed through global functions and would otherwise stay in
    // force for the next test.
    void TearDown() override
    {
        QVXSetWallClock(nullptr);
        QVXSetLocale(nullptr);
    }

    // The context holds plain pointers to the fixture's members, so hubs opened one after another
    // work on the same patient and visit in memory. A test that needs a callback, a lock or
    // another visit changes its own copy before it builds the hub.
    QVXVisitHubContext Context()
    {
        QVXVisitHubContext context;
        context.patient = &m_patient;
        context.visit = &m_visit;
        context.dataStore = &m_dataStore;
        context.settings = &m_settings;
        return context;
    }

    // OnInitDialog comes before show, so the pages exist and are filled by the time the window
    // appears.
    std::unique_ptr<Hub> OpenHub()
    {
        auto hub = std::make_unique<Hub>(Context());
        hub->OnInitDialog();
        hub->show();
        return hub;
    }

    // Types a form that the checks accept under the fixture's units and locale: height in cm,
    // weight in kg, a decimal point, and the month before the day. The refusal cases start from it
    // and spoil one field, so a message can only come from that field.
    static void FillPatient(QVXVisitInfoAPnl& page)
    {
        page.LastNameEdit()->setText("Miller");
        page.FirstNameEdit()->setText("Anna");
        page.MiddleNameEdit()->setText("Jo");
        page.IDEdit()->setText("A-1001");
        page.GenderList()->SelectItemByData(QVXVisitInfoAPnl::Female);
        page.RaceList()->SelectItemByData(QVXVisitInfoAPnl::Caucasian);
        page.BirthDateEdit()->setText("03/15/1950");
        page.HeightEdit()->setText("165.5");
        page.WeightEdit()->setText("61.25");
    }

    // Returns the protocol after the store, so the caller can compare its key with the one a visit
    // ends up with. The check is an EXPECT because GoogleTest's ASSERT macros need a function that
    // returns void.
    QVXPFProtocol StoreProtocol(const std::string& name, bool active, const std::string& firstStage)
    {
        QVXPFProtocol protocol;
        protocol.SetName(name);
        protocol.SetActive(active);
        QVXPFProtocolStage stage;
        stage.SetLabel(firstStage);
        stage.SetIndex(1);
        protocol.GetStages().Append(stage);
        protocol.GetStages().SetModified(true);
        EXPECT_EQ(m_dataStore.Store(&protocol), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return protocol;
    }

    // A patient and a visit that are already stored.
    void StoreKnownPatientAndVisit()
    {
        m_patient.SetLastName("Stone");
        m_patient.SetIDNumber("K-7");
        m_patient.SetSexListID(1);
        m_patient.SetRaceListID(2);
        m_patient.SetBirthday(QVXOleDateTime(1961, 6, 1, 0, 0, 0));
        // The patient is stored before the visit refers to him, so the visit is stored against a
        // patient who already exists. An ASSERT that fails here ends only this helper, not the
        // calling test.
        ASSERT_EQ(m_dataStore.Store(&m_patient), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        m_visit.SetHeight(180.0f);
        m_visit.SetWeight(80.0f);
        m_visit.SetPatient(&m_patient);
        ASSERT_EQ(m_dataStore.Store(&m_visit), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    }

    // Members are constructed from the top down and destroyed from the bottom up, so the fresh
    // settings and the message capture are in place before the data store, the registry and the
    // domain objects, and outlast them.
    QVXFreshSettings m_fresh;
    QVXCapturedMessages m_messages;
    std::shared_ptr<QVXTestWallClock> m_clock;
    QVXDataStore m_dataStore;
    QVXStravoRegistry m_settings;
    QVXPatient m_patient;
    QVXVisit m_visit;
};
} // namespace

TEST_F(QVXVisitDlgTest, ANewPatientAndVisitAreStoredThroughThePagesAndReadBack)
{
    StoreProtocol("Bronchodilator", true, "Baseline");
    const QVXPFProtocol challenge = StoreProtocol("Methacholine", true, "Saline");

    auto hub = OpenHub();
    QVXVisitInfoAPnl& patientPage = *hub->PatientPanel();
    EXPECT_EQ(hub->focusWidget(), patientPage.LastNameEdit());
    FillPatient(patientPage);
    QVXSaveScreen(*hub, "QVXVisitDlg");
    QVXSaveScreen(patientPage, "QVXVisitInfoAPnl");

    hub->NextPage();
    QVXVisitInfoBPnl& conditions = *hub->ConditionsPanel();
    EXPECT_TRUE(conditions.isVisible());
    EXPECT_FALSE(patientPage.isVisible());
    // The visit has no ambient values yet, so these are the page's defaults. They end up in the
    // stored visit below as 740, 22 and 30 without an edit.
    EXPECT_EQ(conditions.PressureEdit()->text(), "740");
    EXPECT_EQ(conditions.TemperatureEdit()->text(), "22.0");
    EXPECT_EQ(conditions.HumidityEdit()->text(), "30");
    EXPECT_EQ(conditions.ProtocolList()->currentIndex(), -1);
    conditions.PhysicianEdit()->setText("Dr. Wells");
    conditions.TechnicianEdit()->setText("K. Ray");
    conditions.ProtocolList()->SelectItemByName("Methacholine");
    QVXSaveScreen(*hub, "QVXVisitDlg-conditions");
    QVXSaveScreen(conditions, "QVXVisitInfoBPnl");

    // With no screen registered for FVC the button still saves first and then reports the test as
    // unavailable, so one click both stores the form and leaves a single message.
    hub->Button(Hub::IDC_FVC)->click();
    EXPECT_EQ(m_messages.BoxTexts(),
              std::vector<std::string>{"The FVC test is not available in this version."});
    ASSERT_TRUE(m_patient.Exists());
    ASSERT_TRUE(m_visit.Exists());
    EXPECT_FALSE(m_patient.IsModified());
    EXPECT_FALSE(m_visit.IsModified());

    // Fresh objects that carry little more than the key are loaded, so the comparisons below read
    // the database and not what is still in memory.
    QVXPatient patient;
    patient.SetIDNumber("A-1001");
    patient.GetKey() = m_patient.GetKey();
    ASSERT_EQ(m_dataStore.Load(&patient, 1), DS_LOAD_SUCCESS);
    EXPECT_EQ(patient.GetKey().GetKey(), m_patient.GetKey().GetKey());
    EXPECT_EQ(patient.GetLastName(), "Miller");
    EXPECT_EQ(patient.GetFirstName(), "Anna");
    EXPECT_EQ(patient.GetMiddleName(), "Jo");
    EXPECT_EQ(patient.GetSexListID(), QVXVisitInfoAPnl::Female);
    EXPECT_EQ(patient.GetRaceListID(), QVXVisitInfoAPnl::Caucasian);
    EXPECT_EQ(patient.GetBirthday(), QVXOleDateTime(1950, 3, 15, 0, 0, 0));

    QVXVisit visit;
    visit.GetKey() = m_visit.GetKey();
    ASSERT_EQ(m_dataStore.Load(&visit), DS_LOAD_SUCCESS);
    EXPECT_FLOAT_EQ(visit.GetHeight(), 165.5f);
    EXPECT_FLOAT_EQ(visit.GetWeight(), 61.25f);
    // From 15 March 1950 to the visit on 13 December 2026 is 76 full years, as the birthday of
    // that year has passed.
    EXPECT_FLOAT_EQ(visit.GetAgeAtVisit(), 76.0f);
    EXPECT_GT(visit.GetBMI(), 0.0f);
    EXPECT_EQ(visit.GetVisitAuxData(1), "Dr. Wells");
    EXPECT_EQ(visit.GetVisitAuxData(2), "K. Ray");
    EXPECT_FLOAT_EQ(visit.GetBarPress(), 740.0f);
    EXPECT_FLOAT_EQ(visit.GetTemperature(), 22.0f);
    EXPECT_FLOAT_EQ(visit.GetHumidity(), 30.0f);
    EXPECT_EQ(visit.GetProtocol().GetKey().GetKey(), challenge.GetKey().GetKey());
    EXPECT_EQ(visit.GetProtocol().GetName(), "Methacholine");
    // Index 1 and the text Saline belong to the first stage of the chosen protocol, so saving the
    // choice also starts that stage in the visit and in its log.
    EXPECT_EQ(visit.GetLastPFProtocolStageIndex(), 1);
    QVXVisitLogEntriesCollection log;
    log.SetOwnerKey(visit.GetKey());
    ASSERT_EQ(m_dataStore.Load(&log, &visit), DS_LOAD_SUCCESS);
    ASSERT_GE(log.GetCount(), 1);
    EXPECT_EQ(log.GetItemAs(0)->GetType(), QVXVisitLogEntry::ProtocolStageStarted);
    EXPECT_EQ(log.GetItemAs(0)->GetText(), "Saline");
}

TEST_F(QVXVisitDlgTest, BadPatientAndVisitFieldsAreRefusedAndNothingIsStored)
{
    // A stored patient who already carries the ID that one case types.
    QVXPatient other;
    other.SetLastName("Other");
    other.SetIDNumber("TAKEN");
    ASSERT_EQ(m_dataStore.Store(&other), DS_STORE_SUCCESS);

    // A case spoils one field of a valid form, gives the one message expected, and names the
    // widget that must hold the focus afterwards so that the operator can correct the entry at
    // once.
    struct Case
    {
        const char* name;
        std::function<void(QVXVisitInfoAPnl&)> change;
        const char* message;
        std::function<QWidget*(QVXVisitInfoAPnl&)> field;
    };
    // With the clock at 13 December 2026 the birth date 12/14/2026 lies one day ahead, and
    // 12/31/1849 is the last day before 1850. The two sit just outside the two ends of the
    // accepted range.
    const std::vector<Case> cases = {
        {"no last name", [](QVXVisitInfoAPnl& page) { page.LastNameEdit()->clear(); },
         "Last Name is required!", [](QVXVisitInfoAPnl& page) { return page.LastNameEdit(); }},
        {"no ID", [](QVXVisitInfoAPnl& page) { page.IDEdit()->clear(); }, "ID is required!",
         [](QVXVisitInfoAPnl& page) { return page.IDEdit(); }},
        {"no year", [](QVXVisitInfoAPnl& page) { page.BirthDateEdit()->setText("03/15/"); }, "Invalid DOB!",
         [](QVXVisitInfoAPnl& page) { return page.BirthDateEdit(); }},
        {"two-digit year", [](QVXVisitInfoAPnl& page) { page.BirthDateEdit()->setText("03/15/50"); },
         "Invalid DOB!", [](QVXVisitInfoAPnl& page) { return page.BirthDateEdit(); }},
        {"no such day", [](QVXVisitInfoAPnl& page) { page.BirthDateEdit()->setText("02/30/1950"); },
         "Invalid DOB!", [](QVXVisitInfoAPnl& page) { return page.BirthDateEdit(); }},
        {"born tomorrow", [](QVXVisitInfoAPnl& page) { page.BirthDateEdit()->setText("12/14/2026"); },
         "Invalid DOB!", [](QVXVisitInfoAPnl& page) { return page.BirthDateEdit(); }},
        {"before 1850", [](QVXVisitInfoAPnl& page) { page.BirthDateEdit()->setText("12/31/1849"); },
         "Invalid DOB!", [](QVXVisitInfoAPnl& page) { return page.BirthDateEdit(); }},
        {"no gender", [](QVXVisitInfoAPnl& page) { page.GenderList()->setCurrentIndex(-1); },
         "Gender is required!", [](QVXVisitInfoAPnl& page) { return page.GenderList(); }},
        {"no race", [](QVXVisitInfoAPnl& page) { page.RaceList()->setCurrentIndex(-1); }, "Race is required!",
         [](QVXVisitInfoAPnl& page) { return page.RaceList(); }},
        {"ID of another patient", [](QVXVisitInfoAPnl& page) { page.IDEdit()->setText("TAKEN"); },
         "Another patient already has this ID!", [](QVXVisitInfoAPnl& page) { return page.IDEdit(); }},
        {"height 0", [](QVXVisitInfoAPnl& page) { page.HeightEdit()->setText("0"); }, "Invalid height!",
         [](QVXVisitInfoAPnl& page) { return page.HeightEdit(); }},
        {"height too tall", [](QVXVisitInfoAPnl& page) { page.HeightEdit()->setText("228.7"); },
         "Invalid height!", [](QVXVisitInfoAPnl& page) { return page.HeightEdit(); }},
        {"weight no number", [](QVXVisitInfoAPnl& page) { page.WeightEdit()->setText("heavy"); },
         "Invalid weight!", [](QVXVisitInfoAPnl& page) { return page.WeightEdit(); }},
        {"weight too much", [](QVXVisitInfoAPnl& page) { page.WeightEdit()->setText("408.3"); },
         "Invalid weight!", [](QVXVisitInfoAPnl& page) { return page.WeightEdit(); }},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        // The cases share the patient and the visit, and a refused save leaves the typed values in
        // them, so both are emptied before the next form. The visit then gets its date again.
        m_patient.Clear();
        m_visit.Clear();
        m_visit.SetVisitDateTime(QVXOleDateTime(2026, 12, 13, 9, 30, 0));
        QVXCapturedMessages messages;
        bool screenRan = false;
        auto hub = OpenHub();
        // The recorder stands in for the FVC screen, so the flag shows whether a refused save
        // still let the test start.
        hub->SetScreen(Hub::FVCScreen, [&screenRan](Hub&) { screenRan = true; });
        QVXVisitInfoAPnl& page = *hub->PatientPanel();
        FillPatient(page);
        each.change(page);

        hub->Button(Hub::IDC_FVC)->click();
        EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{each.message});
        EXPECT_FALSE(screenRan);
        EXPECT_EQ(hub->focusWidget(), each.field(page));
        EXPECT_FALSE(m_patient.Exists());
        EXPECT_FALSE(m_visit.Exists());
        // The operator's other fields are still there.
        EXPECT_EQ(page.FirstNameEdit()->text(), "Anna");
        // The page's values reach the patient in memory before the checks run, so a refusal keeps
        // them there although nothing is stored.
        EXPECT_EQ(m_patient.GetFirstName(), "Anna");
    }
}

TEST_F(QVXVisitDlgTest, ACorrectedFieldIsTakenAtTheNextSave)
{
    auto hub = OpenHub();
    QVXVisitInfoAPnl& page = *hub->PatientPanel();
    FillPatient(page);
    page.BirthDateEdit()->setText("03/15/");
    // The same hub is used for both tries, so a refused save must leave it able to store once the
    // field holds a full date. Until then the patient carries 1 January 1700, which falls under
    // the same lower limit that refuses 12/31/1849 above.
    EXPECT_FALSE(hub->SaveVisit());
    // A date without its year is kept as a date the check refuses.
    EXPECT_EQ(m_patient.GetBirthday(), QVXOleDateTime(1700, 1, 1, 0, 0, 0));
    EXPECT_EQ(m_messages.BoxTexts(), std::vector<std::string>{"Invalid DOB!"});

    page.BirthDateEdit()->setText("03/15/1950");
    EXPECT_TRUE(hub->SaveVisit());
    EXPECT_TRUE(m_patient.Exists());
    EXPECT_EQ(m_patient.GetBirthday(), QVXOleDateTime(1950, 3, 15, 0, 0, 0));
}

TEST_F(QVXVisitDlgTest, ABirthDateOfThisVeryMomentIsRefused)
{
    // A birth date typed without a time means midnight, so setting the clock to that same midnight
    // makes the birth and the present moment equal. Equal is refused: the birth must lie before
    // now.
    m_clock->Set(QVXTestWallClock::FromLocal(2026, 12, 13, 0, 0, 0));
    auto hub = OpenHub();
    FillPatient(*hub->PatientPanel());
    hub->PatientPanel()->BirthDateEdit()->setText("12/13/2026");
    EXPECT_FALSE(hub->SaveVisit());
    EXPECT_EQ(m_messages.BoxTexts(), std::vector<std::string>{"Invalid DOB!"});
}

TEST_F(QVXVisitDlgTest, AHeightOfZeroPassesWhenTheVisitHasAnArmSpan)
{
    // A height of 0 is refused without an arm span. Here the arm span lets it through, and the
    // visit's height stays 0 rather than being replaced by 172.
    m_visit.SetArmSpan(172.0f);
    auto hub = OpenHub();
    FillPatient(*hub->PatientPanel());
    hub->PatientPanel()->HeightEdit()->setText("0");
    EXPECT_TRUE(hub->SaveVisit());
    EXPECT_TRUE(m_messages.BoxTexts().empty());
    EXPECT_FLOAT_EQ(m_visit.GetHeight(), 0.0f);
}

TEST_F(QVXVisitDlgTest, WeightInPoundsIsStoredInKilogramsAndShownAgain)
{
    // Unit 2 shows as lb and unit 1 as in on the page. The visit keeps kg and cm whatever the page
    // shows: 154,32 lb is 70.00 kg and 65 in is 165.1 cm.
    m_settings.WeightUnit = 2;
    m_settings.HeightUnit = 1;
    QVXFixedLocale::Settings comma;
    comma.decimalSeparator = ",";
    QVXSetLocale(std::make_shared<QVXFixedLocale>(comma));
    {
        auto hub = OpenHub();
        QVXVisitInfoAPnl& page = *hub->PatientPanel();
        EXPECT_EQ(page.WeightUnitLabel()->text(), "lb");
        EXPECT_EQ(page.HeightUnitLabel()->text(), "in");
        FillPatient(page);
        page.WeightEdit()->setText("154,32");
        page.HeightEdit()->setText("65");
        ASSERT_TRUE(hub->SaveVisit());
    }
    EXPECT_NEAR(m_visit.GetWeight(), 70.0, 0.01);
    EXPECT_NEAR(m_visit.GetHeight(), 165.1, 0.01);

    // Nothing is typed into this second hub, so its texts are converted back from the visit's
    // metric values, which also turns the typed 65 into 65,00.
    auto hub = OpenHub();
    EXPECT_EQ(hub->PatientPanel()->WeightEdit()->text(), "154,32");
    EXPECT_EQ(hub->PatientPanel()->HeightEdit()->text(), "65,00");
}

TEST_F(QVXVisitDlgTest, OnlyDemographicChangesRecomputeThePredictedValues)
{
    StoreKnownPatientAndVisit();
    struct Case
    {
        const char* name;
        std::function<void(QVXVisitInfoAPnl&)> change;
        bool recomputed;
    };
    // The cases run on the same stored patient and visit, so a case starts from what the one
    // before it saved. Each new value differs from the one it replaces, for instance 181.00 over
    // 180 and 06/02 over 06/01, since retyping the same value would be no change.
    const std::vector<Case> cases = {
        {"first name", [](QVXVisitInfoAPnl& page) { page.FirstNameEdit()->setText("Lee"); }, false},
        {"sex", [](QVXVisitInfoAPnl& page) { page.GenderList()->SelectItemByData(2); }, true},
        {"race", [](QVXVisitInfoAPnl& page) { page.RaceList()->SelectItemByData(4); }, true},
        {"birth date", [](QVXVisitInfoAPnl& page) { page.BirthDateEdit()->setText("06/02/1961"); }, true},
        {"height", [](QVXVisitInfoAPnl& page) { page.HeightEdit()->setText("181.00"); }, true},
        {"weight", [](QVXVisitInfoAPnl& page) { page.WeightEdit()->setText("79.00"); }, true},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        int computed = 0;
        QVXVisitHubContext context = Context();
        context.calculatePredicteds = [&computed](QVXPatient&, QVXVisit&) { ++computed; };
        Hub hub(context);
        hub.OnInitDialog();
        each.change(*hub.PatientPanel());
        // The edit alone marks the patient or the visit as modified, before SaveVisit runs.
        EXPECT_TRUE(m_patient.IsModified() || m_visit.IsModified());
        ASSERT_TRUE(hub.SaveVisit());
        EXPECT_EQ(computed, each.recomputed ? 1 : 0);
        // Once computed, the next save leaves them.
        ASSERT_TRUE(hub.SaveVisit());
        EXPECT_EQ(computed, each.recomputed ? 1 : 0);
    }
    // A test screen asks for them after new efforts.
    int computed = 0;
    QVXVisitHubContext context = Context();
    context.calculatePredicteds = [&computed](QVXPatient&, QVXVisit&) { ++computed; };
    Hub hub(context);
    hub.OnInitDialog();
    // A screen asks for new predicted values by raising the flag on the hub it was given. Nothing
    // is computed when the screen returns; the next SaveVisit does it.
    hub.SetScreen(Hub::MVVScreen, [](Hub& owner) { owner.recalculatePredicteds = true; });
    hub.OnMVV();
    EXPECT_EQ(computed, 0);
    ASSERT_TRUE(hub.SaveVisit());
    EXPECT_EQ(computed, 1);
}

TEST_F(QVXVisitDlgTest, TheInitialFocusFollowsTheKindOfVisit)
{
    StoreKnownPatientAndVisit();
    {
        // A stored visit opens on ">>" and is not marked modified.
        auto hub = OpenHub();
        EXPECT_EQ(hub->focusWidget(), hub->PatientPanel()->NextButton());
        EXPECT_FALSE(m_visit.IsModified());
        EXPECT_FALSE(m_patient.IsModified());
        EXPECT_EQ(hub->PatientPanel()->LastNameEdit()->text(), "Stone");
        EXPECT_EQ(hub->PatientPanel()->BirthDateEdit()->text(), "06/01/1961");
    }
    // A new visit of a known patient opens in the height, selected.
    QVXVisit newVisit;
    newVisit.SetVisitDateTime(QVXOleDateTime(2026, 12, 13, 9, 45, 0));
    QVXVisitHubContext context = Context();
    // The context gets a second, unstored visit while the patient stays the stored one. That pair
    // is what moves the first focus from the next-page button to the height.
    context.visit = &newVisit;
    Hub hub(context);
    hub.OnInitDialog();
    hub.show();
    QCoreApplication::processEvents();
    QLineEdit* height = hub.PatientPanel()->HeightEdit();
    EXPECT_EQ(hub.focusWidget(), height);
    EXPECT_EQ(height->selectedText(), height->text());
    EXPECT_TRUE(newVisit.IsModified());
}

TEST_F(QVXVisitDlgTest, ReportsTwiceWithoutAnEditStoresNothingTheSecondTime)
{
    auto hub = OpenHub();
    FillPatient(*hub->PatientPanel());
    hub->OnReports();
    EXPECT_EQ(m_messages.BoxTexts(),
              std::vector<std::string>{"The reports are not available in this version."});
    ASSERT_TRUE(m_patient.Exists());

    // Someone else changes the stored patient; a save that wrote again
    // would put the old name back.
    QVXPatient elsewhere = m_patient;
    // The copy carries the same key, so storing it changes the same row while m_patient still
    // holds Miller in memory.
    elsewhere.SetLastName("Changed");
    ASSERT_EQ(m_dataStore.Store(&elsewhere), DS_STORE_SUCCESS);
    hub->OnReports();
    QVXPatient stored;
    stored.SetIDNumber("A-1001");
    stored.GetKey() = m_patient.GetKey();
    ASSERT_EQ(m_dataStore.Load(&stored, 1), DS_LOAD_SUCCESS);
    EXPECT_EQ(stored.GetLastName(), "Changed");
}

TEST_F(QVXVisitDlgTest, TheButtonsFollowTheOperatingModeAndTheHardware)
{
    using Ids = std::set<int>;
    struct Case
    {
        int mode;
        int hardware;
        Ids shown;
    };
    const Ids all = {Hub::IDC_BACK,    Hub::IDC_ZERO_FLOW, Hub::IDC_STRAP,          Hub::IDC_FVC,
                     Hub::IDC_SVC,     Hub::IDC_MVV,       Hub::IDC_REPORTS,        Hub::IDC_STRAP_TGV,
                     Hub::IDC_GX_TEST, Hub::IDC_CANOPY,    Hub::IDC_DIRECT_CONNECT, Hub::IDC_NICO};
    // The mode outweighs the hardware: in mode 0 type 32 shows only flow zeroing and FVC beside
    // Back and Reports, while in mode 1 it shows its gas-exchange buttons.
    const std::vector<Case> cases = {
        {0, 32, {Hub::IDC_BACK, Hub::IDC_ZERO_FLOW, Hub::IDC_FVC, Hub::IDC_REPORTS}},
        {1,
         20,
         {Hub::IDC_BACK, Hub::IDC_STRAP_TGV, Hub::IDC_STRAP, Hub::IDC_FVC, Hub::IDC_SVC, Hub::IDC_MVV,
          Hub::IDC_REPORTS}},
        {1,
         30,
         {Hub::IDC_BACK, Hub::IDC_ZERO_FLOW, Hub::IDC_FVC, Hub::IDC_SVC, Hub::IDC_MVV, Hub::IDC_REPORTS}},
        {1,
         32,
         {Hub::IDC_BACK, Hub::IDC_ZERO_FLOW, Hub::IDC_GX_TEST, Hub::IDC_CANOPY, Hub::IDC_DIRECT_CONNECT,
          Hub::IDC_NICO, Hub::IDC_REPORTS}},
        {1,
         49,
         {Hub::IDC_BACK, Hub::IDC_ZERO_FLOW, Hub::IDC_GX_TEST, Hub::IDC_FVC, Hub::IDC_SVC, Hub::IDC_MVV,
          Hub::IDC_REPORTS}},
        // No analyzer of ours: no test to run.
        {1, 25, {Hub::IDC_BACK, Hub::IDC_REPORTS}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.hardware);
        m_settings.General.nOperatingMode = each.mode;
        m_settings.nHardwareType = each.hardware;
        Hub hub(Context());
        hub.OnInitDialog();
        // This hub is not shown, so isVisible would be false for its buttons. isVisibleTo tells
        // whether a button would appear together with the hub.
        Ids shown;
        for (int id : all)
            if (hub.Button(Hub::ButtonId(id))->isVisibleTo(&hub))
                shown.insert(id);
        EXPECT_EQ(shown, each.shown);
        if (each.hardware == 49)
            QVXSaveScreen(hub, "QVXVisitDlg-hardware49");
    }

    // Five slots share the width between Back and Reports, in Back's row.
    m_settings.nHardwareType = 32;
    Hub hub(Context());
    hub.OnInitDialog();
    const QRect back = hub.Button(Hub::IDC_BACK)->geometry();
    // The strip between the two outer buttons is cut into five equal slots with a button centred
    // in each. If the hub is 800 wide and Back is 94 wide at x 16, a slot is (800 - 220) / 5 = 116
    // and the first button starts at 110 + 58 - 47 = 121. QRect::right is one less than x plus
    // width, hence the + 1.
    const int slot = (hub.width() - 2 * (back.x() + back.width())) / 5;
    int left = back.right() + 1 + slot / 2 - back.width() / 2;
    for (Hub::ButtonId id :
         {Hub::IDC_ZERO_FLOW, Hub::IDC_GX_TEST, Hub::IDC_CANOPY, Hub::IDC_DIRECT_CONNECT, Hub::IDC_NICO})
    {
        EXPECT_EQ(hub.Button(id)->geometry(), QRect(left, back.y(), back.width(), back.height()));
        left += slot;
    }
    EXPECT_LT(hub.Button(Hub::IDC_NICO)->geometry().right(), hub.Button(Hub::IDC_REPORTS)->x());

    // The primary-care mode puts its two buttons at thirds of the width.
    m_settings.General.nOperatingMode = 0;
    Hub primaryCare(Context());
    primaryCare.OnInitDialog();
    // With the sizes of the example above this is (800 - 32 - 94) / 3 = 224, so the two buttons
    // stand at 224 and 448. Back's rectangle is the one read from the previous hub.
    const int step = (primaryCare.width() - 2 * back.x() - back.width()) / 3;
    EXPECT_EQ(primaryCare.Button(Hub::IDC_ZERO_FLOW)->pos(), QPoint(step, back.y()));
    EXPECT_EQ(primaryCare.Button(Hub::IDC_FVC)->x(), 2 * step);
}

// Every analyzer type the simulated cart plays offers the tests it can run,
// each on a button clear of the keyboard and of the other buttons, and each
// button starts its test.
TEST_F(QVXVisitDlgTest, EveryCartTypeShowsItsTestsWhereTheyCanBePressed)
{
    using Ids = std::vector<Hub::ButtonId>;
    const Ids spirometry = {Hub::IDC_ZERO_FLOW, Hub::IDC_FVC, Hub::IDC_SVC, Hub::IDC_MVV};
    const Ids exercise = {Hub::IDC_ZERO_FLOW, Hub::IDC_GX_TEST, Hub::IDC_FVC, Hub::IDC_SVC, Hub::IDC_MVV};
    // Groups the analyzer types by the tests they offer. Back and Reports are left out of these
    // lists, and the loop leaves them out of the comparison too.
    const struct
    {
        std::vector<int> types;
        Ids tests;
    } table[] = {
        {{5, 23, 24, 28, 30, 35, 38, 40, 41, 42, 45, 53, 55, 59, 60, 61, 62}, spirometry},
        {{21, 22, 26, 27, 33, 34, 43, 44, 49, 51, 52, 57, 58, 65}, exercise},
        {{20}, {Hub::IDC_STRAP_TGV, Hub::IDC_STRAP, Hub::IDC_FVC, Hub::IDC_SVC, Hub::IDC_MVV}},
        {{32},
         {Hub::IDC_ZERO_FLOW, Hub::IDC_GX_TEST, Hub::IDC_CANOPY, Hub::IDC_DIRECT_CONNECT, Hub::IDC_NICO}},
        // The gas-calibration unit, the sensor box and the transducer bench
        // are no carts of a patient.
        {{36, 37, 46}, {}},
    };
    // The gas-exchange button is not listed because its screen depends on the type: 32 runs the
    // metabolic form and the other types the exercise form. Back and flow zeroing are not listed
    // because they run no screen.
    const std::pair<Hub::ButtonId, Hub::Screen> screens[] = {
        {Hub::IDC_STRAP, Hub::StrapScreen},
        {Hub::IDC_FVC, Hub::FVCScreen},
        {Hub::IDC_SVC, Hub::SVCScreen},
        {Hub::IDC_MVV, Hub::MVVScreen},
        {Hub::IDC_STRAP_TGV, Hub::StrapTGVScreen},
        {Hub::IDC_CANOPY, Hub::GXCanopyScreen},
        {Hub::IDC_DIRECT_CONNECT, Hub::GXDirectConnectScreen},
        {Hub::IDC_NICO, Hub::GXNICOScreen},
        {Hub::IDC_REPORTS, Hub::ReportsScreen},
    };
    // The buttons are pressed in this order. Back must come last, since pressing it closes the
    // hub, and a button after it would no longer be visible and would be skipped. Reports comes
    // just before and saves the form, so Back has nothing to ask.
    const Ids everyTest = {Hub::IDC_ZERO_FLOW, Hub::IDC_STRAP,   Hub::IDC_FVC,
                           Hub::IDC_SVC,       Hub::IDC_MVV,     Hub::IDC_STRAP_TGV,
                           Hub::IDC_GX_TEST,   Hub::IDC_CANOPY,  Hub::IDC_DIRECT_CONNECT,
                           Hub::IDC_NICO,      Hub::IDC_REPORTS, Hub::IDC_BACK};
    std::set<int> covered;
    for (const auto& row : table)
        for (int type : row.types)
        {
            SCOPED_TRACE(type);
            covered.insert(type);
            m_settings.nHardwareType = type;
            QVXVisitHubContext context = Context();
            int zeroed = 0;
            context.zeroFlow = [&zeroed](QWidget*) { ++zeroed; };
            Hub hub(context);
            std::vector<Hub::Screen> ran;
            // Registers a recorder for each screen, so a press leaves the screen's number in ran
            // instead of a message box. The number is captured by value because the loop variable
            // is gone by the time a button is pressed.
            for (int screen = 0; screen < Hub::ScreenCount; ++screen)
                hub.SetScreen(Hub::Screen(screen),
                              [&ran, screen](Hub&) { ran.push_back(Hub::Screen(screen)); });
            hub.OnInitDialog();
            hub.show();
            // A press saves before it runs a screen, so without a form that the checks accept no
            // screen would open.
            FillPatient(*hub.PatientPanel());
            if (type == 23 || type == 24 || type == 43 || type == 57)
                QVXSaveScreen(hub, "QVXVisitDlg-hardware" + std::to_string(type));

            Ids shown;
            for (Hub::ButtonId id : everyTest)
                if (id != Hub::IDC_BACK && id != Hub::IDC_REPORTS && hub.Button(id)->isVisible())
                    shown.push_back(id);
            // Both lists are sorted because everyTest and the table name the buttons in different
            // orders.
            std::sort(shown.begin(), shown.end());
            Ids expected = row.tests;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(shown, expected);

            const QRect keyboard = hub.Keyboard()->geometry();
            std::vector<QRect> placed;
            for (Hub::ButtonId id : everyTest)
            {
                QPushButton* button = hub.Button(id);
                if (!button->isVisible())
                    continue;
                SCOPED_TRACE(button->toolTip().toStdString());
                const QRect place = button->geometry();
                EXPECT_TRUE(hub.rect().contains(place));
                EXPECT_FALSE(place.intersects(keyboard));
                for (const QRect& other : placed)
                    EXPECT_FALSE(place.intersects(other));
                placed.push_back(place);

                ran.clear();
                zeroed = 0;
                QTest::mouseClick(button, Qt::LeftButton);
                if (id == Hub::IDC_BACK)
                {
                    EXPECT_FALSE(hub.isVisible());
                    continue;
                }
                if (id == Hub::IDC_ZERO_FLOW)
                {
                    EXPECT_EQ(zeroed, 1);
                    continue;
                }
                // This default holds only for the gas-exchange button. For the other buttons that
                // get this far the loop below finds their entry in screens.
                Hub::Screen expectedScreen = type == 32 ? Hub::GXMetabolicScreen : Hub::GXExerciseScreen;
                for (const auto& [screenButton, screen] : screens)
                    if (screenButton == id)
                        expectedScreen = screen;
                EXPECT_EQ(ran, std::vector<Hub::Screen>{expectedScreen});
            }
        }
    // The whole table of the simulator's analyzers, and the one it plays
    // beside them.
    for (int type = 1; type <= 255; ++type)
        if (QVXKTRTables::USBAnalyzerTypes.Contains(type) || type == 5)
        {
            // The check runs one way: an analyzer of the simulator that the table above lacks is
            // reported, while a type that only the table knows is not.
            EXPECT_TRUE(covered.count(type)) << type;
        }
}

TEST_F(QVXVisitDlgTest, ScreensThatDoNotExistYetAreReportedAsUnavailable)
{
    // A button the cart hides still says so when it is pressed.
    m_settings.nHardwareType = 0;
    auto hub = OpenHub();
    FillPatient(*hub->PatientPanel());
    struct Case
    {
        Hub::ButtonId button;
        const char* message;
    };
    const Case cases[] = {
        {Hub::IDC_STRAP, "The strap test is not available in this version."},
        {Hub::IDC_FVC, "The FVC test is not available in this version."},
        {Hub::IDC_SVC, "The SVC test is not available in this version."},
        {Hub::IDC_MVV, "The MVV test is not available in this version."},
        {Hub::IDC_STRAP_TGV, "The strap TGV test is not available in this version."},
        {Hub::IDC_GX_TEST, "The exercise gas-exchange test is not available in this version."},
        {Hub::IDC_CANOPY, "The canopy gas-exchange test is not available in this version."},
        {Hub::IDC_DIRECT_CONNECT, "The direct-connect gas-exchange test is not available in this version."},
        {Hub::IDC_NICO, "The NICO test is not available in this version."},
        {Hub::IDC_REPORTS, "The reports are not available in this version."},
        {Hub::IDC_ZERO_FLOW, "Zeroing the flowmeter is not available in this version."},
    };
    for (const Case& each : cases)
    {
        QVXCapturedMessages messages;
        // click works on a hidden button as long as it is enabled, which lets the loop press
        // buttons that hardware 0 does not offer. The filled form passes the save that comes
        // first, so the one box is the notice itself.
        hub->Button(each.button)->click();
        EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{each.message});
    }
    EXPECT_TRUE(m_patient.Exists());
    EXPECT_TRUE(hub->isVisible());

    m_settings.General.nOperatingMode = 0;
    auto primaryCare = OpenHub();
    QVXCapturedMessages messages;
    primaryCare->OnReports();
    EXPECT_EQ(messages.BoxTexts(),
              std::vector<std::string>{"The primary-care report is not available in this version."});
}

TEST_F(QVXVisitDlgTest, TheGasExchangeButtonRunsTheMetabolicFormOnHardware32AndSavesAfterwards)
{
    m_settings.nHardwareType = 32;
    StoreKnownPatientAndVisit();
    auto hub = OpenHub();
    std::vector<Hub::Screen> ran;
    // Both forms are registered, so that a wrong choice would show up in ran rather than as a
    // message box.
    for (Hub::Screen screen : {Hub::GXExerciseScreen, Hub::GXMetabolicScreen})
        hub->SetScreen(screen,
                       [&ran, screen, this](Hub&)
                       {
                           ran.push_back(screen);
                           // The screen changes the visit without storing it.
                           m_visit.SetVisitAuxData(5, "after test");
                           m_visit.SetModified(true);
                       });
    hub->OnGXTest();
    EXPECT_EQ(ran, std::vector<Hub::Screen>{Hub::GXMetabolicScreen});
    // The screen left the visit modified, so an unmodified visit here means that the hub saved
    // again after the screen returned. The reload confirms that the text is in the database.
    EXPECT_FALSE(m_visit.IsModified());
    QVXVisit stored;
    stored.GetKey() = m_visit.GetKey();
    ASSERT_EQ(m_dataStore.Load(&stored), DS_LOAD_SUCCESS);
    EXPECT_EQ(stored.GetVisitAuxData(5), "after test");
}

TEST_F(QVXVisitDlgTest, PagesCycleAndEscapeDiscardsTheEdits)
{
    m_settings.nHardwareType = 32;
    auto hub = OpenHub();
    EXPECT_EQ(hub->CurrentPage(), Hub::PatientPage);
    hub->PatientPanel()->NextButton()->click();
    EXPECT_EQ(hub->CurrentPage(), Hub::ConditionsPage);
    hub->ConditionsPanel()->NextButton()->click();
    EXPECT_EQ(hub->CurrentPage(), Hub::PatientPage);
    EXPECT_TRUE(hub->PatientPanel()->isVisible());

    hub->PatientPanel()->LastNameEdit()->setText("Typed");
    // The typed name is not stored, so Back asks before it discards it. The answer has to be
    // queued beforehand because the question is asked inside OnBack.
    m_messages.AnswerNext(QVX_IDYES);
    hub->OnBack();
    // Back ends with Accepted even when it discards, while Escape below ends with Rejected. The
    // result therefore says which way the hub was left, not whether anything was stored.
    EXPECT_EQ(hub->result(), QDialog::Accepted);
    EXPECT_FALSE(m_patient.Exists()); // Back stores nothing

    auto escaped = OpenHub();
    FillPatient(*escaped->PatientPanel());
    // Typing fills only the page; the name is not in the patient until a save takes it over. The
    // next line changes the patient directly, to show that Escape undoes changes in memory as
    // well.
    EXPECT_EQ(m_patient.GetLastName(), "");
    m_patient.SetLastName("In memory");
    m_messages.AnswerNext(QVX_IDYES);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(escaped.get(), &escape);
    EXPECT_EQ(escaped->result(), QDialog::Rejected);
    EXPECT_EQ(m_patient.GetLastName(), "");
    EXPECT_FALSE(m_patient.Exists());
}

TEST_F(QVXVisitDlgTest, UnstoredEntriesAreDiscardedOnlyAfterTheOperatorAgrees)
{
    const std::string question = "The entries on this screen are not stored.\n\nDo you want to discard them?";
    // Back, the Enter key and the keyboard's own Esc key are three ways out of the hub that must
    // lead to the same question. sendEvent delivers Enter before it returns, and after the
    // on-screen key the pending events are run as well.
    const struct
    {
        const char* way;
        std::function<void(Hub&)> leave;
    } ways[] = {
        {"Back", [](Hub& hub) { hub.Button(Hub::IDC_BACK)->click(); }},
        {"Enter",
         [](Hub& hub)
         {
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QCoreApplication::sendEvent(&hub, &enter);
         }},
        {"red Esc key",
         [](Hub& hub)
         {
             hub.Keyboard()->PressKey(QVXVTKKeyboardPnl::IDC_VTK_ESC);
             QCoreApplication::processEvents();
         }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.way);
        QVXCapturedMessages messages;
        auto hub = OpenHub();
        QLineEdit* lastName = hub->PatientPanel()->LastNameEdit();
        hub->Keyboard()->SetInputFocus(lastName, QVXVTKKeyboardPnl::Text);
        hub->Keyboard()->PressKey(QVXVTKKeyboardPnl::IDC_VTK_A);
        QCoreApplication::processEvents();
        ASSERT_EQ(lastName->text(), "A");

        // The default answer keeps the screen and what was typed.
        way.leave(*hub);
        EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{question});
        EXPECT_TRUE(hub->isVisible());
        EXPECT_EQ(lastName->text(), "A");

        messages.AnswerNext(QVX_IDYES);
        way.leave(*hub);
        EXPECT_FALSE(hub->isVisible());
        EXPECT_FALSE(m_patient.Exists());
    }

    // Nothing typed, or everything stored: nothing to ask.
    QVXCapturedMessages messages;
    auto untouched = OpenHub();
    untouched->OnBack();
    EXPECT_EQ(untouched->result(), QDialog::Accepted);
    auto stored = OpenHub();
    FillPatient(*stored->PatientPanel());
    ASSERT_TRUE(stored->SaveVisit());
    stored->OnEscape();
    EXPECT_EQ(stored->result(), QDialog::Rejected);
    EXPECT_TRUE(messages.BoxTexts().empty());
}

TEST_F(QVXVisitDlgTest, KeysAfterTurningThePageGoToTheShownPage)
{
    StoreKnownPatientAndVisit();
    auto hub = OpenHub();
    QVXVTKKeyboardPnl& keyboard = *hub->Keyboard();
    QLineEdit* weight = hub->PatientPanel()->WeightEdit();
    weight->clear();
    keyboard.SetInputFocus(weight, QVXVTKKeyboardPnl::DecimalNumber);
    // The casts give the list one element type: adding 4 to the enumerator yields an int, while a
    // bare enumerator keeps its enum type. The keys pressed are 1, 5 and 0, with 5 counted on from
    // IDC_VTK_1.
    for (int key : {int(QVXVTKKeyboardPnl::IDC_VTK_1), QVXVTKKeyboardPnl::IDC_VTK_1 + 4,
                    int(QVXVTKKeyboardPnl::IDC_VTK_0)})
        keyboard.PressKey(key);
    QCoreApplication::processEvents();
    ASSERT_EQ(weight->text(), "150");

    hub->PatientPanel()->NextButton()->click();
    // The keyboard was last aimed at the weight. The 4 must arrive in the physician field of the
    // page now shown without another call of SetInputFocus.
    keyboard.PressKey(QVXVTKKeyboardPnl::IDC_VTK_1 + 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(weight->text(), "150");
    EXPECT_EQ(hub->ConditionsPanel()->PhysicianEdit()->text(), "4");
}

TEST_F(QVXVisitDlgTest, TheOpenPatientIsLockedRenewedAndReleasedAndAnotherWorkstationIsRefused)
{
    StoreKnownPatientAndVisit();
    // Two station keys play two workstations. The data store is told which station it is, while
    // the caller name in the context is what the refused side gets to read.
    QVXStoreKey here;
    here.SetKey("{00000000-0000-0000-0000-00000000000A}");
    QVXStoreKey elsewhere;
    elsewhere.SetKey("{00000000-0000-0000-0000-00000000000B}");
    QVXVisitHubContext context = Context();
    context.usePatientLocks = true;
    context.lockCaller = "CART-1";
    m_dataStore.SetLockStation(here);
    {
        Hub hub(context);
        hub.OnInitDialog();
        EXPECT_TRUE(hub.HoldsPatientLock());
        EXPECT_EQ(m_dataStore.CheckLockStatus(&m_patient), DS_LOCKED_BY_THIS_WORKSTATION);
        ASSERT_NE(hub.LockRenewalTimer(), nullptr);
        EXPECT_TRUE(hub.LockRenewalTimer()->isActive());
        EXPECT_EQ(hub.LockRenewalTimer()->interval(), 200 * 1000); // a third of the 600 s timeout
        // Called directly because the timer would take 200 seconds to fire. The lock must still be
        // held after a renewal.
        hub.OnRenewLock();
        EXPECT_TRUE(hub.HoldsPatientLock());

        // The other workstation opening the same patient is told and gets
        // nothing to edit.
        QVXDataStore other;
        // A second data store opens the same database, so it meets the lock that the first one
        // holds.
        ASSERT_EQ(other.OpenPatientDatabase(), DS_OPEN_SUCCESS) << other.GetLastError();
        other.SetLockStation(elsewhere);
        QVXVisitHubContext otherContext = context;
        otherContext.dataStore = &other;
        otherContext.lockCaller = "CART-2";
        Hub refused(otherContext);
        refused.OnInitDialog();
        ASSERT_TRUE(refused.IsLockRefused());
        // A refused hub must return from exec at once with Rejected. If it entered the event loop,
        // the test would hang here.
        EXPECT_EQ(refused.exec(), QDialog::Rejected);
        EXPECT_FALSE(refused.PatientPanel()->isEnabled());
        EXPECT_FALSE(refused.Button(Hub::IDC_FVC)->isEnabled());
        EXPECT_FALSE(refused.StorePatientAndVisit());
        const std::vector<std::string> boxes = m_messages.BoxTexts();
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes[0].find("This patient is open on another workstation (CART-1)"), std::string::npos)
            << boxes[0];

        // Nothing was edited, so Back closes without a question and gives up the lock.
        hub.OnBack();
        EXPECT_FALSE(hub.HoldsPatientLock());
        EXPECT_EQ(m_dataStore.CheckLockStatus(&m_patient), DS_NOT_LOCKED);
    }

    // A new patient is locked from its first store on, until the screen goes.
    m_patient.Clear();
    m_visit.Clear();
    m_visit.SetVisitDateTime(QVXOleDateTime(2026, 12, 13, 9, 30, 0));
    {
        Hub hub(context);
        hub.OnInitDialog();
        EXPECT_FALSE(hub.HoldsPatientLock());
        FillPatient(*hub.PatientPanel());
        ASSERT_TRUE(hub.SaveVisit());
        EXPECT_TRUE(hub.HoldsPatientLock());
        EXPECT_EQ(m_dataStore.CheckLockStatus(&m_patient), DS_LOCKED_BY_THIS_WORKSTATION);
    }
    // No call closed this hub; its destruction at the end of the block released the lock.
    EXPECT_EQ(m_dataStore.CheckLockStatus(&m_patient), DS_NOT_LOCKED);
}

TEST_F(QVXVisitDlgTest, TheConditionsPageShowsAmbientValuesInTheChosenUnits)
{
    m_settings.PressureUnit = 5; // inHg
    m_settings.TemperatureUnit = 3;
    // These display units are set through a static function and belong to no object of the
    // fixture, so the test puts them back itself after the save.
    QVXVariable::SetDisplayUnits(0, 4, 3);
    m_visit.SetBarPress(742.0f);
    m_visit.SetTemperature(21.0f);
    m_visit.SetHumidity(44.6f);
    auto hub = OpenHub();
    QVXVisitInfoBPnl& page = *hub->ConditionsPanel();
    // 742 / 25.4 is 29.2 and is shown as 29, 21 C is 69.8 F, and 44.6 is rounded to 45. Read back
    // from the page, 29 inHg would turn into 736.6 mmHg, so the save must not take these texts.
    EXPECT_EQ(page.PressureEdit()->text(), "29");
    EXPECT_EQ(page.PressureUnitLabel()->text(), "inHg");
    EXPECT_EQ(page.TemperatureEdit()->text(), "69.8");
    EXPECT_EQ(page.TemperatureUnitLabel()->text(), "F");
    EXPECT_EQ(page.HumidityEdit()->text(), "45");
    EXPECT_TRUE(page.PressureEdit()->isReadOnly());

    FillPatient(*hub->PatientPanel());
    page.PhysicianEdit()->setText("Dr. Wells");
    ASSERT_TRUE(hub->SaveVisit());
    QVXVariable::SetDisplayUnits(0, 4, 2);
    // The rounded texts are only shown: the visit keeps its own values.
    EXPECT_FLOAT_EQ(m_visit.GetBarPress(), 742.0f);
    EXPECT_FLOAT_EQ(m_visit.GetTemperature(), 21.0f);
    EXPECT_FLOAT_EQ(m_visit.GetHumidity(), 44.6f);
}

TEST_F(QVXVisitDlgTest, TheProtocolListHidesRetiredProtocolsAndLocksAfterPulmonaryTests)
{
    // Without the protocol a fresh database starts with.
    ASSERT_TRUE(m_dataStore.GetPatientDatabase()->Execute("DELETE FROM PFProtocol"));
    // The retired protocol is stored first and also sorts first by name, so hiding it shifts the
    // list's positions against the full set. Choosing item 0 must still give the key of the
    // bronchodilator protocol.
    const QVXPFProtocol retired = StoreProtocol("A retired", false, "Old");
    const QVXPFProtocol bronchodilator = StoreProtocol("B bronchodilator", true, "Pre");
    StoreProtocol("C challenge", true, "Saline");
    {
        auto hub = OpenHub();
        QVXResComboBox* list = hub->ConditionsPanel()->ProtocolList();
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->itemText(0), "B bronchodilator");
        // The item after a hidden one carries its own protocol.
        FillPatient(*hub->PatientPanel());
        // An older stage entry is already in the log when the protocol is chosen. The save puts
        // the new stage in its place instead of adding a second entry, so a single one remains,
        // with the text Pre and the visit's own time.
        m_visit.GetVisitLog().Append(
            []
            {
                QVXVisitLogEntry stage;
                stage.SetType(QVXVisitLogEntry::ProtocolStageStarted);
                stage.SetText("Earlier");
                return stage;
            }());
        list->setCurrentIndex(0);
        ASSERT_TRUE(hub->SaveVisit());
        EXPECT_EQ(m_visit.GetProtocol().GetKey().GetKey(), bronchodilator.GetKey().GetKey());
        const QVXVisitLogEntriesCollection& log = m_visit.GetVisitLog();
        int stageEntries = 0;
        for (int index = 0; index < log.GetCount(); ++index)
            stageEntries += log.GetItemAs(index)->GetType() == QVXVisitLogEntry::ProtocolStageStarted ? 1 : 0;
        EXPECT_EQ(stageEntries, 1);
        EXPECT_EQ(log.GetItemAs(0)->GetText(), "Pre");
        EXPECT_EQ(log.GetItemAs(0)->GetTime(), m_visit.GetVisitDateTime());
    }

    // A visit that follows the retired protocol lists and selects it.
    m_visit.SetProtocol(retired);
    // These two test flags leave the list open for a change; FVLTest, set further down, locks it.
    m_visit.SetTestFlag(QVXVisit::TreadmillTest, 1);
    m_visit.SetTestFlag(QVXVisit::ExFVLTest, 1);
    {
        auto hub = OpenHub();
        QVXResComboBox* list = hub->ConditionsPanel()->ProtocolList();
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->currentText(), "A retired");
        EXPECT_TRUE(list->isEnabled());
    }

    // An FVC effort locks the protocol once the test screen closes.
    auto hub = OpenHub();
    FillPatient(*hub->PatientPanel());
    // The flag is set while the hub is already open, so the hub has to look at the visit again
    // when the screen returns.
    hub->SetScreen(Hub::FVCScreen, [this](Hub&) { m_visit.SetTestFlag(QVXVisit::FVLTest, 1); });
    hub->OnFVC();
    EXPECT_FALSE(hub->ConditionsPanel()->ProtocolList()->isEnabled());

    // The metabolic cart follows no protocol.
    m_settings.nHardwareType = 32;
    auto metabolic = OpenHub();
    // The conditions page is not the one showing, so visibility is asked relative to that page;
    // isVisible would be false in either case.
    EXPECT_FALSE(metabolic->ConditionsPanel()->ProtocolList()->isVisibleTo(metabolic->ConditionsPanel()));
    EXPECT_FALSE(metabolic->ConditionsPanel()->ProtocolLabel()->isVisibleTo(metabolic->ConditionsPanel()));
}

TEST_F(QVXVisitDlgTest, AFailedStoreKeepsTheOperatorsData)
{
    // A visit that claims a row it does not have cannot be stored.
    m_visit.SetExists(true);
    auto hub = OpenHub();
    FillPatient(*hub->PatientPanel());
    EXPECT_FALSE(hub->SaveVisit());
    EXPECT_EQ(m_messages.BoxTexts(), std::vector<std::string>{"Can't save visit."});
    // The patient is stored before the visit, so he exists although the save as a whole failed.
    // The visit stays modified and keeps its new height, so a later save can try again without any
    // retyping.
    EXPECT_TRUE(m_patient.Exists());
    EXPECT_TRUE(m_visit.IsModified());
    EXPECT_FLOAT_EQ(m_visit.GetHeight(), 165.5f);

    m_visit.SetExists(false);
    EXPECT_TRUE(hub->SaveVisit());
    EXPECT_TRUE(m_visit.Exists());
    EXPECT_FALSE(m_visit.IsModified());
}

TEST_F(QVXVisitDlgTest, TheApplicationsCurrentPatientAndVisitAreTheOnesItWorksOn)
{
    // The hub below is built without a context and works on the application's objects instead of
    // the fixture's, so these are prepared first: an open database, the units that FillPatient
    // types in, and a current visit.
    CStravoApp application;
    ASSERT_EQ(CStravoApp::GetApp(), &application);
    ASSERT_EQ(application.GetDataStore().OpenPatientDatabase(), DS_OPEN_SUCCESS);
    application.GetSettings().Load();
    application.GetSettings().HeightUnit = 4;
    application.GetSettings().WeightUnit = 3;
    QVXVisitsCollection& visits = application.GetPatientFile().GetVisits();
    visits.Append(QVXVisit());
    visits.SetCurrentIndex(0);
    QVXVisit& visit = *application.GetCurrentVisit();
    visit.SetVisitDateTime(QVXOleDateTime(2026, 12, 13, 9, 30, 0));
    visit.SetBarPress(712.0f);
    visit.SetTemperature(24.0f);
    visit.SetHumidity(40.0f);

    QVXVisitDlg hub;
    hub.OnInitDialog();
    double temperature = 0.0;
    double pressure = 0.0;
    double humidity = 0.0;
    // Opening the hub has passed the visit's ambient values on to the hardware object. The call
    // fills temperature, pressure and humidity in that order, so the arguments must not be
    // swapped.
    application.GetHardware().GetEnvironment(temperature, pressure, humidity);
    EXPECT_DOUBLE_EQ(temperature, 24.0);
    EXPECT_DOUBLE_EQ(pressure, 712.0);
    EXPECT_DOUBLE_EQ(humidity, 40.0);

    FillPatient(*hub.PatientPanel());
    ASSERT_TRUE(hub.SaveVisit());
    EXPECT_TRUE(application.GetPatient()->Exists());
    EXPECT_EQ(application.GetPatient()->GetLastName(), "Miller");
    EXPECT_TRUE(visit.Exists());
    EXPECT_EQ(visit.GetPatient(), application.GetPatient());
}

TEST_F(QVXVisitDlgTest, ButtonCaptionsComeFromTheStringTable)
{
    QVXStringTable::Register(IDS_HUB_ZERO_FLOW, "Cero Flujo");
    auto hub = OpenHub();
    // The string table is shared, so the caption is put back at once. The hub keeps the text it
    // read while it was built; the button breaks it at the space, and the tip keeps it on one
    // line.
    QVXStringTable::Register(IDS_HUB_ZERO_FLOW, "Zero Flow");
    EXPECT_EQ(hub->Button(Hub::IDC_ZERO_FLOW)->text(), "Cero\nFlujo");
    EXPECT_EQ(hub->Button(Hub::IDC_ZERO_FLOW)->toolTip(), "Cero Flujo");
    EXPECT_EQ(hub->Button(Hub::IDC_BACK)->toolTip(), "Back");
}

TEST_F(QVXVisitDlgTest, OnASmallOrLargeScreenEveryControlStaysInsideItsPage)
{
    StoreKnownPatientAndVisit();
    const struct
    {
        QRect screen;
        QRect page;
        const char* picture;
    } cases[] = {
        {{0, 0, 640, 480}, {0, 0, 640, 480}, "QVXVisitDlg-640x480"},
        {{0, 0, 1920, 1080}, {560, 240, 800, 600}, "QVXVisitDlg-1920x1080"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.picture);
        Hub hub(Context());
        // The area is set before OnInitDialog, which builds the controls for the resulting scale;
        // 640x480 gives 0.8.
        hub.SetAvailableArea(entry.screen);
        hub.OnInitDialog();
        hub.show();
        EXPECT_EQ(hub.geometry(), entry.page);
        // Both pages are measured although only one of them is showing, as a geometry can be read
        // from a hidden widget too. Only direct children are taken because a widget's geometry
        // counts from its own parent.
        for (QWidget* page :
             {static_cast<QWidget*>(hub.PatientPanel()), static_cast<QWidget*>(hub.ConditionsPanel())})
        {
            for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                EXPECT_TRUE(page->rect().contains(control->geometry()))
                    << control->metaObject()->className() << " " << control->geometry().x() << ","
                    << control->geometry().y() << " " << control->width() << "x" << control->height();
        }
        for (QWidget* control : hub.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(hub.rect().contains(control->geometry())) << control->metaObject()->className();
        QVXSaveScreenAt(hub, entry.screen.size(), entry.picture);
        hub.NextPage();
        QVXSaveScreenAt(hub, entry.screen.size(), std::string(entry.picture) + "-conditions");
    }
}
