#pragma once

#include "QVXFlowChannel.h"
#include "QVXFlowVoltsChannel.h"
#include "QVXIntegralChannel.h"
#include "QVXSqrtChannel.h"
#include "QVXTimeChannel.h"
#include "QVXVKTR.h"

#include <array>

// A test fixture carrying up to eight flow transducers. For each it builds,
// on request, the chain from the raw low-flow volts to flow and volume; the
// ZeroFlow switch zeroes all eight in software.
class QVXPelkVKTR : public QVXVKTR
{
public:
    static constexpr int TRANSDUCER_COUNT = 8;
    // Channel ids of one transducer, from the instrument's volts to volume.
    enum Column
    {
        LOW_FLOW_VOLTS,
        ZERO,
        SQRT,
        FLOW_VOLTS,
        FLOW,
        VOLUME,
        COLUMN_COUNT
    };
    static int ChannelIdOf(int transducer, Column column);

    QVXPelkVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex);
    ~QVXPelkVKTR() override;

    void AfterConnect() override;
    bool ActivateChannel(int channelId) override;
    bool SetSwitch(int switchId, bool on) override;

    // Wiring of transducer index 0..7.
    bool WireZero(int index);
    bool WireSqrt(int index);
    bool WireFlowVolts(int index);
    bool WireFlow(int index);
    bool WireVolume(int index);

private:
    struct Transducer
    {
        QVXChannel zero;
        QVXSqrtChannel sqrt;
        QVXFlowVoltsChannel flowVolts;
        QVXFlowChannel flow;
        QVXIntegralChannel volume;
    };

    bool CheckIndex(int index) const;
    // The transducer and column of an id of the table; false for others.
    static bool Locate(int channelId, int& index, Column& column);
    bool ZeroTransducers();

    QVXTimeChannel m_timeChannel;
    std::array<Transducer, TRANSDUCER_COUNT> m_transducers;
};
