/*
 * Checks how staff, roles, workstations and sites are stored, and how a login is verified. The
 * tests write through m_dataStore, read back by key, name or login, and use Column and CountRows
 * to see what really stands in the rows. Several delete or change rows with plain SQL behind the
 * objects, to see how a store or load copes when memory and database disagree. Failed stores are
 * also checked for what they leave in the object, since a caller may want to correct it and try
 * again.
 */
#include "QVXDataStore.h"

#include "QVXCapturedReports.h"
#include "QVXPatientDataStoreTest.h"
#include "QVXRolesCollection.h"
#include "QVXSitesCollection.h"
#include "QVXStaffCollection.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The bike port, the bike ID and the site are left alone, so a test can see how unset values are
// stored. The other numbers differ from one another, so two columns that were swapped would show
// up.
QVXWorkstation MakeWorkstation(const std::string& name)
{
    QVXWorkstation workstation;
    workstation.SetName(name);
    workstation.SetUserName("lab");
    workstation.SetComPort(3);
    workstation.SetComPortECG(7);
    workstation.SetWeathermanType(2);
    workstation.SetTreadmillID(44);
    workstation.SetExternalResistance(0.25);
    workstation.SetExternalDeadSpace(35.5);
    workstation.SetAutoLogoutTime(600);
    workstation.SetValveDelay(120);
    workstation.SetSyringeDeadSpace(80.5);
    // Negative, so that a column or conversion that drops the sign is noticed.
    workstation.SetBoxDelaySamples(-4);
    workstation.SetBoxCalPumpVolume(50);
    // 1.0125 has no exact binary form, and the comparison in ExpectSameWorkstation is exact, so
    // the database must give back the very same double.
    workstation.SetN2WashCorrFactorHuman(1.0125);
    workstation.GetHardware().SetHardwareID(9);
    return workstation;
}

// Compares the key and the stored values, including the ones MakeWorkstation leaves unset. Whether
// the objects exist or are modified is not compared, so tests that care check Exists themselves. A
// field added to the workstation needs a line here to be covered.
void ExpectSameWorkstation(const QVXWorkstation& loaded, const QVXWorkstation& stored)
{
    EXPECT_EQ(loaded.GetKey().GetKey(), stored.GetKey().GetKey());
    EXPECT_EQ(loaded.GetName(), stored.GetName());
    EXPECT_EQ(loaded.GetUserName(), stored.GetUserName());
    EXPECT_EQ(loaded.GetComPort(), stored.GetComPort());
    EXPECT_EQ(loaded.GetComPortECG(), stored.GetComPortECG());
    EXPECT_EQ(loaded.GetComPortBike(), stored.GetComPortBike());
    EXPECT_EQ(loaded.GetWeathermanType(), stored.GetWeathermanType());
    EXPECT_EQ(loaded.GetTreadmillID(), stored.GetTreadmillID());
    EXPECT_EQ(loaded.GetBikeID(), stored.GetBikeID());
    EXPECT_EQ(loaded.GetExternalResistance(), stored.GetExternalResistance());
    EXPECT_EQ(loaded.GetExternalDeadSpace(), stored.GetExternalDeadSpace());
    EXPECT_EQ(loaded.GetAutoLogoutTime(), stored.GetAutoLogoutTime());
    EXPECT_EQ(loaded.GetValveDelay(), stored.GetValveDelay());
    EXPECT_EQ(loaded.GetSyringeDeadSpace(), stored.GetSyringeDeadSpace());
    EXPECT_EQ(loaded.GetBoxDelaySamples(), stored.GetBoxDelaySamples());
    EXPECT_EQ(loaded.GetBoxCalPumpVolume(), stored.GetBoxCalPumpVolume());
    EXPECT_EQ(loaded.GetN2WashCorrFactorHuman(), stored.GetN2WashCorrFactorHuman());
    EXPECT_EQ(loaded.GetHardware().GetHardwareID(), stored.GetHardware().GetHardwareID());
}

class QVXDataStoreStaffTest : public QVXPatientDataStoreTest
{
protected:
    // Returns the member as the store left it, with its key set and the typed password cleared.
    // Password and confirmation are set alike because a mismatch makes the store fail. An empty
    // password is allowed and gives a member who cannot log in.
    QVXStaff StoreStaff(const std::string& login, const std::string& password)
    {
        QVXStaff staff;
        staff.SetLastName("Okafor");
        staff.SetFirstName("Ada");
        staff.SetIDNum("T-17");
        staff.SetLogin(login);
        staff.SetStaffType(QVXStaff::Doctor);
        staff.SetPassword(password);
        staff.SetPasswordConfirmation(password);
        EXPECT_EQ(m_dataStore.Store(&staff), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return staff;
    }

    // Reads the first row only, so the query should yield one row or rows that agree. A NULL field
    // becomes the text "NULL", which keeps it apart from an empty string.
    std::string Column(const std::string& sql, const std::string& column)
    {
        QVXRecordset row(Database());
        EXPECT_TRUE(row.Open(sql)) << row.GetLastError();
        return row.IsFieldNull(column) ? "NULL" : row.GetText(column);
    }
};
} // namespace

TEST_P(QVXDataStoreStaffTest, ATypedPasswordIsStoredAsAHashThatVerifiesAtLogin)
{
    QVXStaff stored = StoreStaff("aokafor", "Spiro-2024 secret");
    // The store wipes the typed password and its confirmation from the object, so the plain text
    // does not linger there.
    EXPECT_TRUE(stored.GetPassword().empty());
    EXPECT_TRUE(stored.GetPasswordConfirmation().empty());
    const std::string hash = Column("SELECT StaffPasswordHash FROM Staff", "StaffPasswordHash");
    // With start position 0, rfind can only match at the beginning, so this asks whether the hash
    // starts with the prefix.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(hash.find("Spiro-2024"), std::string::npos);

    QVXStaff loaded;
    // The login is found whatever its letter case, while the password below must match exactly: a
    // small s in place of the capital is refused.
    loaded.SetLogin("AOKAFOR");
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    EXPECT_EQ(loaded.GetKey().GetKey(), stored.GetKey().GetKey());
    EXPECT_EQ(loaded.GetLastName(), "Okafor");
    EXPECT_EQ(loaded.GetStaffType(), QVXStaff::Doctor);
    EXPECT_TRUE(loaded.GetPassword().empty());
    // The object holds no password after loading, so the check runs against the stored hash.
    EXPECT_TRUE(loaded.VerifyPassword("Spiro-2024 secret"));
    EXPECT_FALSE(loaded.VerifyPassword("spiro-2024 secret"));

    QVXStaff member;
    // On success the member found is copied into the third argument. It may be null when only the
    // answer matters, as in the calls below.
    EXPECT_TRUE(m_dataStore.CheckLogin("AOkafor", "Spiro-2024 secret", &member));
    EXPECT_EQ(member.GetKey().GetKey(), stored.GetKey().GetKey());
    EXPECT_FALSE(m_dataStore.CheckLogin("aokafor", "wrong", nullptr));
    EXPECT_FALSE(m_dataStore.CheckLogin("nobody", "Spiro-2024 secret", nullptr));
    EXPECT_FALSE(m_dataStore.CheckLogin("", "", nullptr));

    // Without a new password the stored hash stays; a deleted member is
    // refused.
    loaded.SetFirstName("Adaeze");
    loaded.SetDeleted(true);
    loaded.SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&loaded), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    // Hashing the same password again would draw a new salt and give another string, so equality
    // shows that the old hash was kept and not rebuilt.
    EXPECT_EQ(Column("SELECT StaffPasswordHash FROM Staff", "StaffPasswordHash"), hash);
    // The password is right, but the member is marked deleted, and that alone is enough for a
    // refusal.
    EXPECT_FALSE(m_dataStore.CheckLogin("aokafor", "Spiro-2024 secret", nullptr));
}

TEST_P(QVXDataStoreStaffTest, AMemberWithoutAHashOrWithAMistypedPasswordIsRefused)
{
    QVXStaff stored = StoreStaff("nopass", "");
    // With no password the column holds an empty string, not NULL. The empty password offered next
    // must not be taken as matching it.
    EXPECT_EQ(Column("SELECT StaffPasswordHash FROM Staff", "StaffPasswordHash"), "");
    EXPECT_FALSE(m_dataStore.CheckLogin("nopass", "", nullptr));

    const QVXStaff before = stored;
    stored.SetPassword("first try");
    // Two letters are swapped. The store must fail, keep both typed values in the object and leave
    // the row as it was.
    stored.SetPasswordConfirmation("first tyr");
    stored.SetModified(true);
    QVXCapturedReports reports;
    EXPECT_EQ(m_dataStore.Store(&stored), DS_STORE_FAILURE);
    EXPECT_EQ(stored.GetPassword(), "first try");
    EXPECT_EQ(stored.GetPasswordConfirmation(), "first tyr");
    EXPECT_EQ(Column("SELECT StaffPasswordHash FROM Staff", "StaffPasswordHash"), "");
    ASSERT_EQ(reports.Messages().size(), 1u);
    // "first" begins both typed passwords, so its absence shows that the message does not quote
    // either of them.
    EXPECT_EQ(reports.Messages()[0].find("first"), std::string::npos);
}

TEST_P(QVXDataStoreStaffTest, LoginsAreUniqueLetterCaseAside)
{
    StoreStaff("ward7", "a");
    QVXStaff other;
    other.SetLastName("Second");
    // Differs from the stored login only in letter case, which must count as the same login.
    other.SetLogin("WARD7");
    QVXCapturedReports reports;
    EXPECT_EQ(m_dataStore.Store(&other), DS_STORE_FAILURE);
    // The failed store must not leave the object claiming to have a row; a later attempt would
    // then try to update one that is not there.
    EXPECT_FALSE(other.Exists());
    EXPECT_EQ(CountRows("Staff"), 1);
}

TEST_P(QVXDataStoreStaffTest, OptionalReferencesAreStoredAsNullAndReadAsZero)
{
    QVXStaff staff;
    // The apostrophe would end a text literal if the value were pasted into the SQL, so it tests
    // both the insert and the search by login.
    staff.SetLastName("O'Neill");
    staff.SetLogin("o'neill");
    staff.SetEXInterpDoctorID(3);
    ASSERT_EQ(m_dataStore.Store(&staff), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_EQ(Column("SELECT * FROM Staff", "PFInterpDoctorID"), "NULL");
    EXPECT_EQ(Column("SELECT * FROM Staff", "NBGInterpDoctorID"), "NULL");
    EXPECT_EQ(Column("SELECT * FROM Staff", "RoleGUID"), "NULL");

    QVXStaff byLogin;
    byLogin.SetLogin("O'NEILL");
    // Set to 9 beforehand to show that loading overwrites it: a NULL column must become 0 and not
    // leave the old value standing.
    byLogin.SetPFInterpDoctorID(9);
    ASSERT_EQ(m_dataStore.Load(&byLogin), DS_LOAD_SUCCESS);
    EXPECT_EQ(byLogin.GetPFInterpDoctorID(), 0);
    EXPECT_EQ(byLogin.GetEXInterpDoctorID(), 3);
    EXPECT_EQ(byLogin.GetNBGInterpDoctorID(), 0);

    // Has neither key nor login, so there is nothing to search by.
    QVXStaff nameless;
    EXPECT_EQ(m_dataStore.Load(&nameless), DS_LOAD_FAILURE);
    EXPECT_FALSE(nameless.Exists());
}

TEST_P(QVXDataStoreStaffTest, AMemberWhoseRoleIsGoneFailsAloneButIsListed)
{
    QVXRole role;
    role.SetName("Technician");
    role.SetRight(QVXRole::EditPatient, true);
    // The role is stored first, so that the member set up next refers to it by a real key.
    ASSERT_EQ(m_dataStore.Store(&role), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    QVXStaff staff;
    staff.SetLastName("Berg");
    staff.SetLogin("berg1");
    staff.SetRole(role);
    ASSERT_EQ(m_dataStore.Store(&staff), DS_STORE_SUCCESS) << m_dataStore.GetLastError();

    QVXStaff loaded;
    loaded.GetKey() = staff.GetKey();
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    EXPECT_EQ(loaded.GetRole().GetName(), "Technician");
    EXPECT_TRUE(loaded.GetRole().GetRight(QVXRole::EditPatient));

    Run("DELETE FROM Role");
    QVXStaff orphan;
    orphan.GetKey() = staff.GetKey();
    // The member's own columns are read before the role is found missing, so the last name is
    // filled in. The load still fails, and Exists stays false to warn the caller.
    EXPECT_EQ(m_dataStore.Load(&orphan), DS_LOAD_FAILURE);
    EXPECT_EQ(orphan.GetLastName(), "Berg");
    EXPECT_FALSE(orphan.Exists());

    QVXStaffCollection all;
    ASSERT_EQ(m_dataStore.Load(&all), DS_LOAD_SUCCESS);
    // Loading again appends to what the collection already holds: one member loaded twice makes a
    // count of 2.
    ASSERT_EQ(m_dataStore.Load(&all), DS_LOAD_SUCCESS);
    ASSERT_EQ(all.GetCount(), 2);
    // The list gives each role by its key only, with an empty name. It does not look up the role
    // itself, so the deleted role does not spoil the list.
    EXPECT_EQ(all.GetItemAs(0)->GetRole().GetKey().GetKey(), role.GetKey().GetKey());
    EXPECT_TRUE(all.GetItemAs(0)->GetRole().GetName().empty());
}

TEST_P(QVXDataStoreStaffTest, ARoleKeepsEveryRightAndAVanishedRowGivesItsCode)
{
    QVXRole role;
    role.SetName("Lab lead");
    role.SetDeleted(true);
    // Setting every third right leaves set and unset ones side by side, so a right stored in its
    // neighbour's place is noticed when all of them are compared below.
    for (int32_t right = 0; right < QVXRole::RightCount; right += 3)
        role.SetRight(static_cast<QVXRole::Right>(right), true);
    role.SetRight(QVXRole::GetServerStatus, true);
    ASSERT_EQ(m_dataStore.Store(&role), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    // Aged after the successful store, so that the last check in this test concerns only the store
    // that fails.
    AgeStamps({"Role"});

    QVXRolesCollection roles;
    ASSERT_EQ(m_dataStore.Load(&roles), DS_LOAD_SUCCESS);
    ASSERT_EQ(roles.GetCount(), 1);
    const QVXRole& loaded = *roles.GetItemAs(0);
    EXPECT_EQ(loaded.GetName(), "Lab lead");
    EXPECT_TRUE(loaded.GetDeleted());
    for (int32_t right = 0; right < QVXRole::RightCount; ++right)
        EXPECT_EQ(loaded.GetRight(static_cast<QVXRole::Right>(right)),
                  role.GetRight(static_cast<QVXRole::Right>(right)))
            << QVXRole::GetRightName(static_cast<QVXRole::Right>(right));

    Run("DELETE FROM Role");
    role.SetRight(QVXRole::ViewPatient, false);
    // The object still counts as stored, so this is an update that finds no row. It gives a code
    // of its own in place of the general failure, and the object keeps the rights as the caller
    // set them.
    EXPECT_EQ(m_dataStore.Store(&role), DS_STORE_ROLE_NOT_FOUND);
    EXPECT_FALSE(role.GetRight(QVXRole::ViewPatient));
    EXPECT_TRUE(role.GetRight(QVXRole::DeletePatient));
    EXPECT_FALSE(Restamped("Role"));
}

TEST_P(QVXDataStoreStaffTest, AWorkstationRoundTripsAndIsUpdatedInItsRow)
{
    QVXWorkstation workstation = MakeWorkstation("LAB-PC1");
    ASSERT_EQ(m_dataStore.Store(&workstation), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    // The store assigned the key: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(workstation.GetKey().GetKey().size(), 38u);
    workstation.SetComPortBike(5);
    workstation.SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&workstation), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    // The second store must update the row found by key and not add another one.
    EXPECT_EQ(CountRows("Workstation"), 1);
    // The bike ID was not set and the workstation belongs to no site, so both references are NULL.
    EXPECT_EQ(CountRows("Workstation", " WHERE WorkstationBikeID IS NULL AND SiteGUID IS NULL"), 1);

    QVXWorkstation byName;
    byName.SetName("LAB-PC1");
    ASSERT_EQ(m_dataStore.Load(&byName, 1), DS_LOAD_SUCCESS);
    ExpectSameWorkstation(byName, workstation);
    EXPECT_TRUE(byName.Exists());

    QVXWorkstation unknown;
    EXPECT_EQ(m_dataStore.Load(&unknown, 0), DS_LOAD_FAILURE);
    EXPECT_FALSE(unknown.Exists());

    QVXWorkstation keyless = MakeWorkstation("LAB-PC2");
    // Claims to have a row but has no key, so the store attempts an update that can match nothing.
    // The object must come out of it unchanged.
    keyless.SetExists(true);
    const QVXWorkstation before = keyless;
    EXPECT_EQ(m_dataStore.Store(&keyless), DS_STORE_WORKSTATION_NOT_FOUND);
    ExpectSameWorkstation(keyless, before);
    EXPECT_TRUE(keyless.Exists());
}

TEST_P(QVXDataStoreStaffTest, AnActiveWorkstationIsChosenByNameWhenAsked)
{
    QVXWorkstation old = MakeWorkstation("CART");
    old.SetInactive(true);
    old.SetUserName("retired");
    ASSERT_EQ(m_dataStore.Store(&old), DS_STORE_SUCCESS) << m_dataStore.GetLastError();

    QVXWorkstation wanted;
    wanted.SetName("CART");
    // With 1 as the second argument only an active workstation is accepted, so the retired one is
    // not found. With 0 it is.
    EXPECT_EQ(m_dataStore.Load(&wanted, 1), DS_LOAD_FAILURE);
    EXPECT_EQ(m_dataStore.Load(&wanted, 0), DS_LOAD_SUCCESS);
    EXPECT_EQ(wanted.GetUserName(), "retired");

    QVXWorkstation current = MakeWorkstation("CART");
    // A second workstation may have the same name while the older one is inactive. The name alone
    // is then ambiguous, and comparing the keys shows that the active one was picked.
    ASSERT_EQ(m_dataStore.Store(&current), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    QVXWorkstation active;
    active.SetName("CART");
    ASSERT_EQ(m_dataStore.Load(&active, 1), DS_LOAD_SUCCESS);
    EXPECT_EQ(active.GetKey().GetKey(), current.GetKey().GetKey());
}

TEST_P(QVXDataStoreStaffTest, ASiteStoresItsModifiedWorkstationsUnderItsKey)
{
    QVXSite site;
    site.SetSiteName("North clinic");
    site.SetSiteEMail("lab@north.example");
    site.SetCCOWEncounterSuffix("enc");
    site.GetWorkstations().Append(MakeWorkstation("N1"));
    site.GetWorkstations().Append(MakeWorkstation("N2"));
    site.GetWorkstations().SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&site), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    // The site gets its key during the store and passes it on as owner key, which ties the
    // workstation rows to the site.
    EXPECT_EQ(site.GetWorkstations().GetOwnerKey().GetKey(), site.GetKey().GetKey());
    EXPECT_EQ(CountRows("Workstation"), 2);
    EXPECT_EQ(Column("SELECT DISTINCT SiteGUID FROM Workstation", "SiteGUID"), site.GetKey().GetKey());
    EXPECT_TRUE(site.GetWorkstations().GetItemAs(1)->Exists());

    QVXSite loaded;
    loaded.GetKey() = site.GetKey();
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    EXPECT_EQ(loaded.GetSiteEMail(), "lab@north.example");
    EXPECT_EQ(loaded.GetCCOWEncounterSuffix(), "enc");
    QVXWorkstationsCollection ofSite;
    // The owner key limits this load to the workstations of one site. They come back in the order
    // N1, N2, so item 1 can be compared with item 1.
    ofSite.SetOwnerKey(site.GetKey());
    ASSERT_EQ(m_dataStore.Load(&ofSite), DS_LOAD_SUCCESS);
    ASSERT_EQ(ofSite.GetCount(), 2);
    ExpectSameWorkstation(*ofSite.GetItemAs(1), *site.GetWorkstations().GetItemAs(1));
    EXPECT_TRUE(ofSite.GetItemAs(0)->Exists());

    // Unmodified workstations are not written, yet both tables are stamped.
    AgeStamps({"Site", "Workstation"});
    // Changed behind the objects, which still hold "lab". If the store wrote the workstations out
    // again, this text would be lost, so finding it in both rows proves they were left alone.
    Run("UPDATE Workstation SET WorkstationUserName = 'elsewhere'");
    site.SetSiteCity("Tromsø");
    site.SetModified(true);
    site.GetWorkstations().SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&site), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_EQ(CountRows("Workstation", " WHERE WorkstationUserName = 'elsewhere'"), 2);
    EXPECT_TRUE(Restamped("Site"));
    EXPECT_TRUE(Restamped("Workstation"));

    // A workstation whose row vanished fails the whole store.
    Run("DELETE FROM Workstation WHERE WorkstationName = 'N2'");
    site.SetSiteCity("Bodø");
    // Marked modified so that the store really tries to update the row that was just deleted.
    site.GetWorkstations().GetItemAs(1)->SetModified(true);
    site.GetWorkstations().SetModified(true);
    QVXCapturedReports reports;
    EXPECT_EQ(m_dataStore.Store(&site), DS_STORE_FAILURE);
    EXPECT_EQ(site.GetSiteCity(), "Bodø");
    // The site row was to be changed in the same store, so the old city shows that this change was
    // undone along with the rest. The object keeps the new one for another attempt.
    EXPECT_EQ(Column("SELECT SiteCity FROM Site", "SiteCity"), "Tromsø");

    QVXSitesCollection sites;
    ASSERT_EQ(m_dataStore.Load(&sites), DS_LOAD_SUCCESS);
    ASSERT_EQ(m_dataStore.Load(&sites), DS_LOAD_SUCCESS);
    // One site loaded twice gives 2, because loading appends here too, and item 1 is the same site
    // again.
    EXPECT_EQ(sites.GetCount(), 2);
    EXPECT_EQ(sites.GetItemAs(1)->GetKey().GetKey(), site.GetKey().GetKey());
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStoreStaffTest);
