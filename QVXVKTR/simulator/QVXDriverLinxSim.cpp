/*
 * Plays an analog-input board in memory: Execute answers service requests from scripted volts and
 * failures, and the descriptor calls hand out a byte image whose mode fields say what is
 * supported. A sample request latches the channel's volts and its success, and a later read-back
 * delivers that latched result, so the sample has to come first. Calls are also logged and
 * counted, and the getters return copies. One mutex guards script, state and logs, so a test can
 * change or inspect them while another thread drives the board.
 */
#include "QVXDriverLinxSim.h"

#include "DrvVCLib.h"
#include "QVXFormat.h"

namespace
{
constexpr intptr_t DRIVER_HANDLE = 7;
constexpr intptr_t DESCRIPTOR_HANDLE = 11;
} // namespace

// Filled with 0xFF, the image offers no mode until SetModeSupported clears its field.
QVXDriverLinxSim::QVXDriverLinxSim() : m_descriptor(DESCRIPTOR_BYTES, 0xFF) {}

intptr_t QVXDriverLinxSim::OpenDriver(intptr_t, const std::string& boardName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted and named before the refusal check, so refused attempts show up in the log too.
    ++m_openCount;
    m_openedBoard = boardName;
    if (m_refuseOpen)
        return 0;
    m_open = true;
    return DRIVER_HANDLE;
}

void QVXDriverLinxSim::CloseDriver(intptr_t driver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A close with another handle, such as the 0 of a refused open, is neither counted nor acted
    // on.
    if (driver == DRIVER_HANDLE)
    {
        ++m_closeCount;
        m_open = false;
    }
}

void QVXDriverLinxSim::Execute(DrvLnxServiceRequest& request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_operations.push_back(request.operation);
    // The count still excludes the current request, hence the + 1: with failure set from sample 3,
    // two samples pass and the third gives 2 + 1 >= 3. A start of 0 turns failing off.
    const bool failing = m_failFromSample > 0 && m_sampleCount + 1 >= m_failFromSample;
    if (request.operation == DrvVCLib::OPERATION_READ_BACK)
    {
        // Without a good sample before it, a read-back has no value to give and fails with the
        // scripted code, or with 1 if none is set.
        if (!m_lastSampleOk || request.destination == nullptr)
        {
            request.resultCode = m_failCode != 0 ? m_failCode : 1;
            return;
        }
        // One sample covers one channel, so all requested values are the same latched volts.
        for (int index = 0; index < request.valueCount; ++index)
            request.destination[index] = m_lastVolts;
        request.resultCode = RESULT_OK;
        return;
    }
    if (request.operation == DrvVCLib::OPERATION_INITIALISE)
    {
        request.resultCode = m_open ? RESULT_OK : 1;
        return;
    }
    // Requests that are not a single-channel sample succeed without touching the sample count or
    // the latched value.
    if (request.subsystem != 1 || request.channelCount != 1)
    {
        request.resultCode = RESULT_OK;
        return;
    }
    m_sampledChannels.push_back(request.channel);
    m_lastSampleOk = m_open && !failing && request.channel < CHANNELS;
    // Failed samples count as well, so once the failure point is reached the later ones keep
    // failing.
    ++m_sampleCount;
    if (!m_lastSampleOk)
    {
        request.resultCode = failing ? m_failCode : 1;
        return;
    }
    // Latched now, so a SetChannelVolts between sample and read-back does not alter the result.
    m_lastVolts = m_volts[request.channel];
    request.resultCode = RESULT_OK;
}

std::string QVXDriverLinxSim::GetResultText(intptr_t, uint16_t resultCode, int size)
{
    std::string text =
        resultCode == RESULT_OK ? "No error" : QVXFormat("Board error %u", unsigned(resultCode));
    // The size includes room for a terminator: with size 10, "Board error 5" is cut to the 9
    // characters "Board err". A size of 0 or less leaves the text whole.
    if (size > 0 && text.size() >= size_t(size))
        text.resize(size_t(size) - 1);
    return text;
}

intptr_t QVXDriverLinxSim::GetLDDHandle(intptr_t, int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refuseHandle ? 0 : DESCRIPTOR_HANDLE;
}

const std::vector<uint8_t>* QVXDriverLinxSim::LockLDD(intptr_t lddHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_refuseImage || lddHandle != DESCRIPTOR_HANDLE)
        return nullptr;
    ++m_descriptorsHeld;
    // The caller gets the live image, not a copy, so later mode changes show through the pointer
    // and it must not outlive this object.
    return &m_descriptor;
}

void QVXDriverLinxSim::UnlockLDD(const std::vector<uint8_t>* ldd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (ldd == &m_descriptor)
        --m_descriptorsHeld;
}

// The handle is a constant with nothing allocated behind it; held descriptors are counted by
// LockLDD and UnlockLDD.
void QVXDriverLinxSim::FreeLDD(intptr_t) {}

uint32_t QVXDriverLinxSim::GetBufferSize(int, int, int, int samples)
{
    return uint32_t(samples) * 2;
}

uint32_t QVXDriverLinxSim::AllocateBuffer(int flags, uint32_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_allocations.push_back({flags, bytes});
    // No memory is reserved: the buffer is just the next number, which lets a test match
    // allocations with frees.
    return m_nextBuffer++;
}

void QVXDriverLinxSim::FreeBuffer(uint32_t buffer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_freed.push_back(buffer);
}

uint16_t QVXDriverLinxSim::GetGainCode(int, int, float gain)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_gainsAsked.push_back(gain);
    return gain < 0.0f ? GAIN_CODE_BIPOLAR : GAIN_CODE_UNIPOLAR;
}

void QVXDriverLinxSim::SetChannelVolts(int channel, float volts)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (channel >= 0 && channel < CHANNELS)
        m_volts[size_t(channel)] = volts;
}

void QVXDriverLinxSim::SetModeSupported(int subsystem, int mode, bool supported)
{
    // A negative offset means there is no field for this pair, and the image stays as it is.
    const int offset = DrvVCLib::ModeFieldOffset(subsystem, mode);
    if (offset < 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint8_t fill = supported ? 0x00 : 0xFF;
    m_descriptor[size_t(offset)] = fill;
    m_descriptor[size_t(offset) + 1] = fill;
}

void QVXDriverLinxSim::SetRefuseOpen(bool refuse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuseOpen = refuse;
}

void QVXDriverLinxSim::SetRefuseDescriptor(bool noHandle, bool noImage)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuseHandle = noHandle;
    m_refuseImage = noImage;
}

void QVXDriverLinxSim::FailFromSample(int sample, uint16_t resultCode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Samples are counted from construction, not from this call: after five samples, a start of 1
    // makes the next one fail.
    m_failFromSample = sample;
    m_failCode = resultCode;
}

std::string QVXDriverLinxSim::GetOpenedBoard() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openedBoard;
}

int QVXDriverLinxSim::GetOpenCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openCount;
}

int QVXDriverLinxSim::GetCloseCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closeCount;
}

bool QVXDriverLinxSim::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

std::vector<uint32_t> QVXDriverLinxSim::GetOperations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_operations;
}

int QVXDriverLinxSim::GetSampleCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sampleCount;
}

std::vector<int> QVXDriverLinxSim::GetSampledChannels() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sampledChannels;
}

std::vector<float> QVXDriverLinxSim::GetGainsAsked() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_gainsAsked;
}

std::vector<QVXDriverLinxSim::Allocation> QVXDriverLinxSim::GetAllocations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_allocations;
}

std::vector<uint32_t> QVXDriverLinxSim::GetFreedBuffers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_freed;
}

int QVXDriverLinxSim::GetDescriptorsHeld() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_descriptorsHeld;
}
