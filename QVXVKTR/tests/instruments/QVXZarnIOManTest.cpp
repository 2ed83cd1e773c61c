/*
 * Checks the manager of a gas exchange unit against a simulator driven by single key presses
 * through menus. Opening, measuring, setup and calibration are judged by the exact keys sent and
 * by the values that end up in the settings, which the manager shares with the test. A record from
 * the unit is parsed into two frames that queue until they are acknowledged, and the sampling mode
 * in the settings decides how it is read. Where an answer stays out, the clock is mostly run just
 * while the port waits for one particular key.
 */
#include "QVXZarnIOMan.h"

#include "QVXSerialInstrumentFixture.h"
#include "QVXVKTRDefs.h"
#include "QVXZarnSim.h"

#include "QVXCapturedReports.h"

#include <algorithm>
#include <functional>

namespace
{
class ZarnProbe : public QVXZarnIOMan
{
public:
    explicit ZarnProbe(QVXHwSetupSettings* setup) : QVXZarnIOMan(0, 0, 3, setup, Timings()) {}
    // Static because it is called while the base class is being constructed, before the probe
    // itself exists.
    static QVXZarnTimings Timings()
    {
        QVXZarnTimings timings;
        // Removes the measuring wait, so that starting a measurement needs no clock time for it.
        timings.measureWaitMs = 0;
        return timings;
    }
    // The thread ends before this level of the object goes.
    ~ZarnProbe() override { EndThread(); }
    using QVXIOMan::GetNewestVolts;
};

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class QVXZarnIOManTest : public QVXSerialInstrumentFixture
{
protected:
    void SetUp() override
    {
        QVXSerialInstrumentFixture::SetUp();
        ASSERT_TRUE(unit.IsReady());
        // The entries must exist before the manager, which is given this object, is built.
        setup.AddEntries();
        ioMan = std::make_unique<ZarnProbe>(&setup);
        ioMan->SetDevicePath(unit.GetPortPath());
        ioMan->SetLineSettleMs(0);
        for (int input = 0; input < 14; ++input)
            ioMan->SetInputActive(input, true, true);
    }
    void TearDown() override
    {
        // Destroys the manager, and with it the thread, before the base fixture is taken down.
        ioMan.reset();
        QVXSerialInstrumentFixture::TearDown();
    }

    // The clock runs only while the port waits for the answer to a key
    // pressed from now on.
    std::function<bool()> WaitingFor(const std::string& key)
    {
        // Counted when the condition is made, which has to be before the action under test starts
        // pressing keys.
        const size_t before = unit.Commands().size();
        return [this, key, before]
        {
            const std::vector<std::string> commands = unit.Commands();
            // Both parts are needed: an earlier press of the same key must not start the clock,
            // and a different key pressed afterwards must stop it.
            return commands.size() > before && commands.back() == key;
        };
    }

    // Reads from the frame at the head of the queue, so the result changes with each
    // acknowledgement.
    double Input(int channelId) { return ioMan->FrameVolts(ioMan->GetInputIndex(channelId)); }

    QVXZarnSim unit;
    QVXHwSetupSettings setup;
    std::unique_ptr<ZarnProbe> ioMan;
};

TEST_F(QVXZarnIOManTest, TheRecordGivesTheValuesOfEachModeInTwoFrames)
{
    const std::vector<uint8_t> record = Bytes(QVXZarnSim::Record());
    ASSERT_EQ(record.size(), 120u);
    // Parsing needs no open port; the record goes straight in.
    ioMan->ParseRecord(record);
    ASSERT_EQ(ioMan->GetPendingCount(), 2);
    EXPECT_EQ(Input(CHAN_VO2MLMIN), 210.0);
    EXPECT_EQ(Input(CHAN_FECO2Pct), 1.69);
    EXPECT_EQ(Input(CHAN_FEO2Pct), 19.75);
    EXPECT_EQ(Input(CHAN_VCO2MLMIN), 420.0);
    EXPECT_EQ(Input(CHAN_VESTPD), 25.5);
    EXPECT_EQ(Input(CHAN_BreathFreq), 30.0);
    EXPECT_EQ(Input(CHAN_VTSTPD), 850.0);
    EXPECT_EQ(Input(CHAN_Time), 7.0);
    EXPECT_EQ(Input(CHAN_HR), 0.0);
    EXPECT_EQ(Input(CHAN_BrState), 2.0);
    ioMan->DataAcknowledged();
    // The two frames of a record differ in the breath state, 2 in the first and 3 in the second.
    EXPECT_EQ(Input(CHAN_BrState), 3.0);
    // Empties the queue, so that the next record's first frame is the one Input sees.
    ioMan->DataAcknowledged();

    // The mode is looked up when a record is parsed. The same bytes now give 25.46 instead of
    // 25.5, and tidal volume and breathing frequency stay at 0.
    setup.SetInt(HWS_SamplingMode, 1);
    ioMan->ParseRecord(record);
    EXPECT_EQ(Input(CHAN_VESTPD), 25.46);
    EXPECT_EQ(Input(CHAN_VTSTPD), 0.0);
    EXPECT_EQ(Input(CHAN_BreathFreq), 0.0);
}

TEST_F(QVXZarnIOManTest, ChannelsAndTheCalibrationSwitchMapToTheirIndexes)
{
    EXPECT_EQ(ioMan->GetInputIndex(CHAN_VTSTPD), 0);
    EXPECT_EQ(ioMan->GetInputIndex(CHAN_BrState), 13);
    EXPECT_EQ(ioMan->GetInputIndex(CHAN_SPO2Pct), -1);
    EXPECT_EQ(ioMan->GetSwitchOutputIndex(IOSW_GXAutoCal), 0);
    EXPECT_EQ(ioMan->GetSwitchOutputIndex(0x8000), -1);
    // Leading spaces are skipped, a sign is taken, and reading ends at the first character that is
    // no part of a number. Without a digit, or with a start beyond the text, the result is 0.
    EXPECT_EQ(QVXZarnIOMan::NumberAt("  -1.5x", 0), -1.5);
    EXPECT_EQ(QVXZarnIOMan::NumberAt("   :07", 0), 0.0);
    EXPECT_EQ(QVXZarnIOMan::NumberAt("ab", 5), 0.0);
    EXPECT_EQ(QVXZarnIOMan::NumberAt("+2.25", 0), 2.25);
    // Beyond a double's range: no number, and the reader lives on.
    EXPECT_EQ(QVXZarnIOMan::NumberAt(" " + std::string(400, '9') + " ml", 0), 0.0);
    // The other end of the range: a value too small for a double also gives 0.
    EXPECT_EQ(QVXZarnIOMan::NumberAt("0." + std::string(400, '0') + "1", 0), 0.0);
}

TEST_F(QVXZarnIOManTest, AMeasurementDrivesTheMenusStreamsRecordsAndReturnsToTheMenu)
{
    ASSERT_TRUE(ioMan->Open());
    EXPECT_TRUE(unit.PortIsOn(9600, 1));
    EXPECT_EQ(ioMan->GetFirmwareVersion(0), 3.25);
    EXPECT_EQ(unit.Commands(), (std::vector<std::string>{"V", ";"}));

    ASSERT_TRUE(ioMan->StartSampling());
    // The keys D, 0, B are pressed twice, with E leaving the screen in between.
    EXPECT_EQ(unit.Commands(), (std::vector<std::string>{"V", ";", "D", "0", "B", "E", "D", "0", "B"}));

    ASSERT_TRUE(unit.Send(QVXZarnSim::Record()));
    EXPECT_TRUE(Eventually([&] { return ioMan->GetPendingCount() >= 2; }));
    EXPECT_EQ(Input(CHAN_VO2MLMIN), 210.0);
    EXPECT_EQ(Input(CHAN_BrState), 2.0);

    // The unit falls silent: the last values come again every 250 ms.
    const int before = ioMan->GetPendingCount();
    EXPECT_TRUE(Eventually(
        [&]
        {
            clock->Advance(std::chrono::milliseconds(250));
            // Nothing is acknowledged here, so the count can only grow; two more frames are one
            // repetition of the pair.
            return ioMan->GetPendingCount() >= before + 2;
        }));

    ioMan->StopSampling();
    EXPECT_FALSE(ioMan->IsSampling());
    // Nine keys came from opening and starting, so the tenth is the one the stop sends to return
    // to the menu.
    EXPECT_EQ(unit.WaitForCommands(10).back(), ";");
    EXPECT_EQ(setup.GetInt(HWS_SamplingMode), 0);
}

TEST_F(QVXZarnIOManTest, AScreenThatNeverClosesFailsTheStartAfterABoundedNumberOfPresses)
{
    ASSERT_TRUE(ioMan->Open());
    // Set after Open, so that just the leaving key E goes unanswered.
    unit.SetLeaveAnswered(false);
    EXPECT_FALSE(WhileClockRuns([&] { return ioMan->StartSampling(); }, 200, WaitingFor("E")));
    EXPECT_FALSE(ioMan->IsSampling());
    // Open's two keys, "D", "0", "B", then the bounded presses.
    const std::vector<std::string> commands = unit.WaitForCommands(15);
    // Two keys from Open, three from the start and ten presses of E make the 15 awaited above; the
    // limit keeps the start from pressing for ever.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "E"), 10);
}

TEST_F(QVXZarnIOManTest, TheSetupSendsTheTimeAveragingForFixedTimeBreathing)
{
    ASSERT_TRUE(ioMan->Open());
    setup.SetInt(HWS_BreathMode, 2);
    setup.SetInt(HWS_TimeToAverage, 4);
    // This 3 must not appear among the keys below, whereas the 4 of the time averaging must.
    setup.SetInt(HWS_BreathsToAverage, 3);
    ASSERT_TRUE(ioMan->WriteHardwareSetup());
    // Writing the setup also brings a value back: the barometer reading from the unit.
    EXPECT_EQ(setup.GetDouble(HWS_GXAutoCalBaro), 742.0);
    EXPECT_EQ(unit.Commands(), (std::vector<std::string>{"V", ";", "E", "A", "A", "1", "2", "4", "1", "0"}));
}

TEST_F(QVXZarnIOManTest, TheAutomaticCalibrationReadsItsResultsOrSaysNoneCame)
{
    ASSERT_TRUE(ioMan->Open());
    std::string results = "{CO2 ZERO  .03  CELL VOLTS 1.25  O2 GAIN 1.02  CO2 GAIN  0.98  VE OFFSET  .11 }";
    // Pads the screen to 130 characters, the length that the screen of dashes further down also
    // has (1 + 128 + 1).
    results.resize(130, ' ');
    unit.SetAutoCalResults(results);
    ASSERT_TRUE(ioMan->SetSwitchOutput(0, true));
    EXPECT_EQ(setup.GetInt(HWS_GXAutoCalStatus), 0);
    // ".03" has no digit before its point and must still be read as 0.03.
    EXPECT_EQ(setup.GetDouble(HWS_GXAutoCalCO2Zero), 0.03);
    EXPECT_EQ(setup.GetDouble(HWS_GXAutoCalCellVolts), 1.25);
    EXPECT_EQ(setup.GetDouble(HWS_GXAutoCalO2Gain), 1.02);
    EXPECT_EQ(setup.GetDouble(HWS_GXAutoCalCO2Gain), 0.98);
    EXPECT_EQ(setup.GetDouble(HWS_GXAutoCalVEOffset), 0.11);

    unit.SetAutoCalResults("");
    // The wait for results ends by time-out, so the clock runs once the key "1" has been pressed.
    // Status 2 then says that none came, where 0 stood for results read.
    ASSERT_TRUE(WhileClockRuns([&] { return ioMan->SetSwitchOutput(0, true); }, 1000, WaitingFor("1")));
    EXPECT_EQ(setup.GetInt(HWS_GXAutoCalStatus), 2);

    // A screen that holds none of the results: none came, and the last
    // calibration's stay.
    unit.SetAutoCalResults("{" + std::string(128, '-') + "}");
    ASSERT_TRUE(WhileClockRuns([&] { return ioMan->SetSwitchOutput(0, true); }, 1000, WaitingFor("1")));
    EXPECT_EQ(setup.GetInt(HWS_GXAutoCalStatus), 2);
    // 0.03 and 0.11 are from the first calibration: a failed one must not overwrite them with
    // zeros.
    EXPECT_EQ(setup.GetDouble(HWS_GXAutoCalCO2Zero), 0.03);
    EXPECT_EQ(setup.GetDouble(HWS_GXAutoCalVEOffset), 0.11);
}

TEST_F(QVXZarnIOManTest, AUnitThatIsGoneCannotBeOpened)
{
    unit.Disappear();
    QVXCapturedReports reports;
    // No key can be answered any more, so the clock runs without a condition.
    EXPECT_FALSE(WhileClockRuns([&] { return ioMan->Open(); }, 200));
}
// A mode-1 start the thread acknowledges late, then a stop while that
// acknowledgement is still out: once it comes the unit streams mode-1
// records, and they are read as such, not as the records of the mode a
// finished stop would leave behind.
TEST_F(QVXZarnIOManTest, RecordsOfARunWhoseStartWasAcknowledgedLateAreReadInItsMode)
{
    ASSERT_TRUE(ioMan->Open());
    // Set after Open and before the start, which takes the mode from here.
    setup.SetInt(HWS_SamplingMode, 1);
    ioMan->HoldAcknowledgements(true);
    EXPECT_FALSE(ioMan->StartSampling());
    // Waits until the thread really holds its acknowledgement, so that the stop below falls into
    // the gap between start and acknowledgement.
    ASSERT_TRUE(Eventually([&] { return ioMan->IsAcknowledgementHeld(); }));
    ioMan->StopSampling();
    // This stop does not finish, so the mode must stay 1; set back to 0, it would make the coming
    // records be read wrongly.
    EXPECT_EQ(setup.GetInt(HWS_SamplingMode), 1);
    ioMan->HoldAcknowledgements(false);

    ASSERT_TRUE(unit.Send(QVXZarnSim::Record()));
    ASSERT_TRUE(Eventually([&] { return ioMan->GetPendingCount() >= 2; }));
    // 25.46 and a frequency of 0 are the mode-1 reading; mode 0 would give 25.5 and 30.
    EXPECT_EQ(Input(CHAN_VESTPD), 25.46);
    EXPECT_EQ(Input(CHAN_BreathFreq), 0.0);

    // The next stop finds the stream and ends it as any stop does.
    ioMan->StopSampling();
    EXPECT_FALSE(ioMan->IsSampling());
    // Of the two stops just the last one sent its ";", after the F that started the run.
    EXPECT_EQ(unit.WaitForCommands(4), (std::vector<std::string>{"V", ";", "F", ";"}));
    EXPECT_EQ(setup.GetInt(HWS_SamplingMode), 0);
}
} // namespace
