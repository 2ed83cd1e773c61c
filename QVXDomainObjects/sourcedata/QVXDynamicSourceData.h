#pragma once

#include "QVXBreathRows.h"
#include "QVXSourceData.h"

#include <cstdint>
#include <vector>

// The traces of one dynamic-compliance recording, quiet breathing with an
// oesophageal pressure catheter: time, volume, oesophageal pressure and
// flow. The volume rises on inspiration. Every volume peak (end of
// inspiration) and trough (end of expiration) of the window is kept with
// the time, volume, pressure and flow of the extreme, and with the time and
// pressure at which the flow of the following phase has clearly started.
//
// Its Clear declares the channels:
//   Time x100, Volume x1000, EsoPr x1000, Flow x1000; all stored, 16-bit
// The blob's 16-byte block holds the window and the volume offset; the
// breath rows are rebuilt from the window.
class QVXDynamicSourceData : public QVXSourceData
{
public:
    // One volume extreme.
    struct DYNAMIC_BREATH
    {
        // The point at which the extreme was confirmed, not the extreme.
        int16_t traceIndex = 0;
        double onsetTime = 0.0;
        double onsetPressure = 0.0;
        double time = 0.0;
        double volume = 0.0;
        double pressure = 0.0;
        double flow = 0.0;
    };

    static constexpr int16_t TEST_SPECIFIC_DATA_SIZE = 16;
    static constexpr int MAX_BREATH_ROWS = 500;
    static constexpr double DEFAULT_HYSTERESIS = 0.1;
    // The flow, in either direction, at which a phase has clearly started.
    static constexpr double ONSET_FLOW = 0.5;

    QVXDynamicSourceData();
    QVXDynamicSourceData(const QVXDynamicSourceData& other) = default;
    QVXDynamicSourceData& operator=(const QVXDynamicSourceData& other) = default;
    ~QVXDynamicSourceData() override = default;

    // The base Clear, the four channels, window 0 to 0, offset 0.0, no rows,
    // hysteresis 0.1.
    void Clear() override;
    // The base append, then the breath detector on the new point.
    int16_t AddTracePoint(const std::vector<double>& point) override;

    // Block: int32 window start, int32 window end, double volume offset.
    // Any other size is reported and refused.
    bool ParseTestSpecificData(const uint8_t* block, int length) override;
    void WriteTestSpecificData(QVXByteWriter& block) const override;
    int16_t GetTestSpecificDataSize() const override;
    // The base shift, added to the volume offset. The rows keep the volumes
    // they were found with.
    double OffsetChannelByMinimum(CHANNEL_ID channel) override;

    // Finds the rows again over the window (the part of it inside the
    // trace), then the onset of the flow after each extreme but the last.
    void RebuildBreathTables();

    // Row values; outside the rows a peak's extreme reads the most negative
    // double and everything else the largest.
    double GetPeakTime(int i) const;
    double GetPeakVolume(int i) const;
    double GetPeakPressure(int i) const;
    double GetPeakOnsetTime(int i) const;
    double GetPeakOnsetPressure(int i) const;
    double GetTroughTime(int i) const;
    double GetTroughVolume(int i) const;
    double GetTroughPressure(int i) const;
    double GetTroughOnsetTime(int i) const;
    double GetTroughOnsetPressure(int i) const;

    int32_t GetWindowStart() const { return m_windowStart; }
    void SetWindowStart(int32_t index) { m_windowStart = index; }
    int32_t GetWindowEnd() const { return m_windowEnd; }
    void SetWindowEnd(int32_t index) { m_windowEnd = index; }
    double GetVolumeOffset() const { return m_volumeOffset; }
    int32_t GetPeakCount() const { return m_rows.PeakCount(); }
    int32_t GetTroughCount() const { return m_rows.TroughCount(); }
    double GetHysteresis() const { return m_hysteresis; }
    void SetHysteresis(double hysteresis) { m_hysteresis = hysteresis; }
    int32_t GetVolumeChannelIndex() const { return m_volumeChannelIndex; }
    int32_t GetPressureChannelIndex() const { return m_pressureChannelIndex; }
    int32_t GetTimeChannelIndex() const { return m_timeChannelIndex; }
    int32_t GetFlowChannelIndex() const { return m_flowChannelIndex; }

private:
    // The first point from first to last whose flow passes the onset flow
    // in the direction given, else the point of the most extreme flow; its
    // time and pressure go to the row. Nothing without a flow channel.
    void FindOnset(DYNAMIC_BREATH& row, int first, int last, bool expiratory) const;

    int32_t m_windowStart = 0;
    int32_t m_windowEnd = 0;
    double m_volumeOffset = 0.0;
    int32_t m_volumeChannelIndex = -1;
    int32_t m_pressureChannelIndex = -1;
    int32_t m_timeChannelIndex = -1;
    int32_t m_flowChannelIndex = -1;
    double m_hysteresis = DEFAULT_HYSTERESIS;
    QVXBreathRows<DYNAMIC_BREATH> m_rows{MAX_BREATH_ROWS};
};
