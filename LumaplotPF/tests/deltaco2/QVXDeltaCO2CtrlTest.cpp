/*
 * Tests the delta-CO2 control from stored properties through drawing to mouse input. Synthetic
 * efforts are added directly or fetched from a calculation server, the model turns them into curve
 * and marker series, and the tests read those series back. Mouse tests need a painted
 * single-effort view first, because pixel positions come from the layouts that painting leaves
 * behind. A dragged marker then travels from the widget to the server as phase marks and returns
 * as a recalculated effort.
 */
#include "QVXDeltaCO2Ctrl.h"

#include "FilteredEffortsServer.h"
#include "QVXBlobData.h"
#include "QVXCapturedReports.h"
#include "QVXControlTestFixture.h"
#include "QVXPFTestType.h"
#include "QVXSyntheticDeltaCO2.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
using M = QVXDeltaCO2Model;

// The helpers build on each other: ShowSingleExpirogram adds an effort and calls
// ShowSingleEffortView, whose painting makes the layout that PixelOf reads.
class DeltaCO2Control : public QVXControlTest<QVXDeltaCO2Ctrl>
{
protected:
    QVXChartDataPtr Curve() { return control.DeltaCO2().CO2VolumeData(); }
    // The widget point of a data point of the single-effort view.
    QPoint PixelOf(double x, double y)
    {
        // Takes the first subgraph's layout, so the view must have been painted before this is
        // called.
        return control.DeltaCO2().subgraphLayouts.at(0).ToPixel(1, x, y).toPoint();
    }
    // One effort alone as an expirogram, painted on screen.
    void ShowSingleExpirogram()
    {
        effort = DeltaCO2Synthetic::MakeEffort(0, 9, 0);
        ASSERT_GE(control.AddEffort2(&effort), 0);
        control.SetGraphType(1);
        control.Draw();
        ShowSingleEffortView();
    }
    // Kept apart from adding an effort, so that a test whose effort comes from a server can use it
    // too.
    void ShowSingleEffortView()
    {
        control.SetDrawMode(QVXDeltaCO2Ctrl::SingleEffortDrawMode);
        control.resize(700, 450);
        // Grabbing renders the widget without a visible window; the fixed size above keeps the
        // pixel distances of the mouse tests the same on every run.
        control.grab();
        ASSERT_FALSE(control.DeltaCO2().subgraphLayouts.empty());
    }
    // Reads the newest live point as it is stored for drawing, with the volume offset already
    // added.
    double LastVolume()
    {
        QVXChartDataPtr v = control.DeltaCO2().VolumeData();
        return v->GetYElement(0, v->GetLastPoint(0));
    }

    // Held by the fixture so that a test can still look up valley and peak indexes after the
    // effort is shown.
    QVXDeltaCO2Effort effort;
};

TEST_F(DeltaCO2Control, OutOfRangePropertiesTakeTheirDefaults)
{
    // A row holds the property, the value stored and the value expected after loading: a TimeMax
    // of 181 becomes 30. The last row is the counter-check, a GraphType of 1 that is in range and
    // stays.
    QVXExpectStoredProperties(control, {
                                           {"TimeMax", short(181), short(30)},
                                           {"VolumeMax", short(11), short(0)},
                                           {"TimeLabelsEvery", short(21), short(5)},
                                           {"VolumeLabelsEvery", short(6), short(1)},
                                           {"SampleSubgraphCount", short(9), short(1)},
                                           {"GraphType", short(2), short(0)},
                                           {"GraphType", short(1), short(1)},
                                       });
}

TEST_F(DeltaCO2Control, EffortsAreHeldInTimeOrderAndARefusedOneGivesItsColourBack)
{
    QVXDeltaCO2Effort late = DeltaCO2Synthetic::MakeEffort(0, 10, 5);
    QVXDeltaCO2Effort early = DeltaCO2Synthetic::MakeEffort(0, 10, 1);
    EXPECT_EQ(control.AddEffort2(&late), 6);
    EXPECT_EQ(control.AddEffort2(&early), 7);
    QVXDeltaCO2Effort again = DeltaCO2Synthetic::MakeEffort(0, 10, 1);
    EXPECT_EQ(control.AddEffort2(&again), QVXGraphEfforts::AddDuplicateTime);
    QVXDeltaCO2Effort next = DeltaCO2Synthetic::MakeEffort(0, 10, 9);
    // The refused duplicate used up no number: after 6 and 7 this effort gets 8, not 9.
    EXPECT_EQ(control.AddEffort2(&next), 8);
    ASSERT_TRUE(control.Draw());
    // The effort of 10:01 was added second but comes first, which moves the one of 10:05 to
    // subtitle 1.
    EXPECT_EQ(control.DeltaCO2().Efforts().GetItemAs(0)->GetEffortTime().GetMinute(), 1);
    EXPECT_EQ(control.DeltaCO2().title.Subtitle(1), QStringLiteral("10:05:00"));
}

TEST_F(DeltaCO2Control, TheExpirogramLeavesOutInspirationsAndMarksThePhases)
{
    effort = DeltaCO2Synthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0);
    control.AddEffort2(&effort);
    control.Draw();
    const QVXDeltaCO2SourceData& source = effort.GetSourceData();
    const int first = source.GetFirstTidalIndex();
    const int valley = source.GetValleyIndex(first);
    const int peak = source.GetPeakIndex(first);
    const double hole = control.DeltaCO2().Hole();
    QVXChartDataPtr curve = Curve();
    // Between two analysed expirations the inspiration is a hole but for
    // the last four samples; the expiration itself is drawn.
    EXPECT_EQ(curve->GetXElement(0, peak + 1), hole);
    EXPECT_NE(curve->GetXElement(0, source.GetValleyIndex(first + 1) - 4), hole);
    EXPECT_NE(curve->GetXElement(0, valley + 5), hole);
    EXPECT_DOUBLE_EQ(curve->GetXElement(0, valley), 0.0);
    // Phase markers of breath 0 on the curve, relative to its start.
    EXPECT_NEAR(curve->GetXElement(M::Phase2Sets, 0), 0.05, 1e-9);
    // The curve advances 0.05 a sample here, so phase 3 at eight samples past the valley lies at
    // 0.40.
    EXPECT_NEAR(curve->GetXElement(M::Phase3Sets, 0), 0.40, 1e-9);
    EXPECT_NEAR(curve->GetYElement(M::Phase4Sets, 0), 5.35, 1e-9);
    // The slope line of breath 0 lies on the plateau; the sigh has none.
    EXPECT_NEAR(curve->GetYElement(M::SlopeSets, 0), 5.25, 0.001);
    EXPECT_NEAR(curve->GetYElement(M::SlopeSets, 1), 5.35, 0.001);
    EXPECT_EQ(curve->GetYElement(M::SlopeSets, 2), hole);
    EXPECT_EQ(curve->GetNumPoints(M::SlopeSets), 12);
    EXPECT_EQ(control.DeltaCO2().phases[0][M::Phase3], valley + 8);
    EXPECT_EQ(control.DeltaCO2().title.Subtitle(0), QStringLiteral("Pre"));
}

// The slope is given and only the intercept is fitted, measured from the x of the first point
// rather than from x = 0.
TEST(DeltaCO2Model, ThePhase3InterceptFitsALineOfTheEffortsSlope)
{
    QVXDeltaCO2Model model;
    QVXChartData& curve = *model.CO2VolumeData();
    curve.SetNumPoints(0, 6);
    curve.SetXElement(0, 0, 1.0);
    // This point lies off the line on purpose. The others give 5.2 at x = 1.0; averaging this one
    // in as well would give (5.0 + 5 * 5.2) / 6 = 5.167 and miss the tolerance.
    curve.SetYElement(0, 0, 5.0);
    for (int k = 1; k < 6; ++k)
    {
        curve.SetXElement(0, k, 1.0 + 0.1 * k);
        curve.SetYElement(0, k, 5.2 + 0.8 * 0.1 * k);
    }
    EXPECT_NEAR(model.FitPhase3Intercept(0, 0, 5, 0.8), 5.2, 0.001);
    // Without a drawn first point there is no origin to measure from, and the result is 0.
    curve.SetXElement(0, 0, model.Hole());
    EXPECT_EQ(model.FitPhase3Intercept(0, 0, 5, 0.8), 0.0);
}

// A live volume is drawn at its value plus the offset. A point that would fall below zero raises
// the offset and the axis together, and a point above the axis raises the axis alone.
TEST_F(DeltaCO2Control, LiveVolumesBelowZeroLiftTheTraceAndLargeOnesGrowTheAxis)
{
    control.resize(400, 300);
    control.SetDrawMode(QVXDeltaCO2Ctrl::RealTimeDrawMode);
    control.RTClear();
    EXPECT_EQ(control.LiveState().volumeAxisMax, 2.0);
    EXPECT_EQ(control.LiveState().volumeOffsetML, 1200);
    control.RTAddPoint(0.1, -1.5, 0.0); // drawn at -0.3 L
    // The offset grew by a whole litre, from 1200 to 2200 mL, so the point moves from -0.3 to -1.5
    // + 2.2 = 0.7 L.
    EXPECT_NEAR(LastVolume(), 0.7, 1e-9);
    EXPECT_EQ(control.LiveState().volumeAxisMax, 3.0);
    EXPECT_EQ(control.LiveState().volumeOffsetML, 2200);
    control.RTAddPoint(0.2, 0.0, 6.0);
    EXPECT_NEAR(LastVolume(), 2.2, 1e-9);
    EXPECT_EQ(control.LiveState().CO2AxisMax, 6.0);

    // Clearing also takes back the raised offset: the next point is drawn at 2.3 + 1.2 = 3.5 L,
    // not at 4.5 L.
    control.RTClear();
    control.RTAddPoint(0.1, 2.3, 0.0); // 3.5 L
    EXPECT_EQ(control.LiveState().volumeAxisMax, 4.0);
    // A volume exactly at the axis maximum still fits and does not extend it.
    control.RTAddPoint(0.2, 2.8, 0.0); // 4.0 L
    EXPECT_EQ(control.LiveState().volumeAxisMax, 4.0);

    control.SetDrawMode(0);
    // Has to exist before the point is added in order to catch the message.
    QVXCapturedReports reports;
    control.RTAddPoint(0.3, 5.0, 0.0);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid draw mode: 0."}));
    // At 5.0 + 1.2 = 6.2 L the point would have raised the axis, so the unchanged 4.0 shows that
    // it was dropped.
    EXPECT_EQ(control.LiveState().volumeAxisMax, 4.0);
}

TEST_F(DeltaCO2Control, DraggingAPhaseMarkerMovesItsIndexBetweenItsNeighbours)
{
    ShowSingleExpirogram();
    const int valley = effort.GetSourceData().GetValleyIndex(effort.GetSourceData().GetFirstTidalIndex());
    QSignalSpy phases(&control, &QVXDeltaCO2Ctrl::PhasesChanged);
    QVXChartDataPtr curve = Curve();
    const double markerX = curve->GetXElement(M::Phase3Sets, 0);
    const double markerY = curve->GetYElement(M::Phase3Sets, 0);

    // Too far from every marker: nothing is taken.
    QTest::mousePress(&control, Qt::LeftButton, {}, PixelOf(markerX, markerY - 0.06));
    EXPECT_EQ(control.DraggedPhase(), -1);
    QTest::mouseRelease(&control, Qt::LeftButton, {}, PixelOf(markerX, markerY - 0.06));
    // The release reports the phases even though no marker was taken, so the report of the real
    // drag below is the second one, at index 1.
    ASSERT_EQ(phases.count(), 1);

    QTest::mousePress(&control, Qt::LeftButton, {}, PixelOf(markerX, markerY));
    EXPECT_EQ(control.DraggedPhase(), int(M::Phase3));
    EXPECT_EQ(control.DraggedBreath(), 0);
    // Dragged far past the phase-4 marker, it stops short of it.
    QTest::mouseMove(&control, PixelOf(markerX + 1.0, markerY));
    EXPECT_LE(curve->GetXElement(M::Phase3Sets, 0), curve->GetXElement(M::Phase4Sets, 0));
    const double target = curve->GetXElement(0, valley + 6);
    // The place of the release decides, not the farthest point of the drag: the index ends at
    // valley + 6.
    QTest::mouseRelease(&control, Qt::LeftButton, {}, PixelOf(target, markerY));
    // Press, move and release together add a single report; moving alone sends none.
    ASSERT_EQ(phases.count(), 2);
    // The first three arguments are the phase 2, 3 and 4 indexes of breath 0; only the middle one
    // has changed, from valley + 8.
    const QList<QVariant> indexes = phases.at(1);
    EXPECT_EQ(indexes.at(1).toInt(), valley + 6);
    EXPECT_EQ(indexes.at(0).toInt(), valley + 1);
    EXPECT_EQ(indexes.at(2).toInt(), valley + 10);
    EXPECT_EQ(control.DraggedPhase(), -1);
}

// A server holding one delta-CO2 effort that takes moved phase marks and
// calculates the effort again, as the calculation server does.
class RecalculatingServer : public FilteredEffortsServer
{
public:
    explicit RecalculatingServer(const QVXDeltaCO2Effort& effort) : held(effort)
    {
        // Must name the same variable whose value Publish puts last into the entry.
        valueVariable = QVXDeltaCO2Effort::DPhase3;
        Publish();
    }
    HRESULT SetFilteredEffortPhaseMarks(int32_t testType, int32_t index,
                                        const std::vector<int16_t>& marks) override
    {
        // Recorded before the checks, so a test can see what was sent even when it is refused.
        received = marks;
        std::array<int16_t, QVXDeltaCO2SourceData::PHASE_MARK_COUNT> taken{};
        // The count must match exactly, since the copy below writes into an array of fixed size.
        if (testType != PF_TEST_TYPE_DeltaCO2 || index != 0 || marks.size() != taken.size())
            return DISP_E_EXCEPTION;
        std::copy(marks.begin(), marks.end(), taken.begin());
        if (!held.GetSourceData().SetPhaseMarks(taken))
            return DISP_E_EXCEPTION;
        // Calculating comes before publishing, because the entry carries the new slope along with
        // the marks.
        held.Calculate(nullptr);
        Publish();
        return S_OK;
    }

    QVXDeltaCO2Effort held;
    std::vector<int16_t> received;

private:
    // Replaces the whole list with one entry built from the held effort, so a client that reads
    // again sees the current marks and slope.
    void Publish()
    {
        QVXBlobData blob;
        held.GetSourceData().ToBlob(blob);
        efforts = {{held.GetEffortTime(),
                    held.GetEffortTypeID(),
                    std::vector<uint8_t>(blob.Lock(), blob.Lock() + blob.GetLength()),
                    {},
                    held.GetVariable(QVXDeltaCO2Effort::DPhase3)}};
    }
};

TEST_F(DeltaCO2Control, ADraggedMarkIsCalculatedAgainByTheServerAndShownAsItHasIt)
{
    RecalculatingServer server(DeltaCO2Synthetic::MakeEffort(0, 9, 0));
    const double slopeBefore = server.held.GetVariable(QVXDeltaCO2Effort::DPhase3);
    control.SetGraphType(1);
    control.AttachCalcObject(&server);
    ASSERT_EQ(control.CountEfforts(), 1);
    ShowSingleEffortView();
    // Refers into the server's own effort, so it shows the marks the server takes later in the
    // test.
    const QVXDeltaCO2SourceData& source = server.held.GetSourceData();
    const int valley = source.GetValleyIndex(source.GetFirstTidalIndex());
    QSignalSpy phases(&control, &QVXDeltaCO2Ctrl::PhasesChanged);

    // Breath 1's phase-3 marker dragged back into the dead-space gas.
    QVXChartDataPtr curve = Curve();
    const double markerY = curve->GetYElement(M::Phase3Sets, 0);
    QTest::mousePress(&control, Qt::LeftButton, {}, PixelOf(curve->GetXElement(M::Phase3Sets, 0), markerY));
    ASSERT_EQ(control.DraggedPhase(), int(M::Phase3));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, PixelOf(curve->GetXElement(0, valley + 2), markerY));

    // All marks are sent, not only the moved one; the first three are phases 2, 3 and 4 of breath
    // 0.
    ASSERT_EQ(server.received.size(), 15u);
    EXPECT_EQ(server.received[0], valley + 1);
    EXPECT_EQ(server.received[1], valley + 2);
    EXPECT_EQ(server.received[2], valley + 10);
    EXPECT_EQ(source.GetPhase3Starts()[0], valley + 2);
    // The graph holds the effort as the server calculated it again.
    const double slopeAfter = server.held.GetVariable(QVXDeltaCO2Effort::DPhase3);
    EXPECT_NE(slopeAfter, slopeBefore);
    ASSERT_EQ(control.CountEfforts(), 1);
    const QVXDeltaCO2Effort& shown = *control.DeltaCO2().Efforts().GetItemAs(0);
    EXPECT_EQ(shown.GetVariable(QVXDeltaCO2Effort::DPhase3), slopeAfter);
    EXPECT_EQ(shown.GetSourceData().GetPhase3Starts()[0], valley + 2);
    EXPECT_EQ(curve->GetXElement(M::Phase3Sets, 0), curve->GetXElement(0, valley + 2));
    ASSERT_EQ(phases.count(), 1);
    EXPECT_EQ(phases.at(0).at(1).toInt(), valley + 2);

    // A press and release that moves nothing sends nothing.
    server.received.clear();
    const QPoint marker = PixelOf(curve->GetXElement(M::Phase3Sets, 0), curve->GetYElement(M::Phase3Sets, 0));
    QTest::mousePress(&control, Qt::LeftButton, {}, marker);
    EXPECT_EQ(control.DraggedPhase(), int(M::Phase3));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, marker);
    EXPECT_TRUE(server.received.empty());
    // The release still emits its signal, although the server is not asked to calculate.
    EXPECT_EQ(phases.count(), 2);
    // The server is local to this test and is destroyed before the fixture's control, so the
    // control has to let go of it here.
    control.DetachCalcObject();
}

TEST_F(DeltaCO2Control, OutsideTheSingleExpirogramTheMouseDragsNothing)
{
    ShowSingleExpirogram();
    QSignalSpy phases(&control, &QVXDeltaCO2Ctrl::PhasesChanged);
    QSignalSpy downs(&control, &QVXGraphControl::MouseDown);
    // Worked out while the expirogram is still shown; the graph type changes only afterwards, so
    // the click lands where a marker was.
    const QPoint marker =
        PixelOf(Curve()->GetXElement(M::Phase3Sets, 0), Curve()->GetYElement(M::Phase3Sets, 0));
    control.SetGraphType(0);
    QTest::mousePress(&control, Qt::LeftButton, {}, marker);
    QTest::mouseRelease(&control, Qt::LeftButton, {}, marker);
    // Unlike a missed click in the expirogram, the release reports nothing here.
    EXPECT_EQ(phases.count(), 0);
    EXPECT_EQ(downs.count(), 0);
}
} // namespace
