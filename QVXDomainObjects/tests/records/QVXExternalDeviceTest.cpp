/*
 * Checks external devices from the inside out: a single channel, a collection of channels, a
 * device that owns such a collection, and a collection of devices. The helpers at the top build
 * each level from the one below it, and ExpectChannelsEqual compares two channel lists item by
 * item. Copy tests follow one pattern: copy, change the copy, then see that the source kept its
 * values. The last test captures the reported messages to check what bad indexes produce.
 */
#include "QVXExternalDevice.h"
#include "QVXExternalDeviceChannel.h"
#include "QVXExternalDeviceChannelCollection.h"
#include "QVXExternalDeviceCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The key is derived from the definition ID, so 1072 gets key 2072 and a mix-up of the two shows.
// IO mode 3 is chosen because a new channel already has 1.
QVXExternalDeviceChannel ChannelOf(int32_t paramsDefID, double unitsPerVolt)
{
    QVXExternalDeviceChannel channel;
    channel.GetKey().SetKey(paramsDefID + 1000);
    channel.SetParamsDefID(paramsDefID);
    channel.SetMin(-5.0);
    channel.SetMax(25.0);
    channel.SetUnitsPerVolt(unitsPerVolt);
    channel.SetIOMode(3);
    return channel;
}

// The IDs are not in ascending order, so a copy that reorders the items is noticed. The current
// index is set after both appends, when position 1 holds a channel.
QVXExternalDeviceChannelCollection TreadmillChannels()
{
    QVXExternalDeviceChannelCollection channels;
    channels.Append(ChannelOf(1072, 2.5));
    channels.Append(ChannelOf(1070, 4.0));
    channels.GetOwnerKey().SetKey(7);
    channels.SetCurrentIndex(1);
    channels.SetExists(true);
    return channels;
}

// Only the ID and the name vary. Devices built here have equal channels and port settings, so
// tests with several devices must tell them apart by those two.
QVXExternalDevice DeviceOf(int32_t ID, const std::string& name)
{
    QVXExternalDevice device;
    device.SetID(ID);
    device.SetName(name);
    device.SetType(2);
    device.SetChannels(TreadmillChannels());
    device.SetDLL("treadmill.so");
    device.SetBaudRate(9600);
    device.SetDataBits(8);
    device.SetStopBits(1);
    device.SetParity(2);
    device.SetFlowControl(1);
    device.SetExists(true);
    return device;
}

// A failed ASSERT leaves only this helper, not the calling test. That is enough to keep the loop
// below from indexing past the end of a shorter list.
void ExpectChannelsEqual(const QVXExternalDeviceChannelCollection& actual,
                         const QVXExternalDeviceChannelCollection& expected)
{
    ASSERT_EQ(actual.GetCount(), expected.GetCount());
    ASSERT_EQ(actual.GetItems().size(), expected.GetItems().size());
    EXPECT_EQ(actual.GetCurrentIndex(), expected.GetCurrentIndex());
    EXPECT_EQ(actual.GetOwnerKey(), expected.GetOwnerKey());
    EXPECT_EQ(actual.Exists(), expected.Exists());
    // Items are matched by position, so order is part of equality. Comparing the doubles exactly
    // is fine because they are copied, not computed.
    for (size_t index = 0; index < expected.GetItems().size(); ++index)
    {
        const QVXExternalDeviceChannel& left = actual.GetItems()[index];
        const QVXExternalDeviceChannel& right = expected.GetItems()[index];
        EXPECT_EQ(left.GetKey(), right.GetKey());
        EXPECT_EQ(left.GetParamsDefID(), right.GetParamsDefID());
        EXPECT_EQ(left.GetMin(), right.GetMin());
        EXPECT_EQ(left.GetMax(), right.GetMax());
        EXPECT_EQ(left.GetUnitsPerVolt(), right.GetUnitsPerVolt());
        EXPECT_EQ(left.GetIOMode(), right.GetIOMode());
    }
}
} // namespace

TEST(QVXExternalDeviceChannel, NewChannelHasIOModeOneAndZeroValues)
{
    const QVXExternalDeviceChannel channel;
    EXPECT_EQ(channel.GetIOMode(), 1);
    EXPECT_EQ(channel.GetParamsDefID(), 0);
    EXPECT_EQ(channel.GetMin(), 0.0);
    EXPECT_EQ(channel.GetMax(), 0.0);
    EXPECT_EQ(channel.GetUnitsPerVolt(), 0.0);
    EXPECT_EQ(channel.GetKey(), QVXStoreKey());
    EXPECT_FALSE(channel.Exists());
}

TEST(QVXExternalDeviceChannel, ClearUnsetsTheKeyButKeepsItsText)
{
    QVXExternalDeviceChannel channel = ChannelOf(1073, 10.0);
    channel.SetExists(true);
    channel.Clear();

    // Clear makes the text of the key empty, yet the number still reads 2073, which is 1073 plus
    // the 1000 added by ChannelOf. GetLongKey alone therefore cannot tell whether the key is set.
    EXPECT_EQ(channel.GetKey().GetKey(), "");
    EXPECT_EQ(channel.GetKey().GetLongKey(), 2073);
    // IO mode returns to the starting value 1, not to zero.
    EXPECT_EQ(channel.GetIOMode(), 1);
    EXPECT_EQ(channel.GetParamsDefID(), 0);
    EXPECT_EQ(channel.GetUnitsPerVolt(), 0.0);
    EXPECT_FALSE(channel.Exists());
}

TEST(QVXExternalDeviceChannelCollection, AssignmentCopiesEveryChannelByValue)
{
    QVXExternalDeviceChannelCollection source = TreadmillChannels();
    QVXExternalDeviceChannelCollection target;
    // The target starts with three channels and the source has two, so assignment has to drop an
    // item as well as overwrite the others.
    target.Append(ChannelOf(1132, 1.0));
    target.Append(ChannelOf(1132, 1.0));
    target.Append(ChannelOf(1132, 1.0));
    target = source;
    ExpectChannelsEqual(target, source);

    // Changes a value in the target and then removes an item from it. Remove takes no index, so
    // the current index is set first. The source must still have two channels, with 2.5 in the
    // first.
    target.GetItemAs(0)->SetUnitsPerVolt(99.0);
    target.SetCurrentIndex(0);
    target.Remove();
    EXPECT_EQ(source.GetCount(), 2);
    EXPECT_EQ(source.GetItemAs(0)->GetUnitsPerVolt(), 2.5);
    EXPECT_EQ(source.GetItemAs(1)->GetParamsDefID(), 1070);
}

TEST(QVXExternalDevice, NewAndClearedDevicesAreEmpty)
{
    QVXExternalDevice cleared = DeviceOf(7, "Treadmill");
    cleared.Clear();
    // The list holds a newly built device and a copy of the cleared one, so both must meet the
    // same expectations.
    for (const QVXExternalDevice& device : {QVXExternalDevice(), cleared})
    {
        EXPECT_EQ(device.GetID(), 0);
        EXPECT_EQ(device.GetName(), "");
        EXPECT_EQ(device.GetType(), 0);
        EXPECT_EQ(device.GetChannels().GetCount(), 0);
        EXPECT_TRUE(device.GetChannels().GetItems().empty());
        EXPECT_EQ(device.GetChannels().GetOwnerKey(), QVXStoreKey());
        EXPECT_EQ(device.GetDLL(), "");
        EXPECT_EQ(device.GetBaudRate(), 0);
        EXPECT_EQ(device.GetDataBits(), 0);
        EXPECT_EQ(device.GetStopBits(), 0);
        EXPECT_EQ(device.GetParity(), 0);
        EXPECT_EQ(device.GetFlowControl(), 0);
        EXPECT_FALSE(device.Exists());
    }
}

TEST(QVXExternalDevice, CopiesCarryEveryMemberAndOwnTheirChannels)
{
    const QVXExternalDevice source = DeviceOf(7, "Treadmill");
    QVXExternalDevice copied(source);
    QVXExternalDevice assigned;
    assigned = source;
    for (QVXExternalDevice* copy : {&copied, &assigned})
    {
        EXPECT_EQ(copy->GetID(), 7);
        EXPECT_EQ(copy->GetName(), "Treadmill");
        EXPECT_EQ(copy->GetType(), 2);
        EXPECT_EQ(copy->GetDLL(), "treadmill.so");
        EXPECT_EQ(copy->GetBaudRate(), 9600);
        EXPECT_EQ(copy->GetDataBits(), 8);
        EXPECT_EQ(copy->GetStopBits(), 1);
        EXPECT_EQ(copy->GetParity(), 2);
        EXPECT_EQ(copy->GetFlowControl(), 1);
        EXPECT_TRUE(copy->Exists());
        ExpectChannelsEqual(copy->GetChannels(), source.GetChannels());

        // Each copy is changed only after its own comparison. If the copies shared channels with
        // each other or with the source, the second pass or the final check would find -1.0 where
        // 25.0 belongs.
        copy->GetChannels().GetItemAs(1)->SetMax(-1.0);
    }
    EXPECT_EQ(source.GetChannels().GetItems()[1].GetMax(), 25.0);
}

TEST(QVXExternalDeviceCollection, FindByIDReturnsTheFirstDeviceWithTheID)
{
    QVXExternalDeviceCollection devices;
    {
        // Searching an empty collection returns null without a message, unlike the index getters,
        // which report a bad index. The inner scope ends the capture before the devices are added.
        QVXCapturedReports reports;
        EXPECT_EQ(devices.FindByID(7), nullptr);
        EXPECT_TRUE(reports.Messages().empty());
    }

    devices.Append(DeviceOf(3, "Bike"));
    devices.Append(DeviceOf(7, "First treadmill"));
    devices.Append(DeviceOf(7, "Second treadmill"));

    QVXExternalDevice* found = devices.FindByID(7);
    ASSERT_NE(found, nullptr);
    // Comparing addresses shows that the result points to the element inside the collection, not
    // to a copy. With ID 7 at positions 1 and 2, position 1 wins.
    EXPECT_EQ(found, devices.GetItemAs(1));
    EXPECT_EQ(found->GetName(), "First treadmill");
    EXPECT_EQ(devices.FindByID(4), nullptr);
    // std::as_const selects the const overload of the search.
    EXPECT_EQ(std::as_const(devices).FindByID(3)->GetName(), "Bike");
}

TEST(QVXExternalDeviceCollection, CopiesHoldDevicesWithTheirOwnChannels)
{
    QVXExternalDeviceCollection devices;
    devices.Append(DeviceOf(7, "Treadmill"));
    QVXExternalDeviceCollection copy = devices;
    // The change goes two levels down, through the device into its channel list, so a copy that is
    // deep only at the first level would alter the original too.
    copy.FindByID(7)->GetChannels().GetItemAs(0)->SetParamsDefID(1073);
    EXPECT_EQ(devices.FindByID(7)->GetChannels().GetItemAs(0)->GetParamsDefID(), 1072);
}

TEST(QVXExternalDeviceCollection, IndexErrorsNameTheItems)
{
    QVXExternalDeviceCollection devices;
    QVXExternalDeviceChannelCollection channels;
    QVXCapturedReports reports;
    EXPECT_EQ(devices.GetItem(0), nullptr);
    EXPECT_EQ(devices.GetCurrentItem(), nullptr);
    EXPECT_EQ(channels.GetItem(2), nullptr);
    EXPECT_EQ(channels.GetCurrentItem(), nullptr);
    // Each failed call adds one message, in call order. The current index of an empty collection
    // is -1, and that is the number printed.
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{
                                      "Invalid external device index: 0.",
                                      "Invalid current external device index: -1.",
                                      "Invalid external device channel index: 2.",
                                      "Invalid current external device channel index: -1.",
                                  }));
}
