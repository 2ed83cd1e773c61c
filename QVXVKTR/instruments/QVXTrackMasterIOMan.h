#pragma once

#include "QVXSerialIOMan.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// A treadmill on a single-byte command protocol: every command byte is
// acknowledged with the byte | 0x10, numbers travel as four ASCII digits.
// Inputs: 0 belt speed, 1 grade; switch input 0 the belt state; switch
// output 0 starts and stops the belt; outputs 0 speed (km/h) and 1 grade
// (%) set-points.
//
// One command at a time owns the line. A belt stop goes before every other
// command that waits, and one the treadmill did not acknowledge is sent
// again before the next command of any kind until it is taken.
class QVXTrackMasterIOMan : public QVXSerialIOMan
{
public:
    static constexpr int TRANSACT_ATTEMPTS = 5;
    static constexpr int REPLY_TIMEOUT_MS = 500;
    static constexpr int BELT_SWITCH_TIMEOUT_MS = 3500;
    static constexpr double INPUT_PERIOD_MS = 250.0;
    static constexpr uint8_t CMD_BELT_STATUS = 0xC0;
    static constexpr uint8_t CMD_SPEED = 0xC1;
    static constexpr uint8_t CMD_GRADE = 0xC2;
    static constexpr uint8_t CMD_MINIMUM_SPEED = 0xC3;
    static constexpr uint8_t CMD_BELT_START = 0xA1;
    static constexpr uint8_t CMD_BELT_STOP = 0xA2;
    static constexpr uint8_t CMD_SET_SPEED = 0xA3;
    static constexpr uint8_t CMD_SET_GRADE = 0xA4;

    static double MphToKmh(double mph) { return mph * 1.609344; }
    static double KmhToMph(double kmh) { return kmh * 0.621371192237334; }

    QVXTrackMasterIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings);
    ~QVXTrackMasterIOMan() override;

    bool Open() override;
    int GetSwitchInputIndex(int switchId) const override;
    bool GetSwitchInput(int index) const override;
    void ReadSwitchInputs() override;
    int GetSwitchOutputIndex(int switchId) const override;
    bool SetSwitchOutput(int index, bool on) override;
    bool GetSwitchOutput(int index) const override;
    int GetInputIndex(int channelId) const override;
    void SetupOutputs() override;
    bool WriteOutput(int output) override;
    bool ProcessInput(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                      const std::vector<uint8_t>* data) override;

    // The command, then its acknowledge byte and up to replyLength reply
    // bytes; the reply count (0 with none wanted), -1 after every attempt
    // failed.
    int Transact(const uint8_t* command, int commandLength, uint8_t* reply, int replyLength, int terminator,
                 int timeoutMs);
    bool GetBeltStatus(uint8_t& status);
    void SetBeltState(uint8_t status) { m_beltRunning = status != '1'; }
    bool IsBeltRunning() const { return m_beltRunning; }
    bool IsBeltStopOutstanding() const { return m_beltStopOutstanding; }
    double GetMinimumSpeedKmh() const { return m_minimumSpeedKmh; }
    void SetReplyTimeoutMs(int milliseconds) { m_replyTimeoutMs = milliseconds; }
    void SetBeltSwitchTimeoutMs(int milliseconds) { m_beltSwitchTimeoutMs = milliseconds; }

private:
    void ThreadProc() override;
    void PollStep(int step);
    bool SendBeltStop();
    // With the line held: a stop, sent before anything else while one is
    // outstanding.
    bool StopLocked();
    int Exchange(const uint8_t* command, int commandLength, uint8_t* reply, int replyLength, int terminator,
                 int timeoutMs);

    int m_replyTimeoutMs = REPLY_TIMEOUT_MS;
    int m_beltSwitchTimeoutMs = BELT_SWITCH_TIMEOUT_MS;
    std::atomic<bool> m_beltRunning{false};
    std::atomic<bool> m_beltCommanded{false};
    std::atomic<bool> m_beltStopOutstanding{false};
    std::atomic<uint8_t> m_newestStatus{0};
    double m_minimumSpeedKmh = 0.0;
    // One command on the line at a time; belt stops waiting go first.
    std::mutex m_lineLock;
    std::condition_variable m_lineFree;
    int m_stopsWaiting = 0;
};
