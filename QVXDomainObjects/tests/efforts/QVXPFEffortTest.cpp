/*
 * Pins down the base behaviour that the effort classes build on: neutral values, flags, kinds,
 * variable look-up, dose sum and copying. A small derived class with two variables stands in for a
 * real test, because the base itself holds no variables and its calculation steps do nothing. The
 * dose tests feed ComputeCDUs a stage list and a visit log, which it joins by stage label and
 * limits by the index of the effort's own stage. Reports are caught by a QVXCapturedReports object
 * that has to exist before the call under test.
 */
#include "QVXPFEffort.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An effort of a made-up test with the two variables 7 and 9, written the
// way every test writes its effort class.
class TwoValueEffort : public QVXPFEffort
{
public:
    TwoValueEffort()
    {
        SetTestType(PF_TEST_TYPE_SVC);
        Clear();
    }
    // The type is set after the base Clear, so it holds whatever the base does to it. The
    // constructor ends up here as well, since a virtual call inside it reaches this class's
    // version.
    void Clear() override
    {
        QVXPFEffort::Clear();
        m_first = 0.0;
        m_second = 0.0;
        SetTestType(PF_TEST_TYPE_SVC);
    }
    using QVXPFEffort::GetVariable;
    // Declaring this overload would hide the base's two-argument form, so the using line above it
    // is needed. That form also ends up here: an unknown id is reported once per call and reads
    // 0.0.
    double GetVariable(int variableId) const override
    {
        switch (variableId)
        {
        case 7:
            return m_first;
        case 9:
            return m_second;
        default:
            QVX_REPORT("Invalid Two variable: %d.", variableId);
            return 0.0;
        }
    }

private:
    double m_first = 0.0;
    double m_second = 0.0;
};

// The label is what a log entry is matched by, the index gives the place in the protocol, and
// breaths times dosage is the stage's dose.
QVXPFProtocolStage StageOf(const std::string& label, uint8_t index, int32_t breaths, double dosage)
{
    QVXPFProtocolStage stage;
    stage.SetLabel(label);
    stage.SetIndex(index);
    stage.SetBreaths(breaths);
    stage.SetDosage(dosage);
    return stage;
}

QVXVisitLogEntry EntryOf(int32_t type, const std::string& text)
{
    QVXVisitLogEntry entry;
    entry.SetType(type);
    entry.SetText(text);
    return entry;
}
} // namespace

TEST(QVXPFEffort, NewEffortHasValidDayZeroTimeWhileClearedOneHasNone)
{
    QVXPFEffort fresh;
    EXPECT_EQ(fresh.GetEffortTime(), QVXOleDateTime(1899, 12, 30, 0, 0, 0));

    QVXPFEffort cleared;
    // Each member gets a value other than its neutral one first; otherwise the checks below would
    // pass even if Clear did nothing.
    cleared.SetEffortTime(QVXOleDateTime(2024, 5, 6, 7, 8, 9));
    cleared.SetEffortTypeID(QVXPFEffort::KindPost);
    cleared.SetDisplaySlot(3);
    cleared.SetSelected(true, 0);
    cleared.SetEffortRpLp(1);
    cleared.SetEffortArtificial(1);
    cleared.SetEffortManual(true);
    cleared.SetEffortCDUs(2.5);
    cleared.GetKey().SetKey(44);
    cleared.GetProtocolStage().SetLabel("Dose 1");
    cleared.SetModified(true);
    cleared.Clear();
    EXPECT_EQ(cleared.GetEffortTime().GetStatus(), QVXOleDateTime::Status::Null);

    // Apart from the time, a new and a cleared effort must agree in all of these values.
    for (const QVXPFEffort* effort : {&fresh, &cleared})
    {
        EXPECT_EQ(effort->GetDisplaySlot(), -1);
        EXPECT_EQ(effort->GetEffortTypeID(), 0);
        EXPECT_FALSE(effort->IsSelected(0));
        EXPECT_EQ(effort->GetEffortRpLp(), 0);
        EXPECT_EQ(effort->GetEffortArtificial(), 0);
        EXPECT_FALSE(effort->GetEffortManual());
        EXPECT_EQ(effort->GetEffortCDUs(), 0.0);
        EXPECT_TRUE(effort->GetKey().GetKey().empty());
        EXPECT_TRUE(effort->GetProtocolStage().GetLabel().empty());
        EXPECT_EQ(effort->GetTestType(), PF_TEST_TYPE_None);
        EXPECT_FALSE(effort->IsModified());
    }
}

TEST(QVXPFEffort, EffortClassKeepsItsTestTypeThroughClear)
{
    TwoValueEffort effort;
    effort.Clear();
    EXPECT_EQ(effort.GetTestType(), PF_TEST_TYPE_SVC);
}

TEST(QVXPFEffort, EveryFlagIndexReadsAndWritesThePlainSelectedFlag)
{
    QVXPFEffort effort;
    // Writing through index 2 and reading through 0 to 3, then the other way round, shows that
    // there is one flag behind all the indexes.
    effort.SetSelected(true, 2);
    for (int flagIndex : {0, 1, 2, 3})
        EXPECT_TRUE(effort.IsSelected(flagIndex)) << flagIndex;
    effort.SetSelected(false, 0);
    EXPECT_FALSE(effort.IsSelected(2));
}

TEST(QVXPFEffort, EvaluatedKindsAreMeasuredAndStageResults)
{
    // The position in the list is the kind: 0, 2, 3, 4 and 8 are evaluated, while 1, 5, 6, 7 and 9
    // are not.
    const std::vector<bool> evaluated = {true, false, true, true, true, false, false, false, true, false};
    for (size_t kind = 0; kind < evaluated.size(); ++kind)
        EXPECT_EQ(QVXPFEffort::IsEvaluatedKind(static_cast<uint8_t>(kind)), evaluated[kind]) << kind;
}

TEST(QVXPFEffort, UnknownVariableIsReportedAndReadsZeroInBothForms)
{
    TwoValueEffort effort;
    QVXCapturedReports reports;
    EXPECT_EQ(effort.GetVariable(8), 0.0);
    // Starting from 12.0 shows that the output argument is overwritten, not left alone, when the
    // id is unknown.
    double value = 12.0;
    effort.GetVariable(8, value);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid Two variable: 8.", "Invalid Two variable: 8."}));
}

TEST(QVXPFEffort, BaseCalculationStepsChangeNothing)
{
    QVXPFEffort effort;
    // The base accepts the call but stores nothing: variable 7 still reads 0.0 below, and the
    // effort does not count as modified.
    effort.SetVariable(7, 3.0);
    effort.ComputeVariables(nullptr);
    effort.ComputeCrossTestVariables(nullptr);
    effort.LookupCrossTestVariables(nullptr);
    effort.ComputeFlowsAtVolumes(true, nullptr);
    effort.Calculate(nullptr);
    EXPECT_EQ(effort.GetVariable(7), 0.0);
    EXPECT_FALSE(effort.IsModified());
}

TEST(QVXPFEffort, ChallengeDoseSumsStartedStagesUpToTheEffortsStage)
{
    const std::vector<QVXPFProtocolStage> stages = {
        StageOf("Baseline", 0, 3, 0.25), StageOf("Dose 1", 1, 2, 0.5), StageOf("Dose 2", 2, 4, 1.0),
        StageOf("Dose 3", 3, 1, 8.0)};
    const std::vector<QVXVisitLogEntry> log = {EntryOf(QVXVisitLogEntry::ProtocolStageStarted, "Baseline"),
                                               EntryOf(QVXVisitLogEntry::TestEffortMade, "IDS_FVC"),
                                               // Not a stage entry: the label alone starts nothing.
                                               EntryOf(2, "Dose 1"),
                                               EntryOf(QVXVisitLogEntry::ProtocolStageStarted, "Dose 2"),
                                               EntryOf(QVXVisitLogEntry::ProtocolStageStarted, "Dose 2"),
                                               // Labels compare with letter case.
                                               EntryOf(QVXVisitLogEntry::ProtocolStageStarted, "dose 3")};
    struct Case
    {
        uint8_t stageIndex;
        double expected;
    };
    // The stage doses are 3 x 0.25 = 0.75, 2 x 0.5 = 1.0, 4 x 1.0 = 4.0 and 8.0. Index 1 stays at
    // 0.75 because Dose 1 was not started, and index 2 adds 4.0 once although its entry comes
    // twice. Index 9 belongs to no stage and works as a mere upper limit.
    for (const Case& test : {Case{0, 0.75}, Case{1, 0.75}, Case{2, 4.75}, Case{3, 4.75}, Case{9, 4.75}})
    {
        QVXPFEffort effort;
        effort.GetProtocolStage().SetIndex(test.stageIndex);
        effort.ComputeCDUs(stages, log);
        EXPECT_DOUBLE_EQ(effort.GetEffortCDUs(), test.expected) << int(test.stageIndex);
        EXPECT_TRUE(effort.IsModified());
    }
}

TEST(QVXPFEffort, ChallengeDoseTakesTheBreathCountAsOneByte)
{
    // 258 is 256 + 2, so one byte keeps 2 breaths and the dose is 2 x 1.5 = 3.0.
    const std::vector<QVXPFProtocolStage> stages = {StageOf("Dose", 0, 258, 1.5)};
    const std::vector<QVXVisitLogEntry> log = {EntryOf(QVXVisitLogEntry::ProtocolStageStarted, "Dose")};
    QVXPFEffort effort;
    effort.ComputeCDUs(stages, log);
    EXPECT_DOUBLE_EQ(effort.GetEffortCDUs(), 3.0);
}

TEST(QVXPFEffort, ChallengeDoseWithoutStagesOrEntriesIsZero)
{
    const std::vector<QVXPFProtocolStage> stages = {StageOf("Dose", 0, 2, 1.5)};
    QVXPFEffort effort;
    // The 9.0 has to go in both cases: with no match the sum is still written, as 0.0.
    effort.SetEffortCDUs(9.0);
    effort.ComputeCDUs({}, {});
    EXPECT_EQ(effort.GetEffortCDUs(), 0.0);
    effort.SetEffortCDUs(9.0);
    effort.ComputeCDUs(stages, {});
    EXPECT_EQ(effort.GetEffortCDUs(), 0.0);
}

TEST(QVXPFEffort, AssignmentCopiesEveryMemberAndTheRecordFlags)
{
    TwoValueEffort source;
    source.SetEffortTime(QVXOleDateTime(2024, 5, 6, 7, 8, 9));
    source.GetKey().SetKey("abc");
    source.SetSelected(true, 0);
    source.SetEffortRpLp(1);
    source.SetEffortArtificial(1);
    source.SetEffortManual(true);
    source.GetEffortType().SetIdentifier(QVXPFEffort::KindChallenge);
    source.GetEffortType().SetDescription("Chlg");
    // The comment and the key are set too, so the stage comparison below covers more than label
    // and index.
    QVXPFProtocolStage stage = StageOf("Dose 2", 2, 4, 1.0);
    stage.SetComment("after 5 min");
    stage.GetKey().SetKey(17);
    source.SetProtocolStage(stage);
    source.SetDisplaySlot(4);
    source.SetEffortCDUs(4.75);
    source.SetModified(true);
    source.SetExists(true);

    TwoValueEffort target;
    target = source;
    const TwoValueEffort copied(source);
    // The cast gives both list elements the same pointer type, which the braced list needs to be
    // deduced; copied is const and target is not. Assignment and copy construction are held to the
    // same checks.
    for (const TwoValueEffort* effort : {static_cast<const TwoValueEffort*>(&target), &copied})
    {
        EXPECT_EQ(effort->GetEffortTime(), source.GetEffortTime());
        EXPECT_EQ(effort->GetKey(), source.GetKey());
        EXPECT_TRUE(effort->IsSelected(0));
        EXPECT_EQ(effort->GetEffortRpLp(), 1);
        EXPECT_EQ(effort->GetEffortArtificial(), 1);
        EXPECT_TRUE(effort->GetEffortManual());
        EXPECT_EQ(effort->GetEffortTypeID(), QVXPFEffort::KindChallenge);
        EXPECT_EQ(effort->GetEffortType().GetDescription(), "Chlg");
        EXPECT_TRUE(effort->GetProtocolStage().IsSameStage(stage));
        EXPECT_EQ(effort->GetDisplaySlot(), 4);
        EXPECT_EQ(effort->GetEffortCDUs(), 4.75);
        EXPECT_EQ(effort->GetTestType(), PF_TEST_TYPE_SVC);
        EXPECT_TRUE(effort->IsModified());
        EXPECT_TRUE(effort->Exists());
    }
}
