/*
 * Opens the serial port of a USB bridge by searching the listed ports for its identity and passing
 * the device node found to the inherited open; a preset device path skips the search.
 */
#include "QVXUSBSerialComm.h"

QVXUSBSerialComm::QVXUSBSerialComm() : m_lister(QVXListUsbSerialPorts) {}

QVXUSBSerialComm::~QVXUSBSerialComm() = default;

std::string QVXUSBSerialComm::FindBridgePort(const std::vector<QVXUsbSerialPort>& ports,
                                             const std::string& description, int vendorId, int productId)
{
    // The first match in list order wins, and a match without a device node is passed over.
    for (const QVXUsbSerialPort& port : ports)
        if (port.vendorId == vendorId && port.productId == productId && port.interfaceNumber == 0 &&
            port.driver == BridgeDriver && port.product == description && !port.devNode.empty())
            return port.devNode;
    return std::string();
}

bool QVXUSBSerialComm::OpenDevice()
{
    if (!GetDevicePath().empty())
        return QVXSerialComm::OpenDevice();
    // Without a lister the list is empty, so the opening fails.
    std::string path = FindBridgePort(m_lister ? m_lister() : std::vector<QVXUsbSerialPort>(),
                                      GetDescription(), m_vendorId, m_productId);
    return !path.empty() && OpenPath(path);
}
