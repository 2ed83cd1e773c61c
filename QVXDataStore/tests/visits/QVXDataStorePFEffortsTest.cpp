/*
 * Checks that breathing-test efforts survive being stored in the database and loaded again. A
 * column table for each effort class drives the two general checks: MakeEffort fills an effort
 * from it, and the comparisons walk the same table over what came back. ExpectRoundTrip compares
 * values and traces directly, while ExpectSameAfterReload compares what an effort calculates to
 * before and after the reload. The other tests write raw rows or provoke failures to pin single
 * rules, such as order, the predicted placeholder, selection, stages and rollback. The fixture
 * gives each test a visit, a gas exchange test and a protocol with three stages.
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
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The visit-test stores are the visit store's; tests reach them through a
// derived class.
struct QVXEffortStores : QVXDataStore
{
    template <typename Collection>
    static DS_STORE_RETURN StoreOf(const QVXDataStore& store, Collection* efforts)
    {
        using StoreMember = DS_STORE_RETURN (QVXDataStore::*)(Collection*) const;
        // Naming Store through the derived class gives access to the protected overloads, and the
        // cast picks the one for this collection. The pointer is still one to a member of
        // QVXDataStore, so it can be called on a plain store without casting the object.
        return (store.*static_cast<StoreMember>(&QVXEffortStores::Store))(efforts);
    }
    // Fixes the arguments that the stage test does not vary. The 7 comes back as the key of the
    // effort.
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
    QVXBlobData blob;
    // A trace that is empty or was rejected gives no bytes, and so does one that cannot be
    // converted. Two such traces would compare equal, so a caller has to check for an empty result
    // first.
    if (trace.GetDataState() != QVXSourceData::DATA_STATE_LOADED || !trace.ToBlob(blob))
        return {};
    const uint8_t* bytes = blob.Lock();
    return bytes == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(bytes, bytes + blob.GetLength());
}

// Small values fit every channel's stored sample width.
void FillTrace(QVXSourceData& trace, int seed)
{
    // The seed changes both the length and the values. With seed 3 there are 43 points, and point
    // 10 of channel 2 holds 0.010 + 0.020 + 0.003 = 0.033.
    trace.Clear();
    const int channels = trace.GetChannelCount();
    for (int point = 0; point < 40 + seed; ++point)
    {
        std::vector<double> values(static_cast<size_t>(channels));
        for (int channel = 0; channel < channels; ++channel)
            values[static_cast<size_t>(channel)] = 0.001 * point + 0.01 * channel + 0.001 * seed;
        trace.AddTracePoint(values);
    }
    // Set by hand because the points were added and not read from a blob; StoredBytes gives
    // nothing for a trace in any other state.
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
}

bool SameValue(const QVXDbValue& a, const QVXDbValue& b)
{
    // A whole number and a double of the same value count as different, so a column that comes
    // back as another kind is noticed.
    if (a.GetKind() != b.GetKind())
        return false;
    switch (a.GetKind())
    {
    case QVXDbValue::Kind::Integer:
        return a.GetInteger() == b.GetInteger();
    case QVXDbValue::Kind::Double:
        // Compared exactly, without a tolerance. Two values that are not numbers therefore count
        // as different.
        return a.GetDouble() == b.GetDouble();
    case QVXDbValue::Kind::Text:
        return a.GetText() == b.GetText();
    case QVXDbValue::Kind::Blob:
        return a.GetBlob() == b.GetBlob();
    default:
        // Kinds without a case of their own are equal only when both values are null.
        return a.IsNull() && b.IsNull();
    }
}

// The fields of each effort class that are not variables.
template <typename Effort> void FillFields(Effort&, int) {}
// An overload for a class wins over the empty template, and classes without one get no extra
// fields. New overloads have to stand before MakeEffort: one declared later in this unnamed
// namespace would not be found there, and the empty template would be taken without an error.
void FillFields(QVXFVCEffort& effort, int seed)
{
    effort.SetFVLATSCodes("A" + std::to_string(seed));
}
void FillFields(QVXSVCEffort& effort, int seed)
{
    effort.SetAutoICSVC(2.5 + seed);
    effort.SetSVCSourceTestType(seed + 1);
}
// The values test the width of their columns: the protocol is negative, and 70000 does not fit in
// 16 bits.
void FillFields(QVXDLCOEffort& effort, int seed)
{
    effort.SetDLCOATSCodes("D" + std::to_string(seed));
    effort.SetCollectionProtocol(-3 - seed);
    effort.SetMouthPressureError(70000 + seed);
}
void FillFields(QVXFRCEffort& effort, int seed)
{
    effort.SetFRCATSCodes("F" + std::to_string(seed));
    effort.SetExternalDeadspace(35.5 + seed);
}
// The fractions are sums of powers of two, such as 0.125 and 0.0625, so they stay exact even in
// single precision and the exact comparison is fair.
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
    // The TGV flag is off for seed 1 while the RAW flag is on, so an exchange of the two columns
    // would show.
    effort.SetSelected(seed % 2 == 0, QVXPlethEffort::TGVFlag);
}
void FillFields(QVXSBN2Effort& effort, int seed)
{
    effort.SetExternalDeadSpace(12.5 + seed);
}
// The three flags follow different patterns: the first changes with the seed, the second is on and
// the third is off. Exchanged columns would therefore not compare equal.
void FillFields(QVXStaticEffort& effort, int seed)
{
    effort.SetSelected(seed % 2 == 0, 1);
    effort.SetSelected(true, 2);
    effort.SetSelected(false, 3);
}
// A whole number, because this variable is stored as a byte and a fraction would come back cut
// off.
void FillFields(QVXNICOEffort& effort, int seed)
{
    effort.SetVariable(292, 4 + seed);
}
// The four lists run in parallel, one entry for each frequency. Three entries make three records
// of four doubles, or 96 bytes in the stored blob.
void FillFields(QVXFOTEffort& effort, int seed)
{
    QVXFOTFilterData results;
    results.SetTypeCode(QVXFOTFilterData::MeasuredEffort);
    results.SetFrequencies({4.0, 6.0, 8.0});
    results.SetColumn2({0.9, 0.95, 0.99});
    results.SetColumn3({3.5 + seed, 3.25, 3.0});
    results.SetColumn4({-1.5, -1.0, -0.5});
    effort.SetResults(results);
    effort.SetResistanceFitCoefficients({3.75, -0.125, 0.0025});
    effort.SetReactanceFitCoefficients({-2.0, 0.25, -0.005});
}
// Marks single variables as entered by hand. The second mark depends on the seed, so both states
// are stored.
void FillFields(QVXBloodEffort& effort, int seed)
{
    effort.SetSupO2Device("Mask " + std::to_string(seed));
    effort.SetVariableManual(166, true);
    effort.SetVariableManual(159, seed % 2 == 0);
}

// Builds an effort in which each variable has a value made from its own id. Variable 4 with seed 2
// gets 4 + 0.25 + 2 = 6.25, so a value that lands in the wrong column of the same effort is
// noticed.
template <typename Effort>
Effort MakeEffort(const QVXEffortTable<Effort>& table, const QVXPFProtocol& protocol, uint8_t kind, int seed)
{
    Effort effort;
    effort.SetEffortTypeID(kind);
    // Loaded efforts are compared by position, so the time has to grow with the seed to keep them
    // in the order in which they were made.
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 4, 10, 20 + seed, 30));
    // The length of the column's name goes into the seed of its trace, so that two traces of one
    // effort differ: names of 23 and 24 characters give 63 and 64 points at seed 0.
    for (const QVXEffortColumn<Effort>& column : table.columns)
        if (column.kind == QVXEffortColumn<Effort>::Kind::Variable)
            effort.SetVariable(column.variableId, column.variableId + 0.25 + seed);
        else if (column.kind == QVXEffortColumn<Effort>::Kind::Trace)
            FillTrace(column.trace(effort), seed + static_cast<int>(column.name.size()));
    // Comes after the loop, so that a class has the last word on a variable that the loop has also
    // set.
    FillFields(effort, seed);
    // Gas exchange efforts keep the defaults of these values, and the comparison then expects the
    // defaults back.
    if (!table.gasExchange)
    {
        // The flags are raised by different seeds, the artificial one by 2 and the RpLp one by 1,
        // so that no two columns carry the same pattern through the three rows. A table with a
        // nonzero manual gets the manual flag for each seed.
        effort.SetEffortArtificial(seed == 2 ? 1 : 0);
        effort.SetEffortManual(seed == 1 || table.manual != 0);
        effort.SetEffortCDUs(1.5 * seed);
        if (table.commonColumns & EffortRpLpColumn)
            effort.SetEffortRpLp(seed == 1 ? 1 : 0);
    }
    if (table.commonColumns & EffortSelectedColumn)
        effort.SetSelected(seed != 0, 0);
    // Even seeds get the first stage and odd ones the second, so the protocol needs at least two.
    effort.SetProtocolStage(*protocol.GetStages().GetItemAs(seed % 2));
    return effort;
}

// With withTraces false, the columns that a light load leaves out are skipped, and the caller has
// to check those itself.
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
    // The label is looked up in the protocol from the stored index, so a match here shows that the
    // stage was resolved and not just its number copied.
    EXPECT_EQ(actual.GetProtocolStage().GetLabel(), expected.GetProtocolStage().GetLabel());
    for (const QVXEffortColumn<Effort>& column : table.columns)
    {
        if (column.withTraces && !withTraces)
            continue;
        switch (column.kind)
        {
        case QVXEffortColumn<Effort>::Kind::Variable:
            // Exact equality is wanted: the database has to give back the same double, not a near
            // one.
            EXPECT_EQ(actual.GetVariable(column.variableId), expected.GetVariable(column.variableId))
                << column.name;
            break;
        case QVXEffortColumn<Effort>::Kind::Field:
            EXPECT_TRUE(SameValue(column.write(actual), column.write(expected))) << column.name;
            break;
        case QVXEffortColumn<Effort>::Kind::Trace:
        {
            // The trace accessor takes an effort that is not const. The references are only read
            // through, so neither effort changes.
            Effort& actualCopy = const_cast<Effort&>(actual);
            Effort& expectedCopy = const_cast<Effort&>(expected);
            const std::vector<uint8_t> bytes = StoredBytes(column.trace(expectedCopy));
            // Guards the comparison that follows, which would also hold for two traces without any
            // bytes.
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

namespace
{
// A trace as the instrument gives it: values at the resolution of its
// channels, as a stored trace would hold them.
void AtStoredResolution(QVXSourceData& trace)
{
    // Sends the trace through its blob form and back, which brings its values to the resolution a
    // stored trace has. This happens before the first calculation, so both calculations start from
    // the same points; otherwise rounded input would be compared with unrounded.
    QVXBlobData blob;
    if (trace.GetDataState() == QVXSourceData::DATA_STATE_EMPTY || !trace.ToBlob(blob))
        return;
    trace.Clear();
    trace.FromBlob(blob);
}

// Dedicated recordings where a generic trace would not show what the
// calculation needs; false keeps the generic trace.
template <typename Effort> bool Record(Effort&, QVXVisit&)
{
    // The answer also tells the caller whether to bring the traces to stored resolution. A
    // dedicated recording is left as it is, so it has to be made of values that its channels can
    // hold.
    return false;
}

// A washout to a final N2 of 2.46 %, just above the end-of-test limit, read
// by the analyzer in hundredths of a percent.
bool Record(QVXFRCEffort& effort, QVXVisit&)
{
    QVXFRCSourceData& trace = effort.GetFRCSourceData();
    trace.Clear();
    for (int point = 0; point <= 20; ++point)
    {
        // Channels that are not named below stay at zero.
        std::vector<double> values(static_cast<size_t>(trace.GetChannelCount()), 0.0);
        values[static_cast<size_t>(trace.GetVolumeChannelIndex())] = 0.125 * point;
        values[static_cast<size_t>(trace.GetTimeChannelIndex())] = 3.0 * point;
        // Falls from 2.37 + 72.63 = 75.00 at the first point towards 2.37. At point 20 the
        // exponential still adds 0.092, which makes 2.462 and, rounded to hundredths, 2.46.
        values[static_cast<size_t>(trace.GetN2ChannelIndex())] =
            std::round((2.37 + 72.63 * std::exp(-point / 3.0)) * 100.0) / 100.0;
        trace.AddTracePoint(values);
    }
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return true;
}

// Quiet breathing (end-expiratory peaks at 0.3 l), then an occluded
// manoeuvre at a larger volume.
bool Record(QVXMIPMEPEffort& effort, QVXVisit& visit)
{
    QVXMIPMEPSourceData& trace = effort.GetMIPMEPSourceData();
    trace.Clear();
    // Four breaths of 40 points each, with their peaks at points 0, 40, 80 and 120.
    constexpr int breathing = 160;
    for (int point = 0; point < breathing + 40; ++point)
    {
        // The marks are set once, when the breathing ends. They are point indexes, 160 and 199,
        // and the second is the last point that the loop adds.
        if (point == breathing)
        {
            trace.SetOcclusionStart(breathing);
            trace.SetOcclusionEnd(breathing + 39);
        }
        std::vector<double> values(static_cast<size_t>(trace.GetChannelCount()), 0.0);
        values[static_cast<size_t>(trace.GetTimeChannelIndex())] = point / 10.0;
        const double volume = point < breathing ? 0.3 * std::cos(point * 2.0 * M_PI / 40.0) : 1.0;
        // Rounded to thousandths here, since the caller does not adjust a dedicated recording.
        values[static_cast<size_t>(trace.GetVolumeChannelIndex())] = std::round(volume * 1000.0) / 1000.0;
        // Zero while breathing, then one unit lower with each point, down to -39 at the last.
        values[static_cast<size_t>(trace.GetPressureChannelIndex())] =
            point < breathing ? 0.0 : -(point - breathing);
        trace.AddTracePoint(values);
    }
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    // The lung volumes hang on the visit and are tied to the stage of the effort. The same visit
    // object serves both calculations, so they need to be added only once.
    QVXPFEffort::LUNG_VOLUME_EFFORT volumes;
    volumes.IC = 3.0;
    volumes.TLC = 6.0;
    volumes.stageIndex = effort.GetProtocolStage().GetIndex();
    visit.GetLungVolumeEfforts().push_back(volumes);
    return true;
}

// What a dedicated recording must show before it is stored, so that the
// reload has something to keep.
template <typename Effort> void ExpectRecordedResult(const Effort&) {}

void ExpectRecordedResult(const QVXFRCEffort& effort)
{
    EXPECT_EQ(effort.GetFRCATSCodes(), "1");
    // The rounded value of the last point in the washout.
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXFRCEffort::FinalN2), 2.46);
}

// The effort before the store and the one after the reload both go through this one sequence, so a
// difference in their results comes from the stored data and not from the way they were
// calculated.
template <typename Effort> void CalculateEffort(Effort& effort, QVXVisit& visit)
{
    effort.Calculate(&visit);
    effort.ComputeVariables(&visit);
    effort.ComputeCrossTestVariables(&visit);
}
} // namespace

// Holds the owners that rows and collections refer to, and the helpers that store, load and
// compare. The templates serve all effort classes and take what differs from the column table.
class QVXDataStorePFEffortsTest : public QVXPatientDataStoreTest
{
protected:
    void SetUp() override
    {
        QVXPatientDataStoreTest::SetUp();
        // A skip or a fatal failure in the base class ends only its own SetUp, so it has to be
        // asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The visit comes first because the row of the gas exchange test refers to it.
        m_visit = AddVisit();
        m_gxTest = AddGXTest(m_visit);
        // The stages count from 1, since an index of 0 leaves an effort without a stage.
        for (uint8_t index : {1, 2, 3})
        {
            QVXPFProtocolStage stage;
            stage.SetIndex(index);
            stage.SetLabel("Stage " + std::to_string(index));
            m_protocol.GetStages().Append(stage);
        }
    }

    // Each visit gets a new patient of its own. The counter in the key keeps the patients of one
    // test apart.
    int32_t AddVisit()
    {
        const std::string patient =
            "{00000000-0000-4000-8000-00000000000" + std::to_string(++m_patients) + "}";
        EXPECT_TRUE(
            Database().Execute("INSERT INTO Patient (PatientGUID) VALUES (?)", {QVXDbValue::Text(patient)}))
            << Database().GetLastError();
        // Written through a recordset because it can be asked, after the update, for the id that
        // the database gave the row.
        QVXRecordset visit(Database(), "PatVisit", "PatVisitID", true);
        EXPECT_TRUE(visit.AddNew());
        visit.SetText("PatientGUID", patient);
        EXPECT_TRUE(visit.Update()) << visit.GetLastError();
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

    // Goes through the accessor for the gas exchange collections too, although their Store can be
    // called directly, so that the templates need only one way to store.
    template <typename Collection> DS_STORE_RETURN StoreEfforts(Collection& efforts)
    {
        return QVXEffortStores::StoreOf(m_dataStore, &efforts);
    }

    // Gives an empty collection that knows its owner. The filter belongs to the collection, so a
    // load limited to selected efforts is asked for here and not in the call to Load.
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
                         const std::function<DS_LOAD_RETURN(Collection&, int light)>& load)
    {
        SCOPED_TRACE(table.table);
        // Gas exchange tables refer to a GXTest row, the others to the visit.
        const int32_t owner = table.gasExchange ? m_gxTest : m_visit;
        Collection efforts = Owned<Collection>(owner);
        std::vector<Effort> stored;
        for (int seed = 0; seed < 3; ++seed)
        {
            // Only visit tables get a predicted row, from seed 0. With that row stored the load
            // adds no placeholder, so the count stays at 3 for both sorts of table.
            const uint8_t kind =
                table.gasExchange || seed > 0 ? QVXPFEffort::KindMeasured : QVXPFEffort::KindPredicted;
            stored.push_back(MakeEffort(table, m_protocol, kind, seed));
            // The collection gets a copy. Storing changes its items, as they receive the keys of
            // their new rows, while the ones in stored stay as they were made.
            efforts.Append(stored.back());
        }
        ASSERT_EQ(StoreEfforts(efforts), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        EXPECT_FALSE(efforts.IsModified());
        EXPECT_TRUE(efforts.Exists());

        Collection loaded = Owned<Collection>(owner);
        ASSERT_EQ(load(loaded, 0), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
        ASSERT_EQ(loaded.GetCount(), 3);
        EXPECT_TRUE(loaded.Exists());
        EXPECT_FALSE(loaded.IsModified());
        for (int index = 0; index < 3; ++index)
        {
            ExpectSameEffort(stored[static_cast<size_t>(index)], *loaded.GetItemAs(index), table);
            // Not all tables mark their loaded efforts as existing, so the expectation comes from
            // the table.
            EXPECT_EQ(loaded.GetItemAs(index)->Exists(), table.markEffortsExisting);
            // The keys agree because the store wrote the ids of the new rows back into the
            // collection it was given.
            EXPECT_EQ(loaded.GetItemAs(index)->GetKey(), efforts.GetItemAs(index)->GetKey());
        }

        // Without traces: the rest is the same, the trace-only columns keep
        // their cleared values.
        Collection light = Owned<Collection>(owner);
        ASSERT_EQ(load(light, 1), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
        ASSERT_EQ(light.GetCount(), 3);
        // A freshly made effort shows what a column holds when the load leaves it alone.
        const Effort cleared;
        for (int index = 0; index < 3; ++index)
        {
            Effort& effort = *light.GetItemAs(index);
            ExpectSameEffort(stored[static_cast<size_t>(index)], effort, table, false);
            for (const QVXEffortColumn<Effort>& column : table.columns)
            {
                // The other columns were compared just above, so between the two checks each
                // column is covered once. The columns left out need not be traces, hence the three
                // cases below.
                if (!column.withTraces)
                    continue;
                if (column.kind == QVXEffortColumn<Effort>::Kind::Variable)
                    EXPECT_EQ(effort.GetVariable(column.variableId), cleared.GetVariable(column.variableId))
                        << column.name;
                else if (column.kind == QVXEffortColumn<Effort>::Kind::Field)
                    EXPECT_TRUE(SameValue(column.write(effort), column.write(cleared))) << column.name;
                else
                    EXPECT_EQ(column.trace(effort).GetDataState(), QVXSourceData::DATA_STATE_EMPTY)
                        << column.name;
            }
        }
    }

    // One measured effort, calculated; stored and reloaded, it calculates
    // to the same values, codes and selection.
    template <typename Collection, typename Effort, typename Load>
    void ExpectSameAfterReload(const QVXEffortTable<Effort>& table, Load load)
    {
        SCOPED_TRACE(table.table);
        const int32_t owner = table.gasExchange ? m_gxTest : AddVisit();
        // Exists only in memory and feeds the calculations; it is not the row that owns the stored
        // effort.
        QVXVisit visit;
        visit.SetBarPress(760.0f);
        Effort effort = MakeEffort(table, m_protocol, QVXPFEffort::KindMeasured, 0);
        // MakeEffort may have set the manual flag on behalf of the table. It is cleared so that
        // the effort is calculated as a recorded one in each class.
        effort.SetEffortManual(false);
        effort.SetEffortArtificial(0);
        // Only generic traces are brought to stored resolution here.
        if (!Record(effort, visit))
            for (const QVXEffortColumn<Effort>& column : table.columns)
                if (column.kind == QVXEffortColumn<Effort>::Kind::Trace)
                    AtStoredResolution(column.trace(effort));
        CalculateEffort(effort, visit);
        ExpectRecordedResult(effort);

        Collection efforts = Owned<Collection>(owner);
        efforts.Append(effort);
        ASSERT_EQ(StoreEfforts(efforts), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        Collection loaded = Owned<Collection>(owner);
        ASSERT_EQ(load(loaded), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
        // Taken from the end, because a visit without a predicted row gets a placeholder in front
        // of its efforts and a gas exchange test does not.
        Effort* reloaded = loaded.GetItemAs(loaded.GetCount() - 1);
        ASSERT_NE(reloaded, nullptr);
        CalculateEffort(*reloaded, visit);

        EXPECT_EQ(reloaded->IsSelected(0), effort.IsSelected(0));
        for (const QVXEffortColumn<Effort>& column : table.columns)
        {
            if (column.kind == QVXEffortColumn<Effort>::Kind::Variable)
            {
                const double before = effort.GetVariable(column.variableId);
                const double after = reloaded->GetVariable(column.variableId);
                // A value that is not a number never equals anything, so two of them have to be
                // accepted here. If only one side is a number, the comparison below fails as it
                // should.
                if (!(std::isnan(before) && std::isnan(after)))
                {
                    // The tolerance is relative above 1 and absolute below it: a value of 500 may
                    // differ by 5e-7, one of 0.01 by 1e-9.
                    EXPECT_NEAR(after, before, 1e-9 * std::max(1.0, std::fabs(before))) << column.name;
                }
            }
            else if (column.kind == QVXEffortColumn<Effort>::Kind::Field)
            {
                EXPECT_TRUE(SameValue(column.write(*reloaded), column.write(effort))) << column.name;
            }
        }
    }

    // A raw row of a visit table with the given columns besides the owner.
    void InsertRow(const std::string& table, std::vector<std::pair<std::string, QVXDbValue>> columns,
                   const std::string& ownerColumn = "PatVisitID")
    {
        // Relies on the naming of the keys: the table's name with ID added, as in FVLDataID.
        QVXRecordset row(Database(), table, table + "ID", true);
        ASSERT_TRUE(row.AddNew());
        // The owner is one of the fixture's two, chosen by the name of the column, so rows for
        // another visit cannot be made with this helper.
        row.SetInt32(ownerColumn, ownerColumn == "GXTestID" ? m_gxTest : m_visit);
        for (const auto& [name, value] : columns)
            row.SetValue(name, value);
        ASSERT_TRUE(row.Update()) << row.GetLastError();
    }

    // Day and hour are fixed, so the minute alone decides the order of the rows.
    static QVXDbValue Time(int minute)
    {
        return QVXDbValue::DateTime(QVXOleDateTime(2026, 5, 6, 9, minute, 0));
    }

    int m_patients = 0;
    int32_t m_visit = 0;
    int32_t m_gxTest = 0;
    // Used for storing and for loading. A row holds only the index of its stage, which Load looks
    // up here.
    QVXPFProtocol m_protocol;
};

TEST_P(QVXDataStorePFEffortsTest, EveryTestsEffortsRoundTripWithEveryValueAndTracePoint)
{
    // Open for the whole test and expected to be empty at the end, so a load or store that
    // succeeds but complains also fails the test.
    QVXCapturedReports reports;
    QVXPFProtocol* protocol = &m_protocol;
    const QVXDataStore& store = m_dataStore;
    // The light argument goes straight on to Load: 0 reads everything, 1 leaves the traces out.
    ExpectRoundTrip<QVXFVCEffortsCollection>(FVCEffortTable(),
                                             std::function([&](QVXFVCEffortsCollection& c, int light)
                                                           { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXSVCEffortsCollection>(SVCEffortTable(),
                                             std::function([&](QVXSVCEffortsCollection& c, int light)
                                                           { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXMVVEffortsCollection>(MVVEffortTable(),
                                             std::function([&](QVXMVVEffortsCollection& c, int light)
                                                           { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXDLCOEffortsCollection>(DLCOEffortTable(),
                                              std::function([&](QVXDLCOEffortsCollection& c, int light)
                                                            { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXFRCEffortsCollection>(FRCEffortTable(),
                                             std::function([&](QVXFRCEffortsCollection& c, int light)
                                                           { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXPlethEffortsCollection>(PlethEffortTable(),
                                               std::function([&](QVXPlethEffortsCollection& c, int light)
                                                             { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXSBN2EffortsCollection>(SBN2EffortTable(),
                                              std::function([&](QVXSBN2EffortsCollection& c, int light)
                                                            { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXDeltaCO2EffortsCollection>(
        DeltaCO2EffortTable(), std::function([&](QVXDeltaCO2EffortsCollection& c, int light)
                                             { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXMIPMEPEffortsCollection>(MIPMEPEffortTable(),
                                                std::function([&](QVXMIPMEPEffortsCollection& c, int light)
                                                              { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXP100EffortsCollection>(P100EffortTable(),
                                              std::function([&](QVXP100EffortsCollection& c, int light)
                                                            { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXStaticEffortsCollection>(StaticEffortTable(),
                                                std::function([&](QVXStaticEffortsCollection& c, int light)
                                                              { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXDynamicEffortsCollection>(DynamicEffortTable(),
                                                 std::function([&](QVXDynamicEffortsCollection& c, int light)
                                                               { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXStrapRawEffortsCollection>(
        StrapRawEffortTable(), std::function([&](QVXStrapRawEffortsCollection& c, int light)
                                             { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXStrapTGVEffortsCollection>(
        StrapTGVEffortTable(), std::function([&](QVXStrapTGVEffortsCollection& c, int light)
                                             { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXFOTEffortsCollection>(FOTEffortTable(),
                                             std::function([&](QVXFOTEffortsCollection& c, int light)
                                                           { return store.Load(&c, protocol, light); }));
    ExpectRoundTrip<QVXBloodEffortsCollection>(BloodEffortTable(),
                                               std::function([&](QVXBloodEffortsCollection& c, int light)
                                                             { return store.Load(&c, protocol, light); }));
    // Load has no light argument for the gas exchange collections, so both passes read the same.
    // The light pass would fail here for a trace column marked withTraces.
    ExpectRoundTrip<QVXExFVLEffortsCollection>(
        ExFVLEffortTable(),
        std::function([&](QVXExFVLEffortsCollection& c, int) { return store.Load(&c, protocol); }));
    ExpectRoundTrip<QVXNICOEffortsCollection>(
        NICOEffortTable(),
        std::function([&](QVXNICOEffortsCollection& c, int) { return store.Load(&c, protocol); }));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
}

TEST_P(QVXDataStorePFEffortsTest, AVisitWithoutAPredictedRowGetsAnEmptyOneFirst)
{
    // The three times are out of order on purpose. The load has to sort them, and minute 5 must
    // come first after the placeholder.
    InsertRow("FVLData", {{"EffortTime", Time(10)}, {"EffortTypeID", QVXDbValue::Int32(0)}});
    InsertRow("FVLData", {{"EffortTime", Time(5)}, {"EffortTypeID", QVXDbValue::Int32(0)}});
    InsertRow("FVLData", {{"EffortTime", Time(20)}, {"EffortTypeID", QVXDbValue::Int32(0)}});
    QVXFVCEffortsCollection efforts = Owned<QVXFVCEffortsCollection>(m_visit);
    ASSERT_EQ(m_dataStore.Load(&efforts, &m_protocol, 0), DS_LOAD_SUCCESS);
    ASSERT_EQ(efforts.GetCount(), 4);
    const QVXFVCEffort& placeholder = *efforts.GetItemAs(0);
    EXPECT_EQ(placeholder.GetEffortTypeID(), QVXPFEffort::KindPredicted);
    // Such an early date sorts ahead of the efforts, and the predicted row that is inserted
    // further down carries the same one.
    EXPECT_EQ(placeholder.GetEffortTime(), QVXOleDateTime(1801, 1, 1, 0, 0, 0));
    // The double negation expects an empty key, since no row stands behind the placeholder.
    EXPECT_FALSE(placeholder.GetKey().GetKey().empty() == false);
    EXPECT_FALSE(placeholder.Exists());
    EXPECT_FALSE(placeholder.IsModified());
    EXPECT_EQ(efforts.GetItemAs(1)->GetEffortTime().GetMinute(), 5);
    EXPECT_EQ(efforts.GetItemAs(3)->GetEffortTime().GetMinute(), 20);
    EXPECT_TRUE(efforts.GetItemAs(1)->Exists());

    // With its predicted row the visit gives the same count, the row first.
    InsertRow("FVLData", {{"EffortTime", QVXDbValue::DateTime(QVXOleDateTime(1801, 1, 1, 0, 0, 0))},
                          {"EffortTypeID", QVXDbValue::Int32(1)}});
    // Leaves two efforts beside the predicted row. A placeholder added on top of the real row
    // would make the count 4 instead of 3.
    ASSERT_TRUE(Database().Execute("DELETE FROM FVLData WHERE EffortTime = ?", {Time(20)}));
    QVXFVCEffortsCollection withPredicted = Owned<QVXFVCEffortsCollection>(m_visit);
    ASSERT_EQ(m_dataStore.Load(&withPredicted, &m_protocol, 0), DS_LOAD_SUCCESS);
    ASSERT_EQ(withPredicted.GetCount(), 3);
    EXPECT_TRUE(!withPredicted.GetItemAs(0)->GetKey().GetKey().empty());

    // A second load appends after what the collection holds.
    ASSERT_EQ(m_dataStore.Load(&withPredicted, &m_protocol, 0), DS_LOAD_SUCCESS);
    EXPECT_EQ(withPredicted.GetCount(), 6);
}

TEST_P(QVXDataStorePFEffortsTest, WithoutOwnerOrRowsNothingLoads)
{
    QVXFVCEffortsCollection unowned;
    // Set to true first, so that the false afterwards can only come from the failed load.
    unowned.SetExists(true);
    EXPECT_EQ(m_dataStore.Load(&unowned, &m_protocol, 0), DS_LOAD_FAILURE);
    EXPECT_FALSE(unowned.Exists());

    // A gas exchange test without rows gets no placeholder, so the load has nothing to give and
    // fails.
    QVXNICOEffortsCollection empty = Owned<QVXNICOEffortsCollection>(m_gxTest);
    empty.SetExists(true);
    EXPECT_EQ(m_dataStore.Load(&empty, &m_protocol), DS_LOAD_FAILURE);
    EXPECT_FALSE(empty.Exists());
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST_P(QVXDataStorePFEffortsTest, SelectedOnlyLoadKeepsSelectedAndBestOfEffortsAndThePredictedRow)
{
    struct Row
    {
        int kind;
        int selected;
        int artificial;
        bool loaded;
    };
    // Kind 1 passes without being selected, kind 0 only when selected, and kind 2 passes here
    // although it is just artificial. Kinds 5 and 8 stay out even when selected.
    const Row rows[] = {{1, 0, 0, true}, {0, 1, 0, true},  {0, 0, 0, false}, {8, 0, 1, false},
                        {2, 0, 1, true}, {5, 1, 0, false}, {8, 1, 0, false}, {3, 1, 0, true}};
    int minute = 0;
    // FEV1 repeats the minute, so the values read back name the rows that passed: 1, 2, 5 and 8.
    for (const Row& row : rows)
        InsertRow("FVLData", {{"EffortTime", Time(++minute)},
                              {"EffortTypeID", QVXDbValue::Int32(row.kind)},
                              {"EffortSelected", QVXDbValue::Int32(row.selected)},
                              {"EffortArtificial", QVXDbValue::Int32(row.artificial)},
                              {"FEV1", QVXDbValue::Double(minute)}});
    QVXFVCEffortsCollection efforts = Owned<QVXFVCEffortsCollection>(m_visit, true);
    ASSERT_EQ(m_dataStore.Load(&efforts, &m_protocol, 0), DS_LOAD_SUCCESS);
    std::vector<double> loaded;
    for (int index = 0; index < efforts.GetCount(); ++index)
        loaded.push_back(efforts.GetItemAs(index)->GetVariable(4));
    EXPECT_EQ(loaded, (std::vector<double>{1, 2, 5, 8}));

    // The same rows for a static test, whose selection has three columns.
    minute = 0;
    // One of the three selection columns is enough to let a row pass, so the count is the same as
    // for the four rows above.
    for (const Row& row : rows)
        InsertRow("StaticData", {{"EffortTime", Time(++minute)},
                                 {"EffortTypeID", QVXDbValue::Int32(row.kind)},
                                 {"ESelect", QVXDbValue::Int32(row.selected)},
                                 {"EffortArtificial", QVXDbValue::Int32(row.artificial)}});
    QVXStaticEffortsCollection statics = Owned<QVXStaticEffortsCollection>(m_visit, true);
    ASSERT_EQ(m_dataStore.Load(&statics, &m_protocol, 0), DS_LOAD_SUCCESS);
    EXPECT_EQ(statics.GetCount(), 4);
}

TEST_P(QVXDataStorePFEffortsTest, ASameNamedColumnCarriesEachTablesOwnVariable)
{
    struct Case
    {
        const char* table;
        const char* column;
        int variableId;
        std::function<double(int variableId)> load;
    };
    // The closure keeps its own copy of the collection and is mutable because Load fills it. The
    // effort is at index 1, behind the placeholder; -1.0 stands for no effort and cannot be
    // mistaken for the expected 12.5.
    const auto visitLoad = [this](auto efforts)
    {
        return [this, efforts](int variableId) mutable
        {
            EXPECT_EQ(m_dataStore.Load(&efforts, &m_protocol, 0), DS_LOAD_SUCCESS);
            return efforts.GetCount() > 1 ? efforts.GetItemAs(1)->GetVariable(variableId) : -1.0;
        };
    };
    // Gas exchange loads have no light argument and add no placeholder, so the effort is at index
    // 0.
    const auto gasExchangeLoad = [this](auto efforts)
    {
        return [this, efforts](int variableId) mutable
        {
            EXPECT_EQ(m_dataStore.Load(&efforts, &m_protocol), DS_LOAD_SUCCESS);
            return efforts.GetCount() > 0 ? efforts.GetItemAs(0)->GetVariable(variableId) : -1.0;
        };
    };
    // PEF is variable 55 in FVLData but 56 in ExFVLData. A mapping shared by name would put one of
    // them in the wrong place, and 12.5 would be missing from the id that is asked for.
    const Case cases[] = {
        {"FVLData", "PEF", 55, visitLoad(Owned<QVXFVCEffortsCollection>(m_visit))},
        {"FVLData", "ExpTime", 27, visitLoad(Owned<QVXFVCEffortsCollection>(m_visit))},
        {"ExFVLData", "PEF", 56, gasExchangeLoad(Owned<QVXExFVLEffortsCollection>(m_gxTest))},
        {"ExFVLData", "ExpTime", 117, gasExchangeLoad(Owned<QVXExFVLEffortsCollection>(m_gxTest))},
        {"ExFVLData", "FEFMax", 171, gasExchangeLoad(Owned<QVXExFVLEffortsCollection>(m_gxTest))},
        {"DeltaCO2Data", "Vt", 58, visitLoad(Owned<QVXDeltaCO2EffortsCollection>(m_visit))},
        {"DeltaCO2Data", "RR", 199, visitLoad(Owned<QVXDeltaCO2EffortsCollection>(m_visit))},
        {"NICOData", "Vt", 262, gasExchangeLoad(Owned<QVXNICOEffortsCollection>(m_gxTest))},
        {"SBN2Data", "DPhase3", 92, visitLoad(Owned<QVXSBN2EffortsCollection>(m_visit))},
        {"FRCData", "SwitchInError", 245, visitLoad(Owned<QVXFRCEffortsCollection>(m_visit))},
        {"PlethData", "SwitchInError", 87, visitLoad(Owned<QVXPlethEffortsCollection>(m_visit))},
        {"PlethData", "Raw", 80, visitLoad(Owned<QVXPlethEffortsCollection>(m_visit))},
        {"StrapRawData", "Raw", 46, visitLoad(Owned<QVXStrapRawEffortsCollection>(m_visit))},
        {"StrapTGVData", "SwitchInError", 295, visitLoad(Owned<QVXStrapTGVEffortsCollection>(m_visit))},
        {"P100Data", "RR", 276, visitLoad(Owned<QVXP100EffortsCollection>(m_visit))},
        {"P100Data", "Vt", 277, visitLoad(Owned<QVXP100EffortsCollection>(m_visit))},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.table) + "." + test.column);
        // Several cases use the same table, so the row of the case before has to go or index 1
        // might be the wrong effort.
        ASSERT_TRUE(Database().Execute(std::string("DELETE FROM ") + test.table));
        const bool gasExchange =
            std::string(test.table) == "ExFVLData" || std::string(test.table) == "NICOData";
        InsertRow(test.table, {{"EffortTime", Time(1)}, {test.column, QVXDbValue::Double(12.5)}},
                  gasExchange ? "GXTestID" : "PatVisitID");
        EXPECT_EQ(test.load(test.variableId), 12.5);
    }
}

TEST_P(QVXDataStorePFEffortsTest, SelectionColumnsSetTheSelectFlagsInTheirOrder)
{
    // The two columns differ, so flags 1 and 2 show which column each one follows. Flag 0 comes
    // out set although the row gives no value for it.
    InsertRow("PlethData", {{"EffortTime", Time(1)},
                            {"PlethRAWSelected", QVXDbValue::Int32(0)},
                            {"PlethTGVSelected", QVXDbValue::Int32(1)}});
    QVXPlethEffortsCollection pleth = Owned<QVXPlethEffortsCollection>(m_visit);
    ASSERT_EQ(m_dataStore.Load(&pleth, &m_protocol, 0), DS_LOAD_SUCCESS);
    const QVXPlethEffort& plethEffort = *pleth.GetItemAs(1);
    EXPECT_TRUE(plethEffort.IsSelected(0));
    EXPECT_FALSE(plethEffort.IsSelected(1));
    EXPECT_TRUE(plethEffort.IsSelected(2));

    // Only the middle column is set, which must raise flag 2 and neither of its neighbours.
    InsertRow("StaticData", {{"EffortTime", Time(1)},
                             {"ISelect", QVXDbValue::Int32(0)},
                             {"ESelect", QVXDbValue::Int32(1)},
                             {"RecoilSelect", QVXDbValue::Int32(0)}});
    QVXStaticEffortsCollection statics = Owned<QVXStaticEffortsCollection>(m_visit);
    ASSERT_EQ(m_dataStore.Load(&statics, &m_protocol, 0), DS_LOAD_SUCCESS);
    const QVXStaticEffort& staticEffort = *statics.GetItemAs(1);
    EXPECT_TRUE(staticEffort.IsSelected(0));
    EXPECT_FALSE(staticEffort.IsSelected(1));
    EXPECT_TRUE(staticEffort.IsSelected(2));
    EXPECT_FALSE(staticEffort.IsSelected(3));
}

TEST_P(QVXDataStorePFEffortsTest, EveryBloodSampleLoadsAsEnteredByHand)
{
    InsertRow("BloodData", {{"EffortTime", Time(1)}, {"PaO2", QVXDbValue::Double(95.0)}});
    QVXBloodEffortsCollection blood = Owned<QVXBloodEffortsCollection>(m_visit);
    ASSERT_EQ(m_dataStore.Load(&blood, &m_protocol, 0), DS_LOAD_SUCCESS);
    const QVXBloodEffort& sample = *blood.GetItemAs(1);
    // The sample as a whole counts as manual although the row does not say so. The marks of the
    // single variables are separate and stay off.
    EXPECT_TRUE(sample.GetEffortManual());
    EXPECT_EQ(sample.GetEffortRpLp(), 0);
    for (int variableId : {166, 240, 168, 158, 167, 165, 159})
        EXPECT_FALSE(sample.IsVariableManual(variableId)) << variableId;
}

TEST_P(QVXDataStorePFEffortsTest, StageIndexesResolveAgainstTheVisitProtocol)
{
    QVXCapturedReports reports;
    // The fraction at the end is lost: the time is expected back in whole seconds.
    const TIMESTAMP_STRUCT time{2026, 1, 2, 3, 4, 5, 999};
    QVXFVCEffort noStage;
    // The stage counts as not given, so the index 2 beside it is ignored.
    QVXEffortStores::LoadCommonPart(m_dataStore, noStage, time, &m_protocol, 0, 2);
    EXPECT_EQ(noStage.GetProtocolStage().GetIndex(), 0);
    QVXFVCEffort zero;
    // Given, but 0, which also means no stage and causes no report.
    QVXEffortStores::LoadCommonPart(m_dataStore, zero, time, &m_protocol, 1, 0);
    EXPECT_EQ(zero.GetProtocolStage().GetIndex(), 0);
    QVXFVCEffort second;
    QVXEffortStores::LoadCommonPart(m_dataStore, second, time, &m_protocol, 1, 2);
    EXPECT_EQ(second.GetProtocolStage().GetLabel(), "Stage 2");
    EXPECT_EQ(second.GetEffortTime(), QVXOleDateTime(2026, 1, 2, 3, 4, 5));
    EXPECT_EQ(second.GetKey().GetLongKey(), 7);
    QVXFVCEffort unknown;
    // An index that the protocol does not have falls back to its first stage, without a report.
    QVXEffortStores::LoadCommonPart(m_dataStore, unknown, time, &m_protocol, 1, 7);
    EXPECT_EQ(unknown.GetProtocolStage().GetIndex(), 1);
    EXPECT_TRUE(reports.Messages().empty());

    QVXPFProtocol withoutStages;
    QVXFVCEffort lost;
    // With no stages there is nothing to fall back on, so the effort stays without one and the
    // index is reported.
    QVXEffortStores::LoadCommonPart(m_dataStore, lost, time, &withoutStages, 1, 7);
    EXPECT_EQ(lost.GetProtocolStage().GetIndex(), 0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Can't find stage index: 7."});
}

TEST_P(QVXDataStorePFEffortsTest, FOTBlobsHoldWholeRecordsOnly)
{
    // Three records of 32 bytes make 96, and the last 4 bytes are no whole record. The load has to
    // give 3 records and the next store writes 96 bytes, not 100.
    std::vector<uint8_t> results(100, 0);
    const double firstRecord[] = {4.0, 0.5, 3.0, -1.0};
    std::memcpy(results.data(), firstRecord, sizeof firstRecord);
    // The 40 bytes of coefficients hold two pairs of doubles, 32 bytes, and half a pair that is
    // dropped. That is why the load gives 2 resistance coefficients and the store writes 32 bytes.
    InsertRow("FOTData", {{"EffortTime", Time(1)},
                          {"EffortTypeID", QVXDbValue::Int32(1)},
                          {"FOTResults", QVXDbValue::Blob(results)},
                          {"FITCoef", QVXDbValue::Blob(std::vector<uint8_t>(40, 0))}});
    InsertRow("FOTData", {{"EffortTime", Time(2)},
                          {"EffortTypeID", QVXDbValue::Int32(0)},
                          {"FOTResults", QVXDbValue::Blob(results)}});
    QVXFOTEffortsCollection efforts = Owned<QVXFOTEffortsCollection>(m_visit);
    // A light load is enough: the results are read all the same, and the store below accepts the
    // collection.
    ASSERT_EQ(m_dataStore.Load(&efforts, &m_protocol, 1), DS_LOAD_SUCCESS);
    ASSERT_EQ(efforts.GetCount(), 2);
    const QVXFOTFilterData predicted = efforts.GetItemAs(0)->GetResults();
    EXPECT_EQ(predicted.GetCount(), 3);
    EXPECT_EQ(predicted.GetTypeCode(), QVXFOTFilterData::PredictedOrSDRow);
    EXPECT_EQ(predicted.GetColumn3().front(), 3.0);
    std::vector<double> coefficients;
    efforts.GetItemAs(0)->GetResistanceFitCoefficients(coefficients);
    EXPECT_EQ(coefficients.size(), 2u);
    // Both rows were given the same bytes, so the type code comes from the kind of the row and not
    // from the blob.
    EXPECT_EQ(efforts.GetItemAs(1)->GetResults().GetTypeCode(), QVXFOTFilterData::MeasuredEffort);

    // The predicted row is stored without coherence, the effort with it.
    ASSERT_EQ(StoreEfforts(efforts), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    QVXRecordset rows(Database());
    ASSERT_TRUE(rows.Open("SELECT FOTResults, FITCoef FROM FOTData ORDER BY EffortTime"));
    std::vector<uint8_t> stored = Bytes(rows.GetBlob("FOTResults"));
    ASSERT_EQ(stored.size(), 96u);
    double second = -1.0;
    // Byte 8 is the second double of the first record. It was 0.5 in both blobs and must now be 0
    // in the predicted row and still 0.5 in the effort. It is copied out because the bytes need
    // not be aligned for a double.
    std::memcpy(&second, stored.data() + 8, sizeof second);
    EXPECT_EQ(second, 0.0);
    EXPECT_EQ(Bytes(rows.GetBlob("FITCoef")).size(), 32u);
    ASSERT_TRUE(rows.MoveNext());
    stored = Bytes(rows.GetBlob("FOTResults"));
    ASSERT_EQ(stored.size(), 96u);
    std::memcpy(&second, stored.data() + 8, sizeof second);
    EXPECT_EQ(second, 0.5);
    // This row came without coefficients, and the store must not invent any.
    EXPECT_TRUE(Bytes(rows.GetBlob("FITCoef")).empty());
}

// The LMS power row is stored like the predicted and SD rows and loads
// back between them.
TEST_P(QVXDataStorePFEffortsTest, TheLMSPowerRowIsStoredAndLoadsInItsPlace)
{
    QVXFVCEffortsCollection efforts = Owned<QVXFVCEffortsCollection>(m_visit);
    // One call on an empty collection gives three rows, as the predicted and the SD row come with
    // the power row.
    efforts.InsertEmptyLMSPowerEffort();
    ASSERT_EQ(efforts.GetCount(), 3);
    // Three different values, so that rows which changed places would be noticed by more than
    // their kind.
    efforts.GetPredEffort()->SetVariable(4, 3.1);
    efforts.GetSDEffort()->SetVariable(4, 0.12);
    efforts.GetLMSPowerEffort()->SetVariable(4, 1.2);
    for (int index = 0; index < efforts.GetCount(); ++index)
        efforts.GetItemAs(index)->SetModified(true);
    ASSERT_EQ(StoreEfforts(efforts), DS_STORE_SUCCESS) << m_dataStore.GetLastError();

    QVXFVCEffortsCollection loaded = Owned<QVXFVCEffortsCollection>(m_visit);
    ASSERT_EQ(m_dataStore.Load(&loaded, &m_protocol, 0), DS_LOAD_SUCCESS);
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.GetItemAs(0)->GetEffortTypeID(), QVXPFEffort::KindPredicted);
    EXPECT_EQ(loaded.GetItemAs(1)->GetEffortTypeID(), QVXPFEffort::KindLMSPower);
    EXPECT_EQ(loaded.GetItemAs(2)->GetEffortTypeID(), QVXPFEffort::KindSD);
    EXPECT_EQ(loaded.GetLMSPowerEffort()->GetVariable(4), 1.2);
    EXPECT_EQ(loaded.GetSDEffort()->GetVariable(4), 0.12);
}

TEST_P(QVXDataStorePFEffortsTest, AStoreReplacesTheOwnersRowsAndLeavesOutReferenceRows)
{
    const int32_t otherVisit = AddVisit();
    QVXFVCEffortsCollection other = Owned<QVXFVCEffortsCollection>(otherVisit);
    // The row of another visit is the control: it has to outlast each store for the visit under
    // test.
    other.Append(MakeEffort(FVCEffortTable(), m_protocol, 0, 1));
    ASSERT_EQ(StoreEfforts(other), DS_STORE_SUCCESS);

    QVXFVCEffortsCollection efforts = Owned<QVXFVCEffortsCollection>(m_visit);
    // Of these kinds 6 and 7 must not reach the table. The measured effort comes last, so it is
    // item 4 in the lines below.
    for (uint8_t kind : {1, 5, 6, 7, 0})
    {
        QVXFVCEffort effort;
        effort.SetEffortTypeID(kind);
        effort.SetEffortTime(QVXOleDateTime(2026, 1, 1, 8, kind, 0));
        // Ties the value to the kind, so each row read back can be checked against its own type
        // without a list of expected values.
        effort.SetVariable(4, kind + 0.5);
        effort.SetModified(true);
        efforts.Append(effort);
    }
    // No valid time: the column keeps its default.
    efforts.GetItemAs(4)->SetEffortTime(QVXOleDateTime());
    // Only the inspiratory trace holds data.
    FillTrace(efforts.GetItemAs(4)->GetFVLInspiratorySourceData(), 1);
    ASSERT_EQ(StoreEfforts(efforts), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_FALSE(efforts.GetItemAs(0)->IsModified());
    // Item 2 is of kind 6 and was left out, so it keeps its mark while the stored item 0 loses it.
    EXPECT_TRUE(efforts.GetItemAs(2)->IsModified());

    QVXRecordset rows(Database());
    ASSERT_TRUE(rows.Open("SELECT EffortTypeID, FEV1, EffortTime, FVLInspiratorySourceData, "
                          "FVLExpiratorySourceData FROM FVLData WHERE PatVisitID = ? ORDER BY FVLDataID",
                          {QVXDbValue::Int32(m_visit)}));
    std::vector<int> kinds;
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        kinds.push_back(rows.GetByte("EffortTypeID"));
        EXPECT_EQ(rows.GetDouble("FEV1"), kinds.back() + 0.5);
        if (kinds.back() == 0)
        {
            EXPECT_TRUE(rows.IsFieldNull("EffortTime"));
            EXPECT_FALSE(Bytes(rows.GetBlob("FVLInspiratorySourceData")).empty());
            EXPECT_TRUE(Bytes(rows.GetBlob("FVLExpiratorySourceData")).empty());
        }
    }
    // Read in the order of the row ids, so this also shows that rows are written in the order of
    // the collection.
    EXPECT_EQ(kinds, (std::vector<int>{1, 5, 0}));

    // An empty collection empties the visit's table, and no other visit's.
    QVXFVCEffortsCollection none = Owned<QVXFVCEffortsCollection>(m_visit);
    ASSERT_EQ(StoreEfforts(none), DS_STORE_SUCCESS);
    // An empty collection counts as stored once its rows are gone.
    EXPECT_TRUE(none.Exists());
    EXPECT_EQ(CountRows("FVLData"), 1);
}

TEST_P(QVXDataStorePFEffortsTest, GasExchangeEffortsAreStoredOncePerEffort)
{
    QVXExFVLEffortsCollection loops = Owned<QVXExFVLEffortsCollection>(m_gxTest);
    loops.Append(MakeEffort(ExFVLEffortTable(), m_protocol, 0, 0));
    loops.Append(MakeEffort(ExFVLEffortTable(), m_protocol, 0, 1));
    ASSERT_EQ(m_dataStore.Store(&loops), DS_STORE_SUCCESS);
    // The second store has to replace the rows of the first: two rows in the end, not four.
    ASSERT_EQ(m_dataStore.Store(&loops), DS_STORE_SUCCESS);
    EXPECT_EQ(CountRows("ExFVLData", " WHERE GXTestID = " + std::to_string(m_gxTest)), 2);

    // The correction count is a byte: truncated, then its low byte.
    QVXNICOEffortsCollection manoeuvres = Owned<QVXNICOEffortsCollection>(m_gxTest);
    // 3.9 is cut to 3, 258 is 256 + 2 and leaves 2, and -1 has 255 as its low byte.
    for (double corrections : {3.9, 258.0, -1.0})
    {
        QVXNICOEffort effort;
        effort.SetVariable(292, corrections);
        manoeuvres.Append(effort);
    }
    ASSERT_EQ(m_dataStore.Store(&manoeuvres), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    QVXNICOEffortsCollection loaded = Owned<QVXNICOEffortsCollection>(m_gxTest);
    ASSERT_EQ(m_dataStore.Load(&loaded, &m_protocol), DS_LOAD_SUCCESS);
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.GetItemAs(0)->GetVariable(292), 3.0);
    EXPECT_EQ(loaded.GetItemAs(1)->GetVariable(292), 2.0);
    EXPECT_EQ(loaded.GetItemAs(2)->GetVariable(292), 255.0);
    EXPECT_EQ(loaded.GetItemAs(0)->GetEffortTypeID(), 0);
}

TEST_P(QVXDataStorePFEffortsTest, ATraceThatCouldNotBeReadKeepsItsStoredBlob)
{
    const std::vector<uint8_t> unreadable = {10, 0, 0, 0, 1, 2, 3};
    InsertRow("FVLData",
              {{"EffortTime", Time(1)}, {"FVLExpiratorySourceData", QVXDbValue::Blob(unreadable)}});
    QVXCapturedReports reports;
    QVXFVCEffortsCollection efforts = Owned<QVXFVCEffortsCollection>(m_visit);
    // A trace that cannot be read does not fail the load. It is marked as rejected and reported,
    // and the rest of the effort is usable.
    ASSERT_EQ(m_dataStore.Load(&efforts, &m_protocol, 0), DS_LOAD_SUCCESS);
    ASSERT_EQ(efforts.GetItemAs(1)->GetFVLExpiratorySourceData().GetDataState(),
              QVXSourceData::DATA_STATE_REJECTED);
    EXPECT_FALSE(reports.Messages().empty());

    // Stored twice: the effort follows its new row, so the bytes survive both.
    for (int store = 0; store < 2; ++store)
    {
        // The changed value shows that the row really was written again, so the unchanged bytes
        // are not just those of an untouched row.
        efforts.GetItemAs(1)->SetVariable(4, 3.0 + store);
        ASSERT_EQ(StoreEfforts(efforts), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        QVXRecordset row(Database());
        ASSERT_TRUE(row.Open("SELECT FEV1, FVLExpiratorySourceData FROM FVLData WHERE EffortTypeID = 0"));
        EXPECT_EQ(row.GetDouble("FEV1"), 3.0 + store);
        EXPECT_EQ(Bytes(row.GetBlob("FVLExpiratorySourceData")), unreadable);
    }
}

TEST_P(QVXDataStorePFEffortsTest, AFailedStoreLeavesRowsAndEffortsAsTheyWere)
{
    QVXFVCEffortsCollection efforts = Owned<QVXFVCEffortsCollection>(m_visit);
    efforts.Append(MakeEffort(FVCEffortTable(), m_protocol, 0, 1));
    ASSERT_EQ(StoreEfforts(efforts), DS_STORE_SUCCESS);
    const QVXStoreKey storedKey = efforts.GetItemAs(0)->GetKey();
    // A copy of the state that matches the table, kept for the second half because efforts is
    // changed by the refused store.
    const QVXFVCEffortsCollection stored = efforts;

    RefuseInsert("FVLData", "FVLATSCodes", "REFUSED");
    QVXCapturedReports reports;
    QVXFVCEffort refused = MakeEffort(FVCEffortTable(), m_protocol, 0, 2);
    refused.SetFVLATSCodes("REFUSED");
    // Comes after an effort that meets no refusal, so the store fails with part of its work behind
    // it. The row from before must still be there under its old id.
    efforts.Append(refused);
    EXPECT_EQ(StoreEfforts(efforts), DS_STORE_FAILURE);
    EXPECT_FALSE(reports.Messages().empty());
    EXPECT_EQ(efforts.GetCount(), 2);
    EXPECT_TRUE(efforts.IsModified());
    // The effort must not keep the id of a row that was undone; its old key still names the stored
    // row.
    EXPECT_EQ(efforts.GetItemAs(0)->GetKey(), storedKey);
    QVXRecordset row(Database());
    ASSERT_TRUE(row.Open("SELECT FVLDataID FROM FVLData"));
    EXPECT_EQ(row.GetInt32("FVLDataID"), storedKey.GetLongKey());
    EXPECT_EQ(CountRows("FVLData"), 1);

    // Inside the visit's transaction the store is part of it.
    QVXFVCEffortsCollection again = stored;
    {
        // Opened around the store, which reports success. Had the store committed on its own, the
        // rollback could not bring back the row with the old id.
        QVXDbTransaction visit(Database());
        ASSERT_EQ(StoreEfforts(again), DS_STORE_SUCCESS);
        visit.Rollback();
    }
    ASSERT_TRUE(row.Open("SELECT FVLDataID FROM FVLData"));
    EXPECT_EQ(row.GetInt32("FVLDataID"), storedKey.GetLongKey());
}

TEST_P(QVXDataStorePFEffortsTest, AMissingCollectionIsReported)
{
    QVXCapturedReports reports;
    // The type has to be named because a bare nullptr does not tell which collection is meant. The
    // cast in the next call does the same for the overloads.
    EXPECT_EQ(QVXEffortStores::StoreOf<QVXFVCEffortsCollection>(m_dataStore, nullptr), DS_STORE_FAILURE);
    EXPECT_EQ(m_dataStore.Store(static_cast<QVXNICOEffortsCollection*>(nullptr)), DS_STORE_FAILURE);
    // The visit tests and the gas exchange tests word the same failure differently.
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"EffortsCollection object does not exist.",
                                                            "Collection object does not exist."}));
}

// The tests that follow belong to the same suite and are run as well, since GoogleTest joins tests
// and parameters only once all of them are registered.
QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStorePFEffortsTest);
} // namespace

// Calculated, stored, reloaded and calculated again, each effort gives the
// values and codes it gave before the store.
TEST_P(QVXDataStorePFEffortsTest, EveryEffortCalculatesAfterReloadAsBefore)
{
    QVXCapturedReports reports;
    QVXPFProtocol* protocol = &m_protocol;
    const QVXDataStore& store = m_dataStore;
    // Loaded in full, because the calculation after the reload needs the trace.
    ExpectSameAfterReload<QVXFVCEffortsCollection>(FVCEffortTable(),
                                                   [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXSVCEffortsCollection>(SVCEffortTable(),
                                                   [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXMVVEffortsCollection>(MVVEffortTable(),
                                                   [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXDLCOEffortsCollection>(DLCOEffortTable(),
                                                    [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXFRCEffortsCollection>(FRCEffortTable(),
                                                   [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXPlethEffortsCollection>(PlethEffortTable(),
                                                     [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXSBN2EffortsCollection>(SBN2EffortTable(),
                                                    [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXDeltaCO2EffortsCollection>(DeltaCO2EffortTable(),
                                                        [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXMIPMEPEffortsCollection>(MIPMEPEffortTable(),
                                                      [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXP100EffortsCollection>(P100EffortTable(),
                                                    [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXStaticEffortsCollection>(StaticEffortTable(),
                                                      [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXDynamicEffortsCollection>(DynamicEffortTable(),
                                                       [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXStrapRawEffortsCollection>(StrapRawEffortTable(),
                                                        [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXStrapTGVEffortsCollection>(StrapTGVEffortTable(),
                                                        [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXFOTEffortsCollection>(FOTEffortTable(),
                                                   [&](auto& c) { return store.Load(&c, protocol, 0); });
    ExpectSameAfterReload<QVXBloodEffortsCollection>(BloodEffortTable(),
                                                     [&](auto& c) { return store.Load(&c, protocol, 0); });
    // The gas exchange collections have a Load without the light argument.
    ExpectSameAfterReload<QVXExFVLEffortsCollection>(ExFVLEffortTable(),
                                                     [&](auto& c) { return store.Load(&c, protocol); });
    ExpectSameAfterReload<QVXNICOEffortsCollection>(NICOEffortTable(),
                                                    [&](auto& c) { return store.Load(&c, protocol); });
}

TEST_P(QVXDataStorePFEffortsTest, AnEffortWithoutATimeSortsLastAndKeepsThePredictedRow)
{
    // Databases differ on whether a null time sorts first or last. This row is also inserted
    // first, so the load has to put it behind the predicted row by intention.
    InsertRow("FVLData", {{"EffortTypeID", QVXDbValue::Int32(0)}, {"FVC", QVXDbValue::Double(3.1)}});
    InsertRow("FVLData", {{"EffortTime", Time(5)},
                          {"EffortTypeID", QVXDbValue::Int32(QVXPFEffort::KindPredicted)},
                          {"FVC", QVXDbValue::Double(4.2)}});
    // The second round loads what the first one stored, so the order and the missing time have to
    // survive a store as well.
    for (int round = 0; round < 2; ++round)
    {
        QVXFVCEffortsCollection efforts = Owned<QVXFVCEffortsCollection>(m_visit);
        ASSERT_EQ(m_dataStore.Load(&efforts, &m_protocol, 0), DS_LOAD_SUCCESS);
        ASSERT_EQ(efforts.GetCount(), 2);
        EXPECT_EQ(efforts.GetItemAs(0)->GetEffortTypeID(), QVXPFEffort::KindPredicted);
        EXPECT_DOUBLE_EQ(efforts.GetItemAs(0)->GetVariable(2), 4.2);
        EXPECT_DOUBLE_EQ(efforts.GetItemAs(1)->GetVariable(2), 3.1);
        ASSERT_EQ(StoreEfforts(efforts), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    }
    // Still two rows: no placeholder was added and stored beside the real predicted row.
    EXPECT_EQ(CountRows("FVLData"), 2);
}

TEST_P(QVXDataStorePFEffortsTest, ACollectionLoadedInPartIsNotStored)
{
    QVXCapturedReports reports;
    QVXFVCEffortsCollection efforts = Owned<QVXFVCEffortsCollection>(m_visit);
    efforts.Append(MakeEffort(FVCEffortTable(), m_protocol, QVXPFEffort::KindPredicted, 0));
    efforts.Append(MakeEffort(FVCEffortTable(), m_protocol, QVXPFEffort::KindMeasured, 3));
    ASSERT_EQ(StoreEfforts(efforts), DS_STORE_SUCCESS);
    for (const bool selectedOnly : {false, true})
    {
        SCOPED_TRACE(selectedOnly);
        QVXFVCEffortsCollection part = Owned<QVXFVCEffortsCollection>(m_visit, selectedOnly);
        // Each pass is partial in one way only: first without the filter but light, then with the
        // filter but with traces.
        ASSERT_EQ(m_dataStore.Load(&part, &m_protocol, selectedOnly ? 0 : 1), DS_LOAD_SUCCESS);
        EXPECT_EQ(StoreEfforts(part), DS_STORE_FAILURE);
    }
    EXPECT_EQ(CountRows("FVLData"), 2);
    // A store replaces the rows of its owner, so accepting a partial collection would lose what
    // was not loaded. Both traces have to be there still.
    EXPECT_EQ(CountRows("FVLData", " WHERE length(FVLExpiratorySourceData) > 0"), 2);
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>(2, "The efforts were loaded in part (without traces or selected only) "
                                          "and cannot be stored."));
}

TEST_P(QVXDataStorePFEffortsTest, AValueThatIsNotANumberIsStoredAsNull)
{
    QVXFVCEffortsCollection efforts = Owned<QVXFVCEffortsCollection>(m_visit);
    QVXFVCEffort effort = MakeEffort(FVCEffortTable(), m_protocol, QVXPFEffort::KindMeasured, 3);
    // Variable 2 is the one kept in the FVC column, which is checked for null below.
    effort.SetVariable(2, std::numeric_limits<double>::quiet_NaN());
    efforts.Append(effort);
    ASSERT_EQ(StoreEfforts(efforts), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_EQ(CountRows("FVLData", " WHERE FVC IS NULL"), 1);
    QVXFVCEffortsCollection loaded = Owned<QVXFVCEffortsCollection>(m_visit);
    ASSERT_EQ(m_dataStore.Load(&loaded, &m_protocol, 0), DS_LOAD_SUCCESS);
    // Null comes back as not a number, so the value makes the whole trip. The effort is taken from
    // the end because a placeholder stands in front of it.
    EXPECT_TRUE(std::isnan(loaded.GetItemAs(loaded.GetCount() - 1)->GetVariable(2)));
    // A neighbouring value, 4 + 0.25 + 3 = 7.25, shows that only the one column was affected.
    EXPECT_DOUBLE_EQ(loaded.GetItemAs(loaded.GetCount() - 1)->GetVariable(4), effort.GetVariable(4));
}
