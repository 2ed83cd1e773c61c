/*
 * Sets up a trace of box and mouth pressure; construction runs Clear, which also readies the
 * object for reuse.
 */
#include "QVXPlethClosedSourceData.h"

QVXPlethClosedSourceData::QVXPlethClosedSourceData()
{
    QVXPlethClosedSourceData::Clear();
}

void QVXPlethClosedSourceData::Clear()
{
    QVXSourceData::Clear();
    m_boxPrChannelIndex = AddChannel(CHAN_BoxPr, 1000, true, SAMPLE_WIDTH_32);
    m_mouthPrChannelIndex = AddChannel(CHAN_MouthPr, 1000, true, SAMPLE_WIDTH_32);
}
