/*
 * Turns the simulator's count of sent packets into a time, which stands still between packets, and
 * limits real waits by it.
 */
#include "QVXAnalyzerPacketClock.h"

#include "QVXAnalyzerSimulator.h"

#include <algorithm>

namespace
{
constexpr std::chrono::seconds START{1000};
} // namespace

QVXAnalyzerPacketClock::time_point QVXAnalyzerPacketClock::Now() const
{
    const auto packetTime = std::chrono::duration<double, std::milli>(m_simulator.GetPacketsSent() *
                                                                      m_simulator.GetConfig().inputPeriodMs);
    // At 10 ms per packet, 250 packets read as 1002.5 s.
    return time_point(START + std::chrono::duration_cast<duration>(packetTime));
}

bool QVXAnalyzerPacketClock::WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                                       time_point deadline, const std::function<bool()>& predicate)
{
    // Worked out once before blocking; a passed deadline waits zero and returns the predicate's
    // value.
    return condition.wait_for(lock, std::max(deadline - Now(), duration::zero()), predicate);
}
