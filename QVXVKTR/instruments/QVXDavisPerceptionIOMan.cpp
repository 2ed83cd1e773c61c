/*
 * Reads temperature, pressure and humidity from a weather station over a serial port. Open tries
 * two baud rates, checks the station type and starts the thread, which runs ReadAll about once a
 * minute. ReadVariable sends a memory command, waits for the acknowledgement and collects the
 * bytes; ProcessInput decodes them and stores the value under m_valueLock, which the query methods
 * also take. Calibration cells must be read before the readings they correct, an order that
 * ReadAll keeps.
 */
#include "QVXDavisPerceptionIOMan.h"

#include "QVXAssert.h"
#include "QVXIOManFactory.h"
#include "QVXVKTRDefs.h"

namespace
{
const bool g_registered = []
{
    QVXRegisterIOMan(
        "QVXDavisPerceptionIOMan", [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
        { return std::make_unique<QVXDavisPerceptionIOMan>(deviceIndex, hwType, comPort, setup); });
    return true;
}();

constexpr int TEMPERATURE_INPUT = 0;
constexpr int PRESSURE_INPUT = 1;
constexpr int HUMIDITY_INPUT = 2;
constexpr int HIGHEST_ADDRESS = 511;
constexpr int MAX_NIBBLES = 8;
constexpr uint8_t CARRIAGE_RETURN = '\r';
// The station's inches of mercury in mm, as the station's own tables have it.
constexpr double MM_PER_INCH = 25.399999705;

struct Variable
{
    int bank;
    int address;
    int nibbles;
    bool isSigned;
};

// Indexed by VariableId, so the rows must keep the order of that enum: bank, address, nibbles,
// signed.
constexpr Variable Variables[QVXDavisPerceptionIOMan::VariableCount] = {
    {0, 300, 4, true}, {0, 256, 4, true}, {1, 302, 2, true},
    {0, 338, 4, true}, {0, 304, 4, true}, {0, 77, 1, false},
};

// The variable's row, or null (reported) when it or its row is not valid.
const Variable* ValidVariable(int id)
{
    if (id < 0 || id >= QVXDavisPerceptionIOMan::VariableCount)
    {
        QVX_REPORT("Invalid variable ID: %d.", id);
        return nullptr;
    }
    const Variable& variable = Variables[id];
    if (variable.address < 0 || variable.address > HIGHEST_ADDRESS)
    {
        QVX_REPORT("Invalid weatherman address: %d.", variable.address);
        return nullptr;
    }
    if (variable.nibbles < 1 || variable.nibbles > MAX_NIBBLES)
    {
        QVX_REPORT("Invalid weatherman nibbles: %d.", variable.nibbles);
        return nullptr;
    }
    if (variable.bank != 0 && variable.bank != 1)
    {
        QVX_REPORT("Invalid weatherman source: %d.", variable.bank);
        return nullptr;
    }
    return &variable;
}

// Two nibbles to a byte, rounded up: 4 nibbles take 2 bytes, 1 nibble takes 1.
size_t ByteCount(const Variable& variable)
{
    return size_t((variable.nibbles + 1) / 2);
}
} // namespace

QVXDavisPerceptionIOMan::QVXDavisPerceptionIOMan(int deviceIndex, int hwType, int comPort,
                                                 QVXHwSetupSettings* setupSettings)
    : QVXSerialIOMan(deviceIndex, hwType, comPort, setupSettings, ACK_TIMEOUT_MS)
{
    SetNumAnalogInputs(3);
}

QVXDavisPerceptionIOMan::~QVXDavisPerceptionIOMan()
{
    // The thread uses this class's members, so it has to stop before they are destroyed.
    EndThread();
}

// An invalid id gives an empty command.
std::vector<uint8_t> QVXDavisPerceptionIOMan::ReadCommand(int id)
{
    const Variable* variable = ValidVariable(id);
    if (variable == nullptr)
        return {};
    const uint8_t high = uint8_t(variable->address >> 8);
    const uint8_t low = uint8_t(variable->address & 0xFF);
    // Address 300 with 4 nibbles: high is 1 and low 44, so the fourth byte is (2 << 1) | (4 << 4)
    // = 68, followed by 44. High + 1 is 1 or 2 and stays clear of the nibble count.
    if (variable->bank == 0)
        return {'W', 'R', 'D', uint8_t(((high + 1) << 1) | (variable->nibbles << 4)), low, CARRIAGE_RETURN};
    // This form takes the nibble count less one: address 302 with 2 nibbles ends in 1, 46, 1 and
    // the carriage return.
    return {'R', 'R', 'D', high, low, uint8_t(variable->nibbles - 1), CARRIAGE_RETURN};
}

// A failed write or an answer other than ACK uses up one of the two attempts, but silence gives up
// at once, so a dead line costs a single timeout.
bool QVXDavisPerceptionIOMan::SendWithAck(const std::vector<uint8_t>& command)
{
    for (int attempt = 0; attempt < SEND_ATTEMPTS; ++attempt)
    {
        Port().Purge(0);
        if (!Port().Write(command.data(), int(command.size())))
            continue;
        uint8_t answer = 0;
        if (Port().Read(&answer, 1, QVXComm::NoTerminator, m_replyTimeoutMs) != 1)
            return false;
        if (answer == ACK)
            return true;
    }
    return false;
}

// The wait result tells how the waiting ended, not whether the value was taken. TimedOut also
// stands for an invalid id or a missing acknowledgement, and Completed remains when the bytes
// arrive but are then refused.
bool QVXDavisPerceptionIOMan::ReadVariable(int id, WaitResult& waitResult)
{
    waitResult = WaitResult::TimedOut;
    const Variable* variable = ValidVariable(id);
    if (variable == nullptr || !SendWithAck(ReadCommand(id)))
        return false;
    std::vector<uint8_t> bytes;
    while (bytes.size() < ByteCount(*variable))
    {
        uint8_t byte = 0;
        const ReadOutcome outcome = ReadByteOrCommand(byte, m_replyTimeoutMs);
        if (outcome != ReadOutcome::Byte)
        {
            waitResult = outcome == ReadOutcome::Command ? WaitResult::Aborted : WaitResult::TimedOut;
            return false;
        }
        waitResult = WaitResult::Completed;
        bytes.push_back(byte);
    }
    if (IsSampling())
        return ProcessData(uint8_t(id), &bytes);
    return ProcessInput(0, uint8_t(id), 0, &bytes);
}

// The tag is the variable id. Missing or empty data is accepted and just passes the two counts to
// NewDataAvail; data of the wrong length is refused, though sampleDue is still passed on.
bool QVXDavisPerceptionIOMan::ProcessInput(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                                           const std::vector<uint8_t>* data)
{
    const Variable* variable = ValidVariable(tag);
    if (variable == nullptr)
        return false;
    NewDataAvail(framesDue);
    bool accepted = true;
    if (data != nullptr && !data->empty())
    {
        accepted = data->size() == ByteCount(*variable);
        if (accepted)
        {
            // Little-endian cells; a signed one carries its sign in its top nibble.
            uint32_t raw = 0;
            for (size_t at = data->size(); at-- > 0;)
                raw = (raw << 8) | (*data)[at];
            const int bits = 4 * variable->nibbles;
            // Extends the sign: bytes 24, 252 give 0xFC18, whose top bit is set, so it becomes
            // 0xFFFFFC18, or -1000. A 32-bit cell needs no extension, and shifting by 32 would be
            // undefined.
            if (variable->isSigned && bits < 32 && (raw & (1u << (bits - 1))) != 0)
                raw |= ~((1u << bits) - 1);
            const int value = int32_t(raw);
            std::lock_guard<std::mutex> lock(m_valueLock);
            switch (tag)
            {
            case BaroCalibration:
                m_baroCalRaw = value;
                break;
            case BaroReading:
                // Thousandths of an inch, with the calibration subtracted: (29970 - 50) * 0.001 =
                // 29.92 inches, about 759.97 mm.
                m_baroMmHg = (value - m_baroCalRaw) * 0.001 * MM_PER_INCH;
                SetNewestVolts(PRESSURE_INPUT, m_baroMmHg);
                break;
            case Humidity:
                m_humidityPct = value;
                SetNewestVolts(HUMIDITY_INPUT, m_humidityPct);
                break;
            case TempCalibration:
                m_tempCalRaw = value;
                break;
            case TempReading:
                // Tenths of a degree Fahrenheit, with the calibration added instead: (700 + 20) *
                // 0.1 = 72 °F, about 22.2 °C.
                m_temperatureC = ((value + m_tempCalRaw) * 0.1 - 32.0) * 0.5555555555555556;
                SetNewestVolts(TEMPERATURE_INPUT, m_temperatureC);
                break;
            default:
                m_stationType = value;
                break;
            }
        }
    }
    NewDataAvail(sampleDue);
    return accepted;
}

int QVXDavisPerceptionIOMan::GetStationType() const
{
    std::lock_guard<std::mutex> lock(m_valueLock);
    return m_stationType;
}

bool QVXDavisPerceptionIOMan::StartSampling()
{
    if (IsSampling())
    {
        QVX_REPORT("Already sampling data.");
        return true;
    }
    {
        // Gives the inputs the last known values, since the next reading can be a minute away;
        // before the first reading they are 0.
        std::lock_guard<std::mutex> lock(m_valueLock);
        SetNewestVolts(TEMPERATURE_INPUT, m_temperatureC);
        SetNewestVolts(PRESSURE_INPUT, m_baroMmHg);
        SetNewestVolts(HUMIDITY_INPUT, m_humidityPct);
    }
    if (!QVXIOMan::StartSampling())
        return false;
    SetSampling(true);
    return true;
}

void QVXDavisPerceptionIOMan::StopSampling()
{
    if (!IsSampling())
        return;
    QVXIOMan::StopSampling();
    SetSampling(false);
}

bool QVXDavisPerceptionIOMan::Open()
{
    if (IsThreadRunning())
        return true;
    SetConnected(Port().IsOpen());
    FirmwareRecords().assign(1, QVXFirmwareRecord{});
    for (int baud : {2400, 1200})
    {
        // On the second rate the port is already open, and just the line settings change.
        if (!IsConnected() && !OpenPort())
            return false;
        if (!ApplyLineSettings(baud, 8, 'N', 1))
            return FailOpen();
        SetConnected(true);
        SettleLine();
        {
            std::lock_guard<std::mutex> lock(m_valueLock);
            // Cleared so that a type from an earlier read cannot pass for this answer.
            m_stationType = 0;
        }
        WaitResult waitResult = WaitResult::TimedOut;
        // A wrong type is treated like silence: the next rate is tried, and after 1200 Open fails.
        // Reading before StartThread keeps this exchange apart from the thread's own.
        if (ReadVariable(StationTypeCell, waitResult) && GetStationType() == STATION_TYPE)
        {
            StartThread();
            return true;
        }
    }
    return FailOpen();
}

int QVXDavisPerceptionIOMan::GetInputIndex(int channelId) const
{
    const int raw = QVXIOMan::GetInputIndex(channelId);
    if (raw >= 0)
        return raw;
    switch (channelId)
    {
    case CHAN_TempDegC:
        return TEMPERATURE_INPUT;
    case CHAN_BarommHg:
        return PRESSURE_INPUT;
    case CHAN_Humidity:
        return HUMIDITY_INPUT;
    default:
        return -1;
    }
}

bool QVXDavisPerceptionIOMan::ReadEnvironment(double& temperature, double& pressure, double& humidity)
{
    // Brings back a thread that a silent station has ended.
    StartThread();
    QVXEvent never;
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(m_valueLock);
            // Pressure comes last in a round and ReadAll stops at the first failure, so a value
            // above 0 means the other two have been read as well. Later calls return the stored
            // values at once, even if the station has since gone silent.
            if (m_baroMmHg > 0.0)
            {
                temperature = m_temperatureC;
                pressure = m_baroMmHg;
                humidity = m_humidityPct;
                return true;
            }
        }
        if (!IsThreadRunning())
            return false;
        // Nothing sets this event, so it serves as a 500 ms pause, taken outside the lock so that
        // the thread can store values.
        never.Wait(ENVIRONMENT_POLL_MS);
    }
}

QVXDavisPerceptionIOMan::WaitResult QVXDavisPerceptionIOMan::ReadAll()
{
    WaitResult waitResult = WaitResult::TimedOut;
    // Stopping at the first failure keeps a reading from being combined with a calibration that
    // did not arrive in this round; values not reached keep their earlier contents.
    for (int id : {TempCalibration, TempReading, Humidity, BaroCalibration, BaroReading})
        if (!ReadVariable(id, waitResult))
            break;
    return waitResult;
}

void QVXDavisPerceptionIOMan::ThreadProc()
{
    bool unused = false;
    for (;;)
    {
        const WaitResult waitResult = ReadAll();
        // A true result from HandleCommand ends the thread. Otherwise the loop goes on to the wait
        // below, and the interrupted round is not resumed; the next one starts from the first
        // variable.
        if (waitResult == WaitResult::Aborted && HandleCommand(unused))
            return;
        if (waitResult == WaitResult::TimedOut)
        {
            // A silent station ends the reading until someone asks again.
            MarkThreadEnded();
            return;
        }
        // Once a minute, or at once on a command.
        if (WakeEvent().Wait(READ_INTERVAL_MS) && IsCommandPending() && HandleCommand(unused))
            return;
    }
}
