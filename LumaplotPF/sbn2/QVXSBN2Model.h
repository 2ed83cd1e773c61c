#pragma once

#include "QVXEffortGraphModel.h"
#include "QVXSBN2EffortsCollection.h"
#include "QVXSBN2Properties.h"

#include <cstdint>
#include <string>
#include <vector>

class IQVXExCalc;

struct QVXSBN2Trace
{
    template <class Effort> static auto& Of(Effort& effort) { return effort.GetSBN2SourceData(); }
};

// The single-breath nitrogen efforts a graph holds and the chart data built
// from them: nitrogen against exhaled volume, the phase-2, -3 and -4 starts,
// the anatomic dead space and the phase-3 regression line. Each effort slot
// k owns six sets in two data objects: the measured data, and the inverted
// data whose volumes are counted down from the effort's reference volume
// (the lung volume left in the chest rather than the volume breathed out).
class QVXSBN2Model : public QVXEffortGraphModel<QVXSBN2Effort, QVXSBN2EffortsCollection, QVXSBN2Trace>
{
public:
    static constexpr int MaxEfforts = 8;
    static constexpr int SetCount = 48;
    static constexpr int PointCount = 3850;
    static constexpr short SingleEffortDrawMode = 1;
    enum Sets : int
    {
        TraceSets = 0,
        Phase3Sets = 8,
        Phase4Sets = 16,
        RegressionSets = 24,
        Phase2Sets = 32,
        DeadSpaceSets = 40,
    };
    // Marker lines run over the whole nitrogen range; the regression line
    // of the measured data is drawn from 0 to 10 L.
    static constexpr double MarkerTopPercent = 100.0;
    static constexpr double RegressionEndL = 10.0;

    QVXSBN2Model();

    using QVXEffortGraphModel::AddEffort;
    // An effort made from a source-data blob with its phase-3 slope.
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, double dPhase3,
                      const std::vector<uint8_t>& rawData);
    bool LoadFromServer(IQVXExCalc& server) override;

    QVXChartDataPtr MeasuredData() const { return m_measured; }
    QVXChartDataPtr InvertedData() const { return m_inverted; }
    // The data object the chart draws: the inverted data when asked for.
    QVXChartDataPtr ShownData() const { return properties.InvertVolumeData ? m_inverted : m_measured; }
    void HideAll();
    // Shows the six sets of one slot in both data objects, hiding the rest.
    void ShowSlot(int k);

    // The largest x or y (from 0, rounded up to a whole number) of the
    // trace sets of the held efforts, or of every set while the sample is
    // shown.
    double DataMaximum(const QVXChartData& data, bool x) const;

    QVXSBN2Properties properties;
    QVXSBN2LiveState live;
    // Reference volume of the effort the single-effort view shows (L); the
    // inverted markers are placed from it.
    double savedReferenceVolume = 0.0;

protected:
    bool KeepsRefusedColor() const override { return true; }
    void HideAllSets() override { HideAll(); }
    std::string EffortLabel(const QVXSBN2Effort& effort) const override;
    bool LoadEffort(int k, const QVXSBN2Effort& effort) override;

private:
    void LoadSample();
    void SetStyles();

    QVXChartDataPtr m_measured;
    QVXChartDataPtr m_inverted;
};
