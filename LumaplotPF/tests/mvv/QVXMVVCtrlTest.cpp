/*
 * Tests the MVV control from its stored properties through recorded efforts to live traces.
 * Efforts come from the synthetic breathing generator, directly or as a blob from a fake server,
 * and Draw and Paint turn them into subgraphs, axes and texts that the tests read back. A fresh
 * control shows sample data until efforts are drawn. Live tests switch to real-time mode, give a
 * previous volume range, clear, and then add time and volume points one by one.
 */
#include "QVXMVVCtrl.h"

#include "MVVSyntheticEfforts.h"
#include "QVXCapturedReports.h"
#include "QVXGraphFactory.h"
#include "QVXPropertyImage.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXControlTestFixture.h"
#include "FilteredEffortsServer.h"

#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Adds short ways to the chart's values and the volume set, a standard start for live traces, and
// property images limited to an earlier version.
class MVVControl : public QVXControlTest<QVXMVVCtrl>
{
protected:
    double ChartValue(int property) { return control.MVV().chart.GetValue(property).toDouble(); }
    QVXChartDataPtr Volume() { return control.MVV().ChartData().VolumeData(); }

    // Sets the range before the clear because the clear fits the volume axis to it. What counts is
    // the width of the range: 0.5 to 3.9 spans 3.4 L.
    void GoLive(double minimum = 0.5, double maximum = 3.9)
    {
        control.resize(400, 300);
        control.SetDrawMode(QVXMVVCtrl::RealTimeDrawMode);
        control.RTSetPrevVolRange(minimum, maximum);
        control.RTClear();
    }

    // An image of the control's properties as an older version wrote it.
    QByteArray OlderImage(uint32_t version)
    {
        // Copies the current property table without the entries introduced after the given
        // version, then saves the control's present values through it. The save is checked with
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        QVXPropertyTable older(QStringLiteral("MVV"), version);
        for (const QVXPropertyInfo& info : QVXMVVCtrl::Table().Properties())
            if (info.sinceVersion <= version)
                older.Append(info);
        QByteArray image;
        EXPECT_EQ(QVXPropertyImage::Save(older, control.Model(), image), QVXPropertyImage::Result::Done);
        return image;
    }
};

TEST_F(MVVControl, OutOfRangePropertiesTakeTheirDefaults)
{
    // Each row gives a property, the value stored and the value expected back. Values outside the
    // range fall back to the default and are not clamped: a TimeMax of 41 becomes 0, not 40. A
    // TimeMin of -3 is accepted as it is.
    QVXExpectStoredProperties(control, {
                                           {"TimeMax", short(41), short(0)},
                                           {"TimeMax", short(-1), short(0)},
                                           {"TimeMax", short(40), short(40)},
                                           {"VolumeMax", short(11), short(0)},
                                           {"TimeLabelsEvery", short(0), short(1)},
                                           {"TimeLabelsEvery", short(11), short(1)},
                                           {"VolumeLabelsEvery", short(6), short(1)},
                                           {"SampleSubgraphCount", short(9), short(1)},
                                           {"TimeMin", short(-3), short(-3)},
                                           {"TargetAspectRatio", 0.7f, 1.0f},
                                       });
}

TEST_F(MVVControl, OlderPropertyImagesGiveTheNewerPropertiesTheirDefaults)
{
    control.SetTimeMin(5);
    control.SetAllSelectedPreFilter(true);
    control.SetAllSelectedPostFilter(true);
    // Both images are saved before either is loaded, since loading the first one resets the very
    // values the second has to contain.
    QByteArray version1_2 = OlderImage(QVXPropertyTable::MakeVersion(1, 2));
    QByteArray version1_5 = OlderImage(QVXPropertyTable::MakeVersion(1, 5));

    ASSERT_TRUE(control.ExchangeProperties(version1_2, false));
    EXPECT_EQ(control.GetTimeMin(), 0);
    EXPECT_FALSE(control.GetAllSelectedPreFilter());
    EXPECT_FALSE(control.GetAllSelectedPostFilter());

    // The first load left this off, so it is switched on again; otherwise the last check would
    // pass without the load doing anything. TimeMin is in the 1.5 image and comes back as 5, while
    // the filter is newer than 1.5 and takes its default.
    control.SetAllSelectedPreFilter(true);
    ASSERT_TRUE(control.ExchangeProperties(version1_5, false));
    EXPECT_EQ(control.GetTimeMin(), 5);
    EXPECT_FALSE(control.GetAllSelectedPreFilter());
}

TEST_F(MVVControl, RealTimeModeSwitchesDisplayOptionsOffForGood)
{
    control.SetTimeMax(20);
    control.SetDrawMode(QVXMVVCtrl::RealTimeDrawMode);
    // Returning to automatic while live gives the 12 s window, not the 20 s set before.
    control.SetTimeMax(0);
    EXPECT_EQ(control.LiveState().timeAxisMax, 12.0);
    control.SetDrawMode(0);
    // Leaving real-time mode does not bring the options back.
    EXPECT_FALSE(control.GetShowTitle());
    EXPECT_FALSE(control.GetShowSubtitle());
    EXPECT_FALSE(control.GetMaintainDataAspectRatio());
    EXPECT_FALSE(control.GetShowTotalVolume());
}

TEST_F(MVVControl, GraphTypeMenuChecksMVVAndTheFactoryMakesTheControl)
{
    control.SetAllowGraphTypeChanges(true);
    std::unique_ptr<QMenu> menu(control.BuildContextMenu(QPoint(5, 5)));
    auto actions = menu->actions();
    // The checked entry must exist before it is read, hence the assertion on the end iterator
    // before the text is compared.
    auto checked = std::find_if(actions.begin(), actions.end(), [](QAction* a) { return a->isChecked(); });
    ASSERT_NE(checked, actions.end());
    EXPECT_EQ((*checked)->text(), "MVV");
    EXPECT_NE(dynamic_cast<QVXMVVCtrl*>(QVXGraphFactory::Create(u"LumaplotMVV").get()), nullptr);
}

TEST_F(MVVControl, FreshControlShowsSampleData)
{
    // The sample trace lasts 9 s and its effort time is all zeros. With four sample subgraphs each
    // one carries the notice, so the text count follows the subgraph count.
    EXPECT_EQ(control.GetDataMaxTime(), 9);
    Paint();
    EXPECT_EQ(control.MVV().subgraphCount, 1);
    EXPECT_EQ(TextCount("Sample Data Only!!"), 1);
    EXPECT_EQ(TextCount("0:0:0"), 1);
    control.SetSampleSubgraphCount(4);
    Paint();
    EXPECT_EQ(control.MVV().subgraphCount, 4);
    EXPECT_EQ(TextCount("Sample Data Only!!"), 4);
}

// --- Efforts ---

TEST_F(MVVControl, NinthEffortIsRefusedAndASecondWithTheSameTimeToo)
{
    for (int minute = 0; minute < 8; ++minute)
    {
        QVXMVVEffort effort = MVVSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, minute, 0);
        ASSERT_GE(control.AddEffort2(&effort), 0);
    }
    QVXMVVEffort ninth = MVVSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 10, 0, 0);
    EXPECT_EQ(control.AddEffort2(&ninth), QVXGraphEfforts::AddFull);
    // Removing the effort at index 7 frees a place, so the next refusal comes from the equal time
    // of 9:03 and not from a full list. The refused effort leaves the count at 7.
    control.RemoveEffort(control.MVV().Efforts().GetItemAs(7)->GetGraphColorIndex());
    QVXMVVEffort again = MVVSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 3, 0);
    EXPECT_EQ(control.AddEffort2(&again), QVXGraphEfforts::AddDuplicateTime);
    EXPECT_EQ(control.CountEfforts(), 7);
}

TEST_F(MVVControl, EffortsAddedOutOfOrderAreDrawnInTimeOrderWithTheirTotalVolume)
{
    MVVSynthetic::Shape shallow;
    shallow.tidalVolume = 1.0;
    // The later effort is added first. After Draw, index 0 is the 9:10 Pre effort and index 1 the
    // 9:30 Post effort in subtitles, chart sets and effort list alike.
    QVXMVVEffort later = MVVSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 30, 0);
    QVXMVVEffort earlier = MVVSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 10, 0, shallow);
    control.AddEffort2(&later);
    control.AddEffort2(&earlier);
    ASSERT_TRUE(control.Draw());
    EXPECT_EQ(control.MVV().title.Subtitle(0), "Pre");
    EXPECT_EQ(control.MVV().title.Subtitle(1), "Post");
    auto volume = Volume();
    // Drawn 1 L above the recorded volume.
    EXPECT_EQ(volume->GetYElement(0, 0), 1.0);
    auto total = control.MVV().ChartData().TotalVolumeData();
    const QVXMVVSourceData& trace = control.MVV().Efforts().GetItemAs(1)->GetMVVSourceData();
    int last = trace.GetTracePointCount() - 1;
    EXPECT_EQ(total->GetYElement(1, last), trace.GetValue(CHAN_TotExpVolume, last));
    // 18 breaths of about 1.7 L.
    EXPECT_NEAR(total->GetYElement(1, last), 30.0, 3.0);

    Paint();
    EXPECT_EQ(control.MVV().subgraphCount, 2);
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 12.0);
    // Both subgraphs share this axis, and the deeper Post effort, with the larger total, sets its
    // end, rounded up to a whole litre.
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Max), std::ceil(total->GetYElement(1, last)));
    // The total-volume axis ends at the data; it is labelled at round steps only.
    const QVXChartAxis& totalAxis = control.MVV().subgraphLayouts.back().y2;
    for (double value : totalAxis.LabelValues())
        EXPECT_NEAR(std::remainder(value, totalAxis.Step()), 0.0, 1e-9) << value;
    // The end of the axis may happen to lie on a step, where a label is right. It must be missing
    // only when it does not.
    if (std::fabs(std::remainder(totalAxis.Max(), totalAxis.Step())) > 1e-6)
    {
        EXPECT_EQ(TextCount(QString::number(totalAxis.Max())), 0);
    }
}

TEST_F(MVVControl, AllSelectedPreShowsEveryTraceInOneGraph)
{
    for (int minute = 0; minute < 3; ++minute)
    {
        QVXMVVEffort effort = MVVSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, minute, 0);
        control.AddEffort2(&effort);
    }
    control.Draw();
    // The filter is set after Draw and takes effect on the next paint. The efforts are of the
    // measured kind, and all three sets appear together in a single subgraph.
    control.SetAllSelectedPreFilter(true);
    Paint();
    EXPECT_EQ(control.MVV().subgraphCount, 1);
    for (int set = 0; set < 3; ++set)
        EXPECT_TRUE(Volume()->IsShown(set)) << set;
}

TEST_F(MVVControl, DrawWithoutEffortsShowsTheEmptyChart)
{
    // Drawing with no efforts returns false but still ends the sample display: the default axes
    // remain, with no subgraph and no sample notice.
    EXPECT_FALSE(control.Draw());
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 12.0);
    EXPECT_EQ(ChartValue(QVX_CHART_YMax), 6.0);
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Max), 20.0);
    EXPECT_EQ(ChartValue(QVX_CHART_YMin), 0.0);
    EXPECT_EQ(control.MVV().subgraphCount, 0);
    EXPECT_EQ(TextCount("Sample Data Only!!"), 0);
}

TEST_F(MVVControl, SamplePointsLeftInUnusedSetsStillSizeTheAxes)
{
    MVVSynthetic::Shape brief;
    // These efforts last 3 s, reach about 1.5 L when drawn 1 L up and expire less than 3 L in
    // total. The limits expected below, 9 s, 5 L and 9 L, therefore cannot come from them.
    brief.seconds = 3.0;
    brief.tidalVolume = 0.5;
    control.ClearEfforts();
    for (int minute = 0; minute < 2; ++minute)
    {
        QVXMVVEffort effort = MVVSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, minute, 0, brief);
        control.AddEffort2(&effort);
    }
    control.Draw();
    Paint();
    EXPECT_GE(ChartValue(QVX_CHART_XMax), 9.0);
    EXPECT_GE(ChartValue(QVX_CHART_YMax), 5.0);
    EXPECT_GE(ChartValue(QVX_CHART_Y2Max), 9.0);
}

TEST_F(MVVControl, BadTracesGiveAFooterAndNoCrash)
{
    QVXMVVEffort empty;
    empty.Clear();
    empty.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, 0, 0));
    // Marking the trace as loaded is what lets an effort without points be accepted; the unloaded
    // one further down is refused.
    empty.GetMVVSourceData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
    QVXMVVEffort notNumbers = empty;
    // The copy needs a time of its own, or it would be turned away as a duplicate before its
    // values mattered.
    notNumbers.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, 1, 0));
    for (int k = 0; k < 5; ++k)
        notNumbers.GetMVVSourceData().AddTracePoint(
            {std::numeric_limits<double>::quiet_NaN(), k * 0.01, 0.0});
    ASSERT_GE(control.AddEffort2(&empty), 0);
    ASSERT_GE(control.AddEffort2(&notNumbers), 0);
    ASSERT_TRUE(control.Draw());
    Paint();
    EXPECT_EQ(control.MVV().subgraphCount, 2);
    // No points and points that are not numbers lead to the same footer, and both efforts still
    // keep their subgraph.
    EXPECT_EQ(TextCount("No trace data."), 2);

    QVXCapturedReports reports;
    QVXMVVEffort unloaded;
    unloaded.Clear();
    EXPECT_EQ(control.AddEffort2(&unloaded), QVXGraphEfforts::AddUnusableData);
    // Three bytes do not make a readable trace, so this gives the same result as an effort whose
    // data was not loaded.
    EXPECT_EQ(control.AddEffort(QVXOleDateTime(2026, 3, 12, 9, 9, 0), 0, {9, 9, 9}),
              QVXGraphEfforts::AddUnusableData);
}

TEST_F(MVVControl, ServerLoadAsksForMVVWithTheAllSelectedFilters)
{
    FilteredEffortsServer server;
    server.testType = PF_TEST_TYPE_MVV;
    QVXMVVEffort effort = MVVSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 0, 0);
    server.Add(effort.GetEffortTime(), QVXPFEffort::KindPost, MVVSynthetic::TraceBlob(effort));
    // Set before attaching, because attaching runs the query at once. It shows up as the 1 in the
    // last place of the filter, and the first place holds the test type.
    control.SetAllSelectedPostFilter(true);
    control.AttachCalcObject(&server);
    EXPECT_EQ(server.lastFilter, (std::vector<int32_t>{PF_TEST_TYPE_MVV, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    ASSERT_EQ(control.CountEfforts(), 1);
    const QVXMVVSourceData& loaded = control.MVV().Efforts().GetItemAs(0)->GetMVVSourceData();
    // The trace has gone through a blob and back, so equal point counts show that no sample was
    // lost on the way.
    EXPECT_EQ(loaded.GetTracePointCount(), effort.GetMVVSourceData().GetTracePointCount());
    EXPECT_TRUE(control.IsDataLoaded());
    EXPECT_FALSE(control.MVV().sampleMode);
    // The server is a local variable and goes before the control does, so the control has to let
    // go of it first.
    control.DetachCalcObject();
}

// --- Real time ---

TEST_F(MVVControl, LiveAxisFitsThePreviousRangeAndTheTraceStartsAtSixtyPerCent)
{
    // A range of 3.4 L gives a 5 L axis, and 60 % of that puts a volume of 0 at 3.0 L.
    GoLive(0.5, 3.9);
    EXPECT_EQ(control.LiveState().volumeAxisMax, 5.0);
    control.RTAddPoint(0.0, 0.0);
    EXPECT_EQ(Volume()->GetYElement(0, 0), 3.0);

    // A fixed start volume replaces the 60 % offset. It is also not raised for low points: 1.5 -
    // 2.0 = -0.5 becomes a hole and the first point stays at 1.5, unlike the automatic case in the
    // next test.
    control.SetStartVolume(1500);
    control.RTClear();
    control.RTAddPoint(0.0, 0.0);
    control.RTAddPoint(0.01, -2.0); // below 0: not drawn
    EXPECT_EQ(Volume()->GetYElement(0, 0), 1.5);
    EXPECT_EQ(Volume()->GetYElement(0, 1), Volume()->GetHole());
}

TEST_F(MVVControl, LivePointAtOrBelowZeroLiftsTheTraceByALitre)
{
    GoLive(0.5, 3.9); // axis 5 L, offset 3 L
    control.RTAddPoint(0.0, 0.0);
    control.RTAddPoint(0.01, -3.2);
    // 3.0 - 3.2 = -0.2 lies below zero, so the stored first point moves from 3.0 to 4.0 and the
    // new one lands at 0.8. The offset stays raised, and the third point is drawn at 4.0 too.
    EXPECT_NEAR(Volume()->GetYElement(0, 0), 4.0, 1e-9);
    EXPECT_NEAR(Volume()->GetYElement(0, 1), 0.8, 1e-9);
    EXPECT_EQ(control.LiveState().volumeOffsetML, 4000);
    control.RTAddPoint(0.02, 0.0);
    EXPECT_NEAR(Volume()->GetYElement(0, 2), 4.0, 1e-9);
}

TEST_F(MVVControl, EachLiveSampleIsOneSegmentAndTheTimeWindowGrowsByFiveSeconds)
{
    GoLive(0.0, 1.7);
    int repaints = control.LiveFullRepaints();
    MVVSynthetic::Shape shape;
    // The volumes stay between -1.0 and about 0.83 L, small enough to need neither a lift nor a
    // longer axis. Either would force a full repaint and spoil the count of one segment per
    // sample, the first included.
    for (int k = 0; k < 100; ++k)
        control.RTAddPoint(k * 0.01, MVVSynthetic::VolumeAt(shape, k * 0.01) - 1.0);
    EXPECT_EQ(control.LiveSegments(), 100);
    EXPECT_EQ(control.LiveFullRepaints(), repaints);

    // 12.5 s passes the 12 s window, which grows to 17 at the cost of exactly one full repaint.
    control.RTAddPoint(12.5, 0.0);
    EXPECT_EQ(control.LiveState().timeAxisMax, 17.0);
    EXPECT_EQ(control.LiveFullRepaints(), repaints + 1);
}
} // namespace
