/*
 * Checks the hardware record, whose settings are partly plain members and partly small indexed
 * groups with their own index limits. FilledHardware gives the integers distinct values,
 * EveryValue flattens them into one vector in a fixed order, and ExpectFilled compares that vector
 * and the remaining values with literals. The index test uses the same pair to show that a
 * rejected call leaves the record as it was.
 */
#include "QVXHardware.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
QVXHardware FilledHardware()
{
    QVXHardware hardware;
    hardware.SetHardwareID(49);
    hardware.SetHardwareDesc("Exercise cart");
    hardware.SetSpirometry(1);
    hardware.SetPleth(2);
    hardware.SetFRC(3);
    hardware.SetDLCO(4);
    hardware.SetSBN2(5);
    hardware.SetDeltaCO2(6);
    hardware.SetMipMep(7);
    hardware.SetCompliance(8);
    hardware.SetP100(9);
    hardware.SetGX(10);
    hardware.SetFOT(11);
    // Five DLCO settings become 100 to 104, and the four pleth settings below become 200 to 203.
    // The separate ranges show a write that lands in the wrong group.
    for (int index = 0; index < QVXHardware::DLCOSettingCount; ++index)
        hardware.SetDLCOSetting(index, 100 + index);
    hardware.SetDLCOValue(QVXHardware::ValveDeadSpaceIndex, 0.125);
    for (int index = 0; index < QVXHardware::PlethSettingCount; ++index)
        hardware.SetPlethSetting(index, 200 + index);
    hardware.SetN2Setting(0, 1.02);
    hardware.SetN2Setting(1, 0.98);
    hardware.SetExists(true);
    hardware.SetModified(true);
    return hardware;
}

// Returns 12 plain values, then 5 DLCO and 4 pleth settings, 21 in all. The description and the
// floating point settings are not included, so callers check those themselves.
std::vector<int> EveryValue(const QVXHardware& hardware)
{
    std::vector<int> values = {hardware.GetHardwareID(), hardware.GetSpirometry(), hardware.GetPleth(),
                               hardware.GetFRC(),        hardware.GetDLCO(),       hardware.GetSBN2(),
                               hardware.GetDeltaCO2(),   hardware.GetMipMep(),     hardware.GetCompliance(),
                               hardware.GetP100(),       hardware.GetGX(),         hardware.GetFOT()};
    for (int index = 0; index < QVXHardware::DLCOSettingCount; ++index)
        values.push_back(hardware.GetDLCOSetting(index));
    for (int index = 0; index < QVXHardware::PlethSettingCount; ++index)
        values.push_back(hardware.GetPlethSetting(index));
    return values;
}

// Leaves the exists and modified flags to the caller. A setting added to EveryValue also needs its
// place in this list.
void ExpectFilled(const QVXHardware& hardware)
{
    EXPECT_EQ(EveryValue(hardware), (std::vector<int>{49, 1,   2,   3,   4,   5,   6,   7,   8,   9,  10,
                                                      11, 100, 101, 102, 103, 104, 200, 201, 202, 203}));
    EXPECT_EQ(hardware.GetHardwareDesc(), "Exercise cart");
    EXPECT_EQ(hardware.GetDLCOValue(QVXHardware::ValveDeadSpaceIndex), 0.125);
    EXPECT_EQ(hardware.GetN2Setting(0), 1.02);
    EXPECT_EQ(hardware.GetN2Setting(1), 0.98);
}
} // namespace

TEST(QVXHardware, NewAndClearedHardwareIsAllZero)
{
    QVXHardware cleared = FilledHardware();
    cleared.Clear();
    for (const QVXHardware& hardware : {QVXHardware(), cleared})
    {
        // The 21 is the length of the EveryValue result, so a new setting there changes this
        // number as well.
        EXPECT_EQ(EveryValue(hardware), std::vector<int>(21, 0));
        EXPECT_EQ(hardware.GetHardwareDesc(), "");
        EXPECT_EQ(hardware.GetDLCOValue(QVXHardware::ValveDeadSpaceIndex), 0.0);
        EXPECT_EQ(hardware.GetN2Setting(0), 0.0);
        EXPECT_EQ(hardware.GetN2Setting(1), 0.0);
        EXPECT_FALSE(hardware.Exists());
        EXPECT_FALSE(hardware.IsModified());
    }
}

TEST(QVXHardware, CopiesCarryEveryMemberAndTheFlags)
{
    const QVXHardware source = FilledHardware();
    QVXHardware copied(source);
    QVXHardware assigned;
    assigned = source;
    for (const QVXHardware* copy : {&copied, &assigned})
    {
        ExpectFilled(*copy);
        EXPECT_TRUE(copy->Exists());
        EXPECT_TRUE(copy->IsModified());
    }
}

TEST(QVXHardware, EmptyChamberTimeReadsAsDoubleButIsWrittenOnlyAsSetting)
{
    QVXHardware hardware;
    // The time is stored as an integer setting, and the double getter reads that same setting:
    // 2500 comes back as 2500.0.
    hardware.SetDLCOSetting(QVXHardware::EmptyChamberTimeIndex, 2500);
    EXPECT_EQ(hardware.GetDLCOValue(QVXHardware::EmptyChamberTimeIndex), 2500.0);

    QVXCapturedReports reports;
    // The double setter refuses this index, which is 4 in the message, and the stored 2500
    // remains.
    hardware.SetDLCOValue(QVXHardware::EmptyChamberTimeIndex, 7.5);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid DLCO setting: 4."});
    EXPECT_EQ(hardware.GetDLCOSetting(QVXHardware::EmptyChamberTimeIndex), 2500);
}

TEST(QVXHardware, IndexesOutsideTheirSettingAreReportedAndChangeNothing)
{
    struct Case
    {
        const char* message;
        // Returning double lets integer getters, double getters and setters share one type. The
        // setter lambdas return 0.0 themselves so that the loop can expect 0.0 from each case. The
        // reference parameter makes the call act on the object that is checked afterwards.
        std::function<double(QVXHardware&)> call;
    };
    // The limits are tested with -1 and with the first index past the end: 5 for DLCO, 4 for
    // pleth, 2 for N2. DLCO indexes 0 and 3 are valid as integer settings but are rejected by the
    // double accessors.
    const std::vector<Case> cases = {
        {"Invalid DLCO setting: 5.", [](QVXHardware& h) { return h.GetDLCOSetting(5); }},
        {"Invalid DLCO setting: -1.", [](QVXHardware& h) { return h.GetDLCOSetting(-1); }},
        {"Invalid DLCO setting: 5.",
         [](QVXHardware& h)
         {
             h.SetDLCOSetting(5, 9);
             return 0.0;
         }},
        {"Invalid DLCO setting: 3.", [](QVXHardware& h) { return h.GetDLCOValue(3); }},
        {"Invalid DLCO setting: 6.", [](QVXHardware& h) { return h.GetDLCOValue(6); }},
        {"Invalid DLCO setting: 0.",
         [](QVXHardware& h)
         {
             h.SetDLCOValue(0, 9.0);
             return 0.0;
         }},
        {"Invalid pleth setting: 4.", [](QVXHardware& h) { return h.GetPlethSetting(4); }},
        {"Invalid pleth setting: 4.",
         [](QVXHardware& h)
         {
             h.SetPlethSetting(4, 9);
             return 0.0;
         }},
        {"Invalid pleth setting: -1.",
         [](QVXHardware& h)
         {
             h.SetPlethSetting(-1, 9);
             return 0.0;
         }},
        {"Invalid N2 setting: 2.", [](QVXHardware& h) { return h.GetN2Setting(2); }},
        {"Invalid N2 setting: -1.",
         [](QVXHardware& h)
         {
             h.SetN2Setting(-1, 9.0);
             return 0.0;
         }},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.message);
        // A fresh record per case keeps one case from affecting the next. The capture starts after
        // filling, so the one expected message can come only from the call under test.
        QVXHardware hardware = FilledHardware();
        QVXCapturedReports reports;
        EXPECT_EQ(testCase.call(hardware), 0.0);
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{testCase.message});
        ExpectFilled(hardware);
    }
}

TEST(QVXHardware, AlwaysValidates)
{
    QVXValidationError error;
    EXPECT_TRUE(FilledHardware().Validate(error));
    // Validation succeeds without putting a code in the error object, so it reads -1.
    EXPECT_EQ(error.errorCode, -1);
}
