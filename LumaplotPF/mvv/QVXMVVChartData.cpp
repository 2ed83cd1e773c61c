/*
 * Fills and measures the two data objects behind the MVV graph: volume traces and total expired
 * volumes, one set per effort. The constructor puts sample points in every set, and LoadEffort
 * later overwrites one set in both objects together, so they share the same times and point count.
 * Bad readings become holes, which the maximum functions skip when they scan the sets for the axis
 * ends.
 */
#include "QVXMVVChartData.h"

#include "QVXChart.h"
#include "QVXMVVEffort.h"
#include "QVXPalette.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t BLACK = 0x000000;
constexpr int SAMPLE_POINTS = 10;

double Largest(const QVXChartData& data, bool x)
{
    // Starting at 0 keeps negative values out and gives 0 when there are just holes. Hidden sets
    // count too, because the display state is not looked at.
    double largest = 0.0;
    for (int set = 0; set < data.GetNumSets(); ++set)
    {
        const std::vector<double>* values = x ? data.XData(set) : data.YData(set);
        if (values == nullptr)
            continue;
        // A last point of -1 marks an empty set and skips the loop; the size limit guards against
        // a last point beyond the stored values.
        int last = std::min(data.GetLastPoint(set), int(values->size()) - 1);
        for (int point = 0; point <= last; ++point)
        {
            double value = (*values)[size_t(point)];
            if (value != data.GetHole() && std::isfinite(value))
                largest = std::max(largest, value);
        }
    }
    // A largest value of 4.2 gives 5, while 5.0 stays 5. The untouched samples give 9 s, 5 L and a
    // total of 9 L.
    return std::ceil(largest);
}
} // namespace

QVXMVVChartData::QVXMVVChartData(QVXChart& chart, QVXPalette& palette)
    : m_palette(palette), m_volume(std::make_shared<QVXChartData>(QVXChartData::General, SetCount, 0)),
      m_totalVolume(std::make_shared<QVXChartData>(QVXChartData::General, SetCount, 0))
{
    m_palette.Init(&chart, SetCount, SetCount);
    // Sample breaths between 4 and 5 L, the total rising by 1 L a second.
    for (int set = 0; set < SetCount; ++set)
    {
        std::vector<double> times, volumes, totals;
        for (int point = 0; point < SAMPLE_POINTS; ++point)
        {
            times.push_back(point);
            volumes.push_back(point % 2 == 0 ? 4.0 : 5.0);
            totals.push_back(point);
        }
        m_volume->SetXData(set, times);
        m_volume->SetYData(set, volumes);
        m_volume->SetLastPoint(set, SAMPLE_POINTS - 1);
        m_totalVolume->SetXData(set, times);
        m_totalVolume->SetYData(set, totals);
        m_totalVolume->SetLastPoint(set, SAMPLE_POINTS - 1);
    }
}

void QVXMVVChartData::HideAll()
{
    for (int set = 0; set < SetCount; ++set)
    {
        m_volume->SetDisplay(set, QVXChartData::Hidden);
        m_totalVolume->SetDisplay(set, QVXChartData::Hidden);
    }
}

bool QVXMVVChartData::LoadEffort(int i, const QVXMVVEffort& effort)
{
    if (i < 0 || i >= SetCount)
        return false;
    const double hole = Hole();
    const QVXMVVSourceData& source = effort.GetMVVSourceData();
    const std::vector<double>* volumes = source.GetChannelData(CHAN_Volume);
    const std::vector<double>* times = source.GetChannelData(CHAN_Time);
    const std::vector<double>* totals = source.GetChannelData(CHAN_TotExpVolume);
    // The shorter of the two channels sets the length. If either is absent the count is 0, so the
    // set is emptied with last point -1 and the result is false.
    size_t count = volumes != nullptr && times != nullptr ? std::min(volumes->size(), times->size()) : 0;
    std::vector<double> xs(count), ys(count), totalYs(count);
    bool drawable = false;
    for (size_t k = 0; k < count; ++k)
    {
        double time = (*times)[k];
        double volume = (*volumes)[k];
        // Totals may be absent or shorter than the trace; the rest is padded with holes so all
        // arrays keep the same length.
        double total = totals != nullptr && k < totals->size() ? (*totals)[k] : hole;
        xs[k] = std::isfinite(time) ? time : hole;
        // A recorded 3.2 L is stored as 4.2 L, so DataMaximumVolume includes the lift and returns
        // 5. A bad time blanks both volumes at that point; the total is stored without a lift.
        ys[k] = std::isfinite(volume) && xs[k] != hole ? volume + TraceLiftLitres : hole;
        totalYs[k] = std::isfinite(total) && xs[k] != hole ? total : hole;
        // One usable volume point is enough. Totals alone do not make the effort drawable.
        drawable = drawable || ys[k] != hole;
    }
    m_volume->SetXData(i, xs);
    m_volume->SetYData(i, ys);
    m_volume->SetLastPoint(i, int(count) - 1);
    m_totalVolume->SetXData(i, xs);
    m_totalVolume->SetYData(i, totalYs);
    m_totalVolume->SetLastPoint(i, int(count) - 1);
    const uint32_t colour = QVXPalette::GetColor(effort.GetGraphColorIndex());
    m_palette.SetDataStyle(i, colour, 2, 1, 2, BLACK, 5, 2);
    m_palette.SetData2Style(i, colour, 2, 1, 2, BLACK, 5, 2);
    return drawable;
}

double QVXMVVChartData::DataMaximumTime() const
{
    return Largest(*m_volume, true);
}

double QVXMVVChartData::DataMaximumVolume() const
{
    return Largest(*m_volume, false);
}

double QVXMVVChartData::DataMaximumTotalVolume() const
{
    return Largest(*m_totalVolume, false);
}
