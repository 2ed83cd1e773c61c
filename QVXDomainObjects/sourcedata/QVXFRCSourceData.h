#pragma once

#include "QVXSourceData.h"

#include <cstdint>

// The traces of a nitrogen washout and the three values its calculation
// reads beside them. Its Clear declares the channels:
//   Volume x1000, stored, 16-bit
//   Time x1, stored, 16-bit (whole seconds)
//   N2% x100, stored, 16-bit (older blobs: x1, read and written back so)
// The blob's 17-byte test-specific block holds the cumulative expired
// volume, the initial nitrogen concentration and the water-vapour flag;
// blobs of an earlier version carry the volume alone in 8 bytes.
class QVXFRCSourceData : public QVXSourceData
{
public:
    static constexpr int16_t TEST_SPECIFIC_DATA_SIZE = 17;
    static constexpr int16_t TEST_SPECIFIC_DATA_SIZE_V1 = 8;
    // Nitrogen is stored in hundredths of a percent.
    static constexpr int16_t N2_MULTIPLIER = 100;

    QVXFRCSourceData();

    // The base Clear, the channels declared again, both values 0.0 and the
    // water-vapour flag set.
    void Clear() override;

    // Blocks of 0, 8 and 17 bytes are read (what a shorter block lacks takes
    // its value after Clear); any other size is reported and refused,
    // keeping the values.
    bool ParseTestSpecificData(const uint8_t* block, int length) override;
    void WriteTestSpecificData(QVXByteWriter& block) const override;
    int16_t GetTestSpecificDataSize() const override;

    // Litres expired over the whole washout; the clearance index divides it
    // by the FRC.
    double GetCumulativeExpiredVolume() const { return m_cumulativeExpiredVolume; }
    void SetCumulativeExpiredVolume(double litres) { m_cumulativeExpiredVolume = litres; }
    // Nitrogen percentage at the start of the washout; 0.0 when it was not
    // measured, and the calculation then takes its default.
    double GetInitialN2() const { return m_initialN2; }
    void SetInitialN2(double percent) { m_initialN2 = percent; }
    // Set when the volume channel holds dry gas that the calculation brings
    // to body conditions with PB / (PB - 47).
    uint8_t GetBTPSFlag() const { return m_BTPSFlag; }
    void SetBTPSFlag(uint8_t flag) { m_BTPSFlag = flag; }

    int16_t GetVolumeChannelIndex() const { return m_volumeChannelIndex; }
    int16_t GetTimeChannelIndex() const { return m_timeChannelIndex; }
    int16_t GetN2ChannelIndex() const { return m_N2ChannelIndex; }

private:
    int16_t m_volumeChannelIndex = -1;
    int16_t m_timeChannelIndex = -1;
    int16_t m_N2ChannelIndex = -1;
    double m_cumulativeExpiredVolume = 0.0;
    double m_initialN2 = 0.0;
    uint8_t m_BTPSFlag = 1;
};
