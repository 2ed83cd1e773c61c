#pragma once

#include "QVXDeltaCO2EffortsCollection.h"
#include "QVXEffortGraphModel.h"
#include "QVXLiveAxes.h"
#include "QVXVolumeTimeProperties.h"

#include <array>
#include <cstdint>
#include <string>

class IQVXExCalc;

// The persistent settings of the delta-CO2 graph: the volume-time axes
// and, for the CO2-volume graph, its grids.
struct QVXDeltaCO2Properties : QVXVolumeTimeProperties
{
    enum GraphTypes : int16_t
    {
        VolumeCO2Time = 0,
        CO2Volume = 1,
    };
    QVXDeltaCO2Properties() : QVXVolumeTimeProperties(30, 180, 5, 20) {}

    bool ShowLegend = false; // kept, but the chart shows no legend
    int16_t GraphType = VolumeCO2Time;
    bool CO2Grid = false;
    bool TotalExhaledVolumeGrid = false;

    static int16_t SanitizeGraphType(int value) { return value == CO2Volume ? CO2Volume : VolumeCO2Time; }
};

// The live state of one delta-CO2 graph: the volume-time axes and the CO2 axis.
struct QVXDeltaCO2LiveState : QVXLiveAxes
{
    static constexpr double AutomaticTimeS = 30.0;
    static constexpr double AutomaticCO2Percent = 5.0;
    static constexpr double CO2StepPercent = 1.0;

    QVXDeltaCO2LiveState() : QVXLiveAxes(AutomaticTimeS) {}

    double CO2AxisMax = AutomaticCO2Percent;
};

struct QVXDeltaCO2Trace
{
    template <class Effort> static auto& Of(Effort& effort) { return effort.GetSourceData(); }
};

// The efforts a delta-CO2 graph holds and the chart data built from them:
// per effort slot k the volume trace with its breath dots (volume data),
// the CO2 trace (CO2-time data) and the expirogram with its phase markers
// and phase-3 slope lines (CO2-volume data). The phases of the slot built
// last are kept for the phase drag.
class QVXDeltaCO2Model
    : public QVXEffortGraphModel<QVXDeltaCO2Effort, QVXDeltaCO2EffortsCollection, QVXDeltaCO2Trace>
{
public:
    static constexpr int MaxEfforts = 8;
    static constexpr int SetCount = 40;
    static constexpr int PointCount = 3800;
    static constexpr int Breaths = QVXDeltaCO2SourceData::ANALYSED_BREATHS;
    enum Sets : int
    {
        TraceSets = 0,
        BreathDotSets = 8,
        SighDotSets = 16,
        Phase2Sets = 8,
        Phase3Sets = 16,
        Phase4Sets = 24,
        SlopeSets = 32,
    };
    enum Phase : int
    {
        Phase2,
        Phase3,
        Phase4,
    };

    QVXDeltaCO2Model();

    bool LoadFromServer(IQVXExCalc& server) override;
    // Hands the phases as dragged to the server for the effort of the slot
    // built last; the server calculates that effort again and the efforts
    // are read anew (draw them next). False when the server does not hold
    // the effort, refuses the marks or a call fails.
    bool SendPhasesToServer(IQVXExCalc& server);

    QVXChartDataPtr VolumeData() const { return m_volume; }
    QVXChartDataPtr CO2TimeData() const { return m_CO2Time; }
    QVXChartDataPtr CO2VolumeData() const { return m_CO2Volume; }
    double Hole() const { return m_volume->GetHole(); }
    void HideAll();

    // Whether sample i lies in an inspiration between the analysed
    // expirations (up to 4 samples before the next one stay), or after the
    // end of the sigh expiration.
    static bool IsInspiratorySample(const QVXDeltaCO2SourceData& source, int i);
    // The intercept b of the phase-3 line of slope s through the
    // expirogram of a slot from point p3 to p4, searched within 0.5 % CO2
    // of the curve at p3 in steps of 0.001.
    double FitPhase3Intercept(int slot, int p3, int p4, double s) const;

    // The largest x or y of the first count slots of a data object, from -999999, rounded up.
    double DataMaximum(const QVXChartData& data, int count, bool x) const;

    // The phases of the slot built last: sample indexes per breath (four
    // analysed breaths, then the sigh), as the drag leaves them.
    std::array<std::array<int16_t, 3>, Breaths> phases{};
    // Total exhaled volume at the first analysed expiration's start.
    double exhaledVolumeBase = 0.0;
    const QVXDeltaCO2SourceData* currentSource = nullptr;

    QVXDeltaCO2Properties properties;
    QVXDeltaCO2LiveState live;

protected:
    void HideAllSets() override { HideAll(); }
    std::string EffortLabel(const QVXDeltaCO2Effort& effort) const override;
    bool LoadEffort(int i, const QVXDeltaCO2Effort& effort) override;

private:
    // The filters the graph asks the server for: never the predicted row
    // or the all-selected groups.
    QVXEffortFilters AskedFilters() const;
    void SetSlotStyles(int k, uint32_t colour);

    QVXChartDataPtr m_volume;
    QVXChartDataPtr m_CO2Time;
    QVXChartDataPtr m_CO2Volume;
};
