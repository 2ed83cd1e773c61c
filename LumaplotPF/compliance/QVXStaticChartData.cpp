/*
 * Turns static compliance efforts into sets of shared chart objects: volume, pressure and flow
 * against time, and lung volume against pressure in litres, percent of TLC and percent of
 * predicted TLC. Effort i owns one set in each block of sets, at the block's start plus i.
 * BuildEffortSets first stores the effort's lung volumes in m_values, because the conversions and
 * the helpers for selected points, recoil points and IC lines read them from there. Missing values
 * become holes, which leave gaps in the curves. SetStyles gives the same blocks their looks.
 */
#include "QVXStaticChartData.h"

#include "QVXChartStyle.h"
#include "QVXPalette.h"
#include "QVXStaticEffort.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr uint32_t BLACK = 0x000000;
// Colours hold blue in the high byte and red in the low one, so 0x0000FF is red.
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t BLUE = 0xFF0000;
constexpr uint32_t PURPLE = 0x800080;
constexpr double LITRES_PER_MILLILITRE = 0.001;
// Recoil points: fraction of TLC and the variable holding its pressure.
struct Recoil
{
    double fraction;
    int variable;
};
constexpr Recoil RECOILS[8] = {
    {0.2, QVXStaticEffort::Ptp20TLC}, {0.3, QVXStaticEffort::Ptp30TLC}, {0.4, QVXStaticEffort::Ptp40TLC},
    {0.5, QVXStaticEffort::Ptp50TLC}, {0.6, QVXStaticEffort::Ptp60TLC}, {0.7, QVXStaticEffort::Ptp70TLC},
    {0.8, QVXStaticEffort::Ptp80TLC}, {0.9, QVXStaticEffort::Ptp90TLC},
};

// An absent channel yields a shared empty vector, so callers can keep a reference without testing
// for null. It is static because the reference must stay valid after the return.
const std::vector<double>& ValuesOf(const QVXSourceData& trace, CHANNEL_ID channel)
{
    static const std::vector<double> none;
    const std::vector<double>* values = trace.GetChannelData(channel);
    return values != nullptr ? *values : none;
}

// A channel shorter than the trace is filled up with holes, which keeps all columns equally long.
double At(const std::vector<double>& values, size_t k, double hole)
{
    return k < values.size() ? values[k] : hole;
}
} // namespace

QVXStaticChartData::QVXStaticChartData()
{
    for (QVXChartDataPtr& object : m_objects)
        object = std::make_shared<QVXChartData>(QVXChartData::General, SetCount, 0);
    // Hiding walks through the objects, so they must have been created by now.
    HideAll();
}

void QVXStaticChartData::HideAll()
{
    for (const QVXChartDataPtr& object : m_objects)
        for (int set = 0; set < SetCount; ++set)
            object->SetDisplay(set, QVXChartData::Hidden);
}

// A last point of -1 lies before the first point 0, which marks an empty range.
void QVXStaticChartData::Empty(QVXChartData& data, int set)
{
    data.SetNumPoints(set, 0);
    data.SetFirstPoint(set, 0);
    data.SetLastPoint(set, -1);
}

// Recorded volume counts down from full inspiration. With IC 3 and FRC 3.5, a volume of 0 gives
// 6.5, 1 gives 5.5 and 3 gives 3.5, the FRC itself. The slot's values must be stored before this
// is called.
double QVXStaticChartData::LungVolume(int i, double volume) const
{
    const SlotValues& values = m_values[size_t(i)];
    return volume == Hole() ? Hole() : values.IC - volume + values.FRC;
}

// A lung volume of 5.2 with a capacity of 6.5 gives 80. A capacity of 0 gives a hole instead of a
// division by zero.
double QVXStaticChartData::PercentOf(double lungVolume, double totalLungCapacity) const
{
    if (lungVolume == Hole() || totalLungCapacity == 0.0)
        return Hole();
    return lungVolume / totalLungCapacity * 100.0;
}

void QVXStaticChartData::BuildEffortSets(int i, const QVXStaticEffort& effort, double baselineIC)
{
    // Emptying comes first, so an effort without points does not leave the slot's former curves
    // behind.
    for (const QVXChartDataPtr& object : m_objects)
        for (int set : {TraceSets, SelectedSets, RecoilSets})
            Empty(*object, set + i);
    // The IC lines exist only in the time-volume object.
    for (int set : {ICLineSets, ICBaselineSets})
        Empty(*Data(TimeVolume), set + i);

    const QVXStaticSourceData& trace = effort.GetStaticSourceData();
    // A reference into m_values, so LungVolume sees these numbers when the loop below calls it.
    SlotValues& values = m_values[size_t(i)];
    values.FRC = effort.GetVariable(QVXStaticEffort::FRCN2);
    values.IC = effort.GetVariable(QVXStaticEffort::ICSt);
    values.complianceVolume = trace.GetCstOverFRC() * LITRES_PER_MILLILITRE;
    values.TLC = effort.GetVariable(QVXStaticEffort::TLCSt);
    values.predictedTLC = effort.GetVariable(QVXStaticEffort::PredTLC);
    const int n = trace.GetTracePointCount();
    if (n <= 0)
        return;

    // The inspiration runs between the last two transitions, the expiration
    // from the last one on; with fewer transitions the trace start stands in.
    const int transitions = trace.GetTransitionCount();
    // With 500 points and transitions at 120 and 300, the inspiration covers 120 to 300 and the
    // expiration 300 to 499. With the single transition 300 the inspiration starts at 0. Clamping
    // keeps both indices inside the trace and beforeLast no later than last.
    const int last = transitions >= 1 ? std::clamp(trace.GetTransitionIndex(transitions - 1), 0, n - 1) : 0;
    const int beforeLast =
        transitions >= 2 ? std::clamp(trace.GetTransitionIndex(transitions - 2), 0, last) : 0;

    const double hole = Hole();
    const std::vector<double>& time = ValuesOf(trace, CHAN_Time);
    const std::vector<double>& volume = ValuesOf(trace, CHAN_Volume);
    const std::vector<double>& pressure = ValuesOf(trace, CHAN_EsoPr);
    const std::vector<double>& flow = ValuesOf(trace, CHAN_Flow);
    const size_t count = static_cast<size_t>(n);
    std::vector<double> t(count), v(count), p(count), f(count), lung(count), tlc(count), pred(count);
    for (size_t k = 0; k < count; ++k)
    {
        t[k] = At(time, k, hole);
        v[k] = At(volume, k, hole);
        p[k] = At(pressure, k, hole);
        f[k] = At(flow, k, hole);
        lung[k] = LungVolume(i, v[k]);
        tlc[k] = PercentOf(lung[k], values.TLC);
        pred[k] = PercentOf(lung[k], values.predictedTLC);
    }
    // Each set stores the whole trace, and the first and last point select the part to draw. The A
    // and B objects therefore hold the same data with different windows, and they share the point
    // at last, so the two curves meet.
    auto fill = [&](Object object, const std::vector<double>& x, const std::vector<double>& y, int first,
                    int lastShown)
    {
        QVXChartData& data = *Data(object);
        data.SetXData(TraceSets + i, x);
        data.SetYData(TraceSets + i, y);
        data.SetFirstPoint(TraceSets + i, first);
        data.SetLastPoint(TraceSets + i, lastShown);
    };
    fill(TimeVolume, t, v, 0, n - 1);
    fill(TimePressure, t, p, 0, n - 1);
    fill(TimeFlow, t, f, 0, n - 1);
    fill(PressureVolumeA, p, lung, beforeLast, last);
    fill(PressureVolumeB, p, lung, last, n - 1);
    fill(PressureTLCA, p, tlc, beforeLast, last);
    fill(PressureTLCB, p, tlc, last, n - 1);
    fill(PressurePredA, p, pred, beforeLast, last);
    fill(PressurePredB, p, pred, last, n - 1);

    // The helpers rely on the slot values stored above. They are not reached for an effort without
    // points, which thus gets no selected points, recoil points or IC lines.
    BuildSelectedPointSets(i, effort);
    BuildRecoilPointSets(i, effort);
    BuildICLineSets(i, baselineIC);
}

void QVXStaticChartData::BuildSelectedPointSets(int i, const QVXStaticEffort& effort)
{
    const QVXStaticSourceData& trace = effort.GetStaticSourceData();
    const SlotValues& values = m_values[size_t(i)];
    std::vector<double> t, v, p, f;
    trace.GetSelectedChannelValues(CHAN_Time, t);
    trace.GetSelectedChannelValues(CHAN_Volume, v);
    trace.GetSelectedChannelValues(CHAN_EsoPr, p);
    trace.GetSelectedChannelValues(CHAN_Flow, f);
    // The channels may return different numbers of points. Cutting all to the shortest, say 3 for
    // sizes 4, 4, 3 and 4, keeps each x paired with a y.
    const size_t m = std::min({t.size(), v.size(), p.size(), f.size()});
    std::vector<double> lung(m), tlc(m), pred(m);
    for (size_t k = 0; k < m; ++k)
    {
        lung[k] = LungVolume(i, v[k]);
        tlc[k] = PercentOf(lung[k], values.TLC);
        pred[k] = PercentOf(lung[k], values.predictedTLC);
    }
    t.resize(m);
    v.resize(m);
    p.resize(m);
    f.resize(m);
    // The A and B objects receive the same selected points, so these are not split between
    // inspiration and expiration.
    const std::pair<Object, std::pair<const std::vector<double>*, const std::vector<double>*>> sets[] = {
        {TimeVolume, {&t, &v}},         {TimePressure, {&t, &p}},       {TimeFlow, {&t, &f}},
        {PressureVolumeA, {&p, &lung}}, {PressureVolumeB, {&p, &lung}}, {PressureTLCA, {&p, &tlc}},
        {PressureTLCB, {&p, &tlc}},     {PressurePredA, {&p, &pred}},   {PressurePredB, {&p, &pred}},
    };
    for (const auto& [object, xy] : sets)
    {
        QVXChartData& data = *Data(object);
        data.SetXData(SelectedSets + i, *xy.first);
        data.SetYData(SelectedSets + i, *xy.second);
        data.SetFirstPoint(SelectedSets + i, 0);
        // Without selected points this gives -1, the same empty range that Empty sets.
        data.SetLastPoint(SelectedSets + i, int(m) - 1);
    }
}

// Each set has one entry per row of RECOILS, found or not. With a TLC of 6, the 0.2 row lies at
// 1.2 in the litre objects and at 20 in the percent objects.
void QVXStaticChartData::BuildRecoilPointSets(int i, const QVXStaticEffort& effort)
{
    const double hole = Hole();
    const double totalLungCapacity = m_values[size_t(i)].TLC;
    for (Object object :
         {PressureVolumeA, PressureVolumeB, PressureTLCA, PressureTLCB, PressurePredA, PressurePredB})
    {
        const bool litres = object == PressureVolumeA || object == PressureVolumeB;
        std::vector<double> x, y;
        for (const Recoil& recoil : RECOILS)
        {
            const double pressure = effort.GetVariable(recoil.variable);
            // A pressure of 0 was not found: the point is not drawn.
            x.push_back(pressure != 0.0 ? pressure : hole);
            // A row without pressure keeps its percentage, since the hole in x is enough to leave
            // the point out.
            y.push_back(pressure != 0.0
                            ? (litres ? recoil.fraction * totalLungCapacity : recoil.fraction * 100.0)
                            : (litres ? hole : recoil.fraction * 100.0));
        }
        QVXChartData& data = *Data(object);
        data.SetXData(RecoilSets + i, x);
        data.SetYData(RecoilSets + i, y);
        data.SetFirstPoint(RecoilSets + i, 0);
        data.SetLastPoint(RecoilSets + i, int(x.size()) - 1);
    }
}

// Draws a horizontal line as two points, from time 0 to LineEndS. The set is sized first because
// BuildEffortSets left it with no points.
void QVXStaticChartData::SetLevelLine(int set, double level)
{
    QVXChartData& data = *Data(TimeVolume);
    data.SetNumPoints(set, 2);
    data.SetXElement(set, 0, 0.0);
    data.SetYElement(set, 0, level);
    data.SetXElement(set, 1, LineEndS);
    data.SetYElement(set, 1, level);
    data.SetFirstPoint(set, 0);
    data.SetLastPoint(set, 1);
}

void QVXStaticChartData::BuildICLineSets(int i, double baselineIC)
{
    const double inspiratoryCapacity = m_values[size_t(i)].IC;
    if (inspiratoryCapacity <= 0.0)
        return;
    SetLevelLine(ICLineSets + i, inspiratoryCapacity);
    if (baselineIC <= 0.0)
        return;
    const double aboveBaseline = inspiratoryCapacity - baselineIC;
    // A running minimum over the efforts, so it can be lower than this slot's own line.
    m_lowestICAboveBaseline = std::min(m_lowestICAboveBaseline, aboveBaseline);
    SetLevelLine(ICBaselineSets + i, aboveBaseline);
}

void QVXStaticChartData::SetStyles(QVXPalette& palette, int graphType)
{
    // Types from 2 up plot against pressure and get purple traces; the time graphs get red.
    const bool pressureGraph = graphType >= 2;
    const int solid = QVXChartLine::Solid, none = QVXChartLine::None;
    for (int i = 0; i < EffortSlots; ++i)
    {
        palette.SetDataStyle(TraceSets + i, pressureGraph ? PURPLE : RED, solid, QVXChartPoint::None, solid,
                             BLACK, 7, 1);
        palette.SetData2Style(TraceSets + i, BLUE, solid, QVXChartPoint::None, solid, BLACK, 7, 1);
        // Both chart groups get the same markers, because selected points can appear in either
        // one. The lines are switched off, so the points stand alone.
        for (auto setStyle : {&QVXPalette::SetDataStyle, &QVXPalette::SetData2Style})
        {
            (palette.*setStyle)(SelectedSets + i, BLACK, none, 9, none, BLACK, 12, 1);
            (palette.*setStyle)(RecoilSets + i, BLACK, none, 2, none, BLACK, 4, 1);
        }
        // Every slot's IC lines look like slot 0's.
        palette.SetDataStyle(ICLineSets + i, BLACK, QVXChartLine::ShortDash, QVXChartPoint::None,
                             QVXChartLine::ShortDash, BLACK, 7, 1);
        palette.SetDataStyle(ICBaselineSets + i, BLACK, QVXChartLine::LongDash, QVXChartPoint::None,
                             QVXChartLine::LongDash, BLACK, 7, 1);
    }
}
