/*
 * Turns a trace into a tab-separated table, taking the columns from the trace's own channel list,
 * which serves both the header and the rows and so keeps them aligned.
 */
#include "QVXPointsText.h"

#include "QVXFormat.h"
#include "QVXSourceData.h"

#include <algorithm>

std::string QVXPointsText(const QVXSourceData& trace, double volumeShift)
{
    std::vector<CHANNEL_ID> channels;
    trace.GetChannelIDs(channels);
    std::string text = "Index";
    for (CHANNEL_ID channel : channels)
        text += "\t" + GetChannelName(channel);
    text += "\n";

    // A shift of exactly 0 stands for the smallest volume (the first one).
    double volumeReference = volumeShift;
    // The empty check matters because min_element would return end(), which must not be
    // dereferenced. Volumes 2.5 and 3.0 come out as 0.000 and 0.500.
    if (const std::vector<double>* volumes = trace.GetChannelData(CHAN_Volume);
        volumeShift == 0.0 && volumes && !volumes->empty())
        volumeReference = *std::min_element(volumes->begin(), volumes->end());
    for (int point = 0; point < trace.GetTracePointCount(); ++point)
    {
        text += QVXFormat(" %d", point);
        for (CHANNEL_ID channel : channels)
        {
            double value = trace.GetValue(channel, point);
            if (channel == CHAN_Volume)
                value -= volumeReference;
            text += QVXFormat("\t%.3f", value);
        }
        text += "\n";
    }
    return text;
}
