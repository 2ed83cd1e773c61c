#pragma once

#include "QVXCollectionOf.h"
#include "QVXExternalDevice.h"

#include <cstdint>

// The external devices of a workstation, each held with its channels.
class QVXExternalDeviceCollection : public QVXCollectionOf<QVXExternalDevice>
{
public:
    QVXExternalDeviceCollection() : QVXCollectionOf("external device") {}

    // The first device in index order with this id; null when there is none.
    QVXExternalDevice* FindByID(int32_t ID);
    const QVXExternalDevice* FindByID(int32_t ID) const;
};
