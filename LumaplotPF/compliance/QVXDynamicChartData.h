#pragma once

#include "QVXChartData.h"

#include <array>

class QVXDynamicEffort;

// What the dynamic compliance graph draws: four data objects of 8 sets,
// set i the trace of effort slot i (set 0 the live trace): oesophageal
// pressure, volume and flow against time, and volume against pressure (the
// loop).
class QVXDynamicChartData
{
public:
    static constexpr int EffortSlots = 8;
    enum Object : int
    {
        PressureTime,
        VolumeTime,
        FlowTime,
        Loop,
        ObjectCount,
    };

    QVXDynamicChartData();

    QVXChartDataPtr Data(Object object) const { return m_objects[size_t(object)]; }
    double Hole() const { return m_objects[0]->GetHole(); }

    void HideAll();
    static void Empty(QVXChartData& data, int set);
    // The sets of slot i from the effort's trace (emptied when it has none).
    void BuildEffortSets(int i, const QVXDynamicEffort& effort);
    // The largest time (0), volume (1), pressure (2) or flow (3) of the
    // first count slots, signed, from 0, rounded up.
    double GetDataMax(int quantity, int count) const;

private:
    std::array<QVXChartDataPtr, ObjectCount> m_objects;
};
