/*
 * Tests the control that plots DL against DL/VA, with DL/VA along x and DL along y, together with
 * its limits and shaded bands. Rows go in through AddEffort, with a test mode first and then
 * uncorrected DL, corrected DL and DL/VA; Draw checks them and builds a per-cent and an absolute
 * data set, and Paint chooses which one is charted. A new control shows sample data, so tests with
 * their own rows mostly begin with ClearEfforts. The last tests cover clicks, the menu, rows
 * pulled from a server and the general page.
 */
#include "QVXDLCODxCtrl.h"

#include "QVXCapturedReports.h"
#include "QVXDLCODxPpgGeneral.h"
#include "QVXDLCOEffort.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageList.h"
#include "QVXRecordingPaintDevice.h"
#include "FilteredEffortsServer.h"
#include "QVXControlTestFixture.h"

#include <QPainter>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
using M = QVXDLCODxModel;

class DLCODxControl : public QVXControlTest<QVXDLCODxCtrl>
{
protected:
    QVXChartDataPtr Percent() { return control.DLCODx().Percent(); }
    // Predicted, lower and upper rows of a typical adult.
    void AddReferences(double lowerDL = 26.4)
    {
        // Modes 1, 6 and 7 are predicted, lower limit and upper limit. The uncorrected limits are
        // 80 and 120 per cent of predicted: 26.4 and 39.6 of 33.0 for DL, 4.0 and 6.0 of 5.0 for
        // DL/VA. Passing 0 for lowerDL leaves out just the uncorrected lower limit; the corrected
        // one stays 27.0.
        control.AddEffort(1, 33.0, 34.0, 5.0);
        control.AddEffort(6, lowerDL, 27.0, 4.0);
        control.AddEffort(7, 39.6, 41.0, 6.0);
    }
};

TEST_F(DLCODxControl, TheSamplePlotIsSquareInPercentOfPredicted)
{
    // No row has been added, so this is the built-in sample.
    QVXChartDataPtr p = Percent();
    struct Point
    {
        int set, point;
        double x, y;
    };
    for (const Point& c : {Point{M::PreSet, 0, 96.0, 93.9}, Point{M::ChlgSet, 0, 92.0, 94.5},
                           Point{M::PostSet, 0, 94.0, 92.4}, Point{M::EffortSet, 0, 70.0, 87.9},
                           Point{M::EffortSet, 1, 104.0, 89.4}, Point{M::EffortSet, 2, 130.0, 127.3}})
    {
        EXPECT_NEAR(p->GetXElement(c.set, c.point), c.x, 0.05) << c.set << "/" << c.point;
        EXPECT_NEAR(p->GetYElement(c.set, c.point), c.y, 0.05) << c.set << "/" << c.point;
    }
    // Both predicted lines run to 140 per cent, one along each axis, and this makes the plot
    // square. The x axis is later set to the same end.
    EXPECT_NEAR(p->GetXElement(M::DLPredictedSet, 1), 140.0, 0.05);
    EXPECT_NEAR(p->GetYElement(M::DLVAPredictedSet, 1), 140.0, 0.05);
    EXPECT_NEAR(p->GetYElement(M::DLLowerSet, 0), 80.0, 1e-9);
    EXPECT_NEAR(p->GetXElement(M::DLVAUpperSet, 0), 120.0, 1e-9);
    EXPECT_EQ(control.DLCODx().footer.Line(0), QStringLiteral("Sample Data Only!!"));

    Paint(600, 500);
    EXPECT_EQ(control.DLCODx().chart.GetValue(QVX_CHART_XMax).toDouble(),
              p->GetXElement(M::DLPredictedSet, 1));
    EXPECT_TRUE(HasText(QStringLiteral("DL (%pred)")));
    EXPECT_TRUE(HasText(QStringLiteral("Sample Data Only!!")));
    EXPECT_TRUE(HasText(QStringLiteral("Pre")));
}

TEST_F(DLCODxControl, TheFooterNamesTheFirstMissingOrInconsistentValue)
{
    struct Case
    {
        const char* what;
        std::function<void(QVXDLCODxCtrl&)> rows;
        QString footer;
    };
    // Each case breaks one condition, and the footer names the first one found. In the second case
    // a lower limit is present, yet it is the missing predicted value that is named.
    const Case cases[] = {
        {"nothing", [](QVXDLCODxCtrl&) {}, QStringLiteral("No DL  data.")},
        {"no predicted",
         [](QVXDLCODxCtrl& c)
         {
             c.AddEffort(2, 31.0, 31.0, 4.8);
             c.AddEffort(6, 26.4, 26.4, 4.0);
         },
         QStringLiteral("No DL predicted.")},
        {"lower at predicted",
         [](QVXDLCODxCtrl& c)
         {
             c.AddEffort(2, 31.0, 31.0, 4.8);
             c.AddEffort(1, 33.0, 34.0, 5.0);
             // A lower limit equal to the predicted 33.0 already counts as a wrong order; it has
             // to lie strictly below.
             c.AddEffort(6, 33.0, 27.0, 4.0);
             c.AddEffort(7, 39.6, 41.0, 6.0);
         },
         QStringLiteral("Invalid DL predicted, lower limit, upper limit relationship.")},
        {"no DL/VA upper",
         [](QVXDLCODxCtrl& c)
         {
             c.AddEffort(2, 31.0, 31.0, 4.8);
             c.AddEffort(1, 33.0, 34.0, 5.0);
             c.AddEffort(6, 26.4, 27.0, 4.0);
             // A 0 counts as a missing value, so the DL/VA upper limit is absent although this row
             // gives DL limits.
             c.AddEffort(7, 39.6, 41.0, 0.0);
         },
         QStringLiteral("No DLVA Upper Limit.")},
    };
    for (const Case& c : cases)
    {
        // Removes the rows of the case before, which would otherwise fill the gaps this case is
        // about.
        control.ClearEfforts();
        c.rows(control);
        control.Draw();
        EXPECT_EQ(control.DLCODx().Validation(), c.footer) << c.what;
    }
    // Without a predicted DL every per-cent DL is 0; the result is still plotted.
    control.ClearEfforts();
    control.AddEffort(2, 31.0, 31.0, 4.8);
    control.Draw();
    EXPECT_TRUE(Percent()->IsShown(M::PreSet));
    EXPECT_EQ(Percent()->GetYElement(M::PreSet, 0), 0.0);
}

TEST_F(DLCODxControl, RowsAreStoredByTestMode)
{
    control.ClearEfforts();
    QVXCapturedReports reports;
    // An accepted row returns 0; an unknown test mode returns -1 and is reported.
    EXPECT_EQ(control.AddEffort(5, 1.0, 1.0, 1.0), 0);
    EXPECT_EQ(control.AddEffort(9, 1.0, 1.0, 1.0), -1);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid test mode: 9."}));
    AddReferences();
    // A pre row with DL 0 but a DL/VA is plotted at DL 0.
    control.AddEffort(2, 0.0, 0.0, 4.5);
    control.AddEffort(3, 30.0, 31.0, 4.6);
    control.AddEffort(3, 30.0, 31.0, 4.7); // overwrites
    control.Draw();
    QVXChartDataPtr p = Percent();
    EXPECT_TRUE(p->IsShown(M::PreSet));
    EXPECT_EQ(p->GetYElement(M::PreSet, 0), 0.0);
    // The second post row counts: 4.7 of 5.0 is 94 per cent, where the first would have given 92.
    EXPECT_NEAR(p->GetXElement(M::PostSet, 0), 94.0, 1e-9);
    // The row of mode 5 was accepted above, but it appears in neither of these sets.
    EXPECT_FALSE(p->IsShown(M::EffortSet));
    EXPECT_FALSE(p->IsShown(M::ChlgSet));

    // The corrected column rebuilds at once; PlotAs only chooses the group.
    control.SetDLDataSelection(1);
    // Read without another Draw. The corrected values give 31 of 34, about 91.2 per cent, against
    // 30 of 33, about 90.9, for the uncorrected ones.
    EXPECT_NEAR(Percent()->GetYElement(M::PostSet, 0), 31.0 / 34.0 * 100.0, 1e-9);
    control.SetPlotAs(1);
    Paint(600, 500);
    EXPECT_EQ(control.DLCODx().chart.GetData(1), control.DLCODx().Absolute());
    // In absolute units the line runs to 1.2 times the DL/VA upper limit, here 7.2.
    EXPECT_NEAR(control.DLCODx().Absolute()->GetXElement(M::DLLowerSet, 1), 1.2 * 6.0, 1e-9);
}

TEST_F(DLCODxControl, BandsFollowTheLimitsPresent)
{
    control.ClearEfforts();
    // With one DL limit missing neither DL line is shown, while the DL/VA limits keep theirs.
    AddReferences(0.0); // only the upper DL limit
    control.AddEffort(2, 31.0, 31.0, 4.8);
    control.Draw();
    QVXChartDataPtr p = Percent();
    EXPECT_FALSE(p->IsShown(M::DLLowerSet));
    EXPECT_FALSE(p->IsShown(M::DLUpperSet));
    EXPECT_TRUE(p->IsShown(M::DLVALowerSet));
    QVXChartDataPtr bands = control.DLCODx().PercentShading();
    EXPECT_FALSE(bands->IsShown(0));
    EXPECT_TRUE(bands->IsShown(2));
    EXPECT_EQ(control.DLCODx().ShadingStyles()[2].fillPattern, M::RisingStripes);
    // The parts of the DL/VA band below the DL limits end at them: no lower limit, no height.
    EXPECT_NEAR(bands->GetYElement(3, 0), 120.0, 1e-9);
    EXPECT_EQ(bands->GetYElement(4, 1), 0.0);

    control.ClearEfforts();
    AddReferences();
    control.AddEffort(2, 31.0, 31.0, 4.8);
    control.Draw();
    // The pointer was taken before the rows changed and now shows the new bands, so Draw refills
    // the same object instead of making another. The check on GetData further down depends on
    // this.
    EXPECT_TRUE(bands->IsShown(0));
    EXPECT_EQ(bands->GetNumPoints(0), 7);
    EXPECT_EQ(control.DLCODx().ShadingStyles()[1].colour, 0xFFFFFFu);

    // Switched off the bands are not drawn; back on, the last build shows again.
    control.SetShadeLimitRange(false);
    Paint(600, 500);
    EXPECT_EQ(control.DLCODx().chart.GetData(2), nullptr);
    control.SetShadeLimitRange(true);
    Paint(600, 500);
    EXPECT_EQ(control.DLCODx().chart.GetData(2), bands);
    EXPECT_TRUE(bands->IsShown(0));
}

TEST_F(DLCODxControl, ADoubleClickAnywhereNamesGraphZeroAndTheMenuCopiesNoPoints)
{
    control.resize(500, 400);
    AddReferences();
    control.AddEffort(2, 31.0, 31.0, 4.8);
    control.Draw();
    // Renders the control at its new size before the clicks arrive.
    control.grab();
    QSignalSpy clicks(&control, &QVXGraphControl::DblClickGraph);
    // The plot's middle, a corner outside the axes, the footer line.
    for (QPointF point : {QPointF(250, 200), QPointF(2, 2), QPointF(250, 396)})
        QVXDoubleClick(control, point);
    // The count is asserted first, so that a click without a signal is not passed over by the
    // loop.
    ASSERT_EQ(clicks.count(), 3);
    for (const QList<QVariant>& click : clicks)
        EXPECT_EQ(click.at(0).value<short>(), 0);

    EXPECT_EQ(QVXMenuCommands(control, QPoint(250, 200)),
              (QList<int>{QVX_CMD_PROPERTIES, QVX_CMD_COPY_IMAGE}));
    control.SetAllowGraphTypeChanges(true);
    // Stays -1 if no entry of the menu is checked.
    int checked = -1;
    QVXMenuCommands(control, QPoint(250, 200), &checked);
    EXPECT_EQ(checked, QVX_CMD_GRAPH_TYPE_FIRST + QVXDLCODxCtrl::GraphTypeDLCODx);
}

TEST_F(DLCODxControl, PulledRowsLeaveOutTheIndividualEfforts)
{
    FilteredEffortsServer server;
    server.valueVariable = QVXDLCOEffort::RefVC;
    // The mode also serves as the minute, which gives each row its own time.
    for (int mode : {0, 2, 8, 1, 6, 7})
        server.efforts.push_back({QVXOleDateTime(2026, 3, 12, 9, mode, 0), mode, {}, {}, 0.0});
    control.AttachCalcObject(&server);
    EXPECT_EQ(server.lastFilter, (std::vector<int32_t>{4, 0, 0, 0, 0, 0, 0, 1, 0, 0}));
    EXPECT_TRUE(control.IsDataLoaded());
    // A row of mode 0 was on offer, yet no individual effort is held. Pulled rows also end the
    // sample display.
    EXPECT_EQ(control.DLCODx().EffortCount(), 0);
    EXPECT_FALSE(control.DLCODx().sampleMode);
    control.DetachCalcObject();
}
TEST_F(DLCODxControl, TheGeneralPageChoosesTheDLColumnAndThePlot)
{
    QVXCapturedReports reports;
    // The reports are captured before the frame is built, so a page that complained while being
    // made would be noticed.
    std::unique_ptr<QVXPropertyFrame> frame(QVXPropertyPageList::MakeFrameFor(control, nullptr));
    EXPECT_EQ(frame->PageCount(), 2);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());

    QVXGraphControlPropertyAccess access(&control);
    QVXDLCODxPpgGeneral page;
    page.SetTargets({&access});
    // The page works through the access object it is given here. That object is declared first and
    // so is destroyed after the page.
    page.LoadPage();
    EXPECT_FALSE(page.HasHelp());
    EXPECT_TRUE(page.ControlAs<QRadioButton>(QVXDLCODxPpgGeneral::UncorrectedRadio)->isChecked());
    page.ControlAs<QRadioButton>(QVXDLCODxPpgGeneral::CorrectedRadio)->click();
    // The two choices are independent: clicking this one leaves the corrected column selected, and
    // both arrive with the one ApplyPage.
    page.ControlAs<QRadioButton>(QVXDLCODxPpgGeneral::AbsoluteRadio)->click();
    page.ApplyPage();
    EXPECT_EQ(control.GetDLDataSelection(), 1);
    EXPECT_EQ(control.GetPlotAs(), 1);
}
} // namespace
