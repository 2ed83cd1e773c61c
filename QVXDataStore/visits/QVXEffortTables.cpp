/*
 * Describes, for each kind of test effort, how one database table maps to the effort object in
 * memory. An accessor builds its description once, on the first call, and returns the same const
 * object afterwards. The build starts from Table or GasExchangeTable, adjusts which common columns
 * the table has, then registers the table's own columns with the means to read and write them.
 * Code here never runs a query: values come in through a QVXDbRow and go out as a QVXDbValue. The
 * quoted names are database columns, so changing one breaks the match with stored data.
 */
#include "QVXEffortTables.h"

#include "QVXBloodEffort.h"
#include "QVXDLCOEffort.h"
#include "QVXDeltaCO2Effort.h"
#include "QVXDynamicEffort.h"
#include "QVXExFVLEffort.h"
#include "QVXFOTEffort.h"
#include "QVXFRCEffort.h"
#include "QVXFVCEffort.h"
#include "QVXMIPMEPEffort.h"
#include "QVXMVVEffort.h"
#include "QVXNICOEffort.h"
#include "QVXP100Effort.h"
#include "QVXPlethEffort.h"
#include "QVXSBN2Effort.h"
#include "QVXSVCEffort.h"
#include "QVXStaticEffort.h"
#include "QVXStrapRawEffort.h"
#include "QVXStrapTGVEffort.h"

#include "QVXBlobData.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Names the flag given to columns that a light load can leave out, mostly traces and the values
// that go with them. A column registered with false instead is read whatever the light flag, as
// the FOT table relies on.
constexpr bool withTraces = true;

// Gives the starting point for a description: the table name, the flag passed in, and the defaults
// of QVXEffortTable for the rest. Callers then change only what differs, so a change of those
// defaults reaches every table that does not override them.
template <typename Effort> QVXEffortTable<Effort> Table(const char* table, bool markEffortsExisting)
{
    QVXEffortTable<Effort> description;
    description.table = table;
    // The key column follows from the table name: "FVLData" gives "FVLDataID". A table whose key
    // is named otherwise would have to set idColumn after this call.
    description.idColumn = std::string(table) + "ID";
    description.markEffortsExisting = markEffortsExisting;
    return description;
}

// The efforts of a gas-exchange test have only these common columns.
template <typename Effort> QVXEffortTable<Effort> GasExchangeTable(const char* table)
{
    // The flag is fixed to false here, so a gas-exchange table cannot ask for markEffortsExisting
    // through this helper.
    QVXEffortTable<Effort> description = Table<Effort>(table, false);
    description.ownerColumn = "GXTestID";
    // This assigns the set of common columns rather than masking bits out of it, so the defaults
    // are dropped altogether and only the selection column stays. Other tables use &= to remove
    // single columns and keep the rest.
    description.commonColumns = EffortSelectedColumn;
    description.gasExchange = true;
    return description;
}

// A byte column; the low byte of the value is what the column can hold.
QVXDbValue ByteValue(int32_t value)
{
    // The cast wraps instead of clamping: 300 is written as 44 and -1 as 255. Values from 0 to 255
    // pass unchanged, so those are the ones that come back the same through ReadByte.
    return QVXDbValue::Int32(static_cast<uint8_t>(value));
}

// The records of an FOT blob: per record, one double from each column.
std::vector<std::vector<double>> SplitRecords(const QVXBlobData& blob, size_t columnCount)
{
    // The columns are created before any data is read, so an empty blob still gives columnCount
    // empty vectors and callers can index them without a check. columnCount must not be zero,
    // because the record size it yields is used as a divisor below.
    std::vector<std::vector<double>> columns(columnCount);
    const size_t recordSize = columnCount * sizeof(double);
    // Integer division drops an incomplete record at the end. With 4 columns a record takes 32
    // bytes, so a blob of 100 bytes gives 3 records, and the reader is limited to the first 96
    // bytes.
    const size_t recordCount = blob.GetLength() / recordSize;
    QVXByteReader reader(blob.Lock(), recordCount * recordSize);
    // The values are interleaved: all columns of record 0 come first, then all of record 1.
    // JoinRecords writes with the same nesting of loops, and swapping the loops in one of the two
    // would scramble stored blobs.
    for (size_t record = 0; record < recordCount; ++record)
        for (std::vector<double>& column : columns)
        {
            double value = 0.0;
            reader.ReadDouble(value);
            column.push_back(value);
        }
    return columns;
}

// Records of one double per column; a column shorter than the first gives
// 0.0 for its missing values.
QVXBlobData JoinRecords(const std::vector<std::vector<double>>& columns)
{
    // The first column alone sets the number of records. Longer columns are cut to that length and
    // shorter ones padded: {5, 10} joined with {1} is written as 5, 1, 10, 0. Padding is not
    // marked in the blob, so SplitRecords later returns it as ordinary values.
    const size_t recordCount = columns.empty() ? 0 : columns.front().size();
    // The buffer gets its exact final size up front, since the writer works on the raw pointer and
    // needs the storage to stay where it is. Two records of 4 columns take 64 bytes.
    std::vector<uint8_t> bytes(recordCount * columns.size() * sizeof(double));
    QVXByteWriter writer(bytes.data(), bytes.size());
    for (size_t record = 0; record < recordCount; ++record)
        for (const std::vector<double>& column : columns)
            writer.WriteDouble(record < column.size() ? column[record] : 0.0);
    // With no records the blob is returned as constructed, and SetData is not called with an empty
    // buffer.
    QVXBlobData blob;
    if (!bytes.empty())
        blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return blob;
}

// Tells predicted and standard-deviation rows from measured efforts. Reading and writing of FOT
// results both rely on it, so a new kind of reference row has to be added here to be treated alike
// in both directions.
bool IsReferenceRow(uint8_t kind)
{
    return kind == QVXPFEffort::KindPredicted || kind == QVXPFEffort::KindSD;
}

// Rebuilds the FOT results from one blob of four interleaved columns, in the order WriteFOTResults
// stores them. The effort must already have its type ID when this runs, because the type code of
// the results depends on it.
void ReadFOTResults(const QVXDbRow& row, const std::string& column, QVXFOTEffort& effort)
{
    std::vector<std::vector<double>> columns = SplitRecords(row.ReadBlob(column), 4);
    QVXFOTFilterData results;
    results.Clear();
    // The type code is not part of the blob, so it is derived from the kind of row on each load.
    results.SetTypeCode(IsReferenceRow(effort.GetEffortTypeID()) ? QVXFOTFilterData::PredictedOrSDRow
                                                                 : QVXFOTFilterData::MeasuredEffort);
    results.SetFrequencies(columns[0]);
    results.SetColumn2(columns[1]);
    results.SetColumn3(columns[2]);
    results.SetColumn4(columns[3]);
    effort.SetResults(results);
}

// Stores the four result columns as one blob. The number of frequencies decides how many records
// are written, because they are the first column given to JoinRecords.
QVXDbValue WriteFOTResults(const QVXFOTEffort& effort)
{
    const QVXFOTFilterData results = effort.GetResults();
    // This is a copy, so zeroing the second column for a reference row changes what is stored and
    // leaves the effort itself as it was.
    std::vector<double> second = results.GetColumn2();
    // Reference rows carry no coherence.
    if (IsReferenceRow(effort.GetEffortTypeID()))
        second.assign(results.GetFrequencies().size(), 0.0);
    return QVXDbValue::Blob(
        JoinRecords({results.GetFrequencies(), second, results.GetColumn3(), results.GetColumn4()}));
}

// Reads pairs of doubles, 16 bytes per record: the resistance coefficient first, then the
// reactance coefficient of the same position. Both lists come back with equal length, and an empty
// blob sets both to empty.
void ReadFitCoefficients(const QVXDbRow& row, const std::string& column, QVXFOTEffort& effort)
{
    const std::vector<std::vector<double>> columns = SplitRecords(row.ReadBlob(column), 2);
    effort.SetResistanceFitCoefficients(columns[0]);
    effort.SetReactanceFitCoefficients(columns[1]);
}

// The resistance list comes first and so fixes the record count. Three resistance coefficients
// with a single reactance coefficient of 4 are stored as three pairs, and the reactance list is
// read back as 4, 0, 0.
QVXDbValue WriteFitCoefficients(const QVXFOTEffort& effort)
{
    std::vector<double> resistance;
    std::vector<double> reactance;
    effort.GetResistanceFitCoefficients(resistance);
    effort.GetReactanceFitCoefficients(reactance);
    return QVXDbValue::Blob(JoinRecords({resistance, reactance}));
}

// The NICO correction count is a byte: the value truncated toward zero, of
// which the low byte is kept.
QVXDbValue CorrectionsByte(double value)
{
    // NaN and the infinities have no integer value, and converting them to int32_t would be
    // undefined behaviour, so they are stored as 0.
    if (!std::isfinite(value))
        return QVXDbValue::Int32(0);
    // The reduction to one byte is done in floating point, before the conversion, so that a value
    // beyond the range of int32_t cannot overflow the cast. The result of fmod keeps the sign of
    // its operand and lies strictly between -256 and 256.
    const double whole = std::fmod(std::trunc(value), 256.0);
    // Adding 256 to a negative remainder gives the same byte as two's complement would: -1.5
    // truncates to -1 and becomes 255. A positive 300.7 truncates to 300 and becomes 44.
    return QVXDbValue::Int32(static_cast<int32_t>(whole < 0.0 ? whole + 256.0 : whole));
}
} // namespace

// Forced expiratory and inspiratory efforts. The table uses all default common columns and has
// three separate traces, with its variables split in two groups by whether a light load needs
// them.
const QVXEffortTable<QVXFVCEffort>& FVCEffortTable()
{
    // The lambda allows a const object to be filled in several steps. Initialization of a local
    // static runs once even when several threads call at the same time, and the object lives until
    // the program ends, so callers can keep the reference. The other accessors follow the same
    // pattern.
    static const QVXEffortTable<QVXFVCEffort> description = []
    {
        QVXEffortTable<QVXFVCEffort> table = Table<QVXFVCEffort>("FVLData", true);
        // Each pair ties a column to the ID of the effort variable it fills. The numbers are not
        // in sequence and the order of the list carries no numbering, so a wrong number would put
        // a value into another variable without any error at compile time.
        table.Variables(
            {{"ExpTime", 27},    {"FEF10", 13},      {"FEF2001200", 26}, {"FEF25", 14},     {"FEF2575", 24},
             {"FEF40", 15},      {"FEF50", 16},      {"FEF50FIF50", 37}, {"FEF60", 17},     {"FEF70", 18},
             {"FEF75", 19},      {"FEF7585", 25},    {"FEF80", 20},      {"FEF85", 21},     {"FEF90", 22},
             {"FEFMax", 23},     {"PEF", 55},        {"FET2575", 28},    {"FEV05", 3},      {"FEV05FVC", 8},
             {"FEV05FEV6", 241}, {"FEV1", 4},        {"FEV10", 45},      {"FEV1FVC", 9},    {"FEV1SVC", 204},
             {"FEV2", 5},        {"FEV2FVC", 10},    {"FEV2FEV6", 242},  {"FEV3", 6},       {"FEV3FVC", 11},
             {"FEV3FEV6", 243},  {"FEV6", 7},        {"FEV6FVC", 12},    {"FEV7", 44},      {"FIF25", 32},
             {"FIF2575", 35},    {"FIF50", 33},      {"FIF75", 34},      {"FIFMax", 36},    {"FIV1", 30},
             {"FIV1FIVC", 31},   {"FIVC", 29},       {"FVC", 2},         {"FVCMeanTr", 43}, {"MMET", 42},
             {"VolPAlvPk", 206}, {"ToFEFMax", 40},   {"VolExtrap", 41},  {"PAlvPeak", 205}, {"FEV1FEV6", 69},
             {"FEFMaxFVC", 70},  {"FEFMaxFEV6", 244}});
        // A trace takes one accessor and no setter, unlike the text field below. The trace object
        // belongs to the effort and is reached through that accessor.
        table.Trace("FVLInspiratorySourceData", withTraces, &QVXFVCEffort::GetFVLInspiratorySourceData);
        table.Trace("FVLExpiratorySourceData", withTraces, &QVXFVCEffort::GetFVLExpiratorySourceData);
        table.Trace("FVLTidalSourceData", withTraces, &QVXFVCEffort::GetFVLTidalSourceData);
        table.TextField("FVLATSCodes", withTraces, &QVXFVCEffort::GetFVLATSCodes,
                        &QVXFVCEffort::SetFVLATSCodes);
        // Further variables of the same effort, registered apart from the first list because they
        // carry the withTraces flag. A caller that needs them therefore must not use a light load.
        table.Variables({{"VMax60", 71},
                         {"VMax70", 72},
                         {"VMax80", 73},
                         {"MP30", 68},
                         {"FEF50FVC", 293},
                         {"FEF75FVC", 294}},
                        withTraces);
        return table;
    }();
    return description;
}

// Slow vital capacity efforts. The automatic inspiratory capacity is kept beside the ICSVC
// variable in a column of its own, with its own accessors instead of a variable ID.
const QVXEffortTable<QVXSVCEffort>& SVCEffortTable()
{
    static const QVXEffortTable<QVXSVCEffort> description = []
    {
        QVXEffortTable<QVXSVCEffort> table = Table<QVXSVCEffort>("SVCData", false);
        table.Variables({{"VCSVC", 52}, {"ICSVC", 53}, {"ERVSVC", 54}});
        table.DoubleField("AutoICSVC", withTraces, &QVXSVCEffort::GetAutoICSVC, &QVXSVCEffort::SetAutoICSVC);
        table.Trace("SVCSourceData", withTraces, &QVXSVCEffort::GetSVCSourceData);
        // The source test type is held in a byte column, so it needs its own reader and writer.
        // ByteValue keeps the low byte on the way out, and ReadByte is its counterpart on the way
        // in.
        table.Field(
            "SVCSourceTestType", withTraces,
            [](const QVXDbRow& row, const std::string& column, QVXSVCEffort& effort)
            { effort.SetSVCSourceTestType(row.ReadByte(column)); },
            [](const QVXSVCEffort& effort) { return ByteValue(effort.GetSVCSourceTestType()); });
        return table;
    }();
    return description;
}

const QVXEffortTable<QVXMVVEffort>& MVVEffortTable()
{
    static const QVXEffortTable<QVXMVVEffort> description = []
    {
        QVXEffortTable<QVXMVVEffort> table = Table<QVXMVVEffort>("MVVData", true);
        // Clears a single bit, so the table keeps the other common columns. The MIP, static and
        // blood tables drop the same column.
        table.commonColumns &= ~EffortRpLpColumn;
        table.Variables({{"MVV", 48}, {"RRMVV", 49}, {"TVMVV", 50}});
        table.Trace("MVVSourceData", withTraces, &QVXMVVEffort::GetMVVSourceData);
        return table;
    }();
    return description;
}

// Flow-volume loops recorded during a gas-exchange test, which is why the description starts from
// GasExchangeTable and its rows belong to a GXTestID.
const QVXEffortTable<QVXExFVLEffort>& ExFVLEffortTable()
{
    static const QVXEffortTable<QVXExFVLEffort> description = []
    {
        QVXEffortTable<QVXExFVLEffort> table = GasExchangeTable<QVXExFVLEffort>("ExFVLData");
        // Column names are unique only within a table. PEF is variable 56 here but 55 in FVLData,
        // and FEFMax is 171 here but 23 there, so a list must not be copied from one table to
        // another by name.
        table.Variables({{"ElapsedTime", 150},
                         {"Vt", 177},
                         {"ExFEV1", 173},
                         {"ExFEV1FEV1", 175},
                         {"FEFMax", 171},
                         {"PEF", 56},
                         {"FIFMax", 172},
                         {"VtIC", 179},
                         {"VtFEV1", 180},
                         {"RR", 176},
                         {"VE", 178},
                         {"FlowLimitation", 174},
                         {"ExpTime", 117},
                         {"InsTime", 118}});
        // Both traces are registered with false, so they are read in a light load too, unlike the
        // loops of the FVC table.
        table.Trace("ExFVLInspiratorySourceData", false, &QVXExFVLEffort::GetExFVLInspiratorySourceData);
        table.Trace("ExFVLExpiratorySourceData", false, &QVXExFVLEffort::GetExFVLExpiratorySourceData);
        return table;
    }();
    return description;
}

// Diffusing capacity efforts, with one trace for volume, one for gas, and two integer columns of
// different width that need their own converters.
const QVXEffortTable<QVXDLCOEffort>& DLCOEffortTable()
{
    static const QVXEffortTable<QVXDLCOEffort> description = []
    {
        QVXEffortTable<QVXDLCOEffort> table = Table<QVXDLCOEffort>("DLCOData", true);
        table.Variables({{"DLCOcor", 103},
                         {"DLCOunc", 102},
                         {"DLVA", 107},
                         {"Dm", 104},
                         {"ERVSB", 111},
                         {"FRCSB", 109},
                         {"Kco", 105},
                         {"RVSB", 110},
                         {"RVTLCSB", 113},
                         {"SVCSB", 108},
                         {"TAU", 114},
                         {"TLCSB", 112},
                         {"VA", 106},
                         {"FiNe", 223},
                         {"FeNe", 224},
                         {"FiCO", 225},
                         {"FeCO", 226},
                         {"BHT", 227},
                         {"IVC", 228},
                         {"StartCollectVol", 229},
                         {"StopCollectVol", 230}});
        table.Trace("DLCOSVCSourceData", withTraces, &QVXDLCOEffort::GetSVCSourceData);
        table.Trace("DLCOGasSourceData", withTraces, &QVXDLCOEffort::GetGasSourceData);
        table.TextField("DLCOATSCodes", withTraces, &QVXDLCOEffort::GetDLCOATSCodes,
                        &QVXDLCOEffort::SetDLCOATSCodes);
        // The column holds 16 bits, so the value is narrowed before it is written and read back
        // with ReadInt16. A value from -32768 to 32767 survives the round trip; 70000 would be
        // stored as 4464.
        table.Field(
            "CollectionProtocol", withTraces,
            [](const QVXDbRow& row, const std::string& column, QVXDLCOEffort& effort)
            { effort.SetCollectionProtocol(row.ReadInt16(column)); },
            [](const QVXDLCOEffort& effort)
            { return QVXDbValue::Int32(static_cast<int16_t>(effort.GetCollectionProtocol())); });
        // Unlike the protocol above, this value is written and read at the full 32 bits, with no
        // narrowing.
        table.Field(
            "MouthPressureError", withTraces,
            [](const QVXDbRow& row, const std::string& column, QVXDLCOEffort& effort)
            { effort.SetMouthPressureError(row.ReadInt32(column)); },
            [](const QVXDLCOEffort& effort) { return QVXDbValue::Int32(effort.GetMouthPressureError()); });
        return table;
    }();
    return description;
}

// Nitrogen washout efforts. Besides the usual variables and traces the table keeps two dead-space
// figures, the external one and the measured one, which load under different flags.
const QVXEffortTable<QVXFRCEffort>& FRCEffortTable()
{
    static const QVXEffortTable<QVXFRCEffort> description = []
    {
        QVXEffortTable<QVXFRCEffort> table = Table<QVXFRCEffort>("FRCData", true);
        table.Variables({{"ClearIndex", 67},
                         {"FinalN2", 66},
                         {"FRCN2", 60},
                         {"RVN2", 61},
                         {"RVTLCN2", 63},
                         {"TLCN2", 62},
                         {"VDanN2", 64},
                         {"WashTime", 65},
                         {"SwitchInError", 245}});
        table.Trace("FRCSourceData", withTraces, &QVXFRCEffort::GetFRCSourceData);
        table.TextField("FRCATSCodes", withTraces, &QVXFRCEffort::GetFRCATSCodes,
                        &QVXFRCEffort::SetFRCATSCodes);
        table.Trace("FRCSVCSourceData", withTraces, &QVXFRCEffort::GetSVCSourceData);
        table.DoubleField("ExternalDeadspace", withTraces, &QVXFRCEffort::GetExternalDeadspace,
                          &QVXFRCEffort::SetExternalDeadspace);
        // VDanN2 holds the dead space net of the external one; a row stored
        // before this column has none and is netted as it was.
        table.Field(
            "MeasuredVDanN2", false,
            [](const QVXDbRow& row, const std::string& column, QVXFRCEffort& effort)
            {
                // The test is for presence, not for the value: a stored 0.0 is passed on as a real
                // measurement. When the column has no number the setter is not called at all, so
                // the effort can tell the two cases apart.
                if (const std::optional<double> measured = row.ReadNumber(column))
                    effort.SetMeasuredDeadSpace(*measured);
            },
            [](const QVXFRCEffort& effort) { return QVXDbValue::Double(effort.GetMeasuredDeadSpace()); });
        return table;
    }();
    return description;
}

const QVXEffortTable<QVXPlethEffort>& PlethEffortTable()
{
    static const QVXEffortTable<QVXPlethEffort> description = []
    {
        QVXEffortTable<QVXPlethEffort> table = Table<QVXPlethEffort>("PlethData", false);
        // Two selections instead of one: for airway resistance and for
        // thoracic gas volume.
        table.commonColumns &= ~EffortSelectedColumn;
        // The same rule exists twice, as SQL text here and as the lambda below, and the two must
        // be changed together. The text tests for 1 and the lambda for any nonzero value, so they
        // agree for columns that hold 0 or 1.
        table.selectedCondition = "PlethRAWSelected=1 OR PlethTGVSelected=1";
        // The conditional operator binds more loosely than ||, so the whole test decides between 1
        // and 0. A row with PlethRAWSelected 0 and PlethTGVSelected 1 counts as selected.
        table.selected = [](const QVXDbRow& row)
        { return row.ReadInt32("PlethRAWSelected") != 0 || row.ReadInt32("PlethTGVSelected") != 0 ? 1 : 0; };
        table.Variables({{"RVPleth", 76},
                         {"RVTLCPl", 78},
                         {"TGVPleth", 75},
                         {"TLCPleth", 77},
                         {"TrappGas", 79},
                         {"Gaw", 81},
                         {"Raw", 80},
                         {"RawExpiratory", 85},
                         {"RawInspiratory", 84},
                         {"sGaw", 82},
                         {"sRaw", 83},
                         {"VPant", 74},
                         {"VPantFreq", 86},
                         {"SwitchInError", 87}});
        // The merged answer above does not say which of the two results was chosen. These flags
        // keep each selection separately, so both survive a load and a save.
        table.SelectFlag("PlethRAWSelected", QVXPlethEffort::RAWFlag);
        table.SelectFlag("PlethTGVSelected", QVXPlethEffort::TGVFlag);
        // A byte column again: ByteValue wraps anything outside 0 to 255 when writing.
        table.Field(
            "PlethSourceType", withTraces,
            [](const QVXDbRow& row, const std::string& column, QVXPlethEffort& effort)
            { effort.SetPlethSourceType(row.ReadByte(column)); },
            [](const QVXPlethEffort& effort) { return ByteValue(effort.GetPlethSourceType()); });
        table.Trace("PlethClosedSourceData", withTraces, &QVXPlethEffort::GetPlethClosedSourceData);
        table.Trace("PlethOpenSourceData", withTraces, &QVXPlethEffort::GetPlethOpenSourceData);
        // Slopes and offsets of the open and closed loops are ordinary effort variables, so they
        // are registered by ID, here through named constants. They carry withTraces, as do the
        // traces they belong with.
        table.Variables({{"PlethOpenSlope", QVXPlethEffort::PlethOpenSlope},
                         {"PlethOpenOffset", QVXPlethEffort::PlethOpenOffset},
                         {"PlethClosedSlope", QVXPlethEffort::PlethClosedSlope},
                         {"PlethClosedOffset", QVXPlethEffort::PlethClosedOffset},
                         {"PlethOpenISlope", QVXPlethEffort::PlethOpenISlope},
                         {"PlethOpenIOffset", QVXPlethEffort::PlethOpenIOffset},
                         {"PlethOpenESlope", QVXPlethEffort::PlethOpenESlope},
                         {"PlethOpenEOffset", QVXPlethEffort::PlethOpenEOffset}},
                        withTraces);
        // The automatic slopes and offsets have getters and setters of their own instead of
        // variable IDs. Each is stored beside its counterpart in the list above, so both values of
        // a pair are kept and neither overwrites the other.
        table.DoubleField("PlethAutoOpenSlope", withTraces, &QVXPlethEffort::GetPlethAutoOpenSlope,
                          &QVXPlethEffort::SetPlethAutoOpenSlope);
        table.DoubleField("PlethAutoOpenOffset", withTraces, &QVXPlethEffort::GetPlethAutoOpenOffset,
                          &QVXPlethEffort::SetPlethAutoOpenOffset);
        table.DoubleField("PlethAutoClosedSlope", withTraces, &QVXPlethEffort::GetPlethAutoClosedSlope,
                          &QVXPlethEffort::SetPlethAutoClosedSlope);
        table.DoubleField("PlethAutoClosedOffset", withTraces, &QVXPlethEffort::GetPlethAutoClosedOffset,
                          &QVXPlethEffort::SetPlethAutoClosedOffset);
        table.DoubleField("PlethAutoOpenISlope", withTraces, &QVXPlethEffort::GetPlethAutoOpenISlope,
                          &QVXPlethEffort::SetPlethAutoOpenISlope);
        table.DoubleField("PlethAutoOpenIOffset", withTraces, &QVXPlethEffort::GetPlethAutoOpenIOffset,
                          &QVXPlethEffort::SetPlethAutoOpenIOffset);
        table.DoubleField("PlethAutoOpenESlope", withTraces, &QVXPlethEffort::GetPlethAutoOpenESlope,
                          &QVXPlethEffort::SetPlethAutoOpenESlope);
        table.DoubleField("PlethAutoOpenEOffset", withTraces, &QVXPlethEffort::GetPlethAutoOpenEOffset,
                          &QVXPlethEffort::SetPlethAutoOpenEOffset);
        table.TextField("PlethATSCodes", withTraces, &QVXPlethEffort::GetPlethATSCodes,
                        &QVXPlethEffort::SetPlethATSCodes);
        table.Trace("PlethSVCSourceData", withTraces, &QVXPlethEffort::GetPlethSVCSourceData);
        table.DoubleField("ExternalResistance", withTraces, &QVXPlethEffort::GetExternalResistance,
                          &QVXPlethEffort::SetExternalResistance);
        table.DoubleField("BoxVolume", withTraces, &QVXPlethEffort::GetBoxVolume,
                          &QVXPlethEffort::SetBoxVolume);
        return table;
    }();
    return description;
}

// Single-breath nitrogen efforts. All default common columns stay, and the two traces and the
// external dead space are registered for full loads.
const QVXEffortTable<QVXSBN2Effort>& SBN2EffortTable()
{
    static const QVXEffortTable<QVXSBN2Effort> description = []
    {
        QVXEffortTable<QVXSBN2Effort> table = Table<QVXSBN2Effort>("SBN2Data", false);
        table.Variables({{"CC", 91},
                         {"CCFRC", 95},
                         {"CCTLC", 94},
                         {"CV", 90},
                         {"CVVC", 93},
                         {"DPhase3", 92},
                         {"N27501250", 96},
                         {"SVCSBN2", 99},
                         {"TLCSBN2", 98},
                         {"VDanSBN2", 97},
                         {"ICSBN2", 289}});
        table.Trace("SBN2SourceData", withTraces, &QVXSBN2Effort::GetSBN2SourceData);
        table.Trace("SBN2SVCSourceData", withTraces, &QVXSBN2Effort::GetSVCSourceData);
        // The column is spelled ExternalDeadspace while the accessors say DeadSpace. The text must
        // follow the database, so the two spellings should not be aligned by changing the string.
        table.DoubleField("ExternalDeadspace", withTraces, &QVXSBN2Effort::GetExternalDeadSpace,
                          &QVXSBN2Effort::SetExternalDeadSpace);
        return table;
    }();
    return description;
}

// A plain table: variables and one trace. DPhase3 is variable 202 here and 92 in SBN2Data,
// although the column name is the same.
const QVXEffortTable<QVXDeltaCO2Effort>& DeltaCO2EffortTable()
{
    static const QVXEffortTable<QVXDeltaCO2Effort> description = []
    {
        QVXEffortTable<QVXDeltaCO2Effort> table = Table<QVXDeltaCO2Effort>("DeltaCO2Data", false);
        table.Variables({{"Vt", 58},
                         {"Vd", 208},
                         {"VdVt", 238},
                         {"FRC", 59},
                         {"RR", 199},
                         {"DPhase3", 202},
                         {"Ti", 200},
                         {"Te", 201},
                         {"Ttot", 203}});
        table.Trace("DeltaCO2SourceData", withTraces, &QVXDeltaCO2Effort::GetSourceData);
        return table;
    }();
    return description;
}

const QVXEffortTable<QVXNICOEffort>& NICOEffortTable()
{
    static const QVXEffortTable<QVXNICOEffort> description = []
    {
        QVXEffortTable<QVXNICOEffort> table = GasExchangeTable<QVXNICOEffort>("NICOData");
        // Turns off ordering by time for these rows. The exercise flow-volume table comes from the
        // same helper and leaves the setting at its default.
        table.orderedByTime = false;
        table.Variables({{"ElapsedTime", 291},
                         {"Qt", 247},
                         {"SV", 248},
                         {"QtIndex", 249},
                         {"SVIndex", 250},
                         {"FeqCO2", 251},
                         {"PredQT", 252},
                         {"Correlation", 253},
                         {"MeanRR", 254},
                         {"SdRR", 255},
                         {"PvCO2", 256},
                         {"CvaCO2", 257},
                         {"VO2", 258},
                         {"VCO2", 259},
                         {"HR", 260},
                         {"PetCO2", 261},
                         {"Vt", 262},
                         {"HgB", 263},
                         {"HgbGmL", 207},
                         {"SaO2", 264},
                         {"Watts", 265},
                         {"DO2", 266},
                         {"PeqCO2", 267},
                         {"CavO2", 268},
                         {"NICO", 269},
                         {"CaO2", 270},
                         {"CvO2", 271},
                         {"VO2DO2", 272},
                         {"VO2PkVO2", 273},
                         {"WorkPkWork", 274},
                         {"VO2ExtrapPkVO2", 275},
                         {"PaCO2_est", 290}});
        // Variable 292 is not in the list above because its column is a byte while the variable is
        // a double. The reader and the writer must name the same ID, or a save would store a
        // different value from the one loaded. Fractions do not survive: 3.9 is stored as 3.
        table.Field(
            "Corrections", false,
            [](const QVXDbRow& row, const std::string& column, QVXNICOEffort& effort)
            { effort.SetVariable(292, row.ReadByte(column)); },
            [](const QVXNICOEffort& effort) { return CorrectionsByte(effort.GetVariable(292)); });
        table.Trace("NICOSourceData", false, &QVXNICOEffort::GetNICOSourceData);
        return table;
    }();
    return description;
}

// Maximal pressure efforts. This is the one table here with a loaded hook, since part of its trace
// data has to be worked out again from what was read.
const QVXEffortTable<QVXMIPMEPEffort>& MIPMEPEffortTable()
{
    static const QVXEffortTable<QVXMIPMEPEffort> description = []
    {
        QVXEffortTable<QVXMIPMEPEffort> table = Table<QVXMIPMEPEffort>("MipData", true);
        table.commonColumns &= ~EffortRpLpColumn;
        table.Variables({{"MEP", 38}, {"MIP", 39}, {"PercentTLC", 246}});
        // The hook below reaches the trace through this same accessor and rebuilds its rows in
        // place, so it depends on the trace being filled first.
        table.Trace("MipSourceData", withTraces, &QVXMIPMEPEffort::GetMIPMEPSourceData);
        // The blob does not hold the breath rows the end-expiratory level
        // comes from.
        table.loaded = [](QVXMIPMEPEffort& effort) { effort.GetMIPMEPSourceData().RebuildBreathRows(); };
        return table;
    }();
    return description;
}

// Needs nothing beyond the defaults: four variables and one trace.
const QVXEffortTable<QVXP100Effort>& P100EffortTable()
{
    static const QVXEffortTable<QVXP100Effort> description = []
    {
        QVXEffortTable<QVXP100Effort> table = Table<QVXP100Effort>("P100Data", true);
        table.Variables({{"RR", 276}, {"Vt", 277}, {"VE", 278}, {"Pocc", 279}});
        table.Trace("P100SourceData", withTraces, &QVXP100Effort::GetP100SourceData);
        return table;
    }();
    return description;
}

const QVXEffortTable<QVXStaticEffort>& StaticEffortTable()
{
    static const QVXEffortTable<QVXStaticEffort> description = []
    {
        QVXEffortTable<QVXStaticEffort> table = Table<QVXStaticEffort>("StaticData", true);
        // Three selections instead of one: inspiratory, expiratory, recoil.
        table.commonColumns &= ~(EffortSelectedColumn | EffortRpLpColumn);
        // As with the plethysmography table, the SQL text and the lambda state one rule in two
        // forms. A fourth selection would have to be added to both, and to the SelectFlag calls
        // further down.
        table.selectedCondition = "ISelect=1 OR ESelect=1 OR RecoilSelect=1";
        // One selection is enough: a row with only RecoilSelect set gives 1, and a row with all
        // three at zero gives 0.
        table.selected = [](const QVXDbRow& row)
        {
            return row.ReadInt32("ISelect") != 0 || row.ReadInt32("ESelect") != 0 ||
                           row.ReadInt32("RecoilSelect") != 0
                       ? 1
                       : 0;
        };
        table.Variables(
            {{"CstE", 133},         {"CstI", 132},         {"SpCstE", 135},       {"SpCstI", 134},
             {"PtpMax", 119},       {"PtpMaxVol", 120},    {"Ptp90TLC", 121},     {"Ptp80TLC", 122},
             {"Ptp70TLC", 123},     {"Ptp60TLC", 124},     {"Ptp50TLC", 125},     {"Ptp40TLC", 126},
             {"Ptp30TLC", 127},     {"Ptp20TLC", 128},     {"Ptp90PredTLC", 280}, {"Ptp80PredTLC", 281},
             {"Ptp70PredTLC", 282}, {"Ptp60PredTLC", 283}, {"Ptp50PredTLC", 284}, {"Ptp40PredTLC", 285},
             {"Ptp30PredTLC", 286}, {"Ptp20PredTLC", 287}, {"PtpFRC", 129},       {"TLCSt", 130},
             {"ICSt", 288},         {"CoEffRetr", 131}});
        // Keeps the three selections apart, each under its own flag number, where the lambda above
        // only tells whether there is one at all.
        table.SelectFlag("ISelect", 1);
        table.SelectFlag("ESelect", 2);
        table.SelectFlag("RecoilSelect", 3);
        table.Trace("StaticSourceData", withTraces, &QVXStaticEffort::GetStaticSourceData);
        return table;
    }();
    return description;
}

// Uses the default common columns, including the Rp/Lp one that StaticData leaves out.
const QVXEffortTable<QVXDynamicEffort>& DynamicEffortTable()
{
    static const QVXEffortTable<QVXDynamicEffort> description = []
    {
        QVXEffortTable<QVXDynamicEffort> table = Table<QVXDynamicEffort>("DynamicData", true);
        table.Variables({{"RRDyn", 136},
                         {"TVDyn", 137},
                         {"Cdyn", 138},
                         {"CdynCst", 139},
                         {"RpIDyn", 140},
                         {"RpEDyn", 141},
                         {"RpDyn", 142}});
        table.Trace("DynamicSourceData", withTraces, &QVXDynamicEffort::GetDynamicSourceData);
        return table;
    }();
    return description;
}

// Raw, Gaw, sRaw and sGaw have the same column names as in PlethData but other variable IDs, for
// example 46 instead of 80 for Raw, so the two kinds of effort do not share variables.
const QVXEffortTable<QVXStrapRawEffort>& StrapRawEffortTable()
{
    static const QVXEffortTable<QVXStrapRawEffort> description = []
    {
        QVXEffortTable<QVXStrapRawEffort> table = Table<QVXStrapRawEffort>("StrapRawData", false);
        table.Variables({{"Raw", 46}, {"Gaw", 47}, {"sRaw", 51}, {"sGaw", 88}, {"PantFreqRawStrap", 297}});
        table.Trace("StrapRawSourceData", withTraces, &QVXStrapRawEffort::GetStrapSourceData);
        return table;
    }();
    return description;
}

// The counterpart of the strap resistance table for gas volume. Both get their trace from an
// accessor called GetStrapSourceData, but each from its own effort class.
const QVXEffortTable<QVXStrapTGVEffort>& StrapTGVEffortTable()
{
    static const QVXEffortTable<QVXStrapTGVEffort> description = []
    {
        QVXEffortTable<QVXStrapTGVEffort> table = Table<QVXStrapTGVEffort>("StrapTGVData", false);
        table.Variables(
            {{"TGV", 89}, {"RV", 100}, {"TLC", 101}, {"SwitchInError", 295}, {"PantFreqTGVStrap", 296}});
        table.Trace("StrapTGVSourceData", withTraces, &QVXStrapTGVEffort::GetStrapSourceData);
        return table;
    }();
    return description;
}

const QVXEffortTable<QVXFOTEffort>& FOTEffortTable()
{
    static const QVXEffortTable<QVXFOTEffort> description = []
    {
        // In the list below, the first flag makes the indices load always and the second marks
        // them as single precision. A value such as 0.1 therefore comes back as roughly
        // 0.1000000015, so a reloaded index should not be compared for exact equality. The blobs
        // keep full doubles.
        QVXEffortTable<QVXFOTEffort> table = Table<QVXFOTEffort>("FOTData", false);
        // The indices are held in single precision; the whole table is read
        // whatever the light flag.
        table.Variables({{"DiscFn", 334},
                         {"FRes", 335},
                         {"FDep_4_24", 336},
                         {"AvrR_4_24", 337},
                         {"AvrX_4_24", 338},
                         {"FDepFull", 339},
                         {"AvrRFull", 340},
                         {"AvrXFull", 341}},
                        false, true);
        // The converters are named functions because each handles several columns packed into one
        // blob. The type ID of the effort must be set before this field is read, since
        // ReadFOTResults looks at it.
        table.Field("FOTResults", false, ReadFOTResults, WriteFOTResults);
        table.Field("FITCoef", false, ReadFitCoefficients, WriteFitCoefficients);
        return table;
    }();
    return description;
}

// Blood samples. In place of one manual flag per row, the table records for seven of its values
// whether they were entered by hand.
const QVXEffortTable<QVXBloodEffort>& BloodEffortTable()
{
    static const QVXEffortTable<QVXBloodEffort> description = []
    {
        QVXEffortTable<QVXBloodEffort> table = Table<QVXBloodEffort>("BloodData", false);
        // Every sample is entered by hand; the flags say which values.
        table.commonColumns &= ~(EffortManualColumn | EffortRpLpColumn);
        // Supplies the answer for the manual column removed above, so every row of this table
        // counts as manual.
        table.manual = 1;
        table.Variables({{"BaseExcess", 158}, {"CvP", 236},    {"COHb", 163},    {"CvO2", 240},
                         {"CaO2", 160},       {"HCO3", 167},   {"Lactate", 237}, {"HCT", 170},
                         {"Hgb", 156},        {"HgbGmL", 198}, {"HgbFX", 220},   {"FIO2", 152},
                         {"MetHb", 162},      {"PAaO2", 161},  {"PaCO2", 154},   {"PaO2", 153},
                         {"PAO2Alv", 168},    {"PvCO2", 239},  {"PvO2", 234},    {"pH", 155},
                         {"QspQt", 166},      {"SaO2", 165},   {"SvO2", 159},    {"Temperature", 164},
                         {"vpH", 235},        {"CavO2", 221},  {"PavO2", 222},   {"CvaCO2", 219}});
        table.TextField("SupO2Device", withTraces, &QVXBloodEffort::GetSupO2Device,
                        &QVXBloodEffort::SetSupO2Device);
        // The IDs repeat those of the matching values in the list above, for example 166 for
        // QspQt, and must stay equal to them or a flag would describe the wrong value. The first
        // entry spells out the pair type, from which the type of the remaining entries is taken.
        for (const auto& [name, variableId] : {std::pair<const char*, int>{"QspQtManuallyEntered", 166},
                                               {"CvO2ManuallyEntered", 240},
                                               {"PAO2ManuallyEntered", 168},
                                               {"BaseExcessManuallyEntered", 158},
                                               {"HCO3ManuallyEntered", 167},
                                               {"SaO2ManuallyEntered", 165},
                                               {"SvO2ManuallyEntered", 159}})
        {
            // A plain copy is needed because C++17 does not let a lambda capture a structured
            // binding.
            const int id = variableId;
            // The lambdas are kept in the description and run long after the loop has ended, so
            // they capture the ID by value; a reference would dangle. Any nonzero number is read
            // as true, and true is written back as 1.
            table.Field(
                name, withTraces,
                [id](const QVXDbRow& row, const std::string& column, QVXBloodEffort& effort)
                { effort.SetVariableManual(id, row.ReadInt32(column) != 0); },
                [id](const QVXBloodEffort& effort)
                { return QVXDbValue::Int32(effort.IsVariableManual(id) ? 1 : 0); });
        }
        return table;
    }();
    return description;
}
