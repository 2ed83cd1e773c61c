/*
 * Checks that a patient can be held by one workstation at a time, and when a lock may pass to
 * another. Two data stores with different station keys work on the same patient database, so each
 * acts as a workstation with a connection of its own. Instead of waiting, the tests push the
 * stored lock time into the past and then see whether the other station gets the lock. One test
 * lets both stations compete from two threads.
 */
#include "QVXDataStore.h"

#include "QVXCapturedReports.h"
#include "QVXDbDialect.h"
#include "QVXPatient.h"
#include "QVXPatientDataStoreTest.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
QVXStoreKey Key(const std::string& text)
{
    QVXStoreKey key;
    key.SetKey(text);
    return key;
}

// Two data stores on one patient database, acting as two workstations.
class QVXDataStorePatientLocksTest : public QVXPatientDataStoreTest
{
protected:
    void SetUp() override
    {
        QVXPatientDataStoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(m_other.OpenPatientDatabase(), DS_OPEN_SUCCESS) << m_other.GetLastError();
        // The station key is what tells the holder of a lock from everyone else, so the two stores
        // must have different ones.
        m_dataStore.SetLockStation(Key(stationA));
        m_other.SetLockStation(Key(stationB));
        // The tests only give this patient a key and do not store it; locking goes by the key
        // alone.
        m_patient.GetKey().SetKey("{5A1B2C3D-0000-4000-8000-00000000000A}");
    }

    void TearDown() override
    {
        m_other.Close();
        QVXPatientDataStoreTest::TearDown();
    }

    // As if the holder last renewed the lock that many seconds ago.
    void AgeLock(int seconds)
    {
        // The UPDATE has no WHERE clause and ages the locks of every patient, so a test should
        // have only the lock it means in the table. The time is computed in SQL in the backend's
        // dialect, with the seconds bound as a parameter.
        ASSERT_TRUE(Database().Execute("UPDATE PatientLock SET LockTime = " +
                                           QVXDbDialect(Backend()).UTCTimeSecondsAgo(),
                                       {QVXDbValue::Int32(seconds)}))
            << Database().GetLastError();
    }

    static constexpr const char* stationA = "{AAAAAAAA-0000-4000-8000-000000000001}";
    static constexpr const char* stationB = "{BBBBBBBB-0000-4000-8000-000000000002}";
    QVXDataStore m_other;
    QVXPatient m_patient;
};
} // namespace

TEST_P(QVXDataStorePatientLocksTest, OneWorkstationHoldsAPatientAndOnlyItUnlocks)
{
    // A patient without a key cannot be locked, and the attempt must leave no row behind.
    QVXPatient unsaved;
    EXPECT_EQ(m_dataStore.Lock(&unsaved, "editor"), DS_LOCK_FAILURE);
    EXPECT_EQ(CountRows("PatientLock"), 0);

    ASSERT_EQ(m_dataStore.Lock(&m_patient, "PF test"), DS_LOCK_SUCCESS) << m_dataStore.GetLastError();
    // Locking again from the holding station succeeds, so a holder may ask twice.
    EXPECT_EQ(m_dataStore.Lock(&m_patient, "PF test"), DS_LOCK_SUCCESS);
    EXPECT_EQ(m_other.Lock(&m_patient, "editor"), DS_LOCK_FAILURE);
    EXPECT_EQ(m_dataStore.CheckLockStatus(&m_patient), DS_LOCKED_BY_THIS_WORKSTATION);
    EXPECT_EQ(m_other.CheckLockStatus(&m_patient), DS_LOCKED_BY_OTHER_WORKSTATION);
    std::string lockText;
    // The text that the holder passed to Lock comes back through the second argument, so another
    // station can show what the patient is in use for.
    EXPECT_NE(m_other.IsPatientLocked(m_patient.GetKey().GetKey(), lockText), 0);
    EXPECT_EQ(lockText, "PF test");

    EXPECT_EQ(m_other.Unlock(&m_patient), DS_UNLOCK_FAILURE);
    EXPECT_EQ(m_dataStore.CheckLockStatus(&m_patient), DS_LOCKED_BY_THIS_WORKSTATION);
    EXPECT_EQ(m_dataStore.Unlock(&m_patient), DS_UNLOCK_SUCCESS);
    EXPECT_EQ(m_other.CheckLockStatus(&m_patient), DS_NOT_LOCKED);
    EXPECT_EQ(m_other.IsPatientLocked(m_patient.GetKey().GetKey(), lockText), 0);
    // The lock is already gone, and unlocking what is not locked is a failure, even for its former
    // holder.
    EXPECT_EQ(m_dataStore.Unlock(&m_patient), DS_UNLOCK_FAILURE);

    ASSERT_EQ(m_other.Lock(&m_patient, "editor"), DS_LOCK_SUCCESS);
    // Works on the key alone and removes the lock of the other station, which a plain Unlock
    // refused to do above.
    EXPECT_EQ(m_dataStore.UnlockAdministratively(m_patient.GetKey().GetKey()), DS_UNLOCK_SUCCESS);
    EXPECT_EQ(m_other.CheckLockStatus(&m_patient), DS_NOT_LOCKED);
}

TEST_P(QVXDataStorePatientLocksTest, OnlyALockItsHolderStoppedRenewingIsTakenOver)
{
    ASSERT_EQ(m_dataStore.Lock(&m_patient, "exercise test"), DS_LOCK_SUCCESS);
    // Within the timeout (600 s by default) the lock stays.
    AgeLock(300);
    EXPECT_EQ(m_other.Lock(&m_patient, "editor"), DS_LOCK_FAILURE);
    // A long test: the holder renews, and the lock never goes stale.
    AgeLock(900);
    // At 900 s the lock is past the timeout, but nobody has taken it, so its holder can still
    // renew it. Renewing sets the time afresh, and the next attempt by the other station fails.
    EXPECT_TRUE(m_dataStore.RenewLock(&m_patient));
    EXPECT_EQ(m_other.Lock(&m_patient, "editor"), DS_LOCK_FAILURE);

    // A holder that stopped renewing loses the lock to the next one asking.
    AgeLock(601);
    ASSERT_EQ(m_other.Lock(&m_patient, "editor"), DS_LOCK_SUCCESS);
    // The former holder must learn here that it lost the lock; renewing must not take it back from
    // the new holder.
    EXPECT_FALSE(m_dataStore.RenewLock(&m_patient));
    EXPECT_EQ(m_dataStore.CheckLockStatus(&m_patient), DS_LOCKED_BY_OTHER_WORKSTATION);
    EXPECT_EQ(m_dataStore.Unlock(&m_patient), DS_UNLOCK_FAILURE);
    EXPECT_EQ(m_other.CheckLockStatus(&m_patient), DS_LOCKED_BY_THIS_WORKSTATION);
}

TEST_P(QVXDataStorePatientLocksTest, ATimeoutBelowTheFloorCountsAsTheDefault)
{
    // The cast turns -5 into 4294967291. Read as an unsigned number of seconds, that would keep
    // the lock from going stale at 601 s, and the takeover below would fail.
    for (int configured : {0, -5, 1, 59})
    {
        SCOPED_TRACE(configured);
        PutSetting(dataStoreKey, "nPatientLockTimeout",
                   QVXSettingsValue::DWord(static_cast<uint32_t>(configured)));
        QVXDataStore third;
        ASSERT_EQ(third.OpenPatientDatabase(), DS_OPEN_SUCCESS) << third.GetLastError();
        third.SetLockStation(Key("{CCCCCCCC-0000-4000-8000-000000000003}"));
        ASSERT_EQ(m_dataStore.Lock(&m_patient, "PF test"), DS_LOCK_SUCCESS);
        // 120 s is longer than 0, 1 or 59, so a store that took those settings literally would
        // take the lock here. At 601 s the default of 600 has just passed.
        AgeLock(120);
        EXPECT_EQ(third.Lock(&m_patient, "editor"), DS_LOCK_FAILURE);
        AgeLock(601);
        EXPECT_EQ(third.Lock(&m_patient, "editor"), DS_LOCK_SUCCESS);
        // Frees the patient so that m_dataStore can lock it in the next round.
        EXPECT_EQ(third.Unlock(&m_patient), DS_UNLOCK_SUCCESS);
        third.Close();
    }
}

TEST_P(QVXDataStorePatientLocksTest, TwoWorkstationsRacingNeverBothHoldAPatient)
{
    // Adding 10 to the index gives the endings 10 to 25, two digits each, so the keys keep their
    // proper length.
    std::vector<QVXPatient> patients(16);
    for (size_t index = 0; index < patients.size(); ++index)
        patients[index].GetKey().SetKey("{5A1B2C3D-0000-4000-8000-0000000001" + std::to_string(10 + index) +
                                        "}");
    std::vector<int> wonByA(patients.size());
    std::vector<int> wonByB(patients.size());
    auto race = [&patients](QVXDataStore& store, std::vector<int>& won)
    {
        for (size_t index = 0; index < patients.size(); ++index)
            won[index] = store.Lock(&patients[index], "race") == DS_LOCK_SUCCESS ? 1 : 0;
    };
    // Each thread uses its own store and writes only its own result vector, which is read after
    // both joins, so the test itself needs no locking.
    std::thread first(race, std::ref(m_dataStore), std::ref(wonByA));
    std::thread second(race, std::ref(m_other), std::ref(wonByB));
    first.join();
    second.join();
    for (size_t index = 0; index < patients.size(); ++index)
        EXPECT_EQ(wonByA[index] + wonByB[index], 1) << index;
}

TEST_P(QVXDataStorePatientLocksTest, WithoutAWorkstationOrADatabaseNothingIsLocked)
{
    QVXDataStore nameless;
    ASSERT_EQ(nameless.OpenPatientDatabase(), DS_OPEN_SUCCESS) << nameless.GetLastError();
    QVXCapturedReports reports;
    EXPECT_EQ(nameless.Lock(&m_patient, "editor"), DS_LOCK_FAILURE);
    EXPECT_EQ(reports.Messages().size(), 1u);
    // This failure adds no message: the count checked further down is 2, one from Lock and one
    // from the closed store.
    EXPECT_EQ(nameless.Unlock(&m_patient), DS_UNLOCK_FAILURE);
    nameless.Close();

    m_other.Close();
    // A closed store answers "not locked", so a caller can tell this from a free patient only by
    // the message. TearDown closes the same store once more, which Close has to tolerate.
    EXPECT_EQ(m_other.CheckLockStatus(&m_patient), DS_NOT_LOCKED);
    ASSERT_EQ(reports.Messages().size(), 2u);
    EXPECT_NE(reports.Messages()[1].find("DataStore has not been opened."), std::string::npos);
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStorePatientLocksTest);
