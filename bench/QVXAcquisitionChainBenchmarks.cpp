#include "QVXKTRVKTR.h"
#include "QVXSimIOMan.h"
#include "QVXVKTRDefs.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// How fast the acquisition chain runs: the main analyzer's raw volts at
// 100 Hz through the instrument's messages, the volt ring, calibration and
// the flow, volume, gas, breath-state and breath-statistics channels, on
// one core. The real-time factor counter says how many seconds of signal
// one second of computing carries (the goal is at least 100).
namespace
{
constexpr int RATE_HZ = 100;
constexpr double PI = 3.14159265358979323846;

// Tidal breathing at 15 per minute with a little sensor noise; the gas
// volts follow expiration.
double Breathing(int frame, int slot)
{
    double seconds = double(frame) / RATE_HZ;
    double phase = std::sin(2.0 * PI * seconds / 4.0);
    double noise = 0.01 * std::sin(frame * 1.7) * std::cos(frame * 0.31);
    double expiring = phase < 0.0 ? -phase : 0.0;
    switch (slot)
    {
    case 0:
        return 2.0 * phase + noise;
    case 1:
        return 0.8 - 0.12 * expiring + 0.5 * noise;
    case 2:
        return 0.05 + 0.25 * expiring + 0.5 * noise;
    default:
        return 0.0;
    }
}

QVXSimConfig MainAnalyzer()
{
    QVXSimConfig config;
    config.inputCount = 4;
    config.channelSlots = {{CHAN_FlowV, 0}, {CHAN_O2V, 1}, {CHAN_CO2V, 2}};
    return config;
}

const int CHANNELS[] = {CHAN_Flow,     CHAN_STFCorFlow, CHAN_Volume,     CHAN_O2Pct,
                        CHAN_CO2Pct,   CHAN_BrState,    CHAN_BreathFreq, CHAN_InsTime,
                        CHAN_VO2MLMIN, CHAN_VCO2MLMIN,  CHAN_Time};

void BM_AcquisitionChain(benchmark::State& state)
{
    QVXSimIOManScope sims({"QVXDKTRIOMan", "QVXKTRIOMan"}, MainAnalyzer());
    QVXKTRVKTR device(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 0);
    device.InitChanCalSettings();
    device.InitIOSwitchSettings();
    device.InitDACSettings();
    if (!device.Connect())
    {
        state.SkipWithError("The simulated analyzer did not connect.");
        return;
    }
    std::vector<QVXChannel*> channels;
    for (int id : CHANNELS)
    {
        if (!device.ActivateChannel(id) || device.GetChannel(id) == nullptr)
        {
            state.SkipWithError("A channel of the analyzer's set did not activate.");
            return;
        }
        channels.push_back(device.GetChannel(id));
    }
    device.SetSampleFrequency(RATE_HZ);
    QVXSimIOMan& instrument = *sims.made.at(0);
    instrument.SetGenerator(Breathing);
    if (!device.StartSamplingHere())
    {
        state.SkipWithError("Sampling did not start.");
        return;
    }
    double checksum = 0.0;
    for (auto _ : state)
    {
        // One second of the instrument's messages, then the device takes
        // every frame through its channels.
        instrument.Generate(RATE_HZ);
        for (int frame = 0; frame < RATE_HZ; ++frame)
        {
            if (device.WaitForDataReady(0, 0) < 1 || !device.UpdateChannels())
            {
                state.SkipWithError("A frame was missing.");
                break;
            }
            for (const QVXChannel* channel : channels)
                checksum += channel->GetValue();
            device.DataAcknowledged();
        }
    }
    benchmark::DoNotOptimize(checksum);
    device.StopSampling();
    state.SetItemsProcessed(state.iterations() * RATE_HZ);
    state.counters["realtime_factor"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(BM_AcquisitionChain)->Unit(benchmark::kMillisecond);
