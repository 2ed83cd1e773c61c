#pragma once

#include "QVXAnalyzerSimulator.h"

#include <atomic>
#include <string>

// The gas-calibration unit beside a simulated analyzer: a serial peer of
// its own, which the hardware manager identifies and drives as any unit of
// its family, with the reference and the calibration gas behind its two
// valves. The gas of the open valve goes into the analyzer's sample line,
// which carries it as the analyzer's gas box says (transit, lag); with
// both valves closed the line draws the room's air.
class QVXGasCalUnitSim
{
public:
    static constexpr int UNIT_TYPE = 37;
    // Its family tells its members apart by their firmware.
    static constexpr const char* UNIT_FIRMWARE = "1.02";

    struct Gases
    {
        // Percent O2 and CO2 in each cylinder.
        double referenceO2 = 21.0, referenceCO2 = 0.0;
        double calibrationO2 = 12.0, calibrationCO2 = 5.0;
        // An empty calibration cylinder: its valve opens, but nothing comes.
        bool calibrationFlows = true;
    };
    // The usual cylinders, the calibration one empty.
    static Gases EmptyCalibrationCylinder();

    explicit QVXGasCalUnitSim(QVXAnalyzerSimulator& analyzer);
    QVXGasCalUnitSim(QVXAnalyzerSimulator& analyzer, Gases gases);
    ~QVXGasCalUnitSim();
    QVXGasCalUnitSim(const QVXGasCalUnitSim&) = delete;
    QVXGasCalUnitSim& operator=(const QVXGasCalUnitSim&) = delete;

    bool IsReady() const { return m_peer.IsReady(); }
    const std::string& GetPortPath() const { return m_peer.GetPortPath(); }
    // The unit's side of its line: the commands it received, its outputs.
    const QVXAnalyzerSimulator& Peer() const { return m_peer; }
    bool IsReferenceOpen() const { return m_referenceOpen; }
    bool IsCalibrationOpen() const { return m_calibrationOpen; }

    // An analyzer of the type as its gas set-up finds it on the bench: the
    // O2 zero solenoid and the sample pump on the outputs the hardware layer
    // drives them by, the pump pulling the sample cell down to a working
    // pressure, a sample line of half a second's transit, and a CO2 analyzer
    // whose gain the type's set-up limits take: its sensitivity is the one
    // that gives the calibration gas this gain on the type's infrared
    // response.
    static QVXAnalyzerSimulator::Config BenchAnalyzer(int hwType);
    static constexpr double BENCH_PUMP_DROP_MMHG = 160.0;
    static constexpr double BENCH_LINE_DELAY_SECONDS = 0.5;
    static constexpr double BENCH_LINE_LAG_SECONDS = 0.04;
    static constexpr double BENCH_CO2_GAIN = 0.75;

private:
    static QVXAnalyzerSimulator::Config UnitConfig();
    bool SuppliedGas(double& o2Pct, double& co2Pct) const;
    void OnSwitch(int output, bool on);

    QVXAnalyzerSimulator& m_analyzer;
    const Gases m_gases;
    const int m_referenceValve;
    const int m_calibrationValve;
    // Read by the analyzer while it builds packets, under its own lock.
    std::atomic<bool> m_referenceOpen{false};
    std::atomic<bool> m_calibrationOpen{false};
    QVXAnalyzerSimulator m_peer;
};
