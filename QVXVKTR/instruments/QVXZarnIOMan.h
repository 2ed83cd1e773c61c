#pragma once

#include "QVXSerialIOMan.h"

#include <atomic>
#include <string>
#include <vector>

// Waits and bounds of the Zarn manager, in milliseconds and presses.
struct QVXZarnTimings
{
    int keyReplyMs = 2000;    // the screen that answers a key
    int autoCalMs = 60000;    // the automatic calibration's results
    int frameGapMs = 250;     // a silent unit repeats its last values this often
    int measureWaitMs = 1000; // after the calibration menu at measurement start
    int threadAckMs = 20000;  // the reader thread's acknowledgement
    int maxLeavePresses = 10; // "E" presses at measurement start before the start fails
};

// The Zarn portable metabolic unit, driven through its keypad: single
// characters go out as key presses and the unit's 80-character screen
// comes back framed by "{" and "}". Its values are read off the screens
// and records it shows while measuring.
class QVXZarnIOMan : public QVXSerialIOMan
{
public:
    static constexpr int SCREEN_BYTES = 82;
    static constexpr int RECORD_BYTES = 120;

    QVXZarnIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings,
                 const QVXZarnTimings& timings = {});
    ~QVXZarnIOMan() override;

    bool StartSampling() override;
    void StopSampling() override;
    bool Open() override;
    int GetNativeRate() const override { return QVXIOMan::GetNativeRate(); }
    int GetSwitchOutputIndex(int switchId) const override;
    bool SetSwitchOutput(int index, bool on) override;
    int GetInputIndex(int channelId) const override;
    bool WriteHardwareSetup() override;

    // One record or screen as the unit streams it, by the sampling mode.
    void ParseRecord(const std::vector<uint8_t>& record);
    // The decimal number that starts at the offset (blanks skipped first);
    // 0 when there is none.
    static double NumberAt(const std::string& text, size_t offset);
    const std::string& GetScreen() const { return m_screen; }

private:
    void SetupDefaults();
    int GetSamplingMode() const;
    // Sends one key; reads the reply when one is expected.
    int PressKey(char key, int replyLength = SCREEN_BYTES, int terminator = QVXComm::NoTerminator,
                 int timeoutMs = -1);
    bool RunAutoCalibration();
    int ReadAutoCalResults();
    void ParseAutoCalValues(const std::string& text);
    void PublishRecordFrames();
    void ThreadProc() override;
    // The stream has ended: the next start measures unless told otherwise.
    void FinishStop() override;

    QVXZarnTimings m_timings;
    std::string m_screen;
    std::atomic<int> m_recordLength{RECORD_BYTES};
};
