#pragma once

#include "QVXPtyInstrument.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The line settings an instrument listens on.
struct QVXLineSettings
{
    int baud = 9600;
    int dataBits = 8;
    char parity = 'N';
    int stopBits = 1;

    bool operator==(const QVXLineSettings&) const = default;
};

// A serial instrument on a pseudo-terminal. A pseudo-terminal moves bytes
// whatever the speed, so the instrument reads the settings the port applied
// to the pair and hears nothing and says nothing while they differ from its
// own: a wrong setting looks like a silent instrument, as on a real line.
// The pair keeps speed and stop bits but always reads back 8 data bits
// without parity, so those two are what is compared.
// Received bytes gather in a buffer the instrument's protocol takes
// complete commands from; it may also send on its own, now or at a pace.
// A subclass calls StartServing last in its constructor, once the state its
// answers read is built, and Disappear first in its destructor.
class QVXSerialSimulator
{
public:
    explicit QVXSerialSimulator(QVXLineSettings line);
    virtual ~QVXSerialSimulator();
    QVXSerialSimulator(const QVXSerialSimulator&) = delete;
    QVXSerialSimulator& operator=(const QVXSerialSimulator&) = delete;

    bool IsReady() const { return m_pty.IsReady() && m_slave >= 0; }
    const std::string& GetPortPath() const { return m_pty.GetPortPath(); }
    // The settings the port last applied to the pair.
    QVXLineSettings GetPortLineSettings() const;
    // Speed and stop bits of the port's settings.
    bool PortIsOn(int baud, int stopBits) const;
    bool LineMatches() const;
    void SetLineSettings(QVXLineSettings line);

    // Everything the port sent, heard or not.
    std::vector<uint8_t> Received() const { return m_pty.Received(); }
    std::vector<uint8_t> WaitForReceived(size_t count, int limitMs = 5000)
    {
        return m_pty.WaitForReceived(count, limitMs);
    }
    // Commands the instrument understood, in order, as text.
    std::vector<std::string> Commands() const;
    // Waits (real time, bounded) until count commands were understood.
    std::vector<std::string> WaitForCommands(size_t count, int limitMs = 5000) const;

    // Sends when the line matches; false when the instrument stayed silent.
    bool Send(const std::vector<uint8_t>& bytes);
    bool Send(const std::string& text) { return Send(std::vector<uint8_t>(text.begin(), text.end())); }
    // Bytes as they are, whatever the line (a garbled frame, noise).
    void SendRaw(const std::vector<uint8_t>& bytes) { m_pty.Send(bytes); }
    // The instrument stops answering, though it stays connected.
    void SetSilent(bool silent) { m_silent = silent; }
    bool IsSilent() const { return m_silent; }
    // The cable is pulled.
    void Disappear();

    // Sends what the source gives every periodMs of real time until
    // StopPacing (an instrument that reports at its own pace).
    void StartPacing(int periodMs, std::function<std::vector<uint8_t>()> source);
    void StopPacing();

protected:
    // From here on what arrives is heard and answered.
    void StartServing();
    // Takes the complete commands from the front of the buffer and answers
    // them; bytes of an incomplete command stay for the next call.
    virtual std::vector<uint8_t> Answer(std::vector<uint8_t>& buffer) = 0;
    void NoteCommand(const std::string& command);
    std::mutex& StateMutex() const { return m_stateMutex; }

private:
    std::vector<uint8_t> Hear(const std::vector<uint8_t>& received);

    QVXPtyInstrument m_pty;
    int m_slave = -1;
    mutable std::mutex m_lineMutex;
    QVXLineSettings m_line;
    std::atomic<bool> m_silent{false};
    std::vector<uint8_t> m_buffer;
    mutable std::mutex m_stateMutex;
    mutable std::condition_variable m_understood;
    std::vector<std::string> m_commands;
    std::thread m_pacer;
    std::mutex m_pacerMutex;
    std::condition_variable m_pacerStop;
    bool m_pacing = false;
};
