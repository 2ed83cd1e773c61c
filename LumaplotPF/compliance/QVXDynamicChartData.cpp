/*
 * Turns effort traces into chart sets, where a slot's number is its set number in all four
 * objects. Building a slot empties its sets, reads the channels at one common length and fills the
 * objects from them; the maximum search later reads the same sets. Visibility is separate: sets
 * start hidden, and building them does not show them.
 */
#include "QVXDynamicChartData.h"

#include "QVXDynamicEffort.h"

#include <algorithm>
#include <cmath>
#include <vector>

QVXDynamicChartData::QVXDynamicChartData()
{
    for (QVXChartDataPtr& object : m_objects)
        object = std::make_shared<QVXChartData>(QVXChartData::General, EffortSlots, 0);
    HideAll();
}

void QVXDynamicChartData::HideAll()
{
    for (const QVXChartDataPtr& object : m_objects)
        for (int set = 0; set < EffortSlots; ++set)
            object->SetDisplay(set, QVXChartData::Hidden);
}

// A last point of -1 makes a loop from 0 to the last point run zero times.
void QVXDynamicChartData::Empty(QVXChartData& data, int set)
{
    data.SetNumPoints(set, 0);
    data.SetFirstPoint(set, 0);
    data.SetLastPoint(set, -1);
}

void QVXDynamicChartData::BuildEffortSets(int i, const QVXDynamicEffort& effort)
{
    // Emptied before the trace is looked at, so a slot without points does not keep its previous
    // effort.
    for (const QVXChartDataPtr& object : m_objects)
        Empty(*object, i);
    const QVXDynamicSourceData& trace = effort.GetDynamicSourceData();
    const int n = trace.GetTracePointCount();
    if (n <= 0)
        return;
    const double hole = Hole();
    auto channel = [&](CHANNEL_ID id)
    {
        // Each channel gets exactly n values, so x and y always pair up: with n = 5 and 3 stored
        // values the last two are holes, and a longer channel is cut. A missing channel is all
        // holes.
        std::vector<double> values(size_t(n), hole);
        if (const std::vector<double>* stored = trace.GetChannelData(id))
            std::copy_n(stored->begin(), std::min(stored->size(), values.size()), values.begin());
        return values;
    };
    const std::vector<double> time = channel(CHAN_Time), volume = channel(CHAN_Volume),
                              pressure = channel(CHAN_EsoPr), flow = channel(CHAN_Flow);
    auto fill = [&](Object object, const std::vector<double>& x, const std::vector<double>& y)
    {
        QVXChartData& data = *Data(object);
        data.SetXData(i, x);
        data.SetYData(i, y);
        data.SetFirstPoint(i, 0);
        data.SetLastPoint(i, n - 1);
    };
    fill(PressureTime, time, pressure);
    fill(VolumeTime, time, volume);
    fill(FlowTime, time, flow);
    fill(Loop, pressure, volume);
}

double QVXDynamicChartData::GetDataMax(int quantity, int count) const
{
    const double hole = Hole();
    // Starting from 0 means that data entirely below zero gives 0, not its largest negative value.
    double largest = 0.0;
    for (int set = 0; set < std::min(count, int(EffortSlots)); ++set)
    {
        const QVXChartData& data = *Data(quantity == 2   ? PressureTime
                                         : quantity == 3 ? FlowTime
                                                         : VolumeTime);
        // Time is read as the x values of the volume object, the other quantities as y values.
        const std::vector<double>* values = quantity == 0 ? data.XData(set) : data.YData(set);
        if (values == nullptr)
            continue;
        // Limited by the stored size as well, so the last point cannot lead past the end; an empty
        // set gives -1 and is passed over.
        const int last = std::min(data.GetLastPoint(set), int(values->size()) - 1);
        for (int point = 0; point <= last; ++point)
            if ((*values)[size_t(point)] != hole)
                largest = std::max(largest, (*values)[size_t(point)]);
    }
    // A largest value of 4.2 gives 5, while 4.0 stays 4.
    return std::ceil(largest);
}
