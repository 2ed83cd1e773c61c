/*
 * Tests how a USB serial port is picked by its identity and then opened. The look-up is tried on
 * hand-made port lists; opening is tried with a replaced port lister that names a pseudo-terminal,
 * so no USB device is needed.
 */
#include "QVXUSBSerialComm.h"

#include "QVXPtyInstrument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Builds a port that matches in every respect, so a test can spoil a single field and know that
// this field caused the refusal.
QVXUsbSerialPort Bridge(const std::string& node, const std::string& product)
{
    QVXUsbSerialPort port;
    port.devNode = node;
    port.vendorId = QVXUSBSerialComm::BridgeVendorId;
    port.productId = QVXUSBSerialComm::BridgeProductId;
    port.interfaceNumber = 0;
    port.driver = QVXUSBSerialComm::BridgeDriver;
    port.product = product;
    return port;
}
} // namespace

TEST(QVXUSBSerialCommTest, OnlyTheBridgeWithTheInstrumentsIdentityMatches)
{
    // Five entries each differ from the wanted port in one field. The sixth matches and has a node
    // of its own, so the result shows which entry was picked.
    std::vector<QVXUsbSerialPort> ports(6, Bridge("/dev/ttyUSB0", "Analyzer"));
    ports[0].vendorId = 0x0403;
    ports[1].productId = 0xEA61;
    ports[2].interfaceNumber = 1;
    ports[3].driver = "ftdi_sio";
    ports[4].product = "Analyzer 2";
    ports[5].devNode = "/dev/ttyUSB5";
    EXPECT_EQ(QVXUSBSerialComm::FindBridgePort(ports, "Analyzer"), "/dev/ttyUSB5");
    // Without the sixth entry, only near misses are left.
    ports.pop_back();
    EXPECT_EQ(QVXUSBSerialComm::FindBridgePort(ports, "Analyzer"), "");
    // The fifth entry was wrong only in its product text, so asking for that text finds it under
    // the node it shares with the others.
    EXPECT_EQ(QVXUSBSerialComm::FindBridgePort(ports, "Analyzer 2"), "/dev/ttyUSB0");
    EXPECT_EQ(QVXUSBSerialComm::FindBridgePort(ports, "Analyzer "), ""); // the whole text, no more
    EXPECT_EQ(QVXUSBSerialComm::FindBridgePort({}, "Analyzer"), "");
    std::vector<QVXUsbSerialPort> two{Bridge("/dev/ttyUSB3", "Analyzer"), Bridge("/dev/ttyUSB1", "Analyzer")};
    // With two matches the first in the list wins, not the lowest node name.
    EXPECT_EQ(QVXUSBSerialComm::FindBridgePort(two, "Analyzer"), "/dev/ttyUSB3");
}

TEST(QVXUSBSerialCommTest, OpensThePortTheLookUpFindsAndFailsWithoutOne)
{
    // Declared before the ports because their listers refer to it and ask for its path when
    // called.
    QVXPtyInstrument instrument;
    ASSERT_TRUE(instrument.IsReady());
    QVXUSBSerialComm port;
    port.SetPortLister(
        [&] { return std::vector<QVXUsbSerialPort>{Bridge(instrument.GetPortPath(), "Analyzer")}; });
    ASSERT_TRUE(port.Open(0, "Analyzer"));
    EXPECT_TRUE(port.Write(reinterpret_cast<const uint8_t*>("A"), 1));
    EXPECT_TRUE(port.GetDescription().ends_with(" " + instrument.GetPortPath()));
    port.Close();

    QVXUSBSerialComm other;
    other.SetPortLister(
        [&] { return std::vector<QVXUsbSerialPort>{Bridge(instrument.GetPortPath(), "Analyzer")}; });
    // The listed port exists and could be opened; only the product text rules it out, and the
    // failed call must leave the object closed.
    EXPECT_FALSE(other.Open(0, "Weather"));
    EXPECT_FALSE(other.IsOpen());
}
