#pragma once

#include "QVXVKTRDefs.h"

#include <vector>

// What a test screen offers a controller that reports to it directly: the
// status pairs, each sample record and a chance to take the operator's
// input. The screen derives from it; the base bodies ignore everything.
//
// The controller calls these on the thread it acquires on, which is a
// worker thread in the programs: a screen hands them on as queued signals
// and sends the operator's Stop as a thread command instead of answering.
class QVXTestInterface
{
public:
    // OnSample answers: go on, operator stopped (the effort is built),
    // start the acquisition over, stop without an effort.
    static constexpr int SAMPLE_GO_ON = 0;
    static constexpr int SAMPLE_STOP = 1;
    static constexpr int SAMPLE_RESTART = 2;
    static constexpr int SAMPLE_DISCARD = 3;

    QVXTestInterface() = default;
    virtual ~QVXTestInterface() = default;

    virtual void OnStatus(int code, int parameter);
    // One value per channel of the channel list, in list order.
    virtual int OnSample(const std::vector<double>& record);
    virtual int PumpMessages();
    // The acquisition started on the controller's worker thread has ended
    // with Acquire's result; the screen may re-arm now.
    virtual void OnAcquisitionEnded(bool result);

    // Empties the list and appends the ids in order.
    void SetChannelList(const std::vector<CHANNEL_ID>& channels);
    const std::vector<CHANNEL_ID>& GetChannelList() const { return m_channelList; }

private:
    std::vector<CHANNEL_ID> m_channelList;
};
