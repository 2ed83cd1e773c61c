#include "QVXUsbSerialPorts.h"

#include <gtest/gtest.h>

// No instrument is attached here: the listing must still run through the
// system's device list and answer only complete entries.
TEST(QVXUsbSerialPortsTest, ListsOnlyPortsWithADeviceNode)
{
    for (const QVXUsbSerialPort& port : QVXListUsbSerialPorts())
    {
        EXPECT_FALSE(port.devNode.empty());
        EXPECT_GE(port.interfaceNumber, -1);
    }
}
