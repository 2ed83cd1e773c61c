#include "QVXAnalyzerSimStart.h"

#include "QVXAnalyzerSimCalibration.h"
#include "QVXAnalyzerSimSetupImage.h"
#include "QVXClock.h"
#include "QVXGasCalUnitSim.h"
#include "QVXOleDateTime.h"
#include "QVXSyringeTechnician.h"

#include <ctime>

QVXAnalyzerSimulator::Config QVXAnalyzerSimStart::Configure(int hwType, QVXAnalyzerScenario::Kind kind,
                                                            bool gasCalUnit)
{
    QVXAnalyzerSimulator::Config config =
        gasCalUnit ? QVXGasCalUnitSim::BenchAnalyzer(hwType) : QVXAnalyzerSimulator::ForHardwareType(hwType);
    // The exercise scenarios' patient does a gas-exchange test.
    const bool gasExchange =
        kind == QVXAnalyzerScenario::Kind::Exercise || kind == QVXAnalyzerScenario::Kind::ExerciseRampTest;
    QVXAnalyzerSimCalibration::ApplySettings(config, QVXAnalyzerScenario(kind), gasExchange);
    if (kind == QVXAnalyzerScenario::Kind::SyringeStroke)
        QVXSyringeTechnician::ApplyTo(config);
    return config;
}

void QVXAnalyzerSimStart::Prepare(QVXAnalyzerSimulator& simulator, QVXAnalyzerScenario::Kind kind, int hwType)
{
    const std::tm now = QVXGetWallClock().LocalNow();
    QVXAnalyzerSimSetupImage::Install(
        simulator,
        QVXOleDateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec));
    simulator.SetScenario(QVXAnalyzerScenario(kind));
    if (kind == QVXAnalyzerScenario::Kind::SyringeStroke)
    {
        // A technician at the syringe strokes as the program asks.
        const QVXSyringeTechnician technician(hwType);
        simulator.SetSyringeTechnician([technician](int stroke) { return technician.Stroke(stroke); });
    }
}
