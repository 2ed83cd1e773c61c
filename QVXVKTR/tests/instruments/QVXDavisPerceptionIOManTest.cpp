/*
 * Runs the weather station manager against a simulated station on a serial port, and feeds it raw
 * cells directly where no port is needed. Opening asks for the station type; the reading thread
 * then fetches the cells and turns them into temperature, pressure and humidity on inputs 0, 1 and
 * 2. The tests compare the commands the station heard with the values that come out. Time-outs run
 * on the fixture's clock, so calls that must wait for a missing reply are wrapped in a helper that
 * moves it.
 */
#include "QVXDavisPerceptionIOMan.h"

#include "QVXDavisPerceptionSim.h"
#include "QVXSerialInstrumentFixture.h"
#include "QVXVKTRDefs.h"

#include "QVXCapturedReports.h"

#include <string>
#include <vector>

namespace
{
constexpr double MM_PER_INCH = 25.399999705;

// Opens up what the tests need to see: the newest value of an input, and the number of bytes sent,
// which OpenOn compares with what the station has received.
class StationProbe : public QVXDavisPerceptionIOMan
{
public:
    StationProbe() : QVXDavisPerceptionIOMan(0, 0, 8, nullptr) {}
    // The thread ends before this level of the object goes.
    ~StationProbe() override { EndThread(); }
    using QVXIOMan::GetNewestVolts;
    size_t Written() { return Port().GetBytesWritten(); }
};

class QVXDavisPerceptionIOManTest : public QVXSerialInstrumentFixture
{
protected:
    void Attach(QVXDavisPerceptionSim& station)
    {
        ASSERT_TRUE(station.IsReady());
        ioMan.SetDevicePath(station.GetPortPath());
        // No settling time is wanted on a simulated line, and a wait here would depend on the test
        // clock being moved.
        ioMan.SetLineSettleMs(0);
    }

    // The clock runs only while the station cannot hear the port and has
    // had every command so far.
    bool OpenOn(QVXDavisPerceptionSim& station)
    {
        return WhileClockRuns([&] { return ioMan.Open(); }, 100,
                              [&] { return HadEverythingUnheard(station, ioMan.Written()); });
    }

    StationProbe ioMan;
};
} // namespace

TEST_F(QVXDavisPerceptionIOManTest, ReadCommandsAddressTheirBankAndCell)
{
    // The simulated station logs these three as 0:304/4, 0:77/1 and 1:302/2. The address byte is
    // the low part of the cell number: 304 is 256 + 0x30 and 302 is 256 + 0x2E. In the WRD form
    // the high half of the first byte is the count, 4 or 1; in the RRD form the last byte is the
    // count less one.
    EXPECT_EQ(QVXDavisPerceptionIOMan::ReadCommand(QVXDavisPerceptionIOMan::TempReading),
              (std::vector<uint8_t>{'W', 'R', 'D', 0x44, 0x30, '\r'}));
    EXPECT_EQ(QVXDavisPerceptionIOMan::ReadCommand(QVXDavisPerceptionIOMan::StationTypeCell),
              (std::vector<uint8_t>{'W', 'R', 'D', 0x12, 77, '\r'}));
    EXPECT_EQ(QVXDavisPerceptionIOMan::ReadCommand(QVXDavisPerceptionIOMan::Humidity),
              (std::vector<uint8_t>{'R', 'R', 'D', 1, 0x2E, 1, '\r'}));
}

TEST_F(QVXDavisPerceptionIOManTest, AStationAt1200BaudIsOpenedAndItsCellsRead)
{
    QVXDavisPerceptionSim station({1200, 8, 'N', 1});
    Attach(station);
    station.SetCell(0, 338, 0);
    station.SetCell(0, 304, 700);
    station.SetCell(1, 302, 45);
    // This cell is subtracted from the barometer cell: 30021 - 100 = 29921 thousandths of an inch,
    // the pressure expected below.
    station.SetCell(0, 300, 100);
    station.SetCell(0, 256, 30021);
    ASSERT_TRUE(OpenOn(station));
    EXPECT_EQ(ioMan.GetStationType(), 3);
    // The barometer cell is the last one asked for, so a pressure above zero means the whole round
    // has been read and the command list is complete.
    EXPECT_TRUE(Eventually([&] { return ioMan.GetNewestVolts(1) > 0.0; }));
    EXPECT_EQ(station.Commands(),
              (std::vector<std::string>{"0:77/1", "0:338/4", "0:304/4", "1:302/2", "0:300/4", "0:256/4"}));

    double temperature = 0.0;
    double pressure = 0.0;
    double humidity = 0.0;
    ASSERT_TRUE(ioMan.ReadEnvironment(temperature, pressure, humidity));
    // The cell holds 700 tenths of a degree Fahrenheit, and (70.0 - 32) x 5 / 9 gives 21.111111
    // degrees Celsius.
    EXPECT_NEAR(temperature, 21.111111, 1e-5);
    EXPECT_DOUBLE_EQ(pressure, 29921 * 0.001 * MM_PER_INCH);
    EXPECT_EQ(humidity, 45.0);
    EXPECT_DOUBLE_EQ(ioMan.GetNewestVolts(0), temperature);
    EXPECT_EQ(ioMan.GetNewestVolts(2), 45.0);

    ASSERT_TRUE(ioMan.StartSampling());
    QVXCapturedReports reports;
    // Starting twice is reported but still counts as success.
    EXPECT_TRUE(ioMan.StartSampling());
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Already sampling data."});
    ioMan.StopSampling();
    EXPECT_FALSE(ioMan.IsSampling());
}

TEST_F(QVXDavisPerceptionIOManTest, CellsAreSignExtendedAndMustHaveTheirLength)
{
    struct Case
    {
        int id;
        std::vector<uint8_t> bytes;
        bool accepted;
        int input;
        double value;
    };
    // Cells come low byte first: 0x00, 0xF0 is 0xF000, or -4096 when signed, and 0xF6 is -10. The
    // rows share one manager and their order matters. The two-byte humidity is refused and leaves
    // the -10 of the row before, and the empty temperature cell is accepted but leaves the value
    // already there.
    const Case cases[] = {
        {QVXDavisPerceptionIOMan::BaroReading, {0x00, 0xF0}, true, 1, -4096 * 0.001 * MM_PER_INCH},
        {QVXDavisPerceptionIOMan::BaroReading, {0x10, 0x27}, true, 1, 10000 * 0.001 * MM_PER_INCH},
        {QVXDavisPerceptionIOMan::Humidity, {0x2D}, true, 2, 45.0},
        {QVXDavisPerceptionIOMan::Humidity, {0xF6}, true, 2, -10.0},
        {QVXDavisPerceptionIOMan::Humidity, {0x2D, 0x00}, false, 2, -10.0},
        {QVXDavisPerceptionIOMan::TempReading, {0xBC, 0x02}, true, 0, (70.0 - 32.0) * 0.5555555555555556},
        {QVXDavisPerceptionIOMan::TempReading, {}, true, 0, (70.0 - 32.0) * 0.5555555555555556},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(ioMan.ProcessInput(0, uint8_t(test.id), 0, &test.bytes), test.accepted) << test.id;
        EXPECT_DOUBLE_EQ(ioMan.GetNewestVolts(test.input), test.value) << test.id;
    }
    QVXCapturedReports reports;
    const std::vector<uint8_t> one{1};
    EXPECT_FALSE(ioMan.ProcessInput(0, 6, 0, &one));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid variable ID: 6."});
}

TEST_F(QVXDavisPerceptionIOManTest, AStationOfAnotherTypeFailsOpenAtBothSpeeds)
{
    QVXDavisPerceptionSim station;
    Attach(station);
    station.SetCell(0, 77, 2);
    EXPECT_FALSE(OpenOn(station));
    EXPECT_FALSE(ioMan.IsConnected());
    EXPECT_FALSE(ioMan.IsThreadRunning());
    // A single logged command shows that no weather cell is asked for once the type cell has
    // answered 2.
    EXPECT_EQ(station.Commands(), std::vector<std::string>{"0:77/1"});
}

TEST_F(QVXDavisPerceptionIOManTest, AStationThatStopsAnsweringEndsTheReadingAndTheEnvironmentQuery)
{
    QVXDavisPerceptionSim station;
    Attach(station);
    // The type query still gets its answer, so opening succeeds and the silence falls on the cell
    // reads that follow.
    station.AnswerTypeOnly(true);
    ASSERT_TRUE(OpenOn(station));
    double temperature = 0.0;
    double pressure = 0.0;
    double humidity = 0.0;
    EXPECT_FALSE(WhileClockRuns([&] { return ioMan.ReadEnvironment(temperature, pressure, humidity); }, 250));
    EXPECT_FALSE(ioMan.IsThreadRunning());
    // The mapping from channels to inputs does not depend on the reading thread, which has ended
    // by now. An unknown channel gives -1, since 0 is a real input.
    EXPECT_EQ(ioMan.GetInputIndex(CHAN_TempDegC), 0);
    EXPECT_EQ(ioMan.GetInputIndex(CHAN_BarommHg), 1);
    EXPECT_EQ(ioMan.GetInputIndex(CHAN_Humidity), 2);
    EXPECT_EQ(ioMan.GetInputIndex(0x4003), -1);
}
