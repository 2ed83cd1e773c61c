/*
 * Checks how a recorded occlusion manoeuvre becomes MIP, MEP and percent of TLC, first for single
 * efforts and then for the artificial effort of a collection. A synthetic trace goes through
 * Calculate, which picks the pressure and selects its trace point. ComputeCrossTestVariables runs
 * after that, because it places the selected point within the visit's lung volumes. The collection
 * tests start from efforts already calculated and selected, and merge their pressures into one
 * artificial effort. Values set beforehand show whether a step resets a result or leaves it alone.
 */
#include "QVXMIPMEPEffort.h"
#include "QVXMIPMEPEffortsCollection.h"

#include "QVXCapturedReports.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Points 0.1 s apart. Three quiet breaths between 1.0 and 2.0 L (the volume
// rises on expiration, so 2.0 is the end-expiratory level), an expiration
// to 2.6 L, then the occlusion: one point per pressure, the volume held.
QVXMIPMEPEffort Manoeuvre(const std::vector<double>& occlusionPressures, uint8_t stageIndex = 1)
{
    QVXMIPMEPEffort effort;
    QVXPFProtocolStage stage;
    stage.SetLabel("Baseline");
    stage.SetIndex(stageIndex);
    effort.SetProtocolStage(stage);
    QVXMIPMEPSourceData& data = effort.GetMIPMEPSourceData();
    auto add = [&data](double volume, double pressure) {
        // The count is read before the point is added, so the first point lies at 0.0 s and the
        // sixteenth at 1.5 s.
        data.AddTracePoint({data.GetTracePointCount() * 0.1, volume, pressure, 0.0});
    };
    for (double volume : {1.0, 1.5, 2.0, 1.5, 1.0, 1.5, 2.0, 1.5, 1.0, 1.5, 2.0, 1.5, 1.0, 1.5, 2.0, 2.6})
        add(volume, 0.0);
    // Sixteen breathing points precede the occlusion, so the window starts at index 16. This has
    // to be read before the pressures are added.
    data.SetOcclusionStart(data.GetTracePointCount());
    for (double pressure : occlusionPressures)
        add(2.6, pressure);
    // The end is the index of the last occlusion point, not one past it: six pressures give the
    // window 16 to 21.
    data.SetOcclusionEnd(static_cast<int16_t>(data.GetTracePointCount() - 1));
    return effort;
}

// A rise to a plateau, a spike at its start and 1.5 s held, then the
// release.
std::vector<double> Plateau(double plateau, double spike)
{
    // Pressures carry the sign of the effort, negative for inspiration. Plateau(-80, -95) gives
    // -40, -95, fifteen times -80 and then 0.
    std::vector<double> pressures = {plateau / 2, spike};
    pressures.insert(pressures.end(), 15, plateau);
    pressures.push_back(0.0);
    return pressures;
}

// Builds the visit's side of the percent of TLC: volumes in litres, and the stage index by which
// an effort finds its record. FRC follows as TLC minus IC.
QVXPFEffort::LUNG_VOLUME_EFFORT LungVolumes(double inspiratoryCapacity, double totalLungCapacity,
                                            int32_t stage)
{
    QVXPFEffort::LUNG_VOLUME_EFFORT volumes;
    volumes.IC = inspiratoryCapacity;
    volumes.TLC = totalLungCapacity;
    volumes.stageIndex = stage;
    return volumes;
}
} // namespace

// Only one of the two pressures survives a calculation and the other becomes 0.0. In the first
// case 30 loses to -80, so MEP is 0.0 although the trace holds an expiratory pressure.
TEST(QVXMIPMEPEffort, KeepsTheLargerPressureInMagnitudeAndSelectsItsPoint)
{
    struct Case
    {
        const char* name;
        std::vector<double> pressures;
        double inspiratory;
        double expiratory;
        // Counted from the start of the occlusion: 2 means trace point 18.
        int selectedInWindow;
    };
    const Case cases[] = {
        {"inspiratory effort", {0.0, -40.0, -80.0, -60.0, 30.0, 0.0}, -80.0, 0.0, 2},
        {"equal magnitudes favour MEP", {0.0, -30.0, 10.0, 30.0, 0.0}, 0.0, 30.0, 3},
        // The single highest sample counts, not the pressure held for a
        // second.
        {"plateau with a spike", Plateau(-80.0, -95.0), -95.0, 0.0, 1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXMIPMEPEffort effort = Manoeuvre(test.pressures);
        effort.SetSelected(true, 0);
        // Cleared after the selection is set, so a modified flag seen later can only come from
        // Calculate.
        effort.SetModified(false);
        effort.Calculate(nullptr);
        EXPECT_EQ(effort.GetVariable(QVXMIPMEPEffort::MIP), test.inspiratory);
        EXPECT_EQ(effort.GetVariable(QVXMIPMEPEffort::MEP), test.expiratory);
        const QVXMIPMEPSourceData& data = effort.GetMIPMEPSourceData();
        ASSERT_EQ(data.GetSelectedPointCount(), 1);
        EXPECT_EQ(data.GetSelectedPoint(0), data.GetOcclusionStart() + test.selectedInWindow);
        EXPECT_FALSE(effort.IsSelected(0)) << "left deselected";
        EXPECT_FALSE(effort.IsModified());
        // The end-expiratory level and the trace are shifted together.
        EXPECT_DOUBLE_EQ(data.GetEndExpiratoryLevel(), 1.0);
        // The trace begins at 1.0 L. Taking that off every volume puts the first point at 0.0 and
        // moves the end-expiratory level from 2.0 to 1.0.
        EXPECT_EQ(data.GetValue(CHAN_Volume, 0), 0.0);
    }
}

TEST(QVXMIPMEPEffort, AnEmptyWindowGivesNoPressures)
{
    // The trace has 17 points, 0 to 16. The windows are 16 to 15, which ends before it starts, 16
    // to 16, which spans no interval, and 100 to 200, which lies wholly beyond the trace.
    for (int16_t end : {15, 16, 200})
    {
        SCOPED_TRACE(end);
        QVXMIPMEPEffort effort = Manoeuvre({-50.0});
        effort.GetMIPMEPSourceData().SetOcclusionStart(end == 200 ? 100 : 16);
        effort.GetMIPMEPSourceData().SetOcclusionEnd(end);
        // A leftover value, so that 0.0 afterwards proves a reset and not merely an untouched
        // default.
        effort.SetVariable(QVXMIPMEPEffort::MIP, -20.0);
        effort.Calculate(nullptr);
        EXPECT_EQ(effort.GetVariable(QVXMIPMEPEffort::MIP), 0.0);
        EXPECT_EQ(effort.GetMIPMEPSourceData().GetSelectedPointCount(), 0);
    }
}

TEST(QVXMIPMEPEffort, AManuallyEnteredEffortKeepsItsValueAndSelection)
{
    QVXCapturedReports reports;
    QVXMIPMEPEffort effort = Manoeuvre({0.0, -40.0, 0.0});
    effort.SetEffortManual(true);
    effort.SetVariable(QVXMIPMEPEffort::MIP, -75.0);
    effort.SetSelected(true, 0);
    effort.Calculate(nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Manually entered Mip/Mep effort."}));
    EXPECT_EQ(effort.GetVariable(QVXMIPMEPEffort::MIP), -75.0);
    EXPECT_TRUE(effort.IsSelected(0));
    EXPECT_EQ(effort.GetMIPMEPSourceData().GetSelectedPointCount(), 0);
    // The first volume is still the recorded 1.0 L, so the calculation stopped before shifting the
    // trace.
    EXPECT_EQ(effort.GetMIPMEPSourceData().GetValue(CHAN_Volume, 0), 1.0);
}

TEST(QVXMIPMEPEffort, PercentOfTLCIsTheLungVolumeOfTheOcclusion)
{
    QVXVisit visit;
    // The first record belongs to another stage and would give 2.4 of 5.0 L, 48 percent. The third
    // has the right stage but comes later and would give 2.4 of 7.0 L, about 34 percent. Only the
    // second leads to 40.
    visit.GetLungVolumeEfforts().push_back(LungVolumes(2.0, 5.0, 2));
    visit.GetLungVolumeEfforts().push_back(LungVolumes(3.0, 6.0, 1));
    visit.GetLungVolumeEfforts().push_back(LungVolumes(4.0, 7.0, 1));
    QVXMIPMEPEffort effort = Manoeuvre(Plateau(-80.0, -80.0));
    effort.Calculate(&visit);
    effort.ComputeCrossTestVariables(&visit);
    // The first record of the stage: IC 3.0, TLC 6.0. FRC is 3.0 L; the
    // occlusion lies 0.6 L further out, at 2.4 L: 40 percent.
    EXPECT_EQ(effort.GetInspiratoryCapacity(), 3.0);
    EXPECT_EQ(effort.GetTotalLungCapacity(), 6.0);
    EXPECT_NEAR(effort.GetVariable(QVXMIPMEPEffort::PercentTLC), 40.0, 1e-9);
    // The same percentage is also written to the selected trace point, so the variable and the
    // trace have to agree.
    EXPECT_NEAR(effort.GetMIPMEPSourceData().GetValueAtSelectedPoint(CHAN_TLC, 0), 40.0, 1e-9);
    EXPECT_TRUE(effort.IsModified());

    // No record of the effort's stage: 0.0, still marked modified.
    QVXMIPMEPEffort otherStage = Manoeuvre(Plateau(-80.0, -80.0), 3);
    otherStage.Calculate(&visit);
    otherStage.SetVariable(QVXMIPMEPEffort::PercentTLC, 55.0);
    otherStage.ComputeCrossTestVariables(&visit);
    EXPECT_EQ(otherStage.GetVariable(QVXMIPMEPEffort::PercentTLC), 0.0);
    EXPECT_TRUE(otherStage.IsModified());

    // Without pressures there is nothing to place: 0.0, not modified.
    QVXMIPMEPEffort noPressure = Manoeuvre({0.0, 0.0});
    // With zero pressures throughout, Calculate selects no point, and the lung volumes have
    // nothing to be applied to even though the visit has a record for this stage.
    noPressure.Calculate(&visit);
    noPressure.SetVariable(QVXMIPMEPEffort::PercentTLC, 55.0);
    noPressure.SetModified(false);
    noPressure.ComputeCrossTestVariables(&visit);
    EXPECT_EQ(noPressure.GetVariable(QVXMIPMEPEffort::PercentTLC), 0.0);
    EXPECT_FALSE(noPressure.IsModified());

    // Created only now, so it holds just the reports of the two calls below, one message each.
    QVXCapturedReports reports;
    effort.ComputeCrossTestVariables(nullptr);
    effort.LookupCrossTestVariables(nullptr);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>(2, "Visit not initialized."));
}

TEST(QVXMIPMEPEffort, CopiesAndClearCarryTheTraceAndWorkingValues)
{
    QVXVisit visit;
    visit.GetLungVolumeEfforts().push_back(LungVolumes(3.0, 6.0, 1));
    QVXMIPMEPEffort effort = Manoeuvre(Plateau(-80.0, -80.0));
    effort.Calculate(&visit);
    effort.ComputeCrossTestVariables(&visit);
    QVXMIPMEPEffort copy;
    copy = effort;
    EXPECT_EQ(copy.GetTotalLungCapacity(), 6.0);
    EXPECT_EQ(copy.GetMIPMEPSourceData().GetSelectedPointCount(), 1);
    // Clear drops the trace and the lung volumes taken from the visit, but the effort remains a
    // MIP/MEP test.
    effort.Clear();
    EXPECT_EQ(effort.GetTotalLungCapacity(), 0.0);
    EXPECT_EQ(effort.GetMIPMEPSourceData().GetTracePointCount(), 0);
    EXPECT_EQ(effort.GetTestType(), PF_TEST_TYPE_MIPMEP);
}

namespace
{
// Makes the calculation of the artificial effort public, so the tests can call it directly and see
// the index it hands back.
class MIPMEPEfforts : public QVXMIPMEPEffortsCollection
{
public:
    using QVXMIPMEPEffortsCollection::CalculateArtificialEffort;
};

QVXMIPMEPEffort Calculated(const std::vector<double>& pressures)
{
    QVXMIPMEPEffort effort = Manoeuvre(pressures);
    effort.Calculate(nullptr);
    // Calculate deselects the effort, so the selection has to follow it. Set earlier it would be
    // lost, and the effort would not count towards the best-of.
    effort.SetSelected(true, 0);
    return effort;
}
} // namespace

TEST(QVXMIPMEPEffortsCollection, BestOfHoldsTheExtremePressuresAndTheirPoints)
{
    QVXVisit visit;
    visit.GetLungVolumeEfforts().push_back(LungVolumes(3.0, 6.0, 1));
    MIPMEPEfforts efforts;
    efforts.Append(Calculated({0.0, -80.0, 0.0}));
    efforts.Append(Calculated({0.0, 120.0, 0.0}));
    // Stronger than the -80 of the first effort, so MIP would become -150 if deselected efforts
    // were counted.
    QVXMIPMEPEffort unselected = Calculated({0.0, -150.0, 0.0});
    unselected.SetSelected(false, 0);
    efforts.Append(unselected);
    QVXMIPMEPEffort bestOf = Manoeuvre({-1.0});
    bestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    bestOf.SetEffortArtificial(1);
    // Must end as 0.0: the merged effort takes no percentage, although the visit has a record for
    // this stage.
    bestOf.SetVariable(QVXMIPMEPEffort::PercentTLC, 33.0);
    efforts.Append(bestOf);
    // Selected and stronger than all the others, but placed behind the artificial effort. The
    // expected MIP of -80 shows that it does not contribute.
    efforts.Append(Calculated({0.0, -200.0, 0.0}));

    // Receives the position of the artificial effort: 3 here, and 1 in the second collection,
    // where it goes in still holding 3.
    int artificialIndex = 0;
    const QVXPFProtocolStage stage = efforts.GetItemAs(0)->GetProtocolStage();
    efforts.CalculateArtificialEffort(&stage, artificialIndex, &visit);
    ASSERT_EQ(artificialIndex, 3);
    const QVXMIPMEPEffort* target = efforts.GetItemAs(3);
    EXPECT_EQ(target->GetVariable(QVXMIPMEPEffort::MIP), -80.0);
    EXPECT_EQ(target->GetVariable(QVXMIPMEPEffort::MEP), 120.0);
    EXPECT_EQ(target->GetVariable(QVXMIPMEPEffort::PercentTLC), 0.0);
    const QVXMIPMEPSourceData& trace = target->GetMIPMEPSourceData();
    // The three breaths and the occlusion the artificial effort came with are replaced by two
    // points, MIP first and MEP second, both selected.
    ASSERT_EQ(trace.GetTracePointCount(), 2);
    EXPECT_EQ(trace.GetSelectedPointCount(), 2);
    EXPECT_EQ(trace.GetValue(CHAN_MIPMEP, 0), -80.0);
    EXPECT_EQ(trace.GetValue(CHAN_MIPMEP, 1), 120.0);
    EXPECT_EQ(trace.GetValue(CHAN_Volume, 1), 1.6) << "shifted as its effort left it";
    EXPECT_EQ(trace.GetEndExpiratoryLevel(), 0.0);
    EXPECT_EQ(trace.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_TRUE(target->IsModified());

    // Only expiratory efforts: no MIP.
    MIPMEPEfforts expiratory;
    expiratory.Append(Calculated({0.0, 60.0, 0.0}));
    expiratory.Append(bestOf);
    expiratory.CalculateArtificialEffort(&stage, artificialIndex, &visit);
    ASSERT_EQ(artificialIndex, 1);
    EXPECT_EQ(expiratory.GetItemAs(1)->GetVariable(QVXMIPMEPEffort::MIP), 0.0);
    EXPECT_EQ(expiratory.GetItemAs(1)->GetVariable(QVXMIPMEPEffort::MEP), 60.0);
}
