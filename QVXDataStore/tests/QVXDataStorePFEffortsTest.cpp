/*
 * Checks that efforts of each listed test type survive a trip through the database unchanged. The
 * effort table of a type drives both ends: MakeEffort walks its columns to fill an effort with
 * values derived from a seed, and ExpectSameEffort walks the same columns to compare it with what
 * was loaded. ExpectRoundTrip joins them by storing three efforts under one owner and loading them
 * into a second collection. The fixture must first create the visit, the gas exchange test and the
 * protocol stages that the efforts refer to.
 */
#include "QVXDataStore.h"

#include "QVXCapturedReports.h"
#include "QVXDbTransaction.h"
#include "QVXEffortTables.h"
#include "QVXPatientDataStoreTest.h"

#include "QVXBloodEffortsCollection.h"
#include "QVXDLCOEffortsCollection.h"
#include "QVXDeltaCO2EffortsCollection.h"
#include "QVXDynamicEffortsCollection.h"
#include "QVXExFVLEffortsCollection.h"
#include "QVXFOTEffortsCollection.h"
#include "QVXFRCEffortsCollection.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXMIPMEPEffortsCollection.h"
#include "QVXMVVEffortsCollection.h"
#include "QVXNICOEffortsCollection.h"
#include "QVXP100EffortsCollection.h"
#include "QVXPFProtocol.h"
#include "QVXPlethEffortsCollection.h"
#include "QVXSBN2EffortsCollection.h"
#include "QVXSVCEffortsCollection.h"
#include "QVXStaticEffortsCollection.h"
#include "QVXStrapRawEffortsCollection.h"
#include "QVXStrapTGVEffortsCollection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// The visit-test stores are the visit store's; tests reach them through a
// derived class.
struct QVXEffortStores : QVXDataStore
{
    // Picks the Store overload that takes this collection type and calls it on a plain
    // QVXDataStore. The argument type alone decides the overload, so a collection type without its
    // own exact overload does not compile.
    template <typename Collection> static DS_STORE_RETURN StoreOf(const QVXDataStore& store, Collection* efforts)
    {
        using StoreMember = DS_STORE_RETURN (QVXDataStore::*)(Collection*) const;
        // Naming the member through the derived class satisfies the access check, yet the pointer
        // belongs to QVXDataStore, where the member is declared. That is why it can be applied to
        // a store that is not a QVXEffortStores.
        return (store.*static_cast<StoreMember>(&QVXEffortStores::Store))(efforts);
    }
    static void LoadCommonPart(const QVXDataStore& store, QVXPFEffort& effort, TIMESTAMP_STRUCT time,
                             QVXPFProtocol* protocol, int stageGiven, uint8_t stageIndex)
    {
        (store.*(&QVXEffortStores::LoadPFEffort))(effort, 7, time, 1, 0, 0, 0, 0, 0.0, protocol, stageGiven,
                                                   stageIndex);
    }
};

// The stored form of a trace: equal blobs hold equal points, channels and
// marks.
std::vector<uint8_t> StoredBytes(const QVXSourceData& trace)
{
    // An empty result stands for a trace that is not loaded, cannot be turned into a blob or gives
    // no bytes. Two such traces would compare equal, so the caller must also check that the
    // expected bytes are not empty.
    QVXBlobData blob;
    if (trace.GetDataState() != QVXSourceData::DATA_STATE_LOADED || !trace.ToBlob(blob))
        return {};
    const uint8_t* bytes = blob.Lock();
    return bytes == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(bytes, bytes + blob.GetLength());
}

// Small values fit every channel's stored sample width.
void FillTrace(QVXSourceData& trace, int seed)
{
    // Both the length and the samples depend on the seed. With seed 9 the trace has 49 points, and
    // point 10 of channel 2 is 0.010 + 0.02 + 0.009 = 0.039.
    trace.Clear();
    const int channels = trace.GetChannelCount();
    for (int point = 0; point < 40 + seed; ++point)
    {
        std::vector<double> values(static_cast<size_t>(channels));
        for (int channel = 0; channel < channels; ++channel)
            values[static_cast<size_t>(channel)] = 0.001 * point + 0.01 * channel + 0.001 * seed;
        trace.AddTracePoint(values);
    }
    // Without this state StoredBytes returns nothing for the trace and the comparison fails.
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
}

// Kinds must match before values are compared, so integer 1 and double 1.0 differ. Doubles are
// compared exactly, with no tolerance. A kind without its own case is equal only when both values
// are null.
bool SameValue(const QVXDbValue& a, const QVXDbValue& b)
{
    if (a.GetKind() != b.GetKind())
        return false;
    switch (a.GetKind())
    {
    case QVXDbValue::Kind::Integer:
        return a.GetInteger() == b.GetInteger();
    case QVXDbValue::Kind::Double:
        return a.GetDouble() == b.GetDouble();
    case QVXDbValue::Kind::Text:
        return a.GetText() == b.GetText();
    case QVXDbValue::Kind::Blob:
        return a.GetBlob() == b.GetBlob();
    default:
        return a.IsNull() && b.IsNull();
    }
}

// The fields of each effort class that are not variables.
template <typename Effort> void FillFields(Effort&, int) {}
void FillFields(QVXFVCEffort& effort, int seed)
{
    effort.SetFVLATSCodes("A" + std::to_string(seed));
}
void FillFields(QVXSVCEffort& effort, int seed)
{
    effort.SetAutoICSVC(2.5 + seed);
    effort.SetSVCSourceTestType(seed + 1);
}
void FillFields(QVXDLCOEffort& effort, int seed)
{
    effort.SetDLCOATSCodes("D" + std::to_string(seed));
    // The values run from -3 to -5 over the three seeds, so a column that loses the sign fails the
    // comparison.
    effort.SetCollectionProtocol(-3 - seed);
    // 70000 does not fit in 16 bits, so a column of that width could not bring it back.
    effort.SetMouthPressureError(70000 + seed);
}
void FillFields(QVXFRCEffort& effort, int seed)
{
    effort.SetFRCATSCodes("F" + std::to_string(seed));
    effort.SetExternalDeadspace(35.5 + seed);
}
void FillFields(QVXPlethEffort& effort, int seed)
{
    effort.SetPlethSourceType(2);
    effort.SetPlethATSCodes("P" + std::to_string(seed));
    effort.SetExternalResistance(0.125 + seed);
    effort.SetBoxVolume(812.5);
    effort.SetPlethAutoOpenSlope(1.5 + seed);
    effort.SetPlethAutoOpenOffset(-0.5);
    effort.SetPlethAutoClosedSlope(2.5);
    effort.SetPlethAutoClosedOffset(0.75);
    effort.SetPlethAutoOpenISlope(1.25);
    effort.SetPlethAutoOpenIOffset(0.0625);
    effort.SetPlethAutoOpenESlope(3.5);
    effort.SetPlethAutoOpenEOffset(-1.5);
    effort.SetSelected(true, QVXPlethEffort::RAWFlag);
    // Only this flag follows the seed: it is off for seed 1 while the RAW flag stays on, so that
    // effort fails if the two are mixed up.
    effort.SetSelected(seed % 2 == 0, QVXPlethEffort::TGVFlag);
}
void FillFields(QVXSBN2Effort& effort, int seed)
{
    effort.SetExternalDeadSpace(12.5 + seed);
}
void FillFields(QVXStaticEffort& effort, int seed)
{
    // Seeds 0 and 2 give on, on, off for flags 1 to 3, and seed 1 gives off, on, off. Flag 0 is
    // left to MakeEffort, which sets it when the table has the common selected column.
    effort.SetSelected(seed % 2 == 0, 1);
    effort.SetSelected(true, 2);
    effort.SetSelected(false, 3);
}
void FillFields(QVXNICOEffort& effort, int seed)
{
    // Runs after MakeEffort's column loop, so it replaces the value that loop gave variable 292,
    // if the table has it: with seed 1 the effort ends with 5, not 293.25.
    effort.SetVariable(292, 4 + seed);
}
void FillFields(QVXFOTEffort& effort, int seed)
{
    QVXFOTFilterData results;
    results.SetTypeCode(QVXFOTFilterData::MeasuredEffort);
    // The frequencies and the three columns have three entries apiece, so they line up row by row.
    // Only the first entry of column 3 changes with the seed: 3.5, 4.5, 5.5.
    results.SetFrequencies({4.0, 6.0, 8.0});
    results.SetColumn2({0.9, 0.95, 0.99});
    results.SetColumn3({3.5 + seed, 3.25, 3.0});
    results.SetColumn4({-1.5, -1.0, -0.5});
    effort.SetResults(results);
    effort.SetResistanceFitCoefficients({3.75, -0.125, 0.0025});
    effort.SetReactanceFitCoefficients({-2.0, 0.25, -0.005});
}
void FillFields(QVXBloodEffort& effort, int seed)
{
    effort.SetSupO2Device("Mask " + std::to_string(seed));
    effort.SetVariableManual(166, true);
    // Variable 166 is manual for each seed but 159 only for even ones, so seed 1 shows whether the
    // marks are kept per variable.
    effort.SetVariableManual(159, seed % 2 == 0);
}

// Builds an effort whose content follows from the table and the seed alone. The protocol needs at
// least two stages, because seed % 2 picks the stage by position and the result is dereferenced
// unchecked.
template <typename Effort>
Effort MakeEffort(const QVXEffortTable<Effort>& table, const QVXPFProtocol& protocol, uint8_t kind, int seed)
{
    Effort effort;
    effort.SetEffortTypeID(kind);
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 4, 10, 20 + seed, 30));
    for (const QVXEffortColumn<Effort>& column : table.columns)
        if (column.kind == QVXEffortColumn<Effort>::Kind::Variable)
            effort.SetVariable(column.variableId, column.variableId + 0.25 + seed);
        else if (column.kind == QVXEffortColumn<Effort>::Kind::Trace)
            FillTrace(column.trace(effort), seed + static_cast<int>(column.name.size()));
    FillFields(effort, seed);
    // Gas exchange efforts keep their defaults for these fields. ExpectSameEffort still compares
    // them, so a load must leave the defaults in place.
    if (!table.gasExchange)
    {
        // Artificial is set for seed 2 and manual for seed 1, so swapping the two fails, except in
        // tables whose own manual value makes each effort manual. The CDUs run 0, 1.5, 3.
        effort.SetEffortArtificial(seed == 2 ? 1 : 0);
        effort.SetEffortManual(seed == 1 || table.manual != 0);
        effort.SetEffortCDUs(1.5 * seed);
        if (table.commonColumns & EffortRpLpColumn)
            effort.SetEffortRpLp(seed == 1 ? 1 : 0);
    }
    // The first effort stays unselected and the other two are selected, so both states go through
    // the database.
    if (table.commonColumns & EffortSelectedColumn)
        effort.SetSelected(seed != 0, 0);
    effort.SetProtocolStage(*protocol.GetStages().GetItemAs(seed % 2));
    return effort;
}

// Uses non-fatal checks throughout, so one run reports each differing column by name, with the
// table name attached by the scoped trace.
template <typename Effort>
void ExpectSameEffort(const Effort& expected, const Effort& actual, const QVXEffortTable<Effort>& table,
                      bool withTraces = true)
{
    SCOPED_TRACE(table.table);
    EXPECT_EQ(actual.GetEffortTypeID(), expected.GetEffortTypeID());
    EXPECT_EQ(actual.GetEffortTime(), expected.GetEffortTime());
    EXPECT_EQ(actual.GetEffortArtificial(), expected.GetEffortArtificial());
    EXPECT_EQ(actual.GetEffortManual(), expected.GetEffortManual());
    EXPECT_EQ(actual.GetEffortRpLp(), expected.GetEffortRpLp());
    EXPECT_EQ(actual.GetEffortCDUs(), expected.GetEffortCDUs());
    EXPECT_EQ(actual.IsSelected(0), expected.IsSelected(0));
    EXPECT_EQ(actual.GetProtocolStage().GetIndex(), expected.GetProtocolStage().GetIndex());
    EXPECT_EQ(actual.GetProtocolStage().GetLabel(), expected.GetProtocolStage().GetLabel());
    for (const QVXEffortColumn<Effort>& column : table.columns)
    {
        if (column.withTraces && !withTraces)
            continue;
        switch (column.kind)
        {
        case QVXEffortColumn<Effort>::Kind::Variable:
            EXPECT_EQ(actual.GetVariable(column.variableId), expected.GetVariable(column.variableId))
                << column.name;
            break;
        case QVXEffortColumn<Effort>::Kind::Field:
            // Compares what the column would write to the database for either effort, so a field
            // of whatever type needs no getter of its own here.
            EXPECT_TRUE(SameValue(column.write(actual), column.write(expected))) << column.name;
            break;
        case QVXEffortColumn<Effort>::Kind::Trace:
        {
            // The column hands out a trace only from a non-const effort. The casts are for that
            // call; the traces are just read.
            Effort& actualCopy = const_cast<Effort&>(actual);
            Effort& expectedCopy = const_cast<Effort&>(expected);
            const std::vector<uint8_t> bytes = StoredBytes(column.trace(expectedCopy));
            // Guards the next check: if the expected trace gave no bytes, an equally empty loaded
            // trace would pass.
            EXPECT_FALSE(bytes.empty()) << column.name;
            EXPECT_EQ(StoredBytes(column.trace(actualCopy)), bytes) << column.name;
            EXPECT_EQ(column.trace(actualCopy).GetTracePointCount(),
                      column.trace(expectedCopy).GetTracePointCount())
                << column.name;
            break;
        }
        }
    }
}

class QVXDataStorePFEffortsTest : public QVXPatientDataStoreTest
{
protected:
    void SetUp() override
    {
        QVXPatientDataStoreTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so without this
        // return the code below would go on to use a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_visit = AddVisit();
        m_gxTest = AddGXTest(m_visit);
        for (uint8_t index : {1, 2, 3})
        {
            QVXPFProtocolStage stage;
            stage.SetIndex(index);
            stage.SetLabel("Stage " + std::to_string(index));
            m_protocol.GetStages().Append(stage);
        }
    }

    // Adds a patient and then a visit that refers to it. The counter supplies the last digit of
    // the GUID, which stays well formed for up to nine visits per fixture.
    int32_t AddVisit()
    {
        const std::string patient =
            "{00000000-0000-4000-8000-00000000000" + std::to_string(++m_patients) + "}";
        EXPECT_TRUE(
            Database().Execute("INSERT INTO Patient (PatientGUID) VALUES (?)", {QVXDbValue::Text(patient)}))
            << Database().GetLastError();
        QVXRecordset visit(Database(), "PatVisit", "PatVisitID", true);
        // EXPECT is used because ASSERT contains a plain return, which does not compile in a
        // function that returns a value.
        EXPECT_TRUE(visit.AddNew());
        visit.SetText("PatientGUID", patient);
        EXPECT_TRUE(visit.Update()) << visit.GetLastError();
        // The key is read after Update, once the new row has been written.
        return visit.GetInt32("PatVisitID");
    }

    int32_t AddGXTest(int32_t visit)
    {
        QVXRecordset test(Database(), "GXTest", "GXTestID", true);
        EXPECT_TRUE(test.AddNew());
        test.SetInt32("PatVisitID", visit);
        EXPECT_TRUE(test.Update()) << test.GetLastError();
        return test.GetInt32("GXTestID");
    }

    template <typename Collection> DS_STORE_RETURN StoreEfforts(Collection& efforts)
    {
        return QVXEffortStores::StoreOf(m_dataStore, &efforts);
    }

    // The owner key is all that tells the store which visit or gas exchange test is meant, since
    // neither the Store nor the Load calls pass an id.
    template <typename Collection> Collection Owned(int32_t owner, bool selectedOnly = false)
    {
        Collection efforts;
        efforts.GetOwnerKey().SetKey(owner);
        if (selectedOnly)
            efforts.GetFilter().SetMode(QVXCollectionFilter::ReportEffortsOnly);
        return efforts;
    }

    // Stores a predicted row and two efforts, loads them into a fresh
    // collection and compares every value and trace point.
    template <typename Collection, typename Effort>
    void ExpectRoundTrip(const QVXEffortTable<Effort>& table,
                         const std::function<DS_LOAD_RETURN(Collection&)>& load)
    {
        SCOPED_TRACE(table.table);
        // Gas exchange efforts belong to a GXTest row, the others directly to the visit.
        const int32_t owner = table.gasExchange ? m_gxTest : m_visit;
        Collection efforts = Owned<Collection>(owner);
        std::vector<Effort> stored;
        for (int seed = 0; seed < 3; ++seed)
        {
            // Visit tables get a predicted effort for seed 0 and measured ones for seeds 1 and 2;
            // gas exchange tables get three measured ones.
            const uint8_t kind =
                table.gasExchange || seed > 0 ? QVXPFEffort::KindMeasured : QVXPFEffort::KindPredicted;
            stored.push_back(MakeEffort(table, m_protocol, kind, seed));
            efforts.Append(stored.back());
        }
        ASSERT_EQ(StoreEfforts(efforts), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        EXPECT_FALSE(efforts.IsModified());
        EXPECT_TRUE(efforts.Exists());

        Collection loaded = Owned<Collection>(owner);
        ASSERT_EQ(load(loaded), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
        // Fatal, because the loop below dereferences three items by position.
        ASSERT_EQ(loaded.GetCount(), 3);
        EXPECT_TRUE(loaded.Exists());
        EXPECT_FALSE(loaded.IsModified());
        for (int index = 0; index < 3; ++index)
        {
            ExpectSameEffort(stored[static_cast<size_t>(index)], *loaded.GetItemAs(index), table);
            EXPECT_EQ(loaded.GetItemAs(index)->Exists(), table.markEffortsExisting);
            // The key is checked against the collection that went through Store, not against the
            // efforts made beforehand. The comparison goes by position, so a load must return the
            // efforts in the order they were appended.
            EXPECT_EQ(loaded.GetItemAs(index)->GetKey(), efforts.GetItemAs(index)->GetKey());
        }
    }

    // A raw row of a visit table with the given columns besides the owner.
    void InsertRow(const std::string& table, std::vector<std::pair<std::string, QVXDbValue>> columns,
                   const std::string& ownerColumn = "PatVisitID")
    {
        QVXRecordset row(Database(), table, table + "ID", true);
        ASSERT_TRUE(row.AddNew());
        row.SetInt32(ownerColumn, ownerColumn == "GXTestID" ? m_gxTest : m_visit);
        for (const auto& [name, value] : columns)
            row.SetValue(name, value);
        ASSERT_TRUE(row.Update()) << row.GetLastError();
    }

    static QVXDbValue Time(int minute)
    {
        return QVXDbValue::DateTime(QVXOleDateTime(2026, 5, 6, 9, minute, 0));
    }

    int m_patients = 0;
    int32_t m_visit = 0;
    int32_t m_gxTest = 0;
    QVXPFProtocol m_protocol;
};

TEST_P(QVXDataStorePFEffortsTest, EveryTestsEffortsRoundTripWithEveryValueAndTracePoint)
{
    // Created before the first store, so that the final check covers the reports of the whole run.
    QVXCapturedReports reports;
    QVXPFProtocol* protocol = &m_protocol;
    const QVXDataStore& store = m_dataStore;
    // The collection type is spelled out and the effort type follows from the table. The type of
    // the lambda's parameter selects the Load overload.
    ExpectRoundTrip<QVXFVCEffortsCollection>(
        FVCEffortTable(),
        std::function([&](QVXFVCEffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXSVCEffortsCollection>(
        SVCEffortTable(),
        std::function([&](QVXSVCEffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXMVVEffortsCollection>(
        MVVEffortTable(),
        std::function([&](QVXMVVEffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXDLCOEffortsCollection>(
        DLCOEffortTable(),
        std::function([&](QVXDLCOEffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXFRCEffortsCollection>(
        FRCEffortTable(),
        std::function([&](QVXFRCEffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXPlethEffortsCollection>(
        PlethEffortTable(),
        std::function([&](QVXPlethEffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXSBN2EffortsCollection>(
        SBN2EffortTable(),
        std::function([&](QVXSBN2EffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXDeltaCO2EffortsCollection>(
        DeltaCO2EffortTable(),
        std::function([&](QVXDeltaCO2EffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXMIPMEPEffortsCollection>(
        MIPMEPEffortTable(),
        std::function([&](QVXMIPMEPEffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXP100EffortsCollection>(
        P100EffortTable(),
        std::function([&](QVXP100EffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXStaticEffortsCollection>(
        StaticEffortTable(),
        std::function([&](QVXStaticEffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXDynamicEffortsCollection>(
        DynamicEffortTable(),
        std::function([&](QVXDynamicEffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXStrapRawEffortsCollection>(
        StrapRawEffortTable(),
        std::function([&](QVXStrapRawEffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXStrapTGVEffortsCollection>(
        StrapTGVEffortTable(),
        std::function([&](QVXStrapTGVEffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXFOTEffortsCollection>(
        FOTEffortTable(),
        std::function([&](QVXFOTEffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    ExpectRoundTrip<QVXBloodEffortsCollection>(
        BloodEffortTable(),
        std::function([&](QVXBloodEffortsCollection& c) { return store.Load(&c, protocol, 0); }));
    // The last two types are loaded through overloads without the third argument.
    ExpectRoundTrip<QVXExFVLEffortsCollection>(
        ExFVLEffortTable(),
        std::function([&](QVXExFVLEffortsCollection& c) { return store.Load(&c, protocol); }));
    ExpectRoundTrip<QVXNICOEffortsCollection>(
        NICOEffortTable(),
        std::function([&](QVXNICOEffortsCollection& c) { return store.Load(&c, protocol); }));
    // A load can succeed and still report a problem, so the test also demands that nothing was
    // reported for any type.
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
}

// A TEST_P body is only a pattern; without this instantiation it would not run on any backend.
QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStorePFEffortsTest);
} // namespace
