#pragma once

#include "QVXAnalyzerSimulator.h"

#include <atomic>
#include <chrono>
#include <thread>

class QVXIOMan;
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

    // Feeds the device's I/O manager until Stop, at most aheadFrames frames
    // ahead of the consumer; nothing when the device is not attached yet.
    void Start(int aheadFrames = DEFAULT_FRAMES_AHEAD);
    void Stop();
    // Feeds also while the device's I/O manager samples on its own, without
    // the hardware manager (a fixture zeroing itself). Set before Start.
    void FeedWhileDeviceSamples(bool feed) { m_feedWhileDeviceSamples = feed; }
    // Waits this long after each batch, so that a scripted test's phases
    // last long enough to be seen between two looks. Set before Start.
    void PauseAfterBatch(std::chrono::microseconds pause) { m_pauseAfterBatch = pause; }

private:
    void Feed(QVXIOMan& manager, int aheadFrames);

    QVXAnalyzerSimulator& m_simulator;
    QVXVKTRBoss& m_boss;
    int m_device;
    bool m_feedWhileDeviceSamples = false;
    std::chrono::microseconds m_pauseAfterBatch{0};
    std::atomic<bool> m_feeding{false};
    std::thread m_feeder;
};
