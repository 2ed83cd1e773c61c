/*
 * Runs the boss end to end on simulated managers: attaching and connecting devices, activating
 * channels, setting switches, sampling on its thread, and recording and playing back. Devices come
 * from a factory function given to the boss, and each opens its own simulated manager. In the live
 * sampling tests, data starts with Generate on a simulator, is announced by a message in the
 * consumer queue, and is read sample by sample, with DataAcknowledged moving the channels on. A
 * channel must be active before sampling can start, and captured reports show the errors raised on
 * the way.
 */
#include "QVXVKTRBoss.h"

#include "EnvSettings.h"
#include "KRPDevHdrSettings.h"
#include "KRPFileHdrSettings.h"
#include "QVXKRPFile.h"
#include "QVXSimIOMan.h"

#include "QVXCapturedReports.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace
{
// A plain device on the simulated manager.
class TestVKTR : public QVXVKTR
{
public:
    TestVKTR(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index) : QVXVKTR(type, port, index)
    {
        CreateIOMan("QVXTestIOMan");
    }
    ~TestVKTR() override { DeleteIOMan(); }
};

std::unique_ptr<QVXVKTR> MakeTestDevice(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index)
{
    // Type 12 stands for hardware without a device class. The attach test and the forged header
    // test rely on the null.
    if (type == 12)
        return nullptr;
    return std::make_unique<TestVKTR>(type, port, index);
}

QVXSimConfig TwoChannelConfig()
{
    QVXSimConfig config;
    // Flow sits in slot 0 and MouthPr in slot 1, the slot numbers that the generators of the
    // recording test receive. The four CPX switches are wired and MeasBP is not, and the switch
    // test depends on both.
    config.channelSlots = {{CHAN_Flow, 0}, {CHAN_MouthPr, 1}};
    config.switchOutputs = {{IOSW_CPXCalGas, 0}, {IOSW_CPXRefGas, 1}, {IOSW_CPXAir, 2}, {IOSW_CPXSpanGas, 3}};
    return config;
}

class QVXVKTRBossTest : public ::testing::Test
{
protected:
    QVXFreshSettings settings;
    QVXSimIOManScope sims{{"QVXTestIOMan"}, TwoChannelConfig()};

    // Managers are listed in the order they were made, so the index equals the device index as
    // long as devices are attached in turn. at() throws when there is none.
    QVXSimIOMan& Sim(int index) { return *sims.made.at(index); }
};

struct RecordedDevice
{
    int index;
    int hwType;
};

// A playback file whose header claims deviceCount devices, followed by the given device headers.
void WriteForgedPlaybackFile(const std::string& path, int deviceCount,
                             const std::vector<RecordedDevice>& devices)
{
    // The claimed count and the device list are separate, so a header can disagree with what
    // follows it. A failed ASSERT here leaves this helper only, and the calling test goes on.
    QVXKRPFile file;
    ASSERT_TRUE(file.OpenForRecording(path));
    std::vector<uint8_t> blob;
    KRPFileHdrSettings header;
    header.SetNumDevices(deviceCount);
    ASSERT_TRUE(header.WriteBlob(blob));
    file.WriteBlock(KRP_FILE_HEADER, blob);
    EnvSettings environment;
    ASSERT_TRUE(environment.WriteBlob(blob));
    file.WriteBlock(KRP_ENV_SETTINGS, blob);
    for (const RecordedDevice& device : devices)
    {
        KRPDevHdrSettings deviceHeader;
        deviceHeader.SetDevIdx(device.index);
        deviceHeader.SetHwType(device.hwType);
        ASSERT_TRUE(deviceHeader.WriteBlob(blob));
        file.WriteBlock(KRP_DEVICE_HEADER, blob);
    }
    file.Close(false);
}

// The clock stays installed until the caller passes nullptr to QVXSetSteadyClock, which it does
// after its boss is gone. The returned pointer lets the test move time.
std::shared_ptr<QVXTestSteadyClock> InstallSteadyClock()
{
    auto clock = std::make_shared<QVXTestSteadyClock>();
    QVXSetSteadyClock(clock);
    return clock;
}
} // namespace

TEST_F(QVXVKTRBossTest, AttachFillsTheLowestEmptySlot)
{
    QVXVKTRBoss boss(MakeTestDevice);
    EXPECT_EQ(boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1)), 0);
    EXPECT_EQ(boss.AttachDevice(HARDWARE_TYPE(29), HARDWARE_COM_PORT(2)), 1);
    EXPECT_EQ(boss.AttachDevice(HARDWARE_TYPE(1), HARDWARE_COM_PORT(0)), 2);
    // Leaves slot 1 empty between two used ones; the next attach goes there and not to index 3.
    boss.DetachDevice(1);
    EXPECT_EQ(boss.GetDeviceHwType(1), 0);
    EXPECT_EQ(boss.AttachDevice(HARDWARE_TYPE(50), HARDWARE_COM_PORT(3)), 1);
    // A null from the factory gives -1 and takes up no slot, so the count below is still 3.
    EXPECT_EQ(boss.AttachDevice(HARDWARE_TYPE(12), HARDWARE_COM_PORT(3)), -1);
    EXPECT_EQ(boss.GetDeviceCount(), 3);
}

TEST_F(QVXVKTRBossTest, BadDeviceIndexesAreReportedEmptySlotsAreNot)
{
    QVXVKTRBoss boss(MakeTestDevice);
    boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1));
    boss.AttachDevice(HARDWARE_TYPE(29), HARDWARE_COM_PORT(1));
    // Slot 0 stays in range after the detach, so asking for it answers 0 without a report, while
    // -1 and 2 lie outside the two slots.
    boss.DetachDevice(0);
    QVXCapturedReports reports;
    EXPECT_EQ(boss.GetDeviceHwType(0), 0);
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(boss.GetDeviceHwType(-1), 0);
    EXPECT_EQ(boss.GetDeviceHwType(2), 0);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid device index: -1.", "Invalid device index: 2."}));
}

TEST_F(QVXVKTRBossTest, DeviceNamesFollowTheMask)
{
    QVXVKTRBoss boss(MakeTestDevice);
    boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1));
    boss.AttachDevice(HARDWARE_TYPE(48), HARDWARE_COM_PORT(1));
    boss.AttachDevice(HARDWARE_TYPE(54), HARDWARE_COM_PORT(1));
    // Mask 5 is binary 101, so devices 0 and 2 are listed and device 1 is skipped. A detached slot
    // still adds its newline.
    EXPECT_EQ(boss.GetDeviceNames(5), "Nonin 7500/9700\nANT HR\n");
    boss.DetachDevice(2);
    EXPECT_EQ(boss.GetDeviceNames(5), "Nonin 7500/9700\n\n");
}

TEST_F(QVXVKTRBossTest, ConnectLogsOnceAndLoggingOffWritesNoFile)
{
    {
        QVXVKTRBoss boss(MakeTestDevice);
        boss.GetLogSettings().SetInt(0, 100);
        // A boss made later starts with the stored settings, so logging is on in the next scope.
        boss.StoreRegistry();
    }
    {
        QVXVKTRBoss boss(MakeTestDevice);
        ASSERT_TRUE(boss.IsLoggingOn());
        int index = boss.AttachDevice(HARDWARE_TYPE(5), HARDWARE_COM_PORT(3));
        EXPECT_TRUE(boss.ConnectDevice(index));
        EXPECT_TRUE(boss.ConnectDevice(index));
        boss.WriteLog();
        std::string log = QVXReadWholeFile(boss.GetLogFilePath());
        EXPECT_NE(log.find(" attached as Dev0\n"), std::string::npos);
        // The entry joins the device number, the model text, the serial range of type 5 and the
        // port. Connecting a second time succeeds without another entry, which the search from
        // first + 1 confirms.
        EXPECT_NE(
            log.find(" Dev0 " + GetHwTypeName(HARDWARE_TYPE(5), false) + "-001-299 COM3 is connected\n"),
            std::string::npos);
        size_t first = log.find("is connected");
        EXPECT_EQ(log.find("is connected", first + 1), std::string::npos);
        boss.GetLogSettings().SetInt(0, 0);
        boss.StoreRegistry();
    }
    std::string path;
    {
        QVXVKTRBoss boss(MakeTestDevice);
        EXPECT_FALSE(boss.IsLoggingOn());
        path = boss.GetLogFilePath();
        // The earlier scope left a log at this path. With that removed, a file found after this
        // boss is gone would have to be its own.
        std::remove(path.c_str());
        boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(5), HARDWARE_COM_PORT(3)));
    }
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST_F(QVXVKTRBossTest, EnvironmentComesFromTheFirstDeviceThatMeasuresIt)
{
    QVXVKTRBoss boss(MakeTestDevice);
    boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1)));
    double t, p, h;
    boss.GetEnvironment(t, p, h);
    // The simulator here has no environment sensors, so the update answers false and must leave
    // the earlier values untouched.
    EXPECT_FALSE(boss.UpdateEnvironmentFromDevices());
    double t2, p2, h2;
    boss.GetEnvironment(t2, p2, h2);
    EXPECT_EQ(std::vector<double>({t, p, h}), std::vector<double>({t2, p2, h2}));

    QVXSimConfig weather;
    weather.envSensors = {true, true, true};
    QVXSimIOManScope station({"QVXStationIOMan"}, weather);
    QVXVKTRBoss boss2(
        [](HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index) -> std::unique_ptr<QVXVKTR>
        {
            struct Station : QVXVKTR
            {
                Station(HARDWARE_TYPE t, HARDWARE_COM_PORT p, int i) : QVXVKTR(t, p, i)
                {
                    CreateIOMan("QVXStationIOMan");
                }
                ~Station() override { DeleteIOMan(); }
            };
            return std::make_unique<Station>(type, port, index);
        });
    boss2.ConnectDevice(boss2.AttachDevice(HARDWARE_TYPE(50), HARDWARE_COM_PORT(1)));
    EXPECT_TRUE(boss2.UpdateEnvironmentFromDevices());
    EXPECT_EQ(station.made.at(0)->environmentReads, 1);
    boss2.GetEnvironment(t, p, h);
    EXPECT_EQ(std::vector<double>({t, p, h}), std::vector<double>({21.0, 750.0, 40.0}));
}

TEST_F(QVXVKTRBossTest, ChannelsAreCountedOnceAndBlockDisconnecting)
{
    QVXVKTRBoss boss(MakeTestDevice);
    boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(5), HARDWARE_COM_PORT(1)));
    boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(2)));
    EXPECT_TRUE(boss.ActivateChannel(CHAN_Flow));
    EXPECT_TRUE(boss.ActivateChannel(CHAN_Flow));
    EXPECT_EQ(boss.GetActiveChannelTotal(), 1);
    QVXCapturedReports reports;
    // Refused while a channel is active; the same call goes through once the channels are
    // deactivated.
    boss.DisconnectDevice(1);
    EXPECT_TRUE(boss.GetDevice(1)->IsConnected());
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{"Cannot detach a VKTR device while channels are active!"});
    boss.DeactivateAllChannels();
    boss.DisconnectDevice(1);
    EXPECT_FALSE(boss.GetDevice(1)->IsConnected());
}

TEST_F(QVXVKTRBossTest, CalibrationAccessNeedsAnActiveChannel)
{
    QVXVKTRBoss boss(MakeTestDevice);
    boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(5), HARDWARE_COM_PORT(1)));
    QVXCapturedReports reports;
    // Volume is on no device and gives the neutral gain 1.0 without a report. Flow exists but is
    // not active, so it gives 1.0 along with one.
    EXPECT_EQ(boss.GetChannelGain(CHAN_Volume, 0.0), 1.0);
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(boss.GetChannelGain(CHAN_Flow, 0.0), 1.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Channel Flow must first be activated!"});
    boss.ActivateChannel(CHAN_Flow);
    boss.SetChannelGains(CHAN_Flow, {2.5});
    EXPECT_EQ(boss.GetChannelGain(CHAN_Flow, 0.0), 2.5);
}

TEST_F(QVXVKTRBossTest, InterlockedPartnersGoOffFirstAndOnlyTheRequestIsLogged)
{
    {
        QVXVKTRBoss boss(MakeTestDevice);
        boss.GetLogSettings().SetInt(0, 100);
        boss.GetLogSettings().SetString(3, "*");
        boss.StoreRegistry();
    }
    QVXVKTRBoss boss(MakeTestDevice);
    boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(5), HARDWARE_COM_PORT(1)));
    ASSERT_TRUE(boss.SetSwitch(IOSW_CPXCalGas, true));
    // Switching CPXAir on turns CPXCalGas off by itself. The log shows no CPXCalGas OFF, since
    // that change was not asked for. MeasBP has no output, so its request fails and leaves no
    // entry either.
    ASSERT_TRUE(boss.SetSwitch(IOSW_CPXAir, true));
    EXPECT_FALSE(boss.GetSwitchState(IOSW_CPXCalGas));
    EXPECT_TRUE(boss.GetSwitchState(IOSW_CPXAir));
    EXPECT_TRUE(boss.SetSwitch(IOSW_CPXAir, false));
    EXPECT_FALSE(boss.SetSwitch(IOSW_MeasBP, true));
    boss.WriteLog();
    std::string log = QVXReadWholeFile(boss.GetLogFilePath());
    EXPECT_NE(log.find(" CPXCalGas ON \n"), std::string::npos);
    EXPECT_NE(log.find(" CPXAir ON \n"), std::string::npos);
    EXPECT_EQ(log.find("CPXCalGas OFF"), std::string::npos);
    EXPECT_EQ(log.find("MeasBP"), std::string::npos);
}

TEST_F(QVXVKTRBossTest, OnlyParticipatingDevicesStart)
{
    QVXVKTRBoss boss(MakeTestDevice);
    for (int i = 0; i < 3; ++i)
        boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(5), HARDWARE_COM_PORT(i + 1)));
    QVXCapturedReports reports;
    EXPECT_FALSE(boss.StartSampling());
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"No channels activated for sampling!"});
    // Device 0 starts too, although no channel was activated on it, while device 1 stays idle.
    ASSERT_TRUE(boss.ActivateChannelOnDevice(2, CHAN_Flow));
    ASSERT_TRUE(boss.StartSampling());
    EXPECT_EQ(Sim(0).startCount, 1);
    EXPECT_EQ(Sim(1).startCount, 0);
    EXPECT_EQ(Sim(2).startCount, 1);
    boss.StopSampling();
}

TEST_F(QVXVKTRBossTest, ReadySamplesAreTheSmallestCountAndSilentDevicesAreMasked)
{
    auto clock = InstallSteadyClock();
    {
        // The scope ends the boss before the test clock is taken out.
        QVXVKTRBoss boss(MakeTestDevice);
        boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(5), HARDWARE_COM_PORT(1)));
        boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(5), HARDWARE_COM_PORT(2)));
        boss.ActivateChannelOnDevice(0, CHAN_Flow);
        boss.ActivateChannelOnDevice(1, CHAN_Flow);
        QVXThreadMessageQueue consumer;
        ASSERT_TRUE(boss.StartSampling(&consumer, 1234));
        // The thread waits on device 0 first, so device 1's frames are all
        // there when it gets to it.
        Sim(1).Generate(3);
        // Three frames against five: the message carries the smaller count, 3, and lParam is 0
        // because both devices delivered.
        Sim(0).Generate(5);
        QVXThreadMessage message;
        ASSERT_TRUE(consumer.Wait(-1, message));
        EXPECT_EQ(message.id, 1234u);
        EXPECT_EQ(message.wParam, 3u);
        EXPECT_EQ(message.lParam, 0);

        // The consumer reads three samples; the channels move on after the
        // first two acknowledgements, the third releases the thread.
        int error = -1;
        // After this wait the channels stand on the first sample, and an acknowledgement moves
        // them by one, from 0.0 to 0.01.
        ASSERT_TRUE(boss.WaitForDataReady(25, error));
        EXPECT_EQ(error, 0);
        EXPECT_DOUBLE_EQ(boss.GetChannelValue(CHAN_Flow), 0.0);
        boss.DataAcknowledged();
        EXPECT_DOUBLE_EQ(boss.GetChannelValue(CHAN_Flow), 0.01);
        boss.DataAcknowledged();
        EXPECT_EQ(boss.GetReadySamples(), 1);
        // Device 1 has nothing left: the next cycle reports it silent once
        // its budget is spent.
        boss.DataAcknowledged();
        // Time moves only here, half a second a turn, because the test cannot see when the thread
        // starts its wait; a single jump might come too early.
        while (!consumer.Wait(0, message))
            clock->Advance(std::chrono::milliseconds(500));
        EXPECT_EQ(message.wParam, 0u);
        // Bit 1 stands for device 1. Device 0 still holds 5 - 3 = 2 frames, so it is not masked.
        EXPECT_EQ(message.lParam, 2);
        boss.StopSampling();
    }
    QVXSetSteadyClock(nullptr);
}

TEST_F(QVXVKTRBossTest, StoppingInTheMiddleOfAWaitDoesNotWaitItOut)
{
    // The test clock never moves: a stop that waited for the budget would
    // never return.
    auto clock = InstallSteadyClock();
    {
        QVXVKTRBoss boss(MakeTestDevice);
        boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(5), HARDWARE_COM_PORT(1)));
        boss.ActivateChannel(CHAN_Flow);
        QVXThreadMessageQueue consumer;
        ASSERT_TRUE(boss.StartSampling(&consumer, 7));
        boss.StopSampling();
        EXPECT_FALSE(boss.IsSampling());
        // A stopped wait posts no message, so the queue holds nothing stale for the next run.
        EXPECT_EQ(consumer.Count(), 0);
        // And sampling starts again on the same thread.
        ASSERT_TRUE(boss.StartSampling(&consumer, 7));
        Sim(0).Generate(2);
        QVXThreadMessage message;
        ASSERT_TRUE(consumer.Wait(-1, message));
        EXPECT_EQ(message.wParam, 2u);
        boss.StopSampling();
    }
    QVXSetSteadyClock(nullptr);
}

TEST_F(QVXVKTRBossTest, AcknowledgingWhileIdleIsReported)
{
    QVXVKTRBoss boss(MakeTestDevice);
    QVXCapturedReports reports;
    boss.DataAcknowledged();
    QVXCapturedReports more;
    boss.SetSampleFrequency(200);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Not sampling!"});
    // Setting the frequency and asking for the rate without a main device raise one report between
    // them.
    EXPECT_EQ(boss.GetMainDeviceSampleRate(), 0);
    EXPECT_EQ(more.Messages(), std::vector<std::string>{"Main device not connected!"});
}

TEST_F(QVXVKTRBossTest, ARecordedSessionPlaysBackSampleForSample)
{
    QVXTestFolder folder;
    std::string path = folder.File("session.krp");
    std::vector<std::pair<double, double>> recorded;
    {
        QVXVKTRBoss boss(MakeTestDevice);
        boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(5), HARDWARE_COM_PORT(1)));
        boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(2)));
        // Each device gets its own curve, so swapped devices or shifted frames would change the
        // pairs. MouthPr is in slot 1, so its raw value in frame n is n * 0.5 - 1.
        Sim(0).SetGenerator([](int frame, int slot) { return std::sin(frame * 0.1) + slot; });
        Sim(1).SetGenerator([](int frame, int slot) { return frame * 0.5 - slot; });
        boss.ActivateChannelOnDevice(0, CHAN_Flow);
        boss.ActivateChannelOnDevice(1, CHAN_MouthPr);
        boss.SetChannelGains(CHAN_Flow, {1.5});
        QVXKRPFile file;
        ASSERT_TRUE(file.OpenForRecording(path));
        ASSERT_TRUE(boss.SetRecordPlaybackFile(&file));
        QVXThreadMessageQueue consumer;
        ASSERT_TRUE(boss.StartSampling(&consumer, 1));
        for (int block = 0; block < 3; ++block)
        {
            // Device 1 is filled first because the thread waits on device 0 first. In the other
            // order the thread might get to device 1 while it was still empty.
            Sim(1).Generate(4);
            Sim(0).Generate(4);
            QVXThreadMessage message;
            ASSERT_TRUE(consumer.Wait(-1, message));
            ASSERT_EQ(message.wParam, 4u);
            int error = 0;
            ASSERT_TRUE(boss.WaitForDataReady(1000, error));
            for (int sample = 0; sample < 4; ++sample)
            {
                recorded.emplace_back(boss.GetChannelValue(CHAN_Flow),
                                      boss.GetDevice(1)->GetChannel(CHAN_MouthPr)->GetValue());
                // The values are read before this call, which moves the channels to the next
                // sample. The fourth one lets the thread go on to the next block.
                boss.DataAcknowledged();
            }
        }
        boss.StopSampling();
        // The boss lets go of the file while it is still open. file is declared after boss and is
        // destroyed before it, so the boss must not be left holding it.
        boss.SetRecordPlaybackFile(nullptr);
        ASSERT_TRUE(file.Close(false));
    }
    QVXVKTRBoss player(MakeTestDevice);
    QVXKRPFile file;
    ASSERT_TRUE(file.OpenForPlayback(path));
    ASSERT_TRUE(player.SetRecordPlaybackFile(&file));
    // No device was attached by hand: playback built both from the headers in the file, with their
    // indexes and types.
    ASSERT_EQ(player.GetDeviceCount(), 2);
    EXPECT_EQ(player.GetDeviceHwType(1), 25);
    player.ConnectDevice(0);
    player.ConnectDevice(1);
    player.ActivateChannelOnDevice(0, CHAN_Flow);
    player.ActivateChannelOnDevice(1, CHAN_MouthPr);
    player.SetChannelGains(CHAN_Flow, {1.5});
    ASSERT_TRUE(player.StartSampling());
    int type = 0;
    std::vector<uint8_t> data;
    // Hands over the remaining blocks until a read fails, normally at the end of the file, before
    // the first sample is looked at.
    while (file.ReadBlock(type, data))
        player.PlaybackDataBlock(type, data, 0, 0);
    std::vector<std::pair<double, double>> played;
    // Brings the channels to the first sample; from then on DataAcknowledged moves them.
    player.UpdateChannels();
    while (played.size() < recorded.size() && player.GetDevice(0)->IsDataReady())
    {
        played.emplace_back(player.GetChannelValue(CHAN_Flow),
                            player.GetDevice(1)->GetChannel(CHAN_MouthPr)->GetValue());
        player.DataAcknowledged();
    }
    // Compares 3 * 4 = 12 pairs with exact equality, so the samples must come back without any
    // rounding.
    EXPECT_EQ(played, recorded);
    player.StopSampling();
    player.SetRecordPlaybackFile(nullptr);
}

TEST_F(QVXVKTRBossTest, PlaybackRefusesAForeignFirstBlockAndAnOccupiedSlot)
{
    QVXTestFolder folder;
    std::string path = folder.File("bad.krp");
    {
        QVXKRPFile file;
        ASSERT_TRUE(file.OpenForRecording(path));
        // A recording must open with the file header; this one starts with another block type, so
        // playback is refused and no device is created.
        file.WriteBlock(KRP_ENV_SETTINGS, {0});
        file.Close(false);
    }
    QVXVKTRBoss boss(MakeTestDevice);
    QVXKRPFile file;
    ASSERT_TRUE(file.OpenForPlayback(path));
    EXPECT_FALSE(boss.SetRecordPlaybackFile(&file));
    EXPECT_EQ(boss.GetDeviceCount(), 0);
    boss.SetRecordPlaybackFile(nullptr);
    file.Close(false);

    {
        QVXVKTRBoss recorder(MakeTestDevice);
        recorder.ConnectDevice(recorder.AttachDevice(HARDWARE_TYPE(5), HARDWARE_COM_PORT(1)));
        ASSERT_TRUE(file.OpenForRecording(path));
        // Giving the file to a boss with a connected device is enough to get a device header into
        // it; no sampling is needed.
        ASSERT_TRUE(recorder.SetRecordPlaybackFile(&file));
        recorder.SetRecordPlaybackFile(nullptr);
        file.Close(false);
    }
    QVXVKTRBoss occupied(MakeTestDevice);
    // Type 25 already sits in slot 0, where the recording wants its type 5 device.
    occupied.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1));
    ASSERT_TRUE(file.OpenForPlayback(path));
    QVXCapturedReports reports;
    EXPECT_FALSE(occupied.SetRecordPlaybackFile(&file));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Device attached with a different index!"});
    occupied.SetRecordPlaybackFile(nullptr);
}

TEST_F(QVXVKTRBossTest, PlaybackRefusesForgedDeviceHeaders)
{
    // Indexes 0 to 32 make 33 devices, one more than a 32-bit mask has room for.
    std::vector<RecordedDevice> tooMany;
    for (int index = 0; index < 33; ++index)
        tooMany.push_back({index, 25});
    // Each case must end in exactly one report and a boss without devices. In the first the count
    // agrees with the list but the factory has no device for the type; the other two are refused
    // for their count.
    struct Case
    {
        const char* name;
        int deviceCount;
        std::vector<RecordedDevice> devices;
        std::string report;
    } cases[] = {
        {"type without a device class at index -1",
         1,
         {{-1, 12}},
         "Cannot create device of hardware type 12 for playback!"},
        {"more devices than a mask holds", 33, tooMany, "Invalid number of devices in playback file: 33."},
        {"negative device count", -1, {}, "Invalid number of devices in playback file: -1."},
    };
    QVXTestFolder folder;
    for (const Case& forged : cases)
    {
        SCOPED_TRACE(forged.name);
        std::string path = folder.File("forged.krp");
        WriteForgedPlaybackFile(path, forged.deviceCount, forged.devices);
        QVXVKTRBoss boss(MakeTestDevice);
        QVXKRPFile file;
        ASSERT_TRUE(file.OpenForPlayback(path));
        QVXCapturedReports reports;
        EXPECT_FALSE(boss.SetRecordPlaybackFile(&file));
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{forged.report});
        EXPECT_EQ(boss.GetDeviceCount(), 0);
        boss.SetRecordPlaybackFile(nullptr);
    }
}
