#pragma once

#include "QVXVKTRDefs.h"
#include "QVXVKTRSettings.h"

#include <array>
#include <string>

// What the hardware log records and where it goes: section "LogSettings".
// The enable lists are "*" for all or comma-separated ids; the flags derived
// from them are recomputed after every read.
class LogSettings : public QVXVKTRSettings
{
public:
    static constexpr int CHANNEL_FLAG_COUNT = 256;
    static constexpr int SWITCH_FLAG_COUNT = 40;
    static constexpr int OUTPUT_FLAG_COUNT = 8;

    LogSettings();

    void SetDefaults();

    // Capacity of the hardware log in lines; 0 turns logging off.
    int32_t GetMaxEntries() const;
    // Empty turns logging off.
    std::string GetFilename() const;

    bool IsChannelLogged(CHANNEL_ID id) const;
    bool IsSwitchLogged(IO_SWITCH_ID id) const;
    bool IsOutputLogged(OUTPUT_CHANNEL_ID id) const;

    bool LoadRegistry(const QVXSettingsKey& parentKey) override;
    bool ReadBlob(const std::vector<uint8_t>& blob) override;
    bool ReadText(const std::vector<std::string>& lines) override;

    // The derived members from the entries.
    void Recompute();

private:
    void ClearDerived();

    bool m_enabled = false;
    std::array<bool, CHANNEL_FLAG_COUNT> m_channelLogged{};
    std::array<bool, SWITCH_FLAG_COUNT> m_switchLogged{};
    std::array<bool, OUTPUT_FLAG_COUNT> m_outputLogged{};
};
