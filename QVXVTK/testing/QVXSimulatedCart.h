#pragma once

// The simulated cart as the program QVXAnalyzerSim starts it from its
// command line (--type, --scenario, --gas-cal-unit), in the data home the
// test runs in, streaming on the clock on a thread of its own: what a
// program test points the program under test at, as a user points it at
// the simulator's printed paths.
#include "QVXAnalyzerScenario.h"
#include "QVXAnalyzerSimStart.h"
#include "QVXAnalyzerSimulator.h"
#include "QVXGasCalUnitSim.h"

#include <memory>
#include <string>
#include <thread>

class QVXSimulatedCart
{
public:
    struct Options
    {
        int type = 21;
        QVXAnalyzerScenario::Kind scenario = QVXAnalyzerScenario::Kind::TidalBreathing;
        bool gasCalUnit = false;
        // The stream plays this many times as fast as the clock (1: as the
        // program QVXAnalyzerSim plays it).
        double speed = 1.0;
        // A faulty cart: its no-flow solenoids leak, so the patient's breath
        // reaches the flow sensor while it zeroes.
        bool leakingSolenoids = false;
        // The workstation's cart, its flow set-up done (QVXAnalyzerSim
        // --on-cart, as `make run` starts it); otherwise the syringe
        // scenario puts a unit that keeps its set-up in memory on the flow
        // set-up bench.
        bool onCart = false;
    };

    explicit QVXSimulatedCart(const Options& options)
    {
        QVXAnalyzerSimStart::Options start;
        start.hwType = options.type;
        start.kind = options.scenario;
        start.gasSetupBench = options.gasCalUnit;
        start.onCart = options.onCart;
        QVXAnalyzerSimulator::Config config = QVXAnalyzerSimStart::Configure(start);
        if (options.leakingSolenoids)
            config.noFlowSolenoidOutput = -1;
        m_analyzer = std::make_unique<QVXAnalyzerSimulator>(config);
        QVXAnalyzerSimStart::Prepare(*m_analyzer, start);
        if (options.gasCalUnit)
            m_unit = std::make_unique<QVXGasCalUnitSim>(*m_analyzer);
        m_stream = std::thread([this, speed = options.speed] { m_analyzer->RunPaced(speed); });
    }
    ~QVXSimulatedCart()
    {
        m_analyzer->Stop();
        m_stream.join();
        m_unit.reset();
    }
    QVXSimulatedCart(const QVXSimulatedCart&) = delete;
    QVXSimulatedCart& operator=(const QVXSimulatedCart&) = delete;

    bool IsReady() const { return m_analyzer->IsReady() && (!m_unit || m_unit->IsReady()); }
    // The paths the program prints.
    const std::string& AnalyzerPath() const { return m_analyzer->GetPortPath(); }
    std::string GasCalUnitPath() const { return m_unit ? m_unit->GetPortPath() : std::string(); }
    QVXAnalyzerSimulator& Analyzer() { return *m_analyzer; }
    QVXGasCalUnitSim* GasCalUnit() { return m_unit.get(); }

private:
    std::unique_ptr<QVXAnalyzerSimulator> m_analyzer;
    std::unique_ptr<QVXGasCalUnitSim> m_unit;
    std::thread m_stream;
};
