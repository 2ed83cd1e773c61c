/*
 * Detects the phase of the breath from a volume signal, a CO2 signal or both, one sample per
 * update. UpdateFromSources first runs Track on each signal the detect mode uses; Track moves that
 * signal's trigger through the four states and adapts its threshold at the turning points. With
 * one signal the trigger's state becomes the channel's value, while in mode 0 the two states are
 * combined and the previous value is kept where they disagree. The sources have to be assigned and
 * updated before the channel can update, and an optional dump records each sample.
 */
#include "QVXBreathStateChannel.h"

#include "QVXAssert.h"
#include "QVXFormat.h"
#include "QVXLogRing.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const DumpHeader =
    "BrState, CO2%, CO2Peak, CO2Valley, CO2Trig, CO2State, Volume, VolPeak, VolValley, VolTrig, VolState\n";

// Taken by value because sorting must not disturb the swing history, whose order decides which
// swing is dropped next.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Records the swing that ends at a turning point and adapts the threshold.
void RecordSwing(QVXBreathTrigger& trigger)
{
    // Callers record before they overwrite peak or valley, since the swing is the distance between
    // the two old turning points. Example with a fraction of 0.2: the history {1.0} gains a swing
    // of 0.6, the median becomes 0.8 and the threshold falls from 0.2 to 0.16. Rises and falls are
    // both recorded, so five entries span about two and a half breaths.
    trigger.swings.push_back(trigger.peak - trigger.valley);
    while (trigger.swings.size() > static_cast<size_t>(std::max(trigger.historyLength, 1)))
        trigger.swings.erase(trigger.swings.begin());
    trigger.threshold = trigger.fraction * std::abs(Median(trigger.swings));
}

// The minimum swing is a floor for shallow breathing: with a threshold of 0.06 and a minimum of
// 0.1, a rise of 0.08 is still ignored.
bool RisesEnough(const QVXBreathTrigger& trigger, double value)
{
    const double rise = value - trigger.valley;
    return rise >= trigger.minSwing && rise >= trigger.threshold;
}
} // namespace

QVXBreathStateChannel::QVXBreathStateChannel()
{
    // Sets both use flags, which start out false; without this call mode 0 would read the CO2
    // source without tracking it.
    SetDetectMode(0);
    SetValue(StateIns);
    InitVolumeTrigger(m_volumeTrigger);
    InitGasTrigger(m_gasTrigger);
}

QVXBreathStateChannel::~QVXBreathStateChannel()
{
    if (m_dumpFile != nullptr)
        std::fclose(m_dumpFile);
}

void QVXBreathStateChannel::InitVolumeTrigger(QVXBreathTrigger& trigger)
{
    InitTrigger(trigger, 1, 0.1, 1.0, 5, 20.0);
}

void QVXBreathStateChannel::InitGasTrigger(QVXBreathTrigger& trigger)
{
    InitTrigger(trigger, 1, 0.5, 4.0, 5, 20.0);
}

void QVXBreathStateChannel::InitTrigger(QVXBreathTrigger& trigger, int polarity, double minSwing,
                                        double initialSwing, int historyLength, double percent)
{
    trigger.polarity = polarity;
    // DBL_MAX means that no sample has been seen; Track replaces it with the first value.
    trigger.peak = DBL_MAX;
    trigger.valley = DBL_MAX;
    trigger.minSwing = minSwing;
    trigger.swings.assign(1, initialSwing);
    trigger.historyLength = historyLength;
    trigger.fraction = std::abs(percent * 0.01);
    trigger.state = StateIns;
    // The initial swing stands in until real ones are recorded: 20 percent gives a first threshold
    // of 0.2 for volume and 0.8 for CO2.
    trigger.threshold = trigger.fraction * std::abs(initialSwing);
}

bool QVXBreathStateChannel::UsesVolumeTrigger(int mode)
{
    return mode == 0 || mode == 4 || mode == 6 || mode == 7;
}

bool QVXBreathStateChannel::UsesCO2Trigger(int mode)
{
    return mode == 0 || mode == 2 || mode == 3;
}

void QVXBreathStateChannel::SetDetectMode(int mode)
{
    // The mode is kept even when it is unknown. UpdateFromSources then leaves the value alone but
    // still marks the channel as updated.
    m_detectMode = mode;
    m_useVolume = UsesVolumeTrigger(mode);
    m_useGas = UsesCO2Trigger(mode);
    if (!m_useVolume && !m_useGas)
    {
        // Once for each of the two signals it cannot choose.
        QVX_REPORT("Invalid breath detect mode: %d.", mode);
        QVX_REPORT("Invalid breath detect mode: %d.", mode);
    }
}

bool QVXBreathStateChannel::SetMode(int mode)
{
    SetDetectMode(mode);
    return m_useVolume || m_useGas;
}

const char* QVXBreathStateChannel::StateName(int state)
{
    switch (state)
    {
    case StateExp:
        return "Exp";
    case StateEndExp:
        return "EndExp";
    case StateIns:
        return "Ins";
    case StateEndIns:
        return "EndIns";
    default:
        return "?";
    }
}

std::string QVXBreathStateChannel::FormatValue() const
{
    const int width = GetFormatWidth();
    // The width is both minimum and maximum, so columns stay aligned: at width 4, "Exp" is padded
    // on the left and "EndExp" is cut to "EndE".
    return QVXFormat("%*.*s,", width, width, StateName(static_cast<int>(GetValue())));
}

std::string QVXBreathStateChannel::GetCalString() const
{
    return QVXChannel::GetCalString() + QVXFormat(",%2d", m_detectMode);
}

void QVXBreathStateChannel::Reset()
{
    QVXChannel::Reset();
    SetValue(StateIns);
    InitVolumeTrigger(m_volumeTrigger);
    InitGasTrigger(m_gasTrigger);
}

bool QVXBreathStateChannel::SetDumping(bool on)
{
    if (m_dumpFile != nullptr)
        std::fclose(m_dumpFile);
    // Cleared before either return below, so that a closed file is not written to or closed again.
    // Switching on twice starts the file over.
    m_dumpFile = nullptr;
    if (!on)
        return true;
    m_dumpFile = std::fopen(QVXLogFilePath("BRState.txt").c_str(), "w");
    if (m_dumpFile == nullptr)
        return false;
    std::fputs(DumpHeader, m_dumpFile);
    return true;
}

bool QVXBreathStateChannel::Track(QVXBreathTrigger& trigger, QVXChannel* source)
{
    if (source == nullptr)
    {
        QVX_REPORT("No source channel assigned.");
        return false;
    }
    if (!source->IsUpdated())
        return false;
    const double value = source->GetValue();
    if (trigger.peak == DBL_MAX)
        trigger.peak = value;
    if (trigger.valley == DBL_MAX)
        trigger.valley = value;

    const bool rising = trigger.polarity == 1;
    // Worked case for a rising phase 1 with peak 0.5 and threshold 0.2: a value of 0.45 moves Exp
    // to EndExp, 0.35 changes nothing because the fall is only 0.15, and 0.28 completes the turn
    // to Ins and becomes the new valley. A return to 0.5 or more before that goes back to Exp, so
    // a brief dip does not end the phase.
    switch (trigger.state)
    {
    case StateExp:
        if (rising)
        {
            if (value >= trigger.peak)
                trigger.peak = value;
            else
                trigger.state = StateEndExp;
        }
        else if (value > trigger.valley)
            trigger.state = StateEndExp;
        else
            trigger.valley = value;
        break;
    case StateEndExp:
        if (rising)
        {
            if (value >= trigger.peak)
            {
                trigger.peak = value;
                trigger.state = StateExp;
            }
            else if (trigger.peak - value >= trigger.threshold)
            {
                RecordSwing(trigger);
                trigger.valley = value;
                trigger.state = StateIns;
            }
        }
        else if (value > trigger.valley)
        {
            // With polarity 0 the valley closes phase 1, so the stricter rise test guards the step
            // to Ins here instead of the step to Exp.
            if (RisesEnough(trigger, value))
            {
                RecordSwing(trigger);
                trigger.peak = value;
                trigger.state = StateIns;
            }
        }
        else
        {
            trigger.valley = value;
            trigger.state = StateExp;
        }
        break;
    case StateIns:
        if (rising)
        {
            if (value <= trigger.valley)
                trigger.valley = value;
            else
                trigger.state = StateEndIns;
        }
        else if (value >= trigger.peak)
            trigger.peak = value;
        else
            trigger.state = StateEndIns;
        break;
    case StateEndIns:
        if (rising)
        {
            if (value > trigger.valley)
            {
                if (RisesEnough(trigger, value))
                {
                    RecordSwing(trigger);
                    trigger.peak = value;
                    trigger.state = StateExp;
                }
            }
            else
            {
                trigger.valley = value;
                trigger.state = StateIns;
            }
        }
        else if (value >= trigger.peak)
        {
            trigger.peak = value;
            trigger.state = StateIns;
        }
        else if (trigger.peak - value >= trigger.threshold)
        {
            RecordSwing(trigger);
            trigger.valley = value;
            trigger.state = StateExp;
        }
        break;
    default:
        break;
    }
    return true;
}

bool QVXBreathStateChannel::UpdateFromSources()
{
    if (m_useVolume && !Track(m_volumeTrigger, m_volumeSource))
        return false;
    if (m_useGas && !Track(m_gasTrigger, m_gasSource))
        return false;

    if (m_detectMode != 0)
    {
        if (m_useVolume || m_useGas)
            Update(m_useGas ? m_gasTrigger.state : m_volumeTrigger.state);
    }
    else
    {
        const int volumeState = m_volumeTrigger.state;
        const int gasState = m_gasTrigger.state;
        // Mode 0 tracks both signals, and Track has already refused a null source, so the pointer
        // is valid here.
        const double CO2 = m_gasSource->GetValue();
        int state = static_cast<int>(GetValue());
        // Volume proposes a state, and it is adopted only if CO2 fits; otherwise the last value
        // stays. If volume is already in Exp while CO2 is still in Ins, a value of 3 remains 3
        // until CO2 turns. A CO2 trigger in EndExp still confirms Exp while the reading is at
        // least a threshold above the valley: 4.5 against a valley of 0.2 and a threshold of 0.8
        // passes. The Ins case mirrors this, measured down from the peak.
        switch (volumeState)
        {
        case StateExp:
            if (gasState == StateExp ||
                (gasState == StateEndExp && CO2 - m_gasTrigger.valley >= m_gasTrigger.threshold))
                state = StateExp;
            break;
        case StateEndExp:
            if (gasState == StateEndExp || gasState == StateIns)
                state = StateEndExp;
            break;
        case StateIns:
            if (gasState == StateIns ||
                (gasState == StateEndIns && m_gasTrigger.peak - CO2 >= m_gasTrigger.threshold))
                state = StateIns;
            break;
        case StateEndIns:
            if (gasState == StateExp || gasState == StateEndIns)
                state = StateEndIns;
            break;
        default:
            break;
        }
        SetValue(state);
    }
    // Written after the value is set, so the line shows the state decided for this sample.
    if (m_dumpFile != nullptr)
        WriteDumpLine();
    SetUpdated(true);
    return true;
}

void QVXBreathStateChannel::WriteDumpLine()
{
    // A mode that follows one signal can run with the other source unassigned, so a missing one is
    // written as 0.
    const double CO2 = m_gasSource != nullptr ? m_gasSource->GetValue() : 0.0;
    const double volume = m_volumeSource != nullptr ? m_volumeSource->GetValue() : 0.0;
    std::fputs(QVXFormat("%s %.3f, %.3f, %.3f, %.3f, %s %.3f, %.3f, %.3f, %.3f, %s\n", FormatValue().c_str(),
                         CO2, m_gasTrigger.peak, m_gasTrigger.valley, m_gasTrigger.threshold,
                         StateName(m_gasTrigger.state), volume, m_volumeTrigger.peak, m_volumeTrigger.valley,
                         m_volumeTrigger.threshold, StateName(m_volumeTrigger.state))
                   .c_str(),
               m_dumpFile);
}
