// A visit's gas-exchange test with its windows and exclusions, its
// gas-exchange predicted values, and its log.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXLoadProtocol.h"
#include "QVXStoreProtocol.h"

#include "QVXGXPredicteds.h"
#include "QVXGXTest.h"
#include "QVXVisit.h"
#include "QVXVisitLogEntriesCollection.h"

#include <functional>
#include <limits>
#include <optional>
#include <span>

namespace
{
// Breath detection mode 4 is no longer offered; tests stored with it are
// read with mode 6.
constexpr int16_t retiredBreathDetectMode = 4;
constexpr int16_t replacingBreathDetectMode = 6;

// Ties a GXTest column to the getter and setter of the same value. ReadGXTest and WriteGXTest both
// loop over the tables built from it, so an entry added to a table is read and written without
// further code, and one removed is neither.
template <typename Value> struct QVXGXTestField
{
    const char* column;
    Value (QVXGXTest::*get)() const;
    void (QVXGXTest::*set)(Value);
};

// Read through ReadCalculationInput, with 0.0 for a missing number. The last five columns also
// stand in breathLimits, which replaces that 0.0 afterwards.
const QVXGXTestField<double> testDoubles[] = {
    {"GXTestExRampWatts", &QVXGXTest::GetExRampWatts, &QVXGXTest::SetExRampWatts},
    {"GXTestExRampMETs", &QVXGXTest::GetExRampMETs, &QVXGXTest::SetExRampMETs},
    {"GXTestExRampSpeed", &QVXGXTest::GetExRampSpeed, &QVXGXTest::SetExRampSpeed},
    {"GXTestExternalDeadspace", &QVXGXTest::GetExternalDeadspace, &QVXGXTest::SetExternalDeadspace},
    {"GXTestMechDeadspace", &QVXGXTest::GetMechDeadspace, &QVXGXTest::SetMechDeadspace},
    {"O2KAMarkerTime", &QVXGXTest::GetO2KAMarkerTime, &QVXGXTest::SetO2KAMarkerTime},
    {"O2KBMarkerTime", &QVXGXTest::GetO2KBMarkerTime, &QVXGXTest::SetO2KBMarkerTime},
    {"O2KCMarkerTime", &QVXGXTest::GetO2KCMarkerTime, &QVXGXTest::SetO2KCMarkerTime},
    {"O2KDMarkerTime", &QVXGXTest::GetO2KDMarkerTime, &QVXGXTest::SetO2KDMarkerTime},
    {"FlowTemperature", &QVXGXTest::GetFlowTemperature, &QVXGXTest::SetFlowTemperature},
    {"GXTestMaxRER", &QVXGXTest::GetMaxRER, &QVXGXTest::SetMaxRER},
    {"GXTestMinRER", &QVXGXTest::GetMinRER, &QVXGXTest::SetMinRER},
    {"GXTestMinTidalVol", &QVXGXTest::GetMinTidalVol, &QVXGXTest::SetMinTidalVol},
    {"GXTestMinVCO2", &QVXGXTest::GetMinVCO2, &QVXGXTest::SetMinVCO2},
    {"GXTestMinVO2", &QVXGXTest::GetMinVO2, &QVXGXTest::SetMinVO2},
};

// A breath limit read as missing is the one a new test starts with: as 0,
// a maximum RER would leave the test without a single breath.
constexpr int32_t canopyScriptType = 2;
// The fallback for one breath limit, in two variants picked by script type. In the table below
// only GXTestMinTidalVol differs: 50.0 for a new test, 0.0 for a new canopy test. The columns must
// also be in testDoubles, since this table has no getter and fills in missing values only.
struct BreathLimit
{
    const char* column;
    void (QVXGXTest::*set)(double);
    double newTest;
    double newCanopyTest;
};
const BreathLimit breathLimits[] = {
    {"GXTestMaxRER", &QVXGXTest::SetMaxRER, QVXGXTest::DefaultMaxRER, QVXGXTest::DefaultMaxRER},
    {"GXTestMinRER", &QVXGXTest::SetMinRER, QVXGXTest::DefaultMinRER, QVXGXTest::DefaultMinRER},
    {"GXTestMinTidalVol", &QVXGXTest::SetMinTidalVol, 50.0, 0.0},
    {"GXTestMinVCO2", &QVXGXTest::SetMinVCO2, QVXGXTest::DefaultMinVCO2, QVXGXTest::DefaultMinVCO2},
    {"GXTestMinVO2", &QVXGXTest::SetMinVO2, QVXGXTest::DefaultMinVO2, QVXGXTest::DefaultMinVO2},
};

// GXTestScriptType is among these, so this table has to be read before the breath limits are
// chosen.
const QVXGXTestField<int32_t> testIntegers[] = {
    {"GXTestExRampTime", &QVXGXTest::GetExRampTime, &QVXGXTest::SetExRampTime},
    {"GXTestExRampFreewheelTime", &QVXGXTest::GetExRampFreewheelTime, &QVXGXTest::SetExRampFreewheelTime},
    {"GXTestScriptType", &QVXGXTest::GetScriptType, &QVXGXTest::SetScriptType},
    {"GXTestBorgScale", &QVXGXTest::GetBorgScale, &QVXGXTest::SetBorgScale},
    {"GXTestBPFreq", &QVXGXTest::GetBPFreq, &QVXGXTest::SetBPFreq},
    {"Zone1Lo", &QVXGXTest::GetZone1Lo, &QVXGXTest::SetZone1Lo},
    {"Zone1Hi", &QVXGXTest::GetZone1Hi, &QVXGXTest::SetZone1Hi},
    {"ExerScriptHiTrainingZone", &QVXGXTest::GetExerScriptHiTrainingZone,
     &QVXGXTest::SetExerScriptHiTrainingZone},
    {"ExerScriptLoFatZone", &QVXGXTest::GetExerScriptLoFatZone, &QVXGXTest::SetExerScriptLoFatZone},
    {"ExerScriptLoTrainingZone", &QVXGXTest::GetExerScriptLoTrainingZone,
     &QVXGXTest::SetExerScriptLoTrainingZone},
    {"ExerScriptHiFatZone", &QVXGXTest::GetExerScriptHiFatZone, &QVXGXTest::SetExerScriptHiFatZone},
};

// Seconds from the test start.
const QVXGXTestField<int32_t> testElapsedTimes[] = {
    {"StartExerciseTime", &QVXGXTest::GetStartExerciseTime, &QVXGXTest::SetStartExerciseTime},
    {"StartRecoveryTime", &QVXGXTest::GetStartRecoveryTime, &QVXGXTest::SetStartRecoveryTime},
    {"ATElapsedTime", &QVXGXTest::GetATElapsedTime, &QVXGXTest::SetATElapsedTime},
    {"RCElapsedTime", &QVXGXTest::GetRCElapsedTime, &QVXGXTest::SetRCElapsedTime},
};

// Read as bytes but written with SetInt32; the widening loses nothing.
const QVXGXTestField<uint8_t> testBytes[] = {
    {"HardwareID", &QVXGXTest::GetHardwareID, &QVXGXTest::SetHardwareID},
    {"PortableCal", &QVXGXTest::GetPortableCal, &QVXGXTest::SetPortableCal},
    {"PortablePneumotachType", &QVXGXTest::GetPortablePneumotachType, &QVXGXTest::SetPortablePneumotachType},
    {"ExConExerStoppedBy", &QVXGXTest::GetExConExerStoppedBy, &QVXGXTest::SetExConExerStoppedBy},
};

// Stored as numbers: anything but 0 reads as true, and writing gives back 1 or 0, so another
// nonzero value becomes 1 at the next store.
const QVXGXTestField<bool> testFlags[] = {
    {"GXTestExRamp", &QVXGXTest::GetExRamp, &QVXGXTest::SetExRamp},
    {"GXTestNICO", &QVXGXTest::GetNICO, &QVXGXTest::SetNICO},
    {"GXTestFVL", &QVXGXTest::GetFVL, &QVXGXTest::SetFVL},
    {"ATPlacedByHand", &QVXGXTest::IsATPlacedByHand, &QVXGXTest::SetATPlacedByHand},
    {"RCPlacedByHand", &QVXGXTest::IsRCPlacedByHand, &QVXGXTest::SetRCPlacedByHand},
};

// Texts have their own struct because their getter returns a const reference and their setter
// takes one, which the by-value signatures of QVXGXTestField do not match.
struct QVXGXTestText
{
    const char* column;
    const std::string& (QVXGXTest::*get)() const;
    void (QVXGXTest::*set)(const std::string&);
};

const QVXGXTestText testTexts[] = {
    {"GXTestExProtocolName", &QVXGXTest::GetProtocolName, &QVXGXTest::SetProtocolName},
    {"GXTestScriptName", &QVXGXTest::GetScriptName, &QVXGXTest::SetScriptName},
    {"ExConsult", &QVXGXTest::GetExConsult, &QVXGXTest::SetExConsult},
    {"ExConECGInterpPre", &QVXGXTest::GetExConECGInterpPre, &QVXGXTest::SetExConECGInterpPre},
    {"ExConECGInterpExer", &QVXGXTest::GetExConECGInterpExer, &QVXGXTest::SetExConECGInterpExer},
    {"ExConECGInterpPost", &QVXGXTest::GetExConECGInterpPost, &QVXGXTest::SetExConECGInterpPost},
    {"ExConExerStoppedReason", &QVXGXTest::GetExConExerStoppedReason, &QVXGXTest::SetExConExerStoppedReason},
    {"ExerScript", &QVXGXTest::GetExerScript, &QVXGXTest::SetExerScript},
};

// The inputs, by their index in the test.
const char* const inputColumns[QVXGXTest::GXInputCount] = {
    "GXTestBikeIn", "GXTestTreadmillIn", "GXTestBPIn", "GXTestHRIn", "GXTestPulseOxIn", "GXTestECGIn",
};

// The predicted values a GXPredicted row holds, by column; HR and VE_BTPS
// are written through the readers that know the test's script type.
struct QVXGXPredictedValue
{
    const char* column;
    // A pointer to the data member itself, so reading and writing through the table pass by any
    // getter or setter logic.
    double QVXGXPredicteds::*value;
};

// One table serves the row reader of Load and the row writer of Store, which keeps the two
// directions on the same columns.
const QVXGXPredictedValue predictedValues[] = {
    {"BP_systolic", &QVXGXPredicteds::BP_systolic},
    {"HR", &QVXGXPredicteds::HR},
    {"METSBike", &QVXGXPredicteds::METSBike},
    {"METSTreadmill", &QVXGXPredicteds::METSTreadmill},
    {"RatePresPd", &QVXGXPredicteds::RatePresPd},
    {"VE_BTPS", &QVXGXPredicteds::VE_BTPS},
    {"VO2Bike_kg", &QVXGXPredicteds::VO2Bike_kg},
    {"VO2Treadmill_kg", &QVXGXPredicteds::VO2Treadmill_kg},
    {"VO2Bike_mLmin", &QVXGXPredicteds::VO2Bike_mLmin},
    {"VO2Treadmill_mLmin", &QVXGXPredicteds::VO2Treadmill_mLmin},
    {"VO2HRBike", &QVXGXPredicteds::VO2HRBike},
    {"VO2HRTreadmill", &QVXGXPredicteds::VO2HRTreadmill},
    {"VCO2Bike", &QVXGXPredicteds::VCO2Bike},
    {"VCO2Treadmill", &QVXGXPredicteds::VCO2Treadmill},
    {"TrueO2Bike", &QVXGXPredicteds::TrueO2Bike},
    {"TrueO2Treadmill", &QVXGXPredicteds::TrueO2Treadmill},
    {"TrueCO2Bike", &QVXGXPredicteds::TrueCO2Bike},
    {"TrueCO2Treadmill", &QVXGXPredicteds::TrueCO2Treadmill},
    {"VEVO2Bike", &QVXGXPredicteds::VEVO2Bike},
    {"VEVO2Treadmill", &QVXGXPredicteds::VEVO2Treadmill},
    {"VEVCO2Bike", &QVXGXPredicteds::VEVCO2Bike},
    {"VEVCO2Treadmill", &QVXGXPredicteds::VEVCO2Treadmill},
    {"REE_KCalDay", &QVXGXPredicteds::REE_KCalDay},
    {"REE_m2hr", &QVXGXPredicteds::REE_m2hr},
    {"Speed_KPH", &QVXGXPredicteds::Speed_KPH},
    {"BikeWatts", &QVXGXPredicteds::BikeWatts},
    {"TreadmillWatts", &QVXGXPredicteds::TreadmillWatts},
};

QVXStoreKey NullableKey(const QVXDbRow& row, const char* column)
{
    QVXStoreKey key;
    // A null column leaves the key as it was constructed, so it is never given a text to parse.
    if (!row.IsFieldNull(column))
        key.SetKey(row.ReadText(column));
    return key;
}

// The test's and its predicted values' numbers are kept in double, but the
// calculations take them in single precision: a number another tool stored
// that single precision cannot hold is missing, never infinity or 0.
std::optional<double> ReadCalculationInput(const QVXDbRow& row, const char* column)
{
    // The single-precision read serves as a test and its value is dropped. 1e39, for example, lies
    // above the largest single of about 3.4e38 and comes back as nullopt, while a number that
    // passes is returned in double with its stored digits.
    if (!row.ReadSingle(column))
        return std::nullopt;
    return row.ReadNumber(column);
}

// For the columns that hold GUIDs: the workstation and the two configurations. Numeric keys go
// through VisitID instead.
QVXDbValue KeyOrNull(const QVXStoreKey& key)
{
    return QVXKeyValue(key, QVXKeyKind::GUID);
}

// Binds any numeric key, not just a visit's: Store also uses it to look up a test by its GXTestID.
QVXDbValue VisitID(const QVXStoreKey& key)
{
    return QVXKeyValue(key, QVXKeyKind::Numeric);
}

// Fills the test from the plain columns of its row. The keys of visit and test, the workstation,
// the two blobs and the windows are left to the caller. It reports no errors itself; the caller
// asks the row once everything has been read.
void ReadGXTest(const QVXDbRow& row, QVXGXTest& test)
{
    test.SetStartTime(row.ReadDateTime("GXTestStartTime"));
    test.SetEndTime(row.ReadDateTime("GXTestEndTime"));
    for (const auto& field : testDoubles)
        (test.*field.set)(ReadCalculationInput(row, field.column).value_or(0.0));
    for (const auto& field : testIntegers)
        (test.*field.set)(row.ReadInt32(field.column));
    // Valid only after the loop over testIntegers, which has just set the script type from this
    // row. Moved above it, the test would be judged by the script type it had before the load.
    const bool canopy = test.GetScriptType() == canopyScriptType;
    // A second pass over columns that testDoubles has already set. It touches a limit only where
    // the column gave no usable number, so a stored 0 stays 0. With script type 1 a missing
    // GXTestMinTidalVol goes from 0.0 to 50.0; with script type 2 it stays at 0.0.
    for (const BreathLimit& limit : breathLimits)
        if (!ReadCalculationInput(row, limit.column))
            (test.*limit.set)(canopy ? limit.newCanopyTest : limit.newTest);
    for (const auto& field : testElapsedTimes)
        (test.*field.set)(row.ReadInt32(field.column));
    for (const auto& field : testBytes)
        (test.*field.set)(row.ReadByte(field.column));
    for (const auto& field : testFlags)
        (test.*field.set)(row.ReadInt32(field.column) != 0);
    for (const auto& field : testTexts)
        (test.*field.set)(row.ReadText(field.column));
    // Here a missing number is not 0 but the marker NoFICO2, which WriteGXTest turns back into
    // null.
    test.SetFICO2(ReadCalculationInput(row, "FICO2").value_or(QVXGXTest::NoFICO2));
    const int16_t breathDetectMode = row.ReadInt16("BreathDetectMode");
    // Mode 4 becomes 6 in memory, and every other mode passes unchanged. The row itself keeps 4
    // until the test is stored again.
    test.SetBreathDetectMode(breathDetectMode == retiredBreathDetectMode ? replacingBreathDetectMode
                                                                         : breathDetectMode);
    // The position in inputColumns is the input's index in the test, so reordering that array
    // would swap the inputs of tests already stored.
    for (int input = 0; input < QVXGXTest::GXInputCount; ++input)
        test.SetInput(input, row.ReadInt32(inputColumns[input]) != 0);
    test.SetBxBConfigGUID(NullableKey(row, "GXTestBxBConfigGUID"));
    test.SetSummaryConfigGUID(NullableKey(row, "GXTestSummaryConfigGUID"));
}

// Sets the columns of a row that the caller has already put into edit or add mode, and leaves the
// Update to the caller. The test's own key is not written here: an existing row has it, and a new
// row's key is read back after the Update.
void WriteGXTest(QVXRecordset& row, QVXGXTest& test)
{
    row.SetValue("PatVisitID", VisitID(test.GetVisitKey()));
    row.SetValue("WorkstationGUID", KeyOrNull(test.GetWorkstation().GetKey()));
    // A start or end time that is not valid is skipped rather than written as null, so an edited
    // row keeps the time it already has.
    if (test.GetStartTime().GetStatus() == QVXOleDateTime::Status::Valid)
        row.SetDateTime("GXTestStartTime", test.GetStartTime());
    if (test.GetEndTime().GetStatus() == QVXOleDateTime::Status::Valid)
        row.SetDateTime("GXTestEndTime", test.GetEndTime());
    for (const auto& field : testDoubles)
        row.SetDouble(field.column, (test.*field.get)());
    for (const auto& field : testIntegers)
        row.SetInt32(field.column, (test.*field.get)());
    for (const auto& field : testElapsedTimes)
        row.SetInt32(field.column, (test.*field.get)());
    for (const auto& field : testBytes)
        row.SetInt32(field.column, (test.*field.get)());
    for (const auto& field : testFlags)
        row.SetInt32(field.column, (test.*field.get)() ? 1 : 0);
    for (const auto& field : testTexts)
        row.SetText(field.column, (test.*field.get)());
    // The counterpart of the read: the marker value must not reach the column, where it would look
    // like a measured number.
    row.SetValue("FICO2", test.GetFICO2() == QVXGXTest::NoFICO2 ? QVXDbValue::Null()
                                                                : QVXDbValue::Double(test.GetFICO2()));
    // Written as held, without mapping back, so a test read with mode 4 is stored with 6 from then
    // on.
    row.SetInt32("BreathDetectMode", test.GetBreathDetectMode());
    for (int input = 0; input < QVXGXTest::GXInputCount; ++input)
        row.SetInt32(inputColumns[input], test.GetInput(input));
    row.SetValue("GXTestBxBConfigGUID", KeyOrNull(test.GetBxBConfigGUID()));
    row.SetValue("GXTestSummaryConfigGUID", KeyOrNull(test.GetSummaryConfigGUID()));
    // Raw data that holds no breaths, or a stored blob that could not be
    // read whole, leaves the stored blob as it is.
    QVXBlobData rawData;
    if (test.WriteRawDataBlob(rawData))
        row.SetBlob("GXTestRawData", rawData);
    QVXBlobData manuallyEntered;
    test.GetManuallyEnteredData().ToBlob(manuallyEntered);
    // Unlike the raw data, this blob is written at every store, whatever ToBlob produced.
    row.SetBlob("ManuallyEnteredData", manuallyEntered);
}

// Appends the (start, end) pairs of a window table's rows of the test.
bool ReadWindows(QVXDbConnection& database, const std::string& table, int32_t testID,
                 const std::function<void(int32_t start, int32_t end)>& add, std::string& error)
{
    QVXRecordset rows(database);
    // The table name is joined into the SQL because a placeholder cannot stand for an identifier,
    // so callers must pass fixed names only. It is also the prefix of the columns: GXWindow gives
    // GXWindowStartTime, GXWindowEndTime and the ordering key GXWindowID. The test's ID is bound
    // as a parameter.
    if (!rows.Open("SELECT " + table + "StartTime, " + table + "EndTime FROM " + table +
                       " WHERE GXTestID = ? ORDER BY " + table + "ID",
                   {QVXDbValue::Int32(testID)}))
    {
        error = rows.GetLastError();
        return false;
    }
    for (; !rows.IsEOF(); rows.MoveNext())
        add(rows.ReadInt32(table + "StartTime"), rows.ReadInt32(table + "EndTime"));
    // The end of the loop does not tell a finished read from a broken one, so the recordset is
    // asked afterwards. Pairs added before the failure remain with the caller.
    if (rows.Failed())
    {
        error = rows.GetLastError();
        return false;
    }
    return true;
}

// Adds one row per window in the order of the span and removes nothing. For a test that already
// has rows the caller must delete them first, or every store would add the same windows again. An
// empty span writes nothing and succeeds.
bool WriteWindows(QVXDbConnection& database, const std::string& table, int32_t testID,
                  std::span<const QVXGXTest::TimeWindow> windows, std::string& error)
{
    QVXRecordset row(database, table, table + "ID", true);
    for (const QVXGXTest::TimeWindow& window : windows)
    {
        // The first failed row ends the work with the earlier ones already inserted; the caller's
        // transaction has to take them back.
        if (!row.AddNew())
        {
            error = row.GetLastError();
            return false;
        }
        row.SetInt32("GXTestID", testID);
        row.SetInt32(table + "StartTime", window.start);
        row.SetInt32(table + "EndTime", window.end);
        if (!row.Update())
        {
            error = row.GetLastError();
            return false;
        }
    }
    return true;
}

// One source of the visit log's merge: the efforts of one test, walked from
// the first evaluated effort to the end.
struct QVXLogEffortSource
{
    // Borrowed from the visit or its gas-exchange test, which must outlive the merge.
    QVXPFEffortsCollection* efforts;
    // The text given to each log entry made from this source.
    const char* text;
    // Index of the next effort to merge. At GetCount() the source is used up, which is also how a
    // source that takes no part is marked from the start.
    int cursor;
};

// Items dated on or after this never enter the log.
const QVXOleDateTime logTimeLimit(2100, 1, 1, 1, 1, 1);
// The stage before any effort has been logged. Stored rows take over the last stage, so rows ahead
// of the first effort keep this value and never ask for a stage header.
constexpr int noStage = 255;
} // namespace

// Loads the visit's test in steps that build on each other: the row with its key, workstation,
// fields and blobs, then the windows and exclusions found by the test's key, and last the two
// effort collections owned by that key. The test counts as existing only once all steps are
// through.
DS_LOAD_RETURN QVXDataStore::Load(QVXGXTest* test, QVXPFProtocol* protocol) const
{
    if (test == nullptr)
    {
        QVX_DATASTORE_REPORT("GXTest object does not exist.");
        return DS_LOAD_FAILURE;
    }
    QVXDbConnection* database = GetPatientDatabase();
    // Without a visit key or a database there is nothing to query. This path marks the test as not
    // existing but reports no error.
    if (!QVXIsKeySet(test->GetVisitKey()) || database == nullptr)
    {
        test->SetExists(false);
        return DS_LOAD_FAILURE;
    }
    // For database errors after this point. The test is marked as not existing, but values already
    // read into it are not taken back.
    const auto failed = [&](const std::string& message)
    {
        test->SetExists(false);
        ReportDatabaseError(message);
        return DS_LOAD_FAILURE;
    };
    QVXRecordset row(*database);
    // One test per visit; should there be two, the first made is read.
    if (!row.Open("SELECT * FROM GXTest WHERE PatVisitID = ? ORDER BY GXTestID",
                  {VisitID(test->GetVisitKey())}))
        return failed(row.GetLastError());
    // A visit without a test gives the same return code as an error, but nothing is reported.
    if (row.IsEOF())
    {
        test->SetExists(false);
        return DS_LOAD_FAILURE;
    }
    const int32_t testID = row.ReadInt32("GXTestID");
    test->GetKey().SetKey(testID);
    QVXWorkstation& workstation = test->GetWorkstation();
    // Cleared first so that a null WorkstationGUID does not leave the workstation of an earlier
    // load in the test.
    workstation.Clear();
    workstation.GetKey() = NullableKey(row, "WorkstationGUID");
    // The result is not used: a workstation that cannot be loaded does not stop the load of the
    // test.
    if (QVXIsKeySet(workstation.GetKey()))
        Load(&workstation, 0);
    ReadGXTest(row, *test);
    test->ReadRawDataBlob(row.ReadBlob("GXTestRawData"));
    test->GetManuallyEnteredData().FromBlob(row.ReadBlob("ManuallyEnteredData"));
    // One check covers all the reads above, blobs included, and has to come before the row is
    // closed.
    if (row.Failed())
        return failed(row.GetLastError());
    row.Close();

    std::string error;
    if (!ReadWindows(
            *database, "GXWindow", testID,
            [test](int32_t start, int32_t end) { test->AddDataWindow(start, end); }, error) ||
        !ReadWindows(
            *database, "GXExclusion", testID,
            [test](int32_t start, int32_t end) { test->AddExclusion(start, end); }, error))
        return failed(error);

    // The key read from the row becomes the owner key before the collection is loaded, so that the
    // efforts belong to this test. The same holds for the NICO efforts below.
    test->GetExFVLEfforts().SetOwnerKey(test->GetKey());
    Load(&test->GetExFVLEfforts(), protocol);
    test->GetNICOEfforts().SetOwnerKey(test->GetKey());
    Load(&test->GetNICOEfforts(), protocol);
    test->SetExists(true);
    // Comes after all setters and nested loads, so the freshly loaded test counts as unmodified
    // whatever they did to the flag.
    test->SetModified(false);
    return DS_LOAD_SUCCESS;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXGXPredicteds* predicteds) const
{
    if (predicteds == nullptr)
    {
        QVX_DATASTORE_REPORT("GXPredicteds object does not exist.");
        return DS_LOAD_FAILURE;
    }
    if (!QVXIsKeySet(predicteds->GetVisitKey()))
    {
        QVX_DATASTORE_REPORT("PatVisitKey not valid.");
        return DS_LOAD_FAILURE;
    }
    // Describes the load for the shared protocol: the query, its parameters and the function that
    // fills the object from a row. Sorting by key puts the first made row in front should a visit
    // have several.
    QVXObjectLoad<QVXGXPredicteds> load{
        "SELECT * FROM GXPredicted WHERE PatVisitID = ? ORDER BY GXPredictedID",
        {VisitID(predicteds->GetVisitKey())},
        [](const QVXDbRow& row, QVXGXPredicteds& object)
        {
            object.GetKey().SetKey(row.ReadInt32("GXPredictedID"));
            // HR and VE_BTPS are taken straight from the row here as well; the script type comes
            // into play only when they are written. A missing number becomes 0.0.
            for (const QVXGXPredictedValue& value : predictedValues)
                object.*value.value = ReadCalculationInput(row, value.column).value_or(0.0);
        },
        {}};
    return QVXLoadProtocol::LoadObject(*this, GetPatientDatabase(), predicteds->GetVisitKey(), *predicteds,
                                       load);
}

// Builds the log by merging the stored rows with the efforts of 18 collections, earliest item
// first. The efforts are taken from memory, so the visit, its protocol stages and its gas-exchange
// test must be loaded before. Where no stage starts are stored, stage headers are made up from the
// efforts' stages. Entries are appended to what the log holds.
DS_LOAD_RETURN QVXDataStore::Load(QVXVisitLogEntriesCollection* log, QVXVisit* visit) const
{
    if (log == nullptr || visit == nullptr)
    {
        QVX_DATASTORE_REPORT("LogEntriesCollection object does not exist.");
        return DS_LOAD_FAILURE;
    }
    if (!QVXIsKeySet(log->GetOwnerKey()))
    {
        QVX_DATASTORE_REPORT("Invalid visit key.");
        return DS_LOAD_FAILURE;
    }
    QVXDbConnection* database = GetPatientDatabase();
    if (database == nullptr)
        return DS_LOAD_FAILURE;
    const QVXDbValue visitID = VisitID(log->GetOwnerKey());
    QVXRecordset rows(*database);
    // Asks only whether the visit has a stored stage start. The answer decides for the whole merge
    // whether headers are made: with even one stored, none are added.
    if (!rows.Open("SELECT VisitLogEntryID FROM VisitLogEntry WHERE PatVisitID = ? AND VisitLogEntryType = ?",
                   {visitID, QVXDbValue::Int32(QVXVisitLogEntry::ProtocolStageStarted)}))
    {
        ReportDatabaseError(rows.GetLastError());
        return DS_LOAD_FAILURE;
    }
    const bool noStageRows = rows.IsEOF();
    // The same recordset is opened again, so the answer above had to be saved first. The order by
    // time is required: the merge looks at the current row only and would otherwise place rows
    // wrongly.
    if (!rows.Open(
            "SELECT * FROM VisitLogEntry WHERE PatVisitID = ? ORDER BY VisitLogEntryTime, VisitLogEntryID",
            {visitID}))
    {
        ReportDatabaseError(rows.GetLastError());
        return DS_LOAD_FAILURE;
    }
    bool rowsActive = !rows.IsEOF();

    QVXGXTest& test = visit->GetGXTest();
    // The order matters twice: on equal times the earlier source wins, and the first two must stay
    // the exercise efforts, because the participation rule below goes by index.
    QVXLogEffortSource sources[] = {
        {&test.GetExFVLEfforts(), "IDS_EXFVL", 0},
        {&test.GetNICOEfforts(), "IDS_NICO", 0},
        {&visit->GetDLCOEfforts(), "IDS_DLCO", 0},
        {&visit->GetFVCEfforts(), "IDS_FVC", 0},
        {&visit->GetFRCEfforts(), "IDS_FRC", 0},
        {&visit->GetMVVEfforts(), "IDS_MVV", 0},
        {&visit->GetMIPMEPEfforts(), "IDS_MIPMEP", 0},
        {&visit->GetDynamicEfforts(), "IDS_DYNAMIC", 0},
        {&visit->GetStaticEfforts(), "IDS_STATIC", 0},
        {&visit->GetP100Efforts(), "IDS_P100", 0},
        {&visit->GetSBN2Efforts(), "IDS_SBN2", 0},
        {&visit->GetSVCEfforts(), "IDS_SVC", 0},
        {&visit->GetBloodEfforts(), "IDS_BLOOD", 0},
        {&visit->GetPlethEfforts(), "IDS_PLETH", 0},
        {&visit->GetDeltaCO2Efforts(), "IDS_DELTAVD", 0},
        {&visit->GetStrapRawEfforts(), "IDS_STRAP_RAW", 0},
        {&visit->GetStrapTGVEfforts(), "IDS_STRAP_TGV", 0},
        {&visit->GetFOTEfforts(), "IDS_FOT", 0},
    };
    constexpr size_t exerciseSources = 2;
    bool anySource = rowsActive;
    for (size_t index = 0; index < std::size(sources); ++index)
    {
        QVXLogEffortSource& source = sources[index];
        const int first = source.efforts->GetFirstEvaluatedEffortIndex();
        // A test's efforts are logged behind its predicted row; the exercise
        // tests have none.
        const bool takesPart = index < exerciseSources ? first >= 0 : first >= 1;
        source.cursor = takesPart ? first : source.efforts->GetCount();
        anySource = anySource || takesPart;
    }
    // Neither rows nor efforts: the load fails without a report, and the log has not been touched.
    if (!anySource)
        return DS_LOAD_FAILURE;

    const QVXPFProtocolStagesCollection& stages = visit->GetProtocol().GetStages();
    int lastStage = noStage;
    // Each pass finds one winner among the current row and the effort at each cursor, appends it
    // and moves only that source on. Efforts of a source are therefore logged in the order of
    // their collection.
    for (;;)
    {
        // The earliest item of all sources; on equal times the earlier source.
        QVXVisitLogEntry winner;
        // Starting from the limit with a strict comparison shuts out items dated at or after it,
        // with no further check.
        QVXOleDateTime best = logTimeLimit;
        int winnerStage = noStage;
        QVXLogEffortSource* winnerSource = nullptr;
        bool rowWins = false;
        bool artificial = false;
        if (rowsActive)
        {
            const QVXOleDateTime time = rows.ReadDateTime("VisitLogEntryTime");
            if (time.GetStatus() == QVXOleDateTime::Status::Valid && time < best)
            {
                best = time;
                rowWins = true;
                winner.SetTime(time);
                winner.SetText(rows.ReadText("VisitLogEntryText"));
                winner.SetCDUs(rows.ReadDouble("VisitLogEntryCDUs"));
                winner.GetKey().SetKey(rows.ReadInt32("VisitLogEntryID"));
                winner.SetType(rows.ReadByte("VisitLogEntryType"));
                // A stored row has no stage of its own. Giving it the last one keeps it from
                // starting a header.
                winnerStage = lastStage;
            }
        }
        for (QVXLogEffortSource& source : sources)
        {
            if (source.cursor >= source.efforts->GetCount())
                continue;
            const QVXPFEffort& effort = *source.efforts->GetItem(source.cursor);
            const QVXOleDateTime& time = effort.GetEffortTime();
            // Strictly earlier, so that an equal time does not displace the stored row or a source
            // further up the list.
            if (time.GetStatus() != QVXOleDateTime::Status::Valid || !(time < best))
                continue;
            best = time;
            // The effort displaces whatever led so far. Every field of the winner that the row
            // branch sets is set again below, so nothing of a beaten row remains in the entry.
            rowWins = false;
            winnerSource = &source;
            artificial = effort.GetEffortArtificial() != 0;
            winner.SetTime(time);
            winner.SetText(source.text);
            winner.SetCDUs(effort.GetEffortCDUs());
            winner.GetKey().SetKey(effort.GetKey().GetLongKey());
            winner.SetType(QVXVisitLogEntry::TestEffortMade);
            winnerStage = effort.GetProtocolStage().GetIndex();
        }
        // No source has an item dated before the limit, which ends the merge.
        if (!rowWins && winnerSource == nullptr)
            break;
        // An artificial effort is stepped over without an entry or a header, but only once it has
        // won, so the other sources keep their place. The flag belongs to the final winner because
        // each new leader overwrites it, and only an effort can set it.
        if (artificial)
        {
            ++winnerSource->cursor;
            continue;
        }
        // Efforts in stages 0, 0 and 2 give a header ahead of the first and of the third.
        if (noStageRows && winnerStage != lastStage)
        {
            const QVXPFProtocolStage* stage = nullptr;
            for (int index = 0; index < stages.GetCount() && stage == nullptr; ++index)
            {
                const QVXPFProtocolStage* candidate = stages.GetItemAs(index);
                if (candidate != nullptr && candidate->GetIndex() == winnerStage)
                    stage = candidate;
            }
            if (stage == nullptr)
            {
                QVX_DATASTORE_REPORT("Could not find stage index: %d.", winnerStage);
                break;
            }
            QVXVisitLogEntry header;
            header.SetType(QVXVisitLogEntry::ProtocolStageStarted);
            header.SetText(stage->GetLabel());
            header.SetKey(stage->GetKey());
            // One second before the effort that opens the stage, so the header still sorts ahead
            // of it when it is stored and read back by time. An effort at 10:00:00 gets a header
            // at 09:59:59.
            header.SetTime(winner.GetTime().SecondsLater(-1));
            header.SetCDUs(winner.GetCDUs());
            header.SetExists(true);
            header.SetModified(false);
            log->Append(header);
            lastStage = winnerStage;
        }
        winner.SetExists(true);
        winner.SetModified(true);
        log->Append(winner);
        if (rowWins)
        {
            // Reaching the end or failing to move both retire the rows, and the remaining efforts
            // are still merged. Which of the two it was is asked after the loop.
            if (!rows.MoveNext() || rows.IsEOF())
                rowsActive = false;
        }
        else
            ++winnerSource->cursor;
    }
    if (rows.Failed())
    {
        ReportDatabaseError(rows.GetLastError());
        return DS_LOAD_FAILURE;
    }
    log->SetExists(true);
    // Added after the merge. Store recognises these entries by their type GXTestEvent and leaves
    // them out.
    if (visit->HasExerciseTestFlag())
        log->AddGXTestEntries(test);
    // A log built without stored stage starts is marked as modified so that its new headers can be
    // stored. Once they are, the next load finds them, makes none and leaves the log unmodified.
    log->SetModified(log->GetCount() > 0 && noStageRows);
    return DS_LOAD_SUCCESS;
}

// Replaces the visit's stored log as a whole: all its rows are deleted and the entries worth
// keeping inserted again, in one transaction. Either the new log is stored complete or the old
// rows remain.
DS_STORE_RETURN QVXDataStore::Store(QVXVisitLogEntriesCollection* log) const
{
    if (!CanStore(*this, log, "LogEntriesCollection object does not exist.", nullptr))
        return DS_STORE_FAILURE;
    QVXDbConnection& database = *GetPatientDatabase();
    // The loop below changes the log itself, its entries' modified flags and possibly the first
    // entry's time, so a failure needs this copy to undo that.
    const QVXVisitLogEntriesCollection workCopy(*log);
    QVXDbTransaction transaction(database);
    const auto failed = [&](const std::string& message)
    {
        transaction.Rollback();
        *log = workCopy;
        ReportDatabaseError(message);
        return DS_STORE_FAILURE;
    };
    if (!transaction.IsActive())
        return failed(database.GetLastError());
    const QVXDbValue visitID = VisitID(log->GetOwnerKey());
    if (!database.Execute("DELETE FROM VisitLogEntry WHERE PatVisitID = ?", {visitID}))
        return failed(database.GetLastError());
    QVXRecordset row(database, "VisitLogEntry", "VisitLogEntryID", true);
    for (int index = 0; index < log->GetCount(); ++index)
    {
        QVXVisitLogEntry& entry = *log->GetItemAs(index);
        // Effort entries and the test's events are rebuilt by every load.
        if (entry.GetType() == QVXVisitLogEntry::TestEffortMade ||
            entry.GetType() == QVXVisitLogEntriesCollection::GXTestEvent)
            continue;
        // A first stage header without a valid time is dated one second before the second entry:
        // with that at 08:30:00 it gets 08:29:59. If it is the only entry, or the second has no
        // usable time either, there is nothing to go by. This must happen before the row is
        // written.
        if (index == 0 && entry.GetType() == QVXVisitLogEntry::ProtocolStageStarted &&
            entry.GetTime().GetStatus() != QVXOleDateTime::Status::Valid && log->GetCount() >= 2)
            entry.SetTime(log->GetItemAs(1)->GetTime().SecondsLater(-1));
        if (!row.AddNew())
            return failed(row.GetLastError());
        row.SetValue("PatVisitID", visitID);
        const QVXOleDateTime& time = entry.GetTime();
        // An invalid time is stored as null instead of being left out of the row.
        row.SetValue("VisitLogEntryTime", time.GetStatus() == QVXOleDateTime::Status::Valid
                                              ? QVXDbValue::DateTime(time)
                                              : QVXDbValue::Null());
        row.SetText("VisitLogEntryText", entry.GetText());
        // Narrowed to a byte because Load reads the type back with ReadByte.
        row.SetInt32("VisitLogEntryType", static_cast<uint8_t>(entry.GetType()));
        row.SetDouble("VisitLogEntryCDUs", entry.GetCDUs());
        if (!row.Update())
            return failed(row.GetLastError());
        entry.SetModified(false);
    }
    if (!transaction.Commit())
        return failed(database.GetLastError());
    // The log's own flags change only after the commit, when no failure can follow.
    log->SetModified(false);
    log->SetExists(true);
    return DS_STORE_SUCCESS;
}

// Writes the test's row, its windows and exclusions and its two effort collections in one
// transaction. The row comes first because the rest refers to the test's key, which a new test
// receives only at its insert.
DS_STORE_RETURN QVXDataStore::Store(QVXGXTest* test) const
{
    if (!CanStore(*this, test, "GXTest object does not exist.", nullptr))
        return DS_STORE_FAILURE;
    // A test said to exist but without a key cannot be matched to a row, so this ends before a
    // transaction is begun.
    if (test->Exists() && !QVXIsKeySet(test->GetKey()))
        return DS_STORE_GX_TEST_NOT_FOUND;
    // Dereferenced without a check, so it must stay behind CanStore.
    QVXDbConnection& database = *GetPatientDatabase();
    // A store rolled back leaves the test as it was, its key included.
    const QVXGXTest workCopy(*test);
    QVXDbTransaction transaction(database);
    const auto failed = [&](const std::string& message)
    {
        transaction.Rollback();
        *test = workCopy;
        ReportDatabaseError(message);
        return DS_STORE_FAILURE;
    };
    if (!transaction.IsActive())
        return failed(database.GetLastError());
    QVXRecordset row(database, "GXTest", "GXTestID", true);
    // Fixed before anything is written, since the same answer later decides about reading back the
    // key and deleting old windows.
    const bool isNew = !test->Exists();
    if (!isNew)
    {
        if (!row.Open("SELECT * FROM GXTest WHERE GXTestID = ?", {VisitID(test->GetKey())}))
            return failed(row.GetLastError());
        // The row is gone, for example deleted since the load. Nothing has been written and the
        // test is unchanged, so the copy need not be restored, and the caller gets the specific
        // code.
        if (row.IsEOF())
            return DS_STORE_GX_TEST_NOT_FOUND;
        if (!row.Edit())
            return failed(row.GetLastError());
    }
    else if (!row.AddNew())
        return failed(row.GetLastError());
    WriteGXTest(row, *test);
    if (!row.Update())
        return failed(row.GetLastError());
    if (isNew)
    {
        // The database gives the key during the insert, so it can be read only after Update. If a
        // later step fails, restoring the copy takes the key away again, and the next attempt
        // inserts anew.
        const int32_t newKey = row.GetInt32("GXTestID");
        if (row.Failed())
            return failed(row.GetLastError());
        test->GetKey().SetKey(newKey);
    }
    const int32_t testID = test->GetKey().GetLongKey();
    std::string error;
    // Windows have no identity of their own: an edited test loses all its rows and gets the
    // current ones, which also covers removed windows. A new test has none to delete.
    if (!isNew &&
        (!database.Execute("DELETE FROM GXWindow WHERE GXTestID = ?", {QVXDbValue::Int32(testID)}) ||
         !database.Execute("DELETE FROM GXExclusion WHERE GXTestID = ?", {QVXDbValue::Int32(testID)})))
        return failed(database.GetLastError());
    if (!WriteWindows(database, "GXWindow", testID, test->GetDataWindows(), error) ||
        !WriteWindows(database, "GXExclusion", testID, test->GetExclusions(), error))
        return failed(error);

    // The exercise efforts are written with the test, changed or not.
    test->GetExFVLEfforts().SetOwnerKey(test->GetKey());
    // Runs while this transaction is open, so the efforts are undone together with the test if a
    // later step fails.
    DS_STORE_RETURN result = Store(&test->GetExFVLEfforts());
    if (result == DS_STORE_SUCCESS)
    {
        test->GetNICOEfforts().SetOwnerKey(test->GetKey());
        result = Store(&test->GetNICOEfforts());
    }
    // Does not use the common failure path, so that the code of the nested store reaches the
    // caller unchanged and no database error is reported for it here.
    if (result != DS_STORE_SUCCESS)
    {
        transaction.Rollback();
        *test = workCopy;
        return result;
    }
    if (!transaction.Commit())
        return failed(database.GetLastError());
    // The parts' modified flags are cleared only after the commit; until then the raw and manually
    // entered data count as unsaved.
    test->GetRawData().SetModified(false);
    test->GetManuallyEnteredData().SetModified(false);
    test->SetModified(false);
    test->SetExists(true);
    return DS_STORE_SUCCESS;
}

// Only describes how the object maps to its row; whether to insert or update and how to finish is
// left to the shared store protocol.
DS_STORE_RETURN QVXDataStore::Store(QVXGXPredicteds* predicteds) const
{
    if (!CanStore(*this, predicteds, "GXPredicteds object does not exist.", "Data Store not open."))
        return DS_STORE_FAILURE;
    QVXObjectStore<QVXGXPredicteds> description;
    description.table = "GXPredicted";
    description.keyColumn = "GXPredictedID";
    description.keyKind = QVXKeyKind::Numeric;
    description.notFoundCode = DS_STORE_GX_PREDICTEDS_NOT_FOUND;
    description.key = [](QVXGXPredicteds& object) -> QVXStoreKey& { return object.GetKey(); };
    description.writeRow = [](QVXRecordset& row, const QVXGXPredicteds& object)
    {
        row.SetValue("PatVisitID", VisitID(object.GetVisitKey()));
        // The loop also writes the plain HR and VE_BTPS members. The two calls after it set those
        // columns again with the getters' values, so they must stay behind the loop or the plain
        // members would be stored.
        for (const QVXGXPredictedValue& value : predictedValues)
            row.SetDouble(value.column, object.*value.value);
        // Heart rate and ventilation only where the test's script uses them.
        row.SetDouble("HR", object.GetHR());
        row.SetDouble("VE_BTPS", object.GetVE());
    };
    return QVXStoreProtocol::StoreObject(*this, *GetPatientDatabase(), *predicteds, description);
}
