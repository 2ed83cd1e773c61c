#pragma once

#include "QVXErgometerController.h"
#include "QVXErgometerDriverLibrary.h"
#include "QVXExternalDevice.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Common base of the ergometers driven through a driver library: loading
// and initialising the library, the entry points both families share, and
// what the screen does with the library's notifications.
class QVXCardioContController : public QVXErgometerController
{
public:
    using SerialRecord = std::array<uint8_t, QVX_ERGOMETER_SERIAL_RECORD_SIZE>;

    QVXCardioContController() = default;
    ~QVXCardioContController() override = default;

    // The serial settings for the driver: the port, then the device's
    // stored values (all but the baud rate truncated to 16 bits).
    static SerialRecord BuildSerialRecord(int comPort, const QVXExternalDevice& device);

    // The text shown for a driver error code; empty for codes not shown.
    static std::string DriverErrorText(int32_t code);

    // What the screen does with a notification of the ergometer's driver:
    // readings go to the ergometer while it runs (running = the screen's
    // ergometer state is 2). Answers the error text to show, empty for
    // none; deviceStopped tells that the device reported its stop.
    static std::string HandleNotification(QVXErgometerController* ergometer, bool running, uint32_t message,
                                          int32_t wParam, int32_t lParam, bool& deviceStopped);

    bool IsLibraryLoaded() const { return m_library.IsLoaded(); }

protected:
    struct EntryPoint
    {
        const char* name;
        void** target;
        bool required;
    };

    // Loads the device's driver and initialises it; reports and answers
    // false on any failure, with the library freed. loadFailureFormat takes
    // the file as its one argument.
    bool LoadDriver(const std::string& executablePath, int comPort, QVXErgometerDriverNotify notify,
                    void* notifyContext, const std::vector<EntryPoint>& familyEntries,
                    const char* loadFailureFormat);
    void FreeDriver();
    // Whether a flag result of the driver means success.
    static bool IsSuccess(int32_t flag) { return (flag & 0xFF) != 0; }

    QVXExternalDevice m_device;
    QVXErgometerDriverNotify m_notify = nullptr;
    void* m_notifyContext = nullptr;
    QVXErgometerInitLib m_InitLib = nullptr;
    QVXErgometerWhatDevice m_WhatDevice = nullptr;
    QVXErgometerInitializeSerial m_InitializeSerial = nullptr;
    QVXErgometerStart m_Start = nullptr;
    QVXErgometerStop m_Stop = nullptr;
    QVXErgometerReset m_Reset = nullptr;

private:
    bool BindAndInitialise(const std::string& file, int comPort,
                           const std::vector<EntryPoint>& familyEntries);
    void ForgetEntryPoints(const std::vector<EntryPoint>& familyEntries);

    QVXErgometerDriverLibrary m_library;
};
