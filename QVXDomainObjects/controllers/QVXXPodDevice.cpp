/*
 * Ties closing the serial port to the end of its reader thread, whose cleared handle is the sign
 * to go on.
 */
#include "QVXXPodDevice.h"

#include "QVXAssert.h"

#include <chrono>
#include <thread>

QVXXPodDevice::QVXXPodDevice() = default;

QVXXPodDevice::~QVXXPodDevice()
{
    Close();
}

void QVXXPodDevice::Close()
{
    if (m_readerThread != 0)
    {
        m_stopRequested = true;
        // By default 20 pauses of 100 ms, about 2 s at most; a cleared handle ends the wait early.
        for (int check = 0; check < m_closeChecks; ++check)
        {
            PauseFor(m_closeCheckIntervalMs);
            if (m_readerThread == 0)
                break;
        }
    }
    if (m_readerThread != 0)
    {
        QVX_REPORT("Common thread still exists.");
        return;
    }
    QVXComm::Close();
}

void QVXXPodDevice::PauseFor(int milliseconds) const
{
    if (m_pause)
        m_pause(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
