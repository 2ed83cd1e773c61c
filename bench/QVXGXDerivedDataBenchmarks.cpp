#include "QVXGXDerivedData.h"
#include "QVXSyntheticBreaths.h"

#include <benchmark/benchmark.h>

#include <vector>

// How long the gas-exchange derived data take: a whole computation of an
// 850-breath exercise test with each averaging type, and one breath added
// while a test runs, on that test and on running tests of every length.
namespace
{
constexpr int BREATHS = 850;

// Time averages of 30 s every 15 s; data windows of a minute every five.
QVXAvgType AverageOfType(int16_t type)
{
    return synthetic::Average(type, 30, 15);
}

bool Initialize(synthetic::GXVisit& test, QVXGXDerivedData& derived)
{
    return derived.Initialize(&test.RawData(), &test.visit.GetGXTest().GetManuallyEnteredData(),
                              &test.patient, &test.visit);
}

struct RampTest
{
    RampTest()
    {
        synthetic::FillRampTest(test, BREATHS);
        for (int32_t start = 120; start < 2000; start += 300)
            test.visit.GetGXTest().AddDataWindow(start, start + 60);
    }

    synthetic::GXVisit test{120, 1500};
};

void BM_GXDerivedDataCompute(benchmark::State& state)
{
    RampTest ramp;
    QVXGXDerivedData derived;
    if (!Initialize(ramp.test, derived))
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

// The last breath of the test arrives after the others were computed.
void AddLastBreath(benchmark::State& state, synthetic::GXVisit& test, const QVXAvgType& average)
{
    QVXGXSourceData& raw = test.RawData();
    const int last = raw.GetTracePointCount() - 1;
    std::vector<CHANNEL_ID> channels;
    raw.GetChannelIDs(channels);
    std::vector<double> lastBreath;
    for (CHANNEL_ID channel : channels)
        lastBreath.push_back(raw.GetValue(channel, last));
    raw.RemoveTracePoints(last, 1);

    QVXGXDerivedData derived;
    if (!Initialize(test, derived))
    {
        state.SkipWithError("the test did not initialize");
        return;
    }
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

// The 850-breath test's last breath, in its recovery.
void BM_GXDerivedDataAddNewBreath(benchmark::State& state)
{
    RampTest ramp;
    AddLastBreath(state, ramp.test, AverageOfType(static_cast<int16_t>(state.range(0))));
}
BENCHMARK(BM_GXDerivedDataAddNewBreath)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond)->Iterations(20);

// A running test computed once, as many breaths before its end as there are
// iterations, whose breaths then arrive one by one as the exercise screen
// adds them: each iteration adds the next.
void AddBreathsOneByOne(benchmark::State& state, synthetic::GXVisit& test, const QVXAvgType& average)
{
    QVXGXSourceData& raw = test.RawData();
    const int added = static_cast<int>(state.max_iterations);
    const int firstAdded = raw.GetTracePointCount() - added;
    if (firstAdded < 2)
    {
        state.SkipWithError("the test is shorter than the breaths to add");
        return;
    }
    std::vector<CHANNEL_ID> channels;
    raw.GetChannelIDs(channels);
    std::vector<std::vector<double>> breaths;
    for (int record = firstAdded; record < raw.GetTracePointCount(); ++record)
    {
        breaths.emplace_back();
        for (CHANNEL_ID channel : channels)
            breaths.back().push_back(raw.GetValue(channel, record));
    }
    raw.RemoveTracePoints(firstAdded, added);

    QVXGXDerivedData derived;
    if (!Initialize(test, derived))
    {
        state.SkipWithError("the test did not initialize");
        return;
    }
    derived.Compute(average, true);
    size_t next = 0;
    for (auto _ : state)
    {
        raw.AddTracePoint(breaths[next++]);
        derived.AddNewBreath(average);
    }
}

// One new breath costs the same however long the test has run: without
// averaging and with the 40-breath time window, the last 40 breaths of tests
// of 425 to 3,400 breaths. Each test is the 850-breath one drawn out to its
// length (two minutes of rest, a ramp over two thirds of the breaths, then
// recovery, where the 40 breaths fall).
void BM_GXDerivedDataAddNewBreathByLength(benchmark::State& state)
{
    const int breaths = static_cast<int>(state.range(1));
    synthetic::GXVisit test{120, 1500 * breaths / BREATHS};
    synthetic::FillRampTest(test, breaths);
    AddBreathsOneByOne(state, test, synthetic::Average(static_cast<int16_t>(state.range(0))));
}
BENCHMARK(BM_GXDerivedDataAddNewBreathByLength)
    ->ArgNames({"type", "breaths"})
    ->ArgsProduct({{0, 7}, {425, 850, 1700, 3400}})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(40);

// The same lengths with the ramp still running when a breath arrives just
// after a whole computation (each iteration makes one again, untimed): the
// rows the breath changes are work rows, and when their VO2 is the largest
// yet, every row's share of the largest VO2 is computed again. The last
// breath comes near the ramp's end: a ramp of D seconds holds about 0.4 D
// breaths (from 3.5 s down to 1.7 s), after 34 breaths of rest.
void BM_GXDerivedDataAddNewBreathInRampByLength(benchmark::State& state)
{
    const int breaths = static_cast<int>(state.range(0));
    synthetic::GXVisit test{120, 120 + static_cast<int>((breaths - 34) / 0.4 * 1.05)};
    synthetic::FillRampTest(test, breaths);
    AddLastBreath(state, test, synthetic::Average(QVXGXDerivedData::GX_AVG_TIME_WINDOW_40));
}
BENCHMARK(BM_GXDerivedDataAddNewBreathInRampByLength)
    ->ArgName("breaths")
    ->Arg(425)
    ->Arg(850)
    ->Arg(1700)
    ->Arg(3400)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(10);
} // namespace
