#pragma once

#include "QVXIOMan.h"
#include "QVXIOManFactory.h"

#include <atomic>
#include <functional>
#include <map>
#include <vector>

// A simulated instrument for the tests: named inputs, switches and outputs
// as configured, frames from a generator that the test pushes, and its frames
// recorded into and played back from a record/playback file as I/O events.
struct QVXSimConfig
{
    int inputCount = 8;
    std::map<int, int> channelSlots;  // CHANNEL_ID -> input slot
    std::map<int, int> switchOutputs; // IO_SWITCH_ID -> output index
    std::map<int, int> dacOutputs;    // OUTPUT_CHANNEL_ID -> analog output index
    std::array<bool, 3> envSensors{};
    int nativeRate = 100;
    bool knowsPowerOnTime = false;
    bool failStart = false;
    double temperature = 21.0;
    double pressure = 750.0;
    double humidity = 40.0;
    // Frames made on demand when a wait finds none while sampling (an
    // instrument that streams), at most autoFrameLimit in all (-1: no limit).
    int autoFrames = 0;
    int autoFrameLimit = -1;
};

class QVXSimIOMan : public QVXIOMan
{
public:
    using Generator = std::function<double(int frame, int slot)>;

    QVXSimIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup, QVXSimConfig config);

    bool Open() override;
    int GetInputIndex(int channelId) const override;
    int GetSwitchOutputIndex(int switchId) const override;
    bool GetSwitchOutput(int index) const override;
    bool SetSwitchOutput(int index, bool on) override;
    bool HasEnvSensor(int kind) const override;
    bool ReadEnvironment(double& temperature, double& pressure, double& humidity) override;
    int GetNativeRate() const override { return m_config.nativeRate; }
    bool StartSampling() override;
    void StopSampling() override;
    bool ProcessInput(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                      const std::vector<uint8_t>* data) override;
    // Streams frames on demand when a wait finds none (autoFrames).
    int WaitForData(int timeoutMs, int fillFrames) override;

    // The instrument sends its next messages, one frame each, all at once.
    void Generate(int count);
    void SetGenerator(Generator generator) { m_generator = std::move(generator); }
    // Frames made so far.
    int GetFrameNumber() const { return m_frameNumber; }
    // Frames made and handed to the device (a batch is handed over whole).
    int GetFramesPublished() const { return m_framesPublished; }
    void ConfigureAnalogOutput(int index, double minimum, double maximum)
    {
        ConfigureOutput(index, minimum, maximum, 12);
    }

    int environmentReads = 0;
    int startCount = 0;
    std::vector<std::pair<int, double>> outputWrites;
    std::vector<std::pair<int, bool>> switchWrites;

protected:
    bool WriteOutput(int output) override;

private:
    QVXSimConfig m_config;
    Generator m_generator;
    // Read by tests while the sampling thread makes frames.
    std::atomic<int> m_frameNumber{0};
    std::atomic<int> m_framesPublished{0};
    int m_autoFramesMade = 0;
    // Set by tests from the sampling thread, read by the boss from others.
    std::array<std::atomic<bool>, 40> m_outputStates{};
    // While Generate runs, decoded frames wait here to be published together.
    bool m_batching = false;
    std::vector<Frame> m_batch;
};

// Registers simulated managers under class names for the life of a test.
class QVXSimIOManScope
{
public:
    QVXSimIOManScope(const std::vector<std::string>& classNames, QVXSimConfig config);
    ~QVXSimIOManScope();
    // The managers made so far, by device index (the last made wins).
    std::map<int, QVXSimIOMan*> made;

private:
    std::vector<std::string> m_names;
    // The makers the scope stands in for, restored when it ends.
    std::map<std::string, QVXIOManMaker> m_previous;
};
