/*
 * Keeps one byte per capability in five fixed tables. The named accessors only pick a table; the
 * shared helpers Get and Set test the index against that table's own size, so callers may pass an
 * id they have not checked.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// What one instrument offers: environment sensors, digital inputs, switches,
// channels and analog outputs. Gets outside a range read false; sets outside
// it do nothing.
class QVXIOCapabilities
{
public:
    static constexpr int ENV_SENSOR_COUNT = 3;
    static constexpr int SWITCH_INPUT_COUNT = 2;
    static constexpr int SWITCH_COUNT = 40;
    static constexpr int CHANNEL_COUNT = 256;
    static constexpr int OUTPUT_COUNT = 8;

    virtual ~QVXIOCapabilities();
    virtual void Clear();

    bool HasEnvSensor(int kind) const { return Get(m_envSensor, kind); }
    void SetEnvSensor(int kind, bool present) { Set(m_envSensor, kind, present); }
    bool HasSwitchInput(int index) const { return Get(m_switchInput, index); }
    void SetSwitchInput(int index, bool present) { Set(m_switchInput, index, present); }
    bool HasSwitchOutput(int id) const { return Get(m_switchOutput, id); }
    void SetSwitchOutput(int id, bool present) { Set(m_switchOutput, id, present); }
    // The same table as the switch outputs, so setting either one changes both.
    bool HasSwitch(int id) const { return HasSwitchOutput(id); }
    void SetSwitch(int id, bool present) { SetSwitchOutput(id, present); }
    bool HasChannel(int id) const { return Get(m_channel, id); }
    void SetChannel(int id, bool present) { Set(m_channel, id, present); }
    bool HasOutput(int id) const { return Get(m_output, id); }
    void SetOutput(int id, bool present) { Set(m_output, id, present); }

private:
    template <std::size_t N> static bool Get(const std::array<uint8_t, N>& flags, int index)
    {
        // The sign is tested before the cast to size_t, which would turn -1 into a huge index. For
        // the 40 switches, ids 0 to 39 are looked up and 40 reads false.
        return index >= 0 && index < int(N) && flags[size_t(index)] != 0;
    }
    template <std::size_t N> static void Set(std::array<uint8_t, N>& flags, int index, bool present)
    {
        if (index >= 0 && index < int(N))
            flags[size_t(index)] = present ? 1 : 0;
    }

    // Zero-initialised, so a new object offers nothing until something is set.
    std::array<uint8_t, ENV_SENSOR_COUNT> m_envSensor{};
    std::array<uint8_t, SWITCH_COUNT> m_switchOutput{};
    std::array<uint8_t, SWITCH_INPUT_COUNT> m_switchInput{};
    std::array<uint8_t, CHANNEL_COUNT> m_channel{};
    std::array<uint8_t, OUTPUT_COUNT> m_output{};
};
