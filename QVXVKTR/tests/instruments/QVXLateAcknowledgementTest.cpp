// A start or a stop that the manager's own thread acknowledges too late, on
// every manager with such a thread: while the acknowledgement is still out the
// next start says it failed; once it came, the next start streams. Nothing
// reaches the port while the thread may read it, and no process ends.
#include "QVXAnalyzerSimulator.h"
#include "QVXAntFakeStick.h"
#include "QVXAntSportIOMan.h"
#include "QVXBrixIOMan.h"
#include "QVXBrixSimulator.h"
#include "QVXDKTRIOMan.h"
#include "QVXDriverLinxSim.h"
#include "QVXHwSetupSettings.h"
#include "QVXKTRIOMan.h"
#include "QVXKTRSim.h"
#include "QVXLodeBikeIOMan.h"
#include "QVXLodeBikeSim.h"
#include "QVXNoninSPO2IOMan.h"
#include "QVXNoninSPO2Sim.h"
#include "QVXSettingsHive.h"
#include "QVXVKTRDefs.h"
#include "QVXZarnIOMan.h"
#include "QVXZarnSim.h"

#include "QVXCapturedReports.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// The thread's acknowledgements are held while this lives.
class HeldAcknowledgements
{
public:
    explicit HeldAcknowledgements(QVXIOMan& manager) : m_manager(manager)
    {
        m_manager.HoldAcknowledgements(true);
    }
    ~HeldAcknowledgements() { m_manager.HoldAcknowledgements(false); }
    HeldAcknowledgements(const HeldAcknowledgements&) = delete;
    HeldAcknowledgements& operator=(const HeldAcknowledgements&) = delete;

private:
    QVXIOMan& m_manager;
};

// Waits in real time, bounded, for what another thread does.
bool Eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

void TakePendingFrames(QVXIOMan& manager)
{
    while (manager.HasPendingData())
        manager.DataAcknowledged();
}

// One manager on its simulated instrument, opened.
class Cart
{
public:
    virtual ~Cart() = default;
    virtual QVXIOMan& Manager() = 0;
    // After a start: what the instrument sends next reaches the manager.
    virtual bool DataArrive() = 0;
    // The instrument was told to stop sending.
    virtual bool InstrumentStopped() const = 0;
    // What the set-up holds from the instrument is still there.
    virtual bool ResultsKept() const { return true; }
    // What reached the instrument so far (bytes or commands).
    virtual size_t PortTraffic() const { return 0; }
    // The instrument has heard the start (one whose request has no reply).
    virtual bool StartHeard() const { return true; }
    // The value output 0 holds on the instrument.
    virtual int OutputOnInstrument() const { return 0; }
    // The instrument breaks its stream so that the manager's thread ends it
    // on its own, and lets the next start stream again.
    virtual void BreakStream() {}
};

QVXHwSetupSettings SetupRecord()
{
    QVXHwSetupSettings setup;
    setup.AddEntries();
    return setup;
}

class USBAnalyzerCart : public Cart
{
public:
    explicit USBAnalyzerCart(const std::string& folder)
    {
        manager.SetDevicePath(simulator.GetPortPath());
        manager.SetPause([](int) {});
        manager.SetConfigurationFolder(folder);
        manager.SetInputActive(0, true, true);
        manager.SetSampleFrequency(200);
        opened = simulator.IsReady() && manager.Open();
    }
    QVXIOMan& Manager() override { return manager; }
    bool DataArrive() override
    {
        TakePendingFrames(manager);
        return simulator.EmitPackets(3) && Eventually([&] { return manager.GetPendingCount() >= 3; });
    }
    bool InstrumentStopped() const override { return !simulator.IsStreaming(); }
    // A packet out of sequence, and the stream refused once as it restarts.
    void BreakStream() override
    {
        simulator.SetRefusingStreamStart(true);
        simulator.SendRaw(simulator.BuildPacket(0, 4, false, 0.0));
        const bool stopped = Eventually([&] { return manager.GetStreamRestartCount() > 0; });
        simulator.SetRefusingStreamStart(false);
        EXPECT_TRUE(stopped);
    }
    size_t PortTraffic() const override { return simulator.Commands().size(); }
    int OutputOnInstrument() const override { return simulator.GetOutputCounts(0); }

    bool opened = false;

private:
    QVXHwSetupSettings setup = SetupRecord();
    QVXAnalyzerSimulator simulator{QVXAnalyzerSimulator::ForHardwareType(41)};
    QVXDKTRIOMan manager{0, 41, 3, &setup};
};

class BoardAnalyzerCart : public Cart
{
public:
    BoardAnalyzerCart()
    {
        QVXKTRTimings timings;
        timings.registerWritePauseMs = 0;
        timings.openPauseMs = 0;
        manager =
            std::make_unique<QVXKTRIOMan>(0, 13, 4, nullptr, timings, std::make_unique<QVXDriverLinxSim>());
        manager->SetDevicePath(analyzer.GetPortPath());
        manager->SetInputActive(0, true, true);
        manager->SetSampleFrequency(100);
        opened = analyzer.IsReady() && manager->Open();
    }
    QVXIOMan& Manager() override { return *manager; }
    bool DataArrive() override
    {
        TakePendingFrames(*manager);
        // The stream request has no reply.
        return Eventually([&] { return analyzer.IsStreaming(); }) && analyzer.SendPackets(3) &&
               Eventually([&] { return manager->GetPendingCount() >= 3; });
    }
    bool InstrumentStopped() const override { return !analyzer.IsStreaming(); }
    size_t PortTraffic() const override { return analyzer.Received().size(); }
    bool StartHeard() const override { return analyzer.IsStreaming(); }
    int OutputOnInstrument() const override { return analyzer.GetDacCode(0); }

    bool opened = false;

private:
    QVXKTRSim analyzer;
    std::unique_ptr<QVXKTRIOMan> manager;
};

// Sampling modes 1 and 2 run the unit's calibration or test, whose results
// the stop reads from the unit into the set-up.
class PressureFlowCart : public Cart
{
public:
    explicit PressureFlowCart(int samplingMode) : m_samplingMode(samplingMode)
    {
        instrument.SetCalibrationReply(CalibrationReply());
        instrument.SetTestResultsReply(TestResultsReply());
        instrument.SetIdentityReply(QVXBrixSimulator::Identity(305419896, "Brix OSC 2", 3, 7, 12, 'C'));
        QVXBrixTimings timings;
        timings.portSettleMs = 0;
        timings.setupSettleMs = 0;
        timings.zeroFlowMs = 0;
        timings.testResultsDelayMs = 0;
        manager = std::make_unique<QVXBrixIOMan>(0, 29, 4, &setup, timings);
        manager->SetDevicePath(instrument.GetPortPath());
        manager->SetInputActive(0, true, true);
        manager->SetSampleFrequency(125);
        opened = instrument.IsReady() && manager->Open();
        setup.SetInt(HWS_SamplingMode, samplingMode);
        // As an earlier test left them; the unit gives the same again.
        setup.SetDoubleArray(HWS_OSCRTestFreqs, {TEST_FREQUENCY});
    }
    QVXIOMan& Manager() override { return *manager; }
    bool DataArrive() override
    {
        TakePendingFrames(*manager);
        for (int sample = 0; sample < 3; ++sample)
            instrument.Send(QVXBrixSimulator::SampleFrame(100 * sample, 50));
        return Eventually([&] { return manager->GetPendingCount() >= 3; });
    }
    // Message 9 stops the stream; a run ends with its results read and
    // the oscillation off (14).
    bool InstrumentStopped() const override
    {
        const std::vector<Bytes> messages = instrument.Messages();
        return !messages.empty() && !messages.back().empty() &&
               messages.back()[0] == (m_samplingMode == 0 ? 9 : 14);
    }
    // A frame shorter than its header allows.
    void BreakStream() override
    {
        instrument.Send({0x81});
        EXPECT_TRUE(Eventually([&] { return InstrumentStopped(); }));
    }
    bool ResultsKept() const override
    {
        std::vector<double> calibration;
        std::vector<double> testFrequencies;
        setup.GetDoubleArray(HWS_OSCRCalRealCoefs, calibration);
        setup.GetDoubleArray(HWS_OSCRTestFreqs, testFrequencies);
        return calibration == std::vector<double>{CALIBRATION_COEFFICIENT} &&
               testFrequencies == std::vector<double>{TEST_FREQUENCY};
    }

    bool opened = false;

private:
    static constexpr double CALIBRATION_COEFFICIENT = 1.5;
    static constexpr double TEST_FREQUENCY = 8.0;
    // No points, one real and one imaginary coefficient: 1.5 and 0.
    static Bytes CalibrationReply() { return Bytes{'%', 0, 0, 0, 0x3F, 0xC0, 0, 0, 0, 0, 0, 0}; }
    // One record, its frequency 8.
    static Bytes TestResultsReply()
    {
        Bytes results(24 * 1 + 39, 0);
        results[0] = '!';
        results[13] = 1;
        results[15] = 0x41;
        return results;
    }

    int m_samplingMode;
    QVXHwSetupSettings setup = SetupRecord();
    QVXBrixSimulator instrument;
    std::unique_ptr<QVXBrixIOMan> manager;
};

class HeartRateProbe : public QVXAntSportIOMan
{
public:
    HeartRateProbe(QVXHwSetupSettings* setup, std::shared_ptr<QVXAntFakeStick::State> stick)
        : QVXAntSportIOMan(0, 0, 1, setup, [stick] { return std::make_unique<QVXAntFakeStick>(stick); })
    {
    }
    using QVXIOMan::GetNewestVolts;
};

class HeartRateCart : public Cart
{
public:
    HeartRateCart()
    {
        setup.SetString(HWS_PairedDevID, "4660");
        QVXMachineSettings()->SetValue(QVXAntSportIOMan::NETWORK_KEY_PATH, QVXAntSportIOMan::NETWORK_KEY_NAME,
                                       QVXSettingsValue::String("B9 A5 21 FB BD 72 C3 45"));
        manager.SetInputActive(0, true, true);
        opened = manager.Open();
    }
    QVXIOMan& Manager() override { return manager; }
    bool DataArrive() override
    {
        ++m_heartRate;
        stick->InjectHeartRate(m_heartRate, m_heartRate);
        return Eventually([&] { return manager.GetNewestVolts(0) == m_heartRate; });
    }
    bool InstrumentStopped() const override { return !stick->open; }

    bool opened = false;

private:
    QVXHwSetupSettings setup = SetupRecord();
    std::shared_ptr<QVXAntFakeStick::State> stick = std::make_shared<QVXAntFakeStick::State>();
    HeartRateProbe manager{&setup, stick};
    int m_heartRate = 60;
};

class OximeterProbe : public QVXNoninSPO2IOMan
{
public:
    OximeterProbe() : QVXNoninSPO2IOMan(0, 0, 4, nullptr) {}
    // The thread ends before this level of the object goes.
    ~OximeterProbe() override { EndThread(); }
    using QVXIOMan::GetNewestVolts;
};

// A serial instrument that reports at its own pace: the shape of every
// manager on the serial base.
class OximeterCart : public Cart
{
public:
    OximeterCart()
    {
        manager.SetDevicePath(oximeter.GetPortPath());
        manager.SetLineSettleMs(0);
        manager.SetSampleFrequency(1);
        oximeter.StartReporting(2);
        opened = oximeter.IsReady() && manager.Open();
    }
    QVXIOMan& Manager() override { return manager; }
    bool DataArrive() override
    {
        ++m_heartRate;
        oximeter.SetReading(95, m_heartRate);
        return Eventually([&] { return manager.GetNewestVolts(1) == m_heartRate; });
    }
    // It reports whatever the port does; the manager's thread stops reading.
    bool InstrumentStopped() const override { return true; }

    bool opened = false;

private:
    QVXNoninSPO2Sim oximeter;
    OximeterProbe manager;
    int m_heartRate = 60;
};

class MetabolicProbe : public QVXZarnIOMan
{
public:
    explicit MetabolicProbe(QVXHwSetupSettings* setup) : QVXZarnIOMan(0, 0, 3, setup, Timings()) {}
    static QVXZarnTimings Timings()
    {
        QVXZarnTimings timings;
        timings.measureWaitMs = 0;
        return timings;
    }
    // The thread ends before this level of the object goes.
    ~MetabolicProbe() override { EndThread(); }
};

// A serial unit driven through its keypad before its thread streams.
class MetabolicCart : public Cart
{
public:
    MetabolicCart()
    {
        manager.SetDevicePath(unit.GetPortPath());
        manager.SetLineSettleMs(0);
        for (int input = 0; input < 14; ++input)
            manager.SetInputActive(input, true, true);
        opened = unit.IsReady() && manager.Open();
    }
    QVXIOMan& Manager() override { return manager; }
    bool DataArrive() override
    {
        TakePendingFrames(manager);
        // A record gives two frames.
        return unit.Send(QVXZarnSim::Record()) && Eventually([&] { return manager.GetPendingCount() >= 2; });
    }
    // The thread leaves the measurement screen.
    bool InstrumentStopped() const override
    {
        const std::vector<std::string> keys = unit.Commands();
        return !keys.empty() && keys.back() == ";";
    }
    size_t PortTraffic() const override { return unit.Received().size(); }

    bool opened = false;

private:
    QVXZarnSim unit;
    QVXHwSetupSettings setup = SetupRecord();
    MetabolicProbe manager{&setup};
};

class BikeProbe : public QVXLodeBikeIOMan
{
public:
    BikeProbe() : QVXLodeBikeIOMan(0, 0, 7, nullptr) {}
    // The thread ends before this level of the object goes.
    ~BikeProbe() override { EndThread(); }
    using QVXIOMan::GetNewestVolts;
};

// A serial instrument the thread polls, whose load the caller sets.
class BikeCart : public Cart
{
public:
    BikeCart()
    {
        bike.SetModel(20, 400);
        manager.SetDevicePath(bike.GetPortPath());
        manager.SetLineSettleMs(0);
        manager.SetInputActive(0, true, true);
        opened = bike.IsReady() && manager.Open();
    }
    QVXIOMan& Manager() override { return manager; }
    bool DataArrive() override
    {
        ++m_watts;
        bike.SetReadings(60, m_watts, 0);
        return Eventually([&] { return manager.GetNewestVolts(0) == m_watts; });
    }
    // The thread only polls: it stops asking.
    bool InstrumentStopped() const override { return true; }
    size_t PortTraffic() const override { return bike.Received().size(); }
    int OutputOnInstrument() const override { return bike.GetPowerSetPoint(); }

    bool opened = false;

private:
    QVXLodeBikeSim bike;
    BikeProbe manager;
    int m_watts = 50;
};

// On the steady clock itself: every wait of these managers ends with what
// it waits for, and the held acknowledgements end theirs at once.
class QVXLateAcknowledgementTest : public ::testing::Test
{
protected:
    template <typename Kind> std::unique_ptr<Cart> Opened(std::unique_ptr<Kind> cart)
    {
        EXPECT_TRUE(cart->opened);
        return cart->opened ? std::move(cart) : nullptr;
    }

    struct Row
    {
        const char* name;
        std::function<std::unique_ptr<Cart>()> make;
    };
    std::vector<Row> Rows()
    {
        return {
            {"USB analyzer", [this] { return Opened(std::make_unique<USBAnalyzerCart>(folder.Path())); }},
            {"board analyzer", [this] { return Opened(std::make_unique<BoardAnalyzerCart>()); }},
            {"pressure and flow unit, streaming",
             [this] { return Opened(std::make_unique<PressureFlowCart>(0)); }},
            {"pressure and flow unit, calibration run",
             [this] { return Opened(std::make_unique<PressureFlowCart>(1)); }},
            {"pressure and flow unit, test run",
             [this] { return Opened(std::make_unique<PressureFlowCart>(2)); }},
            {"ANT heart rate", [this] { return Opened(std::make_unique<HeartRateCart>()); }},
            {"serial oximeter", [this] { return Opened(std::make_unique<OximeterCart>()); }},
            {"serial metabolic unit", [this] { return Opened(std::make_unique<MetabolicCart>()); }},
        };
    }

    QVXFreshSettings settings;
    QVXTestFolder folder;
};
} // namespace

TEST_F(QVXLateAcknowledgementTest, TheStartAfterAStartOrStopAcknowledgedLateStreamsOrSaysItFailed)
{
    // Which command is acknowledged late, and whether its acknowledgement
    // is still out when the next start comes, or has come by then.
    for (const bool lateStop : {false, true})
        for (const bool stillOut : {true, false})
            for (const Row& row : Rows())
            {
                SCOPED_TRACE(std::string(row.name) + (lateStop ? ", late stop" : ", late start") +
                             (stillOut ? ", still out" : ", come"));
                std::unique_ptr<Cart> cart = row.make();
                if (!cart)
                    continue;
                QVXIOMan& manager = cart->Manager();
                // A first round makes the manager's thread.
                ASSERT_TRUE(manager.StartSampling());
                ASSERT_TRUE(cart->DataArrive());
                if (!lateStop)
                {
                    manager.StopSampling();
                    ASSERT_FALSE(manager.IsSampling());
                }

                QVXCapturedReports reports;
                size_t saidAtStop = 0;
                {
                    HeldAcknowledgements late(manager);
                    if (lateStop)
                    {
                        // Said while the manager still claims the stream,
                        // which depends on whether the unit's own answer to
                        // the stop came first; remembered either way.
                        manager.StopSampling();
                        saidAtStop = reports.Messages().size();
                        EXPECT_LE(saidAtStop, 1u);
                    }
                    else
                    {
                        EXPECT_FALSE(manager.StartSampling());
                        EXPECT_FALSE(manager.IsSampling());
                    }
                    // The thread has carried the command out, and its word of
                    // it is late.
                    ASSERT_TRUE(Eventually([&] { return manager.IsAcknowledgementHeld(); }));
                    if (stillOut)
                    {
                        EXPECT_FALSE(manager.StartSampling());
                        manager.StopSampling();
                    }
                    // Nothing was read beside the thread's read, nor cleared.
                    EXPECT_TRUE(cart->ResultsKept());
                }
                ASSERT_TRUE(manager.StartSampling());
                EXPECT_TRUE(manager.IsSampling());
                EXPECT_TRUE(cart->DataArrive());
                manager.StopSampling();
                EXPECT_FALSE(manager.IsSampling());
                EXPECT_TRUE(Eventually([&] { return cart->InstrumentStopped(); }));
                EXPECT_TRUE(cart->ResultsKept());
                // Only the late stop is reported: at the stop as above, then
                // each time it is still out.
                const size_t idleFailed = !lateStop ? 0 : saidAtStop + (stillOut ? 2 : 0);
                EXPECT_EQ(reports.Messages(), std::vector<std::string>(idleFailed, "Idle failed!"));
            }
}

TEST_F(QVXLateAcknowledgementTest, ACallOnThePortAfterALateStartWaitsUntilTheThreadHasStopped)
{
    // Each call that takes the port from the caller; a call with no answer
    // sets output 0, whose value the instrument gets once the thread stopped.
    struct Call
    {
        const char* name;
        std::function<std::unique_ptr<Cart>()> make;
        std::function<bool(QVXIOMan&)> call;
        bool answers;
        // What the call answers once the thread stopped, or the value
        // output 0 then holds on the instrument.
        bool succeedsOnceStopped;
        int outputOnInstrument;
    };
    const auto bike = [this] { return Opened(std::make_unique<BikeCart>()); };
    const auto metabolic = [this] { return Opened(std::make_unique<MetabolicCart>()); };
    const auto usbAnalyzer = [this] { return Opened(std::make_unique<USBAnalyzerCart>(folder.Path())); };
    const auto boardAnalyzer = [this] { return Opened(std::make_unique<BoardAnalyzerCart>()); };
    const auto load = [](double volts)
    {
        return [volts](QVXIOMan& manager)
        {
            manager.SetOutputVolts(0, volts);
            return true;
        };
    };
    const auto open = [](QVXIOMan& manager) { return manager.Open(); };
    const auto writeSetup = [](QVXIOMan& manager) { return manager.WriteHardwareSetup(); };
    const std::vector<Call> calls = {
        {"bike, load", bike, load(120.0), false, true, 120},
        {"bike, initial load", bike,
         [](QVXIOMan& manager)
         {
             manager.InitOutput(0, 80.0);
             return true;
         },
         false, true, 80},
        {"bike, open", bike, open, true, true, 0},
        {"metabolic unit, open", metabolic, open, true, true, 0},
        {"metabolic unit, set-up written", metabolic, writeSetup, true, true, 0},
        {"USB analyzer, output", usbAnalyzer, load(5.0), false, true, 3071},
        {"USB analyzer, open", usbAnalyzer, open, true, true, 0},
        {"USB analyzer, switch", usbAnalyzer,
         [](QVXIOMan& manager) { return manager.SetSwitchOutput(0, !manager.GetSwitchOutput(0)); }, true,
         true, 0},
        // The cart's set-up sets no NVRAM image to write: refused, once said.
        {"USB analyzer, set-up written", usbAnalyzer, writeSetup, true, false, 0},
        {"board analyzer, output", boardAnalyzer, load(5.0), false, true, 2047},
        {"board analyzer, open", boardAnalyzer, open, true, true, 0},
    };
    for (const Call& row : calls)
    {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Cart> cart = row.make();
        if (!cart)
            continue;
        QVXIOMan& manager = cart->Manager();
        ASSERT_TRUE(manager.StartSampling());
        ASSERT_TRUE(cart->DataArrive());
        manager.StopSampling();
        const int outputBefore = cart->OutputOnInstrument();
        {
            HeldAcknowledgements late(manager);
            EXPECT_FALSE(manager.StartSampling());
            ASSERT_TRUE(Eventually([&] { return manager.IsAcknowledgementHeld() && cart->StartHeard(); }));
            const size_t traffic = cart->PortTraffic();
            // The thread may read the port: the call says it failed and
            // nothing reaches the instrument; a value waits.
            const bool answer = row.call(manager);
            if (row.answers)
            {
                EXPECT_FALSE(answer);
            }
            EXPECT_EQ(cart->PortTraffic(), traffic);
            EXPECT_EQ(cart->OutputOnInstrument(), outputBefore);
        }
        // The acknowledgement came: the thread is stopped first.
        const bool answer = row.call(manager);
        if (row.answers)
        {
            EXPECT_EQ(answer, row.succeedsOnceStopped);
        }
        EXPECT_FALSE(manager.IsSampling());
        if (!row.answers)
        {
            EXPECT_TRUE(Eventually([&] { return cart->OutputOnInstrument() == row.outputOnInstrument; }));
        }
        ASSERT_TRUE(manager.StartSampling());
        EXPECT_TRUE(cart->DataArrive());
        manager.StopSampling();
        EXPECT_FALSE(manager.IsSampling());
    }
}

TEST_F(QVXLateAcknowledgementTest, AStreamEndedOnTheThreadAfterALateStartCameIsStartedAgainByTheNextStart)
{
    // The late start is carried out, then the instrument's stream fails and
    // the thread ends it before the caller settles the start: the settling
    // must not start the thread again beside the next start's commands.
    const std::vector<Row> rows = {
        {"USB analyzer", [this] { return Opened(std::make_unique<USBAnalyzerCart>(folder.Path())); }},
        {"pressure and flow unit, streaming",
         [this] { return Opened(std::make_unique<PressureFlowCart>(0)); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Cart> cart = row.make();
        if (!cart)
            continue;
        QVXIOMan& manager = cart->Manager();
        ASSERT_TRUE(manager.StartSampling());
        ASSERT_TRUE(cart->DataArrive());
        manager.StopSampling();
        {
            HeldAcknowledgements late(manager);
            EXPECT_FALSE(manager.StartSampling());
            ASSERT_TRUE(Eventually([&] { return manager.IsAcknowledgementHeld(); }));
        }
        ASSERT_TRUE(cart->DataArrive());
        QVXCapturedReports reports;
        cart->BreakStream();
        ASSERT_TRUE(manager.StartSampling());
        EXPECT_TRUE(manager.IsSampling());
        EXPECT_TRUE(cart->DataArrive());
        manager.StopSampling();
        EXPECT_TRUE(Eventually([&] { return cart->InstrumentStopped(); }));
        for (const std::string& message : reports.Messages())
            EXPECT_EQ(message.find("already pending"), std::string::npos) << message;
    }
}
