/*
 * Tests the two forced-oscillation graphs, coherence with room for one effort and impedance with
 * room for eight. Synthetic efforts go in through AddEffort2, Draw turns them into chart data, and
 * Paint settles the axes and records the text and lines. The tests therefore read data sets after
 * Draw, but axis limits and texts after Paint.
 */
#include "QVXFOTCtrl.h"
#include "QVXFOTImpedanceCtrl.h"

#include "FOTSyntheticEfforts.h"
#include "QVXControlTestFixture.h"
#include "QVXGraphEfforts.h"
#include "QVXGraphFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using FOTSynthetic::MakeEffort;

// Copies the x or y values of one data set. The last index is included in the loop, and an empty
// set, with a last index of -1, gives an empty vector.
std::vector<double> Values(const QVXChartDataPtr& data, int set, bool x)
{
    std::vector<double> values;
    for (int point = 0; point <= data->GetLastPoint(set); ++point)
        values.push_back(x ? data->GetXElement(set, point) : data->GetYElement(set, point));
    return values;
}

class FOTCoherence : public QVXControlTest<QVXFOTCtrl>
{
protected:
    double ChartValue(int property) { return control.Fot().chart.GetValue(property).toDouble(); }
};

class FOTImpedance : public QVXControlTest<QVXFOTImpedanceCtrl>
{
protected:
    QVXFOTImpedanceModel& Model() { return control.Impedance(); }
    double ChartValue(int property) { return Model().chart.GetValue(property).toDouble(); }
    double Hole() { return Model().Resistance()->GetHole(); }
    // Works on its own copy, so the colour index that the control writes into the effort is lost;
    // tests that need it call AddEffort2 on their own variable.
    int32_t Add(QVXFOTEffort effort) { return control.AddEffort2(&effort); }
    // Paints first so that the limits belong to the current settings. The order is frequency,
    // resistance on the Y axis, reactance on the Y2 axis, each minimum before maximum.
    std::vector<double> Axes()
    {
        Paint();
        return {ChartValue(QVX_CHART_XMin), ChartValue(QVX_CHART_XMax),  ChartValue(QVX_CHART_YMin),
                ChartValue(QVX_CHART_YMax), ChartValue(QVX_CHART_Y2Min), ChartValue(QVX_CHART_Y2Max)};
    }
};

// --- Properties ---

TEST(FOTControls, OutOfRangePropertiesTakeTheirFallbacks)
{
    // This test has no fixture, so the QApplication is fetched by hand before the two controls are
    // built.
    QApplication& application = FVCTestApp();
    (void)application;
    QVXFOTCtrl coherence;
    QVXFOTImpedanceCtrl impedance;
    struct Case
    {
        QVXGraphControl* control;
        const char* name;
        QVariant value;
        QVariant stored;
    };
    // The fallback is a fixed value, not the nearest limit: a ReactanceMax of -21 becomes 20, and
    // a ReactanceMin of 21 becomes -20.
    const Case cases[] = {
        {&coherence, "TimeLabelsEvery", short(11), short(1)},
        {&coherence, "TimeLabelsEvery", short(10), short(10)},
        {&coherence, "VolumeLabelsEvery", short(6), short(1)},
        {&coherence, "SampleSubgraphCount", short(3), short(1)},
        {&coherence, "TargetAspectRatio", 0.7f, 1.0f},
        {&impedance, "ResistanceMax", short(25), short(20)},
        {&impedance, "ResistanceMin", short(-25), short(-20)},
        {&impedance, "ResistanceMin", short(15), short(15)},
        {&impedance, "ReactanceMax", short(-21), short(20)},
        {&impedance, "ReactanceMin", short(21), short(-20)},
        {&impedance, "FreqLabelsEvery", short(11), short(1)},
        {&impedance, "ReactanceLabelsEvery", short(6), short(1)},
        {&impedance, "SampleSubgraphCount", short(9), short(1)},
        {&impedance, "SampleSubgraphCount", short(8), short(8)},
    };
    for (const Case& c : cases)
    {
        // Qt returns true here only for a declared property, so a misspelt name stops the test
        // instead of quietly creating a dynamic property.
        ASSERT_TRUE(c.control->setProperty(c.name, c.value)) << c.name;
        EXPECT_EQ(c.control->property(c.name), c.stored) << c.name << " " << c.value.toString().toStdString();
    }
    for (QVXGraphControl* control :
         {static_cast<QVXGraphControl*>(&coherence), static_cast<QVXGraphControl*>(&impedance)})
    {
        // Writing true from outside has no effect, since no calculation object is attached.
        control->setProperty("CalcObjectAttached", true);
        EXPECT_FALSE(control->GetCalcObjectAttached());
    }
    for (const char* name : {"LUMAPLOTPF.LumaplotFOTCtrl.1", "LumaplotFOTImpedance"})
        EXPECT_NE(QVXGraphFactory::Create(QString::fromLatin1(name)), nullptr) << name;
}

// --- Efforts ---

TEST_F(FOTCoherence, HoldsOneEffortAndTakesNoRawData)
{
    QVXFOTEffort first = MakeEffort(QVXPFEffort::KindMeasured, 9, 0);
    QVXFOTEffort second = MakeEffort(QVXPFEffort::KindMeasured, 9, 1);
    // An accepted effort returns its colour index, and the first measured one gets 6. The refused
    // second effort keeps its index of -1.
    EXPECT_EQ(control.AddEffort2(&first), 6);
    EXPECT_EQ(control.AddEffort2(&second), QVXGraphEfforts::AddFull);
    EXPECT_EQ(second.GetGraphColorIndex(), -1);
    EXPECT_EQ(control.CountEfforts(), 1);
    // The minute tells the two efforts apart: 0 shows that the first one stayed.
    EXPECT_EQ(control.Fot().Efforts().GetItemAs(0)->GetEffortTime().GetMinute(), 0);
    // The raw-data overload returns 1 but stores nothing, as the unchanged count shows.
    EXPECT_EQ(control.AddEffort(QVXOleDateTime(2026, 3, 12, 10, 0, 0), 0, {1, 2, 3}), 1);
    EXPECT_EQ(control.CountEfforts(), 1);
}

TEST_F(FOTImpedance, EffortsInTimeOrderWithTheirColoursAndANinthIsRefused)
{
    EXPECT_EQ(Add(MakeEffort(QVXPFEffort::KindMeasured, 10, 0)), 6);
    // Colours follow the order of adding, not of time: the 9:00 effort comes second and takes 7,
    // though it is sorted before the 10:00 one.
    EXPECT_EQ(Add(MakeEffort(QVXPFEffort::KindMeasured, 9, 0)), 7);
    QVXFOTEffort post = MakeEffort(QVXPFEffort::KindPost, 11, 0);
    EXPECT_EQ(control.AddEffort2(&post), QVXPalette::PostColor);
    EXPECT_EQ(post.GetGraphColor(), QVXPalette::GetColor(QVXPalette::PostColor));
    std::vector<int> hours;
    for (int i = 0; i < control.CountEfforts(); ++i)
        hours.push_back(Model().Efforts().GetItemAs(i)->GetEffortTime().GetHour());
    EXPECT_EQ(hours, (std::vector<int>{9, 10, 11}));

    // A second effort at 10:00 is refused; the colour it took stays taken.
    EXPECT_EQ(Add(MakeEffort(QVXPFEffort::KindMeasured, 10, 0)), QVXGraphEfforts::AddDuplicateTime);
    EXPECT_TRUE(Model().palette.IsInUse(8));
    QVXFOTEffort given = MakeEffort(QVXPFEffort::KindMeasured, 12, 0);
    // An index set beforehand is kept if it is free; the next effort asks for the same 2 and is
    // refused.
    given.SetGraphColorIndex(2);
    EXPECT_EQ(control.AddEffort2(&given), 2);
    QVXFOTEffort taken = MakeEffort(QVXPFEffort::KindMeasured, 12, 1);
    taken.SetGraphColorIndex(2);
    EXPECT_EQ(control.AddEffort2(&taken), QVXGraphEfforts::AddColorTaken);
    // No effort answers to 20, so the call returns false and the count stays at four: 9:00, 10:00,
    // 11:00 and 12:00.
    EXPECT_FALSE(control.RemoveEffort(20));
    EXPECT_EQ(control.CountEfforts(), 4);

    // Four more make eight, which also shows that the refused efforts took up no room.
    for (int minute = 1; minute <= 4; ++minute)
        EXPECT_GE(Add(MakeEffort(QVXPFEffort::KindMeasured, 13, minute)), 0);
    EXPECT_EQ(Add(MakeEffort(QVXPFEffort::KindMeasured, 14, 0)), QVXGraphEfforts::AddFull);
    EXPECT_EQ(control.CountEfforts(), 8);
}

TEST_F(FOTImpedance, DrawWithoutEffortsLeavesSampleModeAndShowsTheWholeRange)
{
    EXPECT_TRUE(Model().sampleMode);
    // Draw returns false for want of efforts, yet it still ends sample mode.
    EXPECT_FALSE(control.Draw());
    EXPECT_FALSE(Model().sampleMode);
    EXPECT_EQ(Axes(), (std::vector<double>{2, 50, -20, 20, -20, 20}));
}

// --- Coherence drawing ---

TEST_F(FOTCoherence, EveryFrequencyHasABarAgainstTheReferenceLine)
{
    FOTSynthetic::Shape shape;
    // Ten results cover 4 to 22 Hz; the remaining thirteen frequencies must still get bars, of
    // height 0.
    shape.points = 10;
    QVXFOTEffort effort = MakeEffort(QVXPFEffort::KindMeasured, 9, 0, shape);
    control.AddEffort2(&effort);
    EXPECT_TRUE(control.Draw());
    Paint();
    const std::vector<double> coherence = Values(control.Fot().Coherence(), 0, false);
    ASSERT_EQ(coherence.size(), 23u);
    // Point 22 lies at 4 + 2 * 22 = 48 Hz, the last frequency.
    EXPECT_EQ(Values(control.Fot().Coherence(), 0, true)[22], 48.0);
    // Point 9 is 22 Hz, above the 12 Hz from which the synthetic coherence stays at 0.99.
    EXPECT_NEAR(coherence[9], 0.99, 1e-12);
    for (size_t k = 10; k < 23; ++k)
        EXPECT_EQ(coherence[k], 0.0) << k;
    EXPECT_EQ(ChartValue(QVX_CHART_Type), double(QVXChart::Bar));
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Min), 0.0);
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Max), 1.0);
    EXPECT_EQ(Values(control.Fot().Reference(), 0, false), (std::vector<double>{0.95, 0.95}));
    EXPECT_EQ(control.Fot().subgraphCount, 1);
    EXPECT_FALSE(HasText("Coherance"));
    control.SetShowAxisTitles(true);
    // Texts are taken from the recorded drawing, so the new switch shows only after another paint.
    Paint();
    EXPECT_TRUE(HasText("Coherance"));
    EXPECT_TRUE(HasText("Frequency (Hz)"));
}

TEST_F(FOTCoherence, DrawModeOneDrawsNothingAndRealTimeLeavesTheTitleTesting)
{
    QVXFOTEffort effort = MakeEffort(QVXPFEffort::KindMeasured, 9, 0);
    control.AddEffort2(&effort);
    control.Draw();
    control.SetDrawMode(1);
    Paint();
    // An effort has been added and drawn, so the empty recording comes from the draw mode and not
    // from missing data.
    EXPECT_TRUE(device->Texts().empty());
    EXPECT_TRUE(device->OfKind(QVXRecordedCommand::Line).empty());

    // Switched on first, so that the false below shows that passing through real-time mode turned
    // it off.
    control.SetShowTitle(true);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.SetDrawMode(QVX_DRAW_NORMAL);
    EXPECT_EQ(control.Fot().title.Title(), QStringLiteral("Testing"));
    EXPECT_FALSE(control.GetShowTitle());
    EXPECT_FALSE(control.GetShowSubtitle());
}

TEST_F(FOTCoherence, DrawPutsBackTheReferenceLineARealTimeClearTookAway)
{
    QVXFOTEffort effort = MakeEffort(QVXPFEffort::KindMeasured, 9, 0);
    control.AddEffort2(&effort);
    control.RTClear();
    // The real-time clear empties the reference set too, so Draw has to fill it again and not just
    // the coherence.
    EXPECT_EQ(control.Fot().Reference()->GetNumPoints(0), 0);
    control.RTAddPoint(1.0, 2.0);
    control.Draw();
    EXPECT_EQ(Values(control.Fot().Reference(), 0, false), (std::vector<double>{0.95, 0.95}));
}

TEST_F(FOTCoherence, CopyPointsIsOfferedOverTheEffortOnly)
{
    QVXFOTEffort effort = MakeEffort(QVXPFEffort::KindMeasured, 9, 0);
    control.AddEffort2(&effort);
    control.Draw();
    Paint();
    // The rectangle is read after Draw and Paint, so it belongs to the drawing just made.
    const QPoint inside = control.Fot().subgraphRects[0].center();
    EXPECT_TRUE(QVXMenuCommands(control, inside).contains(QVX_CMD_COPY_POINTS_FIRST));
    EXPECT_FALSE(QVXMenuCommands(control, QPoint(-5, -5)).contains(QVX_CMD_COPY_POINTS_FIRST));
}

// --- Impedance drawing ---

TEST_F(FOTImpedance, AZeroResultLeavesAGapAndAPredictedEffortJoinsItsOwnValues)
{
    QVXFOTEffort measured = MakeEffort(QVXPFEffort::KindMeasured, 9, 0);
    QVXFOTEffort predicted = MakeEffort(QVXPFEffort::KindPredicted, 8, 0);
    // 20 Hz is point 8.
    for (QVXFOTEffort* effort : {&measured, &predicted})
    {
        // The zero has to be in the effort before it is added. Point 8 is 4 + 2 * 8 = 20 Hz.
        effort->SetVariable(QVXFOTEffort::FirstResistanceId + 8, 0.0);
        control.AddEffort2(effort);
    }
    control.Draw();
    QVXChartDataPtr resistance = Model().Resistance();
    // The predicted effort was earlier: slot 0.
    EXPECT_EQ(resistance->GetXElement(0, 8), 20.0);
    EXPECT_EQ(resistance->GetYElement(0, 8), Hole());
    EXPECT_EQ(resistance->GetYElement(QVXFOTImpedanceModel::FittedSets + 0, 8), Hole());
    // The set at FittedSets plus the slot holds the effort's line. For a predicted effort it
    // carries the effort's own values, so the neighbouring point has exactly the synthetic 2.8.
    EXPECT_EQ(resistance->GetYElement(QVXFOTImpedanceModel::FittedSets + 0, 7), 2.8);
    EXPECT_EQ(resistance->GetYElement(1, 8), Hole());
    // The measured effort's line is its fit, which has a value there.
    EXPECT_NE(resistance->GetYElement(QVXFOTImpedanceModel::FittedSets + 1, 8), Hole());
    Paint();
    // 0 and 1 are the points of the two efforts, 8 and 9 their lines; set 2 belongs to a slot
    // without an effort and stays hidden.
    for (int set : {0, 1, 8, 9})
        EXPECT_TRUE(resistance->IsShown(set)) << set;
    EXPECT_FALSE(resistance->IsShown(2));
}

TEST_F(FOTImpedance, AutomaticAxesSpanTheMeasuredPointsWithinTwenty)
{
    FOTSynthetic::Shape low;
    low.resistance = 1.2;
    FOTSynthetic::Shape high;
    high.resistance = 6.7;
    high.compliance = 0.0017; // the reactance at 4 Hz: -23.5 hPa s/l
    Add(MakeEffort(QVXPFEffort::KindMeasured, 9, 0, low));
    Add(MakeEffort(QVXPFEffort::KindMeasured, 9, 1, high));
    control.Draw();
    const std::vector<double> axes = Axes();
    // The limits go outward to whole numbers, 1.2 down to 1 and 6.7 up to 7, while the reactance
    // below -20 is cut off at -20.
    EXPECT_EQ(axes[2], 1.0);
    EXPECT_EQ(axes[3], 7.0);
    EXPECT_EQ(axes[4], -20.0);

    // By hand the limits go over as they are; a minimum above the maximum
    // reaches the chart too, which then draws one step up from the minimum.
    control.SetAutoScaleResistance(false);
    control.SetResistanceMin(5);
    control.SetResistanceMax(-5);
    control.SetAutoScaleReactance(false);
    // The reactance maximum is not set by hand and stays at 20.
    control.SetReactanceMin(-3);
    EXPECT_EQ(Axes(), (std::vector<double>{2, 50, 5, 6, -3, 20}));
}

TEST_F(FOTImpedance, FrequencyGridFollowsItsLabelStepOnlyWhenOn)
{
    control.SetFreqLabelsEvery(5);
    Paint();
    // The label step of 5 is already set, but with the grid off its spacing is 0.
    EXPECT_EQ(ChartValue(QVX_CHART_XGridSpacing), 0.0);
    control.SetFreqGrid(true);
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_XGridSpacing), 5.0);
    EXPECT_EQ(ChartValue(QVX_CHART_XLabelSpacing), 5.0);
    control.SetResistanceGrid(true);
    control.SetResistanceLabelsEvery(2);
    control.SetShowAxisTitles(true);
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_YGridSpacing), 2.0);
    EXPECT_TRUE(HasText("Resistance (hPa s/l) - Solid"));
    EXPECT_TRUE(HasText("Reactance (hPa s/l) - Dashed"));
}

TEST_F(FOTImpedance, NoCellsSoNoCopyPointsAndNoDoubleClick)
{
    Add(MakeEffort(QVXPFEffort::KindMeasured, 9, 0));
    control.Draw();
    // Control and painting get the same size, so (300, 200) is the middle of the graph, where a
    // cell would be hit if there were one.
    control.resize(600, 400);
    Paint(600, 400);
    EXPECT_FALSE(QVXMenuCommands(control, QPoint(300, 200)).contains(QVX_CMD_COPY_POINTS_FIRST));
    int fired = 0;
    QObject::connect(&control, &QVXGraphControl::DblClickGraph, [&](short) { ++fired; });
    QVXDoubleClick(control, QPointF(300, 200));
    EXPECT_EQ(fired, 0);
}
} // namespace
