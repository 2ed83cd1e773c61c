#pragma once

#include "QVXBreathRows.h"
#include "QVXSourceData.h"

#include <cstdint>
#include <vector>

// The traces of one occlusion-pressure recording: quiet breathing with the
// airway briefly occluded at the start of an inspiration. The volume rises
// on inspiration. Every volume peak (end of inspiration) and trough (end of
// expiration) is kept as the points arrive, with the time, volume, mouth
// pressure and flow of the extreme.
//
// Its Clear declares the channels:
//   Time x100, Volume x1000, MouthPr x1000, Flow x1000; all stored, 16-bit
// The blob's 4-byte block holds the occlusion window; the rows are found
// again as the blob's points are added.
class QVXP100SourceData : public QVXSourceData
{
public:
    // One volume extreme.
    struct P100_BREATH
    {
        // The point at which the extreme was confirmed, not the extreme.
        int16_t traceIndex = 0;
        double time = 0.0;
        double volume = 0.0;
        double pressure = 0.0;
        double flow = 0.0;
    };

    static constexpr int16_t TEST_SPECIFIC_DATA_SIZE = 4;
    static constexpr int MAX_BREATH_ROWS = 500;
    static constexpr double DEFAULT_HYSTERESIS = 0.1;

    QVXP100SourceData();
    QVXP100SourceData(const QVXP100SourceData& other) = default;
    QVXP100SourceData& operator=(const QVXP100SourceData& other) = default;
    ~QVXP100SourceData() override = default;

    // The base Clear, the four channels, an empty window, offset 0.0, no
    // rows, hysteresis 0.1.
    void Clear() override;
    // The base append, then the breath detector on the new point.
    int16_t AddTracePoint(const std::vector<double>& point) override;

    // Block: int16 occlusion start, int16 occlusion end. Any other size is
    // reported and refused.
    bool ParseTestSpecificData(const uint8_t* block, int length) override;
    void WriteTestSpecificData(QVXByteWriter& block) const override;
    int16_t GetTestSpecificDataSize() const override;
    // The base shift, added to the volume offset. The rows keep the volumes
    // they were found with.
    double OffsetChannelByMinimum(CHANNEL_ID channel) override;

    // Row values; outside the rows a peak reads the most negative double and
    // a trough the largest. The trace index is -1 outside the rows.
    double GetPeakVolume(int i) const;
    double GetPeakTime(int i) const;
    double GetTroughVolume(int i) const;
    int GetPeakTraceIndex(int i) const;

    int16_t GetOcclusionStart() const { return m_occlusionStart; }
    void SetOcclusionStart(int16_t index) { m_occlusionStart = index; }
    int16_t GetOcclusionEnd() const { return m_occlusionEnd; }
    void SetOcclusionEnd(int16_t index) { m_occlusionEnd = index; }
    double GetVolumeOffset() const { return m_volumeOffset; }
    int32_t GetPeakCount() const { return m_rows.PeakCount(); }
    int32_t GetTroughCount() const { return m_rows.TroughCount(); }
    double GetHysteresis() const { return m_hysteresis; }
    void SetHysteresis(double hysteresis) { m_hysteresis = hysteresis; }
    int32_t GetVolumeChannelIndex() const { return m_volumeChannelIndex; }
    int32_t GetMouthPressureChannelIndex() const { return m_mouthPressureChannelIndex; }
    int32_t GetTimeChannelIndex() const { return m_timeChannelIndex; }
    int32_t GetFlowChannelIndex() const { return m_flowChannelIndex; }

private:
    int16_t m_occlusionStart = 0;
    int16_t m_occlusionEnd = 0;
    double m_volumeOffset = 0.0;
    int32_t m_volumeChannelIndex = -1;
    int32_t m_mouthPressureChannelIndex = -1;
    int32_t m_timeChannelIndex = -1;
    int32_t m_flowChannelIndex = -1;
    // Copied with the object; nothing reads them.
    int32_t m_reserved1 = 0;
    int32_t m_reserved2 = 0;
    double m_hysteresis = DEFAULT_HYSTERESIS;
    QVXBreathRows<P100_BREATH> m_rows{MAX_BREATH_ROWS};
};
