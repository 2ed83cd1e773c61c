/*
 * Drives the trend control against an in-memory server and checks the series it builds and the
 * graphs it paints. A test usually fills the server with visits and values, attaches it, sets
 * properties on the control and then reads the model's data sets or the recorded texts and
 * layouts. Gas-exchange summaries and Kinora values come from a series builder handed to the
 * control, not from the server's values. Order matters: some setters merely store their value, so
 * the series are current only after a setter that rebuilds, such as that of the fourth variable,
 * or after Draw.
 */
#include "QVXTrendCtrl.h"

#include "LumaplotTestApp.h"
#include "QVXCapturedReports.h"
#include "QVXGXDerivedData.h"
#include "QVXPalette.h"
#include "QVXPropertyImage.h"
#include "QVXRecordingPaintDevice.h"
#include "trend/TrendTestServer.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
using M = QVXTrendModel;
// The ids under which the fixture's server lists its variables; a variable property set to 0
// leaves its slot empty.
constexpr int32_t FEV1 = 20;
constexpr int32_t FVC = 21;
constexpr int32_t VO2 = 1005;
constexpr int32_t Kinora = 320;

class TrendControl : public ::testing::Test
{
protected:
    // The fifth entry of a variable is its maximum, which an axis falls back on when the slot has
    // no values: 5.0 for FEV1. The builder moves into the control, and the raw pointer taken
    // beforehand lets tests fill it in later.
    TrendControl()
    {
        server.variables = {{"FEV1", FEV1, "L", 1, 5.0, 2, ""},
                            {"FVC", FVC, "L", 1, 0.0, 2, ""},
                            {"VO2", VO2, "mL/min", 17, 3000.0, 0, ""},
                            {"Fat mass", Kinora, "kg", M::KinoraTestType, 40.0, 1, ""}};
        auto builder = std::make_unique<TrendTestSeries>(control.Trend());
        series = builder.get();
        control.SetSeriesBuilder(std::move(builder));
    }
    void Attach() { control.AttachCalcObject(&server); }
    // Visits 1..n at the given days; each trended.
    void Visits(std::initializer_list<double> days)
    {
        // Ids count up from 1 in the order given, so with rising days visit 1 is the oldest, while
        // the model's visit indexes start at 0.
        int32_t id = 1;
        for (double day : days)
            server.AddVisit(id++, day);
    }
    M& Trend() { return control.Trend(); }
    // Reads one point of the set for a block, effort kind and slot. The tests read block 0 as
    // values over evenly spaced visits, block 2 as values over visit dates, and blocks 1 and 3 as
    // percent of predicted. A point is not a visit index: gaps move behind the visits that have a
    // value.
    double ValueY(int block, int kind, int slot, int point)
    {
        return Trend().ValueData->GetYElement(M::SetOf(block, kind, slot), point);
    }
    double LimitY(int block, int kind, int slot, int point)
    {
        return Trend().LimitData->GetYElement(M::SetOf(block, kind, slot), point);
    }
    // Goes straight to the renderer, without control.Draw(), so the series should be built
    // beforehand. The device lives on the heap because the painter, a local, ends on return and
    // must not outlast what it paints on.
    std::unique_ptr<QVXRecordingPaintDevice> Paint(int width = 600, int height = 500, bool monochrome = false)
    {
        auto device = std::make_unique<QVXRecordingPaintDevice>(width, height, 96);
        QPainter painter(device.get());
        QVXRenderTarget target;
        target.monochrome = monochrome;
        control.Renderer().Draw(painter, QRectF(0, 0, width, height), target);
        return device;
    }
    // Compares whole texts: a message recorded in several pieces would not be found.
    static bool HasText(const QVXRecordingPaintDevice& device, const QString& text)
    {
        for (const QVXRecordedCommand& command : device.Texts())
            if (command.text == text)
                return true;
        return false;
    }

    // Comes first because Qt needs its application object before a widget such as the control is
    // constructed.
    QApplication& application = LumaplotTestApp();
    QVXCapturedReports reports;
    // Stands before the control, which is attached to its address: members are destroyed in
    // reverse order, so the server outlives the control.
    TrendTestServer server;
    QVXTrendCtrl control;
    // Not owned here; it points into the control and is valid as long as the control keeps the
    // builder it was given.
    TrendTestSeries* series = nullptr;
};

// --- The control, its properties and events ---

TEST_F(TrendControl, OnlyVariable4RebuildsAndDoesSoEvenWhenUnchanged)
{
    Visits({0});
    Attach();
    control.SetVariable1(FEV1);
    control.SetVariable2(FVC);
    // The first three setters just store their ids. A host that sets the slots in order thus gets
    // a single rebuild, at the fourth; the requests for the file count the rebuilds.
    control.SetVariable3(FEV1);
    EXPECT_EQ(server.fileRequests, 0);
    control.SetVariable4(0);
    EXPECT_EQ(server.fileRequests, 1);
    control.SetVariable4(0);
    EXPECT_EQ(server.fileRequests, 2);
    // Filled slots are counted, not different variables: FEV1 stands in two of them and counts
    // twice, while the empty fourth slot does not count.
    EXPECT_EQ(Trend().SelectedVariableCount, 3);
}

TEST_F(TrendControl, AveragingRebuildsAndTellsTheHostOnlyWhileAServerIsAttached)
{
    QSignalSpy changed(&control, &QVXTrendCtrl::AveragingChanged);
    // Without a server the value is kept but no signal goes out, since there is nothing to rebuild
    // from.
    control.SetAverageType(4);
    control.SetAverageX(10);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(control.GetAverageType(), 4);
    Attach();
    control.SetAverageY(30);
    // One signal carries all three settings, so the 4 and the 10 stored before attaching arrive
    // together with the new 30.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<short>(), 4);
    EXPECT_EQ(changed[0][1].value<short>(), 10);
    EXPECT_EQ(changed[0][2].value<short>(), 30);
    EXPECT_EQ(server.fileRequests, 1);
    // A change of filter rebuilds as well, which shows as one more request for the file.
    control.SetThirdGXFilter(10206);
    EXPECT_EQ(server.fileRequests, 2);
}

TEST_F(TrendControl, RangeRulesOfFontSizeAndSampleSubgraphCount)
{
    // Cleared first, so that the flag reflects the font size setter alone: a refused size must not
    // mark the control as modified.
    control.SetModifiedFlag(false);
    // Sizes out of range are ignored rather than clamped, so the default of 6 stays; 0 is a valid
    // size.
    for (short ignored : {short(13), short(-1)})
    {
        control.SetFontSize(ignored);
        EXPECT_EQ(control.GetFontSize(), 6);
    }
    EXPECT_FALSE(control.IsModified());
    control.SetFontSize(0);
    EXPECT_EQ(control.GetFontSize(), 0);
    EXPECT_TRUE(control.IsModified());
    // Here too a refused count leaves the default of 4 and is not moved to the nearest valid one.
    for (short count : {short(0), short(5)})
    {
        control.SetSampleSubgraphCount(count);
        EXPECT_EQ(control.GetSampleSubgraphCount(), 4);
    }
    control.SetSampleSubgraphCount(2);
    EXPECT_EQ(control.GetSampleSubgraphCount(), 2);
}

TEST_F(TrendControl, OlderImagesGiveTheNewerPropertiesTheirDefaults)
{
    // What the loaded control should hold: a value equal to the source's was in the image, another
    // one is the default. At minor version 4 only the average type of 7 survives, 11 adds the
    // filter 10216, 12 the limits and the graph type, and 13 the font size.
    struct Case
    {
        int minor;
        short averageType, firstGX, limits, graphType, fontSize;
    };
    for (const Case& c : {Case{4, 7, 10203, 0, 0, 6}, Case{11, 7, 10216, 0, 0, 6},
                          Case{12, 7, 10216, 2, 1, 6}, Case{13, 7, 10216, 2, 1, 10}})
    {
        QVXTrendCtrl source;
        source.SetAverageType(7);
        source.SetFirstGXFilter(10216);
        source.SetLimits(2);
        source.SetGraphType(1);
        source.SetFontSize(10);
        const uint32_t version = QVXPropertyTable::MakeVersion(1, c.minor);
        // A table cut down to the properties known at that version writes an image as an older
        // control would have stored it.
        QVXPropertyTable older(QStringLiteral("Trend"), version);
        for (const QVXPropertyInfo& info : QVXTrendCtrl::Table().Properties())
            if (info.sinceVersion <= version)
                older.Append(info);
        QByteArray image;
        ASSERT_EQ(QVXPropertyImage::Save(older, source.Model(), image), QVXPropertyImage::Result::Done);
        QVXTrendCtrl loaded;
        ASSERT_TRUE(loaded.ExchangeProperties(image, false)) << c.minor;
        EXPECT_EQ(loaded.GetAverageType(), c.averageType) << c.minor;
        EXPECT_EQ(loaded.GetFirstGXFilter(), c.firstGX) << c.minor;
        EXPECT_EQ(loaded.GetLimits(), c.limits) << c.minor;
        EXPECT_EQ(loaded.GetGraphType(), c.graphType) << c.minor;
        EXPECT_EQ(loaded.GetFontSize(), c.fontSize) << c.minor;
    }
}

TEST_F(TrendControl, AttachingListsTheServersVariablesAndTheHostCannotReplaceThem)
{
    Attach();
    // Attaching reads the list of variables but builds no series, so the file has not been asked
    // for yet.
    EXPECT_EQ(server.fileRequests, 0);
    const auto* variables = control.property("AllVariablesCollection").value<const QVXVariablesCollection*>();
    // The property hands out the address of the model's own collection, hence the comparison of
    // pointers rather than contents.
    ASSERT_EQ(variables, &Trend().AllVariables);
    ASSERT_EQ(variables->GetCount(), 4);
    EXPECT_EQ(variables->GetItemAs(2)->GetUserName(), "VO2");
    EXPECT_EQ(variables->GetItemAs(2)->GetMaximum(), 3000.0);
    // A local collection that dies with the test: had the property taken its address, the control
    // would be left with a dangling pointer.
    QVXVariablesCollection other;
    control.setProperty("AllVariablesCollection", QVariant::fromValue<const QVXVariablesCollection*>(&other));
    EXPECT_EQ(control.property("AllVariablesCollection").value<const QVXVariablesCollection*>(),
              &Trend().AllVariables);
}

TEST_F(TrendControl, DoubleClicksReportSubgraphZeroAndTheMenuAsksForVisits)
{
    Visits({0, 10});
    server.SetPre(1, FEV1, 2.0);
    server.SetPre(2, FEV1, 2.5);
    server.SetPre(1, FVC, 3.0);
    Attach();
    control.SetVariable1(FEV1);
    control.SetVariable4(FVC);
    control.resize(600, 500);
    Paint();
    QSignalSpy clicked(&control, &QVXGraphControl::DblClickGraph);
    // The point lies near the bottom of a control 500 high, yet the sub-graph reported is 0.
    QTest::mouseDClick(&control, Qt::LeftButton, {}, QPoint(300, 480));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].value<short>(), 0);

    QSignalSpy select(&control, &QVXTrendCtrl::SelectVisits);
    // The caller owns the menu it gets and has to delete it.
    std::unique_ptr<QMenu> menu(control.BuildContextMenu(QPoint(10, 10)));
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, QStringList({"&Properties ...", "&Select Visits ...", "Copy"}));
    // The command is run by its id, which gives the signal without opening the menu.
    control.RunCommand(QVXTrendCtrl::SelectVisitsCommand);
    EXPECT_EQ(select.count(), 1);
}

// --- Building the series ---

TEST_F(TrendControl, WithoutAServerOrPatientNothingIsRebuilt)
{
    Visits({0, 7});
    server.SetPre(1, FEV1, 2.0);
    server.SetPre(2, FEV1, 3.0);
    control.SetVariable1(FEV1);
    control.SetLimits(2);
    // Without a server Draw reports failure and the model stays empty, although a variable is
    // already set.
    EXPECT_FALSE(control.Draw());
    EXPECT_EQ(Trend().VisitCount, 0);
    Attach();
    ASSERT_TRUE(control.Draw());
    // With the file gone the rebuild fails but does not clear what was built last: both visits and
    // the value of 3.0 are still there.
    server.hasFile = false;
    control.SetLimits(1);
    EXPECT_FALSE(control.Draw());
    EXPECT_EQ(Trend().VisitCount, 2);
    EXPECT_EQ(ValueY(0, M::KindPre, 0, 1), 3.0);
}

TEST_F(TrendControl, OnlyTrendedVisitsTakePartOldestFirst)
{
    // The ids fall as the days rise, so an order by rising id would give {2, 4} rather than the
    // expected {4, 2}.
    server.AddVisit(4, 0);
    server.AddVisit(3, 10, false);
    server.AddVisit(2, 20);
    server.AddVisit(1, 30, false);
    // Newest first: 1, 2, 3, 4; the second and fourth are trended.
    Attach();
    control.SetVariable4(FEV1);
    EXPECT_EQ(Trend().VisitIds, (std::vector<int32_t>{4, 2}));
    EXPECT_EQ(Trend().VisitCount, 2);
}

TEST_F(TrendControl, VisitPositionsInWholeMinutesOrEvenlySpaced)
{
    Visits({0, 7.5, 30});
    Attach();
    control.SetVariable4(FEV1);
    ASSERT_EQ(Trend().VisitCount, 3);
    // The position is the time since the first visit in whole minutes divided by 10000: 7.5 days
    // are 10800 minutes, giving 1.08, and 30 days are 43200, giving 4.32.
    const double proportional[] = {0.0, 1.08, 4.32};
    for (int visit = 0; visit < 3; ++visit)
    {
        EXPECT_NEAR(Trend().VisitDatePositions[size_t(visit)], proportional[visit], 1e-9);
        EXPECT_EQ(Trend().VisitIndexPositions[size_t(visit)], visit);
    }
}

TEST_F(TrendControl, AHundredVisitsAreTrendedButNotOneMore)
{
    for (int visit = 1; visit <= 101; ++visit)
    {
        server.AddVisit(visit, visit);
        server.SetPre(visit, FEV1, 2.0 + visit / 100.0);
    }
    Attach();
    control.SetVariable1(FEV1);
    // Past the limit the visits are still counted, but the sets get no points and the renderer
    // draws the message in place of a graph.
    EXPECT_FALSE(control.Draw());
    EXPECT_EQ(Trend().VisitCount, 101);
    EXPECT_EQ(Trend().ValueData->GetNumPoints(M::SetOf(0, M::KindPre, 0)), 0);
    EXPECT_TRUE(HasText(*Paint(), "Cannot select more than 100 visits to trend."));

    // Remove acts on the current visit, so the index is set first. This leaves exactly 100 visits,
    // which is still accepted.
    server.file.GetVisits().SetCurrentIndex(0);
    server.file.GetVisits().Remove();
    EXPECT_TRUE(control.Draw());
    EXPECT_EQ(Trend().ValueData->GetNumPoints(M::SetOf(0, M::KindPre, 0)), 100);
}

TEST_F(TrendControl, AMissingValueIsAGapThatTheLineClosesOver)
{
    Visits({0, 10, 20});
    server.SetPre(1, FEV1, 2.0);
    // A stored value of 0.0 counts as missing, not as a measurement.
    server.SetPre(2, FEV1, 0.0);
    server.SetPre(3, FEV1, 2.4);
    Attach();
    // Variable1: the first sub-graph draws the first slot.
    control.SetVariable1(FEV1);
    control.Draw();
    const int set = M::SetOf(0, M::KindPre, 0);
    const double hole = Trend().HoleValue;
    // Visits with a value come first and the gaps after them: the third visit, at X 2, moves up to
    // point 1, and the empty one, at X 1, goes to point 2. The line therefore runs from the first
    // visit to the third without a break.
    EXPECT_EQ(ValueY(0, M::KindPre, 0, 0), 2.0);
    EXPECT_EQ(ValueY(0, M::KindPre, 0, 1), 2.4);
    EXPECT_EQ(Trend().ValueData->GetXElement(set, 1), 2.0);
    EXPECT_EQ(ValueY(0, M::KindPre, 0, 2), hole);
    EXPECT_EQ(Trend().ValueData->GetXElement(set, 2), 1.0);
}

TEST_F(TrendControl, LimitLinesAtMeanPlusAndMinusLimitsDeviations)
{
    Visits({0, 10, 20});
    server.SetPre(1, FEV1, 2.0);
    server.SetPre(2, FEV1, 3.0);
    server.SetPre(3, FEV1, 4.0);
    Attach();
    control.SetVariable1(FEV1);
    control.SetLimits(2);
    // The values 2, 3 and 4 have a mean of 3 and a deviation of 1, so limits of 2 give lines at 5
    // and 1.
    const int set = M::SetOf(2, M::KindPre, 0);
    const double newestX = Trend().VisitDatePositions[2];
    // Both lines share one set of five points: the upper one from left to right, a hole that
    // breaks the stroke, then the lower one back from right to left.
    const double expected[5][2] = {
        {0.0, 5.0}, {newestX, 5.0}, {Trend().HoleValue, Trend().HoleValue}, {newestX, 1.0}, {0.0, 1.0}};
    for (int point = 0; point < 5; ++point)
    {
        EXPECT_NEAR(Trend().LimitData->GetXElement(set, point), expected[point][0], 1e-9) << point;
        EXPECT_NEAR(Trend().LimitData->GetYElement(set, point), expected[point][1], 1e-9) << point;
    }
}

TEST_F(TrendControl, LimitLinesOnlyForSeriesWithSpreadAndANewestValue)
{
    Visits({0, 10, 20});
    // Pre: only the older two visits; challenge: the newest alone.
    server.SetPre(1, FEV1, 2.0);
    server.SetPre(2, FEV1, 3.0);
    server.SetValue(3, FEV1, M::PFChlg, 2.6);
    // The two challenge values lie 0.2 either side of 2.4; the squares add up to 0.08 and are
    // divided by n - 1 = 1, hence the square root of 0.08 below.
    server.SetValue(2, FEV1, M::PFChlg, 2.2);
    Attach();
    control.SetVariable1(FEV1);
    control.SetLimits(1);
    const double hole = Trend().HoleValue;
    // The pre series has a spread but no value at the newest visit, so both its lines, read at
    // points 0 and 3, stay holes.
    EXPECT_EQ(LimitY(0, M::KindPre, 0, 0), hole);
    EXPECT_EQ(LimitY(0, M::KindPre, 0, 3), hole);
    // The challenge mean and deviation come from 2.2 and 2.6 only.
    EXPECT_NEAR(LimitY(0, M::KindChlg, 0, 0), 2.4 + std::sqrt(0.08), 1e-9);
    EXPECT_NEAR(LimitY(0, M::KindChlg, 0, 3), 2.4 - std::sqrt(0.08), 1e-9);

    // One visit with a value: no spread, no lines.
    server.values.clear();
    server.SetPre(3, FEV1, 2.0);
    // Rebuilds from the changed values before the holes are read.
    control.Draw();
    EXPECT_EQ(LimitY(0, M::KindPre, 0, 0), hole);
    EXPECT_EQ(LimitY(0, M::KindPre, 0, 4), hole);
}

TEST_F(TrendControl, KinoraAndGasExchangeVariables)
{
    Visits({0, 10});
    // The key is the visit's index from the oldest, starting at 0, and the variable id; a summary
    // also has the id of the summary point.
    series->kinora[{0, Kinora}] = 20.0;
    series->kinora[{1, Kinora}] = 18.0;
    series->summaries[{0, VO2, 10203}] = 1500.0;
    Attach();
    // A summary of 1500 exists under 10203, but with this filter it is not looked up, so both
    // visits of VO2 stay gaps.
    control.SetFirstGXFilter(QVXTrendModel::GXSummaryNone);
    control.SetVariable1(Kinora);
    control.SetVariable4(VO2);
    const double hole = Trend().HoleValue;
    // Kinora: pre only, its bar from 0.9 x value to the value.
    EXPECT_EQ(ValueY(0, M::KindPre, 0, 1), 18.0);
    // Points 3 and 4 belong to the second visit: its bar runs from 0.9 x 18 = 16.2 up to 18.
    const int bars = M::SetOf(0, M::KindPre, 0);
    EXPECT_NEAR(Trend().MinMaxData->GetYElement(bars, 3), 16.2, 1e-9);
    EXPECT_EQ(Trend().MinMaxData->GetYElement(bars, 4), 18.0);
    for (int kind : {int(M::KindChlg), int(M::KindPost)})
        for (int visit = 0; visit < 2; ++visit)
            EXPECT_EQ(ValueY(0, kind, 0, visit), hole);
    // The gas-exchange pre series reads no summary point at all.
    EXPECT_EQ(ValueY(0, M::KindPre, 3, 0), hole);
    EXPECT_EQ(ValueY(0, M::KindPre, 3, 1), hole);
}

// The derived data give a summary they cannot compute as their empty cell,
// a float: the visit is a gap, never a point at 3.4e38.
TEST_F(TrendControl, AGasExchangeSummaryTheTestCannotGiveIsAGap)
{
    Visits({0, 10, 20});
    series->summaries[{0, VO2, 10203}] = 1500.0;
    series->summaries[{1, VO2, 10203}] = QVXGXDerivedData::EMPTY;
    series->summaries[{2, VO2, 10203}] = 1700.0;
    // The predicted summary of the same visit is empty as well, so neither of the two may turn
    // into a number.
    series->summaries[{1, VO2, QVXTrendModel::GXSummaryPredicted}] = QVXGXDerivedData::EMPTY;
    Attach();
    control.SetFirstGXFilter(10203);
    control.SetVariable1(VO2);
    control.Draw();
    const double hole = Trend().HoleValue;
    EXPECT_EQ(ValueY(0, M::KindPre, 0, 0), 1500.0);
    // The third visit moves up to point 1, and the hole of the second follows at point 2.
    EXPECT_EQ(ValueY(0, M::KindPre, 0, 1), 1700.0);
    EXPECT_EQ(ValueY(0, M::KindPre, 0, 2), hole);
}

TEST_F(TrendControl, AFixedPredictedTextGivesNoPercentOfPredicted)
{
    // Changed before attaching, because that is when the control lists the server's variables.
    server.variables[0].fixedPredicted = ">80%";
    Visits({0, 10});
    // Both visits have a number as predicted value, and 2.0 of 3.0 would be 66.7 %; the fixed text
    // still rules out a percentage.
    server.SetPre(1, FEV1, 2.0, 3.0);
    server.SetPre(2, FEV1, 2.2, 3.0);
    Attach();
    control.SetVariable4(FEV1);
    const double hole = Trend().HoleValue;
    for (int block : {1, 3})
        for (int visit = 0; visit < 2; ++visit)
            EXPECT_EQ(ValueY(block, M::KindPre, 3, visit), hole);
    EXPECT_TRUE(Trend().PercentPredictedMissing[3]);
    // Points 9 and 10 are where the recent-visit bar of slot 3 lies; it stays a hole like the
    // percentages.
    EXPECT_EQ(Trend().RecentBarData->GetXElement(0, 9), hole);
    EXPECT_EQ(Trend().RecentBarData->GetYElement(0, 10), hole);
}

// Whichever visit lacks its predicted value, the slot says so, with the
// visit's date and why: later visits and later effort kinds do not clear it.
TEST_F(TrendControl, AVisitWithoutAPredictedValueIsNamedWithItsReason)
{
    Visits({0, 10, 20});
    // FEV1 lacks its predicted value at the oldest visit and FVC at the middle one. Visits that do
    // have one follow in both cases, so a flag overwritten by the last visit would be caught.
    server.SetPre(1, FEV1, 2.0);
    server.SetPre(2, FEV1, 2.1, 3.0);
    server.SetPre(3, FEV1, 2.2, 3.0);
    for (int32_t type : {int32_t(M::PFPost), int32_t(10118), int32_t(10119)})
        server.SetValue(3, FEV1, type, 2.4);
    server.SetPre(1, FVC, 3.0, 4.0);
    server.SetPre(2, FVC, 3.1);
    server.SetPre(3, FVC, 3.2, 4.0);
    // Records who was asked about, to show that the reason is requested once for a visit without a
    // predicted value and not for the others.
    std::vector<std::pair<int32_t, int>> asked;
    Trend().PredictedReason = [&](const QVXPatient&, QVXVisit& visit, int testType, int variableId)
    {
        asked.emplace_back(visit.GetKey().GetLongKey(), variableId);
        EXPECT_EQ(testType, 1);
        // An empty answer means no reason is known; the note then reads "no predicted value."
        // after the date.
        return variableId == FEV1
                   ? std::string("No FEV1 value for the age of 2.5 years (2 in whole years): the "
                                 "table covers 3 to 95 years.")
                   : std::string();
    };
    Attach();
    control.SetPlotAsPercentPredicted(true);
    control.SetVariable1(FEV1);
    control.SetVariable2(FVC);
    control.Draw();
    EXPECT_TRUE(Trend().PercentPredictedMissing[0]);
    EXPECT_TRUE(Trend().PercentPredictedMissing[1]);
    EXPECT_EQ(
        Trend().MissingPredictedNotes[0],
        QStringList({"Missing predicted data.", "03/01/2024: No FEV1 value for the age of 2.5 years (2 in "
                                                "whole years): the table covers 3 to 95 years."}));
    // The middle visit is 10 days after the first, which is dated 03/01/2024, hence 03/11/2024 in
    // month/day order.
    EXPECT_EQ(Trend().MissingPredictedNotes[1],
              QStringList({"Missing predicted data.", "03/11/2024: no predicted value."}));
    EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int>>{{1, FEV1}, {2, FVC}}));
    const auto device = Paint();
    EXPECT_TRUE(HasText(*device, "03/11/2024: no predicted value."));
    EXPECT_TRUE(HasText(*device, "Missing predicted data."));
}

TEST_F(TrendControl, TheMostRecentVisitsPercentOfPredicted)
{
    Visits({0});
    server.SetPre(1, FEV1, 3.702, 3.0);
    Attach();
    // Variable1: the first sub-graph draws the first slot.
    control.SetVariable1(FEV1);
    control.Draw();
    // 3.702 of a predicted 3.0 is 123.4 %; the figure is not capped at 100.
    EXPECT_NEAR(Trend().RecentPercentMax, 123.4, 1e-9);
    EXPECT_EQ(Trend().RecentLimitData->GetYElement(0, 1), Trend().HoleValue);
    EXPECT_NEAR(Trend().RecentBarData->GetYElement(0, 1), 123.4, 1e-9);
}

TEST_F(TrendControl, AxisBoundsOfEmptyAndOfNegativeSlots)
{
    Visits({0, 10});
    // FVC has a listed maximum of 0.0 and purely negative values here, so its axis must come from
    // the data: -2 at the top and -5 at the bottom, not stretched to 0.
    server.SetValue(1, FVC, M::PFPre, -5.0);
    server.SetValue(1, FVC, 10116, -5.0);
    server.SetValue(1, FVC, 10117, -3.0);
    server.SetValue(2, FVC, M::PFPre, -2.0);
    server.SetValue(2, FVC, 10116, -4.0);
    server.SetValue(2, FVC, 10117, -2.0);
    Attach();
    control.SetVariable1(FEV1);
    control.SetVariable2(VO2);
    control.SetVariable4(FVC);
    struct Case
    {
        int slot;
        double maximum, minimum;
    };
    // Slots 0 and 1 have no values and take the maximum listed for their variable, 5.0 and 3000,
    // above a minimum of 0.
    for (const Case& c : {Case{0, 5.0, 0.0}, Case{1, 3000.0, 0.0}, Case{3, -2.0, -5.0}})
    {
        EXPECT_EQ(Trend().AxisMaximum[size_t(c.slot)], c.maximum) << c.slot;
        EXPECT_EQ(Trend().AxisMinimum[size_t(c.slot)], c.minimum) << c.slot;
    }
    // With no percentages to go by, the percent axis spans 0 to 100.
    EXPECT_EQ(Trend().PercentAxisMaximum[0], 100.0);
    EXPECT_EQ(Trend().PercentAxisMinimum[0], 0.0);
}

TEST_F(TrendControl, AnUnknownVariableIsNamedWithQuestionMarks)
{
    Visits({0});
    Attach();
    // An id the server does not list still fills its slot and is built without failing; name and
    // unit become question marks.
    control.SetVariable4(4242);
    EXPECT_EQ(Trend().VariableNames[3], "???");
    EXPECT_EQ(Trend().VariableUnits[3], "???");
}

TEST_F(TrendControl, TheRealGasExchangeDataOfPlainVisitsReportNothing)
{
    // A control of its own, without the fixture's series builder, so that VO2 goes through the
    // real derived data.
    QVXTrendCtrl plain;
    Visits({0, 10});
    server.SetPre(1, FEV1, 2.0);
    plain.AttachCalcObject(&server);
    plain.SetVariable1(VO2);
    plain.SetVariable4(FEV1);
    EXPECT_EQ(plain.Trend().VisitCount, 2);
    // The streamed message is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();
}

// --- Drawing ---

TEST_F(TrendControl, MessagesInsteadOfAGraph)
{
    // Neither a variable nor a server is set yet, and the message about variables takes precedence
    // over the one about visits.
    EXPECT_TRUE(HasText(*Paint(), "No variables were selected."));
    Attach();
    control.SetVariable4(FEV1);
    EXPECT_TRUE(HasText(*Paint(), "No visits were selected."));
}

TEST_F(TrendControl, StackedCellsLeaveTheLastOneTallerForTheDates)
{
    struct Case
    {
        int count, width, height;
        std::vector<int> heights;
    };
    // The heights add up to the full height, as in 78 + 78 + 144 = 300; the upper cells are equal,
    // and a single cell takes everything.
    for (const Case& c :
         {Case{2, 400, 300, {120, 180}}, Case{2, 300, 400, {180, 220}}, Case{3, 400, 300, {78, 78, 144}},
          Case{4, 300, 400, {92, 92, 92, 124}}, Case{1, 400, 300, {300}}})
    {
        std::vector<QRect> cells = QVXTrendRenderer::SubgraphCells(c.count, QRect(0, 0, c.width, c.height));
        std::vector<int> heights;
        for (const QRect& cell : cells)
            heights.push_back(cell.height());
        EXPECT_EQ(heights, c.heights) << c.count << " " << c.width << "x" << c.height;
    }
}

TEST_F(TrendControl, ValueAxisBoundsRoundToTheirStep)
{
    struct Case
    {
        double value;
        int decimals;
        bool maximum;
        double rounded;
    };
    // With two decimals the step is 0.05: a maximum of 3.12 goes up to 3.15 and a minimum of 0.57
    // down to 0.55. A value already on a step, like 3.15, has to stay there in spite of its
    // inexact binary form.
    for (const Case& c : {Case{3.12, 2, true, 3.15}, Case{87.2, 0, true, 88.0}, Case{0.57, 2, false, 0.55},
                          Case{3.15, 2, true, 3.15}, Case{-2.03, 1, true, -2.1}, Case{0.0, 3, true, 0.0}})
    {
        double rounded = c.maximum ? QVXTrendRenderer::RoundAxisMaximum(c.value, c.decimals)
                                   : QVXTrendRenderer::RoundAxisMinimum(c.value, c.decimals);
        EXPECT_NEAR(rounded, c.rounded, 1e-12) << c.value << " " << c.decimals;
    }
}

TEST_F(TrendControl, OneSubgraphCarriesTheVisitDatesReadingUpwards)
{
    Visits({0, 30, 60});
    for (int visit = 1; visit <= 3; ++visit)
        server.SetPre(visit, FEV1, 2.0 + visit * 0.1, 3.0);
    Attach();
    control.SetVariable4(FEV1);
    auto device = Paint();
    int dates = 0;
    // Just the first three labels are compared, one for each visit added above.
    for (const QVXRecordedCommand& text : device->Texts())
        dates +=
            std::count(Trend().VisitLabels.begin(), Trend().VisitLabels.begin() + 3, text.text) > 0 ? 1 : 0;
    EXPECT_EQ(dates, 3);
    // An empty label would match any empty text drawn and make the count above meaningless.
    EXPECT_FALSE(Trend().VisitLabels[0].isEmpty());
    ASSERT_EQ(Trend().subgraphLayouts.size(), 1u);
    EXPECT_EQ(Trend().subgraphLayouts[0].x.labelAngle, 90);
}

TEST_F(TrendControl, AGapBeforeTheVariablesDrawsOneEmptyCell)
{
    Visits({0, 10});
    server.SetPre(1, FEV1, 2.0);
    server.SetPre(2, FEV1, 2.2);
    Attach();
    control.SetVariable2(FEV1);
    // Slot 3 stays empty, but setting it is what triggers the build.
    control.SetVariable4(0);
    Paint();
    EXPECT_EQ(Trend().subgraphCount, 1);
    // Sub-graph 0 shows the sets of slot 0, which the build left empty.
    int shown = 0;
    // Sets run in fives, four slots and the legend, so the remainder by 5 is the slot; legend sets
    // are passed over.
    for (int set = 0; set < M::SetCount; ++set)
    {
        if (set % 5 == M::LegendSlot || !Trend().ValueData->IsShown(set))
            continue;
        ++shown;
        EXPECT_EQ(set % 5, 0);
        for (int point = 0; point < Trend().ValueData->GetNumPoints(set); ++point)
            EXPECT_EQ(Trend().ValueData->GetYElement(set, point), Trend().HoleValue) << set;
    }
    // One set each for pre, challenge and post, from a single block.
    EXPECT_EQ(shown, 3);
}

TEST_F(TrendControl, EachKindDrawsInItsOwnColourAndBlackOnMonochrome)
{
    for (int type = 0; type < 2; ++type)
    {
        // The colour depends on the kind alone, 1 for pre, 2 for challenge and 3 for post,
        // whatever the block or slot, so the legend matches the curves.
        const QVXChartStyleList& colour = Trend().StyleList(type, 1, false);
        EXPECT_EQ(colour[size_t(M::SetOf(2, M::KindPost, 0))].colour, QVXPalette::GetColor(3)) << type;
        EXPECT_EQ(colour[size_t(M::SetOf(0, M::KindChlg, M::LegendSlot))].colour, QVXPalette::GetColor(2))
            << type;
        EXPECT_EQ(colour[size_t(M::SetOf(1, M::KindPre, 2))].colour, QVXPalette::GetColor(1)) << type;
    }
    // This list is indexed by kind directly, not through SetOf: entry 2 has the colour of post.
    EXPECT_EQ(Trend().StyleList(2, 1, false)[2].colour, QVXPalette::GetColor(3));

    Visits({0, 10});
    server.SetPre(1, FEV1, 2.0);
    server.SetPre(2, FEV1, 2.1);
    Attach();
    control.SetVariable4(FEV1);
    Paint(600, 500, true);
    // With the colour gone, the line pattern has to tell the kinds apart; for challenge it is 4.
    EXPECT_EQ(Trend().chart.GetDataStyle(1, M::SetOf(2, M::KindChlg, 3)).colour, 0u);
    EXPECT_EQ(Trend().chart.GetDataStyle(1, M::SetOf(2, M::KindChlg, 3)).linePattern, 4);
}

TEST_F(TrendControl, PercentAxesReachAHundredUnlessScaleIsSuppressed)
{
    Visits({0, 10});
    server.SetPre(1, FEV1, 2.0, 3.0);
    server.SetPre(2, FEV1, 2.4, 3.0);
    Attach();
    control.SetPlotAsPercentPredicted(true);
    // Variable1: the first sub-graph draws the first slot.
    control.SetVariable1(FEV1);
    control.Draw();
    Paint();
    // The percentages are 66.7 and 80, but the axis still shows the whole range from 0 to 100.
    EXPECT_EQ(Trend().subgraphLayouts.at(0).y.Max(), 100.0);
    EXPECT_EQ(Trend().subgraphLayouts.at(0).y.Min(), 0.0);
    // From here the axis follows the data, ending at 2.4 / 3.0 = 80 %. Painting again is enough,
    // without another Draw.
    control.SetSuppressScale(true);
    Paint();
    EXPECT_NEAR(Trend().subgraphLayouts.at(0).y.Max(), 80.0, 1e-9);
    // Multiples of 1 / 30 with graph decimals 2 + 1.
    EXPECT_NEAR(Trend().subgraphLayouts.at(0).y.Min(), 200.0 / 3, 1e-9);
}

TEST_F(TrendControl, TheMostRecentVisitAxisEndsAtTheLargestPercentOrAHundred)
{
    Visits({0});
    server.SetPre(1, FEV1, 3.702, 3.0);
    server.SetPre(1, FVC, 1.71, 3.0);
    Attach();
    control.SetGraphType(M::MostRecentVisit);
    control.SetVariable4(FEV1);
    Paint();
    // The largest percentage, 123.4, is rounded up to the next whole number.
    EXPECT_EQ(Trend().subgraphLayouts.at(0).y.Max(), 124.0);
    // Replaces FEV1 in the same slot. FVC reaches 1.71 / 3.0 = 57 %, so the axis falls back to its
    // least upper end of 100.
    control.SetVariable4(FVC);
    Paint();
    EXPECT_EQ(Trend().subgraphLayouts.at(0).y.Max(), 100.0);
}

TEST_F(TrendControl, LegendTextsFollowTheMixOfVariables)
{
    Visits({0});
    Attach();
    control.SetFirstGXFilter(10203);
    control.SetVariable1(FEV1);
    control.SetVariable4(VO2);
    Paint();
    // With FEV1 and a gas-exchange variable together, one legend entry has to name both meanings
    // of its colour.
    EXPECT_EQ(Trend().ValueData->GetSetLabel(M::SetOf(0, M::KindPre, M::LegendSlot)), "Pre/Kinora/AT");
    EXPECT_EQ(Trend().ValueData->GetSetLabel(M::SetOf(0, M::KindPost, M::LegendSlot)), "Post/Max");
    // Cleared before the fourth variable is set, because this setter does not rebuild; the next
    // one then builds with FEV1 alone, and the legend returns to the plain kind names.
    control.SetVariable1(0);
    control.SetVariable4(FEV1);
    Paint();
    EXPECT_EQ(Trend().ValueData->GetSetLabel(M::SetOf(0, M::KindChlg, M::LegendSlot)), "Chlg");
}
} // namespace
