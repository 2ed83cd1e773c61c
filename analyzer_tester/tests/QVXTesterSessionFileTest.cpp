/*
 * Checks that a session file is saved and read back, that files with older headers are converted,
 * and that damaged ones are refused. Tests write a table or hand-made text into a test folder and
 * read it into a Contents: the display type (0 chart, 1 grid), the graph settings as text, and the
 * table. The display type passed to Read is the one now shown, kept if the file names none. An
 * older header is first turned into today's section lines, which then describe the table that
 * follows. A refused file sets the error text and leaves the Contents alone.
 */
#include "QVXTesterSessionFile.h"

#include "QVXSessionLineReader.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Three rows under two columns. After the column's index, SetColumn takes the ID, width, decimals
// and format letter, in the order in which the table header lists them.
QVXTextTable SmallTable()
{
    QVXTextTable table;
    table.SetColumnCount(2);
    table.SetColumn(0, 0, 12, 5, 't');
    table.SetColumn(1, 1, 12, 5, 'f');
    table.SetColumnName(0, "Tempo");
    table.SetColumnName(1, "O2V");
    table.SetRowCount(3);
    table.SetColumnValues(0, false, {0.0, 0.005, 0.010});
    table.SetColumnValues(1, false, {1.25, -2.5, 3.0});
    return table;
}

// The newline that ends the text gives no extra empty line, so the size is the number of lines in
// the file.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Gives the column as the table header would, such as "2,12,5,f" for ID, width, decimals and
// format. The column must exist, so callers first assert the column count.
std::string ColumnDescription(const QVXTextTable& table, int column)
{
    const QVXTextTableColumn* described = table.GetColumn(column);
    return std::to_string(described->GetColumnID()) + "," + std::to_string(described->GetWidth()) + "," +
           std::to_string(described->GetDecimals()) + "," + described->GetFormatLetter();
}
} // namespace

TEST(QVXTesterSessionFileTest, ATableOfThreeRowsIsSavedAsSevenLinesAndReadBack)
{
    QVXTestFolder folder;
    const std::string path = folder.File("session.txt");
    std::string error;
    int steps = 0;
    ASSERT_TRUE(QVXTesterSessionFile::Write(path, QVXTesterSessionFile::SpreadMarkerLine, SmallTable(), error,
                                            {}, [&] { ++steps; }));
    // Marker, table header, names, three rows and the end tag make seven lines.
    const std::vector<std::string> lines = LinesOf(QVXReadWholeFile(path));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "<KTRTester Spread 1.00>");
    EXPECT_EQ(lines[1], "<KTRTester Table 1.00  3,2,0,12,5,t,1,12,5,f>");
    EXPECT_EQ(lines[6], "<KTRTester Table End>");
    // The progress callback runs once more than there are rows.
    EXPECT_EQ(steps, 4);

    QVXTesterSessionFile::Contents contents;
    ASSERT_TRUE(QVXTesterSessionFile::Read(path, 0, contents, error)) << error;
    EXPECT_EQ(contents.displayType, 1); // the grid marker wins over the chart shown
    EXPECT_EQ(contents.table.GetColumnLength(0), 3);
    EXPECT_EQ(contents.table.GetColumn(1)->GetName(), "O2V");
    EXPECT_DOUBLE_EQ(contents.table.GetColumn(1)->GetValue(1), -2.5);
    // The time has gone through text and back, so it is compared with a small tolerance.
    EXPECT_NEAR(contents.table.GetColumn(0)->GetValue(2), 0.010, 1e-9);
}

TEST(QVXTesterSessionFileTest, SectionsAreReadWithOrWithoutTheProductWord)
{
    // The tags here lack the word KTRTester, and the table has no end tag: its header announces 2
    // rows, and reading is complete once they are in.
    QVXTestFolder folder;
    const std::string path = folder.File("short.txt");
    QVXWriteWholeFile(path,
                      "<Graph 1.00 8,0.000,60.000,0,-10.000,10.000,-10.000,10.000,0,0.000,100.000,0.000,"
                      "100.000>\n<Table 1.00  2,2,0,12,5,t,1,12,5,f>\n Tempo,A\n 00:00.000,1.0\n"
                      " 00:00.010,2.0\n");
    QVXTesterSessionFile::Contents contents;
    std::string error;
    ASSERT_TRUE(QVXTesterSessionFile::Read(path, 1, contents, error)) << error;
    // The graph section makes this a chart although the grid was shown.
    EXPECT_EQ(contents.displayType, 0);
    EXPECT_TRUE(contents.hasGraphSettings);
    // The kept text starts at the version, which is where QVXTesterGraphState::ReadSettingsLine
    // begins to read.
    EXPECT_EQ(contents.graphSettings.rfind("1.00 8,", 0), 0u);
    EXPECT_EQ(contents.table.GetColumnLength(1), 2);
}

TEST(QVXTesterSessionFileTest, OlderChartFilesAreConvertedOnlyForTheirTwoVersions)
{
    QVXTestFolder folder;
    const std::string older = folder.File("v100.txt");
    // Names with a trailing comma: the header's commas count the columns.
    QVXWriteWholeFile(older, "KTRTester Text File Ver 1.00-0\nskipped\n Time,P1,P2,P3,P4,P5,P6,P7,P8,\n"
                             " 00:00.000,1,2,3,4,5,6,7,8,\n 00:00.010,1,2,3,4,5,6,7,8,\n");
    QVXTesterSessionFile::Contents contents;
    std::string error;
    ASSERT_TRUE(QVXTesterSessionFile::Read(older, 1, contents, error)) << error;
    EXPECT_EQ(contents.displayType, 0);
    EXPECT_TRUE(contents.hasGraphSettings);
    EXPECT_EQ(contents.graphSettings,
              "1.00 0,-10.000,10.000,0,-10.000,10.000,-10.000,10.000,0,-10.000,10.000,-10.000,10.000>");
    // Nine commas in the names line give nine columns: the time and eight pens. The assertion
    // stops the test before the loop can ask for a column that is not there.
    ASSERT_EQ(contents.table.GetColumnCount(), 9);
    for (int pen = 1; pen <= 8; ++pen)
        EXPECT_EQ(ColumnDescription(contents.table, pen), std::to_string(pen) + ",12,5,f");

    // Version 1.02 has the same look but is not converted: the file opens without an error and
    // with no columns. The 0 after the version's dash still selects the chart, though the grid was
    // shown.
    const std::string newer = folder.File("v102.txt");
    QVXWriteWholeFile(newer, "KTRTester Text File Ver 1.02-0\nskipped\n Time,P1,\n 00:00.000,1,\n");
    QVXTesterSessionFile::Contents unconverted;
    ASSERT_TRUE(QVXTesterSessionFile::Read(newer, 1, unconverted, error)) << error;
    EXPECT_EQ(unconverted.displayType, 0);
    EXPECT_EQ(unconverted.table.GetColumnCount(), 0);
}

TEST(QVXTesterSessionFileTest, OlderChartHeaderNamesItsPensByFlag)
{
    // The header's last eight numbers are pen flags in the order 1, 5, 2, 6, 3, 7, 4, 8. Here
    // 0,1,1,0,0,0,0,0 flags pens 5 and 2, which fits the two names after Time.
    QVXTestFolder folder;
    const std::string path = folder.File("v101.txt");
    // Pens 2 and 5 flagged (pairs are pen k with pen k + 4).
    QVXWriteWholeFile(path, "KTRTester Text File Ver 1.01-0,3,-5,5,0,0,-1,1,0,0,0,50,0,1,1,0,0,0,0,0\nskip\n"
                            " Time,A,B,\n 00:00.000,1,2,\n");
    QVXTesterSessionFile::Contents contents;
    std::string error;
    ASSERT_TRUE(QVXTesterSessionFile::Read(path, 0, contents, error)) << error;
    // The older header has one range for each axis, so -1 to 1 and 0 to 50 each appear twice, as
    // full and as visible range.
    EXPECT_EQ(contents.graphSettings,
              "1.00 3,-5.000,5.000,0,-1.000,1.000,-1.000,1.000,0,0.000,50.000,0.000,50.000>");
    ASSERT_EQ(contents.table.GetColumnCount(), 3);
    // Columns take their IDs from the pens in rising order, not from their place in the table: 2
    // and then 5.
    EXPECT_EQ(ColumnDescription(contents.table, 1), "2,12,5,f");
    EXPECT_EQ(ColumnDescription(contents.table, 2), "5,12,5,f");
}

TEST(QVXTesterSessionFileTest, OlderGridFileGetsATableHeaderFromItsNames)
{
    QVXTestFolder folder;
    const std::string path = folder.File("grid.txt");
    QVXWriteWholeFile(path,
                      "KTRTester Text File Ver 1.01-1\nTime,A,B\n 00:01.000,1.5,2.5\n 00:02.000,1.6,2.6\n");
    // Conversion is first called by itself to see the lines it makes. It starts after the header
    // line, so that line has to be read from the reader beforehand.
    QVXSessionLineReader reader(path, QVXTesterSessionFile::MaximumLineLength);
    std::string header;
    ASSERT_TRUE(reader.ReadLine(header));
    std::deque<std::string> pending;
    ASSERT_TRUE(QVXTesterSessionFile::ConvertOldHeader(reader, 1.01, 1, "", pending));
    // The converted lines are the grid marker and a table header. The names line has no trailing
    // comma here, so two commas mean three columns.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0], "<KTRTester Spread 1.00>");
    // 47 bytes after the header, 18 in the first data line: 2 rows estimated.
    EXPECT_EQ(pending[1], "<KTRTester Table 1.00  2,3,0,12,5,t,1,12,3,f,2,12,3,f>");

    // The same file read as a whole: the 1 after the version's dash selects the grid although the
    // chart was shown, and both data rows arrive.
    QVXTesterSessionFile::Contents contents;
    std::string error;
    ASSERT_TRUE(QVXTesterSessionFile::Read(path, 0, contents, error)) << error;
    EXPECT_EQ(contents.displayType, 1);
    EXPECT_EQ(contents.table.GetColumnLength(0), 2);
    EXPECT_DOUBLE_EQ(contents.table.GetColumn(2)->GetValue(1), 2.6);
}

TEST(QVXTesterSessionFileTest, DamagedFilesAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* error;
    };
    // A sound start that announces 3 rows of 2 columns, so the first cases differ only in their
    // rows.
    const std::string header =
        "<KTRTester Spread 1.00>\n<KTRTester Table 1.00  3,2,0,12,5,t,1,12,5,f>\n Tempo,A\n";
    // Rows in the messages count from 1. The forged row count is refused by comparing it with the
    // size of the file, so the message is not the one for a table that ends early. The long line
    // has 70000 digits against the 65536 characters allowed.
    const Case cases[] = {
        {"rows cut short", header + " 00:00.000,1.0\n", "The table ends after 1 of its 3 rows."},
        {"a row with a bad number", header + " 00:00.000,1.0\n 00:00.010,x\n 00:00.020,3\n",
         "Row 2 of the table cannot be read."},
        {"a row with a cell too many", header + " 00:00.000,1.0,7\n 00:00.010,2\n 00:00.020,3\n",
         "Row 1 of the table cannot be read."},
        {"a forged row count",
         "<KTRTester Table 1.00  999999,2,0,12,5,t,1,12,5,f>\n Tempo,A\n 00:00.000,1.0\n",
         "The table announces 999999 rows, but the file is too short to hold them."},
        {"no names line", "<KTRTester Table 1.00  0,2,0,12,5,t,1,12,5,f>\n",
         "The table has no line of column names."},
        {"an endless line", "<KTRTester Graph 1.00 " + std::string(70000, '9') + "\n",
         "The file holds a line longer than 65536 characters."},
        {"an older header without data", "KTRTester Text File Ver 1.01-1\nTime,A\n",
         "The file's older header cannot be converted: its table is missing or cut short."},
    };
    QVXTestFolder folder;
    for (const Case& test : cases)
    {
        const std::string path = folder.File("damaged.txt");
        QVXWriteWholeFile(path, test.text);
        QVXTesterSessionFile::Contents contents;
        // Values that no case would produce, and a filled table, so that a partly applied read
        // would show in the checks below.
        contents.displayType = 7;
        contents.table = SmallTable();
        std::string error;
        EXPECT_FALSE(QVXTesterSessionFile::Read(path, 0, contents, error)) << test.name;
        EXPECT_EQ(error, test.error) << test.name;
        EXPECT_EQ(contents.displayType, 7) << test.name;
        EXPECT_EQ(contents.table.GetColumnLength(1), 3) << test.name;
    }
    std::string error;
    QVXTesterSessionFile::Contents contents;
    // A file that cannot be opened is refused with its path ahead of the reason.
    EXPECT_FALSE(QVXTesterSessionFile::Read(folder.File("missing.txt"), 0, contents, error));
    EXPECT_NE(error.find("missing.txt: "), std::string::npos);
}

TEST(QVXTesterSessionFileTest, FileWithoutSectionsOrWithAnotherTableVersionOpensEmpty)
{
    QVXTestFolder folder;
    const std::string path = folder.File("plain.txt");
    // Neither text is an error: unknown lines are passed over, and so is a table section of
    // another version. The display type stays the one passed in.
    for (const char* text :
         {"just some text\nmore\n", "<KTRTester Table 2.00  1,1,0,12,5,t>\n Tempo\n 00:00.000\n"})
    {
        QVXWriteWholeFile(path, text);
        QVXTesterSessionFile::Contents contents;
        std::string error;
        EXPECT_TRUE(QVXTesterSessionFile::Read(path, 1, contents, error)) << text;
        EXPECT_EQ(contents.displayType, 1);
        // A table without columns may report a length of 0 or less, so both are accepted.
        EXPECT_LE(contents.table.GetColumnLength(0), 0);
    }
}
