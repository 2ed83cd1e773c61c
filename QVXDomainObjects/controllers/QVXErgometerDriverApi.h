#pragma once

// The C interface between the suite and a treadmill or bike driver library.
// A driver is a shared library in the suite's driver folder that exports
// the entry points below by name, with C linkage. It owns the serial link
// to its device; readings and errors come back as notifications through
// the procedure given to InitLib, possibly from a thread of the driver.
//
// Every argument and result is 32 bits; a "flag" result is non-zero for
// success (only its low byte counts).

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    // Where a driver posts: the context given to InitLib, the message, and its
    // two parameters. It may run on a thread of the driver: a receiver hands
    // the notification to its own thread (a queued signal) instead of calling
    // the ergometer from there.
    typedef void (*QVXErgometerDriverNotify)(void* context, uint32_t message, int32_t wParam, int32_t lParam);

    // Notifications. wParam 0 carries a reading in lParam; any other wParam an
    // error code in lParam.
    enum
    {
        QVX_ERGOMETER_NOTIFY_BASE = 0x0400,
        QVX_ERGOMETER_SPEED_READING = QVX_ERGOMETER_NOTIFY_BASE + 3001, // thousandths of km/h
        QVX_ERGOMETER_GRADE_READING = QVX_ERGOMETER_NOTIFY_BASE + 3002, // tenths of a percent
        QVX_ERGOMETER_DEVICE_STATUS = QVX_ERGOMETER_NOTIFY_BASE + 3005, // lParam: status code
        QVX_ERGOMETER_SPEED_COMMAND_ERROR = QVX_ERGOMETER_NOTIFY_BASE + 3006,
        QVX_ERGOMETER_GRADE_COMMAND_ERROR = QVX_ERGOMETER_NOTIFY_BASE + 3007,
        QVX_ERGOMETER_LOAD_READING = QVX_ERGOMETER_NOTIFY_BASE + 3008,   // watts
        QVX_ERGOMETER_CADENCE_READING = QVX_ERGOMETER_NOTIFY_BASE + 3009 // rpm
    };

    // Device status 256: the device has stopped.
    enum
    {
        QVX_ERGOMETER_STATUS_STOPPED = 256
    };

    // Driver error codes that the screen shows.
    enum
    {
        QVX_ERGOMETER_ERROR_COMMAND_RUNNING = 4,
        QVX_ERGOMETER_ERROR_DATA_FORMAT = 16,
        QVX_ERGOMETER_ERROR_NOT_RESPONDING = 32
    };

    // Device codes for Start and Stop.
    enum
    {
        QVX_ERGOMETER_DEVICE_BIKE = 2,
        QVX_ERGOMETER_DEVICE_TREADMILL = 16
    };

    // Start's result for a device that did not start.
    enum
    {
        QVX_ERGOMETER_START_FAILED = 2
    };

    // The serial settings record given to InitializeSerial: 14 bytes, packed,
    // little-endian: port (2), baud rate (4), data bits (2), stop bits (2),
    // parity (2), flow control (2).
    enum
    {
        QVX_ERGOMETER_SERIAL_RECORD_SIZE = 14
    };

    // Both families.
    typedef int32_t (*QVXErgometerInitLib)(QVXErgometerDriverNotify notify, void* context);
    typedef int32_t (*QVXErgometerWhatDevice)(void);
    typedef int32_t (*QVXErgometerInitializeSerial)(const uint8_t* serialRecord);
    typedef int32_t (*QVXErgometerStart)(int32_t deviceCode);
    typedef int32_t (*QVXErgometerStop)(int32_t deviceCode);
    typedef int32_t (*QVXErgometerReset)(void);

    // Treadmill family: speeds in thousandths of km/h, grades in tenths of a
    // percent.
    typedef int32_t (*QVXErgometerSetSpeed)(int32_t speed);
    typedef int32_t (*QVXErgometerGetSpeed)(void);
    typedef int32_t (*QVXErgometerSetElevation)(int32_t grade);
    typedef int32_t (*QVXErgometerGetElevation)(void);
    typedef int32_t (*QVXErgometerGetMinMaxSpeed)(void);
    typedef int32_t (*QVXErgometerGetMinMaxElevation)(void);
    typedef int32_t (*QVXErgometerSetMinMaxSpeed)(int32_t minimum, int32_t maximum);
    typedef int32_t (*QVXErgometerSetMinMaxElevation)(int32_t minimum, int32_t maximum);

    // Bike family: loads in whole watts.
    typedef int32_t (*QVXErgometerSetLoad)(int32_t watts);
    typedef int32_t (*QVXErgometerGetLoad)(void);
    typedef int32_t (*QVXErgometerGetRPM)(void);
    typedef int32_t (*QVXErgometerGetMinMaxWatt)(void);
    typedef int32_t (*QVXErgometerSetMinMaxWatt)(int32_t minimum, int32_t maximum);

#ifdef __cplusplus
}
#endif
