#include "QVXSimIOMan.h"

#include "QVXBytePacking.h"
#include "QVXKRPFile.h"
#include "QVXVKTRDefs.h"
#include "QVXVKTRKRPIOEventBlock.h"

#include <algorithm>

QVXSimIOMan::QVXSimIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup,
                         QVXSimConfig config)
    : QVXIOMan(deviceIndex, hwType, comPort, setup), m_config(std::move(config))
{
    SetInputCount(m_config.inputCount);
    SetSwitchOutputCount(int(m_config.switchOutputs.size()));
    SetAnalogOutputCount(int(m_config.dacOutputs.size()));
    if (m_config.knowsPowerOnTime)
        SetDevOnTime(std::chrono::system_clock::time_point{});
    m_generator = [](int frame, int slot) { return frame * 0.01 + slot; };
}

int QVXSimIOMan::InputIndex(int channelId) const
{
    auto found = m_config.channelSlots.find(channelId);
    if (found != m_config.channelSlots.end())
        return found->second;
    return QVXIOMan::InputIndex(channelId);
}

int QVXSimIOMan::OutputIndex(int switchId) const
{
    auto found = m_config.switchOutputs.find(switchId);
    if (found != m_config.switchOutputs.end())
        return found->second;
    return QVXIOMan::OutputIndex(switchId);
}

bool QVXSimIOMan::GetOutputState(int index) const
{
    return index >= 0 && index < 40 && m_outputStates[size_t(index)];
}

bool QVXSimIOMan::SetOutputState(int index, bool on)
{
    if (index < 0 || index >= 40)
        return false;
    m_outputStates[size_t(index)] = on;
    switchWrites.emplace_back(index, on);
    return true;
}

int QVXSimIOMan::DACIndex(int outputId) const
{
    auto found = m_config.dacOutputs.find(outputId);
    if (found != m_config.dacOutputs.end())
        return found->second;
    return QVXIOMan::DACIndex(outputId);
}

bool QVXSimIOMan::HasEnvSensor(int kind) const
{
    return kind >= 0 && kind < 3 && m_config.envSensors[size_t(kind)];
}

bool QVXSimIOMan::ReadEnvironment(double& temperature, double& pressure, double& humidity)
{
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
    ++startCount;
    if (m_config.failStart)
        return false;
    return QVXIOMan::StartSampling();
}

int QVXSimIOMan::WaitForNewData(int timeoutMs, int mainCount)
{
    if (IsSampling() && !IsDataReady() && m_config.autoFrames > 0)
    {
        int count = m_config.autoFrames;
        if (m_config.autoFrameLimit >= 0)
            count = std::min(count, m_config.autoFrameLimit - m_autoFramesMade);
        if (count <= 0)
            return 0; // silent: as if the wait had timed out
        m_autoFramesMade += count;
        Generate(count);
    }
    return QVXIOMan::WaitForNewData(timeoutMs, mainCount);
}

bool QVXSimIOMan::WriteOutput(int index, double volts)
{
    outputWrites.emplace_back(index, volts);
    return true;
}

void QVXSimIOMan::Generate(int count)
{
    std::vector<std::array<double, INPUT_SLOTS>> frames(static_cast<size_t>(count));
    for (auto& frame : frames)
    {
        frame.fill(0.0);
        std::vector<uint8_t> bytes;
        for (int slot = 0; slot < m_config.inputCount; ++slot)
        {
            frame[size_t(slot)] = m_generator(m_frameNumber, slot);
            uint8_t field[8];
            PackFloat(frame[size_t(slot)], field, true, true);
            bytes.insert(bytes.end(), field, field + 8);
        }
        RecordIOEvent(0, 0, 0, bytes);
        ++m_frameNumber;
    }
    PushFrames(frames);
}

bool QVXSimIOMan::PlaybackData(int, const std::vector<uint8_t>& data, int, int)
{
    if (QVXVKTRKRPIOEventBlock::GetRecordKind(data) == QVXVKTRKRPIOEventBlock::SAMPLES_KIND)
        return true;
    int device = 0;
    int32_t stamp = 0;
    uint8_t e1, e2, e3;
    std::vector<uint8_t> bytes;
    if (!QVXVKTRKRPIOEventBlock::ParseIOEvent(data, device, stamp, e1, e2, e3, bytes) ||
        bytes.size() % 8 != 0)
        return false;
    std::array<double, INPUT_SLOTS> frame{};
    for (size_t slot = 0; slot < bytes.size() / 8 && slot < size_t(INPUT_SLOTS); ++slot)
        frame[slot] = UnpackFloat(&bytes[slot * 8], true, true);
    return PushFrame(frame);
}

QVXSimIOManScope::QVXSimIOManScope(const std::vector<std::string>& classNames, QVXSimConfig config)
    : m_names(classNames)
{
    for (const std::string& name : classNames)
        QVXRegisterIOMan(name,
                         [this, config](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
                         {
                             auto manager =
                                 std::make_unique<QVXSimIOMan>(deviceIndex, hwType, comPort, setup, config);
                             made[deviceIndex] = manager.get();
                             return manager;
                         });
}

QVXSimIOManScope::~QVXSimIOManScope()
{
    for (const std::string& name : m_names)
        QVXRegisterIOMan(name, {});
}
