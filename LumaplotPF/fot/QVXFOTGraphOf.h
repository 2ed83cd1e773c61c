#pragma once

#include "QVXFOTEffort.h"
#include "QVXGraphControlOf.h"
#include "QVXOleDateTime.h"

#include <cstdint>
#include <vector>

// What the two forced-oscillation graphs do alike: they hold copies of the
// efforts a host hands in (nothing comes from the calculation server or as
// raw data), draw no live trace, and in real-time draw mode title their
// graph "Testing" without title lines, for good.
template <class Derived, class GraphModel, class GraphRenderer>
class QVXFOTGraphOf : public QVXGraphControlOf<Derived, GraphModel, GraphRenderer>
{
    using Holder = QVXGraphControlOf<Derived, GraphModel, GraphRenderer>;

public:
    short CountEfforts() const { return this->m_model.CountEfforts(); }
    void ClearEfforts() { this->m_model.ClearEfforts(); }
    bool RemoveEffort(int32_t colorIndex) { return this->m_model.RemoveEffort(colorIndex); }
    int32_t AddEffort2(QVXFOTEffort* effort) { return this->m_model.AddEffort2(effort); }
    // FOT efforts carry no raw data: nothing is added, and the answer is 1.
    int32_t AddEffort(const QVXOleDateTime&, int16_t, const std::vector<uint8_t>&) { return 1; }
    bool Draw() override
    {
        const bool drawn = this->m_model.Draw();
        this->Refresh();
        return drawn;
    }

    // The live trace's first sets emptied; points are not drawn.
    void RTClear()
    {
        this->BeginLiveTrace();
        for (int group : {1, 2})
            if (QVXChartDataPtr data = this->m_model.chart.GetData(group))
            {
                data->SetNumPoints(0, 0);
                data->SetLastPoint(0, -1);
            }
        this->Refresh();
    }
    void RTAddPoint(double, double) {}

protected:
    explicit QVXFOTGraphOf(QWidget* parent) : Holder(parent) {}

    void OnDrawModeChanged(short previousMode) override
    {
        Holder::OnDrawModeChanged(previousMode);
        if (this->GetDrawMode() != QVX_DRAW_REALTIME)
            return;
        QVXGraphModel& model = this->m_model;
        if (QVXChartDataPtr data = model.chart.GetData(1))
            for (int set = 0; set < data->GetNumSets(); ++set)
                data->SetDisplay(set, set == 0 ? QVXChartData::Shown : QVXChartData::Hidden);
        const int solid = QVXChartLine::Solid;
        model.palette.SetDataStyle(0, 0x000000, solid, QVXChartPoint::None, solid, 0x000000, 7, 1);
        this->SetShowTitle(false);
        this->SetShowSubtitle(false);
        model.title.SetColor(0x000000);
        model.title.SetTitle(QStringLiteral("Testing"));
    }
};
