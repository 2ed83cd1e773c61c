/*
 * Measures one breath recorded during exercise and relates it to the visit's resting tests. The
 * inspiratory and expiratory traces feed Calculate, which gives volume, flows, times and rate;
 * ComputeVariables turns rate and volume into ventilation. ComputeCrossTestVariables then needs
 * that volume: it looks up the inspiratory capacity among the SVC efforts, and compares the breath
 * with the Pre FVC effort. All results share one Values struct, so the steps depend on running in
 * this order.
 */
#include "QVXExFVLEffort.h"

#include "QVXAssert.h"
#include "QVXFVCEffort.h"
#include "QVXVisit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
// Another name under which readers ask for the inspiratory capacity.
constexpr int ICReadOnlyId = 57;
// Asked of an SVC effort; the value found is kept here under the same number.
constexpr int ICId = 53;
constexpr int FEV1Id = 4;
// A loop of less volume is not a breath worth measuring, L.
constexpr double MinimumTidalVolume = 0.25;
constexpr double SecondsPerMinute = 60.0;

// The index of the first largest (or smallest) value; 0 for an empty array.
size_t IndexOfFirstExtreme(const std::vector<double>& values, bool largest)
{
    // The strict comparisons keep the first of equal values: 1, 3, 3 gives index 1 for the
    // largest.
    size_t found = 0;
    for (size_t index = 1; index < values.size(); ++index)
        if (largest ? values[index] > values[found] : values[index] < values[found])
            found = index;
    return found;
}

double LargestValue(const std::vector<double>* values)
{
    if (values == nullptr || values->empty())
        return 0.0;
    return *std::max_element(values->begin(), values->end());
}

// The Pre effort of the visit's FVC test, whose expiration is the maximal
// curve; null when there is none.
const QVXFVCEffort* FindPreFVCEffort(QVXVisit& visit)
{
    // The cast gives null for a missing effort as well as for one of another type, so callers need
    // a single check.
    return dynamic_cast<const QVXFVCEffort*>(visit.GetFVCEfforts().GetKind2Effort());
}
} // namespace

QVXExFVLEffort::QVXExFVLEffort()
{
    SetTestType(PF_TEST_TYPE_ExFVL);
    QVXExFVLEffort::Clear();
}

void QVXExFVLEffort::Clear()
{
    QVXPFEffort::Clear();
    m_inspiratory.Clear();
    m_expiratory.Clear();
    m_values = Values{};
    // Set again after the base has been cleared, so the type holds whatever the base leaves there.
    SetTestType(PF_TEST_TYPE_ExFVL);
}

double QVXExFVLEffort::Values::*QVXExFVLEffort::VariableMember(int variableId)
{
    switch (variableId)
    {
    case 53:
        return &Values::IC;
    case 56:
        return &Values::PEF;
    case 117:
        return &Values::ExpTime;
    case 118:
        return &Values::InsTime;
    case 150:
        return &Values::ElapsedTime;
    case 171:
        return &Values::FEFMax;
    case 172:
        return &Values::FIFMax;
    case 173:
        return &Values::ExFEV1;
    case 174:
        return &Values::FlowLimitation;
    case 175:
        return &Values::ExFEV1FEV1;
    case 176:
        return &Values::RR;
    case 177:
        return &Values::Vt;
    case 178:
        return &Values::VE;
    case 179:
        return &Values::VtIC;
    case 180:
        return &Values::VtFEV1;
    default:
        return nullptr;
    }
}

double QVXExFVLEffort::GetVariable(int variableId) const
{
    // This id can only be read: VariableMember does not know it, so SetVariable finds no value to
    // write.
    if (variableId == ICReadOnlyId)
        return m_values.IC;
    return ReadOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid ExFVL variable: %d.",
                           variableId);
}

void QVXExFVLEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid ExFVL variable: %d.",
                     variableId, value);
}

double QVXExFVLEffort::GetTraceVolume(const QVXSourceData& trace)
{
    const std::vector<double>* volumes = trace.GetChannelData(CHAN_Volume);
    if (volumes == nullptr || trace.GetTracePointCount() < 3)
        return 0.0;
    return std::abs(volumes->back() - volumes->front());
}

double QVXExFVLEffort::GetVolumeAtTime(double startTime, double duration) const
{
    const std::vector<double>* times = m_expiratory.GetChannelData(CHAN_Time);
    const std::vector<double>* volumes = m_expiratory.GetChannelData(CHAN_Volume);
    if (times == nullptr || volumes == nullptr || times->empty())
        return 0.0;
    const double target = startTime + duration;
    // An expiration that ends by the target time has given all its volume, so the answer is the
    // tidal volume. Calculate must therefore store Vt before it calls this.
    if (!(times->back() > target))
        return m_values.Vt;
    // Takes the first sample at or after the target without interpolating, and counts its volume
    // from the start of the trace.
    const auto reached =
        std::find_if(times->begin(), times->end(), [target](double time) { return time >= target; });
    if (reached == times->end())
        return 0.0;
    return (*volumes)[static_cast<size_t>(reached - times->begin())] - volumes->front();
}

void QVXExFVLEffort::Calculate(QVXVisit*)
{
    Values& v = m_values;
    const std::vector<double>* expiredTimes = m_expiratory.GetChannelData(CHAN_Time);
    const std::vector<double>* expiredVolumes = m_expiratory.GetChannelData(CHAN_Volume);
    const std::vector<double>* expiredFlows = m_expiratory.GetChannelData(CHAN_Flow);
    if (m_expiratory.GetTracePointCount() > 4 && expiredTimes && expiredVolumes && expiredFlows)
    {
        v.Vt = GetTraceVolume(m_expiratory);
        // Leaves before the inspiratory flow, the times and the rate are worked out; only Vt has
        // been updated by then.
        if (v.Vt < MinimumTidalVolume)
            return;

        const size_t peak = IndexOfFirstExtreme(*expiredFlows, true);
        const double peakFlow = (*expiredFlows)[peak];
        // The peak is averaged with the sample before it: 3.8 and 4.0 L/s give 3.9 L/s, or 234
        // L/min. A peak in the first two samples leaves both values as they were.
        if (peak > 1)
        {
            v.FEFMax = ((*expiredFlows)[peak - 1] + peakFlow) / 2.0;
            v.PEF = v.FEFMax * SecondsPerMinute;
        }

        // Start of the expiration by back-extrapolation from the peak.
        double startTime = expiredTimes->front();
        if (peakFlow != 0.0)
        {
            // The time the volume up to the peak would take at peak flow. With 0.5 L at 2 L/s that
            // is 0.25 s, so a peak at 0.4 s puts the start at 0.15 s and ExFEV1 is read at 1.15 s.
            // The start never moves ahead of the first sample.
            const double secondsToPeak = ((*expiredVolumes)[peak] - expiredVolumes->front()) / peakFlow;
            if (expiredTimes->front() + secondsToPeak < (*expiredTimes)[peak])
                startTime = (*expiredTimes)[peak] - secondsToPeak;
        }
        v.ExFEV1 = GetVolumeAtTime(startTime, 1.0);
    }

    const std::vector<double>* inspiredFlows = m_inspiratory.GetChannelData(CHAN_Flow);
    if (m_inspiratory.GetTracePointCount() > 4 && inspiredFlows)
    {
        // Inspiratory flow is negative, so its peak is the smallest value and the sign is turned:
        // -1.8 and -2.2 give 2.0.
        const size_t peak = IndexOfFirstExtreme(*inspiredFlows, false);
        if (peak > 1)
            v.FIFMax = -((*inspiredFlows)[peak - 1] + (*inspiredFlows)[peak]) / 2.0;
    }

    // The largest time serves as the duration, which holds when each trace counts from 0. An
    // inspiration of 1.2 s and an expiration of 1.8 s make 20 breaths per minute.
    v.InsTime = LargestValue(m_inspiratory.GetChannelData(CHAN_Time));
    v.ExpTime = LargestValue(expiredTimes);
    const double breathTime = v.InsTime + v.ExpTime;
    v.RR = breathTime != 0.0 ? SecondsPerMinute / breathTime : 0.0;
}

void QVXExFVLEffort::ComputeVariables(QVXVisit*)
{
    // Needs the rate and volume from Calculate: 20 breaths of 1.5 L make 30 L/min.
    m_values.VE = m_values.RR * m_values.Vt;
}

void QVXExFVLEffort::LookupCrossTestVariables(QVXVisit* visit)
{
    m_values.IC = 0.0;
    if (visit == nullptr)
        return;
    QVXSVCEffortsCollection& SVCEfforts = visit->GetSVCEfforts();
    const QVXOleDateTime& exerciseStart = visit->GetGXTest().GetStartTime();
    const QVXPFEffort* found = nullptr;
    // Walks back from the last SVC effort, relying on the collection being in order of time.
    // Efforts made after this one are passed over, and the nearest earlier one is taken if it
    // belongs to the exercise. Reaching an effort from before the exercise start ends the search
    // with the kind-2 SVC effort instead. If nothing is found, IC stays 0.0.
    for (int index = SVCEfforts.GetCount() - 1; index >= 0; --index)
    {
        const QVXPFEffort* effort = SVCEfforts.GetItem(index);
        if (effort == nullptr || effort->GetEffortArtificial() != 0)
            continue;
        if (effort->GetEffortTime() < exerciseStart)
        {
            found = SVCEfforts.GetKind2Effort();
            break;
        }
        if (effort->GetEffortTime() < GetEffortTime())
        {
            found = effort;
            break;
        }
    }
    if (found != nullptr)
        m_values.IC = found->GetVariable(ICId);
}

void QVXExFVLEffort::ComputeCrossTestVariables(QVXVisit* visit)
{
    Values& v = m_values;
    // Must come first, since both VtIC and the flow limitation use the IC it stores. A Vt of 1.5 L
    // with an IC of 3.0 L gives 50 %.
    LookupCrossTestVariables(visit);
    v.VtIC = v.IC != 0.0 ? v.Vt / v.IC * 100.0 : 0.0;
    ComputeFlowLimitation(visit);

    v.VtFEV1 = 0.0;
    v.ExFEV1FEV1 = 0.0;
    const QVXFVCEffort* preFVC = visit != nullptr ? FindPreFVCEffort(*visit) : nullptr;
    const double FEV1 = preFVC != nullptr ? preFVC->GetVariable(FEV1Id) : 0.0;
    if (FEV1 != 0.0)
    {
        v.VtFEV1 = v.Vt / FEV1 * 100.0;
        v.ExFEV1FEV1 = v.ExFEV1 / FEV1 * 100.0;
    }
    SetModified(true);
}

void QVXExFVLEffort::ComputeFlowLimitation(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialize.");
        return;
    }
    Values& v = m_values;
    v.FlowLimitation = 0.0;

    const QVXFVCEffort* preFVC = FindPreFVCEffort(*visit);
    const std::vector<double>* volumes = m_expiratory.GetChannelData(CHAN_Volume);
    const std::vector<double>* flows = m_expiratory.GetChannelData(CHAN_Flow);
    // Without IC the breath cannot be placed on the maximal curve, and Vt is the divisor at the
    // end; the result then stays 0.0.
    if (preFVC == nullptr || volumes == nullptr || flows == nullptr || volumes->empty() || v.Vt == 0.0 ||
        v.IC == 0.0)
        return;
    const QVXFVLExpiratorySourceData& maximal = preFVC->GetFVLExpiratorySourceData();
    const std::vector<double>* maximalVolumes = maximal.GetChannelData(CHAN_Volume);
    const std::vector<double>* maximalFlows = maximal.GetChannelData(CHAN_Flow);
    if (maximalVolumes == nullptr || maximalFlows == nullptr || maximalVolumes->size() < 2)
        return;

    // The maximal loop as expired volume from its first point.
    const size_t maximalCount = maximalVolumes->size();
    std::vector<double> maximalExpired(maximalCount);
    for (size_t j = 0; j < maximalCount; ++j)
        maximalExpired[j] = (*maximalVolumes)[j] - maximalVolumes->front();
    const double peakVolume = maximalExpired[IndexOfFirstExtreme(*maximalFlows, true)];

    // The exercise expiration placed so that it ends at IC; the maximal flow
    // at each of its volumes, by a cursor that only moves forward.
    const size_t count = volumes->size();
    // With an IC of 3.0 L and volumes from 0 to 1.5 L the shift is 1.5 L, so the breath covers 1.5
    // to 3.0 L of the maximal expiration.
    const double shift = v.IC - volumes->back();
    std::vector<double> placed(count);
    std::vector<double> maximalFlowAt(count);
    // Starts at 1 so that a point before the cursor exists to interpolate from. As it never moves
    // back, the expired volumes are expected to rise.
    size_t cursor = 1;
    for (size_t i = 0; i < count; ++i)
    {
        placed[i] = (*volumes)[i] + shift;
        while (cursor < maximalCount && placed[i] > maximalExpired[cursor])
            ++cursor;
        // The breath reaches beyond the volume of the maximal curve, so there is no flow to
        // compare with and the result stays 0.0.
        if (cursor == maximalCount)
            return;
        maximalFlowAt[i] =
            QVXFVCEffort::Interpolate(placed[i], maximalExpired[cursor - 1], maximalExpired[cursor],
                                      (*maximalFlows)[cursor - 1], (*maximalFlows)[cursor]);
    }

    auto meetsMaximal = [&](size_t i) { return (*flows)[i] > maximalFlowAt[i]; };
    size_t start = 0;
    // Samples before the maximal curve's own peak do not count as a start, even where their flow
    // is higher.
    while (start < count && !(meetsMaximal(start) && placed[start] >= peakVolume))
        ++start;
    if (start == count)
        return;
    size_t end = count - 1;
    while (end > start && !meetsMaximal(end))
        --end;
    // The span runs from the first to the last sample above the maximal flow, including any below
    // it in between. From 0.6 to 1.2 L of a 1.5 L breath is 40 %.
    v.FlowLimitation = ((*volumes)[end] - (*volumes)[start]) / v.Vt * 100.0;
}
