#include "QVXPlethOpenSourceData.h"

QVXPlethOpenSourceData::QVXPlethOpenSourceData()
{
    QVXPlethOpenSourceData::Clear();
}

void QVXPlethOpenSourceData::Clear()
{
    QVXSourceData::Clear();
    m_boxPrChannelIndex = AddChannel(CHAN_BoxPr, 1000, true, SAMPLE_WIDTH_32);
    m_flowChannelIndex = AddChannel(CHAN_Flow, 1000, true, SAMPLE_WIDTH_32);
}
