/*
 * Builds a table of numeric columns, prints it as text and reads such text back. Write goes
 * through FormatHeader, FormatRow and FormatCell, and takes its number of rows from the value
 * count of column 0, not from the row count. Read lets ScanHeader gather the header without
 * touching the table, has ApplyHeader set it, then passes the names to ParseRow and the data lines
 * to ParseDataRow, which take them apart with ParseCell and ReadField. Column 0's value count also
 * tells which row a data line fills, so the header and the names must come first.
 */
#include "QVXTextTable.h"

#include "QVXAssert.h"
#include "QVXFile.h"
#include "QVXFormat.h"
#include "QVXNumberText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>
#include <system_error>

namespace
{
const char* const HEADER_START = "<KTRTester Table ";
const char* const END_LINE = "<KTRTester Table End>\n";
// The end line as Read compares it: lines have to arrive from ReadLine without their line feed.
const char* const END_LINE_TEXT = "<KTRTester Table End>";
constexpr double TABLE_VERSION = 1.0;
constexpr double SECONDS_PER_MINUTE = 60.0;

bool StartsWith(const std::string& text, std::string_view start)
{
    return text.compare(0, start.size(), start) == 0;
}

// from_chars takes no plus sign, which scanf does.
std::string_view WithoutPlusSign(std::string_view text)
{
    // "+5" becomes "5". A plus before a second sign stays, so that "+-5" is still refused by
    // from_chars instead of passing as -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

// Cells are read as the C library's scanf reads them: the number at the
// front of the field, whatever follows it. A number beyond the range of
// doubles is not taken.
bool ParseLeadingFinite(const std::string& text, double& number)
{
    double parsed = 0.0;
    if (!QVXParseLeadingDouble(text, parsed) || !std::isfinite(parsed))
        return false;
    // Set only on success; on failure the caller's number keeps its value.
    number = parsed;
    return true;
}

// Minutes, a colon right after them, then seconds; back to seconds.
bool ParseMinutesAndSeconds(const std::string& text, double& seconds)
{
    std::string_view rest = text;
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    rest = WithoutPlusSign(rest);
    // Whole minutes of any size: the writer prints those beyond int in full.
    size_t used = (!rest.empty() && rest.front() == '-') ? 1 : 0;
    const size_t firstDigit = used;
    while (used < rest.size() && std::isdigit(static_cast<unsigned char>(rest[used])))
        ++used;
    // At least one digit and a colon directly behind the digits are required: "1:30" passes, while
    // "-:30", "1 :30" and "90" do not.
    if (used == firstDigit || used >= rest.size() || rest[used] != ':')
        return false;
    double minutes = 0.0;
    auto [stop, error] = std::from_chars(rest.data(), rest.data() + used, minutes, std::chars_format::fixed);
    if (error != std::errc() || stop != rest.data() + used || !std::isfinite(minutes))
        return false;
    double secondsPart = 0.0;
    if (!ParseLeadingFinite(std::string(rest.substr(used + 1)), secondsPart))
        return false;
    // Both parts carry their own sign, as FormatCell prints them: "-01:-30.000" is -60 + -30 = -90
    // seconds.
    seconds = minutes * SECONDS_PER_MINUTE + secondsPart;
    return true;
}

// Guards the casts to int in FormatCell, since converting a double outside the range of int is
// undefined. Callers pass a value already truncated.
bool FitsInt(double value)
{
    return std::isfinite(value) && value >= INT_MIN && value <= INT_MAX;
}

// Reads the header left to right as scanf would: numbers may follow
// white space, other characters must match exactly.
class HeaderCursor
{
public:
    // Only a reference is kept, so the text must outlive the cursor.
    explicit HeaderCursor(const std::string& text) : m_text(text) {}

    size_t Position() const { return m_position; }
    // The limit keeps later substr calls legal when a step would lead past the end, as after a
    // header that stops right behind its version.
    void MoveTo(size_t position) { m_position = std::min(position, m_text.size()); }
    std::string_view Rest() const { return std::string_view(m_text).substr(m_position); }

    // The cursor moves only on success, and then past the leading white space too. The trimmed
    // view still points into m_text, which is why the new position can be had by subtracting
    // pointers.
    template <typename Number> bool ReadNumber(Number& number)
    {
        size_t start = m_position;
        while (start < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[start])))
            ++start;
        std::string_view text = WithoutPlusSign(std::string_view(m_text).substr(start));
        const char* end = text.data() + text.size();
        auto [stop, error] = std::from_chars(text.data(), end, number);
        if (error != std::errc())
            return false;
        m_position = static_cast<size_t>(stop - m_text.data());
        return true;
    }
    // A count as "%d" reads it; one outside 0 .. maximum reads as 0.
    bool ReadCount(int& count, int maximum)
    {
        size_t start = m_position;
        while (start < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[start])))
            ++start;
        std::string_view text = WithoutPlusSign(std::string_view(m_text).substr(start));
        long long number = 0;
        auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // Only text that is no number fails. A number too large even for long long is still passed
        // over digit by digit, so that the comma behind it is found next.
        if (error == std::errc::invalid_argument)
            return false;
        m_position = static_cast<size_t>(stop - m_text.data());
        // With a maximum of 1000000, "3" gives 3, while "-1" and "2000000" give 0 and still count
        // as read.
        count = error == std::errc() && number >= 0 && number <= maximum ? static_cast<int>(number) : 0;
        return true;
    }
    bool Expect(char wanted)
    {
        if (m_position >= m_text.size() || m_text[m_position] != wanted)
            return false;
        ++m_position;
        return true;
    }
    bool ReadChar(char& character)
    {
        if (m_position >= m_text.size())
            return false;
        character = m_text[m_position++];
        return true;
    }

private:
    const std::string& m_text;
    size_t m_position = 0;
};
} // namespace

QVXTextTable::QVXTextTable() = default;

void QVXTextTable::SetTitle(const std::string& title)
{
    m_title = title;
    // ScanHeader ends the title at the first blank, so a blank left inside would push the rest of
    // the title into the row count.
    std::replace(m_title.begin(), m_title.end(), ' ', '_');
}

void QVXTextTable::SetRowCount(int rows)
{
    m_rowCount = std::max(rows, 0);
    m_rowMarks.assign(static_cast<size_t>(m_rowCount), 0);
    // Columns beyond the column count are resized too, so they already fit the rows if the count
    // is raised later.
    for (QVXTextTableColumn& column : m_columns)
        column.m_values.resize(static_cast<size_t>(m_rowCount), 0.0);
}

void QVXTextTable::SetColumnCount(int columns)
{
    // The upper limit is what lets IsColumn vouch for indexes into the fixed array. Columns beyond
    // a lowered count keep their contents and show again when it is raised.
    m_columnCount = std::clamp(columns, 0, MaximumColumnCount);
}

bool QVXTextTable::SetColumn(int column, int columnID, int width, int decimals, char formatLetter)
{
    if (!IsColumn(column))
        return false;
    QVXTextTableColumn& target = m_columns[static_cast<size_t>(column)];
    target.m_columnID = columnID;
    target.m_width = width;
    target.m_decimals = decimals;
    target.m_formatLetter = formatLetter;
    return true;
}

bool QVXTextTable::SetColumnName(int column, const std::string& name)
{
    if (!IsColumn(column))
        return false;
    m_columns[static_cast<size_t>(column)].m_name = name;
    return true;
}

bool QVXTextTable::SetColumnValues(int column, bool append, const std::vector<double>& values)
{
    if (!IsColumn(column))
        return false;
    QVXTextTableColumn& target = m_columns[static_cast<size_t>(column)];
    if (!append)
    {
        // The array takes the length of the given values, which need not be the row count.
        target.m_values = values;
        target.m_valueCount = static_cast<int32_t>(values.size());
        return true;
    }
    // Appended values follow the values the column counts, not the end of
    // its array: after SetRowCount the array is longer than the count, and
    // values put behind it would never be written. Rows counted but lost to
    // a lowered row count stay blank.
    const size_t start = static_cast<size_t>(std::max(target.m_valueCount, 0));
    const size_t end = start + values.size();
    // With 3 values counted but the array cut to 1 by SetRowCount, appending 2 values gives start
    // 3 and end 5: entries 1 and 2 stay missing and the new values go to 3 and 4.
    if (target.m_values.size() < end)
        target.m_values.resize(end, QVXTextTableColumn::MissingValue);
    std::copy(values.begin(), values.end(), target.m_values.begin() + static_cast<std::ptrdiff_t>(start));
    target.m_valueCount = static_cast<int32_t>(end);
    return true;
}

void QVXTextTable::SetRowMark(int row, uint8_t value)
{
    if (row < 0 || static_cast<size_t>(row) >= m_rowMarks.size())
    {
        QVX_REPORT("Invalid row index: %d.", row);
        return;
    }
    m_rowMarks[static_cast<size_t>(row)] = value;
}

int QVXTextTable::GetColumnLength(int column) const
{
    if (!IsColumn(column))
        return -1;
    return m_columns[static_cast<size_t>(column)].m_valueCount;
}

uint8_t QVXTextTable::GetRowMark(int row) const
{
    // Not reported, unlike in SetRowMark: SetColumnValues can give column 0 more values than there
    // are marks, and FormatRow then prints those rows unmarked.
    if (row < 0 || static_cast<size_t>(row) >= m_rowMarks.size())
        return 0;
    return m_rowMarks[static_cast<size_t>(row)];
}

const QVXTextTableColumn* QVXTextTable::GetColumn(int column) const
{
    // Checked against the array and not the column count, so a column beyond the count can still
    // be looked at.
    if (column < 0 || column >= MaximumColumnCount)
        return nullptr;
    return &m_columns[static_cast<size_t>(column)];
}

bool QVXTextTable::Write(QVXFile& file) const
{
    if (m_columnCount == 0)
        return false;
    // The first line that fails ends the writing; what was written before it stays in the file.
    bool written = file.WriteLine(FormatHeader()) && file.WriteLine(FormatRow(-1));
    // Column 0 decides the number of rows here and in the header, so the count a reader is told
    // matches the lines that follow.
    for (int row = 0; written && row < m_columns[0].m_valueCount; ++row)
        written = file.WriteLine(FormatRow(row));
    return written && file.WriteLine(GetEndLine());
}

std::string QVXTextTable::FormatHeader() const
{
    // The version is spelled out here and has to stay equal to TABLE_VERSION, or ScanHeader would
    // refuse the tables written.
    std::string header = QVXFormat("<KTRTester Table 1.00 %s %d,%d", m_title.c_str(),
                                   m_columns[0].m_valueCount, m_columnCount);
    for (int column = 0; column < m_columnCount; ++column)
    {
        const QVXTextTableColumn& described = m_columns[static_cast<size_t>(column)];
        header += QVXFormat(",%d,%d,%d,%c", described.m_columnID, described.m_width, described.m_decimals,
                            described.m_formatLetter);
    }
    return header + ">\n";
}

std::string QVXTextTable::FormatRow(int row) const
{
    const bool marked = row >= 0 && GetRowMark(row) != 0;
    // The mark takes a character of its own before the first cell, also on the line of names.
    // ParseDataRow drops it again before it splits the line.
    std::string line(1, marked ? '*' : ' ');
    for (int column = 0; column < m_columnCount; ++column)
    {
        if (column > 0)
            line += ',';
        line += FormatCell(column, row);
    }
    return line + "\n";
}

std::string QVXTextTable::FormatCell(int column, int row) const
{
    if (!IsColumn(column))
        return std::string();
    const QVXTextTableColumn& cell = m_columns[static_cast<size_t>(column)];
    const int width = cell.m_width;
    // Width and precision are the same, so a name is padded on the left or cut: at width 5, "Flow"
    // becomes " Flow" and "Pressure" becomes "Press".
    if (row < 0)
        return QVXFormat("%*.*s", width, width, cell.m_name.c_str());
    const double value = cell.GetValue(row);
    // Printed as blanks. ReadField turns them into an empty field, which ParseCell reads as the
    // missing value again.
    if (value == QVXTextTableColumn::MissingValue)
        return QVXFormat("%*.*s", width, width, " ");

    // The width is only a minimum. A longer number is printed whole and shifts the cells after it,
    // but the commas still separate them.
    if (cell.m_formatLetter == QVXTextTableColumn::FixedFormat)
        return QVXFormat("%*.*f", width, cell.m_decimals, value);

    if (cell.m_formatLetter == QVXTextTableColumn::TimeFormat)
    {
        // 90.5 seconds give 1 minute and 30.5 seconds, printed as "01:30.500". Both trunc and fmod
        // keep the sign, so -90 gives -1 and -30, printed as "-01:-30.000".
        const double minutes = std::trunc(value * (1.0 / SECONDS_PER_MINUTE));
        const double seconds = std::fmod(value, SECONDS_PER_MINUTE);
        // "%.2d" prints as "%02.2d" does (the zero flag is void with a
        // precision) without the compiler's warning about it.
        const std::string minutesText =
            FitsInt(minutes) ? QVXFormat("%.2d", static_cast<int>(minutes)) : QVXFormat("%.0f", minutes);
        const std::string time = minutesText + QVXFormat(":%07.3f", seconds);
        // Never cut: a cut time reads back as another time, or not at all.
        return QVXFormat("%*s", width, time.c_str());
    }

    // Whole numbers too large for an int are printed in full rather than
    // converted out of range.
    const double whole = std::trunc(value);
    // Decimals are dropped, not rounded: 2.9 prints as 2 and -2.9 as -2.
    if (FitsInt(whole))
        return QVXFormat("%*d", width, static_cast<int>(whole));
    return QVXFormat("%*.0f", width, whole);
}

std::string QVXTextTable::GetEndLine() const
{
    return END_LINE;
}

QVXTextTable::Header QVXTextTable::ScanHeader(const std::string& text)
{
    Header header;
    HeaderCursor cursor(text);
    double version = 0.0;
    // An exact comparison works because 1.0 has an exact double; "1", "1.0" and "1.00" all pass.
    if (!cursor.ReadNumber(version) || version != TABLE_VERSION)
        return header;
    header.versionRead = true;

    // The number, the blank after it, then the title up to the next blank.
    cursor.MoveTo(cursor.Position() + 1);
    // In "1.00 Flow_test 3,2,..." the version ends at 4, the title runs from 5 to 13 and the
    // counts start at 15. Just one blank is skipped, so an empty title, written as two blanks in a
    // row, is read back as empty.
    const size_t titleStart = cursor.Position();
    const size_t titleEnd = text.find(' ', titleStart);
    header.title =
        text.substr(titleStart, titleEnd == std::string::npos ? std::string::npos : titleEnd - titleStart);
    cursor.MoveTo(titleEnd == std::string::npos ? text.size() : titleEnd + 1);
    // Set already here, so that a header with unreadable counts still reports how far its title
    // reached.
    header.consumed = static_cast<int>(cursor.Position());

    int rows = 0;
    int columns = 0;
    if (!cursor.ReadCount(rows, MaximumReadRowCount) || !cursor.Expect(',') || !cursor.ReadNumber(columns))
        return header;
    header.countsRead = true;
    header.rows = rows;
    header.columns = columns;

    // A description that does not match stops the reading there: the text
    // does not move, so none after it could match either.
    for (int column = 0; column < columns; ++column)
    {
        // A description can fail after some of its parts were read, so the cursor goes back to
        // this point and consumed ends behind the last description that was accepted.
        const size_t start = cursor.Position();
        Header::ColumnDescription described{};
        const bool matched = cursor.Expect(',') && cursor.ReadNumber(described.columnID) &&
                             cursor.Expect(',') && cursor.ReadNumber(described.width) && cursor.Expect(',') &&
                             cursor.ReadNumber(described.decimals) && cursor.Expect(',') &&
                             cursor.ReadChar(described.formatLetter);
        if (!matched || described.width < 0 || described.width > MaximumReadColumnWidth ||
            described.decimals < 0 || described.decimals > MaximumReadDecimals)
        {
            cursor.MoveTo(start);
            break;
        }
        header.descriptions.push_back(described);
    }
    header.consumed = static_cast<int>(cursor.Position());
    return header;
}

void QVXTextTable::ApplyHeader(const Header& header)
{
    // What the header did not yield is left as it was: without a version nothing changes, without
    // counts only the title does.
    if (!header.versionRead)
        return;
    SetTitle(header.title);
    if (!header.countsRead)
        return;
    SetRowCount(header.rows);
    // Has to come before the descriptions, because SetColumn refuses a column that is not below
    // the count.
    SetColumnCount(header.columns);
    // Descriptions past the 17th column are refused here.
    for (size_t column = 0; column < header.descriptions.size(); ++column)
    {
        const Header::ColumnDescription& described = header.descriptions[column];
        SetColumn(static_cast<int>(column), described.columnID, described.width, described.decimals,
                  described.formatLetter);
    }
}

int QVXTextTable::ParseHeader(const std::string& text, int& rows)
{
    const Header header = ScanHeader(text);
    ApplyHeader(header);
    rows = header.countsRead ? header.rows : 0;
    return header.consumed;
}

bool QVXTextTable::ReadField(std::string& line, std::string& field)
{
    // For a line of blanks only, the search finds nothing and the start becomes the line's end,
    // which gives an empty field. From "  1.50, 2" the field is "1.50" and " 2" remains; blanks
    // behind a number stay in the field.
    const size_t start = std::min(line.find_first_not_of(' '), line.size());
    const size_t comma = line.find(',', start);
    if (comma == std::string::npos)
    {
        field = line.substr(start);
        line.clear();
    }
    else
    {
        field = line.substr(start, comma - start);
        line.erase(0, comma + 1);
    }
    return !field.empty();
}

bool QVXTextTable::ParseCell(int column, std::string& line, double& value) const
{
    // Set first, so that each way out without a readable number leaves the missing value. A column
    // outside the table takes no field from the line.
    value = QVXTextTableColumn::MissingValue;
    if (!IsColumn(column))
        return false;
    std::string field;
    if (!ReadField(line, field))
        return true;

    double parsed = 0.0;
    bool readable = false;
    switch (m_columns[static_cast<size_t>(column)].m_formatLetter)
    {
    case QVXTextTableColumn::FixedFormat:
        readable = ParseLeadingFinite(field, parsed);
        break;
    case QVXTextTableColumn::TimeFormat:
        readable = ParseMinutesAndSeconds(field, parsed);
        break;
    // Any other letter means whole numbers, the same fallback FormatCell uses, so a cell is read
    // by the rule it was printed by.
    default:
    {
        long long whole = 0;
        readable = QVXParseLeadingInteger(field, whole);
        parsed = static_cast<double>(whole);
        break;
    }
    }
    if (readable)
        value = parsed;
    return readable;
}

bool QVXTextTable::ClearColumn(int column)
{
    // Only counts and marks are reset. Names, descriptions and the value arrays stay, and the next
    // appended values start again at row 0.
    if (column == -1)
    {
        for (QVXTextTableColumn& each : m_columns)
            each.m_valueCount = 0;
        std::fill(m_rowMarks.begin(), m_rowMarks.end(), 0);
        return true;
    }
    if (!IsColumn(column))
        return false;
    m_columns[static_cast<size_t>(column)].m_valueCount = 0;
    return true;
}

QVXTextTable::RowProblem QVXTextTable::ParseDataRow(const std::string& line, int& badColumn)
{
    badColumn = -1;
    if (line.empty())
        return RowProblem::Empty;
    // Nothing may be written past the marks, nor appended past the rows.
    const size_t row = static_cast<size_t>(std::max(m_columns[0].m_valueCount, 0));
    if (row >= m_rowMarks.size())
        return RowProblem::PastRowCount;
    // Any character but a blank marks the row. A blank does not remove a mark, so the marks must
    // have been cleared before, as SetRowCount and ClearColumn(-1) do.
    if (line[0] != ' ')
        m_rowMarks[row] = 1;

    std::string rest = line.substr(1);
    // Counted beforehand because ParseCell uses up the text. "*1,2" leaves "1,2", whose one comma
    // means two fields.
    const int fields = 1 + static_cast<int>(std::count(rest.begin(), rest.end(), ','));
    for (int column = 0; column < m_columnCount; ++column)
    {
        double value = QVXTextTableColumn::MissingValue;
        // The first bad column is remembered and the loop goes on, so that each column gets a
        // value for this row and they stay equally long. Cells a short line lacks become missing
        // values.
        if (!ParseCell(column, rest, value) && badColumn < 0)
            badColumn = column;
        m_columns[static_cast<size_t>(column)].AppendValue(value);
    }
    // A wrong number of fields outranks a bad number, since the cells may then belong to other
    // columns.
    if (fields < m_columnCount)
        return RowProblem::Short;
    if (fields > m_columnCount)
        return RowProblem::Long;
    return badColumn < 0 ? RowProblem::None : RowProblem::BadNumber;
}

bool QVXTextTable::ParseRow(bool headingLine, const std::string& line)
{
    if (!headingLine)
    {
        int badColumn = -1;
        return ParseDataRow(line, badColumn) == RowProblem::None;
    }
    // Puts the value counts at 0, so the next data line fills row 0; the space SetRowCount made is
    // kept.
    ClearColumn(-1);
    const int fields = 1 + static_cast<int>(std::count(line.begin(), line.end(), ','));
    std::string rest = line;
    for (int column = 0; column < m_columnCount; ++column)
    {
        std::string name;
        ReadField(rest, name);
        m_columns[static_cast<size_t>(column)].m_name = name;
    }
    // Surplus names are tolerated, while a data line with too many fields is not.
    return fields >= m_columnCount;
}

bool QVXTextTable::Read(QVXFile& file, std::string& failure)
{
    *this = QVXTextTable();
    failure.clear();
    // Any failure leaves the table as newly constructed.
    auto fail = [this, &failure](std::string text)
    {
        *this = QVXTextTable();
        failure = std::move(text);
        return false;
    };

    std::string line;
    if (!file.ReadLine(line))
        return fail("No table in the file.");
    // The end line begins like a header and has to be ruled out separately.
    if (!StartsWith(line, HEADER_START) || line == END_LINE_TEXT)
        return fail("Not a table header: " + line);

    const Header header = ScanHeader(line.substr(std::string_view(HEADER_START).size()));
    if (!header.versionRead)
        return fail("Unsupported table version.");
    if (!header.countsRead)
        return fail("Invalid table header.");
    // Tested before ApplyHeader, where SetColumnCount would quietly turn 20 columns into 17.
    if (header.columns < 1 || header.columns > MaximumColumnCount)
        return fail(QVXFormat("Invalid table size: %d rows, %d columns.", header.rows, header.columns));
    // The number of descriptions accepted is also the index of the first one refused: with 2 of 3
    // read, column 2 is named.
    if (static_cast<int>(header.descriptions.size()) < header.columns)
        return fail(QVXFormat("Invalid description of table column %d.",
                              static_cast<int>(header.descriptions.size())));
    // Only the closing bracket may be left behind the last description; consumed counts from the
    // end of HEADER_START, hence the sum.
    if (line.substr(std::string_view(HEADER_START).size() + static_cast<size_t>(header.consumed)) != ">")
        return fail("Invalid table header.");
    ApplyHeader(header);

    // Names and data lines are written with a mark or a blank in front, so a line starting with
    // "<" is a header or an end line.
    if (!file.ReadLine(line) || StartsWith(line, "<"))
        return fail("Missing table column names.");
    if (!ParseRow(true, line))
        return fail("Missing table column names.");

    for (int row = 0; row < header.rows; ++row)
    {
        // The number in the text is the count of rows read so far, as rows are numbered from 0.
        if (!file.ReadLine(line) || line.empty() || StartsWith(line, "<"))
            return fail(QVXFormat("Table ends after %d of %d rows.", row, header.rows));
        int badColumn = -1;
        switch (ParseDataRow(line, badColumn))
        {
        case RowProblem::None:
            break;
        case RowProblem::Short:
            return fail(QVXFormat("Table row %d is short.", row));
        case RowProblem::Long:
            return fail(QVXFormat("Table row %d has too many cells.", row));
        case RowProblem::BadNumber:
            return fail(QVXFormat("Invalid number in table row %d, column %d.", row, badColumn));
        case RowProblem::Empty:
        case RowProblem::PastRowCount:
            return fail(QVXFormat("Table ends after %d of %d rows.", row, header.rows));
        }
    }

    // The end line must follow the announced rows directly. After success the file stands behind
    // it, ready for another table.
    if (!file.ReadLine(line) || line.empty())
        return fail("Missing table end line.");
    if (line != END_LINE_TEXT)
    {
        if (StartsWith(line, "<"))
            return fail("Missing table end line.");
        return fail(QVXFormat("Table has more than %d rows.", header.rows));
    }
    return true;
}
