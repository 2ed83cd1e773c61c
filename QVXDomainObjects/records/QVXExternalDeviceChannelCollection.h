#pragma once

#include "QVXCollectionOf.h"
#include "QVXExternalDeviceChannel.h"

// The channels of one external device; its owner key is the device's id as
// decimal text. Copies hold their own channels.
class QVXExternalDeviceChannelCollection : public QVXCollectionOf<QVXExternalDeviceChannel>
{
public:
    QVXExternalDeviceChannelCollection() : QVXCollectionOf("external device channel") {}
};
