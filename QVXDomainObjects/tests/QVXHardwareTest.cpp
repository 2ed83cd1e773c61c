/*
 * Exercises the hardware record's clearing, copying and indexed settings. The tests start from one
 * helper-filled record whose settings differ by index, so a value landing in the wrong slot shows
 * up. Where an index is refused, a report collector is created before the record is touched, and
 * its whole message list is compared in order.
 */
#include "QVXHardware.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Settings become 100 to 104 for DLCO and 10 to 13 for pleth. The pleth flag stays unset, so the
// copy test can tell it from the two flags that are set.
QVXHardware FilledHardware()
{
    QVXHardware hardware;
    hardware.SetHardwareID(7);
    hardware.SetDescription("Analyzer 7");
    hardware.SetDLCO(true);
    hardware.SetFOT(true);
    for (int index = 0; index < QVXHardware::DLCOSettingCount; ++index)
        hardware.SetDLCOSetting(index, 100 + index);
    hardware.SetDLCOValue(QVXHardware::ValveDeadSpaceIndex, 42.5);
    for (int index = 0; index < QVXHardware::PlethSettingCount; ++index)
        hardware.SetPlethSetting(index, 10 + index);
    hardware.SetN2Setting(0, 1.25);
    hardware.SetN2Setting(1, 0.75);
    return hardware;
}
} // namespace

TEST(QVXHardware, ClearSetsEverythingToZeroOrEmpty)
{
    QVXHardware hardware = FilledHardware();
    // The helper does not set this flag, so it is set here to give Clear something to reset.
    hardware.SetExists(true);
    hardware.Clear();
    // The same expectations run on the cleared record and on a new one, which ties Clear to the
    // constructor's defaults.
    for (const QVXHardware& record : {hardware, QVXHardware()})
    {
        EXPECT_EQ(record.GetHardwareID(), 0);
        EXPECT_EQ(record.GetDescription(), "");
        EXPECT_FALSE(record.GetDLCO());
        EXPECT_FALSE(record.GetFOT());
        for (int index = 0; index < QVXHardware::DLCOSettingCount; ++index)
            EXPECT_EQ(record.GetDLCOSetting(index), 0);
        EXPECT_EQ(record.GetDLCOValue(QVXHardware::ValveDeadSpaceIndex), 0.0);
        for (int index = 0; index < QVXHardware::PlethSettingCount; ++index)
            EXPECT_EQ(record.GetPlethSetting(index), 0);
        EXPECT_EQ(record.GetN2Setting(0), 0.0);
        EXPECT_EQ(record.GetN2Setting(1), 0.0);
        EXPECT_FALSE(record.Exists());
    }
}

TEST(QVXHardware, CopiesCarryEveryMember)
{
    const QVXHardware source = FilledHardware();
    QVXHardware assigned;
    assigned = source;
    // One element comes from the copy constructor, the other from assignment, so both ways of
    // copying are checked.
    for (const QVXHardware& copy : {QVXHardware(source), assigned})
    {
        EXPECT_EQ(copy.GetHardwareID(), 7);
        EXPECT_EQ(copy.GetDescription(), "Analyzer 7");
        EXPECT_TRUE(copy.GetDLCO());
        EXPECT_FALSE(copy.GetPleth());
        EXPECT_EQ(copy.GetDLCOSetting(3), 103);
        EXPECT_EQ(copy.GetDLCOValue(QVXHardware::ValveDeadSpaceIndex), 42.5);
        EXPECT_EQ(copy.GetPlethSetting(3), 13);
        EXPECT_EQ(copy.GetN2Setting(1), 0.75);
    }
}

TEST(QVXHardware, DLCOValueFourIsTheEmptyChamberTimeAndCannotBeSetThatWay)
{
    QVXCapturedReports reports;
    QVXHardware hardware = FilledHardware();
    // The helper stored 100 + 4 as an integer setting; the value getter reads that same setting as
    // a double.
    EXPECT_EQ(hardware.GetDLCOValue(QVXHardware::EmptyChamberTimeIndex), 104.0);

    hardware.SetDLCOValue(QVXHardware::EmptyChamberTimeIndex, 9.0);
    EXPECT_EQ(hardware.GetDLCOSetting(QVXHardware::EmptyChamberTimeIndex), 104);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid DLCO setting: 4."});
}

TEST(QVXHardware, IndexesOutsideTheirSettingsAreReportedAndChangeNothing)
{
    QVXCapturedReports reports;
    QVXHardware hardware = FilledHardware();
    // Taken before the refused calls, as the state the record must still have after them.
    const QVXHardware before = hardware;

    hardware.SetPlethSetting(4, 99);
    hardware.SetDLCOSetting(5, 99);
    hardware.SetDLCOSetting(-1, 99);
    hardware.SetN2Setting(2, 99.0);
    EXPECT_EQ(hardware.GetPlethSetting(-1), 0);
    EXPECT_EQ(hardware.GetDLCOSetting(5), 0);
    // Index 3 is valid as a setting but not as a value, so this getter reports it and gives 0.
    EXPECT_EQ(hardware.GetDLCOValue(3), 0.0);
    EXPECT_EQ(hardware.GetN2Setting(-1), 0.0);

    for (int index = 0; index < QVXHardware::PlethSettingCount; ++index)
        EXPECT_EQ(hardware.GetPlethSetting(index), before.GetPlethSetting(index));
    for (int index = 0; index < QVXHardware::DLCOSettingCount; ++index)
        EXPECT_EQ(hardware.GetDLCOSetting(index), before.GetDLCOSetting(index));
    EXPECT_EQ(hardware.GetN2Setting(0), 1.25);
    EXPECT_EQ(hardware.GetN2Setting(1), 0.75);

    // Getters report just as setters do: four messages from each, in call order. The valid reads
    // in the loops above must add none.
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid pleth setting: 4.", "Invalid DLCO setting: 5.",
                                        "Invalid DLCO setting: -1.", "Invalid N2 setting: 2.",
                                        "Invalid pleth setting: -1.", "Invalid DLCO setting: 5.",
                                        "Invalid DLCO setting: 3.", "Invalid N2 setting: -1."}));
}
