#pragma once

#include "QVXSerialIOMan.h"

#include <mutex>

// A pulse oximeter that sends a text line about once a second with its
// oxygen saturation ("SPO2=") and heart rate ("HR="): input 0 SpO2 in
// percent, input 1 heart rate in beats per minute.
class QVXNoninSPO2IOMan : public QVXSerialIOMan
{
public:
    static constexpr int IDENTIFY_ATTEMPTS = 6;
    static constexpr int IDENTIFY_READ_MS = 2000;
    static constexpr int LINE_BUFFER_BYTES = 80;
    // Shorter lines cannot hold both fields.
    static constexpr int MIN_LINE_BYTES = 17;

    QVXNoninSPO2IOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings);
    ~QVXNoninSPO2IOMan() override;

    bool Open() override;
    int GetInputIndex(int channelId) const override;
    bool ProcessInput(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                      const std::vector<uint8_t>* data) override;

    bool IdentifyDevice();
    void SetIdentifyReadMs(int milliseconds) { m_identifyReadMs = milliseconds; }

private:
    void ThreadProc() override;

    int m_identifyReadMs = IDENTIFY_READ_MS;
    std::mutex m_valueLock;
    int m_lastSpO2 = 0;
    int m_lastHeartRate = 0;
};
