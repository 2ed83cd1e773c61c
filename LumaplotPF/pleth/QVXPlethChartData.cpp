/*
 * Turns pleth efforts into two charts, one of closed-shutter and one of open-shutter loops and
 * fitted lines, with one set of each kind per effort slot. LoadEffort centres the samples and fits
 * the lines to the same coordinates; MirrorOpenData then flips the open x values and
 * RescaleOpenData divides them by a scale. These steps alter the stored points in place, so their
 * order and number of calls matter. The centres, the loaded box maximum and the applied scale are
 * kept so that ReviewMapping can turn a box value into its drawn x.
 */
#include "QVXPlethChartData.h"

#include "QVXChartStyle.h"
#include "QVXPalette.h"
#include "QVXPlethEffort.h"
#include "QVXPlethProperties.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Blue is in the high byte and red in the low one, the reverse of 0xRRGGBB.
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t BLUE = 0xFF0000;
constexpr uint32_t RED = 0x0000FF;
constexpr int NO_POINTS = QVXChartPoint::None;

// (minimum + maximum) / 2 of the values the filter keeps; the starting
// extremes make an empty trace's centre far off the axes.
template <class Keep> double CentreOf(const std::vector<double>& values, Keep keep)
{
    // If no value is kept, the result is (9999999 - 999999) / 2 = 4500000.
    double minimum = 9999999.0;
    double maximum = -999999.0;
    for (double value : values)
    {
        if (!keep(value))
            continue;
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
    return (minimum + maximum) / 2.0;
}

// Gives a shared empty vector for a channel the trace lacks, so callers can take sizes and loop
// without a null test. The result is a reference, not a copy.
const std::vector<double>& ValuesOf(const QVXSourceData& trace, CHANNEL_ID channel)
{
    static const std::vector<double> none;
    const std::vector<double>* values = trace.GetChannelData(channel);
    return values != nullptr ? *values : none;
}
} // namespace

QVXPlethChartData::QVXPlethChartData()
    : m_closed(std::make_shared<QVXChartData>(QVXChartData::General, ClosedSetCount, 0)),
      m_open(std::make_shared<QVXChartData>(QVXChartData::General, OpenSetCount, 0))
{
    const double hole = Hole();
    // The marker is two level lines, at plus and minus FlowMarker, held in one set; the hole at
    // point 2 keeps them from being joined. Their x values stay 0 until SetAxisLines widens them.
    m_open->SetNumPoints(FlowMarkerSet, 5);
    const double markerY[5] = {FlowMarker, FlowMarker, hole, -FlowMarker, -FlowMarker};
    for (int point = 0; point < 5; ++point)
    {
        m_open->SetXElement(FlowMarkerSet, point, point == 2 ? hole : 0.0);
        m_open->SetYElement(FlowMarkerSet, point, markerY[point]);
    }
    m_open->SetFirstPoint(FlowMarkerSet, 0);
    m_open->SetLastPoint(FlowMarkerSet, 4);
    // The labels go to the sets of slot 0 only, as these indices are the first of each run.
    m_closed->SetSetLabel(ClosedLineSets, "Closed");
    m_open->SetSetLabel(OpenLineSets, "Open");
    m_open->SetSetLabel(OpenILineSets, "Open-I");
    m_open->SetSetLabel(OpenELineSets, "Open-E");
    HideAll();
}

void QVXPlethChartData::HideAll()
{
    for (int set = 0; set < ClosedSetCount; ++set)
        m_closed->SetDisplay(set, QVXChartData::Hidden);
    for (int set = 0; set < OpenSetCount; ++set)
        m_open->SetDisplay(set, QVXChartData::Hidden);
}

// Changes slot i and the shared flow marker only. Other slots keep their state, so call HideAll
// first when one slot is to replace another.
void QVXPlethChartData::ShowSlot(int i, const QVXPlethProperties& p)
{
    auto show = [](QVXChartData& data, int set, bool shown)
    { data.SetDisplay(set, shown ? QVXChartData::Shown : QVXChartData::Hidden); };
    show(*m_closed, ClosedLoopSets + i, p.ShowClosedEffortData);
    show(*m_closed, ClosedLineSets + i, p.ShowClosedFittedLine);
    show(*m_closed, HorizontalZeroSets + i, true);
    show(*m_closed, VerticalZeroSets + i, true);
    show(*m_open, OpenLoopSets + i, p.ShowOpenEffortData);
    show(*m_open, OpenLineSets + i, p.ShowOpenFittedLine);
    show(*m_open, OpenILineSets + i, p.ShowOpenIFittedLine);
    show(*m_open, OpenELineSets + i, p.ShowOpenEFittedLine);
    // There is one marker for all slots, so the last slot shown decides whether it is visible. It
    // needs a loaded open loop as well as the option.
    show(*m_open, FlowMarkerSet, p.ShowOpenEffortData && m_open->GetNumPoints(OpenLoopSets + i) > 0);
}

void QVXPlethChartData::Empty(QVXChartData& data, int set)
{
    data.SetNumPoints(set, 0);
    // A last index of -1 marks an empty set, the same value LoadEffort gets from size - 1 for a
    // trace without samples.
    data.SetLastPoint(set, -1);
}

// Both charts number their sets from 0, so the same index means different sets in each: closed
// sets must go through SetDataStyle and open ones through SetData2Style.
void QVXPlethChartData::SetStyles(QVXPalette& palette)
{
    for (int i = 0; i < EffortSlots; ++i)
    {
        palette.SetDataStyle(ClosedLoopSets + i, BLUE, QVXChartLine::Solid, NO_POINTS, QVXChartLine::Solid,
                             BLACK, 7, 1);
        palette.SetDataStyle(ClosedLineSets + i, BLACK, QVXChartLine::Solid, NO_POINTS, QVXChartLine::Dotted,
                             BLACK, 7, 1);
        for (int set : {HorizontalZeroSets, VerticalZeroSets})
            palette.SetDataStyle(set + i, BLACK, QVXChartLine::Solid, NO_POINTS, QVXChartLine::Solid, BLACK,
                                 7, 1);
        palette.SetData2Style(OpenLoopSets + i, RED, QVXChartLine::Solid, NO_POINTS, QVXChartLine::Solid,
                              BLACK, 7, 1);
        palette.SetData2Style(OpenLineSets + i, BLACK, QVXChartLine::Solid, NO_POINTS, QVXChartLine::Dotted,
                              BLACK, 7, 1);
        palette.SetData2Style(OpenILineSets + i, BLACK, QVXChartLine::ShortDash, NO_POINTS,
                              QVXChartLine::ShortDash, BLACK, 7, 1);
        palette.SetData2Style(OpenELineSets + i, BLACK, QVXChartLine::DashDot, NO_POINTS,
                              QVXChartLine::DashDot, BLACK, 7, 1);
    }
    palette.SetData2Style(FlowMarkerSet, RED, QVXChartLine::Solid, NO_POINTS, QVXChartLine::Dotted, BLACK, 7,
                          1);
}

void QVXPlethChartData::SetLine(QVXChartData& data, int set, double x0, double y0, double x1, double y1)
{
    data.SetNumPoints(set, 2);
    data.SetXElement(set, 0, x0);
    data.SetYElement(set, 0, y0);
    data.SetXElement(set, 1, x1);
    data.SetYElement(set, 1, y1);
    // Both ends are set again each time because Empty may have left the last point at -1.
    data.SetFirstPoint(set, 0);
    data.SetLastPoint(set, 1);
}

void QVXPlethChartData::SetAxisLines(double boxMax, double mouthMax)
{
    for (int i = 0; i < EffortSlots; ++i)
    {
        // The zero lines cross at the origin, which is where LoadEffort puts the centre of each
        // loop.
        SetLine(*m_closed, HorizontalZeroSets + i, -boxMax, 0.0, boxMax, 0.0);
        SetLine(*m_closed, VerticalZeroSets + i, 0.0, -mouthMax, 0.0, mouthMax);
    }
    // The hole stays at point 2, in line with the y values set by the constructor, so the two
    // marker lines remain separate.
    const double ends[5] = {-boxMax, boxMax, Hole(), -boxMax, boxMax};
    for (int point = 0; point < 5; ++point)
        m_open->SetXElement(FlowMarkerSet, point, ends[point]);
}

void QVXPlethChartData::LoadSamplePicture()
{
    auto fill = [](QVXChartData& data, int set, std::vector<double> x, std::vector<double> y)
    {
        data.SetXData(set, x);
        data.SetYData(set, y);
        data.SetFirstPoint(set, 0);
        data.SetLastPoint(set, int(x.size()) - 1);
    };
    for (int i = 0; i < EffortSlots; ++i)
    {
        fill(*m_closed, ClosedLoopSets + i, {500, 400, -500, -400, 500}, {-75, -100, 75, 100, -75});
        fill(*m_closed, ClosedLineSets + i, {3000, -3000}, {-587, 587});
        fill(*m_open, OpenLoopSets + i, {75000, 90000, -75000, -90000, 75000},
             {1000, 900, -1000, -900, 1000});
        fill(*m_open, OpenLineSets + i, {174000, -174000}, {2000, -2000});
        fill(*m_open, OpenILineSets + i, {0, -174000}, {0, -2500});
        fill(*m_open, OpenELineSets + i, {174000, 0}, {1000, 0});
        m_centres[size_t(i)] = SlotCentres{};
    }
    // The sample x values count as scale 1, so a later RescaleOpenData starts from there. They are
    // written unmirrored, and the call below flips 174000 to -174000 as it would for loaded data.
    m_appliedOpenScale = 1.0;
    MirrorOpenData();
}

// Fills the loops and lines of slot i but neither mirrors them nor changes m_appliedOpenScale.
// MirrorOpenData flips all slots at once, so load every slot that is wanted and then call it once;
// calling it after each slot would flip the earlier ones back.
void QVXPlethChartData::LoadEffort(int i, const QVXPlethEffort& effort, double boxMax, double mouthMax)
{
    const double hole = Hole();
    // One value serves all slots, so ReviewMapping is right for a slot only if the latest load
    // used the same boxMax as that slot's own.
    m_loadedBoxMax = boxMax;
    SlotCentres& centres = m_centres[size_t(i)];

    // Open-shutter loop: flow against box pressure about the box centre.
    const QVXPlethOpenSourceData& open = effort.GetPlethOpenSourceData();
    const std::vector<double>& openBox = ValuesOf(open, CHAN_BoxPr);
    const std::vector<double>& flow = ValuesOf(open, CHAN_Flow);
    // The marker for a missed sample is no pressure and would shift the centre if it were counted.
    centres.open = CentreOf(openBox, [](double box) { return box != NoBoxSample; });
    centres.openLineMiddle = QVXPlethEffort::OpenLineMiddle(open);
    // Gives x = boxMax * (box - centre): with boxMax 100 and centre 2 the shift is -200, and a box
    // value of 3 is drawn at 100.
    const OpenMapping loading{boxMax, -boxMax * centres.open};
    std::vector<double> x(flow.size()), y(flow.size());
    for (size_t k = 0; k < flow.size(); ++k)
    {
        // A box sample the recorder missed breaks the loop there.
        const bool missing = k >= openBox.size() || openBox[k] == NoBoxSample || !std::isfinite(openBox[k]);
        x[k] = missing ? hole : loading.X(openBox[k]);
        y[k] = std::isfinite(flow[k]) ? flow[k] : hole;
    }
    m_open->SetXData(OpenLoopSets + i, x);
    m_open->SetYData(OpenLoopSets + i, y);
    m_open->SetFirstPoint(OpenLoopSets + i, 0);
    m_open->SetLastPoint(OpenLoopSets + i, int(x.size()) - 1);

    // Closed-shutter loop: mouth against box pressure about both centres.
    const QVXPlethClosedSourceData& closed = effort.GetPlethClosedSourceData();
    const std::vector<double>& closedBox = ValuesOf(closed, CHAN_BoxPr);
    const std::vector<double>& mouth = ValuesOf(closed, CHAN_MouthPr);
    auto any = [](double value) { return std::isfinite(value); };
    centres.closedX = CentreOf(closedBox, any);
    centres.closedY = CentreOf(mouth, any);
    // Here the longer trace is cut to the shorter one, unlike the open loop, which keeps all flow
    // samples.
    const size_t closedCount = std::min(closedBox.size(), mouth.size());
    std::vector<double> cx(closedCount), cy(closedCount);
    for (size_t k = 0; k < closedCount; ++k)
    {
        const bool missing = !std::isfinite(closedBox[k]) || !std::isfinite(mouth[k]);
        cx[k] = missing ? hole : closedBox[k] - centres.closedX;
        cy[k] = missing ? hole : mouth[k] - centres.closedY;
    }
    m_closed->SetXData(ClosedLoopSets + i, cx);
    m_closed->SetYData(ClosedLoopSets + i, cy);
    m_closed->SetFirstPoint(ClosedLoopSets + i, 0);
    m_closed->SetLastPoint(ClosedLoopSets + i, int(closedCount) - 1);

    using V = QVXPlethEffort::VariableId;
    // The slopes and offsets apply to uncentred values, so each line is given the same centres or
    // mapping that placed its loop.
    SetClosedLine(ClosedLineSets + i, effort.GetVariable(V::PlethClosedSlope),
                  effort.GetVariable(V::PlethClosedOffset), mouthMax, centres.closedX, centres.closedY);
    const double middle = centres.openLineMiddle;
    SetOpenLine(OpenLineSets + i, OpenLine::Whole, effort.GetVariable(V::PlethOpenSlope),
                effort.GetVariable(V::PlethOpenOffset), middle, loading);
    SetOpenLine(OpenILineSets + i, OpenLine::Inspiratory, effort.GetVariable(V::PlethOpenISlope),
                effort.GetVariable(V::PlethOpenIOffset), middle, loading);
    SetOpenLine(OpenELineSets + i, OpenLine::Expiratory, effort.GetVariable(V::PlethOpenESlope),
                effort.GetVariable(V::PlethOpenEOffset), middle, loading);
}

// Negates the x values of all open sets below FlowMarkerSet; a second call undoes the first. Holes
// are skipped because a negated hole would no longer equal Hole() and would stop marking a break.
void QVXPlethChartData::MirrorOpenData()
{
    const double hole = Hole();
    for (int set = 0; set < FlowMarkerSet; ++set)
        if (std::vector<double>* xs = m_open->XData(set))
            for (double& x : *xs)
                if (x != hole)
                    x = -x;
}

// The points already carry the division by the previous scale, so only the ratio is applied. An x
// of 300 at scale 1 becomes 150 at scale 2, and then 150 * 2 / 3 = 100 at scale 3, the same as 300
// / 3.
void QVXPlethChartData::RescaleOpenData(double openScale)
{
    // A scale of 0 would divide by zero, so it leaves both the points and the remembered scale as
    // they were.
    if (openScale == 0.0 || openScale == m_appliedOpenScale)
        return;
    const double factor = m_appliedOpenScale / openScale;
    const double hole = Hole();
    for (int set = 0; set < FlowMarkerSet; ++set)
        if (std::vector<double>* xs = m_open->XData(set))
            for (double& x : *xs)
                if (x != hole)
                    x *= factor;
    m_appliedOpenScale = openScale;
}

// Holds once the data has been mirrored. With boxMax 100, applied scale 2 and centre 3, the scale
// is -50 and the shift 150, so a box value of 5 maps to -100: loaded at 200, mirrored to -200,
// then halved.
QVXPlethChartData::OpenMapping QVXPlethChartData::ReviewMapping(int i) const
{
    // Loaded at Bc * (box - centre), mirrored, divided by the applied scale.
    const double scale = -m_loadedBoxMax / m_appliedOpenScale;
    return OpenMapping{scale, -scale * m_centres[size_t(i)].open};
}

void QVXPlethChartData::SetClosedLine(int set, double slope, double offset, double mouthMax, double centreX,
                                      double centreY)
{
    // A level line cannot be solved for the box pressure. Emptying the set also removes the line
    // of an effort loaded earlier into the slot.
    if (slope == 0.0 || !std::isfinite(slope) || !std::isfinite(offset))
    {
        Empty(*m_closed, set);
        return;
    }
    // Solves mouth = slope * box + offset for the box value and moves it to the loop's centre.
    // With slope -2, offset 10, centreY 4 and centreX 1, a drawn mouth value of 10 gives (10 + 4 -
    // 10) / -2 - 1 = -3.
    auto xAt = [&](double drawnMouth) { return (drawnMouth + centreY - offset) / slope - centreX; };
    SetLine(*m_closed, set, xAt(-mouthMax), -mouthMax, xAt(mouthMax), mouthMax);
}

void QVXPlethChartData::SetOpenLine(int set, OpenLine kind, double slope, double offset, double middle,
                                    const OpenMapping& mapping)
{
    // The mapping's scale is tested as well, since the centre is found below by dividing by it.
    if (slope == 0.0 || !std::isfinite(slope) || !std::isfinite(offset) || mapping.scale == 0.0)
    {
        Empty(*m_open, set);
        return;
    }
    // These two are inverses and must change together. With slope 2, offset 1 and middle 5, a flow
    // of 3 gives box 5 - 4 / 2 = 3, and box 3 gives flow -(2 * -2 + 1) = 3.
    auto boxAt = [&](double flow) { return middle - (flow + offset) / slope; };
    auto flowAt = [&](double box) { return -(slope * (box - middle) + offset); };
    const double bottomX = mapping.X(boxAt(-LineFlowEnd));
    const double topX = mapping.X(boxAt(LineFlowEnd));
    // The half lines start where the loop's centre is drawn (x = 0).
    const double centreBox = -mapping.shift / mapping.scale;
    switch (kind)
    {
    case OpenLine::Whole:
        SetLine(*m_open, set, bottomX, -LineFlowEnd, topX, LineFlowEnd);
        break;
    // The inspiratory half runs to the negative flow end and the expiratory half comes from the
    // positive one. At x = 0 both take the fit's own flow, which need not be 0.
    case OpenLine::Inspiratory:
        SetLine(*m_open, set, 0.0, flowAt(centreBox), bottomX, -LineFlowEnd);
        break;
    case OpenLine::Expiratory:
        SetLine(*m_open, set, topX, LineFlowEnd, 0.0, flowAt(centreBox));
        break;
    }
}
