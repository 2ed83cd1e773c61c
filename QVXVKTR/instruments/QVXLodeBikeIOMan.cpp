/*
 * Runs a bicycle ergometer over a serial line on which the host asks and the ergometer answers.
 * Open tries line settings until one gets an answer, reads the ergometer's limits, takes remote
 * control and starts the polling thread. The thread goes round four steps: three ask for a
 * reading, which reaches ProcessInput under the step's number, and the last writes pending
 * outputs. All traffic passes through SendAddressedCommand, whose lock keeps a command and its
 * answer together when several threads use the line.
 */
#include "QVXLodeBikeIOMan.h"

#include "QVXAssert.h"
#include "QVXFormat.h"
#include "QVXHwSetupSettings.h"
#include "QVXIOManFactory.h"
#include "QVXVKTRDefs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace
{
const bool g_registered = []
{
    QVXRegisterIOMan("QVXLodeBikeIOMan",
                     [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
                     { return std::make_unique<QVXLodeBikeIOMan>(deviceIndex, hwType, comPort, setup); });
    return true;
}();

constexpr int POWER_INPUT = 0;
constexpr int PEDAL_SPEED_INPUT = 1;
constexpr int HEART_RATE_INPUT = 2;
constexpr int SYSTOLIC_INPUT = 3;
constexpr int DIASTOLIC_INPUT = 4;
constexpr int POWER_OUTPUT = 0;
constexpr int ADDRESS_BYTES = 8;
constexpr int IDENTIFICATION_BYTES = 32;
constexpr int POLL_ANSWER_BYTES = 8;
constexpr int POLL_STEPS = 4;
constexpr int FIRST_VITAL_MODEL = 22;
constexpr int LAST_VITAL_MODEL = 24;
constexpr uint8_t CARRIAGE_RETURN = '\r';
// The state that means remote control, on each model family.
constexpr int SEVEN_BIT_REMOTE_STATE = 6;
constexpr int REMOTE_STATE = 8;
constexpr int MANUAL_STATE = 1;

std::string Text(const uint8_t* bytes, int count)
{
    return std::string(reinterpret_cast<const char*>(bytes), size_t(std::max(count, 0)));
}
} // namespace

QVXLodeBikeIOMan::QVXLodeBikeIOMan(int deviceIndex, int hwType, int comPort,
                                   QVXHwSetupSettings* setupSettings)
    : QVXSerialIOMan(deviceIndex, hwType, comPort, setupSettings, ACK_TIMEOUT_MS)
{
    SetNumAnalogInputs(6);
    SetNumAnalogOutputs(1);
    SetInputPeriodMs(INPUT_PERIOD_MS);
}

QVXLodeBikeIOMan::~QVXLodeBikeIOMan()
{
    // The thread must end here, while the members it uses, m_lineLock among them, and this class's
    // overrides still exist.
    EndThread();
}

// Reads the answer in two parts, up to the comma and then up to the terminator. The count returned
// includes the terminator, so a one-character answer counts 2. Only the address part is retried;
// once it has arrived, the rest is read a single time. The lock is not recursive, so a caller must
// not hold it.
int QVXLodeBikeIOMan::SendAddressedCommand(const std::string& command, uint8_t* reply, int replyMax,
                                           int terminator)
{
    std::lock_guard<std::mutex> line(m_lineLock);
    uint8_t addressPart[ADDRESS_BYTES + 1] = {};
    int addressBytes = 0;
    for (int attempt = 0; attempt < COMMAND_ATTEMPTS && addressBytes <= 0; ++attempt)
    {
        const std::string framed = QVXFormat("%d,%s\r", int(m_address), command.c_str());
        Port().Purge(0);
        if (!Port().Write(reinterpret_cast<const uint8_t*>(framed.data()), int(framed.size())))
            continue;
        addressBytes = Port().Read(addressPart, ADDRESS_BYTES, ',', m_replyTimeoutMs);
    }
    if (addressBytes <= 0)
        return -1;
    // Address 0 stands until an answer tells the real one: when "0,VR" is answered with "5,V...",
    // m_address becomes 5 and the next command starts with "5,".
    if (m_address <= 0)
    {
        int address = 0;
        if (std::sscanf(reinterpret_cast<const char*>(addressPart), "%d,", &address) == 1)
            m_address = address;
    }
    return Port().Read(reply, replyMax, terminator, m_replyTimeoutMs);
}

bool QVXLodeBikeIOMan::FindLineSettings(std::string& identification)
{
    struct Line
    {
        int baud;
        int dataBits;
        char parity;
        int stopBits;
    };
    // The position in this table matters: trying the first entry resets the address, and an answer
    // on the second marks a seven-bit model.
    static constexpr Line Lines[] = {{9600, 8, 'N', 1}, {9600, 7, 'E', 2}, {38400, 8, 'N', 1}};
    uint8_t answer[IDENTIFICATION_BYTES + 1] = {};
    for (const Line& line : Lines)
    {
        if (!ApplyLineSettings(line.baud, line.dataBits, line.parity, line.stopBits))
            return false;
        SettleLine();
        if (&line == &Lines[0])
            m_address = 0;
        const int read = SendAddressedCommand("VR", answer, IDENTIFICATION_BYTES, CARRIAGE_RETURN);
        if (read > 0)
        {
            m_isSevenBitModel = &line == &Lines[1];
            identification = Text(answer, read);
            return true;
        }
    }
    return false;
}

bool QVXLodeBikeIOMan::IdentifyAndSetUp(const std::string& identification)
{
    double version = 0.0;
    int ignored = 0;
    int maxWatts = 0;
    int model = 0;
    // All four fields must parse. "V1.2,0,400,23" gives version 1.2, a maximum of 400 W and model
    // 23, which lies within 22 to 24 and so has the vital inputs.
    if (std::sscanf(identification.c_str(), "V%lf,%d,%d,%d", &version, &ignored, &maxWatts, &model) < 4)
        return false;
    FirmwareRecords().front().FirmwareVersion = version;
    m_maxWatts = std::max(maxWatts, 0);
    m_hasVitalInputs = model >= FIRST_VITAL_MODEL && model <= LAST_VITAL_MODEL;
    if (!m_isSevenBitModel)
    {
        uint8_t answer[IDENTIFICATION_BYTES + 1] = {};
        const int read = SendAddressedCommand("SN", answer, IDENTIFICATION_BYTES, CARRIAGE_RETURN);
        if (read <= 0)
            return false;
        // Keeps what lies between the first dash and the carriage return: "AB-1234\r" becomes
        // "1234". Without a dash the text is kept from its start.
        std::string serial = Text(answer, read);
        const size_t dash = serial.find('-');
        if (dash != std::string::npos)
            serial.erase(0, dash + 1);
        serial = serial.substr(0, serial.find('\r'));
        if (SetupSettings() != nullptr)
            SetupSettings()->SetString(HWS_HwSerialNum, serial);
    }
    // Has to follow the reading of m_maxWatts, which becomes the upper limit of the power output.
    SetupOutputs();
    return true;
}

bool QVXLodeBikeIOMan::Acknowledged(const std::string& command)
{
    uint8_t answer[POLL_ANSWER_BYTES] = {};
    return SendAddressedCommand(command, answer, POLL_ANSWER_BYTES, CARRIAGE_RETURN) == 2 && answer[0] == ACK;
}

// Asks for the state, a digit and a carriage return, and sends nothing more if it is already the
// remote one. Otherwise TR asks for control, after EP on a seven-bit model whose state is not 0,
// or after MM on another model whose state is not 1. A seven-bit model in state 3 thus gets RS, EP
// and TR.
bool QVXLodeBikeIOMan::TakeRemoteControl()
{
    uint8_t answer[POLL_ANSWER_BYTES + 1] = {};
    if (SendAddressedCommand("RS", answer, POLL_ANSWER_BYTES, CARRIAGE_RETURN) != 2 ||
        !std::isdigit(answer[0]))
        return false;
    const int state = std::atoi(reinterpret_cast<const char*>(answer));
    if (m_isSevenBitModel)
    {
        if ((state & 0x0F) == SEVEN_BIT_REMOTE_STATE)
            return true;
        if ((state & 0x0F) != 0 && !Acknowledged("EP"))
            return false;
        return Acknowledged("TR");
    }
    if (state == REMOTE_STATE)
        return true;
    if (state != MANUAL_STATE && !Acknowledged("MM"))
        return false;
    return Acknowledged("TR");
}

bool QVXLodeBikeIOMan::Open()
{
    // Remote control is retaken only once no late start leaves the thread polling.
    if (!SettleLateCommand())
        return false;
    if (IsSampling())
        return true;
    SetConnected(Port().IsOpen());
    // A port that is still open keeps its line settings and identity, so only remote control is
    // taken again before the thread starts.
    if (!Port().IsOpen())
    {
        m_isSevenBitModel = false;
        if (!OpenPort())
            return false;
        std::string identification;
        if (!FindLineSettings(identification))
            return FailOpen();
        SetConnected(true);
        if (!IdentifyAndSetUp(identification))
            return FailOpen();
    }
    if (!TakeRemoteControl())
        return FailOpen();
    StartThread();
    return true;
}

int QVXLodeBikeIOMan::GetInputIndex(int channelId) const
{
    const int raw = QVXIOMan::GetInputIndex(channelId);
    if (raw >= 0)
        return raw;
    switch (channelId)
    {
    case CHAN_Watts:
        return POWER_INPUT;
    case CHAN_RPM:
        return PEDAL_SPEED_INPUT;
    case CHAN_HR:
        return m_hasVitalInputs ? HEART_RATE_INPUT : -1;
    case CHAN_SysBPKPa:
        return m_hasVitalInputs ? SYSTOLIC_INPUT : -1;
    case CHAN_DiaBPKPa:
        return m_hasVitalInputs ? DIASTOLIC_INPUT : -1;
    default:
        return -1;
    }
}

void QVXLodeBikeIOMan::SetupOutputs()
{
    std::lock_guard<std::recursive_mutex> lock(OutputMutex());
    for (int outputId = 0; outputId < NAMED_OUTPUT_COUNT; ++outputId)
        SetDacMap(outputId, -1);
    SetDacMap(DAC_BikesWatts, POWER_OUTPUT);
    ConfigureOutput(POWER_OUTPUT, 0.0, double(m_maxWatts), 0, 0);
    SetOutputSettleTime(POWER_OUTPUT, 0.0);
}

bool QVXLodeBikeIOMan::WriteOutput(int output)
{
    if (output < 0 || output >= OUTPUT_SLOTS)
    {
        QVX_REPORT("Invalid DAC Channel Index: %d!", output);
        return false;
    }
    if (output != POWER_OUTPUT)
        return false;
    int watts = 0;
    {
        // The lock covers only the copy of the set-point, so a slow exchange does not hold up
        // others who need the outputs. With a maximum of 400 W, counts of 500 go out as "SP400".
        std::lock_guard<std::recursive_mutex> lock(OutputMutex());
        // An initial value bypasses the output's clamp; the load never does.
        watts = std::clamp(OutputAt(output).counts, 0, int(m_maxWatts));
    }
    uint8_t answer[POLL_ANSWER_BYTES] = {};
    const int read =
        SendAddressedCommand(QVXFormat("SP%d", watts), answer, POLL_ANSWER_BYTES, CARRIAGE_RETURN);
    return read > 1 || (read == 1 && answer[0] == ACK);
}

bool QVXLodeBikeIOMan::ProcessInput(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                                    const std::vector<uint8_t>* data)
{
    // Runs before a new value is stored, and the call with sampleDue after it, so only the second
    // can see the new reading. Both run even when the answer is unusable.
    NewDataAvail(framesDue);
    if (data != nullptr && data->size() >= 2)
    {
        const std::string text(data->begin(), data->end());
        const int value = std::atoi(text.c_str());
        // The tags are the step numbers of PollStep, so the two must change together. A heart rate
        // of 0 or 1 is stored as 0, while 72 stays 72.
        if (tag == 0)
            SetNewestVolts(PEDAL_SPEED_INPUT, double(value));
        else if (tag == 1)
            SetNewestVolts(POWER_INPUT, double(value));
        else if (tag == 2)
            SetNewestVolts(HEART_RATE_INPUT, value > 1 ? double(value) : 0.0);
    }
    NewDataAvail(sampleDue);
    return true;
}

void QVXLodeBikeIOMan::PollStep(int step)
{
    struct Poll
    {
        const char* command;
        int input;
    };
    static constexpr Poll Polls[] = {
        {"RM", PEDAL_SPEED_INPUT}, {"PM", POWER_INPUT}, {"HR", HEART_RATE_INPUT}};
    if (step >= 3)
    {
        WritePendingOutputs();
        return;
    }
    const Poll& poll = Polls[step];
    if (!IsInputActive(poll.input))
        return;
    uint8_t answer[POLL_ANSWER_BYTES] = {};
    const int read = SendAddressedCommand(poll.command, answer, POLL_ANSWER_BYTES, CARRIAGE_RETURN);
    // The count includes the carriage return, so fewer than two bytes hold no value and nothing is
    // passed on.
    if (read >= 2)
    {
        const std::vector<uint8_t> bytes(answer, answer + read);
        ProcessData(uint8_t(step), &bytes);
    }
}

void QVXLodeBikeIOMan::ThreadProc()
{
    RunPollingLoop(int(INPUT_PERIOD_MS), POLL_STEPS, [this](int step) { PollStep(step); });
}
