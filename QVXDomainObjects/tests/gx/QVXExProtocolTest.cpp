/*
 * Exercises protocols, their stages and the collections that hold them. A protocol is either a
 * ramp, judged by its own ramp settings, or a list of stages that must open with exercise; in both
 * forms the stages it holds are validated as well. The tests build protocols through two helpers,
 * then check rule order, stage counting, block ends by the collection's current index, the
 * modified state and deep copying. Bad indexes yield null or false plus a report, which the tests
 * capture and compare.
 */
#include "QVXExProtocol.h"
#include "QVXExProtocolStage.h"
#include "QVXExProtocolStagesCollection.h"
#include "QVXExProtocolsCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
QVXExProtocolStage Stage(int32_t stageType, int32_t stageIndex = 0)
{
    QVXExProtocolStage stage;
    stage.SetStageType(stageType);
    stage.SetStageIndex(stageIndex);
    return stage;
}

QVXExProtocol StagedProtocol(const std::vector<int32_t>& stageTypes)
{
    QVXExProtocol protocol;
    protocol.SetName("Bruce");
    // A new protocol is a ramp, so this must be turned off for the rule about the first stage to
    // apply.
    protocol.SetRamp(false);
    // Stage indexes count from 1 while positions in the collection count from 0, so the third
    // stage sits at position 2 with index 3.
    for (size_t index = 0; index < stageTypes.size(); ++index)
        protocol.GetStages().Append(Stage(stageTypes[index], static_cast<int32_t>(index + 1)));
    return protocol;
}

constexpr int32_t Exercise = QVXExProtocolStage::ExerciseStage;
constexpr int32_t Recovery = QVXExProtocolStage::RecoveryStage;
} // namespace

TEST(QVXExProtocolStage, NewStageIsAMinuteOfExercise)
{
    QVXExProtocolStage stage = Stage(Recovery, 4);
    stage.GetKey().SetKey(12);
    stage.SetDuration(30);
    stage.SetSpeed(3.0);
    stage.SetGrade(-2.0);
    stage.SetWatts(50.0);
    // Type, duration, index and the rest were all changed above, so a field that Clear skipped
    // would show up below.
    stage.Clear();

    EXPECT_EQ(stage.GetKey(), QVXStoreKey());
    EXPECT_EQ(stage.GetStageType(), Exercise);
    EXPECT_EQ(stage.GetDuration(), 60);
    EXPECT_EQ(stage.GetSpeed(), 0.0);
    EXPECT_EQ(stage.GetGrade(), 0.0);
    EXPECT_EQ(stage.GetWatts(), 0.0);
    EXPECT_EQ(stage.GetStageIndex(), 0);
}

TEST(QVXExProtocolStage, RulesApplyInOrderAndNameTheStageIndex)
{
    struct Case
    {
        int32_t duration;
        double speed;
        double watts;
        int32_t expectedCode; // -1: valid
    };
    // The first row breaks all three rules and the third breaks two, so the codes prove the order
    // duration, speed, watts. Duration must be above zero, with 1 as the smallest accepted value
    // here, while speed and watts may be exactly 0.0.
    const Case cases[] = {
        {0, -1.0, -1.0, QVXExProtocolStage::NoDuration},
        {-5, 0.0, 0.0, QVXExProtocolStage::NoDuration},
        {1, -0.1, -1.0, QVXExProtocolStage::NegativeSpeed},
        {1, 0.0, -0.1, QVXExProtocolStage::NegativeWatts},
        {1, 0.0, 0.0, -1},
    };
    for (const Case& c : cases)
    {
        QVXExProtocolStage stage = Stage(Exercise, 6);
        stage.SetDuration(c.duration);
        stage.SetSpeed(c.speed);
        stage.SetWatts(c.watts);
        // A downhill grade is used in every row, the valid one included, because grade has no
        // lower limit of zero.
        stage.SetGrade(-10.0);
        QVXValidationError error;
        EXPECT_EQ(stage.Validate(error), c.expectedCode == -1) << c.duration << " " << c.speed;
        EXPECT_EQ(error.errorCode, c.expectedCode) << c.duration << " " << c.speed;
        // The stage index is written to the error on success too, since the valid row also expects
        // 6.
        EXPECT_EQ(error.itemIndex, 6);
    }
}

TEST(QVXExProtocolStage, NeverReportsItselfModified)
{
    QVXExProtocolStage stage;
    stage.SetModified(true);
    // A stage ignores its own flag here, so IsModified on a stage cannot be used to detect an
    // edit.
    EXPECT_FALSE(stage.IsModified());
}

TEST(QVXExProtocol, NewProtocolIsATreadmillRamp)
{
    // One stage is added so that Clear has a collection to empty, not just plain fields to reset.
    QVXExProtocol protocol = StagedProtocol({Exercise});
    protocol.GetKey().SetKey("guid");
    protocol.SetDeviceType(QVXExProtocol::BicycleErgometer);
    protocol.SetRampWatts(1.0);
    protocol.SetRampMETs(2.0);
    protocol.SetRampSpeed(3.0);
    protocol.SetRampTime(4);
    protocol.SetFreewheelTime(5);
    protocol.SetAvailable(false);
    protocol.Clear();

    EXPECT_EQ(protocol.GetName(), "");
    EXPECT_EQ(protocol.GetKey(), QVXStoreKey());
    EXPECT_EQ(protocol.GetDeviceType(), QVXExProtocol::Treadmill);
    EXPECT_TRUE(protocol.IsRamp());
    EXPECT_EQ(protocol.GetRampWatts(), 0.0);
    EXPECT_EQ(protocol.GetRampMETs(), 0.0);
    EXPECT_EQ(protocol.GetRampSpeed(), 0.0);
    EXPECT_EQ(protocol.GetRampTime(), 0);
    EXPECT_EQ(protocol.GetFreewheelTime(), 120);
    EXPECT_EQ(protocol.GetStages().GetCount(), 0);
    // Clear also has to leave the stage collection with its sort criterion at 15.
    EXPECT_EQ(protocol.GetStages().GetSort().GetCriteria(), 15);
    EXPECT_TRUE(protocol.IsAvailable());
    // Clearing ends unmodified, although appending the stage had marked the collection as changed.
    EXPECT_FALSE(protocol.IsModified());
}

TEST(QVXExProtocol, RampRulesApplyInOrder)
{
    struct Case
    {
        const char* name;
        int32_t deviceType;
        double mets;
        double speed;
        int32_t time;
        double watts;
        int32_t expectedCode; // -1: valid
    };
    // Name comes first, then device type, where only 0 and 1 pass. Type 0 tests METs, speed and
    // time in that order: METs of -0.5 with speed 0.0 gives the METs code. Type 1 looks at watts
    // alone, so METs of -1.0 with no speed or time still passes at 25.0 watts. None of these
    // protocols has stages, and the valid rows show that a ramp needs none.
    const Case cases[] = {
        {"", 5, -1.0, 0.0, 0, 0.0, QVXExProtocol::NameMissing},
        {"R", 2, -1.0, 0.0, 0, 0.0, QVXExProtocol::InvalidDeviceType},
        {"R", -1, 1.0, 1.0, 1, 1.0, QVXExProtocol::InvalidDeviceType},
        // A new protocol with a name: speed is tested before time.
        {"R", 0, 0.0, 0.0, 0, 0.0, QVXExProtocol::NoRampSpeed},
        {"R", 0, -0.5, 0.0, 0, 0.0, QVXExProtocol::NegativeRampMETs},
        {"R", 0, 0.0, 2.0, 0, 0.0, QVXExProtocol::NoRampTime},
        {"R", 0, 0.0, 2.0, 60, 0.0, -1},
        {"R", 1, -1.0, 0.0, 0, 0.0, QVXExProtocol::NoRampWatts},
        {"R", 1, -1.0, 0.0, 0, 25.0, -1},
    };
    for (const Case& c : cases)
    {
        QVXExProtocol protocol;
        protocol.SetName(c.name);
        protocol.SetDeviceType(c.deviceType);
        protocol.SetRampMETs(c.mets);
        protocol.SetRampSpeed(c.speed);
        protocol.SetRampTime(c.time);
        protocol.SetRampWatts(c.watts);
        QVXValidationError error;
        EXPECT_EQ(protocol.Validate(error), c.expectedCode == -1) << c.deviceType << " " << c.expectedCode;
        EXPECT_EQ(error.errorCode, c.expectedCode) << c.deviceType << " " << c.expectedCode;
    }
}

TEST(QVXExProtocol, StagedProtocolStartsWithExerciseThenChecksItsStages)
{
    struct Case
    {
        std::vector<int32_t> stageTypes;
        int32_t expectedCode;
    };
    // What counts is the type of the first stage, not whether exercise occurs at all: the second
    // row has two exercise stages and still fails because recovery leads. An empty list fails with
    // the same code.
    const Case cases[] = {
        {{}, QVXExProtocol::NoExerciseStageFirst},
        {{Recovery, Exercise, Exercise}, QVXExProtocol::NoExerciseStageFirst},
        {{Exercise, Recovery}, -1},
    };
    for (const Case& c : cases)
    {
        QVXExProtocol protocol = StagedProtocol(c.stageTypes);
        QVXValidationError error;
        EXPECT_EQ(protocol.Validate(error), c.expectedCode == -1) << c.stageTypes.size();
        EXPECT_EQ(error.errorCode, c.expectedCode) << c.stageTypes.size();
    }

    // The failing stage names its position in the collection, not its index.
    QVXExProtocol protocol = StagedProtocol({Exercise, Exercise, Recovery});
    // The helper gave this stage index 3; moving it to 9 keeps the index well apart from position
    // 2.
    protocol.GetStages().GetItemAs(2)->SetStageIndex(9);
    protocol.GetStages().GetItemAs(2)->SetDuration(0);
    QVXValidationError error;
    EXPECT_FALSE(protocol.Validate(error));
    EXPECT_EQ(error.errorCode, QVXExProtocolStage::NoDuration);
    // Validating a stage directly puts its stage index in the error, which would be 9 here.
    // Through the protocol the caller gets 2, the position to pass to GetItemAs.
    EXPECT_EQ(error.itemIndex, 2);

    // A ramp goes on to its stages too.
    protocol.SetRamp(true);
    // Ramp settings are tested before the stages. Without a speed and a time above zero,
    // validation would end at NoRampSpeed and never reach the stage with no duration.
    protocol.SetRampSpeed(1.0);
    protocol.SetRampTime(1);
    // The error still holds NoDuration from the previous call, so it is cleared to make the next
    // expectation depend on the second Validate.
    error.Clear();
    EXPECT_FALSE(protocol.Validate(error));
    EXPECT_EQ(error.errorCode, QVXExProtocolStage::NoDuration);
}

TEST(QVXExProtocol, CountsStagesOfEachType)
{
    QVXExProtocol protocol = StagedProtocol({Exercise, Exercise, Recovery, Exercise, Recovery});
    EXPECT_EQ(protocol.CountStagesOfType1(), 3);
    EXPECT_EQ(protocol.CountStagesOfType2(), 2);
    protocol.SetRamp(true);
    // A ramp answers a fixed 999 for type 1, whatever its stages hold: the same list gave 3 a
    // moment ago. Type 2 is still counted from the stages, so it stays at 2.
    EXPECT_EQ(protocol.CountStagesOfType1(), 999);
    EXPECT_EQ(protocol.CountStagesOfType2(), 2);

    QVXExProtocol exerciseOnly = StagedProtocol({Exercise});
    EXPECT_EQ(exerciseOnly.CountStagesOfType2(), 0);
}

TEST(QVXExProtocol, LastStageOfTypeEndsABlock)
{
    QVXExProtocol protocol = StagedProtocol({Exercise, Exercise, Recovery});
    struct Case
    {
        int current;
        bool expected;
    };
    // Position 0 is followed by another exercise stage, so its block goes on. Position 1 is
    // followed by recovery and position 2 by nothing, so both end a block. Position 5 lies past
    // the three stages and also answers true.
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {5, true}};
    for (const Case& c : cases)
    {
        protocol.GetStages().SetCurrentIndex(c.current);
        EXPECT_EQ(protocol.IsLastStageOfType(), c.expected) << c.current;
    }

    // Capturing begins after the loop, so the list compared below holds just the message for index
    // -1.
    QVXCapturedReports reports;
    // A negative index is treated differently from one past the end: it answers false and files a
    // report.
    protocol.GetStages().SetCurrentIndex(-1);
    EXPECT_FALSE(protocol.IsLastStageOfType());
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid current ExProtocol stage index: -1."});
}

TEST(QVXExProtocol, ModifiedWhenItsStagesChangedAndCopiesAreDeep)
{
    QVXExProtocol protocol = StagedProtocol({Exercise, Recovery});
    // The helper's Append calls marked the stage collection, and the protocol answers for it. Once
    // the collection's flag is cleared the protocol is unmodified, so SetName and SetRamp did not
    // raise the protocol's own flag.
    EXPECT_TRUE(protocol.IsModified());
    protocol.GetStages().SetModified(false);
    EXPECT_FALSE(protocol.IsModified());

    protocol.SetRampMETs(4.5);
    protocol.SetAvailable(false);
    QVXExProtocol copy;
    copy = protocol;
    // The source stage is edited after the assignment. A copy that shared its stages would read
    // 9.0 below in place of the untouched 0.0.
    protocol.GetStages().GetItemAs(0)->SetSpeed(9.0);
    ASSERT_EQ(copy.GetStages().GetCount(), 2);
    EXPECT_EQ(copy.GetStages().GetItemAs(0)->GetSpeed(), 0.0);
    EXPECT_EQ(copy.GetStages().GetItemAs(1)->GetStageType(), Recovery);
    EXPECT_EQ(copy.GetName(), "Bruce");
    EXPECT_EQ(copy.GetRampMETs(), 4.5);
    EXPECT_FALSE(copy.IsAvailable());
}

TEST(QVXExProtocolsCollection, FindByNameIsExactAndFindsTheFirst)
{
    QVXExProtocolsCollection protocols;
    for (const char* name : {"Bruce", "Ramp 10", "Bruce"})
    {
        QVXExProtocol protocol;
        protocol.SetName(name);
        // The count before each Append gives ramp times 0, 1 and 2, so the two protocols named
        // Bruce differ in content.
        protocol.SetRampTime(protocols.GetCount());
        protocols.Append(protocol);
    }
    ASSERT_NE(protocols.FindByName("Bruce"), nullptr);
    // Comparing addresses proves that the first of the two equal names is returned, and that the
    // result points to the stored item, not to a copy.
    EXPECT_EQ(protocols.FindByName("Bruce"), protocols.GetItemAs(0));
    EXPECT_EQ(protocols.FindByName("Ramp 10"), protocols.GetItemAs(1));
    // Case and trailing spaces both count in the match, so neither spelling finds anything.
    EXPECT_EQ(protocols.FindByName("bruce"), nullptr);
    EXPECT_EQ(protocols.FindByName("Bruce "), nullptr);
    EXPECT_EQ(QVXExProtocolsCollection().FindByName(""), nullptr);
}

TEST(QVXExProtocolsCollection, IndexMessagesAndDefaultSort)
{
    QVXExProtocolsCollection protocols;
    QVXExProtocolStagesCollection stages;
    EXPECT_EQ(protocols.GetSort().GetCriteria(), 14);
    EXPECT_FALSE(protocols.GetSort().IsDescending());

    QVXCapturedReports reports;
    EXPECT_EQ(protocols.GetItem(2), nullptr);
    // No current index was set, and the message shows that a new collection starts at -1. Each
    // failed lookup returns null and adds one message, in call order.
    EXPECT_EQ(protocols.GetCurrentItem(), nullptr);
    EXPECT_EQ(stages.GetItem(-3), nullptr);
    EXPECT_EQ(stages.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid ExProtocol index: 2.",
                                                            "Invalid current ExProtocol index: -1.",
                                                            "Invalid ExProtocol stage index: -3.",
                                                            "Invalid current ExProtocol stage index: -1."}));
}
