#pragma once

#include "QVXAntStick.h"
#include "QVXComm.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The port of the ANT heart-rate sensors: configures and opens ANT channels
// on the stick and turns their data events into a byte stream of 11-byte
// records, read like any other port: 9 (the record's length minus 2), the
// event code, the channel, then the 8 payload bytes of a data event (zeros
// otherwise). Only one exists at a time.
class QVXANTComm : public QVXComm
{
public:
    static constexpr int CHANNELS = 4;
    static constexpr int RECORD_SIZE = 11;
    static constexpr int RING_SIZE = 8192;
    static constexpr int DEFAULT_BAUD = 57600;
    static constexpr int RESPONSE_TIMEOUT_MS = 15000;
    static constexpr int SEARCH_TIMEOUT = 48;

    // The port owns the stick.
    explicit QVXANTComm(std::unique_ptr<IQVXAntStick> stick, int responseTimeoutMs = RESPONSE_TIMEOUT_MS);
    ~QVXANTComm() override;

    bool OpenDevice() override;
    bool CloseDevice() override;
    int GetInQueueCount() override;
    int StartRead(uint8_t* buffer, int count, QVXEvent& done) override;
    int GetIOResult() override;
    bool CancelIO() override;
    // Nothing is written to the stick this way.
    int StartWrite(const uint8_t* data, int count, QVXEvent& done) override;

    // Takes the line speed; false when another ANT port exists.
    bool Setup(int baud);
    // Each answers the stick's response code (0 success), -1 when none came
    // in time; 0 also for a refusal, which is reported. The key is never
    // traced.
    int SetNetworkKey(int network, const uint8_t key[8]);
    int OpenChannel(int channel, int network, int deviceNumber, bool pairing, int deviceType, int rfFrequency,
                    int period);
    int ResetSystem();
    int GetPairedDevice(int channel);
    int WaitResponse();
    int GetMessageCount(int channel) const;

private:
    void OnMessage(uint8_t id, const std::vector<uint8_t>& payload);
    void OnResponse(const std::vector<uint8_t>& payload);
    void OnChannelEvent(int channel, int event, const uint8_t* payload);
    void AppendRecord(const uint8_t* record);
    int Command(uint8_t id, const std::vector<uint8_t>& payload);
    int RingCount() const;
    int TakeFromRing(uint8_t* buffer, int count);
    bool CheckChannel(int channel) const;

    std::unique_ptr<IQVXAntStick> m_stick;
    int m_responseTimeoutMs;
    int m_baud = DEFAULT_BAUD;
    bool m_setUp = false;

    std::mutex m_responseMutex;
    std::condition_variable m_responded;
    std::atomic<int> m_responseCode{0};
    std::array<std::atomic<int>, CHANNELS> m_pairedDevice{};
    std::array<std::atomic<int>, CHANNELS> m_messageCount{};
    std::array<std::atomic<bool>, CHANNELS> m_eventsAssigned{};

    mutable std::mutex m_ringMutex;
    std::array<uint8_t, RING_SIZE> m_ring{};
    int m_ringWrite = 0;
    int m_ringRead = 0;
    bool m_ringOverrunReported = false;
    uint8_t* m_requestBuffer = nullptr;
    int m_requestLength = 0;
    QVXEvent* m_requestEvent = nullptr;
};
