#include "QVXSettingsHive.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// How long one change to a key of many values takes: every change re-reads
// the hive file under its lock before it writes it.
namespace
{
void BM_SettingsHiveChangeToALargeKey(benchmark::State& state)
{
    char folder[] = "/tmp/qvx-hive-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string path = std::string(folder) + "/machine.reg";
    const long values = state.range(0);
    {
        QVXSettingsHive hive(path);
        QVXSettingsHive::Batch batch(hive);
        for (long value = 0; value < values; ++value)
            hive.SetValue("SoftWare\\Velorant\\Large", "Value " + std::to_string(value),
                          QVXSettingsValue::DWord(static_cast<uint32_t>(value)));
    }
    {
        QVXSettingsHive hive(path);
        uint32_t counter = 0;
        for (auto _ : state)
            hive.SetValue("SoftWare\\Velorant\\Large", "Value 0", QVXSettingsValue::DWord(++counter));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SettingsHiveChangeToALargeKey)
    ->Arg(100)
    ->Arg(2000)
    ->ArgName("values")
    ->Unit(benchmark::kMicrosecond);
} // namespace
