#pragma once

#include "QVXEvent.h"
#include "QVXIOMan.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class IQVXAntStick;
class QVXANTComm;

// Waits of the ANT heart-rate manager, in milliseconds.
struct QVXAntSportTimings
{
    int threadAckMs = 10000;  // the reader thread's acknowledgement
    int responseMs = 15000;   // the stick's response to one command
    int lostSensorMs = 15000; // an unchanged beat count for this long reads as heart rate 0
};

// Heart rate from an ANT+ chest strap, one analog input in beats per minute
// at the sensor's 4 Hz, framed by the base's timer. Its pairing mode
// searches for any heart-rate sensor and keeps its device number in set-up
// entry "PairedDevID".
class QVXAntSportIOMan : public QVXIOMan
{
public:
    using StickMaker = std::function<std::unique_ptr<IQVXAntStick>()>;
    // The ANT+ heart-rate profile.
    static constexpr int LINE_BAUD = 50000;
    static constexpr int DEVICE_TYPE = 120;
    static constexpr int RF_FREQUENCY = 57;
    static constexpr int CHANNEL_PERIOD = 8070;
    static constexpr int INPUT_PERIOD_MS = 250;
    // The machine setting that holds the network key: 16 hexadecimal digits.
    static constexpr const char* NETWORK_KEY_PATH = "SoftWare\\Velorant\\ANT";
    static constexpr const char* NETWORK_KEY_NAME = "NetworkKey";

    // Without a maker the stick is the serial one on the COM port.
    QVXAntSportIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings,
                     StickMaker stickMaker = {}, const QVXAntSportTimings& timings = {});
    ~QVXAntSportIOMan() override;

    bool StartIdle() override;
    void StopIdle() override;
    bool StartSampling() override;
    void StopSampling() override;
    int GetNativeRate() const override { return 4; }
    bool Open() override;
    int GetInputIndex(int channelId) const override;
    int PrepareActiveInputs() override;
    bool ProcessInput(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                      const std::vector<uint8_t>* data) override;
    bool StartPairing() override { return StartIdle(); }
    void StopPairing() override { StopIdle(); }
    // The reader thread finds it; the set-up entry takes it when pairing stops.
    int GetPairedDevice() const override { return m_pairedDevice; }

    bool IsPairing() const { return m_pairing; }
    bool IsReaderRunning() const { return m_readerRunning; }
    // The key from the machine setting; false when it is missing or not 16
    // hexadecimal digits.
    static bool ReadNetworkKey(std::array<uint8_t, 8>& key);

private:
    bool SignalThread();
    bool AwaitThreadAcknowledgement() override;
    bool SignalThreadToggle() override { return SignalThread(); }
    void ThreadProc();
    bool StartSensor();
    void StopSensor(bool& readPending);
    // The bytes of a read added to the record; a whole record is handled.
    // False when no further reads are to start.
    bool AddRecordBytes(int count);

    StickMaker m_stickMaker;
    QVXAntSportTimings m_timings;
    std::unique_ptr<QVXANTComm> m_port;
    std::unique_ptr<std::thread> m_readerThread;
    std::atomic<bool> m_readerRunning{false};
    // One event wakes the reader for its commands and its reads.
    QVXEvent m_wake;
    std::atomic<bool> m_commandPending{false};
    std::atomic<bool> m_exitRequested{false};
    std::atomic<bool> m_pairing{false};
    std::atomic<int> m_pairedDevice{0};
    bool m_running = false;
    int m_recordSize = 0;
    std::vector<uint8_t> m_record;
    int m_got = 0;
    int m_lastBeatCount = -1;
    double m_lastBeatChangeMs = 0.0;
};
