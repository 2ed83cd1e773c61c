#pragma once

#include "QVXTextTableColumn.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QVXFile;

// The plain-text table of exports and dumps: a title, up to 17 numeric
// columns and an optional mark per row, written line by line:
//
//   <KTRTester Table 1.00 Flow_test 3,2,0,12,3,t,1,12,5,f>
//    <names, one per column>
//   <one line per row: mark character, then the cells joined by ",">
//   <KTRTester Table End>
class QVXTextTable
{
public:
    static constexpr int32_t MaximumColumnCount = 17;
    // A file read back is outside input: it may announce no more rows than
    // this, and no column wider or with more decimals than these, so that a
    // forged header cannot make the table claim unbounded memory.
    static constexpr int32_t MaximumReadRowCount = 1000000;
    static constexpr int32_t MaximumReadColumnWidth = 255;
    static constexpr int32_t MaximumReadDecimals = 30;

    QVXTextTable();
    QVXTextTable(const QVXTextTable&) = default;
    QVXTextTable& operator=(const QVXTextTable&) = default;
    virtual ~QVXTextTable() = default;

    // Building a table.

    // Every blank of the title becomes "_", so the title stays one word.
    void SetTitle(const std::string& title);
    // A negative count gives 0. Resizes and clears the row marks and resizes
    // every column's value array (new entries 0.0); value counts stay.
    void SetRowCount(int rows);
    // Clamped to 0 .. 17.
    void SetColumnCount(int columns);
    // False for a column outside 0 .. column count - 1.
    bool SetColumn(int column, int columnID, int width, int decimals, char formatLetter);
    bool SetColumnName(int column, const std::string& name);
    // Without append the values replace the column's values and the value
    // count becomes their number; with append they follow the column's
    // values and their number is added to the count.
    bool SetColumnValues(int column, bool append, const std::vector<double>& values);
    bool SetCell(int column, uint8_t append, const std::vector<double>& values)
    {
        return SetColumnValues(column, append != 0, values);
    }
    // The row must lie inside the row count; another row is reported.
    void SetRowMark(int row, uint8_t value);
    // The column's value count; -1 for a column outside 0 .. column count - 1.
    int GetColumnLength(int column) const;

    // Writing a table to a file opened for writing text: false, with nothing
    // written, for a table without columns, and false when a line could not
    // be written.
    bool Write(QVXFile& file) const;
    // The lines Write writes, each with its line feed. Row -1 is the line of
    // column names; a cell of a column outside the table is empty.
    std::string FormatHeader() const;
    std::string FormatRow(int row) const;
    std::string FormatCell(int column, int row) const;
    std::string GetEndLine() const;

    // Reading a table.

    // Reads the table that starts at the file's next line, through its end
    // line. The file is outside input: a header that does not parse, counts
    // or column descriptions that do not fit, a missing or short row, a bad
    // number or a missing end line fail with a text saying what was wrong in
    // failure, and leave the table as newly constructed.
    bool Read(QVXFile& file, std::string& failure);

    // The pieces of reading. They follow the reader of the bench tester,
    // which never stops on a bad line: what cannot be read keeps its default
    // or becomes the missing value. Their results say whether everything
    // could be read.

    // The header text after "<KTRTester Table ": version 1.00, title, row and
    // column counts, then one description per column. Sets the title, counts
    // and descriptions; answers the number of characters consumed (0, and
    // rows 0, when the version is not 1.00). A row count below 0 or above
    // the read limit sets 0.
    int ParseHeader(const std::string& text, int& rows);
    // The line of names (heading line true: value counts and marks are
    // cleared, each column takes the next field as its name) or a data line
    // (the row mark from the first character, then one value per column).
    // False when the line had fewer fields than columns, a data line had more
    // or a number that does not parse, or the row lies past the row count
    // (then nothing is appended).
    bool ParseRow(bool headingLine, const std::string& line);
    // The next field of the line up to a comma, without leading blanks; the
    // field and its comma leave the line. False when the field is empty.
    static bool ReadField(std::string& line, std::string& field);
    // One field read by the column's format letter, as far as it holds a
    // number of that format ("2.0x" reads as 2.0, "1.5" in a whole-number
    // column as 1); an empty field is the missing value. False, with the
    // missing value, for a field that starts with no such number (or one
    // beyond the range of doubles) or a column outside the table.
    bool ParseCell(int column, std::string& line, double& value) const;
    // Sets one column's value count to 0; -1 does so for every column and
    // clears the row marks. False for another column not below the count.
    bool ClearColumn(int column);

    const std::string& GetTitle() const { return m_title; }
    int32_t GetRowCount() const { return m_rowCount; }
    int32_t GetColumnCount() const { return m_columnCount; }
    // 0 for a row outside the row count.
    uint8_t GetRowMark(int row) const;
    // Null for a column outside 0 .. 16.
    const QVXTextTableColumn* GetColumn(int column) const;

private:
    // What a data line held that kept it from being read whole.
    enum class RowProblem
    {
        None,
        Empty,
        Short,
        Long,
        BadNumber,
        PastRowCount,
    };

    // The header as read, before anything is set.
    struct Header
    {
        int consumed = 0;
        bool versionRead = false;
        bool countsRead = false;
        std::string title;
        int rows = 0;
        int columns = 0;
        // Descriptions that matched, in order from column 0.
        struct ColumnDescription
        {
            int columnID;
            int width;
            int decimals;
            char formatLetter;
        };
        std::vector<ColumnDescription> descriptions;
    };

    static Header ScanHeader(const std::string& text);
    void ApplyHeader(const Header& header);
    RowProblem ParseDataRow(const std::string& line, int& badColumn);
    bool IsColumn(int column) const { return column >= 0 && column < m_columnCount; }

    std::string m_title;
    int32_t m_rowCount = 0;
    int32_t m_columnCount = 0;
    std::vector<uint8_t> m_rowMarks;
    std::array<QVXTextTableColumn, MaximumColumnCount> m_columns;
};
