/*
 * Finds the tty devices that sit on a USB interface, by way of libudev. The scan yields system
 * paths; each is opened as a device, and its USB ancestors are looked up from there. A failed
 * setup gives an empty list, while an entry that lacks a device node or a USB ancestor is only
 * skipped.
 */
#include "QVXUsbSerialPorts.h"

#include <libudev.h>

#include <cstdlib>
#include <memory>

namespace
{
// A hexadecimal attribute; -1 when it is missing or not a number.
int HexAttribute(udev_device* device, const char* name)
{
    const char* text = device != nullptr ? udev_device_get_sysattr_value(device, name) : nullptr;
    if (text == nullptr || *text == '\0')
        return -1;
    char* end = nullptr;
    long value = std::strtol(text, &end, 16);
    // The whole text must be a number, though a line end may follow it. "0403" gives 1027; "0403x"
    // gives -1, and so does "10000", which is above 0xFFFF.
    return end != nullptr && (*end == '\0' || *end == '\n') && value >= 0 && value <= 0xFFFF ? int(value)
                                                                                             : -1;
}

std::string Text(const char* text)
{
    // libudev returns null for an absent text, and a std::string must not be built from null.
    return text != nullptr ? std::string(text) : std::string();
}
} // namespace

std::vector<QVXUsbSerialPort> QVXListUsbSerialPorts()
{
    std::vector<QVXUsbSerialPort> ports;
    std::unique_ptr<udev, decltype(&udev_unref)> context(udev_new(), &udev_unref);
    if (!context)
        return ports;
    std::unique_ptr<udev_enumerate, decltype(&udev_enumerate_unref)> enumeration(
        udev_enumerate_new(context.get()), &udev_enumerate_unref);
    if (!enumeration || udev_enumerate_add_match_subsystem(enumeration.get(), "tty") < 0 ||
        udev_enumerate_scan_devices(enumeration.get()) < 0)
        return ports;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get()))
    {
        std::unique_ptr<udev_device, decltype(&udev_device_unref)> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)), &udev_device_unref);
        if (!device || udev_device_get_devnode(device.get()) == nullptr)
            continue;
        // Parents belong to the device they were taken from.
        udev_device* usbInterface =
            udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_interface");
        // One USB device can have several interfaces, so vendor and product come from the device,
        // while the number that tells its ports apart comes from the interface.
        udev_device* usbDevice =
            udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_device");
        if (usbInterface == nullptr || usbDevice == nullptr)
            continue;
        QVXUsbSerialPort port;
        // The texts are copied into strings because libudev's pointers belong to the device, which
        // is released at the end of each round.
        port.devNode = udev_device_get_devnode(device.get());
        port.vendorId = HexAttribute(usbDevice, "idVendor");
        port.productId = HexAttribute(usbDevice, "idProduct");
        port.interfaceNumber = HexAttribute(usbInterface, "bInterfaceNumber");
        port.driver = Text(udev_device_get_driver(usbInterface));
        port.product = Text(udev_device_get_sysattr_value(usbDevice, "product"));
        ports.push_back(port);
    }
    return ports;
}
