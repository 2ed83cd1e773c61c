#pragma once

#include "QVXChannel.h"

#include <cstdio>
#include <string>
#include <vector>

// Follows one signal (volume or CO2) through the phases of a breath. A
// change toward the rising phase needs the minimum swing and the threshold,
// a change toward the falling phase the threshold only; the threshold is a
// fraction of the median of the last swings, so it adapts to the breathing.
struct QVXBreathTrigger
{
    // 1: phase 1 is the rising phase; 0: phase 1 is the falling phase.
    int polarity = 1;
    double peak = DBL_MAX;
    double valley = DBL_MAX;
    double minSwing = 0.0;
    int state = 3;
    std::vector<double> swings;
    int historyLength = 0;
    double fraction = 0.0;
    double threshold = 0.0;
};

// The phase of the current breath, detected sample by sample from a volume
// signal, a CO2 signal or both, by the breath detect mode:
//   0 volume leads and CO2 confirms; 2, 3 CO2 alone; 4, 6, 7 volume alone.
// The value is the state: 1 "Exp" (the tracked signal rising), 2 "EndExp",
// 3 "Ins" (falling), 4 "EndIns".
class QVXBreathStateChannel : public QVXChannel
{
public:
    static constexpr int StateExp = 1;
    static constexpr int StateEndExp = 2;
    static constexpr int StateIns = 3;
    static constexpr int StateEndIns = 4;

    QVXBreathStateChannel();
    ~QVXBreathStateChannel() override;

    // Stores the mode; an unknown one is reported and tracks nothing.
    void SetDetectMode(int mode);
    int GetDetectMode() const { return m_detectMode; }
    // The mode as the analyzer's wiring sets it; false for a mode that
    // tracks nothing.
    bool SetMode(int mode);
    static bool UsesVolumeTrigger(int mode);
    static bool UsesCO2Trigger(int mode);

    static void InitTrigger(QVXBreathTrigger& trigger, int polarity, double minSwing, double initialSwing,
                            int historyLength, double percent);

    std::string FormatValue() const override;
    std::string GetCalString() const override;
    // The base reset, state 3 and both triggers as at construction.
    void Reset() override;
    bool UpdateFromSources() override;

    // The signals followed; not owned.
    QVXChannel* GetVolumeSource() const { return m_volumeSource; }
    void SetVolumeSource(QVXChannel* source) { m_volumeSource = source; }
    QVXChannel* GetGasSource() const { return m_gasSource; }
    void SetGasSource(QVXChannel* source) { m_gasSource = source; }
    // The same under the names the device wiring uses.
    QVXChannel* GetVolumeTrigger() const { return m_volumeSource; }
    void SetVolumeTrigger(QVXChannel* source) { m_volumeSource = source; }
    QVXChannel* GetCO2Trigger() const { return m_gasSource; }
    void SetCO2Trigger(QVXChannel* source) { m_gasSource = source; }

    const QVXBreathTrigger& GetVolumeTriggerState() const { return m_volumeTrigger; }
    const QVXBreathTrigger& GetGasTriggerState() const { return m_gasTrigger; }
    bool UsesVolume() const { return m_useVolume; }
    bool UsesGas() const { return m_useGas; }

    // The per-sample dump, off unless asked for; it goes to "BRState.txt"
    // in the log folder.
    bool SetDumping(bool on);

    static const char* StateName(int state);

private:
    static void InitVolumeTrigger(QVXBreathTrigger& trigger);
    static void InitGasTrigger(QVXBreathTrigger& trigger);
    // One sample of the trigger's source; false when there is none yet.
    static bool Track(QVXBreathTrigger& trigger, QVXChannel* source);
    void WriteDumpLine();

    bool m_useVolume = false;
    bool m_useGas = false;
    std::FILE* m_dumpFile = nullptr;
    QVXChannel* m_volumeSource = nullptr;
    QVXChannel* m_gasSource = nullptr;
    int m_detectMode = 0;
    QVXBreathTrigger m_volumeTrigger;
    QVXBreathTrigger m_gasTrigger;
};
