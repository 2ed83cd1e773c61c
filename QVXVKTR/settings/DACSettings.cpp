/*
 * Stores the volts and settle time of each analog output in one settings section. Init rebuilds
 * the entries, and the accessors reach them by the same id arithmetic, so the two have to change
 * together. An output out of range reads as 0.0, and a write to it does nothing.
 */
#include "DACSettings.h"

#include "QVXFormat.h"

namespace
{
bool IsOutputInRange(int outputId)
{
    return outputId >= 0 && outputId < QVXIOCapabilities::OUTPUT_COUNT;
}
} // namespace

DACSettings::DACSettings()
{
    SetSectionName("DACSettings");
}

DACSettings::~DACSettings() = default;

void DACSettings::Init(const QVXIOCapabilities* capabilities)
{
    RemoveAllEntries();
    SetSectionName("DACSettings");
    SetWriteChangedOnly(true);
    AddEntry(0, "DevIdx");
    SetEntryFlags(0, NOT_IN_REGISTRY, false);
    for (int output = 0; output < QVXIOCapabilities::OUTPUT_COUNT; ++output)
    {
        if (capabilities != nullptr && !capabilities->HasOutput(output))
            continue;
        // Ids step by 25 per output, with the settle time one above the volts: output 3 has 100
        // and 101, named "0003Volts" and "0003SettleTime".
        AddEntry(25 + 25 * output, QVXFormat("%04dVolts", output), "0.0");
        AddEntry(26 + 25 * output, QVXFormat("%04dSettleTime", output), "0.0");
    }
}

double DACSettings::GetVolts(int outputId) const
{
    return IsOutputInRange(outputId) ? GetDouble(25 + 25 * outputId) : 0.0;
}

void DACSettings::SetVolts(int outputId, double volts)
{
    if (IsOutputInRange(outputId))
        SetDouble(25 + 25 * outputId, volts);
}

double DACSettings::GetSettleTime(int outputId) const
{
    return IsOutputInRange(outputId) ? GetDouble(26 + 25 * outputId) : 0.0;
}

void DACSettings::SetSettleTime(int outputId, double seconds)
{
    if (IsOutputInRange(outputId))
        SetDouble(26 + 25 * outputId, seconds);
}
