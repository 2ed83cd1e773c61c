/*
 * Runs the strap data window on an effort computed from a synthetic breathing trace and checks
 * what it shows. The fixture computes the effort, opens the dialog on its address and reads back
 * the time window and the grid's texts. Two tests send scroll codes to ScrollTimeWindow and
 * compare the window's start and end, each step going on from where the last one left it. The last
 * test clicks the view buttons and compares the grid with the effort's fit results.
 */
#include "QVXStrapWindowDlg.h"

#include "QVXEffortGrid.h"
#include "QVXStrapScreenFixture.h"
#include "QVXStravoScreens.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace pftests;

namespace
{
using Dlg = QVXStrapWindowDlg;

class QVXStrapWindowDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        settings.StrapTGVDlg.nStrapDataWindowModel = 1;
        settings.StrapTGVDlg.bShowVolError = 0;
    }

    // The window on an effort of the trace, as the strap TGV screen opens it.
    std::unique_ptr<Dlg> Open(const QVXStrapSourceData& trace)
    {
        // Fills the fixture's one effort in place. The dialog gets its address, so a second Open
        // in the same test would change the effort under a dialog still open.
        CalculateTGV(effort, trace);
        auto dialog = std::make_unique<Dlg>(&effort, &settings);
        dialog->SetAvailableArea(QRect(0, 0, 800, 600));
        dialog->OnInitDialog();
        dialog->show();
        return dialog;
    }
    std::vector<std::string> Row(Dlg& dialog, int row)
    {
        std::vector<std::string> cells;
        // Grid columns count from 1, so COLUMN_COUNT is itself a column and the loop includes it.
        for (int column = 1; column <= Dlg::COLUMN_COUNT; ++column)
            cells.push_back(dialog.Grid()->GetCellText(column, row));
        return cells;
    }
    std::pair<double, double> Window(Dlg& dialog)
    {
        return {dialog.DataWindow().GetWindowStart(), dialog.DataWindow().GetWindowEnd()};
    }

    // The dialog points at both members. It is a local of the test body and so is gone before the
    // fixture destroys them.
    QVXStravoRegistry settings;
    QVXStrapTGVEffort effort;
};

// A run of 35.2 s: eight breaths, then the shutter closed to the end.
QVXStrapSourceData Run35Seconds()
{
    return TGVBreathing(8, 152);
}
} // namespace

TEST_F(QVXStrapWindowDlgTest, ARunOf35SecondsOpensOnItsLastTenSecondsAndScrollsWithinTheRun)
{
    auto dialog = Open(Run35Seconds());
    // An assertion, because the figures below rest on this length: the last ten seconds start at
    // 35.2 - 10 = 25.2.
    ASSERT_NEAR(dialog->DataWindow().GetTotalTime(), 35.2, 1e-9);
    QScrollBar* scroll = dialog->ScrollBar();
    EXPECT_EQ(scroll->minimum(), 0);
    // The scroll bar counts whole seconds, so the latest start of 25.2 becomes 25, while the
    // window itself keeps the fraction.
    EXPECT_EQ(scroll->maximum(), 25);
    EXPECT_EQ(scroll->pageStep(), 10);
    EXPECT_EQ(scroll->value(), 25);
    EXPECT_NEAR(Window(*dialog).first, 25.2, 1e-9);
    EXPECT_NEAR(Window(*dialog).second, 35.2, 1e-9);
    EXPECT_EQ(dialog->ViewLabel(), "Tidal");
    EXPECT_EQ(Row(*dialog, Dlg::HEADING_ROW),
              (std::vector<std::string>{"Ab", "Chest", "Vert", "Vol", " ", " "}));
    // The tidal view's headings name its traces; no model value stands
    // under them.
    EXPECT_EQ(Row(*dialog, Dlg::VALUE_ROW), (std::vector<std::string>{"", "", "", "", "", ""}));
    QVXSaveScreen(*dialog, "QVXStrapWindowDlgTidal");

    struct Step
    {
        int code;
        // Seconds from the start of the run. Only the SB_THUMBTRACK row gives one; the others pass
        // 0.
        int position;
        double start;
        double end;
    };
    // At the right end a page keeps the window; a line is a tenth of it;
    // the start never goes below 0; a thumb position is the start.
    const Step steps[] = {
        {Dlg::SB_PAGERIGHT, 0, 25.2, 35.2}, {Dlg::SB_PAGELEFT, 0, 15.2, 25.2},
        {Dlg::SB_LINELEFT, 0, 14.2, 24.2},  {Dlg::SB_THUMBTRACK, 3, 3.0, 13.0},
        {Dlg::SB_PAGELEFT, 0, 0.0, 10.0},   {Dlg::SB_LINERIGHT, 0, 1.0, 11.0},
        {Dlg::SB_ENDSCROLL, 0, 1.0, 11.0},  {Dlg::SB_RIGHT, 0, 25.2, 35.2},
        {Dlg::SB_LEFT, 0, 0.0, 10.0},
    };
    // The steps build on each other, so their order matters. A page left from 25.2 gives 15.2 and
    // a line left then 14.2; the thumb sets 3.0, and the next page left would reach -7 but is held
    // at 0.
    for (const Step& step : steps)
    {
        dialog->ScrollTimeWindow(step.code, step.position);
        EXPECT_NEAR(Window(*dialog).first, step.start, 1e-9) << step.code;
        EXPECT_NEAR(Window(*dialog).second, step.end, 1e-9) << step.code;
        // The cast drops the fraction as the bar does: a start of 14.2 stands at 14.
        EXPECT_EQ(scroll->value(), int(step.start)) << step.code;
    }
    // Set directly, to get a start less than one line from the left end. A line left from 0.5
    // would give -0.5; the start is held at 0 and the window keeps its ten seconds instead of
    // shrinking to 9.5.
    dialog->DataWindow().SetTimeWindow(0.5, 10.5);
    dialog->ScrollTimeWindow(Dlg::SB_LINELEFT, 0);
    EXPECT_NEAR(Window(*dialog).first, 0.0, 1e-12);
    EXPECT_NEAR(Window(*dialog).second, 10.0, 1e-12);

    // The scroll bar's own page step moves the window as well.
    scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_NEAR(Window(*dialog).first, 10.0, 1e-9);
    EXPECT_EQ(scroll->value(), 10);
    // The plotted x axis has to follow too, not only the stored window.
    EXPECT_NEAR(dialog->DataWindow().GetShownRanges().x.min, 10.0, 1e-9);
}

TEST_F(QVXStrapWindowDlgTest, ARunShorterThanTheWindowScrollsToTheWholeRun)
{
    auto dialog = Open(TGVBreathing(1, 170));
    const double total = dialog->DataWindow().GetTotalTime();
    // With a run of ten seconds or more the case below would not arise.
    ASSERT_LT(total, 10.0);
    dialog->ScrollTimeWindow(Dlg::SB_RIGHT, 0);
    // The right end would start at total - 10, which is negative here, so the start is held at 0
    // and the end is cut to the run's length.
    EXPECT_NEAR(Window(*dialog).first, 0.0, 1e-12);
    EXPECT_NEAR(Window(*dialog).second, total, 1e-12);
    // From now on the window is as long as the run.
    dialog->ScrollTimeWindow(Dlg::SB_LINERIGHT, 0);
    EXPECT_NEAR(Window(*dialog).first, 0.0, 1e-12);
    EXPECT_NEAR(Window(*dialog).second, total, 1e-12);
}

TEST_F(QVXStrapWindowDlgTest, TheViewButtonsCycleThroughTheModelsAndTheGridShowsTheModelShown)
{
    auto dialog = Open(TGVBreathing());
    auto* previous = qobject_cast<QPushButton*>(dialog->Control(Dlg::IDC_PREVIOUS_VIEW));
    auto* next = qobject_cast<QPushButton*>(dialog->Control(Dlg::IDC_NEXT_VIEW));
    // Previous on the first view, 0, wraps round to the last, 6; Next from there wraps back to 0.
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(dialog->DataWindow().GetView(), 6);
    EXPECT_EQ(dialog->ViewLabel(), "M3");
    // The scroll bar goes with the tidal view and is hidden on a model's view.
    EXPECT_FALSE(dialog->ScrollBar()->isVisible());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(dialog->DataWindow().GetView(), 0);
    EXPECT_EQ(dialog->ViewLabel(), "Tidal");
    EXPECT_TRUE(dialog->ScrollBar()->isVisible());

    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(dialog->ViewLabel(), "M1");
    // The M1 views show the fit results stored under Low; the expected cells are formatted from
    // them, so the test holds no model figures of its own.
    const QVXStrapTGVEffort::STRAP_MODEL_RESULT low = effort.GetFitResults(QVXStrapTGVEffort::Low);
    EXPECT_EQ(Row(*dialog, Dlg::HEADING_ROW),
              (std::vector<std::string>{"Rank", "TGV", "Sum", "Vol", "Mouth", "Error"}));
    EXPECT_EQ(Row(*dialog, Dlg::VALUE_ROW),
              (std::vector<std::string>{std::to_string(low.CandidateCount), QVXFormat("%.3f", low.TGV),
                                        QVXFormat("%.3f", low.DeltaSum), QVXFormat("%.3f", low.DeltaVol),
                                        QVXFormat("%.3f", low.DeltaMouth), low.Errors}));
    QVXSaveScreen(*dialog, "QVXStrapWindowDlgModel1Shutter");
    // A model can take more than one view: this click changes the view while the label stays M1,
    // and only the next one reaches M2.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(dialog->ViewLabel(), "M1");
    QVXSaveScreen(*dialog, "QVXStrapWindowDlgModel1Candidates");
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(dialog->ViewLabel(), "M2");

    QTest::mouseClick(dialog->BackButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
}
