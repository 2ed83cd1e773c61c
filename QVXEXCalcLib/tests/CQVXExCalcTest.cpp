/*
 * Tests the calc object's general contract: unit checks, database opening, running-object
 * registration, user rights, client notification, and the patient file with its current visit. A
 * client passes through AddToNotifyList, receives broadcasts by name, and is told DetachCalcObject
 * at the last release. Files are attached by address and stay the client's property, so they are
 * detached or outlive their use. Tests that release calc on purpose create a new one for the
 * fixture before they end.
 */
#include "QVXExCalcTestFile.h"

#include "QVXCapturedReports.h"

namespace
{
using CQVXExCalcTest = QVXExCalcTest;

TEST_F(CQVXExCalcTest, SetUnitsRefusesEachUnitOutOfRangeWithItsValue)
{
    // Each case breaks one unit and keeps the others valid, so the code points at that unit alone.
    // Together with the accepted call at the end, the cases show SI running to 1, height from 1 to
    // 4, weight up to 5 and pressure from 0 to 6.
    const struct
    {
        int16_t SI, height, weight, pressure;
        int32_t code;
        const char* description;
    } cases[] = {
        {2, 1, 1, 0, 1022, "QVXExCalc - Mauvaise Unité SI 2."},
        {-1, 1, 1, 0, 1022, "QVXExCalc - Mauvaise Unité SI -1."},
        {0, 0, 1, 0, 1023, "QVXExCalc - Mauvaise Unité de hauteur 0."},
        {0, 5, 1, 0, 1023, "QVXExCalc - Mauvaise Unité de hauteur 5."},
        {0, 4, 6, 0, 1024, "QVXExCalc - Mauvaise unité de poids 6."},
        {0, 4, 5, 7, 1033, "QVXExCalc - Unité pression mauvaise 7."},
        {0, 4, 5, -1, 1033, "QVXExCalc - Unité pression mauvaise -1."},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.code);
        EXPECT_EQ(calc->SetUnits(entry.SI, entry.height, entry.weight, 1, 4, 2, entry.pressure),
                  DISP_E_EXCEPTION);
        EXPECT_EQ(LastCode(), entry.code);
        EXPECT_EQ(calc->GetLastException().description, entry.description);
    }
    EXPECT_EQ(calc->SetUnits(1, 4, 5, 1, 4, 2, 6), S_OK);
}

TEST_F(CQVXExCalcTest, UnknownDatabaseTypeIsReportedAndOpensNothing)
{
    QVXCapturedReports reports;
    // The bad type is not refused at this call: it returns S_OK and only a report tells of it. The
    // failure reaches the caller at the next access, as code 1000, with a second report and the
    // output left at -1.
    EXPECT_EQ(calc->OpenPatientDatabase(5), S_OK);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invliad database type: 5."});
    // The next data access asks again with the stored type, and fails.
    int32_t count = -1;
    EXPECT_EQ(calc->GetVariableCount(0, &count), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1000);
    EXPECT_EQ(reports.Messages().size(), 2U);
    EXPECT_EQ(count, -1);
}

TEST_F(CQVXExCalcTest, RunningObjectRegistrationEndsWithTheObject)
{
    // Revoking without an earlier registration succeeds and changes nothing.
    EXPECT_EQ(calc->RegisterOrRevokeActiveObject(0), S_OK);
    EXPECT_EQ(session.GetActiveObject(QVX_EXCALC_CLSID), nullptr);

    std::shared_ptr<IQVXExCalc> other = QVXCreateExCalc(QVX_EXCALC_VERSION_INDEPENDENT_PROGID, session);
    EXPECT_EQ(other->RegisterOrRevokeActiveObject(1), S_OK);
    // A second registration does not add up: one release of the object is enough to clear the
    // entry. The entry must not keep the object alive either, or the reset below would leave it
    // registered.
    EXPECT_EQ(other->RegisterOrRevokeActiveObject(1), S_OK);
    EXPECT_EQ(session.GetActiveObject(QVX_EXCALC_CLSID), other.get());
    other.reset();
    EXPECT_EQ(session.GetActiveObject(QVX_EXCALC_CLSID), nullptr);

    EXPECT_EQ(calc->RegisterOrRevokeActiveObject(1), S_OK);
    EXPECT_EQ(calc->RegisterOrRevokeActiveObject(0), S_OK);
    EXPECT_EQ(session.GetActiveObject(QVX_EXCALC_CLSID), nullptr);
}

TEST_F(CQVXExCalcTest, RefusedRightClearsOutputsAndSaysSo)
{
    QVXExCalcTestFile testFile(2);
    AttachWithVisit(testFile);
    session.Role.SetRight(QVXRole::ViewPatient, false);

    // The outputs start with values other than null and zero, so the checks prove that a refused
    // right clears them. Other refusals, such as GetHeight without a visit, leave the output as it
    // was.
    QVXPatientFile* file = &testFile.file;
    EXPECT_EQ(calc->GetPatientFile(&file), E_ACCESSDENIED);
    EXPECT_EQ(file, nullptr);
    int32_t count = 7;
    EXPECT_EQ(calc->GetVisitCount(&count), E_ACCESSDENIED);
    EXPECT_EQ(count, 0);
    double age = 5.0;
    EXPECT_EQ(calc->GetAge(&age), E_ACCESSDENIED);
    EXPECT_EQ(age, 0.0);

    // Physician review takes its own right.
    session.ApplicationID = 2;
    session.Role.SetRight(QVXRole::ViewPatient, true);
    EXPECT_EQ(calc->GetVisitCount(&count), E_ACCESSDENIED);
    session.Role.SetRight(QVXRole::PhysicianReviewViewPatient, true);
    EXPECT_EQ(calc->GetVisitCount(&count), S_OK);
    EXPECT_EQ(count, 2);
}

TEST_F(CQVXExCalcTest, IsSharedDatabaseAnswersTheSetting)
{
    int32_t shared = -1;
    EXPECT_EQ(calc->IsSharedDatabase(&shared), S_OK);
    EXPECT_EQ(shared, 0);
}

// Notify protocol.

TEST_F(CQVXExCalcTest, EveryBroadcastReachesEachListedEntry)
{
    auto client = std::make_shared<QVXRecordingClient>();
    EXPECT_EQ(calc->AddToNotifyList(client), S_OK);
    // The same client is listed a second time on purpose. The list keeps duplicates, so four
    // broadcasts make eight calls, and RedrawGXGraphs reaches clients under the name
    // OnVisitChange.
    EXPECT_EQ(calc->AddToNotifyList(client), S_OK);
    EXPECT_EQ(calc->AddNewBreath(), S_OK);
    EXPECT_EQ(calc->RTMarkExerciseStart(), S_OK);
    EXPECT_EQ(calc->RTMarkRecoveryStart(), S_OK);
    EXPECT_EQ(calc->RedrawGXGraphs(), S_OK);
    const std::vector<std::string> twice = {
        "AddNewBreath",        "AddNewBreath",        "RTMarkExerciseStart", "RTMarkExerciseStart",
        "RTMarkRecoveryStart", "RTMarkRecoveryStart", "OnVisitChange",       "OnVisitChange"};
    EXPECT_EQ(client->calls, twice);

    // Listed twice, removed twice; an unlisted pointer changes nothing.
    QVXRecordingClient stranger;
    EXPECT_EQ(calc->RemoveFromNotifyList(&stranger), S_OK);
    EXPECT_EQ(calc->RemoveFromNotifyList(client.get()), S_OK);
    // One of the two entries is left, so the next broadcast makes one call. After the second
    // removal the size stays at 1, and a use count of 1 shows that the list gave up both of its
    // references.
    client->calls.clear();
    calc->AddNewBreath();
    EXPECT_EQ(client->calls.size(), 1U);
    EXPECT_EQ(calc->RemoveFromNotifyList(client.get()), S_OK);
    calc->AddNewBreath();
    EXPECT_EQ(client->calls.size(), 1U);
    EXPECT_EQ(client.use_count(), 1);
    EXPECT_EQ(calc->AddToNotifyList(nullptr), E_POINTER);
}

TEST_F(CQVXExCalcTest, ClientHandlingOneNameIsSkippedForTheOthers)
{
    // This client handles OnVisitChange only. The names it lacks must neither fail the broadcast
    // nor keep the full client from its four calls.
    auto partial = std::make_shared<QVXRecordingClient>(std::vector<std::string>{"OnVisitChange"});
    auto full = std::make_shared<QVXRecordingClient>();
    calc->AddToNotifyList(partial);
    calc->AddToNotifyList(full);
    calc->AddNewBreath();
    calc->RTMarkExerciseStart();
    calc->RTMarkRecoveryStart();
    calc->RedrawGXGraphs();
    EXPECT_EQ(partial->calls, std::vector<std::string>{"OnVisitChange"});
    EXPECT_EQ(full->calls.size(), 4U);
    // The release sends DetachCalcObject, which the partial client does not handle, so its record
    // stays at one call.
    calc.reset();
    EXPECT_EQ(partial->calls.size(), 1U);
    EXPECT_EQ(full->calls.back(), "DetachCalcObject");
    calc = QVXCreateExCalc(QVX_EXCALC_PROGID, session);
}

TEST_F(CQVXExCalcTest, ClientRemovingItselfDuringABroadcastSkipsNoOther)
{
    auto first = std::make_shared<QVXRecordingClient>();
    auto second = std::make_shared<QVXRecordingClient>();
    auto third = std::make_shared<QVXRecordingClient>();
    // The client leaves the list while the broadcast is still walking it. A walk over the live
    // list by index would then step over the second client, which has moved into the first one's
    // place. All three get the first broadcast, and only the others get the next.
    first->onCall = [&](const std::string&) { calc->RemoveFromNotifyList(first.get()); };
    calc->AddToNotifyList(first);
    calc->AddToNotifyList(second);
    calc->AddToNotifyList(third);
    calc->AddNewBreath();
    EXPECT_EQ(first->calls.size(), 1U);
    EXPECT_EQ(second->calls.size(), 1U);
    EXPECT_EQ(third->calls.size(), 1U);
    calc->AddNewBreath();
    EXPECT_EQ(first->calls.size(), 1U);
    EXPECT_EQ(second->calls.size(), 2U);
}

TEST_F(CQVXExCalcTest, FinalReleaseTellsEveryClientAndReleasesIt)
{
    auto throwing = std::make_shared<QVXRecordingClient>();
    // Throws only for the final message. The exception must stay inside the release, and the later
    // client must still be told and let go; the use counts of 1 show that no reference is kept for
    // either.
    throwing->onCall = [](const std::string& name)
    {
        if (name == "DetachCalcObject")
            throw std::runtime_error("client failed");
    };
    auto later = std::make_shared<QVXRecordingClient>();
    calc->AddToNotifyList(throwing);
    calc->AddToNotifyList(later);
    calc.reset();
    EXPECT_EQ(later->calls, std::vector<std::string>{"DetachCalcObject"});
    EXPECT_EQ(throwing.use_count(), 1);
    EXPECT_EQ(later.use_count(), 1);
    calc = QVXCreateExCalc(QVX_EXCALC_PROGID, session);
}

TEST_F(CQVXExCalcTest, EmptyNotifyListMakesBroadcastsHarmless)
{
    EXPECT_EQ(calc->AddNewBreath(), S_OK);
    EXPECT_EQ(calc->RedrawGXGraphs(), S_OK);
    EXPECT_EQ(calc->RTMarkExerciseStart(), S_OK);
    EXPECT_EQ(calc->RTMarkRecoveryStart(), S_OK);
}

// Patient file and current visit.

TEST_F(CQVXExCalcTest, WithoutPatientFileReadersAnswerNothing)
{
    // A pointer that is not null and never followed, there only to show that the call overwrites
    // it with null.
    QVXVisit* visit = reinterpret_cast<QVXVisit*>(&session);
    EXPECT_EQ(calc->GetCurrentVisit(&visit), S_OK);
    EXPECT_EQ(visit, nullptr);
    int32_t count = 5;
    EXPECT_EQ(calc->GetVisitCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    int16_t sex = 0;
    // The codes tell two gaps apart: sex belongs to the patient and gives 1004, while height and
    // calibration data belong to the visit and give 1005.
    EXPECT_EQ(calc->GetSex(&sex), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1004);
    double height = 3.0;
    EXPECT_EQ(calc->GetHeight(&height), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1005);
    EXPECT_EQ(height, 3.0);
    EXPECT_EQ(calc->SetCurrentVisit(0, 0), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1011);
    EXPECT_EQ(calc->LoadVisitCalData(), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1005);
}

TEST_F(CQVXExCalcTest, SetCurrentVisitOutOfRangeLeavesNoVisitData)
{
    QVXExCalcTestFile testFile(3);
    ASSERT_EQ(calc->AttachExistingPatientFile(&testFile.file), S_OK);
    // A valid visit is selected first, so that the first refusal must drop it: a failed selection
    // leaves no visit data, not the earlier visit.
    ASSERT_EQ(calc->SetCurrentVisit(1, 0), S_OK);
    const struct
    {
        // Three visits have the indexes 0 to 2 and the keys 101 to 103. The cases cover both sides
        // of each range, and 0 shows that a valid index is no valid key.
        int32_t visit, isKey;
    } refused[] = {{5, 0}, {3, 0}, {-1, 0}, {104, 1}, {0, 1}};
    for (const auto& entry : refused)
    {
        EXPECT_EQ(calc->SetCurrentVisit(entry.visit, entry.isKey), DISP_E_EXCEPTION);
        EXPECT_EQ(LastCode(), 1011);
        EXPECT_EQ(calc->GetLastException().description,
                  "QVXExCalc - Pas de telle visite pour le patient spécifié.");
        int32_t hasData = -1;
        calc->HasVisitData(&hasData);
        EXPECT_EQ(hasData, 0);
    }
}

TEST_F(CQVXExCalcTest, SetCurrentVisitByKeyOnAttachedFileSelectsAndNotifies)
{
    QVXExCalcTestFile testFile(3);
    // These values have exact float forms, so they can be compared for equality after widening to
    // double.
    testFile.Visit(1).SetAgeAtVisit(40.5F);
    testFile.Visit(1).SetHeight(178.25F);
    testFile.Visit(1).SetWeight(75.5F);
    auto client = std::make_shared<QVXRecordingClient>();
    calc->AddToNotifyList(client);
    ASSERT_EQ(calc->AttachExistingPatientFile(&testFile.file), S_OK);
    ASSERT_EQ(calc->SetCurrentVisit(102, 1), S_OK);
    // One notification comes from the attach and one from the selection.
    EXPECT_EQ(client->calls, (std::vector<std::string>{"OnVisitChange", "OnVisitChange"}));

    int32_t hasData = 0;
    calc->HasVisitData(&hasData);
    EXPECT_EQ(hasData, 1);
    QVXVisit* visit = nullptr;
    calc->GetCurrentVisit(&visit);
    EXPECT_EQ(visit, &testFile.Visit(1));
    double value = 0.0;
    EXPECT_EQ(calc->GetAge(&value), S_OK);
    EXPECT_EQ(value, 40.5);
    EXPECT_EQ(calc->GetHeight(&value), S_OK);
    EXPECT_EQ(value, 178.25);
    EXPECT_EQ(calc->GetWeight(&value), S_OK);
    EXPECT_EQ(value, 75.5);
    int16_t sex = 0;
    EXPECT_EQ(calc->GetSex(&sex), S_OK);
    EXPECT_EQ(sex, 1);
}

TEST_F(CQVXExCalcTest, SetCurrentVisitByDateNeedsAnExactValidTime)
{
    QVXExCalcTestFile testFile(3);
    // Visit 0 gets a default time, the same value the last call asks for. A plain comparison would
    // find it, so the refusal shows that an invalid time matches nothing.
    testFile.Visit(0).SetVisitDateTime(QVXOleDateTime());
    ASSERT_EQ(calc->AttachExistingPatientFile(&testFile.file), S_OK);
    EXPECT_EQ(calc->SetCurrentVisitByDate(QVXOleDateTime(2024, 3, 3, 9, 0, 0)), S_OK);
    QVXVisit* visit = nullptr;
    calc->GetCurrentVisit(&visit);
    EXPECT_EQ(visit, &testFile.Visit(2));
    // One second off is enough for no match.
    EXPECT_EQ(calc->SetCurrentVisitByDate(QVXOleDateTime(2024, 3, 3, 9, 0, 1)), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1011);
    EXPECT_EQ(calc->SetCurrentVisitByDate(QVXOleDateTime()), DISP_E_EXCEPTION);
}

TEST_F(CQVXExCalcTest, DetachRestoresTheFileOfTheEarlierAttach)
{
    QVXExCalcTestFile first(1);
    QVXExCalcTestFile second(2);
    ASSERT_EQ(calc->AttachExistingPatientFile(&first.file), S_OK);
    // Attaching without a detach between stacks the files. Each detach goes back one step: the
    // second file, then the first, then none.
    ASSERT_EQ(calc->AttachExistingPatientFile(&second.file), S_OK);
    QVXPatientFile* file = nullptr;
    calc->GetPatientFile(&file);
    EXPECT_EQ(file, &second.file);
    ASSERT_EQ(calc->DetachExistingPatientFile(), S_OK);
    calc->GetPatientFile(&file);
    EXPECT_EQ(file, &first.file);
    ASSERT_EQ(calc->DetachExistingPatientFile(), S_OK);
    calc->GetPatientFile(&file);
    EXPECT_EQ(file, nullptr);
}

TEST_F(CQVXExCalcTest, AttachTellsClientsBeforeItCountsAsAttached)
{
    QVXExCalcTestFile testFile(2);
    // The file brings its own current visit, which must already be readable when the client is
    // notified during the attach.
    testFile.file.GetVisits().SetCurrentIndex(0);
    auto client = std::make_shared<QVXRecordingClient>();
    // A client re-reads the object from inside its notification.
    QVXVisit* seen = nullptr;
    client->onCall = [&](const std::string&) { calc->GetCurrentVisit(&seen); };
    calc->AddToNotifyList(client);
    ASSERT_EQ(calc->AttachExistingPatientFile(&testFile.file), S_OK);
    EXPECT_EQ(seen, &testFile.Visit(0));
    // The client is still listed and calc outlives this body. Without this, the final notification
    // would run a callback that writes to a local variable that is gone.
    client->onCall = nullptr;
}
} // namespace

#ifndef NDEBUG
namespace
{
TEST_F(CQVXExCalcTest, ReleaseWithAClientFileStillAttachedIsReported)
{
    QVXExCalcTestFile testFile(1);
    ASSERT_EQ(calc->AttachExistingPatientFile(&testFile.file), S_OK);
    // Capturing starts before the release, because the report is made during it. The file is left
    // attached on purpose.
    QVXCapturedReports reports;
    calc.reset();
    EXPECT_EQ(
        reports.Messages(),
        std::vector<std::string>{"A client's patient file is still attached; it must be detached before the "
                                 "last release."});
    // The client's file is the client's: still whole after the release.
    EXPECT_EQ(testFile.file.GetVisits().GetCount(), 1);
    calc = QVXCreateExCalc(QVX_EXCALC_PROGID, session);
}
} // namespace
#endif
