/*
 * Reads heart rate from an ANT stick into one analog input. Open starts a reader thread that makes
 * and uses the port, and SignalThread then toggles that thread between running and stopped, or
 * ends it once m_exitRequested is set. While it runs, ThreadProc reads bytes, AddRecordBytes
 * gathers them into a record, and the record goes to ProcessData or, in pairing mode, just prompts
 * a look at the device found. The callers and the reader share atomic flags; the record buffer and
 * its fill count belong to the reader.
 */
#include "QVXAntSportIOMan.h"

#include "QVXANTComm.h"
#include "QVXAntSerialStick.h"
#include "QVXAssert.h"
#include "QVXFormat.h"
#include "QVXIOManFactory.h"
#include "QVXKRPFile.h"
#include "QVXSettingsHive.h"
#include "QVXVKTRDefs.h"

#include <cctype>

namespace
{
// The lambda runs during static initialisation, so the registration needs no call from elsewhere.
const bool g_registered = []
{
    QVXRegisterIOMan("QVXAntSportIOMan",
                     [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
                     { return std::make_unique<QVXAntSportIOMan>(deviceIndex, hwType, comPort, setup); });
    return true;
}();

// Offsets into a whole record, whose byte 0 holds the record's size less two.
constexpr int EVENT_RECORD_BYTE = 1;
constexpr int CHANNEL_RECORD_BYTE = 2;
constexpr int BEAT_COUNT_BYTE = 9;
constexpr int HEART_RATE_BYTE = 10;

// Gives 0 to 15, or -1 for any other character: 'b' becomes 'B' and then 11.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // The cast matters because toupper is undefined for negative values other than EOF.
    c = char(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
} // namespace

QVXAntSportIOMan::QVXAntSportIOMan(int deviceIndex, int hwType, int comPort,
                                   QVXHwSetupSettings* setupSettings, StickMaker stickMaker,
                                   const QVXAntSportTimings& timings)
    : QVXIOMan(deviceIndex, hwType, comPort, setupSettings), m_stickMaker(std::move(stickMaker)),
      m_timings(timings)
{
    // The maker is kept, not called here: ThreadProc calls it, so a reader started again by Open
    // gets a stick from a new call.
    if (!m_stickMaker)
        m_stickMaker = [comPort] { return std::make_unique<QVXAntSerialStick>(comPort); };
    SetTimed(true);
    SetNumAnalogInputs(1);
    SetNumAnalogOutputs(0);
    SetNumSwitchInputs(0);
    SetNumSwitchOutputs(0);
    SetInputPeriodMs(INPUT_PERIOD_MS);
}

QVXAntSportIOMan::~QVXAntSportIOMan()
{
    // Set before the signal, so that the reader finds it when it takes the command.
    m_exitRequested = true;
    SignalThread();
    // SignalThread does nothing for a reader that ended on its own, but its thread object must
    // still be joined: destroying a joinable std::thread ends the program.
    if (m_readerThread)
    {
        m_readerThread->join();
        m_readerThread.reset();
    }
    StopTimerThread();
    SetComm(nullptr);
    m_port.reset();
}

bool QVXAntSportIOMan::ReadNetworkKey(std::array<uint8_t, 8>& key)
{
    QVXSettingsValue value;
    if (!QVXMachineSettings()->QueryValue(NETWORK_KEY_PATH, NETWORK_KEY_NAME, value))
        return false;
    // Separators may stand anywhere, as only the digits are collected. The key is written after
    // the count has been checked, so a failure leaves the caller's array as it was. Digits 1 and F
    // make 1 * 16 + 15 = 31.
    std::vector<int> digits;
    for (char c : value.text)
    {
        if (c == ' ' || c == ',' || c == ':' || c == '-')
            continue;
        const int digit = HexDigit(c);
        if (digit < 0)
            return false;
        digits.push_back(digit);
    }
    if (digits.size() != key.size() * 2)
        return false;
    for (size_t index = 0; index < key.size(); ++index)
        key[index] = uint8_t(digits[2 * index] * 16 + digits[2 * index + 1]);
    return true;
}

bool QVXAntSportIOMan::AwaitThreadAcknowledgement()
{
    return AwaitAcknowledgement(m_timings.threadAckMs);
}

// False can mean that no reader runs, that the start failed, or that the acknowledgement did not
// come in time; in the last case the command stays posted and may still be taken.
bool QVXAntSportIOMan::SignalThread()
{
    if (!m_readerRunning)
        return false;
    // Armed before the command is posted, because the reader may answer before the wait begins.
    ExpectAcknowledgement();
    m_commandPending = true;
    m_wake.Set();
    return AwaitAcknowledgement(m_timings.threadAckMs);
}

bool QVXAntSportIOMan::StartIdle()
{
    // Both are set before the start, since StartSensor and AddRecordBytes consult m_pairing on the
    // reader thread.
    m_pairedDevice = 0;
    m_pairing = true;
    if (!StartSampling())
    {
        m_pairing = false;
        return false;
    }
    return true;
}

void QVXAntSportIOMan::StopIdle()
{
    // Ordinary sampling is left running by a pairing stop.
    if (!m_pairing)
        return;
    StopSampling();
    m_pairing = false;
    // The reader thread has acknowledged the stop: the set-up is ours alone.
    if (const int device = m_pairedDevice; device > 0 && SetupSettings() != nullptr)
        SetupSettings()->SetString(HWS_PairedDevID, QVXFormat("%d", device));
}

bool QVXAntSportIOMan::StartSampling()
{
    // Starts and stops post the same toggle, so one sent out of turn would do the opposite of what
    // was asked.
    if (!SettleLateCommand())
        return false;
    if (IsSampling())
    {
        QVX_REPORT("Already sampling data.");
        return true;
    }
    if (!QVXIOMan::StartSampling())
        return false;
    // Playback takes its data from the file, and Open starts no reader for it, so there is no
    // thread to signal.
    if (GetKRPFile() != nullptr && GetKRPFile()->IsPlayingBack())
    {
        SetSampling(true);
        return true;
    }
    const bool started = SignalThread();
    if (!started)
        StartUnacknowledged();
    SetSampling(started);
    return started;
}

void QVXAntSportIOMan::StopSampling()
{
    if (!SettleLateCommand() || !IsSampling())
        return;
    // The sampling flag is cleared here after the reader has confirmed, not merely been asked.
    if (SignalThread())
    {
        QVXIOMan::StopSampling();
        SetSampling(false);
    }
    else
    {
        StopUnacknowledged();
    }
}

bool QVXAntSportIOMan::Open()
{
    const bool playingBack = GetKRPFile() != nullptr && GetKRPFile()->IsPlayingBack();
    if (IsSampling() || playingBack || m_readerRunning)
        return true;
    if (m_readerThread)
    {
        // A thread that ended on its own (the stick could not be reached).
        m_readerThread->join();
        m_readerThread.reset();
    }
    // Set before the thread exists, so that a SignalThread straight after Open is not refused; the
    // command flag keeps until ThreadProc looks at it.
    m_readerRunning = true;
    m_readerThread = std::make_unique<std::thread>([this] { ThreadProc(); });
    return true;
}

int QVXAntSportIOMan::GetInputIndex(int channelId) const
{
    const int input = QVXIOMan::GetInputIndex(channelId);
    if (input >= 0)
        return input;
    return channelId == CHAN_HR ? 0 : -1;
}

int QVXAntSportIOMan::PrepareActiveInputs()
{
    int active = QVXIOMan::PrepareActiveInputs();
    // With no input chosen, heart rate is switched on by itself, since StartSensor opens the
    // channel just for an active input 0.
    if (active == 0)
    {
        SetInputActive(0, true, true);
        active = QVXIOMan::PrepareActiveInputs();
    }
    return std::max(active, 1);
}

bool QVXAntSportIOMan::ProcessInput(uint8_t framesDue, uint8_t, uint8_t sampleDue,
                                    const std::vector<uint8_t>* data)
{
    NewDataAvail(framesDue);
    if (data == nullptr || data->empty())
    {
        NewDataAvail(sampleDue);
        return false;
    }
    const std::vector<uint8_t>& record = *data;
    // A record must reach the heart-rate byte, so 11 bytes at least, and state its own size: one
    // of 14 bytes starts with 12. For a single byte, size() - 2 wraps to a huge value and the
    // comparison refuses it.
    if (record[0] != record.size() - 2 || record.size() <= size_t(HEART_RATE_BYTE))
        return false;
    // The numbers match the events in QVXAntStick.h: 1 is a search timeout, 2 a failed receive,
    // 154 to 156 are data.
    const int event = record[EVENT_RECORD_BYTE];
    if (event == 1)
        return false;
    const double now = Stopwatch().ElapsedMs();
    if (event == 2 && now - m_lastBeatChangeMs >= m_timings.lostSensorMs)
        SetNewestVolts(0, 0.0);
    if (event >= 154 && event <= 156 && record[CHANNEL_RECORD_BYTE] == 0 && IsInputActive(0))
    {
        const int beatCount = record[BEAT_COUNT_BYTE];
        double heartRate = record[HEART_RATE_BYTE];
        // A rate counts as live while the beat count moves. With the default 15000 ms, a sensor
        // repeating 72 on one count reads 72 until 15 s after the last change, then 0.
        if (beatCount != m_lastBeatCount)
        {
            m_lastBeatCount = beatCount;
            m_lastBeatChangeMs = now;
        }
        else if (now - m_lastBeatChangeMs >= m_timings.lostSensorMs)
            heartRate = 0.0;
        SetNewestVolts(0, heartRate);
    }
    NewDataAvail(sampleDue);
    return true;
}

// Runs on the reader thread. A missing network key is reported but does not fail the start; an
// unreachable port does.
bool QVXAntSportIOMan::StartSensor()
{
    if (!m_port->Setup(LINE_BAUD) || !m_port->Open(0, ""))
        return false;
    SetConnected(true);
    m_port->Purge(0);
    std::array<uint8_t, 8> key{};
    if (ReadNetworkKey(key))
        m_port->SetNetworkKey(0, key.data());
    else
        QVX_REPORT("The ANT network key is not set: no ANT+ sensor can be heard.");
    key.fill(0);
    // Stays 0 while pairing, which makes the search accept any sensor.
    int deviceNumber = 0;
    if (!m_pairing && SetupSettings() != nullptr)
        deviceNumber = SetupSettings()->GetInt(HWS_PairedDevID);
    m_recordSize = QVXANTComm::RECORD_SIZE;
    m_record.assign(size_t(m_recordSize), 0);
    m_got = 0;
    if (IsInputActive(0))
    {
        // The lost-sensor time runs from the start, and -1 matches no byte value, so the first
        // record counts as a change.
        m_lastBeatChangeMs = Stopwatch().ElapsedMs();
        m_lastBeatCount = -1;
        m_port->OpenChannel(0, 0, deviceNumber, m_pairing, DEVICE_TYPE, RF_FREQUENCY, CHANNEL_PERIOD);
    }
    return true;
}

void QVXAntSportIOMan::StopSensor(bool& readPending)
{
    // A pending read still targets m_record, so it is cancelled before the port is reset and
    // closed.
    if (readPending)
        m_port->CancelAsyncIO();
    readPending = false;
    m_pairing = false;
    m_port->ResetSystem();
    m_port->Close();
    m_got = 0;
}

// ThreadProc asks for no more than the record still lacks, so the count cannot overshoot: for 14
// bytes, reads of 5 and 9 complete one record.
bool QVXAntSportIOMan::AddRecordBytes(int count)
{
    m_got += count;
    if (m_got < m_recordSize)
        return true;
    m_got = 0;
    if (!m_pairing)
        return ProcessData(0, &m_record);
    if (const int device = m_port->GetPairedDevice(0); device > 0)
        m_pairedDevice = device;
    return true;
}

void QVXAntSportIOMan::ThreadProc()
{
    m_port = std::make_unique<QVXANTComm>(m_stickMaker(), m_timings.responseMs);
    SetComm(m_port.get());
    OpenCommTrace();
    bool readPending = false;
    bool reading = true;
    m_running = false;
    for (;;)
    {
        // Taking and clearing in one step keeps a command posted just afterwards from being lost.
        if (m_commandPending.exchange(false))
        {
            if (!m_running)
            {
                if (!m_exitRequested && !StartSensor())
                {
                    // The stick cannot be reached: the start fails and the
                    // reader ends.
                    m_port->Close();
                    SetComm(nullptr);
                    m_port.reset();
                    // Cleared before the acknowledgement, so that the released caller finds the
                    // reader gone and Open can start another.
                    m_readerRunning = false;
                    Acknowledge(false);
                    return;
                }
                m_running = !m_exitRequested;
                reading = true;
            }
            else
            {
                StopSensor(readPending);
                m_running = false;
            }
            if (m_exitRequested)
            {
                if (m_running)
                    StopSensor(readPending);
                SetComm(nullptr);
                m_port.reset();
                m_readerRunning = false;
                Acknowledge();
                return;
            }
            Acknowledge();
            continue;
        }
        if (m_running && reading && !readPending)
        {
            const int started = m_port->StartAsyncRead(m_record.data() + m_got, m_recordSize - m_got, m_wake);
            if (started > 0)
            {
                // The bytes were waiting already: taken now, not lost.
                reading = AddRecordBytes(started);
                continue;
            }
            // A failed read does not end the thread: it idles until a stop and a new start set
            // reading again.
            if (started < 0)
                reading = false;
            else
                readPending = true;
        }
        // Starting a read resets the wake event, which may swallow a command
        // that came just before; the flag still tells.
        if (!m_commandPending)
            m_wake.Wait(-1);
        // A command goes first and leaves readPending set, so that StopSensor knows to cancel the
        // read.
        if (m_commandPending || !readPending)
            continue;
        readPending = false;
        const int count = m_port->CompleteAsyncIO(m_record.data() + m_got);
        reading = count > 0 && AddRecordBytes(count);
    }
}
