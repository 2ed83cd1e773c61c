/*
 * Checks how a patient file combines the state of its patient and its visits. The tests cover
 * three things that depend on both members: whether the file counts as modified, in which order
 * validation asks them, and how MarkAsNew and Clear reach down to them. Each test builds its own
 * file and changes members through the references the file hands out. The two helpers give a
 * patient and a visit that pass validation, so a failure comes from what the test itself changes.
 */
#include "QVXPatientFile.h"

#include <gtest/gtest.h>

namespace
{
// A calibration syringe: valid with a last name and an ID number alone.
void MakeValidPatient(QVXPatient& patient)
{
    patient.SetLastName("Syringe");
    patient.SetIDNumber("CAL-3L");
    patient.SetSyringeFlag(1);
}

// Height and weight are enough for the visit to pass, which leaves the account as the only cause
// of a failure.
QVXVisit VisitWithAccount(const char* account)
{
    QVXVisit visit;
    visit.SetHeight(170.0f);
    visit.SetWeight(70.0f);
    visit.SetAccount(account);
    return visit;
}
} // namespace

TEST(QVXPatientFile, UnchangedFileIsValidWithoutAskingItsMembers)
{
    QVXPatientFile file;
    EXPECT_FALSE(file.IsModified());
    EXPECT_FALSE(file.Exists());
    // The empty patient would fail; it is not asked.
    QVXValidationError error;
    EXPECT_TRUE(file.Validate(error));
    // The code is still -1, the value of an error nobody has filled in.
    EXPECT_EQ(error.errorCode, -1);

    // Setting the flag on the file itself has no effect while patient and visits are unchanged, so
    // validation is still skipped.
    file.SetModified(true);
    EXPECT_FALSE(file.IsModified());
    EXPECT_TRUE(file.Validate(error));
}

TEST(QVXPatientFile, ChangedFileValidatesThePatientThenTheVisits)
{
    QVXPatientFile file;
    // The accounts differ only in case, which counts as the same account below.
    file.GetVisits().Append(VisitWithAccount("A100"));
    file.GetVisits().Append(VisitWithAccount("a100"));
    file.GetVisits().SetCurrentIndex(0);
    // Appending visits is enough to make the file modified, and only then does Validate look at
    // the members.
    EXPECT_TRUE(file.IsModified());

    QVXValidationError error;
    // Patient and visits are both invalid here; the patient's error is the one returned, which
    // shows it is asked first.
    EXPECT_FALSE(file.Validate(error));
    EXPECT_EQ(error.errorCode, QVXPatient::LastNameMissing);

    MakeValidPatient(file.GetPatient());
    // Cleared before each run, so the code read afterwards comes from that run.
    error.Clear();
    EXPECT_FALSE(file.Validate(error));
    // With the patient valid, the clash of A100 and a100 comes through; renaming the second
    // account removes it.
    EXPECT_EQ(error.errorCode, 30);

    file.GetVisits().GetItemAs(1)->SetAccount("B200");
    error.Clear();
    EXPECT_TRUE(file.Validate(error));
}

TEST(QVXPatientFile, PatientChangesMakeTheFileModified)
{
    QVXPatientFile file;
    // The visits are empty and untouched, so the patient alone decides.
    file.GetPatient().SetModified(true);
    EXPECT_TRUE(file.IsModified());
}

TEST(QVXPatientFile, MarkingAsNewMarksThePatientAndEveryVisit)
{
    QVXPatientFile file;
    file.GetVisits().Append(VisitWithAccount("A1"));
    file.GetVisits().Append(VisitWithAccount("A2"));
    // The casts give the list one element type. Each record starts as stored and unchanged, the
    // opposite of what MarkAsNew should leave, so every later check needs a real change.
    for (QVXDomainObject* record :
         {static_cast<QVXDomainObject*>(&file), static_cast<QVXDomainObject*>(&file.GetPatient()),
          static_cast<QVXDomainObject*>(file.GetVisits().GetItemAs(0)),
          static_cast<QVXDomainObject*>(file.GetVisits().GetItemAs(1))})
    {
        record->SetExists(true);
        record->SetModified(false);
    }
    // The collection has a flag of its own, apart from those of its visits.
    file.GetVisits().SetModified(false);
    file.MarkAsNew();

    EXPECT_TRUE(file.IsModified());
    EXPECT_FALSE(file.Exists());
    EXPECT_TRUE(file.GetPatient().IsModified());
    EXPECT_FALSE(file.GetPatient().Exists());
    EXPECT_TRUE(file.GetVisits().IsModified());
    // Both visits are checked, since marking only the first would otherwise go unnoticed.
    for (int index : {0, 1})
    {
        EXPECT_FALSE(file.GetVisits().GetItemAs(index)->Exists());
        EXPECT_TRUE(file.GetVisits().GetItemAs(index)->IsModified());
    }
}

TEST(QVXPatientFile, ClearEmptiesTheWholeFile)
{
    QVXPatientFile file;
    file.GetKey().SetKey("{PATIENT}");
    file.SetPatientIDNumber("12345");
    MakeValidPatient(file.GetPatient());
    // The visits point at the file's own patient; Clear has to drop this link as well as the
    // visits.
    file.GetVisits().SetPatient(&file.GetPatient());
    file.GetVisits().Append(VisitWithAccount("A1"));
    file.SetExists(true);
    file.Clear();

    EXPECT_EQ(file.GetKey(), QVXStoreKey());
    EXPECT_EQ(file.GetPatientIDNumber(), "");
    EXPECT_EQ(file.GetPatient().GetLastName(), "");
    EXPECT_EQ(file.GetVisits().GetCount(), 0);
    EXPECT_EQ(file.GetVisits().GetPatient(), nullptr);
    EXPECT_EQ(file.GetVisits().GetCurrentIndex(), -1);
    EXPECT_FALSE(file.Exists());
    // Clear also removes the modified state left by the setters and the append above.
    EXPECT_FALSE(file.IsModified());
}
