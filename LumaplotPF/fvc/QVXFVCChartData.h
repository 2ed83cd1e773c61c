#pragma once

#include "QVXChartAxis.h"
#include "QVXChartData.h"
#include "QVXColorRef.h"

#include <array>
#include <string>
#include <vector>

class QVXFVCEffort;
class QVXFVCEffortsCollection;

// What the FVC graph draws, built from the efforts it holds: six data
// objects of 16 sets each (set i belongs to effort i), the flow-volume loop
// in four variants, the volume-time curve and flow against lung volume in
// per cent of TLC. Besides the points it keeps, per set, where the tidal
// loop starts and where the FEV1 tick stands, and the style each set is
// drawn in; per graph, which sets hold the predicted, pre, post and
// challenge efforts.
//
// Units: volumes in L, flows in L/s, times in s. A point whose x or y is
// the hole is not drawn and breaks the line.
class QVXFVCChartData
{
public:
    enum DataId
    {
        VolumeTime = 0,
        FlowVolume,
        RVAligned,
        FRCAligned,
        InvertedVolume,
        PercentTLC,
        DataCount
    };
    // Quantities of DataMaximum.
    enum Quantity
    {
        Time = 0,
        Volume = 1,
        Flow = 2,
    };
    // Graph types that change how data maxima and set choices are made.
    enum GraphType
    {
        FlowVolumeMontage = 0,
        VolumeTimeMontage = 1,
        FlowVolumeOverlay = 2,
        VolumeTimeOverlay = 3,
        IncentiveClown = 4,
        IncentiveRooster = 5,
        IncentiveBalloon = 6,
        PercentTLCMontage = 7,
        PercentTLCOverlay = 8,
        IncentiveCake = 9,
    };

    static constexpr int SetCount = 16;
    // Height of the FEV1 tick in each graph's own units.
    static constexpr double FEV1TickFlow = 2.0;
    static constexpr double FEV1TickVolume = 1.0;
    static constexpr double FEV1TickPercentTLCFlow = 0.2;
    // Largest volume axis the graph draws.
    static constexpr double MaxVolumeAxis = 10.0;

    struct SetInfo
    {
        // First point of the tidal part; the points before it are the forced loop.
        int tidalStart = 0;
        // Index of the FEV1 tick top in the set, -1 for none.
        int fev1Mark = -1;
        double markTopVolumeTime = 0.0;
        double markTopFlowVolume = 0.0;
        double markTopPercentTLC = 0.0;
    };

    // How a set is drawn, in colour and on a monochrome target.
    struct SetStyle
    {
        QVXColorRef colour = 0;
        int linePattern = 2;
        int pointStyle = 1;
        int monoLinePattern = 2;
        QVXColorRef pointColour = 0;
        int pointSize = 5;
        int width = 2;
        bool operator==(const SetStyle&) const = default;
    };

    struct BuildOptions
    {
        bool postAsDottedLine = false;
        bool connectPredictedPoints = false;
        int volumeLabelsEvery = 1;
    };

    QVXFVCChartData();

    QVXChartDataPtr Data(DataId id) const { return m_data[id]; }
    double Hole() const { return m_hole; }
    const SetInfo& Info(int set) const { return m_info[size_t(ClampSet(set))]; }
    const SetStyle& Style(int set) const { return m_styles[size_t(ClampSet(set))]; }
    const std::string& Subtitle(int set) const { return m_subtitles[size_t(ClampSet(set))]; }

    // Kind set indexes, -1 when the kind is not drawn.
    int PredictedSet() const { return m_predictedSet; }
    int PreSet() const { return m_preSet; }
    int PostSet() const { return m_postSet; }
    int ChallengeSet() const { return m_challengeSet; }

    bool IsSample() const { return m_sample; }
    int EffortCount() const { return m_effortCount; }

    // Built-in pictures shown until the first Build.
    void LoadSampleData();
    // Every set of every data object hidden.
    void HideAll();
    // Leaves sample mode and turns the efforts into points (the host's
    // Draw); false when there is none, with every set hidden.
    bool Build(const QVXFVCEffortsCollection& efforts, const BuildOptions& options);

    // The points of one measured effort into set s, and its style.
    void LoadMeasuredEffort(int set, const QVXFVCEffort& effort, bool postAsDottedLine);
    // The ten points of a predicted loop into set s, and its style.
    void LoadPredictedEffort(int set, const QVXFVCEffort& effort, bool connectPoints);
    // Style of the predicted or the post set again after an option changed.
    void RestylePredicted(bool connectPoints);
    void RestylePost(bool dotted, QVXColorRef colour);

    // The largest shown value of a quantity for an automatic axis, rounded
    // up; fixed values without efforts. The data object is the one the
    // graph draws.
    double DataMaximum(Quantity quantity, int graphType, DataId data, int volumeMax, int timeMax) const;

    // Reference volume of the RV-aligned axis and its value labels: the x
    // axis reads absolute lung volume, larger to the left.
    double ReferenceVolume() const { return m_referenceVolume; }
    const std::vector<QVXChartAxis::ValueLabel>& VolumeAxisLabels() const { return m_volumeLabels; }
    void RebuildVolumeAxisLabels(int volumeLabelsEvery);

    // Largest time drawn over the first count sets of the volume-time data,
    // rounded up; 0 without sets.
    int DataMaxTime(int count) const;

private:
    static int ClampSet(int set) { return set < 0 ? 0 : (set >= SetCount ? SetCount - 1 : set); }
    void RestylePredictedSet(int set, bool connectPoints);
    void AlignIsovolume(const QVXFVCEffortsCollection& efforts, int volumeLabelsEvery);
    double Clean(double value) const;

    std::array<QVXChartDataPtr, DataCount> m_data;
    double m_hole;
    std::array<SetInfo, SetCount> m_info{};
    std::array<SetStyle, SetCount> m_styles{};
    std::array<std::string, SetCount> m_subtitles{};
    int m_predictedSet = -1;
    int m_preSet = -1;
    int m_postSet = -1;
    int m_challengeSet = -1;
    int m_patternCounter = -1;
    bool m_sample = true;
    int m_effortCount = 0;
    double m_referenceVolume = 6.0;
    std::vector<QVXChartAxis::ValueLabel> m_volumeLabels;
};
