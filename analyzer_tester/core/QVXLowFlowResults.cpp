/*
 * Keeps eight rows of serial, noise and drift, judges them against the limits of one transducer
 * type, and turns them into text reports. SetResult stores and judges a row; WriteReports then
 * gives each row with a serial its own file, filled by ReportText. The run extent decides whether
 * values count as measured, and SetRunExtent judges the stored rows again, so it may come before
 * or after SetResult. TakeSerialNumbers is a separate static check on typed serials that touches
 * no row. Without settings the limits are zero and no folder is known, so WriteReports refuses the
 * rows it would write.
 */
#include "QVXLowFlowResults.h"

#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXShownText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>

namespace
{
constexpr const char* SerialHeader = "Numero di serie";
constexpr const char* NoiseHeader = "Volt Noise";
constexpr const char* DriftHeader = "Volume Drift";
constexpr const char* CutShortHeader = "Test interrotto";
constexpr std::string_view ReportExtension = ".txt";
// Counts the un-numbered report too: the copies run from 2 to 99, which bounds the search for a
// free name.
constexpr int MostReportsInAMinute = 99;

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    // A text of blanks alone must leave here, since substr throws when it starts at npos.
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Lowered(const std::string& text)
{
    std::string lowered = text;
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char& letter : lowered)
        letter = char(std::tolower(static_cast<unsigned char>(letter)));
    return lowered;
}

std::string TimeText(const std::tm& time, const char* format)
{
    char text[64] = {};
    std::strftime(text, sizeof(text), format, &time);
    return text;
}

std::string MinutesAndSeconds(int seconds)
{
    // Negative times count as zero; 125 seconds give "2:05".
    seconds = std::max(0, seconds);
    return QVXFormat("%d:%02d", seconds / 60, seconds % 60);
}
} // namespace

// The settings are borrowed, not copied, and read again through the pointer on later calls, so
// they must outlive this object.
QVXLowFlowResults::QVXLowFlowResults(const KTRTesterRegistry* settings, int transducerType, std::tm testTime)
    : m_settings(settings), m_transducerType(transducerType), m_testTime(testTime)
{
}

const KTRTesterRegistry::Pelk_SETTINGS* QVXLowFlowResults::Record() const
{
    // Null without settings, so each caller needs a fallback of its own.
    return m_settings != nullptr ? &m_settings->PelkSettingsFor(m_transducerType) : nullptr;
}

void QVXLowFlowResults::SetResult(int row, const std::string& serial, double noise, double drift)
{
    if (row < 1 || row > RowCount)
        return;
    // Magnitudes are compared, so a drift of -0.6 is over a limit of 0.5, while exactly 0.5 is
    // not. With no record the limit is 0 and any measured value other than zero is flagged.
    const KTRTesterRegistry::Pelk_SETTINGS* record = Record();
    Row& result = m_rows[size_t(row - 1)];
    result.serial = serial;
    result.noise = noise;
    result.drift = drift;
    // What was not measured is not judged.
    result.noiseOverLimit =
        IsMeasured() && std::fabs(noise) > (record != nullptr ? record->MaxVoltNoise : 0.0);
    result.driftOverLimit =
        IsMeasured() && std::fabs(drift) > (record != nullptr ? record->MaxVolDrift : 0.0);
}

void QVXLowFlowResults::SetRunExtent(const RunExtent& extent)
{
    // Must be stored before the loop, because SetResult asks IsMeasured, which reads it.
    m_extent = extent;
    for (int row = 1; row <= RowCount; ++row)
    {
        // A copy, so that SetResult is not handed a reference into the row it overwrites.
        const Row result = GetRow(row);
        if (!result.serial.empty())
            SetResult(row, result.serial, result.noise, result.drift);
    }
}

std::string QVXLowFlowResults::FormatValue(double value)
{
    return QVXFormat("%.*f", 3, value);
}

std::string QVXLowFlowResults::CutShortText() const
{
    if (m_extent.whole)
        return std::string();
    std::string phase;
    switch (m_extent.cutPhase)
    {
    case 1:
        phase = "Riscaldamento " + MinutesAndSeconds(m_extent.phaseSeconds);
        break;
    case 2:
        phase = "Azzeramento flusso";
        break;
    // Phase 3 and any unlisted phase number end up here. Phase 3 cut after 125 seconds gives "Test
    // interrotto: Test 2:05".
    default:
        phase = "Test " + MinutesAndSeconds(m_extent.phaseSeconds);
        break;
    }
    // ReportText splits this text at the first ": ", so the separator must stay and the header
    // must not contain one.
    return std::string(CutShortHeader) + ": " + phase;
}

std::string QVXLowFlowResults::ReportSuffix() const
{
    // Resolves to the minute only, so runs within one minute share a suffix. It must end in
    // ReportExtension, whose length WriteReports cuts off to number copies.
    return TimeText(m_testTime, "_%Y_%m_%d_%H_%M.txt");
}

std::string QVXLowFlowResults::ReportText(int row) const
{
    const KTRTesterRegistry::Pelk_SETTINGS* record = Record();
    // GetRow does not check its argument: the row must be 1 to 8.
    const Row& result = GetRow(row);
    if (result.serial.empty())
        return std::string();
    // A run cut short states the minutes it ran and where it stopped, never
    // the whole test's.
    const int warmupMinutes = !m_extent.whole     ? m_extent.warmupSeconds / 60
                              : record != nullptr ? record->WarmupMinutes
                                                  : 0;
    // Seconds are divided as integers, so a test cut after 119 seconds reports 1 minute.
    const int testMinutes = !m_extent.whole     ? m_extent.testSeconds / 60
                            : record != nullptr ? record->TestMinutes
                                                : 0;
    // Labels are padded or cut to 16 characters to line up the values: "Minuti di riscaldamento"
    // prints as "Minuti di riscal".
    std::string text = QVXFormat("%-16.16s %s\n", SerialHeader, result.serial.c_str());
    text += QVXFormat("%-16.16s %s\n", "Tempo Test", TimeText(m_testTime, "%H:%M %m/%d/%Y").c_str());
    text += QVXFormat("%-16.16s %d\n", "Minuti di riscaldamento", warmupMinutes);
    text += QVXFormat("%-16.16s %d\n", "Minuti di test", testMinutes);
    // This is the configured time even for a run cut short, and is left out when zero.
    if (record != nullptr && record->ZeroFlowMinutes > 0)
        text += QVXFormat("%-16.16s %d\n", "Minuti ZeroFlusso", record->ZeroFlowMinutes);
    if (!m_extent.whole)
    {
        const std::string cut = CutShortText();
        // Skips the header and its separator, as the label already carries it, leaving for example
        // "Test 2:05".
        text += QVXFormat("%-16.16s %s\n", CutShortHeader, cut.substr(cut.find(": ") + 2).c_str());
    }
    if (!IsMeasured())
    {
        text += QVXFormat("%-16.16s %s\n", NoiseHeader, NotMeasuredText);
        text += QVXFormat("%-16.16s %s\n", DriftHeader, NotMeasuredText);
        return text;
    }
    // The value is right-aligned in eight columns with the star after it, so a flagged value keeps
    // its digits aligned.
    text += QVXFormat("%-16.16s %8s", NoiseHeader, FormatValue(result.noise).c_str()) +
            (result.noiseOverLimit ? "*" : "") + "\n";
    text += QVXFormat("%-16.16s %8s", DriftHeader, FormatValue(result.drift).c_str()) +
            (result.driftOverLimit ? "*" : "") + "\n";
    return text;
}

int QVXLowFlowResults::WriteReports(std::vector<std::string>* problems) const
{
    const KTRTesterRegistry::Pelk_SETTINGS* record = Record();
    const std::string folder = record != nullptr ? record->LogFolder : std::string();
    // With a null problems list the refusals go unreported, and only the returned count shows
    // them.
    const auto refuse = [problems](const std::string& serial, const std::string& reason)
    {
        if (problems != nullptr)
            problems->push_back(ShortText(serial) + ": " + reason);
    };
    // Holds lower-cased paths, so "ab1" and "AB1" clash even on a file system that tells them
    // apart.
    std::set<std::string> writtenPaths;
    int written = 0;
    for (int row = 1; row <= RowCount; ++row)
    {
        const Row& result = GetRow(row);
        if (result.serial.empty())
            continue;
        if (folder.empty())
        {
            refuse(result.serial, "nessuna cartella per i rapporti");
            continue;
        }
        // The serial is typed by the operator: it names a file only after
        // sanitising, and never a folder.
        const std::string name = SerialFileName(result.serial);
        if (name.empty())
        {
            refuse(result.serial, "non dà un nome di file");
            continue;
        }
        std::error_code code;
        // Makes the last folder level only. The error code is not examined: if the folder is still
        // missing, the fopen below fails and its reason is reported.
        std::filesystem::create_directory(folder, code);
        const std::string path = folder + "/" + name + ReportSuffix();
        // A second row on the same file would replace the first one's report.
        if (!writtenPaths.insert(Lowered(path)).second)
        {
            refuse(result.serial, "stesso file di un altro numero di serie");
            continue;
        }
        // A report of an earlier run in the same minute is never replaced:
        // this run's takes the next free number.
        const std::string stem = path.substr(0, path.size() - ReportExtension.size());
        // Mode "x" makes opening fail with EEXIST instead of emptying an existing file, so the
        // test and the creation are one step.
        std::FILE* file = std::fopen(path.c_str(), "wx");
        // Only EEXIST moves on to the next number; another error, such as a denied folder, ends
        // the search at once.
        for (int copy = 2; file == nullptr && errno == EEXIST && copy <= MostReportsInAMinute; ++copy)
            file =
                std::fopen((stem + "_" + std::to_string(copy) + std::string(ReportExtension)).c_str(), "wx");
        if (file == nullptr)
        {
            refuse(result.serial, std::strerror(errno));
            continue;
        }
        const std::string text = ReportText(row);
        const bool complete = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // Saved now because fclose may change errno.
        const int writeError = errno;
        // fclose comes first in the condition so that the file is closed even after a short write.
        // Buffered data may reach the disk only here, so a full disk can first show up as a failed
        // close.
        if (std::fclose(file) != 0 || !complete)
        {
            refuse(result.serial, std::strerror(complete ? errno : writeError));
            continue;
        }
        ++written;
    }
    return written;
}

std::string QVXLowFlowResults::SerialFileName(const std::string& serial)
{
    return SanitizeFileNamePart(serial);
}

std::string QVXLowFlowResults::ShortText(const std::string& text)
{
    return QVXShownText(text);
}

int QVXLowFlowResults::TakeSerialNumbers(const std::vector<std::string>& cells,
                                         std::vector<std::string>& serials, SerialProblem* problem)
{
    if (problem != nullptr)
        *problem = SerialsTaken;
    // Brings the caller's vector to eight entries; on a refusal, the refused row and those below
    // keep what it held.
    serials.resize(RowCount);
    for (int row = 1; row <= RowCount; ++row)
    {
        // Missing cells count as blank, and blank rows are accepted.
        const std::string text =
            size_t(row - 1) < cells.size() ? Trimmed(cells[size_t(row - 1)]) : std::string();
        if (!text.empty())
        {
            // Each serial's reports and results go to a file of its own.
            const std::string name = SerialFileName(text);
            // The bound leaves room for the suffix: 234 plus its 21 characters makes 255.
            if (name.empty() || name.size() > LongestSerialFileName)
            {
                if (problem != nullptr)
                    *problem = SerialNamesNoFile;
                return row;
            }
            // Compares the sanitised, lower-cased names rather than the typed texts, because those
            // decide whether two reports collide.
            for (int above = 1; above < row; ++above)
                if (!serials[size_t(above - 1)].empty() &&
                    Lowered(SerialFileName(serials[size_t(above - 1)])) == Lowered(name))
                {
                    if (problem != nullptr)
                        *problem = SerialRepeated;
                    return row;
                }
        }
        serials[size_t(row - 1)] = text;
    }
    return 0;
}
