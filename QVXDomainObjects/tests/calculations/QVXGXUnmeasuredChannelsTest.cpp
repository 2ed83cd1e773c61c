#include "QVXGXDerivedData.h"

#include "QVXSyntheticBreaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using synthetic::GXVisit;

namespace
{
constexpr float EMPTY = QVXGXDerivedData::EMPTY;
constexpr int FIRST_SUMMARY = 10202;
constexpr int LAST_SUMMARY = 10232;

// A channel a test may have recorded without its device, the calcs read
// from it, and summaries of other values that stand on a marker searched on
// it (variable, summary type).
struct UnmeasuredChannel
{
    const char* name;
    CHANNEL_ID channel;
    std::vector<int> calcs;
    std::vector<std::pair<int, int>> markerSummaries;
};

const std::vector<UnmeasuredChannel>& Channels()
{
    static const std::vector<UnmeasuredChannel> channels = {
        {"heart rate",
         CHAN_HR,
         {68, 1, 13, 15, 17, 18, 41, 48, 67, 78, 113, 114, 116, 122, 158},
         // The heart-rate zones, VO2maxE at the predicted maximum rate.
         {{3058, 10222}, {3058, 10223}, {3059, 10228}}},
        {"work",
         CHAN_Watts,
         {73, 74, 105, 124, 125, 126, 127, 128},
         // VO2 at the largest work, and the ratios to it.
         {{3058, 10206}, {3058, 10209}, {3058, 10212}, {3058, 10215}}},
        {"SpO2", CHAN_SPO2Pct, {180, 131, 169}, {}},
        {"systolic pressure", CHAN_SysBPKPa, {37, 39, 41, 216}, {}},
        {"diastolic pressure", CHAN_DiaBPKPa, {38, 39}, {}},
    };
    return channels;
}

struct Averaging
{
    int16_t type;
    int32_t x;
    int32_t y;
};

const Averaging EVERY_AVERAGING[] = {{0, 0, 0},   {1, 0, 0}, {2, 0, 0}, {3, 0, 0},
                                     {4, 30, 15}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}};

// The ramp with its monitors, predicted values and thresholds, so that every
// summary has what it needs but the channel left out.
struct MonitoredRamp
{
    explicit MonitoredRamp(const std::vector<CHANNEL_ID>& unmeasured, int breathCount = 420) : test(120, 600)
    {
        synthetic::FillMonitoredRampTest(test, breathCount, unmeasured);
        QVXGXTest& gx = test.visit.GetGXTest();
        gx.AddDataWindow(60, 120);
        gx.AddDataWindow(300, 360);
        gx.AddDataWindow(500, 560);
        synthetic::MarkMonitoredRamp(test);
    }
    GXVisit test;
};

std::string Where(const UnmeasuredChannel& channel, const Averaging& averaging)
{
    return std::string(channel.name) + ", averaging " + std::to_string(averaging.type);
}
} // namespace

// A device never connected records 0 on every breath: that channel, every
// value computed from it, every statistic over it and every marker searched
// on it are empty, on every averaging, never 0.
TEST(QVXGXUnmeasuredChannels, AChannelWithoutAValueIsMissingInEveryValueMarkerAndStatistic)
{
    for (const UnmeasuredChannel& channel : Channels())
        for (const Averaging& averaging : EVERY_AVERAGING)
        {
            const std::string where = Where(channel, averaging);
            MonitoredRamp measured({});
            QVXGXDerivedData whole;
            ASSERT_TRUE(synthetic::Compute(measured.test, whole, averaging.type, averaging.x, averaging.y));
            // The same test measured holds the channel's values.
            const int measuredCalc = channel.calcs.front();
            EXPECT_NE(whole.GetSummaryValue(3000 + measuredCalc, 10207), EMPTY) << where;

            MonitoredRamp ramp({channel.channel});
            QVXGXDerivedData derived;
            ASSERT_TRUE(synthetic::Compute(ramp.test, derived, averaging.type, averaging.x, averaging.y));
            ASSERT_GT(derived.GetRowCount(), 3) << where;
            for (int calc : channel.calcs)
            {
                for (int row = 0; row < derived.GetRowCount(); ++row)
                    ASSERT_EQ(derived.GetRowValue(row, 3000 + calc, true), EMPTY)
                        << where << ": calc " << calc << " row " << row;
                for (int type = FIRST_SUMMARY; type <= LAST_SUMMARY; ++type)
                    EXPECT_EQ(derived.GetSummaryValue(3000 + calc, type), EMPTY)
                        << where << ": calc " << calc << " summary " << type;
            }
            for (auto [variable, type] : channel.markerSummaries)
            {
                EXPECT_EQ(derived.GetSummaryValue(variable, type), EMPTY)
                    << where << ": " << variable << " summary " << type;
                EXPECT_NE(whole.GetSummaryValue(variable, type), EMPTY)
                    << where << ": measured " << variable << " summary " << type;
            }
            if (channel.channel == CHAN_HR)
            {
                EXPECT_EQ(derived.GetMaxHR(), EMPTY) << where;
                EXPECT_EQ(derived.GetRestHR(), EMPTY) << where;
            }
            if (channel.channel == CHAN_Watts)
            {
                EXPECT_EQ(derived.GetMaxWork(), EMPTY) << where;
            }
        }
}

// A test running without the device: each new breath keeps the channel
// missing, and the first breath that brings a value computes the test whole.
TEST(QVXGXUnmeasuredChannels, NewBreathsKeepAChannelMissingUntilOneBringsAValue)
{
    MonitoredRamp finished({CHAN_HR});
    QVXGXSourceData& full = finished.test.RawData();
    constexpr int lateDevice = 250;
    for (int record = lateDevice; record < full.GetTracePointCount(); ++record)
        full.SetValue(CHAN_HR, record, 150.0);
    for (const Averaging& averaging : EVERY_AVERAGING)
    {
        MonitoredRamp running({}, 0);
        QVXGXSourceData& data = running.test.RawData();
        auto addRecord = [&](int record) { synthetic::CopyRecord(full, record, data); };
        for (int record = 0; record < 200; ++record)
            addRecord(record);
        QVXGXDerivedData added;
        ASSERT_TRUE(synthetic::Compute(running.test, added, averaging.type, averaging.x, averaging.y));
        for (int record = 200; record < 280; ++record)
        {
            addRecord(record);
            added.AddNewBreath(synthetic::Average(averaging.type, averaging.x, averaging.y));
            QVXGXDerivedData whole;
            ASSERT_TRUE(synthetic::Compute(running.test, whole, averaging.type, averaging.x, averaging.y));
            ASSERT_EQ(added.GetRowCount(), whole.GetRowCount());
            for (int calc : {68, 67, 78, 114})
                for (int row = 0; row < whole.GetRowCount(); ++row)
                    ASSERT_EQ(added.GetCellValue(row, calc, true), whole.GetCellValue(row, calc, true))
                        << "averaging " << averaging.type << " after " << record + 1 << " records: calc "
                        << calc << " row " << row;
            EXPECT_EQ(added.GetMaxHR(), whole.GetMaxHR());
            EXPECT_EQ(whole.GetMaxHR() == EMPTY, record < lateDevice) << record;
        }
    }
}

// Minus infinity, and any value past a cell's range below, is missing as
// plus infinity is: every cell and statistic of the heart rate and the
// ventilation reads as with plus infinity, none -3.4e38.
TEST(QVXGXUnmeasuredChannels, ValuesPastTheCellsRangeBelowAreMissingAsAbove)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // The derived data reads its test: both live as long as it is read.
    auto computed = [](double broken, GXVisit& test, QVXGXDerivedData& derived)
    {
        for (int index = 0; index < 10; ++index)
        {
            synthetic::MeasuredBreath breath;
            breath.time = 10.0 * index;
            breath.heartRate = index == 5 ? broken : 70.0 + 5.0 * index;
            breath.ventilation = index == 5 ? broken : 10.0 + index;
            synthetic::AddMeasuredBreath(test.RawData(), breath);
        }
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    };
    GXVisit aboveTest(30, 70, true);
    QVXGXDerivedData above;
    computed(infinity, aboveTest, above);
    for (double broken : {-infinity, -1e300, -1e39})
    {
        GXVisit belowTest(30, 70, true);
        QVXGXDerivedData below;
        computed(broken, belowTest, below);
        ASSERT_EQ(below.GetRowCount(), above.GetRowCount());
        for (int variable : {3068, 3033, 3032, 3067})
        {
            for (int row = 0; row < below.GetRowCount(); ++row)
                EXPECT_EQ(below.GetRowValue(row, variable, true), above.GetRowValue(row, variable, true))
                    << broken << " " << variable << " row " << row;
            for (int type = FIRST_SUMMARY; type <= LAST_SUMMARY; ++type)
            {
                const double value = below.GetSummaryValue(variable, type);
                EXPECT_GT(value, -1e30) << broken << " " << variable << " " << type;
                EXPECT_EQ(value, above.GetSummaryValue(variable, type))
                    << broken << " " << variable << " " << type;
            }
        }
        EXPECT_EQ(below.GetMaxHR(), above.GetMaxHR());
    }
}

// A heart-rate zone that the first breath already reaches is that breath.
TEST(QVXGXUnmeasuredChannels, AHeartRateZoneReachedAtTheFirstBreathIsThatBreath)
{
    GXVisit test(30, 70, true);
    for (int index = 0; index < 10; ++index)
    {
        synthetic::MeasuredBreath breath;
        breath.time = 10.0 * index;
        breath.VO2 = 300.0 + 100.0 * index;
        breath.VCO2 = 250.0 + 90.0 * index;
        breath.heartRate = 100.0 + 5.0 * index;
        synthetic::AddMeasuredBreath(test.RawData(), breath);
    }
    QVXGXTest& gx = test.visit.GetGXTest();
    gx.SetATElapsedTime(50);
    // 70 % of the AT rate is below every breath's rate.
    gx.SetZone1Lo(7000);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    EXPECT_EQ(derived.GetSummaryValue(3068, 10222), derived.GetBreathValue(0, 3068, true));
    EXPECT_EQ(derived.GetSummaryValue(3058, 10222), derived.GetBreathValue(0, 3058, true));
}
