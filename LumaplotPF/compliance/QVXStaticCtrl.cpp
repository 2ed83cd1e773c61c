/*
 * Drives the static compliance graph from three sides: property changes, live samples and the
 * mouse. Live calls write into the model's chart data and then either repaint everything or draw
 * only the newest point; RTClear empties the traces first. Mouse events go through PicksPoints and
 * PickPoint, and a double click changes the effort's selected points, from which its recoil
 * pressures and chart sets are then rebuilt. The live volumes share one offset, so whatever lifts
 * the axis has to lift the stored points as well.
 */
#include "QVXStaticCtrl.h"

#include "QVXAssert.h"
#include "QVXChartLiveCanvas.h"
#include "QVXEffortTimeAxis.h"
#include "QVXFormat.h"
#include "QVXGraphFactory.h"

#include <QMouseEvent>

#include <cmath>

namespace
{
using Data = QVXStaticChartData;
constexpr uint32_t BLACK = 0x000000;
// Colours hold red in the low byte and blue in the high one of three, the reverse of the usual
// RRGGBB notation.
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t BLUE = 0xFF0000;
// Added to the first set of a range: the live end-tidal line is ICLineSets + LIVE_SLOT = 24 + 0.
constexpr int LIVE_SLOT = 0;
// The first group shows volume or flow depending on the graph type, the second oesophageal
// pressure.
constexpr int FIRST_GROUP = 1;
constexpr int SECOND_GROUP = 2;
// Options of FindPoint: the first equal, the nearest.
constexpr int FIRST_EQUAL = 0;
// A mouse position falls between samples and needs the nearest one; a time read back from the
// trace itself can be matched exactly.
constexpr int NEAREST = 1;

QVXGraphControlRegistrar staticRegistrar(QVXGraphControlClassOf<QVXStaticCtrl>(
    "QVXStaticCtrl", "LumaplotStatic", "LUMAPLOTPF.LumaplotStaticCtrl.1", QVXStaticCtrl::GraphTypeStatic));

// The recoil pressures the selected points give, per percent of TLC.
struct RecoilVariable
{
    int percent;
    int measured;
    int predicted;
};
// Each row names the percentage and the two effort variables that TogglePointSelection refills,
// one for the effort's own TLC and one for the predicted TLC.
constexpr RecoilVariable RECOIL_VARIABLES[8] = {
    {20, QVXStaticEffort::Ptp20TLC, QVXStaticEffort::Ptp20PredTLC},
    {30, QVXStaticEffort::Ptp30TLC, QVXStaticEffort::Ptp30PredTLC},
    {40, QVXStaticEffort::Ptp40TLC, QVXStaticEffort::Ptp40PredTLC},
    {50, QVXStaticEffort::Ptp50TLC, QVXStaticEffort::Ptp50PredTLC},
    {60, QVXStaticEffort::Ptp60TLC, QVXStaticEffort::Ptp60PredTLC},
    {70, QVXStaticEffort::Ptp70TLC, QVXStaticEffort::Ptp70PredTLC},
    {80, QVXStaticEffort::Ptp80TLC, QVXStaticEffort::Ptp80PredTLC},
    {90, QVXStaticEffort::Ptp90TLC, QVXStaticEffort::Ptp90PredTLC},
};

bool IsSelectedPoint(const QVXSourceData& trace, int index)
{
    // The selected list holds trace indices, so position counts through the list while the value
    // found there is compared with index.
    for (int position = 0; position < trace.GetSelectedPointCount(); ++position)
        if (trace.GetSelectedPoint(position) == index)
            return true;
    return false;
}
} // namespace

const QVXPropertyTable& QVXStaticCtrl::Table()
{
    // Built on the first call and then shared by every control, so nothing specific to one widget
    // may go in here.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXStaticProperties;
        using M = QVXStaticModel;
        QVXPropertyTable t(QStringLiteral("Static"), Version);
        AddComplianceProperties<M>(t);
        t.AddOwn<M>("PercentTLCMax", T::Short, &P::PercentTLCMax);
        t.AddOwn<M>("PercentTLCGrid", T::Bool, &P::PercentTLCGrid);
        t.AddOwn<M>("PercentTLCLabelsEvery", T::Short, &P::PercentTLCLabelsEvery);
        t.AddOwn<M>("UsePredictedTLC", T::Bool, &P::UsePredictedTLC);
        return t;
    }();
    return table;
}

QVXStaticCtrl::QVXStaticCtrl(QWidget* parent) : QVXComplianceGraphOf(parent)
{
    InitializeProperties();
}

void QVXStaticCtrl::SetGraphType(short value)
{
    // The value is sanitized before it is stored, and the styles are set from the stored value, so
    // an unsupported type never reaches SetStyles.
    P().GraphType = QVXStaticProperties::SanitizeGraphType(value);
    QVXStaticChartData::SetStyles(m_model.palette, P().GraphType);
    PropertyChanged();
}

void QVXStaticCtrl::OnPropertiesLoaded()
{
    // The line styles depend on the graph type, which loading may have changed.
    QVXStaticChartData::SetStyles(m_model.palette, P().GraphType);
}

void QVXStaticCtrl::SetBaselineIC(double dIC)
{
    // Stored in every draw mode, because later builds and the live end-tidal line read it; only
    // the montage has lines to move at once.
    m_model.baselineIC = dIC;
    if (GetDrawMode() != QVX_DRAW_NORMAL)
        return;
    Data& data = m_model.ChartData();
    // Efforts without an IC keep their line untouched. With an IC of 2.8 L and a baseline of 2.5 L
    // the line goes to 0.3 L.
    for (int i = 0; i < CountEfforts(); ++i)
        if (dIC > 0.0 && data.Values(i).IC > 0.0)
            data.SetLevelLine(Data::ICBaselineSets + i, data.Values(i).IC - dIC);
    Refresh();
}

void QVXStaticCtrl::AdjustCstmlOverFRC(short nNewValue)
{
    if (GetDrawMode() != InWindowDrawMode || CountEfforts() == 0)
        return;
    // The argument is in millilitres and the slot value in litres: 850 becomes 0.85.
    m_model.ChartData().Values(0).complianceVolume = nNewValue * 0.001;
    Refresh();
}

// --- Real time ---

void QVXStaticCtrl::PrepareLiveSets()
{
    // A running test can only be drawn against time, so a pressure-volume type is replaced for
    // good by time-volume with pressure, through SetGraphType so that the styles follow.
    if (P().GraphType != QVXStaticProperties::TimePressureVolume &&
        P().GraphType != QVXStaticProperties::TimePressureFlow)
        SetGraphType(QVXStaticProperties::TimePressureVolume);
    Data& data = m_model.ChartData();
    data.HideAll();
    // All three time objects are shown, as RTAddPoint fills all three whichever graph type is set.
    for (Data::Object object : {Data::TimeVolume, Data::TimePressure, Data::TimeFlow})
        data.Data(object)->SetDisplay(Data::TraceSets + LIVE_SLOT, QVXChartData::Shown);
    const int solid = QVXChartLine::Solid;
    // These styles replace slot 0's montage styles, so they must come after the SetGraphType call
    // above, which sets the styles anew.
    m_model.palette.SetDataStyle(LIVE_SLOT, RED, solid, QVXChartPoint::None, solid, BLACK, 7, 1);
    m_model.palette.SetData2Style(LIVE_SLOT, BLUE, solid, QVXChartPoint::None, QVXChartLine::Dotted, BLACK, 7,
                                  1);
}

void QVXStaticCtrl::RTClear()
{
    BeginLiveTrace();
    QVXStaticLiveState& live = m_model.live;
    live.Clear(P());
    // A maximum of 0 means automatic, and the live axis then starts at 100 %.
    live.percentTLCAxisMax = P().PercentTLCMax != 0 ? P().PercentTLCMax : 100.0;
    live.endTidalBreathing = false;
    Data& data = m_model.ChartData();
    // Slot 0 is emptied in all nine objects, not just the time ones, so no points of an earlier
    // effort stay behind.
    for (int object = 0; object < Data::ObjectCount; ++object)
        for (int set : {Data::TraceSets, Data::SelectedSets})
            Data::Empty(*data.Data(Data::Object(object)), set + LIVE_SLOT);
    // The end-tidal lines stay hidden until RTSetExpEndTidal gives them a level; while hidden they
    // are also left out of any lift.
    for (int set : {Data::ICLineSets, Data::ICBaselineSets})
        data.Data(Data::TimeVolume)->SetDisplay(set + LIVE_SLOT, QVXChartData::Hidden);
    Refresh();
}

bool QVXStaticCtrl::FitRealTimeVolumeAxis(double volume)
{
    // No value means that the volume fits as things stand and the caller need not repaint.
    const std::optional<double> lift = LiveVolumeLift(volume);
    if (!lift)
        return false;
    // Lift the whole trace, the newest point with it, by whole litres.
    Data& data = m_model.ChartData();
    const double hole = data.Hole();
    QVXChartData& timeVolume = *data.Data(Data::TimeVolume);
    for (int set : {Data::TraceSets, Data::ICLineSets, Data::ICBaselineSets})
    {
        // A hidden end-tidal line has no current level, and RTSetExpEndTidal sets it afresh with
        // the offset of that moment before showing it.
        if (set != Data::TraceSets && !timeVolume.IsShown(set + LIVE_SLOT))
            continue;
        // Holes mark breaks in the trace and are recognised by their exact value; adding the lift
        // to one would turn it into a drawn point.
        if (std::vector<double>* ys = timeVolume.YData(set + LIVE_SLOT))
            for (double& y : *ys)
                if (y != hole)
                    y += *lift;
    }
    return true;
}

void QVXStaticCtrl::RTAddPoint(double dTime, double dVolume, double dPressure, double dFlow, double)
{
    Data& data = m_model.ChartData();
    QVXStaticLiveState& live = m_model.live;
    const double hole = data.Hole();
    // A sample that is not a number, or beyond what a patient gives, breaks
    // the trace where it falls.
    const double time = QVXLiveAxes::IsPlausibleTime(dTime) ? dTime : hole;
    // Plausibility is judged on the raw sample, before the offset that places it on the axis is
    // added.
    const double volume = QVXLiveAxes::IsPlausibleVolume(dVolume) ? LiveVolumeOffset() + dVolume : hole;
    const double pressure = std::isfinite(dPressure) ? dPressure : hole;
    const double flow = QVXLiveAxes::IsPlausibleFlow(dFlow) ? dFlow : hole;
    // Appended before any axis check, so that a lift moves the new point too and a repaint already
    // includes it. A rejected value still takes its place as a hole, which keeps the three objects
    // equally long.
    data.Data(Data::TimeVolume)->AppendPoint(LIVE_SLOT, time, volume);
    data.Data(Data::TimePressure)->AppendPoint(LIVE_SLOT, time, pressure);
    data.Data(Data::TimeFlow)->AppendPoint(LIVE_SLOT, time, flow);

    bool repainted = false;
    // Widens an automatic axis by at most one step per sample. Magnitudes are compared, so a
    // pressure of -12 exceeds a maximum of 10 just as 12 does.
    auto grow = [&](bool automatic, double value, double& axisMax, double step)
    {
        if (!automatic || value == hole || std::fabs(value) <= std::fabs(axisMax))
            return;
        axisMax += step;
        Refresh();
        repainted = true;
    };
    // A fixed time axis widens too, by whole steps: the manoeuvre may run past it.
    if (time != hole && QVXEffortTimeAxis::GrowLive(live.timeAxisMax, time))
    {
        Refresh();
        repainted = true;
    }
    grow(P().PressureMax == 0, pressure, live.pressureAxisMax, QVXComplianceLiveState::PressureStepCmH2O);
    grow(P().FlowMax == 0, flow, live.flowAxisMax, QVXComplianceLiveState::FlowStepLS);
    // After a fit the points already on screen no longer match the axis or the data, so the newest
    // segment alone would not be enough.
    if (FitRealTimeVolumeAxis(volume))
    {
        Refresh();
        return;
    }
    // The full repaint has drawn the new point along with the rest.
    if (repainted)
        return;
    // Nothing on the axes moved, so only the newest point is added in each group, which avoids a
    // repaint for every sample.
    const bool volumeGraph = P().GraphType == QVXStaticProperties::TimePressureVolume;
    DrawNewestPoint(FIRST_GROUP, volumeGraph ? Data::TimeVolume : Data::TimeFlow);
    DrawNewestPoint(SECOND_GROUP, Data::TimePressure);
}

void QVXStaticCtrl::RTSetExpEndTidal(double dExpEndTidal)
{
    if (P().GraphType != QVXStaticProperties::TimePressureVolume)
        return;
    Data& data = m_model.ChartData();
    QVXChartData& timeVolume = *data.Data(Data::TimeVolume);
    // The end-tidal volume gets the same offset as the trace. With an offset of 3 L, a value of
    // 0.5 L and a baseline IC of 2.5 L, the lines lie at 3.5 L and 1.0 L.
    const double level = LiveVolumeOffset() + dExpEndTidal;
    data.SetLevelLine(Data::ICLineSets + LIVE_SLOT, level);
    timeVolume.SetDisplay(Data::ICLineSets + LIVE_SLOT, QVXChartData::Shown);
    if (m_model.baselineIC > 0.0)
    {
        const double aboveBaseline = level - m_model.baselineIC;
        data.SetLevelLine(Data::ICBaselineSets + LIVE_SLOT, aboveBaseline);
        // Must be shown before the fit below, which lifts only lines that are shown.
        timeVolume.SetDisplay(Data::ICBaselineSets + LIVE_SLOT, QVXChartData::Shown);
        FitRealTimeVolumeAxis(aboveBaseline);
    }
    Refresh();
}

// --- Reading and selecting points ---

bool QVXStaticCtrl::PicksPoints() const
{
    return GetDrawMode() == InWindowDrawMode && (P().GraphType == QVXStaticProperties::TimePressureVolume ||
                                                 P().GraphType == QVXStaticProperties::TimePressureFlow);
}

bool QVXStaticCtrl::PickPoint(const QPointF& pixel, bool& selected, double& time, double& value) const
{
    // Stays -1 on every failing path, while selected may already have been written by then.
    time = -1.0;
    const QVXChartLayout& layout = m_renderer.WindowLayout();
    if (CountEfforts() == 0 || !layout.IsValid())
        return false;
    const QVXStaticSourceData& trace = m_model.Efforts().GetItemAs(0)->GetStaticSourceData();
    double pickedTime = 0.0, ignored = 0.0;
    // Only the time is taken from this conversion; which curve is meant is settled later by the
    // distance in pixels.
    if (!layout.ToData(FIRST_GROUP, pixel, pickedTime, ignored))
        return false;
    const int index = trace.FindPoint(CHAN_Time, pickedTime, NEAREST);
    // Only the expiration after the last transition is read.
    const int transitions = trace.GetTransitionCount();
    // Without a transition the whole trace can be read from index 0.
    const int firstReadable = transitions > 0 ? trace.GetTransitionIndex(transitions - 1) : 0;
    if (index < 0 || index < firstReadable)
        return false;
    selected = IsSelectedPoint(trace, index);
    const double pointTime = trace.GetValue(CHAN_Time, index);
    auto within = [&](int group, double y)
    {
        // The distance is measured on screen, so the reach is the same at any axis scale. It must
        // be under PickPixels both ways: 9 pixels off hits, 10 misses.
        const QPointF at = layout.ToPixel(group, pointTime, y);
        return std::fabs(at.x() - pixel.x()) < PickPixels && std::fabs(at.y() - pixel.y()) < PickPixels;
    };
    const double pressure = trace.GetValue(CHAN_EsoPr, index);
    const double other = trace.GetValue(
        P().GraphType == QVXStaticProperties::TimePressureVolume ? CHAN_Volume : CHAN_Flow, index);
    // Pressure is tested first and wins where both curves lie within reach.
    if (within(SECOND_GROUP, pressure))
        value = pressure;
    else if (within(FIRST_GROUP, other))
        value = other;
    else
        return false;
    time = pointTime;
    return true;
}

bool QVXStaticCtrl::TogglePointSelection(const QPointF& pixel)
{
    bool selected = false;
    double time = 0.0, value = 0.0;
    if (!PicksPoints() || !PickPoint(pixel, selected, time, value))
        return false;
    // Not null here: PickPoint fails when there are no efforts.
    QVXStaticEffort& effort = *m_model.HeldEffort(0);
    QVXStaticSourceData& trace = effort.GetStaticSourceData();
    // PickPoint copied this time out of the trace, so an exact match can be found.
    const int16_t index = trace.FindPoint(CHAN_Time, time, FIRST_EQUAL);
    if (index < 0)
        return false;
    trace.SetPointSelected(!selected, index);
    // The recoil pressures are read from the selected points.
    for (const RecoilVariable& recoil : RECOIL_VARIABLES)
    {
        // Must follow the change of selection and precede BuildRecoilPointSets, which draws from
        // the effort.
        effort.SetVariable(recoil.measured, effort.GetPressureAtTLCPercent(
                                                recoil.percent, effort.GetVariable(QVXStaticEffort::TLCSt)));
        effort.SetVariable(
            recoil.predicted,
            effort.GetPressureAtTLCPercent(recoil.percent, effort.GetVariable(QVXStaticEffort::PredTLC)));
    }
    Data& data = m_model.ChartData();
    data.BuildSelectedPointSets(0, effort);
    data.BuildRecoilPointSets(0, effort);
    Refresh();
    // Sent for a deselected point as well, once the effort and the chart sets are up to date.
    emit DblClickGraph(index);
    return true;
}

void QVXStaticCtrl::SetPointLabel(const QString& text, const QPointF& pixel)
{
    QVXChart& chart = m_model.chart;
    const int label = m_renderer.PointLabel();
    // Mouse positions are in widget pixels and the text area wants chart pixels; without a valid
    // layout the position is used unchanged.
    const QPointF chartPixel =
        m_renderer.WindowLayout().IsValid() ? m_renderer.WindowLayout().FromTarget(pixel) : pixel;
    chart.SetTextAreaValue(label, QVX_TEXT_Strings, QStringList{text});
    chart.SetTextAreaValue(label, QVX_TEXT_X, chartPixel.x());
    chart.SetTextAreaValue(label, QVX_TEXT_Y, chartPixel.y());
    update();
}

void QVXStaticCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!PicksPoints())
    {
        QVXVolumeTimeGraphOf::mouseMoveEvent(event);
        return;
    }
    bool selected = false;
    double time = 0.0, value = 0.0;
    // The cursor tells what a double click would do: a cross over a selected point, a vertical
    // arrow over one that can be selected.
    if (!PickPoint(event->position(), selected, time, value))
        setCursor(Qt::ArrowCursor);
    else
        setCursor(selected ? Qt::CrossCursor : Qt::SizeVerCursor);
}

void QVXStaticCtrl::mousePressEvent(QMouseEvent* event)
{
    if (PicksPoints() && event->button() == Qt::LeftButton)
    {
        bool selected = false;
        double time = 0.0, value = 0.0;
        const bool picked = PickPoint(event->position(), selected, time, value);
        // A miss sets an empty text, which clears the label. A hit reads like "( 12.50 , -3.20 )",
        // time first.
        SetPointLabel(picked ? QString::fromStdString(QVXFormat("( %0.2f , %0.2f )", time, value))
                             : QString(),
                      event->position());
    }
    QVXVolumeTimeGraphOf::mousePressEvent(event);
}

void QVXStaticCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // The label lasts only while the button is held.
    if (PicksPoints() && event->button() == Qt::LeftButton)
        SetPointLabel(QString(), event->position());
    QVXVolumeTimeGraphOf::mouseReleaseEvent(event);
}

void QVXStaticCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (GetDrawMode() == InWindowDrawMode)
    {
        if (PicksPoints())
            TogglePointSelection(event->position());
        // The double click is consumed in the in-window mode even where the graph type allows no
        // picking.
        return;
    }
    QVXVolumeTimeGraphOf::mouseDoubleClickEvent(event);
}

// --- Menu ---

QList<QVXMenuItem> QVXStaticCtrl::OwnMenu() const
{
    return {{QVX_CMD_PROPERTIES, tr("&Properties ...")},
            {QVX_CMD_SEPARATOR, QString()},
            {QVX_CMD_COPY_IMAGE, tr("Copy Image")},
            {CopyAllPoints, tr("Copy All Points")},
            {CopySelectedPoints, tr("Copy Selected Points")}};
}

QString QVXStaticCtrl::PointsText(int command) const
{
    if (command == CopyAllPoints)
        return QString::fromStdString(ContextPointsText());
    // The context index is checked against the current efforts before it is used to fetch one.
    if (command != CopySelectedPoints || ContextIndex() < 0 || ContextIndex() >= CountEfforts() ||
        ContextPointsText().empty())
        return QString();
    const QVXSourceData& trace = m_model.Efforts().GetItemAs(ContextIndex())->GetStaticSourceData();
    std::vector<CHANNEL_ID> channels;
    trace.GetChannelIDs(channels);
    std::string text = "Index";
    for (CHANNEL_ID channel : channels)
        text += "\t" + GetChannelName(channel);
    text += "\n";
    // Rows follow the order of the selected list. The first column is the point's index in the
    // trace, so a row starts like " 17", then a tab and "1.250".
    for (int position = 0; position < trace.GetSelectedPointCount(); ++position)
    {
        const int index = trace.GetSelectedPoint(position);
        text += QVXFormat(" %d", index);
        for (CHANNEL_ID channel : channels)
            text += QVXFormat("\t%.3f", trace.GetValue(channel, index));
        text += "\n";
    }
    return QString::fromStdString(text);
}
