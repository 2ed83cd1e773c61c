#pragma once

#include "KTRTesterRegistry.h"

#include <array>
#include <ctime>
#include <string>
#include <vector>

// What the low-flow results table shows and writes, apart from the window:
// eight result rows judged against the transducer's limits, and one report
// file per transducer.
class QVXLowFlowResults
{
public:
    static constexpr int RowCount = 8;
    // The longest file-name part a serial may give: a report's name adds the
    // test time and its extension to it.
    static constexpr size_t LongestSerialFileName = 234;

    struct Row
    {
        std::string serial;
        double noise = 0.0;
        bool noiseOverLimit = false;
        double drift = 0.0;
        bool driftOverLimit = false;
    };

    // How far the run went: whole, or cut short in a phase (1 warm-up, 2 flow
    // zeroing, 3 test) with the seconds it ran of each.
    struct RunExtent
    {
        bool whole = true;
        int cutPhase = 0;
        int warmupSeconds = 0;
        int testSeconds = 0;
        // Seconds into the phase it was cut in.
        int phaseSeconds = 0;
    };

    // Why the serial grid refuses a row.
    enum SerialProblem
    {
        SerialsTaken = 0,
        // The same serial, or one that names the same report file.
        SerialRepeated,
        // Too long for a file name, or naming no file at all.
        SerialNamesNoFile
    };

    QVXLowFlowResults(const KTRTesterRegistry* settings, int transducerType, std::tm testTime);

    // Row 1..8; another row is ignored.
    void SetResult(int row, const std::string& serial, double noise, double drift);
    const Row& GetRow(int row) const { return m_rows[size_t(row - 1)]; }
    void SetRunExtent(const RunExtent& extent);
    const RunExtent& GetRunExtent() const { return m_extent; }
    // Noise and drift come from the test phase: a run cut short before it
    // measured neither.
    bool IsMeasured() const { return m_extent.whole || m_extent.cutPhase == 3; }

    // The cell text of a value.
    static std::string FormatValue(double value);
    // What a cell of a value not measured shows.
    static constexpr const char* NotMeasuredText = "non misurato";
    // "Test interrotto" and where, for a run cut short; empty for a whole run.
    std::string CutShortText() const;
    // "_%Y_%m_%d_%H_%M.txt" of the test time.
    std::string ReportSuffix() const;
    // The report lines of a row; empty without a serial.
    std::string ReportText(int row) const;
    // Writes every row's report into the transducer's log folder (made when
    // missing). A row whose report cannot be written is listed in problems
    // (its serial, shortened, and why); two rows never share a file, and a
    // report already there (an earlier run of the same minute) is kept, the
    // new one named "..._2.txt", "..._3.txt". Answers the files written.
    int WriteReports(std::vector<std::string>* problems = nullptr) const;

    // The serial grid's check: texts trimmed, a repeat of an earlier row
    // (letter case ignored, and serials that name the same file alike) and a
    // serial that cannot name a file refused. Rows before the refused one are
    // kept; answers the 1-based row refused, or 0 when all were taken.
    static int TakeSerialNumbers(const std::vector<std::string>& cells, std::vector<std::string>& serials,
                                 SerialProblem* problem = nullptr);
    // The file-name part a serial gives its reports.
    static std::string SerialFileName(const std::string& serial);
    // A typed text as a message shows it: short, on one line, cut on a
    // character boundary.
    static std::string ShortText(const std::string& text);

private:
    const KTRTesterRegistry::Pelk_SETTINGS* Record() const;

    const KTRTesterRegistry* m_settings;
    int m_transducerType;
    std::tm m_testTime;
    std::array<Row, RowCount> m_rows;
    RunExtent m_extent;
};
