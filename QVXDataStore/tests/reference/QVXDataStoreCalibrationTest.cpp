/*
 * Exercises how a QVXDataStore keeps calibrations, hardware defaults and external device
 * calibrations, once per database backend. Helpers build a record, store it and load it back by
 * workstation and time; raw SQL then shows what really reached the tables. The rule behind most
 * checks is that a calibration is in force from its own time until the next one of the same
 * workstation, so a load looks backwards from the time asked for and housekeeping spares the
 * newest. A record's Exists flag steers Store between adding a row and updating one, so several
 * tests set it by hand.
 */
#include "QVXDataStore.h"

#include "QVXCalibrationDefaultsRecord.h"
#include "QVXCalibrationRecord.h"
#include "QVXCapturedReports.h"
#include "QVXExtDeviceCalRecord.h"
#include "QVXPatientDataStoreTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const char* const stationA = "{AAAAAAAA-0000-4000-8000-000000000001}";
const char* const stationB = "{BBBBBBBB-0000-4000-8000-000000000002}";

class QVXDataStoreCalibrationTest : public QVXPatientDataStoreTest
{
protected:
    // An empty station leaves the workstation key unset, which reaches the table as a NULL
    // WorkstationGUID. The N2 calibration time is given the same value as the calibration time, so
    // a test can tell from either which record came back.
    QVXCalibrationRecord MakeCalibration(const std::string& station, const QVXOleDateTime& time)
    {
        QVXCalibrationRecord record;
        if (!station.empty())
            record.GetWorkstation().GetKey().SetKey(station);
        record.SetCalibrationDateTime(time);
        record.GetHardware().SetHardwareID(4);
        record.SetTemperature(22.5);
        record.SetSpiroExpFactor(1.0125);
        record.SetO2GroundV(-0.25);
        record.SetAnalyzerCalcType(2);
        record.SetHwSerialNum("HW-9");
        record.SetN2CalTime(time);
        record.SetFOTCoheranceData({0.5, 0.75, 1.0});
        return record;
    }

    // Takes a copy and returns it, because the data store writes the new key into the record it is
    // given. A caller that wants to update the row later must keep the returned record, not the
    // one passed in. EXPECT is used since a fatal ASSERT cannot stand in a function that returns a
    // value.
    QVXCalibrationRecord Store(QVXCalibrationRecord record)
    {
        EXPECT_EQ(m_dataStore.Store(&record), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return record;
    }

    // The record carries the question in and the answer out: its station and time select the row,
    // and a successful load overwrites that time with the calibration's own.
    QVXCalibrationRecord LoadAt(const std::string& station, const QVXOleDateTime& time,
                                DS_LOAD_RETURN expected)
    {
        QVXCalibrationRecord record;
        record.GetWorkstation().GetKey().SetKey(station);
        record.SetCalibrationDateTime(time);
        EXPECT_EQ(m_dataStore.LoadCalRec(&record), expected);
        return record;
    }

    // Writes a column behind the data store's back. There is no WHERE, so each row of Calibration
    // gets the same bytes; use it only where that is wanted. The column name is joined into the
    // SQL because an identifier cannot be bound as a parameter, while the bytes are bound.
    void SetBlob(const std::string& column, const std::vector<uint8_t>& bytes)
    {
        QVXBlobData blob;
        if (!bytes.empty())
            blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(Database().Execute("UPDATE Calibration SET " + column + " = ?", {QVXDbValue::Blob(blob)}))
            << Database().GetLastError();
    }

    const QVXOleDateTime monday{2024, 4, 8, 9, 15, 0};
    const QVXOleDateTime tuesday{2024, 4, 9, 9, 15, 0};
    const QVXOleDateTime wednesday{2024, 4, 10, 9, 15, 0};
};
} // namespace

TEST_P(QVXDataStoreCalibrationTest, TheCalibrationInForceAtATimeIsLoaded)
{
    const QVXCalibrationRecord first = Store(MakeCalibration(stationA, monday));
    EXPECT_FALSE(first.GetKey().GetKey().empty());
    QVXCalibrationRecord second = MakeCalibration(stationA, wednesday);
    // The flag has to be set before the concentration, as it selects which of the two gas sets the
    // setter and getter work on.
    second.SetGasConc2Flag(1);
    second.SetCO2RefGasConc(5.05);
    second.SetTemperature(24.0);
    second = Store(second);
    EXPECT_NE(second.GetKey().GetKey(), first.GetKey().GetKey());

    // One second before Monday's 09:15:00 nothing is in force yet, while a load at exactly
    // 09:15:00 succeeds: the start of a calibration's time is inclusive.
    LoadAt(stationA, QVXOleDateTime(2024, 4, 8, 9, 14, 59), DS_LOAD_FAILURE);
    const QVXCalibrationRecord atMonday = LoadAt(stationA, monday, DS_LOAD_SUCCESS);
    EXPECT_EQ(atMonday.GetTemperature(), 22.5);
    EXPECT_TRUE(atMonday.Exists());
    // Midnight on Thursday has no calibration of its own, so Wednesday's answers. The temperature
    // of 24.0 and the returned time both tell it from Monday's 22.5.
    QVXCalibrationRecord atThursday = LoadAt(stationA, QVXOleDateTime(2024, 4, 11, 0, 0, 0), DS_LOAD_SUCCESS);
    EXPECT_EQ(atThursday.GetTemperature(), 24.0);
    EXPECT_EQ(atThursday.GetCalibrationDateTime(), wednesday);
    EXPECT_EQ(atThursday.GetSpiroExpFactor(), 1.0125);
    EXPECT_EQ(atThursday.GetO2GroundV(), -0.25);
    EXPECT_EQ(atThursday.GetAnalyzerCalcType(), 2);
    EXPECT_EQ(atThursday.GetHwSerialNum(), "HW-9");
    EXPECT_EQ(atThursday.GetN2CalTime(), wednesday);
    EXPECT_EQ(atThursday.GetHardware().GetHardwareID(), 4);
    EXPECT_EQ(atThursday.GetFOTCoheranceData(), (std::vector<double>{0.5, 0.75, 1.0}));
    // The second set of reference gases took the value; the first kept its own.
    EXPECT_EQ(atThursday.GetCO2RefGasConc(), 5.05);
    // The expected value comes from a fresh record instead of a literal, so this check holds even
    // if the default concentration is changed.
    const double firstSet = QVXCalibrationRecord().GetCO2RefGasConc();
    atThursday.SetGasConc2Flag(0);
    EXPECT_EQ(atThursday.GetCO2RefGasConc(), firstSet);
    LoadAt(stationB, wednesday, DS_LOAD_FAILURE);

    // Starting with three blank records proves that the load replaces the contents: two come back,
    // not five. Both ends of the range count, and the newest is first.
    std::vector<QVXCalibrationRecord> range(3);
    EXPECT_EQ(m_dataStore.LoadCalRecs(first.GetWorkstation().GetKey(), monday, wednesday, range),
              DS_LOAD_SUCCESS);
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(range[0].GetCalibrationDateTime(), wednesday);
    // Swapped bounds are not put in order; they match nothing, and a failed load also empties the
    // vector.
    EXPECT_EQ(m_dataStore.LoadCalRecs(first.GetWorkstation().GetKey(), wednesday, monday, range),
              DS_LOAD_FAILURE);
    EXPECT_TRUE(range.empty());
    // The vector is filled again so that finding it empty after the next call means something. A
    // blank workstation key fails instead of matching every station.
    range.resize(2);
    EXPECT_EQ(m_dataStore.LoadCalRecs(QVXStoreKey(), monday, wednesday, range), DS_LOAD_FAILURE);
    EXPECT_TRUE(range.empty());
}

TEST_P(QVXDataStoreCalibrationTest, AnUpdateLeavesWhatTheRecordDoesNotHold)
{
    QVXCalibrationRecord record = Store(MakeCalibration("", monday));
    EXPECT_EQ(CountRows("Calibration", " WHERE WorkstationGUID IS NULL"), 1);
    // The record in memory knows nothing of these two bytes, so the update below has to leave the
    // column alone.
    SetBlob("FlowCalSourceData", {1, 2});
    // The two blanks are treated differently: an unset date keeps the stored N2CalTime, whereas an
    // empty coherence list overwrites the stored values with a blob of length 0.
    record.SetN2CalTime(QVXOleDateTime());
    record.SetFOTCoheranceData({});
    record.SetTemperature(19.0);
    record.SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&record), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_EQ(CountRows("Calibration", " WHERE N2CalTime IS NOT NULL AND Temperature = 19"), 1);
    QVXRecordset row(Database());
    ASSERT_TRUE(row.Open("SELECT FlowCalSourceData, FOTCoheranceData FROM Calibration"));
    EXPECT_EQ(Bytes(row.GetBlob("FlowCalSourceData")), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(row.GetBlob("FOTCoheranceData").GetLength(), 0u);
    row.Close();

    // A coherence blob with a remainder gives the whole values only.
    Run("UPDATE Calibration SET WorkstationGUID = '" + std::string(stationA) + "'");
    SetBlob("FlowCalSourceData", {});
    // Twenty bytes hold two eight-byte doubles, low byte first, and four bytes over: 20 / 8 = 2,
    // remainder 4. The load gives 1.0 and -1.0 and drops the tail.
    SetBlob("FOTCoheranceData", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF, 1, 2, 3, 4});
    EXPECT_EQ(LoadAt(stationA, monday, DS_LOAD_SUCCESS).GetFOTCoheranceData(),
              (std::vector<double>{1.0, -1.0}));

    QVXCalibrationRecord keyless = MakeCalibration(stationA, tuesday);
    // Claiming to exist without a key sends Store down the update path with no row to hit. It must
    // report that, not insert, and must leave the record as it was.
    keyless.SetExists(true);
    EXPECT_EQ(m_dataStore.Store(&keyless), DS_STORE_CALIBRATION_NOT_FOUND);
    EXPECT_TRUE(keyless.GetKey().GetKey().empty());
    EXPECT_EQ(keyless.GetTemperature(), 22.5);
}

TEST_P(QVXDataStoreCalibrationTest, DefaultsAndExternalDeviceCalibrationsRoundTrip)
{
    // Models above those in use: a fresh database has no defaults for them.
    QVXCalibrationDefaultsRecord defaults;
    defaults.HardwareID = 107;
    defaults.SpiroExpFactorDflt = 1.01;
    defaults.CO2CalCountU = 12;
    defaults.SyringeDflt = 3.0;
    ASSERT_EQ(m_dataStore.Store(&defaults), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    QVXCalibrationDefaultsRecord loaded;
    // HardwareID is the lookup key of the defaults, so it is filled in before the load.
    loaded.HardwareID = 107;
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    EXPECT_EQ(loaded.SpiroExpFactorDflt, 1.01);
    EXPECT_EQ(loaded.CO2CalCountU, 12);
    EXPECT_EQ(loaded.SyringeDflt, 3.0);
    QVXCalibrationDefaultsRecord missing;
    missing.HardwareID = 108;
    missing.SetExists(true);
    EXPECT_EQ(m_dataStore.Load(&missing), DS_LOAD_FAILURE);
    EXPECT_FALSE(missing.Exists());
    // The failed load cleared the flag, so it is set again; without it Store would add a row for
    // model 108 instead of looking for one to update.
    missing.SetExists(true);
    EXPECT_EQ(m_dataStore.Store(&missing), DS_STORE_DEFINITION_NOT_FOUND);

    QVXExtDeviceCalRecord external;
    external.GetWorkstation().GetKey().SetKey(stationA);
    external.SetCalibrationDateTime(monday);
    external.SetTreadmillExternalDeviceID(31);
    external.GetGrade() = {tuesday, 1.5, -0.5, 2.0, 10.0};
    // Only the gain is set and the date stays blank, which is stored as NULL and must come back as
    // a date that is not valid.
    external.GetSpO2().gain = 0.98;
    ASSERT_EQ(m_dataStore.Store(&external), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_EQ(CountRows("ExternalDeviceCalibration", " WHERE SpO2Date IS NULL"), 1);
    QVXExtDeviceCalRecord found;
    found.GetWorkstation().GetKey().SetKey(stationA);
    // Stored for Monday and asked for on Tuesday: external device calibrations follow the same
    // backward lookup.
    found.SetCalibrationDateTime(tuesday);
    ASSERT_EQ(m_dataStore.Load(&found), DS_LOAD_SUCCESS);
    EXPECT_EQ(found.GetTreadmillExternalDeviceID(), 31);
    EXPECT_EQ(found.GetGrade(), external.GetGrade());
    EXPECT_EQ(found.GetSpO2().gain, 0.98);
    EXPECT_NE(found.GetSpO2().date.GetStatus(), QVXOleDateTime::Status::Valid);
}

TEST_P(QVXDataStoreCalibrationTest, HousekeepingDeletesTheOldestButNeverTheOneInForce)
{
    // Starting at -1 shows that the call writes the 0 itself. With no rows it returns false and
    // leaves the date argument untouched.
    int count = -1;
    QVXOleDateTime oldest = tuesday;
    EXPECT_FALSE(m_dataStore.GetCalibrationInfo(count, oldest));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(oldest, tuesday);

    Store(MakeCalibration(stationB, monday));
    Store(MakeCalibration(stationA, monday));
    Store(MakeCalibration(stationA, monday));
    Store(MakeCalibration(stationA, tuesday));
    Store(MakeCalibration(stationA, wednesday));
    EXPECT_TRUE(m_dataStore.GetCalibrationInfo(count, oldest));
    EXPECT_EQ(count, 5);
    // The oldest date comes back without its time of day: 09:15 on 8 April becomes midnight.
    EXPECT_EQ(oldest, QVXOleDateTime(2024, 4, 8, 0, 0, 0));

    // B's only calibration is in force; of A's, the two oldest go.
    EXPECT_EQ(m_dataStore.DeleteCalibrationByCount(2), 2);
    EXPECT_EQ(CountRows("Calibration", " WHERE WorkstationGUID = '" + std::string(stationB) + "'"), 1);
    EXPECT_EQ(CountRows("Calibration"), 3);
    // Station A's Tuesday row lies exactly on the cutoff and is kept; station B's is older but in
    // force. With the 2025 cutoff Tuesday's goes too, while Wednesday's stays as A's newest.
    EXPECT_EQ(m_dataStore.DeleteCalibrationByDate(tuesday), 0);
    EXPECT_EQ(m_dataStore.DeleteCalibrationByDate(QVXOleDateTime(2025, 1, 1, 0, 0, 0)), 1);
    EXPECT_EQ(
        CountRows("Calibration", " WHERE CalibrationDateTime = '2024-04-10 09:15:00' OR WorkstationGUID = '" +
                                     std::string(stationB) + "'"),
        2);

    QVXExtDeviceCalRecord external;
    external.GetWorkstation().GetKey().SetKey(stationA);
    for (const QVXOleDateTime& time : {monday, tuesday})
    {
        external.SetCalibrationDateTime(time);
        // Clearing the flag makes the second pass add a row; otherwise it would update the one
        // stored for Monday.
        external.SetExists(false);
        ASSERT_EQ(m_dataStore.Store(&external), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    }
    m_dataStore.DeleteExternalDeleteCalibration(QVXOleDateTime(2025, 1, 1, 0, 0, 0));
    // Both rows lie before the cutoff, yet one remains, since the calibration in force is spared
    // here as well.
    EXPECT_EQ(CountRows("ExternalDeviceCalibration"), 1);
}

// TEST_P bodies run only through an instantiation, so a new fixture needs its own line like this.
QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStoreCalibrationTest);
