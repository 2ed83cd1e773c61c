#pragma once

#include "QVXSerialIOMan.h"

#include <array>
#include <mutex>

// A weather station read once a minute through its read-memory command:
// temperature (°C), barometric pressure (mmHg) and relative humidity (%),
// kept for the environment query and as inputs 0, 1 and 2.
class QVXDavisPerceptionIOMan : public QVXSerialIOMan
{
public:
    static constexpr int ACK_TIMEOUT_MS = 25000;
    static constexpr int REPLY_TIMEOUT_MS = 5000;
    static constexpr int READ_INTERVAL_MS = 60000;
    static constexpr int ENVIRONMENT_POLL_MS = 500;
    static constexpr int SEND_ATTEMPTS = 2;
    static constexpr int STATION_TYPE = 3;
    static constexpr uint8_t ACK = 0x06;

    // The memory cells read, by variable id.
    enum VariableId
    {
        BaroCalibration = 0,
        BaroReading = 1,
        Humidity = 2,
        TempCalibration = 3,
        TempReading = 4,
        StationTypeCell = 5,
        VariableCount = 6
    };
    // How the last read ended.
    enum class WaitResult
    {
        Completed,
        Aborted,
        TimedOut
    };

    QVXDavisPerceptionIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings);
    ~QVXDavisPerceptionIOMan() override;

    bool StartSampling() override;
    void StopSampling() override;
    bool Open() override;
    int GetInputIndex(int channelId) const override;
    bool HasEnvSensor(int) const override { return true; }
    bool ReadEnvironment(double& temperature, double& pressure, double& humidity) override;
    bool ProcessInput(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                      const std::vector<uint8_t>* data) override;

    bool SendWithAck(const std::vector<uint8_t>& command);
    // A command to the thread ends the wait for the answer (aborted).
    bool ReadVariable(int id, WaitResult& waitResult);
    // The read-memory command of a variable.
    static std::vector<uint8_t> ReadCommand(int id);
    int GetStationType() const;
    void SetReplyTimeoutMs(int milliseconds) { m_replyTimeoutMs = milliseconds; }

private:
    void ThreadProc() override;
    // Reads the variables in turn; the wait result of the last read.
    WaitResult ReadAll();

    int m_replyTimeoutMs = REPLY_TIMEOUT_MS;
    mutable std::mutex m_valueLock;
    int m_baroCalRaw = 0;
    int m_tempCalRaw = 0;
    int m_stationType = 0;
    double m_temperatureC = 0.0;
    double m_baroMmHg = 0.0;
    double m_humidityPct = 0.0;
};
