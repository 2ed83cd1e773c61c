/*
 * Runs the widget side of the SVC graph: it registers the control with its property table and
 * turns host calls into changes of the model's chart sets. Live calls write to the first set of
 * each group, with volumes shifted by the live volume offset so that lines and trace stay on one
 * scale. RTClear empties the trace, RTAddPoint extends it, and the guide lines start at its last
 * point, so they need a drawable point first. RescaleVolume is the step that samples and the
 * baseline-IC line share: it grows the axis or lifts what is already drawn.
 */
#include "QVXSVCCtrl.h"

#include "IQVXExCalc.h"
#include "QVXAssert.h"
#include "QVXChartLiveCanvas.h"
#include "QVXEffortTimeAxis.h"
#include "QVXGraphFactory.h"

#include <cmath>

namespace
{
constexpr uint32_t BLACK = 0x000000;

// A namespace-scope object, so the class is registered while static objects are initialized,
// without a call from elsewhere.
QVXGraphControlRegistrar svcRegistrar(QVXGraphControlClassOf<QVXSVCCtrl>("QVXSVCCtrl", "LumaplotSVC",
                                                                         "LUMAPLOTPF.LumaplotSVCCtrl.1",
                                                                         QVXSVCCtrl::GraphTypeSVC));
} // namespace

const QVXPropertyTable& QVXSVCCtrl::Table()
{
    // The lambda fills the table once, on the first call; every later call returns the same
    // object.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXSVCProperties;
        QVXPropertyTable t(QStringLiteral("SVC"), Version);
        AddLeadingProperties<QVXSVCModel>(t);
        t.AddOwn<QVXSVCModel>("ShowLegend", T::Bool, &P::ShowLegend);
        t.AddOwn<QVXSVCModel>("ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        t.AddOwn<QVXSVCModel>("MaintainDataAspectRatio", T::Bool, &P::MaintainDataAspectRatio);
        AddTrailingProperties<QVXSVCModel>(t);
        return t;
    }();
    return table;
}

QVXSVCCtrl::QVXSVCCtrl(QWidget* parent) : QVXVolumeTimeGraphOf(parent)
{
    InitializeProperties();
}

void QVXSVCCtrl::PrepareLiveSets()
{
    // Live mode borrows set 0 of each group, which otherwise belongs to the first effort.
    // Everything is hidden first, so only the trace shows until a later call has a level, mark or
    // guide line to add.
    QVXSVCChartData& data = m_model.ChartData();
    data.HideAll();
    data.Show(QVXSVCChartData::TraceSets);
    m_model.palette.SetDataStyle(QVXSVCChartData::TraceSets, BLACK, 2, 1, 2, BLACK, 7, 1);
    for (int set : {QVXSVCChartData::InspiratoryFlowSets, QVXSVCChartData::ExpiratoryFlowSets})
        m_model.palette.SetDataStyle(set, QVXSVCChartData::GuideColour, 5, 1, 5, BLACK, 7, 1);
    // Switched off for good: a later mode does not bring it back.
    SetShowLegend(false);
}

void QVXSVCCtrl::SetBaselineIC(double IC)
{
    // A value that is not finite is stored as 0, which means no baseline and makes MoveBaselineIC
    // hide the lines.
    m_model.baselineIC = std::isfinite(IC) ? IC : 0.0;
    // In the other modes only the number is kept; AdjustIC and RTSetExpEndTidal read it when they
    // next run.
    if (m_model.drawMode != QVX_DRAW_NORMAL)
        return;
    // The second bound keeps k inside the group: BaselineICSets + 16 would already be
    // SwitchInSets.
    for (int k = 0; k < m_model.CountEfforts() && k < QVXSVCChartData::EffortSets; ++k)
        m_model.ChartData().MoveBaselineIC(k, m_model.baselineIC);
    update();
}

void QVXSVCCtrl::AdjustIC(double newValue)
{
    if (m_model.drawMode != SingleEffortDrawMode || !std::isfinite(newValue))
        return;
    QVXSVCChartData& data = m_model.ChartData();
    // The group constant without an index is the set of effort 0, the one effort this view draws.
    data.SetYValues(QVXSVCChartData::EndTidalSets, newValue);
    if (m_model.baselineIC > 0.0)
    {
        // For a first effort of the pre kind the baseline line lies at 0 whatever the new value
        // is. Otherwise it lies baselineIC below: with a new value of 3.2 and a baseline of 2.5 it
        // is drawn at 0.7.
        bool pre = m_model.CountEfforts() > 0 &&
                   m_model.Efforts().GetItemAs(0)->GetEffortTypeID() == QVXPFEffort::KindPre;
        data.SetYValues(QVXSVCChartData::BaselineICSets, pre ? 0.0 : newValue - m_model.baselineIC);
    }
    update();
}

// --- Real time ---

void QVXSVCCtrl::RTClear()
{
    BeginLiveTrace();
    // The previous SVC is handed over here to size the automatic volume axis, so RTSetPrevSVC has
    // to be called before RTClear to count for this trace.
    m_model.live.Clear(m_model.properties.TimeMax, m_model.properties.VolumeMax, m_model.live.previousSVC);
    QVXChartDataPtr data = m_model.ChartData().Data();
    for (int set : {int(QVXSVCChartData::TraceSets), int(QVXSVCChartData::SwitchInSets)})
    {
        data->SetNumPoints(set, 0);
        // A last point of -1 marks the set as empty; ShowLiveGuide tests for it before it reads a
        // start point.
        data->SetLastPoint(set, -1);
    }
    // Lines of the previous manoeuvre keep their points but are hidden, and RescaleVolume then
    // passes over them.
    for (int set :
         {QVXSVCChartData::EndTidalSets, QVXSVCChartData::BaselineICSets, QVXSVCChartData::SwitchInSets,
          QVXSVCChartData::InspiratoryFlowSets, QVXSVCChartData::ExpiratoryFlowSets})
        data->SetDisplay(set, QVXChartData::Hidden);
    Refresh();
}

bool QVXSVCCtrl::RescaleVolume(double volume)
{
    if (m_model.drawMode != RealTimeDrawMode)
    {
        QVX_REPORT("Invalid draw mode: %d.", int(m_model.drawMode));
        return false;
    }
    QVXSVCChartData& chartData = m_model.ChartData();
    // A VolumeMax other than 0 is a fixed axis, which is neither grown nor lifted. The hole is a
    // gap marker, not a volume, and must not stretch the axis.
    if (m_model.properties.VolumeMax != 0 || volume == chartData.Hole())
        return false;
    QVXSVCLiveState& live = m_model.live;
    // Growing the axis comes first; a lift is considered only when that changed nothing and the
    // volume is 0 or less.
    if (live.GrowVolumeAxis(volume))
        return true;
    if (volume > 0.0 || m_model.properties.StartVolume != 0)
        return false;
    // Lift the trace and the shown live lines by whole litres until the
    // point lies above zero.
    double lift = live.LiftAboveZero(volume);
    QVXChartDataPtr data = chartData.Data();
    // Holes keep their value, because a shifted hole would no longer be recognized and would be
    // drawn as a point.
    if (std::vector<double>* ys = data->YData(QVXSVCChartData::TraceSets))
        for (double& y : *ys)
            if (y != chartData.Hole())
                y += lift;
    for (int set :
         {QVXSVCChartData::EndTidalSets, QVXSVCChartData::BaselineICSets, QVXSVCChartData::SwitchInSets,
          QVXSVCChartData::InspiratoryFlowSets, QVXSVCChartData::ExpiratoryFlowSets})
    {
        if (!data->IsShown(set) || data->GetNumPoints(set) == 0)
            continue;
        // The level lines move at both ends and the switch-in mark at its one point. A guide line
        // keeps its end volume, so its end time is worked out again to hold the slope. An
        // inspiratory guide from 10 s and 2 L ends at 14 s; lifted by 1 L it starts at 3 L and
        // ends at 16 s. The expiratory guide from the same point moves its end from 26 s to 24 s.
        double x0 = data->GetXElement(set, 0);
        double y0 = data->GetYElement(set, 0) + lift;
        data->SetYElement(set, 0, y0);
        if (set == QVXSVCChartData::EndTidalSets || set == QVXSVCChartData::BaselineICSets)
            data->SetYElement(set, 1, data->GetYElement(set, 1) + lift);
        else if (set == QVXSVCChartData::InspiratoryFlowSets)
            data->SetXElement(set, 1, x0 + QVXSVCChartData::GuideSecondsPerLitre * y0);
        else if (set == QVXSVCChartData::ExpiratoryFlowSets)
            data->SetXElement(
                set, 1, x0 + QVXSVCChartData::GuideSecondsPerLitre * (QVXSVCChartData::GuideTopLitres - y0));
    }
    return true;
}

void QVXSVCCtrl::RTAddPoint(double timeSeconds, double volumeLitres)
{
    QVXChartDataPtr data = m_model.ChartData().Data();
    if (!QVXLiveAxes::IsPlausibleTime(timeSeconds) || !QVXLiveAxes::IsPlausibleVolume(volumeLitres))
    {
        // A sample that is not a number, or no volume a lung gives, breaks
        // the line and moves nothing.
        data->AppendPoint(QVXSVCChartData::TraceSets, m_model.ChartData().Hole(), m_model.ChartData().Hole());
        return;
    }
    QVXSVCLiveState& live = m_model.live;
    double volume = volumeLitres + LiveVolumeOffset();
    // A fixed axis widens too: a slow vital capacity may run for minutes.
    const bool timeGrown = QVXEffortTimeAxis::GrowLive(live.timeAxisMax, timeSeconds);
    // A lift of the trace takes the new point along.
    int32_t offsetBefore = live.volumeOffsetML;
    // Called even when the time axis has grown, since the volume may need room as well. The offset
    // already added to the volume is the old one, so the difference is added afterwards: a point
    // at -0.3 L that causes a lift of 1 L changes the offset by 1000 mL and is stored at 0.7 L.
    bool rescaled = RescaleVolume(volume);
    volume += (live.volumeOffsetML - offsetBefore) * 0.001;
    if (rescaled || timeGrown)
    {
        // With a changed axis, what is on screen has the wrong scale, so the point is only stored
        // and the whole graph refreshed.
        data->AppendPoint(QVXSVCChartData::TraceSets, timeSeconds, volume);
        Refresh();
        return;
    }
    // With unchanged axes the live canvas takes just the new point.
    LiveCanvas().AppendPoint(1, QVXSVCChartData::TraceSets, timeSeconds, volume);
    update();
}

void QVXSVCCtrl::RTSetExpEndTidal(double expEndTidal)
{
    if (!std::isfinite(expEndTidal))
        return;
    QVXSVCChartData& data = m_model.ChartData();
    // The offset puts the level on the same scale as a trace that has been lifted.
    double level = expEndTidal + LiveVolumeOffset();
    data.SetLine(QVXSVCChartData::EndTidalSets, 0.0, level, QVXSVCChartData::LineEndSeconds, level);
    data.Show(QVXSVCChartData::EndTidalSets);
    if (m_model.baselineIC > 0.0)
    {
        double baseline = level - m_model.baselineIC;
        data.SetLine(QVXSVCChartData::BaselineICSets, 0.0, baseline, QVXSVCChartData::LineEndSeconds,
                     baseline);
        data.Show(QVXSVCChartData::BaselineICSets);
        // The lines must be filled and shown before this call, because RescaleVolume lifts only
        // shown sets with points. With a level of 2.0 and a baseline IC of 2.5 the baseline is at
        // -0.5; a lift of 1 L moves the lines to 3.0 and 0.5.
        RescaleVolume(baseline);
    }
    Refresh();
}

void QVXSVCCtrl::RTSetSwitchInTime(const QVXSVCSourceData* sourceData, double timeSeconds)
{
    QVXChartDataPtr data = m_model.ChartData().Data();
    // Emptied first, so that a repeated call replaces the mark instead of adding a second one.
    data->SetNumPoints(QVXSVCChartData::SwitchInSets, 0);
    data->SetLastPoint(QVXSVCChartData::SwitchInSets, -1);
    m_model.palette.SetDataStyle(QVXSVCChartData::SwitchInSets, BLACK, 1, 7, 1, BLACK, 11, 1);
    if (sourceData == nullptr || !std::isfinite(timeSeconds))
        return;
    int index = sourceData->FindPoint(CHAN_Time, timeSeconds, 7);
    // Index 0 is treated like no match, and the set stays empty.
    if (index <= 0)
        return;
    double volume = sourceData->GetValue(CHAN_Volume, index);
    if (!std::isfinite(volume))
        return;
    // The source data knows nothing of the live lift, so the offset is added here.
    data->AppendPoint(QVXSVCChartData::SwitchInSets, timeSeconds, volume + LiveVolumeOffset());
    data->SetDisplay(QVXSVCChartData::SwitchInSets, QVXChartData::Shown);
    Refresh();
}

void QVXSVCCtrl::ShowLiveGuide(int set, double endVolume)
{
    QVXChartDataPtr data = m_model.ChartData().Data();
    int last = data->GetLastPoint(QVXSVCChartData::TraceSets);
    if (last < 0)
        return;
    double x0 = data->GetXElement(QVXSVCChartData::TraceSets, last);
    double y0 = data->GetYElement(QVXSVCChartData::TraceSets, last);
    // After a sample that broke the line there is no position to start from, and no guide is
    // drawn.
    if (data->IsHole(x0, y0))
        return;
    // The inspiratory guide falls to its end, the expiratory one rises.
    double litres = set == QVXSVCChartData::InspiratoryFlowSets ? y0 - endVolume : endVolume - y0;
    // From 12 s and 3 L the inspiratory guide covers 3 L down to 0 and ends at 18 s; the
    // expiratory one covers 7 L up to 10 L and ends at 26 s.
    m_model.ChartData().SetLine(set, x0, y0, x0 + QVXSVCChartData::GuideSecondsPerLitre * litres, endVolume);
    m_model.ChartData().Show(set);
    Refresh();
}

void QVXSVCCtrl::RTShowInspiratoryFlowLine()
{
    ShowLiveGuide(QVXSVCChartData::InspiratoryFlowSets, 0.0);
}

void QVXSVCCtrl::RTShowExpiratoryFlowLine()
{
    ShowLiveGuide(QVXSVCChartData::ExpiratoryFlowSets, QVXSVCChartData::GuideTopLitres);
}

const QVXSVCEffort* QVXSVCCtrl::ContextEffortAt(const QPoint& point)
{
    // The selection must come first, since ContextIndex reports its result; a negative index means
    // that no effort was hit.
    SelectContextSubgraph(m_model.HitSubgraph(point));
    return ContextIndex() >= 0 ? m_model.Efforts().GetItemAs(ContextIndex()) : nullptr;
}
