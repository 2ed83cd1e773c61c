/*
 * Puts two switched gas cylinders in front of a simulated analyzer. The unit's own serial peer
 * reports output changes to OnSwitch, which keeps the state of the two valves, and the analyzer
 * asks SuppliedGas through a callback what its line is drawing. Both callbacks point into this
 * object, so they are set on construction and withdrawn on destruction, and the analyzer must
 * outlive the unit. BenchAnalyzer separately builds a matching analyzer configuration.
 */
#include "QVXGasCalUnitSim.h"

#include "QVXDKTRIOMan.h"
#include "QVXFlowTableModel.h"
#include "QVXVKTRDefs.h"

QVXGasCalUnitSim::QVXGasCalUnitSim(QVXAnalyzerSimulator& analyzer) : QVXGasCalUnitSim(analyzer, Gases()) {}

QVXGasCalUnitSim::QVXGasCalUnitSim(QVXAnalyzerSimulator& analyzer, Gases gases)
    : m_analyzer(analyzer), m_gases(gases),
      m_referenceValve(QVXDKTRIOMan::SwitchOutputIndexFor(UNIT_TYPE, IOSW_CPXRefGas)),
      m_calibrationValve(QVXDKTRIOMan::SwitchOutputIndexFor(UNIT_TYPE, IOSW_CPXCalGas)), m_peer(UnitConfig())
{
    m_peer.SetSwitchObserver([this](int output, bool on) { OnSwitch(output, on); });
    m_analyzer.SetGasSupply([this](double& o2Pct, double& co2Pct) { return SuppliedGas(o2Pct, co2Pct); });
}

QVXGasCalUnitSim::~QVXGasCalUnitSim()
{
    // Both callbacks hold this pointer, so they are removed while the members they use still
    // exist.
    m_analyzer.SetGasSupply({});
    m_peer.SetSwitchObserver({});
}

QVXGasCalUnitSim::Gases QVXGasCalUnitSim::EmptyCalibrationCylinder()
{
    Gases gases;
    gases.calibrationFlows = false;
    return gases;
}

QVXAnalyzerSimulator::Config QVXGasCalUnitSim::UnitConfig()
{
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(UNIT_TYPE);
    config.firmware = UNIT_FIRMWARE;
    return config;
}

QVXAnalyzerSimulator::Config QVXGasCalUnitSim::BenchAnalyzer(int hwType)
{
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(hwType);
    QVXAnalyzerSimulator::GasBox& box = config.gasBox;
    box.o2ZeroValve = QVXDKTRIOMan::SwitchOutputIndexFor(hwType, IOSW_O2ZeroSolenoid);
    box.samplePumpOutput = QVXDKTRIOMan::SwitchOutputIndexFor(hwType, IOSW_GXVacuum);
    box.samplePumpDropMmHg = BENCH_PUMP_DROP_MMHG;
    box.delaySeconds = BENCH_LINE_DELAY_SECONDS;
    box.lagSeconds = BENCH_LINE_LAG_SECONDS;
    const double calibrationCO2 = box.calibrationCO2;
    // Solves volts * gain = response for the sensitivity. If the response at 5 % were 3 V, it
    // would be 3 / (5 * 0.75) = 0.8 V per percent, and 0.8 * 5 * 0.75 gives the 3 V back.
    config.co2VoltsPerPercent =
        QVXFlowTableModel(hwType).YFromX(calibrationCO2) / (calibrationCO2 * BENCH_CO2_GAIN);
    return config;
}

bool QVXGasCalUnitSim::SuppliedGas(double& o2Pct, double& co2Pct) const
{
    // The reference gas wins when both valves are open.
    if (m_referenceOpen)
    {
        o2Pct = m_gases.referenceO2;
        co2Pct = m_gases.referenceCO2;
        return true;
    }
    if (m_calibrationOpen && m_gases.calibrationFlows)
    {
        o2Pct = m_gases.calibrationO2;
        co2Pct = m_gases.calibrationCO2;
        return true;
    }
    // An empty calibration cylinder ends here like closed valves do, with the output values left
    // untouched.
    return false;
}

void QVXGasCalUnitSim::OnSwitch(int output, bool on)
{
    // The unit's other outputs carry no gas and must not disturb the line.
    if (output != m_referenceValve && output != m_calibrationValve)
        return;
    // The line's lag starts from the gas it carries before the valve moves.
    m_analyzer.GasSupplyChanging();
    (output == m_referenceValve ? m_referenceOpen : m_calibrationOpen) = on;
}
