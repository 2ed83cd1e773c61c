/*
 * Runs one Qt timer for a QObject it does not own and keeps the time of the last start. The
 * QPointer turns null when the owner is destroyed, so later calls skip the timer.
 */
#include "QVXTimer.h"

#include "QVXClock.h"

namespace
{
QVXOleDateTime Now()
{
    // std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes
    // January 2024.
    const std::tm local = QVXGetWallClock().LocalNow();
    return QVXOleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec);
}
} // namespace

QVXTimer::QVXTimer(QObject* owner, unsigned int timerId) : m_owner(owner), m_timerId(timerId) {}

QVXTimer::~QVXTimer()
{
    Stop(true);
}

int QVXTimer::Start(int intervalMs)
{
    m_startTime = Now();
    if (m_owner == nullptr)
        return 0;
    // A second start replaces the interval of the running timer.
    if (m_handle != 0)
        m_owner->killTimer(m_handle);
    m_handle = m_owner->startTimer(intervalMs);
    return m_handle;
}

void QVXTimer::Stop(bool update)
{
    if (m_handle != 0 && m_owner != nullptr)
        m_owner->killTimer(m_handle);
    m_handle = 0;
    if (update)
        m_startTime = Now();
}
