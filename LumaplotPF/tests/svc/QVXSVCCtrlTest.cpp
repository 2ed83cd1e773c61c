/*
 * Exercises the SVC graph control through its public calls and reads back its chart data, axis
 * limits, palette, titles and recorded painting. Stored efforts go in through AddEffort2,
 * AddEffort or a server, Draw turns them into chart sets, and Paint lays out the subgraphs. Live
 * runs instead start with GoLive and feed samples through RTAddPoint, which updates the sets and
 * the live picture directly. Volumes fall with inspiration here, so the lowest point of a trace is
 * full inspiration, inspiratory guides run down and expiratory guides run up.
 */
#include "QVXSVCCtrl.h"

#include "QVXCapturedReports.h"
#include "QVXGraphFactory.h"
#include "QVXRecordingPaintDevice.h"
#include "SVCSyntheticEfforts.h"
#include "FilteredEffortsServer.h"
#include "QVXControlTestFixture.h"

#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace
{
// Adds short cuts to the control's chart to the shared fixture. Tests keep the pointer from Data()
// across Draw, ClearEfforts and RTClear and expect to see the refilled sets through it, so the
// control has to go on using the same data object.
class SVCControl : public QVXControlTest<QVXSVCCtrl>
{
protected:
    double ChartValue(int property) { return control.SVC().chart.GetValue(property).toDouble(); }
    QVXChartDataPtr Data() { return control.SVC().ChartData().Data(); }

    // A live control as the SVC test screen sets it up.
    void GoLive(double previousSVC = 3.2)
    {
        // The order matters: real-time mode comes first because live points are refused outside
        // it, and RTClear comes last so that the run starts from the previous SVC just set. The
        // default of 3.2 L gives a 5 L axis with the trace starting at 3 L, numbers that several
        // live tests rely on.
        control.resize(400, 300);
        control.SetDrawMode(QVXSVCCtrl::RealTimeDrawMode);
        control.RTSetPrevSVC(previousSVC);
        control.RTClear();
    }
};

TEST_F(SVCControl, OutOfRangePropertiesTakeTheirDefaults)
{
    // A row holds the property, the value set and the value expected back. A value out of range
    // falls back to the default and is not clamped to the nearest limit: TimeMax 181 gives 30,
    // while the limit 180 itself is kept.
    QVXExpectStoredProperties(control, {
                                           {"TimeMax", short(181), short(30)},
                                           {"TimeMax", short(-1), short(30)},
                                           {"TimeMax", short(180), short(180)},
                                           {"VolumeMax", short(11), short(0)},
                                           {"TimeLabelsEvery", short(0), short(5)},
                                           {"TimeLabelsEvery", short(21), short(5)},
                                           {"VolumeLabelsEvery", short(6), short(1)},
                                           {"SampleSubgraphCount", short(17), short(1)},
                                           {"TargetAspectRatio", 0.7f, 1.0f},
                                           {"TargetAspectRatio", 0.75f, 0.75f},
                                       });
}

TEST_F(SVCControl, LiveTimeAxisReturnsToThirtySecondsOnlyWhenTimeMaxIsCleared)
{
    control.SetTimeMax(20);
    GoLive();
    EXPECT_EQ(control.LiveState().timeAxisMax, 20.0);
    // Going from 20 to 0 is a real change, so the running window falls back to 30 s without an
    // RTClear.
    control.SetTimeMax(0);
    EXPECT_EQ(control.LiveState().timeAxisMax, 30.0);
    control.RTAddPoint(32.0, 0.5); // widens the window to 35 s
    EXPECT_EQ(control.LiveState().timeAxisMax, 35.0);
    // TimeMax is already 0 here, so setting it again changes nothing and must not shrink the
    // window that the trace has widened to 35 s.
    control.SetTimeMax(0);
    EXPECT_EQ(control.LiveState().timeAxisMax, 35.0);
}

TEST_F(SVCControl, RealTimeModeSwitchesDisplayOptionsOffForGood)
{
    control.SetShowLegend(true);
    control.SetShowTitle(true);
    control.SetDrawMode(QVXSVCCtrl::RealTimeDrawMode);
    // Leaving real-time mode does not bring back the options that entering it switched off. The
    // legend and title set above therefore have to be set again by the caller.
    control.SetDrawMode(0);
    EXPECT_FALSE(control.GetShowLegend());
    EXPECT_FALSE(control.GetShowTitle());
    EXPECT_FALSE(control.GetShowSubtitle());
    EXPECT_FALSE(control.GetMaintainDataAspectRatio());
    EXPECT_EQ(control.SVC().title.Title(), "Testing");
    EXPECT_FALSE(control.IsRealTimePictureShown());
}

TEST_F(SVCControl, GraphTypeMenuChecksSVCAndTheFactoryMakesTheControl)
{
    control.SetAllowGraphTypeChanges(true);
    // The caller owns the menu it gets back, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(control.BuildContextMenu(QPoint(5, 5)));
    auto actions = menu->actions();
    auto checked = std::find_if(actions.begin(), actions.end(), [](QAction* a) { return a->isChecked(); });
    ASSERT_NE(checked, actions.end());
    EXPECT_EQ((*checked)->text(), "SVC");

    // The factory accepts the class name, a short name and a versioned program ID for the same
    // control. The object it returns is a temporary that lives to the end of the statement, long
    // enough for the cast to be compared with null.
    for (const char* name : {"QVXSVCCtrl", "LumaplotSVC", "LUMAPLOTPF.LumaplotSVCCtrl.1"})
        EXPECT_NE(dynamic_cast<QVXSVCCtrl*>(QVXGraphFactory::Create(QString::fromLatin1(name)).get()),
                  nullptr)
            << name;
    EXPECT_NE(dynamic_cast<QVXSVCCtrl*>(QVXGraphFactory::CreateByGraphType(2).get()), nullptr);
}

TEST_F(SVCControl, PropertyImageRestoresTheStoredValues)
{
    control.SetTimeMax(60);
    control.SetVolumeInverted(true);
    control.SetStartVolume(1500);
    control.SetTargetAspectRatio(1.5f);
    QByteArray image;
    // With true the properties are written into the image, with false they are read from it. The
    // reset in between, confirmed by the default TimeMax of 30, shows that the later values come
    // from the image and not from the control's old state.
    ASSERT_TRUE(control.ExchangeProperties(image, true));
    control.ResetState();
    EXPECT_EQ(control.GetTimeMax(), 30);
    ASSERT_TRUE(control.ExchangeProperties(image, false));
    EXPECT_EQ(control.GetTimeMax(), 60);
    EXPECT_TRUE(control.GetVolumeInverted());
    EXPECT_EQ(control.GetStartVolume(), 1500);
    EXPECT_EQ(control.GetTargetAspectRatio(), 1.5f);
}

// --- Efforts ---

TEST_F(SVCControl, AddEffort2ResultsAndColours)
{
    // AddEffort2 returns the colour index given to the effort, or a negative code when it refuses
    // it. It also writes the index and the colour into the caller's effort, so the caller can
    // match the curve to its own list.
    QVXSVCEffort pre = SVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    EXPECT_EQ(control.AddEffort2(&pre), QVXPalette::PreColor);
    EXPECT_EQ(pre.GetGraphColorIndex(), QVXPalette::PreColor);
    EXPECT_EQ(pre.GetGraphColor(), QVXPalette::GetColor(QVXPalette::PreColor));
    QVXSVCEffort ordinary = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 1, 0);
    EXPECT_EQ(control.AddEffort2(&ordinary), QVXPalette::FirstNumberedColor);

    // Asking for a free colour keeps it; a taken one is refused.
    QVXSVCEffort ownColour = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 2, 0);
    ownColour.SetGraphColorIndex(12);
    EXPECT_EQ(control.AddEffort2(&ownColour), 12);
    QVXSVCEffort takenColour = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 3, 0);
    takenColour.SetGraphColorIndex(12);
    EXPECT_EQ(control.AddEffort2(&takenColour), QVXGraphEfforts::AddColorTaken);

    // The same time again: refused, and the colour it reserved is free again.
    QVXSVCEffort again = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 1, 0);
    EXPECT_EQ(control.AddEffort2(&again), QVXGraphEfforts::AddDuplicateTime);
    EXPECT_FALSE(control.SVC().palette.IsInUse(7));
    // The pre, the ordinary and the own-colour effort are in; the one with the taken colour and
    // the repeated time left nothing behind.
    EXPECT_EQ(control.CountEfforts(), 3);

    QVXSVCEffort unloaded;
    unloaded.Clear();
    EXPECT_EQ(control.AddEffort2(&unloaded), QVXGraphEfforts::AddUnusableData);
    EXPECT_EQ(control.AddEffort2(nullptr), QVXGraphEfforts::AddUnusableData);

    // The argument is a colour index, not a position in the list. Removal also frees the colour,
    // so a second call with 12 finds no effort and returns false.
    EXPECT_TRUE(control.RemoveEffort(12));
    EXPECT_FALSE(control.SVC().palette.IsInUse(12));
    EXPECT_FALSE(control.RemoveEffort(12));
    EXPECT_EQ(control.CountEfforts(), 2);
}

TEST_F(SVCControl, SeventeenthEffortIsRefusedAndTheSixteenStay)
{
    for (int minute = 0; minute < 16; ++minute)
    {
        // Every effort needs its own minute, because a repeated time would be refused as a
        // duplicate before the limit of sixteen is reached.
        QVXSVCEffort effort = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, minute, 0);
        ASSERT_GE(control.AddEffort2(&effort), 0);
    }
    QVXSVCEffort last = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 10, 0, 0);
    EXPECT_EQ(control.AddEffort2(&last), QVXGraphEfforts::AddFull);
    EXPECT_EQ(control.CountEfforts(), 16);
    // The last slot still holds the effort of 9:15, so the refused one has not pushed out an older
    // effort.
    EXPECT_EQ(control.SVC().Efforts().GetItemAs(15)->GetEffortTime(), QVXOleDateTime(2026, 3, 12, 9, 15, 0));
}

TEST_F(SVCControl, EffortsAddedOutOfOrderAreDrawnInTimeOrder)
{
    SVCSynthetic::Shape small;
    small.vitalCapacity = 3.0;
    QVXSVCEffort later = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 30, 0);
    QVXSVCEffort earlier = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 10, 0, small);
    // The smaller vital capacity marks the earlier effort, so the maxima below show that the
    // curves were reordered along with their subtitles. Subtitles count from 0, but DataMaximumY
    // counts from 1.
    control.AddEffort2(&later);
    control.AddEffort2(&earlier);
    ASSERT_TRUE(control.Draw());
    EXPECT_EQ(control.SVC().title.Subtitle(0), "09:10:00");
    EXPECT_EQ(control.SVC().title.Subtitle(1), "09:30:00");
    EXPECT_NEAR(control.SVC().ChartData().DataMaximumY(1), 3.0, 1e-9);
    EXPECT_NEAR(control.SVC().ChartData().DataMaximumY(2), 5.0, 1e-9);
}

TEST_F(SVCControl, EffortFromABlobDrawsTheSameTraceAndABadBlobIsRefused)
{
    QVXSVCEffort effort = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0);
    std::vector<uint8_t> blob = SVCSynthetic::TraceBlob(effort);
    ASSERT_FALSE(blob.empty());
    EXPECT_EQ(control.AddEffort(QVXOleDateTime(2026, 3, 12, 9, 0, 0), 2, blob), QVXPalette::PreColor);
    EXPECT_EQ(control.SVC().Efforts().GetItemAs(0)->GetEffortTypeID(), QVXPFEffort::KindPre);

    QVXCapturedReports reports;
    // Half the bytes cannot be read back as a trace. The time differs from the first effort's, so
    // the refusal comes from the data and not from a duplicate time.
    std::vector<uint8_t> cut(blob.begin(), blob.begin() + long(blob.size() / 2));
    EXPECT_EQ(control.AddEffort(QVXOleDateTime(2026, 3, 12, 9, 5, 0), 0, cut),
              QVXGraphEfforts::AddUnusableData);
    EXPECT_EQ(control.CountEfforts(), 1);
}

// --- Chart data and painting ---

TEST_F(SVCControl, TraceStartsAtItsLowestPointWithEndTidalAndBaselineLines)
{
    SVCSynthetic::Shape shape;
    // With an IC of 2.0 L the tidal level lands at 2.0 once the lowest point is moved to 0. The
    // baseline line then lies at 2.0 - 0.5 = 1.5, the baseline IC being taken off the end-tidal
    // level.
    shape.inspiratoryCapacity = 2.0;
    QVXSVCEffort effort = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0, shape);
    control.AddEffort2(&effort);
    control.SetBaselineIC(0.5);
    ASSERT_TRUE(control.Draw());

    auto data = Data();
    const std::vector<double>& ys = *data->YData(QVXSVCChartData::TraceSets);
    EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), 0.0);
    // The tidal level lies the IC above the lowest point.
    EXPECT_NEAR(ys.front(), 2.0, 1e-9);
    EXPECT_EQ(data->GetYElement(QVXSVCChartData::EndTidalSets, 0), 2.0);
    EXPECT_EQ(data->GetYElement(QVXSVCChartData::BaselineICSets, 1), 1.5);
    EXPECT_EQ(data->GetXElement(QVXSVCChartData::EndTidalSets, 1), control.SVC().ChartData().DataMaximumX(1));

    // Subgraph count and axis limits are read after Paint, since painting applies them to the
    // chart. The lower limit of -0.1 leaves a small margin under the trace's zero.
    Paint();
    EXPECT_EQ(control.SVC().subgraphCount, 1);
    EXPECT_NEAR(ChartValue(QVX_CHART_YMin), -0.1, 1e-9);
    EXPECT_EQ(ChartValue(QVX_CHART_YMax), 5.0);
    EXPECT_TRUE(data->IsShown(QVXSVCChartData::BaselineICSets));

    // A baseline of 0 or less hides every baseline-IC line in the montage.
    control.SetBaselineIC(-1.0);
    EXPECT_FALSE(data->IsShown(QVXSVCChartData::BaselineICSets));
    // Painting again must not bring the line back, so its hidden state has to outlast the setter
    // call.
    Paint();
    EXPECT_FALSE(data->IsShown(QVXSVCChartData::BaselineICSets));
}

// A review graph shows a stored effort whole: a fixed axis (30 s by
// default) or the automatic one's 180 s cap widens to an effort longer than
// it, and stays as it is for a shorter one.
TEST_F(SVCControl, AReviewTimeAxisShowsALongerEffortWhole)
{
    struct Case
    {
        short timeMax;
        int tidalBreaths;
        double timeAxis;
    };
    // The expected lengths fit 4 s a breath plus 12 s for the rest of the effort: 4 breaths give
    // 28 s, 20 give 92 s and 45 give 192 s. So 28 s stays inside a fixed 30 s axis but sets the
    // automatic one, while 92 s and 192 s exceed the fixed 30 s and the 180 s cap.
    const Case cases[] = {{30, 4, 30.0}, {30, 20, 92.0}, {0, 45, 192.0}, {0, 4, 28.0}};
    for (const Case& c : cases)
    {
        SVCSynthetic::Shape shape;
        shape.tidalBreaths = c.tidalBreaths;
        QVXSVCEffort effort = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0, shape);
        // The cases share one effort time, so without clearing, the second effort would be refused
        // as a duplicate.
        control.ClearEfforts();
        control.SetTimeMax(c.timeMax);
        control.AddEffort2(&effort);
        ASSERT_TRUE(control.Draw());
        Paint();
        EXPECT_EQ(ChartValue(QVX_CHART_XMax), c.timeAxis) << c.timeMax << " " << c.tidalBreaths;
    }
}

TEST_F(SVCControl, EffortWithoutICHasNoLevelLines)
{
    QVXSVCEffort effort = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0);
    // The level lines are placed from the effort's IC. With an IC of 0 there is no end-tidal
    // level, and so no place for the baseline line either, even though a baseline IC is set.
    effort.SetVariable(QVXSVCEffort::ICSVC, 0.0);
    control.AddEffort2(&effort);
    control.SetBaselineIC(0.5);
    control.Draw();
    EXPECT_EQ(Data()->GetNumPoints(QVXSVCChartData::EndTidalSets), 0);
    EXPECT_EQ(Data()->GetNumPoints(QVXSVCChartData::BaselineICSets), 0);
}

TEST_F(SVCControl, SBN2EffortGetsItsSwitchInMarkAndFlowGuides)
{
    SVCSynthetic::Shape shape;
    shape.sourceTestType = PF_TEST_TYPE_SBN2;
    shape.switchInTime = 21.0; // during the slow expiration
    QVXSVCEffort effort = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0, shape);
    control.AddEffort2(&effort);
    control.Draw();
    auto data = Data();
    double x = data->GetXElement(QVXSVCChartData::SwitchInSets, 0);
    double y = data->GetYElement(QVXSVCChartData::SwitchInSets, 0);
    EXPECT_EQ(x, 21.0);
    // The 3.0 is the shift that puts the lowest point of the trace at 0; the mark has to move with
    // the trace.
    EXPECT_NEAR(y, SVCSynthetic::VolumeAt(shape, 21.0) + 3.0, 1e-3);
    // The inspiratory guide falls from the mark to 0 at 0.5 L/s, so a height of y litres takes 2 *
    // y seconds.
    EXPECT_NEAR(data->GetXElement(QVXSVCChartData::InspiratoryFlowSets, 1), 21.0 + 2.0 * y, 1e-9);
    // The trace is lowest at the end of the deep inspiration that follows four tidal breaths. From
    // there the expiratory guide climbs to 10 L, which at 0.5 L/s takes 20 s.
    double minimumTime = 4 * SVCSynthetic::BREATH_SECONDS + SVCSynthetic::INSPIRATION_SECONDS;
    EXPECT_NEAR(data->GetXElement(QVXSVCChartData::ExpiratoryFlowSets, 0), minimumTime, 0.02);
    EXPECT_NEAR(data->GetXElement(QVXSVCChartData::ExpiratoryFlowSets, 1), minimumTime + 20.0, 0.02);
    EXPECT_EQ(data->GetYElement(QVXSVCChartData::ExpiratoryFlowSets, 1), 10.0);

    // An ordinary SVC with a switch-in time keeps the mark but no guides.
    QVXSVCEffort plain = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0, SVCSynthetic::Shape{});
    plain.GetSVCSourceData().SetSwitchInTime(21.0);
    // The plain effort has the same time as the first one, so that one must go before it can be
    // added. Drawing again must also empty the guide sets it had filled.
    control.ClearEfforts();
    control.AddEffort2(&plain);
    control.Draw();
    EXPECT_EQ(data->GetXElement(QVXSVCChartData::SwitchInSets, 0), 21.0);
    EXPECT_EQ(data->GetNumPoints(QVXSVCChartData::InspiratoryFlowSets), 0);
}

TEST_F(SVCControl, FlowGuidesTakeTheColourOfTheirEffort)
{
    SVCSynthetic::Shape sbn2;
    sbn2.sourceTestType = PF_TEST_TYPE_SBN2;
    sbn2.guidedFlow = 0.45;
    sbn2.switchInTime = SVCSynthetic::SwitchInSeconds(sbn2);
    // The times put the guided effort between the other two, so it has index 1 in each group of
    // sets. A guide coloured by the wrong index would take the colour of a neighbour.
    QVXSVCEffort pre = SVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    QVXSVCEffort guided = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 5, 0, sbn2);
    QVXSVCEffort post = SVCSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 30, 0);
    for (QVXSVCEffort* effort : {&pre, &guided, &post})
        control.AddEffort2(effort);
    control.Draw();
    const QVXPalette& palette = control.SVC().palette;
    const uint32_t own = palette.GetSetColor(QVXSVCChartData::TraceSets + 1);
    EXPECT_EQ(palette.GetSetColor(QVXSVCChartData::InspiratoryFlowSets + 1), own);
    EXPECT_EQ(palette.GetSetColor(QVXSVCChartData::ExpiratoryFlowSets + 1), own);
    for (int other : {0, 2})
        EXPECT_NE(palette.GetSetColor(QVXSVCChartData::TraceSets + other), own);
}

TEST_F(SVCControl, VolumeAxisIsLabelledAtWholeLitresOnlyAndCarriesItsUnit)
{
    QVXSVCEffort pre = SVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    control.AddEffort2(&pre);
    control.SetBaselineIC(2.8);
    control.SetShowAxisTitles(true);
    control.Draw();
    // The cast gives both entries of the braced list one type, which the range-based loop needs.
    // Both the montage and the single-effort view must label the axis the same way.
    for (short mode : {short(0), QVXSVCCtrl::SingleEffortDrawMode})
    {
        control.SetDrawMode(mode);
        Paint();
        // The axis starts 0.1 L below the lowest line; that margin is no label.
        EXPECT_NEAR(ChartValue(QVX_CHART_YMin), -0.1, 1e-9);
        EXPECT_FALSE(HasText("-0.1")) << mode;
        EXPECT_TRUE(HasText("0")) << mode;
        EXPECT_TRUE(HasText("Volume (L)")) << mode;
        EXPECT_TRUE(HasText("Time (sec)")) << mode;
    }
}

TEST_F(SVCControl, DrawWithoutEffortsShowsTheEmptyChart)
{
    // Draw reports that there was nothing to draw, yet it ends the sample view: Paint then shows a
    // bare 10 s by 6 L chart and counts no subgraphs.
    EXPECT_FALSE(control.Draw());
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_XMin), 0.0);
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 10.0);
    EXPECT_NEAR(ChartValue(QVX_CHART_YMin), -0.1, 1e-9);
    EXPECT_EQ(ChartValue(QVX_CHART_YMax), 6.0);
    EXPECT_EQ(control.SVC().subgraphCount, 0);
    EXPECT_TRUE(HasText("6"));
}

TEST_F(SVCControl, SampleModeShowsTheChosenNumberOfSubgraphs)
{
    control.SetSampleSubgraphCount(4);
    // Before Draw is called, Paint shows samples, so the chosen count applies. Once an effort has
    // been added and drawn, the count follows the efforts and the setting of 4 no longer matters.
    Paint();
    EXPECT_EQ(control.SVC().subgraphCount, 4);
    QVXSVCEffort effort = SVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    control.AddEffort2(&effort);
    control.Draw();
    control.SetShowSubtitle(true);
    Paint();
    EXPECT_EQ(control.SVC().subgraphCount, 1);
    EXPECT_TRUE(HasText("Pre"));
}

TEST_F(SVCControl, BadTracesGiveAFooterAndNoCrash)
{
    // A loaded trace without points, and one whose volumes are not numbers.
    QVXSVCEffort empty;
    empty.Clear();
    empty.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, 0, 0));
    empty.GetSVCSourceData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
    // An IC is set so that the control would try to place level lines for a trace that has no
    // usable points.
    empty.SetVariable(QVXSVCEffort::ICSVC, 3.0);
    QVXSVCEffort notNumbers = empty;
    notNumbers.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, 1, 0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int k = 0; k < 5; ++k)
        notNumbers.GetSVCSourceData().AddTracePoint({nan, k * 0.01});
    QVXSVCEffort good = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 2, 0);
    // Both bad traces are marked as loaded, so AddEffort2 takes them. The problem shows up later,
    // as a footer on their own subgraph, and must not disturb the good effort beside them.
    for (QVXSVCEffort* effort : {&empty, &notNumbers, &good})
        ASSERT_GE(control.AddEffort2(effort), 0);
    control.SetBaselineIC(0.5);
    ASSERT_TRUE(control.Draw());
    Paint();
    EXPECT_EQ(control.SVC().subgraphCount, 3);
    EXPECT_EQ(control.SVC().footer.Line(0), "No trace data.");
    EXPECT_EQ(control.SVC().footer.Line(1), "No trace data.");
    EXPECT_EQ(control.SVC().footer.Line(2), "");
    EXPECT_TRUE(HasText("No trace data."));
    EXPECT_EQ(ChartValue(QVX_CHART_YMax), 5.0);
}

TEST_F(SVCControl, CopyPointsTakesTheEffortUnderTheClick)
{
    QVXSVCEffort first = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0);
    QVXSVCEffort second = SVCSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 5, 0);
    control.AddEffort2(&first);
    control.AddEffort2(&second);
    control.Draw();
    Paint();
    ASSERT_EQ(control.SVC().subgraphRects.size(), 2u);
    // ContextEffortAt also remembers the effort it hit, and ContextPointsText works on that one,
    // so the calls must come in this order. A click outside the subgraphs returns null and clears
    // the memory, which leaves the text empty.
    EXPECT_EQ(control.ContextEffortAt(control.SVC().subgraphRects[1].center()),
              control.SVC().Efforts().GetItemAs(1));
    std::string text = control.ContextPointsText();
    EXPECT_EQ(text.substr(0, text.find('\n')), "Index\tVolume\tTime");
    EXPECT_EQ(control.ContextEffortAt(QPoint(-5, -5)), nullptr);
    EXPECT_EQ(control.ContextPointsText(), "");
}

// --- Server ---

TEST_F(SVCControl, FilterChangeReloadsOnlyOnceAVisitWasLoaded)
{
    FilteredEffortsServer server;
    server.testType = PF_TEST_TYPE_SVC;
    server.hasVisitData = 0;
    QVXSVCEffort effort = SVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    server.Add(effort.GetEffortTime(), QVXPFEffort::KindPre, SVCSynthetic::TraceBlob(effort));
    server.Add(QVXOleDateTime(2026, 3, 12, 9, 4, 0), 0, {1, 2, 3}); // refused, left out

    control.AttachCalcObject(&server);
    // Clearing the flag first makes sure that it is the filter change that marks the control as
    // modified. No request goes to the server yet, as no visit has been loaded.
    control.SetModifiedFlag(false);
    control.SetPreFilter(true);
    EXPECT_TRUE(control.IsModified());
    EXPECT_EQ(server.filterCalls, 0);

    QVXCapturedReports reports;
    // The visit change asks the server once, with the pre filter set earlier as the 1 in the list.
    // Of the two efforts supplied, the one with three bytes is dropped and the other still loads.
    control.OnVisitChange();
    EXPECT_EQ(server.filterCalls, 1);
    EXPECT_EQ(server.lastFilter, (std::vector<int32_t>{PF_TEST_TYPE_SVC, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(control.CountEfforts(), 1);
    EXPECT_FALSE(control.SVC().sampleMode);
    // With a visit loaded, a filter change asks the server again at once.
    control.SetPostFilter(true);
    EXPECT_EQ(server.filterCalls, 2);
    // The server is a local of this test, so the control has to let go of it before it is
    // destroyed.
    control.DetachCalcObject();
    EXPECT_FALSE(control.IsDataLoaded());
}

// --- Real time ---

TEST_F(SVCControl, LiveAxisFitsThePreviousSVCAndTheTraceStartsAtSixtyPerCent)
{
    // Previous SVC -> whole-litre axis (SVC + 1.6, rounded) -> 60 % of it.
    const struct
    {
        // For 3.2 L the sum is 4.8, which rounds to a 5 L axis, and 60 % of that is 3000 mL. For
        // 5.3 L it is 6.9, so 7 L and 4200 mL.
        double previousSVC;
        double axisL;
        int32_t offsetML;
    } cases[] = {{3.2, 5.0, 3000}, {4.0, 6.0, 3600}, {5.3, 7.0, 4200}};
    auto data = Data();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.previousSVC);
        GoLive(c.previousSVC);
        EXPECT_EQ(control.LiveState().volumeAxisMax, c.axisL);
        EXPECT_EQ(control.LiveState().volumeOffsetML, c.offsetML);
        // Live volumes are relative to the start of the run, so a sample of 0 is stored at the
        // offset itself.
        control.RTAddPoint(0.0, 0.0);
        EXPECT_DOUBLE_EQ(data->GetYElement(QVXSVCChartData::TraceSets, 0), c.offsetML * 0.001);
        EXPECT_EQ(ChartValue(QVX_CHART_YMax), c.axisL);
    }

    GoLive(3.2);
    // A start volume, given in mL, replaces the 60 % rule. RTClear follows so that a new run picks
    // it up: 1500 gives 1.5 L on the axis.
    control.SetStartVolume(1500);
    control.RTClear();
    control.RTAddPoint(0.0, 0.0);
    EXPECT_EQ(data->GetYElement(QVXSVCChartData::TraceSets, 0), 1.5);
}

TEST_F(SVCControl, EachLiveSampleIsOneSegmentAndAGrowingAxisRepaintsAll)
{
    GoLive(3.2);
    // The count is taken after GoLive, so repaints made while starting the run do not matter. The
    // samples swing 0.3 L at most around 3 L and stay inside the axis, so they may cost one
    // segment apiece and no full repaint.
    int repaints = control.LiveFullRepaints();
    for (int k = 1; k <= 50; ++k)
        control.RTAddPoint(k * 0.01, 0.3 * std::sin(k * 0.05));
    EXPECT_EQ(control.LiveSegments(), 50);
    EXPECT_EQ(control.LiveFullRepaints(), repaints);
    EXPECT_FALSE(control.LivePicture().isNull());

    control.RTAddPoint(0.51, 2.5); // 5.5 L: above the 5 L axis
    EXPECT_EQ(control.LiveState().volumeAxisMax, 6.0);
    EXPECT_EQ(control.LiveFullRepaints(), repaints + 1);
    // The sample that widened the axis is drawn by the full repaint and must not be counted as a
    // segment too.
    EXPECT_EQ(control.LiveSegments(), 50);
}

TEST_F(SVCControl, LivePointAtOrBelowZeroLiftsTraceAndShownLinesByWholeLitres)
{
    GoLive(3.2); // axis 5 L, offset 3 L
    control.RTSetExpEndTidal(0.0);
    control.RTAddPoint(0.0, 0.0);
    // 3 - 4.5 = -1.5 L, and adding 1 L would still leave it below 0. Two litres bring it to 0.5 L,
    // the axis from 5 to 7 L and the offset from 3000 to 5000 mL.
    control.RTAddPoint(0.1, -4.5); // -1.5 L on the axis: two litres lift it above 0
    auto data = Data();
    EXPECT_EQ(control.LiveState().volumeAxisMax, 7.0);
    EXPECT_EQ(control.LiveState().volumeOffsetML, 5000);
    // Points already stored are rewritten as well, as is the end-tidal line; otherwise the old
    // part of the trace would sit 2 L below the new one.
    EXPECT_EQ(data->GetYElement(QVXSVCChartData::TraceSets, 0), 5.0);
    EXPECT_NEAR(data->GetYElement(QVXSVCChartData::TraceSets, 1), 0.5, 1e-9);
    EXPECT_EQ(data->GetYElement(QVXSVCChartData::EndTidalSets, 0), 5.0);
    EXPECT_EQ(data->GetYElement(QVXSVCChartData::EndTidalSets, 1), 5.0);
    control.RTAddPoint(0.2, 0.0);
    EXPECT_EQ(data->GetYElement(QVXSVCChartData::TraceSets, 2), 5.0);
}

// The live time window grows in 5 s steps once the trace passes its end,
// a fixed window as the automatic one: a slow vital capacity may run for
// minutes.
TEST_F(SVCControl, LiveTimeWindowGrowsPastAFixedEndToo)
{
    control.SetTimeMax(0);
    GoLive();
    int repaints = control.LiveFullRepaints();
    control.RTAddPoint(30.5, 0.0);
    EXPECT_EQ(control.LiveState().timeAxisMax, 35.0);
    EXPECT_EQ(control.LiveFullRepaints(), repaints + 1);

    control.SetTimeMax(20);
    // RTClear starts a new run at the fixed 20 s end. The counts are read after it, so they cover
    // the samples below and nothing else.
    control.RTClear();
    repaints = control.LiveFullRepaints();
    int segments = control.LiveSegments();
    control.RTAddPoint(19.9, 0.0);
    EXPECT_EQ(control.LiveState().timeAxisMax, 20.0);
    EXPECT_EQ(control.LiveFullRepaints(), repaints);
    EXPECT_EQ(control.LiveSegments(), segments + 1);
    // One step of 5 s takes the window from 20 to 25 s. A sample that falls exactly on the new end
    // fits, so no second step follows.
    control.RTAddPoint(25.0, 0.0);
    EXPECT_EQ(control.LiveState().timeAxisMax, 25.0);
    EXPECT_EQ(control.LiveFullRepaints(), repaints + 1);
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 25.0);
}

TEST_F(SVCControl, FlowGuideLinesRunAtHalfALitreASecond)
{
    // The fixed 10 L axis gives the expiratory guide its top end.
    control.SetVolumeMax(10);
    GoLive();
    // Taking off the offset puts the last point at 4 L on the axis, and the guides start from
    // there. Up to 10 L is 6 L, or 12 s, ending at 24 s; down to 0 is 4 L, or 8 s, ending at 20 s.
    control.RTAddPoint(12.0, 4.0 - control.LiveVolumeOffset());
    control.RTShowExpiratoryFlowLine();
    control.RTShowInspiratoryFlowLine();
    auto data = Data();
    EXPECT_EQ(data->GetXElement(QVXSVCChartData::ExpiratoryFlowSets, 1), 24.0);
    EXPECT_EQ(data->GetYElement(QVXSVCChartData::ExpiratoryFlowSets, 1), 10.0);
    EXPECT_EQ(data->GetXElement(QVXSVCChartData::InspiratoryFlowSets, 1), 20.0);
    EXPECT_EQ(data->GetYElement(QVXSVCChartData::InspiratoryFlowSets, 1), 0.0);
    EXPECT_TRUE(data->IsShown(QVXSVCChartData::InspiratoryFlowSets));
}

TEST_F(SVCControl, LiveBaselineAndSwitchInFollowTheOffset)
{
    GoLive(3.2);
    control.SetBaselineIC(2.0);
    EXPECT_FALSE(Data()->IsShown(QVXSVCChartData::BaselineICSets)); // live: only stored
    // The end-tidal level is what places the baseline line, so that line appears with this call: 3
    // + 0.2 = 3.2 L, and 3.2 - 2.0 = 1.2 L.
    control.RTSetExpEndTidal(0.2);
    EXPECT_NEAR(Data()->GetYElement(QVXSVCChartData::EndTidalSets, 0), 3.2, 1e-9);
    EXPECT_NEAR(Data()->GetYElement(QVXSVCChartData::BaselineICSets, 0), 1.2, 1e-9);
    EXPECT_TRUE(Data()->IsShown(QVXSVCChartData::BaselineICSets));

    QVXSVCEffort effort = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0);
    // At the end of the first tidal breath, back at the end-tidal level.
    control.RTSetSwitchInTime(&effort.GetSVCSourceData(), 4.0);
    EXPECT_EQ(Data()->GetXElement(QVXSVCChartData::SwitchInSets, 0), 4.0);
    EXPECT_NEAR(Data()->GetYElement(QVXSVCChartData::SwitchInSets, 0), 3.0, 1e-9);
    control.RTSetSwitchInTime(nullptr, 4.0);
    EXPECT_EQ(Data()->GetNumPoints(QVXSVCChartData::SwitchInSets), 0);
}

TEST_F(SVCControl, LiveSamplesThatAreNotNumbersBreakTheLine)
{
    GoLive();
    control.RTAddPoint(0.0, 0.0);
    control.RTAddPoint(std::numeric_limits<double>::quiet_NaN(), 0.1);
    control.RTAddPoint(0.02, std::numeric_limits<double>::infinity());
    // The last index is 2, so the two bad samples keep their places in the set as gaps. They must
    // not take part in widening the axes, where an infinite volume has no whole-litre limit.
    EXPECT_EQ(Data()->GetLastPoint(QVXSVCChartData::TraceSets), 2);
    EXPECT_EQ(control.LiveState().timeAxisMax, 30.0);
    EXPECT_EQ(control.LiveState().volumeAxisMax, 5.0);
}

TEST_F(SVCControl, LivePointOutsideRealTimeModeIsReported)
{
    QVXCapturedReports reports;
    // The fixture's control is in mode 0 here. The point is reported once and does not switch the
    // mode.
    control.RTAddPoint(0.0, 0.5);
    ASSERT_EQ(reports.Messages().size(), 1u);
    EXPECT_EQ(reports.Messages()[0], "Invalid draw mode: 0.");
}

TEST_F(SVCControl, SingleEffortViewDrawsTheFirstEffortAndAdjustsIC)
{
    QVXSVCEffort pre = SVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    control.AddEffort2(&pre);
    control.SetBaselineIC(0.5);
    // Draw fills the sets before the view changes; AdjustIC then moves the level lines of the
    // first effort without another Draw.
    control.Draw();
    control.SetDrawMode(QVXSVCCtrl::SingleEffortDrawMode);
    control.AdjustIC(2.5);
    EXPECT_EQ(Data()->GetYElement(QVXSVCChartData::EndTidalSets, 1), 2.5);
    // A pre effort puts the baseline at 0.
    EXPECT_EQ(Data()->GetYElement(QVXSVCChartData::BaselineICSets, 0), 0.0);
    // In this view a new baseline IC is only stored; its line stays.
    control.SetBaselineIC(0.8);
    EXPECT_EQ(control.SVC().baselineIC, 0.8);
    EXPECT_EQ(Data()->GetYElement(QVXSVCChartData::BaselineICSets, 0), 0.0);
    Paint();
    EXPECT_TRUE(Data()->IsShown(QVXSVCChartData::TraceSets));
    // The negation covers the whole conjunction, so a single recorded path, polygon or line is
    // enough to show that something was drawn.
    EXPECT_FALSE(device->OfKind(QVXRecordedCommand::Path).empty() &&
                 device->OfKind(QVXRecordedCommand::Polygon).empty() &&
                 device->OfKind(QVXRecordedCommand::Line).empty());
}

TEST_F(SVCControl, DoubleClickInTheSingleEffortViewHitsTheLastMontagesCells)
{
    QVXSVCEffort first = SVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    QVXSVCEffort second = SVCSynthetic::MakeEffort(QVXPFEffort::KindPost, 10, 0, 0);
    control.AddEffort2(&first);
    control.AddEffort2(&second);
    control.Draw();
    Paint();
    ASSERT_EQ(control.SVC().subgraphCount, 2);
    // The centre is taken while the montage is on screen. Painting the single-effort view must
    // leave those cells in place, as the double click is matched against them and has to report
    // index 1.
    const QPoint inSecond = control.SVC().subgraphRects[1].center();
    control.SetDrawMode(QVXSVCCtrl::SingleEffortDrawMode);
    Paint();

    QSignalSpy spy(&control, &QVXGraphControl::DblClickGraph);
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(inSecond), control.mapToGlobal(QPointF(inSecond)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the signal can be counted right away
    // without running an event loop.
    QCoreApplication::sendEvent(&control, &event);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<short>(), 1);
}
} // namespace
