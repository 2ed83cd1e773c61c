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

    struct Row
    {
        std::string serial;
        double noise = 0.0;
        bool noiseOverLimit = false;
        double drift = 0.0;
        bool driftOverLimit = false;
    };

    QVXLowFlowResults(const KTRTesterRegistry* settings, int transducerType, std::tm testTime);

    // Row 1..8; another row is ignored.
    void SetResult(int row, const std::string& serial, double noise, double drift);
    const Row& GetRow(int row) const { return m_rows[size_t(row - 1)]; }

    // The cell text of a value.
    static std::string FormatValue(double value);
    // "_%Y_%m_%d_%H_%M.txt" of the test time.
    std::string ReportSuffix() const;
    // The report lines of a row; empty without a serial.
    std::string ReportText(int row) const;
    // Writes every row's report into the transducer's log folder (made when
    // missing); rows or folders that cannot be written are skipped. Answers
    // the files written.
    int WriteReports() const;

    // The serial grid's check: texts trimmed, a repeat of an earlier row
    // (letter case ignored) refused. Rows before the repeat are kept;
    // answers the 1-based row of the repeat, or 0 when all were taken.
    static int TakeSerialNumbers(const std::vector<std::string>& cells, std::vector<std::string>& serials);

private:
    const KTRTesterRegistry::Pelk_SETTINGS* Record() const;

    const KTRTesterRegistry* m_settings;
    int m_transducerType;
    std::tm m_testTime;
    std::array<Row, RowCount> m_rows;
};
