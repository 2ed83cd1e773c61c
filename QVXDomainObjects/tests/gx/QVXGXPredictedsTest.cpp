/*
 * Verifies a record of predicted values whose readers choose between a bicycle and a treadmill
 * field by the script type of a linked GX test. Tables of member pointers drive the tests, so one
 * loop can go over all the readers or all the fields. The record refers to its test without owning
 * it: assignment and Clear leave the link in place, and a copy-constructed record has none. A
 * reader called with no test linked files a report and answers zero.
 */
#include "QVXGXPredicteds.h"
#include "QVXGXTest.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Predicteds = QVXGXPredicteds;

// Pairs one reader with the two fields it may return; the name serves only to identify a failing
// reader in the output.
struct DeviceReader
{
    const char* name;
    // These are member pointers, so each needs an object to act on, as in (predicteds.*read)() for
    // the call and predicteds.*bike for the field.
    double (Predicteds::*read)() const;
    double Predicteds::*bike;
    double Predicteds::*treadmill;
};

// A new reader that depends on the device belongs in this table. The fill helper, the expected
// values and the expected number of reports all follow from its order and size.
const std::vector<DeviceReader> DeviceReaders = {
    {"GetMETs", &Predicteds::GetMETs, &Predicteds::METSBike, &Predicteds::METSTreadmill},
    {"GetVO2Kg", &Predicteds::GetVO2Kg, &Predicteds::VO2Bike_kg, &Predicteds::VO2Treadmill_kg},
    {"GetVO2", &Predicteds::GetVO2, &Predicteds::VO2Bike_mLmin, &Predicteds::VO2Treadmill_mLmin},
    {"GetVO2HR", &Predicteds::GetVO2HR, &Predicteds::VO2HRBike, &Predicteds::VO2HRTreadmill},
    {"GetCalc74Value", &Predicteds::GetCalc74Value, &Predicteds::Calc74Bike, &Predicteds::Calc74Treadmill},
    {"GetVCO2", &Predicteds::GetVCO2, &Predicteds::VCO2Bike, &Predicteds::VCO2Treadmill},
    {"GetTrueO2", &Predicteds::GetTrueO2, &Predicteds::TrueO2Bike, &Predicteds::TrueO2Treadmill},
    {"GetTrueCO2", &Predicteds::GetTrueCO2, &Predicteds::TrueCO2Bike, &Predicteds::TrueCO2Treadmill},
    {"GetVEVO2", &Predicteds::GetVEVO2, &Predicteds::VEVO2Bike, &Predicteds::VEVO2Treadmill},
    {"GetVEVCO2", &Predicteds::GetVEVCO2, &Predicteds::VEVCO2Bike, &Predicteds::VEVCO2Treadmill},
    {"GetWatts", &Predicteds::GetWatts, &Predicteds::BikeWatts, &Predicteds::TreadmillWatts},
};

// Every value of the record, in column order, the two without a column in
// their place.
const std::vector<double Predicteds::*> AllValues = {
    &Predicteds::BP_systolic,    &Predicteds::HR,
    &Predicteds::METSBike,       &Predicteds::METSTreadmill,
    &Predicteds::RatePresPd,     &Predicteds::VE_BTPS,
    &Predicteds::VO2Bike_kg,     &Predicteds::VO2Treadmill_kg,
    &Predicteds::VO2Bike_mLmin,  &Predicteds::VO2Treadmill_mLmin,
    &Predicteds::VO2HRBike,      &Predicteds::VO2HRTreadmill,
    &Predicteds::Calc74Bike,     &Predicteds::Calc74Treadmill,
    &Predicteds::REE_KCalDay,    &Predicteds::REE_m2hr,
    &Predicteds::VCO2Bike,       &Predicteds::VCO2Treadmill,
    &Predicteds::TrueO2Bike,     &Predicteds::TrueO2Treadmill,
    &Predicteds::TrueCO2Bike,    &Predicteds::TrueCO2Treadmill,
    &Predicteds::VEVO2Bike,      &Predicteds::VEVO2Treadmill,
    &Predicteds::VEVCO2Bike,     &Predicteds::VEVCO2Treadmill,
    &Predicteds::Speed_KPH,      &Predicteds::BikeWatts,
    &Predicteds::TreadmillWatts,
};

// Bicycle values 1, 2, 3 ... and treadmill values 101, 102, 103 ... per
// reader; VE_BTPS 45.5 and HR 172.
Predicteds FilledPredicteds()
{
    Predicteds predicteds;
    for (size_t index = 0; index < DeviceReaders.size(); ++index)
    {
        // The value encodes both reader and device: GetMETs at index 0 gets 1 and 101, GetWatts at
        // index 10 gets 11 and 111. A reader that returned the wrong field would therefore give a
        // number that points to the mix-up.
        predicteds.*DeviceReaders[index].bike = 1.0 + static_cast<double>(index);
        predicteds.*DeviceReaders[index].treadmill = 101.0 + static_cast<double>(index);
    }
    predicteds.VE_BTPS = 45.5;
    predicteds.HR = 172.0;
    return predicteds;
}
} // namespace

TEST(QVXGXPredicteds, ReadersAnswerByTheTestsScriptType)
{
    enum Answer
    {
        Bike,
        Treadmill,
        None
    };
    struct Case
    {
        int scriptType;
        Answer device;
        bool ventilationAndHeartRate;
    };
    // Script types 0 and 12 read the bicycle fields and 4 the treadmill fields. Types 10 and 11
    // have no device value but still give ventilation and heart rate. The remaining three, -1
    // included, answer zero throughout.
    const Case cases[] = {
        {0, Bike, true},  {12, Bike, true}, {4, Treadmill, true}, {10, None, true},
        {11, None, true}, {2, None, false}, {5, None, false},     {-1, None, false},
    };
    Predicteds predicteds = FilledPredicteds();
    QVXGXTest test;
    // The record keeps the address of the test, so each SetScriptType in the loop takes effect
    // without linking again.
    predicteds.SetGXTest(&test);
    QVXCapturedReports reports;
    for (const Case& c : cases)
    {
        test.SetScriptType(c.scriptType);
        EXPECT_EQ(predicteds.GetScriptType(), c.scriptType);
        for (size_t index = 0; index < DeviceReaders.size(); ++index)
        {
            // For index 2, GetVO2, this gives 3 on the bicycle, 103 on the treadmill and 0 for
            // types without a device.
            const double expected = c.device == Bike        ? 1.0 + static_cast<double>(index)
                                    : c.device == Treadmill ? 101.0 + static_cast<double>(index)
                                                            : 0.0;
            // The outer parentheses are needed because the function call binds more tightly than
            // the member pointer operator.
            EXPECT_EQ((predicteds.*DeviceReaders[index].read)(), expected)
                << DeviceReaders[index].name << " script type " << c.scriptType;
        }
        // Ventilation and heart rate have a single field each, so they depend on the script type
        // but not on the device.
        EXPECT_EQ(predicteds.GetVE(), c.ventilationAndHeartRate ? 45.5 : 0.0) << c.scriptType;
        EXPECT_EQ(predicteds.GetHR(), c.ventilationAndHeartRate ? 172.0 : 0.0) << c.scriptType;
    }
    // Zero for a script type without a value is a normal answer and must not be reported, unlike
    // zero for a missing test.
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXGXPredicteds, WithoutATestEveryReaderReportsAndAnswersZero)
{
    // The fields are filled on purpose: the zeros below then come from the missing test and not
    // from empty values.
    const Predicteds predicteds = FilledPredicteds();
    QVXCapturedReports reports;
    // With no test linked the script type falls back to 5, one of the types for which the previous
    // test expects zero from every reader.
    EXPECT_EQ(predicteds.GetScriptType(), 5);
    for (const DeviceReader& reader : DeviceReaders)
        EXPECT_EQ((predicteds.*reader.read)(), 0.0) << reader.name;
    EXPECT_EQ(predicteds.GetVE(), 0.0);
    EXPECT_EQ(predicteds.GetHR(), 0.0);
    // One report per call: GetScriptType, the device readers, GetVE, GetHR.
    const std::vector<std::string> expected(1 + DeviceReaders.size() + 2, "GX Test not initialized.");
    // With the eleven readers in the table the list holds 14 equal messages. A reader that asked
    // for the script type twice, and so reported twice, would break the match.
    EXPECT_EQ(reports.Messages(), expected);
}

TEST(QVXGXPredicteds, CopyLeavesTheTargetsTestInPlace)
{
    QVXGXTest sourceTest;
    QVXGXTest targetTest;
    Predicteds source;
    source.SetGXTest(&sourceTest);
    source.GetKey().SetKey(31);
    source.GetVisitKey().SetKey(17);
    // Each of the 29 fields gets its own value, 10 to 38, so a field that is skipped or copied
    // from its neighbour is noticed.
    for (size_t index = 0; index < AllValues.size(); ++index)
        source.*AllValues[index] = 10.0 + static_cast<double>(index);
    source.SetModified(true);

    Predicteds target;
    target.SetGXTest(&targetTest);
    target = source;
    // The link belongs to the target and not to the copied data, so assignment must not point it
    // at the source's test.
    EXPECT_EQ(target.GetGXTest(), &targetTest);
    // A record built by copying starts with no test; SetGXTest has to be called on it before its
    // readers can answer.
    EXPECT_EQ(Predicteds(source).GetGXTest(), nullptr);

    // Assignment and copy construction have to carry the same keys, values and modified flag, so
    // both results go through one set of checks.
    for (const Predicteds& copy : {target, Predicteds(source)})
    {
        EXPECT_TRUE(copy.IsModified());
        EXPECT_EQ(copy.GetKey().GetKey(), "31");
        EXPECT_EQ(copy.GetVisitKey().GetKey(), "17");
        for (size_t index = 0; index < AllValues.size(); ++index)
            EXPECT_EQ(copy.*AllValues[index], 10.0 + static_cast<double>(index)) << "value " << index;
    }
}

TEST(QVXGXPredicteds, ClearZeroesValuesAndKeysButKeepsTheTest)
{
    QVXGXTest test;
    // The helper fills the device fields, ventilation and heart rate. The five assignments below
    // add the rest, so no field is already zero when Clear runs.
    Predicteds predicteds = FilledPredicteds();
    predicteds.SetGXTest(&test);
    predicteds.GetKey().SetKey(31);
    predicteds.GetVisitKey().SetKey(17);
    predicteds.BP_systolic = 190.0;
    predicteds.RatePresPd = 30000.0;
    predicteds.REE_KCalDay = 1650.0;
    predicteds.REE_m2hr = 38.0;
    predicteds.Speed_KPH = 6.4;
    predicteds.SetExists(true);

    predicteds.Clear();
    // The link is checked on the record itself, because the loop below works on copies, which
    // carry no test.
    EXPECT_EQ(predicteds.GetGXTest(), &test);
    // A new record sits beside the cleared one, so all fields must start at zero as well as return
    // to it.
    for (const Predicteds& cleared : {predicteds, Predicteds()})
    {
        EXPECT_EQ(cleared.GetKey(), QVXStoreKey());
        EXPECT_EQ(cleared.GetVisitKey(), QVXStoreKey());
        EXPECT_FALSE(cleared.Exists());
        for (size_t index = 0; index < AllValues.size(); ++index)
            EXPECT_EQ(cleared.*AllValues[index], 0.0) << "value " << index;
    }
}
