/*
 * Sends pulse oximeter readings as text lines at a set pace and discards whatever it receives.
 * SetReading and ReadingLine share the state lock, so a line never mixes two readings.
 */
#include "QVXNoninSPO2Sim.h"

#include <cstdio>

namespace
{
std::string Field(int value)
{
    if (value < 0)
        return "---";
    char text[16];
    // Pads to three digits, so 72 becomes "072".
    std::snprintf(text, sizeof text, "%03d", value);
    return text;
}
} // namespace

QVXNoninSPO2Sim::QVXNoninSPO2Sim() : QVXSerialSimulator({9600, 8, 'N', 2})
{
    StartServing();
}

QVXNoninSPO2Sim::~QVXNoninSPO2Sim()
{
    Disappear();
}

void QVXNoninSPO2Sim::SetReading(int spo2, int heartRate)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_spo2 = spo2;
    m_heartRate = heartRate;
}

std::string QVXNoninSPO2Sim::ReadingLine() const
{
    std::lock_guard<std::mutex> lock(StateMutex());
    return "SPO2=" + Field(m_spo2) + " HR=" + Field(m_heartRate) + "\r\n";
}

void QVXNoninSPO2Sim::StartReporting(int periodMs)
{
    StartPacing(periodMs,
                [this]
                {
                    // Built anew on each call, so a changed reading shows in the next line.
                    const std::string line = ReadingLine();
                    return std::vector<uint8_t>(line.begin(), line.end());
                });
}

std::vector<uint8_t> QVXNoninSPO2Sim::Answer(std::vector<uint8_t>& buffer)
{
    // Emptied so that unwanted input does not pile up.
    buffer.clear();
    return {};
}
