/*
 * Writes and reads a text session made of one view line followed by a sample table, and reshapes
 * older single-header sessions while reading. Read takes lines from a queue that comes ahead of
 * the file, so the two section lines ConvertOldHeader makes pass through the same section handling
 * as lines found in the file. A converted header's row count is an estimate, so a flag carried
 * from Read to ReadTable relaxes the checks on row count and cell match. Reading fills a local
 * result that reaches the caller only on success. Writing to a new name first claims that name,
 * then hands over to the ordinary write.
 */
#include "QVXTesterSessionFile.h"

#include "QVXFormat.h"
#include "QVXSessionLineReader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace
{
constexpr const char* ProductWord = "KTRTester ";
// Both ends are included: 1.00 and 1.01 are converted, while a version outside them leaves the
// rest of the file to be read as sections.
constexpr double OldestOldVersion = 1.00;
constexpr double NewestOldVersion = 1.01;
// These are the values Contents::displayType holds, and also the number after the dash in an older
// first line.
constexpr int ChartType = 0;
constexpr int GridType = 1;
constexpr int PenCount = 8;

// Searching backwards from position 0 can match only at the start, so a long line is not scanned.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The lines a reader takes: those the conversion queued first, then the
// file's.
class SessionLines
{
public:
    SessionLines(QVXSessionLineReader& file, std::deque<std::string>& pending)
        : m_file(file), m_pending(pending)
    {
    }

    bool Next(std::string& line)
    {
        if (!m_pending.empty())
        {
            line = m_pending.front();
            m_pending.pop_front();
            return true;
        }
        return m_file.ReadLine(line);
    }
    // Bytes still to come, the queued lines counted with their line ends.
    int64_t Remaining()
    {
        int64_t bytes = m_file.Remaining();
        for (const std::string& line : m_pending)
            bytes += int64_t(line.size()) + 1;
        return bytes;
    }

private:
    // Both references must outlive this object. Read keeps the reader and the queue as locals
    // beside it and may fill the queue after this object is built.
    QVXSessionLineReader& m_file;
    std::deque<std::string>& m_pending;
};

// The row and column counts a table header announces ("1.00 <title>
// <rows>,<columns>,..."), and where the row count stands in the text.
struct HeaderCounts
{
    bool read = false;
    long rows = 0;
    long columns = 0;
    size_t rowsStart = 0;
    size_t rowsEnd = 0;
};

// On an early return "read" stays false, even when a row count was already parsed, so it has to be
// tested before the counts are used.
HeaderCounts PeekHeaderCounts(const std::string& text)
{
    HeaderCounts counts;
    double version = 0.0;
    int versionLength = 0;
    if (std::sscanf(text.c_str(), "%lf%n", &version, &versionLength) != 1 || version != 1.0)
        return counts;
    // The search starts one character past the blank that follows the version, so an empty title
    // works too. In "1.00  12,9" the version takes 4 characters, the search from 5 finds the
    // second blank, and the row count starts at 6.
    const size_t titleEnd = text.find(' ', size_t(versionLength) + 1);
    if (titleEnd == std::string::npos)
        return counts;
    counts.rowsStart = titleEnd + 1;
    const char* start = text.c_str() + counts.rowsStart;
    char* end = nullptr;
    counts.rows = std::strtol(start, &end, 10);
    if (end == start || *end != ',')
        return counts;
    // The span from rowsStart to rowsEnd covers the digits without the comma, which lets ReadTable
    // replace the number in place.
    counts.rowsEnd = size_t(end - text.c_str());
    const char* columnsStart = end + 1;
    counts.columns = std::strtol(columnsStart, &end, 10);
    counts.read = end != columnsStart;
    return counts;
}

// Reads a table section from its header text on. An older file's header is
// an estimate of its rows, so its table ends where its rows end; a current
// file's table must hold every row it announces.
bool ReadTable(SessionLines& lines, const std::string& headerText, bool estimatedRows, QVXTextTable& table,
               std::string& error, const QVXTesterSessionFile::Range& range,
               const QVXTesterSessionFile::Step& step)
{
    const HeaderCounts counts = PeekHeaderCounts(headerText);
    // Every row line holds at least its mark, a comma per further column and
    // a line end: the table is never sized past what the file can hold.
    const long columns = std::clamp<long>(counts.columns, 1, QVXTextTable::MaximumColumnCount);
    // With 12 columns a row needs 13 bytes, so 130 remaining bytes allow at most 10 rows. The
    // names line is still among those bytes, which only makes the bound looser.
    const int64_t possibleRows = lines.Remaining() / (columns + 1);
    const long maximumRows = long(std::min<int64_t>(possibleRows, QVXTextTable::MaximumReadRowCount));
    std::string header = headerText;
    if (counts.read && counts.rows > maximumRows)
    {
        if (!estimatedRows)
        {
            error = QVXFormat("The table announces %ld rows, but the file is too short to hold them.",
                              counts.rows);
            return false;
        }
        // Only the digits are exchanged: with room for 40 rows, "1.00  500,9,..." becomes "1.00
        // 40,9,...", and the column descriptions stay as they were.
        header = headerText.substr(0, counts.rowsStart) + std::to_string(maximumRows) +
                 headerText.substr(counts.rowsEnd);
    }
    int rows = 0;
    table.ParseHeader(header, rows);
    std::string line;
    if (!lines.Next(line))
    {
        error = "The table has no line of column names.";
        return false;
    }
    // An older file's rows may carry a cell more or less than its header
    // estimate; what matches is kept, as that form was always read.
    if (!table.ParseRow(true, line) && !estimatedRows)
    {
        error = "The table's line of column names does not match its columns.";
        return false;
    }
    // The range is sent once the header and names line are through. An estimated table may then
    // stop early and make fewer steps than announced.
    if (range)
        range(rows);
    for (int row = 0; row < rows; ++row)
    {
        // A line starting with '<' belongs to a section, so it closes the rows just as an empty
        // line or the end of the file does.
        if (!lines.Next(line) || line.empty() || line[0] == '<')
        {
            if (estimatedRows)
                break;
            error = QVXFormat("The table ends after %d of its %d rows.", row, rows);
            return false;
        }
        if (!table.ParseRow(false, line) && !estimatedRows)
        {
            error = QVXFormat("Row %d of the table cannot be read.", row + 1);
            return false;
        }
        if (step)
            step();
    }
    return true;
}

size_t CountCommas(const std::string& line)
{
    return size_t(std::count(line.begin(), line.end(), ','));
}

// Reads the names line and the first data line from the file's present
// position, estimates the rows from the first data line's length, and goes
// back to the names line.
bool MeasureOldTable(QVXSessionLineReader& file, size_t& commas, int& estimatedRows)
{
    const int64_t start = file.Position();
    std::string names;
    std::string firstRow;
    // Refusing an empty first row also keeps the division below from dividing by zero.
    if (start < 0 || !file.ReadLine(names) || !file.ReadLine(firstRow) || firstRow.empty())
        return false;
    commas = CountCommas(names);
    // With 1000 bytes from the names line on and a first row of 20 characters this gives 50 rows.
    // The names line is counted in, which is tolerable because ReadTable accepts an estimate
    // beyond the real rows.
    const int64_t rows = (file.Length() - start) / int64_t(firstRow.size());
    estimatedRows = int(std::clamp<int64_t>(rows, 0, QVXTextTable::MaximumReadRowCount));
    return file.Seek(start);
}
} // namespace

bool QVXTesterSessionFile::Write(const std::string& path, const std::string& viewLine,
                                 const QVXTextTable& table, std::string& error, const Range& range,
                                 const Step& step)
{
    error.clear();
    // Binary mode writes line ends as they stand in the text, without a platform's translation.
    std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out)
    {
        error = QVXFormat("%s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // Column 0 decides how many rows are written. A negative length counts as zero and still gives
    // a header, a names line and an end line.
    const int rows = std::max(table.GetColumnLength(0), 0);
    out << viewLine << table.FormatHeader();
    if (range)
        range(rows + 1);
    // Row -1 is the line of column names, hence the extra step in the range: a table of 3 rows
    // announces 4 steps and runs from -1 to 2. The stream's state ends the loop after a failed
    // write.
    for (int row = -1; row < rows && out; ++row)
    {
        out << table.FormatRow(row);
        if (step)
            step();
    }
    out << table.GetEndLine();
    // Flushing brings errors that buffering would hold back, such as a full disk, to light before
    // the state is tested.
    out.flush();
    if (!out)
    {
        // A stream may fail without setting errno, and a zero would read as success, so a general
        // I/O error takes its place.
        error = QVXFormat("%s: %s", path.c_str(), std::strerror(errno != 0 ? errno : EIO));
        return false;
    }
    return true;
}

bool QVXTesterSessionFile::WriteNew(std::string& path, const std::string& viewLine, const QVXTextTable& table,
                                    std::string& error, const Range& range, const Step& step)
{
    error.clear();
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot counts only behind the last slash: "/runs.d/first" has no extension, while
    // "/runs/first.txt" splits into "/runs/first" and ".txt".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : std::string();
    // The name is claimed by creating the file exclusively, so that two
    // writers never share it.
    for (int copy = 1; copy <= MostFilesOfAName; ++copy)
    {
        // The first try is the path as given, the second "/runs/first_2.txt", and the last one
        // ends in "_999".
        const std::string candidate = copy == 1 ? path : stem + "_" + std::to_string(copy) + extension;
        std::FILE* file = std::fopen(candidate.c_str(), "wx");
        if (file == nullptr)
        {
            // Only a name already taken is worth another number. Other errors, such as a missing
            // folder, would meet the next candidate too.
            if (errno == EEXIST)
                continue;
            error = QVXFormat("%s: %s", candidate.c_str(), std::strerror(errno));
            return false;
        }
        // The empty file stays on disk and holds the name until Write opens it again and truncates
        // it.
        std::fclose(file);
        // The path changes before the writing, so it names the claimed file even when Write then
        // reports a failure.
        path = candidate;
        return Write(path, viewLine, table, error, range, step);
    }
    error = QVXFormat("%s: %s", path.c_str(), std::strerror(EEXIST));
    return false;
}

// For "1.00>" the result is 4, and text that does not start with a number gives 0.
int QVXTesterSessionFile::ParseSpreadHeaderLine(const std::string& text)
{
    double version = 0.0;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%lf%n", &version, &consumed) != 1)
        return 0;
    return consumed;
}

bool QVXTesterSessionFile::Read(const std::string& path, int shownDisplayType, Contents& contents,
                                std::string& error, const Range& range, const Step& step)
{
    error.clear();
    QVXSessionLineReader file(path, MaximumLineLength);
    if (!file.IsOpen())
    {
        errno = errno != 0 ? errno : ENOENT;
        error = QVXFormat("%s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    Contents result;
    result.displayType = shownDisplayType;
    std::deque<std::string> pending;
    SessionLines lines(file, pending);
    bool firstLine = true;
    bool converted = false;
    std::string line;
    while (lines.Next(line))
    {
        if (line.empty())
            continue;
        // Empty lines are passed over before the flag is cleared, so an older header is still
        // recognised after leading blank lines.
        const bool wasFirst = firstLine;
        firstLine = false;
        if (line[0] != '<')
        {
            if (!wasFirst)
                continue;
            double version = 0.0;
            int type = 0;
            int consumed = -1;
            // "KTRTester Text File Ver 1.01-0,5" gives version 1.01, type 0 and 30 consumed
            // characters, leaving ",5" as the rest. sscanf does not count %n among its
            // conversions, so a full match returns 2.
            const int read =
                std::sscanf(line.c_str(), "KTRTester Text File Ver %lf-%d%n", &version, &type, &consumed);
            if (read < 2)
                continue;
            // The type is taken over even when the version is not one that gets converted.
            result.displayType = type;
            if (version < OldestOldVersion || version > NewestOldVersion || consumed < 0)
                continue;
            if (!ConvertOldHeader(file, version, type, line.substr(size_t(consumed)), pending))
            {
                error = "The file's older header cannot be converted: its table is missing or cut short.";
                return false;
            }
            converted = true;
            continue;
        }
        std::string text = line.substr(1);
        // The product word is optional: "<KTRTester Table 1.00 ..." and "<Table 1.00 ..." both
        // lead to the name "Table".
        if (StartsWith(text, ProductWord))
            text.erase(0, std::strlen(ProductWord));
        const size_t space = text.find(' ');
        if (space == std::string::npos || space == 0)
            continue;
        const std::string name = text.substr(0, space);
        const std::string rest = text.substr(space + 1);
        if (name == "Graph")
        {
            result.hasGraphSettings = true;
            result.graphSettings = rest;
            result.displayType = ChartType;
        }
        else if (name == "Spread")
        {
            ParseSpreadHeaderLine(rest);
            result.displayType = GridType;
        }
        else if (name == "Table")
        {
            // The result needs no test here, because each false return of ReadTable has set error,
            // which is examined after the loop. Reading stops at the first table.
            ReadTable(lines, rest, converted, result.table, error, range, step);
            break;
        }
    }
    // An error already reported by the table is kept in preference to this one.
    if (error.empty() && file.TooLong())
        error = QVXFormat("The file holds a line longer than %zu characters.", MaximumLineLength);
    if (!error.empty())
        return false;
    contents = std::move(result);
    return true;
}

// Each form queues its view line before its table line, the order Read needs since it stops at the
// table, and queues nothing until its checks have passed.
bool QVXTesterSessionFile::ConvertOldHeader(QVXSessionLineReader& file, double version, int type,
                                            const std::string& rest, std::deque<std::string>& pending)
{
    if (type == ChartType)
    {
        int timeLevel = 0, unused4 = 0, unused5 = 0, unused8 = 0, unused9 = 0;
        double yMinimum = -10.0, yMaximum = 10.0, leftMinimum = -10.0, leftMaximum = 10.0;
        double rightMinimum = -10.0, rightMaximum = 10.0;
        std::array<unsigned, PenCount> penFlags;
        // Version 1.00 carries neither limits nor flags, so its pens all count as on and its
        // limits stay at -10 and 10.
        penFlags.fill(1);
        if (version > OldestOldVersion)
        {
            int consumed = -1;
            if (std::sscanf(rest.c_str(), ",%d,%lf,%lf,%d,%d,%lf,%lf,%d,%d,%lf,%lf%n", &timeLevel, &yMinimum,
                            &yMaximum, &unused4, &unused5, &leftMinimum, &leftMaximum, &unused8, &unused9,
                            &rightMinimum, &rightMaximum, &consumed) != 11 ||
                consumed < 0)
                return false;
            size_t position = size_t(consumed);
            // Flags come in pairs of pens four apart: the first pair sets pens 1 and 5, the last
            // one pens 4 and 8.
            for (int pair = 0; pair < PenCount / 2; ++pair)
            {
                int pairLength = -1;
                if (std::sscanf(rest.c_str() + position, ",%x,%x%n", &penFlags[size_t(pair)],
                                &penFlags[size_t(pair + 4)], &pairLength) != 2 ||
                    pairLength < 0)
                    return false;
                position += size_t(pairLength);
            }
        }
        // The chart form has one line between its header and its names line. The grid form below
        // goes straight to the names line.
        std::string skipped;
        if (!file.ReadLine(skipped))
            return false;
        size_t commas = 0;
        int rows = 0;
        if (!MeasureOldTable(file, commas, rows))
            return false;
        pending.push_back(
            "<KTRTester Graph 1.00 " + QVXFormat("%d,%.3f,%.3f", timeLevel, yMinimum, yMaximum) +
            QVXFormat(",%d,%.3f,%.3f,%.3f,%.3f", 0, leftMinimum, leftMaximum, leftMinimum, leftMaximum) +
            QVXFormat(",%d,%.3f,%.3f,%.3f,%.3f>", 0, rightMinimum, rightMaximum, rightMinimum, rightMaximum));
        // The two blanks in a row stand for an empty title, and PeekHeaderCounts needs both to
        // find the row count.
        std::string table = "<KTRTester Table 1.00 " + QVXFormat(" %d,%d,0,12,5,t", rows, int(commas));
        // The first column is already described above. With 4 commas and pen 2 switched off, the
        // loop describes pens 1, 3 and 4 and then stops.
        size_t described = 1;
        for (int pen = 1; pen <= PenCount && described < commas; ++pen)
        {
            if (penFlags[size_t(pen - 1)] == 0)
                continue;
            table += QVXFormat(",%d,12,5,f", pen);
            ++described;
        }
        pending.push_back(table + ">");
        return true;
    }
    if (type == GridType)
    {
        size_t commas = 0;
        int rows = 0;
        if (!MeasureOldTable(file, commas, rows))
            return false;
        // A names line with 3 commas means 4 columns here, whereas the chart form takes the comma
        // count itself as its number of columns.
        const size_t columns = std::min<size_t>(commas + 1, QVXTextTable::MaximumColumnCount);
        std::string table = "<KTRTester Table 1.00 " + QVXFormat(" %d,%d,0,12,5,t", rows, int(columns));
        for (size_t column = 1; column < columns; ++column)
            table += QVXFormat(",%d,12,3,f", int(column));
        pending.push_back("<KTRTester Spread 1.00>");
        pending.push_back(table + ">");
        return true;
    }
    // Any other type succeeds with nothing queued, and Read goes on with the file's own lines.
    return true;
}
