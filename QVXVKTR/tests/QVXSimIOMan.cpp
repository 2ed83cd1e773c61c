/*
 * Simulates an instrument whose frames come from a generator function instead of a device.
 * Generate packs the values into message bytes and passes them to ProcessData, so they take the
 * base class's input path; ProcessInput decodes them again and the batch is published whole.
 * WaitForData can call Generate itself to act as a streaming instrument. The scope class puts such
 * managers into the factory in place of the registered ones and restores those when it ends.
 */
#include "QVXSimIOMan.h"

#include "QVXBytePacking.h"
#include "QVXKRPFile.h"
#include "QVXVKTRDefs.h"

#include <algorithm>

QVXSimIOMan::QVXSimIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup,
                         QVXSimConfig config)
    : QVXIOMan(deviceIndex, hwType, comPort, setup), m_config(std::move(config))
{
    SetNumAnalogInputs(m_config.inputCount);
    SetNumSwitchOutputs(int(m_config.switchOutputs.size()));
    int outputs = 0;
    for (const auto& [outputId, output] : m_config.dacOutputs)
    {
        SetDacMap(outputId, output);
        // The number of outputs follows the highest index, not the number of entries: outputs
        // mapped to 0 and 2 make three.
        outputs = std::max(outputs, output + 1);
    }
    SetNumAnalogOutputs(outputs);
    if (m_config.knowsPowerOnTime)
        SetDevOnTime(std::chrono::system_clock::time_point{});
    // Default values tell frame and slot apart: frame 5 of slot 3 reads 3.05.
    m_generator = [](int frame, int slot) { return frame * 0.01 + slot; };
}

bool QVXSimIOMan::Open()
{
    SetConnected(true);
    return true;
}

int QVXSimIOMan::GetInputIndex(int channelId) const
{
    // A configured slot takes precedence; channels not configured keep the base class's mapping.
    auto found = m_config.channelSlots.find(channelId);
    if (found != m_config.channelSlots.end())
        return found->second;
    return QVXIOMan::GetInputIndex(channelId);
}

int QVXSimIOMan::GetSwitchOutputIndex(int switchId) const
{
    auto found = m_config.switchOutputs.find(switchId);
    if (found != m_config.switchOutputs.end())
        return found->second;
    return QVXIOMan::GetSwitchOutputIndex(switchId);
}

bool QVXSimIOMan::GetSwitchOutput(int index) const
{
    return index >= 0 && index < 40 && m_outputStates[size_t(index)];
}

bool QVXSimIOMan::SetSwitchOutput(int index, bool on)
{
    if (index < 0 || index >= 40)
        return false;
    m_outputStates[size_t(index)] = on;
    // Only accepted writes are recorded; an index outside 0 to 39 leaves no trace.
    switchWrites.emplace_back(index, on);
    return true;
}

bool QVXSimIOMan::HasEnvSensor(int kind) const
{
    return kind >= 0 && kind < 3 && m_config.envSensors[size_t(kind)];
}

bool QVXSimIOMan::ReadEnvironment(double& temperature, double& pressure, double& humidity)
{
    // One sensor of any kind is enough to deliver all three values. Without one, the caller's
    // variables are left untouched and the read is not counted.
    if (!HasEnvSensor(0) && !HasEnvSensor(1) && !HasEnvSensor(2))
        return false;
    ++environmentReads;
    temperature = m_config.temperature;
    pressure = m_config.pressure;
    humidity = m_config.humidity;
    return true;
}

bool QVXSimIOMan::StartSampling()
{
    // Counted before either failure, so tests see attempts and not just successful starts.
    ++startCount;
    if (m_config.failStart)
        return false;
    if (!QVXIOMan::StartSampling())
        return false;
    SetSampling(true);
    return true;
}

void QVXSimIOMan::StopSampling()
{
    // Cleared first, so that WaitForData makes no more frames on demand while the base class
    // stops.
    SetSampling(false);
    QVXIOMan::StopSampling();
}

int QVXSimIOMan::WaitForData(int timeoutMs, int fillFrames)
{
    // Frames are made only when none are pending, so the reader sets the pace. With autoFrames 10
    // and a limit of 25 the waits bring 10, 10 and 5 frames, then 0 at once without waiting. The
    // total is not reset by a new start, and frames a test generates itself do not count towards
    // it.
    if (IsSampling() && !HasPendingData() && m_config.autoFrames > 0)
    {
        int count = m_config.autoFrames;
        if (m_config.autoFrameLimit >= 0)
            count = std::min(count, m_config.autoFrameLimit - m_autoFramesMade);
        if (count <= 0)
            return 0; // silent: as if the wait had timed out
        m_autoFramesMade += count;
        Generate(count);
    }
    return QVXIOMan::WaitForData(timeoutMs, fillFrames);
}

bool QVXSimIOMan::WriteOutput(int output)
{
    outputWrites.emplace_back(output, OutputAt(output).volts);
    return true;
}

void QVXSimIOMan::Generate(int count)
{
    // Makes ProcessInput collect its frames in m_batch instead of publishing them one by one.
    m_batching = true;
    m_batch.clear();
    for (int message = 0; message < count; ++message)
    {
        std::vector<uint8_t> bytes;
        for (int slot = 0; slot < m_config.inputCount; ++slot)
        {
            uint8_t field[8];
            // The two flags must match those of UnpackFloat in ProcessInput, or the values would
            // not survive the round trip. Each slot takes 8 bytes, so 8 inputs make a message of
            // 64.
            PackFloat(m_generator(m_frameNumber, slot), field, true, true);
            bytes.insert(bytes.end(), field, field + 8);
        }
        ++m_frameNumber;
        ProcessData(0, &bytes);
    }
    m_batching = false;
    PublishFrames(m_batch);
    // Set only after publishing, so a test that sees this count knows the frames were handed over;
    // m_frameNumber already runs ahead while the batch is being made.
    m_framesPublished = m_frameNumber.load();
}

// Every message of the simulated instrument is one frame.
bool QVXSimIOMan::ProcessInput(uint8_t, uint8_t, uint8_t, const std::vector<uint8_t>* data)
{
    // A message must hold whole 8-byte fields: 20 bytes are refused, and pending outputs are then
    // not written either.
    if (data == nullptr || data->size() % 8 != 0)
        return false;
    WritePendingOutputs();
    Frame frame{};
    // Fields beyond INPUT_SLOTS are dropped, and slots the message does not fill stay 0.
    for (size_t slot = 0; slot < data->size() / 8 && slot < size_t(INPUT_SLOTS); ++slot)
        frame[slot] = UnpackFloat(&(*data)[slot * 8], true, true);
    if (m_batching)
        m_batch.push_back(frame);
    else
        PublishFrames({frame});
    return true;
}

QVXSimIOManScope::QVXSimIOManScope(const std::vector<std::string>& classNames, QVXSimConfig config)
    : m_names(classNames)
{
    // Registering returns the maker it replaces, which is kept for the destructor. The names must
    // differ: a repeated one would save the scope's own maker as the previous one.
    for (const std::string& name : classNames)
        m_previous[name] = QVXRegisterIOMan(
            name,
            [this, config](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
            {
                auto manager = std::make_unique<QVXSimIOMan>(deviceIndex, hwType, comPort, setup, config);
                // A borrowed pointer: the manager belongs to whoever asked the factory for it, and
                // the entry is not cleared when it is destroyed. The maker holds this scope's
                // address, so it may run only while the scope lives.
                made[deviceIndex] = manager.get();
                return manager;
            });
}

QVXSimIOManScope::~QVXSimIOManScope()
{
    for (const std::string& name : m_names)
        QVXRegisterIOMan(name, m_previous[name]);
}
