/*
 * Builds and parses the stick's XOR-checked messages: Frame makes one for sending, while
 * FrameReader::Feed takes received bytes singly and keeps an unfinished message until later bytes
 * complete it.
 */
#include "QVXAntStick.h"

#include <algorithm>

namespace QVXAnt
{
uint8_t Checksum(const uint8_t* bytes, size_t count)
{
    uint8_t sum = 0;
    for (size_t index = 0; index < count; ++index)
        sum ^= bytes[index];
    return sum;
}

std::vector<uint8_t> Frame(uint8_t id, const std::vector<uint8_t>& payload)
{
    // Id 0x4A with the payload 0 gives A4 01 4A 00 EF.
    std::vector<uint8_t> frame{SYNC, uint8_t(payload.size()), id};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(Checksum(frame.data(), frame.size()));
    return frame;
}

void FrameReader::Feed(uint8_t byte, const Handler& handler)
{
    m_bytes.push_back(byte);
    // Refusing a sync byte can leave a whole message behind it, so the loop repeats until too few
    // bytes remain.
    for (;;)
    {
        const auto sync = std::find(m_bytes.begin(), m_bytes.end(), SYNC);
        m_bytes.erase(m_bytes.begin(), sync);
        if (m_bytes.size() < 2)
            return;
        const size_t length = m_bytes[1];
        // Sync, length, id and checksum add four bytes.
        const size_t whole = length + 4;
        if (length <= size_t(MAX_PAYLOAD) && m_bytes.size() < whole)
            return;
        if (length > size_t(MAX_PAYLOAD) || Checksum(m_bytes.data(), whole - 1) != m_bytes[whole - 1])
        {
            // The search goes on after the refused sync byte.
            ++m_dropped;
            m_bytes.erase(m_bytes.begin());
            continue;
        }
        const uint8_t id = m_bytes[2];
        const std::vector<uint8_t> payload(m_bytes.begin() + 3, m_bytes.begin() + long(whole) - 1);
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + long(whole));
        handler(id, payload);
    }
}
} // namespace QVXAnt
