/*
 * Holds the visit's FVC efforts and turns them into curves of time, volume and flow.
 * LoadFromServer empties the model and passes the filtered efforts to AddEffort, which checks each
 * one, settles its colour and inserts it by time. Build then fills three parallel lists of labels,
 * colours and points, where entry i belongs to effort i. It rewrites the traces of the held
 * efforts on the way, and has to run again once the efforts change.
 */
#include "QVX3dFVCModel.h"

#include "IQVXExCalc.h"
#include "QVXBlobData.h"
#include "QVXGraphEfforts.h"
#include "QVXFormat.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t TEST_TYPE_FVC = 1;
// The one line style of every curve: solid light grey.
constexpr QVXColorRef CURVE_GREY = QVXRGB(192, 192, 192);

// Gives hole for a null channel, an index past its end or a NaN or infinite value, so CurveOf
// finds a missing value with one comparison.
double ValueAt(const std::vector<double>* values, size_t index, double hole)
{
    if (values == nullptr || index >= values->size() || !std::isfinite((*values)[index]))
        return hole;
    return (*values)[index];
}
} // namespace

QVX3dFVCModel::QVX3dFVCModel()
{
    sampleMode = false;
    chart3d.Axis(QVXChart3D::XAxis).title = TimeAxisTitle();
    chart3d.Axis(QVXChart3D::YAxis).title = VolumeAxisTitle();
    chart3d.Axis(QVXChart3D::ZAxis).title = FlowAxisTitle();
    chart3d.SetLineStyle(QVXChartStyle{QVXChartLine::Solid, 1, CURVE_GREY, 1, QVXChartPoint::None, 0, 5});
    palette.Init(&chart, MaxEfforts, 0);
    ClearEfforts();
}

const QVXFVCEffort* QVX3dFVCModel::Effort(int i) const
{
    return i >= 0 && i < m_efforts.GetCount() ? m_efforts.GetItemAs(i) : nullptr;
}

void QVX3dFVCModel::ClearEfforts()
{
    m_efforts.Clear();
    palette.Clear();
    m_points.clear();
    m_labels.clear();
    m_colours.clear();
}

int32_t QVX3dFVCModel::AddEffort(const QVXFVCEffort& source)
{
    if (m_efforts.GetCount() >= MaxEfforts)
        return AddFull;
    if (source.GetFVLExpiratorySourceData().GetDataState() != QVXSourceData::DATA_STATE_LOADED)
        return AddUnusableData;
    // Full and unusable cases have returned by now, so they take no colour. A negative index gets
    // a colour allocated for the effort type; any other index has to be still free in the palette.
    int32_t colorIndex = source.GetGraphColorIndex();
    if (colorIndex < 0)
        colorIndex = palette.AllocateColor(int16_t(source.GetEffortTypeID()));
    else if (!palette.ReserveColor(colorIndex))
        return AddColorTaken;

    QVXFVCEffort effort = source;
    return QVXGraphEfforts::InsertByTime(m_efforts, effort, colorIndex, palette);
}

bool QVX3dFVCModel::LoadFromServer(IQVXExCalc& server)
{
    ClearEfforts();
    // A copy, so switching filters off for this load leaves the stored ones unchanged.
    QVXEffortFilters asked = filters;
    asked.PredFilter = false;
    asked.AllSelectedPreFilter = false;
    asked.AllSelectedPostFilter = false;
    return QVXGraphEfforts::ForEachFiltered<QVXFVCEffort>(
        server, TEST_TYPE_FVC, asked,
        [&](int32_t index, QVXFVCEffort& effort)
        {
            if (!QVXGraphEfforts::LoadFlowVolumeTraces(server, TEST_TYPE_FVC, index, effort))
                return false;
            // Efforts beyond eight, without a trace or at a time held already are left out.
            AddEffort(effort);
            return true;
        });
}

QString QVX3dFVCModel::LabelOf(const QVXFVCEffort& effort)
{
    return QString::fromStdString(QVXGraphEfforts::Label(effort));
}

std::vector<QVXChartPoint3D> QVX3dFVCModel::CurveOf(QVXFVCEffort& effort)
{
    // Every curve starts at time 0 and volume 0; backward flow shows as 0.
    QVXFVLExpiratorySourceData& trace = effort.GetFVLExpiratorySourceData();
    const std::vector<double>* volume = trace.GetChannelData(CHAN_Volume);
    const int count = volume != nullptr ? int(volume->size()) : 0;
    if (count == 0)
        return {};
    // Both are read before the loop, which overwrites sample 0. Times 0.2 and 0.3 become 0 and
    // 0.1; a second Build then subtracts 0 and changes nothing.
    const double firstTime = trace.GetValue(CHAN_Time, 0);
    const double firstVolume = trace.GetValue(CHAN_Volume, 0);
    for (int k = 0; k < count; ++k)
    {
        trace.SetValue(CHAN_Time, k, trace.GetValue(CHAN_Time, k) - firstTime);
        trace.SetValue(CHAN_Volume, k, trace.GetValue(CHAN_Volume, k) - firstVolume);
        if (trace.GetValue(CHAN_Flow, k) < 0.0)
            trace.SetValue(CHAN_Flow, k, 0.0);
    }

    const double hole = QVXChart3D::DEFAULT_HOLE;
    const std::vector<double>* times = trace.GetChannelData(CHAN_Time);
    const std::vector<double>* volumes = trace.GetChannelData(CHAN_Volume);
    const std::vector<double>* flows = trace.GetChannelData(CHAN_Flow);
    auto sample = [&](int k)
    {
        return QVXChartPoint3D{ValueAt(times, size_t(k), hole), ValueAt(volumes, size_t(k), hole),
                               ValueAt(flows, size_t(k), hole)};
    };
    // Each sample is followed by its midpoint to the next: samples a, b, c give a, ab, b, bc, c,
    // c, as the last one has no successor and repeats itself.
    std::vector<QVXChartPoint3D> points(size_t(2 * count));
    for (int k = 0; k < count; ++k)
    {
        QVXChartPoint3D here = sample(k);
        QVXChartPoint3D next = k + 1 < count ? sample(k + 1) : here;
        points[size_t(2 * k)] = here;
        // One missing value at sample k makes the midpoints on both sides of it holes, because
        // averaging in the hole marker would give a false point.
        bool gap = here.x == hole || here.y == hole || here.z == hole || next.x == hole || next.y == hole ||
                   next.z == hole;
        points[size_t(2 * k + 1)] =
            gap ? QVXChartPoint3D{hole, hole, hole}
                : QVXChartPoint3D{(here.x + next.x) / 2, (here.y + next.y) / 2, (here.z + next.z) / 2};
    }
    return points;
}

bool QVX3dFVCModel::Build()
{
    m_points.clear();
    m_labels.clear();
    m_colours.clear();
    if (m_efforts.GetCount() == 0)
        return false;
    for (int i = 0; i < m_efforts.GetCount(); ++i)
    {
        QVXFVCEffort& effort = *m_efforts.GetItemAs(i);
        m_labels.push_back(LabelOf(effort));
        m_colours.push_back(effort.GetGraphColor());
        // An effort without volume samples adds an empty curve here, which keeps the three lists
        // aligned.
        m_points.push_back(CurveOf(effort));
    }
    return true;
}
