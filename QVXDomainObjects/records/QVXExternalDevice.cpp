/*
 * Empties an external device record, including its channels, for construction and for reuse
 * through the same Clear.
 */
#include "QVXExternalDevice.h"

QVXExternalDevice::QVXExternalDevice()
{
    Clear();
}

void QVXExternalDevice::Clear()
{
    m_ID = 0;
    m_name.clear();
    m_type = 0;
    m_channels.Clear();
    m_DLL.clear();
    m_baudRate = 0;
    m_dataBits = 0;
    m_stopBits = 0;
    m_parity = 0;
    m_flowControl = 0;
    QVXDomainObject::Clear();
}
