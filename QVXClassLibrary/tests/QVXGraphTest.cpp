/*
 * Feeds short scripts to QVXGraph and checks the numbers its readers append, the results they
 * return and the messages they report. A script is joined with CR LF, stored in a blob and read
 * through one offset that the readers share, so the order of the calls must follow the order of
 * the lines. Output arrays are appended to, never cleared, and several tests rely on this to see
 * what a second call adds. The first letter of a line is its command, in either case. Messages are
 * captured, which separates readers that fail with a report from those that fail silently.
 */
#include "QVXGraph.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Values = std::vector<double>;
using Messages = std::vector<std::string>;

// Unlike any coordinate in the scripts, so separators stand out in the expected arrays. Without
// SetHolePoints the separator is 0, which looks like real data.
constexpr double HOLE = -99.0;

// Puts CR LF between lines but not after the last: "a" and "b" give "a\r\nb". No lines at all give
// an empty text.
std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

// Owns the script's blob and a reader over it; the blob outlives the reader.
class QVXGraphScript : public ::testing::Test
{
protected:
    // The old reader goes before its blob is freed, and the new one is made only once the blob is
    // filled. The reference returned is valid until the next load, which destroys that reader.
    QVXGraph& LoadText(const std::string& text)
    {
        m_graph.reset();
        m_blob.Free();
        // An empty script is a blob that never received data, not one holding zero bytes.
        if (!text.empty())
            m_blob.SetData(text.data(), static_cast<uint32_t>(text.size()));
        m_graph = std::make_unique<QVXGraph>(m_blob);
        return *m_graph;
    }
    QVXGraph& Load(const std::vector<std::string>& lines) { return LoadText(JoinLines(lines)); }

    // Declared first and so destroyed last: it captures reports for the whole life of the reader.
    // Likewise m_graph follows m_blob, so the reader is destroyed before the data it refers to.
    QVXCapturedReports m_reports;
    QVXBlobData m_blob;
    std::unique_ptr<QVXGraph> m_graph;
    // Shared by the calls within one test, so the expected values build up from call to call.
    Values m_x;
    Values m_y;
};
} // namespace

TEST_F(QVXGraphScript, ScaleMapsPolygonPointsFromTheirFixedRange)
{
    // V gives the left, bottom, right and top that -10000 and 10000 are mapped to. For x, -10000
    // becomes -1, 0 becomes 0 and 10000 becomes 1. The word after N is skipped without being read
    // as a number, as the last line shows.
    QVXGraph& graph = Load({"V -1 -2 1 2", "N 0 -10000 10000", "N 0 0 0", "n skipped 10000 -10000"});
    EXPECT_TRUE(graph.ReadScale());
    graph.ReadPolygonPoints(&m_x, &m_y);
    EXPECT_EQ(m_x, (Values{-1, 0, 1}));
    EXPECT_EQ(m_y, (Values{2, 0, -2}));
    EXPECT_TRUE(m_reports.Messages().empty());
}

TEST_F(QVXGraphScript, PolygonPointsBeforeAnyScaleComeThroughUnchanged)
{
    // With no scale read, the mapping leaves coordinates as they stand: 250 stays 250.
    QVXGraph& graph = Load({"N 0 250 -40"});
    graph.ReadPolygonPoints(&m_x, &m_y);
    EXPECT_EQ(m_x, (Values{250}));
    EXPECT_EQ(m_y, (Values{-40}));
}

TEST_F(QVXGraphScript, ScaleRefusesAnythingButACompleteVLine)
{
    struct Case
    {
        std::string script;
        std::string report;
    };
    // An empty script has no line to read, while a line of blanks is a line and is quoted in the
    // report as it stands.
    const std::vector<Case> cases = {
        {"", "Expected more graph lines."},
        {"   ", "Invalid graph line:    ."},
        {"C 1 2", "Invalid graph line: C 1 2."},
        {"V 1 2 3", "Invalid graph line: V 1 2 3."},
        {"V 1 two 3 4", "Invalid graph line: V 1 two 3 4."},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case starts with an empty list, so exactly one message is
        // expected each time.
        QVXCapturedReports reports;
        EXPECT_FALSE(LoadText(c.script).ReadScale()) << c.script;
        EXPECT_EQ(reports.Messages(), Messages{c.report}) << c.script;
    }
}

TEST_F(QVXGraphScript, RefusedScaleLineKeepsThePreviousScale)
{
    // The incomplete V line is consumed but changes nothing. The range 0 to 4 from "vee" still
    // applies, so 0 lands in its middle, at 2. Had any of 1, 2, 3 been taken over, the point would
    // lie elsewhere.
    QVXGraph& graph = Load({"vee 0 0 4 4", "V 1 2 3", "N 0 0 0"});
    EXPECT_TRUE(graph.ReadScale());
    EXPECT_FALSE(graph.ReadScale());
    graph.ReadPolygonPoints(&m_x, &m_y);
    EXPECT_EQ(m_x, (Values{2}));
    EXPECT_EQ(m_y, (Values{2}));
}

TEST_F(QVXGraphScript, ActualDataStopsAtRAndReportsUnknownCommands)
{
    // Empty lines and P are passed over silently. Q is reported, yet reading goes on to the next C
    // line. R ends the block and is consumed.
    QVXGraph& graph = Load({"C 1 2", "", "P", "Q 3 4", "c 5 6", "R", "C 7 8"});
    graph.ReadActualData(&m_x, &m_y);
    EXPECT_EQ(m_x, (Values{1, 5}));
    EXPECT_EQ(m_y, (Values{2, 6}));
    EXPECT_EQ(m_reports.Messages(), Messages{"Invalid graph command: Q."});

    // The read offset stands after the R line.
    graph.ReadActualData(&m_x, &m_y);
    EXPECT_EQ(m_x, (Values{1, 5, 7}));
    EXPECT_EQ(m_y, (Values{2, 6, 8}));
}

TEST_F(QVXGraphScript, PointLinesLackingANumberAppendNothing)
{
    // A line counts only with both numbers, so neither 1 nor 2 reaches the x array. The refused "M
    // 5" leaves no hole point either, since that would show as a 0 between 3 and 6. Reading
    // continues after each report.
    QVXGraph& graph = Load({"C 1", "C 2 x", "C 3 4", "R", "M 5", "L 6 7", "L", "P"});
    graph.ReadActualData(&m_x, &m_y);
    graph.ReadPlotData(&m_x, &m_y);
    EXPECT_EQ(m_x, (Values{3, 6}));
    EXPECT_EQ(m_y, (Values{4, 7}));
    EXPECT_EQ(m_reports.Messages(), (Messages{"Invalid graph line: C 1.", "Invalid graph line: C 2 x.",
                                              "Invalid graph line: M 5.", "Invalid graph line: L."}));
}

TEST_F(QVXGraphScript, PlotPutsAHolePointBeforeEachMove)
{
    // No hole value is set here, so the leading 0 is the default separator and not a point of the
    // script.
    Load({"M 1 1", "L 2 2", "P"}).ReadPlotData(&m_x, &m_y);
    EXPECT_EQ(m_x, (Values{0, 1, 2}));
    EXPECT_EQ(m_y, (Values{0, 1, 2}));
}

TEST_F(QVXGraphScript, PlotLeavesAnyOtherCommandForTheNextReader)
{
    // The N line ends the plot without being consumed or reported, and the polygon reader then
    // begins with it. Two moves give two holes, each ahead of its own point.
    QVXGraph& graph = Load({"Move 1 2", "l 3 4", "", "m 5 6", "LINE 7 8", "N 0 9 10"});
    graph.SetHolePoints(HOLE);
    graph.ReadPlotData(&m_x, &m_y);
    EXPECT_EQ(m_x, (Values{HOLE, 1, 3, HOLE, 5, 7}));
    EXPECT_EQ(m_y, (Values{HOLE, 2, 4, HOLE, 6, 8}));

    Values polygonX;
    Values polygonY;
    graph.ReadPolygonPoints(&polygonX, &polygonY);
    EXPECT_EQ(polygonX, (Values{9}));
    EXPECT_EQ(polygonY, (Values{10}));

    // At the end of the data nothing more comes.
    graph.ReadPlotData(&m_x, &m_y);
    EXPECT_EQ(m_x.size(), 6u);
    EXPECT_TRUE(m_reports.Messages().empty());
}

TEST_F(QVXGraphScript, LineDataIsAMoveThenALine)
{
    QVXGraph& graph = Load({"M 1 2", "L 3 4"});
    graph.SetHolePoints(HOLE);
    // Exactly one M line and one L line are taken, giving three entries: the hole, the start and
    // the end.
    EXPECT_TRUE(graph.ReadLineData(&m_x, &m_y));
    EXPECT_EQ(m_x, (Values{HOLE, 1, 3}));
    EXPECT_EQ(m_y, (Values{HOLE, 2, 4}));
}

TEST_F(QVXGraphScript, MarkerIsTwoStrokesThenP)
{
    QVXGraph& graph = Load({"M 0 0", "L 2 2", "M 0 2", "L 2 0", "P"});
    graph.SetHolePoints(HOLE);
    // Each stroke adds a hole and two points, six entries in all. The closing P is required but
    // adds nothing.
    EXPECT_TRUE(graph.ReadMarkerData(&m_x, &m_y));
    EXPECT_EQ(m_x, (Values{HOLE, 0, 2, HOLE, 0, 2}));
    EXPECT_EQ(m_y, (Values{HOLE, 0, 2, HOLE, 2, 0}));
    EXPECT_TRUE(m_reports.Messages().empty());
}

TEST_F(QVXGraphScript, LineAndMarkerRefuseMissingOrWrongLines)
{
    struct Case
    {
        bool marker;
        std::vector<std::string> lines;
        std::string report;
        // Points read before the failure stay in the arrays. After a valid "M 1 2" these are the
        // hole and the start, hence 2; a marker lacking only its P keeps all 6.
        size_t pointsKept;
    };
    const std::vector<Case> cases = {
        {false, {}, "Expected more graph lines.", 0},
        {false, {"M 1 2"}, "Expected more graph lines.", 2},
        {false, {"M 1 2", "C 3 4"}, "Invalid graph line: C 3 4.", 2},
        {false, {"", "M 1 2", "L 3 4"}, "Invalid graph line: .", 0},
        {false, {"L 1 2"}, "Invalid graph line: L 1 2.", 0},
        {false, {"M 1"}, "Invalid graph line: M 1.", 0},
        {false, {"M 1 2", "L 3"}, "Invalid graph line: L 3.", 2},
        {true, {"M 0 0", "L 2 2", "M 0 2", "L 2 0"}, "Expected more graph lines.", 6},
        {true, {"M 0 0", "L 2 2", "M 0 2", "L 2 0", "R"}, "Invalid graph line: R.", 6},
        {true, {"M 0 0", "L 2 2", "P"}, "Invalid graph line: P.", 3},
    };
    for (const Case& c : cases)
    {
        QVXCapturedReports reports;
        QVXGraph& graph = Load(c.lines);
        Values x;
        Values y;
        EXPECT_FALSE(c.marker ? graph.ReadMarkerData(&x, &y) : graph.ReadLineData(&x, &y)) << c.report;
        EXPECT_EQ(reports.Messages(), Messages{c.report});
        EXPECT_EQ(x.size(), c.pointsKept) << c.report;
        EXPECT_EQ(y.size(), c.pointsKept) << c.report;
    }
}

TEST_F(QVXGraphScript, GraphPolygonsGiveTwoPlotsAndTheNormalRangeCurves)
{
    // Scale 0..4 maps the coordinates -10000, -5000, 0, 5000, 10000 to 0..4.
    QVXGraph& graph = Load({
        "V 0 0 4 4",
        "M 0 0",
        "L 1 1",
        // Polygon 1: (0,0) (1,0) (1,1) (0,1)
        "N 0 -10000 -10000",
        "N 0 -5000 -10000",
        "N 0 -5000 -5000",
        "N 0 -10000 -5000",
        "M 2 2",
        "L 3 3",
        // Polygon 2: (2,3) (0,2) (4,2) (3,4)
        "N 0 0 5000",
        "N 0 -10000 0",
        "N 0 10000 0",
        "N 0 5000 10000",
    });
    graph.SetHolePoints(HOLE);
    ASSERT_TRUE(graph.ReadScale());
    // Sets the reader on "M 0 0", the last M line before the first N line. ReadGraphPolygons has
    // to start there, as it expects plot, polygon, plot, polygon in this order.
    ASSERT_TRUE(graph.FindPolygonData());

    Values lowerX, lowerY, upperX, upperY, plotX, plotY;
    EXPECT_TRUE(graph.ReadGraphPolygons(&lowerX, &lowerY, &upperX, &upperY, &plotX, &plotY));
    // Both plots go into one pair of arrays, and the hole before each move keeps them apart.
    EXPECT_EQ(plotX, (Values{HOLE, 0, 1, HOLE, 2, 3}));
    EXPECT_EQ(plotY, (Values{HOLE, 0, 1, HOLE, 2, 3}));

    // Smallest x of polygon 1 at index 0, largest at index 1 (the first of
    // two equal values); of polygon 2 at index 1 and index 2.
    // Lower: polygon 1 forward 0..1, hole, polygon 2 backward 1, 0, 3, 2.
    EXPECT_EQ(lowerX, (Values{0, 1, HOLE, 0, 2, 3, 4}));
    EXPECT_EQ(lowerY, (Values{0, 0, HOLE, 2, 3, 4, 2}));
    // Upper: polygon 1 backward 0, 3, 2, 1, hole, polygon 2 forward 1..2.
    EXPECT_EQ(upperX, (Values{0, 0, 1, 1, HOLE, 0, 4}));
    EXPECT_EQ(upperY, (Values{0, 1, 1, 0, HOLE, 2, 2}));
    EXPECT_TRUE(m_reports.Messages().empty());
}

TEST_F(QVXGraphScript, EmptyAndSingleColumnPolygonsStillGiveTheHolePoint)
{
    // Polygon 1 has no valid point; polygon 2 stands on one x, so its
    // smallest and largest x are both its first point.
    QVXGraph& graph = Load({"V 0 0 4 4", "M 0 0", "N 0 5", "M 1 1", "N 0 0 0", "N 0 0 5000"});
    graph.SetHolePoints(HOLE);
    ASSERT_TRUE(graph.ReadScale());
    Values lowerX, lowerY, upperX, upperY, plotX, plotY;
    EXPECT_TRUE(graph.ReadGraphPolygons(&lowerX, &lowerY, &upperX, &upperY, &plotX, &plotY));
    // The hole is written between the two polygons even when the first gave no points. Polygon 2
    // has the points (2,2) and (2,3); with both ends at index 0 the walk stops at once, so y 3
    // never appears. The reported line does not make the call fail.
    EXPECT_EQ(lowerX, (Values{HOLE, 2}));
    EXPECT_EQ(lowerY, (Values{HOLE, 2}));
    EXPECT_EQ(upperX, (Values{HOLE, 2}));
    EXPECT_EQ(upperY, (Values{HOLE, 2}));
    EXPECT_EQ(m_reports.Messages(), Messages{"Invalid graph line: N 0 5."});
}

TEST_F(QVXGraphScript, GraphPolygonsWithoutAllTheirPartsFail)
{
    // Each script breaks off the sequence of plot, polygon, plot, polygon at a different place.
    // The last one has a complete first polygon, yet no curve is written: the curves come only
    // after all parts were found. One message covers all these cases.
    const std::vector<std::vector<std::string>> scripts = {
        {},
        {"M 0 0", "L 1 1"},
        {"M 0 0", "N 0 0 0"},
        {"M 0 0", "N 0 0 0", "M 1 1", "L 2 2"},
    };
    for (const auto& lines : scripts)
    {
        QVXCapturedReports reports;
        Values lowerX, lowerY, upperX, upperY, plotX, plotY;
        EXPECT_FALSE(Load(lines).ReadGraphPolygons(&lowerX, &lowerY, &upperX, &upperY, &plotX, &plotY))
            << JoinLines(lines);
        EXPECT_EQ(reports.Messages(), Messages{"Graph error."}) << JoinLines(lines);
        EXPECT_TRUE(lowerX.empty() && upperX.empty());
    }
}

TEST_F(QVXGraphScript, FindPolygonDataStartsAtThePlotBeforeThePolygon)
{
    // Two plots precede the polygon. The reader must come to stand on "M 3 3", the nearer one, so
    // the plot gives 3 and 4 and not 1 and 2. The N line is then still there for the polygon
    // reader.
    QVXGraph& graph =
        Load({"V 0 0 4 4", "C 1 1", "R", "M 1 1", "L 2 2", "P", "", "M 3 3", "L 4 4", "N 0 0 0"});
    graph.SetHolePoints(HOLE);
    ASSERT_TRUE(graph.ReadScale());
    EXPECT_TRUE(graph.FindPolygonData());
    graph.ReadPlotData(&m_x, &m_y);
    EXPECT_EQ(m_x, (Values{HOLE, 3, 4}));
    Values polygonX;
    Values polygonY;
    graph.ReadPolygonPoints(&polygonX, &polygonY);
    EXPECT_EQ(polygonX, (Values{2}));
}

TEST_F(QVXGraphScript, FindPolygonDataWithoutAnMLineReports)
{
    // The search meets an N line without having passed an M line. The -1 in the message is the
    // position of an M line that was never found.
    QVXGraph& graph = Load({"L 1 1", "N 0 0 0"});
    EXPECT_FALSE(graph.FindPolygonData());
    EXPECT_EQ(m_reports.Messages(), Messages{"Invalid last M command: -1."});
}

TEST_F(QVXGraphScript, FindPolygonDataWithoutPolygonReturnsToTheLastLineStart)
{
    QVXGraph& graph = Load({"V 0 0 4 4", "M 1 1", "L 2 2"});
    ASSERT_TRUE(graph.ReadScale());
    // Here an M line exists but no polygon follows, so the search fails without a report.
    EXPECT_FALSE(graph.FindPolygonData());
    // Back at the start of the line read before the search: the V line.
    EXPECT_TRUE(graph.ReadScale());
    EXPECT_TRUE(m_reports.Messages().empty());
}

TEST_F(QVXGraphScript, SkipToLeavesTheLineAndSkipUntilConsumesIt)
{
    // Commands are upper-cased before the comparison; the letter given is not.
    EXPECT_FALSE(Load({"M 1 1"}).SkipGraphDataToCommand('m'));

    // Empty lines and other commands are passed over, and the whole word "move" counts as M. The
    // line is left unread, which lets ReadLineData take it as its first line.
    QVXGraph& script = Load({"C 1 1", "", "move 1 2", "L 3 4", "M 5 6", "L 7 8"});
    EXPECT_TRUE(script.SkipGraphDataToCommand('M'));
    EXPECT_TRUE(script.ReadLineData(&m_x, &m_y));
    EXPECT_EQ(m_x, (Values{0, 1, 3}));

    // This call consumes "M 5 6" as well. The plot therefore starts with the L line and has no
    // hole and no 5.
    EXPECT_TRUE(script.SkipGraphDataUntilCommand('M'));
    Values x;
    Values y;
    script.ReadPlotData(&x, &y);
    EXPECT_EQ(x, (Values{7}));
    EXPECT_EQ(y, (Values{8}));
    // The plot reader has reached the end of the script. A search runs only forwards, so neither
    // call finds the earlier M and L lines.
    EXPECT_FALSE(script.SkipGraphDataToCommand('M'));
    EXPECT_FALSE(script.SkipGraphDataUntilCommand('L'));
}

TEST_F(QVXGraphScript, FlowVolumeBlocksFillTheirColumns)
{
    // A block is a line with the row count, then that many rows, and each reader takes the block
    // where the last one stopped. The values 32767 and -32768 are the ends of the 16-bit range and
    // are still accepted. Tidal rows have two columns.
    QVXGraph& graph = Load({"3", "1 2 3", "-4 5 -6", "32767 -32768 0", "1", "7 8 9", "2", "10 20", "30 40"});
    Values column1, column2, column3;
    EXPECT_TRUE(graph.ReadFVLExpiratoryData(&column1, &column2, &column3));
    EXPECT_EQ(column1, (Values{1, -4, 32767}));
    EXPECT_EQ(column2, (Values{2, 5, -32768}));
    EXPECT_EQ(column3, (Values{3, -6, 0}));

    Values inspiratory1, inspiratory2, inspiratory3;
    EXPECT_TRUE(graph.ReadFVLInspiratoryData(&inspiratory1, &inspiratory2, &inspiratory3));
    EXPECT_EQ(inspiratory1, (Values{7}));
    EXPECT_EQ(inspiratory3, (Values{9}));

    Values tidal1, tidal2;
    EXPECT_TRUE(graph.ReadFVLTidalData(&tidal1, &tidal2));
    EXPECT_EQ(tidal1, (Values{10, 30}));
    EXPECT_EQ(tidal2, (Values{20, 40}));
    EXPECT_TRUE(m_reports.Messages().empty());
}

TEST_F(QVXGraphScript, FlowVolumeCountOutsideItsRangeFailsSilently)
{
    // Counts from 1 to 1000 are accepted. 4294967297 is 2^32 + 1 and would turn into a valid 1 if
    // it were cut to 32 bits. A refused count adds no rows and, unlike a bad row, makes no report.
    for (const std::string count : {"0", "1001", "-1", "", "x", "99999999999", "4294967297"})
    {
        Values column1, column2, column3;
        EXPECT_FALSE(Load({count, "1 2 3"}).ReadFVLExpiratoryData(&column1, &column2, &column3)) << count;
        EXPECT_TRUE(column1.empty() && column2.empty() && column3.empty()) << count;
    }
    EXPECT_TRUE(m_reports.Messages().empty());

    std::vector<std::string> lines = {"1000"};
    // Makes 1001 lines in all: the count and 1000 rows, the largest block that is accepted.
    lines.resize(1001, "1 2");
    Values column1, column2;
    EXPECT_TRUE(Load(lines).ReadFVLTidalData(&column1, &column2));
    EXPECT_EQ(column1.size(), 1000u);
}

TEST_F(QVXGraphScript, FlowVolumeCountLargerThanTheDataReportsTheMissingLine)
{
    struct Case
    {
        int reader;
        std::string report;
    };
    // The expiratory reader words its message differently from the other two.
    const std::vector<Case> cases = {
        {0, "Should be more graph lines."},
        {1, "Expected more graph lines."},
        {2, "Expected more graph lines."},
    };
    for (const Case& c : cases)
    {
        QVXCapturedReports reports;
        QVXGraph& graph = Load({"3", "1 2 3", "4 5 6"});
        Values column1, column2, column3;
        int result = c.reader == 0   ? graph.ReadFVLExpiratoryData(&column1, &column2, &column3)
                     : c.reader == 1 ? graph.ReadFVLInspiratoryData(&column1, &column2, &column3)
                                     : graph.ReadFVLTidalData(&column1, &column2);
        EXPECT_FALSE(result);
        EXPECT_EQ(reports.Messages(), Messages{c.report});
        // Complete rows read before the data ran out are kept. The tidal reader gets the same
        // result from three-number rows because it takes the first two numbers and ignores the
        // rest.
        EXPECT_EQ(column1, (Values{1, 4}));
        EXPECT_EQ(column2, (Values{2, 5}));
    }
}

TEST_F(QVXGraphScript, FlowVolumeLineLackingAnIntegerKeepsEarlierLinesOnly)
{
    // A row is stored whole or not at all: "4 5" must not leave a 4 in the first column. 40000 and
    // -32769 fall outside the 16-bit range and are refused, not wrapped. The row after the bad one
    // is not read.
    const std::vector<std::string> badLines = {"4 5", "4 five 6", "", "4 5 40000", "4 -32769 6"};
    for (const std::string& bad : badLines)
    {
        QVXCapturedReports reports;
        Values column1, column2, column3;
        EXPECT_FALSE(Load({"3", "1 2 3", bad, "7 8 9"}).ReadFVLExpiratoryData(&column1, &column2, &column3));
        EXPECT_EQ(reports.Messages(), Messages{"Invalid graph line: " + bad + "."});
        EXPECT_EQ(column1, (Values{1}));
        EXPECT_EQ(column2, (Values{2}));
        EXPECT_EQ(column3, (Values{3}));
    }
}

// In the first two scripts the second command is mere text after the two numbers, so 3 and 7 never
// arrive. All three loads append to the same arrays.
TEST_F(QVXGraphScript, OnlyCarriageReturnLineFeedEndsALine)
{
    // A lone LF or CR stays inside the line: two commands make one line.
    LoadText("C 1 2\nC 3 4").ReadActualData(&m_x, &m_y);
    LoadText("C 5 6\rC 7 8").ReadActualData(&m_x, &m_y);
    // A final CR LF ends the last line without starting another; a final lone CR is text.
    QVXGraph& graph = LoadText("C 9 10\r\nC 11 12\r");
    graph.ReadActualData(&m_x, &m_y);
    EXPECT_EQ(m_x, (Values{1, 5, 9, 11}));
    EXPECT_EQ(m_y, (Values{2, 6, 10, 12}));
    // The first ReadScale must succeed and the second must find no further line. If the first
    // failed, the condition would be false too, but the single message expected below would not
    // match.
    EXPECT_FALSE(LoadText("V 0 0 1 1\r\n").ReadScale() && m_graph->ReadScale());
    EXPECT_EQ(m_reports.Messages(), Messages{"Expected more graph lines."});
}

TEST_F(QVXGraphScript, EmptyScriptGivesEveryReaderItsFailure)
{
    // Four readers report here: scale, line, marker and graph polygons. The list readers, the
    // flow-volume readers and the searches fail or end silently, so the order of the messages
    // follows the calls above.
    QVXGraph& graph = LoadText("");
    EXPECT_FALSE(graph.ReadScale());
    graph.ReadActualData(&m_x, &m_y);
    graph.ReadPlotData(&m_x, &m_y);
    graph.ReadPolygonPoints(&m_x, &m_y);
    EXPECT_FALSE(graph.ReadLineData(&m_x, &m_y));
    EXPECT_FALSE(graph.ReadMarkerData(&m_x, &m_y));
    Values a, b, c, d;
    EXPECT_FALSE(graph.ReadGraphPolygons(&a, &b, &c, &d, &m_x, &m_y));
    EXPECT_FALSE(graph.ReadFVLExpiratoryData(&a, &b, &c));
    EXPECT_FALSE(graph.ReadFVLInspiratoryData(&a, &b, &c));
    EXPECT_FALSE(graph.ReadFVLTidalData(&a, &b));
    EXPECT_FALSE(graph.FindPolygonData());
    EXPECT_FALSE(graph.SkipGraphDataToCommand('M'));
    EXPECT_FALSE(graph.SkipGraphDataUntilCommand('M'));
    // Without a line read before it, this call has nothing to go back to and must change nothing.
    graph.ResetLine();
    EXPECT_TRUE(m_x.empty() && a.empty());
    EXPECT_EQ(m_reports.Messages(), (Messages{"Expected more graph lines.", "Expected more graph lines.",
                                              "Expected more graph lines.", "Graph error."}));
}

TEST_F(QVXGraphScript, ScriptFreedBehindTheReaderReadsAsEnded)
{
    QVXGraph& graph = Load({"V 0 0 1 1", "C 1 2"});
    // The reader keeps no copy of the script but looks into the blob at each read, so emptying the
    // blob ends the data at once.
    m_blob.Free();
    EXPECT_FALSE(graph.ReadScale());
    EXPECT_EQ(m_reports.Messages(), Messages{"Expected more graph lines."});
}

TEST_F(QVXGraphScript, MissingOutputArrayReadsNothing)
{
    QVXGraph& graph = Load({"M 1 2", "L 3 4"});
    // The arrays are checked before any line is consumed. A null one makes the call return without
    // a report and without filling the array that was given.
    EXPECT_FALSE(graph.ReadLineData(nullptr, &m_y));
    graph.ReadPlotData(&m_x, nullptr);
    Values lowerX;
    EXPECT_FALSE(graph.ReadGraphPolygons(&lowerX, nullptr, &lowerX, &lowerX, &m_x, &m_y));
    EXPECT_FALSE(graph.ReadFVLTidalData(nullptr, &m_y));
    EXPECT_TRUE(m_x.empty() && m_y.empty() && lowerX.empty());
    // The script is still unread.
    EXPECT_TRUE(graph.ReadLineData(&m_x, &m_y));
    EXPECT_TRUE(m_reports.Messages().empty());
}
