/*
 * Fills the chart data of the delta-CO2 graph from the efforts a server delivers and hands dragged
 * phase marks back to it. LoadFromServer collects the efforts; LoadEffort turns one of them into
 * one slot, traces first, because the slope lines are fitted to the stored curve. A set number is
 * the group's first set plus the slot, so the slope lines of slot 2 are set 34. LoadEffort also
 * overwrites phases, exhaledVolumeBase and currentSource, which so describe the slot built last;
 * SendPhasesToServer depends on that and must run after the slots are built.
 */
#include "QVXDeltaCO2Model.h"

#include "IQVXExCalc.h"
#include "QVXChart.h"
#include "QVXChartStyle.h"
#include "QVXGraphEfforts.h"
#include "QVXPFTestType.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr uint32_t BLACK = 0x000000;
constexpr int DOT = 2;
constexpr int CROSS = 9;
constexpr int CIRCLE = 10;
constexpr int MARKER_SIZE = 9;
// Inspiratory samples this close before the next expiration stay on the curve.
constexpr int SAMPLES_BEFORE_EXPIRATION = 4;
constexpr double INTERCEPT_RANGE = 0.5;
constexpr double INTERCEPT_STEP = 0.001;
constexpr double NO_MAXIMUM = -999999.0;

// Returns a reference, not a copy, so the result must not outlive the source's channel data; a
// missing channel gives the shared empty row.
const std::vector<double>& Values(const QVXSourceData& source, CHANNEL_ID channel)
{
    static const std::vector<double> none;
    const std::vector<double>* values = source.GetChannelData(channel);
    return values != nullptr ? *values : none;
}

// Lets LoadEffort look up breath and phase indexes without checking them first: an index outside
// the row reads as 0.0.
double At(const std::vector<double>& values, int index)
{
    return index >= 0 && index < int(values.size()) ? values[size_t(index)] : 0.0;
}
} // namespace

QVXDeltaCO2Model::QVXDeltaCO2Model()
    : QVXEffortGraphModel(MaxEfforts),
      m_volume(std::make_shared<QVXChartData>(QVXChartData::General, SetCount, PointCount)),
      m_CO2Time(std::make_shared<QVXChartData>(QVXChartData::General, SetCount, PointCount)),
      m_CO2Volume(std::make_shared<QVXChartData>(QVXChartData::General, SetCount, PointCount))
{
    palette.Init(&chart, SetCount, SetCount);
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(QStringLiteral("DeltaCO2"));
    for (const QVXChartDataPtr& data : {m_volume, m_CO2Time, m_CO2Volume})
        for (int set = 0; set < SetCount; ++set)
        {
            data->SetNumPoints(set, 0);
            data->SetLastPoint(set, -1);
        }
    chart.SetValue(QVX_CHART_Data, QVariant::fromValue(m_volume));
}

void QVXDeltaCO2Model::HideAll()
{
    for (const QVXChartDataPtr& data : {m_volume, m_CO2Time, m_CO2Volume})
        for (int set = 0; set < SetCount; ++set)
            data->SetDisplay(set, QVXChartData::Hidden);
}

// Loading and sending ask with this same copy, so an index found while sending counts through the
// same selection of efforts.
QVXEffortFilters QVXDeltaCO2Model::AskedFilters() const
{
    QVXEffortFilters asked = filters;
    asked.PredFilter = false;
    asked.AllSelectedPreFilter = false;
    asked.AllSelectedPostFilter = false;
    return asked;
}

bool QVXDeltaCO2Model::LoadFromServer(IQVXExCalc& server)
{
    ClearEfforts();
    return QVXGraphEfforts::ForEachFiltered<QVXDeltaCO2Effort>(
        server, PF_TEST_TYPE_DeltaCO2, AskedFilters(),
        [&](int32_t index, QVXDeltaCO2Effort& effort)
        {
            std::vector<uint8_t> blobs[3];
            double slope = 0.0;
            if (!QVXGraphEfforts::ReadBlobs(server, PF_TEST_TYPE_DeltaCO2, index, blobs) ||
                FAILED(server.GetFilteredEffortPFParam(PF_TEST_TYPE_DeltaCO2, QVXDeltaCO2Effort::DPhase3,
                                                       index, &slope)))
                return false;
            QVXGraphEfforts::LoadTrace(effort.GetSourceData(), blobs[0]);
            effort.SetVariable(QVXDeltaCO2Effort::DPhase3, slope);
            // Efforts the graph cannot hold are left out.
            AddEffort2(&effort);
            return true;
        });
}

bool QVXDeltaCO2Model::SendPhasesToServer(IQVXExCalc& server)
{
    // The phases belong to the slot built last, so that slot's effort is looked up: 3 efforts give
    // slot 2, and no efforts give -1 and a failure.
    const int slot = std::min<int>(CountEfforts(), MaxEfforts) - 1;
    if (slot < 0)
        return false;
    // The server's index of the effort: the control holds each time once.
    const QVXOleDateTime time = m_efforts.GetItemAs(slot)->GetEffortTime();
    int32_t found = -1;
    if (!QVXGraphEfforts::ForEachFiltered<QVXDeltaCO2Effort>(server, PF_TEST_TYPE_DeltaCO2, AskedFilters(),
                                                             [&](int32_t index, QVXDeltaCO2Effort& effort)
                                                             {
                                                                 if (effort.GetEffortTime() == time)
                                                                     found = index;
                                                                 return true;
                                                             }) ||
        found < 0)
        return false;
    // Flattened breath by breath, so phase p of breath j lands at 3 * j + p; Phase3 of breath 2 is
    // element 7.
    std::vector<int16_t> marks;
    for (const auto& breath : phases)
        marks.insert(marks.end(), breath.begin(), breath.end());
    if (FAILED(server.SetFilteredEffortPhaseMarks(PF_TEST_TYPE_DeltaCO2, found, marks)))
        return false;
    return LoadFromServer(server);
}

std::string QVXDeltaCO2Model::EffortLabel(const QVXDeltaCO2Effort& effort) const
{
    return QVXGraphEfforts::Label(effort, QVXGraphEfforts::NamesStage);
}

// Both ends of a gap are exclusive: with a peak at 100 and the next valley at 150, samples 101 to
// 145 count as inspiratory and 146 to 149 stay on the curve.
bool QVXDeltaCO2Model::IsInspiratorySample(const QVXDeltaCO2SourceData& source, int i)
{
    const int first = source.GetFirstTidalIndex();
    for (int k = 0; k < QVXDeltaCO2SourceData::TIDAL_BREATHS; ++k)
        if (i > source.GetPeakIndex(first + k) &&
            i + SAMPLES_BEFORE_EXPIRATION < source.GetValleyIndex(first + k + 1))
            return true;
    // A sigh end below 1 cuts nothing off; without that test nearly the whole trace would count as
    // lying after the sigh.
    const int sighEnd = source.GetPeakIndex(source.GetSighIndex());
    return i > sighEnd && sighEnd >= 1;
}

// Tries each candidate and keeps the one with the smallest sum of absolute deviations from the
// curve after p3. The result is the line's height at p3, not at zero volume, since x is measured
// from p3. LoadEffort must have stored the slot's curve before. Returns 0.0 when p3 lies outside
// the curve or is blanked.
double QVXDeltaCO2Model::FitPhase3Intercept(int slot, int p3, int p4, double s) const
{
    const QVXChartData& curve = *m_CO2Volume;
    const int set = TraceSets + slot;
    if (p3 < 0 || p3 >= curve.GetNumPoints(set))
        return 0.0;
    const double x0 = curve.GetXElement(set, p3);
    const double y0 = curve.GetYElement(set, p3);
    if (x0 == Hole() || y0 == Hole())
        return 0.0;
    double best = 0.0;
    double bestError = DBL_MAX;
    // 1000 steps make 1001 candidates: a curve at 4.0 in p3 is tried from 3.5 to 4.5. Rounding
    // keeps a quotient just below a whole number from losing the last step.
    const int steps = int(std::lround(2.0 * INTERCEPT_RANGE / INTERCEPT_STEP));
    const int last = std::min(p4, curve.GetNumPoints(set) - 1);
    for (int step = 0; step <= steps; ++step)
    {
        // Computed from the step number, so rounding errors do not add up over the steps.
        const double b = y0 - INTERCEPT_RANGE + step * INTERCEPT_STEP;
        double error = 0.0;
        for (int i = p3 + 1; i <= last; ++i)
        {
            const double x = curve.GetXElement(set, i);
            if (x == Hole())
                continue;
            error += std::fabs(curve.GetYElement(set, i) - ((x - x0) * s + b));
        }
        // The strict comparison keeps the lowest of equally good intercepts.
        if (error < bestError)
        {
            bestError = error;
            best = b;
        }
    }
    return best;
}

bool QVXDeltaCO2Model::LoadEffort(int k, const QVXDeltaCO2Effort& effort)
{
    if (k < 0 || k >= MaxEfforts)
        return true;
    const double s = effort.GetVariable(QVXDeltaCO2Effort::DPhase3);
    const QVXDeltaCO2SourceData& source = effort.GetSourceData();
    // Not owned: it points into the effort and holds only as long as the effort's source data
    // does.
    currentSource = &source;
    const std::vector<double>& t = Values(source, CHAN_Time);
    const std::vector<double>& v = Values(source, CHAN_Volume);
    const std::vector<double>& x = Values(source, CHAN_TotExpVolume);
    const std::vector<double>& c = Values(source, CHAN_CO2Pct);
    // The shortest channel sets the length, so one index is valid in all four.
    const int count = int(std::min({t.size(), v.size(), x.size(), c.size()}));
    SetSlotStyles(k, QVXPalette::GetColor(effort.GetGraphColorIndex()));
    if (count == 0)
        return true;
    const int first = source.GetFirstTidalIndex();
    const int sigh = source.GetSighIndex();
    // Curve, markers and slope lines all subtract this base; with a different one the markers
    // would not lie on the curve.
    exhaledVolumeBase = At(x, source.GetValleyIndex(first));
    const double x0 = exhaledVolumeBase;
    const double lowest = *std::min_element(v.begin(), v.begin() + count);
    const double hole = Hole();

    const size_t samples = size_t(count);
    std::vector<double> ys(samples), curveX(samples), curveY(samples);
    for (int i = 0; i < count; ++i)
    {
        // Shifts the trace so that its lowest sample lies at 0; volumeAt shifts the dots by the
        // same amount.
        ys[size_t(i)] = v[size_t(i)] - lowest;
        const bool inspiratory = IsInspiratorySample(source, i);
        curveX[size_t(i)] = inspiratory ? hole : x[size_t(i)] - x0;
        curveY[size_t(i)] = inspiratory ? hole : c[size_t(i)];
    }
    std::vector<double> times(t.begin(), t.begin() + count);
    m_volume->SetXData(TraceSets + k, times);
    m_volume->SetYData(TraceSets + k, ys);
    m_CO2Time->SetXData(TraceSets + k, times);
    m_CO2Time->SetYData(TraceSets + k, std::vector<double>(c.begin(), c.begin() + count));
    m_CO2Volume->SetXData(TraceSets + k, curveX);
    m_CO2Volume->SetYData(TraceSets + k, curveY);

    auto volumeAt = [&](int index) { return std::pair{At(t, index), At(v, index) - lowest}; };
    // Two points per breath, its start at 2 * j and its end at 2 * j + 1, so breath 2 fills points
    // 4 and 5.
    m_volume->SetNumPoints(BreathDotSets + k, 8);
    for (int j = 0; j < 4; ++j)
    {
        auto [startX, startY] = volumeAt(source.GetValleyIndex(first + j));
        auto [endX, endY] = volumeAt(source.GetPeakIndex(first + j));
        m_volume->SetXElement(BreathDotSets + k, 2 * j, startX);
        m_volume->SetYElement(BreathDotSets + k, 2 * j, startY);
        m_volume->SetXElement(BreathDotSets + k, 2 * j + 1, endX);
        m_volume->SetYElement(BreathDotSets + k, 2 * j + 1, endY);
    }
    m_volume->SetLastPoint(BreathDotSets + k, 7);
    auto [sighX, sighY] = volumeAt(source.GetValleyIndex(sigh));
    m_volume->SetNumPoints(SighDotSets + k, 1);
    m_volume->SetXElement(SighDotSets + k, 0, sighX);
    m_volume->SetYElement(SighDotSets + k, 0, sighY);
    m_volume->SetLastPoint(SighDotSets + k, 0);

    const std::array<const std::array<int16_t, Breaths>*, 3> starts = {
        &source.GetPhase2Starts(), &source.GetPhase3Starts(), &source.GetPhase3Ends()};
    const std::array<int, 3> markerSets = {Phase2Sets, Phase3Sets, Phase4Sets};
    for (int phase = 0; phase < 3; ++phase)
    {
        const int set = markerSets[size_t(phase)] + k;
        m_CO2Volume->SetNumPoints(set, Breaths);
        for (int j = 0; j < Breaths; ++j)
        {
            const int index = (*starts[size_t(phase)])[size_t(j)];
            phases[size_t(j)][size_t(phase)] = int16_t(index);
            // For Phase2 an index of 0 still counts as a sample; for the other two phases 0 or
            // less means that the breath has no such mark.
            const bool missing = phase != Phase2 && index <= 0;
            m_CO2Volume->SetXElement(set, j, missing ? hole : At(x, index) - x0);
            m_CO2Volume->SetYElement(set, j, missing ? hole : At(c, index));
        }
        m_CO2Volume->SetLastPoint(set, Breaths - 1);
    }
    const int slopeSet = SlopeSets + k;
    // Four lines of three points. The third point of each stays a hole, which separates the end of
    // one line from the start of the next. The sigh gets markers but no slope line.
    m_CO2Volume->SetNumPoints(slopeSet, 12);
    for (int j = 0; j < 4; ++j)
    {
        const int p3 = phases[size_t(j)][Phase3];
        const int p4 = phases[size_t(j)][Phase4];
        double points[3][2] = {{hole, hole}, {hole, hole}, {hole, hole}};
        if (p3 > 0 && p4 > 0)
        {
            const double b = FitPhase3Intercept(k, p3, p4, s);
            points[0][0] = At(x, p3) - x0;
            points[0][1] = b;
            points[1][0] = At(x, p4) - x0;
            // With b = 4.0, s = 0.5 and 0.4 L between the two marks, the line ends at 4.2.
            points[1][1] = b + (At(x, p4) - At(x, p3)) * s;
        }
        for (int p = 0; p < 3; ++p)
        {
            m_CO2Volume->SetXElement(slopeSet, 3 * j + p, points[p][0]);
            m_CO2Volume->SetYElement(slopeSet, 3 * j + p, points[p][1]);
        }
    }
    m_CO2Volume->SetLastPoint(slopeSet, 11);
    return true;
}

// Volume and CO2-volume data share styles by set number, so the breath-dot style also draws the
// phase-2 markers (sets 8 to 15) and the sigh-dot style the phase-3 markers (sets 16 to 23).
// Changing one changes the other.
void QVXDeltaCO2Model::SetSlotStyles(int k, uint32_t colour)
{
    // The palette's first styles serve the volume and CO2-volume data, its second the CO2-time data.
    palette.SetDataStyle(TraceSets + k, colour, QVXChartLine::Solid, 1, QVXChartLine::Solid, BLACK, 7, 1);
    palette.SetData2Style(TraceSets + k, colour, QVXChartLine::LongDash, 1, QVXChartLine::Solid, BLACK, 7, 1);
    palette.SetDataStyle(BreathDotSets + k, colour, QVXChartLine::None, DOT, QVXChartLine::None, colour,
                         MARKER_SIZE, 1);
    palette.SetDataStyle(SighDotSets + k, colour, QVXChartLine::None, CIRCLE, QVXChartLine::None, colour,
                         MARKER_SIZE, 1);
    palette.SetDataStyle(Phase4Sets + k, colour, QVXChartLine::None, CROSS, QVXChartLine::None, colour,
                         MARKER_SIZE, 1);
    palette.SetDataStyle(SlopeSets + k, BLACK, QVXChartLine::LongDash, 1, QVXChartLine::Solid, BLACK, 7, 1);
}

// Scans sets 0 to count - 1, which are the traces for a count of up to 8. Holes and non-finite
// values are passed over, so neither can stretch an axis. A largest value of 4.2 gives 5; without
// usable values the result is -999999, which a caller has to bound before using it as an axis end.
double QVXDeltaCO2Model::DataMaximum(const QVXChartData& data, int count, bool x) const
{
    double largest = NO_MAXIMUM;
    for (int set = 0; set < count && set < data.GetNumSets(); ++set)
        for (int point = 0; point <= data.GetLastPoint(set) && point < data.GetNumPoints(set); ++point)
        {
            const double value = x ? data.GetXElement(set, point) : data.GetYElement(set, point);
            if (value != data.GetHole() && std::isfinite(value))
                largest = std::max(largest, value);
        }
    return std::ceil(largest);
}
