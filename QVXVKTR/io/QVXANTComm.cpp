/*
 * Turns the messages of an ANT stick into a byte stream that is read like a serial port, and sends
 * the stick its channel commands. Setup must succeed before OpenDevice, and a channel delivers
 * events only after OpenChannel has gone through. Incoming messages reach OnMessage, which passes
 * command responses to the waiting caller and packs channel events into fixed-size records in a
 * ring buffer. StartRead, GetIOResult and CancelIO serve that ring under m_ringMutex, while the
 * response code has its own mutex and condition.
 */
#include "QVXANTComm.h"

#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXEvent.h"
#include "QVXFormat.h"

#include <algorithm>
#include <chrono>

namespace
{
// The stick's callbacks carry no context of their own, so one port at a
// time serves them.
std::atomic<QVXANTComm*> g_instance{nullptr};

// Traces length, id and payload, where the length counts the payload alone: a one-byte payload of
// 0 gives 1, the id, 0.
void TraceMessage(QVXComm& port, int kind, uint8_t id, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> bytes{uint8_t(payload.size()), id};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    port.Trace(kind, int(bytes.size()), bytes.data());
}
} // namespace

QVXANTComm::QVXANTComm(std::unique_ptr<IQVXAntStick> stick, int responseTimeoutMs)
    : m_stick(std::move(stick)), m_responseTimeoutMs(responseTimeoutMs)
{
}

QVXANTComm::~QVXANTComm()
{
    Close();
    // The handler captures this, so it must be gone before the object is.
    if (m_stick)
        m_stick->SetMessageHandler(nullptr);
    // Frees the slot only if this port holds it, so one that was refused in Setup does not release
    // another's. The copy is needed because a failed exchange writes into it.
    QVXANTComm* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

bool QVXANTComm::Setup(int baud)
{
    m_baud = baud;
    QVXANTComm* expected = nullptr;
    // A second Setup on the same port passes, since the slot then already holds this. The slot
    // stays taken until the destructor.
    if (!g_instance.compare_exchange_strong(expected, this) && expected != this)
    {
        QVX_REPORT("Can't have more than one ANTComm object!");
        return false;
    }
    m_setUp = m_stick != nullptr;
    Trace(QVXCommTrace::KindSetup, QVXFormat("%d  ANT lib load %s", baud, m_setUp ? "OK" : "Failed!"));
    return m_setUp;
}

bool QVXANTComm::OpenDevice()
{
    if (!m_setUp)
    {
        QVX_REPORT("Setup() not successfully called prior to opening device!");
        return false;
    }
    {
        // Ring, pending request and channel state are reset before the handler goes in, so that
        // messages arriving during Init meet a clean start.
        std::lock_guard<std::mutex> lock(m_ringMutex);
        m_ringWrite = 0;
        m_ringRead = 0;
        m_ringOverrunReported = false;
        m_requestBuffer = nullptr;
        m_requestLength = 0;
        m_requestEvent = nullptr;
    }
    for (int channel = 0; channel < CHANNELS; ++channel)
    {
        m_pairedDevice[size_t(channel)] = 0;
        m_messageCount[size_t(channel)] = 0;
        m_eventsAssigned[size_t(channel)] = false;
    }
    m_stick->SetMessageHandler([this](uint8_t id, const std::vector<uint8_t>& payload)
                               { OnMessage(id, payload); });
    if (!m_stick->Init(GetPort() & 0xFF, m_baud & 0xFFFF))
        return false;
    ResetSystem();
    return true;
}

bool QVXANTComm::CloseDevice()
{
    // The reset travels through the stick, so it has to go out before the stick is closed.
    ResetSystem();
    m_stick->Close();
    return true;
}

// Needs m_ringMutex held. A negative difference means the writer has wrapped: in a ring of 100,
// write 5 and read 97 give -92, so 8 bytes. Equal indexes mean empty, so the ring can hold one
// byte less than its size.
int QVXANTComm::RingCount() const
{
    int count = m_ringWrite - m_ringRead;
    return count < 0 ? count + RING_SIZE : count;
}

int QVXANTComm::TakeFromRing(uint8_t* buffer, int count)
{
    count = std::min(count, RingCount());
    for (int index = 0; index < count; ++index)
    {
        buffer[index] = m_ring[size_t(m_ringRead)];
        m_ringRead = (m_ringRead + 1) % RING_SIZE;
    }
    return count;
}

int QVXANTComm::GetInQueueCount()
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return RingCount();
}

// Either hands over the full count at once, without setting the event, or takes nothing and leaves
// a request behind. Buffer and event must then stay alive until GetIOResult or CancelIO. There is
// room for one request, and a new one replaces it.
int QVXANTComm::StartRead(uint8_t* buffer, int count, QVXEvent& done)
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    if (RingCount() >= count)
        return TakeFromRing(buffer, count);
    m_requestBuffer = buffer;
    m_requestLength = count;
    m_requestEvent = &done;
    return 0;
}

// The copy into the caller's buffer happens here, on the caller's thread, not when data arrives.
// It ends the request even if fewer bytes than asked for are there, and returns that smaller
// count.
int QVXANTComm::GetIOResult()
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    if (m_requestBuffer == nullptr)
        return 0;
    const int count = TakeFromRing(m_requestBuffer, m_requestLength);
    m_requestBuffer = nullptr;
    m_requestLength = 0;
    m_requestEvent = nullptr;
    return count;
}

// Bytes stay in the ring for the next read. Taking the mutex means that AppendRecord cannot set
// the event any more once this has returned.
bool QVXANTComm::CancelIO()
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    m_requestBuffer = nullptr;
    m_requestLength = 0;
    m_requestEvent = nullptr;
    return true;
}

int QVXANTComm::StartWrite(const uint8_t*, int, QVXEvent&)
{
    QVX_REPORT("Writing to ANT device is not supported!");
    return 0;
}

bool QVXANTComm::CheckChannel(int channel) const
{
    if (channel >= 0 && channel < CHANNELS)
        return true;
    QVX_REPORT("Channel index %d is invalid!", channel);
    return false;
}

// Returns the stick's response code, where 0 is success, or -1 when the time runs out. The
// predicate also catches a response that came in before the wait began.
int QVXANTComm::WaitResponse()
{
    std::unique_lock<std::mutex> lock(m_responseMutex);
    QVXGetSteadyClock().WaitFor(m_responded, lock, std::chrono::milliseconds(m_responseTimeoutMs),
                                [this] { return m_responseCode >= 0; });
    return m_responseCode >= 0 ? int(m_responseCode) : -1;
}

int QVXANTComm::Command(uint8_t id, const std::vector<uint8_t>& payload)
{
    // Cleared before sending, as a quick response could otherwise be wiped out or an old one taken
    // for the new. Responses are not matched to the message id, so commands must go out one at a
    // time.
    m_responseCode = -1;
    TraceMessage(*this, QVXCommTrace::KindWrite, id, payload);
    if (!m_stick->SendMessage(id, payload))
        return -1;
    return WaitResponse();
}

int QVXANTComm::SetNetworkKey(int network, const uint8_t key[8])
{
    if (!IsOpen())
    {
        QVX_REPORT("Comm device not open!");
        return 0;
    }
    // Nine bytes, the network and then the key, so key must point at eight readable bytes. Command
    // is not used because it would trace the whole payload.
    std::vector<uint8_t> payload{uint8_t(network)};
    payload.insert(payload.end(), key, key + 8);
    m_responseCode = -1;
    // The trace shows the message without the key.
    TraceMessage(*this, QVXCommTrace::KindWrite, QVXAnt::MSG_NETWORK_KEY, {uint8_t(network)});
    if (!m_stick->SendMessage(QVXAnt::MSG_NETWORK_KEY, payload))
        return -1;
    return WaitResponse();
}

int QVXANTComm::OpenChannel(int channel, int network, int deviceNumber, bool pairing, int deviceType,
                            int rfFrequency, int period)
{
    if (!IsOpen())
    {
        QVX_REPORT("Comm device not open!");
        return 0;
    }
    if (!CheckChannel(channel))
        return 0;
    const auto ch = uint8_t(channel);
    if (int code = Command(QVXAnt::MSG_ASSIGN_CHANNEL, {ch, 0, uint8_t(network)}); code != 0)
        return code;

    // Bit 7 of the type is the pairing flag, so the caller's value is cut to seven bits. Pairing
    // sets it and uses device number 0, the ANT wildcard: type 0x78 becomes 0xF8.
    uint8_t type = uint8_t(deviceType & 0x7F);
    if (pairing)
    {
        deviceNumber = 0;
        type |= 0x80;
    }
    // Starting the count at 0 makes the next event ask for the sensor's device number again.
    m_pairedDevice[size_t(channel)] = 0;
    m_messageCount[size_t(channel)] = 0;
    // The stick wants the channel configured before it is opened, so the order matters. Two-byte
    // values go low byte first: device 0x1234 is sent as 0x34, 0x12.
    const std::vector<std::pair<uint8_t, std::vector<uint8_t>>> steps = {
        {QVXAnt::MSG_CHANNEL_ID,
         {ch, uint8_t(deviceNumber & 0xFF), uint8_t((deviceNumber >> 8) & 0xFF), type, 0}},
        {QVXAnt::MSG_RF_FREQUENCY, {ch, uint8_t(rfFrequency)}},
        {QVXAnt::MSG_CHANNEL_PERIOD, {ch, uint8_t(period & 0xFF), uint8_t((period >> 8) & 0xFF)}},
        {QVXAnt::MSG_SEARCH_TIMEOUT, {ch, uint8_t(SEARCH_TIMEOUT)}},
        {QVXAnt::MSG_OPEN_CHANNEL, {ch}},
    };
    for (const auto& [id, payload] : steps)
    {
        if (int code = Command(id, payload); code != 0)
        {
            // Releases the channel so that it can be assigned again; the caller gets the code of
            // the step that failed, not of this one.
            Command(QVXAnt::MSG_UNASSIGN_CHANNEL, {ch});
            return code;
        }
    }
    // Set last, so events that arrive during the setup are dropped by OnChannelEvent.
    m_eventsAssigned[size_t(channel)] = true;
    return 0;
}

// Sends directly instead of through Command, so nothing waits for a response. The channels lose
// their assignment, and their events are ignored until OpenChannel runs again.
int QVXANTComm::ResetSystem()
{
    TraceMessage(*this, QVXCommTrace::KindWrite, QVXAnt::MSG_RESET_SYSTEM, {0});
    m_stick->SendMessage(QVXAnt::MSG_RESET_SYSTEM, {0});
    for (auto& assigned : m_eventsAssigned)
        assigned = false;
    return 0;
}

// Gives 0 until the stick has answered the channel id request that the first event triggers.
int QVXANTComm::GetPairedDevice(int channel)
{
    return CheckChannel(channel) ? int(m_pairedDevice[size_t(channel)]) : 0;
}

int QVXANTComm::GetMessageCount(int channel) const
{
    return channel >= 0 && channel < CHANNELS ? int(m_messageCount[size_t(channel)]) : 0;
}

void QVXANTComm::OnMessage(uint8_t id, const std::vector<uint8_t>& payload)
{
    switch (id)
    {
    case QVXAnt::MSG_CHANNEL_RESPONSE:
        if (payload.size() < 3)
            return;
        // The second byte tells an event on the channel from the response to a command; only the
        // latter wakes WaitResponse.
        if (payload[1] == QVXAnt::CHANNEL_EVENT)
            OnChannelEvent(payload[0], payload[2], nullptr);
        else
            OnResponse(payload);
        return;
    case QVXAnt::MSG_CHANNEL_ID:
        if (payload.size() >= 3 && payload[0] < CHANNELS)
            m_pairedDevice[payload[0]] = payload[1] | (payload[2] << 8);
        return;
    case QVXAnt::MSG_BROADCAST_DATA:
    case QVXAnt::MSG_ACKNOWLEDGED_DATA:
    case QVXAnt::MSG_BURST_DATA:
        // One channel byte and eight data bytes are needed. The event code is the message id's
        // distance from broadcast, so the receive events must keep the order of the data messages.
        if (payload.size() < 9)
            return;
        // A burst packet's channel byte carries its sequence in the top bits.
        OnChannelEvent(payload[0] & 0x1F, QVXAnt::EVENT_RX_BROADCAST + (id - QVXAnt::MSG_BROADCAST_DATA),
                       payload.data() + 1);
        return;
    default:
        return;
    }
}

void QVXANTComm::OnResponse(const std::vector<uint8_t>& payload)
{
    {
        std::lock_guard<std::mutex> lock(m_responseMutex);
        // Only the first response after a command is traced; later ones still overwrite the code.
        if (m_responseCode < 0)
        {
            const uint8_t traced[] = {3, QVXAnt::MSG_CHANNEL_RESPONSE, payload[0], payload[1], payload[2]};
            Trace(QVXCommTrace::KindRead, int(sizeof traced), traced);
        }
        // Written under the mutex, so a waiter between its check and its sleep cannot miss the
        // notification.
        m_responseCode = payload[2];
    }
    m_responded.notify_all();
}

void QVXANTComm::OnChannelEvent(int channel, int event, const uint8_t* payload)
{
    if (channel < 0 || channel >= CHANNELS || !m_eventsAssigned[size_t(channel)])
        return;
    const bool data = event >= QVXAnt::EVENT_RX_BROADCAST && event <= QVXAnt::EVENT_RX_BURST_PACKET;
    if (!data && event != QVXAnt::EVENT_RX_SEARCH_TIMEOUT && event != QVXAnt::EVENT_RX_FAIL)
        return;
    // The first byte counts what follows the event byte. Events without data leave the eight data
    // bytes at zero, so the record size stays the same for the reader.
    uint8_t record[RECORD_SIZE] = {RECORD_SIZE - 2, uint8_t(event), uint8_t(channel)};
    if (data && payload != nullptr)
        std::copy(payload, payload + 8, record + 3);
    // Counts data and failure events alike, and the first one sends the request. It uses
    // SendMessage, not Command, so that the callback does not wait for an answer that itself
    // arrives through OnMessage.
    if (++m_messageCount[size_t(channel)] == 1)
    {
        // The channel id tells the sensor's device number.
        m_stick->SendMessage(QVXAnt::MSG_REQUEST, {uint8_t(channel), QVXAnt::MSG_CHANNEL_ID});
    }
    AppendRecord(record);
}

void QVXANTComm::AppendRecord(const uint8_t* record)
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    // Keeps one byte free: in a ring of 100 with records of 11, 88 stored bytes leave room for one
    // more record and 89 do not. The record that does not fit is dropped too, and the report comes
    // once per OpenDevice.
    if (RingCount() + RECORD_SIZE >= RING_SIZE)
    {
        // The ring cannot tell a full ring from an empty one: what it held
        // is given up, so that the records that follow start whole.
        if (!m_ringOverrunReported)
        {
            m_ringOverrunReported = true;
            QVX_REPORT("ANT Read ring buffer overrun detected!");
        }
        m_ringRead = m_ringWrite;
        return;
    }
    for (int index = 0; index < RECORD_SIZE; ++index)
    {
        m_ring[size_t(m_ringWrite)] = record[index];
        m_ringWrite = (m_ringWrite + 1) % RING_SIZE;
    }
    // Signals once and forgets the event, but keeps buffer and length, which GetIOResult needs to
    // finish the request.
    if (m_requestEvent != nullptr && RingCount() >= m_requestLength)
    {
        m_requestEvent->Set();
        m_requestEvent = nullptr;
    }
}
