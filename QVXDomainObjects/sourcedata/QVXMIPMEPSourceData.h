#pragma once

#include "QVXBreathExtremaDetector.h"
#include "QVXSourceData.h"

#include <array>
#include <cstdint>
#include <vector>

// The traces of one respiratory-pressure manoeuvre: time, volume, mouth
// pressure and the lung volume in percent of total lung capacity, which is
// filled at the selected points only. The volume rises on expiration.
// Until an occlusion window is set, the volume peaks (end-expiratory
// levels) and troughs are recorded as points arrive; the newest peaks give
// the end-expiratory level.
//
// Its Clear declares the channels:
//   Time x100, Volume x1000, MIPMEP x1, TLC x1; all stored, 16-bit
// The blob's 16-byte block holds the occlusion window and the end-expiratory
// level; the peak and trough rows are not stored.
class QVXMIPMEPSourceData : public QVXSourceData
{
public:
    // One volume extreme.
    struct MIPMEP_BREATH
    {
        double time = 0.0;
        double volume = 0.0;
    };

    static constexpr int16_t TEST_SPECIFIC_DATA_SIZE = 16;
    static constexpr int MAX_BREATH_ROWS = 50;
    static constexpr double DEFAULT_HYSTERESIS = 0.1;
    // Peaks averaged for the end-expiratory level.
    static constexpr int LEVEL_PEAKS = 3;

    QVXMIPMEPSourceData();
    QVXMIPMEPSourceData(const QVXMIPMEPSourceData& other) = default;
    QVXMIPMEPSourceData& operator=(const QVXMIPMEPSourceData& other) = default;
    ~QVXMIPMEPSourceData() override = default;

    // The base Clear, the four channels, an empty window, level 0.0, no rows,
    // hysteresis 0.1.
    void Clear() override;
    // The base append; while no occlusion window has started, the new point
    // is examined for volume peaks and troughs.
    int16_t AddTracePoint(const std::vector<double>& point) override;

    // Block: int16 occlusion start, int16 occlusion end, 4 reserved bytes,
    // double end-expiratory level. Any other size is reported and refused.
    bool ParseTestSpecificData(const uint8_t* block, int length) override;
    void WriteTestSpecificData(QVXByteWriter& block) const override;
    int16_t GetTestSpecificDataSize() const override;
    // The base shift; the end-expiratory level and the rows move with the
    // trace, so a second calculation finds the same level.
    double OffsetChannelByMinimum(CHANNEL_ID channel) override;

    // Volume of peak row i; the most negative double outside the rows.
    double GetPeakVolume(int i) const;
    // The mean of the newest (up to three) peaks below the trace's largest
    // volume; 0.0 when there is none.
    void ComputeEndExpiratoryLevel();
    // The peak and trough rows found again from the trace, as the points
    // before the occlusion gave them while they arrived; for a trace read
    // from a blob, which does not hold the rows.
    void RebuildBreathRows();
    // Fills channel TLC at every selected point with the lung volume at the
    // start of the occlusion in percent of the total lung capacity; 0.0 when
    // either capacity is 0.0.
    void ComputePercentTLC(double totalLungCapacity, double inspiratoryCapacity);

    int16_t GetOcclusionStart() const { return m_occlusionStart; }
    void SetOcclusionStart(int16_t index) { m_occlusionStart = index; }
    int16_t GetOcclusionEnd() const { return m_occlusionEnd; }
    void SetOcclusionEnd(int16_t index) { m_occlusionEnd = index; }
    double GetEndExpiratoryLevel() const { return m_endExpiratoryLevel; }
    void SetEndExpiratoryLevel(double level) { m_endExpiratoryLevel = level; }
    int32_t GetPeakCount() const { return m_peakCount; }
    int32_t GetTroughCount() const { return m_troughCount; }
    double GetHysteresis() const { return m_hysteresis; }
    void SetHysteresis(double hysteresis) { m_hysteresis = hysteresis; }
    int32_t GetVolumeChannelIndex() const { return m_volumeChannelIndex; }
    int32_t GetPressureChannelIndex() const { return m_pressureChannelIndex; }
    int32_t GetTimeChannelIndex() const { return m_timeChannelIndex; }
    int32_t GetPercentTLCChannelIndex() const { return m_percentTLCChannelIndex; }

private:
    using BreathTable = std::array<MIPMEP_BREATH, MAX_BREATH_ROWS>;
    static void AppendRow(BreathTable& table, int32_t& count,
                          const QVXBreathExtremaDetector::Sample& extreme);

    int16_t m_occlusionStart = 0;
    int16_t m_occlusionEnd = 0;
    double m_endExpiratoryLevel = 0.0;
    int32_t m_volumeChannelIndex = -1;
    int32_t m_pressureChannelIndex = -1;
    int32_t m_timeChannelIndex = -1;
    int32_t m_percentTLCChannelIndex = -1;
    int32_t m_peakCount = 0;
    int32_t m_troughCount = 0;
    double m_hysteresis = DEFAULT_HYSTERESIS;
    BreathTable m_peaks{};
    BreathTable m_troughs{};
    QVXBreathExtremaDetector m_detector;
};
