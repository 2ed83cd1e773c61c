#pragma once

#include "QVXBlobData.h"
#include "QVXLine.h"

#include <cstdint>
#include <string>
#include <vector>

// Reads a graph command script held in a blob: lines of one-letter commands
// with coordinates (V scale, C actual-data point, M move to, L line to,
// N polygon point, P end of plot, R end of actual data) and blocks of
// flow-volume loop samples, turned into x and y arrays for a chart.
//
// The script is outside input: every read stays inside the blob, and a line
// that lacks one of its numbers appends nothing. Output arrays belong to the
// caller and are only appended to, x and y always at the same index; a null
// array makes a reader read nothing and fail.
//
// The blob must outlive the reader and keep its content while the reader is
// used; a script replaced or freed behind the reader reads as ended.
class QVXGraph
{
public:
    explicit QVXGraph(QVXBlobData& blob);
    virtual ~QVXGraph();
    QVXGraph(const QVXGraph&) = delete;
    QVXGraph& operator=(const QVXGraph&) = delete;

    // One V line: x minimum, y minimum, x maximum, y maximum.
    int ReadScale();
    // C lines up to an R line or the end; P lines are ignored.
    void ReadActualData(std::vector<double>* x, std::vector<double>* y);
    // M and L lines up to a P line; any other command is left for the next reader.
    void ReadPlotData(std::vector<double>* x, std::vector<double>* y);
    // N lines, mapped through the scale; any other command is left for the next reader.
    void ReadPolygonPoints(std::vector<double>* x, std::vector<double>* y);
    // Exactly M, L.
    int ReadLineData(std::vector<double>* x, std::vector<double>* y);
    // Exactly M, L, M, L, P: a marker drawn as two strokes.
    int ReadMarkerData(std::vector<double>* x, std::vector<double>* y);
    // A plot, its normal-range polygon, a second plot and its polygon; the two
    // polygons become the lower and upper normal-range curves.
    int ReadGraphPolygons(std::vector<double>* lowerX, std::vector<double>* lowerY,
                          std::vector<double>* upperX, std::vector<double>* upperY,
                          std::vector<double>* plotX, std::vector<double>* plotY);
    // A count line (1..1000) and that many lines of three or two integers.
    int ReadFVLExpiratoryData(std::vector<double>* column1, std::vector<double>* column2,
                              std::vector<double>* column3);
    int ReadFVLInspiratoryData(std::vector<double>* column1, std::vector<double>* column2,
                               std::vector<double>* column3);
    int ReadFVLTidalData(std::vector<double>* column1, std::vector<double>* column2);
    // Positions the reader on the last M line before the first N line.
    int FindPolygonData();
    // Reads up to the first line whose command begins with the (upper-case)
    // letter: To leaves that line to be read next, Until consumes it.
    int SkipGraphDataToCommand(char command);
    int SkipGraphDataUntilCommand(char command);
    // The next line read is the last one read again.
    void ResetLine();
    // Gap marker placed into both arrays between separate pieces of a curve.
    void SetHolePoints(double hole);

private:
    int ReadLine();
    void Initialize();

    // Each appends its point(s) and returns false, appending nothing, when
    // the line lacks one of its numbers.
    bool ProcessCCommand(std::vector<double>* x, std::vector<double>* y);
    bool ProcessLCommand(std::vector<double>* x, std::vector<double>* y);
    bool ProcessMCommand(std::vector<double>* x, std::vector<double>* y);
    bool ProcessNCommand(std::vector<double>* x, std::vector<double>* y);
    // Sets the scale only when all four numbers are there.
    bool ProcessVCommand();

    double MapXPoint(int value) const;
    double MapYPoint(int value) const;

    void BuildRangePlots(const std::vector<double>& polygon1X, const std::vector<double>& polygon1Y,
                         const std::vector<double>& polygon2X, const std::vector<double>& polygon2Y,
                         std::vector<double>* upperX, std::vector<double>* upperY,
                         std::vector<double>* lowerX, std::vector<double>* lowerY);
    void AddLowerNormalRangePlotPoints(int minimum1, int maximum1, int minimum2, int maximum2,
                                       const std::vector<double>& polygon1X,
                                       const std::vector<double>& polygon1Y,
                                       const std::vector<double>& polygon2X,
                                       const std::vector<double>& polygon2Y, std::vector<double>* outX,
                                       std::vector<double>* outY);
    void AddUpperNormalRangePlotPoints(int minimum1, int maximum1, int minimum2, int maximum2,
                                       const std::vector<double>& polygon1X,
                                       const std::vector<double>& polygon1Y,
                                       const std::vector<double>& polygon2X,
                                       const std::vector<double>& polygon2Y, std::vector<double>* outX,
                                       std::vector<double>* outY);

    // The first token of the current line, upper-cased; its first character
    // is the command ('\0' for an empty line).
    std::string ReadCommandToken();
    // Reads the next line and checks that its command is the expected one,
    // reporting a missing or different line.
    bool ReadExpectedLine(char expected);
    // The next token as a number; false when it holds none.
    bool ReadNumberArgument(double& value);
    bool ReadIntegerArgument(int& value);
    void ReportInvalidLine();
    // The count line and the sample lines of one flow-volume block.
    int ReadFlowVolumeBlock(std::vector<double>* const* columns, int columnCount,
                            const char* missingLineMessage);

    QVXLine m_line;
    QVXBlobData& m_blob;
    const char* m_data = nullptr;
    uint32_t m_readOffset = 0;
    uint32_t m_length = 0;
    uint32_t m_lineStart = 0;
    // Until a V line sets the scale, N coordinates come through unchanged.
    double m_xMinimum = -10000.0;
    double m_xMaximum = 10000.0;
    double m_yMinimum = -10000.0;
    double m_yMaximum = 10000.0;
    double m_holeValue = 0.0;
};
