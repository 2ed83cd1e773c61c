/*
 * Checks clearing, copying and validation of a patient record. Validation depends on the present
 * time, so the test installs a fixed clock before it compares birthdays with the current moment.
 * The rules are tested from a table: each case starts from a patient that passes, applies one
 * change and names the expected error code. Cases with two faults show which rule is applied
 * first.
 */
#include "QVXPatient.h"

#include "QVXTestClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The present moment of these tests, local time.
class FixedNow
{
public:
    // Time stands still at noon on 15 June 2024, so the cases one second before and after it give
    // the same result on each run.
    FixedNow()
    {
        QVXSetWallClock(
            std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2024, 6, 15, 12, 0, 0)));
    }
    // Runs on leaving the scope, also after an early return, so the fixed clock does not stay
    // installed for later tests.
    ~FixedNow() { QVXSetWallClock(nullptr); }
};

// Meets each validation rule, so a case that removes one value fails for that reason alone. The
// syringe flag is not set here; tests that need it set it themselves.
QVXPatient CompletePatient()
{
    QVXPatient patient;
    patient.SetIDNumber("A1234567");
    patient.SetLastName("Smith");
    patient.SetFirstName("Anna");
    patient.SetMiddleName("B");
    patient.SetUserData("ward 3");
    patient.SetLockStation("CART2");
    patient.SetLockUser("JSMITH");
    patient.GetKey().SetKey("{1-2}");
    patient.GetStudyKey().SetKey("{3-4}");
    // 1960 is a leap year, so 29 February is a real date.
    patient.SetBirthday(QVXOleDateTime(1960, 2, 29, 0, 0, 0));
    patient.SetRaceListID(2);
    patient.SetSexListID(1);
    patient.SetLastTest(QVXOleDateTime(2024, 1, 2, 3, 4, 5));
    return patient;
}

void ExpectCleared(const QVXPatient& patient)
{
    // Taking the addresses works only because these getters return references. A getter changed to
    // return by value would no longer compile here.
    for (const std::string* text :
         {&patient.GetIDNumber(), &patient.GetLastName(), &patient.GetFirstName(), &patient.GetMiddleName(),
          &patient.GetUserData(), &patient.GetLockStation(), &patient.GetLockUser()})
        EXPECT_EQ(*text, "");
    EXPECT_EQ(patient.GetKey(), QVXStoreKey());
    EXPECT_EQ(patient.GetStudyKey(), QVXStoreKey());
    EXPECT_EQ(patient.GetBirthday().GetStatus(), QVXOleDateTime::Status::Null);
    EXPECT_EQ(patient.GetLastTest().GetStatus(), QVXOleDateTime::Status::Null);
    EXPECT_EQ(patient.GetRaceListID(), 0);
    EXPECT_EQ(patient.GetSexListID(), 0);
    EXPECT_EQ(patient.GetSyringeFlag(), 0);
    EXPECT_FALSE(patient.IsModified());
    EXPECT_FALSE(patient.Exists());
}
} // namespace

TEST(QVXPatient, NewAndClearedPatientsAreEmpty)
{
    ExpectCleared(QVXPatient());
    QVXPatient patient = CompletePatient();
    // The flag is set first so that its return to false is seen to come from Clear.
    patient.SetModified(true);
    patient.Clear();
    ExpectCleared(patient);
}

TEST(QVXPatient, CopiesCarryEveryMemberAndTheFlags)
{
    QVXPatient source = CompletePatient();
    // A flag left at its default of 0 could not show whether copying carries it.
    source.SetSyringeFlag(1);
    source.SetExists(true);
    QVXPatient copied(source);
    QVXPatient assigned;
    assigned = source;
    for (const QVXPatient* copy : {&copied, &assigned})
    {
        EXPECT_EQ(copy->GetIDNumber(), "A1234567");
        EXPECT_EQ(copy->GetLastName(), "Smith");
        EXPECT_EQ(copy->GetFirstName(), "Anna");
        EXPECT_EQ(copy->GetMiddleName(), "B");
        EXPECT_EQ(copy->GetUserData(), "ward 3");
        EXPECT_EQ(copy->GetLockStation(), "CART2");
        EXPECT_EQ(copy->GetLockUser(), "JSMITH");
        EXPECT_EQ(copy->GetKey().GetKey(), "{1-2}");
        EXPECT_EQ(copy->GetStudyKey().GetKey(), "{3-4}");
        EXPECT_EQ(copy->GetBirthday(), QVXOleDateTime(1960, 2, 29, 0, 0, 0));
        EXPECT_EQ(copy->GetRaceListID(), 2);
        EXPECT_EQ(copy->GetSexListID(), 1);
        EXPECT_EQ(copy->GetSyringeFlag(), 1);
        EXPECT_EQ(copy->GetLastTest(), QVXOleDateTime(2024, 1, 2, 3, 4, 5));
        EXPECT_TRUE(copy->Exists());
    }
}

TEST(QVXPatient, ValidationAppliesItsRulesInOrder)
{
    // The object needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, before the first validation.
    FixedNow now;
    struct Case
    {
        const char* what;
        // A plain function pointer accepts lambdas only when they capture nothing, so each change
        // must work through its parameter.
        void (*change)(QVXPatient&);
        int errorCode; // -1: valid
    };
    // The codes do not rise in the order of the rules: a missing last name gives 7 and is found
    // before a missing ID, which gives 6. A birthday must be no earlier than the first moment of
    // 1850 and strictly before now, so 11:59:59 passes while 12:00:00 gives 10. Null and invalid
    // dates give 10 too. List IDs of zero count as missing, and -1 is refused for sex as well.
    const std::vector<Case> cases = {
        {"complete", [](QVXPatient&) {}, -1},
        {"no last name", [](QVXPatient& p) { p.SetLastName(""); }, 7},
        {"no last name, no ID",
         [](QVXPatient& p)
         {
             p.SetLastName("");
             p.SetIDNumber("");
         },
         7},
        {"no ID", [](QVXPatient& p) { p.SetIDNumber(""); }, 6},
        {"syringe without demographics",
         [](QVXPatient& p)
         {
             // With the syringe flag at 1, a missing birthday, sex and race are all accepted.
             p.SetSyringeFlag(1);
             p.SetBirthday(QVXOleDateTime());
             p.SetSexListID(0);
             p.SetRaceListID(0);
         },
         -1},
        {"syringe without ID",
         [](QVXPatient& p)
         {
             // The flag lifts only the demographic rules; the ID is still required.
             p.SetSyringeFlag(1);
             p.SetIDNumber("");
         },
         6},
        {"no birthday", [](QVXPatient& p) { p.SetBirthday(QVXOleDateTime()); }, 10},
        {"invalid birthday", [](QVXPatient& p) { p.SetBirthday(QVXOleDateTime(1990, 2, 30, 0, 0, 0)); }, 10},
        {"born 1849", [](QVXPatient& p) { p.SetBirthday(QVXOleDateTime(1849, 1, 1, 0, 0, 0)); }, 10},
        {"born last second of 1849",
         [](QVXPatient& p) { p.SetBirthday(QVXOleDateTime(1849, 12, 31, 23, 59, 59)); }, 10},
        {"born first moment of 1850",
         [](QVXPatient& p) { p.SetBirthday(QVXOleDateTime(1850, 1, 1, 0, 0, 0)); }, -1},
        {"born now", [](QVXPatient& p) { p.SetBirthday(QVXOleDateTime(2024, 6, 15, 12, 0, 0)); }, 10},
        {"born later", [](QVXPatient& p) { p.SetBirthday(QVXOleDateTime(2024, 6, 15, 12, 0, 1)); }, 10},
        {"born a second ago", [](QVXPatient& p) { p.SetBirthday(QVXOleDateTime(2024, 6, 15, 11, 59, 59)); },
         -1},
        {"bad birthday before sex",
         [](QVXPatient& p)
         {
             // Both values are missing, and the birthday code 10 wins over the 8 for sex.
             p.SetBirthday(QVXOleDateTime());
             p.SetSexListID(0);
         },
         10},
        {"no sex", [](QVXPatient& p) { p.SetSexListID(0); }, 8},
        {"negative sex", [](QVXPatient& p) { p.SetSexListID(-1); }, 8},
        {"no sex, no race",
         [](QVXPatient& p)
         {
             // Sex is checked before race, so the result is 8 and not 9.
             p.SetSexListID(0);
             p.SetRaceListID(0);
         },
         8},
        {"no race", [](QVXPatient& p) { p.SetRaceListID(0); }, 9},
    };
    for (const Case& each : cases)
    {
        // Starting again from a complete patient keeps the changes of earlier cases from adding
        // up.
        QVXPatient patient = CompletePatient();
        each.change(patient);
        QVXValidationError error;
        // The return value must agree with the code: true exactly when -1 is expected. The
        // streamed text names the failing case.
        EXPECT_EQ(patient.Validate(error), each.errorCode == -1) << each.what;
        EXPECT_EQ(error.errorCode, each.errorCode) << each.what;
        // The item index stays -1 for failing cases too.
        EXPECT_EQ(error.itemIndex, -1) << each.what;
    }
}
