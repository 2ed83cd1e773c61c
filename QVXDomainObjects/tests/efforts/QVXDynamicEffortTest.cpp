/*
 * Checks breathing mechanics computed from traces whose compliance and resistance are known
 * beforehand. A recording is filled with synthetic breaths, Calculate closes its window, and
 * ComputeVariables then derives rate, volume, compliance and resistances from the breaths between
 * volume peaks. ComputeCrossTestVariables comes last, because it divides the dynamic compliance by
 * a static one found in the visit. The final test follows the same ratio through the best-of row
 * of a collection, where it has to be derived from the averaged compliance.
 */
#include "QVXDynamicEffort.h"
#include "QVXDynamicEffortsCollection.h"

#include "QVXSyntheticMechanics.h"

#include "QVXCapturedReports.h"
#include "QVXStaticEffort.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Given to the recordings and to the static effort of the ratio test, so that the two can be
// matched.
const QVXOleDateTime EFFORT_TIME(2024, 3, 1, 10, 0, 0);

// Builds a recording and runs Calculate, but leaves ComputeVariables to the caller, so a test can
// still change the effort or check the window first.
QVXDynamicEffort Recording(const synthetic::TidalBreathingShape& shape)
{
    QVXDynamicEffort effort;
    effort.SetEffortTime(EFFORT_TIME);
    synthetic::AppendTo(effort.GetDynamicSourceData(), synthetic::TidalBreathing(shape), CHAN_EsoPr);
    effort.Calculate(nullptr);
    return effort;
}

// The order matters: callers compare by position, with rate, volume and compliance at 0 to 2 and
// the inspiratory, expiratory and mean resistance at 3 to 5.
std::vector<double> BreathValues(const QVXDynamicEffort& effort)
{
    std::vector<double> values;
    for (int id : {QVXDynamicEffort::RRDyn, QVXDynamicEffort::TVDyn, QVXDynamicEffort::Cdyn,
                   QVXDynamicEffort::RpIDyn, QVXDynamicEffort::RpEDyn, QVXDynamicEffort::RpDyn})
        values.push_back(effort.GetVariable(id));
    return values;
}

// Returns void because ASSERT_EQ needs that. A size mismatch leaves this helper before the loop
// could index past the shorter list, but the calling test goes on.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t value = 0; value < actual.size(); ++value)
        EXPECT_NEAR(actual[value], expected[value], 1e-9) << value;
}
} // namespace

TEST(QVXDynamicEffort, BreathsGiveRateVolumeComplianceAndResistance)
{
    // Elastance 10 cmH2O/L and resistance 2 cmH2O/(L/s): compliance 0.1 L
    // per cmH2O; 15 breaths a minute of 1 L.
    struct Case
    {
        const char* name;
        bool sinusoidal;
        bool startAtPeak;
    };
    // All three shapes must give the same rate, volume and compliance; the second one checks that
    // starting at a peak does not disturb the pairing of peaks and troughs.
    const Case cases[] = {
        {"square flow from end-expiration", false, false},
        {"square flow from end-inspiration: a trough first", false, true},
        {"sinusoidal flow", true, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        synthetic::TidalBreathingShape shape;
        shape.sinusoidal = test.sinusoidal;
        shape.startAtPeak = test.startAtPeak;
        QVXDynamicEffort effort = Recording(shape);
        effort.ComputeVariables(nullptr);
        const std::vector<double> values = BreathValues(effort);
        // Compared for each shape: 15 breaths a minute, 1 L, and 1 L over a 10 cmH2O elastic
        // swing, which is 0.1.
        ExpectNear({values[0], values[1], values[2]}, {15.0, 1.0, 0.1});
        // With a square flow the elastic pressure is linear in time between
        // the extremes, and the onset flow is the flow of the whole phase:
        // the resistance comes back exactly, positive both ways.
        if (!test.sinusoidal)
            ExpectNear({values[3], values[4], values[5]}, {2.0, 2.0, 2.0});
        EXPECT_TRUE(effort.IsModified());
        EXPECT_EQ(effort.GetDynamicSourceData().GetVolumeOffset(), -2.0);
    }
}

TEST(QVXDynamicEffort, TheInspiratoryResistanceNeedsABreathAfterTheFirst)
{
    synthetic::TidalBreathingShape shape;
    // Three peaks: two breaths for the expiratory term, one inspiration
    // between them.
    shape.breaths = 3;
    QVXDynamicEffort three = Recording(shape);
    three.ComputeVariables(nullptr);
    ASSERT_EQ(three.GetDynamicSourceData().GetPeakCount(), 3);
    // Three peaks are the smallest number in this test that yields all six values.
    ExpectNear(BreathValues(three), {15.0, 1.0, 0.1, 2.0, 2.0, 2.0});

    // Two peaks: one breath, no inspiration between breaths, so neither an
    // inspiratory nor a mean resistance.
    shape.breaths = 2;
    QVXDynamicEffort two = Recording(shape);
    two.ComputeVariables(nullptr);
    ASSERT_EQ(two.GetDynamicSourceData().GetPeakCount(), 2);
    // The expiratory 2.0 stands alone. The mean stays 0.0 instead of taking over the one
    // resistance that is known.
    ExpectNear(BreathValues(two), {15.0, 1.0, 0.1, 0.0, 2.0, 0.0});

    // One peak: nothing is computed and nothing changes.
    shape.breaths = 1;
    QVXDynamicEffort one = Recording(shape);
    // A marker value: it must survive, since one peak bounds no complete breath.
    one.SetVariable(QVXDynamicEffort::TVDyn, 0.7);
    // Cleared after the setup, so that a set flag afterwards could come only from
    // ComputeVariables.
    one.SetModified(false);
    one.ComputeVariables(nullptr);
    EXPECT_EQ(one.GetVariable(QVXDynamicEffort::TVDyn), 0.7);
    EXPECT_FALSE(one.IsModified());
    EXPECT_EQ(one.GetDynamicSourceData().GetVolumeOffset(), 0.0);
}

TEST(QVXDynamicEffort, ABreathWithoutPressureSwingCountsForVolumeButNotCompliance)
{
    // Points 1 s apart: the second breath's pressure does not change.
    QVXDynamicEffort effort;
    // Volume peaks of 1.0 L lie at points 1, 3 and 5. The pressure stays at -5.0 from point 2 to
    // point 4, so the breath that starts at the peak at point 3 moves 1.0 L without a swing.
    const double volumes[] = {0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.5};
    const double pressures[] = {-5.0, -15.0, -5.0, -5.0, -5.0, -15.0, -5.0, -10.0};
    for (int point = 0; point < 8; ++point)
        effort.GetDynamicSourceData().AddTracePoint(
            {static_cast<double>(point), volumes[point], pressures[point], 0.0});
    effort.Calculate(nullptr);
    effort.ComputeVariables(nullptr);
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXDynamicEffort::TVDyn), 1.0);
    // The breath with a swing gives 1.0 L / 10 cmH2O = 0.1. The expected 0.05 is half of that: the
    // other breath adds nothing to the sum but still counts in the mean.
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXDynamicEffort::Cdyn), 0.05);
}

TEST(QVXDynamicEffort, CalculateClosesTheWindowAndRefusesAManualEffort)
{
    QVXDynamicEffort effort = Recording({});
    EXPECT_EQ(effort.GetDynamicSourceData().GetWindowStart(), 0);
    // The index of the last point, as this default recording has 169 points.
    EXPECT_EQ(effort.GetDynamicSourceData().GetWindowEnd(), 168);

    QVXCapturedReports reports;
    QVXDynamicEffort manual;
    synthetic::AppendTo(manual.GetDynamicSourceData(), synthetic::TidalBreathing({}), CHAN_EsoPr);
    manual.SetEffortManual(true);
    // The attached trace would give a compliance of 0.1, so a kept 0.3 shows that the entered
    // value was not recomputed.
    manual.SetVariable(QVXDynamicEffort::Cdyn, 0.3);
    manual.Calculate(nullptr);
    manual.ComputeVariables(nullptr);
    // One message for the two calls together. The window end also stays at 0, although the trace
    // has points.
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Manually entered effort not allowed."}));
    EXPECT_EQ(manual.GetDynamicSourceData().GetWindowEnd(), 0);
    EXPECT_EQ(manual.GetVariable(QVXDynamicEffort::Cdyn), 0.3);
}

TEST(QVXDynamicEffort, ComplianceRatioUsesTheMatchingStaticInspiratoryCompliance)
{
    QVXVisit visit;
    QVXStaticEffort staticEffort;
    staticEffort.SetEffortTime(EFFORT_TIME);
    staticEffort.SetVariable(QVXStaticEffort::CstI, 0.2);
    visit.GetStaticEfforts().Append(staticEffort);

    QVXDynamicEffort effort = Recording({});
    // Has to run before the cross-test step, which needs the dynamic compliance as its numerator:
    // 0.1 / 0.2 = 0.5.
    effort.ComputeVariables(nullptr);
    effort.ComputeCrossTestVariables(&visit);
    EXPECT_NEAR(effort.GetVariable(QVXDynamicEffort::CdynCst), 0.5, 1e-12);

    // No matching static effort, or one without CstI: 0.0, and the effort
    // is still marked modified.
    visit.GetStaticEfforts().GetItemAs(0)->SetVariable(QVXStaticEffort::CstI, 0.0);
    effort.SetModified(false);
    effort.ComputeCrossTestVariables(&visit);
    EXPECT_EQ(effort.GetVariable(QVXDynamicEffort::CdynCst), 0.0);
    EXPECT_TRUE(effort.IsModified());
    QVXVisit empty;
    // A stale 1.0, so that the 0.0 expected below must have been written and is not left over from
    // the check before.
    effort.SetVariable(QVXDynamicEffort::CdynCst, 1.0);
    effort.SetModified(false);
    effort.ComputeCrossTestVariables(&empty);
    EXPECT_EQ(effort.GetVariable(QVXDynamicEffort::CdynCst), 0.0);
    EXPECT_TRUE(effort.IsModified());

    QVXCapturedReports reports;
    // A null visit is reported instead of being dereferenced.
    effort.ComputeCrossTestVariables(nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Visit not initialized."}));
}

TEST(QVXDynamicEffort, CopiesAndClearCarryTheTrace)
{
    QVXDynamicEffort effort = Recording({});
    QVXDynamicEffort copy;
    copy = effort;
    EXPECT_EQ(copy.GetDynamicSourceData().GetWindowEnd(), 168);
    // The source never ran ComputeVariables, so the 0.1 has to come from the trace that the copy
    // received.
    copy.ComputeVariables(nullptr);
    EXPECT_NEAR(copy.GetVariable(QVXDynamicEffort::Cdyn), 0.1, 1e-12);
    effort.Clear();
    EXPECT_EQ(effort.GetDynamicSourceData().GetTracePointCount(), 0);
    // Clear empties the trace but the effort keeps its test type.
    EXPECT_EQ(effort.GetTestType(), PF_TEST_TYPE_Dynamic);
}

namespace
{
class DynamicEfforts : public QVXDynamicEffortsCollection
{
public:
    using QVXDynamicEffortsCollection::CalculateArtificialEffort;
};

// Each call builds a stage with the same label and index, which puts all the efforts of the test
// into one stage.
QVXDynamicEffort Effort(bool selected, double compliance, double ratio)
{
    QVXDynamicEffort effort;
    QVXPFProtocolStage stage;
    stage.SetLabel("Baseline");
    stage.SetIndex(1);
    effort.SetProtocolStage(stage);
    effort.SetSelected(selected, 0);
    effort.SetVariable(QVXDynamicEffort::Cdyn, compliance);
    effort.SetVariable(QVXDynamicEffort::CdynCst, ratio);
    effort.SetVariable(QVXDynamicEffort::RRDyn, 15.0);
    return effort;
}
} // namespace

TEST(QVXDynamicEffortsCollection, BestOfRatioIsRecomputedFromTheMeanCompliance)
{
    QVXVisit visit;
    QVXStaticEffort staticEffort;
    // The same time as the best-of row below, so that the ratio can find this CstI.
    staticEffort.SetEffortTime(QVXOleDateTime(2024, 3, 1, 10, 5, 0));
    staticEffort.SetVariable(QVXStaticEffort::CstI, 0.25);
    visit.GetStaticEfforts().Append(staticEffort);

    DynamicEfforts efforts;
    efforts.Append(Effort(true, 0.1, 0.9));
    QVXDynamicEffort rpLp = Effort(true, 0.2, 0.1);
    rpLp.SetEffortRpLp(1);
    synthetic::AppendTo(rpLp.GetDynamicSourceData(), synthetic::TidalBreathing({}), CHAN_EsoPr);
    efforts.Append(rpLp);
    // Not selected: counting it would raise the mean compliance from 0.15 to (0.1 + 0.2 + 0.9) / 3
    // = 0.4.
    efforts.Append(Effort(false, 0.9, 0.9));
    QVXDynamicEffort bestOf = Effort(false, 0.0, 0.0);
    bestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    bestOf.SetEffortArtificial(1);
    bestOf.SetEffortTime(QVXOleDateTime(2024, 3, 1, 10, 5, 0));
    efforts.Append(bestOf);

    // Starts at a valid row that is not the best-of one, so the expected 3 must have been written
    // by the call.
    int artificialIndex = 0;
    QVXPFProtocolStage stage = efforts.GetItemAs(0)->GetProtocolStage();
    efforts.CalculateArtificialEffort(&stage, artificialIndex, &visit);
    ASSERT_EQ(artificialIndex, 3);
    const QVXDynamicEffort* target = efforts.GetItemAs(3);
    EXPECT_DOUBLE_EQ(target->GetVariable(QVXDynamicEffort::Cdyn), 0.15);
    EXPECT_DOUBLE_EQ(target->GetVariable(QVXDynamicEffort::RRDyn), 15.0);
    // 0.15 / 0.25, not the mean of 0.9 and 0.1.
    EXPECT_DOUBLE_EQ(target->GetVariable(QVXDynamicEffort::CdynCst), 0.6);
    // The best-of row was appended without a trace; the 169 points are those of the RpLp effort.
    EXPECT_EQ(target->GetDynamicSourceData().GetTracePointCount(), 169);
    EXPECT_TRUE(target->IsModified());
}
