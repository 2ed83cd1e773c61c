#pragma once

#include "QVXAntStick.h"
#include "QVXEvent.h"
#include "QVXSerialComm.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

// An ANT stick reached as a serial port (the USB stick's serial bridge):
// messages go out whole, and a receive thread cuts the incoming bytes into
// messages for the handler. The stick's device number is not needed on this
// path; the port is the one configured for the device.
class QVXAntSerialStick : public IQVXAntStick
{
public:
    static constexpr int DEFAULT_LINE_BAUD = 57600;

    explicit QVXAntSerialStick(int comPort, int lineBaud = DEFAULT_LINE_BAUD);
    ~QVXAntSerialStick() override;

    bool Init(int deviceNumber, int baud) override;
    void Close() override;
    void SetMessageHandler(MessageHandler handler) override;
    bool SendMessage(uint8_t id, const std::vector<uint8_t>& payload) override;

    // A device path in place of the one the COM number maps to.
    void SetDevicePath(const std::string& path) { m_port.SetDevicePath(path); }
    int GetDroppedCount() const { return m_dropped; }

private:
    void Receive();

    QVXSerialComm m_port;
    int m_comPort;
    int m_lineBaud;
    std::mutex m_handlerMutex;
    MessageHandler m_handler;
    QVXEvent m_wake;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_dropped{0};
    std::thread m_receiver;
};
