/*
 * Drives the FRC graph control through its public calls and checks the model, the chart values and
 * the texts left behind. Efforts reach the control by three routes: directly, as a blob, or pulled
 * from FRCServer, a server that answers with synthetic washouts. A draw or paint then turns them
 * into chart data and axes, so most tests read chart values after Draw or Paint. The live tests
 * use a fourth route, adding single points after RTClear, and check that an axis grows without
 * losing points. Times go in as seconds and are drawn in minutes.
 */
#include "QVXFRCCtrl.h"

#include "FRCSyntheticEfforts.h"
#include "FilteredEffortsServer.h"
#include "QVXBlobBytes.h"
#include "QVXCapturedReports.h"
#include "QVXControlTestFixture.h"
#include "QVXGraphEfforts.h"
#include "QVXGraphFactory.h"
#include "QVXPropertyImage.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
// Serialises the washout through ToBlob and returns the plain bytes, the form in which AddEffort
// and the server hand over an effort.
std::vector<uint8_t> BlobOf(const QVXSourceData& source)
{
    QVXBlobData blob;
    source.ToBlob(blob);
    return blobbytes::BytesOf(blob);
}

using Props = QVXFRCProperties;

// Each test gets its own control from the base fixture, so colours, filters and pressure set in
// one test do not reach the next.
class FRCControl : public QVXControlTest<QVXFRCCtrl>
{
protected:
    // Returns the control's own model by reference, so a read after a call shows the state that
    // call left behind.
    QVXFRCModel& Model() { return control.FRC(); }
    std::vector<double> Xs(const QVXChartDataPtr& data, int set)
    {
        std::vector<double> xs;
        // GetLastPoint gives an index, not a count, hence the inclusive bound: three points give
        // 2.
        for (int point = 0; point <= data->GetLastPoint(set); ++point)
            xs.push_back(data->GetXElement(set, point));
        return xs;
    }
    std::vector<double> Ys(const QVXChartDataPtr& data, int set)
    {
        std::vector<double> ys;
        for (int point = 0; point <= data->GetLastPoint(set); ++point)
            ys.push_back(data->GetYElement(set, point));
        return ys;
    }
    double ChartValue(int property) { return Model().chart.GetValue(property).toDouble(); }
    // Takes the effort by value because AddEffort2 needs an address and writes the colour index
    // back, while callers pass temporaries. A failed assertion here leaves only Hold; the calling
    // test goes on.
    void Hold(QVXFRCEffort effort)
    {
        ASSERT_GE(control.AddEffort2(&effort), 0);
        control.Draw();
    }
};

// --- Efforts ---

TEST_F(FRCControl, EffortsAreShownInTimeOrderWithTheColourOfTheirKind)
{
    // The three efforts arrive as 10:30, 10:20 and 10:05, the reverse of their time order, so
    // slots numbered by arrival would fail the sub-title checks below.
    QVXFRCEffort late = FRCSynthetic::MakeEffort(0, 10, 30);
    QVXFRCEffort post = FRCSynthetic::MakeEffort(QVXPFEffort::KindPost, 10, 20);
    QVXFRCEffort early = FRCSynthetic::MakeEffort(QVXPFEffort::KindPre, 10, 5);
    // An effort of kind 0 gets the first free colour from 6 upwards, while Post and Pre have the
    // fixed colours 3 and 1.
    EXPECT_EQ(control.AddEffort2(&late), 6);
    EXPECT_EQ(control.AddEffort2(&post), 3);
    EXPECT_EQ(control.AddEffort2(&early), 1);
    // The colour is also written into the caller's effort, not just returned.
    EXPECT_EQ(early.GetGraphColorIndex(), 1);
    EXPECT_TRUE(control.Draw());

    // Slot and sub-title follow the effort time, not the order of arrival.
    EXPECT_EQ(Model().title.Subtitle(0), QStringLiteral("Pre"));
    EXPECT_EQ(Model().title.Subtitle(1), QStringLiteral("Post"));
    EXPECT_EQ(Model().title.Subtitle(2), QStringLiteral("10:30:00"));
    // Palette sets are numbered by slot: set 0 is the 10:05 effort with colour 1, set 2 the 10:30
    // effort with colour 6.
    EXPECT_EQ(Model().palette.GetSetColor(0), QVXPalette::GetColor(1));
    EXPECT_EQ(Model().palette.GetSetColor(2), QVXPalette::GetColor(6));
    // The last breath of the latest washout lies at 70 x 5 s.
    EXPECT_DOUBLE_EQ(Xs(Model().TimeData(), 2).back(), 350.0 / 60.0);
}

TEST_F(FRCControl, RefusedEffortsChangeNothingAndADuplicateKeepsItsColourTaken)
{
    QVXFRCEffort first = FRCSynthetic::MakeEffort(0, 9, 0);
    EXPECT_EQ(control.AddEffort2(&first), 6);
    // Same time as the first effort, which is enough for a refusal although the object is another
    // one.
    QVXFRCEffort sameTime = FRCSynthetic::MakeEffort(0, 9, 0);
    EXPECT_EQ(control.AddEffort2(&sameTime), QVXGraphEfforts::AddDuplicateTime);
    // Colour 7 went to the refused effort and stays taken.
    QVXFRCEffort next = FRCSynthetic::MakeEffort(0, 9, 1);
    EXPECT_EQ(control.AddEffort2(&next), 8);
    // ... until the removal of an effort with that index frees it.
    EXPECT_FALSE(control.RemoveEffort(7));
    EXPECT_TRUE(control.RemoveEffort(8));
    EXPECT_FALSE(Model().palette.IsInUse(8));

    // Has a time but no points, so the refusal comes from the data and not from a duplicate time.
    QVXFRCEffort empty;
    empty.Clear();
    empty.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, 2, 0));
    EXPECT_EQ(control.AddEffort2(&empty), QVXGraphEfforts::AddUnusableData);
    // Asks for colour 6, which the 9:00 effort still holds. A colour set beforehand is not
    // replaced by a free one.
    QVXFRCEffort takenColour = FRCSynthetic::MakeEffort(0, 9, 3);
    takenColour.SetGraphColorIndex(6);
    EXPECT_EQ(control.AddEffort2(&takenColour), QVXGraphEfforts::AddColorTaken);
    {
        // Captures what is reported while three bytes that form no washout are pushed; the scope
        // ends with that call.
        QVXCapturedReports reports;
        EXPECT_EQ(control.AddEffort(QVXOleDateTime(2026, 3, 12, 9, 4, 0), 0, {1, 2, 3}),
                  QVXGraphEfforts::AddUnusableData);
    }
    // Only the 9:00 effort is left: 9:01 was removed and the others were refused.
    EXPECT_EQ(control.CountEfforts(), 1);

    // Adds seven efforts, 9:10 to 9:16, to the one already held. They are all Pre and share one
    // colour, so the limit of eight is reached without using up the free colours.
    for (int minute = 10; control.CountEfforts() < 8; ++minute)
    {
        QVXFRCEffort effort = FRCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, minute);
        EXPECT_GE(control.AddEffort2(&effort), 0);
    }
    // Its time is new and it would come first, so the refusal can only be due to the full list.
    QVXFRCEffort ninth = FRCSynthetic::MakeEffort(0, 8, 0);
    EXPECT_EQ(control.AddEffort2(&ninth), QVXGraphEfforts::AddFull);

    // Clearing frees the colours as well, including 7 from the refused duplicate, so the next
    // effort starts at 6 again.
    control.ClearEfforts();
    QVXFRCEffort again = FRCSynthetic::MakeEffort(0, 9, 0);
    EXPECT_EQ(control.AddEffort2(&again), 6);
}

TEST_F(FRCControl, TwoEffortsOfOneFixedKindShareAColourAndRemovalTakesTheEarlier)
{
    // The later effort is added first, so the removal below shows that time order decides and not
    // arrival: 10:00 goes and 11:00 stays.
    QVXFRCEffort later = FRCSynthetic::MakeEffort(QVXPFEffort::KindChallenge, 11, 0);
    QVXFRCEffort earlier = FRCSynthetic::MakeEffort(QVXPFEffort::KindChallenge, 10, 0);
    EXPECT_EQ(control.AddEffort2(&later), 2);
    EXPECT_EQ(control.AddEffort2(&earlier), 2);
    EXPECT_TRUE(control.RemoveEffort(2));
    ASSERT_EQ(control.CountEfforts(), 1);
    EXPECT_EQ(Model().Efforts().GetItemAs(0)->GetEffortTime().GetHour(), 11);
}

TEST_F(FRCControl, APushedBlobIsDrawnLikeTheEffortItCameFrom)
{
    QVXFRCEffort source = FRCSynthetic::MakeEffort(0, 10, 0);
    // The mode 0x0102 does not fit in one byte; the effort is kept as KindPre and gets that kind's
    // colour, 1.
    EXPECT_EQ(control.AddEffort(source.GetEffortTime(), 0x0102, BlobOf(source.GetFRCSourceData())), 1);
    EXPECT_EQ(Model().Efforts().GetItemAs(0)->GetEffortTypeID(), QVXPFEffort::KindPre);
    control.Draw();
    // The start point and 70 breaths make 71 points, each drawn with three chart points: 213 in
    // all, so the last index is 212.
    EXPECT_EQ(Model().TimeData()->GetLastPoint(0), 3 * 71 - 1);
}

// --- Properties ---

TEST_F(FRCControl, OutOfRangePropertiesTakeTheirDefaults)
{
    // The rows lie at or just beyond the limits. A value out of range is not clamped to the
    // nearest limit: a TimeMax of 11 becomes 0, not 10, and TimeLabelsEvery of 6 becomes 1, not 5.
    const struct
    {
        const char* property;
        int value;
        int stored;
    } cases[] = {
        {"TimeMax", 11, 0},        {"TimeMax", 10, 10},           {"TimeMax", -1, 0},
        {"VolumeMax", 15, 0},      {"VolumeMax", 4, 4},           {"TimeLabelsEvery", 6, 1},
        {"TimeLabelsEvery", 5, 5}, {"VolumeLabelsEvery", 0, 1},   {"GraphType", 2, 0},
        {"GraphType", 1, 1},       {"SampleSubgraphCount", 9, 1}, {"SampleSubgraphCount", 8, 8},
    };
    for (const auto& c : cases)
    {
        // Goes through Qt's property system by name. A name the control does not declare would
        // become a dynamic property and give its value back unchanged, so the out-of-range rows
        // also catch a misspelt name.
        control.setProperty(c.property, c.value);
        EXPECT_EQ(control.property(c.property).toInt(), c.stored) << c.property << " " << c.value;
    }
    // 0.7 falls back to 1.0, whereas 1.5 is kept.
    control.SetTargetAspectRatio(0.7f);
    EXPECT_FLOAT_EQ(control.GetTargetAspectRatio(), 1.0f);
    control.SetTargetAspectRatio(1.5f);
    EXPECT_FLOAT_EQ(control.GetTargetAspectRatio(), 1.5f);
    // Setting the flag attaches nothing: without a server it still reads false.
    control.SetCalcObjectAttached(true);
    EXPECT_FALSE(control.GetCalcObjectAttached());
}

TEST_F(FRCControl, ThePropertyImageGivesBackEveryPersistentProperty)
{
    std::vector<QString> names;
    for (const QVXPropertyInfo& info : QVXFRCCtrl::Table().Properties())
        names.push_back(info.name);
    // The comparison covers the order of the table as well as its names, so inserting or moving a
    // property has to be matched here.
    EXPECT_EQ(names, (std::vector<QString>{"GraphType", "TimeMax", "TimeGrid", "TimeLabelsEvery", "VolumeMax",
                                           "VolumeGrid", "VolumeLabelsEvery", "Enabled", "ShowTitle",
                                           "ShowSubtitle", "TargetAspectRatio", "SampleSubgraphCount",
                                           "ShowAxisTitles", "PreFilter", "ChlgFilter", "PostFilter",
                                           "StageFilter", "AllSelectedFilter", "DrawMode"}));
    EXPECT_TRUE(control.GetShowSubtitle());
    EXPECT_FALSE(control.GetShowAxisTitles());

    control.SetGraphType(1);
    control.SetVolumeMax(6);
    control.SetTimeGrid(true);
    control.SetShowAxisTitles(true);
    control.SetPostFilter(true);
    QByteArray image;
    // The second argument chooses the direction: true writes the image, false reads it.
    ASSERT_TRUE(control.ExchangeProperties(image, true));
    // The exact size is pinned, so a change in what is written shows up even when the values still
    // come back.
    EXPECT_EQ(image.size(), 500);
    // Puts the defaults back between writing and reading; otherwise the checks below would pass on
    // values that had never left the control.
    control.ResetState();
    EXPECT_EQ(control.GetGraphType(), 0);
    ASSERT_TRUE(control.ExchangeProperties(image, false));
    EXPECT_EQ(control.GetGraphType(), 1);
    EXPECT_EQ(control.GetVolumeMax(), 6);
    EXPECT_TRUE(control.GetTimeGrid());
    EXPECT_TRUE(control.GetShowAxisTitles());
    EXPECT_TRUE(control.GetPostFilter());
}

// --- Chart data and axes ---

TEST_F(FRCControl, EveryBreathIsABarFromThePreviousBreathsTimeDownToZero)
{
    // Each point becomes (previous time, N2), (own time, N2), (own time, 0). The point at 90 s
    // gives x 0.5, 1.5, 1.5 and y 20, 20, 0. The first has no previous point and starts at its own
    // time.
    Hold(FRCSynthetic::EffortOf(0, {0, 30, 90}, {0.0, 0.4, 0.9}, {78.0, 40.0, 20.0}));
    EXPECT_EQ(Xs(Model().TimeData(), 0), (std::vector<double>{0.0, 0.0, 0.0, 0.0, 0.5, 0.5, 0.5, 1.5, 1.5}));
    EXPECT_EQ(Ys(Model().TimeData(), 0), (std::vector<double>{78, 78, 0, 40, 40, 0, 20, 20, 0}));
    // The volume set has one chart point for each measured point, without bars.
    EXPECT_EQ(Xs(Model().VolumeData(), 0), (std::vector<double>{0.0, 0.4, 0.9}));
    EXPECT_EQ(Ys(Model().VolumeData(), 0), (std::vector<double>{78.0, 40.0, 20.0}));
}

TEST_F(FRCControl, DryVolumesAreBroughtToBodyConditionsFromTheBarometricPressure)
{
    // The factor is PB / (PB - 47), for 760 it is 760 / 713, about 1.066. It applies to dry gas
    // only, and at pressures of 0 and 47 the volumes stay as they are; 47 would otherwise divide
    // by zero.
    const struct
    {
        bool dryGas;
        float pressure;
        double drawn;
    } cases[] = {
        {true, 760.f, 760.0 / 713.0},
        {false, 760.f, 1.0},
        {true, 0.f, 1.0},
        {true, 47.f, 1.0},
    };
    for (const auto& c : cases)
    {
        // All cases use an effort at 10:00, so without clearing the second one would be refused as
        // a duplicate.
        control.ClearEfforts();
        control.SetBarometricPressure(c.pressure);
        Hold(FRCSynthetic::EffortOf(0, {0, 30}, {0.5, 1.0}, {78.0, 40.0}, c.dryGas));
        // Point 1 holds exactly 1.0 L, so its drawn position is the factor itself.
        EXPECT_NEAR(Model().VolumeData()->GetXElement(0, 1), c.drawn, 1e-3) << c.dryGas << " " << c.pressure;
    }
    EXPECT_NEAR(760.0 / 713.0, 1.066, 1e-3);
}

// The time axis ends on the next whole minute after the washout, past the
// automatic axis's 10 minutes and past a shorter fixed axis too: the
// washout is drawn whole.
TEST_F(FRCControl, TheTimeAxisEndsOnTheNextWholeMinuteAfterTheWholeWashout)
{
    // 738 s are 12.3 minutes and end the axis at 13; 372 s are 6.2 minutes and end it at 7.
    for (auto [lastSecond, axis] : {std::pair{738.0, 13.0}, std::pair{372.0, 7.0}})
    {
        control.ClearEfforts();
        Hold(FRCSynthetic::EffortOf(0, {0, 60, lastSecond}, {0, 0.5, 1.0}, {78, 50, 10}));
        Paint();
        EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMax), axis) << lastSecond;
        EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_YMax), 100.0);
        EXPECT_FALSE(Model().chart.Axis(QVXChart::YAxis).logarithmic);
    }
    // The 372 s washout from the last pass is still held. It fits into 9 minutes, so the fixed
    // maximum stands; with 3 it does not fit and the axis goes to 7 again.
    control.SetTimeMax(9);
    Paint();
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMax), 9.0);
    control.SetTimeMax(3);
    Paint();
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMax), 7.0);
}

TEST_F(FRCControl, TheVolumeGraphHasALogarithmicN2AxisAndMarksThePredictedFRC)
{
    // The volumes reach only 1.7 L, so the axis end of 3 checked below comes from the predicted
    // 2.6 L, rounded up to a whole litre.
    Hold(FRCSynthetic::EffortOf(0, {0, 30, 60}, {0.0, 1.2, 1.7}, {78, 30, 8}));
    control.AddPredictedFRC(2.6);
    control.SetGraphType(Props::N2Volume);
    control.SetShowAxisTitles(true);
    Paint();
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMax), 3.0);
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMarker), 2.6);
    EXPECT_EQ(Model().chart.GetValue(QVX_CHART_XMarkerShow).toInt(), 1);
    EXPECT_TRUE(Model().chart.Axis(QVXChart::YAxis).logarithmic);
    // A logarithmic axis cannot begin at 0; it starts at 1 and the labels below stand at 1, 10 and
    // 100.
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_YMin), 1.0);
    // Only the effort's (volume, %N2) points are shown, as crosses without a line.
    EXPECT_TRUE(Model().VolumeData()->IsShown(0));
    EXPECT_FALSE(Model().TimeData()->IsShown(0));
    for (const char* label : {"1", "10", "100", "Volume (L)", "N2 %"})
        EXPECT_TRUE(HasText(QString::fromLatin1(label))) << label;

    // The predicted FRC goes with the efforts.
    control.ClearEfforts();
    EXPECT_EQ(Model().predictedFRC, 0.0);
}

TEST_F(FRCControl, WithoutEffortsAnEmptyGraphFromZeroToFourIsDrawn)
{
    // Returns false because there is nothing to draw, yet it still ends the sample appearance, as
    // the missing sample text shows.
    EXPECT_FALSE(control.Draw());
    Paint();
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMin), 0.0);
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMax), 4.0);
    EXPECT_EQ(Model().subgraphCount, 0);
    EXPECT_FALSE(HasText(QStringLiteral("Sample Data Only!!")));
}

TEST_F(FRCControl, TheSampleAppearanceShowsBarsToNineMinutesUntilTheFirstDraw)
{
    control.SetSampleSubgraphCount(3);
    Paint();
    // The text is drawn once in each of the three sample cells.
    EXPECT_EQ(TextCount(QStringLiteral("Sample Data Only!!")), 3);
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMax), 9.0);
    control.SetGraphType(Props::N2Volume);
    Paint();
    // The sample's volumes reach 2.25 L; its predicted FRC is 2.5 L.
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMax), 3.0);
}

// --- Server ---

// A server with the visit's barometric pressure among its demographic data.
class FRCServer : public FilteredEffortsServer
{
public:
    // Kept as text because the server answers demographic questions in text; an empty string
    // stands for a visit without a pressure.
    std::string pressure = "752";
    // Holds the delimiter and ids of the latest request only, as each call replaces them.
    std::vector<std::string> demographicAsked;

    FRCServer()
    {
        // The pull test expects this 5 as the first number of the effort filter.
        testType = 5;
        valueVariable = QVXFRCEffort::FRCN2;
    }
    // Gives the same answer whatever ids are asked for, so a test has to check demographicAsked to
    // know that the right one was requested.
    HRESULT GetDemographicData(const std::string& delimiter, int32_t, const std::string& ids,
                               std::string* results) override
    {
        demographicAsked = {delimiter, ids};
        *results = pressure;
        return S_OK;
    }
    // A row of mode 1 carries just its value and an empty blob; other modes carry a full washout.
    // The dry fraction of 0.9 sets the BTPS flag, so these volumes depend on the pressure when
    // drawn.
    void AddWashout(int32_t mode, int minute, double value = 0.0)
    {
        QVXFRCEffort effort = FRCSynthetic::MakeEffort(uint8_t(mode), 9, minute, {.dryFraction = 0.9});
        Add(effort.GetEffortTime(), mode,
            mode == 1 ? std::vector<uint8_t>{} : BlobOf(effort.GetFRCSourceData()), {}, value);
    }
};

TEST_F(FRCControl, APullShowsTheMeasuredWashoutsAndTakesThePredictedFRCFromItsRow)
{
    // Declared ahead of the guard: locals are destroyed in reverse order, so the detach still
    // finds a living server, also when an assertion leaves the test early.
    FRCServer server;
    // A host detaches before its server goes.
    const auto detach = qScopeGuard([this] { control.DetachCalcObject(); });
    // Three rows but two efforts: the mode 1 row becomes the predicted FRC and takes no slot,
    // which is why the count below is 2.
    server.AddWashout(1, 0, 2.9);
    server.AddWashout(2, 1);
    server.AddWashout(0, 2);
    // Set before attaching, so the very first pull already carries it, as the fourth number of the
    // filter.
    control.SetChlgFilter(true);
    control.AttachCalcObject(&server);
    EXPECT_EQ(server.lastFilter, (std::vector<int32_t>{5, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(server.demographicAsked, (std::vector<std::string>{"\x16", "6060"}));
    EXPECT_TRUE(control.IsDataLoaded());
    EXPECT_EQ(control.CountEfforts(), 2);
    EXPECT_DOUBLE_EQ(Model().predictedFRC, 2.9);
    EXPECT_FLOAT_EQ(Model().barometricPressure, 752.f);
    Paint();
    EXPECT_EQ(Model().subgraphCount, 2);
    // Dry volumes are drawn at body conditions of the visit's pressure.
    const QVXFRCSourceData& stored = Model().Efforts().GetItemAs(0)->GetFRCSourceData();
    // The stored volume stays dry and only the chart value is scaled, here by 752 / (752 - 47),
    // about 1.067.
    EXPECT_NEAR(Model().VolumeData()->GetXElement(0, 10), stored.GetValue(CHAN_Volume, 10) * 752.0 / 705.0,
                1e-9);

    // A visit without a pressure leaves the volumes as stored.
    server.pressure.clear();
    // Pulls again, and the empty answer replaces 752 by 0 instead of leaving the old visit's
    // pressure in force.
    control.OnVisitChange();
    EXPECT_EQ(Model().barometricPressure, 0.f);
}

TEST_F(FRCControl, AFilterChangePullsAgainOnlyOnceTheVisitIsLoaded)
{
    FRCServer server;
    // A host detaches before its server goes.
    const auto detach = qScopeGuard([this] { control.DetachCalcObject(); });
    // With no visit data, neither attaching nor changing a filter pulls, but the filter value is
    // kept for later.
    server.hasVisitData = 0;
    server.AddWashout(0, 2);
    control.AttachCalcObject(&server);
    control.SetPreFilter(true);
    EXPECT_EQ(server.filterCalls, 0);
    EXPECT_TRUE(control.GetPreFilter());

    // The visit change pulls although hasVisitData is still 0. From then on a filter change pulls
    // at once.
    control.OnVisitChange();
    EXPECT_EQ(server.filterCalls, 1);
    control.SetPreFilter(false);
    EXPECT_EQ(server.filterCalls, 2);
    EXPECT_EQ(server.lastFilter[2], 0);
    // Two pulls of the same single row leave one effort, so a pull replaces the previous efforts
    // and does not add to them.
    EXPECT_EQ(control.CountEfforts(), 1);

    // Detached, the efforts and the predicted FRC stay.
    control.AddPredictedFRC(3.1);
    control.DetachCalcObject();
    EXPECT_FALSE(control.IsDataLoaded());
    EXPECT_EQ(control.CountEfforts(), 1);
    EXPECT_DOUBLE_EQ(Model().predictedFRC, 3.1);
}

// --- Real time ---

class FRCLive : public FRCControl
{
protected:
    // RTClear begins the washout and sets the axes' starting lengths, so tests set a fixed maximum
    // or a predicted FRC before calling this. The first point lies at time 0 with no volume.
    void GoLive()
    {
        control.resize(400, 300);
        control.SetDrawMode(QVXFRCCtrl::RealTimeDrawMode);
        control.RTClear();
        control.RTAddPoint(0.0, 0.0, 78.0);
    }
};

TEST_F(FRCLive, APointBeyondTheAutomaticTimeAxisGrowsItByAMinuteAndRepaints)
{
    GoLive();
    // A live automatic axis starts at 7 minutes.
    EXPECT_DOUBLE_EQ(control.LiveState().timeAxisMax, 7.0);
    const int repaints = control.LiveFullRepaints();
    const int segments = control.LiveSegments();
    // One minute fits on the axis, so the bar is added as new segments without a full repaint.
    control.RTAddPoint(60.0, 0.4, 50.0);
    EXPECT_EQ(control.LiveFullRepaints(), repaints);
    EXPECT_GT(control.LiveSegments(), segments);

    // 450 s are 7.5 minutes, past 7, so the axis goes to 8 and the whole graph is painted once
    // more.
    control.RTAddPoint(450.0, 1.5, 12.0);
    EXPECT_DOUBLE_EQ(control.LiveState().timeAxisMax, 8.0);
    EXPECT_EQ(control.LiveFullRepaints(), repaints + 1);
    // The newest bar runs from the previous point's minute.
    EXPECT_EQ(Xs(Model().TimeData(), 0), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 7.5, 7.5}));
}

// A washout runs as long as it needs: a point past a fixed time axis grows
// it by whole minutes, as it grows an automatic one.
TEST_F(FRCLive, APointBeyondAFixedTimeAxisGrowsItByWholeMinutes)
{
    control.SetTimeMax(5);
    GoLive();
    const int repaints = control.LiveFullRepaints();
    // From 5 minutes the axis has to grow by three to hold 7.5, yet this takes a single full
    // repaint.
    control.RTAddPoint(450.0, 1.5, 12.0);
    EXPECT_EQ(control.LiveFullRepaints(), repaints + 1);
    // Two points with three chart points each end at index 5, so the point past the axis was not
    // dropped.
    EXPECT_EQ(Model().TimeData()->GetLastPoint(0), 5);
    EXPECT_DOUBLE_EQ(control.LiveState().timeAxisMax, 8.0);
    Paint();
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMax), 8.0);

    // Back to automatic while live: the axis starts at 10 minutes.
    control.SetTimeMax(0);
    EXPECT_DOUBLE_EQ(control.LiveState().timeAxisMax, 10.0);
}

TEST_F(FRCLive, TheLiveVolumeAxisStartsAtThePredictedFRCAndTheShownSetFollowsTheGraphType)
{
    control.AddPredictedFRC(2.3);
    GoLive();
    // 2.3 L rounded up to a whole litre.
    EXPECT_DOUBLE_EQ(control.LiveState().volumeAxisMax, 3.0);
    EXPECT_TRUE(Model().TimeData()->IsShown(0));
    control.SetGraphType(Props::N2Volume);
    // The shown set changes with the graph type at once, without waiting for a new point.
    EXPECT_TRUE(Model().VolumeData()->IsShown(0));
    EXPECT_FALSE(Model().TimeData()->IsShown(0));
    // 3.4 L pass the axis end of 3, and the renderer's x axis, now the volume, follows to 4.
    control.RTAddPoint(40.0, 3.4, 30.0);
    EXPECT_DOUBLE_EQ(control.LiveState().volumeAxisMax, 4.0);
    EXPECT_DOUBLE_EQ(control.Renderer().XAxisMax(), 4.0);

    // This drops the predicted FRC, so the restart falls back to an axis of 4 L.
    control.ClearEfforts();
    control.RTClear();
    EXPECT_DOUBLE_EQ(control.LiveState().volumeAxisMax, 4.0);
    // No titles while testing; a double click names no graph.
    EXPECT_FALSE(control.GetShowTitle());
    EXPECT_EQ(Model().title.Title(), QStringLiteral("Testing"));
    QSignalSpy clicks(&control, &QVXFRCCtrl::DblClickGraph);
    // The point is the middle of the 400 x 300 control set up by GoLive.
    QVXDoubleClick(control, QPointF(200, 150));
    EXPECT_EQ(clicks.count(), 0);
}

// --- Mouse, menu, draw modes ---

TEST_F(FRCControl, DoubleClicksNameTheCellAndCopyPointsCopiesTheStoredWashout)
{
    // Dry, and with a smallest volume above zero, so that the copied text can show both that the
    // start is subtracted and that no body conditions are applied.
    Hold(FRCSynthetic::EffortOf(0, {0, 30}, {0.25, 0.75}, {78.0, 40.0}, true));
    Hold(FRCSynthetic::EffortOf(1, {0, 30}, {0.5, 1.0}, {78.0, 45.0}));
    control.SetBarometricPressure(760.f);
    control.resize(800, 400);
    // Painting lays out the cells. Their rectangles are read below, so it has to come first and
    // with the size of the control.
    Paint(800, 400);
    ASSERT_EQ(Model().subgraphRects.size(), 2u);
    QSignalSpy clicks(&control, &QVXFRCCtrl::DblClickGraph);
    QVXDoubleClick(control, QPointF(Model().subgraphRects[1].center()));
    ASSERT_EQ(clicks.count(), 1);
    // The signal carries the cell's index counted from 0.
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);

    const QPoint first = Model().subgraphRects[0].center();
    EXPECT_EQ(QVXMenuCommands(control, first),
              (QList<int>{QVX_CMD_PROPERTIES, QVX_CMD_COPY_IMAGE, QVX_CMD_COPY_POINTS_FIRST}));
    // Volumes from the smallest one, as stored (no body conditions).
    EXPECT_EQ(control.PointsText(QVX_CMD_COPY_POINTS_FIRST).toStdString(),
              "Index\tVolume\tTime\tN2%\n 0\t0.000\t0.000\t78.000\n 1\t0.500\t30.000\t40.000\n");
    // Outside every cell there is nothing to copy.
    EXPECT_EQ(QVXMenuCommands(control, QPoint(-5, -5)), (QList<int>{QVX_CMD_PROPERTIES, QVX_CMD_COPY_IMAGE}));

    // Starts at -1 so that the check below passes only if a ticked command is reported.
    int checked = -1;
    control.SetAllowGraphTypeChanges(true);
    QVXMenuCommands(control, first, &checked);
    EXPECT_EQ(checked, 32778);
    // The factory has to find the control both by its graph type number and by its registered
    // name.
    auto made = QVXGraphFactory::CreateByGraphType(QVXFRCCtrl::GraphTypeFRC);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->metaObject()->className(), "QVXFRCCtrl");
    EXPECT_NE(QVXGraphFactory::Create(u"LUMAPLOTPF.LumaplotFRCCtrl.1"), nullptr);
}

TEST_F(FRCControl, ADrawModeOtherThanMontageOrLiveIsStoredAndShowsNothing)
{
    Hold(FRCSynthetic::MakeEffort(0, 10, 0));
    // Unlike the ranged properties, an unknown draw mode is not replaced by a default. The effort
    // is held and drawn beforehand, so the empty paint is due to the mode alone.
    control.SetDrawMode(1);
    EXPECT_EQ(control.GetDrawMode(), 1);
    Paint();
    EXPECT_TRUE(device->Texts().empty());
}
} // namespace
