#pragma once

#include "QVXPtyInstrument.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The Brix instrument's side of its framed protocol on a pseudo-terminal:
// it acknowledges every good data frame, keeps each message it receives,
// and answers the identity, calibration and test-result requests. While the
// line is not set to 19200 baud, 8 data bits, no parity and one stop bit it
// stays silent, as the real instrument would hear only noise.
class QVXBrixSimulator
{
public:
    QVXBrixSimulator();
    // The serving thread ends before the members it answers from go.
    ~QVXBrixSimulator();
    QVXBrixSimulator(const QVXBrixSimulator&) = delete;
    QVXBrixSimulator& operator=(const QVXBrixSimulator&) = delete;

    bool IsReady() const { return m_pty.IsReady(); }
    const std::string& GetPortPath() const { return m_pty.GetPortPath(); }

    // Decoded payloads (message number first) in the order they came.
    std::vector<std::vector<uint8_t>> Messages() const;
    // Waits (real time, bounded) until count messages have come.
    std::vector<std::vector<uint8_t>> WaitForMessages(size_t count, int limitMs = 5000);
    std::vector<uint8_t> RawReceived() const { return m_pty.Received(); }

    void SetIdentityReply(const std::vector<uint8_t>& payload);
    void SetCalibrationReply(const std::vector<uint8_t>& payload);
    void SetTestResultsReply(const std::vector<uint8_t>& payload);
    // Sample frames sent right after the stream request is acknowledged.
    void SetSamplesOnStream(const std::vector<std::vector<uint8_t>>& frames);
    void SetSilent(bool silent);
    void Send(const std::vector<uint8_t>& bytes) { m_pty.Send(bytes); }
    void Disappear() { m_pty.Disappear(); }

    // The frames of one message as the instrument sends them.
    std::vector<uint8_t> MessageFrames(const std::vector<uint8_t>& payload);
    // A short frame carrying one sample: 12-bit pressure and flow codes.
    static std::vector<uint8_t> SampleFrame(int pressureCode, int flowCode);
    static std::vector<uint8_t> Identity(uint32_t serial, const std::string& product, int major, int minor,
                                         int build, char revision);
    bool LineSettingsMatch() const;

private:
    std::vector<uint8_t> Serve(const std::vector<uint8_t>& received);
    std::vector<uint8_t> Answer(const std::vector<uint8_t>& payload);
    std::vector<uint8_t> Frame(int type, bool last, const std::vector<uint8_t>& data);

    QVXPtyInstrument m_pty;
    mutable std::mutex m_mutex;
    std::condition_variable m_messageCame;
    std::vector<uint8_t> m_pending;
    std::vector<uint8_t> m_messageBytes;
    std::vector<std::vector<uint8_t>> m_messages;
    std::vector<uint8_t> m_identity;
    std::vector<uint8_t> m_calibration;
    std::vector<uint8_t> m_testResults;
    std::vector<std::vector<uint8_t>> m_samples;
    bool m_silent = false;
    int m_sequence = 1;
};
