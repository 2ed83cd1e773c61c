#pragma once

#include "QVXSerialIOMan.h"

#include <atomic>
#include <mutex>
#include <string>

// A bicycle ergometer on an addressed ASCII protocol: commands go out as
// "<address>,<command>\r", answers come back as "<address>,<answer>\r".
// Inputs: 0 power (W), 1 pedal speed (rpm), 2 heart rate, 3 and 4 blood
// pressure (mapped on models that have them); output 0 the power set-point,
// never above the ergometer's own maximum.
class QVXLodeBikeIOMan : public QVXSerialIOMan
{
public:
    static constexpr int ACK_TIMEOUT_MS = 2500;
    static constexpr int REPLY_TIMEOUT_MS = 250;
    static constexpr int COMMAND_ATTEMPTS = 2;
    static constexpr double INPUT_PERIOD_MS = 250.0;
    static constexpr uint8_t ACK = 0x06;

    QVXLodeBikeIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings);
    ~QVXLodeBikeIOMan() override;

    bool Open() override;
    int GetInputIndex(int channelId) const override;
    void SetupOutputs() override;
    bool WriteOutput(int output) override;
    bool ProcessInput(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                      const std::vector<uint8_t>* data) override;

    // The answer's byte count, -1 when the ergometer did not answer twice.
    int SendAddressedCommand(const std::string& command, uint8_t* reply, int replyMax, int terminator);
    int GetAddress() const { return m_address; }
    int GetMaxWatts() const { return m_maxWatts; }
    bool IsSevenBitModel() const { return m_isSevenBitModel; }
    bool HasVitalInputs() const { return m_hasVitalInputs; }
    void SetReplyTimeoutMs(int milliseconds) { m_replyTimeoutMs = milliseconds; }

private:
    void ThreadProc() override;
    void PollStep(int step);
    bool FindLineSettings(std::string& identification);
    bool IdentifyAndSetUp(const std::string& identification);
    bool TakeRemoteControl();
    // A command answered with ACK.
    bool Acknowledged(const std::string& command);

    int m_replyTimeoutMs = REPLY_TIMEOUT_MS;
    std::atomic<int> m_address{0};
    bool m_isSevenBitModel = false;
    bool m_hasVitalInputs = false;
    std::atomic<int> m_maxWatts{0};
    // One command and its answer on the line at a time.
    std::mutex m_lineLock;
};
