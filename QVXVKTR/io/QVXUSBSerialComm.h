#pragma once

#include "QVXSerialComm.h"
#include "QVXUsbSerialPorts.h"

#include <functional>
#include <string>
#include <vector>

// A serial port behind the analyzer's USB serial bridge, found by the
// bridge's USB identity instead of a port number: vendor and product id,
// interface 0, the bridge's driver, and a product text equal to the port's
// description (the instrument's display name).
class QVXUSBSerialComm : public QVXSerialComm
{
public:
    // The bridge's identity comes from the settings; until it is set no
    // port matches.
    static constexpr int NoIdentity = -1;
    static constexpr const char* BridgeDriver = "cp210x";

    using PortLister = std::function<std::vector<QVXUsbSerialPort>()>;

    QVXUSBSerialComm();
    ~QVXUSBSerialComm() override;

    // False when no bridge matches; a device path set by the caller is
    // opened as it is.
    bool OpenDevice() override;

    // The device node of the first port that matches; empty when none does.
    static std::string FindBridgePort(const std::vector<QVXUsbSerialPort>& ports,
                                      const std::string& description, int vendorId, int productId);
    // Where the ports come from: the system's USB devices, or a list a test
    // gives.
    void SetPortLister(PortLister lister) { m_lister = std::move(lister); }
    // The bridge's USB identity to look for; -1 matches no port.
    void SetBridgeIdentity(int vendorId, int productId)
    {
        m_vendorId = vendorId;
        m_productId = productId;
    }

private:
    PortLister m_lister;
    int m_vendorId = NoIdentity;
    int m_productId = NoIdentity;
};
