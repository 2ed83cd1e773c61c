/*
 * Drives an instrument that streams flow and pressure over a serial or USB serial port.
 * SendMessage wraps a payload with its length, run-length encodes it, cuts it into checked frames
 * and waits for each to be acknowledged; ReceiveMessage undoes this for replies. StartSampling
 * sends the request itself and then hands the port to the reader thread, where ThreadProc passes
 * each header byte to HandleStreamByte and short frames become samples. StopSampling takes the
 * port back before FinishStop fetches a run's results. Both sides use the same frame sequence
 * number, so Open, starts and stops must keep the handover in order.
 */
#include "QVXBrixIOMan.h"

#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXFormat.h"
#include "QVXIOManFactory.h"
#include "QVXSerialComm.h"
#include "QVXUSBSerialComm.h"
#include "QVXVKTRDefs.h"

#include <cstring>

namespace
{
// Followed by 0 to 127 it stands for that many zeros; followed by 128 or more, for one literal
// 128.
constexpr uint8_t RUN_ESCAPE = 128;
constexpr uint8_t MESSAGE_MARK = 4;
// SendMessage gives up at the third NAK, after three sends of the frame; ReceiveFrame sends three
// NAKs and fails on the fourth bad copy.
constexpr int MAX_NAKS = 3;
// A reset answered again and again must not keep a message going forever.
constexpr int MAX_MESSAGE_RESTARTS = 3;
// A reply is a few dozen frames; an instrument that never ends one is cut off.
constexpr int MAX_REPLY_FRAMES = 4096;
constexpr size_t IDENTITY_LENGTH = 759;
constexpr int OUTPUT_POLL_MS = 10;

// These codes are the first payload byte of a message.
constexpr uint8_t MSG_SET_CLOCK = 2;
constexpr uint8_t MSG_STREAM = 4;
constexpr uint8_t MSG_TEST_RUN = 5;
constexpr uint8_t MSG_TEST_RESULTS = 6;
constexpr uint8_t MSG_STOP_STREAM = 9;
constexpr uint8_t MSG_CALIBRATION_RUN = 10;
constexpr uint8_t MSG_SAVE_CAL_ON = 11;
constexpr uint8_t MSG_SAVE_CAL_OFF = 12;
constexpr uint8_t MSG_OSCILLATION_ON = 13;
constexpr uint8_t MSG_OSCILLATION_OFF = 14;
constexpr uint8_t MSG_OUTPUT = 16;
constexpr uint8_t MSG_GOODBYE = 19;
constexpr uint8_t MSG_TEST_SETUP = 20;
constexpr uint8_t MSG_IDENTITY = 21;
constexpr uint8_t MSG_ZERO_FLOW = 23;
constexpr uint8_t MSG_CALIBRATION = 24;

// Flow changes sign on the way: a code of 500 becomes -1.0 V, while a pressure code of 500 becomes
// about 1.02 V.
constexpr double FLOW_VOLTS_PER_COUNT = -0.002;
constexpr double PRESSURE_VOLTS_PER_COUNT = 0.002 * 1.019716213;

// Bit 11 is the sign: 0xFFF gives 4095 - 4096 = -1, and 0x7FF stays 2047.
int SignExtend12(int value)
{
    return (value & 0x800) != 0 ? value - 0x1000 : value;
}

// The caller must make sure that four bytes follow from at. Copying the bits with memcpy avoids an
// invalid pointer cast; 3F 80 00 00 gives 1.0.
float BigEndianFloat(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t word = (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) |
                    (uint32_t(bytes[at + 2]) << 8) | uint32_t(bytes[at + 3]);
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

const bool g_registered = []
{
    QVXRegisterIOMan("QVXBrixIOMan", [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
                     { return std::make_unique<QVXBrixIOMan>(deviceIndex, hwType, comPort, setup); });
    return true;
}();
} // namespace

QVXBrixIOMan::QVXBrixIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings,
                           const QVXBrixTimings& timings)
    : QVXIOMan(deviceIndex, hwType, comPort, setupSettings), m_timings(timings)
{
    SetNumAnalogInputs(2);
    SetNumAnalogOutputs(1);
    SetNumSwitchInputs(0);
    SetNumSwitchOutputs(1);
    SetInputPeriodMs(INPUT_PERIOD_MS);
    // A COM number above zero selects the serial port, anything else the USB one. The object is
    // made here, open or not, so later methods use m_port without a null check.
    if (comPort > 0)
        m_port = std::make_unique<QVXSerialComm>();
    else
        m_port = std::make_unique<QVXUSBSerialComm>();
    SetComm(m_port.get());
    OpenCommTrace();
}

QVXBrixIOMan::~QVXBrixIOMan()
{
    // The exit flag comes before the signal, so that the reader sees it with the toggle. The
    // thread is joined before the farewell messages because both would otherwise read the port.
    m_threadExit = true;
    SignalReaderThread(false);
    if (m_readerThread)
    {
        m_readerThread->join();
        m_readerThread.reset();
    }
    if (m_port->IsOpen())
    {
        SendMessage({MSG_OSCILLATION_OFF});
        SendMessage({MSG_GOODBYE});
    }
    StopTimerThread();
    m_port->Close();
    SetComm(nullptr);
}

void QVXBrixIOMan::SetDevicePath(const std::string& path)
{
    m_port->SetDevicePath(path);
}

// Codec

uint8_t QVXBrixIOMan::CheckByte(const uint8_t* bytes, int count)
{
    // A ones' complement sum: 240 + 32 = 272 carries round to 17, and its complement 238 is the
    // check byte.
    int sum = 0;
    for (int index = 0; index < count; ++index)
    {
        sum += bytes[index];
        if (sum > 255)
            sum = sum + 1 - 256; // end-around carry
    }
    return uint8_t(~sum & 0xFF);
}

// Zeros shrink and a literal 128 is doubled: 5 0 0 0 128 becomes 5 128 3 128 128. A single zero
// grows to two bytes, 128 1.
std::vector<uint8_t> QVXBrixIOMan::EncodeRunLength(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> encoded;
    for (size_t at = 0; at < bytes.size();)
    {
        if (bytes[at] == 0)
        {
            size_t run = 0;
            // A run stops at 127 because a count of 128 would decode as a literal escape; longer
            // runs continue as another pair.
            while (at < bytes.size() && bytes[at] == 0 && run < 127)
            {
                ++run;
                ++at;
            }
            encoded.push_back(RUN_ESCAPE);
            encoded.push_back(uint8_t(run));
            continue;
        }
        if (bytes[at] == RUN_ESCAPE)
            encoded.push_back(RUN_ESCAPE);
        encoded.push_back(bytes[at]);
        ++at;
    }
    return encoded;
}

std::vector<uint8_t> QVXBrixIOMan::DecodeRunLength(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> decoded;
    for (size_t at = 0; at < bytes.size(); ++at)
    {
        if (bytes[at] != RUN_ESCAPE)
        {
            decoded.push_back(bytes[at]);
            continue;
        }
        if (at + 1 >= bytes.size())
            break; // an escape cut off at the end stands for nothing
        const uint8_t next = bytes[++at];
        if (next < RUN_ESCAPE)
            decoded.insert(decoded.end(), next, 0);
        else
            decoded.push_back(RUN_ESCAPE);
    }
    return decoded;
}

std::vector<uint8_t> QVXBrixIOMan::WrapMessage(const std::vector<uint8_t>& payload)
{
    // The length goes low byte first: 300 bytes give 44, 1.
    std::vector<uint8_t> message{MESSAGE_MARK, uint8_t(payload.size() & 0xFF),
                                 uint8_t((payload.size() >> 8) & 0xFF)};
    message.insert(message.end(), payload.begin(), payload.end());
    return message;
}

// Each result is the index one past a frame's last byte. An escape and the byte after it stay in
// one frame, even if that leaves the frame short. With a limit of 4, the bytes 1 2 3 128 5 6 would
// end at 3 and 6.
std::vector<size_t> QVXBrixIOMan::FrameEnds(const std::vector<uint8_t>& encoded)
{
    std::vector<size_t> ends;
    size_t frameStart = 0;
    size_t at = 0;
    while (at < encoded.size())
    {
        const size_t token = encoded[at] == RUN_ESCAPE && at + 1 < encoded.size() ? 2 : 1;
        if (at + token - frameStart > size_t(MAX_FRAME_DATA))
        {
            ends.push_back(at);
            frameStart = at;
        }
        at += token;
    }
    if (at > frameStart)
        ends.push_back(at);
    return ends;
}

// Bits of the code say which bytes are present, in this order: the upper eight bits of pressure,
// those of flow, then one byte with both low nibbles. Code 0x70 with 12 34 56 (hex) gives pressure
// 0x125 and flow 0x346. A part that is absent counts as zero, not as its previous value.
void QVXBrixIOMan::DecodeSample(int code, const std::vector<uint8_t>& data, int& pressureCode, int& flowCode)
{
    int pressure = 0;
    int flow = 0;
    size_t at = 0;
    // Data shorter than the code promises reads as zeros, not past the end.
    auto next = [&]() -> int { return at < data.size() ? data[at++] : 0; };
    if ((code & 0x40) != 0)
        pressure |= next() << 4;
    if ((code & 0x20) != 0)
        flow |= next() << 4;
    if ((code & 0x10) != 0)
    {
        const int low = next();
        pressure |= low >> 4;
        flow |= low & 0x0F;
    }
    pressureCode = SignExtend12(pressure);
    flowCode = SignExtend12(flow);
}

// Frames and messages

void QVXBrixIOMan::Wait(int ms)
{
    if (ms <= 0)
        return;
    // Nothing sets this event, so the wait lasts its full time.
    QVXEvent never;
    never.Wait(ms);
}

bool QVXBrixIOMan::ReadBytes(uint8_t* buffer, int count)
{
    // A partial read counts as a failure, so callers never work on a half-filled buffer.
    return m_port->Read(buffer, count, QVXComm::NoTerminator, m_timings.byteTimeoutMs) == count;
}

// Success means that the bytes were written; waiting for the acknowledgement is SendMessage's
// part.
bool QVXBrixIOMan::TransmitFrame(int type, bool last, const std::vector<uint8_t>& data)
{
    const bool dataFrame = type == FRAME_DATA || type == FRAME_FIRST_DATA;
    if (dataFrame && data.empty())
    {
        QVX_REPORT("Cannot transmit data frame with no data!");
        return false;
    }
    if (!dataFrame && type != FRAME_ACK && type != FRAME_NAK && type != FRAME_RESET)
    {
        QVX_REPORT("Unknown communications frame type %d", type);
        return false;
    }
    // Two zeros lead the frame and are outside its length and check byte; the receiving side skips
    // such zeros too.
    std::vector<uint8_t> bytes{0, 0};
    // The length counts itself, the type byte and the check byte, so 5 data bytes give 8. The
    // second byte joins the type, the sequence number in its low four bits, and 16 when more
    // frames follow.
    std::vector<uint8_t> frame{uint8_t(data.size() + 3),
                               uint8_t(type | (m_frameSequence & 15) | (last ? 0 : 16))};
    if (dataFrame)
        frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(CheckByte(frame.data(), int(frame.size())));
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    return m_port->Exchange(bytes.data(), int(bytes.size()), nullptr, 0, QVXComm::NoTerminator, 0) >= 0;
}

// Zeros before a frame are filler: a real header cannot be zero, since it carries a length of at
// least 2.
bool QVXBrixIOMan::ReadFrame(int& type, int& code, bool& last, std::vector<uint8_t>& data)
{
    uint8_t header = 0;
    do
    {
        if (!ReadBytes(&header, 1))
            return false;
    } while (header == 0);
    return ReceiveFrame(header, type, code, last, data);
}

// Takes over after the header byte, which ReadFrame or the reader thread has already read. With
// the top bit set, the header holds both code and length: 0xF5 is code 0x70 and length 5, so three
// data bytes between header and check byte. Otherwise it is the length alone, and a type byte
// follows.
bool QVXBrixIOMan::ReceiveFrame(uint8_t header, int& type, int& code, bool& last, std::vector<uint8_t>& data)
{
    data.clear();
    last = false;
    code = 0;
    for (int naks = 0;; ++naks)
    {
        const bool shortFrame = (header & 0x80) != 0;
        const int length = shortFrame ? header & 7 : header & 127;
        if (length < (shortFrame ? 2 : 3))
            return false;
        std::vector<uint8_t> frame(size_t(length), 0);
        frame[0] = header;
        if (!ReadBytes(frame.data() + 1, length - 1))
            return false;
        type = FRAME_SHORT;
        if (shortFrame)
            code = header & 0x70;
        else
        {
            type = frame[1] & 0xE0;
            // The instrument's number is adopted, so that the ACK or NAK sent below carries the
            // number of the frame it answers.
            m_frameSequence = frame[1] & 15;
        }
        const bool dataFrame = type == FRAME_DATA || type == FRAME_FIRST_DATA;
        const bool good = CheckByte(frame.data(), length - 1) == frame[size_t(length - 1)];
        if (!good)
        {
            // Just data frames are asked for again; a damaged sample or control frame fails at
            // once.
            if (!dataFrame || naks >= MAX_NAKS)
                return false;
            TransmitFrame(FRAME_NAK, true, {});
            // The instrument sends the frame again.
            do
            {
                if (!ReadBytes(&header, 1))
                    return false;
            } while (header == 0);
            continue;
        }
        // Sent before the sequence number moves on, as it must name the frame received.
        if (dataFrame)
            TransmitFrame(FRAME_ACK, true, {});
        switch (type)
        {
        case FRAME_DATA:
        case FRAME_FIRST_DATA:
            // Header, type and check byte make three, so the first data byte needs a fourth.
            if (length < 4)
            {
                QVX_REPORT("Received data frame with no data!");
                return false;
            }
            last = (frame[1] & 16) == 0;
            ++m_frameSequence;
            data.assign(frame.begin() + 2, frame.end() - 1);
            break;
        case FRAME_ACK:
            ++m_frameSequence;
            break;
        case FRAME_NAK:
            break;
        case FRAME_RESET:
            m_frameSequence = 1;
            break;
        case FRAME_SHORT:
            data.assign(frame.begin() + 1, frame.end() - 1);
            break;
        default:
            QVX_REPORT("Unknown communications frame type %d", type);
            return false;
        }
        // Numbers run from 1 to 15 and then return to 1, so that 0 is not reached by counting.
        if (m_frameSequence > 15)
            m_frameSequence = 1;
        return true;
    }
}

// One frame is outstanding at a time. True means that the instrument has acknowledged all frames;
// a reply, if there is one, is left for ReceiveMessage.
bool QVXBrixIOMan::SendMessage(const std::vector<uint8_t>& payload)
{
    if (!m_port->IsOpen())
        return false;
    m_port->Purge(0);
    const std::vector<uint8_t> encoded = EncodeRunLength(WrapMessage(payload));
    const std::vector<size_t> ends = FrameEnds(encoded);
    int restarts = 0;
    for (size_t frame = 0; frame < ends.size();)
    {
        const size_t begin = frame == 0 ? 0 : ends[frame - 1];
        const std::vector<uint8_t> chunk(encoded.begin() + long(begin), encoded.begin() + long(ends[frame]));
        const bool last = frame + 1 == ends.size();
        if (!TransmitFrame(frame == 0 ? FRAME_FIRST_DATA : FRAME_DATA, last, chunk))
            return false;
        // NAKs are counted anew for each frame sent from the outer loop, but restarts for the
        // whole message.
        int naks = 0;
        bool next = false;
        while (!next)
        {
            int type = 0;
            int code = 0;
            bool lastOfReply = false;
            std::vector<uint8_t> data;
            if (!ReadFrame(type, code, lastOfReply, data))
                return false;
            if (type == FRAME_ACK)
            {
                ++frame;
                next = true;
            }
            else if (type == FRAME_NAK)
            {
                if (++naks >= MAX_NAKS)
                    return false;
                if (!TransmitFrame(frame == 0 ? FRAME_FIRST_DATA : FRAME_DATA, last, chunk))
                    return false;
            }
            else if (type == FRAME_RESET)
            {
                // ReceiveFrame has already set the sequence to 1, so the message begins again with
                // its first frame. The fourth reset gives up.
                if (++restarts > MAX_MESSAGE_RESTARTS)
                    return false;
                frame = 0;
                next = true;
            }
            else if (type == FRAME_SHORT)
            {
                // Samples can still arrive between a frame and its acknowledgement. They are used,
                // not dropped, and the wait goes on.
                if (IsSampling())
                    ProcessSample(code, data);
            }
            else
            {
                QVX_REPORT("Unexpected communications frame type received %d", type);
                return false;
            }
        }
    }
    return true;
}

bool QVXBrixIOMan::ReceiveMessage(std::vector<uint8_t>& payload)
{
    payload.clear();
    // The data of all frames is joined before decoding, so a run-length pair is whole wherever the
    // instrument split its frames.
    std::vector<uint8_t> joined;
    for (int frames = 0; frames < MAX_REPLY_FRAMES; ++frames)
    {
        int type = 0;
        int code = 0;
        bool last = false;
        std::vector<uint8_t> data;
        if (!ReadFrame(type, code, last, data))
            return false;
        // Other frames are passed over but count towards the frame limit, so they cannot hold the
        // loop forever.
        if (type != FRAME_DATA && type != FRAME_FIRST_DATA)
            continue;
        joined.insert(joined.end(), data.begin(), data.end());
        if (last)
        {
            std::vector<uint8_t> decoded = DecodeRunLength(joined);
            // The mark and length are removed without being compared. A shorter message gives an
            // empty payload and still returns true, so callers check the size themselves.
            if (decoded.size() >= 3)
                payload.assign(decoded.begin() + 3, decoded.end());
            return true;
        }
    }
    return false;
}

// Sample time is the running count times the input period, not the clock, so a sample left out
// would shift all later ones.
bool QVXBrixIOMan::ProcessSample(int code, const std::vector<uint8_t>& data)
{
    const int count = GetInputCount() + 1;
    SetInputCount(count);
    const double inputPeriod = GetInputPeriodMs();
    const double time = count * inputPeriod;
    // When frames are due more often than inputs arrive, the overdue ones go out before the new
    // values are set. With a 10 ms input period at time 100, frames are released until the next is
    // due at 85 or later. The loop relies on NewDataAvail advancing GetNextFrameMs.
    if (inputPeriod > GetSamplePeriodMs())
        while (time - GetNextFrameMs() > 1.5 * inputPeriod)
            NewDataAvail(1);
    int pressureCode = 0;
    int flowCode = 0;
    DecodeSample(code, data, pressureCode, flowCode);
    SetNewestVolts(0, flowCode * FLOW_VOLTS_PER_COUNT);
    SetNewestVolts(1, pressureCode * PRESSURE_VOLTS_PER_COUNT);
    if (time >= GetNextFrameMs())
        NewDataAvail(1);
    return true;
}

// Replies

bool QVXBrixIOMan::ReadIdentity()
{
    std::vector<uint8_t> reply;
    if (!SendMessage({MSG_IDENTITY}) || !ReceiveMessage(reply))
        return false;
    // A reply of another form leaves the identity unset but still returns true: the instrument has
    // answered, and Open can go on.
    if (reply.size() != IDENTITY_LENGTH || reply[0] != '$')
        return true;
    const uint32_t serial = (uint32_t(reply[1]) << 24) | (uint32_t(reply[2]) << 16) |
                            (uint32_t(reply[3]) << 8) | uint32_t(reply[4]);
    if (SetupSettings() != nullptr)
        SetupSettings()->SetString(HWS_HwSerialNum, QVXFormat("%u", serial));
    // The product text is a field of 21 bytes, cut at its first zero byte.
    std::string product(reply.begin() + 5, reply.begin() + 26);
    product.resize(std::strlen(product.c_str()));
    m_productText = product;
    QVXFirmwareRecord& record = FirmwareRecords()[0];
    // Bytes 2 and 5 read as version 2.05.
    record.FirmwareVersion = reply[26] + reply[27] * 0.01;
    record.FirmwareBuild = reply[28];
    record.FirmwareRev = std::string(1, char(reply[29]));
    return true;
}

bool QVXBrixIOMan::ReadCalibration()
{
    QVXHwSetupSettings* setup = SetupSettings();
    // Cleared before the exchange, so that old calibration is not taken for the present one if
    // reading fails. The loop needs these ids to be consecutive.
    if (setup != nullptr)
        for (int id = HWS_OSCRCalRealCoefs; id <= HWS_OSCRCalGammas; ++id)
            setup->SetDoubleArray(id, {});
    // What the set-up held is gone: say so when nothing replaces it.
    const auto unread = [setup]
    {
        if (setup != nullptr)
            QVX_REPORT("The instrument sent no calibration; the set-up holds none until it is read again.");
        return false;
    };
    std::vector<uint8_t> reply;
    if (!SendMessage({MSG_CALIBRATION}) || !ReceiveMessage(reply))
        return unread();
    if (reply.size() < 4 || reply[0] != '%')
        return unread();
    const size_t points = reply[1];
    const size_t realOrder = reply[2];
    const size_t imagOrder = reply[3];
    // Four leading bytes, then order + 1 floats for each polynomial and four floats per point.
    // Orders 3 and 3 with 10 points need 12 + 4 * 46 = 196 bytes. This exact match is what keeps
    // take inside the reply.
    if (reply.size() != 12 + 4 * (imagOrder + realOrder + 4 * points) || setup == nullptr)
        return unread();
    size_t at = 4;
    // Each call moves at onwards, so the calls below must follow the order of the reply.
    auto take = [&](size_t count)
    {
        std::vector<double> values;
        for (size_t index = 0; index < count; ++index, at += 4)
            values.push_back(BigEndianFloat(reply, at));
        return values;
    };
    setup->SetDoubleArray(HWS_OSCRCalRealCoefs, take(realOrder + 1));
    setup->SetDoubleArray(HWS_OSCRCalImagCoefs, take(imagOrder + 1));
    // The reply holds the four values of one point together; the set-up wants one list per
    // quantity, stored under consecutive ids from HWS_OSCRCalFreqs.
    std::vector<std::vector<double>> lists(4);
    for (size_t point = 0; point < points; ++point)
        for (auto& list : lists)
            list.push_back(take(1)[0]);
    for (size_t list = 0; list < lists.size(); ++list)
        setup->SetDoubleArray(int32_t(HWS_OSCRCalFreqs + list), lists[list]);
    return true;
}

bool QVXBrixIOMan::ReadTestResults()
{
    QVXHwSetupSettings* setup = SetupSettings();
    if (setup != nullptr)
        for (int id = HWS_OSCRTestFreqs; id <= HWS_OSCRTestFlPows; ++id)
            setup->SetDoubleArray(id, {});
    // The last run's results are gone: say so when nothing replaces them.
    const auto unread = [setup]
    {
        if (setup != nullptr)
            QVX_REPORT("The instrument sent no results of its test run; the set-up holds none.");
        return false;
    };
    // The instrument gets this time after a run before it is asked for the results.
    Wait(m_timings.testResultsDelayMs);
    std::vector<uint8_t> reply;
    if (!SendMessage({MSG_TEST_RESULTS}) || !ReceiveMessage(reply))
        return unread();
    // More than 14 bytes are needed before the record count at 12 and 13 may be read.
    if (reply.size() <= 14 || reply[0] != '!' || setup == nullptr)
        return unread();
    const size_t records = (size_t(reply[12]) << 8) | reply[13];
    // A record is six floats, or 24 bytes. The other 39 are 15 before the records and 24 after
    // them, which are not read here; 10 records make 279.
    if (reply.size() != 24 * records + 39)
        return unread();
    std::vector<std::vector<double>> lists(6);
    size_t at = 15;
    for (size_t record = 0; record < records; ++record)
        for (auto& list : lists)
        {
            list.push_back(BigEndianFloat(reply, at));
            at += 4;
        }
    for (size_t list = 0; list < lists.size(); ++list)
        setup->SetDoubleArray(int32_t(HWS_OSCRTestFreqs + list), lists[list]);
    return true;
}

bool QVXBrixIOMan::SendClock()
{
    const std::tm now = QVXGetWallClock().LocalNow();
    const int year = now.tm_year + 1900;
    // tm counts months from 0 and years from 1900, hence the corrections. The year goes low byte
    // first: 2025 is sent as 233, 7.
    return SendMessage({MSG_SET_CLOCK, uint8_t(now.tm_sec), uint8_t(now.tm_min), uint8_t(now.tm_hour),
                        uint8_t(now.tm_mday), uint8_t(now.tm_mon + 1), uint8_t(year & 0xFF),
                        uint8_t((year >> 8) & 0xFF)});
}

// Overrides

int QVXBrixIOMan::GetNativeRate() const
{
    return 1000 / INPUT_PERIOD_MS;
}

bool QVXBrixIOMan::Open()
{
    if (GetComm() == nullptr)
    {
        QVX_REPORT("No communications object!");
        return false;
    }
    if (IsSampling())
        return true;
    // The port is set up once; a later call with the port open merely makes sure that the reader
    // thread exists.
    if (!m_port->IsOpen())
    {
        SetupOutputs();
        if (SetupSettings() != nullptr)
            SetupSettings()->SetInt(HWS_SamplingMode, 0);
        FirmwareRecords().assign(1, QVXFirmwareRecord{});
        if (!m_port->Open(GetComPort() > 0 ? GetComPort() : 0, "Velorant Brix"))
            return false;
        Wait(m_timings.portSettleMs);
        if (!m_port->Setup(19200, 8, 'N', 1, QVXSerialComm::HandshakeDisabled))
        {
            Close();
            return false;
        }
        Wait(m_timings.setupSettleMs);
        SetConnected(true);
        // The instrument may still be streaming from before. The result is ignored, as the
        // exchanges that follow decide whether it answers.
        SendMessage({MSG_STOP_STREAM});
        if (!ReadIdentity() || !SendClock() || !SendMessage({MSG_OSCILLATION_OFF}))
        {
            Close();
            return false;
        }
        m_oscillationOn = false;
        // A failure here is reported by ReadCalibration and does not fail Open.
        ReadCalibration();
    }
    // Started after the exchanges above, and idle until a start asks for a stream, so it does not
    // compete for their replies.
    if (!m_readerThread)
    {
        m_threadExit = false;
        m_readerThread = std::make_unique<std::thread>([this] { ThreadProc(); });
    }
    return true;
}

bool QVXBrixIOMan::StartSampling()
{
    if (!SettleLateCommand())
        return false;
    if (IsSampling())
    {
        QVX_REPORT("Already sampling data.");
        return true;
    }
    if (!QVXIOMan::StartSampling())
        return false;
    // ProcessSample derives time from this count, so each run must begin at zero.
    SetInputCount(0);
    // Kept for the whole run: the reader thread and FinishStop act on this copy, even if the
    // set-up changes meanwhile.
    m_samplingMode = SetupSettings() != nullptr ? SetupSettings()->GetInt(HWS_SamplingMode) : 0;
    bool sent = false;
    switch (m_samplingMode)
    {
    case 0:
        sent = SendMessage({MSG_STREAM});
        break;
    case 1:
        sent = SendMessage({MSG_CALIBRATION_RUN});
        break;
    case 2:
        SendMessage({MSG_TEST_SETUP, 1, 0, 0, 0});
        sent = SendMessage({MSG_TEST_RUN});
        break;
    default:
        QVX_REPORT("Invalid sampling mode: %d.", m_samplingMode);
        return false;
    }
    if (!sent)
    {
        // Undoes the base's start, as no stream will follow.
        QVXIOMan::StopSampling();
        return false;
    }
    // The reader is let in after the request has been acknowledged; earlier, it could take the
    // acknowledgement that SendMessage waits for.
    if (!SignalReaderThread(true))
    {
        StartUnacknowledged();
        return false;
    }
    SetSampling(true);
    return true;
}

void QVXBrixIOMan::StopSampling()
{
    if (!SettleLateCommand() || !IsSampling())
        return;
    if (!SignalReaderThread(false))
    {
        // The thread may still read the port: the run's results are read
        // once its acknowledgement has come.
        StopUnacknowledged();
        return;
    }
    // FinishStop comes last because it exchanges messages, which needs the reader off the port and
    // sampling marked as ended.
    QVXIOMan::StopSampling();
    SetSampling(false);
    FinishStop();
}

void QVXBrixIOMan::FinishStop()
{
    switch (m_samplingMode)
    {
    // A plain stream leaves nothing to fetch, and the reader has already sent its stop message.
    case 0:
        return;
    case 1:
        ReadCalibration();
        break;
    case 2:
        ReadTestResults();
        break;
    default:
        QVX_REPORT("Invalid sampling mode: %d.", m_samplingMode);
        return;
    }
    // Oscillation is switched off after a calibration or test run unless the switch output has it
    // on.
    if (!m_oscillationOn)
        SendMessage({MSG_OSCILLATION_OFF});
}

int QVXBrixIOMan::GetSwitchOutputIndex(int switchId) const
{
    const int raw = QVXIOMan::GetSwitchOutputIndex(switchId);
    if (raw >= 0)
        return raw;
    // Signals 1 and 2 go beyond the one switch output declared: they are commands to
    // SetSwitchOutput, and GetSwitchOutput reports them as off.
    switch (switchId)
    {
    case IOSW_OscRSignal:
        return 0;
    case IOSW_SaveCal:
        return 1;
    case IOSW_ZeroFlow:
        return 2;
    default:
        return -1;
    }
}

bool QVXBrixIOMan::SetSwitchOutput(int index, bool on)
{
    switch (index)
    {
    case 0:
        if (on == m_oscillationOn)
            return true;
        if (on)
        {
            // The flag follows what the instrument acknowledged. If an off message fails, the flag
            // stays true and the call returns false, so a repeated off is sent again.
            m_oscillationOn = SendMessage({MSG_OSCILLATION_ON});
            return m_oscillationOn;
        }
        m_oscillationOn = !SendMessage({MSG_OSCILLATION_OFF});
        return !m_oscillationOn;
    case 1:
        return SendMessage({on ? MSG_SAVE_CAL_ON : MSG_SAVE_CAL_OFF});
    case 2:
        return on ? RunZeroFlow() : true;
    default:
        return true;
    }
}

// Oscillation is off while the flow is zeroed and comes back afterwards if it was on. The result
// tells whether the zero command was acknowledged, not whether oscillation was restored.
bool QVXBrixIOMan::RunZeroFlow()
{
    const bool wasOn = m_oscillationOn;
    if (wasOn)
        m_oscillationOn = !SendMessage({MSG_OSCILLATION_OFF});
    const bool zeroed = SendMessage({MSG_ZERO_FLOW});
    Wait(m_timings.zeroFlowMs);
    if (wasOn)
        m_oscillationOn = SendMessage({MSG_OSCILLATION_ON});
    return zeroed;
}

bool QVXBrixIOMan::GetSwitchOutput(int index) const
{
    return index == 0 && m_oscillationOn;
}

int QVXBrixIOMan::GetInputIndex(int channelId) const
{
    // A mapping from the base wins; otherwise the indices match those that ProcessSample fills,
    // flow 0 and pressure 1.
    const int raw = QVXIOMan::GetInputIndex(channelId);
    if (raw >= 0)
        return raw;
    if (channelId == CHAN_Flow)
        return 0;
    if (channelId == CHAN_MouthPr)
        return 1;
    return -1;
}

void QVXBrixIOMan::SetupOutputs()
{
    std::lock_guard<std::recursive_mutex> lock(OutputMutex());
    // Every named output is unmapped first, so that the oscillation signal alone reaches output 0.
    for (int id = 0; id < NAMED_OUTPUT_COUNT; ++id)
        SetDacMap(id, -1);
    SetDacMap(DAC_OscRSignalPct, 0);
    ConfigureOutput(0, 0.0, 100.0, 15, 0);
}

bool QVXBrixIOMan::WriteOutput(int output)
{
    int counts = 0;
    {
        // The lock covers taking the counts and is released before the send, which can wait long
        // for the instrument.
        std::lock_guard<std::recursive_mutex> lock(OutputMutex());
        if (output != 0)
            return false;
        counts = OutputAt(0).counts;
        MarkOutputWritten(0);
    }
    return SendMessage({MSG_OUTPUT, uint8_t((counts >> 8) & 0xFF), uint8_t(counts & 0xFF)});
}

std::string QVXBrixIOMan::GetProductCode() const
{
    return m_productText;
}

// The reader thread

bool QVXBrixIOMan::AwaitThreadAcknowledgement()
{
    return AwaitAcknowledgement(m_timings.threadAckMs);
}

bool QVXBrixIOMan::SignalReaderThread(bool stream)
{
    if (!m_readerThread)
        return false;
    ExpectAcknowledgement();
    // Stored before the toggle, because the reader looks at the toggle first and then at what is
    // wanted.
    m_streamWanted = stream;
    m_toggleRequested = true;
    m_wake.Set();
    return AwaitAcknowledgement(m_timings.threadAckMs);
}

// Called on the reader thread, which clears its own streaming flag afterwards.
void QVXBrixIOMan::StopStreamAfterFailure()
{
    QVXIOMan::StopSampling();
    SendMessage({MSG_STOP_STREAM});
    // The stream is gone: the manager no longer claims to sample, so the
    // next start (not a stop) toggles the thread back into streaming.
    SetSampling(false);
}

// False tells ThreadProc to end the stream. Zeros between frames and frames other than samples are
// passed over.
bool QVXBrixIOMan::HandleStreamByte(uint8_t header)
{
    if (header == 0)
        return true;
    int type = 0;
    int code = 0;
    bool last = false;
    std::vector<uint8_t> data;
    if (!ReceiveFrame(header, type, code, last, data))
        return false;
    if (type != FRAME_SHORT)
        return true;
    ProcessSample(code, data);
    // Kept so that AfterStreamSample can repeat it for samples missed during an output write.
    m_lastSample = data;
    m_lastSampleCode = code;
    return m_samplingMode != 0 || AfterStreamSample();
}

bool QVXBrixIOMan::AfterStreamSample()
{
    const int count = GetInputCount();
    // A stream request is renewed after every SAMPLES_PER_STREAM_REQUEST samples, and a failed
    // renewal ends the stream.
    if (count % SAMPLES_PER_STREAM_REQUEST == 0 && !SendMessage({MSG_STREAM}))
        return false;
    // The count picks a slot, and just slots with an output behind them can write. With one
    // output, that is a chance every OUTPUT_SLOTS samples.
    const int output = count % OUTPUT_SLOTS;
    if (count <= 0 || output >= GetNumAnalogOutputs() || !IsOutputPending(output))
        return true;
    // Taken before the stream stops, so that the gap covers the whole exchange.
    const double writtenMs = Stopwatch().ElapsedMs();
    SendMessage({MSG_STOP_STREAM});
    WriteOutput(output);
    SendMessage({MSG_STREAM});
    // Polls until the restarted stream delivers something; when it stays silent too long, the
    // stream is ended as failed.
    for (int waited = 0; m_port->GetInQueueCount() <= 0; waited += OUTPUT_POLL_MS)
    {
        if (waited >= m_timings.outputInputWaitMs)
            return false;
        Wait(OUTPUT_POLL_MS);
    }
    // The samples missed while the stream was stopped repeat the last one.
    const int missed = int((Stopwatch().ElapsedMs() - writtenMs) / GetInputPeriodMs());
    // Repeating keeps the sample count in step with elapsed time: a gap of 85 ms at a 20 ms period
    // adds 4 samples, the rest being cut off.
    for (int repeat = 0; repeat < missed; ++repeat)
        ProcessSample(m_lastSampleCode, m_lastSample);
    return true;
}

void QVXBrixIOMan::ThreadProc()
{
    bool streaming = false;
    bool readPending = false;
    uint8_t header = 0;
    for (;;)
    {
        if (m_toggleRequested)
        {
            WaitBeforeCommand();
            m_toggleRequested = false;
            // Taken with the toggle: an exit asked for after this
            // acknowledgement comes with a toggle of its own.
            const bool exiting = m_threadExit;
            // The command says what it wants: a stream the unit's failure
            // ended meanwhile is not started again by a stop.
            const bool wanted = m_streamWanted && !exiting;
            if (streaming && !wanted)
            {
                // The read is cancelled before the stop message, whose acknowledgement would
                // otherwise begin in header.
                if (readPending)
                    m_port->CancelAsyncIO();
                readPending = false;
                if (m_samplingMode == 0)
                    SendMessage({MSG_STOP_STREAM});
                streaming = false;
            }
            else if (wanted)
                streaming = true;
            // Sent after the state has changed: from here on the caller may use the port itself.
            Acknowledge();
            if (exiting)
                return;
            continue;
        }
        if (streaming && !readPending)
        {
            // Just the header byte is read in the background; ReceiveFrame reads the rest of the
            // frame directly.
            const int started = m_port->StartAsyncRead(&header, 1, m_wake);
            if (started > 0)
            {
                if (!HandleStreamByte(header))
                {
                    StopStreamAfterFailure();
                    streaming = false;
                }
                continue;
            }
            if (started < 0)
            {
                StopStreamAfterFailure();
                streaming = false;
                continue;
            }
            readPending = true;
        }
        // Starting a read may have reset the wake event and hidden a command, so the flag is
        // checked before an endless wait.
        if (m_toggleRequested)
            continue;
        m_wake.Wait(-1);
        // A command leaves readPending set, so that the branch above cancels the read.
        if (m_toggleRequested || !readPending)
            continue;
        readPending = false;
        // A lost read or a bad frame ends the stream, not the thread, which waits here for the
        // next start.
        if (m_port->CompleteAsyncIO(&header) != 1 || !HandleStreamByte(header))
        {
            StopStreamAfterFailure();
            streaming = false;
        }
    }
}
