/*
 * Wraps the board driver in checked steps that fill, run and read back service requests.
 * SetupAnalogInput prepares a request without executing it; InitializeDevice and ReadSingleValue
 * are the ones that execute. To choose a mode, the code locks the device's descriptor, looks up
 * one word in it and releases it again. The caller's request carries the state from step to step,
 * so the mode has to be set before buffers are allocated.
 */
#include "DrvVCLib.h"

#include "QVXAssert.h"

namespace
{
constexpr uint32_t READ_BACK_FIELD86 = 11;
constexpr uint32_t READ_BACK_FIELD100 = 4;
constexpr int BUFFER_FLAGS_MODE2 = 104;
constexpr int BUFFER_FLAGS_MODE3 = 12;
// A descriptor word with this value means that the subsystem lacks the mode.
constexpr uint16_t MODE_ABSENT = 0xFFFF;

bool IsSubsystem(int subsystem)
{
    return subsystem >= DrvVCLib::FIRST_SUBSYSTEM && subsystem <= DrvVCLib::LAST_SUBSYSTEM;
}

// The checks below report what they refuse.
bool CheckSubsystem(int subsystem, int first = DrvVCLib::FIRST_SUBSYSTEM)
{
    // SetupSRBuffers passes 0 as the lower bound, because InitializeDevice drops buffers with
    // subsystem 0.
    if (subsystem >= first && subsystem <= DrvVCLib::LAST_SUBSYSTEM)
        return true;
    QVX_REPORT("Invalid subsystem: %d.", subsystem);
    return false;
}

// The request stores the channel in 16 bits, so a larger number would wrap: 70000 would become
// 4464.
bool CheckChannel(int channel)
{
    if (channel >= 0 && channel <= 0xFFFF)
        return true;
    QVX_REPORT("Invalid Channel: %d.", channel);
    return false;
}

bool CheckRequest(const DrvLnxServiceRequest* sr)
{
    if (sr != nullptr)
        return true;
    QVX_REPORT("SR object does not exist.");
    return false;
}

// A descriptor too short to hold the entry offers no such mode.
uint16_t DescriptorWord(const std::vector<uint8_t>& ldd, int offset)
{
    // Both bytes must lie inside the descriptor: offset 510 needs at least 512 bytes.
    if (offset < 0 || size_t(offset) + 2 > ldd.size())
        return MODE_ABSENT;
    // The low byte comes first: 0x34 followed by 0x12 gives 0x1234.
    return uint16_t(ldd[size_t(offset)] | (ldd[size_t(offset) + 1] << 8));
}
} // namespace

// The table is indexed from the first subsystem, so subsystem 3 with mode 3 takes the third entry
// and gives 456. Subsystem 5 has no mode 2 entry, and its -1 reads the same as an invalid
// argument.
int DrvVCLib::ModeFieldOffset(int subsystem, int mode)
{
    struct Entry
    {
        int mode2;
        int mode3;
    };
    static constexpr Entry Offsets[] = {{292, 296}, {168, 172}, {452, 456}, {372, 376}, {-1, 510}};
    if (!IsSubsystem(subsystem) || (mode != 2 && mode != 3))
        return -1;
    const Entry& entry = Offsets[subsystem - FIRST_SUBSYSTEM];
    return mode == 2 ? entry.mode2 : entry.mode3;
}

// The null check has to come first, since the later ones read the request. A missing request is
// also reported; the other two failures are told only by their codes.
int DrvVCLib::ValidateSR(const DrvLnxServiceRequest* sr) const
{
    if (!CheckRequest(sr))
        return DRVVC_NO_SR;
    if (sr->ownerWindow == 0)
        return DRVVC_NO_WINDOW;
    if (sr->size != DrvLnxServiceRequest::RECORD_SIZE)
        return DRVVC_BAD_SR_SIZE;
    return DRVVC_SUCCESS;
}

void DrvVCLib::InitSRDevice(DrvLnxServiceRequest* sr, int device) const
{
    if (!CheckRequest(sr))
        return;
    sr->device = uint16_t(device);
    sr->subsystem = 0;
    sr->mode = 0;
    sr->operation = OPERATION_INITIALISE;
}

// Polled mode is taken without asking the descriptor. Otherwise mode 2 is preferred to mode 3, and
// with neither the request is left in mode 0 and DRVVC_NO_MODE is returned.
int DrvVCLib::SetupSRSubsystem(DrvLnxServiceRequest* sr, int device, int subsystem, bool polled) const
{
    if (!CheckSubsystem(subsystem))
        return DRVVC_INVALID_SUBSYSTEM;
    if (!CheckRequest(sr))
        return DRVVC_NO_SR;
    sr->device = uint16_t(device);
    sr->subsystem = uint32_t(subsystem);
    int result = DRVVC_SUCCESS;
    if (polled)
        sr->mode = MODE_POLLED;
    else if (SubsystemSupportsMode2(sr, subsystem, device) == 1)
        sr->mode = 2;
    else if (SubsystemSupportsMode3(sr, subsystem, device) == 1)
        sr->mode = 3;
    else
    {
        sr->mode = 0;
        result = DRVVC_NO_MODE;
    }
    sr->operation = 0;
    return result;
}

// Replaces the request's buffers. The old ones are freed first, so a count of 0 simply leaves the
// request without any. The allocation flags follow from the mode, which must already be set.
void DrvVCLib::SetupSRBuffers(DrvLnxServiceRequest* sr, int bufferCount, int samples, int sampleSize,
                              int device, int subsystem) const
{
    if (!CheckSubsystem(subsystem, 0))
        return;
    if (!CheckRequest(sr))
        return;
    if (sr->buffers)
    {
        // Zero handles are skipped, because the loop below records a 0 when the mode matches none
        // of its cases.
        for (uint32_t buffer : sr->buffers->handles)
            if (buffer != 0)
                m_driver.FreeBuffer(buffer);
        sr->buffers.reset();
    }
    if (bufferCount <= 0)
        return;
    auto list = std::make_shared<DrvLnxBufferList>();
    list->count = uint16_t(bufferCount);
    list->kind = 1;
    list->bufferBytes = m_driver.GetBufferSize(device, subsystem, 0, samples * sampleSize);
    for (int index = 0; index < bufferCount; ++index)
    {
        uint32_t buffer = 0;
        if (sr->mode == 2)
            buffer = m_driver.AllocateBuffer(BUFFER_FLAGS_MODE2, list->bufferBytes);
        else if (sr->mode == 3)
            buffer = m_driver.AllocateBuffer(BUFFER_FLAGS_MODE3, list->bufferBytes);
        else if (sr->mode == MODE_POLLED)
            buffer = m_driver.AllocateBuffer(0, list->bufferBytes);
        list->handles.push_back(buffer);
    }
    sr->buffers = std::move(list);
}

void DrvVCLib::SetSRFlags(DrvLnxServiceRequest* sr, uint16_t flags) const
{
    if (!CheckRequest(sr))
        return;
    sr->flags = flags;
}

// Selects exactly one channel. A refused argument leaves the request untouched, and nothing is
// returned to tell the caller, so SetupAnalogInput checks the same arguments beforehand.
void DrvVCLib::SetupSRChannel(DrvLnxServiceRequest* sr, int device, int subsystem, int channel,
                              float gain) const
{
    if (!CheckChannel(channel))
        return;
    if (!CheckSubsystem(subsystem))
        return;
    if (!CheckRequest(sr))
        return;
    sr->channelCount = 1;
    sr->field164 = 0;
    sr->channel = uint16_t(channel);
    // Only the analog subsystems take a gain.
    sr->gainCode = subsystem <= 2 ? m_driver.GetGainCode(device, subsystem, gain) : 0;
    sr->field176 = 0;
    sr->field180 = 0;
}

void DrvVCLib::ClearSRChannels(DrvLnxServiceRequest* sr) const
{
    if (!CheckRequest(sr))
        return;
    sr->channelCount = 0;
    sr->field180 = 0;
}

// Unlike ClearSRChannels, this and the next two accept a null request silently.
void DrvVCLib::ClearSRField86(DrvLnxServiceRequest* sr) const
{
    if (sr != nullptr)
        sr->field86 = 0;
}

void DrvVCLib::ClearSRField120(DrvLnxServiceRequest* sr) const
{
    if (sr != nullptr)
        sr->field120 = 0;
}

void DrvVCLib::ClearSRField52(DrvLnxServiceRequest* sr) const
{
    if (sr != nullptr)
        sr->field52 = 0;
}

void DrvVCLib::CloseDriver(intptr_t driver) const
{
    if (driver != 0)
        m_driver.CloseDriver(driver);
}

int DrvVCLib::SubsystemSupportsMode2(DrvLnxServiceRequest* sr, int subsystem, int device) const
{
    return SubsystemSupportsMode(sr, subsystem, device, 2);
}

int DrvVCLib::SubsystemSupportsMode3(DrvLnxServiceRequest* sr, int subsystem, int device) const
{
    return SubsystemSupportsMode(sr, subsystem, device, 3);
}

// Returns 1 or 0 in the same int as the failure codes. DRVVC_SUCCESS is also 1, so it must not be
// passed on as an answer; only other codes leave early.
int DrvVCLib::SubsystemSupportsMode(DrvLnxServiceRequest* sr, int subsystem, int device, int mode) const
{
    if (!CheckSubsystem(subsystem))
        return DRVVC_INVALID_SUBSYSTEM;
    const int valid = ValidateSR(sr);
    if (valid != DRVVC_SUCCESS)
        return valid;
    intptr_t lddHandle = 0;
    const std::vector<uint8_t>* ldd = nullptr;
    const int got = GetLDD(sr, device, lddHandle, ldd);
    if (got != DRVVC_SUCCESS)
        return got;
    const int offset = ModeFieldOffset(subsystem, mode);
    // The word is read before the release, which sets the pointer to null.
    const int supported = offset >= 0 && DescriptorWord(*ldd, offset) != MODE_ABSENT ? 1 : 0;
    const int released = ReleaseLDD(ldd, lddHandle);
    return released != DRVVC_SUCCESS ? released : supported;
}

// Unlocks before freeing and clears the caller's own variables through the references, so a second
// call is reported and refused instead of freeing twice.
int DrvVCLib::ReleaseLDD(const std::vector<uint8_t>*& ldd, intptr_t& lddHandle) const
{
    if (ldd == nullptr)
    {
        QVX_REPORT("LDD object does not exist.");
        return DRVVC_NO_LDD;
    }
    if (lddHandle == 0)
    {
        QVX_REPORT("LDD handle does not exist.");
        return DRVVC_NO_LDD_HANDLE;
    }
    m_driver.UnlockLDD(ldd);
    ldd = nullptr;
    m_driver.FreeLDD(lddHandle);
    lddHandle = 0;
    return DRVVC_SUCCESS;
}

int DrvVCLib::ReadSingleValue(DrvLnxServiceRequest* sr, float* destination, int firstIndex, int count,
                              int size) const
{
    if (destination == nullptr)
    {
        QVX_REPORT("Data object does not exist.");
        return DRVVC_INVALID_DATA;
    }
    const int valid = ValidateSR(sr);
    if (valid != DRVVC_SUCCESS)
        return valid;
    // The read-back goes through a copy, so the caller's request keeps its
    // acquisition set-up for the next sample.
    DrvLnxServiceRequest readBack = *sr;
    readBack.mode = 0;
    readBack.operation = OPERATION_READ_BACK;
    readBack.field86 = READ_BACK_FIELD86;
    readBack.field92 = 0;
    readBack.firstIndex = uint16_t(firstIndex);
    // The product must fit 16 bits; a count of 1 and a size of 4 give 4.
    readBack.valueCount = uint16_t(count * size);
    readBack.destination = destination;
    readBack.field100 = READ_BACK_FIELD100;
    readBack.field104 = 0;
    readBack.field108 = 0;
    readBack.flags = 0;
    m_driver.Execute(readBack);
    std::string text;
    // The text is discarded here; the call serves to obtain the result code.
    if (GetResultText(&readBack, &text, QVXDriverLinx::RESULT_TEXT_SIZE) == QVXDriverLinx::RESULT_OK)
        return DRVVC_SUCCESS;
    // The copy is about to vanish, so the driver's code is handed back in the caller's request.
    sr->resultCode = readBack.resultCode;
    return DRVVC_READ_FAILED;
}

// On success the caller holds a locked descriptor and must pass both values to ReleaseLDD. On
// failure both are zero and there is nothing to release.
int DrvVCLib::GetLDD(const DrvLnxServiceRequest* sr, int device, intptr_t& lddHandle,
                     const std::vector<uint8_t>*& ldd) const
{
    lddHandle = 0;
    ldd = nullptr;
    const int valid = ValidateSR(sr);
    if (valid != DRVVC_SUCCESS)
        return valid;
    lddHandle = m_driver.GetLDDHandle(sr->ownerWindow, device);
    if (lddHandle == 0)
        return DRVVC_NO_LDD_HANDLE;
    ldd = m_driver.LockLDD(lddHandle);
    if (ldd == nullptr)
    {
        // The handle was obtained but the lock failed, so it is freed here; ReleaseLDD would
        // refuse a null descriptor.
        m_driver.FreeLDD(lddHandle);
        lddHandle = 0;
        return DRVVC_NO_LDD;
    }
    return DRVVC_SUCCESS;
}

// The driver's result codes and the DRVVC codes share the return value, so callers need to pass
// valid pointers to tell them apart.
int DrvVCLib::GetResultText(const DrvLnxServiceRequest* sr, std::string* text, int size) const
{
    if (!CheckRequest(sr))
        return DRVVC_NO_SR;
    if (text == nullptr)
    {
        QVX_REPORT("Status object does not exist.");
        return DRVVC_INVALID_DATA;
    }
    *text = m_driver.GetResultText(sr->ownerWindow, sr->resultCode, size);
    return sr->resultCode;
}

// DRVVC_SUCCESS means only that the request was executed; the driver's verdict is in resultCode.
// With no request at all, resultCode becomes 0.
int DrvVCLib::InitializeDevice(DrvLnxServiceRequest* sr, int device, uint16_t& resultCode) const
{
    const int valid = ValidateSR(sr);
    if (valid != DRVVC_SUCCESS)
    {
        resultCode = sr != nullptr ? sr->resultCode : 0;
        return valid;
    }
    InitSRDevice(sr, device);
    ClearSRField86(sr);
    ClearSRField120(sr);
    ClearSRField52(sr);
    ClearSRChannels(sr);
    // A count of 0 frees buffers left from earlier use before the request is executed.
    SetupSRBuffers(sr, 0, 0, 0, device, 0);
    m_driver.Execute(*sr);
    resultCode = sr->resultCode;
    return DRVVC_SUCCESS;
}

int DrvVCLib::SetupAnalogInput(DrvLnxServiceRequest* sr, int device, int channel, float gain, int subsystem,
                               bool polled) const
{
    if (!CheckChannel(channel))
        return DRVVC_INVALID_DATA;
    if (!CheckSubsystem(subsystem))
        return DRVVC_INVALID_SUBSYSTEM;
    const int valid = ValidateSR(sr);
    if (valid != DRVVC_SUCCESS)
        return valid;
    // This can still fail for want of a mode, and then the channel, buffers and flags keep their
    // earlier values.
    const int setUp = SetupSRSubsystem(sr, device, subsystem, polled);
    if (setUp != DRVVC_SUCCESS)
        return setUp;
    ClearSRField52(sr);
    ClearSRField86(sr);
    ClearSRField120(sr);
    SetupSRChannel(sr, device, subsystem, channel, gain);
    SetupSRBuffers(sr, 0, 0, 0, device, subsystem);
    SetSRFlags(sr, SINGLE_VALUE_FLAGS);
    return DRVVC_SUCCESS;
}
