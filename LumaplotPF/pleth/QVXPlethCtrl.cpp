/*
 * Connects the pleth graph's model and chart data to its host: a table of stored properties,
 * adjustment of the first effort's lines, a live test trace and a copy menu. Review efforts go
 * through the model, and Draw then repaints the widget. Line adjustment and live mode skip the
 * effort list and write straight into the sets of slot 0 in the shared chart data. A live run
 * starts with the switch to real-time mode and RTClear, grows point by point, and ends with
 * RTFinalMarkup. Code that touches open points first brings the open data to the model's current
 * open scale, so old and new points share one unit.
 */
#include "QVXPlethCtrl.h"

#include "QVXChartLiveCanvas.h"
#include "QVXGraphFactory.h"
#include "QVXPointsText.h"

#include <algorithm>
#include <cmath>

namespace
{
// The live graph draws into the sets of effort slot 0.
constexpr int LIVE_SLOT = 0;
// Chart groups as the live canvas counts them. DrawNewestPoint takes a group other than
// CLOSED_GROUP to mean the open data, so group and set must be passed as a matching pair.
constexpr int CLOSED_GROUP = 1;
constexpr int OPEN_GROUP = 2;

QVXGraphControlRegistrar plethRegistrar(QVXGraphControlClassOf<QVXPlethCtrl>("QVXPlethCtrl", "LumaplotPleth",
                                                                             "LUMAPLOTPF.LumaplotPlethCtrl.1",
                                                                             QVXPlethCtrl::GraphTypePleth));

// (minimum + maximum) / 2 of the values that are not the hole; 0 for none.
double MiddleOf(const std::vector<double>& values, double hole)
{
    // The first real value seeds both ends, so the starting zeros do not count as data. For 4,
    // hole, 10 the result is (4 + 10) / 2 = 7; without the flag the minimum would stay 0 and give
    // 5.
    double minimum = 0.0;
    double maximum = 0.0;
    bool any = false;
    for (double value : values)
    {
        if (value == hole)
            continue;
        minimum = any ? std::min(minimum, value) : value;
        maximum = any ? std::max(maximum, value) : value;
        any = true;
    }
    return (minimum + maximum) / 2.0;
}

// Subtracts by in place. Holes keep their exact value, because a shifted hole would no longer
// compare equal to it and would be drawn as a sample. A null vector is accepted and ignored.
void Shift(std::vector<double>* values, double by, double hole)
{
    if (values != nullptr)
        for (double& value : *values)
            if (value != hole)
                value -= by;
}
} // namespace

const QVXPropertyTable& QVXPlethCtrl::Table()
{
    // Built once, on the first call, and shared by every instance of the control afterwards.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXPlethProperties;
        using M = QVXPlethModel;
        QVXPropertyTable t(QStringLiteral("Pleth"), Version);
        t.AddOwn<M>("ShowOpenEffortData", T::Bool, &P::ShowOpenEffortData);
        t.AddOwn<M>("ShowClosedEffortData", T::Bool, &P::ShowClosedEffortData);
        t.AddOwn<M>("ShowOpenFittedLine", T::Bool, &P::ShowOpenFittedLine);
        t.AddOwn<M>("ShowClosedFittedLine", T::Bool, &P::ShowClosedFittedLine);
        t.AddOwn<M>("ShowOpenIFittedLine", T::Bool, &P::ShowOpenIFittedLine);
        t.AddOwn<M>("ShowOpenEFittedLine", T::Bool, &P::ShowOpenEFittedLine);
        t.AddOwn<M>("ShowMouthPressureAxis", T::Bool, &P::ShowMouthPressureAxis);
        t.AddOwn<M>("ShowBoxPressureAxis", T::Bool, &P::ShowBoxPressureAxis);
        t.AddOwn<M>("ShowFlowAxis", T::Bool, &P::ShowFlowAxis);
        t.AddOwn<M>("FlowMax", T::Short, &P::FlowMax);
        t.AddOwn<M>("BoxPressureMaxForOpenData", T::Short, &P::BoxPressureMaxForOpenData);
        t.AddOwn<M>("TargetAspectRatio", T::Float, &P::TargetAspectRatio);
        // Limited to 1..MaxEfforts, the same upper bound the model puts on real efforts.
        QVXPropertyInfo& sampleCount = t.Add<M>(QStringLiteral("SampleSubgraphCount"), T::Short,
                                                &QVXGraphModel::sampleSubgraphCount, short(1));
        sampleCount.minimum = 1;
        sampleCount.maximum = M::MaxEfforts;
        t.Add<M>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, false);
        t.Add<M>(QStringLiteral("ShowSubtitle"), T::Bool, &QVXGraphModel::showSubtitle, true);
        t.AddOwn<M>("ShowLegend", T::Bool, &P::ShowLegend);
        t.Add<M>(QStringLiteral("Enabled"), T::Bool, &QVXGraphModel::enabled, true);
        t.AddOwn<M>("MaintainAxisAspectRatio", T::Bool, &P::MaintainAxisAspectRatio);
        t.AddFilter(QStringLiteral("PreFilter"), &QVXEffortFilters::PreFilter);
        t.AddFilter(QStringLiteral("ChlgFilter"), &QVXEffortFilters::ChlgFilter);
        t.AddFilter(QStringLiteral("PostFilter"), &QVXEffortFilters::PostFilter);
        t.AddFilter(QStringLiteral("StageFilter"), &QVXEffortFilters::StageFilter);
        t.AddFilter(QStringLiteral("AllSelectedFilter"), &QVXEffortFilters::AllSelectedFilter);
        t.Add<M>(QStringLiteral("DrawMode"), T::Short, &QVXGraphModel::drawMode, short(0));
        // Images older than 1.10 have neither axis end: they get the defaults.
        const uint32_t v1_10 = QVXPropertyTable::MakeVersion(1, 10);
        t.AddOwn<M>("MouthPressureMax", T::Short, &P::MouthPressureMax).sinceVersion = v1_10;
        t.AddOwn<M>("BoxPressureMaxForClosedData", T::Short, &P::BoxPressureMaxForClosedData).sinceVersion =
            v1_10;
        return t;
    }();
    return table;
}

QVXPlethCtrl::QVXPlethCtrl(QWidget* parent) : QVXGraphControlOf(parent)
{
    InitializeProperties();
}

// Unlike the setters in the header this one rebuilds, because the loaded box pressures and the
// zero lines depend on this axis end. The value is stored first so that the rebuild reads the new
// one. Setting the same value again also rebuilds.
void QVXPlethCtrl::SetBoxPressureMaxForClosedData(short value)
{
    P().BoxPressureMaxForClosedData = QVXPlethProperties::SanitizeBoxPressureMaxForClosedData(value);
    SetModifiedFlag();
    RebuildForProperty();
}

// Rebuilds because the closed fitted lines and the zero lines are computed to end at
// +-MouthPressureMax; a new axis range alone would leave them at the old length.
void QVXPlethCtrl::SetMouthPressureMax(short value)
{
    P().MouthPressureMax = QVXPlethProperties::SanitizeMouthPressureMax(value);
    SetModifiedFlag();
    RebuildForProperty();
}

// Repaints even if the model reports failure; the caller learns the outcome from the return value.
bool QVXPlethCtrl::Draw()
{
    const bool drawn = m_model.Draw();
    Refresh();
    return drawn;
}

int32_t QVXPlethCtrl::AddEffort(const QVXOleDateTime& time, int16_t testMode, double openSlope,
                                double openOffset, double openISlope, double openIOffset, double openESlope,
                                double openEOffset, double closedSlope, double closedOffset,
                                const std::vector<uint8_t>& rawClosedData,
                                const std::vector<uint8_t>& rawOpenData)
{
    // FittedLines is filled by position and its members are all doubles, so a swapped pair would
    // still compile. The order is slope before offset, for open, open-I, open-E and closed.
    const QVXPlethModel::FittedLines lines{openSlope,  openOffset,  openISlope,  openIOffset,
                                           openESlope, openEOffset, closedSlope, closedOffset};
    return m_model.AddPlethEffort(time, testMode, lines, rawClosedData, rawOpenData);
}

// --- Line adjustment ---

void QVXPlethCtrl::AdjustOpen(int set, QVXPlethChartData::OpenLine kind, double offset, double slope)
{
    // Ignored outside line adjustment mode or without an effort, since the centres and mapping of
    // slot 0 then belong to no effort being adjusted. The offset comes before the slope here, but
    // SetOpenLine takes the slope first.
    if (GetDrawMode() != LineAdjustmentDrawMode || CountEfforts() == 0)
        return;
    QVXPlethChartData& data = m_model.ChartData();
    // The loop may still be at another scale until the next paint.
    data.RescaleOpenData(m_model.OpenScale());
    // ReviewMapping describes the open data in its present units, so it has to be read after the
    // rescale above.
    data.SetOpenLine(set, kind, slope, offset, data.Centres(0).openLineMiddle, data.ReviewMapping(0));
    Refresh();
}

void QVXPlethCtrl::AdjustOpenLine(double dNewOffset, double dNewSlope)
{
    // The set constants are the bases of 16-slot ranges. Slot 0 adds nothing, so the bare constant
    // names the first effort's line.
    AdjustOpen(QVXPlethChartData::OpenLineSets, QVXPlethChartData::OpenLine::Whole, dNewOffset, dNewSlope);
}

void QVXPlethCtrl::AdjustOpenILine(double dNewOffset, double dNewSlope)
{
    AdjustOpen(QVXPlethChartData::OpenILineSets, QVXPlethChartData::OpenLine::Inspiratory, dNewOffset,
               dNewSlope);
}

void QVXPlethCtrl::AdjustOpenELine(double dNewOffset, double dNewSlope)
{
    AdjustOpen(QVXPlethChartData::OpenELineSets, QVXPlethChartData::OpenLine::Expiratory, dNewOffset,
               dNewSlope);
}

void QVXPlethCtrl::AdjustClosedLine(double dNewOffset, double dNewSlope)
{
    if (GetDrawMode() != LineAdjustmentDrawMode || CountEfforts() == 0)
        return;
    QVXPlethChartData& data = m_model.ChartData();
    const QVXPlethChartData::SlotCentres& centres = data.Centres(0);
    // No rescale is needed here, as the closed data has no scale of its own. The line uses the
    // centres the loop was drawn about, so both stay in the same coordinates.
    data.SetClosedLine(QVXPlethChartData::ClosedLineSets, dNewSlope, dNewOffset, m_model.MouthMax(),
                       centres.closedX, centres.closedY);
    Refresh();
}

// --- Real time ---

void QVXPlethCtrl::OnDrawModeChanged(short previousMode)
{
    QVXGraphControlOf::OnDrawModeChanged(previousMode);
    QVXPlethChartData& data = m_model.ChartData();
    // Done for every mode, before the early return, so the zero cross and flow markers match the
    // current axis ends.
    data.SetAxisLines(m_model.BoxMax(), m_model.MouthMax());
    if (GetDrawMode() != RealTimeDrawMode)
        return;
    // HideAll hides the flow markers too. Their state is read beforehand and put back below, so a
    // host may call ShowFlowMarkerLines before it switches to real time.
    const bool markersShown = data.OpenData()->IsShown(QVXPlethChartData::FlowMarkerSet);
    data.HideAll();
    // The fitted-line sets stay hidden during the run; RTFinalMarkup shows those it has a slope
    // for.
    for (int set : {QVXPlethChartData::ClosedLoopSets, QVXPlethChartData::HorizontalZeroSets,
                    QVXPlethChartData::VerticalZeroSets})
        data.ClosedData()->SetDisplay(set + LIVE_SLOT, QVXChartData::Shown);
    data.OpenData()->SetDisplay(QVXPlethChartData::OpenLoopSets + LIVE_SLOT, QVXChartData::Shown);
    data.OpenData()->SetDisplay(QVXPlethChartData::FlowMarkerSet,
                                markersShown ? QVXChartData::Shown : QVXChartData::Hidden);
    SetShowTitle(false);
    SetShowSubtitle(false);
    m_model.title.SetColor(0);
    m_model.title.SetTitle(QStringLiteral("Testing"));
}

// Empties the live loops and their fitted lines. The zero lines and flow markers keep their
// points, and the display flags are left as they are.
void QVXPlethCtrl::RTClear()
{
    BeginLiveTrace();
    QVXPlethChartData& data = m_model.ChartData();
    for (int set : {QVXPlethChartData::ClosedLoopSets, QVXPlethChartData::ClosedLineSets})
        QVXPlethChartData::Empty(*data.ClosedData(), set + LIVE_SLOT);
    for (int set : {QVXPlethChartData::OpenLoopSets, QVXPlethChartData::OpenLineSets,
                    QVXPlethChartData::OpenILineSets, QVXPlethChartData::OpenELineSets})
        QVXPlethChartData::Empty(*data.OpenData(), set + LIVE_SLOT);
    Refresh();
}

void QVXPlethCtrl::DrawNewestPoint(int group, int set)
{
    // The point is already in the chart data at this stage, so returning early skips just the
    // incremental drawing and loses no sample.
    if (!UsesLivePicture() || LiveCanvas().CheckAxisBounds(group, set) != 0)
        return;
    const QVXChartData& data =
        group == CLOSED_GROUP ? *m_model.ChartData().ClosedData() : *m_model.ChartData().OpenData();
    // Starts one point back so that the segment to the newest point is drawn. With last index 5 it
    // starts at 4; with a single point, index 0, the clamp keeps it at 0.
    LiveCanvas().DrawNewestPoints(group, set, std::max(0, data.GetLastPoint(set) - 1));
    update();
}

void QVXPlethCtrl::RTAddClosedPoint(double dBox, double dMouth)
{
    QVXPlethChartData& data = m_model.ChartData();
    const double hole = data.Hole();
    // A sample that is not a number breaks the loop where it falls.
    const bool usable = std::isfinite(dBox) && std::isfinite(dMouth);
    // If either value is unusable both coordinates become holes, so no half-valid point is stored.
    // Samples go in uncentred; RTFinalMarkup centres them at the end.
    data.ClosedData()->AppendPoint(QVXPlethChartData::ClosedLoopSets + LIVE_SLOT, usable ? dBox : hole,
                                   usable ? dMouth : hole);
    DrawNewestPoint(CLOSED_GROUP, QVXPlethChartData::ClosedLoopSets + LIVE_SLOT);
}

void QVXPlethCtrl::RTAddOpenPoint(double dBox, double dFlow)
{
    QVXPlethChartData& data = m_model.ChartData();
    const double hole = data.Hole();
    const double openScale = m_model.OpenScale();
    // Points already in the set are brought to the current scale before one is appended at it;
    // otherwise the loop would mix two units.
    data.RescaleOpenData(openScale);
    const bool usable = std::isfinite(dBox) && std::isfinite(dFlow);
    // Box pressure is stretched from the open range to the closed axis. With BoxMax 1500 and an
    // open scale of 500 the factor is 3, so a box pressure of 100 is drawn at x = 300.
    data.OpenData()->AppendPoint(QVXPlethChartData::OpenLoopSets + LIVE_SLOT,
                                 usable ? m_model.BoxMax() / openScale * dBox : hole, usable ? dFlow : hole);
    DrawNewestPoint(OPEN_GROUP, QVXPlethChartData::OpenLoopSets + LIVE_SLOT);
}

void QVXPlethCtrl::ShowFlowMarkerLines(bool bVisible)
{
    m_model.ChartData().OpenData()->SetDisplay(QVXPlethChartData::FlowMarkerSet,
                                               bVisible ? QVXChartData::Shown : QVXChartData::Hidden);
    Refresh();
}

// Works in a fixed order: collect the open trace, take the middle for its line, cut it to the last
// cycles, centre it and write it back. The closed loop is centred in place without being cut. Both
// lines are then drawn about the same centres as their loops.
void QVXPlethCtrl::RTFinalMarkup(double openSlope, double openOffset, double closedSlope, double closedOffset,
                                 short sOpenLoops)
{
    QVXPlethChartData& data = m_model.ChartData();
    const double hole = data.Hole();
    const double openScale = m_model.OpenScale();
    data.RescaleOpenData(openScale);
    const double boxToX = m_model.BoxMax() / openScale;

    // The open loop as a trace: x in the box channel, flow in the flow channel.
    QVXChartData& open = *data.OpenData();
    const int openSet = QVXPlethChartData::OpenLoopSets + LIVE_SLOT;
    QVXPlethOpenSourceData trace;
    // The last point is an inclusive index. Holes are dropped, so the middle and the cycle search
    // see real samples only, and the loop written back has no gaps.
    for (int point = 0; point <= open.GetLastPoint(openSet); ++point)
    {
        const double x = open.GetXElement(openSet, point);
        const double flow = open.GetYElement(openSet, point);
        if (x != hole && flow != hole)
            trace.AddTracePoint({x, flow});
    }
    // The test measured its lines on the whole run: their middle is taken
    // before the run is cut to its last cycles (in x, then in box units).
    const double lineMiddleX = QVXPlethEffort::OpenLineMiddle(trace);
    trace.TrimToLastLoops(sOpenLoops);
    std::vector<double> xs, flows;
    for (int point = 0; point < trace.GetTracePointCount(); ++point)
    {
        xs.push_back(trace.GetValue(CHAN_BoxPr, point));
        flows.push_back(trace.GetValue(CHAN_Flow, point));
    }
    // Taken from the shortened run, unlike lineMiddleX. If the whole run spans x -20..100 and the
    // kept cycles 0..60, the line middle is 40 but the loop is centred about 30.
    const double openCentreX = MiddleOf(xs, hole);
    Shift(&xs, openCentreX, hole);
    open.SetXData(openSet, xs);
    open.SetYData(openSet, flows);
    // The set now holds just the kept samples, so its point range must be reset as well. An empty
    // run gives a last point of -1.
    open.SetFirstPoint(openSet, 0);
    open.SetLastPoint(openSet, int(xs.size()) - 1);

    QVXChartData& closed = *data.ClosedData();
    const int closedSet = QVXPlethChartData::ClosedLoopSets + LIVE_SLOT;
    // A set without data vectors gets centre 0, and Shift then ignores the null pointer.
    const double closedCentreX = closed.XData(closedSet) ? MiddleOf(*closed.XData(closedSet), hole) : 0.0;
    const double closedCentreY = closed.YData(closedSet) ? MiddleOf(*closed.YData(closedSet), hole) : 0.0;
    Shift(closed.XData(closedSet), closedCentreX, hole);
    Shift(closed.YData(closedSet), closedCentreY, hole);

    // Emptied first, so a zero slope leaves no line from an earlier mark-up.
    QVXPlethChartData::Empty(closed, QVXPlethChartData::ClosedLineSets + LIVE_SLOT);
    QVXPlethChartData::Empty(open, QVXPlethChartData::OpenLineSets + LIVE_SLOT);
    if (closedSlope != 0.0)
    {
        data.SetClosedLine(QVXPlethChartData::ClosedLineSets + LIVE_SLOT, closedSlope, closedOffset,
                           m_model.MouthMax(), closedCentreX, closedCentreY);
        closed.SetDisplay(QVXPlethChartData::ClosedLineSets + LIVE_SLOT, QVXChartData::Shown);
    }
    // boxToX is a divisor below, hence the second test.
    if (openSlope != 0.0 && boxToX != 0.0)
    {
        // The middle goes back from x to box units, while the mapping applies the live factor and
        // then the centring. With factor 3, x middle 300 becomes box 100; with centre 240 that box
        // is drawn at 3 * 100 - 240 = 60, where a sample formerly at x = 300 now lies.
        data.SetOpenLine(QVXPlethChartData::OpenLineSets + LIVE_SLOT, QVXPlethChartData::OpenLine::Whole,
                         openSlope, openOffset, lineMiddleX / boxToX,
                         QVXPlethChartData::OpenMapping{boxToX, -openCentreX});
        open.SetDisplay(QVXPlethChartData::OpenLineSets + LIVE_SLOT, QVXChartData::Shown);
    }
    Refresh();
}

// --- Menu ---

QList<QVXMenuItem> QVXPlethCtrl::OwnMenu() const
{
    // The last two ids are the commands PointsText answers.
    return {{QVX_CMD_PROPERTIES, tr("&Properties ...")},
            {QVX_CMD_SEPARATOR, QString()},
            {QVX_CMD_COPY_IMAGE, tr("Copy Image")},
            {CopyOpenShutterPoints, tr("Copy Open Shutter Points")},
            {CopyClosedShutterPoints, tr("Copy Closed Shutter Points")}};
}

// Remembers the effort under the menu together with the model's generation, so PointsText can tell
// whether the index still means the same effort. The sample picture holds no efforts to copy; -1
// marks that none is chosen.
bool QVXPlethCtrl::SelectContextSubgraph(int subgraph)
{
    const bool held = subgraph >= 0 && subgraph < CountEfforts() && !m_model.sampleMode;
    m_contextEffort = held ? subgraph : -1;
    m_contextGeneration = m_model.Generation();
    return held;
}

// The index alone is not enough: an effort added while the menu is open can take the remembered
// position. The generation then differs and an empty string is returned, as it is for an unknown
// command.
QString QVXPlethCtrl::PointsText(int command) const
{
    // The efforts may have changed since the menu opened.
    if (m_contextEffort < 0 || m_contextGeneration != m_model.Generation() ||
        m_contextEffort >= m_model.CountEfforts())
        return QString();
    const QVXPlethEffort& effort = *m_model.Efforts().GetItemAs(m_contextEffort);
    if (command == CopyOpenShutterPoints)
        return QString::fromStdString(QVXPointsText(effort.GetPlethOpenSourceData()));
    if (command == CopyClosedShutterPoints)
        return QString::fromStdString(QVXPointsText(effort.GetPlethClosedSourceData()));
    return QString();
}
