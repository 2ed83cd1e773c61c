/*
 * Keeps a volume-time trace with one 16-bit value beside it, which Clear sets to 0 and the
 * test-specific block carries to and from the blob.
 */
#include "QVXFlowCalSourceData.h"

#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"

QVXFlowCalSourceData::QVXFlowCalSourceData()
{
    QVXFlowCalSourceData::Clear();
}

void QVXFlowCalSourceData::Clear()
{
    QVXSourceData::Clear();
    m_volumeChannelIndex = AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    m_timeChannelIndex = AddChannel(CHAN_Time, 100, true, SAMPLE_WIDTH_16);
    m_calibrationValue = 0;
}

// Block: int16 calibration value, little-endian.
bool QVXFlowCalSourceData::ParseTestSpecificData(const uint8_t* block, int length)
{
    if (length != TEST_SPECIFIC_DATA_SIZE)
    {
        QVX_REPORT("Invalid FlowCalSourceData size.\nnSize: %d\nTestSpecificDataSize: %d", length,
                   TEST_SPECIFIC_DATA_SIZE);
        return false;
    }
    QVXByteReader reader(block, static_cast<size_t>(length));
    // Read into a local first, so a failed read leaves the held calibration value as it was.
    int16_t value = 0;
    if (!reader.ReadInt16(value))
        return false;
    m_calibrationValue = value;
    return true;
}

void QVXFlowCalSourceData::WriteTestSpecificData(QVXByteWriter& block) const
{
    // Writes just the two bytes that GetTestSpecificDataSize announces and ParseTestSpecificData
    // demands.
    block.WriteInt16(m_calibrationValue);
}

int16_t QVXFlowCalSourceData::GetTestSpecificDataSize() const
{
    return TEST_SPECIFIC_DATA_SIZE;
}
