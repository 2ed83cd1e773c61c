/*
 * Tests the text rows read from a computed exercise slot: TA rows for one variable over a run of
 * breaths, TD rows that merge breaths, events and window bounds in time order, and TAB rows of
 * summary values. The tests attach a file with a visit, compute a slot, set its decimals,
 * delimiter and columns, then read rows. Small tests with evenly spaced breaths have heart rates
 * that can be counted by hand; larger ramps are checked against a separate QVXGXDerivedData
 * computation. The last test goes through all row kinds with channels that were never measured.
 */
#include "QVXExCalcTestFile.h"

#include "QVXCapturedReports.h"
#include "QVXGXDerivedData.h"
#include "QVXGlobalHelpers.h"

#include <algorithm>

namespace
{
constexpr int32_t heartRate = 68;
constexpr int32_t VO2 = 3058;

// Records at 0, 3, 6, ... seconds: breath b at 3 (b + 1) seconds.
std::vector<double> EvenBreaths(int breathCount)
{
    std::vector<double> times;
    // One more record than breaths, since the record at 0 s ends no breath: 12 breaths need the 13
    // times from 0 to 36.
    for (int record = 0; record <= breathCount; ++record)
        times.push_back(3.0 * record);
    return times;
}

class CQVXExCalcTextRowsTest : public QVXExCalcTest
{
protected:
    std::vector<std::string> TDRows(int32_t slot, int32_t bData, int32_t bUserEvents, int32_t bStandardEvents,
                                    int32_t bWindows)
    {
        // SetTDRows builds the slot's rows anew and returns how many there are. If it is refused,
        // the count stays at -1, the loop does not run and the result is empty.
        int32_t count = -1;
        EXPECT_EQ(calc->SetTDRows(slot, bData, bUserEvents, bStandardEvents, bWindows, &count), S_OK);
        std::vector<std::string> rows;
        for (int32_t row = 0; row < count; ++row)
        {
            std::string text;
            EXPECT_EQ(calc->GetTDRow(slot, row, &text), S_OK);
            rows.push_back(text);
        }
        return rows;
    }
};

TEST_F(CQVXExCalcTextRowsTest, TARunChecksItsBreathsAndFormatsInTheLocale)
{
    QVXExCalcTestFile testFile(1, EvenBreaths(12));
    AttachWithVisit(testFile);
    const int32_t slot = ComputedSlot();
    int32_t breaths = 0;
    calc->GetGXBreathCount(slot, &breaths);
    ASSERT_EQ(breaths, 12);

    std::string row = "old";
    // Before a run of breaths is set, the row is empty and the call succeeds, overwriting the old
    // text.
    EXPECT_EQ(calc->GetTARow(slot, heartRate, &row), S_OK);
    EXPECT_EQ(row, "");

    // Twelve breaths have the indexes 0 to 11. Start 10 with 5 breaths would end past the last one
    // and is refused for its count; start 12 is refused for its index, even with a count of 0.
    EXPECT_EQ(calc->SetTACols(slot, 10, 5), DISP_E_EXCEPTION);
    EXPECT_EQ(calc->GetLastException().description, "QVXExCalc - Compte respi invalide 5.");
    EXPECT_EQ(calc->SetTACols(slot, 12, 0), DISP_E_EXCEPTION);
    EXPECT_EQ(calc->GetLastException().description, "QVXExCalc - Index respi invalide 12.");
    EXPECT_EQ(calc->SetTACols(slot, 0, -1), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1015);

    ASSERT_EQ(calc->SetTACols(slot, 1, 3), S_OK);
    ASSERT_EQ(calc->SetDecimalPlaces(slot, 1), S_OK);
    EXPECT_EQ(calc->GetTARow(slot, heartRate, &row), S_OK);
    // Breath b has a heart rate of 61 + b in these tests, so three breaths from index 1 give 62,
    // 63 and 64. The decimal comma comes from the locale.
    EXPECT_EQ(row, "62,0;63,0;64,0");
    EXPECT_EQ(calc->GetTARow(slot, 9999, &row), DISP_E_EXCEPTION);
    EXPECT_EQ(calc->GetLastException().description, "QVXExCalc - Paramètre ID invalide 9999.");
}

TEST_F(CQVXExCalcTextRowsTest, EmptyTAItemsKeepTheirPlaces)
{
    // Variable 195 has no value in the first breaths of the ramp test.
    constexpr int32_t sparse = 195;
    QVXExCalcTestFile testFile(1, 850);
    AttachWithVisit(testFile);
    const int32_t slot = ComputedSlot();
    QVXGXDerivedData reference;
    QVXVisit& visit = testFile.Visit(0);
    reference.Initialize(&visit.GetGXTest().GetRawData(), &visit.GetGXTest().GetManuallyEnteredData(),
                         &testFile.file.GetPatient(), &visit);
    reference.Compute(synthetic::Average(0), false);
    // Looks up the first breath with a value in the reference, so the test does not depend on a
    // fixed breath number. At least two empty breaths must come before it, as the run below starts
    // two earlier.
    int firstValue = 0;
    while (reference.GetBreathValue(firstValue, sparse, true) == QVXGXDerivedData::EMPTY)
        ++firstValue;
    ASSERT_GE(firstValue, 2);
    // The expected value is narrowed to float and rounded before formatting, so that its last
    // digit is reached by the same kind of steps as the slot's value.
    float value = static_cast<float>(reference.GetBreathValue(firstValue, sparse, true));
    RoundFloatToDecimals(value, 1);

    ASSERT_EQ(calc->SetDecimalPlaces(slot, 1), S_OK);
    ASSERT_EQ(calc->SetTACols(slot, firstValue - 2, 3), S_OK);
    std::string row;
    EXPECT_EQ(calc->GetTARow(slot, sparse, &row), S_OK);
    EXPECT_EQ(row, ";;" + FormatLocaleDecimal(1, value, false));
    // The expected text comes from the same formatter as the row, so this check separately makes
    // sure that a number with a decimal comma is there.
    EXPECT_NE(row.find(','), std::string::npos);
}

TEST_F(CQVXExCalcTextRowsTest, DelimiterAndDecimalPlacesAreChecked)
{
    QVXExCalcTestFile testFile(1, EvenBreaths(4));
    AttachWithVisit(testFile);
    const int32_t slot = ComputedSlot();
    EXPECT_EQ(calc->SetDelimeter(slot, ""), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1018);
    EXPECT_EQ(calc->SetDecimalPlaces(slot, -1), DISP_E_EXCEPTION);
    EXPECT_EQ(calc->GetLastException().description, "QVXExCalc - Place décimal invalide -1.");
    // Only the first character of the text becomes the delimiter, so the row reads 61|62 with no
    // semicolon.
    EXPECT_EQ(calc->SetDelimeter(slot, "|;"), S_OK);
    EXPECT_EQ(calc->SetDecimalPlaces(slot, 0), S_OK);
    EXPECT_EQ(calc->SetTACols(slot, 0, 2), S_OK);
    std::string row;
    EXPECT_EQ(calc->GetTARow(slot, heartRate, &row), S_OK);
    EXPECT_EQ(row, "61|62");
    EXPECT_EQ(calc->SetDelimeter(slot + 1, ";"), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1010);
}

TEST_F(CQVXExCalcTextRowsTest, DataRowsCarryTheChosenColumns)
{
    QVXExCalcTestFile testFile(1, EvenBreaths(20));
    AttachWithVisit(testFile);
    const int32_t slot = ComputedSlot();
    std::vector<std::string> rows = TDRows(slot, 1, 0, 0, 0);
    // With no columns chosen, a data row holds only its kind, 0.
    EXPECT_EQ(rows, std::vector<std::string>(20, "0"));

    ASSERT_EQ(calc->SetDecimalPlaces(slot, 1), S_OK);
    ASSERT_EQ(calc->SetTDCols(slot, "68;2068"), S_OK);
    rows = TDRows(slot, 1, 0, 0, 0);
    ASSERT_EQ(rows.size(), 20U);
    EXPECT_EQ(rows[0], "0;61,0;61,0");
    // Row 19 is breath 19: 61 + 19 = 80.
    EXPECT_EQ(rows[19], "0;80,0;80,0");

    // One bad id refuses the whole list, and the columns set before stay in force, as the
    // unchanged row shows.
    EXPECT_EQ(calc->SetTDCols(slot, "68;12345;2068"), DISP_E_EXCEPTION);
    EXPECT_EQ(calc->GetLastException().description, "QVXExCalc - Paramètre ID invalide 12345.");
    rows = TDRows(slot, 1, 0, 0, 0);
    EXPECT_EQ(rows[0], "0;61,0;61,0");
}

TEST_F(CQVXExCalcTextRowsTest, RowsAtOneSecondGoWindowsThenEventsThenData)
{
    QVXExCalcTestFile testFile(1, EvenBreaths(5));
    // Breath 1 is at 6 s.
    testFile.AddLogEntry(0, 4, 6, "Mark");
    testFile.AddLogEntry(0, 1, 7, "a stage, no event");
    testFile.AddLogEntry(0, 2, 40, "Late");
    testFile.Test(0).AddDataWindow(9, 9);
    AttachWithVisit(testFile);
    const int32_t slot = ComputedSlot();
    ASSERT_EQ(calc->SetDecimalPlaces(slot, 0), S_OK);
    ASSERT_EQ(calc->SetTDCols(slot, "68"), S_OK);
    // The first cell is the row's kind: 0 for a breath, 1 for an event, 3 and 2 for the two bounds
    // of the window. The breaths are at 3, 6, 9, 12 and 15 s. Mark comes before the breath at 6 s,
    // and both window rows before the breath at 9 s. The stage entry at 7 s gives no row, and the
    // event at 40 s still gets one after the last breath. That makes 5 + 2 + 2 = 9 rows.
    const std::vector<std::string> expected = {"0;61", "1;6;Mark", "0;62", "3;9;0",    "2;9;0",
                                               "0;63", "0;64",     "0;65", "1;40;Late"};
    EXPECT_EQ(TDRows(slot, 1, 1, 0, 1), expected);
    int32_t count = 0;
    EXPECT_EQ(calc->GetTDCount(slot, &count), S_OK);
    EXPECT_EQ(count, 9);
}

TEST_F(CQVXExCalcTextRowsTest, WindowRowsOnlyForOneRealWindow)
{
    // The three breaths always give three rows. One bounded window adds its two bounds, making
    // five. A window from 0 to the largest int32_t adds none, nor do two windows, although the
    // window count still reports them.
    const struct
    {
        std::vector<std::pair<int32_t, int32_t>> windows;
        int32_t rowCount;
    } cases[] = {
        {{}, 3},
        {{{0, 2147483647}}, 3},
        {{{3, 6}, {9, 12}}, 3},
        {{{3, 6}}, 5},
    };
    for (const auto& entry : cases)
    {
        QVXExCalcTestFile testFile(1, EvenBreaths(3));
        for (const auto& [start, end] : entry.windows)
            testFile.Test(0).AddDataWindow(start, end);
        AttachWithVisit(testFile);
        const int32_t slot = ComputedSlot();
        EXPECT_EQ(TDRows(slot, 1, 0, 0, 1).size(), static_cast<size_t>(entry.rowCount));
        int32_t windows = -1;
        calc->GetGXDataWindowCount(&windows);
        EXPECT_EQ(windows, static_cast<int32_t>(entry.windows.size()));
        // The file ends with this pass of the loop, so the calc object has to let go of it first.
        calc->DetachExistingPatientFile();
    }
}

TEST_F(CQVXExCalcTextRowsTest, BreathsInOneSecondShowTheFirstBreathsValues)
{
    // The breaths are at 3, 10.2, 10.4 and 14 s, with heart rates 61 to 64. The second and third
    // both fall in second 10, so both rows show 62 and the third breath's 63 does not appear.
    QVXExCalcTestFile testFile(1, std::vector<double>{0.0, 3.0, 10.2, 10.4, 14.0});
    AttachWithVisit(testFile);
    const int32_t slot = ComputedSlot();
    ASSERT_EQ(calc->SetDecimalPlaces(slot, 0), S_OK);
    ASSERT_EQ(calc->SetTDCols(slot, "68"), S_OK);
    EXPECT_EQ(TDRows(slot, 1, 0, 0, 0), (std::vector<std::string>{"0;61", "0;62", "0;62", "0;64"}));
}

TEST_F(CQVXExCalcTextRowsTest, StandardEventsInTimeOrderWithoutBreathZero)
{
    // Exercise starts with the first breath (left out), recovery at 30 s.
    QVXExCalcTestFile testFile(1, EvenBreaths(20));
    testFile.Test(0).SetStartExerciseTime(0);
    testFile.Test(0).SetStartRecoveryTime(30);
    AttachWithVisit(testFile);
    const int32_t slot = ComputedSlot();
    std::vector<std::string> rows = TDRows(slot, 0, 0, 1, 0);
    QVXGXDerivedData reference;
    QVXVisit& visit = testFile.Visit(0);
    reference.Initialize(&visit.GetGXTest().GetRawData(), &visit.GetGXTest().GetManuallyEnteredData(),
                         &testFile.file.GetPatient(), &visit);
    reference.Compute(synthetic::Average(0), false);
    // Makes sure that exercise really starts at breath 0. Otherwise the missing start row below
    // would prove nothing.
    ASSERT_EQ(reference.GetExerciseStartBreath(), 0);
    const int recovery = reference.GetRecoveryStartBreath();
    ASSERT_GE(recovery, 1);
    ASSERT_FALSE(rows.empty());
    for (const std::string& row : rows)
        EXPECT_EQ(row.find("Depart Exercice"), std::string::npos) << row;
    const std::string recoveryRow =
        "1;" + std::to_string(reference.GetBreathTime(recovery)) + ";Depart Repos";
    EXPECT_NE(std::find(rows.begin(), rows.end(), recoveryRow), rows.end());
    int previous = -1;
    for (const std::string& row : rows)
    {
        // Skips the kind and its delimiter; stoi then stops at the next delimiter, which leaves
        // the time. Equal times are allowed, going back is not.
        const int time = std::stoi(row.substr(2));
        EXPECT_GE(time, previous);
        previous = time;
    }
}

TEST_F(CQVXExCalcTextRowsTest, TDRowIndexOutsideTheRowsIsRefused)
{
    QVXExCalcTestFile testFile(1, EvenBreaths(3));
    AttachWithVisit(testFile);
    const int32_t slot = ComputedSlot();
    TDRows(slot, 1, 0, 0, 0);
    std::string row;
    // Three rows have the indexes 0 to 2, so 3 and -1 are the nearest on either side.
    for (int32_t index : {3, -1})
    {
        EXPECT_EQ(calc->GetTDRow(slot, index, &row), DISP_E_EXCEPTION);
        EXPECT_EQ(LastCode(), 1019);
    }
    ASSERT_EQ(calc->RemoveGXCalc(slot), S_OK);
    EXPECT_EQ(calc->GetTDRow(slot, 0, &row), DISP_E_EXCEPTION);

    // Rows need the current visit's events and windows; the client may take
    // its file's current visit away.
    const int32_t other = ComputedSlot();
    testFile.file.GetVisits().SetCurrentIndex(-1);
    int32_t count = -1;
    EXPECT_EQ(calc->SetTDRows(other, 1, 0, 0, 0, &count), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1005);
    EXPECT_EQ(count, -1);
    // Another file attached lets the slot go.
    QVXPatientFile empty;
    ASSERT_EQ(calc->AttachExistingPatientFile(&empty), S_OK);
    EXPECT_EQ(calc->SetTDRows(other, 1, 0, 0, 0, &count), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1013);
    // The empty file is a local, so it must be detached before it goes out of scope.
    calc->DetachExistingPatientFile();
}

TEST_F(CQVXExCalcTextRowsTest, TABColumnsKeepOneKind)
{
    QVXExCalcTestFile testFile(1, 850);
    AttachWithVisit(testFile);
    const int32_t slot = ComputedSlot();
    // The first item fixes the kind of the whole list, and the code tells which check failed:
    // 10205 is no variable, 3058 is no summary type, and 9999 in first place is neither.
    EXPECT_EQ(calc->SetTABCols(slot, "3058;10205"), DISP_E_EXCEPTION);
    EXPECT_EQ(calc->GetLastException().description, "QVXExCalc - Paramètre ID invalide 10205.");
    EXPECT_EQ(calc->SetTABCols(slot, "10205;3058"), DISP_E_EXCEPTION);
    EXPECT_EQ(calc->GetLastException().description, "QVXExCalc - Type de donnée invalide 3058.");
    EXPECT_EQ(calc->SetTABCols(slot, "9999;3058"), DISP_E_EXCEPTION);
    EXPECT_EQ(calc->GetLastException().description, "QVXExCalc - Paramêtre ID ou donnée type invalide 9999.");

    QVXGXDerivedData reference;
    QVXVisit& visit = testFile.Visit(0);
    reference.Initialize(&visit.GetGXTest().GetRawData(), &visit.GetGXTest().GetManuallyEnteredData(),
                         &testFile.file.GetPatient(), &visit);
    reference.Compute(synthetic::Average(0), false);
    // Builds the expected cell from the reference: an empty value gives an empty string, others
    // are rounded as float to two places.
    auto cell = [&](int32_t variable, int32_t type)
    {
        float value = static_cast<float>(reference.GetSummaryValue(variable, type));
        if (value == QVXGXDerivedData::EMPTY)
            return std::string();
        RoundFloatToDecimals(value, 2);
        return FormatLocaleDecimal(2, value, false);
    };
    ASSERT_EQ(calc->SetDecimalPlaces(slot, 2), S_OK);
    ASSERT_EQ(calc->SetTABCols(slot, "3058;68"), S_OK);
    std::string row;
    // Percentages of predicted (10209) pass without conversion.
    EXPECT_EQ(calc->GetTABRow(slot, 10209, &row), S_OK);
    EXPECT_EQ(row, cell(VO2, 10209) + ";" + cell(heartRate, 10209));
    // With variables as columns, a row is named by a summary type, so a variable id is refused
    // here. Below, with types as columns, it is the other way round and the code is 1016 instead
    // of 1020.
    EXPECT_EQ(calc->GetTABRow(slot, 3058, &row), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1020);

    ASSERT_EQ(calc->SetTABCols(slot, "10205;10203"), S_OK);
    EXPECT_EQ(calc->GetTABRow(slot, VO2, &row), S_OK);
    EXPECT_EQ(row, cell(VO2, 10205) + ";" + cell(VO2, 10203));
    EXPECT_NE(row.find(','), std::string::npos);
    EXPECT_EQ(calc->GetTABRow(slot, 10205, &row), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1016);
}
} // namespace

namespace
{
// A channel recorded without its device (0 on every breath) and the
// variables read from it, and summaries of other variables that stand on a
// marker searched on it (variable, summary type).
struct UnmeasuredChannel
{
    CHANNEL_ID channel;
    std::vector<int32_t> variables;
    std::vector<std::pair<int32_t, int32_t>> markerSummaries;
};

// Channels without marker summaries have an empty list, so for them the last loop of the test does
// nothing. The types listed for VO2 and 3059 must be empty although those variables themselves
// were measured.
const UnmeasuredChannel UNMEASURED_CHANNELS[] = {
    {CHAN_HR,
     {3068, 3067, 3078, 3114, 3116, 3122, 3158, 3041},
     {{3058, 10222}, {3058, 10223}, {3059, 10228}}},
    {CHAN_Watts, {3073, 3074, 3105, 3124}, {{3058, 10206}, {3058, 10209}, {3058, 10212}, {3058, 10215}}},
    {CHAN_SPO2Pct, {3180, 3131, 3169}, {}},
    {CHAN_SysBPKPa, {3037, 3039, 3216}, {}},
    {CHAN_DiaBPKPa, {3038}, {}},
};

// Builds the same ramp for each case and leaves out just the one channel, so an empty cell can be
// traced to it. Recovery starts at 600 s.
void FillRampWithout(synthetic::GXVisit& test, CHANNEL_ID unmeasured)
{
    QVXGXTest& gx = test.visit.GetGXTest();
    gx.SetStartRecoveryTime(600);
    synthetic::FillMonitoredRampTest(test, 420, {unmeasured});
    synthetic::MarkMonitoredRamp(test);
}
} // namespace

// Every reader on the server gives an empty cell, never "0,00", for a value
// read from a channel never measured: the breath rows (TA), the data rows
// (TD), the summary rows (TAB) and the slots' summary and breath values.
TEST_F(CQVXExCalcTextRowsTest, AChannelNeverMeasuredIsEmptyInEveryRowAndSlot)
{
    for (const UnmeasuredChannel& channel : UNMEASURED_CHANNELS)
    {
        QVXExCalcTestFile testFile(1,
                                   [&](synthetic::GXVisit& test) { FillRampWithout(test, channel.channel); });
        AttachWithVisit(testFile);
        const int32_t slot = ComputedSlot();
        int32_t breaths = 0;
        ASSERT_EQ(calc->GetGXBreathCount(slot, &breaths), S_OK);
        // Guards against an empty result: with too few breaths, the checks on empty cells would
        // pass without showing much.
        ASSERT_GT(breaths, 100);
        ASSERT_EQ(calc->SetDecimalPlaces(slot, 2), S_OK);
        ASSERT_EQ(calc->SetTACols(slot, 0, breaths), S_OK);
        std::string summaryColumns;
        // The types 10202 to 10232 make 31 columns, so a row in which all are empty is 30
        // delimiters.
        for (int32_t type = 10202; type <= 10232; ++type)
            summaryColumns += (type == 10202 ? "" : ";") + std::to_string(type);
        ASSERT_EQ(calc->SetTABCols(slot, summaryColumns), S_OK);
        for (int32_t variable : channel.variables)
        {
            const std::string where = std::to_string(channel.channel) + " " + std::to_string(variable);
            std::string row;
            EXPECT_EQ(calc->GetTARow(slot, variable, &row), S_OK);
            // An empty cell keeps its place, so a run over all breaths leaves one delimiter fewer
            // than there are breaths.
            EXPECT_EQ(row, std::string(static_cast<size_t>(breaths - 1), ';')) << where;
            EXPECT_EQ(calc->GetTABRow(slot, variable, &row), S_OK);
            EXPECT_EQ(row, std::string(10232 - 10202, ';')) << where;
            ASSERT_EQ(calc->SetTDCols(slot, std::to_string(variable)), S_OK);
            for (const std::string& dataRow : TDRows(slot, 1, 0, 0, 0))
                ASSERT_EQ(dataRow.back(), ';') << where << ": " << dataRow;
            for (int32_t type = 10202; type <= 10232; ++type)
            {
                // The flag starts at 0, so it can only read 1 if the call sets it. The value is
                // printed on failure to show what came back in its place.
                int32_t empty = 0;
                float value = 0.0F;
                EXPECT_EQ(calc->GetGXSummaryData(slot, variable, type, &empty, &value), S_OK);
                EXPECT_EQ(empty, 1) << where << " summary " << type << ": " << value;
            }
            // First, middle and last breath stand for the whole test here; the TA row above has
            // already covered each breath.
            for (int32_t breath : {0, breaths / 2, breaths - 1})
            {
                int32_t empty = 0;
                float value = 0.0F;
                EXPECT_EQ(calc->GetTimeData(slot, variable, breath, &empty, &value), S_OK);
                EXPECT_EQ(empty, 1) << where << " breath " << breath;
            }
        }
        // Variables now become the columns, because these summaries are read by type. That gives
        // two cells: 3058 before the delimiter and 3059 after it, which is how the check below
        // picks its half.
        ASSERT_EQ(calc->SetTABCols(slot, "3058;3059"), S_OK);
        for (auto [variable, type] : channel.markerSummaries)
        {
            int32_t empty = 0;
            float value = 0.0F;
            EXPECT_EQ(calc->GetGXSummaryData(slot, variable, type, &empty, &value), S_OK);
            EXPECT_EQ(empty, 1) << variable << " summary " << type << ": " << value;
            std::string row;
            EXPECT_EQ(calc->GetTABRow(slot, type, &row), S_OK);
            const size_t delimiter = row.find(';');
            ASSERT_NE(delimiter, std::string::npos) << row;
            EXPECT_EQ(variable == 3058 ? row.substr(0, delimiter) : row.substr(delimiter + 1), "")
                << variable << " summary " << type << ": " << row;
        }
        EXPECT_EQ(calc->DetachExistingPatientFile(), S_OK);
    }
}
