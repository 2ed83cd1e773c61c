/*
 * Calibrates one signal sample by sample, with the updated flag as the handshake between linked
 * channels. UpdateFromSources waits for the source's flag, and Update computes the value and
 * raises its own. The flag has to be lowered again before the next sample, or Update reports and
 * leaves the value alone. SetSampleFrequency builds the rings that Update works on; because Reset
 * empties them, it must be called again after Reset for averaging and delay to take effect.
 */
#include "QVXChannel.h"

#include "QVXAssert.h"
#include "QVXFormat.h"

#include <climits>
#include <cmath>

namespace
{
// Walks [V1, B1, V2, B2, ..., Vn]: the value before the first bound that the
// key does not exceed; past every bound, or where the list stops before a
// bound, the last value read.
double LookUpStep(const std::vector<double>& table, double key, double emptyValue)
{
    if (table.empty())
        return emptyValue;
    double value = table[0];
    for (size_t bound = 1; bound < table.size(); bound += 2)
    {
        // With [1, 5, 2, 10, 3], key 5 gives 1, key 7 gives 2 and key 12 gives 3. The second test
        // ends a list that stops on a bound, before the read past its end.
        if (key <= table[bound] || bound + 1 >= table.size())
            return value;
        value = table[bound + 1];
    }
    return value;
}

// Entries for the seconds at the frequency, rounded half up. A negative
// result, or one that is no ring length at all, gives no ring.
size_t RingLength(int hz, double seconds)
{
    const double entries = double(hz) * seconds + 0.5;
    // The negated comparison also catches NaN, and the upper limit keeps the length within int, to
    // which Update converts it. For example, 100 Hz and 0.25 s make 25.5, so 25 entries.
    if (!(entries >= 1.0) || entries >= double(INT_MAX))
        return 0;
    return size_t(entries);
}

std::string FormatTable(const std::vector<double>& table, int width)
{
    std::string text;
    for (size_t i = 0; i < table.size(); ++i)
    {
        if (i > 0)
            text += ",";
        text += QVXFormat("%*.5f", width, table[i]);
    }
    return text;
}
} // namespace

QVXChannel::~QVXChannel() = default;

std::string QVXChannel::GetCalString() const
{
    return QVXFormat("[%s],[%s],[%s],%8.5f,%5.3f,%4d", FormatTable(m_offsets, m_formatWidth).c_str(),
                     FormatTable(m_gains, m_formatWidth).c_str(),
                     FormatTable(m_postOffsets, m_formatWidth).c_str(), m_delaySeconds, m_averageSeconds,
                     m_sampleFrequency);
}

std::string QVXChannel::FormatValue() const
{
    return QVXFormat("%*.*f,", m_formatWidth, m_formatPrecision, m_value);
}

void QVXChannel::SetSampleFrequency(int hz)
{
    m_updated = false;
    m_sampleFrequency = hz;

    const size_t delayLength = RingLength(hz, m_delaySeconds);
    // An unchanged length keeps the history in the ring. A new length restarts at position 0,
    // since the old position could lie beyond a shorter ring.
    if (delayLength != m_delayRing.size())
    {
        m_delayRing.assign(delayLength, 0.0);
        m_delayPos = 0;
    }
    const size_t averageLength = RingLength(hz, m_averageSeconds);
    if (averageLength != m_averageRing.size())
    {
        m_averageRing.assign(averageLength, 0.0);
        m_averageSum = 0.0;
        m_averageCount = 0;
        m_averagePos = 0;
    }
}

void QVXChannel::Reset()
{
    m_value = 0.0;
    m_averageSum = 0.0;
    // The extremes start inverted so that the first value replaces both.
    m_observedMin = DBL_MAX;
    m_observedMax = -DBL_MAX;
    m_updated = false;
    m_updateCount = 0;
    m_averageCount = 0;
    m_averagePos = 0;
    m_delayPos = 0;
    m_offsets.clear();
    m_gains.clear();
    m_postOffsets.clear();
    m_averageRing.clear();
    m_delayRing.clear();
    m_model.RemoveAllPoints();
}

bool QVXChannel::UpdateFromSources()
{
    if (m_updated)
    {
        QVX_REPORT("Channel already updated.");
        return true;
    }
    if (m_source != nullptr)
    {
        if (!m_source->IsUpdated())
            return false;
        Update(m_source->GetValue());
    }
    else
    {
        Update(0.0);
    }
    return true;
}

void QVXChannel::Update(double input)
{
    if (m_updated)
    {
        QVX_REPORT("channel already updated.");
        return;
    }
    ++m_updateCount;

    // The offset is looked up by the raw input and subtracted, while the post-offset below is
    // added. Gain and post-offset are looked up by the value as it stands at their step, so
    // changing the order changes which table entries apply.
    double v = input - GetOffset(input);
    if (m_model.GetSize() > 1)
        v = m_model.XFromY(v);
    v = GetGain(v) * v;
    v = v + GetPostOffset(v);

    // Limiting comes before averaging, so the running sum takes in only limited values.
    if (v > m_maxLimit)
        v = m_maxLimit;
    else if (v < m_minLimit)
        v = m_minLimit;

    const int averageLength = int(m_averageRing.size());
    if (averageLength > 0)
    {
        m_averageSum += v;
        m_averageCount += 1;
        if (m_averageCount > averageLength)
        {
            // Once the ring is full, the write position holds the oldest entry, which must leave
            // the sum before it is overwritten. With length 3 and inputs 1, 2, 3, 4 the sum
            // becomes 10 - 1 = 9 and the average 3.
            m_averageSum -= m_averageRing[size_t(m_averagePos)];
            m_averageCount = averageLength;
        }
        m_averageRing[size_t(m_averagePos)] = v;
        if (++m_averagePos >= averageLength)
            m_averagePos = 0;
        v = m_averageSum / m_averageCount;
    }

    const int delayLength = int(m_delayRing.size());
    if (delayLength > 0)
    {
        // Reading before writing returns the value stored one full ring ago; a fresh ring puts out
        // zeros until it has gone round once.
        const double delayed = m_delayRing[size_t(m_delayPos)];
        m_delayRing[size_t(m_delayPos)] = v;
        if (++m_delayPos >= delayLength)
            m_delayPos = 0;
        v = delayed;
    }

    // The extremes follow the delayed output, including those first zeros.
    if (v > m_observedMax)
        m_observedMax = v;
    if (v < m_observedMin)
        m_observedMin = v;

    m_value = v;
    m_updated = true;
}

double QVXChannel::GetOffset(double x) const
{
    return LookUpStep(m_offsets, x, 0.0);
}

double QVXChannel::GetGain(double x) const
{
    return LookUpStep(m_gains, x, 1.0);
}

double QVXChannel::GetPostOffset(double x) const
{
    return LookUpStep(m_postOffsets, x, 0.0);
}

void QVXChannel::SetOffset(double offset)
{
    m_offsets.assign(1, offset);
}

void QVXChannel::SetGain(double gain)
{
    m_gains.assign(1, gain);
}

void QVXChannel::SetPostOffset(double postOffset)
{
    m_postOffsets.assign(1, postOffset);
}
