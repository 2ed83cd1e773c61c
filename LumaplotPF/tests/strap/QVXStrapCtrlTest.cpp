/*
 * Checks the strap graph control, which draws volume over time up to the shutter closure and mouth
 * pressure from there on. The review tests add synthetic efforts, call Draw to fill the chart data
 * and Paint where axis values or texts are needed, then read the chart back. The live tests enter
 * real-time mode through GoLive and feed samples and marks one by one, reading the live state and
 * the same chart data. Settings that shape a live graph's axes are made before the clear that
 * starts its trace.
 */
#include "QVXStrapCtrl.h"

#include "QVXCapturedReports.h"
#include "QVXControlTestFixture.h"
#include "QVXGraphFactory.h"
#include "QVXPFTestType.h"
#include "QVXRecordingPaintDevice.h"
#include "StrapSyntheticEfforts.h"
#include "fvc/FVCTestApp.h"
#include "FilteredEffortsServer.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The test framework builds a new fixture for each test, so efforts, colours and live state do not
// carry over from one test to the next.
class StrapControl : public ::testing::Test
{
protected:
    // Draws the whole control onto a device that records the commands instead of showing them.
    // Each call replaces the device, so HasText sees the latest painting only. The painter is
    // local and has finished with the device by the time the function returns.
    void Paint(int width = 800, int height = 600)
    {
        device = std::make_unique<QVXRecordingPaintDevice>(width, height, 96);
        QPainter painter(device.get());
        control.Renderer().Draw(painter, QRectF(0, 0, width, height), QVXRenderTarget{});
    }

    // Matches a whole recorded text, not a part of one. Paint must have run first, as the device
    // is null until then.
    bool HasText(const QString& text) const
    {
        auto texts = device->Texts();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const QVXRecordedCommand& c) { return c.text == text; });
    }

    double ChartValue(int property) { return control.Strap().chart.GetValue(property).toDouble(); }
    QVXChartDataPtr Volume() { return control.Strap().ChartData().VolumeData(); }
    QVXChartDataPtr Pressure() { return control.Strap().ChartData().PressureData(); }
    double Hole() { return control.Strap().ChartData().Hole(); }
    const QVXStrapLiveState& Live() { return control.Strap().live; }

    // A live control as the strap test screens set it up.
    void GoLive()
    {
        control.resize(400, 300);
        control.SetDrawMode(QVX_DRAW_REALTIME);
        // Clears the trace and the marks. Tests make their axis and start volume settings before
        // this call and read the fresh axis limits straight after it.
        control.RTClear();
    }
    double LastLiveVolume()
    {
        // The live trace lies in the first trace set, and its last point is the newest sample. The
        // value is the volume as drawn, with the offset or start volume already added.
        return Volume()->GetYElement(QVXStrapChartData::TraceSets,
                                     Volume()->GetLastPoint(QVXStrapChartData::TraceSets));
    }

    // Members are built in the order they are declared, and a widget needs a QApplication to
    // exist, so this must stay above the control.
    QApplication& application = FVCTestApp();
    QVXStrapCtrl control;
    std::unique_ptr<QVXRecordingPaintDevice> device;
};

// --- Properties ---

TEST_F(StrapControl, OutOfRangePropertiesTakeTheirFallbacks)
{
    // Each row gives a property, the value assigned and the value expected back. A value out of
    // range is not cut to the nearest limit but replaced by a fixed one: a PressureMax of 101
    // becomes 50, not 100. Zero is valid for TimeMax, where it means an automatic axis, but not
    // for TimeLabelsEvery.
    QVXExpectStoredProperties(control, {
                                           {"TimeMax", short(200), short(60)},
                                           {"TimeMax", short(0), short(0)},
                                           {"VolumeMax", short(11), short(0)},
                                           {"VolumeMax", short(10), short(10)},
                                           {"PressureMax", short(101), short(50)},
                                           {"PressureMax", short(-100), short(-100)},
                                           {"TimeLabelsEvery", short(0), short(5)},
                                           {"VolumeLabelsEvery", short(6), short(1)},
                                           {"SampleSubgraphCount", short(9), short(1)},
                                           {"TargetAspectRatio", 0.7f, 1.0f},
                                       });
}

TEST_F(StrapControl, DefaultsAndPropertyImageRoundTrip)
{
    EXPECT_EQ(control.GetTimeMax(), 60);
    EXPECT_EQ(control.GetTimeLabelsEvery(), 5);
    EXPECT_EQ(control.GetPressureMax(), 50);
    EXPECT_FALSE(control.GetMaintainDataAspectRatio());
    EXPECT_TRUE(control.GetShowSubtitle());

    control.SetPressureMax(80);
    control.SetStartVolume(2500);
    control.SetVolumeInverted(true);
    QByteArray image;
    ASSERT_TRUE(control.ExchangeProperties(image, true));
    // Puts the defaults back, so that the values checked after loading can only have come from the
    // image.
    control.ResetState();
    EXPECT_EQ(control.GetPressureMax(), 50);
    ASSERT_TRUE(control.ExchangeProperties(image, false));
    EXPECT_EQ(control.GetPressureMax(), 80);
    EXPECT_EQ(control.GetStartVolume(), 2500);
    EXPECT_TRUE(control.GetVolumeInverted());
}

TEST_F(StrapControl, FactoryMakesTheControlByItsNames)
{
    // The pointer is compared with null inside the expression, because the temporary that holds
    // the new control ends with it.
    for (const char* name : {"QVXStrapCtrl", "LumaplotStrap", "LUMAPLOTPF.LumaplotStrapCtrl.1"})
        EXPECT_NE(dynamic_cast<QVXStrapCtrl*>(QVXGraphFactory::Create(QString::fromLatin1(name)).get()),
                  nullptr)
            << name;
}

// --- Efforts ---

TEST_F(StrapControl, ColoursFollowTheEffortKind)
{
    struct Case
    {
        uint8_t kind;
        int colour;
    };
    // Two pre efforts share the pre colour; the others take 6, 7, 8 in turn.
    const Case cases[] = {{QVXPFEffort::KindPre, 1},       {QVXPFEffort::KindPost, 3},
                          {QVXPFEffort::KindChallenge, 2}, {QVXPFEffort::KindPre, 1},
                          {QVXPFEffort::KindMeasured, 6},  {QVXPFEffort::KindStage, 7},
                          {QVXPFEffort::KindMeasured, 8}};
    int minute = 0;
    for (const Case& c : cases)
    {
        // The minute moves on with each case because a second effort with the same time would be
        // refused.
        QVXStrapGraphEffort effort = StrapSynthetic::MakeTrace(minute++, {0.0, 0.1}, {0.0, 0.0}, 1);
        effort.SetEffortTypeID(c.kind);
        EXPECT_EQ(control.AddEffort2(&effort), c.colour) << int(c.kind);
        // The colour is also written into the caller's effort, so AddEffort2 changes the object it
        // is given.
        EXPECT_EQ(effort.GetGraphColorIndex(), c.colour);
    }
}

TEST_F(StrapControl, NinthEffortDuplicateTimeAndUnknownColourAreRefused)
{
    // Minutes 0 to 7 fill the eight places. A result of 0 or more is the effort's colour, so one
    // return value carries both the colour and the refusal codes.
    for (int minute = 0; minute < 8; ++minute)
    {
        QVXStrapGraphEffort effort = StrapSynthetic::MakeTrace(minute, {0.0, 0.1}, {0.0, 0.0}, 1);
        ASSERT_GE(control.AddEffort2(&effort), 0);
    }
    QVXStrapGraphEffort ninth = StrapSynthetic::MakeTrace(30, {0.0, 0.1}, {0.0, 0.0}, 1);
    EXPECT_EQ(control.AddEffort2(&ninth), QVXGraphEfforts::AddFull);
    EXPECT_EQ(control.CountEfforts(), 8);
    // The last place still holds minute 7, so the refused ninth effort did not push it out.
    EXPECT_EQ(control.Strap().Efforts().GetItemAs(7)->GetEffortTime().GetMinute(), 7);

    // The same time again: refused, and the colour it took is free again.
    control.ClearEfforts();
    QVXStrapGraphEffort first = StrapSynthetic::MakeTrace(1, {0.0, 0.1}, {0.0, 0.0}, 1);
    QVXStrapGraphEffort again = StrapSynthetic::MakeTrace(1, {0.0, 0.1}, {0.0, 0.0}, 1);
    // Getting 6, the first of the colours handed out in turn, after eight efforts had been added
    // shows that ClearEfforts gives the colours back.
    EXPECT_EQ(control.AddEffort2(&first), 6);
    EXPECT_EQ(control.AddEffort2(&again), QVXGraphEfforts::AddDuplicateTime);
    EXPECT_FALSE(control.Strap().palette.IsInUse(7));

    // An effort without a loaded trace is refused before it takes a place.
    QVXStrapGraphEffort unread;
    EXPECT_EQ(control.AddEffort2(&unread), QVXGraphEfforts::AddUnusableData);
    // Efforts are removed by colour, not by position. No effort has colour 12, so nothing goes,
    // while 6 is the colour the first one was given above.
    EXPECT_FALSE(control.RemoveEffort(12));
    EXPECT_EQ(control.CountEfforts(), 1);
    EXPECT_TRUE(control.RemoveEffort(6));
    EXPECT_EQ(control.CountEfforts(), 0);
}

TEST_F(StrapControl, EffortsAreDrawnInTimeOrderWithTheirLabels)
{
    struct Case
    {
        int minute;
        uint8_t kind;
        const char* label;
    };
    // The minutes 40, 10, 30, 20 and 0 are added out of order on purpose. A measured effort is
    // labelled with its clock time, so the one at minute 20 reads 09:20:00.
    const Case cases[] = {{40, QVXPFEffort::KindStage, "Stage"},
                          {10, QVXPFEffort::KindPost, "Post"},
                          {30, QVXPFEffort::KindChallenge, "Chlg"},
                          {20, QVXPFEffort::KindMeasured, "09:20:00"},
                          {0, QVXPFEffort::KindPre, "Pre"}};
    for (const Case& c : cases)
    {
        QVXStrapGraphEffort effort = StrapSynthetic::MakeTrace(c.minute, {0.0, 0.1}, {0.0, 0.0}, 1);
        effort.SetEffortTypeID(c.kind);
        control.AddEffort2(&effort);
    }
    ASSERT_TRUE(control.Draw());
    const char* inOrder[] = {"Pre", "Post", "09:20:00", "Chlg", "Stage"};
    for (int i = 0; i < 5; ++i)
    {
        // Subtitles and set labels are both indexed by the place in time order, so the two must
        // stay in step for a label to name the right trace.
        EXPECT_EQ(control.Strap().title.Subtitle(i), inOrder[i]);
        EXPECT_EQ(Volume()->GetSetLabel(i), inOrder[i]);
    }
}

TEST_F(StrapControl, EffortFromABlobKeepsItsMarksAndABadBlobIsRefused)
{
    QVXStrapGraphEffort effort = StrapSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0);
    std::vector<uint8_t> blob = StrapSynthetic::TraceBlob(effort);
    // The effort was made as KindMeasured, whose colours start at 6, yet the pre colour comes
    // back. The kind is taken from the call and not from the effort the blob was made of.
    EXPECT_EQ(control.AddEffort(QVXOleDateTime(2026, 3, 12, 9, 0, 0), 2, blob), QVXPalette::PreColor);
    const QVXStrapSourceData& held = control.Strap().Efforts().GetItemAs(0)->GetStrapSourceData();
    EXPECT_EQ(held.GetClosedShutterStartIndex(), effort.GetStrapSourceData().GetClosedShutterStartIndex());
    EXPECT_EQ(held.GetOpenPantStartIndex(), effort.GetStrapSourceData().GetOpenPantStartIndex());

    QVXCapturedReports reports;
    // Half a blob cannot be read as a trace. It is added at 9:05 so that the refusal cannot come
    // from a duplicate time.
    std::vector<uint8_t> cut(blob.begin(), blob.begin() + long(blob.size() / 2));
    EXPECT_EQ(control.AddEffort(QVXOleDateTime(2026, 3, 12, 9, 5, 0), 0, cut),
              QVXGraphEfforts::AddUnusableData);
    EXPECT_EQ(control.CountEfforts(), 1);
}

// --- Chart data ---

TEST_F(StrapControl, VolumeBeforeTheClosurePressureFromItOn)
{
    // Smallest volume 0.2 L at point 2; closure at point 4.
    QVXStrapGraphEffort effort = StrapSynthetic::MakeTrace(0, {0.5, 0.4, 0.2, 0.6, 0.3, 0.3},
                                                           {1.0, 2.0, 3.0, 4.0, -8.0, 6.0}, 4, -1, 1);
    control.AddEffort2(&effort);
    ASSERT_TRUE(control.Draw());
    auto volume = Volume();
    auto pressure = Pressure();
    const double hole = Hole();
    // Each volume is drawn less the smallest one, so 0.5 becomes 0.3 and 0.6 becomes 0.4. From the
    // closure at point 4 on, the hole value breaks the volume line, and the pressure set has its
    // holes in the points before. Both sets thus keep the same point numbers and times.
    const double expectedVolume[] = {0.3, 0.2, 0.0, 0.4, hole, hole};
    const double expectedPressure[] = {hole, hole, hole, hole, -8.0, 6.0};
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_NEAR(volume->GetYElement(QVXStrapChartData::TraceSets, k), expectedVolume[k], 1e-9) << k;
        EXPECT_EQ(pressure->GetYElement(QVXStrapChartData::PressureSets, k), expectedPressure[k]) << k;
        EXPECT_NEAR(volume->GetXElement(QVXStrapChartData::TraceSets, k), k * 0.1, 1e-9);
    }
    // Marks run across the volume range at their points' times; no open panting, no mark.
    EXPECT_NEAR(volume->GetXElement(QVXStrapChartData::ShutterCloseMarkSets, 0), 0.4, 1e-9);
    // The mark is a two-point line from -10 to 10 L, so it crosses the whole height even when the
    // axis runs to its largest maximum of 10 L.
    EXPECT_EQ(volume->GetYElement(QVXStrapChartData::ShutterCloseMarkSets, 0), -10.0);
    EXPECT_EQ(volume->GetYElement(QVXStrapChartData::ShutterCloseMarkSets, 1), 10.0);
    EXPECT_NEAR(volume->GetXElement(QVXStrapChartData::SVCStartMarkSets, 1), 0.1, 1e-9);
    EXPECT_EQ(volume->GetXElement(QVXStrapChartData::OpenPantMarkSets, 0), hole);
    // The guide falls 30 cmH2O over 3 s from the pressure at the closure.
    EXPECT_NEAR(pressure->GetXElement(QVXStrapChartData::ShutterGuideSets, 1), 3.4, 1e-9);
    EXPECT_EQ(pressure->GetYElement(QVXStrapChartData::ShutterGuideSets, 0), -8.0);
    EXPECT_EQ(pressure->GetYElement(QVXStrapChartData::ShutterGuideSets, 1), -38.0);

    // Without a closure the whole effort is pressure.
    QVXStrapGraphEffort unclosed = StrapSynthetic::MakeTrace(1, {0.5, 0.4}, {1.0, 2.0}, -1);
    control.ClearEfforts();
    control.AddEffort2(&unclosed);
    // Draw refills the same chart data objects, so the pointers taken above now show the new
    // effort.
    control.Draw();
    EXPECT_EQ(volume->GetYElement(QVXStrapChartData::TraceSets, 0), hole);
    EXPECT_EQ(pressure->GetYElement(QVXStrapChartData::PressureSets, 1), 2.0);
    EXPECT_EQ(pressure->GetXElement(QVXStrapChartData::ShutterGuideSets, 0), hole);
}

TEST_F(StrapControl, OpenPantingStopsEveryLaterGuideUntilRTClear)
{
    QVXStrapGraphEffort first = StrapSynthetic::MakeTrace(0, {0.1, 0.2, 0.3}, {0.0, -1.0, -2.0}, 1);
    QVXStrapGraphEffort panting = StrapSynthetic::MakeTrace(1, {0.1, 0.2, 0.3}, {0.0, -1.0, -2.0}, 2, 1);
    QVXStrapGraphEffort last = StrapSynthetic::MakeTrace(2, {0.1, 0.2, 0.3}, {0.0, -1.0, -2.0}, 1);
    // The minutes put the panting effort between the two others, which matters because the stop
    // passes on in drawing order.
    for (QVXStrapGraphEffort* effort : {&first, &panting, &last})
        control.AddEffort2(effort);
    control.Draw();
    auto pressure = Pressure();
    // A set's number is its base plus the effort's place in time order. The first effort is drawn
    // before the panting one and keeps its guide, while the last loses its guide without any
    // panting of its own.
    EXPECT_EQ(pressure->GetYElement(QVXStrapChartData::ShutterGuideSets + 0, 0), -1.0);
    EXPECT_EQ(pressure->GetNumPoints(QVXStrapChartData::ShutterGuideSets + 1), 0);
    EXPECT_EQ(pressure->GetNumPoints(QVXStrapChartData::ShutterGuideSets + 2), 0);
    EXPECT_NEAR(Volume()->GetXElement(QVXStrapChartData::OpenPantMarkSets + 1, 0), 0.1, 1e-9);

    control.SetDrawMode(QVX_DRAW_REALTIME);
    // RTClear lifts the stop but leaves the efforts in place, so the next Draw gives the first
    // effort its two guide points again.
    control.RTClear();
    control.SetDrawMode(QVX_DRAW_NORMAL);
    control.Draw();
    EXPECT_EQ(pressure->GetNumPoints(QVXStrapChartData::ShutterGuideSets + 0), 2);
}

TEST_F(StrapControl, AutomaticAxesFollowTheLongestAndLargestEffort)
{
    // Zero selects the automatic time axis.
    control.SetTimeMax(0);
    struct Case
    {
        double seconds;
        double excursion;
        double timeAxis;
        double volumeAxis;
    };
    // An effort longer than the 180 s cap is shown whole, not cut.
    const Case cases[] = {{200.0, 12.3, 200.0, 10.0}, {41.3, 2.2, 42.0, 3.0}, {179.2, 2.2, 180.0, 3.0}};
    // The time axis ends at the next whole second, so 41.3 gives 42. The volume axis ends at the
    // next whole litre, so 2.2 gives 3, but it stops at 10, as 12.3 shows.
    for (const Case& c : cases)
    {
        // The points are numbered 0 to 2, so a closure at 3 is never reached and the whole effort
        // is volume. Its smallest volume of 1.0 is taken off, which leaves the excursion as the
        // height.
        QVXStrapGraphEffort effort =
            StrapSynthetic::MakeTrace(0, {1.0, 1.0 + c.excursion, 1.0}, {0.0, 0.0, 0.0}, 3);
        QVXStrapSourceData& trace = effort.GetStrapSourceData();
        // Moving the last point's time alone gives the trace its length.
        trace.SetValue(CHAN_Time, 2, c.seconds);
        control.ClearEfforts();
        control.AddEffort2(&effort);
        control.Draw();
        Paint();
        EXPECT_EQ(ChartValue(QVX_CHART_XMax), c.timeAxis) << c.seconds;
        EXPECT_EQ(ChartValue(QVX_CHART_YMax), c.volumeAxis) << c.excursion;
        // With an effort the axis starts a little below the smallest volume, which is drawn at 0.
        // The empty chart starts at 0 exactly.
        EXPECT_NEAR(ChartValue(QVX_CHART_YMin), -0.1, 1e-9);
        EXPECT_EQ(ChartValue(QVX_CHART_Y2Min), -50.0);
        EXPECT_EQ(ChartValue(QVX_CHART_Y2Max), 50.0);
    }
}

TEST_F(StrapControl, InvertedVolumeAxisCrossesTheTimeAxisAtItsTopAndTitlesReadAlongTheirAxes)
{
    QVXStrapGraphEffort effort = StrapSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    control.AddEffort2(&effort);
    control.SetVolumeInverted(true);
    control.SetVolumeMax(5);
    control.SetShowAxisTitles(true);
    control.Draw();
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_YReversed), 1.0);
    // On a reversed axis the largest value lies at the bottom, so an origin at the maximum of 5 L
    // leaves the time axis there.
    EXPECT_EQ(ChartValue(QVX_CHART_YOrigin), 5.0);
    for (const char* title : {"Time (sec)", "Volume (L)", "Mouth Pressure (cmH2O)"})
        EXPECT_TRUE(HasText(title)) << title;
    EXPECT_EQ(ChartValue(QVX_CHART_YTitleRotation), 2.0);
    EXPECT_EQ(ChartValue(QVX_CHART_Y2TitleRotation), 3.0);
}

TEST_F(StrapControl, EmptyChartAndSamplePreview)
{
    // Until Draw is first called the control paints a sample picture with this many subgraphs.
    control.SetSampleSubgraphCount(4);
    Paint();
    EXPECT_EQ(control.Strap().subgraphCount, 4);

    control.SetTimeMax(0);
    control.SetPressureMax(40);
    // Draw returns false because there are no efforts, but it still ends the sample picture, so
    // the next painting shows the empty chart with no subgraphs.
    EXPECT_FALSE(control.Draw());
    Paint();
    EXPECT_EQ(control.Strap().subgraphCount, 0);
    // Without data the automatic axes end at 6 s and 6 L. Fixed maxima are used as they stand even
    // when the chart is empty, as the last checks show.
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 6.0);
    EXPECT_EQ(ChartValue(QVX_CHART_YMin), 0.0);
    EXPECT_EQ(ChartValue(QVX_CHART_YMax), 6.0);
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Min), -40.0);
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Max), 40.0);
    control.SetTimeMax(20);
    control.SetVolumeMax(4);
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 20.0);
    EXPECT_EQ(ChartValue(QVX_CHART_YMax), 4.0);
}

TEST_F(StrapControl, AnEmptyChartFillsItsPaneWhateverTheMontagesProportion)
{
    // A pane a little narrower than the square its montage would keep.
    control.setProperty("TargetAspectRatio", 1.0f);
    EXPECT_FALSE(control.Draw());
    Paint(450, 500);
    EXPECT_EQ(control.Strap().subgraphCount, 0);
    // A subgraph count of 0 still leaves one rectangle, the cell of the empty chart.
    ASSERT_EQ(control.Strap().subgraphRects.size(), 1u);
    const QRect cell = control.Strap().subgraphRects.front();
    EXPECT_LE(cell.top(), 1);
    // A square cell could be at most 450 pixels high here, so a bottom edge at 497 or below proves
    // that the proportion was not applied.
    EXPECT_GE(cell.bottom(), 497);
    EXPECT_LE(cell.left(), 1);
    EXPECT_GE(cell.right(), 447);
}

TEST_F(StrapControl, ResetStateKeepsTheEfforts)
{
    QVXStrapGraphEffort effort = StrapSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    control.AddEffort2(&effort);
    control.SetPressureMax(90);
    // Only the properties go back to their defaults; the efforts are data and stay.
    control.ResetState();
    EXPECT_EQ(control.CountEfforts(), 1);
    EXPECT_EQ(control.GetPressureMax(), 50);
}

// --- Menu ---

TEST_F(StrapControl, CopyPointsOnlyOverAnEffortAndRelativeToItsSmallestVolume)
{
    // Finds the command by the number stored in the action, so the test does not depend on the
    // caption.
    auto hasCopyPoints = [](QMenu& menu)
    {
        auto actions = menu.actions();
        return std::any_of(actions.begin(), actions.end(),
                           [](QAction* a) { return a->data().toInt() == QVX_CMD_COPY_POINTS_FIRST; });
    };
    // The subgraph rectangles are read right after this, so the control has to be painted first.
    // What it shows here is the sample picture, which offers no points to copy.
    Paint();
    std::unique_ptr<QMenu> before(control.BuildContextMenu(control.Strap().subgraphRects.at(0).center()));
    EXPECT_FALSE(hasCopyPoints(*before));

    QVXStrapGraphEffort effort = StrapSynthetic::MakeTrace(0, {0.5, 0.2, 0.7}, {0.0, 0.0, 0.0}, 3);
    control.AddEffort2(&effort);
    control.Draw();
    Paint();
    const QPoint centre = control.Strap().subgraphRects.at(0).center();
    std::unique_ptr<QMenu> outside(control.BuildContextMenu(QPoint(-5, -5)));
    EXPECT_FALSE(hasCopyPoints(*outside));
    // The menu is built on request and belongs to the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> over(control.BuildContextMenu(centre));
    EXPECT_TRUE(hasCopyPoints(*over));
    ASSERT_NE(control.ContextEffortAt(centre), nullptr);
    // This call takes no position, so the effort under the pointer has to be looked up before it.
    const std::string text = control.ContextPointsText();
    // Points are numbered from 0. Point 1 lies at 0.1 s and holds the smallest volume, 0.2 L, so
    // its volume is written as 0.000.
    EXPECT_NE(text.find(" 1\t0.100\t0.000\t0.000\t"), std::string::npos) << text;
}

TEST_F(StrapControl, WithGraphTypeChangesAllowedARightClickShowsNoMenu)
{
    control.resize(300, 200);
    control.SetAllowGraphTypeChanges(true);
    bool menuShown = false;
    // A menu that opened would run its own event loop and hold up the test. The timer would fire
    // inside that loop, note the popup and close it, so the test fails instead of hanging.
    QTimer::singleShot(0,
                       [&]
                       {
                           if (QWidget* popup = QApplication::activePopupWidget())
                           {
                               menuShown = true;
                               popup->close();
                           }
                       });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), control.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&control, &event);
    // Without a menu the timer is still waiting. It has to fire here, because it refers to a local
    // variable of this test.
    QApplication::processEvents();
    EXPECT_FALSE(menuShown);
}

// --- Server ---

TEST_F(StrapControl, FilterChangeReloadsOnlyOnceAVisitWasLoaded)
{
    FilteredEffortsServer server;
    server.testType = PF_TEST_TYPE_StrapTGV;
    server.hasVisitData = 0;
    QVXStrapGraphEffort effort = StrapSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    server.Add(effort.GetEffortTime(), QVXPFEffort::KindPre, StrapSynthetic::TraceBlob(effort));

    control.AttachCalcObject(&server);
    // Before a visit is loaded the new filter is only remembered, and the server is not asked.
    control.SetPreFilter(true);
    EXPECT_EQ(server.filterCalls, 0);
    // The first load asks the server once and already passes the filter set before it. From then
    // on each filter change asks again.
    control.OnVisitChange();
    EXPECT_EQ(server.filterCalls, 1);
    EXPECT_EQ(server.lastFilter, (std::vector<int32_t>{PF_TEST_TYPE_StrapTGV, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(control.CountEfforts(), 1);
    EXPECT_FALSE(control.Strap().sampleMode);
    control.SetChlgFilter(true);
    EXPECT_EQ(server.filterCalls, 2);
    // The server is local to the test while the control belongs to the fixture and outlives it, so
    // the control must let go of the server first.
    control.DetachCalcObject();
}

// --- Real time ---

TEST_F(StrapControl, LiveTimeAxisGrowsOnlyPastItsEnd)
{
    control.SetTimeMax(0);
    GoLive();
    EXPECT_EQ(Live().timeAxisMax, 30.0);
    // The axis starts at 30 s. A sample at exactly 30.0 still fits, and only 30.1 adds a step of 5
    // s.
    const std::pair<double, double> steps[] = {{29.9, 30.0}, {30.0, 30.0}, {30.1, 35.0}};
    for (const auto& [time, axis] : steps)
    {
        control.RTAddPoint(time, 0.0, 0.0);
        EXPECT_EQ(Live().timeAxisMax, axis) << time;
    }
}

// With its fixed 60 s axis the live graph widens in the same 5 s steps as
// an automatic one once the patient breathes past it, and a point past the
// old end is drawn at once, not held for a repaint that never comes.
TEST_F(StrapControl, AFixedLiveTimeAxisWidensPastItsEnd)
{
    ASSERT_EQ(control.GetTimeMax(), 60);
    GoLive();
    EXPECT_EQ(Live().timeAxisMax, 60.0);
    for (double time = 0.0; time <= 72.0; time += 0.5)
        control.RTAddPoint(time, 0.2 * std::sin(time), 0.0);
    // Samples up to 72 s take the axis from 60 through 65 and 70 to 75.
    EXPECT_EQ(Live().timeAxisMax, 75.0);
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 75.0);
}

// A review graph with a fixed axis shows an effort longer than it whole,
// past the automatic axis's 180 s cap too.
TEST_F(StrapControl, AFixedReviewTimeAxisShowsALongerEffortWhole)
{
    ASSERT_EQ(control.GetTimeMax(), 60);
    struct Case
    {
        double seconds;
        double timeAxis;
    };
    // An effort of 41.3 s fits the fixed 60 s and leaves it alone. Longer ones end the axis at the
    // next whole second, so 95.2 gives 96 and 240.5 gives 241.
    const Case cases[] = {{41.3, 60.0}, {95.2, 96.0}, {240.5, 241.0}};
    for (const Case& c : cases)
    {
        QVXStrapGraphEffort effort = StrapSynthetic::MakeTrace(0, {1.0, 1.5, 1.0}, {0.0, 0.0, 0.0}, 3);
        effort.GetStrapSourceData().SetValue(CHAN_Time, 2, c.seconds);
        control.ClearEfforts();
        control.AddEffort2(&effort);
        control.Draw();
        Paint();
        EXPECT_EQ(ChartValue(QVX_CHART_XMax), c.timeAxis) << c.seconds;
    }
}

TEST_F(StrapControl, LiveVolumeStartsAtSixtyPerCentAndIsLiftedInWholeLitres)
{
    control.SetTimeMax(0);
    GoLive();
    // The automatic live volume axis starts at 2 L, and the first sample is drawn at 60 per cent
    // of it, 1.2 L.
    EXPECT_EQ(Live().volumeAxisMax, 2.0);
    control.RTAddPoint(0.0, 0.0, 0.0);
    EXPECT_NEAR(LastLiveVolume(), 1.2, 1e-9);
    control.RTAddPoint(0.1, -1.5, 0.0); // drawn at -0.3 L: one litre lifts it
    // The offset of 1.2 L puts -1.5 at -0.3, so one litre is added and the offset becomes 2.2 L.
    // The new sample then lies at 0.7 L, and the axis has to grow to 3 L.
    EXPECT_EQ(Live().volumeOffsetML, 2200);
    EXPECT_EQ(Live().volumeAxisMax, 3.0);
    EXPECT_NEAR(LastLiveVolume(), 0.7, 1e-9);
    // The offset applies to the whole trace, so the point drawn earlier at 1.2 L moves up as well.
    EXPECT_NEAR(Volume()->GetYElement(QVXStrapChartData::TraceSets, 0), 2.2, 1e-9);
}

TEST_F(StrapControl, LiveStartVolumeAndFixedVolumeAxis)
{
    // The start volume is in millilitres, so a sample of 0 is drawn at 2.5 L. It takes the place
    // of the 60 per cent rule.
    control.SetStartVolume(2500);
    GoLive();
    control.RTAddPoint(0.0, 0.0, 0.0);
    EXPECT_NEAR(LastLiveVolume(), 2.5, 1e-9);
    control.RTAddPoint(0.1, -3.0, 0.0); // at -0.5 L: a start volume never lifts the trace
    EXPECT_NEAR(LastLiveVolume(), -0.5, 1e-9);
    // The offset is still at its first value, 60 per cent of 2 L, and plays no part while a start
    // volume is set.
    EXPECT_EQ(Live().volumeOffsetML, 1200);

    control.SetStartVolume(0);
    control.SetVolumeMax(4);
    // With no start volume the 60 per cent rule is back, now on the fixed axis: 0.6 times 4 L is
    // 2.4 L.
    control.RTClear();
    control.RTAddPoint(0.0, 0.0, 0.0);
    EXPECT_NEAR(LastLiveVolume(), 2.4, 1e-9);
    control.RTAddPoint(0.1, 3.0, 0.0);
    // The sample lies at 2.4 + 3.0 = 5.4 L, but a fixed volume axis does not grow. This differs
    // from the fixed time axis, which widens.
    EXPECT_EQ(Live().volumeAxisMax, 4.0);
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_YMax), 4.0);
}

TEST_F(StrapControl, AfterTheClosureOnlyPressureIsDrawnAndItsAxisGrows)
{
    GoLive();
    control.RTAddPoint(0.0, 0.2, -3.0);
    // The mark works from the next sample on. Point 0 came before it and stays volume, while point
    // 1 is drawn as pressure only.
    control.RTMarkCloseShutter();
    control.RTAddPoint(0.1, 0.4, 51.0);
    auto volume = Volume();
    auto pressure = Pressure();
    EXPECT_EQ(volume->GetYElement(QVXStrapChartData::TraceSets, 1), Hole());
    EXPECT_EQ(pressure->GetYElement(QVXStrapChartData::PressureSets, 0), Hole());
    EXPECT_EQ(pressure->GetYElement(QVXStrapChartData::PressureSets, 1), 51.0);
    // 51 does not fit the axis of 50, so it grows to 100, and to -100 at the other end.
    EXPECT_EQ(Live().pressureAxisMax, 100.0);
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Max), 100.0);
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Min), -100.0);
}

TEST_F(StrapControl, PressureGuideOnlyWithoutOpenPanting)
{
    GoLive();
    control.RTAddPoint(4.0, 0.2, -3.0);
    // A mark takes the newest sample as its place. The guide thus starts at 4 s and -3 cmH2O and
    // ends 3 s later and 30 cmH2O lower, at 7 s and -33.
    control.RTMarkCloseShutter();
    auto pressure = Pressure();
    EXPECT_TRUE(pressure->IsShown(QVXStrapChartData::ShutterGuideSets));
    EXPECT_EQ(pressure->GetXElement(QVXStrapChartData::ShutterGuideSets, 0), 4.0);
    EXPECT_EQ(pressure->GetYElement(QVXStrapChartData::ShutterGuideSets, 0), -3.0);
    EXPECT_EQ(pressure->GetXElement(QVXStrapChartData::ShutterGuideSets, 1), 7.0);
    EXPECT_EQ(pressure->GetYElement(QVXStrapChartData::ShutterGuideSets, 1), -33.0);
    EXPECT_EQ(Volume()->GetXElement(QVXStrapChartData::ShutterCloseMarkSets, 1), 4.0);

    control.RTClear();
    EXPECT_FALSE(pressure->IsShown(QVXStrapChartData::ShutterGuideSets));
    control.RTAddPoint(1.0, 0.2, 0.0);
    // Open panting before the closure is what keeps the guide hidden this time. The three marks
    // themselves are still shown, each at the time of the sample before it.
    control.RTMarkOpenPantStart();
    control.RTAddPoint(2.0, 0.2, 0.0);
    control.RTMarkSVCStart();
    control.RTMarkCloseShutter();
    EXPECT_FALSE(pressure->IsShown(QVXStrapChartData::ShutterGuideSets));
    for (auto [set, time] : {std::pair{QVXStrapChartData::OpenPantMarkSets, 1.0},
                             std::pair{QVXStrapChartData::SVCStartMarkSets, 2.0},
                             std::pair{QVXStrapChartData::ShutterCloseMarkSets, 2.0}})
    {
        EXPECT_TRUE(Volume()->IsShown(set)) << set;
        EXPECT_EQ(Volume()->GetXElement(set, 0), time) << set;
    }
}

TEST_F(StrapControl, EachLiveSampleIsOneSegmentUntilAnAxisGrows)
{
    control.SetTimeMax(0);
    GoLive();
    // Going live may already have repainted the graph, so repaints are counted from here.
    const int repaints = control.LiveFullRepaints();
    // The samples stay within 0.2 L of the 1.2 L start and end at 0.4 s, so neither the 2 L nor
    // the 30 s axis has to grow.
    for (int k = 1; k <= 40; ++k)
        control.RTAddPoint(k * 0.01, 0.2 * std::sin(k * 0.1), 0.0);
    EXPECT_EQ(control.LiveSegments(), 40);
    EXPECT_EQ(control.LiveFullRepaints(), repaints);
    control.RTAddPoint(0.41, 1.5, 0.0); // 2.7 L on a 2 L axis
    EXPECT_EQ(Live().volumeAxisMax, 3.0);
    EXPECT_EQ(control.LiveFullRepaints(), repaints + 1);
    // The sample that makes an axis grow is drawn by the full repaint and not as a segment of its
    // own, so the count stays at 40.
    EXPECT_EQ(control.LiveSegments(), 40);
}

TEST_F(StrapControl, LivePointsOutsideRealTimeAreReportedAndKeptAndBadNumbersBreakTheLine)
{
    QVXCapturedReports reports;
    control.RTAddPoint(0.0, 0.1, 0.0);
    control.RTAddPoint(0.1, 0.2, 0.0);
    // One report for each sample, naming the mode the control is in. The samples are stored all
    // the same, so the last point is number 1.
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid draw mode: 0.", "Invalid draw mode: 0."}));
    EXPECT_EQ(Volume()->GetLastPoint(QVXStrapChartData::TraceSets), 1);

    GoLive();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    control.RTAddPoint(0.0, 0.1, 0.0);
    control.RTAddPoint(nan, nan, std::numeric_limits<double>::infinity());
    control.RTAddPoint(0.2, 0.1, 0.0);
    // A number that is not finite is stored as a hole. It keeps its place in the set, so the
    // sample after it is point 2 and the line breaks between its neighbours.
    EXPECT_EQ(Volume()->GetYElement(QVXStrapChartData::TraceSets, 1), Hole());
    EXPECT_EQ(Volume()->GetLastPoint(QVXStrapChartData::TraceSets), 2);
    control.repaint();
}

TEST_F(StrapControl, RealTimeModeSwitchesDisplayOptionsOffAndPaintsNoPicture)
{
    control.SetShowTitle(true);
    control.SetMaintainDataAspectRatio(true);
    // The mode comes after the options because switching to it is what turns them off. The
    // subtitle is on by default and goes off too.
    control.SetDrawMode(QVX_DRAW_REALTIME);
    EXPECT_FALSE(control.GetShowTitle());
    EXPECT_FALSE(control.GetShowSubtitle());
    EXPECT_FALSE(control.GetMaintainDataAspectRatio());
    EXPECT_EQ(control.Strap().title.Title(), "Testing");
    EXPECT_TRUE(control.IsRealTimePictureShown());
    EXPECT_EQ(control.Strap().palette.GetStyle(QVXStrapChartData::TraceSets).colour, 0x000000u);

    // The clipboard's picture of a live control is empty.
    QVXGraphImage image = control.MakeImage(QSize(200, 100));
    EXPECT_EQ(image.png.pixel(100, 50), QColor(Qt::white).rgb());
    EXPECT_EQ(image.png.pixel(20, 80), QColor(Qt::white).rgb());
}
} // namespace
