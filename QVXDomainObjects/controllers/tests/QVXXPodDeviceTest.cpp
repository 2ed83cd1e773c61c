#include "QVXXPodDevice.h"

#include "QVXPtyInstrument.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The XPod's port opened on the slave side of a simulated device that says
// nothing unless a test makes it.
class QVXXPodDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(instrument.IsReady());
        device.SetPause([this](int milliseconds) { pauses.push_back(milliseconds); });
    }

    void Open()
    {
        device.SetDevicePath(instrument.GetPortPath());
        ASSERT_TRUE(device.Open(4, "XPod"));
    }

    QVXCapturedReports reports;
    QVXPtyInstrument instrument;
    QVXXPodDevice device;
    std::vector<int> pauses;
};
} // namespace

TEST_F(QVXXPodDeviceTest, WithoutAReaderThreadCloseClosesAtOnceAndSendsNothing)
{
    Open();
    // A garbled device: noise that nobody reads is no reason to hold the port.
    instrument.Send(std::vector<uint8_t>{0xFF, 0x00, 0x7E, 0x81, '\r', '\n', 0x13});
    device.Close();

    EXPECT_FALSE(device.IsOpen());
    EXPECT_TRUE(pauses.empty());
    EXPECT_FALSE(device.IsStopRequested());
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_TRUE(instrument.Received().empty());
}

TEST_F(QVXXPodDeviceTest, CloseOnADeviceNeverOpenedFinishesQuietly)
{
    device.Close();
    device.Close();

    EXPECT_FALSE(device.IsOpen());
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(reports.Messages().empty());
}

TEST_F(QVXXPodDeviceTest, AReaderThatEndsOnTheStopFlagLetsThePortClose)
{
    Open();
    device.SetReaderThreadHandle(7);
    std::atomic<bool> cleared{false};
    std::thread reader(
        [this, &cleared]
        {
            while (!device.IsStopRequested())
                std::this_thread::yield();
            device.SetReaderThreadHandle(0);
            cleared = true;
        });
    // Each pause lasts until the reader has had its chance to go.
    device.SetPause(
        [this, &cleared](int milliseconds)
        {
            pauses.push_back(milliseconds);
            while (!cleared)
                std::this_thread::yield();
        });

    device.Close();
    reader.join();

    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(pauses, std::vector<int>{QVXXPodDevice::CLOSE_CHECK_INTERVAL_MS});
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_TRUE(instrument.Received().empty());
}

TEST_F(QVXXPodDeviceTest, AReaderThatKeepsItsHandleLeavesThePortOpenAndIsReported)
{
    Open();
    device.SetReaderThreadHandle(7);

    device.Close();

    EXPECT_TRUE(device.IsStopRequested());
    EXPECT_TRUE(device.IsOpen());
    // 20 checks, 100 ms apart: two seconds at most.
    EXPECT_EQ(pauses, std::vector<int>(20, 100));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Common thread still exists."});

    // The reader goes after all: the next close takes the port down.
    device.SetReaderThreadHandle(0);
    pauses.clear();
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_TRUE(pauses.empty());
}

TEST_F(QVXXPodDeviceTest, TheCheckCountAndIntervalAreSettings)
{
    Open();
    device.SetReaderThreadHandle(3);
    device.SetCloseChecks(3, 250);

    device.Close();

    EXPECT_EQ(pauses, std::vector<int>(3, 250));
    EXPECT_TRUE(device.IsOpen());
    device.SetReaderThreadHandle(0);
}
