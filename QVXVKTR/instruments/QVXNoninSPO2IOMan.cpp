/*
 * Listens to a pulse oximeter that sends its readings unasked; nothing here writes to the port.
 * Open accepts the device once a piece of incoming text holds both field labels, then starts the
 * thread. The thread gathers bytes into lines and hands each finished one through ProcessData to
 * ProcessInput, which picks out the two numbers. The last values are kept under m_valueLock, so a
 * line that lacks a field repeats the earlier reading.
 */
#include "QVXNoninSPO2IOMan.h"

#include "QVXIOManFactory.h"
#include "QVXVKTRDefs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace
{
const bool g_registered = []
{
    QVXRegisterIOMan("QVXNoninSPO2IOMan",
                     [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
                     { return std::make_unique<QVXNoninSPO2IOMan>(deviceIndex, hwType, comPort, setup); });
    return true;
}();

constexpr double INPUT_PERIOD_MS = 1000.0;
constexpr int SPO2_INPUT = 0;
constexpr int HEART_RATE_INPUT = 1;
constexpr uint8_t LINE_FEED = '\n';

std::string UpperText(const std::vector<uint8_t>& bytes, size_t count)
{
    std::string text(bytes.begin(), bytes.begin() + static_cast<long>(std::min(count, bytes.size())));
    // toupper needs a value in the range of unsigned char, and a byte above 127 may be negative as
    // a plain char.
    for (char& letter : text)
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return text;
}

// The number after a field name; a dash in place of the number reads as 0.
int FieldValue(const std::string& line, size_t valueAt)
{
    // A position at or past the end reads as 0 too. atoi stops at the first character that is no
    // digit, so "098 HR" gives 98.
    if (valueAt >= line.size() || line[valueAt] == '-')
        return 0;
    return std::atoi(line.c_str() + valueAt);
}
} // namespace

QVXNoninSPO2IOMan::QVXNoninSPO2IOMan(int deviceIndex, int hwType, int comPort,
                                     QVXHwSetupSettings* setupSettings)
    : QVXSerialIOMan(deviceIndex, hwType, comPort, setupSettings)
{
    SetNumAnalogInputs(2);
    SetInputPeriodMs(INPUT_PERIOD_MS);
}

QVXNoninSPO2IOMan::~QVXNoninSPO2IOMan()
{
    EndThread();
}

bool QVXNoninSPO2IOMan::Open()
{
    if (IsSampling() || IsPlayingBack())
        return true;
    SetConnected(Port().IsOpen());
    if (!Port().IsOpen())
    {
        if (!OpenPort())
            return false;
        if (!ApplyLineSettings(9600, 8, 'N', 2))
            return false;
        SettleLine();
        SetConnected(true);
        if (!IdentifyDevice())
            return FailOpen();
    }
    StartThread();
    return true;
}

bool QVXNoninSPO2IOMan::IdentifyDevice()
{
    Port().Purge(0);
    for (int attempt = 0; attempt < IDENTIFY_ATTEMPTS; ++attempt)
    {
        // Each read stops at a line feed or after 16 bytes, and a shorter one, such as the tail of
        // a line, is skipped. "SPO2=098 HR=072\r\n" has 17 bytes, so its first read holds both
        // labels and its second only the line feed. Six attempts therefore cover about three such
        // lines.
        std::vector<uint8_t> reply(16);
        const int read = Port().Read(reply.data(), 16, LINE_FEED, m_identifyReadMs);
        if (read < 16)
            continue;
        const std::string text = UpperText(reply, size_t(read));
        const size_t spo2At = text.find("SPO2=");
        if (spo2At != std::string::npos && text.find("HR=", spo2At) != std::string::npos)
            return true;
    }
    return false;
}

int QVXNoninSPO2IOMan::GetInputIndex(int channelId) const
{
    const int raw = QVXIOMan::GetInputIndex(channelId);
    if (raw >= 0)
        return raw;
    if (channelId == CHAN_HR)
        return HEART_RATE_INPUT;
    if (channelId == CHAN_SPO2Pct)
        return SPO2_INPUT;
    return -1;
}

bool QVXNoninSPO2IOMan::ProcessInput(uint8_t framesDue, uint8_t, uint8_t sampleDue,
                                     const std::vector<uint8_t>* data)
{
    NewDataAvail(framesDue);
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_valueLock);
        // Missing or short data still publishes the kept values, but the method then returns
        // false.
        if (data != nullptr && data->size() >= size_t(MIN_LINE_BYTES))
        {
            const std::string line = UpperText(*data, data->size());
            const size_t spo2At = line.find("SPO2=");
            size_t searchFrom = 0;
            if (spo2At != std::string::npos)
            {
                found = true;
                m_lastSpO2 = FieldValue(line, spo2At + 5);
                searchFrom = spo2At + 5;
            }
            const size_t heartAt = line.find("HR=", searchFrom);
            if (heartAt != std::string::npos)
            {
                found = true;
                m_lastHeartRate = FieldValue(line, heartAt + 3);
            }
        }
        // Both values are published each time: after 98 and 72, a line whose only field is
        // "SPO2=97" gives 97 and 72, while a dash sets its value to 0.
        SetNewestVolts(SPO2_INPUT, double(m_lastSpO2));
        SetNewestVolts(HEART_RATE_INPUT, double(m_lastHeartRate));
    }
    NewDataAvail(sampleDue);
    return found;
}

void QVXNoninSPO2IOMan::ThreadProc()
{
    std::vector<uint8_t> line;
    line.reserve(LINE_BUFFER_BYTES);
    RunReadingLoop([] { return -1; },
                   [&](uint8_t byte)
                   {
                       // A line longer than the buffer keeps its last bytes.
                       if (line.size() == size_t(LINE_BUFFER_BYTES))
                           line.erase(line.begin());
                       line.push_back(byte);
                       if (byte == LINE_FEED)
                       {
                           // The line is passed by pointer, line feed included, and emptied right
                           // after, so the pointer must not be kept.
                           ProcessData(0, &line);
                           line.clear();
                       }
                   },
                   [] {});
}
