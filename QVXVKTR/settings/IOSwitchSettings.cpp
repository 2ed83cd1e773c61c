/*
 * Keeps per switch a state, the time of the last change and two lists of seconds as entries of one
 * section. SetDefaults creates the entries, and the accessors find them by an id computed from the
 * switch number. Switch times pass through FormatSwitchTime when stored and ParseSwitchTime when
 * read, with a second reading as local time for text that the parser rejects. ShiftSwitchTimes
 * goes through both, so a shifted time is written back with an offset even if it had none.
 */
#include "IOSwitchSettings.h"

#include "QVXFormat.h"

#include <cstdio>
#include <ctime>

namespace
{
constexpr int STATE_ENTRY = 0;
constexpr int SWITCH_TIME_ENTRY = 1;
constexpr int MIN_RUNTIMES_ENTRY = 2;
constexpr int MAX_OFFTIMES_ENTRY = 3;

// Each switch owns a block of 25 ids starting at 25, clear of DevIdx at 0: the switch time of
// switch 4 is 25 + 100 + 1 = 126.
int32_t EntryId(int switchId, int entry)
{
    return 25 + 25 * switchId + entry;
}

bool IsSwitchInRange(int switchId)
{
    return switchId >= 0 && switchId < QVXIOCapabilities::SWITCH_COUNT;
}
} // namespace

IOSwitchSettings::IOSwitchSettings()
{
    SetSectionName("IOSwitchSettings");
}

IOSwitchSettings::~IOSwitchSettings() = default;

void IOSwitchSettings::SetDefaults(const QVXIOCapabilities* capabilities)
{
    RemoveAllEntries();
    SetSectionName("IOSwitchSettings");
    SetWriteChangedOnly(true);
    AddEntry(0, "DevIdx");
    SetEntryFlags(0, NOT_IN_REGISTRY, false);
    for (int switchId = 0; switchId < QVXIOCapabilities::SWITCH_COUNT; ++switchId)
    {
        if (capabilities != nullptr && !capabilities->HasSwitchOutput(switchId))
            continue;
        AddEntry(EntryId(switchId, STATE_ENTRY), QVXFormat("%04dState", switchId), "0");
        SetBool(EntryId(switchId, STATE_ENTRY), false);
        AddEntry(EntryId(switchId, SWITCH_TIME_ENTRY), QVXFormat("%04dSwitchTime", switchId), std::string());
        AddEntry(EntryId(switchId, MIN_RUNTIMES_ENTRY), QVXFormat("%04dMinRuntimes", switchId),
                 std::string());
        AddEntry(EntryId(switchId, MAX_OFFTIMES_ENTRY), QVXFormat("%04dMaxOfftimes", switchId),
                 std::string());
    }
}

bool IOSwitchSettings::GetState(int switchId) const
{
    // A switch out of range reads as off.
    return IsSwitchInRange(switchId) && GetBool(EntryId(switchId, STATE_ENTRY));
}

void IOSwitchSettings::SetState(int switchId, bool on)
{
    if (IsSwitchInRange(switchId))
        SetBool(EntryId(switchId, STATE_ENTRY), on);
}

std::optional<IOSwitchSettings::TimePoint> IOSwitchSettings::GetSwitchTime(int switchId) const
{
    if (!IsSwitchInRange(switchId))
        return std::nullopt;
    int32_t id = EntryId(switchId, SWITCH_TIME_ENTRY);
    std::optional<TimePoint> time = ParseSwitchTime(GetString(id));
    if (time)
        return time;
    // Older text carries no offset: local time.
    QVXOleDateTime local = GetDateTime(id);
    if (local.GetStatus() != QVXOleDateTime::Status::Valid)
        return std::nullopt;
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    fields.tm_year = local.GetYear() - 1900;
    fields.tm_mon = local.GetMonth() - 1;
    fields.tm_mday = local.GetDay();
    fields.tm_hour = local.GetHour();
    fields.tm_min = local.GetMinute();
    fields.tm_sec = local.GetSecond();
    // A negative value lets mktime decide from the time zone's rules whether daylight-saving time
    // applied on that date.
    fields.tm_isdst = -1;
    std::time_t seconds = mktime(&fields);
    // mktime reports failure as -1, so the one second before the epoch also counts as no time.
    if (seconds == std::time_t(-1))
        return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

void IOSwitchSettings::SetSwitchTime(int switchId, std::optional<TimePoint> time)
{
    if (IsSwitchInRange(switchId))
        SetString(EntryId(switchId, SWITCH_TIME_ENTRY), time ? FormatSwitchTime(*time) : std::string());
}

void IOSwitchSettings::GetMinRuntimes(int switchId, std::vector<int32_t>& seconds) const
{
    // Cleared before the range check, so a bad switch yields an empty list.
    seconds.clear();
    if (IsSwitchInRange(switchId))
        GetIntArray(EntryId(switchId, MIN_RUNTIMES_ENTRY), seconds);
}

void IOSwitchSettings::SetMinRuntimes(int switchId, const std::vector<int32_t>& seconds)
{
    if (IsSwitchInRange(switchId))
        SetIntArray(EntryId(switchId, MIN_RUNTIMES_ENTRY), seconds);
}

void IOSwitchSettings::GetMaxOfftimes(int switchId, std::vector<int32_t>& seconds) const
{
    seconds.clear();
    if (IsSwitchInRange(switchId))
        GetIntArray(EntryId(switchId, MAX_OFFTIMES_ENTRY), seconds);
}

void IOSwitchSettings::SetMaxOfftimes(int switchId, const std::vector<int32_t>& seconds)
{
    if (IsSwitchInRange(switchId))
        SetIntArray(EntryId(switchId, MAX_OFFTIMES_ENTRY), seconds);
}

void IOSwitchSettings::ShiftSwitchTimes(std::chrono::system_clock::duration span)
{
    for (int switchId = 0; switchId < QVXIOCapabilities::SWITCH_COUNT; ++switchId)
    {
        // SetDefaults adds no entries for switches the device lacks, so these have nothing to
        // shift.
        if (FindEntryById(EntryId(switchId, SWITCH_TIME_ENTRY)) < 0)
            continue;
        std::optional<TimePoint> time = GetSwitchTime(switchId);
        // The span may hold fractions of a second; they are cut off because the stored text has
        // whole seconds only.
        if (time)
            SetSwitchTime(switchId, std::chrono::time_point_cast<std::chrono::seconds>(*time + span));
    }
}

std::string IOSwitchSettings::FormatSwitchTime(TimePoint time)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff counts seconds east of UTC. An offset of -12600 gives -210 minutes; the sign is
    // taken off first so that 210 / 60 = 3 and 210 % 60 = 30 print as -03:30 without a second
    // minus.
    long offsetMinutes = local.tm_gmtoff / 60;
    char sign = offsetMinutes < 0 ? '-' : '+';
    if (offsetMinutes < 0)
        offsetMinutes = -offsetMinutes;
    return QVXFormat("%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign, offsetMinutes / 60,
                     offsetMinutes % 60);
}

std::optional<IOSwitchSettings::TimePoint> IOSwitchSettings::ParseSwitchTime(const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    // The %n stores the number of characters read and does not count as a field, hence the 6. For
    // "2024-03-10T08:30:00+02:00" it stores 19, which leaves "+02:00" as the zone.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second,
                    &consumed) != 6)
        return std::nullopt;
    std::string zone = text.substr(size_t(consumed));
    long offsetSeconds = 0;
    if (zone != "Z")
    {
        int zoneHours = 0, zoneMinutes = 0, zoneConsumed = 0;
        // An offset is a sign and five characters. The consumed count catches text of the right
        // length but the wrong shape: "+2:30" with a trailing blank has six characters, yet only 4
        // are read after the sign. Text with no zone fails here too, which sends GetSwitchTime on
        // to its local-time reading.
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') ||
            std::sscanf(zone.c_str() + 1, "%2d:%2d%n", &zoneHours, &zoneMinutes, &zoneConsumed) != 2 ||
            zoneConsumed != 5)
            return std::nullopt;
        // "+05:30" gives 330 minutes, or 19800 seconds; the sign applies to hours and minutes
        // together.
        offsetSeconds = (zoneHours * 60L + zoneMinutes) * 60L * (zone[0] == '-' ? -1 : 1);
    }
    // Second 60 is let through for leap seconds, and timegm carries it into the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // timegm takes the fields as UTC whatever the machine's time zone, so subtracting the offset
    // gives the true instant: 08:30 at +02:00 becomes 06:30 UTC.
    std::time_t utc = timegm(&fields);
    return std::chrono::system_clock::from_time_t(utc - offsetSeconds);
}
