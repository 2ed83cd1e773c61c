/*
 * Runs the input and output of one instrument: a ring of voltage frames, a set of output voltages,
 * and the device and firmware headers of a record/playback file. PushFrames fills the ring; a
 * reader calls WaitForNewData, reads the oldest frame with FrameVolts and releases it with
 * DataAcknowledged. Output changes are marked pending and written by ApplyPendingOutputs, which
 * PushFrames calls first. m_ringMutex guards the ring positions and m_outputMutex the output
 * records. Several methods, such as GetDigitalInput, just return a fixed answer here.
 */
#include "QVXIOMan.h"

#include "FirmwareInfo.h"
#include "IOSwitchSettings.h"
#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXKRPFile.h"
#include "QVXVKTRDefs.h"
#include "QVXVKTRKRPIOEventBlock.h"

#include <algorithm>

// Starts with one default firmware record, so GetFirmware(0) succeeds at once, and with the ring
// at its full size, so pushing frames never has to grow it.
QVXIOMan::QVXIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings)
    : m_deviceIndex(deviceIndex), m_hwType(hwType), m_comPort(comPort), m_setupSettings(setupSettings),
      m_firmware(1), m_frames(FRAME_RING_SIZE)
{
}

QVXIOMan::~QVXIOMan() = default;

bool QVXIOMan::Open()
{
    m_connected = true;
    return true;
}

bool QVXIOMan::Close()
{
    // Sampling ends first, which also wakes a reader waiting for data.
    StopSampling();
    m_connected = false;
    return true;
}

bool QVXIOMan::IsConnected() const
{
    return m_connected;
}

bool QVXIOMan::StartPairing()
{
    return false;
}

void QVXIOMan::StopPairing() {}

bool QVXIOMan::GetFirmware(int firmwareId, std::string& name, double& version, int& build,
                           std::string& suffix) const
{
    // Cleared before the index check, so an unknown id can't leave a caller with values from an
    // earlier call.
    name.clear();
    suffix.clear();
    version = 0.0;
    build = 0;
    if (firmwareId < 0 || firmwareId >= int(m_firmware.size()))
        return false;
    const QVXFirmwareRecord& record = m_firmware[size_t(firmwareId)];
    name = record.FirmwareType;
    version = record.FirmwareVersion;
    build = record.FirmwareBuild;
    suffix = record.FirmwareRev;
    return true;
}

int QVXIOMan::GetNativeRate() const
{
    return NATIVE_RATE_HZ;
}

void QVXIOMan::SetSampleFrequency(int hz)
{
    m_sampleFrequency = hz;
}

bool QVXIOMan::StartSampling()
{
    {
        std::lock_guard<std::mutex> lock(m_ringMutex);
        // Only the positions are reset; old voltages stay in the ring until overwritten. Clearing
        // the flag lets a new run report its first underrun.
        m_readIndex = 0;
        m_readyCount = 0;
        m_underrunReported = false;
    }
    {
        std::lock_guard<std::mutex> lock(m_ringMutex);
        m_sampling = true;
    }
    if (m_file != nullptr && m_file->IsRecording())
    {
        std::vector<uint8_t> record;
        // The two empty lists make this a record without samples; it puts the device index and
        // sample rate in the file at the start of the run.
        QVXVKTRKRPIOEventBlock::BuildSamples(record, m_deviceIndex, m_sampleFrequency, {}, {});
        m_file->WriteBlock(KRP_DATA_RECORD, record);
    }
    return true;
}

void QVXIOMan::StopSampling()
{
    // The flag changes under the lock that WaitForNewData holds while testing it, so a reader
    // can't check the old value and then miss the wake-up.
    std::lock_guard<std::mutex> lock(m_ringMutex);
    m_sampling = false;
    m_dataArrived.notify_all();
}

int QVXIOMan::InputIndex(int channelId) const
{
    if ((channelId & RAW_INPUT_CHANNEL_FLAG) == 0)
        return -1;
    // Removing the flag bit leaves the slot number. With 3 inputs, the flag plus 2 gives slot 2,
    // while the flag plus 3 gives -1.
    int slot = channelId & ~RAW_INPUT_CHANNEL_FLAG;
    return slot < m_inputCount && slot < INPUT_SLOTS ? slot : -1;
}

void QVXIOMan::SetInputActive(int slot, bool active)
{
    if (slot < 0 || slot >= INPUT_SLOTS)
    {
        QVX_REPORT("Invalid voltage channel index: %d.", slot);
        return;
    }
    m_inputActive[size_t(slot)] = active;
}

bool QVXIOMan::IsInputActive(int slot) const
{
    return slot >= 0 && slot < INPUT_SLOTS && m_inputActive[size_t(slot)];
}

int QVXIOMan::DigitalInputIndex(int id) const
{
    if ((id & RAW_INPUT_CHANNEL_FLAG) == 0)
        return -1;
    int index = id & ~RAW_INPUT_CHANNEL_FLAG;
    return index < m_digitalInputCount ? index : -1;
}

bool QVXIOMan::GetDigitalInput(int) const
{
    return false;
}

int QVXIOMan::OutputIndex(int switchId) const
{
    if ((switchId & RAW_OUTPUT_FLAG) == 0)
        return -1;
    // DACIndex strips the same flag, so an id alone doesn't tell a switch from an analog output;
    // the caller must pick the right method.
    int index = switchId & ~RAW_OUTPUT_FLAG;
    return index < m_switchOutputCount ? index : -1;
}

bool QVXIOMan::GetOutputState(int) const
{
    return false;
}

bool QVXIOMan::SetOutputState(int, bool)
{
    return false;
}

bool QVXIOMan::HasEnvSensor(int) const
{
    return false;
}

bool QVXIOMan::ReadEnvironment(double&, double&, double&)
{
    return false;
}

int QVXIOMan::DACIndex(int outputId) const
{
    if ((outputId & RAW_OUTPUT_FLAG) == 0)
        return -1;
    int index = outputId & ~RAW_OUTPUT_FLAG;
    return index < m_analogOutputCount && index < OUTPUT_SLOTS ? index : -1;
}

// Reports as well as tests, so callers just return on false and needn't report again.
bool QVXIOMan::IsOutputIndex(int index) const
{
    if (index >= 0 && index < OUTPUT_SLOTS)
        return true;
    QVX_REPORT("Invalid output voltage channel index: %d.", index);
    return false;
}

void QVXIOMan::ConfigureOutput(int index, double minimumVolts, double maximumVolts, int bits)
{
    if (!IsOutputIndex(index))
        return;
    std::lock_guard<std::mutex> lock(m_outputMutex);
    Output& output = m_outputs[size_t(index)];
    // Volts already stored aren't clamped again; new limits take effect at the next SetOutputVolts
    // or InitOutput.
    output.minVolts = minimumVolts;
    output.maxVolts = maximumVolts;
    output.resolutionBits = bits;
}

void QVXIOMan::GetOutputSpec(int index, double& minimumVolts, double& maximumVolts, int& bits) const
{
    minimumVolts = maximumVolts = 0.0;
    bits = 0;
    if (!IsOutputIndex(index))
        return;
    std::lock_guard<std::mutex> lock(m_outputMutex);
    const Output& output = m_outputs[size_t(index)];
    minimumVolts = output.minVolts;
    maximumVolts = output.maxVolts;
    bits = output.resolutionBits;
}

double QVXIOMan::GetOutputVolts(int index) const
{
    if (!IsOutputIndex(index))
        return 0.0;
    std::lock_guard<std::mutex> lock(m_outputMutex);
    // The last clamped value requested, which may still be waiting to be written.
    return m_outputs[size_t(index)].volts;
}

void QVXIOMan::SetOutputVolts(int index, double volts)
{
    if (!IsOutputIndex(index))
        return;
    bool writeNow = false;
    {
        std::lock_guard<std::mutex> lock(m_outputMutex);
        Output& output = m_outputs[size_t(index)];
        // std::clamp needs its upper limit to be no lower than its lower one, and std::max ensures
        // that. With limits 0 and 5, a request for 7 becomes 5; with limits 5 and 0, each request
        // becomes 5.
        double clamped = std::clamp(volts, output.minVolts, std::max(output.minVolts, output.maxVolts));
        // An unchanged value causes no write and doesn't restart the settle time. InitOutput has
        // no such test.
        if (clamped == output.volts)
            return;
        output.volts = clamped;
        output.pending = true;
        // While sampling, the value waits for the next PushFrames; otherwise no frame may come to
        // carry it, so it is written here.
        writeNow = !m_sampling;
    }
    // Must stay outside the block above: ApplyPendingOutputs takes m_outputMutex itself, and a
    // std::mutex can't be locked twice by one thread.
    if (writeNow)
        ApplyPendingOutputs();
}

// Writes even when the value equals the stored one, and without waiting for a frame during
// sampling, so the output is brought to a known level whatever was stored before.
void QVXIOMan::InitOutput(int index, double volts)
{
    if (!IsOutputIndex(index))
        return;
    {
        std::lock_guard<std::mutex> lock(m_outputMutex);
        Output& output = m_outputs[size_t(index)];
        output.volts = std::clamp(volts, output.minVolts, std::max(output.minVolts, output.maxVolts));
        output.pending = true;
    }
    ApplyPendingOutputs();
}

void QVXIOMan::SetSettleTime(int index, double seconds)
{
    if (!IsOutputIndex(index))
        return;
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_outputs[size_t(index)].settleSeconds = seconds;
}

bool QVXIOMan::IsOutputSettled(int index, double& secondsSinceWrite, double& settleTime) const
{
    secondsSinceWrite = settleTime = 0.0;
    if (!IsOutputIndex(index))
        return false;
    std::lock_guard<std::mutex> lock(m_outputMutex);
    const Output& output = m_outputs[size_t(index)];
    // Milliseconds to seconds: a write at 1000 ms seen at 1250 ms gives 0.25, which is settled for
    // a settle time of 0.2.
    secondsSinceWrite = (m_stopwatch.ElapsedMs() - output.writeTimeMs) * 0.001;
    settleTime = output.settleSeconds;
    // A pending output still carries the time of its previous write, so the elapsed time alone
    // could call it settled too early.
    return !output.pending && secondsSinceWrite >= settleTime;
}

void QVXIOMan::ApplyPendingOutputs()
{
    for (int index = 0; index < OUTPUT_SLOTS; ++index)
    {
        double volts = 0.0;
        {
            // The lock is held per output and released before WriteOutput, so a slow write doesn't
            // block callers that set or read outputs.
            std::lock_guard<std::mutex> lock(m_outputMutex);
            Output& output = m_outputs[size_t(index)];
            if (!output.pending)
                continue;
            // Cleared before the write, so a value set while the write is under way marks the
            // output pending again and isn't lost.
            output.pending = false;
            output.writeTimeMs = m_stopwatch.ElapsedMs();
            volts = output.volts;
        }
        WriteOutput(index, volts);
    }
}

bool QVXIOMan::WriteOutput(int, double)
{
    return true;
}

bool QVXIOMan::PushFrame(const std::array<double, INPUT_SLOTS>& volts)
{
    // False when the ring is full and the frame was not taken.
    return PushFrames({volts}) == 1;
}

int QVXIOMan::PushFrames(const std::vector<std::array<double, INPUT_SLOTS>>& frames)
{
    // Done before the ring is locked, so the two mutexes are never held together here, and done
    // even when no frame can be taken.
    ApplyPendingOutputs();
    std::lock_guard<std::mutex> lock(m_ringMutex);
    int taken = 0;
    for (const std::array<double, INPUT_SLOTS>& volts : frames)
    {
        // A full ring keeps its oldest frames and refuses the rest; the returned count tells the
        // caller how many went in.
        if (m_readyCount >= FRAME_RING_SIZE)
            break;
        // The first free place follows the ready frames, wrapping at the end: in a ring of 8 with
        // read index 6 and 3 ready, it is (6 + 3) % 8 = 1.
        m_frames[size_t((m_readIndex + m_readyCount) % FRAME_RING_SIZE)] = volts;
        ++m_readyCount;
        ++taken;
    }
    m_dataArrived.notify_all();
    return taken;
}

int QVXIOMan::WaitForNewData(int timeoutMs, int)
{
    std::unique_lock<std::mutex> lock(m_ringMutex);
    // A negative timeout counts as zero. The condition also holds when sampling is off, so
    // StopSampling ends the wait; the result can then be 0, as it can after a timeout.
    QVXGetSteadyClock().WaitFor(m_dataArrived, lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                [this] { return m_readyCount > 0 || !m_sampling; });
    return m_readyCount;
}

bool QVXIOMan::IsDataReady() const
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_readyCount > 0;
}

void QVXIOMan::PrepareFrame() {}

double QVXIOMan::FrameVolts(int slot) const
{
    if (slot < 0 || slot >= INPUT_SLOTS)
        return 0.0;
    std::lock_guard<std::mutex> lock(m_ringMutex);
    // Reads the frame at the read index without asking whether one is ready, so wait for data
    // first. Repeated calls see the same frame until DataAcknowledged.
    return m_frames[size_t(m_readIndex)][size_t(slot)];
}

void QVXIOMan::DataAcknowledged()
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    if (m_readyCount <= 0)
    {
        if (!m_underrunReported)
            QVX_REPORT("Volt ring buffer underrun detected!");
        // Stays set until StartSampling, so a reader that keeps acknowledging an empty ring causes
        // one report per run. The read index doesn't move, which keeps it in step with PushFrames.
        m_underrunReported = true;
        return;
    }
    m_readIndex = (m_readIndex + 1) % FRAME_RING_SIZE;
    --m_readyCount;
}

bool QVXIOMan::WriteHardwareSetup()
{
    return false;
}

bool QVXIOMan::AttachFile(QVXKRPFile* file)
{
    // Set first because later steps, such as the time shift in TakeFileHeader, go through m_file.
    // Null detaches the file.
    m_file = file;
    if (file == nullptr)
        return true;
    if (file->IsRecording())
        return RecordHeaders(file);
    if (!file->IsPlayingBack())
        return true;
    if (!file->GetPlaybackTimeShift())
    {
        QVX_REPORT("Playback time offset not valid!");
        return false;
    }
    // The firmware records that were recorded replace ours.
    std::vector<QVXFirmwareRecord> recorded;
    int type = 0;
    // The type is peeked before reading, so the first block of another kind ends the loop and is
    // left for the next reader.
    while (file->PeekBlockType(type) && type == KRP_FIRMWARE_INFO)
    {
        std::vector<uint8_t> data;
        FirmwareInfo info;
        if (!file->ReadBlock(type, data) || !info.ReadBlob(data))
            return false;
        // Entry 0 is the device index; a record of another instrument stops the attach before
        // m_firmware is changed.
        if (info.GetInt(0) != m_deviceIndex)
        {
            QVX_REPORT("Wrong device index!");
            return false;
        }
        QVXFirmwareRecord record;
        record.FirmwareRev = info.GetString(1);
        record.BoardID = info.GetInt(2);
        record.FirmwareBuild = info.GetInt(3);
        record.FirmwareVersion = info.GetDouble(4);
        record.FirmwareType = info.GetString(5);
        recorded.push_back(record);
    }
    // Replaced in one step after the records have been read, so a failure midway keeps the present
    // list, as does a file without firmware records.
    if (!recorded.empty())
        m_firmware = recorded;
    return true;
}

bool QVXIOMan::RecordHeaders(QVXKRPFile* file)
{
    if (file == nullptr || !file->IsRecording())
        return false;
    KRPDevHdrSettings header;
    header.SetDevIdx(m_deviceIndex);
    header.SetHwType(m_hwType);
    header.SetComPort(m_comPort);
    // Entry 4 is written only when the switch-on time is known; TakeFileHeader parses it back from
    // the same entry.
    if (m_devOnTime)
        header.SetString(4, IOSwitchSettings::FormatSwitchTime(*m_devOnTime));
    // The first record isn't counted as an auxiliary board: 3 records give 2, and the single
    // default record gives 0.
    header.SetNumAuxBoards(int(m_firmware.size()) - 1);
    header.SetDevConnected(m_connected);
    std::vector<uint8_t> blob;
    header.WriteBlob(blob);
    bool written = file->WriteBlock(KRP_DEVICE_HEADER, blob);
    // The records follow the header without a gap, since AttachFile stops collecting at the first
    // block of another type.
    for (const QVXFirmwareRecord& record : m_firmware)
    {
        FirmwareInfo info;
        info.SetInt(0, m_deviceIndex);
        info.SetString(1, record.FirmwareRev);
        info.SetInt(2, record.BoardID);
        info.SetInt(3, record.FirmwareBuild);
        info.SetDouble(4, record.FirmwareVersion);
        info.SetString(5, record.FirmwareType);
        info.WriteBlob(blob);
        // The write stands before the && so that it still runs after an earlier failure; in the
        // other order, one failed block would skip the rest.
        written = file->WriteBlock(KRP_FIRMWARE_INFO, blob) && written;
    }
    return written;
}

void QVXIOMan::TakeFileHeader(const KRPDevHdrSettings& header)
{
    m_hwType = header.GetHwType();
    m_comPort = header.GetComPort();
    m_connected = header.GetDevConnected();
    m_devOnTime = IOSwitchSettings::ParseSwitchTime(header.GetString(4));
    // Moves the recorded switch-on time by the file's playback shift. This needs the file attached
    // already; otherwise the time stays as recorded.
    if (m_devOnTime && m_file != nullptr && m_file->GetPlaybackTimeShift())
        m_devOnTime = *m_devOnTime + *m_file->GetPlaybackTimeShift();
}

bool QVXIOMan::PlaybackData(int, const std::vector<uint8_t>&, int, int)
{
    return false;
}

void QVXIOMan::RecordIOEvent(uint8_t event1, uint8_t event2, uint8_t event3,
                             const std::vector<uint8_t>& bytes)
{
    if (m_file == nullptr || !m_file->IsRecording())
        return;
    std::vector<uint8_t> record;
    // Stamped with the file's own elapsed time, which ties the event to the recording and not to
    // the clock of this class.
    QVXVKTRKRPIOEventBlock::BuildIOEvent(record, m_deviceIndex, m_file->GetElapsedMs(), event1, event2,
                                         event3, bytes);
    m_file->WriteBlock(KRP_DATA_RECORD, record);
}
