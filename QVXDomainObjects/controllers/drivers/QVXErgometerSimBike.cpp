// A simulated bike driver: it keeps the commanded load and answers each
// request at once; a started bike is pedalled at 60 rpm.
#include "QVXErgometerSimDriver.h"

namespace
{
constexpr int32_t PEDALLING_RPM = 60;
} // namespace

const SimDevice& Device()
{
    static const SimDevice bike{QVX_ERGOMETER_DEVICE_BIKE, true, PEDALLING_RPM};
    return bike;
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
