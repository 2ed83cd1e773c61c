#pragma once

#include "QVXSourceData.h"

#include <cstdint>
#include <string>
#include <vector>

// The trace of one strap plethysmography effort: time, flow, volume, mouth
// pressure and the three strap signals. Breaths are detected on the volume
// as points arrive; the marks of the test (open panting, shutter closure,
// SVC start) and the coefficients of the three gas-volume models travel in
// the blob's 47-byte test-specific block.
class QVXStrapSourceData : public QVXSourceData
{
public:
    static constexpr int16_t TEST_SPECIFIC_DATA_SIZE = 47;
    // Breath states of the detector.
    static constexpr int32_t BREATH_UNDETERMINED = 0;
    static constexpr int32_t BREATH_RISING = 1;
    static constexpr int32_t BREATH_FALLING = 2;
    // A peak (valley) is confirmed once the volume has come back this far.
    static constexpr double BREATH_THRESHOLD = 0.1;
    // Width of the median filter that smooths the strap signals.
    static constexpr int STRAP_MEDIAN_WIDTH = 30;

    QVXStrapSourceData();

    // The base Clear, the seven channels declared again, the detector
    // reset, coefficients 0, marks -1, no breaths.
    void Clear() override;

    // The base append, then the breath detector on the volume. A point the
    // base refuses leaves the detector as it was.
    int16_t AddTracePoint(const std::vector<double>& point) override;

    // Only a 47-byte block is read; any other is reported and refused.
    bool ParseTestSpecificData(const uint8_t* block, int length) override;
    void WriteTestSpecificData(QVXByteWriter& block) const override;
    int16_t GetTestSpecificDataSize() const override;

    // The base table, then the open-panting and closure marks.
    bool SaveTextTable(const std::string& path) const override;

    // Follows a rise from start until the value has fallen more than the
    // tolerance below the highest; equal values never move the result. -1
    // for an absent channel or a start outside the trace.
    int FindBreathPeak(CHANNEL_ID channel, int start, double tolerance, bool forward) const;
    // Alternating peaks and valleys from start; out gets (peak, valley) or,
    // valley first, (valley, peak) pairs and the breath lists are replaced.
    // Returns the number of breaths.
    int FindBreaths(CHANNEL_ID channel, int start, double tolerance, bool forward, bool peakFirst,
                    std::vector<int32_t>& out);
    // For the breaths last found backward from the closure: per breath the
    // (valley, peak) indexes of a strap signal, median-filtered. Only the
    // three strap channels; another gives 0 and leaves out alone.
    int FindChannelBreathExtremes(CHANNEL_ID channel, std::vector<int32_t>& out) const;
    // Walking back from end, where the channel stops falling steeply; the
    // change of the filtered channel up to there. moveStart moves start to
    // that point.
    double FindSlopeChange(CHANNEL_ID channel, int& start, int end, bool moveStart) const;

    int32_t GetOpenPantStartIndex() const { return m_openPantStartIndex; }
    void SetOpenPantStartIndex(int32_t index) { m_openPantStartIndex = index; }
    int32_t GetClosedShutterStartIndex() const { return m_closedShutterStartIndex; }
    void SetClosedShutterStartIndex(int32_t index) { m_closedShutterStartIndex = index; }
    int32_t GetSVCStartIndex() const { return m_SVCStartIndex; }
    void SetSVCStartIndex(int32_t index) { m_SVCStartIndex = index; }

    double GetHighModelChestK() const { return m_highModelChestK; }
    void SetHighModelChestK(double k) { m_highModelChestK = k; }
    double GetHighModelAbK() const { return m_highModelAbK; }
    void SetHighModelAbK(double k) { m_highModelAbK = k; }
    double GetLowModelK() const { return m_lowModelK; }
    void SetLowModelK(double k) { m_lowModelK = k; }
    double GetMedModelK() const { return m_medModelK; }
    void SetMedModelK(double k) { m_medModelK = k; }
    double GetReservedK() const { return m_reservedK; }
    void SetReservedK(double k) { m_reservedK = k; }
    uint8_t GetReservedFlag() const { return m_reservedFlag; }
    void SetReservedFlag(uint8_t flag) { m_reservedFlag = flag; }

    const std::vector<int32_t>& GetPeakIndexes() const { return m_peakIndexes; }
    const std::vector<int32_t>& GetValleyIndexes() const { return m_valleyIndexes; }
    int32_t GetBreathState() const { return m_breathState; }

    int16_t GetTimeChannelIndex() const { return m_timeChannelIndex; }
    int16_t GetFlowChannelIndex() const { return m_flowChannelIndex; }
    int16_t GetVolumeChannelIndex() const { return m_volumeChannelIndex; }
    int16_t GetMouthChannelIndex() const { return m_mouthChannelIndex; }

private:
    // The channel's values at 0 .. count - 1, median-filtered.
    std::vector<double> FilteredValues(CHANNEL_ID channel, int count) const;

    double m_firstVolume = 0.0;
    double m_previousVolume = 0.0;
    double m_peakVolume = 0.0;
    double m_valleyVolume = 0.0;
    int32_t m_peakIndex = 0;
    int32_t m_valleyIndex = 0;
    int32_t m_breathState = BREATH_UNDETERMINED;
    double m_peakDropThreshold = BREATH_THRESHOLD;
    double m_valleyRiseThreshold = BREATH_THRESHOLD;
    double m_highModelChestK = 0.0;
    double m_highModelAbK = 0.0;
    double m_lowModelK = 0.0;
    double m_medModelK = 0.0;
    double m_reservedK = 0.0;
    uint8_t m_reservedFlag = 0;
    int16_t m_timeChannelIndex = -1;
    int16_t m_flowChannelIndex = -1;
    int16_t m_volumeChannelIndex = -1;
    int16_t m_mouthChannelIndex = -1;
    int32_t m_openPantStartIndex = -1;
    int32_t m_closedShutterStartIndex = -1;
    int32_t m_SVCStartIndex = -1;
    std::vector<int32_t> m_peakIndexes;
    std::vector<int32_t> m_valleyIndexes;
};
