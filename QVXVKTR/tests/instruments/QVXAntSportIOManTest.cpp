/*
 * Tests a heart-rate input manager in two ways: by handing records straight to ProcessInput, and
 * by letting its reader thread talk to a fake ANT stick. The stick's state is shared between test
 * and manager, so a test can inject beats and look at the messages sent. Open comes first, then
 * StartSampling to stream or StartIdle to pair, then the matching stop. Time comes from a test
 * clock, which stands still unless a test moves it.
 */
#include "QVXAntSportIOMan.h"

#include "QVXAntFakeStick.h"
#include "QVXSerialInstrumentFixture.h"
#include "QVXVKTRDefs.h"

#include "QVXCapturedReports.h"
#include "QVXSettingsHive.h"
#include "QVXTestFolder.h"

namespace
{
using Message = std::pair<uint8_t, std::vector<uint8_t>>;

// Makes GetNewestVolts callable from the tests and replaces the real stick. The factory captures
// the shared state by value, so each stick it creates works on the same state, and that state
// outlives any single stick.
class HeartRateProbe : public QVXAntSportIOMan
{
public:
    HeartRateProbe(QVXHwSetupSettings* setup, std::shared_ptr<QVXAntFakeStick::State> stick)
        : QVXAntSportIOMan(0, 0, 1, setup, [stick] { return std::make_unique<QVXAntFakeStick>(stick); })
    {
    }
    using QVXIOMan::GetNewestVolts;
};

// Builds a record with the event in byte 1, the beat count in byte 9 and the heart rate in byte
// 10. The leading 9 is the length that ProcessInput accepts. Larger numbers are cut to one byte by
// the casts.
std::vector<uint8_t> Record(int event, int beatCount, int heartRate)
{
    return {9, uint8_t(event), 0, 4, 0, 0, 0, 0, 0, uint8_t(beatCount), uint8_t(heartRate)};
}

class QVXAntSportIOManTest : public QVXSerialInstrumentFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the entries must exist before the paired number is
        // stored in one of them.
        QVXSerialInstrumentFixture::SetUp();
        setup.AddEntries();
        setup.SetString(HWS_PairedDevID, "4660");
        ASSERT_TRUE(QVXMachineSettings()->SetValue(QVXAntSportIOMan::NETWORK_KEY_PATH,
                                                   QVXAntSportIOMan::NETWORK_KEY_NAME,
                                                   QVXSettingsValue::String("B9 A5 21 FB BD 72 C3 45")));
    }

    bool Shows(double heartRate) { return ioMan->GetNewestVolts(0) == heartRate; }

    QVXFreshSettings settings;
    QVXHwSetupSettings setup;
    std::shared_ptr<QVXAntFakeStick::State> stick = std::make_shared<QVXAntFakeStick::State>();
    // Declared last because it takes the address of setup and a share of stick; being destroyed
    // first, it never outlives the settings it points to.
    std::unique_ptr<HeartRateProbe> ioMan = std::make_unique<HeartRateProbe>(&setup, stick);
};

TEST_F(QVXAntSportIOManTest, RecordsGiveTheHeartRateUntilTheBeatCountStops)
{
    ioMan->SetInputActive(0, true, true);
    const std::vector<uint8_t> first = Record(154, 17, 72);
    EXPECT_TRUE(ioMan->ProcessInput(0, 0, 0, &first));
    EXPECT_EQ(ioMan->GetNewestVolts(0), 72.0);

    // The same beat count 16 s later: the sensor is lost.
    clock->Advance(std::chrono::seconds(16));
    const std::vector<uint8_t> same = Record(155, 17, 72);
    EXPECT_TRUE(ioMan->ProcessInput(0, 0, 0, &same));
    EXPECT_EQ(ioMan->GetNewestVolts(0), 0.0);
    // A changed beat count brings the rate back at once, with no need to open the channel again.
    const std::vector<uint8_t> next = Record(156, 18, 75);
    EXPECT_TRUE(ioMan->ProcessInput(0, 0, 0, &next));
    EXPECT_EQ(ioMan->GetNewestVolts(0), 75.0);

    // Reception failures clear it only once the count stood still long enough.
    const std::vector<uint8_t> failure = Record(2, 0, 0);
    EXPECT_TRUE(ioMan->ProcessInput(0, 0, 0, &failure));
    EXPECT_EQ(ioMan->GetNewestVolts(0), 75.0);
    // Counted from the last change of the beat count, so 15 s without a new beat is already long
    // enough.
    clock->Advance(std::chrono::seconds(15));
    EXPECT_TRUE(ioMan->ProcessInput(0, 0, 0, &failure));
    EXPECT_EQ(ioMan->GetNewestVolts(0), 0.0);

    // A search time-out, a record of the wrong length and an empty one.
    const std::vector<uint8_t> timeout = Record(1, 0, 0);
    EXPECT_FALSE(ioMan->ProcessInput(0, 0, 0, &timeout));
    // As many bytes as a good record; the leading 8 alone makes it wrong. Had it been accepted, 80
    // would show below.
    const std::vector<uint8_t> wrongLength = {8, 154, 0, 4, 0, 0, 0, 0, 0, 19, 80};
    EXPECT_FALSE(ioMan->ProcessInput(0, 0, 0, &wrongLength));
    const std::vector<uint8_t> empty;
    EXPECT_FALSE(ioMan->ProcessInput(0, 0, 0, &empty));
    EXPECT_EQ(ioMan->GetNewestVolts(0), 0.0);
}

TEST_F(QVXAntSportIOManTest, TheHeartRateChannelIsInputZero)
{
    EXPECT_EQ(ioMan->GetInputIndex(CHAN_HR), 0);
    EXPECT_EQ(ioMan->GetInputIndex(CHAN_SPO2Pct), -1);
    EXPECT_EQ(ioMan->GetNativeRate(), 4);
    // No SetInputActive came before: preparing alone leaves the single input active.
    EXPECT_EQ(ioMan->PrepareActiveInputs(), 1);
    EXPECT_TRUE(ioMan->IsInputActive(0));
}

TEST_F(QVXAntSportIOManTest, SamplingOpensThePairedSensorsChannelAndStreamsItsHeartRate)
{
    ASSERT_TRUE(ioMan->Open());
    ASSERT_TRUE(ioMan->StartSampling());
    EXPECT_TRUE(ioMan->IsConnected());
    const std::vector<Message> sent = stick->Sent();
    // An assertion, because the checks below index up to message 7.
    ASSERT_GE(sent.size(), 8u);
    EXPECT_EQ(sent[0], (Message{0x4A, {0}}));
    EXPECT_EQ(sent[1], (Message{0x46, {0, 0xB9, 0xA5, 0x21, 0xFB, 0xBD, 0x72, 0xC3, 0x45}}));
    // The paired number goes out low byte first: 4660 is 0x1234, hence 0x34, 0x12. 120 is the
    // device type.
    EXPECT_EQ(sent[3], (Message{0x51, {0, 0x34, 0x12, 120, 0}}));
    EXPECT_EQ(sent[7], (Message{0x4B, {0}}));

    stick->InjectHeartRate(17, 72);
    // The reader thread publishes the value, so the test has to wait for it.
    EXPECT_TRUE(Eventually([&] { return Shows(72); }));
    stick->InjectHeartRate(18, 74);
    stick->InjectHeartRate(19, 76);
    // Only the newest value counts; 74 may be replaced before anyone looks.
    EXPECT_TRUE(Eventually([&] { return Shows(76); }));

    ioMan->StopSampling();
    EXPECT_FALSE(ioMan->IsSampling());
    EXPECT_FALSE(stick->open);
    // The stop ends with the same message that began the start.
    EXPECT_EQ(stick->Sent().back(), (Message{0x4A, {0}}));
}

TEST_F(QVXAntSportIOManTest, PairingStoresTheSensorsNumberAndPublishesNoHeartRate)
{
    stick->deviceNumber = 4661;
    ASSERT_TRUE(ioMan->Open());
    ASSERT_TRUE(ioMan->StartIdle());
    EXPECT_TRUE(ioMan->IsPairing());
    // Any sensor: device number 0, the pairing bit on the device type.
    EXPECT_EQ(stick->Sent()[3], (Message{0x51, {0, 0, 0, 0xF8, 0}}));

    stick->InjectHeartRate(17, 72);
    // A beat alone does not tell which sensor sent it, so the manager asks for the channel's ID,
    // message 0x51. The number is known only once the answer arrives, hence the wait below.
    EXPECT_EQ(stick->Sent().back(), (Message{0x4D, {0, 0x51}}));
    EXPECT_TRUE(Eventually([&] { return ioMan->GetPairedDevice() == 4661; }));
    // The 72 was received, but while pairing it is not published.
    EXPECT_EQ(ioMan->GetNewestVolts(0), 0.0);
    // The reader thread leaves the set-up alone; the stop stores the find.
    EXPECT_EQ(setup.GetString(HWS_PairedDevID), "4660");

    ioMan->StopIdle();
    EXPECT_FALSE(ioMan->IsPairing());
    EXPECT_FALSE(ioMan->IsSampling());
    EXPECT_EQ(setup.GetString(HWS_PairedDevID), "4661");
}

TEST_F(QVXAntSportIOManTest, WithoutANetworkKeyTheStartSaysSoAndSendsNone)
{
    ASSERT_TRUE(QVXMachineSettings()->SetValue(QVXAntSportIOMan::NETWORK_KEY_PATH,
                                               QVXAntSportIOMan::NETWORK_KEY_NAME,
                                               QVXSettingsValue::String("")));
    std::array<uint8_t, 8> key{};
    EXPECT_FALSE(QVXAntSportIOMan::ReadNetworkKey(key));
    // Fourteen hex digits make seven bytes, one short of the eight a key needs, so it is refused
    // whole.
    ASSERT_TRUE(QVXMachineSettings()->SetValue(QVXAntSportIOMan::NETWORK_KEY_PATH,
                                               QVXAntSportIOMan::NETWORK_KEY_NAME,
                                               QVXSettingsValue::String("B9A521FBBD72C3")));
    EXPECT_FALSE(QVXAntSportIOMan::ReadNetworkKey(key));

    QVXCapturedReports reports;
    ASSERT_TRUE(ioMan->Open());
    // A missing key does not fail the start: the user is told once, and no key message (0x46) goes
    // out.
    ASSERT_TRUE(ioMan->StartSampling());
    for (const Message& message : stick->Sent())
        EXPECT_NE(message.first, 0x46);
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{"The ANT network key is not set: no ANT+ sensor can be heard."});
    ioMan->StopSampling();
}

TEST_F(QVXAntSportIOManTest, AStickThatCannotBeReachedFailsTheStartAfterTheAcknowledgementWait)
{
    stick->reachable = false;
    // Opening succeeds even with the stick out of reach; the failure shows at the start.
    ASSERT_TRUE(ioMan->Open());
    // The clock runs once the reader has tried the stick, so that only the
    // acknowledgement's wait runs out.
    EXPECT_FALSE(
        WhileClockRuns([&] { return ioMan->StartSampling(); }, 500, [&] { return stick->initCalls > 0; }));
    EXPECT_FALSE(ioMan->IsSampling());
    // The reader ends by itself after the failure, at a moment of its own, so this has to be
    // waited for.
    EXPECT_TRUE(Eventually([&] { return !ioMan->IsReaderRunning(); }));

    // Reachable again: a new open starts a new reader.
    stick->reachable = true;
    ASSERT_TRUE(ioMan->Open());
    EXPECT_TRUE(ioMan->StartSampling());
    ioMan->StopSampling();
}
} // namespace
