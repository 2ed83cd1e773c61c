#include "QVXExternalDeviceChannel.h"

#include <string>

QVXExternalDeviceChannel::QVXExternalDeviceChannel()
{
    Clear();
}

void QVXExternalDeviceChannel::Clear()
{
    // An empty text unsets the key and leaves its text as it was.
    m_key.SetKey(std::string());
    m_paramsDefID = 0;
    m_min = 0.0;
    m_max = 0.0;
    m_unitsPerVolt = 0.0;
    m_IOMode = 1;
    QVXDomainObject::Clear();
}
