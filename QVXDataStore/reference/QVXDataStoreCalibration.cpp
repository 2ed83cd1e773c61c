// Calibration records: the defaults of a hardware type, the analyzer's
// calibrations and the external devices' calibrations of a workstation, and
// the housekeeping that keeps the Calibration table from growing without
// end.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXLoadProtocol.h"
#include "QVXStoreProtocol.h"

#include "QVXCalibrationDefaultsRecord.h"
#include "QVXCalibrationRecord.h"
#include "QVXExtDeviceCalRecord.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
// Moves calibration data between records and tables, mostly by way of tables that pair a column
// name with a member or accessor, so that loading and storing walk the same list and cannot drift
// apart. The loads find the latest row at or before a moment, or the rows of a period; the stores
// describe a row to StoreObject, which does the writing. Housekeeping deletes old rows through one
// shared statement that spares the newest row of each workstation. Moments that are not valid
// become NULL throughout, and since NULL compares with nothing, they select no rows.
struct QVXDefaultsColumn
{
    const char* column;
    double QVXCalibrationDefaultsRecord::*value;
};

// One line here serves both directions: the load assigns the column to the member, the store
// writes the member to the column. A column missing from this list is neither read nor written,
// and a wrong pairing would go unnoticed, because a store followed by a load would still give back
// the same value.
const QVXDefaultsColumn defaultsColumns[] = {
    {"SpiroExpFactorDflt", &QVXCalibrationDefaultsRecord::SpiroExpFactorDflt},
    {"SpiroInsFactorDflt", &QVXCalibrationDefaultsRecord::SpiroInsFactorDflt},
    {"BoxFrequencyL", &QVXCalibrationDefaultsRecord::BoxFrequencyL},
    {"BoxFrequencyU", &QVXCalibrationDefaultsRecord::BoxFrequencyU},
    {"BoxPressureGainL", &QVXCalibrationDefaultsRecord::BoxPressureGainL},
    {"BoxPressureGainU", &QVXCalibrationDefaultsRecord::BoxPressureGainU},
    {"BoxZeroOffsetL", &QVXCalibrationDefaultsRecord::BoxZeroOffsetL},
    {"BoxZeroOffsetU", &QVXCalibrationDefaultsRecord::BoxZeroOffsetU},
    {"MipPressureGainL", &QVXCalibrationDefaultsRecord::MipPressureGainL},
    {"MipPressureGainU", &QVXCalibrationDefaultsRecord::MipPressureGainU},
    {"MipRefPressureL", &QVXCalibrationDefaultsRecord::MipRefPressureL},
    {"MipRefPressureU", &QVXCalibrationDefaultsRecord::MipRefPressureU},
    {"MipZeroOffsetL", &QVXCalibrationDefaultsRecord::MipZeroOffsetL},
    {"MipZeroOffsetU", &QVXCalibrationDefaultsRecord::MipZeroOffsetU},
    {"MouthPressureGainL", &QVXCalibrationDefaultsRecord::MouthPressureGainL},
    {"MouthPressureGainU", &QVXCalibrationDefaultsRecord::MouthPressureGainU},
    {"MouthRefPressureL", &QVXCalibrationDefaultsRecord::MouthRefPressureL},
    {"MouthRefPressureU", &QVXCalibrationDefaultsRecord::MouthRefPressureU},
    {"MouthZeroOffsetL", &QVXCalibrationDefaultsRecord::MouthZeroOffsetL},
    {"MouthZeroOffsetU", &QVXCalibrationDefaultsRecord::MouthZeroOffsetU},
    {"N2GainL", &QVXCalibrationDefaultsRecord::N2GainL},
    {"N2GainU", &QVXCalibrationDefaultsRecord::N2GainU},
    {"N2OffsetL", &QVXCalibrationDefaultsRecord::N2OffsetL},
    {"N2OffsetU", &QVXCalibrationDefaultsRecord::N2OffsetU},
    {"N2PhaseDelayL", &QVXCalibrationDefaultsRecord::N2PhaseDelayL},
    {"N2PhaseDelayU", &QVXCalibrationDefaultsRecord::N2PhaseDelayU},
    {"N2ResponseL", &QVXCalibrationDefaultsRecord::N2ResponseL},
    {"N2ResponseU", &QVXCalibrationDefaultsRecord::N2ResponseU},
    {"SpiroExpErrorL", &QVXCalibrationDefaultsRecord::SpiroExpErrorL},
    {"SpiroExpErrorU", &QVXCalibrationDefaultsRecord::SpiroExpErrorU},
    {"SpiroExpFactorL", &QVXCalibrationDefaultsRecord::SpiroExpFactorL},
    {"SpiroExpFactorU", &QVXCalibrationDefaultsRecord::SpiroExpFactorU},
    {"SpiroExpMeanL", &QVXCalibrationDefaultsRecord::SpiroExpMeanL},
    {"SpiroExpMeanU", &QVXCalibrationDefaultsRecord::SpiroExpMeanU},
    {"SpiroExpRangeL", &QVXCalibrationDefaultsRecord::SpiroExpRangeL},
    {"SpiroExpRangeU", &QVXCalibrationDefaultsRecord::SpiroExpRangeU},
    {"SpiroInsErrorL", &QVXCalibrationDefaultsRecord::SpiroInsErrorL},
    {"SpiroInsErrorU", &QVXCalibrationDefaultsRecord::SpiroInsErrorU},
    {"SpiroInsFactorL", &QVXCalibrationDefaultsRecord::SpiroInsFactorL},
    {"SpiroInsFactorU", &QVXCalibrationDefaultsRecord::SpiroInsFactorU},
    {"SpiroInsMeanL", &QVXCalibrationDefaultsRecord::SpiroInsMeanL},
    {"SpiroInsMeanU", &QVXCalibrationDefaultsRecord::SpiroInsMeanU},
    {"SpiroInsRangeL", &QVXCalibrationDefaultsRecord::SpiroInsRangeL},
    {"SpiroInsRangeU", &QVXCalibrationDefaultsRecord::SpiroInsRangeU},
    {"CO2GainL", &QVXCalibrationDefaultsRecord::CO2GainL},
    {"CO2GainU", &QVXCalibrationDefaultsRecord::CO2GainU},
    {"CO2OffsetL", &QVXCalibrationDefaultsRecord::CO2OffsetL},
    {"CO2OffsetU", &QVXCalibrationDefaultsRecord::CO2OffsetU},
    {"CO2PhaseDelayL", &QVXCalibrationDefaultsRecord::CO2PhaseDelayL},
    {"CO2PhaseDelayU", &QVXCalibrationDefaultsRecord::CO2PhaseDelayU},
    {"CO2ResponseL", &QVXCalibrationDefaultsRecord::CO2ResponseL},
    {"CO2ResponseU", &QVXCalibrationDefaultsRecord::CO2ResponseU},
    {"O2GainL", &QVXCalibrationDefaultsRecord::O2GainL},
    {"O2GainU", &QVXCalibrationDefaultsRecord::O2GainU},
    {"O2OffsetL", &QVXCalibrationDefaultsRecord::O2OffsetL},
    {"O2OffsetU", &QVXCalibrationDefaultsRecord::O2OffsetU},
    {"O2PhaseDelayL", &QVXCalibrationDefaultsRecord::O2PhaseDelayL},
    {"O2PhaseDelayU", &QVXCalibrationDefaultsRecord::O2PhaseDelayU},
    {"O2ResponseL", &QVXCalibrationDefaultsRecord::O2ResponseL},
    {"O2ResponseU", &QVXCalibrationDefaultsRecord::O2ResponseU},
    {"BarPressureDflt", &QVXCalibrationDefaultsRecord::BarPressureDflt},
    {"BarPressureL", &QVXCalibrationDefaultsRecord::BarPressureL},
    {"BarPressureU", &QVXCalibrationDefaultsRecord::BarPressureU},
    {"HumidityDflt", &QVXCalibrationDefaultsRecord::HumidityDflt},
    {"HumidityL", &QVXCalibrationDefaultsRecord::HumidityL},
    {"HumidityU", &QVXCalibrationDefaultsRecord::HumidityU},
    {"TemperatureDflt", &QVXCalibrationDefaultsRecord::TemperatureDflt},
    {"TemperatureL", &QVXCalibrationDefaultsRecord::TemperatureL},
    {"TemperatureU", &QVXCalibrationDefaultsRecord::TemperatureU},
    {"SyringeDflt", &QVXCalibrationDefaultsRecord::SyringeDflt},
    {"CO2RefGasConcDflt", &QVXCalibrationDefaultsRecord::CO2RefGasConcDflt},
    {"CO2RefGasConcL", &QVXCalibrationDefaultsRecord::CO2RefGasConcL},
    {"CO2RefGasConcU", &QVXCalibrationDefaultsRecord::CO2RefGasConcU},
    {"CO2CalcGasConcDflt", &QVXCalibrationDefaultsRecord::CO2CalcGasConcDflt},
    {"CO2CalcGasConcL", &QVXCalibrationDefaultsRecord::CO2CalcGasConcL},
    {"CO2CalcGasConcU", &QVXCalibrationDefaultsRecord::CO2CalcGasConcU},
    {"O2RefGasConcDflt", &QVXCalibrationDefaultsRecord::O2RefGasConcDflt},
    {"O2RefGasConcL", &QVXCalibrationDefaultsRecord::O2RefGasConcL},
    {"O2RefGasConcU", &QVXCalibrationDefaultsRecord::O2RefGasConcU},
    {"O2CalcGasConcDflt", &QVXCalibrationDefaultsRecord::O2CalcGasConcDflt},
    {"O2CalcGasConcL", &QVXCalibrationDefaultsRecord::O2CalcGasConcL},
    {"O2CalcGasConcU", &QVXCalibrationDefaultsRecord::O2CalcGasConcU},
    {"O2DelayChangeL", &QVXCalibrationDefaultsRecord::O2DelayChangeL},
    {"O2DelayChangeU", &QVXCalibrationDefaultsRecord::O2DelayChangeU},
    {"CO2DelayChangeL", &QVXCalibrationDefaultsRecord::CO2DelayChangeL},
    {"CO2DelayChangeU", &QVXCalibrationDefaultsRecord::CO2DelayChangeU},
    {"CO2CalCountL", &QVXCalibrationDefaultsRecord::CO2CalCountL},
    {"CO2CalCountU", &QVXCalibrationDefaultsRecord::CO2CalCountU},
};

// Pairs a column with a getter and a setter, where QVXDefaultsColumn gets by with a plain data
// member. The pointers are called on a record with the .* operator, and the signatures must match
// exactly, so only values passed as double fit.
struct QVXCalibrationValue
{
    const char* column;
    double (QVXCalibrationRecord::*get)() const;
    void (QVXCalibrationRecord::*set)(double);
};

// CO2RefGasConc and O2RefGasConc are deliberately not in this list. Their setters depend on
// GasConc2Flag, which ReadCalibration sets only after walking this list, so they are read on their
// own afterwards. The order of the lines here has no effect on the columns, which are addressed by
// name.
const QVXCalibrationValue calibrationValues[] = {
    {"Temperature", &QVXCalibrationRecord::GetTemperature, &QVXCalibrationRecord::SetTemperature},
    {"BarPressure", &QVXCalibrationRecord::GetBarPressure, &QVXCalibrationRecord::SetBarPressure},
    {"Humidity", &QVXCalibrationRecord::GetHumidity, &QVXCalibrationRecord::SetHumidity},
    {"Syringe", &QVXCalibrationRecord::GetSyringe, &QVXCalibrationRecord::SetSyringe},
    {"BoxVolume", &QVXCalibrationRecord::GetBoxVolume, &QVXCalibrationRecord::SetBoxVolume},
    {"PumpVolume", &QVXCalibrationRecord::GetPumpVolume, &QVXCalibrationRecord::SetPumpVolume},
    {"SpiroExpFactor", &QVXCalibrationRecord::GetSpiroExpFactor, &QVXCalibrationRecord::SetSpiroExpFactor},
    {"SpiroExpMean", &QVXCalibrationRecord::GetSpiroExpMean, &QVXCalibrationRecord::SetSpiroExpMean},
    {"SpiroExpRange", &QVXCalibrationRecord::GetSpiroExpRange, &QVXCalibrationRecord::SetSpiroExpRange},
    {"SpiroExpError", &QVXCalibrationRecord::GetSpiroExpError, &QVXCalibrationRecord::SetSpiroExpError},
    {"SpiroInsFactor", &QVXCalibrationRecord::GetSpiroInsFactor, &QVXCalibrationRecord::SetSpiroInsFactor},
    {"SpiroInsMean", &QVXCalibrationRecord::GetSpiroInsMean, &QVXCalibrationRecord::SetSpiroInsMean},
    {"SpiroInsRange", &QVXCalibrationRecord::GetSpiroInsRange, &QVXCalibrationRecord::SetSpiroInsRange},
    {"SpiroInsError", &QVXCalibrationRecord::GetSpiroInsError, &QVXCalibrationRecord::SetSpiroInsError},
    {"BoxFrequency", &QVXCalibrationRecord::GetBoxFrequency, &QVXCalibrationRecord::SetBoxFrequency},
    {"BoxPressureGain", &QVXCalibrationRecord::GetBoxPressureGain, &QVXCalibrationRecord::SetBoxPressureGain},
    {"BoxZeroOffset", &QVXCalibrationRecord::GetBoxZeroOffset, &QVXCalibrationRecord::SetBoxZeroOffset},
    {"MouthPressureGain", &QVXCalibrationRecord::GetMouthPressureGain,
     &QVXCalibrationRecord::SetMouthPressureGain},
    {"MouthRefPressure", &QVXCalibrationRecord::GetMouthRefPressure,
     &QVXCalibrationRecord::SetMouthRefPressure},
    {"MouthZeroOffset", &QVXCalibrationRecord::GetMouthZeroOffset, &QVXCalibrationRecord::SetMouthZeroOffset},
    {"N2PhaseDelay", &QVXCalibrationRecord::GetN2PhaseDelay, &QVXCalibrationRecord::SetN2PhaseDelay},
    {"N2Response", &QVXCalibrationRecord::GetN2Response, &QVXCalibrationRecord::SetN2Response},
    {"N2Gain", &QVXCalibrationRecord::GetN2Gain, &QVXCalibrationRecord::SetN2Gain},
    {"N2Offset", &QVXCalibrationRecord::GetN2Offset, &QVXCalibrationRecord::SetN2Offset},
    {"MipPressureGain", &QVXCalibrationRecord::GetMipPressureGain, &QVXCalibrationRecord::SetMipPressureGain},
    {"MipZeroOffset", &QVXCalibrationRecord::GetMipZeroOffset, &QVXCalibrationRecord::SetMipZeroOffset},
    {"MipRefPressure", &QVXCalibrationRecord::GetMipRefPressure, &QVXCalibrationRecord::SetMipRefPressure},
    {"CO2CalcGasConc", &QVXCalibrationRecord::GetCO2CalcGasConc, &QVXCalibrationRecord::SetCO2CalcGasConc},
    {"CO2Gain", &QVXCalibrationRecord::GetCO2Gain, &QVXCalibrationRecord::SetCO2Gain},
    {"CO2Offset", &QVXCalibrationRecord::GetCO2Offset, &QVXCalibrationRecord::SetCO2Offset},
    {"CO2PhaseDelay", &QVXCalibrationRecord::GetCO2PhaseDelay, &QVXCalibrationRecord::SetCO2PhaseDelay},
    {"CO2Response", &QVXCalibrationRecord::GetCO2Response, &QVXCalibrationRecord::SetCO2Response},
    {"O2CalcGasConc", &QVXCalibrationRecord::GetO2CalcGasConc, &QVXCalibrationRecord::SetO2CalcGasConc},
    {"O2Gain", &QVXCalibrationRecord::GetO2Gain, &QVXCalibrationRecord::SetO2Gain},
    {"O2Offset", &QVXCalibrationRecord::GetO2Offset, &QVXCalibrationRecord::SetO2Offset},
    {"O2PhaseDelay", &QVXCalibrationRecord::GetO2PhaseDelay, &QVXCalibrationRecord::SetO2PhaseDelay},
    {"O2Response", &QVXCalibrationRecord::GetO2Response, &QVXCalibrationRecord::SetO2Response},
    {"O2CO2SampPr", &QVXCalibrationRecord::GetO2CO2SampPr, &QVXCalibrationRecord::SetO2CO2SampPr},
    {"CO2CalCount", &QVXCalibrationRecord::GetCO2CalCount, &QVXCalibrationRecord::SetCO2CalCount},
    {"O2GroundV", &QVXCalibrationRecord::GetO2GroundV, &QVXCalibrationRecord::SetO2GroundV},
};

// The same pairing for moments. They are kept apart from the numbers because they are passed by
// reference and because a moment that is not valid is skipped, both in reading and in writing.
struct QVXCalibrationTime
{
    const char* column;
    const QVXOleDateTime& (QVXCalibrationRecord::*get)() const;
    void (QVXCalibrationRecord::*set)(const QVXOleDateTime&);
};

// CalibrationDateTime, the moment of the calibration as a whole, is not listed: it is read without
// a check and written as NULL when not valid, while the moments here are then left alone.
const QVXCalibrationTime calibrationTimes[] = {
    {"BoxPressureCalTime", &QVXCalibrationRecord::GetBoxPressureCalTime,
     &QVXCalibrationRecord::SetBoxPressureCalTime},
    {"EnvironmentCalTime", &QVXCalibrationRecord::GetEnvironmentCalTime,
     &QVXCalibrationRecord::SetEnvironmentCalTime},
    {"MipMepCalTime", &QVXCalibrationRecord::GetMipMepCalTime, &QVXCalibrationRecord::SetMipMepCalTime},
    {"MouthPressureCalTime", &QVXCalibrationRecord::GetMouthPressureCalTime,
     &QVXCalibrationRecord::SetMouthPressureCalTime},
    {"N2CalTime", &QVXCalibrationRecord::GetN2CalTime, &QVXCalibrationRecord::SetN2CalTime},
    {"O2CO2CalTime", &QVXCalibrationRecord::GetO2CO2CalTime, &QVXCalibrationRecord::SetO2CO2CalTime},
    {"PneumotachCalTime", &QVXCalibrationRecord::GetPneumotachCalTime,
     &QVXCalibrationRecord::SetPneumotachCalTime},
    {"FOTCalTime", &QVXCalibrationRecord::GetFOTCalTime, &QVXCalibrationRecord::SetFOTCalTime},
};

// The one test of validity used in this file, for values to be written as well as for values just
// read.
bool IsValidTime(const QVXOleDateTime& time)
{
    return time.GetStatus() == QVXOleDateTime::Status::Valid;
}

// A time that is not valid is stored as NULL.
QVXDbValue TimeOrNull(const QVXOleDateTime& time)
{
    return IsValidTime(time) ? QVXDbValue::DateTime(time) : QVXDbValue::Null();
}

// Fixes the key kind to GUID, so that a workstation key is bound in the same form when a row is
// written and when it is searched for. The numeric keys of the calibration rows do not pass
// through here.
QVXDbValue KeyTextOrNull(const QVXStoreKey& key)
{
    return QVXKeyValue(key, QVXKeyKind::GUID);
}

// Coherence values: little-endian IEEE doubles, no header; a remainder
// shorter than one value is ignored.
std::vector<double> DoublesFromBlob(const QVXBlobData& blob)
{
    // Integer division drops the remainder: 20 bytes give 2 values and the last 4 bytes are not
    // read. A blob shorter than 8 bytes gives an empty vector, and the loop below then never
    // touches the pointer.
    std::vector<double> values(blob.GetLength() / 8);
    const uint8_t* bytes = blob.Lock();
    for (size_t index = 0; index < values.size(); ++index)
    {
        // The value is put together from its highest byte down, which makes the result independent
        // of the byte order of the machine. For 1.0 the stored bytes are 00 00 00 00 00 00 F0 3F:
        // the loop takes 3F first, then F0, giving 0x3FF0, and the six zero bytes shift that up to
        // 0x3FF0000000000000.
        uint64_t bits = 0;
        for (int byte = 7; byte >= 0; --byte)
            bits = (bits << 8) | bytes[index * 8 + static_cast<size_t>(byte)];
        values[index] = std::bit_cast<double>(bits);
    }
    return values;
}

// The exact reverse of DoublesFromBlob; the two must change together, because the blob carries no
// version or length that could tell one layout from another.
QVXBlobData BlobFromDoubles(const std::vector<double>& values)
{
    std::vector<uint8_t> bytes(values.size() * 8);
    for (size_t index = 0; index < values.size(); ++index)
    {
        // The shift takes the lowest byte first. For 1.0, byte 6 is the low part of
        // 0x3FF0000000000000 shifted right by 48, which is F0, and byte 7 is 3F.
        const auto bits = std::bit_cast<uint64_t>(values[index]);
        for (size_t byte = 0; byte < 8; ++byte)
            bytes[index * 8 + byte] = static_cast<uint8_t>(bits >> (8 * byte));
    }
    QVXBlobData blob;
    // With no values there is no data to point to, so the blob stays as it was constructed.
    if (!bytes.empty())
        blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return blob;
}

// Shared by LoadCalRec and LoadCalRecs. It does not check for read errors itself: LoadCalRecs asks
// the row about them once, after the whole record has been read. Neither the record's own key nor
// its workstation is set here.
void ReadCalibration(const QVXDbRow& row, QVXCalibrationRecord& record)
{
    record.SetCalibrationDateTime(row.ReadDateTime("CalibrationDateTime"));
    for (const QVXCalibrationValue& value : calibrationValues)
        (record.*value.set)(row.ReadDouble(value.column));
    // The flag first: it chooses the set the reference gases land in.
    record.SetGasConc2Flag(row.ReadByte("GasConc2Flag"));
    record.SetCO2RefGasConc(row.ReadDouble("CO2RefGasConc"));
    record.SetO2RefGasConc(row.ReadDouble("O2RefGasConc"));
    record.SetAnalyzerCalcType(row.ReadInt16("AnalyzerCalcType"));
    record.SetFlowCalcType(row.ReadInt16("FlowCalcType"));
    record.SetEnvCalcType(row.ReadInt16("EnvCalcType"));
    record.SetHwSerialNum(row.ReadText("HwSerialNum"));
    record.SetCO2SerialNum(row.ReadText("CO2SerialNum"));
    record.SetO2SerialNum(row.ReadText("O2SerialNum"));
    for (const QVXCalibrationTime& time : calibrationTimes)
    {
        // A moment that is NULL in the row leaves the record's moment as it was. What a
        // calibration without, say, an N2CalTime ends up with therefore depends on the state of
        // the record before the load, which is why LoadCalRecs clears each record first.
        const QVXOleDateTime value = row.ReadDateTime(time.column);
        if (IsValidTime(value))
            (record.*time.set)(value);
    }
    // NULL and empty text both count as no study, and the key in the record is then left untouched
    // instead of being set to an empty one.
    if (!row.IsFieldNull("StudyGUID") && !row.ReadText("StudyGUID").empty())
        record.GetStudyGUID().SetKey(row.ReadText("StudyGUID"));
    record.GetFlowCalSourceData().FromBlob(row.ReadBlob("FlowCalSourceData"));
    record.SetFOTCoheranceData(DoublesFromBlob(row.ReadBlob("FOTCoheranceData")));
    // Only the ID is known from this row. LoadCalRec goes on to load the rest of the hardware by
    // it, LoadCalRecs does not.
    record.GetHardware().SetHardwareID(row.ReadByte("HardwareID"));
    // These two come last, so that a setter above which marks the record as modified cannot leave
    // a freshly loaded record looking changed.
    record.SetExists(true);
    record.SetModified(false);
}

// Called by StoreObject for the calibration row. The key column CalibrationID is not written here,
// since the store description names it separately. Columns that this function skips keep what the
// row already holds.
void WriteCalibration(QVXRecordset& row, const QVXCalibrationRecord& record)
{
    row.SetInt32("HardwareID", record.GetHardware().GetHardwareID());
    row.SetValue("WorkstationGUID", KeyTextOrNull(record.GetWorkstation().GetKey()));
    // A calibration without a valid moment is stored with NULL here. LoadCalRec and LoadCalRecs
    // compare this column with a moment, so neither of them will find such a row.
    row.SetValue("CalibrationDateTime", TimeOrNull(record.GetCalibrationDateTime()));
    for (const QVXCalibrationValue& value : calibrationValues)
        row.SetDouble(value.column, (record.*value.get)());
    row.SetInt32("AnalyzerCalcType", record.GetAnalyzerCalcType());
    row.SetInt32("EnvCalcType", record.GetEnvCalcType());
    row.SetInt32("FlowCalcType", record.GetFlowCalcType());
    row.SetInt32("GasConc2Flag", record.GetGasConc2Flag());
    // Written together with the flag above, because a load needs that flag to put these two
    // concentrations back into the right set.
    row.SetDouble("CO2RefGasConc", record.GetCO2RefGasConc());
    row.SetDouble("O2RefGasConc", record.GetO2RefGasConc());
    row.SetText("QRSPTCode", record.GetQRSPTCode());
    row.SetText("HwSerialNum", record.GetHwSerialNum());
    row.SetText("CO2SerialNum", record.GetCO2SerialNum());
    row.SetText("O2SerialNum", record.GetO2SerialNum());
    // A time not taken, and source data without points, leave the stored
    // ones alone.
    for (const QVXCalibrationTime& time : calibrationTimes)
        if (IsValidTime((record.*time.get)()))
            row.SetDateTime(time.column, (record.*time.get)());
    // Two conditions have to hold before the column is written: there is at least one trace point,
    // and the conversion succeeds. A failed conversion skips the column without failing the store.
    QVXBlobData source;
    if (record.GetFlowCalSourceData().GetTracePointCount() > 0 &&
        record.GetFlowCalSourceData().ToBlob(source))
        row.SetBlob("FlowCalSourceData", source);
    // Without a study the column is left out of the write, so storing a record whose study key is
    // not set does not empty a StudyGUID that the row already has.
    if (QVXIsKeySet(record.GetStudyGUID()))
        row.SetText("StudyGUID", record.GetStudyGUID().GetKey());
    // Unlike the source data above, this column is written every time: a record without coherence
    // values replaces the stored ones with an empty blob.
    row.SetBlob("FOTCoheranceData", BlobFromDoubles(record.GetFOTCoheranceData()));
}

// A channel has five columns that share a prefix, and one accessor to a structure with the five
// values. The accessor is not const and returns a reference to be changed, which suits the load
// and forces a cast in the store.
struct QVXExternalChannel
{
    const char* prefix;
    QVXExtDeviceCalRecord::ChannelCalibration& (QVXExtDeviceCalRecord::*channel)();
};

// The prefix is joined with Gain, Offset, Target1, Target2 and Date, so the line for HR covers
// HRGain, HROffset, HRTarget1, HRTarget2 and HRDate. A further channel needs one line here and
// five columns named by that pattern.
const QVXExternalChannel externalChannels[] = {
    {"SpO2", &QVXExtDeviceCalRecord::GetSpO2},   {"BPdia", &QVXExtDeviceCalRecord::GetBPdia},
    {"BPsys", &QVXExtDeviceCalRecord::GetBPsys}, {"HR", &QVXExtDeviceCalRecord::GetHR},
    {"Speed", &QVXExtDeviceCalRecord::GetSpeed}, {"Grade", &QVXExtDeviceCalRecord::GetGrade},
    {"Watts", &QVXExtDeviceCalRecord::GetWatts}, {"RPM", &QVXExtDeviceCalRecord::GetRPM},
};

// The device IDs do not follow the channels one to one, hence a list of their own: BPdia and BPsys
// share a single BP device, and Speed, Grade, Watts and RPM have none under their own names.
struct QVXExternalDevice
{
    const char* column;
    int32_t (QVXExtDeviceCalRecord::*get)() const;
    void (QVXExtDeviceCalRecord::*set)(int32_t);
};

// Full column names, in contrast to the prefixes of the channels. Both the load and the store of
// external calibrations walk this list.
const QVXExternalDevice externalDevices[] = {
    {"SpO2ExternalDeviceID", &QVXExtDeviceCalRecord::GetSpO2ExternalDeviceID,
     &QVXExtDeviceCalRecord::SetSpO2ExternalDeviceID},
    {"BPExternalDeviceID", &QVXExtDeviceCalRecord::GetBPExternalDeviceID,
     &QVXExtDeviceCalRecord::SetBPExternalDeviceID},
    {"HRExternalDeviceID", &QVXExtDeviceCalRecord::GetHRExternalDeviceID,
     &QVXExtDeviceCalRecord::SetHRExternalDeviceID},
    {"TreadmillExternalDeviceID", &QVXExtDeviceCalRecord::GetTreadmillExternalDeviceID,
     &QVXExtDeviceCalRecord::SetTreadmillExternalDeviceID},
    {"BikeExternalDeviceID", &QVXExtDeviceCalRecord::GetBikeExternalDeviceID,
     &QVXExtDeviceCalRecord::SetBikeExternalDeviceID},
};

// The housekeeping never deletes a workstation's newest calibration, the one
// in force.
std::string NotInForce(const std::string& table, const std::string& keyColumn)
{
    // The text refers to the row under test as c, so the surrounding query must use that alias.
    // Rows without a workstation need the IS NULL branch: for them the inner query finds nothing,
    // and a comparison with NULL would keep them forever. NULLS LAST stops an undated row from
    // counting as the newest on backends that put NULL first in descending order. The outer
    // parentheses keep the OR together when a caller joins this to another condition with AND.
    // Table and column names go in as plain text, so they must be fixed names.
    return "(c.WorkstationGUID IS NULL OR c." + keyColumn + " <> (SELECT n." + keyColumn + " FROM " + table +
           " n WHERE n.WorkstationGUID = c.WorkstationGUID ORDER BY n.CalibrationDateTime DESC NULLS LAST, "
           "n." +
           keyColumn + " DESC LIMIT 1))";
}
} // namespace

// HardwareID in the record is both the question and part of the answer: the caller sets it, it is
// bound into the query, and the row read writes it again along with the listed values.
DS_LOAD_RETURN QVXDataStore::Load(QVXCalibrationDefaultsRecord* record) const
{
    if (record == nullptr)
    {
        QVX_DATASTORE_REPORT("Calibration default record not initialized.");
        return DS_LOAD_FAILURE;
    }
    QVXObjectLoad<QVXCalibrationDefaultsRecord> load;
    load.sql = "SELECT * FROM CalibrationDefaults WHERE HardwareID = ?";
    load.parameters = {QVXDbValue::Int32(record->HardwareID)};
    load.readRow = [](const QVXDbRow& row, QVXCalibrationDefaultsRecord& object)
    {
        for (const QVXDefaultsColumn& column : defaultsColumns)
            object.*column.value = row.ReadDouble(column.column);
        object.HardwareID = row.ReadByte("HardwareID");
    };
    // The third argument is true because a hardware ID is a plain number, with no unset state to
    // test. The loads by workstation pass the result of QVXIsKeySet in that place.
    return QVXLoadProtocol::LoadObjectWhere(*this, GetPatientDatabase(), true, *record, load);
}

DS_STORE_RETURN QVXDataStore::Store(QVXCalibrationDefaultsRecord* record) const
{
    // Has to come before everything else, since the end of the method dereferences both the record
    // and the database pointer.
    if (!CanStore(*this, record, "Calibration Defaults Record object does not exist.",
                  "Data Store not open."))
        return DS_STORE_FAILURE;
    QVXObjectStore<QVXCalibrationDefaultsRecord> description;
    description.table = "CalibrationDefaults";
    description.keyColumn = "HardwareID";
    description.notFoundCode = DS_STORE_DEFINITION_NOT_FOUND;
    // This record has no QVXStoreKey, so the row is looked up by the hardware ID itself, where the
    // other stores in this file supply a key accessor.
    description.lookUpValue = [](const QVXCalibrationDefaultsRecord& object)
    { return QVXDbValue::Int32(object.HardwareID); };
    description.writeRow = [](QVXRecordset& row, const QVXCalibrationDefaultsRecord& object)
    {
        // The hardware ID is written as an ordinary column too, as it is the very value by which
        // the load and the next store look for the row.
        row.SetInt32("HardwareID", object.HardwareID);
        for (const QVXDefaultsColumn& column : defaultsColumns)
            row.SetDouble(column.column, object.*column.value);
    };
    description.stampTables = {"CalibrationDefaults"};
    return QVXStoreProtocol::StoreObject(*this, *GetPatientDatabase(), *record, description);
}

// Finds the calibration that was in force at a given moment. The caller sets the workstation and
// the moment in the record; the load then overwrites that moment with the one of the row found.
// With calibrations on days 1, 8 and 12 and a moment on day 10, the record comes back with the
// data and the date of day 8.
DS_LOAD_RETURN QVXDataStore::LoadCalRec(QVXCalibrationRecord* record) const
{
    if (record == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXCalibrationRecord> load;
    load.sql = "SELECT * FROM Calibration WHERE WorkstationGUID = ? AND CalibrationDateTime <= ? ORDER BY "
               "CalibrationDateTime DESC, CalibrationID";
    // The values are taken from the record now, before ReadCalibration starts to change it. A
    // moment that is not valid is bound as NULL, which no row satisfies.
    load.parameters = {KeyTextOrNull(record->GetWorkstation().GetKey()),
                       TimeOrNull(record->GetCalibrationDateTime())};
    load.readRow = ReadCalibration;
    // The result of the hardware load is deliberately not passed on: a calibration stays usable
    // when its hardware cannot be loaded, and then has just the ID from its row. An alarm whose
    // variable cannot be loaded is treated the other way and fails its load.
    load.loadMembers = [this](QVXCalibrationRecord& object)
    {
        Load(&object.GetHardware());
        return DS_LOAD_SUCCESS;
    };
    return QVXLoadProtocol::LoadObjectWhere(*this, GetPatientDatabase(),
                                            QVXIsKeySet(record->GetWorkstation().GetKey()), *record, load);
}

// Reads the rows itself instead of going through QVXLoadProtocol, and returns them newest first,
// with both ends of the period included. After a failure partway through, the vector holds the
// records read up to then, so a caller must go by the return value and not by the size.
DS_LOAD_RETURN QVXDataStore::LoadCalRecs(const QVXStoreKey& workstationKey, const QVXOleDateTime& from,
                                         const QVXOleDateTime& to,
                                         std::vector<QVXCalibrationRecord>& records) const
{
    // Swapping with an empty vector also gives back the memory, which clear would keep. It happens
    // before the checks, so no call leaves the records of an earlier one behind.
    std::vector<QVXCalibrationRecord>().swap(records);
    if (!QVXIsKeySet(workstationKey))
        return DS_LOAD_FAILURE;
    QVXDbConnection* database = GetPatientDatabase();
    if (database == nullptr)
    {
        ReportDatabaseError("The database is not open.");
        return DS_LOAD_FAILURE;
    }
    QVXRecordset row(*database);
    // The order of the three parameters must follow the question marks. If either end of the
    // period is not valid it is bound as NULL, no row matches, and the call ends in failure as for
    // an empty period.
    if (!row.Open("SELECT * FROM Calibration WHERE WorkstationGUID = ? AND CalibrationDateTime >= ? AND "
                  "CalibrationDateTime <= ? ORDER BY CalibrationDateTime DESC, CalibrationID",
                  {KeyTextOrNull(workstationKey), TimeOrNull(from), TimeOrNull(to)}))
    {
        ReportDatabaseError(row.GetLastError());
        return DS_LOAD_FAILURE;
    }
    while (row.HasRow() && !row.IsEOF())
    {
        QVXCalibrationRecord record;
        // ReadCalibration leaves the study and the moments alone when the row has none, so each
        // record has to start from the cleared state.
        record.Clear();
        ReadCalibration(row, record);
        // Checked once for the whole row and before the record is added, so a record that was only
        // partly read does not reach the caller.
        if (row.Failed())
        {
            ReportDatabaseError(row.GetLastError());
            return DS_LOAD_FAILURE;
        }
        records.push_back(record);
        if (!row.MoveNext())
        {
            ReportDatabaseError(row.GetLastError());
            return DS_LOAD_FAILURE;
        }
    }
    // A period without calibrations counts as a failure as well, though without a report; only the
    // errors above are reported.
    return records.empty() ? DS_LOAD_FAILURE : DS_LOAD_SUCCESS;
}

DS_STORE_RETURN QVXDataStore::Store(QVXCalibrationRecord* record) const
{
    if (!CanStore(*this, record, "Calibration object does not exist.", "Data Store not open."))
        return DS_STORE_FAILURE;
    QVXObjectStore<QVXCalibrationRecord> description;
    description.table = "Calibration";
    description.keyColumn = "CalibrationID";
    // The calibration tables are keyed by a number, whereas the workstation and study keys in the
    // same row are GUID texts.
    description.keyKind = QVXKeyKind::Numeric;
    description.notFoundCode = DS_STORE_CALIBRATION_NOT_FOUND;
    description.key = [](QVXCalibrationRecord& object) -> QVXStoreKey& { return object.GetKey(); };
    description.writeRow = WriteCalibration;
    description.stampTables = {"Calibration"};
    return QVXStoreProtocol::StoreObject(*this, *GetPatientDatabase(), *record, description);
}

// Follows the same search as LoadCalRec: the workstation and moment in the record choose the
// latest row at or before that moment. There are no members to load afterwards; the device IDs are
// left as plain numbers.
DS_LOAD_RETURN QVXDataStore::Load(QVXExtDeviceCalRecord* record) const
{
    if (record == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXExtDeviceCalRecord> load;
    load.sql =
        "SELECT * FROM ExternalDeviceCalibration WHERE WorkstationGUID = ? AND CalibrationDateTime <= ? "
        "ORDER BY CalibrationDateTime DESC, ExternalDeviceCalibrationID";
    load.parameters = {KeyTextOrNull(record->GetWorkstation().GetKey()),
                       TimeOrNull(record->GetCalibrationDateTime())};
    load.readRow = [](const QVXDbRow& row, QVXExtDeviceCalRecord& object)
    {
        for (const QVXExternalDevice& device : externalDevices)
            (object.*device.set)(row.ReadInt32(device.column));
        for (const QVXExternalChannel& channel : externalChannels)
        {
            // A reference into the record, so the assignments below change the record directly. A
            // copy here would lose all five values.
            QVXExtDeviceCalRecord::ChannelCalibration& calibration = (object.*channel.channel)();
            const std::string prefix = channel.prefix;
            calibration.gain = row.ReadDouble(prefix + "Gain");
            calibration.offset = row.ReadDouble(prefix + "Offset");
            calibration.target1 = row.ReadDouble(prefix + "Target1");
            calibration.target2 = row.ReadDouble(prefix + "Target2");
            // Taken over even when the column is NULL, unlike the moments in ReadCalibration, so a
            // channel cannot keep a date from before the load.
            calibration.date = row.ReadDateTime(prefix + "Date");
        }
    };
    return QVXLoadProtocol::LoadObjectWhere(*this, GetPatientDatabase(),
                                            QVXIsKeySet(record->GetWorkstation().GetKey()), *record, load);
}

DS_STORE_RETURN QVXDataStore::Store(QVXExtDeviceCalRecord* record) const
{
    if (!CanStore(*this, record, "Calibration object does not exist.", "Data Store not open."))
        return DS_STORE_FAILURE;
    QVXObjectStore<QVXExtDeviceCalRecord> description;
    description.table = "ExternalDeviceCalibration";
    description.keyColumn = "ExternalDeviceCalibrationID";
    description.keyKind = QVXKeyKind::Numeric;
    description.notFoundCode = DS_STORE_CALIBRATION_NOT_FOUND;
    description.key = [](QVXExtDeviceCalRecord& object) -> QVXStoreKey& { return object.GetKey(); };
    description.writeRow = [](QVXRecordset& row, const QVXExtDeviceCalRecord& object)
    {
        row.SetValue("WorkstationGUID", KeyTextOrNull(object.GetWorkstation().GetKey()));
        row.SetValue("CalibrationDateTime", TimeOrNull(object.GetCalibrationDateTime()));
        for (const QVXExternalDevice& device : externalDevices)
            row.SetInt32(device.column, (object.*device.get)());
        // The channel accessors exist only in a form that is not const, while writeRow receives a
        // const object. The cast merely makes the call possible: the result is bound to a const
        // reference and nothing in the record is changed.
        auto& record = const_cast<QVXExtDeviceCalRecord&>(object);
        for (const QVXExternalChannel& channel : externalChannels)
        {
            const QVXExtDeviceCalRecord::ChannelCalibration& calibration = (record.*channel.channel)();
            const std::string prefix = channel.prefix;
            row.SetDouble(prefix + "Gain", calibration.gain);
            row.SetDouble(prefix + "Offset", calibration.offset);
            row.SetDouble(prefix + "Target1", calibration.target1);
            row.SetDouble(prefix + "Target2", calibration.target2);
            // A channel without a valid date writes NULL and thereby clears a stored date, whereas
            // WriteCalibration leaves the stored moments alone in that case.
            row.SetValue(prefix + "Date", TimeOrNull(calibration.date));
        }
    };
    description.stampTables = {"ExternalDeviceCalibration"};
    return QVXStoreProtocol::StoreObject(*this, *GetPatientDatabase(), *record, description);
}

// Gives the figures by which a caller can decide on housekeeping. The count covers the whole
// Calibration table, all workstations together and including the rows that the deletions spare;
// external device calibrations are not counted.
bool QVXDataStore::GetCalibrationInfo(int& count, QVXOleDateTime& oldest)
{
    // Set before the first way out, so it is 0 after a failure. The other output, oldest, is left
    // as the caller had it unless a valid moment is found.
    count = 0;
    QVXDbConnection* database = GetPatientDatabase();
    if (database == nullptr)
    {
        ReportDatabaseError("Error getting calibration info:\nThe database is not open.");
        return false;
    }
    QVXRecordset row(*database);
    if (!row.Open("SELECT COUNT(*) AS Number, MIN(CalibrationDateTime) AS Oldest FROM Calibration"))
    {
        ReportDatabaseError("Error getting calibration info:\n" + row.GetLastError());
        return false;
    }
    count = static_cast<int>(row.ReadInt64("Number"));
    const QVXOleDateTime first = row.ReadDateTime("Oldest");
    // Cut down to the start of the day: a first calibration at 14:35 gives 0:00 of that day. MIN
    // passes over NULL, so undated rows count in the number but not here, and if all rows are
    // undated oldest stays unchanged.
    if (count > 0 && IsValidTime(first))
        oldest = QVXOleDateTime(first.GetYear(), first.GetMonth(), first.GetDay(), 0, 0, 0);
    // An empty table gives false just as an error does, but only an error is reported.
    return count > 0;
}

// Deletes up to the given number of the oldest calibrations and returns how many went. The number
// can be smaller than asked for, because the newest row of each workstation is excluded before the
// limit applies: with one workstation calibrated on days 1 to 5, a count of 2 removes days 1 and
// 2, and a count of 10 removes four rows.
int32_t QVXDataStore::DeleteCalibrationByCount(int count)
{
    return DeleteCalibrations(
        "Calibration", "CalibrationID",
        "SELECT c.CalibrationID FROM Calibration c WHERE " + NotInForce("Calibration", "CalibrationID") +
            " ORDER BY c.CalibrationDateTime, c.CalibrationID LIMIT ?",
        {QVXDbValue::Int32(std::max(count, 0))}, "Error deleting calibration records:\n");
}

// Deletes what is older than the limit; a calibration made exactly at the limit stays. If a
// workstation was calibrated on days 1 and 2 only and the limit is day 4, day 1 goes and day 2
// stays as its newest. A limit that is not valid is bound as NULL and deletes nothing, and undated
// rows are never chosen here.
int32_t QVXDataStore::DeleteCalibrationByDate(const QVXOleDateTime& limit)
{
    return DeleteCalibrations(
        "Calibration", "CalibrationID",
        "SELECT c.CalibrationID FROM Calibration c WHERE c.CalibrationDateTime < ? AND " +
            NotInForce("Calibration", "CalibrationID"),
        {TimeOrNull(limit)}, "Error deleting calibration records:\n");
}

// The same rule as DeleteCalibrationByDate, applied to the external devices' table, where the
// newest row is determined separately from the analyzer's calibrations. The number of deleted rows
// is dropped, so a caller learns of a failure only through the report.
void QVXDataStore::DeleteExternalDeleteCalibration(const QVXOleDateTime& limit)
{
    DeleteCalibrations("ExternalDeviceCalibration", "ExternalDeviceCalibrationID",
                       "SELECT c.ExternalDeviceCalibrationID FROM ExternalDeviceCalibration c WHERE "
                       "c.CalibrationDateTime < ? AND " +
                           NotInForce("ExternalDeviceCalibration", "ExternalDeviceCalibrationID"),
                       {TimeOrNull(limit)}, "Error deleting external device calibration records:\n");
}

// Runs the deletion for the three methods above. The chosen text must be a query that yields the
// key column under its plain name, since the outer query selects it by that name, and its question
// marks must match the parameters. Returns the number of rows deleted, where 0 means that nothing
// qualified, or -1 after a reported error.
int32_t QVXDataStore::DeleteCalibrations(const std::string& table, const std::string& keyColumn,
                                         const std::string& chosen, const std::vector<QVXDbValue>& parameters,
                                         const std::string& errorText) const
{
    QVXDbConnection* database = GetPatientDatabase();
    if (database == nullptr)
    {
        ReportDatabaseError(errorText + "The database is not open.");
        return -1;
    }
    // The rows are chosen first: a statement that reads and deletes one
    // table at once is not allowed on every backend.
    if (!database->Execute("DELETE FROM " + table + " WHERE " + keyColumn + " IN (SELECT " + keyColumn +
                               " FROM (" + chosen + ") AS Chosen)",
                           parameters))
    {
        ReportDatabaseError(errorText + database->GetLastError());
        return -1;
    }
    // Read directly after the deletion, before another statement on the same connection can change
    // the number.
    return static_cast<int32_t>(database->GetChangedRows());
}
