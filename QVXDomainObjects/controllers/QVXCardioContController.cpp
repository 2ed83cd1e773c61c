/*
 * Loads an ergometer driver library, binds its functions, initialises it and turns its
 * notifications into readings or error texts. LoadDriver clears the previous driver, checks the
 * file name and folder, loads the file and hands over to BindAndInitialise, which must bind every
 * pointer before calling the first one. A derived class passes a list of its own entry points, so
 * one routine serves both families. After a failed load no pointer into the library is left.
 * HandleNotification is the way back: it sorts driver messages by channel and passes readings to
 * the ergometer's SetMeasured.
 */
#include "QVXCardioContController.h"

#include "QVXAssert.h"
#include "QVXByteWriter.h"

// The order of the writes sets the layout, 14 bytes in all. Port 3 at 9600 baud begins 03 00 80 25
// 00 00. The baud rate gets 32 bits because a rate such as 115200 does not fit in 16. The record
// starts zeroed, so bytes beyond the last write stay 0.
QVXCardioContController::SerialRecord
QVXCardioContController::BuildSerialRecord(int comPort, const QVXExternalDevice& device)
{
    // offset 0 port (2), 2 baud rate (4), 6 data bits (2), 8 stop bits (2),
    // 10 parity (2), 12 flow control (2); little-endian, packed.
    SerialRecord record{};
    QVXByteWriter writer(record.data(), record.size());
    writer.WriteInt16(static_cast<int16_t>(comPort));
    writer.WriteInt32(device.GetBaudRate());
    writer.WriteInt16(static_cast<int16_t>(device.GetDataBits()));
    writer.WriteInt16(static_cast<int16_t>(device.GetStopBits()));
    writer.WriteInt16(static_cast<int16_t>(device.GetParity()));
    writer.WriteInt16(static_cast<int16_t>(device.GetFlowControl()));
    return record;
}

std::string QVXCardioContController::DriverErrorText(int32_t code)
{
    switch (code)
    {
    case QVX_ERGOMETER_ERROR_COMMAND_RUNNING:
        return "SetSpeed command still running.";
    case QVX_ERGOMETER_ERROR_DATA_FORMAT:
        return "Incorrct data format.";
    case QVX_ERGOMETER_ERROR_NOT_RESPONDING:
        return "Device not responding.";
    default:
        return "";
    }
}

// The error text is looked up first, although lParam is an error code only in some messages; the
// branches that accept a reading ignore it. deviceStopped is cleared on every call and can become
// true only in the status branch.
std::string QVXCardioContController::HandleNotification(QVXErgometerController* ergometer, bool running,
                                                        uint32_t message, int32_t wParam, int32_t lParam,
                                                        bool& deviceStopped)
{
    deviceStopped = false;
    // Errors are shown only while the ergometer runs.
    const std::string errorText = running ? DriverErrorText(lParam) : std::string();
    switch (message)
    {
    case QVX_ERGOMETER_SPEED_READING:
    case QVX_ERGOMETER_GRADE_READING:
    {
        const int channel = message == QVX_ERGOMETER_SPEED_READING ? 0 : 1;
        if (ergometer == nullptr)
            return "";
        if (wParam == 0 && running)
        {
            ergometer->SetMeasured(channel, lParam);
            return "";
        }
        // A failed speed or grade request leaves the last reading as it was, unlike load and
        // cadence below.
        return errorText;
    }
    case QVX_ERGOMETER_DEVICE_STATUS:
        deviceStopped = lParam == QVX_ERGOMETER_STATUS_STOPPED;
        return "";
    case QVX_ERGOMETER_SPEED_COMMAND_ERROR:
    case QVX_ERGOMETER_GRADE_COMMAND_ERROR:
        return wParam == 1 ? errorText : std::string();
    case QVX_ERGOMETER_LOAD_READING:
    case QVX_ERGOMETER_CADENCE_READING:
    {
        const int channel = message == QVX_ERGOMETER_LOAD_READING ? 0 : 1;
        if (ergometer == nullptr)
            return errorText;
        if (wParam == 0 && running)
        {
            ergometer->SetMeasured(channel, lParam);
            return "";
        }
        // Zero replaces the old value, so a stale load or cadence is not shown as current. Going
        // through SetMeasured also marks the request as answered, which lets the bike send the
        // next one. A good reading that arrives while not running ends here too.
        ergometer->SetMeasured(channel, 0);
        return errorText;
    }
    default:
        return "";
    }
}

// The two refusals and a failed load can return directly, because the old driver was already
// cleared at the top and nothing new has been bound. Once binding has begun, a failure or an
// exception falls through to the cleanup at the end.
bool QVXCardioContController::LoadDriver(const std::string& executablePath, int comPort,
                                         QVXErgometerDriverNotify notify, void* notifyContext,
                                         const std::vector<EntryPoint>& familyEntries,
                                         const char* loadFailureFormat)
{
    // The old library goes first, and the pointers into it are cleared straight after; left in
    // place, they would lead into unloaded code.
    FreeDriver();
    ForgetEntryPoints(familyEntries);
    m_notify = notify;
    m_notifyContext = notifyContext;
    // The name comes from the database: it may only name a file of the
    // driver folder.
    if (!QVXErgometerDriverLibrary::IsBareFileName(m_device.GetDLL()))
    {
        QVX_REPORT(
            "Driver file name refused: \"%s\". A driver is named by its file alone, in the driver folder.",
            m_device.GetDLL().c_str());
        return false;
    }
    if (!QVXErgometerDriverLibrary::IsAbsoluteFolder(executablePath))
    {
        QVX_REPORT("Driver folder refused: \"%s\". Drivers load only from the program's own folder.",
                   executablePath.c_str());
        return false;
    }
    const std::string file = QVXErgometerDriverLibrary::DriverPath(executablePath, m_device.GetDLL());
    try
    {
        std::string reason;
        if (!m_library.Load(file, reason))
        {
            QVX_REPORT(loadFailureFormat, file.c_str());
            return false;
        }
        if (BindAndInitialise(file, comPort, familyEntries))
            return true;
    }
    catch (...)
    {
        QVX_REPORT("Failure initializing driver: %s.", file.c_str());
    }
    ForgetEntryPoints(familyEntries);
    FreeDriver();
    return false;
}

bool QVXCardioContController::BindAndInitialise(const std::string& file, int comPort,
                                                const std::vector<EntryPoint>& familyEntries)
{
    std::vector<EntryPoint> entries = {
        {"InitLib", reinterpret_cast<void**>(&m_InitLib), true},
        {"WhatDevice", reinterpret_cast<void**>(&m_WhatDevice), true},
        {"InitializeSerial", reinterpret_cast<void**>(&m_InitializeSerial), true},
        {"Start", reinterpret_cast<void**>(&m_Start), true},
        {"Stop", reinterpret_cast<void**>(&m_Stop), true},
        {"Reset", reinterpret_cast<void**>(&m_Reset), false},
    };
    entries.insert(entries.end(), familyEntries.begin(), familyEntries.end());
    bool allBound = true;
    // The loop runs on after a missing name, so every target ends up holding either an address
    // from this library or null, never a leftover. A missing optional entry does not fail the
    // load.
    for (const EntryPoint& entry : entries)
    {
        *entry.target = m_library.Symbol(entry.name);
        if (*entry.target == nullptr && entry.required)
            allBound = false;
    }
    if (!allBound)
    {
        QVX_REPORT("Failure getting pointers to library functions: %s.", file.c_str());
        return false;
    }
    // InitLib gets the callback before the serial port is opened, so the driver can already report
    // while the port is being set up.
    if (!IsSuccess(m_InitLib(m_notify, m_notifyContext)))
    {
        QVX_REPORT("Failure initializing library: %s.", file.c_str());
        return false;
    }
    m_WhatDevice();
    // The record is a local, so the pointer given to the driver is valid only until this method
    // returns.
    const SerialRecord record = BuildSerialRecord(comPort, m_device);
    if (!IsSuccess(m_InitializeSerial(record.data())))
    {
        QVX_REPORT("Failure initializing serial port %d.", comPort);
        return false;
    }
    return true;
}

// Clears only the derived class's pointers; FreeDriver clears the shared ones, as it has no list
// of the others.
void QVXCardioContController::ForgetEntryPoints(const std::vector<EntryPoint>& familyEntries)
{
    for (const EntryPoint& entry : familyEntries)
        *entry.target = nullptr;
}

// Also runs before the very first load, when there is no library to free.
void QVXCardioContController::FreeDriver()
{
    m_library.Free();
    m_InitLib = nullptr;
    m_WhatDevice = nullptr;
    m_InitializeSerial = nullptr;
    m_Start = nullptr;
    m_Stop = nullptr;
    m_Reset = nullptr;
}
