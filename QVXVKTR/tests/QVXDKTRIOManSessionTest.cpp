#include "QVXDKTRIOMan.h"

#include "QVXAnalyzerSimulator.h"
#include "QVXBWFilter.h"
#include "QVXIOManFactory.h"
#include "QVXSettingsKey.h"
#include "QVXSimIOMan.h"
#include "QVXVKTR.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRDefs.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <thread>

namespace
{
constexpr int HW_TYPE = 21;
constexpr int RATE_HZ = 200;
constexpr int PACKETS = 800; // 4 s: the blast at 1.05 s, the decay after it

const int CHANNELS[] = {CHAN_LoFlowV, CHAN_HiFlowV, CHAN_Flow, CHAN_Volume};

// What the real manager hands on for packet k (1, 2, ...): the counts of
// the simulated volts, decoded and passed through the analyzer's input
// filter, packet by packet.
std::map<int, std::vector<double>> ExpectedVolts(const QVXAnalyzerSimulator& simulator)
{
    std::map<int, std::vector<double>> volts;
    for (int input : {7, 16})
    {
        QVXBWFilter filter;
        filter.SetCoefficients({QVXBWFilter::LowPass200HzA.begin(), QVXBWFilter::LowPass200HzA.end()},
                               {QVXBWFilter::LowPass200HzB.begin(), QVXBWFilter::LowPass200HzB.end()});
        for (int packet = 1; packet <= PACKETS; ++packet)
        {
            const double counts =
                QVXAnalyzerSimulator::VoltsToCounts(simulator.InputVolts(input, packet * 0.005));
            volts[input].push_back(filter.Filter(-10.0 + counts * 20.0 / 65535.0));
        }
    }
    return volts;
}

std::vector<std::vector<double>> Collect(QVXVKTRBoss& boss, const std::function<void()>& deliver)
{
    for (int id : CHANNELS)
        EXPECT_TRUE(boss.ActivateChannel(id)) << id;
    boss.SetSampleFrequency(RATE_HZ);
    EXPECT_TRUE(boss.StartSampling());
    deliver();
    std::vector<std::vector<double>> samples;
    while (int(samples.size()) < PACKETS)
    {
        int error = 0;
        if (!boss.WaitForDataReady(10000, error))
            break;
        // The count is taken once: after the last acknowledgement the
        // sampling thread already counts the next block.
        const int ready = boss.GetReadySamples();
        for (int sample = 0; sample < ready; ++sample)
        {
            std::vector<double> values;
            for (int id : CHANNELS)
                values.push_back(boss.GetChannelValue(id));
            samples.push_back(values);
            boss.DataAcknowledged();
        }
    }
    boss.StopSampling();
    return samples;
}
} // namespace

TEST(QVXDKTRIOManSessionTest, ForcedExpirationArrivesThroughTheBossAsTheAnalyzerSentIt)
{
    QVXFreshSettings settings;
    QVXAnalyzerSimulator simulator(QVXAnalyzerSimulator::ForHardwareType(HW_TYPE));
    ASSERT_TRUE(simulator.IsReady());
    simulator.SetScenario(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::ForcedExpiration));
    const std::map<int, std::vector<double>> volts = ExpectedVolts(simulator);

    // The cart's port setting names the simulator's line.
    QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\Ports")
        .SetValue("COM3", QVXSettingsValue::String(simulator.GetPortPath()));
    QVXRegisterIOMan("QVXDKTRIOMan", [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
                     { return std::make_unique<QVXDKTRIOMan>(deviceIndex, hwType, comPort, setup); });
    std::vector<std::vector<double>> received;
    {
        QVXVKTRBoss boss;
        ASSERT_EQ(boss.AttachDevice(HARDWARE_TYPE(HW_TYPE), HARDWARE_COM_PORT(3)), 0);
        auto* manager = dynamic_cast<QVXDKTRIOMan*>(boss.GetDevice(0)->GetIOMan());
        ASSERT_NE(manager, nullptr);
        manager->SetPause([](int) {});
        ASSERT_TRUE(boss.ConnectDevice(0));
        received = Collect(boss, [&] { ASSERT_TRUE(simulator.EmitPackets(PACKETS)); });
    }
    ASSERT_EQ(received.size(), size_t(PACKETS));

    // The same volts handed to the same device kind directly.
    QVXSimConfig config;
    config.inputCount = 17;
    config.channelSlots = {{CHAN_LoFlowV, 7}, {CHAN_HiFlowV, 16}};
    std::vector<std::vector<double>> direct;
    {
        QVXSimIOManScope sims({"QVXDKTRIOMan"}, config);
        QVXVKTRBoss boss;
        ASSERT_EQ(boss.AttachDevice(HARDWARE_TYPE(HW_TYPE), HARDWARE_COM_PORT(3)), 0);
        ASSERT_TRUE(boss.ConnectDevice(0));
        sims.made.at(0)->SetGenerator(
            [&](int frame, int slot)
            { return slot == 7 || slot == 16 ? volts.at(slot)[size_t(frame)] : 0.0; });
        direct = Collect(boss, [&] { sims.made.at(0)->Generate(PACKETS); });
    }
    ASSERT_EQ(direct.size(), size_t(PACKETS));

    for (size_t sample = 0; sample < size_t(PACKETS); ++sample)
    {
        // Raw inputs within one count of the closed-form volts, after the
        // filter; flow and volume as the channel kinds make them of those.
        EXPECT_NEAR(received[sample][0], volts.at(7)[sample], 1e-12) << sample;
        EXPECT_NEAR(received[sample][1], volts.at(16)[sample], 1e-12) << sample;
        for (size_t channel = 2; channel < 4; ++channel)
            ASSERT_NEAR(received[sample][channel], direct[sample][channel], 1e-9) << sample << " " << channel;
    }
    // The expiration is there: flow rises at the blast and volume grows.
    EXPECT_EQ(received[200][2], 0.0);
    EXPECT_GT(received[230][2], 1.0);
    EXPECT_GT(received.back()[3] - received.front()[3], 1.0);
}
