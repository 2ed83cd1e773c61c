/*
 * Runs a blood-pressure monitor that takes short text commands and sends its results when they are
 * ready. Open tries two line settings, ends any earlier monitoring and waits for the monitor's
 * identity line before it starts the thread. The thread collects bytes and recognises a message by
 * its length when a carriage return arrives; ProcessInput then checks the layout and stores the
 * numbers. The switch output and the arriving results share m_measureCommanded, which a result
 * clears.
 */
#include "QVXTangoBPIOMan.h"

#include "QVXIOManFactory.h"
#include "QVXVKTRDefs.h"

#include <cstdlib>
#include <cstring>

namespace
{
const bool g_registered = []
{
    QVXRegisterIOMan("QVXTangoBPIOMan",
                     [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
                     { return std::make_unique<QVXTangoBPIOMan>(deviceIndex, hwType, comPort, setup); });
    return true;
}();

constexpr int SYSTOLIC_INPUT = 0;
constexpr int DIASTOLIC_INPUT = 1;
constexpr int HEART_RATE_INPUT = 2;
constexpr size_t SPO2_MESSAGE_BYTES = 9;
constexpr size_t RESULT_MESSAGE_BYTES = 28;
constexpr size_t IDENTITY_LINE_BYTES = 7;
constexpr uint8_t CARRIAGE_RETURN = '\r';

int NumberAt(const std::vector<uint8_t>& message, size_t at)
{
    const std::string text(message.begin() + static_cast<long>(at), message.end());
    return std::atoi(text.c_str());
}

// The line feed comes first and the carriage return second. Two bytes are read, so at + 1 must lie
// inside the message; callers check the length beforehand.
bool LineEndAt(const std::vector<uint8_t>& message, size_t at)
{
    return message[at] == '\n' && message[at + 1] == '\r';
}
} // namespace

QVXTangoBPIOMan::QVXTangoBPIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings)
    : QVXSerialIOMan(deviceIndex, hwType, comPort, setupSettings)
{
    SetNumAnalogInputs(3);
    SetNumSwitchOutputs(1);
}

QVXTangoBPIOMan::~QVXTangoBPIOMan()
{
    // The thread ends first, so that it does not use the port during the closing commands or
    // outlive the members.
    EndThread();
    if (m_monitorInitialised)
        EndMonitoring();
}

bool QVXTangoBPIOMan::SendCommand(const char* command)
{
    return Port().Write(reinterpret_cast<const uint8_t*>(command), int(std::strlen(command)));
}

void QVXTangoBPIOMan::EndMonitoring()
{
    SendCommand("ENDD\n\r");
    // The flag drops whether or not the writes succeed, and the next switch-on then sends INIT
    // instead of STRT.
    m_monitorInitialised = false;
    SendCommand("CLRR\n\r");
}

bool QVXTangoBPIOMan::OpenAt(int baud, char parity)
{
    if (!ApplyLineSettings(baud, 8, parity, 1))
        return false;
    SettleLine();
    SetConnected(true);
    m_measureCommanded = false;
    EndMonitoring();
    return IdentifyDevice();
}

bool QVXTangoBPIOMan::Open()
{
    if (IsSampling() || IsPlayingBack())
        return true;
    SetConnected(Port().IsOpen());
    if (!Port().IsOpen())
    {
        if (!OpenPort())
            return false;
        // The monitor answers at one of two line settings.
        if (!OpenAt(9600, 'N'))
        {
            if (!Port().IsOpen() || !OpenAt(2400, 'E'))
                return FailOpen();
        }
    }
    StartThread();
    return true;
}

bool QVXTangoBPIOMan::IdentifyDevice()
{
    Port().Purge(0);
    // The monitor answers with its banner: an identity line of 7 bytes and
    // three more lines.
    if (!SendCommand("INITR\n"))
        return false;
    uint8_t reply[16];
    bool identified = false;
    // Reads of another length, such as leftovers of an earlier message, are passed over until the
    // 7-byte line turns up or the attempts run out.
    for (int attempt = 0; attempt < IDENTIFY_ATTEMPTS && !identified; ++attempt)
        identified = Port().Read(reply, 16, CARRIAGE_RETURN, m_identifyReadMs) == int(IDENTITY_LINE_BYTES);
    if (!identified)
        return false;
    // Takes the rest of the banner off the line before the reading thread starts, so that it does
    // not end up in a message. A missing line is not an error.
    for (int line = 0; line < BANNER_LINES; ++line)
        Port().Read(reply, 16, CARRIAGE_RETURN, BANNER_READ_MS);
    return true;
}

int QVXTangoBPIOMan::GetSwitchOutputIndex(int switchId) const
{
    const int raw = QVXIOMan::GetSwitchOutputIndex(switchId);
    if (raw >= 0)
        return raw;
    return switchId == IOSW_MeasBP ? 0 : -1;
}

bool QVXTangoBPIOMan::SetSwitchOutput(int index, bool on)
{
    if (index != 0)
        return false;
    // STOP leaves the monitor initialised, so the first switch-on after EndMonitoring sends INIT
    // and later ones send STRT.
    if (!on)
    {
        if (!SendCommand("STOP\n\r"))
            return false;
    }
    else if (m_monitorInitialised)
    {
        if (!SendCommand("STRT\n\r"))
            return false;
    }
    else
    {
        if (!SendCommand("INIT\n\r"))
            return false;
        m_monitorInitialised = true;
    }
    m_measureCommanded = on;
    return true;
}

bool QVXTangoBPIOMan::GetSwitchOutput(int index) const
{
    return index == 0 && m_measureCommanded;
}

int QVXTangoBPIOMan::GetInputIndex(int channelId) const
{
    const int raw = QVXIOMan::GetInputIndex(channelId);
    if (raw >= 0)
        return raw;
    switch (channelId)
    {
    case CHAN_SysBPmmHg:
        return SYSTOLIC_INPUT;
    case CHAN_DiaBPmmHg:
        return DIASTOLIC_INPUT;
    case CHAN_HR:
        return HEART_RATE_INPUT;
    case CHAN_SPO2Pct:
        return SPO2_INPUT;
    default:
        return -1;
    }
}

bool QVXTangoBPIOMan::ProcessInput(uint8_t framesDue, uint8_t, uint8_t sampleDue,
                                   const std::vector<uint8_t>* data)
{
    NewDataAvail(framesDue);
    bool accepted = false;
    if (data != nullptr && data->size() == SPO2_MESSAGE_BYTES)
    {
        const std::vector<uint8_t>& message = *data;
        // "S:  98%" and its line end make 9 bytes: the number is read from 2, the percent sign is
        // at 6 and the line end at 7.
        if (message[0] == 'S' && message[1] == ':' && message[6] == '%' && LineEndAt(message, 7))
        {
            SetNewestVolts(SPO2_INPUT, double(NumberAt(message, 2)));
            accepted = true;
        }
    }
    else if (data != nullptr && data->size() == RESULT_MESSAGE_BYTES)
    {
        const std::vector<uint8_t>& message = *data;
        // Four fields of five bytes, each with a two-byte line end, make 28. The fields start at
        // 0, 7, 14 and 21; the pressures and the heart rate are read from one byte further in, at
        // 8, 15 and 22.
        if (LineEndAt(message, 5) && LineEndAt(message, 12) && LineEndAt(message, 19))
        {
            if (message[0] == 'I')
                accepted = true;
            else
            {
                // A result ends the measurement whatever its status. Only status 0 stores values;
                // otherwise the old readings stay and the message counts as not accepted.
                m_measureCommanded = false;
                if (NumberAt(message, 0) == 0)
                {
                    SetNewestVolts(SYSTOLIC_INPUT, double(NumberAt(message, 8)));
                    SetNewestVolts(DIASTOLIC_INPUT, double(NumberAt(message, 15)));
                    SetNewestVolts(HEART_RATE_INPUT, double(NumberAt(message, 22)));
                    accepted = true;
                }
            }
        }
    }
    NewDataAvail(sampleDue);
    return accepted;
}

void QVXTangoBPIOMan::ThreadProc()
{
    std::vector<uint8_t> message;
    message.reserve(RESULT_MESSAGE_BYTES);
    RunReadingLoop(
        // After a second of silence the oxygen saturation is asked for.
        [&] { return IsInputActive(SPO2_INPUT) && message.empty() ? m_spo2PollMs : -1; },
        [&](uint8_t byte)
        {
            // Keeps the newest 28 bytes. Three stray bytes ahead of a result message are pushed
            // out one by one, so its last carriage return finds exactly its own 28 bytes. A
            // carriage return at another length stays in the buffer as part of the message.
            if (message.size() == RESULT_MESSAGE_BYTES)
                message.erase(message.begin());
            message.push_back(byte);
            if (byte == CARRIAGE_RETURN &&
                (message.size() == SPO2_MESSAGE_BYTES || message.size() == RESULT_MESSAGE_BYTES))
            {
                ProcessData(0, &message);
                message.clear();
            }
        },
        [this] { SendCommand("SPO2\n\r"); });
}
