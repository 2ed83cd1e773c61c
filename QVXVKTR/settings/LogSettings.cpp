/*
 * Holds the log's entry limit, file name and three id lists, and derives from them an enabled mark
 * and one flag array per list. The queries for a channel, switch or output look only at the
 * derived values, so Recompute has to run after the entries change. The three load methods call it
 * themselves, even when the base class reports failure.
 */
#include "LogSettings.h"

namespace
{
enum LogSettingsEntry
{
    MAX_ENTRIES_ID = 0,
    FILENAME_ID = 1,
    CHAN_ENABLES_ID = 2,
    SWITCH_ENABLES_ID = 3,
    DAC_ENABLES_ID = 4,
};

// A list whose first non-blank character is '*' sets every flag; otherwise only the listed ids are
// set, and those outside the array are ignored. With 256 flags, the ids 3 and 900 set flag 3
// alone.
template <size_t N>
void SetFlagsFromList(const QVXVKTRSettings& settings, int32_t id, std::array<bool, N>& flags)
{
    std::string text = settings.GetString(id);
    size_t first = text.find_first_not_of(" \t\r\n\v\f");
    bool all = first != std::string::npos && text[first] == '*';
    flags.fill(all);
    if (all)
        return;
    std::vector<int32_t> ids;
    settings.GetIntArray(id, ids);
    for (int32_t listed : ids)
        if (listed >= 0 && listed < int32_t(N))
            flags[listed] = true;
}

template <size_t N> bool IsFlagSet(const std::array<bool, N>& flags, int32_t id)
{
    // The range is tested before the index is used, so an unknown id reads as not logged.
    return id >= 0 && id < int32_t(N) && flags[id];
}
} // namespace

LogSettings::LogSettings()
{
    SetDefaults();
}

void LogSettings::SetDefaults()
{
    // Matches the defaults below: a limit of 0 entries means logging is off, so no Recompute is
    // needed.
    ClearDerived();
    RemoveAllEntries();
    SetSectionName("LogSettings");
    AddEntry(MAX_ENTRIES_ID, "MaxEntries", "0");
    AddEntry(FILENAME_ID, "Filename", "C:/VKTRLog.txt");
    AddEntry(CHAN_ENABLES_ID, "ChanEnables");
    AddEntry(SWITCH_ENABLES_ID, "SwitchEnables");
    AddEntry(DAC_ENABLES_ID, "DACEnables");
}

int32_t LogSettings::GetMaxEntries() const
{
    return GetInt(MAX_ENTRIES_ID);
}

std::string LogSettings::GetFilename() const
{
    return GetString(FILENAME_ID);
}

bool LogSettings::IsChannelLogged(CHANNEL_ID id) const
{
    return m_enabled && IsFlagSet(m_channelLogged, id);
}

bool LogSettings::IsSwitchLogged(IO_SWITCH_ID id) const
{
    return m_enabled && IsFlagSet(m_switchLogged, id);
}

bool LogSettings::IsOutputLogged(OUTPUT_CHANNEL_ID id) const
{
    return m_enabled && IsFlagSet(m_outputLogged, id);
}

bool LogSettings::LoadRegistry(const QVXSettingsKey& parentKey)
{
    bool loaded = QVXVKTRSettings::LoadRegistry(parentKey);
    Recompute();
    return loaded;
}

bool LogSettings::ReadBlob(const std::vector<uint8_t>& blob)
{
    bool read = QVXVKTRSettings::ReadBlob(blob);
    Recompute();
    return read;
}

bool LogSettings::ReadText(const std::vector<std::string>& lines)
{
    bool read = QVXVKTRSettings::ReadText(lines);
    Recompute();
    return read;
}

void LogSettings::Recompute()
{
    // Logging needs both a positive limit and a file name; without either, the queries answer
    // false whatever the lists say.
    m_enabled = GetMaxEntries() > 0 && !GetFilename().empty();
    SetFlagsFromList(*this, CHAN_ENABLES_ID, m_channelLogged);
    SetFlagsFromList(*this, SWITCH_ENABLES_ID, m_switchLogged);
    SetFlagsFromList(*this, DAC_ENABLES_ID, m_outputLogged);
}

void LogSettings::ClearDerived()
{
    m_enabled = false;
    m_channelLogged.fill(false);
    m_switchLogged.fill(false);
    m_outputLogged.fill(false);
}
