/*
 * Checks loading patients and visits from a stored database through calc, and reading spirometry
 * and blood gas values from what was loaded. SetUp stores one patient with two visits; the tests
 * load the patient by key or number, choose a visit, which brings in its efforts, and then read
 * single values or whole rows. They also cover when a file in memory is kept or reloaded, what
 * remains after a failed load, the right to view, and the audit records that loads write. The
 * suite runs once for each database backend.
 */
#include "QVXExCalcTestFile.h"

#include "QVXBloodEffort.h"
#include "QVXExCalcAuditRecords.h"
#include "QVXCapturedReports.h"
#include "QVXFVCEffort.h"
#include "QVXGlobalHelpers.h"
#include "QVXVariable.h"

#include <algorithm>
#include <cfloat>

namespace
{
constexpr int32_t FVC = QVXFVCEffort::FVC;
constexpr int32_t FEV1 = QVXFVCEffort::FEV1;

// FEV1 is always 80 % of FVC, so 3.0 litres gives 2.4. The effort is selected, and it has no dose
// units unless the caller gives some; SetUp does so for the post effort alone.
QVXFVCEffort FVCEffort(uint8_t kind, int minute, double litres, double CDUs = 0.0)
{
    QVXFVCEffort effort;
    effort.SetEffortTypeID(kind);
    effort.SetEffortTime(QVXOleDateTime(2024, 5, 2, 10, minute, 0));
    effort.SetVariable(FVC, litres);
    effort.SetVariable(FEV1, litres * 0.8);
    effort.SetSelected(true, 0);
    effort.SetEffortCDUs(CDUs);
    return effort;
}

// A patient stored with two visits: the newer one (2 May) with a predicted
// row, a pre and a post spirometry effort and a blood gas taken on oxygen;
// the older one (1 May) without tests.
class CQVXExCalcPatientLoadsTest : public QVXExCalcDatabaseTest
{
protected:
    void SetUp() override
    {
        QVXExCalcDatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, not this one.
        // Without this check the code below would go on with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        DefineVariable(FVC, "[FVLData]", "FVC");
        DefineVariable(FEV1, "[FVLData]", "FEV1");
        ASSERT_EQ(calc->SetUnits(0, 1, 1, 1, 4, 2, 0), S_OK);

        QVXPatient patient;
        patient.SetIDNumber("P-7");
        patient.SetLastName("Okafor");
        ASSERT_EQ(m_dataStore.Store(&patient), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        // Read after the patient has been stored. The same patient object then links both visits
        // to it.
        m_patientKey = patient.GetKey().GetKey();
        // Stored oldest first, so m_visitIds[0] is 1 May and m_visitIds[1] is 2 May. calc lists
        // the newest first, so its index 0 is the visit with key m_visitIds[1]; the two orders
        // must not be mixed up.
        for (int day : {1, 2})
        {
            QVXVisit visit;
            visit.SetVisitDateTime(QVXOleDateTime(2024, 5, day, 9, 30, 0));
            // Gives the visits the ages 41 and 42, so the age alone shows which one is current.
            visit.SetAgeAtVisit(40.0f + static_cast<float>(day));
            visit.SetPatient(&patient);
            if (day == 2)
            {
                visit.GetFVCEfforts().Append(FVCEffort(QVXPFEffort::KindPredicted, 0, 4.0));
                visit.GetFVCEfforts().Append(FVCEffort(QVXPFEffort::KindMeasured, 5, 2.9));
                visit.GetFVCEfforts().Append(FVCEffort(QVXPFEffort::KindPre, 10, 3.0));
                visit.GetFVCEfforts().Append(FVCEffort(QVXPFEffort::KindPost, 20, 3.3, 0.5));
                visit.SetTestFlag(QVXVisit::FVLTest, 1);
                QVXBloodEffort blood;
                blood.SetEffortTypeID(QVXPFEffort::KindPre);
                blood.SetEffortTime(QVXOleDateTime(2024, 5, 2, 10, 30, 0));
                blood.SetSupO2Device("Nasal cannula");
                visit.GetBloodEfforts().Append(blood);
                visit.SetTestFlag(QVXVisit::BloodTest, 1);
            }
            ASSERT_EQ(m_dataStore.Store(&visit), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
            m_visitIds.push_back(visit.GetKey().GetLongKey());
        }
    }

    // Returns the file that calc is working on, for the tests to compare with an earlier pointer
    // and see whether the object was kept. Null if the call fails.
    QVXPatientFile* HeldFile()
    {
        QVXPatientFile* file = nullptr;
        EXPECT_EQ(calc->GetPatientFile(&file), S_OK);
        return file;
    }

    std::string m_patientKey;
    std::vector<int32_t> m_visitIds;
};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST_P(CQVXExCalcPatientLoadsTest, APatientFileLoadsByKeyAndNumberAndAVisitBringsItsTests)
{
    // The key as a client may spell it: another letter case still finds it.
    ASSERT_EQ(calc->LoadPatientFile(Lower(m_patientKey), 0), S_OK) << calc->GetLastException().description;
    QVXPatientFile* file = HeldFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetPatient().GetLastName(), "Okafor");
    int32_t count = 0;
    ASSERT_EQ(calc->GetVisitCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    // Starts at 1 to show that 0 is written: loading a patient lists the visits, but their tests
    // come only when a visit is chosen.
    int32_t hasData = 1;
    calc->HasVisitData(&hasData);
    EXPECT_EQ(hasData, 0);

    // Newest first: index 0 is 2 May; choosing it by key loads its efforts.
    ASSERT_EQ(calc->SetCurrentVisit(m_visitIds[1], 1), S_OK) << calc->GetLastException().description;
    QVXVisit* visit = nullptr;
    calc->GetCurrentVisit(&visit);
    ASSERT_NE(visit, nullptr);
    EXPECT_EQ(visit->GetVisitDateTime(), QVXOleDateTime(2024, 5, 2, 9, 30, 0));
    EXPECT_EQ(visit->GetFVCEfforts().GetCount(), 4);
    // The blood gas comes with the predicted row every loaded test starts with.
    EXPECT_EQ(visit->GetBloodEfforts().GetCount(), 2);
    double age = 0.0;
    ASSERT_EQ(calc->GetAge(&age), S_OK);
    EXPECT_DOUBLE_EQ(age, 42.0);

    // Same key, not unconditional: the file in memory is kept as it is.
    file->GetPatient().SetLastName("changed in memory");
    ASSERT_EQ(calc->LoadPatientFile(m_patientKey, 0), S_OK);
    EXPECT_EQ(HeldFile(), file);
    EXPECT_EQ(file->GetPatient().GetLastName(), "changed in memory");
    // Unconditional: reloaded into the same file object.
    ASSERT_EQ(calc->LoadPatientFile(m_patientKey, 1), S_OK);
    EXPECT_EQ(HeldFile(), file);
    EXPECT_EQ(file->GetPatient().GetLastName(), "Okafor");

    // By number: the same number keeps the file; another one reloads.
    file->GetPatient().SetLastName("kept");
    // The number is set by hand so that it equals the one asked for next, which is what lets the
    // file be kept.
    file->SetPatientIDNumber("P-7");
    ASSERT_EQ(calc->LoadPatientFileByIDNum("P-7", 0), S_OK);
    EXPECT_EQ(file->GetPatient().GetLastName(), "kept");
    ASSERT_EQ(calc->LoadPatientFileByIDNum("P-7", 1), S_OK) << calc->GetLastException().description;
    EXPECT_EQ(file->GetPatient().GetLastName(), "Okafor");
    EXPECT_EQ(file->GetPatient().GetKey().GetKey(), m_patientKey);
}

TEST_P(CQVXExCalcPatientLoadsTest, AnUnknownPatientLeavesTheFileClearedWithTheRequest)
{
    // A patient is loaded first, so that the checks below show the old data being cleared and not
    // just a file that was empty from the start.
    ASSERT_EQ(calc->LoadPatientFile(m_patientKey, 0), S_OK);
    const std::string missing = "{00000000-0000-4000-8000-0000000000FF}";
    EXPECT_EQ(calc->LoadPatientFile(missing, 0), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), EXCALC_ERR_PATIENT_NOT_FOUND);
    EXPECT_NE(calc->GetLastException().description.find(missing), std::string::npos);
    QVXPatientFile* file = HeldFile();
    ASSERT_NE(file, nullptr);
    // The file now carries the key that was asked for, although no such patient exists, and has no
    // visits left from the one before.
    EXPECT_EQ(file->GetKey().GetKey(), missing);
    int32_t count = -1;
    calc->GetVisitCount(&count);
    EXPECT_EQ(count, 0);

    EXPECT_EQ(calc->LoadPatientFileByIDNum("NOBODY", 0), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), EXCALC_ERR_PATIENT_NOT_FOUND);
    // Read through the pointer taken earlier: the failed load by number also reuses the same file
    // object.
    EXPECT_EQ(file->GetPatientIDNumber(), "NOBODY");
}

TEST_P(CQVXExCalcPatientLoadsTest, ALoadWorksOnAnAttachedFileAndDetachRestoresTheOwnFile)
{
    ASSERT_EQ(calc->LoadPatientFile(m_patientKey, 0), S_OK);
    QVXPatientFile* own = HeldFile();
    QVXExCalcTestFile client(1);
    ASSERT_EQ(calc->AttachExistingPatientFile(&client.file), S_OK);
    // The same key is already loaded in calc's own file, but the client's file is the current one
    // now, so the load has to fill that one.
    ASSERT_EQ(calc->LoadPatientFile(m_patientKey, 0), S_OK);
    EXPECT_EQ(client.file.GetPatient().GetLastName(), "Okafor");
    EXPECT_EQ(client.file.GetVisits().GetCount(), 2);
    ASSERT_EQ(calc->DetachExistingPatientFile(), S_OK);
    EXPECT_EQ(HeldFile(), own);
}

TEST_P(CQVXExCalcPatientLoadsTest, PFValuesAndRowsOfTheLoadedVisit)
{
    ASSERT_EQ(calc->LoadPatientFile(m_patientKey, 0), S_OK);
    // By position, so this is the newest visit, 2 May, the one with tests.
    ASSERT_EQ(calc->SetCurrentVisit(0, 0), S_OK);

    double value = -1.0;
    std::string text = "stale";
    // Id 999 is a text, the oxygen device, so the number comes back as 0.0. Column 10102 is the
    // pre effort; 10101, the predicted one, has no device and must replace the old text with an
    // empty one.
    ASSERT_EQ(calc->GetPFParamByCurrent(999, 10102, &value, &text), S_OK);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(text, "Nasal cannula");
    ASSERT_EQ(calc->GetPFParamByCurrent(999, 10101, &value, &text), S_OK);
    EXPECT_EQ(text, "");
    // The post effort's dose units: the first test in order with one.
    ASSERT_EQ(calc->GetPFParamByCurrent(5004, 10107, &value, &text), S_OK);
    EXPECT_DOUBLE_EQ(value, 0.5);
    // Finds the visit by its key and not through the current one. The pre column takes the pre
    // effort's 3.0 litres, not the 2.9 of the measured effort.
    ASSERT_EQ(calc->GetPFParamByVisitID(m_visitIds[1], FVC, 10102, &value, &text), S_OK);
    EXPECT_NEAR(value, 3.0, 1e-6);
    EXPECT_EQ(calc->GetPFParamByVisitID(999999, FVC, 10102, &value, &text), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), EXCALC_ERR_NO_VISIT);

    // Predicted, pre and percentage of predicted, five decimals, "," locale.
    std::string row;
    // The delimiter splits the list of columns and also joins the results. The last column is 3.0
    // / 4.0 * 100 = 75.
    ASSERT_EQ(calc->GetPFRow(FVC, "10101;10102;10103", &row), S_OK);
    EXPECT_EQ(row, "4,00000;3,00000;75,00000");
    // Parameter columns, with the oxygen text first and an unknown id as 0.
    ASSERT_EQ(calc->SetPFDecimalPlaces(1), S_OK);
    // A column id as the first argument turns the row around: the list then names parameters, all
    // read for the pre effort.
    ASSERT_EQ(calc->GetPFRow(10102, "999;5001;1", &row), S_OK);
    EXPECT_EQ(row, "Nasal cannula;0,0;0,0");

    // Refused settings leave the earlier ones in force, as the next row shows: it is still split
    // at ";" and still has one decimal.
    EXPECT_EQ(calc->SetPFDelimeter(""), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), EXCALC_ERR_DELIMITER);
    EXPECT_EQ(calc->SetPFDecimalPlaces(-1), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), EXCALC_ERR_DECIMAL_PLACES);
    ASSERT_EQ(calc->GetPFRow(FVC, "10102;10107", &row), S_OK);
    EXPECT_EQ(row, "3,0;3,3");
    ASSERT_EQ(calc->SetPFDelimeter("|"), S_OK);
    ASSERT_EQ(calc->GetPFRow(FVC, "10102|10107", &row), S_OK);
    EXPECT_EQ(row, "3,0|3,3");
}

TEST_P(CQVXExCalcPatientLoadsTest, PFReadersNeedUnitsAVisitAndTheRight)
{
    // A second object with a session of its own, on which SetUnits has not been called. calc has
    // its units from SetUp but no file loaded; both stop at the missing visit.
    QVXExCalcSession otherSession;
    otherSession.Role.SetRight(QVXRole::ViewPatient, true);
    std::shared_ptr<IQVXExCalc> fresh = QVXCreateExCalc(QVX_EXCALC_PROGID, otherSession);
    double value = 0.0;
    std::string text;
    std::string row;
    EXPECT_EQ(fresh->GetPFParamByCurrent(FVC, 10102, &value, &text), DISP_E_EXCEPTION);
    EXPECT_EQ(fresh->GetLastException().code, EXCALC_ERR_NO_VISIT);
    EXPECT_EQ(calc->GetPFRow(FVC, "10101", &row), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), EXCALC_ERR_NO_VISIT);

    // Changed after the object was created and still obeyed, so the right is looked up in the
    // session at each call. A denied call must also clear the outputs, so that no old value passes
    // for an answer.
    otherSession.Role.SetRight(QVXRole::ViewPatient, false);
    value = 7.0;
    text = "stale";
    EXPECT_EQ(fresh->GetPFParamByCurrent(FVC, 10102, &value, &text), E_ACCESSDENIED);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(text, "");
}

TEST_P(CQVXExCalcPatientLoadsTest, TheReviewProgramsLoadsAreAudited)
{
    // Turned on after SetUp has stored its data. The role is stored before the staff member who
    // refers to it.
    m_dataStore.SetEnableAuditing(true);
    QVXRole role;
    role.SetName("Reviewer");
    role.SetRight(QVXRole::ViewPatient, true);
    ASSERT_EQ(m_dataStore.Store(&role), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    QVXStaff staff;
    staff.SetLastName("Haddad");
    staff.SetIDNum("R-1");
    staff.SetLogin("reviewer");
    staff.SetRole(role);
    staff.SetPasswordHash(QuickPasswordHash("Review-2026 pass"));
    ASSERT_EQ(m_dataStore.Store(&staff), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    int32_t success = 0;
    int32_t tries = 0;
    // The 8 passed here is the application id that comes back in each expected audit record.
    ASSERT_EQ(calc->Login2("reviewer", "Review-2026 pass", 8, &success, &tries), S_OK);
    ASSERT_EQ(success, 1);

    ASSERT_EQ(calc->LoadPatientFile(m_patientKey, 0), S_OK);
    ASSERT_EQ(calc->SetCurrentVisit(0, 0), S_OK);
    // Choosing by date is not audited.
    ASSERT_EQ(calc->SetCurrentVisitByDate(QVXOleDateTime(2024, 5, 2, 9, 30, 0)), S_OK);
    // The same patient again: the visit and the patient are closed, nothing
    // is reloaded.
    ASSERT_EQ(calc->LoadPatientFile(m_patientKey, 0), S_OK);

    bool valid = false;
    // Formatted by the library itself, so the expected records do not depend on how a date is
    // written.
    std::string visitText;
    QVXDateTime(QVXOleDateTime(2024, 5, 2, 9, 30, 0), valid).FormatDateTime(visitText, false);
    std::vector<std::string> records;
    // Flattens each record to type, application id and its two data fields; records of type 1 are
    // left out of the comparison. What remains is four: two with the patient's number and two with
    // the visit's time, for opening and closing each.
    for (const QVXAuditRecord& record : StoredAuditRecords())
    {
        if (record.GetType() != 1)
            records.push_back(std::to_string(record.GetType()) + " " + std::to_string(record.GetAppID()) +
                              " " + std::to_string(record.GetData1()) + " " + record.GetData2());
    }
    // Records of one second have no order of their own.
    std::vector<std::string> expected{"9 8 0 P-7", "16 8 0 " + visitText, "41 8 0 " + visitText,
                                      "10 8 0 P-7"};
    std::sort(records.begin(), records.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(records, expected);
}

// Tests written with TEST_P run only for the parameters they are instantiated with, so this line
// is what makes the suite run at all.
QVX_INSTANTIATE_BACKEND_TESTS(CQVXExCalcPatientLoadsTest);
} // namespace
