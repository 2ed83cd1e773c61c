/*
 * Tests clearing, copying and reading of a record that holds calibration defaults and limits as
 * public doubles. A table of member pointers lets one loop fill or check all of these values by
 * position. The clear and copy tests start from a record in which each value differs from the
 * others, and the last test reads some gas limits through their getters.
 */
#include "QVXCalibrationDefaultsRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Record = QVXCalibrationDefaultsRecord;

// Every default and limit of the record.
const std::vector<double Record::*> AllValues = {
    &Record::SpiroExpFactorDflt,
    &Record::SpiroInsFactorDflt,
    &Record::BoxFrequencyL,
    &Record::BoxFrequencyU,
    &Record::BoxPressureGainL,
    &Record::BoxPressureGainU,
    &Record::BoxZeroOffsetL,
    &Record::BoxZeroOffsetU,
    &Record::MipPressureGainL,
    &Record::MipPressureGainU,
    &Record::MipRefPressureL,
    &Record::MipRefPressureU,
    &Record::MipZeroOffsetL,
    &Record::MipZeroOffsetU,
    &Record::MouthPressureGainL,
    &Record::MouthPressureGainU,
    &Record::MouthRefPressureL,
    &Record::MouthRefPressureU,
    &Record::MouthZeroOffsetL,
    &Record::MouthZeroOffsetU,
    &Record::N2GainL,
    &Record::N2GainU,
    &Record::N2OffsetL,
    &Record::N2OffsetU,
    &Record::N2PhaseDelayL,
    &Record::N2PhaseDelayU,
    &Record::N2ResponseL,
    &Record::N2ResponseU,
    &Record::SpiroExpErrorL,
    &Record::SpiroExpErrorU,
    &Record::SpiroExpFactorL,
    &Record::SpiroExpFactorU,
    &Record::SpiroExpMeanL,
    &Record::SpiroExpMeanU,
    &Record::SpiroExpRangeL,
    &Record::SpiroExpRangeU,
    &Record::SpiroInsErrorL,
    &Record::SpiroInsErrorU,
    &Record::SpiroInsFactorL,
    &Record::SpiroInsFactorU,
    &Record::SpiroInsMeanL,
    &Record::SpiroInsMeanU,
    &Record::SpiroInsRangeL,
    &Record::SpiroInsRangeU,
    &Record::CO2GainL,
    &Record::CO2GainU,
    &Record::CO2OffsetL,
    &Record::CO2OffsetU,
    &Record::CO2PhaseDelayL,
    &Record::CO2PhaseDelayU,
    &Record::CO2ResponseL,
    &Record::CO2ResponseU,
    &Record::O2GainL,
    &Record::O2GainU,
    &Record::O2OffsetL,
    &Record::O2OffsetU,
    &Record::O2PhaseDelayL,
    &Record::O2PhaseDelayU,
    &Record::O2ResponseL,
    &Record::O2ResponseU,
    &Record::BarPressureDflt,
    &Record::BarPressureL,
    &Record::BarPressureU,
    &Record::HumidityDflt,
    &Record::HumidityL,
    &Record::HumidityU,
    &Record::TemperatureDflt,
    &Record::TemperatureL,
    &Record::TemperatureU,
    &Record::SyringeDflt,
    &Record::CO2RefGasConcDflt,
    &Record::CO2RefGasConcL,
    &Record::CO2RefGasConcU,
    &Record::CO2CalcGasConcDflt,
    &Record::CO2CalcGasConcL,
    &Record::CO2CalcGasConcU,
    &Record::O2RefGasConcDflt,
    &Record::O2RefGasConcL,
    &Record::O2RefGasConcU,
    &Record::O2CalcGasConcDflt,
    &Record::O2CalcGasConcL,
    &Record::O2CalcGasConcU,
    &Record::O2DelayChangeL,
    &Record::O2DelayChangeU,
    &Record::CO2DelayChangeL,
    &Record::CO2DelayChangeU,
    &Record::CO2CalCountL,
    &Record::CO2CalCountU,
};

// Each value set to a different non-zero number.
Record FilledRecord()
{
    // Key, hardware ID and the two flags are set one by one because the table holds nothing but
    // doubles.
    Record record;
    record.GetKey().SetKey("{DEFAULTS}");
    record.HardwareID = 49;
    // Gives 0.5 to the first entry and 44.0 to the last of 88. Adding one to the index keeps the
    // first value from being zero, which would look cleared, and distinct values expose two
    // members swapped in a copy. Multiples of one half are exact in binary, so the checks can
    // compare without a tolerance.
    for (size_t index = 0; index < AllValues.size(); ++index)
        record.*AllValues[index] = 0.5 * static_cast<double>(index + 1);
    record.SetModified(true);
    record.SetExists(true);
    return record;
}
} // namespace

TEST(QVXCalibrationDefaultsRecord, ClearedRecordHasHardwareZeroAndEveryLimitZero)
{
    // Ties the table to the number of values expected. A new default or limit has to be added to
    // the table and this count raised, or the loops would pass over it unnoticed.
    ASSERT_EQ(AllValues.size(), 88u);
    // Filled first, so that Clear has something to reset; clearing an untouched record would prove
    // nothing.
    Record cleared = FilledRecord();
    cleared.Clear();
    // A newly constructed record and a cleared one have to be indistinguishable, so both go
    // through the same checks. The braced list holds copies, which live until the loop ends.
    for (const Record& record : {Record(), cleared})
    {
        EXPECT_EQ(record.HardwareID, 0);
        // Compared with a default key, since an emptied key must equal one that was never set.
        EXPECT_EQ(record.GetKey(), QVXStoreKey());
        EXPECT_FALSE(record.IsModified());
        EXPECT_FALSE(record.Exists());
        // Member pointers carry no names, so a failure reports the position, counted from zero in
        // the table's order.
        for (size_t index = 0; index < AllValues.size(); ++index)
            EXPECT_EQ(record.*AllValues[index], 0.0) << "value " << index;
    }
}

TEST(QVXCalibrationDefaultsRecord, CopyTakesFlagsAndEveryValue)
{
    const Record source = FilledRecord();
    Record target;
    // Assigned over a default record, whose zeros would remain visible in any member the
    // assignment left out.
    target = source;
    // The first entry is the assigned record copied once more into the list, the second comes
    // straight from the copy constructor. Both must show the source's values.
    for (const Record& copy : {target, Record(source)})
    {
        EXPECT_TRUE(copy.IsModified());
        EXPECT_TRUE(copy.Exists());
        EXPECT_EQ(copy.GetKey().GetKey(), "{DEFAULTS}");
        EXPECT_EQ(copy.HardwareID, 49);
        // Uses the same formula as the filling helper; the two must be changed together.
        for (size_t index = 0; index < AllValues.size(); ++index)
            EXPECT_EQ(copy.*AllValues[index], 0.5 * static_cast<double>(index + 1)) << "value " << index;
    }
}

TEST(QVXCalibrationDefaultsRecord, GasLimitGettersReadTheirOwnMembers)
{
    // The six members get six different numbers, so a getter that returns the other gas, the other
    // bound or the gain instead of the offset fails.
    Record record;
    record.CO2GainL = 0.8;
    record.CO2GainU = 1.2;
    record.O2GainL = 0.7;
    record.O2GainU = 1.3;
    record.CO2OffsetL = -0.05;
    record.CO2OffsetU = 0.05;
    EXPECT_EQ(record.GetCO2GainL(), 0.8);
    EXPECT_EQ(record.GetCO2GainU(), 1.2);
    EXPECT_EQ(record.GetO2GainL(), 0.7);
    EXPECT_EQ(record.GetO2GainU(), 1.3);
    EXPECT_EQ(record.GetCO2OffsetL(), -0.05);
    EXPECT_EQ(record.GetCO2OffsetU(), 0.05);
}
