/*
 * Checks alarms, the collection that holds them and the named set that owns such a collection,
 * from the inside out. An alarm validates its own label, variable and limits, the collection
 * compares labels between alarms, and the set checks its name before handing over to its alarms.
 * Errors travel back up through one error object, where the collection adds the position of the
 * failing alarm. Change flags are read upwards too, as a set counts as modified when its alarms
 * are.
 */
#include "QVXAlarm.h"
#include "QVXAlarmSet.h"
#include "QVXAlarmsCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
QVXVariable HeartRate()
{
    QVXVariable variable;
    variable.SetVariableId(1015);
    variable.SetUserName("HR");
    variable.SetFieldName("HeartRate");
    variable.SetUnit("bpm");
    variable.SetDecimals(0);
    return variable;
}

// Sets only the label and the variable. The limits keep their defaults, where just the lower one
// is checked, so they cannot fail as reversed.
QVXAlarm ValidAlarm(const std::string& label)
{
    QVXAlarm alarm;
    alarm.SetLabel(label);
    alarm.SetVariable(HeartRate());
    return alarm;
}

QVXAlarmsCollection AlarmsLabelled(const std::vector<std::string>& labels)
{
    QVXAlarmsCollection alarms;
    for (const std::string& label : labels)
        alarms.Append(ValidAlarm(label));
    return alarms;
}
} // namespace

TEST(QVXAlarm, NewAlarmChecksTheLowerLimitOfNoVariable)
{
    QVXAlarm alarm = ValidAlarm("HR high");
    // Members are moved away from their defaults first, so that a member which Clear leaves alone
    // is noticed below.
    alarm.GetKey().SetKey(4);
    alarm.SetIndex(3);
    alarm.SetLimitsToCheck(3);
    alarm.SetMinLimit(1.0);
    alarm.SetMaxLimit(2.0);
    alarm.SetSoundFile("beep.wav");
    alarm.Clear();

    EXPECT_EQ(alarm.GetKey(), QVXStoreKey());
    EXPECT_EQ(alarm.GetIndex(), 0);
    EXPECT_EQ(alarm.GetLabel(), "");
    // A cleared alarm refers to no variable, and an id of -1 is rejected by validation as
    // VariableMissing.
    EXPECT_EQ(alarm.GetVariable().GetVariableId(), -1);
    EXPECT_EQ(alarm.GetVariable().GetUserName(), "");
    EXPECT_EQ(alarm.GetVariable().GetUnit(), "");
    EXPECT_EQ(alarm.GetLimitsToCheck(), QVXAlarm::LowerLimitEnabled);
    EXPECT_EQ(alarm.GetMinLimit(), 0.0);
    EXPECT_EQ(alarm.GetMaxLimit(), 0.0);
    EXPECT_EQ(alarm.GetSoundFile(), "");
}

TEST(QVXAlarm, RulesApplyInOrder)
{
    struct Case
    {
        const char* label;
        int32_t variableId;
        int32_t limitsToCheck;
        double minLimit;
        double maxLimit;
        int32_t expectedCode; // -1: valid
    };
    // The first row breaks the label, variable and limit rules at once and expects the label
    // error; later rows fix one rule at a time. Variable ids 0 and -1 both count as missing. With
    // 3 both limits are checked: 5.0 against 1.0 is reversed, while equal limits of 1.0 pass.
    const Case cases[] = {
        {"", 0, 3, 5.0, 1.0, QVXAlarm::LabelMissing},
        {"VO2", 0, 1, 0.0, 0.0, QVXAlarm::VariableMissing},
        {"VO2", -1, 1, 0.0, 0.0, QVXAlarm::VariableMissing},
        {"VO2", 1, 3, 5.0, 1.0, QVXAlarm::LimitsReversed},
        {"VO2", 1, 3, 1.0, 1.0, -1},
        // Only one limit checked: the other one does not matter.
        {"VO2", 1, 2, 5.0, 1.0, -1},
        {"VO2", 1, 1, 5.0, 1.0, -1},
    };
    for (const Case& c : cases)
    {
        QVXAlarm alarm;
        alarm.SetLabel(c.label);
        // The getter returns the alarm's own variable, so the id is changed in place.
        alarm.GetVariable().SetVariableId(c.variableId);
        alarm.SetLimitsToCheck(c.limitsToCheck);
        alarm.SetMinLimit(c.minLimit);
        alarm.SetMaxLimit(c.maxLimit);
        // A new error for each case matters, because a valid alarm is expected to leave the code
        // at its initial -1.
        QVXValidationError error;
        EXPECT_EQ(alarm.Validate(error), c.expectedCode == -1) << c.label << " " << c.limitsToCheck;
        EXPECT_EQ(error.errorCode, c.expectedCode) << c.label << " " << c.limitsToCheck;
    }
}

TEST(QVXAlarm, NeverReportsItselfModifiedAndCopiesEveryMember)
{
    QVXAlarm alarm = ValidAlarm("RER");
    alarm.SetMaxLimit(1.2);
    alarm.SetSoundFile("rer.wav");
    alarm.SetExists(true);
    // Setting the flag has no effect on what an alarm answers. A change to an alarm therefore has
    // to be marked on the collection or set around it.
    alarm.SetModified(true);
    EXPECT_FALSE(alarm.IsModified());

    // Assignment and copy construction are separate routes, so both get the same checks.
    QVXAlarm assigned;
    assigned = alarm;
    const QVXAlarm constructed(alarm);
    // The variable is held by value: changing the original afterwards leaves
    // the copies' definitions alone.
    alarm.GetVariable().SetVariableId(7);
    alarm.GetVariable().SetUserName("VO2");
    for (const QVXAlarm& copy : {assigned, constructed})
    {
        EXPECT_EQ(copy.GetLabel(), "RER");
        EXPECT_EQ(copy.GetVariable().GetVariableId(), 1015);
        EXPECT_EQ(copy.GetVariable().GetUserName(), "HR");
        EXPECT_EQ(copy.GetVariable().GetFieldName(), "HeartRate");
        EXPECT_EQ(copy.GetVariable().GetUnit(), "bpm");
        EXPECT_EQ(copy.GetMaxLimit(), 1.2);
        EXPECT_EQ(copy.GetSoundFile(), "rer.wav");
        EXPECT_TRUE(copy.Exists());
    }
}

TEST(QVXAlarmsCollection, LabelsMustBeUniqueByteForByte)
{
    struct Case
    {
        std::vector<std::string> labels;
        bool valid;
        int32_t itemIndex;
    };
    // Letter case keeps labels apart, so HR, hr and Hr can stand together. Two empty labels are
    // equal and fail at the later one, index 1.
    const Case cases[] = {
        {{}, true, -1},
        {{"HR"}, true, -1},
        {{"HR", "hr", "Hr"}, true, -1},
        {{"HR", "VO2", "HR"}, false, 2},
        {{"A", "B", "B", "A"}, false, 3}, // pair (0, 3) is found before (1, 2)
        {{"", ""}, false, 1},
    };
    for (const Case& c : cases)
    {
        QVXAlarmsCollection alarms;
        for (const std::string& label : c.labels)
        {
            QVXAlarm alarm = ValidAlarm(label);
            alarms.Append(alarm);
        }
        QVXValidationError error;
        // Only the comparison between alarms runs here. That is why two empty labels give
        // DuplicateLabel, although each alarm alone would fail with LabelMissing.
        EXPECT_EQ(alarms.ValidateCollection(error), c.valid) << c.labels.size();
        EXPECT_EQ(error.itemIndex, c.itemIndex) << c.labels.size();
        EXPECT_EQ(error.errorCode, c.valid ? -1 : QVXAlarmsCollection::DuplicateLabel) << c.labels.size();
    }
}

TEST(QVXAlarmsCollection, ClearSortsByLabelAndBadIndexesNameAlarms)
{
    QVXAlarmsCollection alarms = AlarmsLabelled({"HR"});
    // Sort settings other than the defaults show that Clear resets the order as well as removing
    // the alarms.
    alarms.GetSort().SetCriteria(3);
    alarms.GetSort().SetDescending(true);
    alarms.Clear();
    EXPECT_EQ(alarms.GetCount(), 0);
    EXPECT_EQ(alarms.GetSort().GetCriteria(), 18);
    EXPECT_FALSE(alarms.GetSort().IsDescending());

    QVXCapturedReports reports;
    EXPECT_EQ(alarms.GetItem(0), nullptr);
    EXPECT_EQ(alarms.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid alarm index: 0.", "Invalid current alarm index: -1."}));
}

TEST(QVXAlarmsCollection, CopiesHoldTheirOwnAlarms)
{
    QVXAlarmsCollection alarms = AlarmsLabelled({"HR", "VO2"});
    alarms.SetCurrentIndex(1);
    QVXAlarmsCollection copy;
    copy = alarms;
    // Changing the source after the copy would show through if both collections shared their
    // alarms.
    alarms.GetItemAs(0)->SetLabel("changed");

    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetItemAs(0)->GetLabel(), "HR");
    EXPECT_EQ(copy.GetItemAs(1)->GetLabel(), "VO2");
    EXPECT_EQ(copy.GetCurrentIndex(), 1);
    // The appends marked the source as changed, and the copy is marked too.
    EXPECT_TRUE(copy.IsModified());
}

TEST(QVXAlarmSet, NewSetIsActiveAndEmpty)
{
    QVXAlarmSet set;
    set.SetName("Cardiac");
    set.GetKey().SetKey("abc");
    set.GetAlarms().Append(ValidAlarm("HR"));
    // Clear has to bring the set back to active, so it is switched off beforehand.
    set.SetActive(false);
    set.Clear();

    EXPECT_EQ(set.GetName(), "");
    EXPECT_EQ(set.GetKey(), QVXStoreKey());
    EXPECT_EQ(set.GetAlarms().GetCount(), 0);
    EXPECT_TRUE(set.IsActive());
    EXPECT_FALSE(set.IsModified());
}

TEST(QVXAlarmSet, NameFirstThenTheAlarmsWithTheirPositions)
{
    QVXAlarmSet set;
    // A blank alarm is invalid as well, so NameMissing proves that the name is checked before the
    // alarms.
    set.GetAlarms().Append(QVXAlarm());
    QVXValidationError error;
    EXPECT_FALSE(set.Validate(error));
    EXPECT_EQ(error.errorCode, QVXAlarmSet::NameMissing);

    set.SetName("Cardiac");
    set.GetAlarms().Clear();
    set.GetAlarms().Append(ValidAlarm("HR"));
    QVXAlarm noVariable = ValidAlarm("VO2");
    // Leaves the label in place but removes the variable, so this second alarm fails at position 1
    // while the first passes.
    noVariable.GetVariable().Clear();
    set.GetAlarms().Append(noVariable);
    error.Clear();
    EXPECT_FALSE(set.Validate(error));
    EXPECT_EQ(error.errorCode, QVXAlarm::VariableMissing);
    EXPECT_EQ(error.itemIndex, 1);

    // Repairing alarm 1 is necessary to reach the next rule, since single alarms are checked
    // before labels are compared. The new HR at 2 then clashes with the one at 0.
    set.GetAlarms().GetItemAs(1)->GetVariable().SetVariableId(7);
    set.GetAlarms().Append(ValidAlarm("HR"));
    error.Clear();
    EXPECT_FALSE(set.Validate(error));
    EXPECT_EQ(error.errorCode, QVXAlarmsCollection::DuplicateLabel);
    EXPECT_EQ(error.itemIndex, 2);

    set.GetAlarms().GetItemAs(2)->SetLabel("RER");
    error.Clear();
    EXPECT_TRUE(set.Validate(error));

    QVXAlarmSet empty;
    empty.SetName("None");
    // A name is enough: a set without alarms is valid. Only the result is read, so the error is
    // not cleared again.
    EXPECT_TRUE(empty.Validate(error));
}

TEST(QVXAlarmSet, ModifiedWhenItsAlarmsChanged)
{
    QVXAlarmSet set;
    EXPECT_FALSE(set.IsModified());
    // The set's own flag is never touched here; the append marks the alarm collection and the set
    // passes that on.
    set.GetAlarms().Append(ValidAlarm("HR"));
    EXPECT_TRUE(set.IsModified());

    QVXAlarmSet copy(set);
    EXPECT_TRUE(copy.IsModified());
    EXPECT_EQ(copy.GetAlarms().GetItemAs(0)->GetLabel(), "HR");
    // Clearing the flag on the alarms is enough, which shows the copy carried no flag of its own.
    // Either flag alone makes the set modified, as the next step shows from the other side.
    copy.GetAlarms().SetModified(false);
    EXPECT_FALSE(copy.IsModified());
    copy.SetModified(true);
    EXPECT_TRUE(copy.IsModified());
}
