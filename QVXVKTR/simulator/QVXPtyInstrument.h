#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A simulated instrument on the master side of a pseudo-terminal. The port
// under test opens the slave path as if it were the instrument's serial
// port; a thread here serves what arrives: it keeps every byte received,
// and a responder, when set, answers each chunk with the bytes to send
// back. Tests also send bytes of their own and can make the instrument
// disappear (the master closes, as a cable pulled out).
class QVXPtyInstrument
{
public:
    // Answers the bytes of one read (often one command); empty sends nothing.
    using Responder = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& received)>;

    QVXPtyInstrument();
    ~QVXPtyInstrument();
    QVXPtyInstrument(const QVXPtyInstrument&) = delete;
    QVXPtyInstrument& operator=(const QVXPtyInstrument&) = delete;

    // False when no pseudo-terminal could be had.
    bool IsReady() const { return m_master >= 0; }
    const std::string& GetPortPath() const { return m_slavePath; }

    void SetResponder(Responder responder);
    // Waits for room on a full line at most the full-line wait (1 s unless
    // set), then drops what is left and counts it.
    void Send(const std::vector<uint8_t>& bytes);
    void SetFullLineWaitMs(int milliseconds) { m_fullLineWaitMs = milliseconds; }
    size_t GetDroppedBytes() const { return m_droppedBytes; }
    void Send(const std::string& text) { Send(std::vector<uint8_t>(text.begin(), text.end())); }
    // Waits (at most the limit, real time) until count bytes have arrived;
    // answers everything received so far.
    std::vector<uint8_t> WaitForReceived(size_t count, int limitMs = 5000);
    std::vector<uint8_t> Received() const;
    // The instrument goes away: the serving thread ends and the master
    // closes, so the port sees a hang-up.
    void Disappear();

private:
    void Serve();

    int m_master = -1;
    // Keeps the slave side open so that writes before the port opens are kept.
    int m_slaveKeeper = -1;
    int m_stopRead = -1;
    int m_stopWrite = -1;
    std::string m_slavePath;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<uint8_t> m_received;
    Responder m_responder;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_fullLineWaitMs{1000};
    std::atomic<size_t> m_droppedBytes{0};
};
