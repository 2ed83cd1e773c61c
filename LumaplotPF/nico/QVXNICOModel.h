#pragma once

#include "QVXChartData.h"
#include "QVXEffortGraphModel.h"
#include "QVXNICOEffortsCollection.h"
#include "QVXNICOProperties.h"

#include <string>

class IQVXExCalc;

// The rebreathing trace a NICO graph draws of an effort.
struct QVXNICOTrace
{
    static QVXNICOSourceData& Of(QVXNICOEffort& effort) { return effort.GetNICOSourceData(); }
    static const QVXNICOSourceData& Of(const QVXNICOEffort& effort) { return effort.GetNICOSourceData(); }
};

// The rebreathing manoeuvres a NICO graph holds and the chart data built
// from them. The effort in slot k owns four sets: its CO2 trace (k), the
// line at its equilibrium CO2 (k + 16), its selected breaths (k + 32) and
// the log curve fitted through them over the 20 s after the first (k + 48).
// Times in s, CO2 in %.
class QVXNICOModel : public QVXEffortGraphModel<QVXNICOEffort, QVXNICOEffortsCollection, QVXNICOTrace>
{
public:
    static constexpr int MaxEfforts = 16;
    static constexpr int SetCount = 4 * MaxEfforts;
    static constexpr int PointCount = 3800;
    enum Sets : int
    {
        TraceSets = 0,
        EquilibriumSets = 16,
        SelectedSets = 32,
        CurveSets = 48,
    };
    // Variable of the equilibrium CO2 (%).
    static constexpr int FeqCO2 = 251;
    static constexpr int CurvePoints = 500;
    static constexpr double CurveSeconds = 20.0;
    static constexpr double EquilibriumLineEndS = 1000.0;

    QVXNICOModel();

    // The manoeuvre's kind is not used: it is drawn and titled by its time.
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode,
                      const std::vector<uint8_t>& rawData) override;
    // The visit's manoeuvres the filters choose, each with its equilibrium CO2.
    bool LoadFromServer(IQVXExCalc& server) override;

    QVXChartDataPtr Data() const { return m_data; }
    double Hole() const { return m_data->GetHole(); }
    void HideAll();
    // Fills the four sets of slot k again from its effort (after its
    // selection changed); false when the slot holds none.
    bool RebuildSlot(int k);
    // The largest time of the trace and curve sets, used or not, rounded up.
    double DataTimeEnd() const;
    // That, at most 180 s.
    double AutomaticTimeMax() const;

    QVXNICOProperties properties;
    QVXNICOLiveState live;

protected:
    // Every manoeuvre gets a numbered colour of its own; a refused one keeps it taken.
    bool KeepsRefusedColor() const override { return true; }
    bool NumbersEveryColor() const override { return true; }
    void HideAllSets() override { HideAll(); }
    std::string EffortLabel(const QVXNICOEffort& effort) const override;
    bool LoadEffort(int k, const QVXNICOEffort& effort) override;

private:
    void LoadSampleData();
    void SetRow(int set, std::vector<double> xs, std::vector<double> ys);

    QVXChartDataPtr m_data;
};
