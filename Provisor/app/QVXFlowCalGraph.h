#pragma once

#include "QVXChart.h"
#include "QVXFlowSetupCalc.h"

#include <QRectF>

#include <cfloat>

#include <cstdint>
#include <vector>

class QPainter;

// The flow set-up's live stroke graph. As a volume graph (mode 0) it shows
// each stroke's volume over time beside the stroke's guideline and the
// syringe volume's lines; as a volts graph (mode 1) the low-range and the
// high-range volts on two axes with a marker line per stroke. The data is
// held here and painted through the chart layer into any rectangle.
class QVXFlowCalGraph
{
public:
    enum Mode
    {
        VolumeGraph = 0,
        VoltsGraph = 1
    };
    static constexpr uint32_t REFERENCE_RED = 0x0000FF;

    struct Line
    {
        std::vector<double> x;
        std::vector<double> y;
        bool shown = true;
        uint32_t colour = 0;
    };

    QVXFlowCalGraph();
    virtual ~QVXFlowCalGraph() = default;

    void SetupVolumeGraph(const std::vector<uint32_t>& colours, double axisFlow, double volume,
                          const std::vector<double>& targets);
    void SetupVoltsGraph(const std::vector<double>& targets, double rangeA, uint32_t colourA, double rangeB,
                         uint32_t colourB, double volume);
    void AddStrokePoint(int index, const FLOW_CAL_PNT& point);
    // A hole, so that the next effort of the stroke starts a new line.
    void EndEffort(int index);
    // Removes what follows the trace's last hole: the rejected effort.
    void ClearLastEffort(int index);
    void ClearStroke(int index);
    void BeginStroke(int index, bool showGuide);
    void ShowMarkers(int index, double loVolts, double hiVolts);
    void ShowTraces(int index, bool showLo, bool showHi);
    void Draw(QPainter& painter, const QRectF& bounds);

    int GetMode() const { return m_mode; }
    double GetTimeMax() const { return m_timeMax; }
    double GetVolumeMax() const { return m_volMax; }
    double Hole() const { return m_hole; }
    // Volume graph: set 0 the syringe lines, 2i + 1 the guideline and 2i + 2
    // the trace of stroke i. Volts graph: set 2i the trace and 2i + 1 the
    // marker of stroke i, low range in the first group, high in the second.
    const Line& Set(int set, bool highRange = false) const;
    int SetCount() const { return int(m_low.size()); }

private:
    Line* TraceOf(int index, bool highRange);
    void Append(Line& line, double x, double y);

    int m_mode = VolumeGraph;
    double m_hole;
    double m_timeMax = 10.0;
    double m_volMax = 4.0;
    double m_rangeB = 5.0;
    bool m_wrapped = false;
    int m_strokeCount = 0;
    std::vector<Line> m_low;
    std::vector<Line> m_high;
    QVXChart m_chart;
};
