/*
 * Takes the root of the source's magnitude and gives it back its sign, so -4 becomes -2, then
 * applies the gain. A gain channel that is set is waited for even when the input is below the
 * threshold.
 */
#include "QVXSqrtChannel.h"

#include "QVXAssert.h"

#include <cmath>

QVXSqrtChannel::~QVXSqrtChannel() = default;

bool QVXSqrtChannel::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if (source == nullptr)
    {
        QVX_REPORT("SrcChan object does not exist.");
        Update(0.0);
        return true;
    }
    if (!source->IsUpdated() || (m_gainSource != nullptr && !m_gainSource->IsUpdated()))
        return false;
    const double a = source->GetValue();
    double v = 0.0;
    // The threshold is compared with the input, before root and gain.
    if (std::fabs(a) >= m_threshold)
    {
        v = std::copysign(std::sqrt(std::fabs(a)), a);
        if (m_gainSource != nullptr)
            v *= m_gainSource->GetValue();
    }
    Update(v);
    return true;
}
