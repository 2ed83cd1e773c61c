/*
 * Checks how a USB bridge is picked from a list of ports and then opened. The choice compares the
 * ids, interface, driver and product text of each listed port and yields its device node, or an
 * empty text when none fits. For opening, a lister supplied by the test stands in for the system's
 * ports and leads to a simulated instrument; identity and lister are set before Open.
 */
#include "QVXUSBSerialComm.h"

#include "QVXPtyInstrument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Made-up identities: the real ones come from the settings.
constexpr int VENDOR = 0xFFF0;
constexpr int PRODUCT = 0x0001;

// Builds a port that matches in every field compared, so a test can spoil a single field and know
// that it caused the refusal.
QVXUsbSerialPort Bridge(const std::string& node, const std::string& product)
{
    QVXUsbSerialPort port;
    port.devNode = node;
    port.vendorId = VENDOR;
    port.productId = PRODUCT;
    port.interfaceNumber = 0;
    port.driver = QVXUSBSerialComm::BridgeDriver;
    port.product = product;
    return port;
}
} // namespace

TEST(QVXUSBSerialCommTest, OnlyTheBridgeWithTheInstrumentsIdentityMatches)
{
    // Ports 0 to 4 each differ from the wanted bridge in one field. Port 5 differs in its node
    // alone, which isn't compared but shows which port was picked.
    std::vector<QVXUsbSerialPort> ports(6, Bridge("/dev/ttyUSB0", "Analyzer"));
    ports[0].vendorId = 0xFFF1;
    ports[1].productId = 0x0002;
    ports[2].interfaceNumber = 1;
    ports[3].driver = "ftdi_sio";
    ports[4].product = "Analyzer 2";
    ports[5].devNode = "/dev/ttyUSB5";
    EXPECT_EQ(QVXUSBSerialComm::FindBridgePort(ports, "Analyzer", VENDOR, PRODUCT), "/dev/ttyUSB5");
    ports.pop_back();
    EXPECT_EQ(QVXUSBSerialComm::FindBridgePort(ports, "Analyzer", VENDOR, PRODUCT), "");
    // Port 4, turned down above for its product text, is the match once that text is asked for.
    EXPECT_EQ(QVXUSBSerialComm::FindBridgePort(ports, "Analyzer 2", VENDOR, PRODUCT), "/dev/ttyUSB0");
    EXPECT_EQ(QVXUSBSerialComm::FindBridgePort(ports, "Analyzer ", VENDOR, PRODUCT),
              ""); // the whole text, no more
    EXPECT_EQ(QVXUSBSerialComm::FindBridgePort({}, "Analyzer", VENDOR, PRODUCT), "");
    std::vector<QVXUsbSerialPort> two{Bridge("/dev/ttyUSB3", "Analyzer"), Bridge("/dev/ttyUSB1", "Analyzer")};
    // With two matches the first in the list wins, not the lowest device number.
    EXPECT_EQ(QVXUSBSerialComm::FindBridgePort(two, "Analyzer", VENDOR, PRODUCT), "/dev/ttyUSB3");
}

TEST(QVXUSBSerialCommTest, OpensThePortTheLookUpFindsAndFailsWithoutOne)
{
    QVXPtyInstrument instrument;
    ASSERT_TRUE(instrument.IsReady());
    QVXUSBSerialComm port;
    port.SetBridgeIdentity(VENDOR, PRODUCT);
    port.SetPortLister(
        [&] { return std::vector<QVXUsbSerialPort>{Bridge(instrument.GetPortPath(), "Analyzer")}; });
    ASSERT_TRUE(port.Open(0, "Analyzer"));
    EXPECT_TRUE(port.Write(reinterpret_cast<const uint8_t*>("A"), 1));
    EXPECT_TRUE(port.GetDescription().ends_with(" " + instrument.GetPortPath()));
    port.Close();

    QVXUSBSerialComm other;
    other.SetBridgeIdentity(VENDOR, PRODUCT);
    other.SetPortLister(
        [&] { return std::vector<QVXUsbSerialPort>{Bridge(instrument.GetPortPath(), "Analyzer")}; });
    // The first port has been closed and the device is free, so the product name is what makes
    // this opening fail.
    EXPECT_FALSE(other.Open(0, "Weather"));
    EXPECT_FALSE(other.IsOpen());

    // Without an identity from the settings no bridge is looked for.
    QVXUSBSerialComm unset;
    unset.SetPortLister(
        [&] { return std::vector<QVXUsbSerialPort>{Bridge(instrument.GetPortPath(), "Analyzer")}; });
    EXPECT_FALSE(unset.Open(0, "Analyzer"));
}
