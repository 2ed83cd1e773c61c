/*
 * Takes a text table from memory to a file and back. FlowTable and the tests fill columns,
 * WriteTable sends a table through a QVXFile, and ReadTable puts a given text into the same file
 * and parses it. The text is a header line with the row count, the column count and four fields
 * per column, then a line of names, the data lines and an end line. When the parser is driven by
 * hand, ParseHeader comes first, then ParseRow for the names, then ParseRow for the data. A failed
 * Read leaves the table at its defaults.
 */
#include "QVXTextTable.h"

#include "QVXCapturedReports.h"
#include "QVXFile.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Marks a cell without a value; such a cell is printed as blanks of the column width.
constexpr double MISSING = QVXTextTableColumn::MissingValue;

// A time column and a fixed column, three rows, the middle one marked and
// its flow blank.
QVXTextTable FlowTable()
{
    QVXTextTable table;
    table.SetTitle("Flow test");
    // The counts come before the columns, because a column outside the count is refused and values
    // are not counted past the array that the row count sizes.
    table.SetRowCount(3);
    table.SetColumnCount(2);
    // After the column index come the id, width, decimals and format letter, which appear in the
    // header in that order as 0,12,3,t.
    table.SetColumn(0, 0, 12, 3, 't');
    table.SetColumn(1, 1, 12, 5, 'f');
    table.SetColumnName(0, "Time");
    table.SetColumnName(1, "Flow");
    // 59.9996 rounds to 60.000 at three decimals while its minutes, taken before the rounding,
    // stay 00. The second argument is false to replace the values and true to append to them.
    table.SetColumnValues(0, false, {0.0, 83.5, 59.9996});
    table.SetColumnValues(1, false, {1.5, MISSING, -2.25});
    table.SetRowMark(1, 1);
    return table;
}

// The first character of a line is the row mark, an asterisk or a blank, and each cell is
// right-aligned to its width, so 1 + 12 characters stand before the first comma. Seconds are
// zero-padded to seven characters: 83.5 is one minute and 23.5 seconds, printed as 01:023.500.
const char* const FLOW_TABLE_TEXT = "<KTRTester Table 1.00 Flow_test 3,2,0,12,3,t,1,12,5,f>\n"
                                    "         Time,        Flow\n"
                                    "   00:000.000,     1.50000\n"
                                    "*  01:023.500,            \n"
                                    "   00:060.000,    -2.25000\n"
                                    "<KTRTester Table End>\n";

class QVXTextTableTest : public testing::Test
{
protected:
    // Both helpers use this one file, so each call replaces what the last one left there.
    std::string Path() const { return m_folder.File("table.txt"); }

    // Closes the file before returning, so that the text is complete when the caller reads it back
    // through another object.
    bool WriteTable(const QVXTextTable& table)
    {
        QVXFile file;
        file.SetPathName(Path());
        EXPECT_TRUE(file.OpenFile(QVX_OPEN_TEXT_WRITE));
        const bool written = table.Write(file);
        file.CloseFile();
        return written;
    }

    // The table passed in may already hold data, which Read has to replace or clear; the test of
    // damaged files depends on that.
    bool ReadTable(const std::string& text, QVXTextTable& table, std::string& failure)
    {
        QVXWriteWholeFile(Path(), text);
        QVXFile file;
        file.SetPathName(Path());
        EXPECT_TRUE(file.OpenFile(QVX_OPEN_TEXT_READ));
        return table.Read(file, failure);
    }

    QVXTestFolder m_folder;
};

// Walks through the whole fixed set of columns and not just the counted ones: GetColumn still
// answers when the column count is 0, and each column must be back at width 12, 5 decimals and the
// letter f.
void ExpectEmptyTable(const QVXTextTable& table)
{
    EXPECT_EQ(table.GetTitle(), "");
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_EQ(table.GetColumnCount(), 0);
    for (int column = 0; column < QVXTextTable::MaximumColumnCount; ++column)
    {
        EXPECT_EQ(table.GetColumn(column)->GetValueCount(), 0);
        EXPECT_EQ(table.GetColumn(column)->GetName(), "");
        EXPECT_EQ(table.GetColumn(column)->GetWidth(), 12);
        EXPECT_EQ(table.GetColumn(column)->GetDecimals(), 5);
        EXPECT_EQ(table.GetColumn(column)->GetFormatLetter(), 'f');
    }
}
} // namespace

TEST_F(QVXTextTableTest, WritesTheFileByteForByteAndReadsItBack)
{
    ASSERT_TRUE(WriteTable(FlowTable()));
    EXPECT_EQ(QVXReadWholeFile(Path()), FLOW_TABLE_TEXT);

    QVXTextTable table;
    std::string failure;
    ASSERT_TRUE(ReadTable(FLOW_TABLE_TEXT, table, failure)) << failure;
    EXPECT_EQ(failure, "");
    EXPECT_EQ(table.GetTitle(), "Flow_test");
    EXPECT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(table.GetColumnCount(), 2);
    const QVXTextTableColumn& time = *table.GetColumn(0);
    const QVXTextTableColumn& flow = *table.GetColumn(1);
    EXPECT_EQ(time.GetName(), "Time");
    EXPECT_EQ(time.GetColumnID(), 0);
    EXPECT_EQ(time.GetDecimals(), 3);
    EXPECT_EQ(time.GetFormatLetter(), 't');
    EXPECT_EQ(flow.GetName(), "Flow");
    EXPECT_EQ(flow.GetColumnID(), 1);
    EXPECT_EQ(time.GetValueCount(), 3);
    EXPECT_DOUBLE_EQ(time.GetValue(1), 83.5);
    // The file keeps three decimals, so 59.9996 comes back as 60.0. The next write therefore
    // splits it into one minute and zero seconds.
    EXPECT_DOUBLE_EQ(time.GetValue(2), 60.0);
    EXPECT_EQ(flow.GetValue(0), 1.5);
    // The blank cell reads back as the very same sentinel.
    EXPECT_EQ(flow.GetValue(1), MISSING);
    EXPECT_EQ(flow.GetValue(2), -2.25);
    EXPECT_EQ(table.GetRowMark(0), 0);
    EXPECT_EQ(table.GetRowMark(1), 1);
    EXPECT_EQ(table.GetRowMark(2), 0);

    // Written again, the same text but for the time that was rounded up to
    // a whole minute.
    ASSERT_TRUE(WriteTable(table));
    std::string rewritten = FLOW_TABLE_TEXT;
    rewritten.replace(rewritten.find("00:060.000"), 10, "01:000.000");
    EXPECT_EQ(QVXReadWholeFile(Path()), rewritten);
}

// What the reader accepts, the writer writes and the reader reads back to
// the same values and marks.
TEST_F(QVXTextTableTest, WhatIsReadIsWrittenAndReadBackAlike)
{
    const std::string end = "<KTRTester Table End>\n";
    struct Case
    {
        std::string text;
        std::vector<double> time;  // column 0
        std::vector<double> other; // column 1
    };
    // Minutes and seconds carry their own signs and are added: -1:-1.5 is -60 - 1.5 = -61.5, and
    // 20:000.250 is 1200 + 0.25. In the third case the whole-number column drops the fraction of
    // 1.5. In the last, 16666666666 x 60 + 40 gives 1e12.
    const std::vector<Case> cases = {
        // Time cells wider than their column.
        {"<KTRTester Table 1.00 T 2,2,0,3,3,t,1,8,3,t>\n  A,B\n 20:000.250,20:000.250\n*5:1.5,-1:-1.5\n" +
             end,
         {1200.25, 301.5},
         {1200.25, -61.5}},
        // Cells read as far as they hold a number.
        {"<KTRTester Table 1.00 T 1,2,0,12,3,t,1,6,1,f>\n  A,B\n 01:05xyz,  2.0x\n" + end, {65.0}, {2.0}},
        {"<KTRTester Table 1.00 T 1,2,0,12,3,t,1,6,0,i>\n  A,B\n +1:+2.5, 1.5\n" + end, {62.5}, {1.0}},
        // Minutes beyond an int, as the writer prints them in full.
        {"<KTRTester Table 1.00 T 1,2,0,12,3,t,1,6,1,f>\n  A,B\n 16666666666:040.000, 1.0\n" + end,
         {1e12},
         {1.0}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.text);
        QVXTextTable read;
        std::string failure;
        ASSERT_TRUE(ReadTable(each.text, read, failure)) << failure;
        for (size_t row = 0; row < each.time.size(); ++row)
        {
            EXPECT_DOUBLE_EQ(read.GetColumn(0)->GetValue(static_cast<int>(row)), each.time[row]);
            EXPECT_DOUBLE_EQ(read.GetColumn(1)->GetValue(static_cast<int>(row)), each.other[row]);
        }
        ASSERT_TRUE(WriteTable(read));
        // A fresh table, so that no value left from the first read can pass for one from the
        // second.
        QVXTextTable readBack;
        ASSERT_TRUE(ReadTable(QVXReadWholeFile(Path()), readBack, failure)) << failure;
        // Column 0 sets the number of data lines, so its length bounds the rows of both columns.
        for (int column : {0, 1})
            for (int row = 0; row < read.GetColumnLength(0); ++row)
                EXPECT_DOUBLE_EQ(readBack.GetColumn(column)->GetValue(row),
                                 read.GetColumn(column)->GetValue(row));
        for (int row = 0; row < read.GetColumnLength(0); ++row)
            EXPECT_EQ(readBack.GetRowMark(row), read.GetRowMark(row));
    }
}

TEST_F(QVXTextTableTest, CountsAreClampedAndTitlesBecomeOneWord)
{
    QVXTextTable table;
    // 20 is cut to the 17 columns a table can hold, and negative counts become 0.
    table.SetColumnCount(20);
    EXPECT_EQ(table.GetColumnCount(), 17);
    table.SetColumnCount(-1);
    EXPECT_EQ(table.GetColumnCount(), 0);
    table.SetRowCount(-4);
    EXPECT_EQ(table.GetRowCount(), 0);

    table.SetTitle("Flow test 2");
    table.SetColumnCount(1);
    // A column that was never described still has id 0, width 12, 5 decimals and the letter f. The
    // blanks in the title turn into underscores, so it stays a single field between the version
    // and the counts.
    EXPECT_EQ(table.FormatHeader(), "<KTRTester Table 1.00 Flow_test_2 0,1,0,12,5,f>\n");
}

TEST_F(QVXTextTableTest, CellsFollowTheirColumnFormat)
{
    struct Case
    {
        char letter;
        int width;
        int decimals;
        double value;
        std::string cell;
    };
    // The width is a minimum: shorter numbers are padded on the left and longer ones run over it.
    // For a time, the minutes are the value divided by 60 and truncated toward zero, and both
    // parts keep the sign: -83.5 gives -1 and -23.5, printed as -01:-23.500.
    const std::vector<Case> cases = {
        {'t', 12, 3, 59.9996, "  00:060.000"}, // minutes truncated, seconds rounded by the format
        {'t', 12, 3, 83.5, "  01:023.500"},
        {'t', 12, 3, -83.5, " -01:-23.500"},
        {'t', 5, 3, 83.5, "01:023.500"}, // time printed whole
        {'t', 8, 3, 1200.25, "20:000.250"},
        {'f', 4, 2, 12345.678, "12345.68"},         // fixed printed whole
        {'i', 3, 0, 123456.9, "123456"},            // whole number printed whole, truncated
        {'i', 6, 0, -7.9, "    -7"},                // truncated toward zero
        {'i', 4, 0, 1e20, "100000000000000000000"}, // beyond an int: printed in full
        {'f', 6, 2, MISSING, "      "},
    };
    for (const Case& each : cases)
    {
        QVXTextTable table;
        table.SetRowCount(1);
        table.SetColumnCount(1);
        table.SetColumn(0, 0, each.width, each.decimals, each.letter);
        table.SetColumnValues(0, false, {each.value});
        EXPECT_EQ(table.FormatCell(0, 0), each.cell) << each.letter << " " << each.value;
    }

    QVXTextTable table;
    table.SetColumnCount(1);
    table.SetColumn(0, 0, 4, 2, 'f');
    table.SetColumnName(0, "Volume");
    // Row -1 asks for the column name instead of a value. Names are cut where numbers would run
    // over the width.
    EXPECT_EQ(table.FormatCell(0, -1), "Volu"); // names cut to the width
    // The row count was never set, so row 0 has no value to read and comes out as four blanks, the
    // width of the column.
    EXPECT_EQ(table.FormatCell(0, 0), "    ");  // no value: blank
    EXPECT_EQ(table.FormatCell(1, 0), "");      // no such column
}

TEST_F(QVXTextTableTest, DataLinesFollowColumnZero)
{
    QVXTextTable table;
    table.SetRowCount(3);
    table.SetColumnCount(2);
    table.SetColumn(0, 0, 4, 1, 'f');
    table.SetColumn(1, 1, 4, 1, 'f');
    // Column 0 alone decides how many data lines are written and which row count the header
    // announces. With one value here both are 1, although the table has three rows and column 1
    // holds three values.
    table.SetColumnValues(0, false, {1.0});
    table.SetColumnValues(1, false, {2.0, 3.0, 4.0});
    ASSERT_TRUE(WriteTable(table));
    // An unnamed column gives a blank cell of its width, and the empty title leaves two blanks in
    // a row before the counts.
    EXPECT_EQ(QVXReadWholeFile(Path()), "<KTRTester Table 1.00  1,2,0,4,1,f,1,4,1,f>\n"
                                        "     ,    \n"
                                        "  1.0, 2.0\n"
                                        "<KTRTester Table End>\n");
}

TEST_F(QVXTextTableTest, WriteFailsWithoutColumnsOrWhenTheFileRefusesLines)
{
    QVXTextTable empty;
    ASSERT_FALSE(WriteTable(empty));
    // WriteTable did open the file, but a table without columns puts nothing in it, not even a
    // header.
    EXPECT_EQ(QVXReadWholeFile(Path()), "");

    // This object has a path but was never opened, so it cannot take the header line and Write has
    // to pass the failure on.
    QVXFile notOpen;
    notOpen.SetPathName(Path());
    EXPECT_FALSE(FlowTable().Write(notOpen));
}

TEST_F(QVXTextTableTest, ColumnOperationsRefuseColumnsOutsideTheTable)
{
    // Has to exist before the calls below, since it collects the messages they report.
    QVXCapturedReports reports;
    QVXTextTable table;
    table.SetRowCount(2);
    table.SetColumnCount(2);
    EXPECT_FALSE(table.SetColumn(2, 0, 12, 3, 'f'));
    EXPECT_FALSE(table.SetColumn(-1, 0, 12, 3, 'f'));
    EXPECT_FALSE(table.SetColumnName(2, "x"));
    EXPECT_FALSE(table.SetColumnValues(2, false, {1.0}));
    // -1 tells a column outside the table from an empty one, whose length is 0.
    EXPECT_EQ(table.GetColumnLength(2), -1);
    EXPECT_EQ(table.GetColumnLength(0), 0);
    EXPECT_FALSE(table.ClearColumn(2));
    EXPECT_FALSE(table.ClearColumn(-2));

    table.SetRowMark(2, 1);
    table.SetRowMark(-1, 1);
    // The list holds just the two row messages, so the refused column calls above answer with
    // false or -1 and report nothing.
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid row index: 2.", "Invalid row index: -1."}));
    EXPECT_EQ(table.GetRowMark(0) + table.GetRowMark(1), 0);

    table.SetColumnValues(0, false, {1.0, 2.0});
    table.SetColumnValues(1, false, {1.0});
    table.SetRowMark(0, 1);
    EXPECT_TRUE(table.ClearColumn(1));
    EXPECT_EQ(table.GetColumnLength(0), 2);
    EXPECT_EQ(table.GetColumnLength(1), 0);
    // Here -1 stands for the whole table and is not a bad index, unlike -2 above. The row mark set
    // earlier goes along with the values.
    EXPECT_TRUE(table.ClearColumn(-1));
    EXPECT_EQ(table.GetColumnLength(0), 0);
    EXPECT_EQ(table.GetRowMark(0), 0);
}

TEST_F(QVXTextTableTest, AppendedValuesFollowTheCountedValues)
{
    QVXTextTable table;
    table.SetRowCount(4);
    table.SetColumnCount(1);
    // After SetRowCount the array already holds four zeros; appended values
    // must still land on the rows that are written.
    table.SetColumnValues(0, true, {1.0, 2.0});
    // Row 1 is already filled, yet 3.0 lands on row 2: with this row index the value is appended
    // after the counted ones and does not replace the cell.
    table.SetCell(0, 1, {3.0});
    const QVXTextTableColumn& column = *table.GetColumn(0);
    EXPECT_EQ(table.GetColumnLength(0), 3);
    EXPECT_EQ(column.GetValue(0), 1.0);
    EXPECT_EQ(column.GetValue(2), 3.0);
    // Row 3 lies inside the array but beyond the three counted values, so it reads as missing and
    // not as the zero the array was filled with.
    EXPECT_EQ(column.GetValue(3), MISSING);

    // Row 0 starts the column over: the three earlier values are dropped and the count falls to 1.
    table.SetCell(0, 0, {5.0});
    EXPECT_EQ(table.GetColumnLength(0), 1);
    EXPECT_EQ(column.GetValue(0), 5.0);
}

TEST_F(QVXTextTableTest, LoweringTheRowCountLeavesNoValueBeyondTheArray)
{
    QVXTextTable table;
    table.SetRowCount(3);
    table.SetColumnCount(1);
    table.SetColumn(0, 0, 4, 1, 'f');
    table.SetColumnValues(0, false, {1.0, 2.0, 3.0});
    table.SetRowCount(1);
    // The count of 3 outlives the smaller array, so GetValue has to check the array as well;
    // otherwise row 2 would be read past its end.
    EXPECT_EQ(table.GetColumnLength(0), 3);
    EXPECT_EQ(table.GetColumn(0)->GetValue(0), 1.0);
    EXPECT_EQ(table.GetColumn(0)->GetValue(2), MISSING);
    // A row without values still prints at full width: one character for the mark and four for the
    // column.
    EXPECT_EQ(table.FormatRow(2), "     \n");

    // No value is counted past the array.
    table.SetColumnValues(0, false, {});
    EXPECT_EQ(table.GetColumn(0)->GetValueCount(), 0);
    QVXTextTableColumn column = *table.GetColumn(0);
    // There is no room in the array, so the append is dropped. The count must stay at 0 over
    // repeated calls, or it would point past the array.
    EXPECT_EQ(column.AppendValue(7.0), 0);
    EXPECT_EQ(column.AppendValue(8.0), 0);
    EXPECT_EQ(column.GetValueCount(), 0);
}

TEST_F(QVXTextTableTest, HeaderOfAnotherVersionParsesNothing)
{
    QVXTextTable table;
    // Starts at 5 to show that ParseHeader sets the row count to 0 even when it takes nothing from
    // the text.
    int rows = 5;
    // The text begins after the fixed start of the header line. The result is the number of
    // characters used, here none because the version differs.
    EXPECT_EQ(table.ParseHeader("1.01 Flow 3,1,0,12,3,t>", rows), 0);
    EXPECT_EQ(rows, 0);
    ExpectEmptyTable(table);

    std::string failure;
    EXPECT_FALSE(
        ReadTable("<KTRTester Table 1.01 Flow 1,1,0,12,3,t>\n Time\n 00:01.000\n<KTRTester Table End>\n",
                  table, failure));
    EXPECT_EQ(failure, "Unsupported table version.");
}

TEST_F(QVXTextTableTest, HeaderKeepsDefaultsFromTheFirstMalformedColumnOn)
{
    QVXTextTable table;
    int rows = 0;
    // Read as title T, 2 rows and 3 columns, then 4,10,2,t for column 0. The x where the id of
    // column 1 should be stops the parsing in front of its comma. Column 2 keeps its defaults too,
    // although 6,8,1,i would be a valid description.
    const std::string text = "1.00 T 2,3,4,10,2,t,x,1,1,f,6,8,1,i>";
    EXPECT_EQ(table.ParseHeader(text, rows), static_cast<int>(text.find(",x")));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(table.GetTitle(), "T");
    EXPECT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.GetColumnCount(), 3);
    EXPECT_EQ(table.GetColumn(0)->GetColumnID(), 4);
    EXPECT_EQ(table.GetColumn(0)->GetFormatLetter(), 't');
    for (int column : {1, 2})
    {
        EXPECT_EQ(table.GetColumn(column)->GetColumnID(), 0);
        EXPECT_EQ(table.GetColumn(column)->GetWidth(), 12);
    }

    // More than 17 columns: the descriptions past the 17th are refused.
    std::string wide = "1.00 W 0,18";
    // Eighteen equal groups of id 9, width 3, 1 decimal and the letter i. Finding id 9 in column
    // 16 shows that the seventeenth group is still taken.
    for (int column = 0; column < 18; ++column)
        wide += ",9,3,1,i";
    QVXTextTable wideTable;
    wideTable.ParseHeader(wide + ">", rows);
    // ParseHeader clamps the column count, whereas Read rejects a header that announces 18
    // columns.
    EXPECT_EQ(wideTable.GetColumnCount(), 17);
    EXPECT_EQ(wideTable.GetColumn(16)->GetColumnID(), 9);
}

TEST_F(QVXTextTableTest, RowsPastTheAnnouncedCountAppendNothing)
{
    QVXTextTable table;
    int rows = 0;
    table.ParseHeader("1.00 T 1,1,0,6,1,f>", rows);
    // The flag true says that this line holds the names; the data lines after it pass false.
    ASSERT_TRUE(table.ParseRow(true, "     A"));
    EXPECT_TRUE(table.ParseRow(false, "   1.5"));
    // The one announced row is already filled, so the line is refused, and its asterisk must not
    // mark row 0.
    EXPECT_FALSE(table.ParseRow(false, "*  2.5"));
    EXPECT_EQ(table.GetColumnLength(0), 1);
    EXPECT_EQ(table.GetRowMark(0), 0);
    EXPECT_EQ(table.GetColumn(0)->GetValue(0), 1.5);

    std::string failure;
    // Through Read the surplus row fails the whole file and empties the table, while ParseRow
    // above kept the first row.
    EXPECT_FALSE(
        ReadTable("<KTRTester Table 1.00 T 1,1,0,6,1,f>\n     A\n   1.5\n   2.5\n<KTRTester Table End>\n",
                  table, failure));
    EXPECT_EQ(failure, "Table has more than 1 rows.");
    ExpectEmptyTable(table);
}

TEST_F(QVXTextTableTest, DataLinesKeepWhatTheyCanAndSayWhatWentWrong)
{
    QVXTextTable table;
    int rows = 0;
    table.ParseHeader("1.00 T 4,3,0,6,1,f,1,6,1,t,2,6,1,i>", rows);
    ASSERT_TRUE(table.ParseRow(true, " A,B,C"));
    EXPECT_FALSE(table.ParseRow(false, "   1.5, 00:01.0"));       // short
    EXPECT_FALSE(table.ParseRow(false, "*  abc, 01:01.5,  7"));   // bad number
    EXPECT_FALSE(table.ParseRow(false, "   1.0, 01:01.5,  7,8")); // too many cells
    EXPECT_FALSE(table.ParseRow(false, ""));                      // nothing at all
    // The first three lines each take a row in spite of their faults, and a cell that is absent or
    // unreadable is stored as missing, which keeps the columns aligned. The empty line takes no
    // row, so four calls leave a length of 3.
    EXPECT_EQ(table.GetColumnLength(0), 3);
    const QVXTextTableColumn& fixed = *table.GetColumn(0);
    const QVXTextTableColumn& time = *table.GetColumn(1);
    const QVXTextTableColumn& whole = *table.GetColumn(2);
    EXPECT_EQ(fixed.GetValue(0), 1.5);
    EXPECT_EQ(time.GetValue(0), 1.0);
    EXPECT_EQ(whole.GetValue(0), MISSING);
    EXPECT_EQ(fixed.GetValue(1), MISSING);
    EXPECT_EQ(time.GetValue(1), 61.5);
    EXPECT_EQ(whole.GetValue(1), 7.0);
    EXPECT_EQ(table.GetRowMark(1), 1);

    std::string field;
    // ReadField cuts one field off the front of the line, together with its comma. Leading blanks
    // are dropped and trailing ones kept. The empty field between the two commas returns false but
    // is still used up, so the next call reaches c.
    std::string line = "   a b ,, c";
    EXPECT_TRUE(QVXTextTable::ReadField(line, field));
    EXPECT_EQ(field, "a b ");
    EXPECT_FALSE(QVXTextTable::ReadField(line, field));
    EXPECT_TRUE(QVXTextTable::ReadField(line, field));
    EXPECT_EQ(field, "c");
    EXPECT_EQ(line, "");
}

TEST_F(QVXTextTableTest, DamagedFilesFailClearlyAndLeaveAnEmptyTable)
{
    const std::string head = "<KTRTester Table 1.00 T ";
    const std::string names = "     A,     B\n";
    const std::string end = "<KTRTester Table End>\n";
    struct Case
    {
        std::string text;
        std::string failure;
    };
    // The usual header here means 1 row and 2 columns, followed by 0,6,1,f and 1,6,1,f. The
    // expected message is that of the first check to fail, in file order: header, names, rows, end
    // line. A header whose row count was read as 0 therefore passes and fails only at the missing
    // names. 1e999 is too large for a double and counts as an invalid number.
    const std::vector<Case> cases = {
        {"", "No table in the file."},
        {"Time,Flow\n", "Not a table header: Time,Flow"},
        {end, "Not a table header: <KTRTester Table End>"},
        {head + "1,2,0,6,1,f,1,6,1,f\n", "Invalid table header."},
        {head + "x,2,0,6,1,f,1,6,1,f>\n", "Invalid table header."},
        // Row counts beyond the limits read as 0.
        {head + "99999999999,2,0,6,1,f,1,6,1,f>\n", "Missing table column names."},
        {head + "2000000,2,0,6,1,f,1,6,1,f>\n" + names + "   1.0,   2.0\n" + end,
         "Table has more than 0 rows."},
        {head + "-1,2,0,6,1,f,1,6,1,f>\n", "Missing table column names."},
        {head + "1,18>\n", "Invalid table size: 1 rows, 18 columns."},
        {head + "1,0>\n", "Invalid table size: 1 rows, 0 columns."},
        {head + "1,2,0,6,1,f>\n", "Invalid description of table column 1."},
        {head + "1,2,0,6,1,f,1,100000,1,f>\n", "Invalid description of table column 1."},
        {head + "1,2,0,6,-1,f,1,6,1,f>\n", "Invalid description of table column 0."},
        {head + "1,2,0,6,1,f,1,6,1,f>junk\n", "Invalid table header."},
        {head + "1,2,0,6,1,f,1,6,1,f>\n", "Missing table column names."},
        {head + "1,2,0,6,1,f,1,6,1,f>\n     A\n", "Missing table column names."},
        {head + "2,2,0,6,1,f,1,6,1,f>\n" + names + "   1.0,   2.0\n", "Table ends after 1 of 2 rows."},
        {head + "2,2,0,6,1,f,1,6,1,f>\n" + names + "   1.0,   2.0\n" + end, "Table ends after 1 of 2 rows."},
        {head + "2,2,0,6,1,f,1,6,1,f>\n" + names + "   1.0,   2.0\n\n   1.0,   2.0\n" + end,
         "Table ends after 1 of 2 rows."},
        {head + "1,2,0,6,1,f,1,6,1,f>\n" + names + "   1.0\n" + end, "Table row 0 is short."},
        {head + "1,2,0,6,1,f,1,6,1,f>\n" + names + "   1.0,2.0,3.0\n" + end,
         "Table row 0 has too many cells."},
        {head + "1,2,0,6,1,t,1,6,1,f>\n" + names + "  1:xx,   2.0\n" + end,
         "Invalid number in table row 0, column 0."},
        {head + "1,2,0,6,1,i,1,6,1,f>\n" + names + "   x1,   2.0\n" + end,
         "Invalid number in table row 0, column 0."},
        {head + "1,2,0,6,1,f,1,6,1,f>\n" + names + "   1e999,   2.0\n" + end,
         "Invalid number in table row 0, column 0."},
        {head + "1,2,0,6,1,f,1,6,1,f>\n" + names + "   1.0,   2.0\n", "Missing table end line."},
        {head + "1,2,0,6,1,f,1,6,1,f>\n" + names + "   1.0,   2.0\n<KTRTester Other>\n",
         "Missing table end line."},
    };
    for (const Case& each : cases)
    {
        // Starts from a filled table, because an empty one would pass the last check even if a
        // failed read cleared nothing.
        QVXTextTable table = FlowTable();
        std::string failure;
        EXPECT_FALSE(ReadTable(each.text, table, failure)) << each.text;
        EXPECT_EQ(failure, each.failure) << each.text;
        ExpectEmptyTable(table);
    }
}

TEST_F(QVXTextTableTest, ReadsFromTheFilesCurrentLine)
{
    // A table inside a longer file: the reader starts where the file stands
    // and stops after the end line.
    QVXWriteWholeFile(Path(), std::string("Saved test\n") + FLOW_TABLE_TEXT + "Next section\n");
    QVXFile file;
    file.SetPathName(Path());
    ASSERT_TRUE(file.OpenFile(QVX_OPEN_TEXT_READ));
    std::string line;
    // Uses up the line before the table, so that the header is the next line Read will get.
    ASSERT_TRUE(file.ReadLine(line));
    QVXTextTable table;
    std::string failure;
    ASSERT_TRUE(table.Read(file, failure)) << failure;
    EXPECT_EQ(table.GetColumnLength(1), 3);
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "Next section");
}
