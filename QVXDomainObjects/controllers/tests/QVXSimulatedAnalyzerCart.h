#pragma once

#include "QVXAnalyzerFeeder.h"
#include "QVXAnalyzerSimulator.h"
#include "QVXIOManFactory.h"
#include "QVXVKTRBoss.h"

#include "QVXTestFolder.h"

#include <functional>
#include <memory>

// A cart with the USB analyzer simulated on a pseudo-terminal (of the
// configuration's hardware type), driven by the real I/O manager and
// hardware manager as device 0. A feeder thread
// keeps the simulated analyzer a short way ahead of whoever samples it, so
// a controller sees the scenario as it would live, packet by packet.
class QVXSimulatedAnalyzerCart
{
public:
    static constexpr int HW_TYPE = 21;
    // The room the cart stands in, and the patient's gas at the pneumotach.
    static constexpr double ROOM_TEMPERATURE = 22.0;
    static constexpr double ROOM_PRESSURE = 745.0;
    static constexpr double ROOM_HUMIDITY = 35.0;
    static constexpr double PNEUMOTACH_GAS_TEMPERATURE = 30.0;

    // The analyzer reads back exactly the flow the scenario breathes: the
    // type's own calibration, the default flow shape, and the gas
    // correction the cart makes in the room for a patient (human) or a
    // calibration syringe.
    static QVXAnalyzerSimulator::Config Unit(bool human = true);

    // earlierRuns, when given, leaves the data home as earlier runs left it,
    // before the hardware manager starts.
    explicit QVXSimulatedAnalyzerCart(QVXAnalyzerSimulator::Config config = Unit(),
                                      const std::function<void()>& earlierRuns = {});
    ~QVXSimulatedAnalyzerCart();
    QVXSimulatedAnalyzerCart(const QVXSimulatedAnalyzerCart&) = delete;
    QVXSimulatedAnalyzerCart& operator=(const QVXSimulatedAnalyzerCart&) = delete;

    // The analyzer is attached and answers.
    bool IsConnected() const { return m_connected; }
    QVXVKTRBoss& Boss() { return *m_boss; }
    QVXAnalyzerSimulator& Simulator() { return m_simulator; }

    // Streams (whenever the analyzer is told to) until StopFeeding, at
    // most aheadFrames frames ahead of the consumer.
    void StartFeeding(int aheadFrames = 50);
    void StopFeeding();

private:
    QVXFreshSettings m_settings;
    QVXAnalyzerSimulator m_simulator;
    QVXIOManMaker m_previousMaker;
    std::unique_ptr<QVXVKTRBoss> m_boss;
    bool m_connected = false;
    std::unique_ptr<QVXAnalyzerFeeder> m_feeder;
};
