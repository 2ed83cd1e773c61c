#include "QVXFRCSourceData.h"

#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"

namespace
{
constexpr uint8_t BTPS_FLAG_DEFAULT = 1;
} // namespace

QVXFRCSourceData::QVXFRCSourceData()
{
    QVXFRCSourceData::Clear();
}

void QVXFRCSourceData::Clear()
{
    QVXSourceData::Clear();
    m_volumeChannelIndex = AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    m_timeChannelIndex = AddChannel(CHAN_Time, 1, true, SAMPLE_WIDTH_16);
    // Hundredths: whole percent moves the FRC by up to 1 % and can hide a
    // final concentration just above the end-of-test limit. Older traces
    // were stored in whole percent and read by their own multiplier.
    m_N2ChannelIndex = AddChannel(CHAN_N2Pct, N2_MULTIPLIER, true, SAMPLE_WIDTH_16);
    m_cumulativeExpiredVolume = 0.0;
    m_initialN2 = 0.0;
    m_BTPSFlag = BTPS_FLAG_DEFAULT;
}

// Offset 0: cumulative expired volume (double); 8: initial N2 (double);
// 16: water-vapour flag (byte). The earlier form ends after offset 8.
bool QVXFRCSourceData::ParseTestSpecificData(const uint8_t* block, int length)
{
    if (length == 0)
    {
        m_cumulativeExpiredVolume = 0.0;
        m_initialN2 = 0.0;
        m_BTPSFlag = BTPS_FLAG_DEFAULT;
        return true;
    }
    if ((length != TEST_SPECIFIC_DATA_SIZE_V1 && length != TEST_SPECIFIC_DATA_SIZE) || block == nullptr)
    {
        QVX_REPORT(
            "Invalid FRC Source Data Size.\nnSize: %d\nTest specific data V1: %d\nTest specific data: %d",
            length, TEST_SPECIFIC_DATA_SIZE_V1, TEST_SPECIFIC_DATA_SIZE);
        return false;
    }
    QVXByteReader reader(block, static_cast<size_t>(length));
    double cumulativeExpiredVolume = 0.0;
    double initialN2 = 0.0;
    uint8_t BTPSFlag = BTPS_FLAG_DEFAULT;
    if (!reader.ReadDouble(cumulativeExpiredVolume))
        return false;
    if (length == TEST_SPECIFIC_DATA_SIZE && (!reader.ReadDouble(initialN2) || !reader.ReadByte(BTPSFlag)))
        return false;
    m_cumulativeExpiredVolume = cumulativeExpiredVolume;
    m_initialN2 = initialN2;
    m_BTPSFlag = BTPSFlag;
    return true;
}

void QVXFRCSourceData::WriteTestSpecificData(QVXByteWriter& block) const
{
    block.WriteDouble(m_cumulativeExpiredVolume);
    block.WriteDouble(m_initialN2);
    block.WriteByte(m_BTPSFlag);
}

int16_t QVXFRCSourceData::GetTestSpecificDataSize() const
{
    return TEST_SPECIFIC_DATA_SIZE;
}
