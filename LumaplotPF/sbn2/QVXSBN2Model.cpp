/*
 * Turns each single-breath effort into chart sets, held twice: once against the measured volume
 * and once against the reference volume minus it. LoadFromServer and the raw-data AddEffort both
 * fill an effort and pass it to AddEffort2, while LoadEffort writes the sets of one slot. The set
 * number is a group start plus the slot, so both data objects share one layout and one set of
 * styles. ShowSlot then picks which slot is visible, and DataMaximum gives the renderer its
 * automatic axis lengths. Until efforts replace it, a built-in sample fills the slots.
 */
#include "QVXSBN2Model.h"

#include "IQVXExCalc.h"
#include "QVXChartStyle.h"
#include "QVXGraphEfforts.h"
#include "QVXPFTestType.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t BLUE = 0xFF0000;
constexpr int POINT_SIZE = 7;

// The sample a form designer sees before the first Draw, in every slot.
constexpr double SAMPLE_N2[] = {4, 5, 4, 3, 4, 6, 0, 4, 5, 4};
constexpr double SAMPLE_PHASE3_L = 3.0;
constexpr double SAMPLE_PHASE4_L = 6.0;
constexpr double SAMPLE_REGRESSION_START = 20.0;
constexpr double SAMPLE_REGRESSION_END = 100.0;

// A missing channel yields one shared empty vector, so callers can take sizes without a null test.
// The result is a reference into the source and must not outlive it.
const std::vector<double>& Values(const QVXSourceData& source, CHANNEL_ID channel)
{
    static const std::vector<double> none;
    const std::vector<double>* values = source.GetChannelData(channel);
    return values != nullptr ? *values : none;
}

// The value of a trace point; 0 for a mark of 0 or less (none found) or
// beyond the trace.
double At(const std::vector<double>& values, int index)
{
    return index > 0 && index < int(values.size()) ? values[size_t(index)] : 0.0;
}

// Makes the set a segment of exactly two points. The first and last point are set again because
// Empty leaves the last at -1 and a longer trace leaves it elsewhere.
void SetLine(QVXChartData& data, int set, double x0, double y0, double x1, double y1)
{
    data.SetNumPoints(set, 2);
    data.SetXElement(set, 0, x0);
    data.SetYElement(set, 0, y0);
    data.SetXElement(set, 1, x1);
    data.SetYElement(set, 1, y1);
    data.SetFirstPoint(set, 0);
    data.SetLastPoint(set, 1);
}

// With the last point at -1, the inclusive point loop in DataMaximum finds nothing to visit in the
// set.
void Empty(QVXChartData& data, int set)
{
    data.SetNumPoints(set, 0);
    data.SetLastPoint(set, -1);
}
} // namespace

// Every set is emptied before the sample is loaded, because LoadSample fills only the trace,
// phase-3, phase-4 and regression sets. The phase-2 and dead-space sets must stay without points
// until an effort brings them.
QVXSBN2Model::QVXSBN2Model()
    : QVXEffortGraphModel(MaxEfforts),
      m_measured(std::make_shared<QVXChartData>(QVXChartData::General, SetCount, PointCount)),
      m_inverted(std::make_shared<QVXChartData>(QVXChartData::General, SetCount, PointCount))
{
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(QStringLiteral("SBN2"));
    palette.Init(&chart, SetCount, SetCount);
    for (const QVXChartDataPtr& data : {m_measured, m_inverted})
        for (int set = 0; set < SetCount; ++set)
            Empty(*data, set);
    chart.SetValue(QVX_CHART_Data, QVariant::fromValue(m_measured));
    LoadSample();
    SetStyles();
}

// Styles belong to set numbers and not to a data object, so they hold whether the measured or the
// inverted data is shown.
void QVXSBN2Model::SetStyles()
{
    constexpr int none = QVXChartPoint::None;
    for (int k = 0; k < MaxEfforts; ++k)
    {
        palette.SetDataStyle(TraceSets + k, BLUE, QVXChartLine::Solid, none, QVXChartLine::Solid, BLACK,
                             POINT_SIZE, 1);
        palette.SetDataStyle(DeadSpaceSets + k, BLACK, QVXChartLine::Solid, none, QVXChartLine::Solid, BLACK,
                             POINT_SIZE, 1);
        for (int set : {Phase2Sets, Phase3Sets, Phase4Sets, RegressionSets})
            palette.SetDataStyle(set + k, BLACK, QVXChartLine::LongDash, none, QVXChartLine::LongDash, BLACK,
                                 POINT_SIZE, 1);
    }
}

// Both data objects get the same sample, so the invert setting does not change it. The volumes are
// simply the indexes 0 to 9.
void QVXSBN2Model::LoadSample()
{
    std::vector<double> xs(std::size(SAMPLE_N2));
    for (size_t i = 0; i < xs.size(); ++i)
        xs[i] = double(i);
    const std::vector<double> ys(std::begin(SAMPLE_N2), std::end(SAMPLE_N2));
    for (const QVXChartDataPtr& data : {m_measured, m_inverted})
        for (int k = 0; k < MaxEfforts; ++k)
        {
            data->SetXData(TraceSets + k, xs);
            data->SetYData(TraceSets + k, ys);
            data->SetLastPoint(TraceSets + k, int(xs.size()) - 1);
            SetLine(*data, Phase3Sets + k, SAMPLE_PHASE3_L, 0.0, SAMPLE_PHASE3_L, MarkerTopPercent);
            SetLine(*data, Phase4Sets + k, SAMPLE_PHASE4_L, 0.0, SAMPLE_PHASE4_L, MarkerTopPercent);
            // This line ends at 10 L and 100 %. DataMaximum counts every set while the sample is
            // shown, so the automatic axes then become 10 and 100.
            SetLine(*data, RegressionSets + k, 0.0, SAMPLE_REGRESSION_START, RegressionEndL,
                    SAMPLE_REGRESSION_END);
        }
    title.SetAllSubtitles(QStringLiteral("0:0:0"));
}

void QVXSBN2Model::HideAll()
{
    for (const QVXChartDataPtr& data : {m_measured, m_inverted})
        for (int set = 0; set < SetCount; ++set)
            data->SetDisplay(set, QVXChartData::Hidden);
}

// k must lie in 0 to MaxEfforts - 1. Slot 2 shows sets 2, 10, 18, 26, 34 and 42; a k of 8 would
// run into the next group, since trace set 8 is already the first phase-3 set.
void QVXSBN2Model::ShowSlot(int k)
{
    HideAll();
    for (const QVXChartDataPtr& data : {m_measured, m_inverted})
        for (int set : {TraceSets, Phase3Sets, Phase4Sets, RegressionSets, Phase2Sets, DeadSpaceSets})
            data->SetDisplay(set + k, QVXChartData::Shown);
}

// No dead space is passed in, so its marker is placed from whatever value Clear leaves in the
// effort.
int32_t QVXSBN2Model::AddEffort(const QVXOleDateTime& time, int16_t testMode, double dPhase3,
                                const std::vector<uint8_t>& rawData)
{
    QVXSBN2Effort effort;
    effort.Clear();
    effort.SetEffortTime(time);
    effort.SetVariable(QVXSBN2Effort::DPhase3, dPhase3);
    effort.SetEffortTypeID(uint8_t(testMode & 0xFF));
    QVXGraphEfforts::LoadTrace(effort.GetSBN2SourceData(), rawData);
    return AddEffort2(&effort);
}

bool QVXSBN2Model::LoadFromServer(IQVXExCalc& server)
{
    ClearEfforts();
    // The graph has no filter of the predicted row or of the all-selected groups.
    QVXEffortFilters asked = filters;
    // Changed on a copy, so the model's own filters keep their settings.
    asked.PredFilter = false;
    asked.AllSelectedPreFilter = false;
    asked.AllSelectedPostFilter = false;
    return QVXGraphEfforts::ForEachFiltered<QVXSBN2Effort>(
        server, PF_TEST_TYPE_SBN2, asked,
        [&](int32_t index, QVXSBN2Effort& effort)
        {
            double deadSpace = 0.0;
            double slope = 0.0;
            std::vector<uint8_t> blobs[3];
            if (FAILED(server.GetFilteredEffortPFParam(PF_TEST_TYPE_SBN2, QVXSBN2Effort::VDanSBN2, index,
                                                       &deadSpace)) ||
                FAILED(server.GetFilteredEffortPFParam(PF_TEST_TYPE_SBN2, QVXSBN2Effort::DPhase3, index,
                                                       &slope)) ||
                !QVXGraphEfforts::ReadBlobs(server, PF_TEST_TYPE_SBN2, index, blobs))
                return false;
            // Both values must be in the effort before it is added, since LoadEffort reads them
            // from there to place the marker and the regression line.
            effort.SetVariable(QVXSBN2Effort::VDanSBN2, deadSpace);
            effort.SetVariable(QVXSBN2Effort::DPhase3, slope);
            QVXGraphEfforts::LoadTrace(effort.GetSBN2SourceData(), blobs[0]);
            // Efforts the graph cannot hold are left out.
            AddEffort2(&effort);
            return true;
        });
}

std::string QVXSBN2Model::EffortLabel(const QVXSBN2Effort& effort) const
{
    // A stage's effort keeps an empty line in its sub-title.
    if (effort.GetEffortTypeID() == QVXPFEffort::KindStage)
        return " ";
    return QVXGraphEfforts::Label(effort);
}

// A slot outside the range changes nothing and still counts as success.
bool QVXSBN2Model::LoadEffort(int k, const QVXSBN2Effort& effort)
{
    if (k < 0 || k >= MaxEfforts)
        return true;
    const QVXSBN2SourceData& source = effort.GetSBN2SourceData();
    const std::vector<double>& volumes = Values(source, CHAN_Volume);
    const std::vector<double>& nitrogen = Values(source, CHAN_N2Pct);
    // Points need both values, so the longer channel is cut: 500 volumes with 480 nitrogen values
    // give 480 points.
    const size_t count = std::min(volumes.size(), nitrogen.size());
    const double reference = effort.GetReferenceTLC();
    if (drawMode == SingleEffortDrawMode && k == 0)
        savedReferenceVolume = reference;

    std::vector<double> xs(volumes.begin(), volumes.begin() + std::ptrdiff_t(count));
    std::vector<double> ys(nitrogen.begin(), nitrogen.begin() + std::ptrdiff_t(count));
    std::vector<double> invertedXs(count);
    // With a reference of 6.0 L, a volume of 1.5 L is drawn at 4.5 L. The nitrogen values stay as
    // they are.
    for (size_t i = 0; i < count; ++i)
        invertedXs[i] = reference - xs[i];
    m_measured->SetXData(TraceSets + k, xs);
    m_measured->SetYData(TraceSets + k, ys);
    // An effort without samples gets -1 here, the same state Empty leaves.
    m_measured->SetLastPoint(TraceSets + k, int(count) - 1);
    m_inverted->SetXData(TraceSets + k, invertedXs);
    m_inverted->SetYData(TraceSets + k, ys);
    m_inverted->SetLastPoint(TraceSets + k, int(count) - 1);

    const QVXSBN2SourceData::PhaseMarks& marks = source.GetMarks();
    const double slope = count > 0 ? effort.GetVariable(QVXSBN2Effort::DPhase3) : 0.0;
    const double intercept = source.GetPhase3Intercept();
    const double deadSpace = effort.GetVariable(QVXSBN2Effort::VDanSBN2);
    // Height of the dead-space marker: the nitrogen where the volume first reaches it.
    double deadSpaceN2 = 0.0;
    // Takes the first sample at or past the dead space: for volumes 0, 0.1 and 0.2 L and a dead
    // space of 0.15 L that is the third. The height stays 0 if sample 0 already qualifies or no
    // sample does.
    for (size_t i = 0; i < count; ++i)
        if (xs[i] >= deadSpace)
        {
            deadSpaceN2 = i > 0 ? ys[i] : 0.0;
            break;
        }

    // Each marker is mirrored with the trace, at reference minus volume. A mark that was not found
    // comes in as 0, so its line stands at 0 L in the measured data and at the reference volume in
    // the inverted data.
    auto markers = [&](int set, double volume, double top)
    {
        SetLine(*m_measured, set + k, volume, 0.0, volume, top);
        SetLine(*m_inverted, set + k, reference - volume, 0.0, reference - volume, top);
    };
    markers(Phase3Sets, At(volumes, marks.phase3Start), MarkerTopPercent);
    markers(Phase4Sets, At(volumes, marks.phase3End), MarkerTopPercent);
    markers(Phase2Sets, At(volumes, marks.phase2Start), MarkerTopPercent);
    markers(DeadSpaceSets, deadSpace, deadSpaceN2);
    SetLine(*m_measured, RegressionSets + k, 0.0, intercept, RegressionEndL,
            intercept + RegressionEndL * slope);
    // The same line mirrored, drawn from the reference volume down to 0. With intercept 20, slope
    // 1.5 and reference 6 it runs from (6, 20) to (0, 29), while the measured line ends at (10,
    // 35).
    SetLine(*m_inverted, RegressionSets + k, reference, intercept, 0.0, intercept + slope * reference);
    // The graph shows no footer, not even for an effort without a trace.
    return true;
}

// Trace sets come first in the layout, so limiting the set number to the effort count leaves out
// markers and regression lines, which would otherwise stretch the axes. Without efforts or sample
// the result is 0.
double QVXSBN2Model::DataMaximum(const QVXChartData& data, bool x) const
{
    const int sets = sampleMode ? SetCount : std::min<int>(CountEfforts(), MaxEfforts);
    double largest = 0.0;
    for (int set = 0; set < sets; ++set)
        for (int point = data.GetFirstPoint(set);
             point <= data.GetLastPoint(set) && point < data.GetNumPoints(set); ++point)
        {
            const double value = x ? data.GetXElement(set, point) : data.GetYElement(set, point);
            if (value != data.GetHole() && std::isfinite(value))
                largest = std::max(largest, value);
        }
    // 4.2 becomes 5, while exactly 5 stays 5. Negative values, such as inverted volumes beyond the
    // reference, do not count.
    return std::ceil(largest);
}
