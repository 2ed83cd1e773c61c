#pragma once

#include "QVXSourceData.h"

#include <cstdint>
#include <vector>

// The trace of a maximal voluntary ventilation manoeuvre. Its Clear declares
// the channels:
//   Volume x1000, stored, 16-bit
//   Time x100, stored, 16-bit
//   TotExpVolume x1, not stored, 16-bit: the sum of every volume increase
//   up to the point, recomputed as each point is added.
class QVXMVVSourceData : public QVXSourceData
{
public:
    QVXMVVSourceData();

    // The base Clear, the channels declared again, the running total 0.
    void Clear() override;
    // Fills the point's TotExpVolume value with the running total.
    void CompleteTracePoint(std::vector<double>& point) override;

    int16_t GetVolumeChannelIndex() const { return m_volumeChannelIndex; }
    int16_t GetTimeChannelIndex() const { return m_timeChannelIndex; }
    int16_t GetTotalVolumeChannelIndex() const { return m_totalVolumeChannelIndex; }

private:
    int16_t m_volumeChannelIndex = -1;
    int16_t m_timeChannelIndex = -1;
    int16_t m_totalVolumeChannelIndex = -1;
    double m_totalExpiredVolume = 0.0;
    // Clear sets it far above any volume, so the first point adds nothing.
    double m_previousVolume = 0.0;
};
