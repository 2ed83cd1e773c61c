#include "QVX3dFVCModel.h"

#include "IQVXExCalc.h"
#include "QVXBlobData.h"
#include "QVXFormat.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t TEST_TYPE_FVC = 1;
constexpr uint8_t MODE_PRE = 2;
constexpr uint8_t MODE_POST = 3;
constexpr uint8_t MODE_CHALLENGE = 4;
// The one line style of every curve: solid light grey.
constexpr QVXColorRef CURVE_GREY = QVXRGB(192, 192, 192);

void LoadTrace(QVXSourceData& trace, const std::vector<uint8_t>& bytes)
{
    trace.Clear();
    QVXBlobData blob;
    if (!bytes.empty())
        blob.SetData(bytes.data(), uint32_t(bytes.size()));
    trace.FromBlob(blob);
}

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
    int32_t colorIndex = source.GetGraphColorIndex();
    if (colorIndex < 0)
        colorIndex = palette.AllocateColor(int16_t(source.GetEffortTypeID()));
    else if (!palette.ReserveColor(colorIndex))
        return AddColorTaken;

    int insertAt = -1;
    for (int index = 0; index < m_efforts.GetCount(); ++index)
    {
        const QVXOleDateTime& held = m_efforts.GetItemAs(index)->GetEffortTime();
        if (held == source.GetEffortTime())
        {
            if (colorIndex >= 0)
                palette.ReleaseColor(colorIndex);
            return AddDuplicateTime;
        }
        if (held > source.GetEffortTime())
        {
            insertAt = index;
            break;
        }
    }
    QVXFVCEffort effort = source;
    effort.SetGraphColorIndex(colorIndex);
    effort.SetGraphColor(QVXPalette::GetColor(colorIndex));
    if (insertAt >= 0)
    {
        m_efforts.SetCurrentIndex(insertAt);
        m_efforts.Insert(effort);
    }
    else
        m_efforts.Append(effort);
    return colorIndex;
}

bool QVX3dFVCModel::LoadFromServer(IQVXExCalc& server)
{
    ClearEfforts();
    int32_t count = 0;
    if (FAILED(server.SetEffortFilter(TEST_TYPE_FVC, false, filters.PreFilter, filters.ChlgFilter,
                                      filters.PostFilter, filters.StageFilter, filters.AllSelectedFilter,
                                      false, false, false)) ||
        FAILED(server.GetFilteredEffortCount(TEST_TYPE_FVC, &count)))
        return false;
    for (int32_t index = 0; index < count; ++index)
    {
        QVXFVCEffort effort;
        effort.Clear();
        QVXOleDateTime time;
        int32_t testMode = 0;
        int32_t sizes[3] = {0, 0, 0};
        if (FAILED(server.GetFilteredEffortTime(TEST_TYPE_FVC, index, &time)) ||
            FAILED(server.GetFilteredEffortTestMode(TEST_TYPE_FVC, index, &testMode)) ||
            FAILED(server.GetFilteredEffortBlobSizes(TEST_TYPE_FVC, index, &sizes[0], &sizes[1], &sizes[2])))
            return false;
        effort.SetEffortTime(time);
        effort.SetEffortTypeID(uint8_t(testMode & 0xFF));
        std::vector<uint8_t> blobs[3];
        for (int blob = 0; blob < 3; ++blob)
            blobs[blob].assign(size_t(std::max(0, sizes[blob])), 0);
        if (FAILED(server.GetFilteredEffortBlobs(TEST_TYPE_FVC, index, &blobs[0], &blobs[1], &blobs[2])))
            return false;
        LoadTrace(effort.GetFVLInspiratorySourceData(), blobs[0]);
        LoadTrace(effort.GetFVLExpiratorySourceData(), blobs[1]);
        LoadTrace(effort.GetFVLTidalSourceData(), blobs[2]);
        // Efforts beyond eight, without a trace or at a time held already are left out.
        AddEffort(effort);
    }
    return true;
}

QString QVX3dFVCModel::LabelOf(const QVXFVCEffort& effort)
{
    switch (effort.GetEffortTypeID())
    {
    case MODE_PRE:
        return QStringLiteral("Pre");
    case MODE_CHALLENGE:
        return QStringLiteral("Chlg");
    case MODE_POST:
        return QStringLiteral("Post");
    default:
    {
        const QVXOleDateTime& time = effort.GetEffortTime();
        return QString::fromStdString(
            QVXFormat("%02d:%02d:%02d", time.GetHour(), time.GetMinute(), time.GetSecond()));
    }
    }
}

std::vector<QVXChartPoint3D> QVX3dFVCModel::CurveOf(QVXFVCEffort& effort)
{
    // Every curve starts at time 0 and volume 0; backward flow shows as 0.
    QVXFVLExpiratorySourceData& trace = effort.GetFVLExpiratorySourceData();
    const std::vector<double>* volume = trace.GetChannelData(CHAN_Volume);
    const int count = volume != nullptr ? int(volume->size()) : 0;
    if (count == 0)
        return {};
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
    std::vector<QVXChartPoint3D> points(size_t(2 * count));
    for (int k = 0; k < count; ++k)
    {
        QVXChartPoint3D here = sample(k);
        QVXChartPoint3D next = k + 1 < count ? sample(k + 1) : here;
        points[size_t(2 * k)] = here;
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
        m_points.push_back(CurveOf(effort));
    }
    return true;
}
