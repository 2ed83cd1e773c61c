#include "QVXAnalyzerFeeder.h"

#include "QVXIOMan.h"
#include "QVXVKTR.h"
#include "QVXVKTRBoss.h"

#include <algorithm>

namespace
{
// Packets sent at a time: a fraction of what the feeder keeps ahead.
constexpr int PACKETS_PER_BATCH = 4;
// Frames the packets already sent may still owe before more are sent.
constexpr double FRAMES_IN_FLIGHT = 2.0;
} // namespace

QVXAnalyzerFeeder::QVXAnalyzerFeeder(QVXAnalyzerSimulator& simulator, QVXVKTRBoss& boss, int device)
    : m_simulator(simulator), m_boss(boss), m_device(device)
{
}

QVXAnalyzerFeeder::~QVXAnalyzerFeeder()
{
    Stop();
}

void QVXAnalyzerFeeder::Start(int aheadFrames)
{
    Stop();
    // Looked up here, on the caller's thread: the hardware manager's device
    // list may grow while a test runs (an ergometer attached), and reading
    // it from the feeding thread would race with that.
    QVXVKTR* device = m_boss.GetDevice(m_device);
    QVXIOMan* manager = device != nullptr ? device->GetIOMan() : nullptr;
    if (manager == nullptr)
        return;
    m_feeding = true;
    m_feeder = std::thread([this, manager, aheadFrames] { Feed(*manager, aheadFrames); });
}

void QVXAnalyzerFeeder::Stop()
{
    m_feeding = false;
    if (m_feeder.joinable())
        m_feeder.join();
}

void QVXAnalyzerFeeder::Feed(QVXIOMan& manager, int aheadFrames)
{
    // Only while the hardware manager samples: once sampling stops, the
    // manager stops reading the line, and packets left on a full line would
    // hold the simulator up before it could take the command to stop.
    int lastWriteIndex = manager.GetWriteIndex();
    int lastStreamStarts = m_simulator.GetStreamStarts();
    double framesOwed = 0.0;
    while (m_feeding)
    {
        std::this_thread::yield();
        // A stop and a start while this thread was not looking: the packets
        // owed were thrown away with the old stream and never become frames.
        const int streamStarts = m_simulator.GetStreamStarts();
        if (streamStarts != lastStreamStarts)
        {
            lastStreamStarts = streamStarts;
            framesOwed = 0.0;
        }
        const int writeIndex = manager.GetWriteIndex();
        const int published =
            (writeIndex - lastWriteIndex + QVXIOMan::FRAME_RING_SIZE) % QVXIOMan::FRAME_RING_SIZE;
        lastWriteIndex = writeIndex;
        framesOwed = std::max(0.0, framesOwed - published);
        const bool sampling = m_boss.IsSampling() || (m_feedWhileDeviceSamples && manager.IsSampling());
        if (!sampling || !m_simulator.IsStreaming())
            framesOwed = 0.0;
        else if (framesOwed < FRAMES_IN_FLIGHT && manager.GetPendingCount() < aheadFrames &&
                 m_simulator.EmitPackets(PACKETS_PER_BATCH))
        {
            framesOwed += PACKETS_PER_BATCH * double(manager.GetSampleFrequency()) / manager.GetNativeRate();
            if (m_pauseAfterBatch.count() > 0)
                std::this_thread::sleep_for(m_pauseAfterBatch);
        }
    }
}
