/*
 * Plays the device end of a serial line. Received bytes reach Answer, m_reader cuts them into
 * messages, and the replies go back joined in one block. The device number and response codes are
 * written under the state mutex, which is also held during Answer, so another thread may change
 * them while serving runs. SendHeartRate and SendChannelEvent send frames unasked, outside that
 * exchange.
 */
#include "QVXAntStickSim.h"

#include <cstdio>

QVXAntStickSim::QVXAntStickSim() : QVXSerialSimulator({57600, 8, 'N', 1})
{
    StartServing();
}

QVXAntStickSim::~QVXAntStickSim()
{
    // Not left to the base destructor, which runs after m_reader and m_responseCodes are gone.
    Disappear();
}

void QVXAntStickSim::SetDeviceNumber(int deviceNumber)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_deviceNumber = deviceNumber;
}

void QVXAntStickSim::SetResponseCode(uint8_t commandId, uint8_t code)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    // Stays in force until set again. It has no effect on resets or requests, which Answer does
    // not answer with a channel response.
    m_responseCodes[commandId] = code;
}

std::string QVXAntStickSim::Text(uint8_t id, const std::vector<uint8_t>& payload)
{
    char part[4];
    std::snprintf(part, sizeof part, "%02X", id);
    std::string text = part;
    for (uint8_t byte : payload)
    {
        std::snprintf(part, sizeof part, "%02X", byte);
        text += " ";
        text += part;
    }
    return text;
}

bool QVXAntStickSim::SendHeartRate(int channel, int beatCount, int heartRate)
{
    // Event time counts 1/1024 s, so pages lie one second apart. Only its low 16 bits are sent,
    // low byte first: the 64th page reaches 65536 and sends 0.
    m_eventTime += 1024;
    return Send(QVXAnt::Frame(QVXAnt::MSG_BROADCAST_DATA,
                              {uint8_t(channel), 0x04, 0, 0, 0, uint8_t(m_eventTime & 0xFF),
                               uint8_t((m_eventTime >> 8) & 0xFF), uint8_t(beatCount), uint8_t(heartRate)}));
}

bool QVXAntStickSim::SendChannelEvent(int channel, uint8_t event)
{
    return Send(
        QVXAnt::Frame(QVXAnt::MSG_CHANNEL_RESPONSE, {uint8_t(channel), QVXAnt::CHANNEL_EVENT, event}));
}

std::vector<uint8_t> QVXAntStickSim::Answer(std::vector<uint8_t>& buffer)
{
    std::vector<uint8_t> reply;
    const auto answer = [&](uint8_t id, const std::vector<uint8_t>& payload)
    {
        // Called with the state held.
        NoteCommand(Text(id, payload));
        std::vector<uint8_t> message;
        switch (id)
        {
        case QVXAnt::MSG_RESET_SYSTEM:
            message = QVXAnt::Frame(QVXAnt::MSG_STARTUP, {0x20});
            break;
        case QVXAnt::MSG_REQUEST:
            // Other requests are noted but get no reply. The device number goes low byte first:
            // 300 is sent as 2C 01.
            if (payload.size() >= 2 && payload[1] == QVXAnt::MSG_CHANNEL_ID)
                message =
                    QVXAnt::Frame(QVXAnt::MSG_CHANNEL_ID, {payload[0], uint8_t(m_deviceNumber & 0xFF),
                                                           uint8_t((m_deviceNumber >> 8) & 0xFF), 120, 1});
            break;
        case QVXAnt::MSG_UNASSIGN_CHANNEL:
        case QVXAnt::MSG_ASSIGN_CHANNEL:
        case QVXAnt::MSG_CHANNEL_PERIOD:
        case QVXAnt::MSG_SEARCH_TIMEOUT:
        case QVXAnt::MSG_RF_FREQUENCY:
        case QVXAnt::MSG_NETWORK_KEY:
        case QVXAnt::MSG_OPEN_CHANNEL:
        case QVXAnt::MSG_CHANNEL_ID:
        {
            // A lookup with find adds no entry for commands that keep the default code.
            const auto code = m_responseCodes.find(id);
            message =
                QVXAnt::Frame(QVXAnt::MSG_CHANNEL_RESPONSE,
                              {payload.empty() ? uint8_t(0) : payload[0], id,
                               code == m_responseCodes.end() ? QVXAnt::RESPONSE_NO_ERROR : code->second});
            break;
        }
        default:
            break;
        }
        reply.insert(reply.end(), message.begin(), message.end());
    };
    for (uint8_t byte : buffer)
        m_reader.Feed(byte, answer);
    // Nothing is lost here: m_reader lives on between calls and holds a message that is still
    // incomplete.
    buffer.clear();
    return reply;
}
