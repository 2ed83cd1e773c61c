#pragma once

#include "QVXChartData.h"

#include <vector>

class QVXDLCOGasSourceData;
class QVXDLCOSVCSourceData;
class QVXSourceData;

// What the DLCO graph draws: two data objects, one per graph type. The
// volume-time object holds for the effort of slot i (0..7) its trace and
// mark-up at set group + i; the voltage-time object the pre-analysis trace
// in set 0 and per slot the gas trace and the two tangent segments.
// Volumes in L above the display lift, times in s, voltages in V.
class QVXDLCOChartData
{
public:
    static constexpr int Slots = 8;
    enum VolumeSets : int
    {
        TraceSets = 1,
        FirstMarkerSets = 9,
        SecondMarkerSets = 17,
        Line85Sets = 25,
        Line100Sets = 33,
        WindowSets = 41,
        ThirdMarkerSets = 49,
        EndTidalSets = 57,
        VolumeSetCount = 64,
    };
    enum VoltageSets : int
    {
        PreAnalysisSet = 0,
        GasSets = 1,
        PreTangentSets = 9,
        GasTangentSets = 17,
        VoltageSetCount = 25,
    };
    static constexpr int PointCount = 3810;
    // Marker lines run over the whole volume range; SVC lines from 4 s to the time limit.
    static constexpr double MarkerTopL = 10.0;
    static constexpr double SVCLineStartS = 4.0;
    static constexpr double SVCLineEndS = 180.0;
    static constexpr double Line85Share = 0.85;
    // The tail of the analyser trace is drawn amplified, within the voltage axis.
    static constexpr double GasGain = 4.0;
    static constexpr double VoltageMin = -2.0;
    static constexpr double VoltageMax = 10.0;

    // How a volume trace was lifted for display: its lowest point lies at
    // 0.3 x |lowest volume|.
    struct Lift
    {
        double displayLift = 0.0;    // L subtracted from every volume
        double lowestFraction = 0.0; // 0.3 x the lowest volume
    };
    struct Segment
    {
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        bool valid = false;
    };

    QVXDLCOChartData();

    QVXChartDataPtr VolumeData() const { return m_volume; }
    QVXChartDataPtr VoltageData() const { return m_voltage; }
    double Hole() const { return m_volume->GetHole(); }
    void HideAll();
    void Empty(const QVXChartDataPtr& data, int set);
    void SetLine(const QVXChartDataPtr& data, int set, double x0, double y0, double x1, double y1);

    // The trace of slot i and its mark-up; false (and nothing plotted) for
    // a trace without volumes.
    bool PlotVolumeTrace(int i, const QVXDLCOSVCSourceData& source, double SVC, Lift& lift);
    void MarkUpVolumeTrace(int i, const QVXDLCOSVCSourceData& source, double SVC, const Lift& lift);
    // The gas trace of slot i with its tangent; the pre-analysis trace
    // (null: none) in set 0 with its tangent at slot i.
    void PlotGasTraces(int i, const QVXDLCOGasSourceData& gas, const QVXDLCOGasSourceData* preAnalysis);
    // The pre-analysis trace as drawn, into set 0, and its tangent into `tangentSet`.
    void PlotPreAnalysis(const QVXDLCOGasSourceData& preAnalysis, int tangentSet);
    void SetTangentSet(const Segment& segment, int set);

    // Where the tidal breathing before the maximal inspiration lies: from
    // the third-to-last tidal peak to 0.5 s after the inspiration crosses
    // the end-tidal level (measured above `baseline`). Both 0 when none.
    static void FindEndTidalSpan(const QVXSourceData& trace, double baseline, double endTidalLevel,
                                 double& start, double& end);
    // The end-tidal line of a finished trace, one rule for every mode: the
    // end-tidal level is stored above the trace's lowest volume, so the line
    // lies on the troughs of the tidal breathing. Gives the line's volume on
    // the trace's own scale and its span (both 0 when none).
    static double EndTidalLine(const QVXSourceData& trace, double endTidalLevel, double& start, double& end);
    // The last sample before the maximum below the gain threshold; the
    // samples after it are amplified.
    static int FindGasGainIndex(const std::vector<double>& voltages);
    // The analyser's wash-out tangent: from the first trough after the last
    // sample at 8 V to the later sample of the smallest slope.
    static Segment FindGasTangent(const QVXSourceData& gas);
    // The voltages as drawn: amplified after the gain index, within the axis.
    static std::vector<double> DrawnVoltages(const std::vector<double>& voltages);

    // The largest x or y of sets 1..count of the data, from 0, rounded up.
    static double DataMaximum(const QVXChartData& data, int count, bool x);

private:
    QVXChartDataPtr m_volume;
    QVXChartDataPtr m_voltage;
};
