#include "QVXGXDerivedData.h"
#include "QVXSyntheticBreaths.h"

#include <benchmark/benchmark.h>

#include <vector>

// How long the gas-exchange derived data take: a whole computation of an
// 850-breath exercise test with each averaging type, and one breath added
// while a test runs.
namespace
{
constexpr int BREATHS = 850;

// Time averages of 30 s every 15 s; data windows of a minute every five.
QVXAvgType AverageOfType(int16_t type)
{
    return synthetic::Average(type, 30, 15);
}

struct RampTest
{
    RampTest()
    {
        synthetic::FillRampTest(test, BREATHS);
        for (int32_t start = 120; start < 2000; start += 300)
            test.visit.GetGXTest().AddDataWindow(start, start + 60);
    }

    bool Initialize(QVXGXDerivedData& derived)
    {
        return derived.Initialize(&test.RawData(), &test.visit.GetGXTest().GetManuallyEnteredData(),
                                  &test.patient, &test.visit);
    }

    synthetic::GXVisit test{120, 1500};
};

void BM_GXDerivedDataCompute(benchmark::State& state)
{
    RampTest ramp;
    QVXGXDerivedData derived;
    if (!ramp.Initialize(derived))
    {
        state.SkipWithError("the test did not initialize");
        return;
    }
    const QVXAvgType average = AverageOfType(static_cast<int16_t>(state.range(0)));
    for (auto _ : state)
    {
        derived.Compute(average, true);
        benchmark::DoNotOptimize(derived.GetBreathCount());
    }
}
BENCHMARK(BM_GXDerivedDataCompute)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// The last breath of the test arrives after the other 849 were computed.
void BM_GXDerivedDataAddNewBreath(benchmark::State& state)
{
    RampTest ramp;
    QVXGXSourceData& raw = ramp.test.RawData();
    const int last = raw.GetTracePointCount() - 1;
    std::vector<CHANNEL_ID> channels;
    raw.GetChannelIDs(channels);
    std::vector<double> lastBreath;
    for (CHANNEL_ID channel : channels)
        lastBreath.push_back(raw.GetValue(channel, last));
    raw.RemoveTracePoints(last, 1);

    QVXGXDerivedData derived;
    if (!ramp.Initialize(derived))
    {
        state.SkipWithError("the test did not initialize");
        return;
    }
    const QVXAvgType average = AverageOfType(static_cast<int16_t>(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        derived.Compute(average, true);
        raw.AddTracePoint(lastBreath);
        state.ResumeTiming();
        derived.AddNewBreath(average);
        state.PauseTiming();
        raw.RemoveTracePoints(last, 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GXDerivedDataAddNewBreath)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond)->Iterations(20);
} // namespace
