/*
 * Range-checks the statistic number before storing it: 7 is taken, 8 is reported and the earlier
 * choice stays.
 */
#include "QVXBreathPhaseStatChannel.h"

#include "QVXAssert.h"

QVXBreathPhaseStatChannel::~QVXBreathPhaseStatChannel() = default;

bool QVXBreathPhaseStatChannel::SetStatisticChecked(int statistic)
{
    if (statistic < 0 || statistic > 7)
    {
        QVX_REPORT("Invalid breath phase state: %d.", statistic);
        return false;
    }
    m_statistic = statistic;
    return true;
}
