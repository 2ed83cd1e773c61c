#pragma once

#include "QVXComm.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// A serial port on POSIX termios: raw mode, no echo. A read that cannot
// complete at once runs on a helper thread until every byte has moved, the
// transfer is cancelled or the device is lost (a peer that went away is
// reported once and ends the transfer; it never spins).
//
// The COM number maps to a device path through the machine setting
// "COM<n>" under "SoftWare\Velorant\Ports" (any path: /dev/ttyUSB0,
// /dev/ttyACM0 ...); without one, COM<n> is /dev/ttyS<n-1>. A mapping made
// for the process alone comes first.
//
// The port is held exclusively while open (an flock on the device): a
// second program, or a second port object, that opens it is refused and
// told the port is in use, so it can never stop or take over the stream of
// the program that has it.
class QVXSerialComm : public QVXComm
{
public:
    // Handshake modes of Setup.
    static constexpr int HandshakeDisabled = 0;
    static constexpr int HandshakeRtsCts = 1;
    static constexpr int HandshakeDtrDsr = 2;
    static constexpr int HandshakeXonXoff = 3;

    QVXSerialComm();
    ~QVXSerialComm() override;

    bool OpenDevice() override;
    bool CloseDevice() override;
    int GetInQueueCount() override;
    int StartRead(uint8_t* buffer, int count, QVXEvent& done) override;
    int GetIOResult() override;
    bool CancelIO() override;
    int StartWrite(const uint8_t* data, int count, QVXEvent& done) override;

    // Speed, data bits, parity letter (N, O, E, M, S), stop bits and
    // handshake; traced as "9600 8 N 1 Disabled". False when the port is
    // not open or refuses the settings.
    bool Setup(int baud, int dataBits, char parity, int stopBits, int handshake);

    // A device path that replaces the one the port number maps to (a
    // pseudo-terminal in tests, a path a caller found itself).
    void SetDevicePath(const std::string& path) { m_devicePath = path; }
    // The path the port number maps to.
    static std::string DevicePathForPort(int port);
    // For this process only, the port maps to the path (a simulated
    // instrument's pseudo-terminal named on the command line): the machine
    // settings a real cart uses are neither read nor written for it. An
    // empty path removes the mapping.
    static void SetProcessPortPath(int port, const std::string& path);
    // Whether the port is mapped so for this process.
    static bool HasProcessPortPath(int port);
    // Whether the last open of the port in this process was refused because
    // another program (or another port object) holds it.
    static bool IsPortInUse(int port);
    const std::string& GetDevicePath() const { return m_devicePath; }

protected:
    // Opens the path as the port, exclusively; the description gets " " and
    // the path.
    bool OpenPath(const std::string& path);

private:
    // Moves the rest of the read on the helper thread.
    void RunTransfer(QVXEvent& done);
    void StopTransfer();
    void ReportDeviceLost();

    int m_handle = -1;
    // Wakes the helper thread when a transfer is cancelled.
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::string m_devicePath;
    std::thread m_transfer;
    std::atomic<bool> m_transferDone{true};
    std::atomic<bool> m_transferFailed{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_transferred{0};
    std::atomic<bool> m_lostReported{false};
    uint8_t* m_readBuffer = nullptr;
    int m_transferCount = 0;
};
