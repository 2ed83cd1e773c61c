#pragma once

#include "QVXSourceData.h"

#include <cstdint>

// The volume-time trace of a syringe flow calibration and the calibration
// value (the syringe volume in millilitres), which travels as the blob's
// 2-byte test-specific block. Its Clear declares the channels:
//   Volume x1000, stored, 16-bit
//   Time x100, stored, 16-bit
class QVXFlowCalSourceData : public QVXSourceData
{
public:
    static constexpr int16_t TEST_SPECIFIC_DATA_SIZE = 2;

    QVXFlowCalSourceData();

    // The base Clear, the channels declared again, the calibration value 0.
    void Clear() override;

    // Accepts only a block of exactly 2 bytes; otherwise reports, keeps the
    // calibration value and refuses the blob.
    bool ParseTestSpecificData(const uint8_t* block, int length) override;
    void WriteTestSpecificData(QVXByteWriter& block) const override;
    int16_t GetTestSpecificDataSize() const override;

    int16_t GetCalibrationValue() const { return m_calibrationValue; }
    void SetCalibrationValue(int16_t millilitres) { m_calibrationValue = millilitres; }

    int16_t GetVolumeChannelIndex() const { return m_volumeChannelIndex; }
    int16_t GetTimeChannelIndex() const { return m_timeChannelIndex; }

private:
    int16_t m_volumeChannelIndex = -1;
    int16_t m_timeChannelIndex = -1;
    int16_t m_calibrationValue = 0;
};
