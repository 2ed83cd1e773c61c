/*
 * Turns one set of start options into a cart's configuration, memory and subject. Configure comes
 * first, since the simulator is constructed from its result; Prepare then fills that simulator's
 * memory and puts a subject at its sensor. Both get the scenario from the same function and
 * options, so the calibration encoded with and the breath played belong to the same subject.
 */
#include "QVXAnalyzerSimStart.h"

#include "QVXAnalyzerSimCalibration.h"
#include "QVXAnalyzerSimSetupImage.h"
#include "QVXGasCalUnitSim.h"
#include "QVXSyringeTechnician.h"

#include "QVXDKTRIOMan.h"
#include "QVXKTRVKTRTables.h"
#include "QVXVKTRDefs.h"

namespace
{
bool IsGasExchange(QVXAnalyzerScenario::Kind kind)
{
    return kind == QVXAnalyzerScenario::Kind::Exercise || kind == QVXAnalyzerScenario::Kind::ExerciseRampTest;
}
} // namespace

QVXAnalyzerScenario QVXAnalyzerSimStart::Scenario(const Options& options)
{
    // The speed-up reaches the ramp alone; for another kind it is ignored here.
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

std::string QVXAnalyzerSimStart::CartRefusal(int hwType)
{
    const std::string type = "Type " + std::to_string(hwType);
    // On a serial port the workstation takes type 5 for a board analyzer,
    // whose protocol the simulator does not speak.
    if (hwType == 5)
        return type +
               " is reached on a serial port as a board analyzer; the simulator plays only the USB analyzer.";
    // Tested after type 5, which so gets its own reason whether or not the table lists it.
    if (!QVXKTRTables::USBAnalyzerTypes.Contains(hwType))
        return type + " is not a USB analyzer type; the simulator plays the USB analyzer types only.";
    return std::string();
}

bool QVXAnalyzerSimStart::HasGasAnalyzers(int hwType)
{
    // Both inputs are needed: a type with just one of the two counts as having no gas analyzers.
    return QVXDKTRIOMan::InputIndexFor(hwType, CHAN_O2V) >= 0 &&
           QVXDKTRIOMan::InputIndexFor(hwType, CHAN_CO2V) >= 0;
}

QVXOleDateTime QVXAnalyzerSimStart::FactoryDate()
{
    return QVXOleDateTime(2024, 3, 18, 9, 30, 0);
}

void QVXAnalyzerSimStart::Prepare(QVXAnalyzerSimulator& simulator, const Options& options)
{
    // The images are built from the simulator's own configuration, so the flow gains written to
    // memory are those it encodes with.
    QVXAnalyzerSimSetupImage::Install(simulator, FactoryDate(),
                                      options.gasSetupBench ? QVXAnalyzerSimSetupImage::GasSetup::Fresh
                                                            : QVXAnalyzerSimSetupImage::GasSetup::Factory);
    simulator.SetScenario(Scenario(options));
    if (options.kind == QVXAnalyzerScenario::Kind::SyringeStroke)
    {
        // A technician at the syringe strokes as the program asks.
        const QVXSyringeTechnician technician(options.hwType, options.onCart);
        // Captured by value, as the callback outlives this function. The simulator calls it at a
        // stream start that finds no queued scenario, with the number of strokes done so far, 0 at
        // first.
        simulator.SetSyringeTechnician([technician](int stroke) { return technician.Stroke(stroke); });
    }
}
