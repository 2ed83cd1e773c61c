/*
 * Checks an ANT port twice over: against a fake stick whose shared state the test reads and alters
 * directly, and against a simulator at the far end of a serial line. Commands go from the port
 * through a stick object as framed messages. Answers and sensor data come back the same way and
 * end up as 11-byte records in the port's read ring. The port wants Setup, then Open, then
 * OpenChannel, and the tests keep that order except where a refusal is the point. The byte values
 * expected from the fake stick and from the line are the same, so the two halves confirm each
 * other.
 */
#include "QVXANTComm.h"

#include "QVXAntFakeStick.h"
#include "QVXAntSerialStick.h"
#include "QVXAntStickSim.h"
#include "QVXEvent.h"
#include "QVXSerialInstrumentFixture.h"

#include "QVXCapturedReports.h"
#include "QVXTestFolder.h"

#include <fstream>
#include <sstream>

namespace
{
using Message = std::pair<uint8_t, std::vector<uint8_t>>;

const uint8_t testKey[8] = {0xB9, 0xA5, 0x21, 0xFB, 0xBD, 0x72, 0xC3, 0x45};

// The port owns the fake stick, while the test keeps the shared state behind it. That is how a
// test can inject messages and look at what was sent after the stick itself has been moved away.
// The state must stay declared before the port, because the port's initializer uses it.
class QVXANTCommTest : public QVXSerialInstrumentFixture
{
protected:
    std::shared_ptr<QVXAntFakeStick::State> stick = std::make_shared<QVXAntFakeStick::State>();
    QVXANTComm port{std::make_unique<QVXAntFakeStick>(stick)};

    // A failed assertion in here leaves only this helper, not the calling test, so later failures
    // in a test may stem from a port that never opened.
    void OpenWithChannel()
    {
        ASSERT_TRUE(port.Setup(50000));
        ASSERT_TRUE(port.Open(0, ""));
        ASSERT_EQ(port.OpenChannel(0, 0, 4660, false, 120, 57, 8070), 0);
    }
};

TEST(QVXAntFrameTest, MessagesCarryTheirLengthAndAnXorChecksum)
{
    // The checksum covers the start byte too: A4 ^ 03 = A7, A7 ^ 42 = E5, and the three zeros
    // change nothing.
    EXPECT_EQ(QVXAnt::Frame(0x42, {0, 0, 0}), (std::vector<uint8_t>{0xA4, 3, 0x42, 0, 0, 0, 0xE5}));

    // Noise, a cut-off message, a bad checksum and a length beyond the
    // protocol are skipped; the good messages around them are found.
    std::vector<uint8_t> stream = {0x00, 0x13, 0xA4, 0x03, 0x40};
    // The right checksum would be EE. The cut-off message before it announces three payload bytes,
    // so a reader that keeps counting takes A4 01 4B as that payload and 00 as the checksum, where
    // 09 would be due. Either way nothing valid comes out.
    const std::vector<uint8_t> bad = {0xA4, 1, 0x4B, 0, 0x00};
    // Only 18 bytes follow this header. A reader that believed the length of 200 would wait for
    // more and swallow both good messages.
    const std::vector<uint8_t> tooLong = {0xA4, 200, 0x4E};
    const std::vector<uint8_t> good = QVXAnt::Frame(0x4E, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    stream.insert(stream.end(), bad.begin(), bad.end());
    stream.insert(stream.end(), tooLong.begin(), tooLong.end());
    stream.insert(stream.end(), good.begin(), good.end());
    const std::vector<uint8_t> second = QVXAnt::Frame(0x6F, {0x20});
    stream.insert(stream.end(), second.begin(), second.end());

    QVXAnt::FrameReader reader;
    std::vector<Message> found;
    for (uint8_t byte : stream)
        reader.Feed(byte, [&](uint8_t id, const std::vector<uint8_t>& payload)
                    { found.emplace_back(id, payload); });
    EXPECT_EQ(found, (std::vector<Message>{{0x4E, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, {0x6F, {0x20}}}));
    // A lower bound only: how many drops the damaged stretch counts as depends on where the reader
    // finds its footing again.
    EXPECT_GE(reader.GetDroppedCount(), 2);
}

TEST_F(QVXANTCommTest, OpeningAChannelSendsTheProfileAndPairingAsksForAnySensor)
{
    ASSERT_TRUE(port.Setup(50000));
    {
        QVXCapturedReports reports;
        // Both refusals return 0, just as success does, so the captured messages are what tells
        // them apart. Index 4 is the first one refused; index 3 is used further down.
        EXPECT_EQ(port.OpenChannel(0, 0, 1, false, 120, 57, 8070), 0);
        ASSERT_TRUE(port.Open(0, ""));
        EXPECT_EQ(port.OpenChannel(4, 0, 1, false, 120, 57, 8070), 0);
        EXPECT_EQ(reports.Messages(),
                  (std::vector<std::string>{"Comm device not open!", "Channel index 4 is invalid!"}));
    }
    // Without pairing, the top bit of the type is cleared: 0xF8 goes out as 0x78. The next call
    // pairs, so its device number 4660 is replaced by 0 and the bit is set, turning 120 (0x78)
    // into 0xF8. Two-byte values go low byte first: 4660 is 0x1234 and is sent as 34 12, 8070 is
    // 0x1F86 and is sent as 86 1F.
    EXPECT_EQ(port.OpenChannel(0, 0, 4660, false, 0xF8, 57, 8070), 0);
    EXPECT_EQ(port.OpenChannel(1, 0, 4660, true, 120, 57, 8070), 0);
    const std::vector<Message> expected = {
        {0x4A, {0}},     {0x42, {0, 0, 0}},       {0x51, {0, 0x34, 0x12, 0x78, 0}},
        {0x45, {0, 57}}, {0x43, {0, 0x86, 0x1F}}, {0x44, {0, 48}},
        {0x4B, {0}},     {0x42, {1, 0, 0}},       {0x51, {1, 0, 0, 0xF8, 0}},
        {0x45, {1, 57}}, {0x43, {1, 0x86, 0x1F}}, {0x44, {1, 48}},
        {0x4B, {1}},
    };
    // Comparing the whole list also proves that the two refused calls above sent nothing to the
    // stick.
    EXPECT_EQ(stick->Sent(), expected);

    // A refused step after the first gives the channel back.
    stick->codes[0x45] = 0x15;
    // The stick's own refusal code is handed back as the result, and the channel that was already
    // assigned is released by the last message.
    EXPECT_EQ(port.OpenChannel(2, 0, 7, false, 120, 57, 8070), 0x15);
    const std::vector<Message> sent = stick->Sent();
    EXPECT_EQ(sent.back(), (Message{0x41, {2}}));
    // Refused at once: nothing more than the assignment.
    stick->codes[0x42] = 0x15;
    // The count is taken after the refusal is set up, so exactly one more message means that
    // neither further steps nor a release followed.
    const size_t before = stick->Sent().size();
    EXPECT_EQ(port.OpenChannel(3, 0, 7, false, 120, 57, 8070), 0x15);
    EXPECT_EQ(stick->Sent().size(), before + 1);
}

TEST_F(QVXANTCommTest, DataEventsBecomeRecordsAndTheFirstAsksForTheSensorsId)
{
    // The number the fake stick gives when it is asked for the sensor's id. The port knows it only
    // after the first data, hence the 0 before the injection.
    stick->deviceNumber = 4660;
    OpenWithChannel();
    EXPECT_EQ(port.GetPairedDevice(0), 0);
    stick->InjectHeartRate(17, 72);
    // Events of a channel without events, and event codes not kept.
    stick->Inject(0x4E, {1, 9, 9, 9, 9, 9, 9, 9, 9});
    stick->Inject(0x40, {0, 1, 3});
    stick->Inject(0x40, {0, 1, 2});
    // The request follows from the data message. Of the four injected messages two count for
    // channel 0: the data and the event with code 2. The one with code 3 and the one for channel 1
    // leave no record.
    EXPECT_EQ(stick->Sent().back(), (Message{0x4D, {0, 0x51}}));
    EXPECT_EQ(port.GetPairedDevice(0), 4660);
    EXPECT_EQ(port.GetMessageCount(0), 2);

    std::vector<uint8_t> records(22);
    QVXEvent done;
    // Waiting records are read at once.
    EXPECT_EQ(port.StartRead(records.data(), 22, done), 22);
    // Both records take 11 bytes and begin with 9. The second byte is 154 for data and the event
    // code, here 2, otherwise. The injected pair 17 and 72 ends up in bytes 9 and 10.
    EXPECT_EQ(records,
              (std::vector<uint8_t>{9, 154, 0, 4, 0, 0, 0, 0, 0, 17, 72, 9, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A pending read completes when its record is there.
    EXPECT_EQ(port.StartRead(records.data(), 11, done), 0);
    EXPECT_FALSE(done.IsSet());
    stick->InjectHeartRate(18, 73);
    EXPECT_TRUE(done.IsSet());
    // The result is handed out once; asking again gives 0 until another read completes.
    EXPECT_EQ(port.GetIOResult(), 11);
    EXPECT_EQ(records[9], 18);
    EXPECT_EQ(port.GetIOResult(), 0);

    QVXCapturedReports reports;
    EXPECT_EQ(port.StartWrite(records.data(), 3, done), 0);
    EXPECT_EQ(port.GetPairedDevice(7), 0);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Writing to ANT device is not supported!",
                                                            "Channel index 7 is invalid!"}));
}

TEST_F(QVXANTCommTest, AFullRingIsReportedOnceAndStartsAgainEmpty)
{
    OpenWithChannel();
    stick->InjectHeartRate(1, 60);
    std::vector<uint8_t> bytes(11);
    QVXEvent done;
    // Taking 4 of the 11 bytes leaves 7, so that 744 further records fill the ring to the last
    // usable byte: 7 + 744 * 11 = 8191. Without this odd start, whole records would stop short of
    // the limit at 8184.
    ASSERT_EQ(port.StartRead(bytes.data(), 4, done), 4);
    for (int record = 0; record < 744; ++record)
        stick->InjectHeartRate(record, 60);
    ASSERT_EQ(port.GetInQueueCount(), 8191);

    QVXCapturedReports reports;
    stick->InjectHeartRate(2, 61);
    // The record that does not fit is lost together with all that was waiting, so reading resumes
    // on a record boundary with the next one.
    EXPECT_EQ(port.GetInQueueCount(), 0);
    stick->InjectHeartRate(3, 62);
    EXPECT_EQ(port.GetInQueueCount(), 11);
    // Enough for a second overrun: with the 11 bytes already there, the ring takes 743 more
    // records. The single message expected below shows that this one passes without a report.
    for (int record = 0; record < 800; ++record)
        stick->InjectHeartRate(record, 60);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"ANT Read ring buffer overrun detected!"});
}

TEST_F(QVXANTCommTest, OnlyOnePortAtATimeAndNoneWithoutSetup)
{
    ASSERT_TRUE(port.Setup(50000));
    QVXCapturedReports reports;
    QVXANTComm second(std::make_unique<QVXAntFakeStick>(std::make_shared<QVXAntFakeStick::State>()));
    // A second object can be made; its Setup is what gets refused. Open then fails for its own
    // reason, a missing Setup, which gives the second message.
    EXPECT_FALSE(second.Setup(50000));
    EXPECT_FALSE(second.Open(0, ""));
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Can't have more than one ANTComm object!",
                                        "Setup() not successfully called prior to opening device!"}));
}

TEST_F(QVXANTCommTest, TheNetworkKeyReachesTheStickButNeverTheTrace)
{
    QVXFreshSettings settings;
    const std::string tracePath = settings.Home() + "/ant-trace.txt";
    // The trace is opened before the port so that the key command falls within it.
    ASSERT_TRUE(port.OpenTrace(tracePath.c_str()));
    ASSERT_TRUE(port.Setup(50000));
    ASSERT_TRUE(port.Open(0, ""));
    EXPECT_EQ(port.SetNetworkKey(0, testKey), 0);
    EXPECT_EQ(stick->Sent().back(), (Message{0x46, {0, 0xB9, 0xA5, 0x21, 0xFB, 0xBD, 0x72, 0xC3, 0x45}}));
    // The trace is read back from disk, so the port is closed first to have it written out.
    port.Close();
    std::ifstream file(tracePath);
    std::stringstream text;
    text << file.rdbuf();
    // The command with its network number must be there. Otherwise an empty trace would pass the
    // two checks below, which look for the first byte and the last two bytes of the key.
    EXPECT_NE(text.str().find("46 00"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("B9"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("C3 45"), std::string::npos) << text.str();
}

TEST_F(QVXANTCommTest, ASilentStickFailsEachCommandAfterItsTimeOut)
{
    OpenWithChannel();
    stick->silent = true;
    // No answer gives -1, unlike a refusal, which gives the stick's code. The call runs inside
    // WhileClockRuns because nothing but its time-out can end it.
    EXPECT_EQ(WhileClockRuns([&] { return port.OpenChannel(1, 0, 1, false, 120, 57, 8070); }, 1000), -1);
    EXPECT_EQ(WhileClockRuns([&] { return port.SetNetworkKey(0, testKey); }, 1000), -1);
}

// The serial stick against the stick's simulator, byte for byte.
class QVXAntSerialStickTest : public QVXSerialInstrumentFixture
{
protected:
    void SetUp() override
    {
        // The base comes first. The raw pointer is taken before the stick is moved into the port
        // and is valid only as long as the port lives.
        QVXSerialInstrumentFixture::SetUp();
        ASSERT_TRUE(sim.IsReady());
        auto serial = std::make_unique<QVXAntSerialStick>(1);
        serial->SetDevicePath(sim.GetPortPath());
        serialStick = serial.get();
        port = std::make_unique<QVXANTComm>(std::move(serial));
    }
    void TearDown() override
    {
        // The port has to go before the base is torn down; left to the member destructors it would
        // go afterwards. If SetUp failed early, the pointer is still null and this does nothing.
        port.reset();
        QVXSerialInstrumentFixture::TearDown();
    }

    // One record, read at once or when it came.
    std::vector<uint8_t> ReadRecord()
    {
        std::vector<uint8_t> record(11);
        QVXEvent done;
        int count = port->StartRead(record.data(), 11, done);
        // A count of 0 means the read is pending, and the result is fetched once the event is set.
        // An error gives an empty record and a short read a short one, so callers check the size
        // before they index.
        if (count == 0 && done.Wait(-1))
            count = port->GetIOResult();
        record.resize(size_t(std::max(count, 0)));
        return record;
    }

    QVXAntStickSim sim;
    QVXAntSerialStick* serialStick = nullptr;
    std::unique_ptr<QVXANTComm> port;
};

TEST_F(QVXAntSerialStickTest, ChannelStartAndDataGoOverTheLineByteForByte)
{
    sim.SetDeviceNumber(4660);
    ASSERT_TRUE(port->Setup(50000));
    ASSERT_TRUE(port->Open(0, ""));
    EXPECT_TRUE(sim.PortIsOn(57600, 1));
    EXPECT_EQ(port->SetNetworkKey(0, testKey), 0);
    EXPECT_EQ(port->OpenChannel(0, 0, 4660, false, 120, 57, 8070), 0);

    // Eight messages with four framing bytes each and 26 payload bytes together make 58 bytes. The
    // network key goes between the reset and the first channel command because the test sets it
    // there.
    std::vector<uint8_t> expected;
    for (const Message& message :
         std::vector<Message>{{0x4A, {0}},
                              {0x46, {0, 0xB9, 0xA5, 0x21, 0xFB, 0xBD, 0x72, 0xC3, 0x45}},
                              {0x42, {0, 0, 0}},
                              {0x51, {0, 0x34, 0x12, 0x78, 0}},
                              {0x45, {0, 57}},
                              {0x43, {0, 0x86, 0x1F}},
                              {0x44, {0, 48}},
                              {0x4B, {0}}})
    {
        const std::vector<uint8_t> frame = QVXAnt::Frame(message.first, message.second);
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    EXPECT_EQ(sim.WaitForReceived(expected.size()), expected);
    EXPECT_EQ(sim.Commands().front(), "4A 00");

    // A data page, then the sensor's id the port asks for.
    ASSERT_TRUE(sim.SendHeartRate(0, 17, 72));
    const std::vector<uint8_t> record = ReadRecord();
    ASSERT_EQ(record.size(), 11u);
    EXPECT_EQ(record[0], 9);
    EXPECT_EQ(record[1], 154);
    EXPECT_EQ(record[9], 17);
    EXPECT_EQ(record[10], 72);
    // The eight commands above plus the request for the id make nine.
    EXPECT_EQ(sim.WaitForCommands(9).back(), "4D 00 51");
    // The answer still has to travel back over the line after the simulator saw the request, so
    // the number is polled for rather than read once.
    EXPECT_TRUE(Eventually([&] { return port->GetPairedDevice(0) == 4660; }));
}

TEST_F(QVXAntSerialStickTest, AGarbledFrameIsDroppedAndTheNextOneRead)
{
    ASSERT_TRUE(port->Setup(50000));
    ASSERT_TRUE(port->Open(0, ""));
    ASSERT_EQ(port->OpenChannel(0, 0, 1, false, 120, 57, 8070), 0);
    std::vector<uint8_t> garbled = QVXAnt::Frame(0x4E, {0, 4, 0, 0, 0, 0, 0, 5, 99});
    // Flipping every bit of the checksum guarantees a mismatch while the length stays right. The
    // reader therefore loses just this one frame, which makes the exact count of 1 below possible.
    garbled.back() ^= 0xFF;
    sim.SendRaw(garbled);
    ASSERT_TRUE(sim.SendHeartRate(0, 6, 70));
    const std::vector<uint8_t> record = ReadRecord();
    ASSERT_EQ(record.size(), 11u);
    EXPECT_EQ(record[9], 6);
    EXPECT_EQ(record[10], 70);
    EXPECT_EQ(serialStick->GetDroppedCount(), 1);
}

TEST_F(QVXAntSerialStickTest, ASilentOrVanishedStickAnswersNothing)
{
    ASSERT_TRUE(port->Setup(50000));
    ASSERT_TRUE(port->Open(0, ""));
    sim.SetSilent(true);
    EXPECT_EQ(WhileClockRuns([&] { return port->OpenChannel(0, 0, 1, false, 120, 57, 8070); }, 1000), -1);
    // Answers are turned on again so that the next failure comes from the vanished device and not
    // from the silence.
    sim.SetSilent(false);

    QVXCapturedReports reports;
    sim.Disappear();
    EXPECT_EQ(WhileClockRuns([&] { return port->OpenChannel(0, 0, 1, false, 120, 57, 8070); }, 1000), -1);
    EXPECT_EQ(port->GetInQueueCount(), 0);
}
} // namespace
