#pragma once

#include "KTRTesterRegistry.h"
#include "QVXKTRTesterTestController.h"
#include "QVXTextTable.h"

#include <string>
#include <vector>

// The sums and plans of the bench tester's two scripted tests: windows over
// the sample table, the oxygen test's gas sequence and phases, the table
// layout of each mode, and the result files.
class KTRTesterCalculations
{
public:
    // Mean over the samples from trunc(start x rate) for trunc(length x rate
    // + 0.5) samples, skipping samples without a value; 0 without any.
    static double WindowMean(const QVXTextTable& table, int column, int rate, double startSeconds,
                             double lengthSeconds);
    // Largest minus smallest value over the same window.
    static double WindowSpan(const QVXTextTable& table, int column, int rate, double startSeconds,
                             double lengthSeconds);
    // Of (smallest - reference) and (largest - reference), the one of larger
    // magnitude, sign kept; the second when both are equal.
    static double WindowDeviation(const QVXTextTable& table, int column, double reference, int rate,
                                  double startSeconds, double lengthSeconds);
    // Seconds from the window's start at which the column first reaches
    // percent of the way from its first to its last quarter-second level;
    // 0 when it never does.
    static double ResponseTime(const QVXTextTable& table, int column, int rate, double percent,
                               double startSeconds, double lengthSeconds, double& startLevel,
                               double& endLevel);

    // The oxygen test's gas sequence in samples from the run's start.
    static std::vector<IOAction> OxygenActions(int soakSeconds, int flushSeconds, int rate);
    static int OxygenTotalSamples(int soakSeconds, int flushSeconds, int coolDownSeconds, int rate);
    // Buffer minutes of the oxygen test: enough for its longest phase.
    static int OxygenBufferMinutes(int soakSeconds, int flushSeconds, int coolDownSeconds);

    // A test position's channels (positions 1..8): the transducer's
    // low-flow and volume channels, the sensor's oxygen channel.
    static CHANNEL_ID LowFlowChannel(int slot);
    static CHANNEL_ID VolumeChannel(int slot);
    static CHANNEL_ID OxygenChannel(int slot);

    // One recorded table column.
    struct Column
    {
        CHANNEL_ID channel = CHANNEL_ID(0);
        int pen = -1;
        int decimals = 5;
        char format = 'f';
        std::string name;
    };
    struct Layout
    {
        std::vector<CHANNEL_ID> channels;
        std::vector<Column> columns;
    };
    // The channels the controller records and the table's columns, for the
    // mode, display type and test step.
    static Layout SetupColumns(int mode, int displayType, int testStep,
                               const std::vector<std::string>& serials, const KTRTesterRegistry& settings);
    static void ApplyLayout(const Layout& layout, QVXTextTable& table);
    // The breath-by-breath samples (time, breath state, then the grid's
    // channels): the sample where the state goes from 2 to 3 ends a breath
    // and becomes one table row, without the state. Answers the rows added.
    static int AppendBreathRows(const std::vector<double>& values, size_t channels, int& lastState,
                                QVXTextTable& table);

    // Appends one sensor's result line to its results file, with the header
    // first when the file is empty; false when the file cannot be opened.
    struct OxygenResult
    {
        std::string startTime; // "%m/%d/%Y %H:%M"
        double soakValue = 0.0;
        double refV = 0.0;
        double calV = 0.0;
        double refV2 = 0.0;
        double resp1 = 0.0;
        double resp2 = 0.0;
    };
    static std::string FormatOxygenResultLine(const KTRTesterRegistry::O2_TEST_SETTINGS& settings,
                                              const OxygenResult& result);
    // False, with why in error when given, when the line was not written.
    static bool AppendOxygenResult(const std::string& path,
                                   const KTRTesterRegistry::O2_TEST_SETTINGS& settings,
                                   const OxygenResult& result, std::string* error = nullptr);
    static constexpr const char* OxygenResultsHeader =
        "   Start Time    SoakO2% RefO2% CalO2% SoakSec FlushSec CoolSec  SoakV   RefV    CalV    RefV "
        "Resp2-90 "
        "Resp2-90\n";
};
