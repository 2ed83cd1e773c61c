/*
 * Draws the static compliance graph by setting up the model's one chart object anew for whichever
 * graph type the properties name. ApplyProperties chooses the data objects, axis ranges, titles
 * and marker lines; ShowSlot then makes one effort's sets visible in the shared chart data, and
 * PlaceMarks moves the level marks to that effort's values. ApplyProperties hides the text marks
 * that PlaceMarks shows again, so it has to come first in a drawing. The axis methods feed
 * ApplyProperties and prefer a fixed maximum from the properties over the live or measured one.
 */
#include "QVXStaticRenderer.h"

#include "QVXStaticModel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
using Data = QVXStaticChartData;
constexpr uint32_t BLACK = 0x000000;
// Colours carry blue in the highest of the three bytes, so this is blue and not red.
constexpr uint32_t BLUE = 0xFF0000;
constexpr int COUNTER_CLOCKWISE = 2;
constexpr int CLOCKWISE = 3;
// The pressure axis of the pressure graphs ends this far into positive pressure.
constexpr double PRESSURE_AXIS_POSITIVE_END = 5.0;
// Where the volume axis of the time graph starts below the lowest IC line.
constexpr double VOLUME_AXIS_ROOM_L = 0.1;
// Automatic axes without efforts, and their limits.
constexpr double EMPTY_TIME_S = 10.0, EMPTY_VOLUME_L = 6.0, EMPTY_FLOW_LS = 5.0, EMPTY_PRESSURE_CMH2O = 25.0;
// These caps apply only to maxima measured from the data; a fixed maximum or a live axis may go
// beyond them.
constexpr double FLOW_LIMIT_LS = 20.0, PRESSURE_LIMIT_CMH2O = 50.0;
constexpr double DEFAULT_PERCENT_TLC = 100.0;
} // namespace

QVXStaticRenderer::QVXStaticRenderer(QVXStaticModel& model)
    : QVXVolumeTimeRenderer(model, model.properties, model.live), m_static(model)
{
    // Both text areas are created once in the model's chart and kept by handle. They start hidden;
    // later calls only move, show or hide them.
    QVXChart& chart = model.chart;
    m_complianceMark = chart.CreateTextArea();
    chart.SetTextAreaValue(m_complianceMark, QVX_TEXT_Strings, QStringList{ComplianceMarkText()});
    chart.SetTextAreaValue(m_complianceMark, QVX_TEXT_AttachMethod, int(QVXChartTextArea::AttachValues));
    // The mark is attached by data values, so PlaceMarks can position it in pressure and volume
    // and needs no pixel arithmetic.
    chart.SetTextAreaValue(m_complianceMark, QVX_TEXT_Anchor, int(QVXChartTextArea::AnchorEast));
    chart.SetTextAreaValue(m_complianceMark, QVX_TEXT_DataGroup, 1);
    chart.SetTextAreaValue(m_complianceMark, QVX_TEXT_Shown, 0);
    m_pointLabel = chart.CreateTextArea();
    chart.SetTextAreaValue(m_pointLabel, QVX_TEXT_AttachMethod, int(QVXChartTextArea::AttachPixels));
    chart.SetTextAreaValue(m_pointLabel, QVX_TEXT_Anchor, int(QVXChartTextArea::AnchorNorth));
    chart.SetTextAreaValue(m_pointLabel, QVX_TEXT_Shown, 0);
}

// Scans every sample of the held slots and keeps the largest value that is not a hole. The search
// starts at 0, so an axis with only negative readings yields 0 and never a negative maximum.
// Without efforts the property's fixed maximum wins over the default.
double QVXStaticRenderer::GetDataMax(int axis) const
{
    const QVXStaticProperties& p = m_static.properties;
    const int count = m_static.CountEfforts();
    if (count == 0)
    {
        // Both arrays are indexed directly by axis, so it must be 0 to 3 and their order must
        // match the cases of the switch below.
        const double defaults[4] = {EMPTY_PRESSURE_CMH2O, EMPTY_VOLUME_L, EMPTY_FLOW_LS, EMPTY_TIME_S};
        const int16_t set[4] = {p.PressureMax, p.VolumeMax, p.FlowMax, p.TimeMax};
        return set[axis] != 0 ? set[axis] : defaults[axis];
    }
    const Data& data = m_static.ChartData();
    const double hole = data.Hole();
    double largest = 0.0;
    for (int slot = 0; slot < std::min(count, int(Data::EffortSlots)); ++slot)
    {
        // The length of the time-volume trace serves for all four axes, which relies on the other
        // data objects holding the same samples at the same indexes.
        const int last = data.Data(Data::TimeVolume)->GetLastPoint(Data::TraceSets + slot);
        for (int point = 0; point <= last; ++point)
        {
            double value = hole;
            switch (axis)
            {
            case 0:
                value = data.Data(Data::TimePressure)->GetYElement(slot, point);
                // Pressure counts by magnitude because the axes reach from the negative maximum:
                // -23.4 counts as 23.4 and gives 24. The hole is tested before fabs, which could
                // otherwise turn the marker value into an ordinary reading.
                value = value != hole ? std::fabs(value) : hole;
                break;
            case 1:
                // The pressure-volume graph is measured on the curve it draws itself; the other
                // types take the volume from the time trace.
                value = p.GraphType == QVXStaticProperties::PressureVolume
                            ? data.Data(Data::PressureVolumeA)->GetYElement(slot, point)
                            : data.Data(Data::TimeVolume)->GetYElement(slot, point);
                break;
            case 2:
                value = data.Data(Data::TimeFlow)->GetYElement(slot, point);
                break;
            default:
                value = data.Data(Data::TimeVolume)->GetXElement(slot, point);
                break;
            }
            if (value != hole)
                largest = std::max(largest, value);
        }
    }
    // Rounding up to a whole unit keeps the largest sample inside the axis: 4.2 gives 5, while
    // exactly 4.0 stays 4.
    return std::ceil(largest);
}

// A fixed maximum comes first, then the live axis during a running test, then the data. A largest
// magnitude of 31.2 gives 32, one of 63 is cut to 50, and no efforts give 25. The result is
// positive; ApplyProperties negates it for the lower end.
double QVXStaticRenderer::PressureAxisMax() const
{
    const QVXStaticProperties& p = m_static.properties;
    if (p.PressureMax != 0)
        return p.PressureMax;
    if (m_static.drawMode == QVX_DRAW_REALTIME)
        return m_static.live.pressureAxisMax;
    return std::min(PRESSURE_LIMIT_CMH2O, GetDataMax(0));
}

// Follows the same order as PressureAxisMax: a peak flow of 5.3 gives 6, one of 22 is cut to 20.
// Only positive flow sets the measured maximum, since GetDataMax takes magnitudes for pressure
// alone.
double QVXStaticRenderer::FlowAxisMax() const
{
    const QVXStaticProperties& p = m_static.properties;
    if (p.FlowMax != 0)
        return p.FlowMax;
    if (m_static.drawMode == QVX_DRAW_REALTIME)
        return m_static.live.flowAxisMax;
    return std::min(FLOW_LIMIT_LS, GetDataMax(2));
}

double QVXStaticRenderer::PercentTLCAxisMax() const
{
    const QVXStaticProperties& p = m_static.properties;
    if (p.PercentTLCMax != 0)
        return p.PercentTLCMax;
    // The live graph's %TLC axis; otherwise the full TLC.
    return m_static.drawMode == QVX_DRAW_REALTIME ? m_static.live.percentTLCAxisMax : DEFAULT_PERCENT_TLC;
}

// The room below keeps the lowest IC line off the edge of the graph: a level of 2.4 L starts the
// axis at 2.3 L.
double QVXStaticRenderer::VolumeAxisMin() const
{
    return m_static.ChartData().LowestICAboveBaseline() - VOLUME_AXIS_ROOM_L;
}

// The chart keeps its values between drawings, so each branch also writes the settings it does not
// want, such as a marker switched off or an axis not reversed. Leaving one out would let the
// previous graph type's setting show through.
void QVXStaticRenderer::ApplyProperties(const QVXRenderTarget&)
{
    QVXStaticModel& model = m_static;
    const QVXStaticProperties& p = model.properties;
    const Data& data = model.ChartData();
    QVXChart& chart = model.chart;
    // During a running test the titles appear even when the property turns them off.
    const bool titled = p.ShowAxisTitles || model.drawMode == QVX_DRAW_REALTIME;
    const double pressureMax = PressureAxisMax();
    // Grid lines use the label spacing, so they fall on the labels; a grid that is off gets a
    // spacing of 0.
    auto grid = [](bool on, int16_t every) { return on ? double(every) : 0.0; };
    chart.SetValues({{QVX_CHART_FrameShow, 1},
                     {QVX_CHART_XAxisShow, 1},
                     {QVX_CHART_YAxisShow, 1},
                     {QVX_CHART_Y2Show, 1},
                     {QVX_CHART_Y2AxisShow, 1},
                     {QVX_CHART_Type, QVXChart::Plot},
                     {QVX_CHART_Type2, QVXChart::Plot},
                     {QVX_CHART_YLabelEnds, 0},
                     {QVX_CHART_YTitleRotation, COUNTER_CLOCKWISE},
                     {QVX_CHART_Y2TitleRotation, CLOCKWISE},
                     {QVX_CHART_XPrecision, 0},
                     {QVX_CHART_FooterStrings, QStringList()}});
    chart.SetTextAreaValue(m_pointLabel, QVX_TEXT_Shown, 0);
    chart.SetTextAreaValue(m_complianceMark, QVX_TEXT_Shown, 0);

    if (p.GraphType == QVXStaticProperties::TimePressureVolume ||
        p.GraphType == QVXStaticProperties::TimePressureFlow)
    {
        const bool volume = p.GraphType == QVXStaticProperties::TimePressureVolume;
        const double top = volume ? VolumeAxisMax() : FlowAxisMax();
        // Flow runs symmetrically about zero, so a maximum of 6 gives -6 to 6, whereas volume
        // starts just below the lowest IC line.
        const double bottom = volume ? VolumeAxisMin() : -top;
        // An inverted volume axis has its largest value at the bottom. The origin therefore moves
        // to that value, which keeps the time axis at the lower edge.
        const bool inverted = volume && p.VolumeInverted;
        QVXChartStyle marker;
        marker.colour = BLUE;
        marker.linePattern = QVXChartLine::Solid;
        chart.SetMarkerStyle(marker);
        // The right axis runs from -pressureMax to pressureMax, so its zero is at mid-height
        // whatever the left axis shows. The marker is placed in left-axis units: a volume axis
        // from 2.3 to 6.3 puts it at 4.3.
        chart.SetValues(
            {{QVX_CHART_Data, QVariant::fromValue(data.Data(volume ? Data::TimeVolume : Data::TimeFlow))},
             {QVX_CHART_Data2, QVariant::fromValue(data.Data(Data::TimePressure))},
             {QVX_CHART_XMin, 0.0},
             {QVX_CHART_XMax, TimeAxisMax()},
             {QVX_CHART_XOrigin, 0.0},
             {QVX_CHART_XReversed, 0},
             {QVX_CHART_YMin, bottom},
             {QVX_CHART_YMax, top},
             {QVX_CHART_YReversed, inverted ? 1 : 0},
             {QVX_CHART_YOrigin, inverted ? top : bottom},
             {QVX_CHART_Y2Min, -pressureMax},
             {QVX_CHART_Y2Max, pressureMax},
             {QVX_CHART_XLabelSpacing, double(p.TimeLabelsEvery)},
             {QVX_CHART_YLabelSpacing, double(volume ? p.VolumeLabelsEvery : p.FlowLabelsEvery)},
             {QVX_CHART_Y2LabelSpacing, double(p.PressureLabelsEvery)},
             {QVX_CHART_XGridSpacing, grid(p.TimeGrid, p.TimeLabelsEvery)},
             {QVX_CHART_YGridSpacing,
              volume ? grid(p.VolumeGrid, p.VolumeLabelsEvery) : grid(p.FlowGrid, p.FlowLabelsEvery)},
             {QVX_CHART_XTitle, titled ? TimeAxisTitle() : QString()},
             {QVX_CHART_YTitle, titled ? (volume ? VolumeAxisTitle() : FlowAxisTitle()) : QString()},
             {QVX_CHART_Y2Title, titled ? PressureAxisTitle() : QString()},
             // Zero pressure lies halfway up the right axis.
             {QVX_CHART_YMarker, (top + bottom) / 2.0},
             {QVX_CHART_YMarkerShow, 1},
             {QVX_CHART_XMarkerShow, 0}});
        // The point label is wanted only where the user picks points on the first effort drawn
        // alone; every other mode leaves it hidden as set above.
        chart.SetTextAreaValue(m_pointLabel, QVX_TEXT_Shown, model.drawMode == InWindowDrawMode ? 1 : 0);
        return;
    }

    // Any type that is neither of the time graphs nor PressureVolume is drawn in % of TLC.
    const bool litres = p.GraphType == QVXStaticProperties::PressureVolume;
    const double top = litres ? VolumeAxisMax() : PercentTLCAxisMax();
    Data::Object first =
        litres ? Data::PressureVolumeA : (p.UsePredictedTLC ? Data::PressurePredA : Data::PressureTLCA);
    Data::Object second =
        litres ? Data::PressureVolumeB : (p.UsePredictedTLC ? Data::PressurePredB : Data::PressureTLCB);
    const QString yTitle =
        litres ? VolumeAxisTitle()
               : (p.UsePredictedTLC ? QStringLiteral("% Predicted TLC") : QStringLiteral("% TLC"));
    const int16_t yEvery = litres ? p.VolumeLabelsEvery : p.PercentTLCLabelsEvery;
    const bool yGrid = litres ? p.VolumeGrid : p.PercentTLCGrid;
    QVXChartStyle marker;
    marker.colour = BLACK;
    marker.linePattern = QVXChartLine::Solid;
    chart.SetMarkerStyle(marker);
    // The curve is spread over two data objects, one for each y axis. Both axes get the same range
    // from 0 to top, or the two parts would be drawn to different scales. The y marker is only
    // switched on or off here; its level differs by effort and comes from PlaceMarks.
    chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(data.Data(first))},
                     {QVX_CHART_Data2, QVariant::fromValue(data.Data(second))},
                     {QVX_CHART_XMin, -pressureMax},
                     {QVX_CHART_XMax, PRESSURE_AXIS_POSITIVE_END},
                     // Pressure grows to the left; the volume axis stands at the left end.
                     {QVX_CHART_XReversed, 1},
                     {QVX_CHART_XOrigin, PRESSURE_AXIS_POSITIVE_END},
                     {QVX_CHART_YMin, 0.0},
                     {QVX_CHART_YMax, top},
                     {QVX_CHART_YReversed, 0},
                     {QVX_CHART_YOrigin, 0.0},
                     {QVX_CHART_Y2Min, 0.0},
                     {QVX_CHART_Y2Max, top},
                     {QVX_CHART_XLabelSpacing, double(p.PressureLabelsEvery)},
                     {QVX_CHART_YLabelSpacing, double(yEvery)},
                     {QVX_CHART_Y2LabelSpacing, double(yEvery)},
                     {QVX_CHART_XGridSpacing, grid(p.PressureGrid, p.PressureLabelsEvery)},
                     {QVX_CHART_YGridSpacing, grid(yGrid, yEvery)},
                     {QVX_CHART_XTitle, titled ? PressureAxisTitle() : QString()},
                     {QVX_CHART_YTitle, titled ? yTitle : QString()},
                     {QVX_CHART_Y2Title, titled ? yTitle : QString()},
                     {QVX_CHART_XMarker, 0.0},
                     {QVX_CHART_XMarkerShow, 1},
                     {QVX_CHART_YMarkerShow, litres ? 1 : 0}});
}

int QVXStaticRenderer::SubgraphCount() const
{
    return m_static.CountEfforts();
}

// Moves the y marker to the FRC and the dashed text to the compliance level at zero pressure. The
// time graphs must not call this, because they use the same y marker for their zero-pressure line.
void QVXStaticRenderer::PlaceMarks(double frcLevel, double complianceLevel)
{
    QVXChart& chart = m_static.chart;
    chart.SetValue(QVX_CHART_YMarker, frcLevel);
    chart.SetTextAreaValue(m_complianceMark, QVX_TEXT_X, 0.0);
    chart.SetTextAreaValue(m_complianceMark, QVX_TEXT_Y, complianceLevel);
    chart.SetTextAreaValue(m_complianceMark, QVX_TEXT_Shown,
                           m_static.properties.GraphType == QVXStaticProperties::PressureVolume ? 1 : 0);
}

// All efforts live in the same data objects, so everything is hidden before slot i is shown. Each
// kind of set occupies a run of consecutive indexes, one per slot: slot 2 shows TraceSets + 2,
// SelectedSets + 2 and so on.
void QVXStaticRenderer::ShowSlot(int i)
{
    QVXStaticModel& model = m_static;
    const QVXStaticProperties& p = model.properties;
    Data& data = model.ChartData();
    data.HideAll();
    auto show = [&](Data::Object object, std::initializer_list<int> sets)
    {
        for (int set : sets)
            data.Data(object)->SetDisplay(set + i, QVXChartData::Shown);
    };
    const Data::SlotValues& values = data.Values(i);
    switch (p.GraphType)
    {
    case QVXStaticProperties::TimePressureVolume:
        show(Data::TimePressure, {Data::TraceSets, Data::SelectedSets});
        show(Data::TimeVolume, {Data::TraceSets, Data::SelectedSets, Data::ICLineSets});
        // A baseline of 0 means there is none to compare with, so its line stays hidden.
        if (model.baselineIC > 0.0)
            show(Data::TimeVolume, {Data::ICBaselineSets});
        break;
    case QVXStaticProperties::TimePressureFlow:
        show(Data::TimePressure, {Data::TraceSets, Data::SelectedSets});
        show(Data::TimeFlow, {Data::TraceSets, Data::SelectedSets});
        break;
    case QVXStaticProperties::PressureVolume:
        for (Data::Object object : {Data::PressureVolumeA, Data::PressureVolumeB})
            show(object, {Data::TraceSets, Data::SelectedSets, Data::RecoilSets});
        // With an FRC of 3.0 L and a compliance volume of 0.5 L the marks stand at 3.0 and 3.5 L.
        PlaceMarks(values.FRC, values.FRC + values.complianceVolume);
        break;
    default:
    {
        const bool predicted = p.UsePredictedTLC;
        for (Data::Object object : {predicted ? Data::PressurePredA : Data::PressureTLCA,
                                    predicted ? Data::PressurePredB : Data::PressureTLCB})
            show(object, {Data::TraceSets, Data::SelectedSets, Data::RecoilSets});
        // Both marks are measured in % of the effort's own TLC and stay hidden.
        const double percent = values.TLC != 0.0 ? 100.0 / values.TLC : 0.0;
        // With a TLC of 6.0 L, an FRC of 3.0 L becomes 50 %. A TLC of 0 makes the factor 0 and so
        // avoids a division by zero.
        PlaceMarks(values.FRC * percent, (values.FRC + values.complianceVolume) * percent);
        break;
    }
    }
}

void QVXStaticRenderer::ShowSubgraph(int i)
{
    ShowSlot(i);
}

void QVXStaticRenderer::ShowSingleSubgraph()
{
    ShowSlot(0);
}

// HeldEffort is not callable on a const model, hence the cast. A slot without an effort gets a
// black title.
uint32_t QVXStaticRenderer::SubgraphTitleColor(int i) const
{
    const QVXStaticEffort* effort = const_cast<QVXStaticModel&>(m_static).HeldEffort(i);
    return effort != nullptr ? effort->GetGraphColor() : BLACK;
}

void QVXStaticRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    painter.fillRect(bounds, Qt::white);
    if (m_static.drawMode == InWindowDrawMode)
    {
        // The layout is replaced only when an effort is really drawn, as point picking reads it
        // through WindowLayout. Without efforts the white background is all that is painted.
        if (m_static.CountEfforts() > 0)
            m_windowLayout = DrawFirstSubgraphAlone(painter, bounds, target);
        return;
    }
    QVXMontageRenderer::DrawLive(painter, bounds, target);
}

void QVXStaticRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // The sets of the effort shown last would otherwise still be visible in the empty graph.
    m_static.ChartData().HideAll();
    // The comparison relies on both pressure-volume types being numbered after the time graphs. A
    // level of -1 lies below their volume axis, which starts at 0, so the marks do not keep the
    // last effort's levels.
    if (m_static.properties.GraphType >= QVXStaticProperties::PressureVolume)
        PlaceMarks(-1.0, -1.0);
    m_static.footer.ShowLine(0);
    DrawEmptyChart(painter, bounds, target, {});
}
