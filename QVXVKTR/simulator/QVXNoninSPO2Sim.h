#pragma once

#include "QVXSerialSimulator.h"

// A pulse oximeter that reports "SPO2=097 HR=072" lines at its own pace and
// takes no commands. A negative value is sent as dashes (no reading).
class QVXNoninSPO2Sim : public QVXSerialSimulator
{
public:
    QVXNoninSPO2Sim();
    ~QVXNoninSPO2Sim() override;

    void SetReading(int spo2, int heartRate);
    std::string ReadingLine() const;
    // Sends the current reading every periodMs (real time).
    void StartReporting(int periodMs);

protected:
    std::vector<uint8_t> Answer(std::vector<uint8_t>& buffer) override;

private:
    int m_spo2 = 97;
    int m_heartRate = 72;
};
