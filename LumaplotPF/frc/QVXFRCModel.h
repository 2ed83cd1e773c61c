#pragma once

#include "QVXChartData.h"
#include "QVXEffortGraphModel.h"
#include "QVXFRCEffortsCollection.h"
#include "QVXFRCProperties.h"

#include <string>

class IQVXExCalc;

// The washout trace an FRC graph draws of an effort.
struct QVXFRCTrace
{
    static QVXFRCSourceData& Of(QVXFRCEffort& effort) { return effort.GetFRCSourceData(); }
    static const QVXFRCSourceData& Of(const QVXFRCEffort& effort) { return effort.GetFRCSourceData(); }
};

// The washouts an FRC graph holds and the chart data built from them: per
// effort in slot k, set k of the time data holds the %N2 of every breath
// as a bar (from the previous breath's time to its own, then down to 0),
// and set k of the volume data the (volume, %N2) points, plotted against
// the hidden logarithmic second Y axis. Times in minutes, volumes in L.
class QVXFRCModel : public QVXEffortGraphModel<QVXFRCEffort, QVXFRCEffortsCollection, QVXFRCTrace>
{
public:
    static constexpr int MaxEfforts = 8;
    static constexpr int TimePoints = 1550;
    static constexpr int VolumePoints = 550;
    // Water-vapour pressure at body temperature, mmHg.
    static constexpr double WaterVapourMmHg = 47.0;
    // The marker line of the sample appearance.
    static constexpr double SamplePredictedFRC = 2.5;
    // Item of the visit's barometric pressure among the demographic data.
    static constexpr int BarometricPressureItem = 6060;

    QVXFRCModel();

    // Also forgets the predicted FRC: a host that pushes efforts gives it again.
    void ClearEfforts() override;
    // The visit's barometric pressure, its predicted FRC (from the
    // predicted-value row) and its washouts the filters choose.
    bool LoadFromServer(IQVXExCalc& server) override;

    QVXChartDataPtr TimeData() const { return m_time; }
    QVXChartDataPtr VolumeData() const { return m_volume; }
    // The data object of the graph type shown.
    QVXChartDataPtr ShownData() const;
    // The chart group of that data object (1 time, 2 volume).
    int ShownGroup() const;
    double Hole() const { return m_time->GetHole(); }
    void HideAll();

    // The volume drawn for a stored volume: brought to body conditions
    // (PB / (PB - 47)) when the trace holds dry gas and PB is above 47 mmHg.
    static double DrawnVolume(double litres, bool dryGas, double barometricPressure);
    // The largest X of the sets in use of the graph type shown (all of them
    // in sample mode), for the volume graph at least the predicted FRC,
    // rounded up.
    double DataXEnd() const;
    // The automatic X maximum: that, at most 10.
    double AutomaticXMax() const;

    double predictedFRC = 0.0;      // L
    float barometricPressure = 0.f; // mmHg
    QVXFRCProperties properties;
    QVXFRCLiveState live;

protected:
    // A refused effort keeps the colour it was given until it is freed.
    bool KeepsRefusedColor() const override { return true; }
    void HideAllSets() override { HideAll(); }
    std::string EffortLabel(const QVXFRCEffort& effort) const override;
    bool LoadEffort(int k, const QVXFRCEffort& effort) override;

private:
    void LoadSampleData();

    QVXChartDataPtr m_time;
    QVXChartDataPtr m_volume;
};
