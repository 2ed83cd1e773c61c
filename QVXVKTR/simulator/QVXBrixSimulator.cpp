/*
 * Decodes framed requests from a pseudo-terminal and builds acknowledgements and answers in the
 * same format. Serve cuts the received bytes into frames, joins their data into messages and
 * passes each payload to Answer, which wraps a prepared reply through MessageFrames and Frame.
 * m_mutex guards the prepared replies, the partial input and the message list, and WaitForMessages
 * sleeps on it until Serve signals. Frame advances a shared sequence number, so frames should be
 * sent in the order they are built.
 */
#include "QVXBrixSimulator.h"

#include "QVXBrixIOMan.h"
#include "QVXPtyLineSettings.h"

#include <chrono>

namespace
{
constexpr uint8_t ACK = 0x40;
constexpr uint8_t MSG_STREAM = 4;
constexpr uint8_t MSG_TEST_RESULTS = 6;
constexpr uint8_t MSG_IDENTITY = 21;
constexpr uint8_t MSG_CALIBRATION = 24;
} // namespace

QVXBrixSimulator::QVXBrixSimulator()
{
    m_pty.SetResponder([this](const std::vector<uint8_t>& received) { return Serve(received); });
}

QVXBrixSimulator::~QVXBrixSimulator()
{
    m_pty.Disappear();
}

bool QVXBrixSimulator::LineSettingsMatch() const
{
    QVXPtyLineSettings line;
    // Read afresh on each call, so a change by the other side counts at once. A failed read counts
    // as a mismatch.
    return QVXPtyLineSettings::Read(m_pty.GetPortPath(), line) && line.Is(19200, 8, 'N', 1);
}

std::vector<std::vector<uint8_t>> QVXBrixSimulator::Messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

std::vector<std::vector<uint8_t>> QVXBrixSimulator::WaitForMessages(size_t count, int limitMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns at once if enough messages are already there. After a time-out the list is returned
    // as it is, so callers must check its size.
    m_messageCame.wait_for(lock, std::chrono::milliseconds(limitMs),
                           [&] { return m_messages.size() >= count; });
    return m_messages;
}

void QVXBrixSimulator::SetIdentityReply(const std::vector<uint8_t>& payload)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_identity = payload;
}

void QVXBrixSimulator::SetCalibrationReply(const std::vector<uint8_t>& payload)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calibration = payload;
}

void QVXBrixSimulator::SetTestResultsReply(const std::vector<uint8_t>& payload)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_testResults = payload;
}

void QVXBrixSimulator::SetSamplesOnStream(const std::vector<std::vector<uint8_t>>& frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_samples = frames;
}

void QVXBrixSimulator::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent = silent;
}

std::vector<uint8_t> QVXBrixSimulator::Frame(int type, bool last, const std::vector<uint8_t>& data)
{
    // The length counts itself, the header byte and the check byte, hence the 3. Data must stay
    // within 124 bytes, as bit 0x80 of the length marks a short frame. Bit 16 of the header means
    // more frames follow.
    std::vector<uint8_t> frame{uint8_t(data.size() + 3), uint8_t(type | (m_sequence & 15) | (last ? 0 : 16))};
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(QVXBrixIOMan::CheckByte(frame.data(), int(frame.size())));
    // Added after the check byte is computed, so the leading zeros are covered by neither the
    // check nor the length.
    frame.insert(frame.begin(), 2, 0);
    // Runs from 1 to 15 and back to 1; 0 is never used.
    m_sequence = m_sequence >= 15 ? 1 : m_sequence + 1;
    return frame;
}

std::vector<uint8_t> QVXBrixSimulator::MessageFrames(const std::vector<uint8_t>& payload)
{
    const std::vector<uint8_t> encoded = QVXBrixIOMan::EncodeRunLength(QVXBrixIOMan::WrapMessage(payload));
    const std::vector<size_t> ends = QVXBrixIOMan::FrameEnds(encoded);
    std::vector<uint8_t> bytes;
    size_t begin = 0;
    for (size_t index = 0; index < ends.size(); ++index)
    {
        std::vector<uint8_t> chunk(encoded.begin() + long(begin), encoded.begin() + long(ends[index]));
        // Only the first frame has type 0xA0. Three frames starting at sequence 1 get the headers
        // B1, 32 and 23, the last without the continuation bit.
        std::vector<uint8_t> frame = Frame(index == 0 ? 0xA0 : 0x20, index + 1 == ends.size(), chunk);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        begin = ends[index];
    }
    return bytes;
}

std::vector<uint8_t> QVXBrixSimulator::SampleFrame(int pressureCode, int flowCode)
{
    const int pressure = pressureCode & 0xFFF;
    const int flow = flowCode & 0xFFF;
    // The high eight bits of each code come first, then both low nibbles share a byte: pressure
    // 0x123 and flow 0x456 give F5 12 45 36. The 5 is the whole length with the check byte.
    std::vector<uint8_t> frame{uint8_t(0x80 | 0x70 | 5), uint8_t(pressure >> 4), uint8_t(flow >> 4),
                               uint8_t(((pressure & 15) << 4) | (flow & 15))};
    frame.push_back(QVXBrixIOMan::CheckByte(frame.data(), int(frame.size())));
    return frame;
}

std::vector<uint8_t> QVXBrixSimulator::Identity(uint32_t serial, const std::string& product, int major,
                                                int minor, int build, char revision)
{
    // Zero filling pads a short product name. A long one is cut at 21 characters so that it ends
    // before the version at 26.
    std::vector<uint8_t> reply(759, 0);
    reply[0] = '$';
    for (int shift = 0; shift < 4; ++shift)
        reply[size_t(1 + shift)] = uint8_t(serial >> (24 - 8 * shift));
    for (size_t index = 0; index < product.size() && index < 21; ++index)
        reply[5 + index] = uint8_t(product[index]);
    reply[26] = uint8_t(major);
    reply[27] = uint8_t(minor);
    reply[28] = uint8_t(build);
    reply[29] = uint8_t(revision);
    return reply;
}

std::vector<uint8_t> QVXBrixSimulator::Answer(const std::vector<uint8_t>& payload)
{
    // Serve calls this with m_mutex held, so it must not lock again. An empty prepared reply means
    // the request is acknowledged but not answered.
    if (payload.empty())
        return {};
    switch (payload[0])
    {
    case MSG_IDENTITY:
        return m_identity.empty() ? std::vector<uint8_t>{} : MessageFrames(m_identity);
    case MSG_CALIBRATION:
        return m_calibration.empty() ? std::vector<uint8_t>{} : MessageFrames(m_calibration);
    case MSG_TEST_RESULTS:
        return m_testResults.empty() ? std::vector<uint8_t>{} : MessageFrames(m_testResults);
    case MSG_STREAM:
    {
        std::vector<uint8_t> bytes;
        // Samples are complete frames already and go out unwrapped, again on each stream request.
        for (const auto& frame : m_samples)
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        return bytes;
    }
    default:
        return {};
    }
}

std::vector<uint8_t> QVXBrixSimulator::Serve(const std::vector<uint8_t>& received)
{
    // Called with the instrument's mutex held; this class has its own.
    std::vector<uint8_t> reply;
    bool came = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Bytes that arrive now are dropped, not kept for later. LineSettingsMatch takes no lock,
        // so it can be called here.
        if (m_silent || !LineSettingsMatch())
            return {};
        m_pending.insert(m_pending.end(), received.begin(), received.end());
        size_t at = 0;
        while (at < m_pending.size())
        {
            if (m_pending[at] == 0)
            {
                ++at;
                continue;
            }
            const size_t length = m_pending[at] & 127;
            // Skips a single byte, so a real frame starting right after noise is still found.
            if ((m_pending[at] & 0x80) != 0 || length < 3)
            {
                ++at; // noise
                continue;
            }
            // The rest of the frame has not come yet; its bytes stay in m_pending for the next
            // call.
            if (at + length > m_pending.size())
                break;
            std::vector<uint8_t> frame(m_pending.begin() + long(at), m_pending.begin() + long(at + length));
            at += length;
            const int type = frame[1] & 0xE0;
            // Acknowledgements from the other side end here, consumed without a reply, so they are
            // not acknowledged in turn.
            if (type != 0x20 && type != 0xA0)
                continue;
            if (QVXBrixIOMan::CheckByte(frame.data(), int(length - 1)) != frame[length - 1])
            {
                // The bad frame's data is not added to m_messageBytes, so a repeated frame can
                // take its place.
                std::vector<uint8_t> nak = Frame(0x60, true, {});
                reply.insert(reply.end(), nak.begin(), nak.end());
                continue;
            }
            std::vector<uint8_t> ack = Frame(ACK, true, {});
            reply.insert(reply.end(), ack.begin(), ack.end());
            m_messageBytes.insert(m_messageBytes.end(), frame.begin() + 2, frame.end() - 1);
            if ((frame[1] & 16) != 0)
                continue;
            std::vector<uint8_t> message = QVXBrixIOMan::DecodeRunLength(m_messageBytes);
            m_messageBytes.clear();
            // The first three bytes are the wrapper, not payload. A shorter message has been
            // acknowledged but is not recorded.
            if (message.size() < 3)
                continue;
            std::vector<uint8_t> payload(message.begin() + 3, message.end());
            m_messages.push_back(payload);
            came = true;
            std::vector<uint8_t> answer = Answer(payload);
            // Placed after the acknowledgement, so the sender sees its frame confirmed before the
            // answer starts.
            reply.insert(reply.end(), answer.begin(), answer.end());
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + long(at));
    }
    // Signalled after the lock is released, so a woken waiter does not block on it at once.
    if (came)
        m_messageCame.notify_all();
    return reply;
}
