// A simulated bike driver: it keeps the commanded load and answers each
// request at once; a started bike is pedalled at 60 rpm.
#include "QVXErgometerSimDriver.h"

namespace
{
constexpr int32_t PEDALLING_RPM = 60;
}

QVX_SIM_EXPORT int32_t WhatDevice()
{
    NoteCall("WhatDevice");
    return QVX_ERGOMETER_DEVICE_BIKE;
}

QVX_SIM_EXPORT int32_t Start(int32_t deviceCode)
{
    NoteCall("Start %d", deviceCode);
    const int32_t result = Option("start-result");
    if (result == 0)
    {
        std::lock_guard<std::mutex> lock(Sim().mutex);
        Sim().started = true;
        Sim().value1 = PEDALLING_RPM;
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
        Sim().value1 = 0;
    }
    Post(QVX_ERGOMETER_DEVICE_STATUS, 0, QVX_ERGOMETER_STATUS_STOPPED);
    return 1;
}

QVX_SIM_EXPORT int32_t Reset()
{
    NoteCall("Reset");
    return 1;
}

QVX_SIM_EXPORT int32_t SetLoad(int32_t watts)
{
    NoteCall("SetLoad %d", watts);
    return SetValue(&SimDriver::value0, watts);
}

QVX_SIM_EXPORT int32_t GetLoad()
{
    NoteCall("GetLoad");
    return RequestReading(&SimDriver::value0, QVX_ERGOMETER_LOAD_READING);
}

QVX_SIM_EXPORT int32_t GetRPM()
{
    NoteCall("GetRPM");
    return RequestReading(&SimDriver::value1, QVX_ERGOMETER_CADENCE_READING);
}

QVX_SIM_EXPORT int32_t GetMinMaxWatt()
{
    NoteCall("GetMinMaxWatt");
    return 0;
}

QVX_SIM_EXPORT int32_t SetMinMaxWatt(int32_t minimum, int32_t maximum)
{
    NoteCall("SetMinMaxWatt %d %d", minimum, maximum);
    return 1;
}
