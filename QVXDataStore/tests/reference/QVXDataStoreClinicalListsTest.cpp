/*
 * Checks how a QVXDataStore stores and loads the lists a clinic picks from, such as medications,
 * diagnoses, interpreting doctors and external devices, on each database backend. Most tests fill
 * a collection, store it, load it into a second collection and compare contents and order. Storing
 * a collection replaces its table as one unit, while doctors are stored one by one and devices are
 * put in with plain SQL. Sort order, and whether a second load adds to a collection or refills it,
 * differ between the lists, and the tests pin those differences down.
 */
#include "QVXDataStore.h"

#include "QVXDiagnosisCollection.h"
#include "QVXExternalDeviceCollection.h"
#include "QVXGXECGInterpsCollection.h"
#include "QVXGXStoppedReasonsCollection.h"
#include "QVXInterpDoctorsCollection.h"
#include "QVXMedicationCollection.h"
#include "QVXPatientDataStoreTest.h"
#include "QVXPostTestCommentCollection.h"
#include "QVXVisitAuxDataEntriesCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Serves the item types that have both a code and a description; the caller names the type, as it
// cannot be deduced from two strings.
template <typename Item> Item Coded(const std::string& code, const std::string& description)
{
    Item item;
    item.SetCode(code);
    item.SetDescription(description);
    return item;
}

// Keeps the collection's own order, so one comparison checks contents, duplicates and sorting
// together.
template <typename Collection> std::vector<std::string> Codes(const Collection& collection)
{
    std::vector<std::string> codes;
    for (const auto& item : collection.GetItems())
        codes.push_back(item.GetCode());
    return codes;
}

// Adds nothing to its base, but gives these tests a suite name of their own, which the
// instantiation at the end needs.
class QVXDataStoreClinicalListsTest : public QVXPatientDataStoreTest
{
};
} // namespace

TEST_P(QVXDataStoreClinicalListsTest, AListStoreReplacesTheWholeTable)
{
    QVXMedicationCollection medications;
    // Appended against the expected order, so a load that merely returned insertion order would
    // fail.
    medications.Append(Coded<QVXMedication>("M2", "salbutamol"));
    medications.Append(Coded<QVXMedication>("M1", "Ipratropium"));
    // Must come before the store: the old stamp is what lets Restamped tell that the store renewed
    // it.
    AgeStamps({"Medication"});
    ASSERT_EQ(m_dataStore.Store(&medications), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_FALSE(medications.IsModified());
    EXPECT_TRUE(Restamped("Medication"));

    QVXMedicationCollection loaded;
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    // The second load goes into the same collection on purpose. It appends its sorted rows after
    // the first four-item half, without sorting the whole anew, so callers need a fresh collection
    // to avoid duplicates.
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    // By description, letter case aside; loading twice gives every row twice.
    EXPECT_EQ(Codes(loaded), (std::vector<std::string>{"M1", "M2", "M1", "M2"}));
    EXPECT_TRUE(loaded.GetItemAs(0)->Exists());
    EXPECT_GT(loaded.GetItemAs(0)->GetID(), 0);

    // An empty collection is a valid list, not a request to do nothing: storing it clears the
    // table.
    QVXMedicationCollection empty;
    ASSERT_EQ(m_dataStore.Store(&empty), DS_STORE_SUCCESS);
    EXPECT_EQ(CountRows("Medication"), 0);

    // Post-test comments come by their code, diagnoses by description.
    QVXPostTestCommentCollection comments;
    // Codes and descriptions run in opposite directions here and in the diagnoses below. Sorting
    // by code gives A, B; sorting by description puts alpha first and gives B, A. The same data
    // therefore shows which field each list is sorted by.
    comments.Append(Coded<QVXPostTestComment>("B", "alpha"));
    comments.Append(Coded<QVXPostTestComment>("A", "beta"));
    ASSERT_EQ(m_dataStore.Store(&comments), DS_STORE_SUCCESS);
    QVXPostTestCommentCollection loadedComments;
    ASSERT_EQ(m_dataStore.Load(&loadedComments), DS_LOAD_SUCCESS);
    EXPECT_EQ(Codes(loadedComments), (std::vector<std::string>{"A", "B"}));
    QVXDiagnosisCollection diagnoses;
    diagnoses.Append(Coded<QVXDiagnosis>("A", "beta"));
    diagnoses.Append(Coded<QVXDiagnosis>("B", "alpha"));
    ASSERT_EQ(m_dataStore.Store(&diagnoses), DS_STORE_SUCCESS);
    QVXDiagnosisCollection loadedDiagnoses;
    ASSERT_EQ(m_dataStore.Load(&loadedDiagnoses), DS_LOAD_SUCCESS);
    EXPECT_EQ(Codes(loadedDiagnoses), (std::vector<std::string>{"B", "A"}));
}

TEST_P(QVXDataStoreClinicalListsTest, AListStoreThatFailsHalfWayLeavesTheTableAsItWas)
{
    QVXDiagnosisCollection diagnoses;
    diagnoses.Append(Coded<QVXDiagnosis>("J45", "Asthma"));
    ASSERT_EQ(m_dataStore.Store(&diagnoses), DS_STORE_SUCCESS);
    // From here the database turns down a diagnosis with the code BAD, which lets the store fail
    // at a chosen item.
    RefuseInsert("Diagnosis", "DiagnosisIDNum", "BAD");
    QVXDiagnosisCollection changed;
    // J44 is acceptable and comes first, so the failure strikes after the replacement has begun.
    // Finding only J45 afterwards proves that both the removal of the old row and the insert of
    // J44 were undone.
    changed.Append(Coded<QVXDiagnosis>("J44", "COPD"));
    changed.Append(Coded<QVXDiagnosis>("BAD", "Refused"));
    QVXCapturedReports reports;
    EXPECT_EQ(m_dataStore.Store(&changed), DS_STORE_FAILURE);
    EXPECT_EQ(reports.Messages().size(), 1u);
    // A failed store leaves the collection marked as modified, so the unsaved changes can still be
    // recognised.
    EXPECT_TRUE(changed.IsModified());
    QVXDiagnosisCollection loaded;
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    EXPECT_EQ(Codes(loaded), std::vector<std::string>{"J45"});

    // This data store was never opened, so even a valid collection is refused with a failure code.
    QVXDataStore closed;
    EXPECT_EQ(closed.Store(&changed), DS_STORE_FAILURE);
    // The cast picks one overload of Store, since a bare nullptr would fit several. The last
    // message must name the absent collection, although the data store is closed too.
    EXPECT_EQ(closed.Store(static_cast<QVXVisitAuxDataEntriesCollection*>(nullptr)), DS_STORE_FAILURE);
    EXPECT_EQ(reports.Messages().back(), "AuxDataEntriesCollection object does not exist.");
}

TEST_P(QVXDataStoreClinicalListsTest, InterpretingDoctorsAreFilteredByType)
{
    // Two doctors share type 1, and thereby the name "Doctor 1", so the filter has something to
    // count and equal names must be accepted.
    for (int type : {0, 1, 1})
    {
        QVXInterpDoctor doctor;
        doctor.SetName("Doctor " + std::to_string(type));
        doctor.SetType(type);
        doctor.SetStatementFileName("statements.txt");
        doctor.SetLimitFileName("limits.txt");
        doctor.SetDegreeFileName("degree.txt");
        doctor.SetBdrFileName("bdr.txt");
        ASSERT_EQ(m_dataStore.Store(&doctor), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        QVXInterpDoctor loaded;
        // Store has put the new key into the doctor; that key alone finds the row again.
        loaded.SetKey(doctor.GetKey());
        ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
        EXPECT_EQ(loaded.GetName(), doctor.GetName());
        EXPECT_EQ(loaded.GetBdrFileName(), "bdr.txt");
        EXPECT_EQ(loaded.GetType(), type);
    }
    const struct
    {
        int32_t filter;
        DS_LOAD_RETURN result;
        int count;
    } cases[] = {{3, DS_LOAD_SUCCESS, 3}, {1, DS_LOAD_SUCCESS, 2}, {2, DS_LOAD_FAILURE, 0}};
    for (const auto& test : cases)
    {
        QVXInterpDoctorsCollection doctors;
        doctors.SetDoctorType(test.filter);
        EXPECT_EQ(m_dataStore.Load(&doctors), test.result) << test.filter;
        EXPECT_EQ(doctors.GetCount(), test.count) << test.filter;
        EXPECT_EQ(doctors.Exists(), test.result == DS_LOAD_SUCCESS);
    }
    QVXInterpDoctor unkeyed;
    // Marked as existing but without a key, the doctor has no row to update, and Store answers
    // with the code for that instead of inserting.
    unkeyed.SetExists(true);
    EXPECT_EQ(m_dataStore.Store(&unkeyed), DS_STORE_INTERP_DOCTOR_NOT_FOUND);
}

TEST_P(QVXDataStoreClinicalListsTest, PhraseListsAndAuxiliaryDataRoundTrip)
{
    QVXGXStoppedReasonsCollection reasons;
    // The mixed case is deliberate. Descending without regard to case gives Fatigue, Dyspnea,
    // chest pain; a plain byte comparison would put the lower-case "chest pain" first.
    for (const char* text : {"Fatigue", "chest pain", "Dyspnea"})
    {
        QVXGXStoppedReason reason;
        reason.SetDescription(text);
        reasons.Append(reason);
    }
    ASSERT_EQ(m_dataStore.Store(&reasons), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    QVXGXStoppedReasonsCollection loaded;
    // The order is a property of the collection and has to be set before the load that uses it.
    loaded.GetSort().SetDescending(true);
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.GetItemAs(0)->GetDescription(), "Fatigue");
    EXPECT_EQ(loaded.GetItemAs(2)->GetDescription(), "chest pain");
    // The text part of the key stays empty on a loaded reason.
    EXPECT_TRUE(loaded.GetItemAs(0)->GetKey().GetKey().empty());

    QVXGXECGInterpsCollection interpretations;
    QVXGXECGInterp interpretation;
    interpretation.SetDescription("Sinus rhythm");
    interpretations.Append(interpretation);
    ASSERT_EQ(m_dataStore.Store(&interpretations), DS_STORE_SUCCESS);
    // The numeric id is read from the table itself, then used to load that one phrase by key. The
    // recordset stands on its first row as soon as it is open.
    QVXRecordset row(Database());
    ASSERT_TRUE(row.Open("SELECT GXECGInterpID FROM GXECGInterp"));
    QVXGXECGInterp single;
    single.GetKey().SetKey(row.GetInt32("GXECGInterpID"));
    ASSERT_EQ(m_dataStore.Load(&single), DS_LOAD_SUCCESS);
    EXPECT_EQ(single.GetDescription(), "Sinus rhythm");

    QVXVisitAuxDataEntriesCollection entries;
    QVXVisitAuxData entry;
    entry.SetID(4);
    entry.SetLabel("Smoker");
    entry.SetShow(true);
    entry.SetPersistent(true);
    entries.Append(entry);
    ASSERT_EQ(m_dataStore.Store(&entries), DS_STORE_SUCCESS);
    EXPECT_TRUE(entries.Exists());
    QVXVisitAuxDataEntriesCollection loadedEntries;
    ASSERT_EQ(m_dataStore.Load(&loadedEntries), DS_LOAD_SUCCESS);
    // Unlike the medication list, this collection is refilled by a second load: the count stays at
    // 1 instead of growing to 2.
    ASSERT_EQ(m_dataStore.Load(&loadedEntries), DS_LOAD_SUCCESS);
    ASSERT_EQ(loadedEntries.GetCount(), 1);
    const QVXVisitAuxData& loadedEntry = *loadedEntries.GetItemAs(0);
    EXPECT_EQ(loadedEntry.GetID(), 4);
    EXPECT_EQ(loadedEntry.GetLabel(), "Smoker");
    EXPECT_TRUE(loadedEntry.GetShow());
    // Never set on the entry, so it must come back false between two flags that are true; a mix-up
    // of the three columns would show.
    EXPECT_FALSE(loadedEntry.GetRequired());
    EXPECT_TRUE(loadedEntry.GetPersistent());
}

TEST_P(QVXDataStoreClinicalListsTest, DevicesLoadWithTheirChannelsOrWithout)
{
    // Both parents are written with fixed ids, so the channel below can refer to device 7. The
    // bike has no channel, which proves that a device without any is still loaded.
    Run("INSERT INTO ExternalDevice (ExternalDeviceID, ExternalDeviceName, ExternalDeviceType, "
        "ExternalDeviceDLL, "
        "ExternalDeviceBaudRate, ExternalDeviceDataBits, ExternalDeviceStopBits, ExternalDeviceParity, "
        "ExternalDeviceFlowControl) VALUES (7, 'Oximeter', 4, 'oxi.so', 9600, 8, 1, 0, 2), (8, 'Bike', 5, "
        "'bike.so', 0, 0, 0, 0, 0)");
    // No id is given for the channel, so the database assigns one, checked at the end. The
    // fractional minimum and the negative ParamsDefID would expose a column read as a whole or
    // unsigned number.
    Run("INSERT INTO ExternalDeviceChannel (ExternalDeviceID, ExternalDeviceChannelIOMode, "
        "ExternalDeviceChannelMin, "
        "ExternalDeviceChannelMax, ExternalDeviceChannelUnitsPerVolt, ParamsDefID) VALUES (7, 2, 50.5, 100, "
        "12.5, "
        "-3)");
    QVXExternalDeviceCollection devices;
    ASSERT_EQ(m_dataStore.Load(&devices), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    ASSERT_EQ(devices.GetCount(), 2);
    // Devices come by name, so Bike precedes Oximeter although its id, 8, is the higher. The
    // reference points into the collection, which must outlive it and stay unchanged meanwhile.
    const QVXExternalDevice& bike = *devices.GetItemAs(0);
    EXPECT_EQ(bike.GetName(), "Bike");
    EXPECT_EQ(bike.GetChannels().GetCount(), 0);
    const QVXExternalDevice& oximeter = *devices.GetItemAs(1);
    EXPECT_EQ(oximeter.GetBaudRate(), 9600);
    EXPECT_EQ(oximeter.GetDataBits(), 8);
    EXPECT_EQ(oximeter.GetFlowControl(), 2);
    EXPECT_EQ(oximeter.GetDLL(), "oxi.so");
    ASSERT_EQ(oximeter.GetChannels().GetCount(), 1);
    const QVXExternalDeviceChannel& channel = *oximeter.GetChannels().GetItemAs(0);
    EXPECT_EQ(channel.GetIOMode(), 2);
    EXPECT_EQ(channel.GetMin(), 50.5);
    EXPECT_EQ(channel.GetUnitsPerVolt(), 12.5);
    EXPECT_EQ(channel.GetParamsDefID(), -3);
    EXPECT_GT(channel.GetKey().GetLongKey(), 0);
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStoreClinicalListsTest);
