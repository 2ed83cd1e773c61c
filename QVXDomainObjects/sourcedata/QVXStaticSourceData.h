#pragma once

#include "QVXBreathExtremaDetector.h"
#include "QVXSourceData.h"

#include <cstdint>
#include <string>
#include <vector>

// The trace of one static-compliance manoeuvre: quiet breathing, an
// inspiration to total lung capacity and a slow expiration with occlusions.
// The volume channel falls during inspiration, so its peaks are the
// transitions to inspiration and its valleys the transitions to expiration.
// While points are added it finds those transitions; it also keeps the
// occlusions of the expiration, the transition at which the manoeuvre
// starts and the volume span over which the compliances are computed.
//
// Its Clear declares the channels:
//   Time x100, Volume x1000, EsoPr x100, Flow x1000; all stored, 16-bit
// The blob's 158-byte block holds the span, up to 25 occlusions and the
// start transition; the transitions are found again as the points are read.
class QVXStaticSourceData : public QVXSourceData
{
public:
    // One occlusion: its first trace point and how many points it lasts.
    struct OCCLUSION_INFO
    {
        int32_t startIndex = 0;
        int16_t length = 0;
    };

    static constexpr int16_t TEST_SPECIFIC_DATA_SIZE = 158;
    static constexpr int MAX_STORED_OCCLUSIONS = 25;
    static constexpr double DEFAULT_VOLUME_THRESHOLD = 0.1;
    // The expiration is read at this many equal volume steps when it has no
    // occlusions.
    static constexpr int EXPIRATION_STEPS = 17;

    QVXStaticSourceData();
    QVXStaticSourceData(const QVXStaticSourceData& other) = default;
    QVXStaticSourceData& operator=(const QVXStaticSourceData& other) = default;
    ~QVXStaticSourceData() override = default;

    // The base Clear, the four channels, no span, no occlusions, no start
    // transition, both thresholds 0.1, no transitions.
    void Clear() override;
    // The base append, then the transition search on the new point's
    // volume (its second value). A refused point is not examined.
    int16_t AddTracePoint(const std::vector<double>& point) override;
    // The base removal; transitions and occlusions follow their points.
    void RemoveTracePoints(int start, int count) override;

    // Block: int16 span in millilitres, int16 occlusion count (0 to 25),
    // 25 records of int32 start and int16 length, int32 start transition.
    // Another size, or a count outside 0 to 25, is reported and refused.
    bool ParseTestSpecificData(const uint8_t* block, int length) override;
    // More than 25 occlusions are reported and the first 25 stored; a span
    // outside the 16-bit field is stored clamped and reported.
    void WriteTestSpecificData(QVXByteWriter& block) const override;
    int16_t GetTestSpecificDataSize() const override;
    // The trace's text table with the transitions, the occlusions, the
    // start transition, the span and both thresholds appended.
    bool SaveTextTable(const std::string& path) const override;

    // Trace index of transition i; -1 (reported) outside the transitions.
    int GetTransitionIndex(int i) const;
    // Whether transition i is a valley of the volume: the end of an
    // inspiration, where the expiration begins.
    bool IsTransitionToExpiration(int i) const;
    // Marks the points the expiration's pressures are read from: the end of
    // the inspiration, then either the lowest pressure of each occlusion or,
    // without occlusions, the first point at each of 16 equal volume steps
    // and the end of the expiration.
    void SelectManoeuvrePoints();

    int32_t GetCstOverFRC() const { return m_cstOverFRC; }
    void SetCstOverFRC(int32_t millilitres) { m_cstOverFRC = millilitres; }
    int32_t GetOcclusionCount() const { return static_cast<int32_t>(m_occlusions.size()); }
    const std::vector<OCCLUSION_INFO>& GetOcclusions() const { return m_occlusions; }
    void AddOcclusion(int32_t startIndex, int16_t length) { m_occlusions.push_back({startIndex, length}); }
    void RemoveAllOcclusions() { m_occlusions.clear(); }
    int32_t GetManoeuvreStartIndex() const { return m_manoeuvreStartIndex; }
    void SetManoeuvreStartIndex(int32_t transition) { m_manoeuvreStartIndex = transition; }
    double GetPeakVolumeThreshold() const { return m_peakVolumeThreshold; }
    void SetPeakVolumeThreshold(double threshold) { m_peakVolumeThreshold = threshold; }
    double GetValleyVolumeThreshold() const { return m_valleyVolumeThreshold; }
    void SetValleyVolumeThreshold(double threshold) { m_valleyVolumeThreshold = threshold; }
    // True when the first movement of the volume was a rise.
    bool GetStartPhase() const { return m_startPhase; }
    int32_t GetTransitionCount() const { return static_cast<int32_t>(m_transitions.size()); }

private:
    void SelectEqualVolumeSteps(int first, int last);
    void SelectOcclusionMinima(int first, int last);

    int32_t m_cstOverFRC = 0;
    std::vector<OCCLUSION_INFO> m_occlusions;
    int32_t m_manoeuvreStartIndex = -1;
    double m_peakVolumeThreshold = DEFAULT_VOLUME_THRESHOLD;
    double m_valleyVolumeThreshold = DEFAULT_VOLUME_THRESHOLD;
    bool m_startPhase = false;
    // Trace indexes of the extremes, peaks and valleys alternating.
    std::vector<int32_t> m_transitions;
    QVXBreathExtremaDetector m_detector;
};
