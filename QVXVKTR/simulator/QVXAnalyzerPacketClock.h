#pragma once

#include "QVXClock.h"

class QVXAnalyzerSimulator;

// A steady clock that reads the time of the simulated analyzer's newest
// packet (well after the clock's zero), so a controller's ticks follow the
// simulated breathing however fast the program takes it in. A wait lasts
// as long in real time as it would on this clock.
class QVXAnalyzerPacketClock : public QVXSteadyClock
{
public:
    explicit QVXAnalyzerPacketClock(const QVXAnalyzerSimulator& simulator) : m_simulator(simulator) {}

    time_point Now() const override;
    bool WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                   time_point deadline, const std::function<bool()>& predicate) override;

private:
    const QVXAnalyzerSimulator& m_simulator;
};
