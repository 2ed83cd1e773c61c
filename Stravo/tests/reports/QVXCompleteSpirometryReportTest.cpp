/*
 * Prints the complete spirometry report onto a device that records each drawing command, then
 * checks the recorded texts, lines, colours and positions instead of pixels. Each test sets up a
 * visit through the fixture's helpers, prints, and searches the recording. The fixture's Print()
 * also keeps the report's column grid, which ColumnOf() and ColumnsOfRow() need to turn an x
 * position into a column number, so it has to run before them. Tests that need another page size,
 * or the print target itself, build the chooser and report on their own and leave that kept grid
 * untouched.
 */
#include "QVXCompleteSpirometryReport.h"

#include "QVXReportFixture.h"
#include "QVXReportStrings.h"

#include "QVXSVCEffort.h"

#include <QCheckBox>
#include <QFontMetricsF>

#include <algorithm>

#include <set>

using namespace reporttests;

namespace
{
class QVXCompleteSpirometryReportTest : public ReportTest
{
protected:
    // Prints the report onto the recorder and keeps its grid.
    void Print()
    {
        // The recording would otherwise still hold an earlier print, and searches for texts that
        // must be absent would find the old ones.
        m_device.Clear();
        auto chooser = OpenChooser();
        QVXCompleteSpirometryReport report(Sources());
        report.Print(chooser.get());
        // The report is local to this method, so its grid is copied out before it goes out of
        // scope.
        m_positions = report.ColumnPositions();
        m_columnWidth = report.ColumnWidth();
        m_layout = report.Layout();
        m_lineHeight = report.LineHeight();
    }

    // A column takes its left edge but not its right: with a left edge of 100 and a width of 80, x
    // = 100 belongs to it and x = 180 does not. An x in a gap between columns, or any x before the
    // first Print(), gives -1.
    int ColumnOf(double x) const
    {
        for (size_t column = 0; column < m_positions.size(); ++column)
            if (x >= m_positions[column] && x < m_positions[column] + m_columnWidth)
                return int(column);
        return -1;
    }

    // Columns of the non-blank texts on the line of a label.
    std::set<int> ColumnsOfRow(const QString& label) const
    {
        // Several texts in one column count once. A text that falls outside the grid adds -1,
        // which no expected set contains, so a misplaced text fails the comparison.
        std::set<int> columns;
        for (const QVXRecordedCommand* text : TextsOnLineOf(label))
            if (!text->text.trimmed().isEmpty())
                columns.insert(ColumnOf(text->position.x()));
        return columns;
    }

    std::vector<int> m_positions;
    int m_columnWidth = 0;
    QVXReportRect m_layout;
    int m_lineHeight = 0;
};
} // namespace

TEST_P(QVXCompleteSpirometryReportTest, ColumnGroupsFollowTheStagesFound)
{
    struct Case
    {
        const char* name;
        bool challenge;
        bool post;
        std::set<int> columns;
        // -1 stands for a report on which the text "Post" must not appear at all.
        int postHeadingColumn;
    };
    // Column 0 is the row's label and 3 to 5 the first stage. The post stage takes the next free
    // group: 11 to 13 when a challenge fills 7 to 9, otherwise 7 to 9 itself. Its name stands over
    // the middle column of its group, hence 12 or 8.
    const Case cases[] = {
        {"first stage only", false, false, {0, 3, 4, 5}, -1},
        {"all three stages", true, true, {0, 3, 4, 5, 7, 8, 9, 11, 12, 13}, 12},
        {"post without challenge", false, true, {0, 3, 4, 5, 7, 8, 9}, 8},
    };
    for (const Case& each : cases)
    {
        // Stages of the case before would otherwise add their columns to this one.
        ClearEfforts();
        SetPredicted(2, 4.70, 0.55);
        AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
        if (each.challenge)
            AddStage(QVXPFEffort::KindChallenge, 10, 0.95, "a");
        if (each.post)
            AddStage(QVXPFEffort::KindPost, 11, 1.1, "b");
        Print();
        EXPECT_EQ(ColumnsOfRow("FVC (L)"), each.columns) << each.name;
        const QVXRecordedCommand* postName = FindText("Post");
        if (each.postHeadingColumn < 0)
            EXPECT_EQ(postName, nullptr) << each.name;
        else
        {
            ASSERT_NE(postName, nullptr) << each.name;
            EXPECT_EQ(ColumnOf(postName->position.x()), each.postHeadingColumn) << each.name;
        }
        // The same columns carry the headings.
        std::set<int> headings = ColumnsOfRow("Actual");
        // The label column has no heading above it, so 0 is added by hand to make the two sets
        // comparable.
        headings.insert(0);
        EXPECT_EQ(headings, each.columns) << each.name;
    }
}

TEST_P(QVXCompleteSpirometryReportTest, ValueHeadingsKeepABlankBetweenThem)
{
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    AddStage(QVXPFEffort::KindChallenge, 10, 0.95, "a");
    AddStage(QVXPFEffort::KindPost, 11, 1.1, "b");
    // On A4 the fourteen columns are at their narrowest.
    QVXRecordingPaintDevice a4(4961, 7016, 600);
    auto chooser = OpenChooser();
    // The target draws on the local A4 device rather than m_device, so the checks below read a4.
    // It is captured by reference and declared before the chooser, so it outlives it.
    chooser->SetTargetFactory([&a4](bool) { return std::make_unique<RecordingTarget>(a4); });
    QVXCompleteSpirometryReport report(Sources());
    report.Print(chooser.get());
    std::vector<std::pair<double, double>> spans;
    double headingY = -1;
    for (const QVXRecordedCommand& text : a4.Texts())
        if (text.text == "Actual")
            headingY = text.position.y();
    for (const QVXRecordedCommand& text : a4.Texts())
    {
        if (std::abs(text.position.y() - headingY) >= 2)
            continue;
        const double left = text.position.x();
        // Measuring with the text's own font on the same device gives the width in the units of
        // the recorded positions.
        spans.emplace_back(left, left + QFontMetricsF(text.font, &a4).horizontalAdvance(text.text));
    }
    // Three stages with three value headings each make nine spans.
    ASSERT_EQ(spans.size(), 9u);
    // Sorting by left edge puts neighbours next to each other, whatever order they were drawn in.
    std::sort(spans.begin(), spans.end());
    QFont headingFont;
    for (const QVXRecordedCommand& text : a4.Texts())
        if (text.text == "%Chng")
            headingFont = text.font;
    const double blank = QFontMetricsF(headingFont, &a4).horizontalAdvance(' ');
    for (size_t index = 1; index < spans.size(); ++index)
        EXPECT_GE(spans[index].first - spans[index - 1].second, blank) << "heading " << index;
}

TEST_P(QVXCompleteSpirometryReportTest, RowsNeedAPreOrPostValueAndHeadingsFollowTheTestFlags)
{
    // FEF25 has a predicted value but no effort value.
    SetPredicted(14, 8.0, 1.0);
    Visit().SetTestFlag(QVXVisit::FVLTest, 0);
    Visit().SetTestFlag(QVXVisit::MVVTest, 1);
    QVXSVCEffort slow;
    slow.Clear();
    slow.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, 45, 0));
    slow.SetEffortTypeID(QVXPFEffort::KindPre);
    slow.SetEffortArtificial(1);
    slow.SetVariable(52, 4.31);
    Visit().GetSVCEfforts().Append(slow);
    Print();
    EXPECT_EQ(FindText("FEF25 (L/s)"), nullptr);
    EXPECT_EQ(FindText("FVC (L)"), nullptr);
    EXPECT_NE(FindText("---- SPIROMETRY ----"), nullptr);
    EXPECT_NE(FindText("VC (L)"), nullptr);
    EXPECT_NE(FindText("4.31"), nullptr);
    EXPECT_EQ(FindText("Lung Volumes"), nullptr);

    // The slow effort stays in the visit for both prints, so the change of section headings comes
    // from the flags alone.
    Visit().SetTestFlag(QVXVisit::SVCTest, 1);
    Visit().SetTestFlag(QVXVisit::MVVTest, 0);
    Print();
    EXPECT_NE(FindText("Lung Volumes"), nullptr);
    EXPECT_EQ(FindText("---- SPIROMETRY ----"), nullptr);
}

TEST_P(QVXCompleteSpirometryReportTest, ValueOutsideTheNormalRangeIsRedWithAStarAndTheNextIsBlack)
{
    // FVC 4.5 L against a predicted 7.0 L with an SD of 0.3 L: below normal.
    SetPredicted(2, 7.0, 0.3);
    const QVXFVCEffort pre = AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    Print();
    // The expected text is built from the stored effort, so it follows the fixture's value: 4.5
    // becomes "4.50*".
    const QVXRecordedCommand* low = FindText(QString::fromStdString(Fixed(pre.GetVariable(2), 2) + "*"));
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->pen, QColor(255, 0, 0));
    // Black here shows that the red pen does not carry over to the value after it.
    const QVXRecordedCommand* predicted = FindText("7.00");
    ASSERT_NE(predicted, nullptr);
    EXPECT_EQ(predicted->pen, QColor(0, 0, 0));
}

TEST_P(QVXCompleteSpirometryReportTest, GraphFramesKeepClearOfTheTableAndTheGraphsFillThem)
{
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    AddStage(QVXPFEffort::KindPost, 11, 1.1, "b");
    auto chooser = OpenChooser();
    RecordingTarget* target = nullptr;
    chooser->SetTargetFactory(
        [this, &target](bool)
        {
            auto recorder = std::make_unique<RecordingTarget>(m_device);
            // Ownership passes to the caller with the return; this pointer only observes, and
            // stays null if no target was requested.
            target = recorder.get();
            return recorder;
        });
    QVXCompleteSpirometryReport report(Sources());
    report.Print(chooser.get());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->pages, 1);
    // Two frames, 3/600 inch wide, side by side across the page, within it.
    QRectF frames;
    // Joining the lines gives one rectangle around both frames. Normalizing keeps a line drawn
    // right to left or upwards from having a negative size.
    for (const QVXRecordedCommand& command : m_device.OfKind(QVXRecordedCommand::Line))
        if (command.penWidth == 3 && command.pen == QColor(0, 0, 0))
            frames |= QRectF(command.line.p1(), command.line.p2()).normalized();
    // This also rules out an empty rectangle, by whose height the last check divides.
    ASSERT_GT(frames.height(), 1000);
    EXPECT_NEAR(frames.left(), report.Layout().left, 3);
    EXPECT_NEAR(frames.right(), report.Layout().right, 3);
    EXPECT_NEAR(frames.bottom(), report.Layout().top, 3);
    EXPECT_LE(frames.bottom(), report.Layout().bottom - report.LineHeight() + 3);

    // The table's last row stands above the frames with room for its
    // letters' descent.
    ASSERT_NE(FindText("FVC (L)"), nullptr);
    double lastBaseline = 0;
    for (const QVXRecordedCommand& text : m_device.OfKind(QVXRecordedCommand::Text))
        if (text.position.y() < frames.top() && !text.text.trimmed().isEmpty())
            lastBaseline = std::max(lastBaseline, text.position.y());
    EXPECT_GE(frames.top() - lastBaseline, report.LineHeight() / 3.0);

    // The taller graph reaches from near the frames' top to near their bottom.
    double tallest = 0;
    for (const double left : {frames.left(), frames.center().x()})
    {
        QRectF drawn;
        // The inset of 5 units keeps the frame lines out, so only what is drawn inside counts as
        // graph.
        const QRectF half(left + 5, frames.top() + 5, frames.width() / 2 - 10, frames.height() - 10);
        for (const QVXRecordedCommand& command : m_device.Commands())
        {
            // The graphs' white grounds fill their whole boxes.
            if (command.kind == QVXRecordedCommand::Rect && command.brush == QColor(Qt::white))
                continue;
            // A text is recorded with a position but is given no measured size here, so a 1 by 1
            // box stands in for it.
            const QRectF extent = command.kind == QVXRecordedCommand::Text
                                      ? QRectF(command.position, QSizeF(1, 1))
                                  : command.kind == QVXRecordedCommand::Line
                                      ? QRectF(command.line.p1(), command.line.p2()).normalized()
                                      : command.rect;
            // The centre decides which half an item belongs to; its whole extent is then counted.
            if (half.contains(extent.center()))
                drawn |= extent;
        }
        tallest = std::max(tallest, drawn.height());
    }
    // In frames 2000 units high, the taller graph has to span more than 1700.
    EXPECT_GT(tallest / frames.height(), 0.85);
}

TEST_P(QVXCompleteSpirometryReportTest, ALongTableLeavesAShortGraphStripOrNoneButNeverASecondPage)
{
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    Visit().SetTestFlag(QVXVisit::MVVTest, 1);
    // Each longer comment leaves less height for the graphs.
    for (const int commentLines : {10, 35, 45, 80})
    {
        std::string comment;
        for (int line = 0; line < commentLines; ++line)
            comment += "Comment line " + std::to_string(line + 1) + "\n";
        Visit().SetPostComm(comment);
        m_device.Clear();
        auto chooser = OpenChooser();
        chooser->CommentsBox()->setChecked(true);
        RecordingTarget* target = nullptr;
        chooser->SetTargetFactory(
            [this, &target](bool)
            {
                auto recorder = std::make_unique<RecordingTarget>(m_device);
                target = recorder.get();
                return recorder;
            });
        QVXCompleteSpirometryReport report(Sources());
        report.Print(chooser.get());
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->pages, 1) << commentLines;
        // Nothing of the graphs reaches below the last line of the page.
        const double lowest = report.Layout().bottom;
        for (const QVXRecordedCommand& command : m_device.OfKind(QVXRecordedCommand::Line))
        {
            // The pen width picks out the frames. When no strip fits, no line matches and the page
            // still passes.
            if (command.penWidth == 3)
            {
                EXPECT_LE(std::max(command.line.y1(), command.line.y2()), lowest + 1) << commentLines;
            }
        }
        EXPECT_TRUE(m_reports.Messages().empty()) << commentLines;
    }
}

// Tests written with TEST_P run only once their suite is instantiated.
QVX_INSTANTIATE_BACKEND_TESTS(QVXCompleteSpirometryReportTest);
