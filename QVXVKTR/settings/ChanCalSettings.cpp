/*
 * Keeps each channel's offset, gain list and delay as entries of one settings section, addressed
 * by an id computed from the channel number. Init creates the entries that the accessors address,
 * so it comes before them. A channel out of range reads as 0.0 or an empty list, and a write to it
 * is dropped.
 */
#include "ChanCalSettings.h"

#include "QVXFormat.h"

namespace
{
constexpr int OFFSET_ENTRY = 0;
constexpr int GAINS_ENTRY = 1;
constexpr int DELAY_ENTRY = 3;

// Each channel owns a block of 25 ids starting at 25, which keeps clear of DevIdx at 0: the delay
// of channel 2 is 25 + 50 + 3 = 78.
int32_t EntryId(int channelId, int entry)
{
    return 25 + 25 * channelId + entry;
}

bool IsChannelInRange(int channelId)
{
    return channelId >= 0 && channelId < QVXIOCapabilities::CHANNEL_COUNT;
}
} // namespace

ChanCalSettings::ChanCalSettings()
{
    SetSectionName("ChanCalSettings");
}

ChanCalSettings::~ChanCalSettings() = default;

void ChanCalSettings::Init(const QVXIOCapabilities* capabilities)
{
    // Emptying the section first lets Init run again for another device without leaving entries of
    // the previous one.
    RemoveAllEntries();
    SetSectionName("ChanCalSettings");
    SetWriteChangedOnly(true);
    AddEntry(0, "DevIdx");
    SetEntryFlags(0, NOT_IN_REGISTRY, false);
    for (int channel = 0; channel < QVXIOCapabilities::CHANNEL_COUNT; ++channel)
    {
        if (capabilities != nullptr && !capabilities->HasChannel(channel))
            continue;
        // The number is padded to four digits, so channel 7 is stored as "0007Offset".
        AddEntry(EntryId(channel, OFFSET_ENTRY), QVXFormat("%04dOffset", channel), "0.0");
        AddEntry(EntryId(channel, GAINS_ENTRY), QVXFormat("%04dGains", channel), "1.0");
        AddEntry(EntryId(channel, DELAY_ENTRY), QVXFormat("%04dDelay", channel), "0.0");
    }
}

double ChanCalSettings::GetOffset(int channelId) const
{
    return IsChannelInRange(channelId) ? GetDouble(EntryId(channelId, OFFSET_ENTRY)) : 0.0;
}

void ChanCalSettings::SetOffset(int channelId, double offset)
{
    if (IsChannelInRange(channelId))
        SetDouble(EntryId(channelId, OFFSET_ENTRY), offset);
}

void ChanCalSettings::GetGains(int channelId, std::vector<double>& gains) const
{
    // Cleared before the range check, so a bad channel does not leave the caller's old values in
    // place.
    gains.clear();
    if (IsChannelInRange(channelId))
        GetDoubleArray(EntryId(channelId, GAINS_ENTRY), gains);
}

void ChanCalSettings::SetGains(int channelId, const std::vector<double>& gains)
{
    if (!IsChannelInRange(channelId))
        return;
    int32_t id = EntryId(channelId, GAINS_ENTRY);
    if (gains.empty())
        SetString(id, GetDefault(id));
    else
        SetDoubleArray(id, gains);
}

double ChanCalSettings::GetDelay(int channelId) const
{
    return IsChannelInRange(channelId) ? GetDouble(EntryId(channelId, DELAY_ENTRY)) : 0.0;
}

void ChanCalSettings::SetDelay(int channelId, double delay)
{
    if (IsChannelInRange(channelId))
        SetDouble(EntryId(channelId, DELAY_ENTRY), delay);
}
