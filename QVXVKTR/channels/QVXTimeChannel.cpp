/*
 * Turns the update count into seconds without a source: 250 updates at 100 Hz give 2.5.
 */
#include "QVXTimeChannel.h"

QVXTimeChannel::~QVXTimeChannel() = default;

QVXTimeChannel::QVXTimeChannel()
{
    SetFormatPrecision(4);
}

bool QVXTimeChannel::UpdateFromSources()
{
    int frequency = GetSampleFrequency();
    Update(frequency > 0 ? double(GetUpdateCount()) / frequency : 0.0);
    return true;
}
