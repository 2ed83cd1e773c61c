/*
 * Speaks the monitor's protocol on top of the serial base. Answer runs on the serving thread, cuts
 * six-byte commands from the buffer and updates the flags that IsQuiet and IsMeasuring read under
 * the same state mutex. A measurement ends by command or by FinishMeasurement, which also sends
 * the result.
 */
#include "QVXTangoBPSim.h"

#include <cstdio>
#include <string>

namespace
{
constexpr size_t COMMAND_BYTES = 6;

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

const char* const BannerLines[] = {"TANGO\n\r", "V2.10\n\r", "SN0042\n\r", "READY\n\r"};
} // namespace

QVXTangoBPSim::QVXTangoBPSim() : QVXSerialSimulator({2400, 8, 'E', 1})
{
    StartServing();
}

bool QVXTangoBPSim::IsQuiet() const
{
    std::lock_guard<std::mutex> lock(StateMutex());
    return m_bannerSent || !LineMatches() || IsSilent();
}

QVXTangoBPSim::~QVXTangoBPSim()
{
    // Ends the serving thread while this part of the object still exists, since that thread calls
    // Answer.
    Disappear();
}

void QVXTangoBPSim::SetSpO2(int percent)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_spo2 = percent;
}

bool QVXTangoBPSim::IsMeasuring() const
{
    std::lock_guard<std::mutex> lock(StateMutex());
    return m_measuring;
}

std::vector<uint8_t> QVXTangoBPSim::ResultMessage(int status, int systolic, int diastolic, int heartRate)
{
    char text[64];
    // Four fields of five characters and two line-end bytes make 28 bytes, as long as the values
    // fit their widths.
    std::snprintf(text, sizeof text, "%05d\n\rS%04d\n\rD%04d\n\rH%04d\n\r", status, systolic, diastolic,
                  heartRate);
    return Bytes(text);
}

bool QVXTangoBPSim::FinishMeasurement(int status, int systolic, int diastolic, int heartRate)
{
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        // The lock covers just the flag, because Send can wait on a full line while Answer needs
        // the mutex.
        m_measuring = false;
    }
    return Send(ResultMessage(status, systolic, diastolic, heartRate));
}

std::vector<uint8_t> QVXTangoBPSim::Answer(std::vector<uint8_t>& buffer)
{
    std::vector<uint8_t> reply;
    while (buffer.size() >= COMMAND_BYTES)
    {
        // Tested before the general form because it ends in LF without a CR: its fifth byte is R,
        // so the framing test would reject it.
        if (std::string(buffer.begin(), buffer.begin() + COMMAND_BYTES) == "INITR\n")
        {
            buffer.erase(buffer.begin(), buffer.begin() + COMMAND_BYTES);
            NoteCommand("INITR");
            for (const char* line : BannerLines)
            {
                const std::vector<uint8_t> bytes = Bytes(line);
                reply.insert(reply.end(), bytes.begin(), bytes.end());
            }
            m_bannerSent = true;
            continue;
        }
        const std::string command(buffer.begin(), buffer.begin() + 4);
        // For XSTOP with LF and CR the fifth byte is P, so X is dropped and the next pass finds
        // STOP.
        const bool framed = buffer[4] == '\n' && buffer[5] == '\r';
        if (!framed)
        {
            // Out of step: drop a byte and look again.
            buffer.erase(buffer.begin());
            continue;
        }
        buffer.erase(buffer.begin(), buffer.begin() + COMMAND_BYTES);
        NoteCommand(command);
        if (command == "INIT" || command == "STRT")
            m_measuring = true;
        else if (command == "STOP" || command == "ENDD")
            m_measuring = false;
        else if (command == "SPO2")
        {
            char text[16];
            std::snprintf(text, sizeof text, "S:%04d%%\n\r", m_spo2);
            const std::vector<uint8_t> message = Bytes(text);
            reply.insert(reply.end(), message.begin(), message.end());
        }
    }
    return reply;
}
