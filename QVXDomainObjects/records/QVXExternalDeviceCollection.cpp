/*
 * Finds a device by its id with a linear scan.
 */
#include "QVXExternalDeviceCollection.h"

#include <utility>

QVXExternalDevice* QVXExternalDeviceCollection::FindByID(int32_t ID)
{
    // Dropping const is sound here: this overload runs on a non-const collection.
    return const_cast<QVXExternalDevice*>(std::as_const(*this).FindByID(ID));
}

const QVXExternalDevice* QVXExternalDeviceCollection::FindByID(int32_t ID) const
{
    for (const QVXExternalDevice& device : GetItems())
    {
        if (device.GetID() == ID)
            return &device;
    }
    return nullptr;
}
