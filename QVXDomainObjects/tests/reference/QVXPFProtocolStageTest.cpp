/*
 * Checks protocol stages and the ordered collection that holds them. Stages have two comparisons,
 * one for content and a stricter one that includes the key, and the collection comparison builds
 * on content in order of position. Validation runs each stage's own label rule first and looks for
 * repeated labels afterwards. Copies are tested for the stages and also for the current index,
 * owner key and flags around them.
 */
#include "QVXPFProtocolStage.h"
#include "QVXPFProtocolStagesCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The defaults describe a stage without dose, breaths or comment, so tests about labels need to
// pass just the label.
QVXPFProtocolStage StageOf(const std::string& label, double dosage = 0.0, int32_t breaths = 0,
                           uint8_t index = 0, const std::string& comment = {})
{
    QVXPFProtocolStage stage;
    stage.SetLabel(label);
    stage.SetDosage(dosage);
    stage.SetBreaths(breaths);
    stage.SetIndex(index);
    stage.SetComment(comment);
    return stage;
}

// Every stage keeps stage index 0 here; the stages differ by label and by their place in the
// collection.
QVXPFProtocolStagesCollection StagesLabelled(const std::vector<std::string>& labels)
{
    QVXPFProtocolStagesCollection stages;
    for (const std::string& label : labels)
        stages.Append(StageOf(label));
    return stages;
}
} // namespace

TEST(QVXPFProtocolStage, NewAndClearedStagesAreEmpty)
{
    QVXPFProtocolStage stage = StageOf("Dose 1", 0.25, 5, 2, "after 5 min");
    stage.GetKey().SetKey(12);
    stage.SetExists(true);
    // The stage is cleared within the list and then compared beside a new one.
    for (const QVXPFProtocolStage& checked : {QVXPFProtocolStage(), (stage.Clear(), stage)})
    {
        EXPECT_EQ(checked.GetLabel(), "");
        EXPECT_EQ(checked.GetKey(), QVXStoreKey());
        EXPECT_EQ(checked.GetBreaths(), 0);
        EXPECT_EQ(checked.GetDosage(), 0.0);
        EXPECT_EQ(checked.GetComment(), "");
        EXPECT_EQ(checked.GetIndex(), 0);
        EXPECT_FALSE(checked.Exists());
    }
}

TEST(QVXPFProtocolStage, CopiesCarryEveryMemberAndTheFlags)
{
    QVXPFProtocolStage source = StageOf("Dose 1", 0.25, 5, 2, "after 5 min");
    source.GetKey().SetKey(12);
    source.SetExists(true);
    QVXPFProtocolStage assigned;
    assigned = source;
    for (const QVXPFProtocolStage& copy : {QVXPFProtocolStage(source), assigned})
    {
        // This comparison includes the key, so it covers all members at once. The key is read
        // separately to show that it holds a value and is not merely equal.
        EXPECT_TRUE(copy.IsSameStage(source));
        EXPECT_EQ(copy.GetKey().GetKey(), "12");
        EXPECT_TRUE(copy.Exists());
    }
}

TEST(QVXPFProtocolStage, RequiresALabelAndNeverReportsItselfModified)
{
    QVXValidationError error;
    // A passing check leaves the error at -1, so the same object can go on to the failing one.
    EXPECT_TRUE(StageOf("Baseline").Validate(error));
    EXPECT_EQ(error.errorCode, -1);
    EXPECT_FALSE(StageOf("").Validate(error));
    EXPECT_EQ(error.errorCode, QVXPFProtocolStage::LabelMissing);
    // Pins the number behind LabelMissing, which the collection table uses as a plain 2.
    EXPECT_EQ(error.errorCode, 2);

    QVXPFProtocolStage stage = StageOf("Baseline");
    stage.MarkAsNew();
    EXPECT_FALSE(stage.IsModified());
}

TEST(QVXPFProtocolStage, SameContentIgnoresTheKeyButSameStageDoesNot)
{
    const QVXPFProtocolStage stage = StageOf("Dose 1", 0.1, 5, 2, "note");
    // Made as a copy, so the key set on the next line is the only difference.
    QVXPFProtocolStage otherKey = stage;
    otherKey.GetKey().SetKey(99);
    EXPECT_TRUE(stage.IsSameContent(otherKey));
    EXPECT_FALSE(stage.IsSameStage(otherKey));
    // Two stages with blank keys and equal content count as the same stage.
    EXPECT_TRUE(stage.IsSameStage(QVXPFProtocolStage(stage)));

    struct Case
    {
        const char* what;
        QVXPFProtocolStage other;
    };
    // Each row changes one member. The dosage row, 0.1 against 0.1000001, shows that a difference
    // of 1e-7 is not tolerated.
    const Case differing[] = {
        {"label letter case", StageOf("dose 1", 0.1, 5, 2, "note")},
        {"dosage off by 1e-7", StageOf("Dose 1", 0.1000001, 5, 2, "note")},
        {"breaths", StageOf("Dose 1", 0.1, 6, 2, "note")},
        {"index", StageOf("Dose 1", 0.1, 5, 3, "note")},
        {"comment", StageOf("Dose 1", 0.1, 5, 2, "Note")},
    };
    for (const Case& entry : differing)
    {
        EXPECT_FALSE(stage.IsSameContent(entry.other)) << entry.what;
        // The keys are all blank here, so the stricter comparison fails through content alone.
        EXPECT_FALSE(stage.IsSameStage(entry.other)) << entry.what;
    }
}

TEST(QVXPFProtocolStagesCollection, DuplicateLabelsFailAtTheLaterStage)
{
    struct Case
    {
        std::vector<std::string> labels;
        bool valid;
        // 2 stands for a missing label and 5 for a repeated one; -1 means no error was written.
        int32_t errorCode;
        // Names the later stage of a pair: Baseline, Dose 1, Dose 1 gives 2.
        int32_t itemIndex;
    };
    const Case cases[] = {
        {{}, true, -1, -1},
        {{"Baseline", "Dose 1", "Dose 2"}, true, -1, -1},
        {{"Baseline", "Dose 1", "dose 1"}, true, -1, -1},
        {{"Baseline", "Dose 1", "Dose 1"}, false, 5, 2},
        // The first pair in order of the earlier stage: (0, 3) before (1, 2).
        {{"Baseline", "Dose 1", "Dose 1", "Baseline"}, false, 5, 3},
        // Each stage's own rule runs before the duplicate test.
        {{"Baseline", "", "Baseline", ""}, false, 2, 1},
    };
    for (const Case& entry : cases)
    {
        const QVXPFProtocolStagesCollection stages = StagesLabelled(entry.labels);
        QVXValidationError error;
        // The full validation is called, so the rules of the single stages run as well as the
        // comparison of labels.
        EXPECT_EQ(stages.Validate(error), entry.valid) << entry.labels.size();
        EXPECT_EQ(error.errorCode, entry.errorCode) << entry.labels.size();
        EXPECT_EQ(error.itemIndex, entry.itemIndex) << entry.labels.size();
    }
}

TEST(QVXPFProtocolStagesCollection, SameContentComparesStagesPositionByPosition)
{
    EXPECT_TRUE(QVXPFProtocolStagesCollection().IsSameContent(QVXPFProtocolStagesCollection()));

    const QVXPFProtocolStagesCollection stages = StagesLabelled({"Baseline", "Dose 1"});
    QVXPFProtocolStagesCollection keyed = StagesLabelled({"Baseline", "Dose 1"});
    // Only the second stage gets a key. The collections still match, because stored keys are not
    // part of content.
    keyed.GetItemAs(1)->GetKey().SetKey(7);
    EXPECT_TRUE(stages.IsSameContent(keyed));
    // The same labels in another order do not match. The next two lines try a shorter and a longer
    // list, so a comparison that stops at the end of either one would be caught.
    EXPECT_FALSE(stages.IsSameContent(StagesLabelled({"Dose 1", "Baseline"})));
    EXPECT_FALSE(stages.IsSameContent(StagesLabelled({"Baseline"})));
    EXPECT_FALSE(stages.IsSameContent(StagesLabelled({"Baseline", "Dose 1", "Dose 2"})));
}

TEST(QVXPFProtocolStagesCollection, SortsByStageIndexAscendingAfterClear)
{
    QVXPFProtocolStagesCollection stages = StagesLabelled({"Baseline"});
    // Sort order and owner key are moved off their defaults, so that Clear has to reset them along
    // with the stages.
    stages.GetSort().SetCriteria(3);
    stages.GetSort().SetDescending(true);
    stages.GetOwnerKey().SetKey("abc");
    stages.Clear();
    EXPECT_EQ(stages.GetCount(), 0);
    EXPECT_EQ(stages.GetSort().GetCriteria(), 10);
    EXPECT_FALSE(stages.GetSort().IsDescending());
    EXPECT_EQ(stages.GetOwnerKey(), QVXStoreKey());
}

TEST(QVXPFProtocolStagesCollection, AssignmentCopiesStagesCurrentIndexOwnerAndFlags)
{
    QVXPFProtocolStagesCollection source = StagesLabelled({"Baseline", "Dose 1", "Post"});
    source.SetCurrentIndex(1);
    source.GetOwnerKey().SetKey("guid-1");
    // The appends raised the modified flag on both collections. Lowering it here makes source and
    // target differ, so the false expected below can only come from the assignment.
    source.SetModified(false);
    source.SetExists(true);

    // Starts with a stage of its own, which must be gone afterwards: the count is 3, not 4.
    QVXPFProtocolStagesCollection target = StagesLabelled({"Other"});
    target = source;
    EXPECT_TRUE(target.IsSameContent(source));
    EXPECT_EQ(target.GetCount(), 3);
    EXPECT_EQ(target.GetCurrentIndex(), 1);
    // The owner key was set in lower case and reads back in upper case.
    EXPECT_EQ(target.GetOwnerKey().GetKey(), "GUID-1");
    EXPECT_FALSE(target.IsModified());
    EXPECT_TRUE(target.Exists());

    // The copy is independent of its source.
    source.GetItemAs(0)->SetLabel("Changed");
    EXPECT_EQ(target.GetItemAs(0)->GetLabel(), "Baseline");
}

TEST(QVXPFProtocolStagesCollection, IndexReportsKeepTheirWording)
{
    QVXCapturedReports reports;
    // One stage is held, so 1 is just past the end, and no stage has been made current.
    QVXPFProtocolStagesCollection stages = StagesLabelled({"Baseline"});
    EXPECT_EQ(stages.GetItem(1), nullptr);
    EXPECT_EQ(stages.GetCurrentItem(), nullptr);
    // The texts are compared character for character, so the wording in the collection and here
    // has to change together.
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid PF protocal stage index: 1.",
                                                            "Invalid current PF protocal stage index: -1."}));
}
