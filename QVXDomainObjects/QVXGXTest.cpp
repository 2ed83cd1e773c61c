/*
 * Puts an exercise test into its start state, stamped with the current local wall-clock time; the
 * constructor reaches that same state through Clear.
 */
#include "QVXGXTest.h"

#include "QVXClock.h"

#include <algorithm>
#include <ctime>

namespace
{
QVXOleDateTime LocalNow()
{
    const std::tm now = QVXGetWallClock().LocalNow();
    // A leap second reads as the last second of its minute.
    return QVXOleDateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
                          std::min(now.tm_sec, 59));
}
} // namespace

QVXGXTest::QVXGXTest()
{
    Clear();
}

void QVXGXTest::Clear()
{
    QVXDomainObject::Clear();
    m_startTime = LocalNow();
    // Copied rather than read from the clock again, so both times are exactly equal.
    m_endTime = m_startTime;
    m_scriptType = 0;
    m_startExerciseTime = 0;
    m_startRecoveryTime = 0;
    m_ATElapsedTime = NoElapsedTime;
    m_RCElapsedTime = NoElapsedTime;
}
