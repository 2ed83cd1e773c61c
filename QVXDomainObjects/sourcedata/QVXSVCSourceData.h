#pragma once

#include "QVXSourceData.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The volume-time trace of a slow vital capacity manoeuvre: quiet breaths,
// a maximal inspiration and a complete slow expiration. While points are
// added it finds the turning points of the breaths: expiratory peaks (local
// volume maxima, expiration makes the volume rise) and inspiratory valleys
// (local minima). A turning point counts only once the volume has moved
// back from it by a threshold, so small ripples are ignored.
//
// Its Clear declares the channels:
//   Volume x1000, stored, 16-bit
//   Time x100, stored, 16-bit
// The blob's 4-byte test-specific block holds the end-tidal and switch-in
// times; the peak and valley tables are not stored but rebuilt as the blob
// reader adds the points again.
class QVXSVCSourceData : public QVXSourceData
{
public:
    static constexpr int16_t TEST_SPECIFIC_DATA_SIZE = 4;
    // Rows of the peak table and of the valley table.
    static constexpr int MAX_TURNING_POINTS = 50;
    // How far the volume must come back from a turning point to confirm it.
    static constexpr double DEFAULT_VOLUME_THRESHOLD = 0.1;
    // Peaks that make the trace breathe enough for a manoeuvre.
    static constexpr int ENOUGH_BREATHS = 4;

    // Breath states of the detector.
    static constexpr int32_t BREATH_UNDETERMINED = 0;
    static constexpr int32_t BREATH_RISING = 1;
    static constexpr int32_t BREATH_FALLING = 2;

    QVXSVCSourceData();
    // Copies carry the detector too, so a copy goes on detecting exactly as
    // its original would.
    QVXSVCSourceData(const QVXSVCSourceData& other) = default;
    QVXSVCSourceData& operator=(const QVXSVCSourceData& other) = default;
    ~QVXSVCSourceData() override = default;

    // The base Clear, the channels declared again, both times 0.0, both
    // tables empty, both thresholds 0.1. The detector restarts at the next
    // trace point 0.
    void Clear() override;
    // The base append, then the breath detector on the new point. A refused
    // point is not examined.
    int16_t AddTracePoint(const std::vector<double>& point) override;

    // Block: int16 end-tidal time, int16 switch-in time, both in hundredths
    // of a second. A block of 0 bytes sets both times to 0.0; any other size
    // than 0 or 4 is reported and refused, keeping the times.
    bool ParseTestSpecificData(const uint8_t* block, int length) override;
    // A time outside the 16-bit field is stored as the nearest value that
    // fits, and reported.
    void WriteTestSpecificData(QVXByteWriter& block) const override;
    int16_t GetTestSpecificDataSize() const override;

    // The trace's text table, then the peaks, the valleys, the end-tidal time
    // and both thresholds appended to it. Only runs when a caller asks.
    bool SaveTextTable(const std::string& path) const override;

    // The smallest and largest volume of the trace, and the end-expiratory
    // level: the mean volume of the newest (up to three) peaks whose volume
    // differs from the largest, 0.0 when there is none. All three are 0.0
    // for a trace without points.
    void GetTidalAverages(double& minimumVolume, double& maximumVolume, double& endExpiratoryLevel) const;
    // Trace index of peak row i; -1 outside the rows in use.
    int GetBreathIndex(int i) const;
    // No turning point after the time is detected any more, and the rows
    // already found after it are dropped; the points stay in the trace.
    void SetEndTidalTime(double time);
    // At least four peaks.
    bool HasEnoughBreaths() const;

    double GetEndTidalTime() const { return m_endTidalTime; }
    // A time mark for the graphs; kept, copied and stored only.
    double GetSwitchInTime() const { return m_switchInTime; }
    void SetSwitchInTime(double time) { m_switchInTime = time; }
    double GetPeakVolumeThreshold() const { return m_peakVolumeThreshold; }
    // 0 confirms the next peak at its first falling sample.
    void SetPeakVolumeThreshold(double threshold) { m_peakVolumeThreshold = threshold; }
    double GetValleyVolumeThreshold() const { return m_valleyVolumeThreshold; }
    int32_t GetPeakCount() const { return m_peakCount; }
    int32_t GetValleyCount() const { return m_valleyCount; }
    // Trace index of valley row i; -1 outside the rows in use.
    int GetValleyIndex(int i) const;
    int32_t GetBreathState() const { return m_breathState; }
    int32_t GetVolumeChannelIndex() const { return m_volumeChannelIndex; }
    int32_t GetTimeChannelIndex() const { return m_timeChannelIndex; }

private:
    void DetectBreath(int index, double volume, double time);
    void TakePeakCandidate(int index, double volume);
    void TakeValleyCandidate(int index, double volume);
    // Drops the newest rows whose point lies after the time.
    void DropRowsAfter(double time, const std::array<int32_t, MAX_TURNING_POINTS>& table, int32_t& count);

    // The detector: restarted by trace point 0, not by Clear.
    double m_startVolume = 0.0;
    double m_previousVolume = 0.0;
    double m_peakCandidateVolume = 0.0;
    double m_valleyCandidateVolume = 0.0;
    int32_t m_peakCandidateIndex = 0;
    int32_t m_valleyCandidateIndex = 0;
    int32_t m_breathState = BREATH_UNDETERMINED;

    // Seconds on the Time channel; 0.0 means no limit.
    double m_endTidalTime = 0.0;
    double m_switchInTime = 0.0;
    double m_peakVolumeThreshold = DEFAULT_VOLUME_THRESHOLD;
    double m_valleyVolumeThreshold = DEFAULT_VOLUME_THRESHOLD;
    int32_t m_volumeChannelIndex = -1;
    int32_t m_timeChannelIndex = -1;
    int32_t m_peakCount = 0;
    int32_t m_valleyCount = 0;
    // Trace indexes, oldest first.
    std::array<int32_t, MAX_TURNING_POINTS> m_peaks{};
    std::array<int32_t, MAX_TURNING_POINTS> m_valleys{};
};
