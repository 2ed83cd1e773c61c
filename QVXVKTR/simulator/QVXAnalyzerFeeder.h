#pragma once

#include "QVXAnalyzerSimulator.h"

#include <atomic>
#include <thread>

class QVXVKTRBoss;

// Streams a simulated analyzer while a hardware manager samples it, a short
// way ahead of the sampling and only as fast as the I/O manager turns the
// packets into frames. A starved reader must not find a backlog on the line:
// catching up on it at once would overrun the volt ring.
class QVXAnalyzerFeeder
{
public:
    static constexpr int DEFAULT_FRAMES_AHEAD = 50;

    QVXAnalyzerFeeder(QVXAnalyzerSimulator& simulator, QVXVKTRBoss& boss, int device = 0);
    ~QVXAnalyzerFeeder();
    QVXAnalyzerFeeder(const QVXAnalyzerFeeder&) = delete;
    QVXAnalyzerFeeder& operator=(const QVXAnalyzerFeeder&) = delete;

    // Feeds until Stop, at most aheadFrames frames ahead of the consumer.
    void Start(int aheadFrames = DEFAULT_FRAMES_AHEAD);
    void Stop();

private:
    void Feed(int aheadFrames);

    QVXAnalyzerSimulator& m_simulator;
    QVXVKTRBoss& m_boss;
    int m_device;
    std::atomic<bool> m_feeding{false};
    std::thread m_feeder;
};
