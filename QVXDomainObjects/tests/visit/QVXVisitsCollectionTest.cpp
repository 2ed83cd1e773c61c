/*
 * Exercises the collection of visits: clearing, index checks, validation and marking as new.
 * Validation hangs on the current index: the visit there is checked by its own rules first, and
 * then its account is compared with those of the other visits. The helpers build visits that pass
 * their own rules, so that the account decides the outcome unless a test breaks another rule on
 * purpose.
 */
#include "QVXVisitsCollection.h"

#include "QVXCapturedReports.h"
#include "QVXPatient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A visit that passes its own validation.
QVXVisit VisitWithAccount(const std::string& account)
{
    QVXVisit visit;
    visit.SetHeight(170.0f);
    visit.SetWeight(70.0f);
    visit.SetAccount(account);
    return visit;
}

QVXVisitsCollection VisitsWithAccounts(const std::vector<std::string>& accounts)
{
    QVXVisitsCollection visits;
    for (const std::string& account : accounts)
        visits.Append(VisitWithAccount(account));
    return visits;
}
} // namespace

TEST(QVXVisitsCollection, ClearedCollectionHasNoPatientAndSortsNewestFirst)
{
    QVXPatient patient;
    QVXVisitsCollection visits = VisitsWithAccounts({"A1"});
    visits.SetPatient(&patient);
    visits.GetSort().SetDescending(false);
    visits.GetOwnerKey().SetKey("{PATIENT}");
    visits.Clear();
    // A new collection and the cleared one must look the same. The list holds copies, so the
    // copies have to keep the cleared state too.
    for (const QVXVisitsCollection& cleared : {QVXVisitsCollection(), visits})
    {
        EXPECT_EQ(cleared.GetCount(), 0);
        EXPECT_EQ(cleared.GetPatient(), nullptr);
        EXPECT_EQ(cleared.GetSort().GetCriteria(), 12);
        EXPECT_TRUE(cleared.GetSort().IsDescending());
        EXPECT_EQ(cleared.GetOwnerKey(), QVXStoreKey());
        EXPECT_EQ(cleared.GetCurrentIndex(), -1);
    }
}

TEST(QVXVisitsCollection, BadIndexesNameVisits)
{
    QVXVisitsCollection visits = VisitsWithAccounts({"A1"});
    QVXCapturedReports reports;
    // With one visit, index 1 is the first past the end. It answers null with a report, so a
    // caller has to check the pointer.
    EXPECT_EQ(visits.GetItem(1), nullptr);
    visits.SetCurrentIndex(-1);
    EXPECT_EQ(visits.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid visit index: 1.", "Invalid current visit index: -1."}));
}

TEST(QVXVisitsCollection, AccountsThatDifferOnlyInCaseFailWithThirty)
{
    QVXVisitsCollection visits = VisitsWithAccounts({"B7", "A100", "a100"});
    // Either of the two clashing visits fails when it is current, so the comparison covers visits
    // before and after it.
    for (int current : {1, 2})
    {
        visits.SetCurrentIndex(current);
        QVXValidationError error;
        // Preset to show that the account check leaves the item index alone.
        error.itemIndex = 5;
        EXPECT_FALSE(visits.Validate(error)) << current;
        EXPECT_EQ(error.errorCode, 30);
        EXPECT_EQ(error.itemIndex, 5);
    }
    // B7 passes although the other two still clash with each other.
    visits.SetCurrentIndex(0);
    QVXValidationError error;
    EXPECT_TRUE(visits.Validate(error));
}

TEST(QVXVisitsCollection, EmptyAccountsAreNeverCompared)
{
    // The two accounts are equal, but an empty one counts as not given and so is no duplicate.
    QVXVisitsCollection visits = VisitsWithAccounts({"", ""});
    visits.SetCurrentIndex(1);
    QVXValidationError error;
    EXPECT_TRUE(visits.Validate(error));
    EXPECT_EQ(error.errorCode, -1);
}

TEST(QVXVisitsCollection, OnlyTheCurrentVisitIsValidated)
{
    QVXVisitsCollection visits = VisitsWithAccounts({"A1", "A1"});
    visits.Append(QVXVisit());
    // No current visit: neither the shared account nor the third visit,
    // which has no weight or height, counts.
    for (int current : {-1, 3})
    {
        visits.SetCurrentIndex(current);
        QVXValidationError error;
        EXPECT_TRUE(visits.Validate(error)) << current;
    }
    // The current visit's own rules come before the account check.
    visits.GetItemAs(0)->SetWeight(0.0f);
    // The first two visits share A1, which alone would give code 30. The weight code shows that
    // the visit's own rules end the check first.
    visits.SetCurrentIndex(0);
    QVXValidationError error;
    EXPECT_FALSE(visits.Validate(error));
    EXPECT_EQ(error.errorCode, QVXVisit::WeightOutOfRange);
}

TEST(QVXVisitsCollection, MarkingAsNewMarksOnlyTheFirstVisit)
{
    QVXVisitsCollection visits = VisitsWithAccounts({"A1", "A2", "A3"});
    for (int index = 0; index < visits.GetCount(); ++index)
    {
        // Brings the visits to a known state, stored and unmodified, so that later differences
        // come from MarkAsNew.
        visits.GetItemAs(index)->SetExists(true);
        visits.GetItemAs(index)->SetModified(false);
    }
    visits.SetModified(false);
    visits.MarkAsNew();
    EXPECT_TRUE(visits.IsModified());
    EXPECT_FALSE(visits.GetItemAs(0)->Exists());
    EXPECT_TRUE(visits.GetItemAs(0)->IsModified());
    // The other visits keep their flags, so a caller that wants them stored as new has to mark
    // them one by one.
    for (int index : {1, 2})
    {
        EXPECT_TRUE(visits.GetItemAs(index)->Exists());
        EXPECT_FALSE(visits.GetItemAs(index)->IsModified());
    }
}
