/*
 * Serves the DriverLinx calls from a Comedi board. Opening finds the analog-input subdevice; a
 * sample request then reads one value and keeps it in volts, and a later read-back request copies
 * that value to the caller. m_lastSampleOk links the two requests: open, close and the start of a
 * sample clear it, so a read-back gets a voltage only after a good sample. The driver and
 * descriptor handles are constants because one object holds one board, and a mutex guards the
 * device and the kept sample.
 */
#include "QVXComediDriverLinx.h"

#include "DrvVCLib.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"

#include <comedilib.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr intptr_t DRIVER_HANDLE = 1;
constexpr intptr_t DESCRIPTOR_HANDLE = 1;
constexpr size_t DESCRIPTOR_BYTES = 512;
constexpr int ANALOG_INPUT_SUBSYSTEM = 1;
constexpr double FULL_SCALE_VOLTS = 10.0;
const char* const PortsKeyPath = "SoftWare\\Velorant\\Ports";

comedi_t* Device(void* device)
{
    return static_cast<comedi_t*>(device);
}
} // namespace

QVXComediDriverLinx::QVXComediDriverLinx() : m_descriptor(DESCRIPTOR_BYTES, 0xFF)
{
    // The library's own messages would go to stderr; results come back here.
    comedi_loglevel(0);
}

QVXComediDriverLinx::~QVXComediDriverLinx()
{
    // Harmless when no board is open, since CloseDriver checks the device pointer under the lock.
    CloseDriver(DRIVER_HANDLE);
}

std::string QVXComediDriverLinx::DevicePathForBoard(const std::string& boardName)
{
    const QVXSettingsKey key = QVXSettingsKey::Open(QVXMachineSettings(), PortsKeyPath);
    QVXSettingsValue value;
    // A missing key, a missing value, another value type and an empty string all lead to the
    // default path.
    if (key.IsValid() && key.QueryValue(boardName, value) && value.type == QVX_REG_SZ && !value.text.empty())
        return value.text;
    return DEFAULT_DEVICE_PATH;
}

intptr_t QVXComediDriverLinx::OpenDriver(intptr_t, const std::string& boardName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second open keeps the board that is already open, whatever name it is given.
    if (m_device != nullptr)
        return DRIVER_HANDLE;
    comedi_t* device = comedi_open(DevicePathForBoard(boardName).c_str());
    if (device == nullptr)
        return 0;
    const int subdevice = comedi_find_subdevice_by_type(device, COMEDI_SUBD_AI, 0);
    if (subdevice < 0)
    {
        // m_device is not set yet, so nothing else would close this device.
        comedi_close(device);
        return 0;
    }
    m_device = device;
    m_inputSubdevice = subdevice;
    // Bytes cleared for an earlier board must not carry over to this one.
    std::fill(m_descriptor.begin(), m_descriptor.end(), uint8_t(0xFF));
    // A board that streams by itself offers the interrupt mode as well.
    const int flags = comedi_get_subdevice_flags(device, unsigned(subdevice));
    // A failed query is negative, and its set bits would otherwise pass the mask test.
    if (flags >= 0 && (flags & SDF_CMD_READ) != 0)
    {
        const int offset = DrvVCLib::ModeFieldOffset(ANALOG_INPUT_SUBSYSTEM, 2);
        m_descriptor[size_t(offset)] = 0;
        m_descriptor[size_t(offset) + 1] = 0;
    }
    m_lastSampleOk = false;
    return DRIVER_HANDLE;
}

void QVXComediDriverLinx::CloseDriver(intptr_t driver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (driver != DRIVER_HANDLE || m_device == nullptr)
        return;
    comedi_close(Device(m_device));
    m_device = nullptr;
    m_inputSubdevice = -1;
    m_lastSampleOk = false;
}

// Fits the library's error into a 16-bit result: 22 stays 22, while 0 or 70000 becomes 1, so it
// cannot be mistaken for RESULT_NOT_OPEN.
uint16_t QVXComediDriverLinx::LastErrorCode() const
{
    const int code = comedi_errno();
    return code > 0 && code < RESULT_NOT_OPEN ? uint16_t(code) : uint16_t(1);
}

// Runs with m_mutex already held by Execute and must not lock it again, as the mutex is not
// recursive. The voltage goes to m_lastVolts, not into the request.
void QVXComediDriverLinx::Sample(DrvLnxServiceRequest& request)
{
    // Cleared first, so that a failed read leaves no older voltage for the read-back.
    m_lastSampleOk = false;
    comedi_t* device = Device(m_device);
    const unsigned subdevice = unsigned(m_inputSubdevice);
    lsampl_t data = 0;
    if (comedi_data_read(device, subdevice, request.channel, request.gainCode, AREF_GROUND, &data) < 0)
    {
        m_lastError = LastErrorCode();
        request.resultCode = m_lastError;
        return;
    }
    comedi_range* range = comedi_get_range(device, subdevice, request.channel, request.gainCode);
    const lsampl_t maxData = comedi_get_maxdata(device, subdevice, request.channel);
    const double volts = range != nullptr ? comedi_to_phys(data, range, maxData) : NAN;
    if (std::isnan(volts))
    {
        // Out of range or no range table: no value to hand out.
        m_lastError = range != nullptr ? uint16_t(EDOM) : LastErrorCode();
        request.resultCode = m_lastError;
        return;
    }
    m_lastVolts = float(volts);
    m_lastSampleOk = true;
    request.resultCode = RESULT_OK;
}

void QVXComediDriverLinx::Execute(DrvLnxServiceRequest& request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_device == nullptr)
    {
        request.resultCode = RESULT_NOT_OPEN;
        return;
    }
    if (request.operation == DrvVCLib::OPERATION_READ_BACK)
    {
        // After a failed sample the read-back reports that sample's own error.
        if (!m_lastSampleOk || request.destination == nullptr)
        {
            request.resultCode = m_lastError;
            return;
        }
        // The single voltage fills each slot: a valueCount of 3 after a 2.5 V sample gives 2.5
        // three times.
        for (int index = 0; index < request.valueCount; ++index)
            request.destination[index] = m_lastVolts;
        request.resultCode = RESULT_OK;
        return;
    }
    if (request.operation == 0 && request.subsystem == ANALOG_INPUT_SUBSYSTEM && request.channelCount == 1)
    {
        Sample(request);
        return;
    }
    // Initialising and the other requests need nothing of a Comedi board.
    request.resultCode = RESULT_OK;
}

std::string QVXComediDriverLinx::GetResultText(intptr_t, uint16_t resultCode, int size)
{
    std::string text;
    if (resultCode == RESULT_OK)
        text = "No error";
    else if (resultCode == RESULT_NOT_OPEN)
        text = "Board not open";
    else
        text = comedi_strerror(resultCode);
    // The size counts a terminating null: with size 8 the eight letters of "No error" are cut to
    // seven.
    if (size > 0 && text.size() >= size_t(size))
        text.resize(size_t(size) - 1);
    return text;
}

intptr_t QVXComediDriverLinx::GetLDDHandle(intptr_t, int device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_device != nullptr && device == 0 ? DESCRIPTOR_HANDLE : 0;
}

const std::vector<uint8_t>* QVXComediDriverLinx::LockLDD(intptr_t lddHandle)
{
    // The caller gets a pointer to the member itself, which this object keeps; unlocking and
    // freeing therefore have nothing to do.
    return lddHandle == DESCRIPTOR_HANDLE ? &m_descriptor : nullptr;
}

void QVXComediDriverLinx::UnlockLDD(const std::vector<uint8_t>*) {}

void QVXComediDriverLinx::FreeLDD(intptr_t) {}

uint32_t QVXComediDriverLinx::GetBufferSize(int, int, int, int samples)
{
    return samples > 0 ? uint32_t(samples) * uint32_t(sizeof(lsampl_t)) : 0;
}

uint32_t QVXComediDriverLinx::AllocateBuffer(int, uint32_t)
{
    // Polled single values need no buffers; a handle keeps the list whole.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nextBuffer++;
}

void QVXComediDriverLinx::FreeBuffer(uint32_t) {}

// Turns a gain into the index of a Comedi range, looked up on channel 0. Gain 2 asks for 0 to 5 V
// and gain -2 for -5 to 5 V. A closed board, a zero gain or no matching range gives 0.
uint16_t QVXComediDriverLinx::GetGainCode(int, int subsystem, float gain)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_device == nullptr || subsystem != ANALOG_INPUT_SUBSYSTEM || gain == 0.0f)
        return 0;
    // A negative gain asks for the bipolar range of that gain.
    const double fullScale = FULL_SCALE_VOLTS / std::fabs(double(gain));
    const double lowest = gain < 0.0f ? -fullScale : 0.0;
    const int range =
        comedi_find_range(Device(m_device), unsigned(m_inputSubdevice), 0, UNIT_volt, lowest, fullScale);
    return range >= 0 ? uint16_t(range) : 0;
}
