#include "QVXFVCEffortsCollection.h"
#include "QVXPatient.h"
#include "QVXSyntheticManoeuvres.h"
#include "QVXVisit.h"

#include <benchmark/benchmark.h>

#include <vector>

// How long the spirometry calculations take: one effort from its traces,
// and the collection work that follows every new effort.
namespace
{
constexpr int EFFORTS_IN_COLLECTION = 8;

// An adult's visit, so the end of test asks for 6 s of expiration.
struct AdultVisit
{
    AdultVisit()
    {
        patient.SetBirthday(QVXOleDateTime(1970, 5, 17, 0, 0, 0));
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(QVXOleDateTime(2024, 3, 1, 9, 0, 0));
    }
    AdultVisit(const AdultVisit&) = delete;
    AdultVisit& operator=(const AdultVisit&) = delete;

    QVXPatient patient;
    QVXVisit visit;
};

QVXPFProtocolStage Baseline()
{
    QVXPFProtocolStage stage;
    stage.SetLabel("Baseline");
    stage.SetIndex(1);
    return stage;
}

// A whole manoeuvre sampled at the rate: tidal breaths, then an obstructed
// forced expiration of 15 s and the forced inspiration after it. The peak
// flow is scaled so that efforts of one session differ a little.
QVXFVCEffort Manoeuvre(double rateHz, double peakFlowScale = 1.0)
{
    synthetic::ForcedExpiration expiration = synthetic::ObstructiveExpiration();
    expiration.peakFlow *= peakFlowScale;
    synthetic::ForcedInspiration inspiration = synthetic::NormalInspiration();
    inspiration.startTime = expiration.endTime;
    inspiration.endTime = inspiration.startTime + inspiration.duration + 0.5;
    inspiration.startVolume = expiration.VolumeAt(expiration.endTime);

    QVXFVCEffort effort;
    synthetic::AddPoints(effort.GetFVLTidalSourceData(),
                         synthetic::Sample(synthetic::NormalTidalBreathing(), rateHz));
    synthetic::AddPoints(effort.GetFVLExpiratorySourceData(), synthetic::Sample(expiration, rateHz));
    synthetic::AddPoints(effort.GetFVLInspiratorySourceData(), synthetic::Sample(inspiration, rateHz));
    return effort;
}

// Every step a new effort goes through before the test screen files it,
// and the steps its collection runs for it afterwards.
void CalculateCompletely(QVXFVCEffort& effort, QVXVisit* visit)
{
    effort.Calculate(visit);
    effort.ComputeVariables(visit);
    effort.ComputeFlowsAtVolumes(true, visit);
    effort.ComputeCrossTestVariables(visit);
}

void BM_FVCEffortCalculation(benchmark::State& state)
{
    const double rateHz = static_cast<double>(state.range(0));
    AdultVisit adult;
    QVXFVCEffort effort = Manoeuvre(rateHz);
    for (auto _ : state)
    {
        CalculateCompletely(effort, &adult.visit);
        benchmark::DoNotOptimize(effort.GetVariable(QVXFVCEffort::FEV1));
    }
    state.counters["expiratory points"] = effort.GetFVLExpiratorySourceData().GetTracePointCount();
    state.counters["FVC L"] = effort.GetVariable(QVXFVCEffort::FVC);
}
BENCHMARK(BM_FVCEffortCalculation)->Arg(100)->Arg(1000)->ArgName("Hz")->Unit(benchmark::kMicrosecond);

// Filing eight calculated efforts of one stage (copies with their traces),
// the stage's best-of effort, selecting each effort (which renews the
// best-of effort every time) and the stage's repeatability.
void BM_FVCEffortsCollectionSelectionAndRepeatability(benchmark::State& state)
{
    const double rateHz = static_cast<double>(state.range(0));
    AdultVisit adult;
    const QVXPFProtocolStage stage = Baseline();
    std::vector<QVXFVCEffort> efforts;
    for (int number = 0; number < EFFORTS_IN_COLLECTION; ++number)
    {
        QVXFVCEffort effort = Manoeuvre(rateHz, 1.0 - 0.01 * number);
        CalculateCompletely(effort, &adult.visit);
        effort.SetProtocolStage(stage);
        effort.SetEffortTime(QVXOleDateTime(2024, 3, 1, 10, number, 0));
        efforts.push_back(effort);
    }
    int repeatable = 0;
    for (auto _ : state)
    {
        QVXFVCEffortsCollection collection;
        for (const QVXFVCEffort& effort : efforts)
            collection.Append(effort);
        collection.InsertArtificialEfforts(&adult.visit);
        for (int index = 0; index < EFFORTS_IN_COLLECTION; ++index)
        {
            int artificialIndex = -1;
            collection.SetEffortSelected(index, artificialIndex, true, &adult.visit, 0);
        }
        repeatable = collection.EvaluateReproducibility(&stage);
        benchmark::DoNotOptimize(repeatable);
    }
    state.counters["repeatable"] = repeatable;
}
BENCHMARK(BM_FVCEffortsCollectionSelectionAndRepeatability)
    ->Arg(100)
    ->Arg(1000)
    ->ArgName("Hz")
    ->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
