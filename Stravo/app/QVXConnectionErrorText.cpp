/*
 * Picks the caller's usual text, or a port-in-use message naming the devices; without hardware the
 * usual text stands.
 */
#include "QVXConnectionErrorText.h"

#include "QVXVKTRBoss.h"

std::string QVXConnectionErrorText(const QVXVKTRBoss* hardware, int deviceMask, const std::string& usual)
{
    if (hardware == nullptr || !hardware->IsDevicePortInUse(deviceMask))
        return usual;
    return "In use by another program:\n" + hardware->GetDeviceNames(deviceMask) +
           "Close that program and try again.";
}
