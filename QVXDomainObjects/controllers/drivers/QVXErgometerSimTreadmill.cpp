// A simulated treadmill driver: it keeps the commanded speed and grade and
// answers each request with them at once.
#include "QVXErgometerSimDriver.h"

// The static is built once on first use, so the reference handed out stays valid for as long as
// the library is loaded.
const SimDevice& Device()
{
    static const SimDevice treadmill{QVX_ERGOMETER_DEVICE_TREADMILL, false, 0};
    return treadmill;
}

// Speed is a whole number of thousandths, 6.0 arriving as 6000, and shares value0 with GetSpeed.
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

// Grade comes in tenths, 25.0 as 250, not in thousandths as speed does.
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

// The limits are logged but not stored, so no later command can be held to them here.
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
