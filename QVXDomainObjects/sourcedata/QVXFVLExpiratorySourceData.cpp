/*
 * Clear, which the constructor also runs, declares volume, time and flow anew; their indices are
 * not kept.
 */
#include "QVXFVLExpiratorySourceData.h"

QVXFVLExpiratorySourceData::QVXFVLExpiratorySourceData()
{
    QVXFVLExpiratorySourceData::Clear();
}

void QVXFVLExpiratorySourceData::Clear()
{
    QVXSourceData::Clear();
    AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    AddChannel(CHAN_Time, 200, true, SAMPLE_WIDTH_16);
    AddChannel(CHAN_Flow, 1000, true, SAMPLE_WIDTH_16);
}
