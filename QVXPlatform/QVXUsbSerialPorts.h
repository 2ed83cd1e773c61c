#pragma once

#include <string>
#include <vector>

// A serial port that a USB device offers, with the identity of the device
// and of the interface the port belongs to.
struct QVXUsbSerialPort
{
    std::string devNode; // /dev/ttyUSB0 ...
    int vendorId = 0;
    int productId = 0;
    int interfaceNumber = -1;
    std::string driver;  // the kernel driver of the interface
    std::string product; // the device's product text
};

// The USB serial ports present now, in the order the system lists them;
// empty when the device list cannot be read.
std::vector<QVXUsbSerialPort> QVXListUsbSerialPorts();
