/*
 * Exercises the effort grid as an operator and its screen use it: clicking check boxes, choosing
 * from an embedded list, inserting, deleting and appending rows, and scrolling. Each test starts
 * from the small grid MakeGrid builds, changes it through the grid's own calls or through mouse
 * and wheel events, then compares cell texts, kinds, signals and widget positions. The grid's
 * calls take column before row, while the Qt model behind them takes row before column, so the
 * same cell appears as (2, 1) in one and (1, 2) in the other. Much of the checking concerns the
 * list on row 1, a real widget that has to follow its cell.
 */
#include "QVXEffortGrid.h"

#include "QVXStravoScreens.h"

#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Holds a shown grid of five columns and four rows, with a check box at column 1, row 3 and a list
// at column 2, row 1.
class QVXEffortGridTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        MakeGrid();
    }

    // Replaces any earlier grid, so a test can call it again for a clean start. Column 5 holds
    // each row's original number, which lets a test tell where a row went after others were
    // inserted or removed.
    void MakeGrid()
    {
        grid = std::make_unique<QVXEffortGrid>();
        grid->resize(400, 300);
        grid->SetColumnCount(5);
        grid->SetRowCount(4);
        for (int row = 1; row <= 4; ++row)
            grid->SetCellText(5, row, std::to_string(row));
        grid->SetCellKind(1, 3, QVXEffortGrid::CheckBoxCell);
        grid->SetCellText(1, 3, "0");
        grid->SetCellKind(2, 1, QVXEffortGrid::DropDownCell);
        grid->SetDropDownEntries(2, 1, {" ", "FVC", "FEV1"});
        grid->SetCellText(2, 1, "FVC");
        grid->show();
    }

    // Clicks the cell with the mouse.
    void Click(int column, int row)
    {
        // The arguments swap here because the model index wants the row first. A cell scrolled out
        // of sight would put the click outside the viewport.
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    std::unique_ptr<QVXEffortGrid> grid;
};
} // namespace

TEST_F(QVXEffortGridTest, ACheckBoxTurnsOverWhenClickedUnlessLocked)
{
    QSignalSpy buttons(grid.get(), &QVXEffortGrid::ButtonClicked);
    QSignalSpy clicks(grid.get(), &QVXEffortGrid::CellClicked);
    Click(1, 3);
    EXPECT_EQ(grid->GetCellText(1, 3), "1");
    ASSERT_EQ(buttons.count(), 1);
    // The signal carries column, row and the new state: 1, 3 and ticked.
    EXPECT_EQ(buttons.at(0), (QList<QVariant>{1, 3, 1}));
    grid->SetLocked(1, 3, true);
    Click(1, 3);
    EXPECT_EQ(grid->GetCellText(1, 3), "1");
    EXPECT_EQ(buttons.count(), 1);
    // Neither click on the check box counts as a plain cell click, not even the one on the locked
    // box.
    EXPECT_EQ(clicks.count(), 0);
    Click(3, 4);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0), (QList<QVariant>{3, 4}));
}

TEST_F(QVXEffortGridTest, ADropDownChoiceChangesTheTextAndIsReported)
{
    QSignalSpy changes(grid.get(), &QVXEffortGrid::ComboChanged);
    auto* list = qobject_cast<QComboBox*>(grid->indexWidget(grid->model()->index(1, 2)));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), "FVC");
    // Selections count from zero and include the blank entry, so FVC is 1 and FEV1 is 2.
    EXPECT_EQ(grid->GetDropDownSelection(2, 1), 1);
    // Raises the signal a user's choice raises; setting the current index from code would not emit
    // it.
    list->activated(2);
    EXPECT_EQ(grid->GetCellText(2, 1), "FEV1");
    EXPECT_EQ(grid->GetDropDownSelection(2, 1), 2);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0), (QList<QVariant>{2, 1}));
}

TEST_F(QVXEffortGridTest, RowsInsertedAndDeletedCarryTheirCellsAlong)
{
    grid->SetRowHidden(4, true);
    // Rows 2 to 4 move down by one: the text "2" goes to row 3, the check box to row 4 and the
    // hidden state to row 5.
    grid->InsertRow(2);
    ASSERT_EQ(grid->GetRowCount(), 5);
    EXPECT_EQ(grid->GetCellText(5, 2), "");
    EXPECT_EQ(grid->GetCellText(5, 3), "2");
    EXPECT_EQ(grid->GetCellKind(1, 4), QVXEffortGrid::CheckBoxCell);
    EXPECT_EQ(grid->GetCellKind(1, 3), QVXEffortGrid::StaticCell);
    EXPECT_TRUE(grid->IsRowHidden(5));
    EXPECT_FALSE(grid->IsRowHidden(2));
    // The header's list stays on the header.
    EXPECT_NE(grid->indexWidget(grid->model()->index(1, 2)), nullptr);

    // Removing the blank row undoes the shift, so everything returns to where MakeGrid and the
    // hiding put it.
    grid->DeleteRow(2);
    ASSERT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(grid->GetCellText(5, 2), "2");
    EXPECT_EQ(grid->GetCellKind(1, 3), QVXEffortGrid::CheckBoxCell);
    EXPECT_TRUE(grid->IsRowHidden(4));
    EXPECT_EQ(grid->GetDropDownSelection(2, 1), 1);
}

// Rows added one by one at the end leave the rows above, their lists and
// the view's rows as they were; the new rows take the sheet's height.
// Fewer rows drop the rows beyond with their kinds.
TEST_F(QVXEffortGridTest, RowsAddedAtTheEndKeepTheRowsAboveAndTheirLists)
{
    QWidget* list = grid->indexWidget(grid->model()->index(1, 2));
    ASSERT_NE(list, nullptr);
    grid->SetRowHidden(2, true);
    // The sheet measures heights in twips, the view in pixels; this is 40 pixels, checked again
    // after the rows are added.
    grid->Sheet().SetRowHeight(4, 40 * QVXVTKSpreadModel::TWIPS_PER_PIXEL);
    for (int rows = 5; rows <= 7; ++rows)
        grid->SetRowCount(rows);
    ASSERT_EQ(grid->GetRowCount(), 7);
    // The model counts row 0 as well, so seven grid rows make eight.
    ASSERT_EQ(grid->model()->rowCount(), 8);
    // The same widget must survive, not an equal one built anew.
    EXPECT_EQ(grid->indexWidget(grid->model()->index(1, 2)), list);
    EXPECT_EQ(grid->GetCellText(2, 1), "FVC");
    EXPECT_EQ(grid->GetCellKind(1, 3), QVXEffortGrid::CheckBoxCell);
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(grid->GetCellText(5, row), std::to_string(row));
    EXPECT_TRUE(grid->isRowHidden(0));
    EXPECT_TRUE(grid->isRowHidden(2));
    EXPECT_EQ(grid->rowHeight(4), 40);
    for (int row = 5; row <= 7; ++row)
    {
        EXPECT_EQ(grid->GetCellText(5, row), "") << row;
        EXPECT_FALSE(grid->isRowHidden(row)) << row;
        EXPECT_EQ(grid->rowHeight(row),
                  grid->Sheet().RowHeightTwips(row) / QVXVTKSpreadModel::TWIPS_PER_PIXEL)
            << row;
    }
    grid->SetCellKind(1, 6, QVXEffortGrid::DropDownCell);
    EXPECT_NE(grid->indexWidget(grid->model()->index(6, 1)), nullptr);

    // Shrinking to two rows and growing back shows whether anything of rows 3 to 6 was kept: a
    // leftover kind would bring back the check box on row 3 or the list on row 6.
    grid->SetRowCount(2);
    grid->SetRowCount(6);
    EXPECT_EQ(grid->GetCellKind(1, 3), QVXEffortGrid::StaticCell);
    EXPECT_EQ(grid->GetCellKind(1, 6), QVXEffortGrid::StaticCell);
    EXPECT_EQ(grid->indexWidget(grid->model()->index(6, 1)), nullptr);
    EXPECT_EQ(grid->GetCellText(5, 3), "");
    EXPECT_EQ(grid->GetCellText(5, 2), "2");
    EXPECT_EQ(grid->GetDropDownSelection(2, 1), 1);
    EXPECT_NE(grid->indexWidget(grid->model()->index(1, 2)), nullptr);
}

// A list whose row has scrolled away while rows were added, and whose
// column was widened meanwhile, stands on its cell again once the row is
// back in sight.
TEST_F(QVXEffortGridTest, AListScrolledAwayReturnsToItsCell)
{
    // The window's first events give the list the focus, which brings its
    // row into sight: they run before the rows come.
    QApplication::processEvents();
    QWidget* list = grid->indexWidget(grid->model()->index(1, 2));
    ASSERT_NE(list, nullptr);
    // Remembered for its width, which must grow by exactly the 30 pixels the column gains while
    // the list is out of sight.
    const QRect placed = list->geometry();
    // The view follows the last row as rows arrive, which carries row 1 far out of sight.
    for (int rows = 5; rows <= 200; ++rows)
    {
        grid->SetRowCount(rows);
        grid->SetTopRow(rows - 1);
    }
    QApplication::processEvents();
    EXPECT_FALSE(list->geometry().intersects(grid->viewport()->rect()));
    grid->setColumnWidth(2, grid->columnWidth(2) + 30);
    grid->SetTopRow(1);
    QApplication::processEvents();
    const QRect cell = grid->visualRect(grid->model()->index(1, 2));
    ASSERT_TRUE(cell.intersects(grid->viewport()->rect()));
    EXPECT_EQ(list->geometry().topLeft(), cell.topLeft());
    EXPECT_EQ(list->geometry().width(), placed.width() + 30);
    EXPECT_TRUE(list->isVisible());
}

// However the operator goes back to the top after the rows were added and
// their events ran, the list stands on its cell: Qt moves the lists only by
// the scroll's distance, so one left at an old place would stay off its cell.
TEST_F(QVXEffortGridTest, AListStandsOnItsCellAfterAnyScrollBack)
{
    enum class Back
    {
        ScrollBar,
        TopRow,
        Wheel,
    };
    const struct
    {
        const char* name;
        Back back;
        // Whether Qt handles its pending events after each added row or only once after the last,
        // since layout work may be put off until then.
        bool eventsPerRow;
    } cases[] = {
        {"scroll bar", Back::ScrollBar, false}, {"scroll bar, events per row", Back::ScrollBar, true},
        {"top row", Back::TopRow, false},       {"top row, events per row", Back::TopRow, true},
        {"wheel", Back::Wheel, false},          {"wheel, events per row", Back::Wheel, true},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        // The previous case left 200 rows behind, so each case gets its own grid.
        MakeGrid();
        QApplication::processEvents();
        QWidget* list = grid->indexWidget(grid->model()->index(1, 2));
        ASSERT_NE(list, nullptr);
        for (int rows = 5; rows <= 200; ++rows)
        {
            grid->SetRowCount(rows);
            grid->SetTopRow(rows - 1);
            if (entry.eventsPerRow)
                QApplication::processEvents();
        }
        QApplication::processEvents();
        // The cell must really be out of sight, or the way back would prove nothing.
        ASSERT_FALSE(grid->visualRect(grid->model()->index(1, 2)).intersects(grid->viewport()->rect()));
        switch (entry.back)
        {
        case Back::ScrollBar:
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->minimum());
            break;
        case Back::TopRow:
            grid->SetTopRow(1);
            break;
        case Back::Wheel:
            // The limit of 500 notches ends the loop even if the wheel moves nothing; the check on
            // the cell then fails instead of the test hanging.
            for (int notch = 0; notch < 500 && grid->verticalScrollBar()->value() > 0; ++notch)
            {
                const QPointF inside(grid->viewport()->rect().center());
                // An angle of 120 is one wheel notch, and a positive one scrolls towards the top.
                QWheelEvent wheel(inside, grid->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, 120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(grid->viewport(), &wheel);
            }
            break;
        }
        QApplication::processEvents();
        const QRect cell = grid->visualRect(grid->model()->index(1, 2));
        ASSERT_TRUE(cell.intersects(grid->viewport()->rect()));
        EXPECT_EQ(list->geometry().topLeft(), cell.topLeft());
        EXPECT_TRUE(list->isVisible());
    }
}
