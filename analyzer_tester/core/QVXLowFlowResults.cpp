#include "QVXLowFlowResults.h"

#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace
{
constexpr const char* SerialHeader = "Numero di serie";
constexpr const char* NoiseHeader = "Volt Noise";
constexpr const char* DriftHeader = "Volume Drift";

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool SameIgnoringCase(const std::string& left, const std::string& right)
{
    if (left.size() != right.size())
        return false;
    for (size_t index = 0; index < left.size(); ++index)
        if (std::tolower(static_cast<unsigned char>(left[index])) !=
            std::tolower(static_cast<unsigned char>(right[index])))
            return false;
    return true;
}

std::string TimeText(const std::tm& time, const char* format)
{
    char text[64] = {};
    std::strftime(text, sizeof(text), format, &time);
    return text;
}
} // namespace

QVXLowFlowResults::QVXLowFlowResults(const KTRTesterRegistry* settings, int transducerType, std::tm testTime)
    : m_settings(settings), m_transducerType(transducerType), m_testTime(testTime)
{
}

const KTRTesterRegistry::Pelk_SETTINGS* QVXLowFlowResults::Record() const
{
    return m_settings != nullptr ? &m_settings->PelkSettingsFor(m_transducerType) : nullptr;
}

void QVXLowFlowResults::SetResult(int row, const std::string& serial, double noise, double drift)
{
    if (row < 1 || row > RowCount)
        return;
    const KTRTesterRegistry::Pelk_SETTINGS* record = Record();
    Row& result = m_rows[size_t(row - 1)];
    result.serial = serial;
    result.noise = noise;
    result.drift = drift;
    result.noiseOverLimit = std::fabs(noise) > (record != nullptr ? record->MaxVoltNoise : 0.0);
    result.driftOverLimit = std::fabs(drift) > (record != nullptr ? record->MaxVolDrift : 0.0);
}

std::string QVXLowFlowResults::FormatValue(double value)
{
    return QVXFormat("%.*f", 3, value);
}

std::string QVXLowFlowResults::ReportSuffix() const
{
    return TimeText(m_testTime, "_%Y_%m_%d_%H_%M.txt");
}

std::string QVXLowFlowResults::ReportText(int row) const
{
    const KTRTesterRegistry::Pelk_SETTINGS* record = Record();
    const Row& result = GetRow(row);
    if (result.serial.empty())
        return std::string();
    std::string text = QVXFormat("%-16.16s %s\n", SerialHeader, result.serial.c_str());
    text += QVXFormat("%-16.16s %s\n", "Tempo Test", TimeText(m_testTime, "%H:%M %m/%d/%Y").c_str());
    text +=
        QVXFormat("%-16.16s %d\n", "Minuti di riscaldamento", record != nullptr ? record->WarmupMinutes : 0);
    text += QVXFormat("%-16.16s %d\n", "Minuti di test", record != nullptr ? record->TestMinutes : 0);
    if (record != nullptr && record->ZeroFlowMinutes > 0)
        text += QVXFormat("%-16.16s %d\n", "Minuti ZeroFlusso", record->ZeroFlowMinutes);
    text += QVXFormat("%-16.16s %8s", NoiseHeader, FormatValue(result.noise).c_str()) +
            (result.noiseOverLimit ? "*" : "") + "\n";
    text += QVXFormat("%-16.16s %8s", DriftHeader, FormatValue(result.drift).c_str()) +
            (result.driftOverLimit ? "*" : "") + "\n";
    return text;
}

int QVXLowFlowResults::WriteReports() const
{
    const KTRTesterRegistry::Pelk_SETTINGS* record = Record();
    const std::string folder = record != nullptr ? record->LogFolder : std::string();
    int written = 0;
    for (int row = 1; row <= RowCount; ++row)
    {
        const Row& result = GetRow(row);
        if (folder.empty() || result.serial.empty())
            continue;
        // The serial is typed by the operator: it names a file only after
        // sanitising, and never a folder.
        const std::string name = SanitizeFileNamePart(result.serial);
        if (name.empty())
            continue;
        std::error_code code;
        std::filesystem::create_directory(folder, code);
        const std::string path = folder + "/" + name + ReportSuffix();
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (file == nullptr)
            continue;
        const std::string text = ReportText(row);
        const bool complete = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (std::fclose(file) == 0 && complete)
            ++written;
    }
    return written;
}

int QVXLowFlowResults::TakeSerialNumbers(const std::vector<std::string>& cells,
                                         std::vector<std::string>& serials)
{
    serials.resize(RowCount);
    for (int row = 1; row <= RowCount; ++row)
    {
        const std::string text =
            size_t(row - 1) < cells.size() ? Trimmed(cells[size_t(row - 1)]) : std::string();
        for (int above = 1; above < row && !text.empty(); ++above)
            if (SameIgnoringCase(serials[size_t(above - 1)], text))
                return row;
        serials[size_t(row - 1)] = text;
    }
    return 0;
}
