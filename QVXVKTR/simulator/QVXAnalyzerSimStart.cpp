#include "QVXAnalyzerSimStart.h"

#include "QVXAnalyzerSimCalibration.h"
#include "QVXAnalyzerSimSetupImage.h"
#include "QVXClock.h"
#include "QVXGasCalUnitSim.h"
#include "QVXOleDateTime.h"
#include "QVXSyringeTechnician.h"

#include <ctime>

namespace
{
bool IsGasExchange(QVXAnalyzerScenario::Kind kind)
{
    return kind == QVXAnalyzerScenario::Kind::Exercise || kind == QVXAnalyzerScenario::Kind::ExerciseRampTest;
}
} // namespace

QVXAnalyzerScenario QVXAnalyzerSimStart::Scenario(const Options& options)
{
    QVXAnalyzerScenario scenario = options.kind == QVXAnalyzerScenario::Kind::ExerciseRampTest
                                       ? QVXAnalyzerScenario::FastRampTest(options.speedUp)
                                       : QVXAnalyzerScenario(options.kind);
    if (IsGasExchange(options.kind))
        scenario.HoldStillFirst(QVXAnalyzerScenario::ZERO_HOLD_SECONDS);
    return scenario;
}

QVXAnalyzerSimulator::Config QVXAnalyzerSimStart::Configure(const Options& options)
{
    QVXAnalyzerSimulator::Config config = options.gasSetupBench
                                              ? QVXGasCalUnitSim::BenchAnalyzer(options.hwType)
                                              : QVXAnalyzerSimulator::ForHardwareType(options.hwType);
    // The exercise scenarios' patient does a gas-exchange test.
    QVXAnalyzerSimCalibration::ApplySettings(config, Scenario(options), IsGasExchange(options.kind));
    if (options.kind == QVXAnalyzerScenario::Kind::SyringeStroke)
        QVXSyringeTechnician::ApplyTo(config, options.onCart);
    return config;
}

void QVXAnalyzerSimStart::Prepare(QVXAnalyzerSimulator& simulator, const Options& options)
{
    const std::tm now = QVXGetWallClock().LocalNow();
    QVXAnalyzerSimSetupImage::Install(
        simulator,
        QVXOleDateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec),
        options.gasSetupBench ? QVXAnalyzerSimSetupImage::GasSetup::Fresh
                              : QVXAnalyzerSimSetupImage::GasSetup::Factory);
    simulator.SetScenario(Scenario(options));
    if (options.kind == QVXAnalyzerScenario::Kind::SyringeStroke)
    {
        // A technician at the syringe strokes as the program asks.
        const QVXSyringeTechnician technician(options.hwType, options.onCart);
        simulator.SetSyringeTechnician([technician](int stroke) { return technician.Stroke(stroke); });
    }
}
