/*
 * Connects the MVV model to a widget: it publishes the property table, finds the effort under the
 * mouse and feeds the live trace sample by sample. The live trace lives in set 0 of the chart
 * data, and its growing axes and volume offset in the model's live state. RTSetPrevVolRange has to
 * come before RTClear to affect the new axes, since RTClear is where the range is used; RTAddPoint
 * then extends the trace.
 */
#include "QVXMVVCtrl.h"

#include "IQVXExCalc.h"
#include "QVXChartLiveCanvas.h"
#include "QVXEffortTimeAxis.h"
#include "QVXGraphFactory.h"

#include <cmath>

namespace
{
constexpr uint32_t BLACK = 0x000000;

// The constructor of this namespace-scope object runs during static initialization, so the control
// class is registered without an explicit call.
QVXGraphControlRegistrar mvvRegistrar(QVXGraphControlClassOf<QVXMVVCtrl>("QVXMVVCtrl", "LumaplotMVV",
                                                                         "LUMAPLOTPF.LumaplotMVVCtrl.1",
                                                                         QVXMVVCtrl::GraphTypeMVV));
} // namespace

const QVXPropertyTable& QVXMVVCtrl::Table()
{
    // Built once, on the first call, and shared by every control of this class. TimeMin is marked
    // as dating from version 1.3 and the two filters from 1.9.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXMVVProperties;
        QVXPropertyTable t(QStringLiteral("MVV"), Version);
        AddLeadingProperties<QVXMVVModel>(t);
        t.AddOwn<QVXMVVModel>("ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        t.AddOwn<QVXMVVModel>("MaintainDataAspectRatio", T::Bool, &P::MaintainDataAspectRatio);
        t.AddOwn<QVXMVVModel>("ShowTotalVolume", T::Bool, &P::ShowTotalVolume);
        AddTrailingProperties<QVXMVVModel>(t);
        t.AddOwn<QVXMVVModel>("TimeMin", T::Short, &P::TimeMin).sinceVersion =
            QVXPropertyTable::MakeVersion(1, 3);
        const uint32_t v1_9 = QVXPropertyTable::MakeVersion(1, 9);
        t.AddFilter(QStringLiteral("AllSelectedPreFilter"), &QVXEffortFilters::AllSelectedPreFilter)
            .sinceVersion = v1_9;
        t.AddFilter(QStringLiteral("AllSelectedPostFilter"), &QVXEffortFilters::AllSelectedPostFilter)
            .sinceVersion = v1_9;
        return t;
    }();
    return table;
}

QVXMVVCtrl::QVXMVVCtrl(QWidget* parent) : QVXVolumeTimeGraphOf(parent)
{
    InitializeProperties();
}

void QVXMVVCtrl::PrepareLiveSets()
{
    QVXMVVChartData& data = m_model.ChartData();
    // Hiding comes first, so that effort traces loaded earlier do not show behind the live one in
    // set 0.
    data.HideAll();
    data.VolumeData()->SetDisplay(0, QVXChartData::Shown);
    data.TotalVolumeData()->SetDisplay(0, QVXChartData::Shown);
    m_model.palette.SetDataStyle(0, BLACK, 2, 1, 2, BLACK, 7, 1);
    // Switched off for good: a later mode does not bring it back.
    SetShowTotalVolume(false);
}

short QVXMVVCtrl::GetDataMaxTime() const
{
    // The maximum is already a whole number, so the cast drops no fraction.
    return short(m_model.ChartData().DataMaximumTime());
}

// --- Real time ---

void QVXMVVCtrl::RTSetPrevVolRange(double minimum, double maximum)
{
    // The order of the limits does not matter: 1.5 and 4.0 give 2.5 L either way. A range that is
    // not finite is stored as 0.
    double range = std::abs(maximum - minimum);
    m_model.live.previousVolumeRange = std::isfinite(range) ? range : 0.0;
}

void QVXMVVCtrl::RTClear()
{
    BeginLiveTrace();
    m_model.live.Clear(m_model.properties.TimeMax, m_model.properties.VolumeMax,
                       m_model.live.previousVolumeRange);
    for (const QVXChartDataPtr& data :
         {m_model.ChartData().VolumeData(), m_model.ChartData().TotalVolumeData()})
    {
        // Both the point count and the last point are reset, as -1 is what marks a set as empty.
        // Sets 1 to 7 keep their points.
        data->SetNumPoints(0, 0);
        data->SetLastPoint(0, -1);
    }
    Refresh();
}

void QVXMVVCtrl::RTAddPoint(double timeSeconds, double volumeLitres)
{
    QVXChartDataPtr data = m_model.ChartData().VolumeData();
    const double hole = m_model.ChartData().Hole();
    const QVXMVVProperties& p = m_model.properties;
    QVXMVVLiveState& live = m_model.live;
    if (!QVXLiveAxes::IsPlausibleTime(timeSeconds) || !QVXLiveAxes::IsPlausibleVolume(volumeLitres))
    {
        // A sample that is not a number, or no volume a lung gives, breaks
        // the line and moves nothing.
        data->AppendPoint(0, hole, hole);
        return;
    }
    double volume = volumeLitres + LiveVolumeOffset();
    // With a start volume set, a negative volume becomes a gap. Without one it stays and is dealt
    // with by the lift below.
    if (volume < 0.0 && p.StartVolume != 0)
        volume = hole;
    // A fixed time axis widens too: the breathing may run past it.
    bool grown = QVXEffortTimeAxis::GrowLive(live.timeAxisMax, timeSeconds);
    // A fixed VolumeMax is left alone. On an automatic axis ending at 6 L, a point at 6.4 L moves
    // the end to 7 L.
    if (volume != hole && p.VolumeMax == 0 &&
        (volume > live.volumeAxisMax || (volume < 0.0 && p.StartVolume == 0)))
    {
        live.volumeAxisMax += QVXLiveAxes::VolumeStepL;
        grown = true;
    }
    // A point at -0.3 L has just widened the axis by a step and now ends up at 0.7 L, with the
    // earlier points raised alike. A point at exactly 0 is lifted as well, but without widening
    // the axis. Holes are skipped, since adding to one would turn it into a drawable value.
    if (p.VolumeMax == 0 && p.StartVolume == 0 && volume != hole && volume <= 0.0)
    {
        // Lift the whole live trace, this point too, by a litre; the
        // following points follow.
        if (std::vector<double>* ys = data->YData(0))
            for (double& y : *ys)
                if (y != hole)
                    y += QVXLiveAxes::VolumeStepL;
        volume += QVXLiveAxes::VolumeStepL;
        live.volumeOffsetML += QVXLiveAxes::ShiftML;
        grown = true;
    }
    // A changed axis or a lifted trace makes the picture drawn so far out of date, so the point is
    // stored and everything is redrawn. Otherwise the live canvas takes just the new point.
    if (grown)
    {
        data->AppendPoint(0, timeSeconds, volume);
        Refresh();
        return;
    }
    LiveCanvas().AppendPoint(1, 0, timeSeconds, volume);
    update();
}

const QVXMVVEffort* QVXMVVCtrl::ContextEffortAt(const QPoint& point)
{
    // The lookup also changes the context selection. The result is null when no subgraph ends up
    // selected.
    SelectContextSubgraph(m_model.HitSubgraph(point));
    return ContextIndex() >= 0 ? m_model.Efforts().GetItemAs(ContextIndex()) : nullptr;
}
