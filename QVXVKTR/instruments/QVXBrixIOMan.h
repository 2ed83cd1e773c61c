#pragma once

#include "QVXEvent.h"
#include "QVXIOMan.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QVXSerialComm;

// Waits of the Brix manager, in milliseconds.
struct QVXBrixTimings
{
    int portSettleMs = 1800;       // after the port opens
    int setupSettleMs = 250;       // after the line settings
    int byteTimeoutMs = 1000;      // each byte of a frame
    int threadAckMs = 10000;       // the reader thread's acknowledgement
    int zeroFlowMs = 1000;         // oscillation off around a zero-flow action
    int testResultsDelayMs = 5000; // before the test results are asked for
    int outputInputWaitMs = 500;   // for the stream to come back after an output write
};

// The Brix oscillation instrument: flow and mouth pressure streamed at
// 125 samples per second over a framed binary protocol (run-length encoded
// messages cut into checksummed frames of at most 80 bytes, each data frame
// acknowledged), an oscillation signal output, and calibration and test runs
// of its own.
class QVXBrixIOMan : public QVXIOMan
{
public:
    // Frame types (bits 5-7 of a long frame's second byte).
    static constexpr int FRAME_DATA = 0x20;
    static constexpr int FRAME_FIRST_DATA = 0xA0;
    static constexpr int FRAME_ACK = 0x40;
    static constexpr int FRAME_NAK = 0x60;
    static constexpr int FRAME_RESET = 0x80;
    static constexpr int FRAME_SHORT = 255;
    static constexpr int MAX_FRAME_DATA = 80;
    static constexpr int INPUT_PERIOD_MS = 8;
    static constexpr int SAMPLES_PER_STREAM_REQUEST = 1092;

    QVXBrixIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings,
                 const QVXBrixTimings& timings = {});
    ~QVXBrixIOMan() override;

    bool StartSampling() override;
    void StopSampling() override;
    int GetNativeRate() const override;
    bool Open() override;
    int GetSwitchOutputIndex(int switchId) const override;
    bool SetSwitchOutput(int index, bool on) override;
    bool GetSwitchOutput(int index) const override;
    int GetInputIndex(int channelId) const override;
    void SetupOutputs() override;
    bool WriteOutput(int output) override;
    std::string GetProductCode() const;

    // Replaces the device path the COM number maps to (a simulated
    // instrument, a path found elsewhere).
    void SetDevicePath(const std::string& path);

    // The protocol's codec.
    static uint8_t CheckByte(const uint8_t* bytes, int count);
    static std::vector<uint8_t> EncodeRunLength(const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> DecodeRunLength(const std::vector<uint8_t>& bytes);
    // The message header (4, payload length) before the payload.
    static std::vector<uint8_t> WrapMessage(const std::vector<uint8_t>& payload);
    // Where the frames of an encoded message end: at most 80 bytes each,
    // never between an escape byte and the byte it escapes.
    static std::vector<size_t> FrameEnds(const std::vector<uint8_t>& encoded);
    // A short sample frame's two 12-bit values.
    static void DecodeSample(int code, const std::vector<uint8_t>& data, int& pressureCode, int& flowCode);

    bool TransmitFrame(int type, bool last, const std::vector<uint8_t>& data);
    bool ReadFrame(int& type, int& code, bool& last, std::vector<uint8_t>& data);
    bool ReceiveFrame(uint8_t header, int& type, int& code, bool& last, std::vector<uint8_t>& data);
    bool SendMessage(const std::vector<uint8_t>& payload);
    bool ReceiveMessage(std::vector<uint8_t>& payload);
    bool ProcessSample(int code, const std::vector<uint8_t>& data);
    bool ReadIdentity();
    bool ReadCalibration();
    bool ReadTestResults();

private:
    // Tells the thread to stream or to stand idle, and waits for its word.
    bool SignalReaderThread(bool stream);
    bool AwaitThreadAcknowledgement() override;
    bool SignalThreadToggle() override { return SignalReaderThread(false); }
    // A calibration or test run's results, read from the instrument.
    void FinishStop() override;
    void ThreadProc();
    // One header byte of the stream; false when the stream must stop.
    bool HandleStreamByte(uint8_t header);
    bool AfterStreamSample();
    void StopStreamAfterFailure();
    bool SendClock();
    bool RunZeroFlow();
    void Wait(int ms);
    bool ReadBytes(uint8_t* buffer, int count);

    QVXBrixTimings m_timings;
    std::unique_ptr<QVXSerialComm> m_port;
    std::unique_ptr<std::thread> m_readerThread;
    // The reader thread waits on one event for both its toggle and its read.
    QVXEvent m_wake;
    std::atomic<bool> m_toggleRequested{false};
    std::atomic<bool> m_streamWanted{false};
    std::atomic<bool> m_threadExit{false};
    std::atomic<bool> m_oscillationOn{false};
    int m_samplingMode = 0;
    int m_frameSequence = 1;
    std::string m_productText;
    std::vector<uint8_t> m_lastSample;
    int m_lastSampleCode = 0;
};
