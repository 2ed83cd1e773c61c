// The data stream of the USB analyzer: packet lengths, the packet thread,
// the frame clock and the packet decoder.
#include "QVXDKTRIOMan.h"

#include "QVXAssert.h"
#include "QVXComm.h"
#include "QVXKRPFile.h"
#include "QVXVKTRDefs.h"

#include <algorithm>

namespace
{
// The low seven bits of a packet's first byte count the packets; the eighth is the heart beat
// flag.
constexpr int SEQUENCE_MASK = 127;
constexpr int HEART_BEAT_FLAG = 128;
// Input 16 travels in the slot of input 7 on the 16-input analyzers.
constexpr int PAIRED_INPUT = 7;
// Has no multiplexed turn of its own: DecodePacket takes its sample directly after that of input
// 7.
constexpr int PAIRED_SECOND_INPUT = 16;
// Inputs from here on take turns, two in each of four packet kinds, while the lower inputs are in
// all four.
constexpr int MULTIPLEXED_FIRST = 8;
constexpr double HEART_RATE_SETTLE_MS = 1000.0;
constexpr double HEART_RATE_SILENCE_MS = 10000.0;

// Bits run from the lowest up: input 10 is bit 2 of byte 1. An input beyond the mask counts as
// inactive.
bool MaskBit(const std::vector<uint8_t>& mask, int input)
{
    const size_t byte = size_t(input / 8);
    return byte < mask.size() && (mask[byte] >> (input % 8) & 1) != 0;
}

// Packet kind of a multiplexed input (8..15) of the 16-input analyzers.
int MultiplexedKind(int input)
{
    return (input % 8) / 2;
}
} // namespace

// A length of 0 means there is no such packet; the callers test for it before they touch the
// buffer.
int QVXDKTRIOMan::GetPacketLength(int kind) const
{
    return kind >= 0 && kind < int(m_packetLengths.size()) ? m_packetLengths[size_t(kind)] : 0;
}

// Completes the set of active inputs and works out how long each packet kind is. DecodePacket
// walks the same mask in the same order, so a change to what a packet carries must be made in
// both.
int QVXDKTRIOMan::PrepareActiveInputs()
{
    int count = QVXIOMan::PrepareActiveInputs();
    std::fill(m_packetLengths.begin(), m_packetLengths.end(), 1);
    const int inputs = GetNumAnalogInputs();
    if (m_packetType == 0)
    {
        bool lowInputActive = false;
        for (int input = 0; input < MULTIPLEXED_FIRST; ++input)
            lowInputActive = lowInputActive || IsInputActive(input);
        // Input 16 can only arrive with input 7, and a packet needs at least one low input, so 7
        // is switched on for either reason. The mask is then prepared again to include it.
        if (!lowInputActive || (IsInputActive(PAIRED_SECOND_INPUT) && !IsInputActive(PAIRED_INPUT)))
        {
            SetInputActive(PAIRED_INPUT, true, true);
            count = QVXIOMan::PrepareActiveInputs();
        }
        for (int input = 0; input < inputs; ++input)
        {
            if (!MaskBit(GetActiveInputMask(), input))
                continue;
            if (input >= MULTIPLEXED_FIRST)
                m_packetLengths[size_t(MultiplexedKind(input))] += 2;
            else
                for (int& length : m_packetLengths)
                    length += input == PAIRED_INPUT ? 4 : 2;
        }
        return count;
    }
    if (count == 0)
    {
        SetInputActive(0, true, true);
        count = QVXIOMan::PrepareActiveInputs();
    }
    // One header byte, two bytes for each input and, except on packet type 4, one closing byte:
    // three inputs make 8, or 7 on type 4.
    if (!m_packetLengths.empty())
        m_packetLengths[0] = 1 + 2 * count + (m_packetType == 4 ? 0 : 1);
    return count;
}

// The number runs from 0 to 127 and starts over. The received number is stored even when it is
// wrong, so the report in ResynchroniseStream shows it. A stream start sets 127, which makes 0 the
// first number expected.
bool QVXDKTRIOMan::CheckSequence(uint8_t header)
{
    const int expected = m_lastSequence >= SEQUENCE_MASK ? 0 : m_lastSequence + 1;
    m_lastSequence = uint8_t(header & SEQUENCE_MASK);
    return m_lastSequence == expected;
}

// Reads a little-endian count and scales it from lo to hi, moving pos past it. For 16 bits from
// -10 to 10, a count of 0 gives -10 and 65535 gives 10. Counts above full scale are held at hi.
double QVXDKTRIOMan::DecodeCounts(int bits, double lo, double hi, const std::vector<uint8_t>& bytes, int& pos)
{
    const int byteCount = (bits + 7) / 8;
    if (pos < 0 || pos + byteCount > int(bytes.size()))
    {
        // On a short packet pos moves to the end, so later samples also give lo and nothing is
        // read beyond the data.
        pos = int(bytes.size());
        return lo;
    }
    uint32_t counts = 0;
    for (int index = byteCount - 1; index >= 0; --index)
        counts = counts << 8 | bytes[size_t(pos + index)];
    pos += byteCount;
    const double full = double((uint64_t(1) << bits) - 1);
    return lo + std::min(double(counts), full) * (hi - lo) / full;
}

double QVXDKTRIOMan::DecodeSample(const std::vector<uint8_t>& bytes, int& pos)
{
    return DecodeCounts(16, -10.0, 10.0, bytes, pos);
}

// Works out from the frame clock what this packet owes the consumer, decodes it and moves on to
// the next kind. After a failure the kind stays where it is.
bool QVXDKTRIOMan::ParsePacket()
{
    const double period = GetInputPeriodMs();
    const double samplePeriod = GetSamplePeriodMs();
    const double nextFrame = GetNextFrameMs();
    // The packet at hand is not counted yet, hence the extra one.
    const double packetTime = (GetInputCount() + 1) * period;
    int framesDue = 0;
    // Frames closer together than packets can fall behind. With a packet period of 10, a sample
    // period of 4, the next frame at 100 and the packet at 120, the lags are 20, 16 and 12 against
    // a limit of 15, so two frames are due.
    if (samplePeriod < period)
        while (framesDue < MAX_FRAMES_DUE &&
               packetTime - (framesDue * samplePeriod + nextFrame) > 1.5 * period)
            ++framesDue;
    const bool sampleDue = nextFrame <= packetTime;
    const int packetKind = m_packetKind;
    const int length = GetPacketLength(packetKind);
    // Too few bytes for a whole packet still let the clock advance, as NO_PACKET;
    // CatchUpAfterCommand relies on that.
    const int kind = length > 0 && int(m_packetBuffer.size()) >= length ? packetKind : NO_PACKET;
    if (!DecodePacket(uint8_t(framesDue), uint8_t(kind), sampleDue))
        return false;
    m_packetKind = (packetKind + 1) % std::max(GetPacketKindCount(), 1);
    return true;
}

bool QVXDKTRIOMan::DecodePacket(uint8_t framesDue, uint8_t kind, bool sampleDue)
{
    IncrementInputCount();
    // Counts time without a packet too, so the beat interval stays right across a command.
    ++m_beatCount;
    std::vector<uint8_t> packet;
    const int length = GetPacketLength(kind);
    if (kind != NO_PACKET && length > 0 && int(m_packetBuffer.size()) >= length)
    {
        packet.assign(m_packetBuffer.begin(), m_packetBuffer.begin() + length);
        m_packetBuffer.erase(m_packetBuffer.begin(), m_packetBuffer.begin() + length);
    }
    // These are the same four values that ProcessInput takes, handed over before decoding, so a
    // packet out of sequence is included.
    RecordInputEvent(framesDue, kind, uint8_t(sampleDue), &packet);
    // Overdue frames are published before the new samples are set and so carry the earlier values.
    NewDataAvail(framesDue);

    bool answer = false;
    if (!packet.empty())
    {
        if (!CheckSequence(packet[0]))
        {
            ++m_badPackets;
            return false;
        }
        const double period = GetInputPeriodMs();
        const int heartRateInput = GetInputIndex(CHAN_HRTTL);
        if (heartRateInput >= 0 && heartRateInput < INPUT_SLOTS)
        {
            const double beatMs = m_beatCount * period;
            if ((packet[0] & HEART_BEAT_FLAG) != 0)
            {
                // The rate comes from the packets since the last beat: 80 packets of 10 ms are 0.8
                // s, or 75 beats a minute. Nothing is set in the first second, when the count may
                // have begun between two beats.
                if (GetInputCount() * period > HEART_RATE_SETTLE_MS)
                    SetNewestVolts(heartRateInput, beatMs > 0.0 ? 60.0 / (beatMs * 0.001) : 0.0);
                m_beatCount = 0;
            }
            else if (beatMs > HEART_RATE_SILENCE_MS && sampleDue)
            {
                SetNewestVolts(heartRateInput, 0.0);
            }
        }
        int pos = 1;
        const std::vector<uint8_t>& mask = GetActiveInputMask();
        const int inputs = std::min(GetNumAnalogInputs(), INPUT_SLOTS);
        for (int input = 0; input < inputs; ++input)
        {
            if (!MaskBit(mask, input))
                continue;
            if (m_packetType == 0 && input >= MULTIPLEXED_FIRST)
            {
                // A multiplexed input of another kind is not in this packet, so pos must not move
                // for it.
                if (MultiplexedKind(input) != kind)
                    continue;
                // The filter takes in each sample that arrives, whether or not a frame is due. The
                // volts are set without waiting for a due frame, since this input comes only once
                // in four packets.
                const double volts = m_inputFilters[size_t(input)].Filter(DecodeSample(packet, pos));
                if (IsInputActive(input))
                    SetNewestVolts(input, volts);
            }
            else if (m_packetType == 0 && input == PAIRED_INPUT)
            {
                const double first = m_inputFilters[PAIRED_INPUT].Filter(DecodeSample(packet, pos));
                // Both samples are taken from the packet even if neither is used, or the inputs
                // after them would be read from the wrong bytes.
                const double second = m_inputFilters[PAIRED_SECOND_INPUT].Filter(DecodeSample(packet, pos));
                if (IsInputActive(PAIRED_INPUT) && sampleDue)
                {
                    SetNewestVolts(PAIRED_INPUT, first);
                    SetNewestVolts(PAIRED_SECOND_INPUT, second);
                }
            }
            else
            {
                const double volts = m_inputFilters[size_t(input)].Filter(DecodeSample(packet, pos));
                if (IsInputActive(input) && sampleDue)
                    SetNewestVolts(input, volts);
            }
        }
        // What remains after the samples is the closing byte; ReadSwitchInputs takes the switch
        // inputs from it.
        if (m_packetType >= 1 && m_packetType <= 3 && pos < int(packet.size()))
            SetNewestFrameWord(packet[size_t(pos)]);
        answer = true;
    }
    if (sampleDue)
        NewDataAvail(1);
    return answer;
}

// Feeds a packet in from outside the thread: the data joins the buffer and goes through the same
// decoder. Without data just the clock and the frames move.
bool QVXDKTRIOMan::ProcessInput(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                                const std::vector<uint8_t>* data)
{
    if (data != nullptr)
        m_packetBuffer.insert(m_packetBuffer.end(), data->begin(), data->end());
    return DecodePacket(framesDue, tag, sampleDue != 0);
}

void QVXDKTRIOMan::ReadSwitchInputs()
{
    const int inputs = GetNumSwitchInputs();
    if (inputs <= 0)
        return;
    const uint8_t low = uint8_t(GetFrameWord() & 255);
    SetSwitchInputBits(std::vector<uint8_t>(size_t((inputs - 1) / 8 + 1), low));
}

// Answers how many bytes were used: ten inputs with two bytes supplied use 2. It stops at
// whichever ends first, the inputs or the bytes.
int QVXDKTRIOMan::SetSwitchInputBits(const std::vector<uint8_t>& bytes)
{
    const int inputs = std::min(GetNumSwitchInputs(), MAX_SWITCH_INPUTS);
    int used = 0;
    for (int input = 0; input < inputs && size_t(input / 8) < bytes.size(); ++input)
    {
        m_switchInputState[size_t(input)] = (bytes[size_t(input / 8)] >> (input % 8) & 1) != 0;
        used = input / 8 + 1;
    }
    if (m_packetType == 3)
    {
        const int input = GetSwitchInputIndex(0);
        const int pump = GetSwitchOutputIndex(IOSW_PatValvePump);
        if (input >= 0 && input < MAX_SWITCH_INPUTS && m_switchInputState[size_t(input)] && pump >= 0 &&
            pump < MAX_SWITCH_OUTPUTS)
        {
            // With this input on, the pump is recorded as off. Otherwise SetSwitch would find it
            // already on and skip the command that starts it again.
            m_switchOutputDevice[size_t(pump)] = false;
            m_switchOutputState[size_t(pump)] = false;
        }
    }
    return used;
}

// The packet thread

bool QVXDKTRIOMan::SignalPacketThread(bool stream)
{
    if (!m_packetThread)
        return false;
    // The order matters: the acknowledgement is expected before the thread can give it, and the
    // wanted state is stored before the flag that makes the thread read it.
    ExpectAcknowledgement();
    m_streamWanted = stream;
    m_toggleRequested = true;
    m_threadEvent.Set();
    return AwaitAcknowledgement(m_threadAckTimeoutMs);
}

bool QVXDKTRIOMan::AwaitThreadAcknowledgement()
{
    return AwaitAcknowledgement(m_threadAckTimeoutMs);
}

// One loop serves commands and packets. Idle, it waits for the event; streaming, it gathers bytes
// until a packet is whole, decodes it and may then send one output. A waiting command is handled
// before any received data.
void QVXDKTRIOMan::ThreadProc()
{
    bool streaming = false;
    int got = 0;
    bool lostReported = false;
    int length = 0;
    for (;;)
    {
        int readyAtOnce = -1;
        if (streaming && !m_toggleRequested)
        {
            // The manager sets the packet lengths up while the thread is
            // idle, so they are read only once streaming.
            length = GetPacketLength(m_packetKind);
            if (length <= 0)
                QVX_REPORT("No packet length setup!");
            // Resizing keeps the bytes already received of a partly read packet, and the read
            // continues behind them.
            m_packetBuffer.resize(size_t(std::max(length, 1)));
            readyAtOnce =
                m_comm->StartAsyncRead(m_packetBuffer.data() + got, std::max(length - got, 1), m_threadEvent);
            if (readyAtOnce < 0)
            {
                StreamLost(lostReported);
                streaming = false;
                got = 0;
                continue;
            }
        }
        if (readyAtOnce <= 0 && !m_toggleRequested)
            m_threadEvent.Wait(-1);
        // Taking and clearing the flag in one step means a request that arrives just afterwards is
        // kept for the next round.
        if (m_toggleRequested.exchange(false))
        {
            // The command says what it wants: a stream that ended on its own
            // meanwhile is not started again by a stop.
            const bool wanted = m_streamWanted && !m_threadExit;
            if (streaming && !wanted)
            {
                // The pending read writes into m_packetBuffer, so it is cancelled before the
                // buffer is cleared.
                m_comm->CancelAsyncIO();
                m_packetBuffer.clear();
                StopStream();
                got = 0;
                streaming = false;
            }
            else if (wanted && !streaming)
            {
                m_lastSequence = 127;
                m_packetKind = 0;
                got = 0;
                m_packetBuffer.clear();
                lostReported = false;
                streaming = true;
            }
            if (m_threadExit)
            {
                if (streaming)
                    m_comm->CancelAsyncIO();
                Acknowledge();
                return;
            }
            Acknowledge();
            continue;
        }
        if (!streaming)
            continue;
        const int count =
            readyAtOnce > 0 ? readyAtOnce : m_comm->CompleteAsyncIO(m_packetBuffer.data() + got);
        if (count < 0)
        {
            StreamLost(lostReported);
            streaming = false;
            got = 0;
            continue;
        }
        if (count == 0)
            continue;
        got += count;
        // A packet may come in pieces; the next round asks only for the missing bytes.
        if (got < length)
            continue;
        got = 0;
        if (!ParsePacket())
        {
            // A stream that cannot start again ends here for the manager too,
            // so the next start and stop find both in the same state.
            if (!ResynchroniseStream())
                streaming = false;
            continue;
        }
        // At this point one read is finished and the next not yet started, so the command goes out
        // between reads.
        WriteScheduledOutput();
    }
}

void QVXDKTRIOMan::StreamLost(bool& reported)
{
    // The analyzer went away: the stream ends here and the consumer sees
    // no more frames.
    if (!reported)
        QVX_REPORT("Analyzer lost while sampling.");
    reported = true;
    m_packetBuffer.clear();
    SetSampling(false);
}

// Stops the stream, resets the sequence and the packet kind, and starts it again. If that fails,
// sampling is ended for the consumer as well. Failed attempts count in m_streamRestarts too.
bool QVXDKTRIOMan::ResynchroniseStream()
{
    QVX_REPORT("Bad packet from the analyzer (sequence %d); the stream starts again.", int(m_lastSequence));
    m_comm->CancelAsyncIO();
    m_packetBuffer.clear();
    StopStream();
    // The stream starts again from its first packet; the frames already
    // published stay.
    m_lastSequence = 127;
    m_packetKind = 0;
    m_packetBuffer.clear();
    const bool restarted = StartStream();
    if (!restarted)
        QVX_REPORT("The analyzer's stream did not start again; sampling ends.");
    SetSampling(restarted);
    ++m_streamRestarts;
    return restarted;
}

void QVXDKTRIOMan::WriteScheduledOutput()
{
    const int inputCount = GetInputCount();
    // Each packet gives one output its turn, so a pending value waits at most one round of
    // OUTPUT_SLOTS packets for its turn to come.
    const int output = inputCount % OUTPUT_SLOTS;
    if (inputCount <= 0 || !IsOutputPending(output))
        return;
    const double before = Stopwatch().ElapsedMs();
    bool written = false;
    {
        // WriteOutput takes this lock again, which works only because the mutex is recursive.
        std::lock_guard<std::recursive_mutex> lock(OutputMutex());
        written = WriteOutput(output);
    }
    if (written)
        CatchUpAfterCommand(before);
}

// Makes up the time a command took from the stream. It waits for input to appear again, at most
// OUTPUT_CATCH_UP_MS after the start, then advances the clock by the packets missed.
void QVXDKTRIOMan::CatchUpAfterCommand(double startMs)
{
    bool inputWaiting = false;
    while (!(inputWaiting = m_comm->GetInQueueCount() > 0) &&
           Stopwatch().ElapsedMs() - startMs < OUTPUT_CATCH_UP_MS)
        std::this_thread::yield();
    if (!inputWaiting)
        return;
    // A command of 35 ms at a period of 10 ms spans three packets; if one was handled meanwhile,
    // two remain to be made up.
    const int packets =
        int((Stopwatch().ElapsedMs() - startMs) / GetInputPeriodMs()) - m_packetsDuringCommand;
    for (int packet = 0; packet < packets; ++packet)
        ParsePacket();
}
