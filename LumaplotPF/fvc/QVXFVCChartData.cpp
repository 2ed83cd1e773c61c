/*
 * Converts spirometry efforts into the point lists of several graphs: volume against time, and the
 * flow-volume loop in plain, inverted, RV-aligned, FRC-aligned and %TLC form. Build resets the
 * state, loads the efforts one per set and then calls AlignIsovolume, which needs all of them
 * loaded to find a common reference volume. Point 0 of a loaded set is a lead-in entry and the
 * samples follow from index 1; AlignIsovolume relies on this. Gaps are stored as the hole value
 * m_hole, and m_info records where the FEV1 tick and the tidal breaths sit in a set.
 */
#include "QVXFVCChartData.h"

#include "QVXAssert.h"
#include "QVXChartStyle.h"
#include "QVXFVCEffort.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXFormat.h"
#include "QVXGraphEfforts.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Point styles of the data styles.
constexpr int POINT_NONE = 1;
constexpr int POINT_DOT = 2;

// How the inspiration and the expiration of a loop meet.
enum JoinMode
{
    InspirationAfterExpiration = 1, // the expiration's end runs into the inspiration
    Separate = 2,
    InspirationBeforeExpiration = 3, // the inspiration leads into the expiration
};

// Volumes closer than this count as one place when the traces are joined.
constexpr double JOIN_TOLERANCE_L = 0.1;

// Whether a predicted effort holds a value its loop draws: without one (an
// age outside every equation) no curve is drawn, so none is named.
bool DrawsPredictedLoop(const QVXFVCEffort& effort)
{
    for (int id : {QVXFVCEffort::FVC, QVXFVCEffort::FEFMax, QVXFVCEffort::FEF25, QVXFVCEffort::FEF50,
                   QVXFVCEffort::FEF75, QVXFVCEffort::FIF25, QVXFVCEffort::FIF50, QVXFVCEffort::FIF75})
    {
        // RV and TLC aren't asked for because they merely place the loop and give it no point of
        // its own.
        const double value = effort.GetVariable(id);
        if (std::isfinite(value) && value > 0.0)
            return true;
    }
    return false;
}

// Samples of one breath, matched by index. The channels can differ in length, so readers have to
// limit themselves to the shortest; the tidal trace carries no times.
struct Trace
{
    std::vector<double> volume;
    std::vector<double> flow;
    std::vector<double> time;
};

// Returns a copy, so that the later shifting and trimming leaves the effort's own samples alone. A
// missing channel becomes an empty list.
std::vector<double> Channel(const QVXSourceData& source, CHANNEL_ID channel)
{
    const std::vector<double>* values = source.GetChannelData(channel);
    return values == nullptr ? std::vector<double>() : *values;
}

// Moves a trace so that its volumes start from the offset and its time from
// the moment the volume first changes.
void ShiftTrace(Trace& trace, double volumeOffset, const char* mismatchFormat)
{
    if (trace.volume.size() != trace.time.size())
    {
        // A mismatched trace is reported and left wholly unshifted, in volume as well as in time.
        QVX_REPORT(mismatchFormat, int(trace.volume.size()), int(trace.time.size()));
        return;
    }
    if (trace.volume.empty())
        return;
    // With volumes 2, 2, 2.1 at times 0, 0.01, 0.02 and an offset of 2, the volumes become 0, 0,
    // 0.1 and the times -0.02, -0.01, 0. If the volume never changes, the first sample's time is
    // the zero.
    double timeZero = trace.time.front();
    for (size_t point = 0; point < trace.volume.size(); ++point)
        if (trace.volume[point] != trace.volume.front())
        {
            timeZero = trace.time[point];
            break;
        }
    if (volumeOffset != 0.0)
        for (double& volume : trace.volume)
            volume -= volumeOffset;
    if (timeZero != 0.0)
        for (double& time : trace.time)
            time -= timeZero;
}

// Index of the expiratory point nearest the FEV1 volume, -1 for none.
int FindFEV1Point(const std::vector<double>& volume, double target)
{
    // Assumes that volume rises along the blow: the search ends at the first point not below the
    // target and compares it with the last one below. For volumes 0, 1.9, 2.3 and target 2.0 the
    // distances are 0.1 and 0.3, so index 1 is returned. A tie goes to the upper point. A NaN
    // target ends at index 0, which the caller treats as no mark.
    int below = -1;
    for (int point = 0; point < int(volume.size()); ++point)
    {
        if (volume[size_t(point)] == target)
            return point;
        if (volume[size_t(point)] < target)
        {
            below = point;
            continue;
        }
        if (below < 0)
            return point;
        return target - volume[size_t(below)] < volume[size_t(point)] - target ? below : point;
    }
    // The blow never reached the target, or there were no points.
    return -1;
}

double RoundUpToMultiple(double value, double step)
{
    // The small deduction keeps rounding noise from pushing an exact multiple one step up. A value
    // of 1.3 with step 0.4 gives 3.25 steps, so 4 steps or 1.6.
    return std::ceil(value / step - 1e-9) * step;
}
} // namespace

QVXFVCChartData::QVXFVCChartData()
{
    for (auto& data : m_data)
        data = std::make_shared<QVXChartData>(QVXChartData::General, SetCount, 0);
    // Read before the sample is loaded, because the sample curves use it for their gaps. The hole
    // of one data object serves for all of them.
    m_hole = m_data[VolumeTime]->GetHole();
    LoadSampleData();
}

double QVXFVCChartData::Clean(double value) const
{
    // Turns NaN and infinities into a gap, so that a bad sample breaks the curve and doesn't
    // distort it.
    return std::isfinite(value) ? value : m_hole;
}

void QVXFVCChartData::HideAll()
{
    // One set count is enough for the loop, as the constructor gives all data objects SetCount
    // sets.
    for (int set = 0; set < m_data[VolumeTime]->GetNumSets(); ++set)
        for (auto& data : m_data)
            data->SetDisplay(set, QVXChartData::Hidden);
}

void QVXFVCChartData::LoadSampleData()
{
    m_sample = true;
    m_effortCount = 0;
    const double H = m_hole;

    // The time 1 appears three times to draw the FEV1 tick: the volume goes up by 1 L and back at
    // the same moment, for instance 3.5, 4.5, 3.5.
    const std::vector<double> sampleTimes = {0, 0.5, 1, 1, 1, 3, 4, 5, 6, 7.2};
    const std::vector<std::vector<double>> sampleVolumes = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 2.5, 3.5, 4.5, 3.5, 3.75, 4, 4, 4, 4},
        {0, 3, 4, 5, 4, 4.25, 4.5, 4.5, 4.5, 4.5},
        {0, 3.5, 4.5, 5.5, 4.5, 4.75, 5, 5, 5, 5.6},
        {0, 2, 3, 4, 3, 3.25, 3.5, 3.5, 3.5, 3.5},
    };
    const std::vector<double> loopFlows = {0.0,  10.38, 4.98, 5.98, 4.98, 1.2, 0.005, -4.3, -6.8,
                                           -4.6, 0.0,   H,    0.0,  1.0,  0.0, -1.0,  0.0};
    // The first 11 flows form the closed loop without the hole and the tidal breaths behind it.
    // Flow and volume lists have to be equally long, 17 points for shapes 1 and 3 and 11 for
    // shapes 2 and 4.
    const std::vector<double> firstLoopFlows(loopFlows.begin(), loopFlows.begin() + 11);
    const std::vector<std::vector<double>> loopVolumes = {
        {5.5, 1.0, 2.0, 3.0, 4.0, 4.0, 3.0, 2.0, 0.0, 0.0},
        {0.01, 0.6, 1.3, 1.3, 1.3, 2.5, 4.0, 3.6, 2.0, 0.6, 0.0, H, 1.0, 1.5, 2.0, 1.5, 1.0},
        {0.5, 1.1, 1.8, 1.8, 1.8, 3.0, 4.5, 4.1, 2.5, 1.1, 0.5},
        {1.0, 1.6, 2.3, 2.3, 2.3, 3.5, 5.0, 4.6, 3.0, 1.6, 1.0, H, 2.4, 2.7, 3.0, 2.7, 2.4},
        {1.5, 2.1, 2.8, 2.8, 2.8, 4.0, 5.5, 5.1, 3.5, 2.1, 1.5},
    };
    const std::vector<double> set0Flows = {0.0, 11.1, 5.1, 3.1, 1.1, -2.0, -5.0, -6.0, 0.0, 0.0};
    const double volumeTimeMarkTops[] = {0, 4.5, 5, 5.5, 4.0};

    for (int set = 0; set < SetCount; ++set)
    {
        // Sets past the fourth repeat shape 4.
        size_t shape = size_t(std::min(set, 4));
        m_data[VolumeTime]->SetXData(set, sampleTimes);
        m_data[VolumeTime]->SetYData(set, sampleVolumes[shape]);
        m_data[VolumeTime]->SetLastPoint(set, int(sampleTimes.size()) - 1);
        const std::vector<double>& flows =
            set == 0 ? set0Flows : (shape == 1 || shape == 3 ? loopFlows : firstLoopFlows);
        for (DataId id : {FlowVolume, InvertedVolume, RVAligned, FRCAligned})
        {
            m_data[id]->SetXData(set, loopVolumes[shape]);
            m_data[id]->SetYData(set, flows);
            m_data[id]->SetLastPoint(set, int(flows.size()) - 1);
        }
        SetInfo& info = m_info[size_t(set)];
        info = SetInfo{};
        // Index 11 is where the hole before the tidal loop sits in the 17-point shapes. In the
        // shorter ones the index lies past the last point, so there is no tidal part.
        info.tidalStart = set == 0 ? 10 : 11;
        info.fev1Mark = set == 0 ? -1 : 3;
        info.markTopFlowVolume = 5.98;
        info.markTopVolumeTime = volumeTimeMarkTops[shape];
        std::string label = set < SetCount - 1 ? QVXFormat("%d:%d:%d", set, set, set) : std::string();
        m_subtitles[size_t(set)] = label;
        for (auto& data : m_data)
        {
            data->SetSetLabel(set, label);
            data->SetDisplay(set, QVXChartData::Shown);
        }
        m_styles[size_t(set)] = SetStyle{};
    }
    m_referenceVolume = 6.0;
    RebuildVolumeAxisLabels(1);
}

// Replaces whatever was loaded, sample included, with at most SetCount efforts. Returns false for
// an empty collection, after the old sets have been hidden and the subtitles cleared. The sets
// stay hidden here; showing them is left to the caller.
bool QVXFVCChartData::Build(const QVXFVCEffortsCollection& efforts, const BuildOptions& options)
{
    m_sample = false;
    HideAll();
    for (std::string& subtitle : m_subtitles)
        subtitle.clear();
    // -1 means that no effort of the kind is loaded, which is what RestylePredicted and
    // RestylePost test. If a kind occurs more than once, its last set is remembered.
    m_predictedSet = m_preSet = m_postSet = m_challengeSet = -1;
    // LoadMeasuredEffort advances the counter before use, so -1 makes it begin with the first
    // pattern.
    m_patternCounter = -1;
    m_effortCount = std::min(efforts.GetCount(), SetCount);
    if (m_effortCount == 0)
        return false;

    for (int set = 0; set < m_effortCount; ++set)
    {
        const QVXFVCEffort* effort = efforts.GetItemAs(set);
        if (effort == nullptr)
            continue;
        std::string label =
            QVXGraphEfforts::Label(*effort, QVXGraphEfforts::NamesPredicted | QVXGraphEfforts::NamesStage);
        if (effort->GetEffortTypeID() == QVXPFEffort::KindPredicted && !DrawsPredictedLoop(*effort))
            label.clear();
        for (auto& data : m_data)
            data->SetSetLabel(set, label);
        switch (effort->GetEffortTypeID())
        {
        case QVXPFEffort::KindPredicted:
            m_predictedSet = set;
            break;
        case QVXPFEffort::KindPre:
            m_preSet = set;
            break;
        case QVXPFEffort::KindPost:
            m_postSet = set;
            break;
        case QVXPFEffort::KindChallenge:
            m_challengeSet = set;
            break;
        default:
            break;
        }
        if (effort->GetEffortTypeID() == QVXPFEffort::KindPredicted)
        {
            m_subtitles[size_t(set)] = label;
            LoadPredictedEffort(set, *effort, options.connectPredictedPoints);
            continue;
        }
        // A predicted effort takes no subgraph of its own, so the efforts after it move up by one.
        // With predicted in set 0 and pre in set 1, the pre label overwrites the predicted one in
        // subtitle 0; a predicted effort on its own keeps its label there.
        int subgraph = m_predictedSet >= 0 ? set - 1 : set;
        if (subgraph >= 0)
            m_subtitles[size_t(subgraph)] = label;
        LoadMeasuredEffort(set, *effort, options.postAsDottedLine);
    }
    // Has to wait until the loop is done, since the reference volume is the maximum over all
    // loaded sets.
    AlignIsovolume(efforts, options.volumeLabelsEvery);
    return true;
}

// Builds all curves of one measured effort: it works out how the two halves of the loop meet,
// shifts the traces onto a common volume, then writes expiration, inspiration and tidal breaths in
// that order with holes between parts that must not be joined by a line.
void QVXFVCChartData::LoadMeasuredEffort(int set, const QVXFVCEffort& effort, bool postAsDottedLine)
{
    if (set < 0 || set >= SetCount)
        return;
    const double H = m_hole;
    const QVXSourceData& inspiratorySource = effort.GetFVLInspiratorySourceData();
    const QVXSourceData& expiratorySource = effort.GetFVLExpiratorySourceData();
    const QVXSourceData& tidalSource = effort.GetFVLTidalSourceData();
    Trace inspiration{Channel(inspiratorySource, CHAN_Volume), Channel(inspiratorySource, CHAN_Flow),
                      Channel(inspiratorySource, CHAN_Time)};
    Trace expiration{Channel(expiratorySource, CHAN_Volume), Channel(expiratorySource, CHAN_Flow),
                     Channel(expiratorySource, CHAN_Time)};
    Trace tidal{Channel(tidalSource, CHAN_Volume), Channel(tidalSource, CHAN_Flow), {}};

    // Where the two halves of the loop meet decides the volume offsets.
    int joinMode = Separate;
    double inspiratoryOffset = 0.0;
    double expiratoryOffset = 0.0;
    // The comparisons below take first and last samples, so no channel may be empty.
    bool bothTraces = !inspiration.volume.empty() && !inspiration.flow.empty() && !inspiration.time.empty() &&
                      !expiration.volume.empty() && !expiration.flow.empty() && !expiration.time.empty();
    if (bothTraces)
    {
        double firstInVolume = inspiration.volume.front(), lastInVolume = inspiration.volume.back();
        double firstExVolume = expiration.volume.front(), lastExVolume = expiration.volume.back();
        double firstInFlow = inspiration.flow.front(), lastInFlow = inspiration.flow.back();
        double firstExFlow = expiration.flow.front(), lastExFlow = expiration.flow.back();
        // Exact contact decides first; otherwise a gap below 0.1 L counts if the times also agree.
        // An expiration ending 0.04 L above the start of an inspiration that begins later gives
        // InspirationAfterExpiration. This uses the recorded times and so has to come before
        // ShiftTrace, which gives each trace its own time zero.
        double exGap = lastExVolume - firstInVolume;
        double inGap = firstExVolume - lastInVolume;
        if (lastInVolume == firstExVolume && lastInFlow == firstExFlow)
            joinMode = InspirationBeforeExpiration;
        else if (firstInVolume == lastExVolume && firstInFlow == lastExFlow)
            joinMode = InspirationAfterExpiration;
        else if (exGap > 0 && exGap < JOIN_TOLERANCE_L && inspiration.time.front() > expiration.time.back())
            joinMode = InspirationAfterExpiration;
        else if (inGap > 0 && inGap < JOIN_TOLERANCE_L && inspiration.time.back() < expiration.time.front())
            joinMode = InspirationBeforeExpiration;
        if (joinMode == InspirationAfterExpiration)
            inspiratoryOffset = expiratoryOffset = firstExVolume;
        else if (joinMode == InspirationBeforeExpiration)
            inspiratoryOffset = expiratoryOffset = lastInVolume;
        else
        {
            // The halves don't meet as recorded, so they are moved separately: the expiration
            // starts at 0 and the inspiration starts where the expiration ends. With an expiration
            // from 1 to 5 L and an inspiration starting at 0.2 L the inspiratory offset is 1 + 0.2
            // - 5 = -3.8, and both meet at 4 L.
            expiratoryOffset = firstExVolume;
            inspiratoryOffset = firstExVolume + firstInVolume - lastExVolume;
        }
    }
    else if (!expiration.volume.empty())
    {
        // With an incomplete pair the expiration still starts at 0, while the inspiration keeps
        // its recorded volumes.
        expiratoryOffset = expiration.volume.front();
    }

    ShiftTrace(inspiration, inspiratoryOffset,
               "InspiratoryVolumePoints size: %d not same as InspiratoryTimePoints size: %d.");
    ShiftTrace(expiration, expiratoryOffset,
               "ExspiratoryVolumePoints size: %d not same as ExspiratoryTimePoints size: %d.");
    if (tidal.volume.size() != tidal.flow.size())
    {
        // Unlike the other two traces, a mismatched tidal trace is dropped altogether.
        QVX_REPORT("TidalVolumePoints size: %d not same as TidalFlowPoints size: %d.",
                   int(tidal.volume.size()), int(tidal.flow.size()));
        tidal.volume.clear();
        tidal.flow.clear();
    }
    else
    {
        // The tidal breaths end on an expiration; a started inspiration is cut.
        while (tidal.flow.size() > 1 && tidal.flow.back() < 0)
        {
            // Negative flow is inspiration. Flows 0.5, -0.4, 0.6, -0.2 lose the last entry, and
            // volume is cut in step so that the indices still match.
            tidal.flow.pop_back();
            tidal.volume.pop_back();
        }
        // Fewer than three points make no loop. This also removes a single negative point that the
        // trimming leaves behind.
        if (tidal.flow.size() < 3)
        {
            tidal.flow.clear();
            tidal.volume.clear();
        }
        else if (expiratoryOffset != 0.0)
            for (double& volume : tidal.volume)
                volume -= expiratoryOffset;
    }

    // A trace with mismatched channels is drawn as far as all channels reach.
    auto usable = [](const Trace& trace, bool withTime)
    {
        size_t count = std::min(trace.volume.size(), trace.flow.size());
        return withTime ? std::min(count, trace.time.size()) : count;
    };
    // Expiratory points also go into the volume-time curve and so need a time; the other two
    // traces appear in the loops alone.
    size_t expiratoryCount = usable(expiration, true);
    size_t inspiratoryCount = usable(inspiration, false);
    size_t tidalCount = usable(tidal, false);

    // FEV1 tick after the expiratory point nearest FEV1.
    int markPoint = -1;
    if (expiratoryCount > 0)
    {
        // The list is cut to the drawable points first, so that the index found is one that gets
        // drawn.
        std::vector<double> volumes(expiration.volume.begin(),
                                    expiration.volume.begin() + long(expiratoryCount));
        // FEV1 counts from the first expiratory volume, which need not be 0: a small joining gap
        // remains, and a mismatched trace wasn't shifted at all.
        int found = FindFEV1Point(volumes, volumes.front() + effort.GetVariable(QVXFVCEffort::FEV1));
        // Index 0 gets no tick. That covers a missing FEV1 of 0, whose target equals the first
        // volume.
        if (found > 0 && found < int(expiratoryCount))
            markPoint = found;
    }

    // The volume-time curve starts where the back-extrapolated blow begins.
    double timeZero = 0.0;
    if (expiratoryCount > 0)
    {
        size_t peak = size_t(
            std::max_element(expiration.flow.begin(), expiration.flow.begin() + long(expiratoryCount)) -
            expiration.flow.begin());
        // Counts back from the moment of peak flow: with the peak at 0.12 and ToFEFMax 0.08 the
        // curve's zero is at 0.04, and earlier samples get negative times.
        timeZero = expiration.time[peak] - effort.GetVariable(QVXFVCEffort::ToFEFMax);
    }
    double fvc = effort.GetVariable(QVXFVCEffort::FVC);
    double rv = effort.GetVariable(QVXFVCEffort::RV);
    double tlc = effort.GetVariable(QVXFVCEffort::TLC);
    double ic = effort.GetVariable(QVXFVCEffort::ICSVC);
    double percentTotal = fvc + rv;
    // The inverted graph measures down from TLC, or from FVC when TLC is 0. The %TLC graph has its
    // own total, FVC + RV, and is left as holes when that isn't a positive number.
    double invertedReference = tlc != 0.0 ? tlc : fvc;
    bool percentUsable = std::isfinite(percentTotal) && percentTotal > 0.0;

    std::array<std::vector<double>, DataCount> xs, ys;
    // Adds one point to the five loop forms together, so that an index means the same sample in
    // all of them. With a total of 6 L, a volume of 1.5 and a flow of 3 become 75 % and 0.5 in the
    // %TLC form.
    auto addLoopPoint = [&](double volume, double flow)
    {
        volume = Clean(volume);
        flow = Clean(flow);
        bool hole = volume == H || flow == H;
        xs[FlowVolume].push_back(volume);
        ys[FlowVolume].push_back(flow);
        xs[RVAligned].push_back(volume);
        ys[RVAligned].push_back(flow);
        xs[FRCAligned].push_back(volume);
        ys[FRCAligned].push_back(flow);
        xs[InvertedVolume].push_back(hole ? H : Clean(invertedReference - volume));
        ys[InvertedVolume].push_back(flow);
        xs[PercentTLC].push_back(hole || !percentUsable ? H : (percentTotal - volume) / percentTotal * 100.0);
        ys[PercentTLC].push_back(hole || !percentUsable ? H : flow / percentTotal);
    };
    // Breaks the line in all five loop forms at once, which keeps their lists equally long.
    auto addHole = [&]()
    {
        for (DataId id : {FlowVolume, RVAligned, FRCAligned, InvertedVolume, PercentTLC})
        {
            xs[id].push_back(H);
            ys[id].push_back(H);
        }
    };

    // First points.
    xs[VolumeTime].push_back(0.0);
    ys[VolumeTime].push_back(H);
    xs[FlowVolume].push_back(0.0);
    ys[FlowVolume].push_back(0.0);
    xs[RVAligned].push_back(Clean(tlc));
    ys[RVAligned].push_back(H);
    bool preEffort = effort.GetEffortTypeID() == QVXPFEffort::KindPre;
    xs[FRCAligned].push_back(preEffort ? H : Clean(ic));
    ys[FRCAligned].push_back(H);
    xs[InvertedVolume].push_back(Clean(invertedReference));
    ys[InvertedVolume].push_back(0.0);
    xs[PercentTLC].push_back(100.0);
    ys[PercentTLC].push_back(0.0);

    SetInfo& info = m_info[size_t(set)];
    info = SetInfo{};
    info.fev1Mark = -1;
    info.markTopVolumeTime = info.markTopFlowVolume = info.markTopPercentTLC = H;
    for (size_t point = 0; point < expiratoryCount; ++point)
    {
        double volume = expiration.volume[point];
        double flow = expiration.flow[point];
        // Subtracting a timeZero that isn't finite turns the times into holes, and the volume-time
        // curve disappears while the loops remain.
        double time = Clean(expiration.time[point] - timeZero);
        addLoopPoint(volume, flow);
        xs[VolumeTime].push_back(time);
        ys[VolumeTime].push_back(Clean(volume));
        if (int(point) != markPoint)
            continue;
        // The size right after adding the sample is the index of the next entry, the top of the
        // tick. Sample 4 lies at index 5 because of the lead-in, so fev1Mark is 6. It holds for
        // the loops too, as they have grown by the same number of entries.
        info.fev1Mark = int(xs[VolumeTime].size());
        info.markTopVolumeTime = Clean(volume + FEV1TickVolume);
        info.markTopFlowVolume = Clean(flow + FEV1TickFlow);
        info.markTopPercentTLC = percentUsable ? Clean(flow / percentTotal + FEV1TickPercentTLCFlow) : H;
        // The tick is a detour in the curve itself: up from the sample and back to it, after which
        // the blow goes on.
        addLoopPoint(volume, flow + FEV1TickFlow);
        // addLoopPoint has just divided the raised flow by the total, which would make the tick's
        // height depend on lung size, so it is replaced by the fixed height for this graph.
        if (percentUsable)
            ys[PercentTLC].back() = info.markTopPercentTLC;
        addLoopPoint(volume, flow);
        xs[VolumeTime].push_back(time);
        ys[VolumeTime].push_back(info.markTopVolumeTime);
        xs[VolumeTime].push_back(time);
        ys[VolumeTime].push_back(Clean(volume));
    }
    // Here the inspiration came first but is stored second. Without the hole a line would run from
    // the end of the expiration back to the start of the inspiration. In the other modes the two
    // ends meet and may be joined.
    if (joinMode == InspirationBeforeExpiration)
        addHole();
    for (size_t point = 0; point < inspiratoryCount; ++point)
        addLoopPoint(inspiration.volume[point], inspiration.flow[point]);
    addHole();
    // Taken after the hole, so it is the index of the first tidal point, or one past the end when
    // there are none.
    info.tidalStart = int(xs[FlowVolume].size());
    for (size_t point = 0; point < tidalCount; ++point)
        addLoopPoint(tidal.volume[point], tidal.flow[point]);

    for (int id = 0; id < DataCount; ++id)
    {
        m_data[size_t(id)]->SetXData(set, xs[size_t(id)]);
        m_data[size_t(id)]->SetYData(set, ys[size_t(id)]);
        m_data[size_t(id)]->SetFirstPoint(set, 0);
        m_data[size_t(id)]->SetLastPoint(set, int(xs[size_t(id)].size()) - 1);
    }

    // Style: the effort's plot colour. On monochrome targets pre, challenge
    // and post keep their own line patterns; other efforts take the next of
    // the patterns none of those uses, so no two kinds look alike on paper.
    SetStyle style;
    style.colour = effort.GetGraphColor();
    uint8_t kind = effort.GetEffortTypeID();
    style.linePattern =
        kind == QVXPFEffort::KindPost && postAsDottedLine ? QVXChartLine::Dotted : QVXChartLine::Solid;
    style.pointStyle = POINT_NONE;
    if (kind == QVXPFEffort::KindPre)
        style.monoLinePattern = QVXChartLine::Solid;
    else if (kind == QVXPFEffort::KindChallenge)
        style.monoLinePattern = QVXChartLine::LongDash;
    else if (kind == QVXPFEffort::KindPost)
        style.monoLinePattern = QVXChartLine::Dotted;
    else
    {
        static constexpr int otherPatterns[] = {QVXChartLine::ShortDash, QVXChartLine::DashDot,
                                                QVXChartLine::DashDotDot};
        // Runs through the three patterns in turn, so a fourth such effort looks like the first
        // again. Build resets the counter.
        m_patternCounter = (m_patternCounter + 1) % int(std::size(otherPatterns));
        style.monoLinePattern = otherPatterns[m_patternCounter];
    }
    style.pointColour = 0;
    style.pointSize = 5;
    style.width = 2;
    m_styles[size_t(set)] = style;
}

// Builds the predicted loop from a few flow values at fixed fractions of FVC: back along the
// inspiration from 75 % to the start, then along the expiration to the end. There is no
// volume-time curve, so that set holds one hole.
void QVXFVCChartData::LoadPredictedEffort(int set, const QVXFVCEffort& effort, bool connectPoints)
{
    if (set < 0 || set >= SetCount)
        return;
    const double H = m_hole;
    double fvc = effort.GetVariable(QVXFVCEffort::FVC);
    double rv = effort.GetVariable(QVXFVCEffort::RV);
    double tlc = effort.GetVariable(QVXFVCEffort::TLC);
    // The negated test also catches NaN. FVC then counts as 0 and the loop's closing point becomes
    // a hole.
    bool fvcMissing = !(fvc > 0.0);
    if (fvcMissing)
        fvc = 0.0;
    if (!std::isfinite(rv))
        rv = 0.0;
    double total = fvc + rv;
    bool percentUsable = total > 0.0;
    // Without a single value there is no loop: not even its start is drawn.
    const double start = DrawsPredictedLoop(effort) ? 0.0 : H;

    // A missing value (0 or less) leaves a gap at its point.
    auto value = [&](int id)
    {
        double v = effort.GetVariable(id);
        return std::isfinite(v) && v > 0.0 ? v : H;
    };
    struct PredictedPoint
    {
        double volumeFraction;
        double flow; // H when missing
        double flowSign;
    };
    // Inspiratory flows are stored as positive values and get their sign from flowSign. The entry
    // at index 3 is the start of the loop, which the RV-aligned form relies on below.
    const PredictedPoint points[9] = {
        {0.75, value(QVXFVCEffort::FIF75), -1}, {0.5, value(QVXFVCEffort::FIF50), -1},
        {0.25, value(QVXFVCEffort::FIF25), -1}, {0.0, start, 1},
        {0.12, value(QVXFVCEffort::FEFMax), 1}, {0.25, value(QVXFVCEffort::FEF25), 1},
        {0.5, value(QVXFVCEffort::FEF50), 1},   {0.75, value(QVXFVCEffort::FEF75), 1},
        {1.0, fvcMissing ? H : 0.0, 1},
    };

    std::array<std::vector<double>, DataCount> xs, ys;
    xs[VolumeTime] = {H};
    ys[VolumeTime] = {H};
    for (DataId id : {FlowVolume, FRCAligned, InvertedVolume, PercentTLC})
    {
        xs[id].push_back(H);
        ys[id].push_back(H);
    }
    // Index 0 carries TLC as in a measured effort, and AlignIsovolume takes it into account for
    // the reference volume.
    xs[RVAligned].push_back(std::isfinite(tlc) ? tlc : H);
    ys[RVAligned].push_back(H);
    for (int index = 0; index < 9; ++index)
    {
        const PredictedPoint& point = points[index];
        // With FVC 4 L and RV 1 L, FEF25 lies at volume 1. The inverted form puts it at 5 - 1 = 4
        // and the %TLC form at 80 %, with the flow divided by 5.
        double volume = point.volumeFraction * fvc;
        double flow = point.flow == H ? H : point.flowSign * point.flow;
        xs[FlowVolume].push_back(volume);
        ys[FlowVolume].push_back(flow);
        xs[FRCAligned].push_back(volume);
        ys[FRCAligned].push_back(flow);
        // The RV-aligned predicted loop breaks at its start.
        xs[RVAligned].push_back(index == 3 ? H : volume);
        ys[RVAligned].push_back(flow);
        xs[InvertedVolume].push_back(total - volume);
        ys[InvertedVolume].push_back(flow);
        bool percentHole = flow == H || !percentUsable;
        xs[PercentTLC].push_back(percentHole ? H : (total - volume) / total * 100.0);
        ys[PercentTLC].push_back(percentHole ? H : flow / total);
    }
    for (int id = 0; id < DataCount; ++id)
    {
        m_data[size_t(id)]->SetXData(set, xs[size_t(id)]);
        m_data[size_t(id)]->SetYData(set, ys[size_t(id)]);
        m_data[size_t(id)]->SetFirstPoint(set, 0);
        m_data[size_t(id)]->SetLastPoint(set, int(xs[size_t(id)].size()) - 1);
    }
    SetInfo& info = m_info[size_t(set)];
    info = SetInfo{};
    // The lead-in and nine points fill indices 0 to 9, so 10 is past the end and says that there
    // are no tidal breaths.
    info.tidalStart = 10;
    info.fev1Mark = -1;
    RestylePredictedSet(set, connectPoints);
}

void QVXFVCChartData::RestylePredictedSet(int set, bool connectPoints)
{
    SetStyle style;
    style.colour = 0;
    style.linePattern = connectPoints ? QVXChartLine::ShortDash : QVXChartLine::None;
    style.pointStyle = POINT_DOT;
    style.monoLinePattern = QVXChartLine::None;
    style.pointColour = 0;
    style.pointSize = 5;
    style.width = 2;
    m_styles[size_t(ClampSet(set))] = style;
}

// Changes the style alone, so connecting the points needs no new Build. Does nothing without a
// predicted effort.
void QVXFVCChartData::RestylePredicted(bool connectPoints)
{
    if (m_predictedSet >= 0)
        RestylePredictedSet(m_predictedSet, connectPoints);
}

// Restyles the set remembered in m_postSet, which is the last post effort loaded, without touching
// its points.
void QVXFVCChartData::RestylePost(bool dotted, QVXColorRef colour)
{
    if (m_postSet < 0)
        return;
    SetStyle& style = m_styles[size_t(m_postSet)];
    style.colour = colour;
    style.linePattern = dotted ? QVXChartLine::Dotted : QVXChartLine::Solid;
    style.pointStyle = POINT_NONE;
    // Kept dotted, as when the post effort was loaded, so that the post loop
    // stays visible on a monochrome target.
    style.monoLinePattern = QVXChartLine::Dotted;
    style.pointColour = 0;
    style.pointSize = 5;
    style.width = 2;
}

// Gives the end of an axis for one quantity. Without efforts it falls back on settings or fixed
// defaults; otherwise it scans the loaded sets, or all sets in sample mode, and rounds up.
double QVXFVCChartData::DataMaximum(Quantity quantity, int graphType, DataId dataId, int volumeMax,
                                    int timeMax) const
{
    bool flowVolumeType = graphType == FlowVolumeMontage || graphType == FlowVolumeOverlay;
    bool percentType = graphType == PercentTLCMontage || graphType == PercentTLCOverlay;
    if (!m_sample && m_effortCount == 0)
    {
        if (flowVolumeType)
        {
            // The flow axis is twice the volume axis: a volumeMax of 8 gives 16, matching the
            // defaults of 12 and 6.
            if (volumeMax != 0)
                return quantity == Flow ? 2.0 * volumeMax : double(volumeMax);
            return quantity == Flow ? 12.0 : 6.0;
        }
        if (percentType)
            return quantity == Flow ? 1.6 : 100.0;
        if (volumeMax != 0)
            return quantity == Time ? double(timeMax) : double(volumeMax);
        return quantity == Time ? 10.0 : 6.0;
    }
    if (percentType && quantity != Flow)
        return 100.0;
    // Which coordinate holds the quantity.
    bool useX = flowVolumeType ? quantity == Volume : (percentType ? false : quantity == Time);
    const QVXChartData& data = *m_data[dataId];
    int sets = m_sample ? SetCount : m_effortCount;
    // Starts at 0, so inspiratory flows and negative times never lower the result.
    double maximum = 0.0;
    for (int set = 0; set < sets && set < data.GetNumSets(); ++set)
    {
        const std::vector<double>* values = useX ? data.XData(set) : data.YData(set);
        if (values == nullptr)
            continue;
        int last = std::min(data.GetLastPoint(set), int(values->size()) - 1);
        for (int point = 0; point <= last; ++point)
        {
            double value = (*values)[size_t(point)];
            // The hole value is an ordinary number to this loop and has to be left out by hand.
            if (value != m_hole && std::isfinite(value))
                maximum = std::max(maximum, value);
        }
    }
    // Percent flows are small, so they are rounded to steps of 0.4, for example 1.3 to 1.6. Other
    // quantities go to the next whole number.
    if (percentType)
        return RoundUpToMultiple(maximum, 0.4);
    return std::ceil(maximum - 1e-9);
}

void QVXFVCChartData::AlignIsovolume(const QVXFVCEffortsCollection& efforts, int volumeLabelsEvery)
{
    // This maximum includes the TLC at index 0, so the reference reaches the largest TLC or loop
    // volume, rounded up and limited to MaxVolumeAxis. It has to be found before any set is
    // shifted.
    m_referenceVolume = std::min(DataMaximum(Volume, FlowVolumeOverlay, RVAligned, 0, 0), MaxVolumeAxis);
    for (int set = 0; set < m_effortCount; ++set)
    {
        const QVXFVCEffort* effort = efforts.GetItemAs(set);
        if (effort == nullptr)
            continue;
        double fvc = effort->GetVariable(QVXFVCEffort::FVC);
        double rv = effort->GetVariable(QVXFVCEffort::RV);
        double ic = effort->GetVariable(QVXFVCEffort::ICSVC);
        auto shift = [&](DataId id, double by)
        {
            std::vector<double>* xs = m_data[id]->XData(set);
            if (xs == nullptr || !std::isfinite(by))
                return;
            // Starts at 1 to leave the lead-in value unmoved, and skips holes, which would stop
            // being holes if shifted. The points are changed in place, so a second run on the same
            // data would shift them again.
            for (size_t point = 1; point < xs->size(); ++point)
                if ((*xs)[point] != m_hole)
                    (*xs)[point] += by;
        };
        // Places the end of the loop one RV short of the reference. With reference 7, RV 1.5 and
        // FVC 4 the shift is 1.5, so the end at 4 moves to 5.5, where the reversed axis reads 1.5.
        shift(RVAligned, m_referenceVolume - rv - fvc);
        uint8_t kind = effort->GetEffortTypeID();
        // Predicted and pre loops stay where they are. Other efforts move by IC minus FVC, for
        // example 2.5 - 4 = -1.5; an IC of 0 counts as missing.
        if (kind != QVXPFEffort::KindPredicted && kind != QVXPFEffort::KindPre && ic != 0.0)
            shift(FRCAligned, ic - fvc);
    }
    RebuildVolumeAxisLabels(volumeLabelsEvery);
}

void QVXFVCChartData::RebuildVolumeAxisLabels(int volumeLabelsEvery)
{
    m_volumeLabels.clear();
    // A spacing of 0 or less would divide by zero or run the wrong way, so it becomes 1.
    int every = std::max(1, volumeLabelsEvery);
    // The labels count down from the reference, with 0 at its right end. Reference 7 and spacing 2
    // give four labels, 0, 2, 4 and 6, at positions 7, 5, 3 and 1. At most ten are made.
    int count = int(std::ceil(m_referenceVolume / every - 1e-9));
    for (int label = 0; label < count && label < 10; ++label)
        m_volumeLabels.push_back({m_referenceVolume - label * every, QString::number(label * every)});
}

int QVXFVCChartData::DataMaxTime(int count) const
{
    if (count <= 0)
        return 0;
    const QVXChartData& data = *m_data[VolumeTime];
    double maximum = 0.0;
    for (int set = 0; set < count && set < data.GetNumSets(); ++set)
    {
        const std::vector<double>* xs = data.XData(set);
        int last = std::min(data.GetLastPoint(set), int(xs->size()) - 1);
        for (int point = 0; point <= last; ++point)
        {
            double value = (*xs)[size_t(point)];
            if (value != m_hole && std::isfinite(value))
                maximum = std::max(maximum, value);
        }
    }
    return int(std::ceil(maximum - 1e-9));
}
