/*
 * Maps a hardware type number to a newly built device object, which the caller owns through the
 * returned pointer. The switch settles the types that have a class of their own and those answered
 * with null. Whatever falls out of it is range-checked and becomes a QVXKTRVKTR.
 */
#include "QVXVKTRFactory.h"

#include "QVXAntSportVKTR.h"
#include "QVXBPVKTR.h"
#include "QVXBikeVKTR.h"
#include "QVXBrixVKTR.h"
#include "QVXKTRVKTR.h"
#include "QVXPelkVKTR.h"
#include "QVXPulseOxVKTR.h"
#include "QVXTMillVKTR.h"
#include "QVXVornVKTR.h"
#include "QVXWeathermanVKTR.h"
#include "QVXZarnVKTR.h"

namespace
{
constexpr int LAST_ANALYZER_TYPE = 65;
} // namespace

std::unique_ptr<QVXVKTR> QVXCreateVKTR(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int deviceIndex)
{
    switch (int(type))
    {
    case 14:
        return std::make_unique<QVXZarnVKTR>(type, port, deviceIndex);
    case 25:
        return std::make_unique<QVXPulseOxVKTR>(type, port, deviceIndex);
    case 29:
        return std::make_unique<QVXBrixVKTR>(type, port, deviceIndex);
    case 39:
        return std::make_unique<QVXVornVKTR>(type, port, deviceIndex);
    case 47:
        return std::make_unique<QVXBikeVKTR>(type, port, deviceIndex);
    case 48:
        return std::make_unique<QVXTMillVKTR>(type, port, deviceIndex);
    case 50:
        return std::make_unique<QVXWeathermanVKTR>(type, port, deviceIndex);
    case 54:
        return std::make_unique<QVXAntSportVKTR>(type, port, deviceIndex);
    case 56:
        return std::make_unique<QVXBPVKTR>(type, port, deviceIndex);
    case 36:
        return std::make_unique<QVXPelkVKTR>(type, port, deviceIndex);
    case 12:
    case 16:
    case 31:
    case 63:
    case 64:
        return nullptr;
    default:
        break;
    }
    // Only types without a case get here: 13 passes and yields a QVXKTRVKTR, while 0 and 66 yield
    // null. A new instrument type inside the range therefore needs its own case above.
    if (int(type) < 1 || int(type) > LAST_ANALYZER_TYPE)
        return nullptr;
    return std::make_unique<QVXKTRVKTR>(type, port, deviceIndex);
}
