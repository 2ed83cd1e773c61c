// A simulated treadmill driver: it keeps the commanded speed and grade and
// answers each request with them at once.
#include "QVXErgometerSimDriver.h"

QVX_SIM_EXPORT int32_t WhatDevice()
{
    NoteCall("WhatDevice");
    return QVX_ERGOMETER_DEVICE_TREADMILL;
}

QVX_SIM_EXPORT int32_t Start(int32_t deviceCode)
{
    NoteCall("Start %d", deviceCode);
    const int32_t result = Option("start-result");
    if (result == 0)
    {
        std::lock_guard<std::mutex> lock(Sim().mutex);
        Sim().started = true;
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

QVX_SIM_EXPORT int32_t SetSpeed(int32_t speed)
{
    NoteCall("SetSpeed %d", speed);
    return SetValue(&SimDriver::value0, speed);
}

QVX_SIM_EXPORT int32_t GetSpeed()
{
    NoteCall("GetSpeed");
    return RequestReading(&SimDriver::value0, QVX_ERGOMETER_SPEED_READING);
}

QVX_SIM_EXPORT int32_t SetElevation(int32_t grade)
{
    NoteCall("SetElevation %d", grade);
    return SetValue(&SimDriver::value1, grade);
}

QVX_SIM_EXPORT int32_t GetElevation()
{
    NoteCall("GetElevation");
    return RequestReading(&SimDriver::value1, QVX_ERGOMETER_GRADE_READING);
}

#ifndef QVX_SIM_WITHOUT_MINMAX_SPEED
QVX_SIM_EXPORT int32_t GetMinMaxSpeed()
{
    NoteCall("GetMinMaxSpeed");
    return 0;
}
#endif

QVX_SIM_EXPORT int32_t GetMinMaxElevation()
{
    NoteCall("GetMinMaxElevation");
    return 0;
}

QVX_SIM_EXPORT int32_t SetMinMaxSpeed(int32_t minimum, int32_t maximum)
{
    NoteCall("SetMinMaxSpeed %d %d", minimum, maximum);
    return 1;
}

QVX_SIM_EXPORT int32_t SetMinMaxElevation(int32_t minimum, int32_t maximum)
{
    NoteCall("SetMinMaxElevation %d %d", minimum, maximum);
    return 1;
}
