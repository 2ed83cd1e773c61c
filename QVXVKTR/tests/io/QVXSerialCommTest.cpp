/*
 * Runs a serial port against a simulated instrument on a pseudo-terminal: bytes sent at one end
 * must be read at the other, both in blocking reads and in reads that signal an event. Trace files
 * are read back as text, and the messages a step reports are captured from the point where the
 * capture object is made. The later tests cover how a port number becomes a device path and what
 * happens when two ports want one device. The steady clock and the port mappings are shared by the
 * process, so tests that change them put them back.
 */
#include "QVXSerialComm.h"

#include "QVXAntSerialStick.h"
#include "QVXEvent.h"
#include "QVXPtyInstrument.h"
#include "QVXTestClock.h"
#include "QVXUSBSerialComm.h"

#include "QVXCapturedReports.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A read can return a negative count; it becomes an empty text here instead of a huge size after
// the cast.
std::string Text(const uint8_t* bytes, int count)
{
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count > 0 ? count : 0));
}

// getline drops the newline and a final newline adds no empty entry, so the size is the number of
// lines written.
std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream stream(QVXReadWholeFile(path));
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// A serial port opened on the slave side of a simulated instrument.
class QVXSerialCommTest : public ::testing::Test
{
protected:
    // The path is set before Open, so port number 3 leads to the simulated instrument and not to a
    // real device. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(instrument.IsReady());
        port.SetDevicePath(instrument.GetPortPath());
        ASSERT_TRUE(port.Open(3, "Analyzer"));
    }

    // Waits, in real time and bounded, until the port holds count bytes.
    void WaitForInQueue(int count)
    {
        for (int round = 0; round < 5000 && port.GetInQueueCount() < count; ++round)
            std::this_thread::yield();
        // A fatal assertion leaves just this helper; the calling test still goes on to its reads.
        ASSERT_GE(port.GetInQueueCount(), count);
    }

    // Members are destroyed in reverse order, so the port goes before the instrument it is open on
    // and before the folder that holds its trace.
    QVXTestFolder folder;
    QVXPtyInstrument instrument;
    QVXSerialComm port;
};
} // namespace

TEST_F(QVXSerialCommTest, SetupTracesItsSettingsAndTakesOneStopBitForABadCount)
{
    ASSERT_TRUE(port.OpenTrace(folder.File("trace.txt").c_str()));
    EXPECT_TRUE(port.Setup(9600, 7, 'E', 1, QVXSerialComm::HandshakeDisabled));
    // Made after the first Setup, so the one message expected below belongs to the stop bit count
    // of 3.
    QVXCapturedReports reports;
    EXPECT_TRUE(port.Setup(9600, 8, 'N', 3, QVXSerialComm::HandshakeRtsCts));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid DCB stop bits: 3."});

    const std::vector<std::string> lines = Lines(folder.File("trace.txt"));
    ASSERT_EQ(lines.size(), 2u);
    // The first ten characters are the time stamp, with a colon at index 2 and a dot at index 5;
    // the traced text starts at index 10. The second line shows the stop bits used, 1, not the 3
    // asked for.
    EXPECT_EQ(lines[0].substr(10), "Setup 9600 7 E 1 Disabled");
    EXPECT_EQ(lines[1].substr(10), "Setup 9600 8 N 1 RTS/CTS");
    EXPECT_EQ(lines[0][2], ':');
    EXPECT_EQ(lines[0][5], '.');
    EXPECT_TRUE(port.GetDescription().ends_with(" " + instrument.GetPortPath()));
}

TEST_F(QVXSerialCommTest, ReadStopsRightAfterTheTerminator)
{
    instrument.Send("AB\rCD\r");
    // Both replies, six bytes, must be waiting before the first read. It has room for 20, so only
    // the terminator 13, the carriage return, can stop it after three bytes and leave the rest for
    // the second read.
    WaitForInQueue(6);
    uint8_t buffer[20] = {};
    EXPECT_EQ(Text(buffer, port.Read(buffer, 20, 13, 1000)), "AB\r");
    EXPECT_EQ(Text(buffer, port.Read(buffer, 20, 13, 1000)), "CD\r");
}

TEST_F(QVXSerialCommTest, WaitingBytesAreReadWithoutWaitingAndSilenceEndsAtTheTimeout)
{
    auto clock = std::make_shared<QVXTestSteadyClock>();
    QVXSetSteadyClock(clock);

    instrument.Send("12345");
    WaitForInQueue(5);
    uint8_t buffer[8] = {};
    // The clock never moves: only an immediate read can answer.
    EXPECT_EQ(Text(buffer, port.Read(buffer, 5, QVXComm::NoTerminator, 1000)), "12345");

    std::atomic<bool> finished{false};
    // The read blocks until its timeout, so it runs on another thread while this one moves the
    // clock.
    auto silent = std::async(std::launch::async,
                             [&]
                             {
                                 const int read = port.Read(buffer, 5, QVXComm::NoTerminator, 500);
                                 finished = true;
                                 return read;
                             });
    // The timeout of 500 takes ten steps of 50 ms, but steps made before the read has started
    // don't count towards it. The loop therefore runs until the read reports its end, with a bound
    // so that a stuck read can't spin here forever.
    for (int round = 0; round < 100000 && !finished; ++round)
    {
        clock->Advance(std::chrono::milliseconds(50));
        std::this_thread::yield();
    }
    EXPECT_EQ(silent.get(), 0);
    EXPECT_FALSE(port.IsReadPending());
    QVXSetSteadyClock(nullptr);
}

TEST_F(QVXSerialCommTest, OneReadAtATimeWhileACommandGoesOutBesideIt)
{
    uint8_t buffer[4] = {};
    QVXEvent done(true);
    // Nothing has been sent yet, so the read returns 0 and stays pending; that is the state the
    // refusal and the write below depend on.
    EXPECT_EQ(port.StartAsyncRead(buffer, 4, done), 0);
    QVXCapturedReports reports;
    uint8_t other[4] = {};
    QVXEvent otherDone(true);
    EXPECT_EQ(port.StartAsyncRead(other, 4, otherDone), -1);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Async operation already pending!"});
    // The command leaves the pending read alone.
    EXPECT_TRUE(port.Write(reinterpret_cast<const uint8_t*>("GO\r"), 3));
    EXPECT_EQ(Text(instrument.WaitForReceived(3).data(), 3), "GO\r");
    EXPECT_TRUE(port.IsReadPending());

    instrument.Send("WXYZ");
    ASSERT_TRUE(done.Wait(-1));
    EXPECT_EQ(port.CompleteAsyncIO(buffer), 4);
    EXPECT_EQ(Text(buffer, 4), "WXYZ");
    // A finished read can be collected once. The second call finds nothing pending, returns -1 and
    // reports it.
    EXPECT_EQ(port.CompleteAsyncIO(buffer), -1);
    EXPECT_EQ(reports.Messages().back(), "Async IO is not pending!");
}

TEST_F(QVXSerialCommTest, OpeningAnOpenPortChangesNothing)
{
    QVXCapturedReports reports;
    // Open returns true because the port is open, yet the new number and name are ignored: port 3
    // and "Analyzer" stay.
    EXPECT_TRUE(port.Open(7, "Other"));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Comm device already open!"});
    EXPECT_EQ(port.GetPort(), 3);
    EXPECT_TRUE(port.GetDescription().starts_with("Analyzer "));
    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(QVXSerialCommTest, CommandsGoOutAndRepliesComeBack)
{
    instrument.SetResponder(
        [](const std::vector<uint8_t>& received) {
            // Answers once the bytes received end in a carriage return, so a command that arrives
            // in pieces isn't answered early. back() needs at least one byte.
            return received.back() == '\r' ? std::vector<uint8_t>{'O', 'K', '\r'} : std::vector<uint8_t>{};
        });
    ASSERT_TRUE(port.OpenTrace(folder.File("trace.txt").c_str()));
    const std::string command = "ZERO\r";
    uint8_t reply[16] = {};
    const int read = port.Exchange(reinterpret_cast<const uint8_t*>(command.data()), 5, reply, 16, 13, 5000);
    EXPECT_EQ(Text(reply, read), "OK\r");
    EXPECT_EQ(Text(instrument.WaitForReceived(5).data(), 5), command);

    const std::vector<std::string> lines = Lines(folder.File("trace.txt"));
    ASSERT_EQ(lines.size(), 2u);
    // A row has room for ten bytes of three characters each, 30 in all. Five bytes fill 15, so 15
    // spaces follow, then a gap of two and the characters, with a dot for the carriage return.
    EXPECT_EQ(lines[0].substr(10), ">> 5A 45 52 4F 0D " + std::string(15, ' ') + "  ZERO.");
    EXPECT_EQ(lines[1].substr(10), "<< 4F 4B 0D " + std::string(21, ' ') + "  OK.");
}

TEST_F(QVXSerialCommTest, AnInstrumentThatDisappearsEndsThePendingReadOnce)
{
    uint8_t buffer[4] = {};
    QVXEvent done(true);
    ASSERT_EQ(port.StartAsyncRead(buffer, 4, done), 0);
    QVXCapturedReports reports;
    instrument.Disappear();
    ASSERT_TRUE(done.Wait(-1));
    EXPECT_EQ(port.CompleteAsyncIO(buffer), -1);
    EXPECT_EQ(reports.Messages().size(), 1u);
    EXPECT_TRUE(reports.Messages().front().starts_with("Comm device lost: Analyzer "));
    // Later reads fail at once instead of spinning.
    EXPECT_EQ(port.Read(buffer, 4, QVXComm::NoTerminator, 100000), 0);
}

TEST(QVXCommTrace, DumpsTenBytesARowWithTheirCharacters)
{
    // The hex escape ends at L because L is no hex digit; a letter from A to F there would become
    // part of the escape.
    const std::string bytes = "ABCDEFGHIJ\x01L";
    const std::string dump = QVXCommTrace::FormatDump(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                      static_cast<int>(bytes.size()));
    // The twelve bytes split into ten and two. The second row is indented by 13, the ten
    // characters of the time stamp plus three for the direction mark, so its bytes line up under
    // the first row in a trace file.
    EXPECT_EQ(dump, "41 42 43 44 45 46 47 48 49 4A   ABCDEFGHIJ\n" + std::string(13, ' ') + "01 4C " +
                        std::string(24, ' ') + "  .L");
    EXPECT_EQ(QVXCommTrace::FormatDump(nullptr, 0), "  ");
}

TEST(QVXCommTrace, TheLineAfterTheLastStartsAnEmptyFile)
{
    QVXTestFolder folder;
    QVXSerialComm port;
    ASSERT_TRUE(port.OpenTrace(folder.File("trace.txt").c_str()));
    for (int line = 0; line < QVXComm::MaxTraceLines; ++line)
        port.Trace(QVXCommTrace::KindCancelled, 0, nullptr);
    EXPECT_EQ(port.GetTrace().GetLineCount(), QVXComm::MaxTraceLines);
    // The full file is kept until one more line arrives; that line empties it and becomes its
    // first.
    port.Trace(QVXCommTrace::KindOpen, "again");
    const std::vector<std::string> lines = Lines(folder.File("trace.txt"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(10), "Open again");
}

TEST(QVXSerialCommPorts, AProcessMappingComesFirstAndLeavesTheMachineSettingsAlone)
{
    QVXFreshSettings fresh;
    const std::string settingsFile = fresh.Home() + "/machine.reg";
    // Without a mapping, port n is device n - 1: port 9 gives ttyS8.
    EXPECT_EQ(QVXSerialComm::DevicePathForPort(9), "/dev/ttyS8");
    QVXSerialComm::SetProcessPortPath(9, "/dev/pts/41");
    EXPECT_EQ(QVXSerialComm::DevicePathForPort(9), "/dev/pts/41");
    EXPECT_EQ(QVXSerialComm::DevicePathForPort(8), "/dev/ttyS7");
    EXPECT_FALSE(std::filesystem::exists(settingsFile));

    // The line opens through the mapping.
    QVXPtyInstrument instrument;
    ASSERT_TRUE(instrument.IsReady());
    QVXSerialComm::SetProcessPortPath(9, instrument.GetPortPath());
    // No device path is set on this port, so Open has to find the instrument through the mapping
    // of port 9.
    QVXSerialComm port;
    EXPECT_TRUE(port.Open(9, "Analyzer"));
    port.Close();

    QVXSerialComm::SetProcessPortPath(9, "");
    EXPECT_EQ(QVXSerialComm::DevicePathForPort(9), "/dev/ttyS8");
}

// Every kind of port a manager opens is refused a device another holds, and
// says the port is in use; once the holder lets go, each opens.
TEST(QVXSerialCommPorts, EveryKindOfPortIsToldADeviceAnotherHoldsIsInUse)
{
    QVXFreshSettings fresh;
    QVXPtyInstrument instrument;
    ASSERT_TRUE(instrument.IsReady());
    const std::string path = instrument.GetPortPath();
    QVXSerialComm::SetProcessPortPath(9, path);

    struct Row
    {
        const char* kind;
        // The number under which this kind of port is marked as in use; the bridge, which finds
        // its device by identity, is opened with 0.
        int port;
        // Opens the port (true when open) and, with false, closes it again.
        std::function<bool(bool)> use;
    };
    QVXSerialComm serial;
    serial.SetDevicePath(path);
    QVXSerialComm mapped;
    QVXUSBSerialComm bridge;
    bridge.SetBridgeIdentity(0xFFF0, 0x0001);
    bridge.SetPortLister(
        [&]
        {
            QVXUsbSerialPort found;
            found.devNode = path;
            found.vendorId = 0xFFF0;
            found.productId = 0x0001;
            found.interfaceNumber = 0;
            found.driver = QVXUSBSerialComm::BridgeDriver;
            found.product = "Analyzer";
            return std::vector<QVXUsbSerialPort>{found};
        });
    QVXAntSerialStick stick(7);
    stick.SetDevicePath(path);
    const Row rows[] = {
        {"serial port", 6, [&](bool open) { return open ? serial.Open(6, "Analyzer") : !serial.Close(); }},
        {"port mapped for the process", 9,
         [&](bool open) { return open ? mapped.Open(9, "Analyzer") : !mapped.Close(); }},
        {"USB bridge", 0, [&](bool open) { return open ? bridge.Open(0, "Analyzer") : !bridge.Close(); }},
        {"ANT stick", 7,
         [&](bool open)
         {
             if (open)
                 return stick.Init(0, 0);
             stick.Close();
             return false;
         }},
    };

    QVXSerialComm holder;
    holder.SetDevicePath(path);
    ASSERT_TRUE(holder.Open(3, "First"));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.kind);
        EXPECT_FALSE(row.use(true));
        EXPECT_TRUE(QVXSerialComm::IsPortInUse(row.port));
    }
    // The mark belongs to the number whose opening was refused, not to the holder's own port 3.
    EXPECT_FALSE(QVXSerialComm::IsPortInUse(3));

    holder.Close();
    // All rows share one device, so each is closed before the next is tried. A successful opening
    // also clears the mark left by the refusal above.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.kind);
        EXPECT_TRUE(row.use(true));
        EXPECT_FALSE(QVXSerialComm::IsPortInUse(row.port));
        row.use(false);
    }
    QVXSerialComm::SetProcessPortPath(9, "");
}
