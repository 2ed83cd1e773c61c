/*
 * Collects gas and flow for each sample of a breath and, at the step from state 2 to 3, hands the
 * records to DeadSpace and starts a new list; between these steps the last result stands.
 * DeadSpace takes the longest stretch of non-negative flow, finds the gas extremes in it, looks
 * for the sample between them where two areas balance, and integrates the flow up to that sample.
 */
#include "QVXVDanChan.h"

#include "QVXAssert.h"

QVXVDanChan::~QVXVDanChan() = default;

void QVXVDanChan::Reset()
{
    QVXChannel::Reset();
    // No state 2 is remembered, so a first sample in state 3 does not count as the end of a
    // breath.
    m_lastState = -1;
    m_records.clear();
}

bool QVXVDanChan::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if (m_breathState == nullptr || m_flow == nullptr || source == nullptr)
    {
        QVX_REPORT("No breath state, flow or source channel assigned.");
        Update(0.0);
        return true;
    }
    if (!m_breathState->IsUpdated() || !m_flow->IsUpdated() || !source->IsUpdated())
        return false;
    const int state = int(m_breathState->GetValue());
    if (state == 3 && m_lastState == 2)
    {
        Update(DeadSpace(m_records, GetSampleFrequency()));
        m_records.clear();
    }
    else
        SetUpdated(true);
    m_lastState = state;
    // Added after the evaluation, so the sample that starts inspiration opens the new breath and
    // does not end the old one.
    m_records.push_back({source->GetValue(), m_flow->GetValue()});
    return true;
}

double QVXVDanChan::DeadSpace(const std::vector<Record>& records, int sampleFrequency)
{
    // The longest run of non-negative flow, the first of equal runs.
    size_t runStart = 0, runLength = 0;
    for (size_t i = 0; i < records.size();)
    {
        if (records[i].flow < 0.0)
        {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < records.size() && records[end].flow >= 0.0)
            ++end;
        if (end - i > runLength)
        {
            runStart = i;
            runLength = end - i;
        }
        i = end;
    }
    if (runLength == 0 || sampleFrequency < 1)
        return 0.0;
    const size_t d = runStart;
    const size_t runEnd = runStart + runLength;

    size_t iMin = d, iMax = d;
    for (size_t i = d; i < runEnd; ++i)
    {
        // Strict comparisons keep the first of equal extremes. A constant gas leaves both indices
        // at the start of the run, and the volume is then that of one sample.
        if (records[i].gas < records[iMin].gas)
            iMin = i;
        if (records[i].gas > records[iMax].gas)
            iMax = i;
    }
    const double gasMin = records[iMin].gas;
    const double gasMax = records[iMax].gas;

    size_t point = iMin;
    if (iMin != iMax)
    {
        const bool rising = iMin < iMax;
        const size_t from = rising ? iMin : iMax;
        const size_t to = rising ? iMax : iMin;
        const size_t n = to - from + 1;
        // Forward area from the start of the change, backward area from its
        // end: below the trace for a rising gas, above it for a falling one.
        auto forwardTerm = [&](double gas) { return rising ? gas - gasMin : gasMax - gas; };
        auto backwardTerm = [&](double gas) { return rising ? gasMax - gas : gas - gasMin; };
        std::vector<double> forward(n), backward(n);
        double sum = 0.0;
        for (size_t k = 0; k < n; ++k)
        {
            sum += forwardTerm(records[from + k].gas);
            forward[k] = sum;
        }
        sum = 0.0;
        for (size_t k = n; k-- > 0;)
        {
            sum += backwardTerm(records[from + k].gas);
            backward[k] = sum;
        }
        size_t k = 0;
        // Forward never falls and backward never rises along the change, so this stops at the
        // first sample where they meet or cross.
        while (k + 1 < n && forward[k] < backward[k])
            ++k;
        // The sample before may balance better. Gas 0, 2, 5 gives forward 0, 2, 7 and backward 8,
        // 3, 0: the loop stops at index 2 with a difference of 7, and index 1 wins with 1.
        if (k > 0 && backward[k - 1] - forward[k - 1] < forward[k] - backward[k])
            --k;
        point = from + k;
    }
    if (point < d)
        return 0.0;
    double volume = 0.0;
    for (size_t i = d; i <= point; ++i)
        volume += records[i].flow;
    // Each sample stands for one period: three flows of 0.5 at 100 Hz give 0.015.
    return volume / sampleFrequency;
}
