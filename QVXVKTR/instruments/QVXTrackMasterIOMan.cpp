/*
 * Runs a treadmill by one-byte commands, some followed by digits, which the treadmill acknowledges
 * before it sends any data. Open reads the belt status and, when the belt stands, the lowest
 * speed, then sets the output ranges and starts the thread. The thread goes round speed, grade,
 * belt status and pending outputs. Other threads may use the line too, so Transact lets one
 * exchange run at a time. A belt stop goes ahead of exchanges still waiting, and one that was not
 * acknowledged is repeated before any other command goes out.
 */
#include "QVXTrackMasterIOMan.h"

#include "QVXAssert.h"
#include "QVXFormat.h"
#include "QVXIOManFactory.h"
#include "QVXVKTRDefs.h"

#include <algorithm>
#include <string>

namespace
{
const bool g_registered = []
{
    QVXRegisterIOMan("QVXTrackMasterIOMan",
                     [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
                     { return std::make_unique<QVXTrackMasterIOMan>(deviceIndex, hwType, comPort, setup); });
    return true;
}();

constexpr int SPEED_INPUT = 0;
constexpr int GRADE_INPUT = 1;
constexpr int SPEED_OUTPUT = 0;
constexpr int GRADE_OUTPUT = 1;
constexpr int BELT_SWITCH_INPUT_ID = 1;
constexpr uint8_t ACKNOWLEDGE_BIT = 0x10;
constexpr int DIGITS = 4;
// Readings above this are the treadmill's "no value".
constexpr int LARGEST_READING = 9998;
constexpr double TOP_SPEED_MPH = 30.0;
constexpr double TOP_GRADE_PERCENT = 100.0;
constexpr int POLL_STEPS = 4;

// Four ASCII digits as a number; -1 when they are not digits.
int DigitsValue(const uint8_t* digits, int count)
{
    // Lets callers pass the result of an exchange straight in: a failed or short read gives -1.
    if (count != DIGITS)
        return -1;
    int value = 0;
    for (int at = 0; at < DIGITS; ++at)
    {
        if (digits[at] < '0' || digits[at] > '9')
            return -1;
        value = value * 10 + (digits[at] - '0');
    }
    return value;
}
} // namespace

QVXTrackMasterIOMan::QVXTrackMasterIOMan(int deviceIndex, int hwType, int comPort,
                                         QVXHwSetupSettings* setupSettings)
    : QVXSerialIOMan(deviceIndex, hwType, comPort, setupSettings)
{
    SetNumAnalogInputs(2);
    SetNumAnalogOutputs(2);
    SetNumSwitchInputs(1);
    SetNumSwitchOutputs(1);
    SetInputPeriodMs(INPUT_PERIOD_MS);
}

QVXTrackMasterIOMan::~QVXTrackMasterIOMan()
{
    EndThread();
}

// The caller must hold m_lineLock. The acknowledgement is the command byte with bit 0x10 set, so
// 0xA1 would be answered by 0xB1. Returns 0 for an acknowledged command without data, otherwise
// the number of data bytes, or -1 when all attempts fail. If the data does not come, the whole
// command is sent again, not just the read repeated.
int QVXTrackMasterIOMan::Exchange(const uint8_t* command, int commandLength, uint8_t* reply, int replyLength,
                                  int terminator, int timeoutMs)
{
    for (int attempt = 0; attempt < TRANSACT_ATTEMPTS; ++attempt)
    {
        Port().Purge(0);
        if (!Port().Write(command, commandLength))
            continue;
        uint8_t acknowledge = 0;
        if (Port().Read(&acknowledge, 1, QVXComm::NoTerminator, timeoutMs) != 1 ||
            acknowledge != (command[0] | ACKNOWLEDGE_BIT))
            continue;
        if (replyLength <= 0)
            return 0;
        const int read = Port().Read(reply, replyLength, terminator, timeoutMs);
        if (read > 0)
            return read;
    }
    return -1;
}

int QVXTrackMasterIOMan::Transact(const uint8_t* command, int commandLength, uint8_t* reply, int replyLength,
                                  int terminator, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lineLock);
    // The wait gives up the lock while a stop is pending, so the stop gets the line first. If an
    // earlier stop is still outstanding and fails again, the new command is not sent at all; a
    // belt start therefore cannot overtake a stop.
    m_lineFree.wait(lock, [this] { return m_stopsWaiting == 0; });
    if (m_beltStopOutstanding && !StopLocked())
        return -1;
    return Exchange(command, commandLength, reply, replyLength, terminator, timeoutMs);
}

// The caller holds m_lineLock. The belt counts as standing only once the stop is acknowledged;
// until then the stop remains outstanding.
bool QVXTrackMasterIOMan::StopLocked()
{
    const uint8_t stop = CMD_BELT_STOP;
    const bool sent = Exchange(&stop, 1, nullptr, 0, QVXComm::NoTerminator, m_beltSwitchTimeoutMs) == 0;
    m_beltStopOutstanding = !sent;
    if (sent)
        m_beltRunning = false;
    return sent;
}

bool QVXTrackMasterIOMan::SendBeltStop()
{
    {
        // The count is raised in a short hold of its own. If a Transact wins the lock before the
        // stop does, it sees the count and goes on waiting instead of starting an exchange. The
        // count drops under the lock as well, and the waiting threads are woken once the lock is
        // free.
        std::lock_guard<std::mutex> waiting(m_lineLock);
        ++m_stopsWaiting;
    }
    std::unique_lock<std::mutex> lock(m_lineLock);
    const bool sent = StopLocked();
    --m_stopsWaiting;
    lock.unlock();
    m_lineFree.notify_all();
    return sent;
}

bool QVXTrackMasterIOMan::GetBeltStatus(uint8_t& status)
{
    const uint8_t command = CMD_BELT_STATUS;
    return Transact(&command, 1, &status, 1, QVXComm::NoTerminator, m_replyTimeoutMs) == 1;
}

bool QVXTrackMasterIOMan::Open()
{
    if (IsSampling())
        return true;
    SetConnected(Port().IsOpen());
    if (!Port().IsOpen())
    {
        if (!OpenPort())
            return false;
        if (!ApplyLineSettings(4800, 8, 'N', 1))
            return false;
        SettleLine();
        SetConnected(true);
        uint8_t status = 0;
        if (!GetBeltStatus(status))
            return FailOpen();
        SetBeltState(status);
        m_beltCommanded = bool(m_beltRunning);
        // The lowest speed is asked for only while the belt stands. "0005" means 0.5 mph, about
        // 0.8 km/h; an answer that is not four digits makes Open fail.
        if (!m_beltRunning)
        {
            const uint8_t command = CMD_MINIMUM_SPEED;
            uint8_t digits[DIGITS] = {};
            const int read = Transact(&command, 1, digits, DIGITS, QVXComm::NoTerminator, m_replyTimeoutMs);
            const int tenthsMph = DigitsValue(digits, read);
            if (tenthsMph < 0)
                return FailOpen();
            m_minimumSpeedKmh = MphToKmh(tenthsMph * 0.1);
        }
        // Has to follow the query above, since the lowest speed becomes the lower limit of the
        // speed output.
        SetupOutputs();
    }
    StartThread();
    return true;
}

void QVXTrackMasterIOMan::SetupOutputs()
{
    std::lock_guard<std::recursive_mutex> lock(OutputMutex());
    for (int outputId = 0; outputId < NAMED_OUTPUT_COUNT; ++outputId)
        SetDacMap(outputId, -1);
    SetDacMap(DAC_TMillSpeed, SPEED_OUTPUT);
    SetDacMap(DAC_TMillGrade, GRADE_OUTPUT);
    // Values are kept in tenths.
    ConfigureOutput(SPEED_OUTPUT, m_minimumSpeedKmh, MphToKmh(TOP_SPEED_MPH), 0, 1);
    ConfigureOutput(GRADE_OUTPUT, 0.0, TOP_GRADE_PERCENT, 0, 1);
    SetOutputSettleTime(SPEED_OUTPUT, 0.0);
    SetOutputSettleTime(GRADE_OUTPUT, 0.0);
}

bool QVXTrackMasterIOMan::WriteOutput(int output)
{
    if (output < 0 || output >= OUTPUT_SLOTS)
    {
        QVX_REPORT("Invalid DAC Channel Index: %d!", output);
        return false;
    }
    // Held through the exchange below, so the order is OutputMutex first and m_lineLock second.
    // Code that holds the line lock must not ask for the outputs, or two threads could block each
    // other.
    std::lock_guard<std::recursive_mutex> lock(OutputMutex());
    const QVXIOOutput& target = OutputAt(output);
    // A value set without clamping (an initial value) is held to the
    // output's range before it reaches the belt.
    const int lowest = int(target.minVolts * 10.0 + 0.5);
    // The upper limit is cut, not rounded: 30 mph is 48.28 km/h and gives 482. The smaller of the
    // two limits serves as the lower bound because std::clamp is undefined when the lower one is
    // above the upper.
    const int highest = int(target.maxVolts * 10.0);
    const int code = std::clamp(target.counts, std::min(lowest, highest), highest);
    std::string command;
    if (output == SPEED_OUTPUT)
    {
        // A standing belt gets no speed, and this still counts as success; SetSwitchOutput writes
        // the set-point once the belt has started.
        if (!m_beltRunning)
            return true;
        // The set-point is kept in km/h but sent in tenths of mph: a code of 80 is 8.0 km/h or
        // 4.97 mph and goes out as "0050".
        command = char(CMD_SET_SPEED) + QVXFormat("%04.0f", KmhToMph(code * 0.1) * 10.0);
    }
    else if (output == GRADE_OUTPUT)
    {
        command = char(CMD_SET_GRADE) + QVXFormat("%04.0f", double(code));
        // Grade set-points go in half-percent steps.
        char& last = command.back();
        // Rounds down, so the grade never exceeds the set-point: "0127" becomes "0125" and "0123"
        // becomes "0120".
        if (last > '4')
            last = '5';
        else if (last > '0')
            last = '0';
    }
    else
        return false;
    return Transact(reinterpret_cast<const uint8_t*>(command.data()), int(command.size()), nullptr, 0,
                    QVXComm::NoTerminator, m_replyTimeoutMs) == 0;
}

int QVXTrackMasterIOMan::GetSwitchInputIndex(int switchId) const
{
    const int raw = QVXIOMan::GetSwitchInputIndex(switchId);
    if (raw >= 0)
        return raw;
    return switchId == BELT_SWITCH_INPUT_ID ? 0 : -1;
}

bool QVXTrackMasterIOMan::GetSwitchInput(int index) const
{
    if (index != 0)
        return false;
    // While sampling, the last known state is returned without an exchange. Otherwise the
    // treadmill is asked, and if it does not answer the last known state is returned as well.
    if (!IsSampling())
    {
        // Asking the treadmill changes only what this object knows of it.
        auto* self = const_cast<QVXTrackMasterIOMan*>(this);
        uint8_t status = 0;
        if (self->GetBeltStatus(status))
            self->SetBeltState(status);
    }
    return m_beltRunning;
}

void QVXTrackMasterIOMan::ReadSwitchInputs()
{
    // Takes the status that ProcessInput stored last, so it needs no exchange of its own.
    SetBeltState(m_newestStatus);
}

int QVXTrackMasterIOMan::GetSwitchOutputIndex(int switchId) const
{
    const int raw = QVXIOMan::GetSwitchOutputIndex(switchId);
    if (raw >= 0)
        return raw;
    return switchId == IOSW_TMillBelt ? 0 : -1;
}

bool QVXTrackMasterIOMan::SetSwitchOutput(int index, bool on)
{
    if (index != 0)
        return false;
    if (!on)
    {
        // When this fails the belt still counts as commanded on, and the next Transact repeats the
        // stop before its own command.
        if (!SendBeltStop())
            return false;
        m_beltCommanded = false;
        return true;
    }
    const uint8_t start = CMD_BELT_START;
    if (Transact(&start, 1, nullptr, 0, QVXComm::NoTerminator, m_beltSwitchTimeoutMs) != 0)
        return false;
    m_beltCommanded = true;
    // Must be set before WriteOutput, which sends no speed while the belt counts as standing.
    m_beltRunning = true;
    // The belt takes the speed set-point at once.
    std::lock_guard<std::recursive_mutex> lock(OutputMutex());
    WriteOutput(SPEED_OUTPUT);
    return true;
}

bool QVXTrackMasterIOMan::GetSwitchOutput(int index) const
{
    return index == 0 && m_beltCommanded;
}

int QVXTrackMasterIOMan::GetInputIndex(int channelId) const
{
    const int raw = QVXIOMan::GetInputIndex(channelId);
    if (raw >= 0)
        return raw;
    if (channelId == CHAN_SpeedMPH)
        return SPEED_INPUT;
    if (channelId == CHAN_Grade)
        return GRADE_INPUT;
    return -1;
}

bool QVXTrackMasterIOMan::ProcessInput(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                                       const std::vector<uint8_t>* data)
{
    NewDataAvail(framesDue);
    const size_t count = data != nullptr ? data->size() : 0;
    if ((tag == 0 || tag == 1) && count == size_t(DIGITS))
    {
        // Readings come in tenths, so "0062" is stored as 6.2. Text that is not digits, and 9999,
        // are stored as 0, whereas an answer of the wrong length leaves the old reading alone.
        int value = DigitsValue(data->data(), DIGITS);
        if (value < 0 || value > LARGEST_READING)
            value = 0;
        SetNewestVolts(tag == 0 ? SPEED_INPUT : GRADE_INPUT, value * 0.1);
    }
    else if (tag == 2)
    {
        const uint8_t status = count == 1 ? (*data)[0] : 0;
        m_newestStatus = status;
        SetNewestFrameWord(status);
    }
    NewDataAvail(sampleDue);
    return true;
}

void QVXTrackMasterIOMan::PollStep(int step)
{
    uint8_t reply[DIGITS] = {};
    if (step == 0 || step == 1)
    {
        const int input = step == 0 ? SPEED_INPUT : GRADE_INPUT;
        if (!IsInputActive(input))
            return;
        const uint8_t command = step == 0 ? CMD_SPEED : CMD_GRADE;
        const int read = Transact(&command, 1, reply, DIGITS, QVXComm::NoTerminator, m_replyTimeoutMs);
        // The step number serves as the tag by which ProcessInput tells speed from grade. After a
        // failed exchange nothing is passed on.
        if (read > 0)
        {
            const std::vector<uint8_t> bytes(reply, reply + read);
            ProcessData(uint8_t(step), &bytes);
        }
    }
    else if (step == 2)
    {
        // The belt status is asked for in each round, whichever inputs are active.
        uint8_t status = 0;
        if (GetBeltStatus(status))
        {
            const std::vector<uint8_t> bytes{status};
            ProcessData(2, &bytes);
        }
    }
    else
        WritePendingOutputs();
}

void QVXTrackMasterIOMan::ThreadProc()
{
    RunPollingLoop(int(INPUT_PERIOD_MS), POLL_STEPS, [this](int step) { PollStep(step); });
}
