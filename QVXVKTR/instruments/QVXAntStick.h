#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Message ids of the ANT stick's serial protocol that the heart-rate port
// uses. Every message travels as sync byte, payload length, id, payload and
// the XOR of all bytes before it.
namespace QVXAnt
{
constexpr uint8_t SYNC = 0xA4;
constexpr int MAX_PAYLOAD = 32;

constexpr uint8_t MSG_CHANNEL_RESPONSE = 0x40; // channel, message id (1: event), code
constexpr uint8_t MSG_UNASSIGN_CHANNEL = 0x41;
constexpr uint8_t MSG_ASSIGN_CHANNEL = 0x42;
constexpr uint8_t MSG_CHANNEL_PERIOD = 0x43;
constexpr uint8_t MSG_SEARCH_TIMEOUT = 0x44;
constexpr uint8_t MSG_RF_FREQUENCY = 0x45;
constexpr uint8_t MSG_NETWORK_KEY = 0x46;
constexpr uint8_t MSG_RESET_SYSTEM = 0x4A;
constexpr uint8_t MSG_OPEN_CHANNEL = 0x4B;
constexpr uint8_t MSG_REQUEST = 0x4D;
constexpr uint8_t MSG_BROADCAST_DATA = 0x4E;
constexpr uint8_t MSG_ACKNOWLEDGED_DATA = 0x4F;
constexpr uint8_t MSG_BURST_DATA = 0x50;
constexpr uint8_t MSG_CHANNEL_ID = 0x51;
constexpr uint8_t MSG_STARTUP = 0x6F;

// The message id of a channel response that carries a channel event.
constexpr uint8_t CHANNEL_EVENT = 0x01;
constexpr uint8_t RESPONSE_NO_ERROR = 0;
// Channel events as the port hands them on.
constexpr int EVENT_RX_SEARCH_TIMEOUT = 1;
constexpr int EVENT_RX_FAIL = 2;
constexpr int EVENT_RX_BROADCAST = 154;
constexpr int EVENT_RX_ACKNOWLEDGED = 155;
constexpr int EVENT_RX_BURST_PACKET = 156;

// One whole message with its sync byte and checksum.
std::vector<uint8_t> Frame(uint8_t id, const std::vector<uint8_t>& payload);
uint8_t Checksum(const uint8_t* bytes, size_t count);

// Cuts whole messages out of a byte stream. Bytes before a sync byte, a
// length beyond the protocol's limit and a message whose checksum fails are
// dropped; the search then goes on after the sync byte it started from.
class FrameReader
{
public:
    // Each message found: its id and payload.
    using Handler = std::function<void(uint8_t id, const std::vector<uint8_t>& payload)>;

    void Feed(uint8_t byte, const Handler& handler);
    void Clear() { m_bytes.clear(); }
    // Messages dropped for a bad length or checksum.
    int GetDroppedCount() const { return m_dropped; }

private:
    std::vector<uint8_t> m_bytes;
    int m_dropped = 0;
};
} // namespace QVXAnt

// The ANT stick as the heart-rate port uses it: started on a device number
// at a line speed, it takes messages and hands every message it receives to
// the handler, on a thread of its own.
class IQVXAntStick
{
public:
    using MessageHandler = std::function<void(uint8_t id, const std::vector<uint8_t>& payload)>;

    virtual ~IQVXAntStick() = default;
    // False when the stick cannot be reached.
    virtual bool Init(int deviceNumber, int baud) = 0;
    virtual void Close() = 0;
    virtual void SetMessageHandler(MessageHandler handler) = 0;
    // False when the message could not be sent.
    virtual bool SendMessage(uint8_t id, const std::vector<uint8_t>& payload) = 0;
};
