#pragma once

#include "QVXIOCapabilities.h"
#include "QVXVKTRSettings.h"

#include <chrono>
#include <optional>
#include <vector>

// The switch bookkeeping of a device: section "IOSwitchSettings", per switch
// 0..39 the last state, the time of the last change and the warm-up and
// off-time lists (seconds).
//
// Switch times are kept as ISO 8601 text with the UTC offset, so a change of
// daylight-saving time does not move them; older text without an offset is
// read as local time.
class IOSwitchSettings : public QVXVKTRSettings
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    IOSwitchSettings();
    ~IOSwitchSettings() override;
    // Entry 0 DevIdx, then the entries of every switch the capabilities
    // report (all 40 without capabilities): state off, no switch time, no
    // lists. Only values that differ from their defaults are stored.
    void SetDefaults(const QVXIOCapabilities* capabilities);
    void SetDevIdx(int index) { SetInt(0, index); }

    bool GetState(int switchId) const;
    void SetState(int switchId, bool on);
    // Empty when no valid time is stored.
    std::optional<TimePoint> GetSwitchTime(int switchId) const;
    // An empty value stores no time.
    void SetSwitchTime(int switchId, std::optional<TimePoint> time);
    void GetMinRuntimes(int switchId, std::vector<int32_t>& seconds) const;
    void SetMinRuntimes(int switchId, const std::vector<int32_t>& seconds);
    void GetMaxOfftimes(int switchId, std::vector<int32_t>& seconds) const;
    void SetMaxOfftimes(int switchId, const std::vector<int32_t>& seconds);
    // Moves every valid switch time by the span.
    void ShiftSwitchTimes(std::chrono::system_clock::duration span);
    int GetDevIdx() const { return GetInt(0); }

    static std::string FormatSwitchTime(TimePoint time);
    static std::optional<TimePoint> ParseSwitchTime(const std::string& text);
};
