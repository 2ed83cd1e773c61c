#pragma once

#include "QVXSerialIOMan.h"

#include <atomic>
#include <string>

// An automated blood-pressure monitor: four-letter commands, result
// messages of 28 bytes (status, systolic, diastolic, heart rate) and
// oxygen-saturation messages of 9 bytes. Inputs: 0 systolic and 1 diastolic
// pressure (mmHg), 2 heart rate, 3 SpO2 (%); one switch output starts and
// stops a measurement.
class QVXTangoBPIOMan : public QVXSerialIOMan
{
public:
    static constexpr int IDENTIFY_ATTEMPTS = 6;
    static constexpr int IDENTIFY_READ_MS = 1000;
    static constexpr int BANNER_LINES = 3;
    static constexpr int BANNER_READ_MS = 500;
    // Silence after which the oxygen saturation is asked for.
    static constexpr int SPO2_POLL_MS = 1000;
    static constexpr int SPO2_INPUT = 3;

    QVXTangoBPIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings);
    ~QVXTangoBPIOMan() override;

    bool Open() override;
    int GetSwitchOutputIndex(int switchId) const override;
    // The answer is that of the command's write; the state follows only a
    // command that went out.
    bool SetSwitchOutput(int index, bool on) override;
    bool GetSwitchOutput(int index) const override;
    int GetInputIndex(int channelId) const override;
    bool ProcessInput(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                      const std::vector<uint8_t>* data) override;

    void EndMonitoring();
    bool IdentifyDevice();
    bool IsMonitorInitialised() const { return m_monitorInitialised; }
    void SetIdentifyReadMs(int milliseconds) { m_identifyReadMs = milliseconds; }
    void SetSpO2PollMs(int milliseconds) { m_spo2PollMs = milliseconds; }

private:
    void ThreadProc() override;
    bool SendCommand(const char* command);
    bool OpenAt(int baud, char parity);

    int m_identifyReadMs = IDENTIFY_READ_MS;
    int m_spo2PollMs = SPO2_POLL_MS;
    std::atomic<bool> m_monitorInitialised{false};
    std::atomic<bool> m_measureCommanded{false};
};
