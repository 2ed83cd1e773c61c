/*
 * Checks the defaults, copying and gas set selection of a calibration record. Two tables pair
 * setters with getters, one for plain doubles and one for times, so that the same loops can fill a
 * record and examine it. The reference gas concentrations are kept out of the tables, because
 * their setters and getters act on whichever of two sets a flag selects. The copy test also
 * changes a copy and makes sure that the source stays as it was.
 */
#include "QVXCalibrationRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Record = QVXCalibrationRecord;
using TimeSetter = void (Record::*)(const QVXOleDateTime&);
using TimeGetter = const QVXOleDateTime& (Record::*)() const;

// One row per value that can be set and read without regard to other state. A new plain double of
// the record needs a row here to be covered by the clear and copy tests.
struct ValueMember
{
    // Printed when a check fails, since a member pointer cannot say which value it stands for.
    const char* name;
    void (Record::*set)(double);
    double (Record::*get)() const;
    // Zero for nearly all rows; the exceptions are N2Gain with 10.0 and CO2CalCount with 1.0.
    double afterClear;
};

// Every plain double of the record with its value after Clear.
const std::vector<ValueMember> AllValues = {
    {"Temperature", &Record::SetTemperature, &Record::GetTemperature, 0.0},
    {"BarPressure", &Record::SetBarPressure, &Record::GetBarPressure, 0.0},
    {"Humidity", &Record::SetHumidity, &Record::GetHumidity, 0.0},
    {"Syringe", &Record::SetSyringe, &Record::GetSyringe, 0.0},
    {"BoxVolume", &Record::SetBoxVolume, &Record::GetBoxVolume, 0.0},
    {"PumpVolume", &Record::SetPumpVolume, &Record::GetPumpVolume, 0.0},
    {"SpiroExpFactor", &Record::SetSpiroExpFactor, &Record::GetSpiroExpFactor, 0.0},
    {"SpiroExpMean", &Record::SetSpiroExpMean, &Record::GetSpiroExpMean, 0.0},
    {"SpiroExpRange", &Record::SetSpiroExpRange, &Record::GetSpiroExpRange, 0.0},
    {"SpiroExpError", &Record::SetSpiroExpError, &Record::GetSpiroExpError, 0.0},
    {"SpiroInsFactor", &Record::SetSpiroInsFactor, &Record::GetSpiroInsFactor, 0.0},
    {"SpiroInsMean", &Record::SetSpiroInsMean, &Record::GetSpiroInsMean, 0.0},
    {"SpiroInsRange", &Record::SetSpiroInsRange, &Record::GetSpiroInsRange, 0.0},
    {"SpiroInsError", &Record::SetSpiroInsError, &Record::GetSpiroInsError, 0.0},
    {"MouthPressureGain", &Record::SetMouthPressureGain, &Record::GetMouthPressureGain, 0.0},
    {"MouthRefPressure", &Record::SetMouthRefPressure, &Record::GetMouthRefPressure, 0.0},
    {"MouthZeroOffset", &Record::SetMouthZeroOffset, &Record::GetMouthZeroOffset, 0.0},
    {"N2PhaseDelay", &Record::SetN2PhaseDelay, &Record::GetN2PhaseDelay, 0.0},
    {"N2Response", &Record::SetN2Response, &Record::GetN2Response, 0.0},
    {"N2Gain", &Record::SetN2Gain, &Record::GetN2Gain, 10.0},
    {"N2Offset", &Record::SetN2Offset, &Record::GetN2Offset, 0.0},
    {"MipPressureGain", &Record::SetMipPressureGain, &Record::GetMipPressureGain, 0.0},
    {"MipZeroOffset", &Record::SetMipZeroOffset, &Record::GetMipZeroOffset, 0.0},
    {"MipRefPressure", &Record::SetMipRefPressure, &Record::GetMipRefPressure, 0.0},
    {"BoxFrequency", &Record::SetBoxFrequency, &Record::GetBoxFrequency, 0.0},
    {"BoxPressureGain", &Record::SetBoxPressureGain, &Record::GetBoxPressureGain, 0.0},
    {"BoxZeroOffset", &Record::SetBoxZeroOffset, &Record::GetBoxZeroOffset, 0.0},
    {"O2CO2SampPr", &Record::SetO2CO2SampPr, &Record::GetO2CO2SampPr, 0.0},
    {"CO2CalcGasConc", &Record::SetCO2CalcGasConc, &Record::GetCO2CalcGasConc, 0.0},
    {"CO2Gain", &Record::SetCO2Gain, &Record::GetCO2Gain, 0.0},
    {"CO2Offset", &Record::SetCO2Offset, &Record::GetCO2Offset, 0.0},
    {"CO2PhaseDelay", &Record::SetCO2PhaseDelay, &Record::GetCO2PhaseDelay, 0.0},
    {"CO2Response", &Record::SetCO2Response, &Record::GetCO2Response, 0.0},
    {"CO2CalCount", &Record::SetCO2CalCount, &Record::GetCO2CalCount, 1.0},
    {"O2CalcGasConc", &Record::SetO2CalcGasConc, &Record::GetO2CalcGasConc, 0.0},
    {"O2Gain", &Record::SetO2Gain, &Record::GetO2Gain, 0.0},
    {"O2Offset", &Record::SetO2Offset, &Record::GetO2Offset, 0.0},
    {"O2PhaseDelay", &Record::SetO2PhaseDelay, &Record::GetO2PhaseDelay, 0.0},
    {"O2Response", &Record::SetO2Response, &Record::GetO2Response, 0.0},
    {"O2GroundV", &Record::SetO2GroundV, &Record::GetO2GroundV, 0.0},
};

// The position matters: the filling helper uses it as the day of the month, so the ninth pair,
// FOTCalTime, is expected as 9 March in the copy test. Inserting a row earlier shifts that date.
const std::vector<std::pair<TimeSetter, TimeGetter>> AllTimes = {
    {&Record::SetCalibrationDateTime, &Record::GetCalibrationDateTime},
    {&Record::SetEnvironmentCalTime, &Record::GetEnvironmentCalTime},
    {&Record::SetPneumotachCalTime, &Record::GetPneumotachCalTime},
    {&Record::SetBoxPressureCalTime, &Record::GetBoxPressureCalTime},
    {&Record::SetMouthPressureCalTime, &Record::GetMouthPressureCalTime},
    {&Record::SetN2CalTime, &Record::GetN2CalTime},
    {&Record::SetO2CO2CalTime, &Record::GetO2CO2CalTime},
    {&Record::SetMipMepCalTime, &Record::GetMipMepCalTime},
    {&Record::SetFOTCalTime, &Record::GetFOTCalTime},
};

// The four reference concentrations: O2 and CO2 of the first set, then of
// the second.
std::vector<double> ReferenceConcentrations(Record record)
{
    // The record was taken by value, so switching the flag here leaves the caller's record alone.
    // It also lets the tests pass in constant records.
    record.SetGasConc2Flag(0);
    std::vector<double> concentrations = {record.GetO2RefGasConc(), record.GetCO2RefGasConc()};
    // The same two getters now answer for the second set, which gives the order O2 first, CO2
    // first, O2 second, CO2 second.
    record.SetGasConc2Flag(1);
    concentrations.push_back(record.GetO2RefGasConc());
    concentrations.push_back(record.GetCO2RefGasConc());
    return concentrations;
}

// Every member away from its value after Clear.
Record FilledRecord()
{
    Record record;
    // Set from a number but kept as text: the copy test reads it back as "7".
    record.GetKey().SetKey(7);
    // The times run from 1 to 9 March, one day per entry, so that no two are equal.
    for (size_t index = 0; index < AllTimes.size(); ++index)
        (record.*AllTimes[index].first)(QVXOleDateTime(2024, 3, static_cast<int>(index) + 1, 9, 15, 0));
    // One point with a value for each of the two channels; 3.0 is the one read back later as
    // volume.
    record.GetFlowCalSourceData().AddTracePoint({3.0, 0.5});
    record.GetFlowCalSourceData().SetCalibrationValue(3000);
    record.GetHardware().SetHardwareID(12);
    record.GetWorkstation().GetKey().SetKey("{WS-1}");
    record.GetWorkstation().SetName("CART-2");
    record.SetHwSerialNum("HW-1");
    // Values run from 100 to 139, far from the cleared values 0, 1 and 10, and no two rows share
    // one.
    for (size_t index = 0; index < AllValues.size(); ++index)
        (record.*AllValues[index].set)(100.0 + static_cast<double>(index));
    record.SetAnalyzerCalcType(2);
    record.SetCO2SerialNum("CO2-1");
    record.SetEnvCalcType(3);
    record.SetFlowCalcType(4);
    record.SetO2SerialNum("O2-1");
    record.SetQRSPTCode("QRS");
    record.SetFOTCoheranceData({0.9, 0.95});
    record.GetStudyGUID().SetKey("{STUDY}");
    // The flag has to be set before each pair of concentrations, because the setters write into
    // the active set. With one flag value for all four calls, the second pair would overwrite the
    // first.
    record.SetGasConc2Flag(0);
    record.SetO2RefGasConc(20.9);
    record.SetCO2RefGasConc(0.03);
    record.SetGasConc2Flag(1);
    record.SetO2RefGasConc(16.0);
    record.SetCO2RefGasConc(5.0);
    // Ends on 0, since 1 is the value after Clear and could not show that the flag itself was
    // copied or reset.
    record.SetGasConc2Flag(0);
    record.SetModified(true);
    record.SetExists(true);
    return record;
}
} // namespace

TEST(QVXCalibrationRecord, ClearedRecordHasItsDefaults)
{
    Record cleared = FilledRecord();
    cleared.Clear();
    // A new record and a cleared one must agree in everything checked below, so the constructor
    // and Clear cannot drift apart.
    for (const Record& record : {Record(), cleared})
    {
        EXPECT_EQ(record.GetN2Gain(), 10.0);
        EXPECT_EQ(record.GetCO2CalCount(), 1.0);
        // After Clear the second gas set is active, so concentrations stored without touching the
        // flag go there.
        EXPECT_EQ(record.GetGasConc2Flag(), 1);
        // An unset concentration is -1.0 and not zero, in both sets.
        EXPECT_EQ(ReferenceConcentrations(record), (std::vector<double>{-1.0, -1.0, -1.0, -1.0}));
        for (const auto& [set, get] : AllTimes)
            EXPECT_EQ((record.*get)().GetStatus(), QVXOleDateTime::Status::Null);
        for (const ValueMember& value : AllValues)
            EXPECT_EQ((record.*value.get)(), value.afterClear) << value.name;
        EXPECT_EQ(record.GetKey(), QVXStoreKey());
        EXPECT_EQ(record.GetStudyGUID(), QVXStoreKey());
        EXPECT_EQ(record.GetHardware().GetHardwareID(), 0);
        EXPECT_EQ(record.GetWorkstation().GetKey(), QVXStoreKey());
        EXPECT_EQ(record.GetWorkstation().GetName(), "");
        EXPECT_EQ(record.GetWorkstation().GetAutoLogoutTime(), QVXWorkstation::DefaultAutoLogoutTime);
        // The traces are emptied, but their channels stay declared.
        EXPECT_EQ(record.GetFlowCalSourceData().GetTracePointCount(), 0);
        EXPECT_EQ(record.GetFlowCalSourceData().GetChannelCount(), 2);
        EXPECT_EQ(record.GetFlowCalSourceData().GetCalibrationValue(), 0);
        EXPECT_EQ(record.GetHwSerialNum(), "");
        EXPECT_EQ(record.GetCO2SerialNum(), "");
        EXPECT_EQ(record.GetO2SerialNum(), "");
        EXPECT_EQ(record.GetQRSPTCode(), "");
        EXPECT_EQ(record.GetAnalyzerCalcType(), 0);
        EXPECT_EQ(record.GetEnvCalcType(), 0);
        EXPECT_EQ(record.GetFlowCalcType(), 0);
        EXPECT_TRUE(record.GetFOTCoheranceData().empty());
        EXPECT_FALSE(record.IsModified());
        EXPECT_FALSE(record.Exists());
    }
}

TEST(QVXCalibrationRecord, ReferenceConcentrationsGoToTheActiveGasSetOnly)
{
    Record record;
    // The steps below assume that the second set is active at the start. If that changed, the
    // later results would be misleading, so the test ends here.
    ASSERT_EQ(record.GetGasConc2Flag(), 1);
    record.SetO2RefGasConc(20.9);
    EXPECT_EQ(record.GetO2RefGasConc(), 20.9);
    record.SetGasConc2Flag(0);
    // The 20.9 went into the second set, so after the switch the first set still shows its unset
    // value.
    EXPECT_EQ(record.GetO2RefGasConc(), -1.0);

    record.SetCO2RefGasConc(4.0);
    EXPECT_EQ(record.GetCO2RefGasConc(), 4.0);
    // Any non-zero flag selects the second set.
    record.SetGasConc2Flag(-3);
    // With -3 the second set is active again: its CO2 was never stored, and the 4.0 belongs to the
    // first set. Its O2 of 20.9 has survived both switches.
    EXPECT_EQ(record.GetCO2RefGasConc(), -1.0);
    EXPECT_EQ(record.GetO2RefGasConc(), 20.9);
    // Reads as first set O2 unset and CO2 4.0, second set O2 20.9 and CO2 unset. Each store
    // reached exactly one of the four places.
    EXPECT_EQ(ReferenceConcentrations(record), (std::vector<double>{-1.0, 4.0, 20.9, -1.0}));
}

TEST(QVXCalibrationRecord, CopyTakesEveryMemberAndOwnsItsTracesWorkstationAndCoherenceData)
{
    const Record source = FilledRecord();
    Record assigned;
    assigned = source;
    // Taken by value and not constant, because the end of the loop modifies the copy.
    for (Record copy : {assigned, Record(source)})
    {
        EXPECT_TRUE(copy.IsModified());
        EXPECT_TRUE(copy.Exists());
        EXPECT_EQ(copy.GetKey().GetKey(), "7");
        EXPECT_EQ(copy.GetStudyGUID().GetKey(), "{STUDY}");
        EXPECT_EQ(copy.GetFOTCalTime(), QVXOleDateTime(2024, 3, 9, 9, 15, 0));
        EXPECT_EQ(copy.GetHardware().GetHardwareID(), 12);
        EXPECT_EQ(copy.GetQRSPTCode(), "QRS");
        EXPECT_EQ(copy.GetFlowCalcType(), 4);
        EXPECT_EQ(copy.GetGasConc2Flag(), 0);
        // Both sets must be copied, not just the active one. The flag in this record is 0, so a
        // copy made through the getters alone would lose 16.0 and 5.0.
        EXPECT_EQ(ReferenceConcentrations(copy), (std::vector<double>{20.9, 0.03, 16.0, 5.0}));
        // The same formula as in the filling helper. Whole numbers of this size are exact as
        // doubles, so plain equality is enough.
        for (size_t index = 0; index < AllValues.size(); ++index)
            EXPECT_EQ((copy.*AllValues[index].get)(), 100.0 + static_cast<double>(index))
                << AllValues[index].name;

        EXPECT_EQ(copy.GetWorkstation().GetKey().GetKey(), "{WS-1}");
        EXPECT_EQ(copy.GetWorkstation().GetName(), "CART-2");
        EXPECT_EQ(copy.GetFlowCalSourceData().GetTracePointCount(), 1);
        EXPECT_EQ(copy.GetFlowCalSourceData().GetValue(CHAN_Volume, 0), 3.0);
        EXPECT_EQ(copy.GetFlowCalSourceData().GetCalibrationValue(), 3000);

        // From here on the copy is changed through the references its getters return: one element
        // overwritten, one appended, the workstation renamed and a trace point added. If any of
        // these were shared with the source, the checks that follow would see the change.
        copy.GetFOTCoheranceData()[0] = 0.1;
        copy.GetFOTCoheranceData().push_back(0.5);
        copy.GetWorkstation().SetName("CART-9");
        copy.GetFlowCalSourceData().AddTracePoint({1.0, 1.0});
        // Checked inside the loop, so that a source altered through the first copy is caught
        // before the second is examined.
        EXPECT_EQ(source.GetFOTCoheranceData(), (std::vector<double>{0.9, 0.95}));
        EXPECT_EQ(source.GetWorkstation().GetName(), "CART-2");
        EXPECT_EQ(source.GetFlowCalSourceData().GetTracePointCount(), 1);
    }
}
