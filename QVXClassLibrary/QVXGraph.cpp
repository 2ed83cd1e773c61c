/*
 * Turns a graph script held in a blob into vectors of x and y values. ReadLine cuts the next line
 * out of the blob and hands it to the tokenizer m_line, from which the command letter and then its
 * arguments are taken in order. Readers that meet a line belonging to the next section give it
 * back through ResetLine, so sections can be read one after another. N coordinates are mapped
 * through the scale of the last V line, which must therefore be read first. Pairs of the hole
 * value separate strokes within one vector.
 */
#include "QVXGraph.h"

#include "QVXAsciiCase.h"
#include "QVXAssert.h"
#include "QVXNumberText.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace
{
constexpr char CARRIAGE_RETURN = '\r';
constexpr char LINE_FEED = '\n';

// N coordinates run from -10000 (the scale's minimum) to 10000 (its maximum).
constexpr double MAP_OFFSET = 10000.0;
constexpr double MAP_SPAN = 20000.0;

// Flow-volume blocks hold 1..1000 sample lines of 16-bit values.
constexpr long long MAXIMUM_SAMPLE_LINES = 1000;
// Sizes the row buffer in ReadFlowVolumeBlock, so a block with more columns needs a larger value
// here.
constexpr int MAXIMUM_FLOW_VOLUME_COLUMNS = 3;

// The value reported when no M line preceded the first N line.
constexpr int NO_M_LINE = -1;

void AppendPoint(std::vector<double>* x, std::vector<double>* y, double xValue, double yValue)
{
    x->push_back(xValue);
    y->push_back(yValue);
}

// Vectors of unequal length count only as far as both have a value.
size_t PointCount(const std::vector<double>& x, const std::vector<double>& y)
{
    return std::min(x.size(), y.size());
}

// Indexes of the smallest and of the largest x; the first of equal values wins.
void FindExtremeIndexes(const std::vector<double>& x, size_t count, int& minimum, int& maximum)
{
    // Both stay 0 for an empty polygon, and WalkPolygon then appends nothing.
    minimum = 0;
    maximum = 0;
    for (size_t i = 1; i < count; ++i)
    {
        if (x[i] < x[static_cast<size_t>(minimum)])
            minimum = static_cast<int>(i);
        if (x[i] > x[static_cast<size_t>(maximum)])
            maximum = static_cast<int>(i);
    }
}

// Appends the polygon's points from one index to another, both included,
// stepping forward or backward and wrapping around; never more points than
// the polygon has.
void WalkPolygon(const std::vector<double>& polygonX, const std::vector<double>& polygonY, int from, int to,
                 bool forward, std::vector<double>* outX, std::vector<double>* outY)
{
    // In a polygon of four points, a walk from 0 to 1 gives 0, 1 going forward and 0, 3, 2, 1
    // going backward. Equal indexes give a single point.
    const size_t count = PointCount(polygonX, polygonY);
    if (count == 0 || from < 0 || to < 0 || static_cast<size_t>(from) >= count ||
        static_cast<size_t>(to) >= count)
        return;
    size_t index = static_cast<size_t>(from);
    for (size_t walked = 0; walked < count; ++walked)
    {
        AppendPoint(outX, outY, polygonX[index], polygonY[index]);
        if (index == static_cast<size_t>(to))
            break;
        if (forward)
            index = index + 1 < count ? index + 1 : 0;
        else
            index = index > 0 ? index - 1 : count - 1;
    }
}
} // namespace

QVXGraph::QVXGraph(QVXBlobData& blob) : m_blob(blob)
{
    Initialize();
}

// The blob's bytes need no unlocking.
QVXGraph::~QVXGraph() = default;

// Puts the reader back at the start of the script. It is needed again after the blob was replaced,
// since ReadLine refuses to read while the blob's address or length differs from the ones taken
// here. The hole value falls back to 0, but the scale of an earlier V line stays.
void QVXGraph::Initialize()
{
    m_data = reinterpret_cast<const char*>(m_blob.Lock());
    m_readOffset = 0;
    m_lineStart = 0;
    m_length = m_data == nullptr ? 0 : m_blob.GetLength();
    m_line.SetLine(std::string());
    m_holeValue = 0.0;
}

// With "P", CR LF and "R" in the blob, the first call takes offset 0 to 1 and moves on to 3; the
// second takes the rest up to 4. A blank line is read as an empty text and still counts as
// success. A failed call leaves m_lineStart alone.
int QVXGraph::ReadLine()
{
    // A script replaced or freed behind the reader would leave m_data dangling.
    if (reinterpret_cast<const char*>(m_blob.Lock()) != m_data || m_blob.GetLength() != m_length)
        return false;
    if (m_readOffset >= m_length)
        return false;
    m_lineStart = m_readOffset;
    uint32_t end = m_readOffset;
    // Only CR and LF together end a line; either one alone stays part of the text.
    while (end < m_length &&
           !(m_data[end] == CARRIAGE_RETURN && end + 1 < m_length && m_data[end + 1] == LINE_FEED))
        ++end;
    m_line.SetLine(std::string(m_data + m_readOffset, end - m_readOffset));
    // Step over the CR LF, when the line ended with one.
    m_readOffset = end < m_length ? end + 2 : end;
    return true;
}

// Gives back only the line read last, and calling it twice changes nothing more. Use it after a
// ReadLine that succeeded: after a failed one it would bring back the line before.
void QVXGraph::ResetLine()
{
    m_readOffset = m_lineStart;
}

// Must follow Initialize, which clears the value, and come before the reading, because points
// already appended keep the old one.
void QVXGraph::SetHolePoints(double hole)
{
    m_holeValue = hole;
}

// Empty for a line without tokens. Callers compare only the first letter, and always with a
// capital.
std::string QVXGraph::ReadCommandToken()
{
    m_line.NextToken();
    return QVXAsciiUpper(m_line.GetCurrentToken());
}

bool QVXGraph::ReadNumberArgument(double& value)
{
    m_line.NextToken();
    return QVXParseLeadingDouble(m_line.GetCurrentToken(), value);
}

// The range is checked while the number is still a long long, before the narrowing cast. The value
// is left untouched on failure.
bool QVXGraph::ReadIntegerArgument(int& value)
{
    m_line.NextToken();
    long long number = 0;
    if (!QVXParseLeadingInteger(m_line.GetCurrentToken(), number) || number < INT_MIN || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

void QVXGraph::ReportInvalidLine()
{
    QVX_REPORT("Invalid graph line: %s.", m_line.GetLineText().c_str());
}

// Leaves the tokenizer behind the command, ready for the arguments. A line with another command is
// reported and stays consumed, and a blank line counts as a wrong one.
bool QVXGraph::ReadExpectedLine(char expected)
{
    if (!ReadLine())
    {
        QVX_REPORT("Expected more graph lines.");
        return false;
    }
    std::string command = ReadCommandToken();
    if (command.empty() || command[0] != expected)
    {
        ReportInvalidLine();
        return false;
    }
    return true;
}

// Both numbers are read before either is stored, so a broken line cannot leave x and y with
// different lengths.
bool QVXGraph::ProcessCCommand(std::vector<double>* x, std::vector<double>* y)
{
    double xValue = 0.0;
    double yValue = 0.0;
    if (!ReadNumberArgument(xValue) || !ReadNumberArgument(yValue))
        return false;
    AppendPoint(x, y, xValue, yValue);
    return true;
}

bool QVXGraph::ProcessLCommand(std::vector<double>* x, std::vector<double>* y)
{
    return ProcessCCommand(x, y);
}

// Starts a new stroke: a hole pair goes in front of the point, even when the stroke is the first.
// With a hole value of -1, the arguments 3 and 4 append (-1, -1) and (3, 4).
bool QVXGraph::ProcessMCommand(std::vector<double>* x, std::vector<double>* y)
{
    double xValue = 0.0;
    double yValue = 0.0;
    if (!ReadNumberArgument(xValue) || !ReadNumberArgument(yValue))
        return false;
    AppendPoint(x, y, m_holeValue, m_holeValue);
    AppendPoint(x, y, xValue, yValue);
    return true;
}

bool QVXGraph::ProcessNCommand(std::vector<double>* x, std::vector<double>* y)
{
    // One token lies between the command and the coordinates and is skipped unread.
    m_line.NextToken();
    int xValue = 0;
    int yValue = 0;
    if (!ReadIntegerArgument(xValue) || !ReadIntegerArgument(yValue))
        return false;
    AppendPoint(x, y, MapXPoint(xValue), MapYPoint(yValue));
    return true;
}

// The arguments come as x minimum, y minimum, x maximum, y maximum. They are stored only when all
// four could be read, so a broken line keeps the previous scale whole.
bool QVXGraph::ProcessVCommand()
{
    double xMinimum = 0.0;
    double yMinimum = 0.0;
    double xMaximum = 0.0;
    double yMaximum = 0.0;
    if (!ReadNumberArgument(xMinimum) || !ReadNumberArgument(yMinimum) || !ReadNumberArgument(xMaximum) ||
        !ReadNumberArgument(yMaximum))
        return false;
    m_xMinimum = xMinimum;
    m_yMinimum = yMinimum;
    m_xMaximum = xMaximum;
    m_yMaximum = yMaximum;
    return true;
}

// In double arithmetic, so no coordinate can overflow.
double QVXGraph::MapXPoint(int value) const
{
    // With a scale from 0 to 8, 5000 maps to 15000 * 8 / 20000 = 6. Values beyond 10000 either way
    // are not clamped and land outside the scale.
    return m_xMinimum + (value + MAP_OFFSET) * (m_xMaximum - m_xMinimum) / MAP_SPAN;
}

double QVXGraph::MapYPoint(int value) const
{
    return m_yMinimum + (value + MAP_OFFSET) * (m_yMaximum - m_yMinimum) / MAP_SPAN;
}

// The V line must be the very next one; nothing is skipped to find it, not even a blank line.
int QVXGraph::ReadScale()
{
    if (!ReadLine())
    {
        QVX_REPORT("Expected more graph lines.");
        return false;
    }
    std::string command = ReadCommandToken();
    if (command.empty() || command[0] != 'V' || !ProcessVCommand())
    {
        ReportInvalidLine();
        return false;
    }
    return true;
}

// Collects C points until an R line, which is consumed, or the end of the script. P lines are
// passed over, while broken C lines and unknown commands are reported and skipped, so one bad line
// does not end the curve.
void QVXGraph::ReadActualData(std::vector<double>* x, std::vector<double>* y)
{
    if (x == nullptr || y == nullptr)
        return;
    while (ReadLine())
    {
        std::string command = ReadCommandToken();
        if (command.empty())
            continue;
        switch (command[0])
        {
        case 'C':
            if (!ProcessCCommand(x, y))
                ReportInvalidLine();
            break;
        case 'P':
            break;
        case 'R':
            return;
        default:
            QVX_REPORT("Invalid graph command: %s.", command.c_str());
            break;
        }
    }
}

// Appends strokes until a P line, which is consumed, or until another command, which is given back
// for the next reader. A broken L or M line is reported and left out, and reading goes on.
void QVXGraph::ReadPlotData(std::vector<double>* x, std::vector<double>* y)
{
    if (x == nullptr || y == nullptr)
        return;
    while (ReadLine())
    {
        std::string command = ReadCommandToken();
        if (command.empty())
            continue;
        switch (command[0])
        {
        case 'L':
            if (!ProcessLCommand(x, y))
                ReportInvalidLine();
            break;
        case 'M':
            if (!ProcessMCommand(x, y))
                ReportInvalidLine();
            break;
        case 'P':
            return;
        default:
            ResetLine();
            return;
        }
    }
}

// Takes a run of N lines as one polygon. The first other command ends it and is given back.
void QVXGraph::ReadPolygonPoints(std::vector<double>* x, std::vector<double>* y)
{
    if (x == nullptr || y == nullptr)
        return;
    while (ReadLine())
    {
        std::string command = ReadCommandToken();
        if (command.empty())
            continue;
        if (command[0] != 'N')
        {
            ResetLine();
            return;
        }
        if (!ProcessNCommand(x, y))
            ReportInvalidLine();
    }
}

// Reads one stroke of exactly an M and an L line, which appends three points: the hole, the start
// and the end. When the L line fails, the points of the M line stay in the vectors.
int QVXGraph::ReadLineData(std::vector<double>* x, std::vector<double>* y)
{
    if (x == nullptr || y == nullptr)
        return false;
    if (!ReadExpectedLine('M'))
        return false;
    if (!ProcessMCommand(x, y))
    {
        ReportInvalidLine();
        return false;
    }
    if (!ReadExpectedLine('L'))
        return false;
    if (!ProcessLCommand(x, y))
    {
        ReportInvalidLine();
        return false;
    }
    return true;
}

// Two strokes and a closing P line, six appended points in all.
int QVXGraph::ReadMarkerData(std::vector<double>* x, std::vector<double>* y)
{
    if (x == nullptr || y == nullptr)
        return false;
    for (int stroke = 0; stroke < 2; ++stroke)
    {
        if (!ReadLineData(x, y))
            return false;
    }
    return ReadExpectedLine('P');
}

// Expects plot strokes, a first run of N lines, more plot strokes and a second run of N lines,
// skipping whatever lies between. Both sets of strokes end up in the same plot vectors. If a
// section is missing, the plot vectors may already hold points, but the range vectors are
// untouched.
int QVXGraph::ReadGraphPolygons(std::vector<double>* lowerX, std::vector<double>* lowerY,
                                std::vector<double>* upperX, std::vector<double>* upperY,
                                std::vector<double>* plotX, std::vector<double>* plotY)
{
    if (lowerX == nullptr || lowerY == nullptr || upperX == nullptr || upperY == nullptr ||
        plotX == nullptr || plotY == nullptr)
        return false;
    ReadPlotData(plotX, plotY);
    if (!SkipGraphDataToCommand('N'))
    {
        QVX_REPORT("Graph error.");
        return false;
    }
    std::vector<double> polygon1X;
    std::vector<double> polygon1Y;
    ReadPolygonPoints(&polygon1X, &polygon1Y);
    if (!SkipGraphDataToCommand('M'))
    {
        QVX_REPORT("Graph error.");
        return false;
    }
    ReadPlotData(plotX, plotY);
    if (!SkipGraphDataToCommand('N'))
    {
        QVX_REPORT("Graph error.");
        return false;
    }
    std::vector<double> polygon2X;
    std::vector<double> polygon2Y;
    ReadPolygonPoints(&polygon2X, &polygon2Y);
    // The upper vectors come first here, unlike in this method's own parameters; swapped arguments
    // would still compile.
    BuildRangePlots(polygon1X, polygon1Y, polygon2X, polygon2Y, upperX, upperY, lowerX, lowerY);
    return true;
}

// Cuts each polygon at its smallest and largest x into two edges. For x values 0, 4, 4, 0 the cuts
// are at index 0 and 1: one edge is 0, 1 and the other 0, 3, 2, 1.
void QVXGraph::BuildRangePlots(const std::vector<double>& polygon1X, const std::vector<double>& polygon1Y,
                               const std::vector<double>& polygon2X, const std::vector<double>& polygon2Y,
                               std::vector<double>* upperX, std::vector<double>* upperY,
                               std::vector<double>* lowerX, std::vector<double>* lowerY)
{
    int minimum1 = 0;
    int maximum1 = 0;
    int minimum2 = 0;
    int maximum2 = 0;
    FindExtremeIndexes(polygon1X, PointCount(polygon1X, polygon1Y), minimum1, maximum1);
    FindExtremeIndexes(polygon2X, PointCount(polygon2X, polygon2Y), minimum2, maximum2);
    AddLowerNormalRangePlotPoints(minimum1, maximum1, minimum2, maximum2, polygon1X, polygon1Y, polygon2X,
                                  polygon2Y, lowerX, lowerY);
    AddUpperNormalRangePlotPoints(minimum1, maximum1, minimum2, maximum2, polygon1X, polygon1Y, polygon2X,
                                  polygon2Y, upperX, upperY);
}

// Polygon 1 is walked forward and polygon 2 backward, so the two must list their points in
// opposite directions for both walks to follow the lower edge. The hole pair keeps the two edges
// from being joined.
void QVXGraph::AddLowerNormalRangePlotPoints(int minimum1, int maximum1, int minimum2, int maximum2,
                                             const std::vector<double>& polygon1X,
                                             const std::vector<double>& polygon1Y,
                                             const std::vector<double>& polygon2X,
                                             const std::vector<double>& polygon2Y, std::vector<double>* outX,
                                             std::vector<double>* outY)
{
    WalkPolygon(polygon1X, polygon1Y, minimum1, maximum1, true, outX, outY);
    AppendPoint(outX, outY, m_holeValue, m_holeValue);
    WalkPolygon(polygon2X, polygon2Y, minimum2, maximum2, false, outX, outY);
}

// Walks each polygon the other way round than the lower plot does, so the two plots share the
// points at the extremes and cover the whole outline between them.
void QVXGraph::AddUpperNormalRangePlotPoints(int minimum1, int maximum1, int minimum2, int maximum2,
                                             const std::vector<double>& polygon1X,
                                             const std::vector<double>& polygon1Y,
                                             const std::vector<double>& polygon2X,
                                             const std::vector<double>& polygon2Y, std::vector<double>* outX,
                                             std::vector<double>* outY)
{
    WalkPolygon(polygon1X, polygon1Y, minimum1, maximum1, false, outX, outY);
    AppendPoint(outX, outY, m_holeValue, m_holeValue);
    WalkPolygon(polygon2X, polygon2Y, minimum2, maximum2, true, outX, outY);
}

// Finds the last M line before the next N line and makes it the next line to be read. In the order
// M, L, M, L, N that is the second M.
int QVXGraph::FindPolygonData()
{
    const uint32_t startingLineStart = m_lineStart;
    bool sawMLine = false;
    uint32_t lastMLineStart = 0;
    while (ReadLine())
    {
        std::string command = ReadCommandToken();
        if (command.empty())
            continue;
        if (command[0] == 'M')
        {
            sawMLine = true;
            lastMLineStart = m_lineStart;
        }
        else if (command[0] == 'N')
        {
            if (!sawMLine)
            {
                QVX_REPORT("Invalid last M command: %d.", NO_M_LINE);
                return false;
            }
            // Only the read position moves; m_lineStart still marks the N line until the next
            // ReadLine, so ResetLine must not be called in between.
            m_readOffset = lastMLineStart;
            return true;
        }
    }
    // Without an N line the search is undone, and the line that was current before the call is
    // read next.
    m_readOffset = startingLineStart;
    m_lineStart = startingLineStart;
    return false;
}

// The line found is given back, so the next reader sees it with its command.
int QVXGraph::SkipGraphDataToCommand(char command)
{
    if (!SkipGraphDataUntilCommand(command))
        return false;
    ResetLine();
    return true;
}

// Searches from the next line on and consumes the line found, leaving the tokenizer behind its
// command. The letter must be a capital. When nothing is found, the script has been read to its
// end.
int QVXGraph::SkipGraphDataUntilCommand(char command)
{
    while (ReadLine())
    {
        std::string token = ReadCommandToken();
        if (!token.empty() && token[0] == command)
            return true;
    }
    return false;
}

// The first line gives the number of samples, and as many lines follow with one value per column
// and no command letter. A bad count fails without a report. Samples read before a later error
// stay in the columns. columnCount must not exceed the row buffer.
int QVXGraph::ReadFlowVolumeBlock(std::vector<double>* const* columns, int columnCount,
                                  const char* missingLineMessage)
{
    for (int column = 0; column < columnCount; ++column)
    {
        if (columns[column] == nullptr)
            return false;
    }
    if (!ReadLine())
        return false;
    m_line.NextToken();
    long long count = 0;
    if (!QVXParseLeadingInteger(m_line.GetCurrentToken(), count) || count < 1 || count > MAXIMUM_SAMPLE_LINES)
        return false;

    for (long long sample = 0; sample < count; ++sample)
    {
        if (!ReadLine())
        {
            QVX_REPORT("%s", missingLineMessage);
            return false;
        }
        // A line is appended whole or not at all, so the columns stay aligned.
        int16_t values[MAXIMUM_FLOW_VOLUME_COLUMNS] = {};
        for (int column = 0; column < columnCount; ++column)
        {
            int value = 0;
            // Values are limited to -32768 to 32767, so the cast below loses nothing.
            if (!ReadIntegerArgument(value) || value < INT16_MIN || value > INT16_MAX)
            {
                ReportInvalidLine();
                return false;
            }
            values[column] = static_cast<int16_t>(value);
        }
        // Runs only after the whole line was read, which is what keeps the columns equally long.
        for (int column = 0; column < columnCount; ++column)
            columns[column]->push_back(values[column]);
    }
    return true;
}

// Each sample line holds its values in the order of the parameters; a null column fails before any
// line is read.
int QVXGraph::ReadFVLExpiratoryData(std::vector<double>* column1, std::vector<double>* column2,
                                    std::vector<double>* column3)
{
    std::vector<double>* const columns[] = {column1, column2, column3};
    return ReadFlowVolumeBlock(columns, 3, "Should be more graph lines.");
}

int QVXGraph::ReadFVLInspiratoryData(std::vector<double>* column1, std::vector<double>* column2,
                                     std::vector<double>* column3)
{
    std::vector<double>* const columns[] = {column1, column2, column3};
    return ReadFlowVolumeBlock(columns, 3, "Expected more graph lines.");
}

// Takes two values per line; anything after the second is not looked at.
int QVXGraph::ReadFVLTidalData(std::vector<double>* column1, std::vector<double>* column2)
{
    std::vector<double>* const columns[] = {column1, column2};
    return ReadFlowVolumeBlock(columns, 2, "Expected more graph lines.");
}
