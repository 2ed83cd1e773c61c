/*
 * Builds one filled calibration record and uses it to check clearing, copying and validation. The
 * channels are reached through a table of member function pointers, so the same loop shape fills,
 * compares and clears-checks them. The expected content of a channel is computed again from its
 * position in that table, which means the table order and the numbers used while filling must stay
 * in step.
 */
#include "QVXExtDeviceCalRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using ChannelCalibration = QVXExtDeviceCalRecord::ChannelCalibration;
using ChannelMember = ChannelCalibration& (QVXExtDeviceCalRecord::*)();

// Every channel of the record, in column order of their groups.
const std::vector<ChannelMember> AllChannels = {
    &QVXExtDeviceCalRecord::GetSpeed, &QVXExtDeviceCalRecord::GetGrade, &QVXExtDeviceCalRecord::GetWatts,
    &QVXExtDeviceCalRecord::GetRPM,   &QVXExtDeviceCalRecord::GetHR,    &QVXExtDeviceCalRecord::GetBPsys,
    &QVXExtDeviceCalRecord::GetBPdia, &QVXExtDeviceCalRecord::GetSpO2,
};

// Derives the numbers from gain so that fields mixed up with each other show: gain 3.0 gives
// offset 0.3 and targets 4.0 and 5.0. The day must exist in May; the callers pass 1 to 8.
ChannelCalibration CalibrationOf(int day, double gain)
{
    ChannelCalibration calibration;
    calibration.date = QVXOleDateTime(2024, 5, day, 8, 30, 0);
    calibration.gain = gain;
    calibration.offset = gain / 10.0;
    calibration.target1 = gain + 1.0;
    calibration.target2 = gain + 2.0;
    return calibration;
}

// The values set here differ from what a cleared record holds, for example port 6 against 1 and
// logout time 30 against 180. A value equal to the default would let a forgotten member pass both
// the clear and the copy test.
QVXExtDeviceCalRecord FilledRecord()
{
    QVXExtDeviceCalRecord record;
    record.GetKey().SetKey(88);
    record.SetCalibrationDateTime(QVXOleDateTime(2024, 5, 20, 9, 0, 0));
    record.GetHardware().SetHardwareID(49);
    record.GetHardware().SetGX(1);
    record.GetWorkstation().SetName("CART-02");
    record.GetWorkstation().GetKey().SetKey("{ws-2}");
    record.GetWorkstation().SetComPortTreadmill(6);
    record.GetWorkstation().SetTreadmillID(1);
    record.GetWorkstation().SetAutoLogoutTime(30);
    record.GetWorkstation().GetHardware().SetHardwareID(49);
    record.SetTreadmillExternalDeviceID(1);
    record.SetBikeExternalDeviceID(2);
    record.SetHRExternalDeviceID(3);
    record.SetBPExternalDeviceID(4);
    record.SetSpO2ExternalDeviceID(5);
    // The getters return references, so the assignment writes into the record itself. Index 0 gets
    // day 1 and gain 1.5, index 7 gets day 8 and gain 12.0.
    for (size_t index = 0; index < AllChannels.size(); ++index)
        (record.*AllChannels[index])() = CalibrationOf(static_cast<int>(index) + 1, 1.5 * (index + 1));
    record.SetExists(true);
    record.SetModified(true);
    return record;
}

// The order matches the IDs 1 to 5 given out in FilledRecord, so two swapped devices fail the
// vector comparison.
std::vector<int32_t> DeviceIDs(const QVXExtDeviceCalRecord& record)
{
    return {record.GetTreadmillExternalDeviceID(), record.GetBikeExternalDeviceID(),
            record.GetHRExternalDeviceID(), record.GetBPExternalDeviceID(), record.GetSpO2ExternalDeviceID()};
}
} // namespace

TEST(QVXExtDeviceCalRecord, ClearedRecordHasEveryChannelDateNull)
{
    QVXExtDeviceCalRecord cleared = FilledRecord();
    cleared.Clear();
    // The loop variable is a copy because the channel getters are not const, while the elements of
    // an initializer list are.
    for (QVXExtDeviceCalRecord record : {QVXExtDeviceCalRecord(), cleared})
    {
        EXPECT_EQ(record.GetKey(), QVXStoreKey());
        EXPECT_EQ(record.GetCalibrationDateTime().GetStatus(), QVXOleDateTime::Status::Null);
        EXPECT_EQ(record.GetHardware().GetHardwareID(), 0);
        EXPECT_EQ(record.GetHardware().GetGX(), 0);
        const QVXWorkstation& workstation = record.GetWorkstation();
        EXPECT_EQ(workstation.GetName(), "");
        EXPECT_EQ(workstation.GetKey().GetKey(), "");
        // The port and the logout time do not clear to zero like the other workstation numbers
        // checked here.
        EXPECT_EQ(workstation.GetComPortTreadmill(), 1);
        EXPECT_EQ(workstation.GetTreadmillID(), 0);
        EXPECT_EQ(workstation.GetAutoLogoutTime(), 180);
        EXPECT_EQ(workstation.GetHardware().GetHardwareID(), 0);
        EXPECT_EQ(DeviceIDs(record), std::vector<int32_t>(5, 0));
        for (ChannelMember channel : AllChannels)
        {
            const ChannelCalibration& calibration = (record.*channel)();
            // Equality with a default channel would also hold if both dates had some other status,
            // so Null is checked on its own.
            EXPECT_EQ(calibration.date.GetStatus(), QVXOleDateTime::Status::Null);
            EXPECT_EQ(calibration, ChannelCalibration());
        }
        EXPECT_FALSE(record.Exists());
        EXPECT_FALSE(record.IsModified());
    }
}

TEST(QVXExtDeviceCalRecord, CopiesCarryEveryMemberAndTheFlags)
{
    QVXExtDeviceCalRecord source = FilledRecord();
    // A date that is not valid travels as it is.
    source.GetSpO2().date = QVXOleDateTime(0, 1, 1, 0, 0, 0);
    // One copy uses the constructor, the other the assignment operator. Both are made before the
    // workstation of the source changes.
    QVXExtDeviceCalRecord copied(source);
    QVXExtDeviceCalRecord assigned;
    assigned = source;
    // The workstation is held by value: the copies keep their own.
    source.GetWorkstation().SetName("changed");
    source.GetWorkstation().SetComPortTreadmill(9);
    for (QVXExtDeviceCalRecord* copy : {&copied, &assigned})
    {
        EXPECT_EQ(copy->GetKey().GetKey(), "88");
        EXPECT_EQ(copy->GetCalibrationDateTime(), QVXOleDateTime(2024, 5, 20, 9, 0, 0));
        EXPECT_EQ(copy->GetHardware().GetHardwareID(), 49);
        EXPECT_EQ(copy->GetHardware().GetGX(), 1);
        EXPECT_EQ(copy->GetWorkstation().GetName(), "CART-02");
        EXPECT_EQ(copy->GetWorkstation().GetKey(), FilledRecord().GetWorkstation().GetKey());
        EXPECT_EQ(copy->GetWorkstation().GetComPortTreadmill(), 6);
        EXPECT_EQ(copy->GetWorkstation().GetTreadmillID(), 1);
        EXPECT_EQ(copy->GetWorkstation().GetAutoLogoutTime(), 30);
        EXPECT_EQ(copy->GetWorkstation().GetHardware().GetHardwareID(), 49);
        EXPECT_EQ(DeviceIDs(*copy), (std::vector<int32_t>{1, 2, 3, 4, 5}));
        // The channels of the source have not changed since the copies were made, so they still
        // serve as the expected values.
        for (ChannelMember channel : AllChannels)
            EXPECT_EQ((copy->*channel)(), (source.*channel)());
        // The date built from year 0 must stay Invalid and not become Null.
        EXPECT_EQ(copy->GetSpO2().date.GetStatus(), QVXOleDateTime::Status::Invalid);
        EXPECT_TRUE(copy->Exists());
        EXPECT_TRUE(copy->IsModified());
    }
}

TEST(QVXExtDeviceCalRecord, ChannelsAreDistinctMembersAndTheRecordIsAlwaysValid)
{
    QVXExtDeviceCalRecord record = FilledRecord();
    // If two getters returned the same member, the later write in FilledRecord would replace the
    // earlier one: index 0 would then hold gain 3.0 instead of 1.5.
    for (size_t index = 0; index < AllChannels.size(); ++index)
        EXPECT_EQ((record.*AllChannels[index])(),
                  CalibrationOf(static_cast<int>(index) + 1, 1.5 * (index + 1)));

    QVXValidationError error;
    EXPECT_TRUE(record.Validate(error));
    // Always valid, even with an embedded workstation that fails its own
    // rules.
    record.GetWorkstation().SetName("");
    record.GetWorkstation().SetExternalResistance(-1.0);
    EXPECT_TRUE(record.Validate(error));
    // Both calls used this error object, and its code is still -1.
    EXPECT_EQ(error.errorCode, -1);
}
