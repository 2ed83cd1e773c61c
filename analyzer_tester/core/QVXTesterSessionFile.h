#pragma once

#include "QVXTextTable.h"

#include <deque>
#include <functional>
#include <string>

class QVXSessionLineReader;

// The bench tester's session file: one view line (the strip chart's
// settings, or the grid's marker), then the sample table as a text table.
// Files of the older single-header form (1.00, 1.01) are converted on
// reading. A file is outside input: what it holds is read into a table of
// its own and handed over only when the whole file made sense.
class QVXTesterSessionFile
{
public:
    static constexpr const char* SpreadMarkerLine = "<KTRTester Spread 1.00>\n";
    // Longest line accepted; a table row is far shorter.
    static constexpr size_t MaximumLineLength = 65536;
    // Files WriteNew numbers beside one name before it gives up.
    static constexpr int MostFilesOfAName = 999;

    // Advances a progress display by one step; may be empty.
    using Step = std::function<void()>;
    // Sizes a progress display to a number of steps; may be empty.
    using Range = std::function<void(int steps)>;

    struct Contents
    {
        // 0 chart, 1 breath-by-breath grid.
        int displayType = 0;
        // The text after "<KTRTester Graph " when the file had a chart line.
        bool hasGraphSettings = false;
        std::string graphSettings;
        QVXTextTable table;
    };

    // Writes the view line, the table's header, names, rows and end line.
    static bool Write(const std::string& path, const std::string& viewLine, const QVXTextTable& table,
                      std::string& error, const Range& range = {}, const Step& step = {});
    // As Write, into a file of its own: a file already at path (an earlier
    // run of the same minute) is kept, this one named "..._2.txt",
    // "..._3.txt". path becomes the file written.
    static bool WriteNew(std::string& path, const std::string& viewLine, const QVXTextTable& table,
                         std::string& error, const Range& range = {}, const Step& step = {});
    // Reads a file; shownDisplayType is what the reader starts from. False,
    // with a text saying why, for a file that cannot be opened or whose
    // sections are cut short or inconsistent.
    static bool Read(const std::string& path, int shownDisplayType, Contents& contents, std::string& error,
                     const Range& range = {}, const Step& step = {});
    // Turns an older header (the first line's rest after version and type)
    // into the two section lines of the current form, leaving the file at
    // its names line.
    static bool ConvertOldHeader(QVXSessionLineReader& file, double version, int type,
                                 const std::string& rest, std::deque<std::string>& pending);
    // The grid marker's text after "Spread ": the characters of its number.
    static int ParseSpreadHeaderLine(const std::string& text);
};
