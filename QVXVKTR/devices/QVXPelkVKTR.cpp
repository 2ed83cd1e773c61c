/*
 * Builds the chain of derived flow channels for eight transducers on request and can re-zero them
 * in software. ActivateChannel looks an id up in the id table, activates the column before it by
 * recursion, then calls the matching Wire method, so asking for a volume brings up all six
 * columns. AfterConnect must first have entered the derived channels in the base's channel table.
 * ZeroTransducers borrows the same channels for a short sampling run, stores the measured offsets
 * and puts the earlier set of active channels back.
 */
#include "QVXPelkVKTR.h"

#include "QVXAssert.h"
#include "QVXSqrtTable.h"

namespace
{
constexpr int WAIT_MS = 1000;

// Transducer 1 uses the analyzer's names; 2..8 have ids of their own.
constexpr int FIRST_IDS[QVXPelkVKTR::COLUMN_COUNT] = {CHAN_LoFlowV, CHAN_LoFlowZeroV, CHAN_LoSqrtFlow,
                                                      CHAN_FlowV,   CHAN_Flow,        CHAN_Volume};
// Ids of index 1, from which ChannelIdOf counts up, so each base needs seven consecutive ids of
// its own: 215 covers 215 to 221.
constexpr int OTHER_BASE[QVXPelkVKTR::COLUMN_COUNT] = {CHAN_LoFlow2V, CHAN_LoFlow2ZeroV, 215,
                                                       CHAN_Flow2V,   CHAN_Flow2,        CHAN_Volume2};

struct SqrtSetting
{
    double gain;
    double threshold;
};

// A type that is not listed gets gain 1.0 and threshold 0.0 instead of an error, so wiring still
// succeeds.
SqrtSetting SqrtSettingFor(int transducerType)
{
    switch (transducerType)
    {
    case 0:
    case 1:
        return {0.461, 0.006};
    case 2:
        return {1.2828, 0.003};
    case 3:
        return {6.327645, 0.006};
    default:
        return {1.0, 0.0};
    }
}
} // namespace

// Gives 0 for a bad index or column, an id SetTableChannel ignores. Index 3 with SQRT gives 215 +
// 3 - 1 = 217.
int QVXPelkVKTR::ChannelIdOf(int transducer, Column column)
{
    if (transducer < 0 || transducer >= TRANSDUCER_COUNT || column < 0 || column >= COLUMN_COUNT)
        return 0;
    return transducer == 0 ? FIRST_IDS[column] : OTHER_BASE[column] + transducer - 1;
}

// Searches by calling ChannelIdOf for each pair, so the two directions cannot disagree. The
// outputs stay untouched when it returns false.
bool QVXPelkVKTR::Locate(int channelId, int& index, Column& column)
{
    for (int k = 0; k < TRANSDUCER_COUNT; ++k)
        for (int c = 0; c < COLUMN_COUNT; ++c)
            if (ChannelIdOf(k, Column(c)) == channelId)
            {
                index = k;
                column = Column(c);
                return true;
            }
    return false;
}

QVXPelkVKTR::QVXPelkVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex)
    : QVXVKTR(hwType, port, deviceIndex)
{
    CreateIOMan("QVXDKTRIOMan");
    // The same segment number that StoreRegistry passes when it writes the hardware setup.
    GetHwSetupSettings().SetEntrySegment(HWS_FlowXDucerType, 1);
    // Needs the I/O manager made above: without one the base's AfterConnect returns before it
    // fills the table.
    AfterConnect();
}

QVXPelkVKTR::~QVXPelkVKTR()
{
    DeleteIOMan();
}

// The base call comes first because it rebuilds the whole table and would wipe entries made here.
// LOW_FLOW_VOLTS is not entered, since the base already maps it to the instrument's input.
void QVXPelkVKTR::AfterConnect()
{
    QVXVKTR::AfterConnect();
    OfferTimeChannel(&m_timeChannel);
    for (int k = 0; k < TRANSDUCER_COUNT; ++k)
    {
        Transducer& t = m_transducers[size_t(k)];
        SetTableChannel(ChannelIdOf(k, ZERO), &t.zero);
        SetTableChannel(ChannelIdOf(k, SQRT), &t.sqrt);
        SetTableChannel(ChannelIdOf(k, FLOW_VOLTS), &t.flowVolts);
        SetTableChannel(ChannelIdOf(k, FLOW), &t.flow);
        SetTableChannel(ChannelIdOf(k, VOLUME), &t.volume);
    }
    // The base offers a switch by its output on the I/O manager; this one is carried out by
    // SetSwitch, so it is offered here.
    Capabilities().SetSwitch(IOSW_ZeroFlow, true);
}

// An active channel counts as success, which lets several requests share the lower columns. After
// a failure the columns already activated stay active.
bool QVXPelkVKTR::ActivateChannel(int channelId)
{
    QVXChannel* channel = GetChannel(channelId);
    if (channel == nullptr)
        return false;
    if (channel->IsActive())
        return true;
    channel->Reset();
    bool activated = false;
    int index = 0;
    Column column = ZERO;
    if ((channelId & RAW_INPUT_CHANNEL_FLAG) != 0 || channelId == CHAN_Time)
        activated = channelId == CHAN_Time || ActivateVChan(channelId) != nullptr;
    else if (!Locate(channelId, index, column))
    {
        QVX_REPORT("Invalid channel ID: %d.", channelId);
        return false;
    }
    else if (column == LOW_FLOW_VOLTS)
        activated = ActivateVChan(channelId) != nullptr;
    else if (ActivateChannel(ChannelIdOf(index, Column(column - 1))))
    {
        switch (column)
        {
        case ZERO:
            activated = WireZero(index);
            break;
        case SQRT:
            activated = WireSqrt(index);
            break;
        case FLOW_VOLTS:
            activated = WireFlowVolts(index);
            break;
        case FLOW:
            activated = WireFlow(index);
            break;
        default:
            activated = WireVolume(index);
            break;
        }
    }
    if (activated)
        channel->SetActive(true);
    return activated;
}

// The Wire methods are public, so each one checks its index here before it touches the array.
bool QVXPelkVKTR::CheckIndex(int index) const
{
    if (index >= 0 && index < TRANSDUCER_COUNT)
        return true;
    QVX_REPORT("Invalid flow transducer index: %d.", index);
    return false;
}

bool QVXPelkVKTR::WireZero(int index)
{
    if (!CheckIndex(index))
        return false;
    Transducer& t = m_transducers[size_t(index)];
    int zeroId = ChannelIdOf(index, ZERO);
    if (!LinkSource(&t.zero, ChannelIdOf(index, LOW_FLOW_VOLTS), zeroId))
        return false;
    // Must follow LinkSource, which loads the stored gains: the first transducer takes its gain
    // from the transducer type, the others keep the stored ones.
    if (index == 0)
    {
        int kind = GetDevSpecInt(HWS_FlowXDucerType);
        t.zero.SetGain(kind == 2 || kind == 3 ? 1.2121212121212122 : 1.0);
    }
    return true;
}

// Sets its source directly, without the active check of LinkSource, and relies on ActivateChannel
// for the order. One type setting serves all eight: type 2 gives gain 1.2828 and threshold 0.003.
bool QVXPelkVKTR::WireSqrt(int index)
{
    if (!CheckIndex(index))
        return false;
    Transducer& t = m_transducers[size_t(index)];
    t.sqrt.SetSource(&t.zero);
    SqrtSetting setting = SqrtSettingFor(GetDevSpecInt(HWS_FlowXDucerType));
    t.sqrt.SetGain(setting.gain);
    t.sqrt.SetThreshold(setting.threshold);
    return true;
}

bool QVXPelkVKTR::WireFlowVolts(int index)
{
    if (!CheckIndex(index))
        return false;
    Transducer& t = m_transducers[size_t(index)];
    t.flowVolts.SetSource(&t.zero);
    // Low flow is taken from the zeroed volts and high flow from the square-root channel, so both
    // must be up to date first.
    t.flowVolts.SetLoFlowSource(&t.zero);
    t.flowVolts.SetHiFlowSource(&t.sqrt);
    t.flowVolts.SetThirdSource(nullptr);
    t.flowVolts.SetGain(1.2);
    return true;
}

bool QVXPelkVKTR::WireFlow(int index)
{
    if (!CheckIndex(index))
        return false;
    Transducer& t = m_transducers[size_t(index)];
    t.flow.SetSource(&t.flowVolts);
    QVXChanModel model;
    QVXSqrtTable().FillChanModel(model);
    t.flow.SetModel(model);
    t.flow.SetNoiseGate(true);
    t.flow.SetGateParameter(300);
    t.flow.SetGain(1.88);
    return true;
}

// Passes its own id as calibration id, so a stored offset and gains for the volume are applied,
// unlike in WireFlow.
bool QVXPelkVKTR::WireVolume(int index)
{
    if (!CheckIndex(index))
        return false;
    int volumeId = ChannelIdOf(index, VOLUME);
    return LinkSource(&m_transducers[size_t(index)].volume, ChannelIdOf(index, FLOW), volumeId);
}

// ZeroFlow acts as a push button: on runs the zeroing and blocks until it ends, off does nothing
// and succeeds.
bool QVXPelkVKTR::SetSwitch(int switchId, bool on)
{
    if (switchId != IOSW_ZeroFlow)
        return QVXVKTR::SetSwitch(switchId, on);
    if (!on)
        return true;
    bool zeroed = ZeroTransducers();
    GetIOSwitchSettings().SetSwitchTime(IOSW_ZeroFlow, Now());
    return zeroed;
}

// Averages each raw input over three seconds and makes the mean the zero channel's offset. At 100
// Hz it skips 25 frames, then sums 300.
bool QVXPelkVKTR::ZeroTransducers()
{
    if (!RequireIOMan())
        return false;
    const int frequency = GetSampleFrequency();
    const double elapsed = m_timeChannel.GetValue();
    DeactivateChannels();
    // Each exit after DeactivateChannels must pass through here, or the caller's channels stay
    // off. Volumes restart, while the time channel continues from the elapsed value read above.
    auto finish = [&](bool result)
    {
        for (Transducer& t : m_transducers)
            t.volume.Reset();
        m_timeChannel.Reset();
        m_timeChannel.SetPostOffset(elapsed);
        RestoreActiveChannels();
        SetSampleFrequency(frequency);
        return result;
    };
    for (int k = 0; k < TRANSDUCER_COUNT; ++k)
        if (!ActivateChannel(ChannelIdOf(k, LOW_FLOW_VOLTS)))
            return finish(false);
    const int rate = GetDeviceSampleRate();
    SetSampleFrequency(rate);
    if (rate <= 0)
        return finish(false);
    if (!StartSamplingHere() || !SkipFrames(rate / 4, WAIT_MS))
    {
        StopSampling();
        return finish(false);
    }
    std::array<double, TRANSDUCER_COUNT> sums{};
    const int frames = 3 * rate;
    for (int frame = 0; frame < frames; ++frame)
    {
        if (WaitForDataReady(WAIT_MS, 0) < 1 || !UpdateChannels())
        {
            StopSampling();
            return finish(false);
        }
        // Values are read before DataAcknowledged, which gives the frame up.
        for (int k = 0; k < TRANSDUCER_COUNT; ++k)
            sums[size_t(k)] += GetChannel(ChannelIdOf(k, LOW_FLOW_VOLTS))->GetValue();
        DataAcknowledged();
    }
    StopSampling();
    for (int k = 0; k < TRANSDUCER_COUNT; ++k)
    {
        double mean = sums[size_t(k)] / frames;
        int zeroId = ChannelIdOf(k, ZERO);
        double offset = 0.0, delay = 0.0;
        std::vector<double> gains;
        // Gains and delay are read first so that storing the mean changes the offset alone.
        GetChannelCal(zeroId, offset, gains, delay);
        SetChannelCal(zeroId, mean, gains, delay);
        // The live channel needs the offset too, because restoring the active flags does not
        // reload calibration.
        m_transducers[size_t(k)].zero.SetOffset(mean);
    }
    return finish(true);
}
