/*
 * Checks the exercise consult in three layers: reading the statement library and the limits file,
 * building text from statement numbers, and the rules that choose those numbers. The first fixture
 * writes small rule files into a temporary folder and reads them back through the consult object.
 * Other tests run whole synthetic visits and look at the resulting table of values. The last
 * fixture needs no files: it sets limits and values by hand, evaluates the rules and looks for
 * statement numbers.
 */
#include "QVXExConsult.h"

#include "QVXCapturedReports.h"
#include "QVXSyntheticBreaths.h"
#include "QVXVisit.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Binary mode keeps each line end as written on every platform. The stream is closed on return, so
// the file can be read straight afterwards.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
}

// A limits file: three header lines, the AT-VO2 flag, the MVV/FEV1 factor,
// two lines more, then one line per limit.
std::string LimitsText(const std::vector<double>& limits, int ATVO2Flag = 1, double factor = 35.0)
{
    std::string text = "Doctor limits\nversion 1\n\nATVO2 " + std::to_string(ATVO2Flag) + "\nMVVFEV " +
                       std::to_string(factor) + "\n\nlimits\n";
    // Limit ordinals start at 1, so limits[0] becomes line L1.
    for (size_t index = 0; index < limits.size(); ++index)
        text += "L" + std::to_string(index + 1) + " " + std::to_string(limits[index]) + "\n";
    return text;
}

class QVXExConsultTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is passed with its closing slash, and the file names are given without a
        // path.
        m_consult.SetConfigFolder(m_folder.Path() + "/");
        m_consult.SetEXFiles("EXLib.txt", "EXLmt.txt");
        m_consult.SetNBGFiles("NBGLib.txt", "NBGLmt.txt");
    }

    // Reads a library of the given lines, numbered statements and
    // continuations as written.
    void ReadLibrary(int count, const std::string& lines)
    {
        // The first line carries the count by which the statement table is sized; it need not
        // match the number of lines that follow, and some tests make use of that.
        WriteFile(m_folder.Path() + "/EXLib.txt", "Statements " + std::to_string(count) + "\n" + lines);
        m_consult.ReadStatementLibrary();
    }

    // Clears the list first, so that several calls in one test do not add up. Besides statement
    // numbers the list may hold 0 and -1, which become line breaks.
    std::string TextOf(const std::vector<int32_t>& numbers)
    {
        m_consult.ClearStatements();
        for (int32_t number : numbers)
            m_consult.AddStatement(number);
        m_consult.BuildText();
        return m_consult.GetConsult();
    }

    QVXTestFolder m_folder;
    QVXExConsult m_consult;
};

TEST_F(QVXExConsultTest, LimitPlaceholdersShowTheLimitWithItsDecimals)
{
    m_consult.SetLimit(1, 5.5);
    m_consult.SetLimit(3, 1.15);
    m_consult.SetLimit(11, 0.8);
    m_consult.SetLimit(12, 140);
    m_consult.SetLimit(40, 12.5);
    m_consult.SetLimit(18, 0.05);
    m_consult.SetLimit(2, -3.5);
    struct Case
    {
        const char* statement;
        const char* text;
    };
    // The format depends on the ordinal and not on the value. Limit 1 shows 5.5 as 5.50, limit 12
    // has no decimals, and limits 11 and 18 are shown as percentages, 0.8 as 80 and 0.05 as 5.00.
    // The digits are read as far as they go, so ^12 is not ^1 followed by a 2, and a full stop or
    // percent sign ends the number.
    const Case cases[] = {
        {"VO2 above ^11% of predicted.", "VO2 above 80% of predicted."},
        {"RER ^3 or more", "RER 1.15 or more"},
        {"VE/VCO2 above ^40.", "VE/VCO2 above 12.5."},
        {"from ^1 to ^12", "from 5.50 to 140"},
        {"ends with ^12", "ends with 140"},
        {"twice ^1 and ^1.", "twice 5.50 and 5.50."},
        {"percent ^18 small", "percent 5.00 small"},
        {"negative ^2", "negative -3.50"},
        {"^1 and ^12 and ^1", "5.50 and 140 and 5.50"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(m_consult.FillLimits(test.statement), test.text) << test.statement;
}

TEST_F(QVXExConsultTest, BadPlaceholdersAreReportedAndTheRestStays)
{
    m_consult.SetLimit(1, 2);
    QVXCapturedReports reports;
    // A caret without digits is reported and kept, and filling goes on behind it.
    EXPECT_EQ(m_consult.FillLimits("^1 then ^ then ^1"), "2.00 then ^ then 2.00");
    // An ordinal beyond the table ends the filling, so the valid ^1 behind it stays as typed.
    EXPECT_EQ(m_consult.FillLimits("^65 and ^1"), "^65 and ^1");
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid limit length: 0.", "Invalid limit ordinal: 65."}));
}

TEST_F(QVXExConsultTest, LibraryLinesBecomeStatementsWithTheTestTexts)
{
    // Set before the library is read, because the texts are put into the statements during
    // reading.
    m_consult.SetTestTexts("fatigue", "normal sinus rhythm", "no ST change", "recovered", "Ramp 20 W");
    m_consult.SetDoctorName("Martin, Anne");
    ReadLibrary(300, "7 The breathing reserve\n"
                     "      was low.\n"
                     "10 Stopped by\n"
                     "50 Protocol:\n"
                     "51 Reason:\n"
                     "52 ECG before:\n"
                     "53 ECG during:\n"
                     "54 ECG after:\n"
                     "300 Anything at all\n");
    const std::vector<std::string>& table = m_consult.GetStatementTable();
    // The statement number is the index, so 300 statements need 301 entries with entry 0 to spare.
    ASSERT_EQ(table.size(), 301u);
    // The continuation line loses its leading blanks and is joined with a single one.
    EXPECT_EQ(table[7], "The breathing reserve was low.");
    // Statement 10 closes with a full stop after the reason, while statement 51 takes the same
    // reason without one.
    EXPECT_EQ(table[10], "Stopped by fatigue.");
    EXPECT_EQ(table[50], "Protocol: Ramp 20 W");
    EXPECT_EQ(table[51], "Reason: fatigue");
    EXPECT_EQ(table[52], "ECG before: normal sinus rhythm");
    EXPECT_EQ(table[53], "ECG during: no ST change");
    EXPECT_EQ(table[54], "ECG after: recovered");
    // The library's own text for this number is replaced by the doctor's name.
    EXPECT_EQ(table[300], "Martin, Anne");
}

TEST_F(QVXExConsultTest, LibraryProblemsAreReported)
{
    QVXCapturedReports reports;
    // Called before the file has been written, which gives the first of the expected reports.
    m_consult.ReadStatementLibrary();
    ReadLibrary(0, "1 one\n");
    // A continuation with no statement before it belongs to number -1, which is what the report
    // names.
    ReadLibrary(5, "  continuation first\n1 one\n");
    ReadLibrary(5, "1 one\n9 beyond the table\n2 two\n");
    const std::string path = m_folder.Path() + "/EXLib.txt";
    EXPECT_EQ(
        reports.Messages(),
        (std::vector<std::string>{"Med Lib file: " + path + " does not exist.", "Invalid statement count: 0",
                                  "Invalid statement number: -1", "Invalid statement number: 9"}));
    // Number 9 does not fit a table of five statements, but reading goes on after the report and
    // still takes the line behind it.
    EXPECT_EQ(m_consult.GetStatementTable()[2], "two");
}

TEST_F(QVXExConsultTest, AStatementCountBeyondAnyLibraryIsRefused)
{
    // The table is sized by the count: a damaged count must not size it.
    ReadLibrary(10000, "1 one\n");
    // 10000 is the largest count accepted; the loop below starts one above it.
    EXPECT_EQ(m_consult.GetStatementTable().size(), 10001u);
    for (int count : {10001, 2000000000})
    {
        // A new capture in each pass, so that each count is compared with its own report only.
        QVXCapturedReports reports;
        ReadLibrary(count, "1 one\n");
        // Stops here rather than go on to a table of two billion entries.
        ASSERT_EQ(reports.Messages(),
                  std::vector<std::string>{"Invalid statement count: " + std::to_string(count)});
        // The table of the successful read above must be gone too, not just left as it was.
        EXPECT_TRUE(m_consult.GetStatementTable().empty()) << count;
    }
}

TEST_F(QVXExConsultTest, StatementsAreJoinedByBlanksAndLineBreaks)
{
    ReadLibrary(5, "1 Normal test.\n2 Good effort\n3 Low reserve.\n");
    // A statement that ends with a full stop is followed by two blanks, another by one, as after
    // Good effort. Both 0 and -1 turn into a line break, with no blanks left around it.
    EXPECT_EQ(TextOf({1, 3, 2, 3, 0, 2, -1, 1}),
              "Normal test.  Low reserve.  Good effort Low reserve.\r\nGood effort\r\nNormal test.");
    QVXCapturedReports reports;
    // The table has entries 0 to 5, so 6 is just outside. It is reported and left out, and its
    // neighbours are joined as if it had not been listed.
    EXPECT_EQ(TextOf({1, 6, 2}), "Normal test.  Good effort");
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Diagnosis index: 6 greater than statement table size: 6."}));
}

TEST_F(QVXExConsultTest, LimitsFileIsReadAndAShortOneKeepsWhatItHas)
{
    std::vector<double> limits;
    // Each limit is half its ordinal, so a value read into the wrong place would show.
    for (int ordinal = 1; ordinal <= 64; ++ordinal)
        limits.push_back(ordinal * 0.5);
    WriteFile(m_folder.Path() + "/EXLmt.txt", LimitsText(limits, 1, 40.0));
    m_consult.ReadLimitsFile();
    EXPECT_EQ(m_consult.GetATVO2Flag(), 1);
    EXPECT_DOUBLE_EQ(m_consult.GetMVVFEV1Factor(), 40.0);
    EXPECT_DOUBLE_EQ(m_consult.GetLimit(1), 0.5);
    EXPECT_DOUBLE_EQ(m_consult.GetLimit(64), 32.0);

    // A new object, since the limits already read into m_consult would hide what the short file
    // fails to supply.
    QVXExConsult shortFile;
    shortFile.SetConfigFolder(m_folder.Path() + "/");
    shortFile.SetEXFiles("EXLib.txt", "Short.txt");
    limits.resize(40);
    WriteFile(m_folder.Path() + "/Short.txt", LimitsText(limits));
    QVXCapturedReports reports;
    shortFile.ReadLimitsFile();
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"No limit lines in DrLmt file: " + m_folder.Path() + "/Short.txt."}));
    EXPECT_DOUBLE_EQ(shortFile.GetLimit(40), 20.0);
    // The 40 limits present are kept, and the first missing one stays at 0.
    EXPECT_DOUBLE_EQ(shortFile.GetLimit(41), 0.0);

    // Ends before the line of the flag, which gives a different report from a file that merely
    // lacks limits.
    WriteFile(m_folder.Path() + "/Short.txt", "one\ntwo\n");
    QVXCapturedReports more;
    shortFile.ReadLimitsFile();
    EXPECT_EQ(
        more.Messages(),
        (std::vector<std::string>{"Should be more lines in DrLmt file: " + m_folder.Path() + "/Short.txt."}));
}

TEST_F(QVXExConsultTest, AnATVO2FlagOutsideTheIntegersSaturates)
{
    struct Case
    {
        const char* text;
        int32_t flag;
    };
    // Fractions are cut towards zero. Converting a double beyond the range of int32_t, or one that
    // is not a number, is undefined in C++, so these values need handling of their own: the
    // nearest end of the range, or 0.
    const Case cases[] = {
        {"1.9", 1}, {"-1.9", -1}, {"1e12", INT32_MAX}, {"-1e12", INT32_MIN}, {"nan", 0},
    };
    for (const Case& test : cases)
    {
        WriteFile(m_folder.Path() + "/EXLmt.txt",
                  "Doctor limits\nversion 1\n\nATVO2 " + std::string(test.text) + "\nMVVFEV 35\n\nlimits\n");
        // Keeps any reports about the absent limit lines out of the way; only the flag matters
        // here.
        QVXCapturedReports reports;
        m_consult.ReadLimitsFile();
        EXPECT_EQ(m_consult.GetATVO2Flag(), test.flag) << test.text;
    }
}

TEST_F(QVXExConsultTest, RuleFileNamesStayInsideTheFolderAndIgnoreLetterCase)
{
    // Written in capitals while SetUp chose EXLmt.txt, so on a file system that tells letter case
    // apart the plain name would not be found.
    WriteFile(m_folder.Path() + "/EXLMT.TXT", LimitsText(std::vector<double>(64, 3.0)));
    m_consult.ReadLimitsFile();
    EXPECT_DOUBLE_EQ(m_consult.GetLimit(64), 3.0);

    // One name climbs out of the folder and the other goes down into it; both are refused because
    // they contain a path.
    m_consult.SetEXFiles("../EXLib.txt", "sub/EXLmt.txt");
    QVXCapturedReports reports;
    m_consult.ReadLimitsFile();
    m_consult.ReadStatementLibrary();
    // In the order of the calls: the limits file was read first.
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid rule file name: sub/EXLmt.txt.",
                                                            "Invalid rule file name: ../EXLib.txt."}));
}

TEST_F(QVXExConsultTest, TheNBGFilesAreReadWhenChosen)
{
    WriteFile(m_folder.Path() + "/NBGLmt.txt", LimitsText(std::vector<double>(64, 7.0)));
    // No EXLmt.txt exists in this test, so the 7 below can only come from the other pair of files.
    m_consult.SetNBGFilesFlag(true);
    m_consult.ReadLimitsFile();
    EXPECT_DOUBLE_EQ(m_consult.GetLimit(5), 7.0);
}

TEST_F(QVXExConsultTest, TheSyntheticRampTestGivesItsSummaryValues)
{
    synthetic::GXVisit test;
    synthetic::FillRampTest(test, 850);
    test.visit.SetTestFlag(QVXVisit::BikeTest, 1);
    QVXExConsult consult;
    consult.SetAvgType(synthetic::Average(2));
    consult.Run(&test.visit);
    // Without rule files the run reports them and goes on.
    EXPECT_GT(consult.GetExData(0, QVXExConsult::Peak), consult.GetExData(0, QVXExConsult::Rest));
    // Values the test does not have are 0, never the derived data's empty
    // marker.
    for (int number = 0; number < QVXExConsult::ExDataCount; ++number)
    {
        for (int kind = 0; kind < QVXExConsult::ExDataKindCount; ++kind)
            EXPECT_LT(consult.GetExData(number, kind), 1e30) << number << " " << kind;
    }
    EXPECT_GT(consult.GetExData(20, QVXExConsult::MaxWork), 0.0);

    // A visit without an exercise test gives line breaks only.
    QVXVisit empty;
    QVXCapturedReports reports;
    // The same object as in the run above, so this also shows that none of its text or reports
    // carry over.
    consult.Run(&empty);
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(consult.GetConsult(), "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
}

// The files of the doctor for tests without a blood gas are chosen when no
// pH stands at the end of exercise: in the last exercise row, or on
// averaged rows the last before recovery that holds breaths. A pH drawn in
// the last breaths of exercise is a blood gas.
TEST_F(QVXExConsultTest, TheNoBloodGasFilesAreChosenOnlyWithoutAPHAtTheEndOfExercise)
{
    struct Case
    {
        const char* name;
        // Seconds from the start; none when negative.
        double pHTime;
        // True leaves out the breaths between 568 and 587 s, so that they jump from 565.5 to 588.7
        // s.
        bool gap;
        int16_t averageType;
        bool NBGFiles;
    };
    const Case cases[] = {
        {"a pH at 5:00, breath rows", 300.0, false, 0, false},
        {"a pH at 5:00, 15-s rows without a breath before recovery", 300.0, true, 4, false},
        {"a pH in the last breath of exercise", 597.0, false, 0, false},
        {"no pH, breath rows", -1.0, false, 0, true},
        {"no pH, 15-s rows without a breath before recovery", -1.0, true, 4, true},
    };
    for (const Case& item : cases)
    {
        // Exercise runs from 120 s to 600 s, the start of recovery, so the pH times 300 and 597
        // both lie inside it.
        synthetic::GXVisit test(120, 600, true);
        test.visit.SetTestFlag(QVXVisit::BikeTest, 1);
        // Breaths at 594.5 and 597.4 s end the exercise; none from 568 to
        // 587 s leaves the last exercise window empty.
        for (double time = 0.0; time < 700.0; time += 2.9)
            if (!(item.gap && time > 568.0 && time < 587.0))
            {
                synthetic::MeasuredBreath breath;
                breath.time = time;
                synthetic::AddMeasuredBreath(test.RawData(), breath);
            }
        if (item.pHTime >= 0.0)
        {
            QVXMenSourceData& events = test.visit.GetGXTest().GetManuallyEnteredData();
            const int seconds = static_cast<int>(item.pHTime);
            // Events carry a clock time and the test starts at 9:00:00, so 597 s becomes 9:09:57.
            const int event = events.AddEvent(QVXOleDateTime(2024, 3, 1, 9, seconds / 60, seconds % 60));
            events.AddEventData(event, 155, 7.35);
        }
        QVXExConsult consult;
        // The folder holds no rule files in this test. Run goes on without them, and the capture
        // below takes its reports.
        consult.SetConfigFolder(m_folder.Path() + "/");
        consult.SetAvgType(synthetic::Average(item.averageType, 15, 15));
        QVXCapturedReports reports;
        consult.Run(&test.visit);
        // The flag was not set beforehand, so its value is the choice that Run made from the data.
        EXPECT_EQ(consult.GetNBGFilesFlag(), item.NBGFiles) << item.name;
    }
}

// A test whose Start Exercise came before its first breath has no rest:
// the rules read its rest values as not available, not as the first
// exercise breath's.
TEST_F(QVXExConsultTest, WithoutARestBreathTheRestValuesAreNotAvailable)
{
    // The first breath comes at 5 s. A start at 30 s leaves the breaths from 5.0 to 28.2 s as
    // rest, a start at 2 s leaves none. The first case is the control, showing that the same rows
    // do have rest values when there is a rest.
    for (int32_t startExercise : {30, 2})
    {
        synthetic::GXVisit test(startExercise, 600, true);
        test.visit.SetTestFlag(QVXVisit::BikeTest, 1);
        for (double time = 5.0; time < 700.0; time += 2.9)
        {
            synthetic::MeasuredBreath breath;
            breath.time = time;
            // Flat at 300 during rest, then rising by 1 for each second. With the start at 2 s the
            // first breath has 303, so a rest value borrowed from it would not be 0.
            breath.VO2 = 300.0 + std::max(0.0, time - startExercise);
            breath.VCO2 = 0.9 * breath.VO2;
            synthetic::AddMeasuredBreath(test.RawData(), breath);
        }
        QVXExConsult consult;
        consult.SetConfigFolder(m_folder.Path() + "/");
        QVXCapturedReports reports;
        consult.Run(&test.visit);
        for (int number : {0, 2, 3, 9})
        {
            if (startExercise == 2)
                EXPECT_EQ(consult.GetExData(number, QVXExConsult::Rest), 0.0) << number;
            else
                EXPECT_GT(consult.GetExData(number, QVXExConsult::Rest), 0.0) << number;
        }
    }
}

// The rules, on a table of EX data set by hand.
class QVXExConsultRulesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Limits of a plausible doctor; ordinals not listed stay 0.
        const std::pair<int, double> limits[] = {
            {3, 1.0},  {4, 1.1},   {5, 5},     {6, 5},    {7, 90},   {8, 15},   {9, 0.6},
            {10, 0.7}, {11, 0.85}, {12, 60},   {13, 80},  {14, 100}, {15, 120}, {16, 140},
            {17, 160}, {18, 0.4},  {19, 0.5},  {20, 0.6}, {21, 0.7}, {22, 30},  {23, 15},
            {24, 10},  {25, 40},   {26, 0.35}, {27, 0.5}, {45, 0.8}, {46, 1.0}, {47, 1.2},
            {49, 200}, {50, 150},  {51, 110},  {52, 120}, {53, 60},  {54, 2},   {55, 20},
            {56, 100}, {57, 90},   {58, 80},   {59, 70},  {60, 95},  {63, 0.7}, {64, 0.8},
        };
        // Set directly, with no file read, so the rules tests do not depend on the file format.
        for (const auto& [ordinal, value] : limits)
            m_consult.SetLimit(ordinal, value);
        m_consult.SetATVO2Flag(0);
        m_consult.SetMVVFEV1Factor(35);
        // The exercise lasts from 120 to 720 s; the event tests below are built around these two
        // ends.
        m_consult.SetExerciseWindow(120, 720);
        m_consult.SetLungValues(45, 0, 0, 0, 0, 0);
    }

    // A good maximal test: RER 1.2 at peak, VO2 95 % of predicted, AT at
    // 55 % of predicted VO2, peak heart rate 150.
    void SetGoodTest()
    {
        // Above limit 4, which is 1.1.
        m_consult.SetExData(3, QVXExConsult::Peak, 1.2);
        m_consult.SetExData(0, QVXExConsult::Peak, 2.85);
        m_consult.SetExData(0, QVXExConsult::Predicted, 3.0);
        // Graded against the predicted value and not the peak: 1.65 / 3.0 is 0.55, whereas 1.65 /
        // 2.85 would be about 0.58.
        m_consult.SetExData(0, QVXExConsult::AT, 1.65);
        m_consult.SetExData(1, QVXExConsult::Peak, 150);
        m_consult.SetExData(1, QVXExConsult::Predicted, 140);
    }

    // Clears the statements first, so that a test can evaluate twice. The values and events stay
    // as they are, and evaluating may itself change a value, as the event test shows.
    std::vector<int32_t> Evaluate()
    {
        m_consult.ClearStatements();
        m_consult.Evaluate();
        return m_consult.GetStatements();
    }

    static bool Has(const std::vector<int32_t>& statements, int32_t number)
    {
        return std::find(statements.begin(), statements.end(), number) != statements.end();
    }

    QVXExConsult m_consult;
};

TEST_F(QVXExConsultRulesTest, NoRERAndNoOxygenDataGivesNoEffortStatements)
{
    SetGoodTest();
    // 0 stands for a value that is not available, so there is no RER to grade the effort by.
    m_consult.SetExData(3, QVXExConsult::Peak, 0);
    const std::vector<int32_t> statements = Evaluate();
    // Guards the three accesses below. Compared with the good test, statement 4 is missing between
    // -1 and 10.
    ASSERT_GE(statements.size(), 3u);
    EXPECT_EQ(statements[0], 13);
    EXPECT_EQ(statements[1], -1);
    EXPECT_EQ(statements[2], 10);
    // Item 4 needs E 1 to 3; items 20 and 21 add nothing.
    for (int number : {1, 2, 3, 4, 15, 21, 22, 36, 40, 44, 277, 56, 65, 75, 85})
        EXPECT_FALSE(Has(statements, number)) << number;
}

TEST_F(QVXExConsultRulesTest, AGoodMaximalTest)
{
    SetGoodTest();
    const std::vector<int32_t> statements = Evaluate();
    // E 1 (RER at peak above L4), G 5, A 3 (0.55 of predicted), H 4.
    const std::vector<int32_t> start = {13, -1, 4, 10, 15, 19, 36, 103};
    ASSERT_GE(statements.size(), start.size());
    // The order of the first eight is fixed here; the statements checked below may stand anywhere.
    // The size check above keeps begin() + 8 inside the list.
    EXPECT_EQ(std::vector<int32_t>(statements.begin(), statements.begin() + 8), start);
    EXPECT_TRUE(Has(statements, 14));
    EXPECT_TRUE(Has(statements, 265));
    EXPECT_TRUE(Has(statements, 31));
    EXPECT_TRUE(Has(statements, 61));
    EXPECT_FALSE(Has(statements, 35));
    EXPECT_FALSE(Has(statements, 99));
}

TEST_F(QVXExConsultRulesTest, ALowPredictedHeartRateGivesTheShortPeakAndThresholdStatements)
{
    SetGoodTest();
    // The one change from the good test: statements 35 and 99 take the place of 36 and 103.
    m_consult.SetExData(1, QVXExConsult::Predicted, 90);
    const std::vector<int32_t> statements = Evaluate();
    EXPECT_TRUE(Has(statements, 35));
    EXPECT_TRUE(Has(statements, 99));
    EXPECT_FALSE(Has(statements, 36));
    EXPECT_FALSE(Has(statements, 103));
}

TEST_F(QVXExConsultRulesTest, WithoutAVO2GradeNoPeakOrThresholdStatementIsAdded)
{
    SetGoodTest();
    // Without a predicted value there is no ratio to grade, neither for the peak nor for the
    // threshold.
    m_consult.SetExData(0, QVXExConsult::Predicted, 0);
    m_consult.SetATVO2Flag(1);
    const std::vector<int32_t> statements = Evaluate();
    // Whole ranges are checked and not single numbers, since any member of them would mean that
    // some grade had been used after all.
    for (int number = 36; number <= 47; ++number)
        EXPECT_FALSE(Has(statements, number)) << number;
    for (int number = 100; number <= 123; ++number)
        EXPECT_FALSE(Has(statements, number)) << number;
    for (int number = 56; number <= 71; ++number)
        EXPECT_FALSE(Has(statements, number)) << number;
}

TEST_F(QVXExConsultRulesTest, OnlyEventsStrictlyInsideTheExerciseCount)
{
    SetGoodTest();
    // The peak value that an event has to exceed to show its effect.
    m_consult.SetExData(26, QVXExConsult::Peak, 160);
    // At the recovery start and at the exercise start: not counted.
    m_consult.GetEvents().push_back({720, 250, 0});
    m_consult.GetEvents().push_back({120, 250, 0});
    std::vector<int32_t> statements = Evaluate();
    // Still 160 although both events carry 250, so both ends of the window are excluded.
    EXPECT_DOUBLE_EQ(m_consult.GetExData(26, QVXExConsult::Peak), 160);
    EXPECT_FALSE(Has(statements, 238));

    // Set again so that the second evaluation starts from the same value; the two events at the
    // edges remain in the list.
    m_consult.SetExData(26, QVXExConsult::Peak, 160);
    m_consult.GetEvents().push_back({719, 250, 0});
    statements = Evaluate();
    // One second before recovery counts. The evaluation writes the higher pressure back into the
    // table.
    EXPECT_DOUBLE_EQ(m_consult.GetExData(26, QVXExConsult::Peak), 250);
    // P37 5 with P38 unset.
    EXPECT_TRUE(Has(statements, 266));
    EXPECT_TRUE(Has(statements, 268));
}

TEST_F(QVXExConsultRulesTest, AFallingPressureDuringExerciseIsAResponse)
{
    SetGoodTest();
    // Readings every three minutes that fall by more than L55 from the
    // first to the third.
    m_consult.GetEvents() = {{200, 170, 80}, {380, 160, 80}, {560, 140, 80}};
    const std::vector<int32_t> statements = Evaluate();
    // F37 2 with F38 10.
    EXPECT_TRUE(Has(statements, 242));
}

TEST_F(QVXExConsultRulesTest, ReserveStatementsMoveToStatement159)
{
    SetGoodTest();
    m_consult.SetExData(1, QVXExConsult::Predicted, 90);
    // G 1: peak VO2 between L10 and L11 of predicted.
    m_consult.SetExData(0, QVXExConsult::Peak, 2.25);
    // EX 7 grade 5 with S 1, and a breathing reserve below L24.
    m_consult.SetLungValues(45, 100, 3.5, 4.5, 3.6, 4.6);
    m_consult.SetExData(7, QVXExConsult::Peak, 3000);
    m_consult.SetExData(4, QVXExConsult::Peak, 95);
    const std::vector<int32_t> statements = Evaluate();
    // Both halves are needed: the statement must turn up under 159 and must not be left under 167
    // as well.
    EXPECT_FALSE(Has(statements, 167));
    EXPECT_TRUE(Has(statements, 159));
}
} // namespace
