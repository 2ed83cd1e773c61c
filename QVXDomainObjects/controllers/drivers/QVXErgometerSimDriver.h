#pragma once

// What the simulated treadmill and bike drivers share: their state, a log
// of the calls they received, the notifications they post and the entry
// points that differ only by the device a driver describes in Device().
// Each driver library holds its own copy.

#include "QVXErgometerDriverApi.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#define QVX_SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
struct SimDriver
{
    std::mutex mutex;
    std::string calls;
    std::map<std::string, int32_t> options;
    QVXErgometerDriverNotify notify = nullptr;
    void* context = nullptr;
    bool started = false;
    // Speed or load, grade or cadence, in the driver's units.
    int32_t value0 = 0;
    int32_t value1 = 0;
};

SimDriver& Sim()
{
    static SimDriver driver;
    return driver;
}

__attribute__((format(printf, 1, 2))) void NoteCall(const char* format, ...)
{
    char line[128];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::lock_guard<std::mutex> lock(Sim().mutex);
    Sim().calls += line;
    Sim().calls += '\n';
}

int32_t Option(const char* name, int32_t fallback = 0)
{
    std::lock_guard<std::mutex> lock(Sim().mutex);
    const auto found = Sim().options.find(name);
    return found == Sim().options.end() ? fallback : found->second;
}

// Posts outside the lock: the receiver may call the driver again.
void Post(uint32_t message, int32_t wParam, int32_t lParam)
{
    QVXErgometerDriverNotify notify = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(Sim().mutex);
        notify = Sim().notify;
        context = Sim().context;
    }
    if (notify != nullptr)
        notify(context, message, wParam, lParam);
}

void PostReading(uint32_t message, int32_t value)
{
    if (Option("silent") == 0)
        Post(message, 0, value);
}

// A set-point command: keeps the value in one of the two channels.
[[maybe_unused]] int32_t SetValue(int32_t SimDriver::*channel, int32_t value)
{
    std::lock_guard<std::mutex> lock(Sim().mutex);
    Sim().*channel = value;
    return 1;
}

// A reading request: answers the channel's value as a posted reading.
[[maybe_unused]] int32_t RequestReading(int32_t SimDriver::*channel, uint32_t message)
{
    int32_t value = 0;
    {
        std::lock_guard<std::mutex> lock(Sim().mutex);
        value = Sim().*channel;
    }
    PostReading(message, value);
    return 1;
}

} // namespace

// What tells the two devices apart; each driver defines Device(), which its
// library's hidden visibility keeps to itself.
struct SimDevice
{
    int32_t deviceCode = 0;
    // A bike's second value is its cadence: this while started, 0 once
    // stopped. A treadmill's is its grade, which a stop keeps.
    bool secondValueIsCadence = false;
    int32_t startedCadence = 0;
};
const SimDevice& Device();

namespace
{
int32_t ReadSerialRecord(const uint8_t* record)
{
    if (record == nullptr)
        return 0;
    const int32_t port = record[0] | (record[1] << 8);
    const int32_t baud = record[2] | (record[3] << 8) | (record[4] << 16) | (record[5] << 24);
    NoteCall("InitializeSerial %d %d", port, baud);
    return Option("fail-serial") != 0 ? 0 : 1;
}
} // namespace

// Driver entry points both families share.
QVX_SIM_EXPORT int32_t WhatDevice()
{
    NoteCall("WhatDevice");
    return Device().deviceCode;
}

QVX_SIM_EXPORT int32_t Start(int32_t deviceCode)
{
    NoteCall("Start %d", deviceCode);
    const int32_t result = Option("start-result");
    if (result == 0)
    {
        std::lock_guard<std::mutex> lock(Sim().mutex);
        Sim().started = true;
        if (Device().secondValueIsCadence)
            Sim().value1 = Device().startedCadence;
    }
    return result;
}

QVX_SIM_EXPORT int32_t Stop(int32_t deviceCode)
{
    NoteCall("Stop %d", deviceCode);
    {
        std::lock_guard<std::mutex> lock(Sim().mutex);
        Sim().started = false;
        Sim().value0 = 0;
        if (Device().secondValueIsCadence)
            Sim().value1 = 0;
    }
    Post(QVX_ERGOMETER_DEVICE_STATUS, 0, QVX_ERGOMETER_STATUS_STOPPED);
    return 1;
}

#ifndef QVX_SIM_WITHOUT_RESET
QVX_SIM_EXPORT int32_t Reset()
{
    NoteCall("Reset");
    return 1;
}
#endif

QVX_SIM_EXPORT int32_t InitLib(QVXErgometerDriverNotify notify, void* context)
{
    NoteCall("InitLib");
    if (Option("fail-initlib") != 0)
        return 0;
    std::lock_guard<std::mutex> lock(Sim().mutex);
    Sim().notify = notify;
    Sim().context = context;
    return 1;
}

QVX_SIM_EXPORT int32_t InitializeSerial(const uint8_t* serialRecord)
{
    return ReadSerialRecord(serialRecord);
}

// For tests: set an option ("silent": post no readings; "fail-initlib",
// "fail-serial": refuse those calls; "start-result": what Start answers),
// or "reset" to forget every call, option and reading.
QVX_SIM_EXPORT void QVXErgometerSimControl(const char* option, int32_t value)
{
    std::lock_guard<std::mutex> lock(Sim().mutex);
    if (std::strcmp(option, "reset") == 0)
    {
        Sim().calls.clear();
        Sim().options.clear();
        Sim().notify = nullptr;
        Sim().context = nullptr;
        Sim().started = false;
        Sim().value0 = 0;
        Sim().value1 = 0;
        return;
    }
    Sim().options[option] = value;
}

// For tests: the calls received so far, one per line; answers the length
// of the whole text and copies what fits.
QVX_SIM_EXPORT int32_t QVXErgometerSimCalls(char* buffer, int32_t size)
{
    std::lock_guard<std::mutex> lock(Sim().mutex);
    if (buffer != nullptr && size > 0)
        std::snprintf(buffer, size_t(size), "%s", Sim().calls.c_str());
    return int32_t(Sim().calls.size());
}
