#pragma once

#include "QVXSourceData.h"

#include <cstdint>
#include <vector>

// The CO2 trace of one rebreathing manoeuvre for the cardiac-output test:
// time and CO2 fraction, the table of the breaths' end-tidal CO2 peaks, and
// the calculation method the effort chose (0 curve fit, else plateau),
// which the blob keeps as its 4-byte test-specific block.
//
// Its Clear declares the channels:
//   Time x100, stored, 16-bit
//   CO2% x100, stored, 16-bit
// The breath table is not stored: BuildBreathTable rebuilds it from the
// trace, and with select it marks the rebreathing breaths as the selected
// points the curve fit reads.
class QVXNICOSourceData : public QVXSourceData
{
public:
    // One end-tidal peak.
    struct NICO_BREATH
    {
        int traceIndex = 0;
        double time = 0.0;
        double CO2Percent = 0.0;
    };

    static constexpr int16_t TEST_SPECIFIC_DATA_SIZE = 4;
    // Rows of the breath table.
    static constexpr int MAX_BREATHS = 100;
    // How far the CO2 must come back from a peak or trough to confirm it, %.
    static constexpr double CO2_HYSTERESIS = 0.1;
    // Seconds after the first selected breath within which later breaths
    // are selected too.
    static constexpr double SELECTION_WINDOW_SECONDS = 11.0;

    // Breath states of the detector.
    static constexpr int BREATH_UNDETERMINED = 0;
    static constexpr int BREATH_RISING = 1;
    static constexpr int BREATH_FALLING = 2;

    QVXNICOSourceData();
    QVXNICOSourceData(const QVXNICOSourceData& other) = default;
    QVXNICOSourceData& operator=(const QVXNICOSourceData& other) = default;
    ~QVXNICOSourceData() override = default;

    // The base Clear and the channels declared again; the breath table, its
    // count and the method flag stay.
    void Clear() override;

    // Block: the method flag as a little-endian 32-bit integer. Any other
    // size than 4 is reported and refused.
    bool ParseTestSpecificData(const uint8_t* block, int length) override;
    void WriteTestSpecificData(QVXByteWriter& block) const override;
    int16_t GetTestSpecificDataSize() const override;

    // Rebuilds the breath table from the trace. With select, the selected
    // points are removed first, and the second breath and every later one
    // within the selection window of it are selected.
    void BuildBreathTable(bool select);
    // The time of the breath row; -DBL_MAX outside the rows in use.
    double GetBreathTime(int row) const;

    int GetBreathCount() const { return m_breathCount; }
    const std::vector<NICO_BREATH>& GetBreathTable() const { return m_breathTable; }
    int32_t GetMethodFlag() const { return m_methodFlag; }
    void SetMethodFlag(int32_t methodFlag) { m_methodFlag = methodFlag; }
    int GetCO2ChannelIndex() const { return m_CO2ChannelIndex; }
    int GetTimeChannelIndex() const { return m_timeChannelIndex; }

private:
    std::vector<NICO_BREATH> m_breathTable;
    int m_CO2ChannelIndex = -1;
    int m_timeChannelIndex = -1;
    int m_breathCount = 0;
    int32_t m_methodFlag = 0;
};
