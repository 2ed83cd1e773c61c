/*
 * Drives a metabolic unit over a serial line by sending single characters as key presses and
 * reading numbers out of the text that comes back. Open brings the unit to its menu and starts the
 * reader thread; StartSampling sends the keys for the sampling mode, then signals that thread. The
 * thread gathers bytes into records of m_recordLength, and ParseRecord turns a full one into input
 * values and publishes them. Both sides share one port, so the start keys go out before the
 * signal, and the thread itself sends the key that ends a stream.
 */
#include "QVXZarnIOMan.h"

#include "QVXAssert.h"
#include "QVXIOManFactory.h"
#include "QVXVKTRDefs.h"

#include <cctype>
#include <charconv>
#include <system_error>
#include <vector>

namespace
{
// Runs during static initialisation, so the factory knows the class name before a manager is asked
// for; the bool only gives the lambda something to initialise.
const bool g_registered = []
{
    QVXRegisterIOMan("QVXZarnIOMan", [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
                     { return std::make_unique<QVXZarnIOMan>(deviceIndex, hwType, comPort, setup); });
    return true;
}();

constexpr int INPUT_VTSTPD = 0;
constexpr int INPUT_VESTPD = 1;
constexpr int INPUT_FECO2 = 2;
constexpr int INPUT_FEO2 = 3;
constexpr int INPUT_VO2 = 4;
constexpr int INPUT_VCO2 = 5;
constexpr int INPUT_BREATH_FREQ = 6;
constexpr int INPUT_TIME = 7;
constexpr int INPUT_HR = 8;
constexpr int INPUT_BR_STATE = 13;

// The number that follows a label at a distance from the label's start.
double NumberAfter(const std::string& text, const std::string& label, size_t distance)
{
    // The distance counts from the label's first character, so it includes the label itself:
    // "RATE" with 5 skips four letters and one more character. A missing label gives 0.0, the same
    // as a label without a number.
    const size_t at = text.find(label);
    return at == std::string::npos ? 0.0 : QVXZarnIOMan::NumberAt(text, at + distance);
}
} // namespace

QVXZarnIOMan::QVXZarnIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings,
                           const QVXZarnTimings& timings)
    : QVXSerialIOMan(deviceIndex, hwType, comPort, setupSettings, timings.threadAckMs), m_timings(timings)
{
    // The highest input index in use is INPUT_BR_STATE, 13, hence 14 inputs. The one switch output
    // starts the automatic calibration.
    SetNumAnalogInputs(14);
    SetNumAnalogOutputs(0);
    SetNumSwitchInputs(0);
    SetNumSwitchOutputs(1);
    SetupDefaults();
    OpenCommTrace();
}

QVXZarnIOMan::~QVXZarnIOMan()
{
    // The thread runs this class's ThreadProc on its members and port, so it has to end before
    // either goes away.
    EndThread();
    Port().Close();
}

void QVXZarnIOMan::SetupDefaults()
{
    QVXHwSetupSettings* setup = SetupSettings();
    if (setup == nullptr)
        return;
    for (int id : {HWS_BaroMode, HWS_BreathMode, HWS_BreathsToAverage, HWS_TimeToAverage, HWS_PneumoType})
        setup->SetInt(id, 1);
    setup->SetInt(HWS_SamplingMode, 0);
    setup->SetInt(HWS_GXAutoCalStatus, 0);
    // Walks the ids as plain integers, so the calibration ids must stay consecutive between these
    // two.
    for (int id = HWS_GXAutoCalCO2Zero; id <= HWS_GXAutoCalBaro; ++id)
        setup->SetDouble(id, 0.0);
}

int QVXZarnIOMan::GetSamplingMode() const
{
    return SetupSettings() != nullptr ? SetupSettings()->GetInt(HWS_SamplingMode) : 0;
}

// Marks out sign, digits and fraction by hand and hands just that span to from_chars. For "
// +12.5%" at offset 0, start is 2 and the span is "+12.5", giving 12.5. An exponent is not part of
// the span, so "1e5" gives 1.
double QVXZarnIOMan::NumberAt(const std::string& text, size_t offset)
{
    size_t at = offset;
    while (at < text.size() && text[at] == ' ')
        ++at;
    const size_t start = at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    bool digits = false;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
    {
        ++at;
        digits = true;
    }
    if (at < text.size() && text[at] == '.')
    {
        ++at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        {
            ++at;
            digits = true;
        }
    }
    // Catches a lone sign or point, and also an offset beyond the text, before a pointer is formed
    // from it.
    if (!digits)
        return 0.0;
    // from_chars neither throws nor depends on the locale; it takes no plus sign.
    const char* first = text.data() + start;
    if (*first == '+')
        ++first;
    double value = 0.0;
    const std::from_chars_result parsed = std::from_chars(first, text.data() + at, value);
    return parsed.ec == std::errc() ? value : 0.0;
}

// Replaces m_screen with whatever came back, so callers must take what they need from it before
// the next press. A failed read counts as 0 bytes and leaves the screen empty, as does a press
// with replyLength 0. A negative timeout selects keyReplyMs.
int QVXZarnIOMan::PressKey(char key, int replyLength, int terminator, int timeoutMs)
{
    if (timeoutMs < 0)
        timeoutMs = m_timings.keyReplyMs;
    // Drops leftovers of an earlier screen, which would otherwise be read as the answer to this
    // key.
    if (replyLength > 0)
        Port().Purge(0);
    std::vector<uint8_t> reply(size_t(std::max(replyLength, 0)));
    const uint8_t out = uint8_t(key);
    const int read = Port().Exchange(&out, 1, reply.data(), replyLength, terminator, timeoutMs);
    m_screen.assign(reply.begin(), reply.begin() + std::max(read, 0));
    return std::max(read, 0);
}

bool QVXZarnIOMan::Open()
{
    // Keys go out only once no late start leaves the thread reading the unit.
    if (!SettleLateCommand())
        return false;
    if (IsSampling())
        return true;
    // A port that is already open keeps its line settings, but the unit is still walked through
    // the key sequence below.
    if (!Port().IsOpen())
    {
        if (!OpenPort() || !ApplyLineSettings(9600, 8, 'N', 1))
            return FailOpen();
        SetConnected(true);
    }
    Port().Purge(0);
    if (PressKey('V') == 0)
        return false;
    // The version is read only while none is known; it starts 13 characters after the start of
    // "FIRMWARE" on the screen that answered 'V'.
    if (FirmwareRecords().empty() || FirmwareRecords()[0].FirmwareVersion == 0.0)
    {
        FirmwareRecords().assign(1, QVXFirmwareRecord{});
        FirmwareRecords()[0].FirmwareVersion = NumberAfter(m_screen, "FIRMWARE", 13);
    }
    PressKey(';');
    // One press has gone out already, so the menu gets six chances before Open gives up.
    for (int retry = 0; m_screen.find("MENU") == std::string::npos; ++retry)
    {
        if (retry == 5)
            return false;
        PressKey(';');
    }
    // Wants a closing brace in the latest answer, with up to three more presses, so that the
    // thread starts after a finished screen.
    for (int retry = 0; m_screen.find('}') == std::string::npos; ++retry)
    {
        if (retry == 3)
            return false;
        PressKey(';');
    }
    StartThread();
    return true;
}

// Leaves the unit streaming and the thread told to read it. The keys and m_recordLength must come
// before SignalThread, because the thread sizes its buffer when it takes the command and reads the
// port from then on.
bool QVXZarnIOMan::StartSampling()
{
    if (!SettleLateCommand())
        return false;
    if (!QVXIOMan::StartSampling())
        return false;
    if (IsSampling())
        return true;
    switch (GetSamplingMode())
    {
    case 1:
        PressKey('F');
        m_recordLength = RECORD_BYTES;
        SetNewestVolts(INPUT_BR_STATE, 2.0);
        break;
    case 2:
        PressKey('C');
        m_recordLength = SCREEN_BYTES;
        break;
    default:
    {
        PressKey('D');
        PressKey('0', 111);
        PressKey('B');
        QVXEvent pause;
        pause.Wait(m_timings.measureWaitMs);
        // A unit that never closes its screen must not hold the start.
        bool left = false;
        // Presses 'E' until an answer ends in the closing brace. The count is tested first, so
        // back() is not called on an empty screen.
        for (int press = 0; press < m_timings.maxLeavePresses && !left; ++press)
            left = PressKey('E', 256, '}') > 0 && m_screen.back() == '}';
        if (!left)
        {
            // The base class start has already succeeded and is taken back here; the thread was
            // not signalled yet.
            QVXIOMan::StopSampling();
            return false;
        }
        PressKey('D');
        PressKey('0', 111);
        PressKey('B');
        m_recordLength = RECORD_BYTES;
        SetNewestVolts(INPUT_BR_STATE, 2.0);
        break;
    }
    }
    const bool started = SignalThread();
    if (!started)
        StartUnacknowledged();
    SetSampling(started);
    return started;
}

void QVXZarnIOMan::StopSampling()
{
    QVXSerialIOMan::StopSampling();
    // The thread reads its records by the mode, so the mode stays while a
    // late start or stop may leave it streaming.
    if (!IsSampling() && !IsCommandLate())
        FinishStop();
}

// Puts the mode back to 0, so a caller who wants mode 1 or 2 has to set it again before the next
// start.
void QVXZarnIOMan::FinishStop()
{
    if (SetupSettings() != nullptr)
        SetupSettings()->SetInt(HWS_SamplingMode, 0);
}

int QVXZarnIOMan::GetSwitchOutputIndex(int switchId) const
{
    return switchId == IOSW_GXAutoCal ? 0 : -1;
}

// The on/off value plays no part: addressing output 0 runs a calibration and blocks until its
// results are in or the wait ends. Other indexes succeed without doing anything.
bool QVXZarnIOMan::SetSwitchOutput(int index, bool)
{
    return index == 0 ? RunAutoCalibration() : true;
}

int QVXZarnIOMan::GetInputIndex(int channelId) const
{
    // A mapping from the base class takes precedence over the fixed table below.
    const int input = QVXIOMan::GetInputIndex(channelId);
    if (input >= 0)
        return input;
    switch (channelId)
    {
    case CHAN_VTSTPD:
        return INPUT_VTSTPD;
    case CHAN_VESTPD:
        return INPUT_VESTPD;
    case CHAN_FECO2Pct:
        return INPUT_FECO2;
    case CHAN_FEO2Pct:
        return INPUT_FEO2;
    case CHAN_VO2MLMIN:
        return INPUT_VO2;
    case CHAN_VCO2MLMIN:
        return INPUT_VCO2;
    case CHAN_BreathFreq:
        return INPUT_BREATH_FREQ;
    case CHAN_Time:
        return INPUT_TIME;
    case CHAN_HR:
        return INPUT_HR;
    case CHAN_BrState:
        return INPUT_BR_STATE;
    default:
        return -1;
    }
}

bool QVXZarnIOMan::WriteHardwareSetup()
{
    QVXHwSetupSettings* setup = SetupSettings();
    if (setup == nullptr || !SettleLateCommand())
        return false;
    Port().Purge(0);
    // Backs out of whatever screen the unit shows; a full 82-byte answer ends the presses early,
    // and four is the limit.
    for (int press = 0; press < 4; ++press)
        if (PressKey('E') == SCREEN_BYTES)
            break;
    PressKey('A');
    if (m_screen.find("BP") != std::string::npos)
        setup->SetDouble(HWS_GXAutoCalBaro, NumberAfter(m_screen, "BP", 2));
    PressKey('A');
    // The unit takes one averaging figure, a number of breaths in breath mode 1 and a time
    // otherwise.
    const int averaging = setup->GetInt(HWS_BreathMode) == 1 ? setup->GetInt(HWS_BreathsToAverage)
                                                             : setup->GetInt(HWS_TimeToAverage);
    // The order of the keys is the order in which the unit takes the settings. Each value becomes
    // one digit, so it must lie between 0 and 9; the defaults go out as 1, 1, 1, 1, 0.
    for (int value : {setup->GetInt(HWS_BaroMode), setup->GetInt(HWS_BreathMode), averaging,
                      setup->GetInt(HWS_PneumoType), 0})
        PressKey(char('0' + value));
    return true;
}

bool QVXZarnIOMan::RunAutoCalibration()
{
    QVXHwSetupSettings* setup = SetupSettings();
    if (setup == nullptr)
        return true;
    // The status reads 1 while the calibration runs, then 0 when results were found or 2 when
    // there were none.
    setup->SetInt(HWS_GXAutoCalStatus, 1);
    PressKey('B');
    // No reply is read here, so the results stay on the line for ReadAutoCalResults.
    PressKey('1', 0);
    setup->SetInt(HWS_GXAutoCalStatus, ReadAutoCalResults());
    return true;
}

// The distances equal the label lengths, so each number is looked for right behind its label. A
// missing label stores 0.0, which ReadAutoCalResults relies on. The setup must not be null;
// RunAutoCalibration checks that.
void QVXZarnIOMan::ParseAutoCalValues(const std::string& text)
{
    QVXHwSetupSettings* setup = SetupSettings();
    setup->SetDouble(HWS_GXAutoCalCO2Zero, NumberAfter(text, "CO2 ZERO", 8));
    setup->SetDouble(HWS_GXAutoCalCellVolts, NumberAfter(text, "VOLTS", 5));
    setup->SetDouble(HWS_GXAutoCalO2Gain, NumberAfter(text, "O2 GAIN", 7));
    setup->SetDouble(HWS_GXAutoCalCO2Gain, NumberAfter(text, "CO2 GAIN", 8));
    setup->SetDouble(HWS_GXAutoCalVEOffset, NumberAfter(text, "VE OFFSET", 9));
}

int QVXZarnIOMan::ReadAutoCalResults()
{
    QVXHwSetupSettings* setup = SetupSettings();
    std::vector<uint8_t> bytes(130);
    const int read = Port().Read(bytes.data(), 130, QVXComm::NoTerminator, m_timings.autoCalMs);
    // Returns before the stored values are cleared, so silence leaves the last calibration in
    // place.
    if (read <= 0)
        return 2;
    std::string text(bytes.begin(), bytes.begin() + read);
    // The old values are kept for a screen without results. Clearing them lets a VE offset of 0.0
    // mean "not read yet" in the loop below.
    std::vector<double> previous;
    for (int id = HWS_GXAutoCalCO2Zero; id <= HWS_GXAutoCalVEOffset; ++id)
    {
        previous.push_back(setup->GetDouble(id));
        setup->SetDouble(id, 0.0);
    }
    // Appends what has already arrived, with no wait, so a label split between two reads becomes
    // whole in text.
    const auto readMore = [&]
    {
        std::vector<uint8_t> more(256);
        const int count = Port().Read(more.data(), 256, QVXComm::NoTerminator, 0);
        text.append(more.begin(), more.begin() + std::max(count, 0));
    };
    if (text.find("CO2 ZERO") != std::string::npos)
    {
        ParseAutoCalValues(text);
        return 0;
    }
    readMore();
    // Parses the growing text again until the VE offset turns up. An offset that really is 0 just
    // uses up the four rounds.
    for (int round = 0; round < 4 && setup->GetDouble(HWS_GXAutoCalVEOffset) == 0.0; ++round)
    {
        ParseAutoCalValues(text);
        if (setup->GetDouble(HWS_GXAutoCalVEOffset) == 0.0)
            readMore();
    }
    // A screen without a single result is no calibration: the last one's stay.
    for (const char* label : {"CO2 ZERO", "VOLTS", "O2 GAIN", "CO2 GAIN", "VE OFFSET"})
        if (text.find(label) != std::string::npos)
            return 0;
    for (int id = HWS_GXAutoCalCO2Zero; id <= HWS_GXAutoCalVEOffset; ++id)
        setup->SetDouble(id, previous[size_t(id - HWS_GXAutoCalCO2Zero)]);
    return 2;
}

// Publishes the same values twice, with the breath state at 2 and then at 3, so one record shows
// up as a change of state.
void QVXZarnIOMan::PublishRecordFrames()
{
    SetNewestVolts(INPUT_BR_STATE, 2.0);
    NewDataAvail();
    SetNewestVolts(INPUT_BR_STATE, 3.0);
    NewDataAvail();
}

// Fields sit at fixed offsets from the record's first byte, so the record must start where the
// unit's record starts. Mode 2 carries a heart rate alone and publishes one frame, without the
// breath state pair.
void QVXZarnIOMan::ParseRecord(const std::vector<uint8_t>& record)
{
    const std::string text(record.begin(), record.end());
    const int mode = GetSamplingMode();
    if (mode == 2)
    {
        SetNewestVolts(INPUT_HR, NumberAfter(text, "RATE", 5));
        NewDataAvail();
        return;
    }
    SetNewestVolts(INPUT_VO2, NumberAt(text, 6) * 1000.0);
    SetNewestVolts(INPUT_FECO2, NumberAt(text, 26));
    SetNewestVolts(INPUT_FEO2, NumberAt(text, 35));
    SetNewestVolts(INPUT_VCO2, NumberAt(text, 46) * 1000.0);
    double breathRate = 0.0;
    double ventilation = 0.0;
    if (mode == 1)
        ventilation = NumberAt(text, 100);
    else
    {
        ventilation = NumberAt(text, 56);
        breathRate = NumberAt(text, 64);
    }
    SetNewestVolts(INPUT_VESTPD, ventilation);
    SetNewestVolts(INPUT_BREATH_FREQ, breathRate);
    // Ventilation over breath rate, times 1000: 30 at a rate of 15 gives 2000. Mode 1 has no
    // breath rate, so the zero check gives 0 there.
    SetNewestVolts(INPUT_VTSTPD, breathRate != 0.0 ? ventilation / breathRate * 1000.0 : 0.0);
    // Joins minutes and seconds into seconds: 3 and 25 give 205.
    SetNewestVolts(INPUT_TIME, NumberAt(text, 75) * 60.0 + NumberAt(text, 79));
    SetNewestVolts(INPUT_HR, NumberAt(text, 84));
    PublishRecordFrames();
}

// Alternates between waiting for a command and reading the stream a byte at a time; HandleCommand
// switches streaming and returns true when the thread is to end.
void QVXZarnIOMan::ThreadProc()
{
    bool streaming = false;
    std::vector<uint8_t> record;
    int got = 0;
    for (;;)
    {
        if (!streaming)
        {
            WaitForCommand();
            if (HandleCommand(streaming))
                return;
            got = 0;
            // Sized anew after a command, because StartSampling may have chosen another record
            // length.
            record.assign(size_t(m_recordLength.load()), 0);
            continue;
        }
        uint8_t byte = 0;
        const ReadOutcome outcome = ReadByteOrCommand(byte, m_timings.frameGapMs);
        if (outcome == ReadOutcome::TimedOut)
            NewDataAvail(); // the unit is silent: the last values again
        // A failed port would fail again at once, so the thread sleeps until a command comes
        // instead of spinning.
        if (outcome == ReadOutcome::Failed)
            WaitForCommand();
        if (outcome == ReadOutcome::Byte)
        {
            record[size_t(got++)] = byte;
            if (got == int(record.size()))
            {
                got = 0;
                ParseRecord(record);
            }
        }
        if (IsCommandPending())
        {
            // Streaming ends: the unit goes back to its main menu.
            const uint8_t menu = ';';
            Port().Write(&menu, 1);
            if (HandleCommand(streaming))
                return;
        }
    }
}
