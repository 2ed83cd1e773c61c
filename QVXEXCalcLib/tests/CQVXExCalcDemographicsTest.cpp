/*
 * Checks how a calculator object serves patient and visit data by numeric item id: several items
 * joined into one string, one item with label, code, text and result code, and writes of single
 * items. The fixture fills a two-visit patient file in memory, picks units and attaches the file,
 * and its small read helpers go through that attached object. Expected texts therefore depend on
 * the units, the stored decimals and the locale, whose decimal sign is a comma. Access rights sit
 * in the shared session role, which tests change to see calls refused. The parameterized tests at
 * the end use a database, for pick lists, for storing and reloading a written text, and for rights
 * borrowed from another registered server.
 */
#include "QVXExCalcTestFile.h"

#include "QVXCapturedReports.h"
#include "QVXGXECGInterpsCollection.h"
#include "QVXGXStoppedReasonsCollection.h"
#include "QVXSettingsHive.h"
#include "QVXTestFolder.h"

namespace
{
const char* const commonKey = "SoftWare\\Velorant\\Common";

// Centimetres and kilograms by default; height with one decimal. The
// settings are the test's own, so that the decimals chosen here stay here.
class CQVXExCalcDemographicsTest : public QVXExCalcTest
{
protected:
    // The height decimals are stored before the base SetUp and before calc is first used. The
    // visit is filled before it is attached, and the bike flag makes it count as having an
    // exercise test.
    void SetUp() override
    {
        ASSERT_TRUE(QVXMachineSettings()->SetValue(commonKey, "nHeightDecimals", QVXSettingsValue::DWord(1)));
        QVXExCalcTest::SetUp();
        // The second value picks the height unit (4 is centimetres, 1 inches) and the third the
        // weight unit (3 is kilograms, 2 pounds). The last one picks the unit of barometric
        // pressure, where 2 gives kPa.
        ASSERT_EQ(calc->SetUnits(0, 4, 3, 1, 4, 2, 0), S_OK);

        QVXPatient& patient = m_testFile.file.GetPatient();
        patient.SetLastName("Okafor");
        patient.SetFirstName("Ada");
        QVXVisit& visit = m_testFile.Visit(0);
        visit.SetHeight(172.5f);
        visit.SetWeight(70.0f);
        visit.SetTestFlag(QVXVisit::BikeTest, 1);
        AttachWithVisit(m_testFile);
    }

    // Starting from "old" shows that the call replaces the text and does not append to it. EXPECT
    // is needed here because ASSERT macros return without a value and do not compile in a function
    // that returns one.
    std::string List(const std::string& delimiter, const std::string& ids)
    {
        std::string values = "old";
        EXPECT_EQ(calc->GetDemographicData(delimiter, 3, ids, &values), S_OK);
        return values;
    }

    // Reads one item with all four outputs. The empty delimiter is accepted here, while the list
    // call GetDemographicData refuses it with code 1018.
    CQVXExCalc::DemographicItem Item(int32_t id)
    {
        CQVXExCalc::DemographicItem item;
        EXPECT_EQ(
            calc->GetHISDemographicData("", id, &item.label, &item.valueID, &item.value, &item.resultCode),
            S_OK);
        return item;
    }

    std::string Value(int32_t id) { return Item(id).value; }

    // Declared ahead of the test file, so the test's settings exist before the file is built and
    // before SetUp writes to them.
    QVXFreshSettings m_settings;
    QVXExCalcTestFile m_testFile{2};
};

// With ", " the id list is cut at "," alone, but the values are joined with both characters. The
// comma inside 172,5 is the decimal sign, so a reader cannot split such a result at commas.
TEST_F(CQVXExCalcDemographicsTest, ListsSplitAtTheFirstDelimiterCharacterAndJoinWithTheWholeDelimiter)
{
    EXPECT_EQ(List(";", "6005;6006;6020"), "Okafor;Ada;172,5");
    // An id without an item keeps its place.
    EXPECT_EQ(List(", ", "6005,6149,6020"), "Okafor, , 172,5");
    // The ids end at the first empty field.
    EXPECT_EQ(List(";", "6005;;6006"), "Okafor");

    // Visit indexes count from 0, so index 1 is the second visit, whose id is 102, and id 101
    // belongs to the first. Item 6156 returns the visit id and so proves which visit was read.
    std::string values = "old";
    EXPECT_EQ(calc->GetDemographicDataByVisitIndex(1, ";", 0, "6005;6156", &values), S_OK);
    EXPECT_EQ(values, "Okafor;102");
    EXPECT_EQ(calc->GetDemographicDataByVisitID(101, ";", 0, "6156;6020", &values), S_OK);
    EXPECT_EQ(values, "101;172,5");

    // A failed call returns DISP_E_EXCEPTION and leaves its reason in LastCode. Index 2 is just
    // past the two visits and gives the same 1011 as an unknown visit id.
    EXPECT_EQ(calc->GetDemographicData("", 0, "6005", &values), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1018);
    EXPECT_EQ(calc->GetDemographicDataByVisitIndex(2, ";", 0, "6005", &values), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1011);
    EXPECT_EQ(calc->GetDemographicDataByVisitID(999, ";", 0, "6005", &values), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1011);

    // A visit that lost its patient is refused, not read.
    m_testFile.Visit(1).SetPatient(nullptr);
    EXPECT_EQ(calc->GetDemographicDataByVisitIndex(1, ";", 0, "6005", &values), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1004);
}

// The code after a detach depends on the entry point: 1005 for the calls on the current visit,
// 1011 for a lookup by index, and 1004 for the single-item call.
TEST_F(CQVXExCalcDemographicsTest, WithoutVisitOrFileTheMethodsSaySo)
{
    ASSERT_EQ(calc->DetachExistingPatientFile(), S_OK);
    std::string values;
    EXPECT_EQ(calc->GetDemographicData(";", 0, "6005", &values), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1005);
    EXPECT_EQ(calc->GetDemographicDataByVisitIndex(0, ";", 0, "6005", &values), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1011);
    std::string label, valueID;
    int32_t code = -1;
    EXPECT_EQ(calc->GetHISDemographicData(";", 6005, &label, &valueID, &values, &code), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1004);
    // Without the edit right the write would end in E_ACCESSDENIED, and the check for a current
    // visit would not show.
    session.Role.SetRight(QVXRole::EditPatient, true);
    EXPECT_EQ(calc->SetDemographicData(6160, "3"), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1005);
}

// Code 0 marks a served item, even one without a label such as 6154, whose value is "0". Codes 1
// and 2 come with an empty label, and the call itself still returns S_OK, so a caller has to look
// at the result code.
TEST_F(CQVXExCalcDemographicsTest, ResultCodesTellServedKnownAndUnknownItems)
{
    struct Case
    {
        int32_t id;
        int32_t code;
        const char* label;
    } const cases[] = {
        {6002, 1, ""},
        {6131, 1, ""},
        {6149, 2, ""},
        {5999, 2, ""},
        {6904, 2, ""},
        {6186, 0, "Fin section démographique"},
        {6000, 0, "Section Demographique"},
        {6400, 0, "M-Facteur"},
        {6154, 0, ""},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.id);
        const CQVXExCalc::DemographicItem item = Item(test.id);
        EXPECT_EQ(item.resultCode, test.code);
        EXPECT_EQ(item.label, test.label);
        EXPECT_EQ(item.valueID, "");
    }
    EXPECT_EQ(Value(6154), "0");

    // The label call has no result code. For 6002 it succeeds and overwrites "old" with an empty
    // string, and two ids may share one label, as 6008 and 6010 do.
    std::string label = "old";
    EXPECT_EQ(calc->GetDemographicLabel(6008, &label), S_OK);
    EXPECT_EQ(label, "Gr. Eth");
    EXPECT_EQ(calc->GetDemographicLabel(6010, &label), S_OK);
    EXPECT_EQ(label, "Gr. Eth");
    EXPECT_EQ(calc->GetDemographicLabel(6002, &label), S_OK);
    EXPECT_EQ(label, "");
}

// The stored code is returned as valueID even when no text belongs to it, and the result code
// stays 0. An unusable code shows up as an empty value plus a report. Not every empty value is
// reported: sex 0 and cough 1 are silent, while race 0 is not.
TEST_F(CQVXExCalcDemographicsTest, CodedItemsGiveTheCodeAndItsTextOrTheirAssertion)
{
    QVXPatient& patient = m_testFile.file.GetPatient();
    QVXVisit& visit = m_testFile.Visit(0);
    struct Case
    {
        int32_t id;
        int32_t code;
        const char* value;
        const char* report;
    } const cases[] = {
        {6009, 3, "<Non spécifié >", nullptr},
        {6009, 1, "Masculin", nullptr},
        {6009, 0, "", nullptr},
        {6010, 1, "Caucasien", nullptr},
        {6010, 0, "", "Invalid race type: 0."},
        {6056, 1, "", nullptr},
        {6056, 3, "Non-Productif", nullptr},
        {6056, 9, "", "Invalid cough ID: 9."},
        {6055, 7, "Aucune Dyspnée", nullptr},
        {6055, 8, "", "Invalid dyspnea ID: 8."},
        {6057, 5, "Aucun Sifflement", nullptr},
        {6057, 6, "", "Invalid wheeze ID: 6."},
        {6058, 5, "Jamais Fumé", nullptr},
        {6058, 0, "", "Invalid tobacco ID: 0."},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.id) + " " + std::to_string(test.code));
        const auto code = static_cast<uint8_t>(test.code);
        if (test.id == 6009)
            patient.SetSexListID(test.code);
        else if (test.id == 6010)
            patient.SetRaceListID(test.code);
        else if (test.id == 6055)
            visit.SetDyspneaID(code);
        else if (test.id == 6056)
            visit.SetCoughID(code);
        else if (test.id == 6057)
            visit.SetWheezeID(code);
        else
            visit.SetTobaccoID(code);
        // Created anew in each pass and after the setter, so it holds just the messages caused by
        // reading this item. A null report in the table means that no message at all may appear.
        QVXCapturedReports reports;
        const CQVXExCalc::DemographicItem item = Item(test.id);
        EXPECT_EQ(item.valueID, std::to_string(test.code));
        EXPECT_EQ(item.value, test.value);
        EXPECT_EQ(item.resultCode, 0);
        EXPECT_EQ(reports.Messages(), test.report == nullptr ? std::vector<std::string>{}
                                                             : std::vector<std::string>{test.report});
    }

    // Flags are coded items too: 1 reads as TRUE and an unset flag as FALSE. The bike flag from
    // SetUp also decides the text of 6141, which turns to "Aucun" once the flag is cleared.
    const CQVXExCalc::DemographicItem flag = Item(6106);
    EXPECT_EQ(flag.label, "Test Vélo");
    EXPECT_EQ(flag.valueID, "1");
    EXPECT_EQ(flag.value, "TRUE");
    EXPECT_EQ(Value(6107), "FALSE");
    EXPECT_EQ(Value(6141), "Vélo");
}

// Decimals belong to the item: height has one from the setting, weight two, pressure none, and
// 1.856 is rounded to 1,86. A zero measurement gives an empty field, as 6051 does here, so zero
// cannot be told from not measured.
TEST_F(CQVXExCalcDemographicsTest, NumbersFollowTheObjectsUnitsAndTheirOwnDecimals)
{
    QVXVisit& visit = m_testFile.Visit(0);
    visit.SetBSA(1.856f);
    visit.SetPackaDay(0.0f);
    visit.SetBarPress(750.0f);
    EXPECT_EQ(List(";", "6020;6021;6022;6051;6060;6150;6151"), "172,5;70,00;1,86;;750;70,00  Kgs;172,5  Cms");

    // Pounds and inches, barometric pressure in kPa.
    ASSERT_EQ(calc->SetUnits(0, 1, 2, 1, 4, 2, 2), S_OK);
    // Stored values stay metric and are converted on reading: 70 kg x 2.2046 = 154,32 pounds,
    // 172.5 cm / 2.54 = 67,9 inches, and 750 mmHg x 0.1333 = 100 kPa. Two spaces separate number
    // and unit.
    EXPECT_EQ(List(";", "6150;6151;6060"), "154,32  Lbs;67,9  Pouces/Inches;100");
    // Nothing measured: no number and no unit.
    visit.SetHeight(0.0f);
    visit.SetArmSpan(0.0f);
    EXPECT_EQ(List(";", "6020;6151;6152"), ";;");
    // A unit without a name of its own.
    ASSERT_EQ(calc->SetUnits(0, 1, 5, 1, 4, 2, 2), S_OK);
    EXPECT_EQ(Value(6150), "11,02  ??");
}

// Date and time are joined by two spaces, and the month comes before the day.
TEST_F(CQVXExCalcDemographicsTest, DatesAndTimesUseTheLocaleAndDurationsTheTestTimes)
{
    QVXVisit& visit = m_testFile.Visit(0);
    EXPECT_EQ(Value(6014), "03/01/2024  09:00:00 AM");
    EXPECT_EQ(Value(6300), Value(6014));
    EXPECT_EQ(Value(6301), "09:00:00 AM");
    EXPECT_EQ(Value(6024), "02/01/1984");
    EXPECT_EQ(Value(6013), "");

    // The end lies 12 x 60 + 5 = 725 seconds after the start, shown as 12:05. The exclusions take
    // away 65 and 10 seconds, so 6148 shows 725 - 75 = 650 seconds, which is 10:50.
    QVXGXTest& test = visit.GetGXTest();
    test.SetEndTime(test.GetStartTime().SecondsLater(12 * 60 + 5));
    test.AddExclusion(100, 165);
    test.AddExclusion(200, 210);
    EXPECT_EQ(Value(6147), "12:05");
    EXPECT_EQ(Value(6148), "10:50");
    EXPECT_EQ(Value(6096), std::to_string(test.GetStartExerciseTime()));

    // Without an exercise test its items stay empty, but keep their label.
    visit.SetTestFlag(QVXVisit::BikeTest, 0);
    const CQVXExCalc::DemographicItem duration = Item(6147);
    EXPECT_EQ(duration.label, "TempsTotalGX");
    EXPECT_EQ(duration.value, "");
    EXPECT_EQ(duration.resultCode, 0);
    EXPECT_EQ(Value(6141), "Aucun");

    // A stored date the calendar does not know is reported, then shown.
    m_testFile.file.GetPatient().SetBirthday(QVXOleDateTime(1700, 2, 1, 0, 0, 0));
    // Started after the birthday is set, so the single expected message comes from reading the
    // item.
    QVXCapturedReports reports;
    EXPECT_EQ(Value(6024), "02/01/1700");
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid date time."});
}

// The comma follows the last name only when something comes after it, and first and middle name
// are parted by a space. Without a last name there is no comma: "Ada N". Address parts are joined
// by ", " throughout, with empty ones skipped.
TEST_F(CQVXExCalcDemographicsTest, NamesAndAddressesJoinTheirNonEmptyParts)
{
    struct Case
    {
        const char* last;
        const char* first;
        const char* middle;
        const char* joined;
    } const names[] = {
        {"Okafor", "Ada", "N", "Okafor, Ada N"},
        {"Okafor", "", "N", "Okafor, N"},
        {"", "Ada", "N", "Ada N"},
        {"", "", "N", "N"},
        {"Okafor", "", "", "Okafor"},
        {"", "", "", ""},
    };
    for (const Case& test : names)
        EXPECT_EQ(CQVXExCalc::JoinFullName(test.last, test.first, test.middle), test.joined) << test.joined;
    EXPECT_EQ(CQVXExCalc::JoinAddressParts("", "Lyon", "", "69003"), "Lyon, 69003");
    EXPECT_EQ(CQVXExCalc::JoinAddressParts("1 rue X", "", "", ""), "1 rue X");

    QVXVisit& visit = m_testFile.Visit(0);
    QVXSite site;
    site.SetSiteAddress("12 quai Est");
    site.SetSiteCity("Lyon");
    site.SetSiteZipCode("69003");
    visit.SetSite(site);
    QVXStaff doctor;
    doctor.SetIDNum("D-4");
    doctor.SetLastName("Roux");
    doctor.SetFirstName("Lea");
    visit.SetDoctor(doctor);
    // A member that is not set shows its ID number only.
    EXPECT_EQ(List(";", "6302;6303;6304;6026;6027;6305"),
              "Lyon, 69003;12 quai Est, Lyon, 69003;Okafor, Ada;D-4;;");
    // A nonzero key is what makes the doctor count as set. The names were there before, but 6027
    // and 6305 stayed empty until now.
    visit.GetDoctor().GetKey().SetKey(17);
    EXPECT_EQ(List(";", "6026;6027;6028;6305;6308"), "D-4;Roux;Lea;Roux, Lea;");
}

// Two sources are kept apart by different names: LAB-2 and Box come from the calibration record,
// EX-1 and Cart from the workstation of the exercise test. The calibration and its workstation are
// both marked as existing.
TEST_F(CQVXExCalcDemographicsTest, WorkstationTextsComeFromTheCalibrationAndTheTest)
{
    QVXVisit& visit = m_testFile.Visit(0);
    QVXCalibrationRecord& calibration = visit.GetCalibrationRecord();
    calibration.SetExists(true);
    calibration.GetWorkstation().SetExists(true);
    calibration.GetWorkstation().SetName("LAB-2");
    calibration.GetWorkstation().SetUserName("tech");
    calibration.GetHardware().SetHardwareDesc("Box");
    QVXWorkstation workstation;
    workstation.SetName("EX-1");
    QVXHardware hardware;
    hardware.SetHardwareDesc("Cart");
    workstation.SetHardware(hardware);
    visit.GetGXTest().SetWorkstation(workstation);

    EXPECT_EQ(List(";", "6110;6111;6165;6132;6133;6134;6142"), "LAB-2;Box;tech;EX-1;Cart;;");
    // 6134 and 6142 were empty although the workstation was already set. They are filled once
    // these two test flags are on, so the flags decide whether the text is shown.
    visit.SetTestFlag(QVXVisit::ExFVLTest, 1);
    visit.SetTestFlag(QVXVisit::NICOTest, 1);
    EXPECT_EQ(List(";", "6134;6135;6142;6143"), "EX-1;Cart;EX-1;Cart");
}

TEST_F(CQVXExCalcDemographicsTest, SetDemographicDataWritesTheTestAndMarksTheVisit)
{
    session.Role.SetRight(QVXRole::EditPatient, true);
    QVXVisit& visit = m_testFile.Visit(0);
    // Both marks are cleared first, so that what is seen afterwards comes from the write. Item
    // 6000 is accepted and marks the visit, yet leaves the exercise test untouched.
    visit.SetModified(false);
    visit.GetGXTest().ClearModifiedFlags();
    EXPECT_EQ(calc->SetDemographicData(6000, "x"), S_OK);
    EXPECT_TRUE(visit.IsModified());
    EXPECT_FALSE(visit.GetGXTest().IsModified());

    EXPECT_EQ(calc->SetDemographicData(6160, "3"), S_OK);
    EXPECT_EQ(visit.GetGXTest().GetExConExerStoppedBy(), 3);
    EXPECT_TRUE(visit.GetGXTest().IsModified());
    for (int32_t id : {6161, 6162, 6163, 6164})
        EXPECT_EQ(calc->SetDemographicData(id, "text " + std::to_string(id)), S_OK);
    EXPECT_EQ(List("|", "6160|6161|6162|6163|6164"), "3|text 6161|text 6162|text 6163|text 6164");
    // A code that does not fit its byte is held at the limit.
    EXPECT_EQ(calc->SetDemographicData(6160, "300"), S_OK);
    EXPECT_EQ(Value(6160), "255");

    // Without the edit right nothing changes.
    session.Role.SetRight(QVXRole::EditPatient, false);
    EXPECT_EQ(calc->SetDemographicData(6160, "4"), E_ACCESSDENIED);
    EXPECT_EQ(Value(6160), "255");
}

// Outputs start with other contents to show that a refusal wipes them and leaves no earlier
// patient's data behind. The code becomes 0, which a served item also gives, so only the return
// value tells the two apart.
TEST_F(CQVXExCalcDemographicsTest, RefusedViewRightClearsEveryOutput)
{
    session.Role.SetRight(QVXRole::ViewPatient, false);
    std::string values = "old";
    EXPECT_EQ(calc->GetDemographicData(";", 0, "6005", &values), E_ACCESSDENIED);
    EXPECT_EQ(values, "");
    std::string label = "old", valueID = "old";
    values = "old";
    int32_t code = 7;
    EXPECT_EQ(calc->GetHISDemographicData(";", 6005, &label, &valueID, &values, &code), E_ACCESSDENIED);
    EXPECT_EQ(label + valueID + values, "");
    EXPECT_EQ(code, 0);
    // Labels are not patient data.
    EXPECT_EQ(calc->GetDemographicLabel(6005, &label), S_OK);
    EXPECT_EQ(label, "Nom de famille patient");
}

// On a real patient database.
class CQVXExCalcDemographicsDatabaseTest : public QVXExCalcDatabaseTest
{
protected:
    void SetUp() override
    {
        QVXExCalcDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone. Without this
        // check the code below would go on with a calc that may not have been made ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(calc->SetUnits(0, 4, 3, 1, 4, 2, 0), S_OK);
    }
};

// The dollar follows every entry, the last one included, so two entries end in "$" before the list
// delimiter. Item 6159 has nothing to show here and leaves an empty field after the semicolon.
TEST_P(CQVXExCalcDemographicsDatabaseTest, PickListsEndEachEntryWithADollar)
{
    QVXGXECGInterpsCollection interpretations;
    for (const char* text : {"Sinus rhythm", "ST depression"})
    {
        QVXGXECGInterp entry;
        entry.SetDescription(text);
        interpretations.Append(entry);
    }
    ASSERT_EQ(m_dataStore.Store(&interpretations), DS_STORE_SUCCESS) << m_dataStore.GetLastError();

    QVXExCalcTestFile testFile(1);
    ASSERT_EQ(calc->AttachExistingPatientFile(&testFile.file), S_OK);
    ASSERT_EQ(calc->SetCurrentVisit(0, 0), S_OK);
    std::string values;
    EXPECT_EQ(calc->GetDemographicData(";", 0, "6158;6159", &values), S_OK);
    EXPECT_EQ(values, "Sinus rhythm$ST depression$;");
    // calc was given the address of a local file, so it is detached before that file goes out of
    // scope.
    EXPECT_EQ(calc->DetachExistingPatientFile(), S_OK);
}

// Follows a text from the write through calc into the database and back. The patient is stored
// before the visit that refers to it, and both are then loaded by key, so calc works on its own
// objects.
TEST_P(CQVXExCalcDemographicsDatabaseTest, ATestTextSetThroughTheServerIsStoredWithTheVisit)
{
    QVXPatient patient;
    patient.SetIDNumber("P-9");
    patient.SetLastName("Okafor");
    ASSERT_EQ(m_dataStore.Store(&patient), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    QVXVisit visit;
    visit.SetVisitDateTime(QVXOleDateTime(2024, 5, 2, 9, 30, 0));
    visit.SetPatient(&patient);
    visit.SetTestFlag(QVXVisit::TreadmillTest, 1);
    visit.GetGXTest().SetStartTime(QVXOleDateTime(2024, 5, 2, 9, 30, 0));
    ASSERT_EQ(m_dataStore.Store(&visit), DS_STORE_SUCCESS) << m_dataStore.GetLastError();

    ASSERT_EQ(calc->LoadPatientFile(patient.GetKey().GetKey(), 1), S_OK);
    // With 1 as second argument the visit is chosen by its key, with 0, as in the neighbouring
    // tests, by its index.
    ASSERT_EQ(calc->SetCurrentVisit(visit.GetKey().GetLongKey(), 1), S_OK);
    session.Role.SetRight(QVXRole::EditPatient, true);
    EXPECT_EQ(calc->SetDemographicData(6164, "Leg fatigue"), S_OK);
    EXPECT_EQ(calc->SetDemographicData(6160, "2"), S_OK);
    // The visit held by calc is the one that carries the new text. Storing the local visit instead
    // would write the old, empty values.
    QVXVisit* current = nullptr;
    ASSERT_EQ(calc->GetCurrentVisit(&current), S_OK);
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(m_dataStore.Store(current), DS_STORE_SUCCESS) << m_dataStore.GetLastError();

    // A separate object is filled from the database, so the checks cannot pass on values left in
    // memory. The test data is fetched by a call of its own, after the visit itself.
    QVXVisit reloaded;
    reloaded.SetKey(visit.GetKey());
    reloaded.SetPatient(&patient);
    ASSERT_EQ(m_dataStore.Load(&reloaded), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    m_dataStore.LoadVisitTestData(&reloaded, 1, 0);
    EXPECT_EQ(reloaded.GetGXTest().GetExConExerStoppedReason(), "Leg fatigue");
    EXPECT_EQ(reloaded.GetGXTest().GetExConExerStoppedBy(), 2);
}

// A program where nobody logged in takes its rights from the server that
// the logged-in program registered.
TEST_P(CQVXExCalcDemographicsDatabaseTest, TheRegisteredServerGrantsTheRightsOfItsLoggedInMember)
{
    QVXRole role;
    role.SetName("Technician");
    role.SetRight(QVXRole::ViewPatient, true);
    ASSERT_EQ(m_dataStore.Store(&role), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    QVXStaff member;
    member.SetLastName("Martin");
    member.SetIDNum("T-17");
    member.SetLogin("anne.martin");
    member.SetRole(role);
    // The hash is made from the same text that Login2 receives below, otherwise the login would
    // not succeed.
    member.SetPasswordHash(QuickPasswordHash("Spiro-2024 secret"));
    ASSERT_EQ(m_dataStore.Store(&member), DS_STORE_SUCCESS) << m_dataStore.GetLastError();

    // A second session stands for the other program, so logging in there does not give this test's
    // session a role. The file is attached and the visit chosen before the role here is emptied.
    QVXExCalcSession program;
    std::shared_ptr<IQVXExCalc> server = QVXCreateExCalc(QVX_EXCALC_PROGID, program);
    int32_t success = 0, tries = 0;
    ASSERT_EQ(server->Login2("anne.martin", "Spiro-2024 secret", 1, &success, &tries), S_OK);
    ASSERT_EQ(success, 1);

    QVXExCalcTestFile testFile(1);
    ASSERT_EQ(calc->AttachExistingPatientFile(&testFile.file), S_OK);
    ASSERT_EQ(calc->SetCurrentVisit(0, 0), S_OK);
    // From here on nobody is logged in to this program.
    session.Role = QVXRole();
    std::string values;
    // CanPerformFunction returns S_OK whether or not the function is allowed, and the answer is in
    // canDo. Starting at -1 proves that the 0 was written.
    int32_t canDo = -1;
    EXPECT_EQ(calc->GetDemographicData(";", 0, "6001", &values), E_ACCESSDENIED);
    EXPECT_EQ(calc->CanPerformFunction(13, &canDo), S_OK);
    EXPECT_EQ(canDo, 0);

    // Registration alone changes the answers, with no login in this session. Function 13 becomes
    // allowed through the member's view right, while 12 stays refused because the role has no
    // other right.
    const uint32_t cookie = session.RegisterActiveObject(QVX_EXCALC_CLSID, server.get());
    EXPECT_EQ(calc->CanPerformFunction(13, &canDo), S_OK);
    EXPECT_EQ(canDo, 1);
    EXPECT_EQ(calc->CanPerformFunction(12, &canDo), S_OK);
    EXPECT_EQ(canDo, 0);
    EXPECT_EQ(calc->GetDemographicData(";", 0, "6001", &values), S_OK);
    EXPECT_EQ(values, "ID-1");
    // The member may view but not edit.
    EXPECT_EQ(calc->SetDemographicData(6164, "x"), E_ACCESSDENIED);
    EXPECT_EQ(testFile.Visit(0).GetGXTest().GetExConExerStoppedReason(), "");

    // Borrowed rights end with the registration, so the very call that worked above is refused
    // again. Revoking here also keeps the registration from outliving the server object.
    session.RevokeActiveObject(cookie);
    EXPECT_EQ(calc->GetDemographicData(";", 0, "6001", &values), E_ACCESSDENIED);
    EXPECT_EQ(calc->DetachExistingPatientFile(), S_OK);
}

// Tests written with TEST_P do not run until they are instantiated, here with the database
// backends as parameters.
QVX_INSTANTIATE_BACKEND_TESTS(CQVXExCalcDemographicsDatabaseTest);
} // namespace
