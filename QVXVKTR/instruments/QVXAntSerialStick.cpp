/*
 * Runs an ANT stick on a serial port, with a background thread that reads bytes, assembles them
 * into messages and passes these to the handler. Init configures the port before it starts the
 * thread, and Close joins the thread before it closes the port. The stop flag and the wake event
 * end the thread, and a mutex guards the handler.
 */
#include "QVXAntSerialStick.h"

QVXAntSerialStick::QVXAntSerialStick(int comPort, int lineBaud) : m_comPort(comPort), m_lineBaud(lineBaud) {}

QVXAntSerialStick::~QVXAntSerialStick()
{
    Close();
}

// Both arguments are ignored in favour of the constructor's port and baud rate.
bool QVXAntSerialStick::Init(int /*deviceNumber*/, int /*baud*/)
{
    Close();
    if (!m_port.Open(m_comPort, "ANT"))
        return false;
    if (!m_port.Setup(m_lineBaud, 8, 'N', 1, QVXSerialComm::HandshakeDisabled))
    {
        m_port.Close();
        return false;
    }
    m_stop = false;
    m_receiver = std::thread([this] { Receive(); });
    return true;
}

void QVXAntSerialStick::Close()
{
    if (m_receiver.joinable())
    {
        // The flag is set before the event, so that a receiver woken by it finds the stop and does
        // not wait again.
        m_stop = true;
        m_wake.Set();
        m_receiver.join();
    }
    m_port.Close();
}

void QVXAntSerialStick::SetMessageHandler(MessageHandler handler)
{
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    m_handler = std::move(handler);
}

bool QVXAntSerialStick::SendMessage(uint8_t id, const std::vector<uint8_t>& payload)
{
    if (!m_port.IsOpen() || payload.size() > size_t(QVXAnt::MAX_PAYLOAD))
        return false;
    const std::vector<uint8_t> frame = QVXAnt::Frame(id, payload);
    return m_port.Write(frame.data(), int(frame.size()));
}

void QVXAntSerialStick::Receive()
{
    QVXAnt::FrameReader reader;
    const auto deliver = [this](uint8_t id, const std::vector<uint8_t>& payload)
    {
        // The handler runs on the receiver thread under this lock, so it must call neither
        // SetMessageHandler, which takes the same mutex, nor Close, which joins this thread.
        std::lock_guard<std::mutex> lock(m_handlerMutex);
        if (m_handler)
            m_handler(id, payload);
    };
    uint8_t byte = 0;
    bool pending = false;
    bool lost = false;
    while (!m_stop)
    {
        if (!pending && !lost)
        {
            const int started = m_port.StartAsyncRead(&byte, 1, m_wake);
            if (started > 0)
            {
                reader.Feed(byte, deliver);
                m_dropped = reader.GetDroppedCount();
                continue;
            }
            if (started < 0)
                lost = true; // the stick went away: nothing more to read
            else
                pending = true;
        }
        // Starting a read resets the wake event, which may swallow a stop
        // that came just before; the flag still tells.
        if (!m_stop)
            m_wake.Wait(-1);
        // After a loss no read is pending, and the thread stays in this loop until Close stops it.
        if (m_stop || !pending)
            continue;
        pending = false;
        if (m_port.CompleteAsyncIO(&byte) == 1)
        {
            reader.Feed(byte, deliver);
            m_dropped = reader.GetDroppedCount();
        }
        else
            lost = true;
    }
    // The read targets a local variable, so it must not outlive this function.
    if (pending)
        m_port.CancelAsyncIO();
}
