/*
 * Checks protocols, which tie a name and a challenge agent to a list of stages. A builder makes
 * them from short rows, and one table then runs validation through its order: the name, dose rules
 * chosen by the agent type, then the stages' own rules. Errors about a stage carry its position,
 * while the name error carries none. Change tracking looks at the protocol's own flag and its
 * stages, and leaves the agent out.
 */
#include "QVXPFProtocol.h"
#include "QVXPFProtocolsCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What a table row says about a stage. The stage index is missing because the builder assigns it.
struct StageValues
{
    std::string label;
    double dosage;
    int32_t breaths;
};

QVXPFProtocol ProtocolOf(const std::string& name, int32_t agentType, const std::vector<StageValues>& stages)
{
    QVXPFProtocol protocol;
    protocol.SetName(name);
    protocol.GetChallengeAgent().SetType(agentType);
    uint8_t index = 0;
    for (const StageValues& values : stages)
    {
        QVXPFProtocolStage stage;
        stage.SetLabel(values.label);
        stage.SetDosage(values.dosage);
        stage.SetBreaths(values.breaths);
        // Counted up before use, so stages are numbered from 1 in list order. Error positions in
        // the tests count from 0 instead: the second stage has index 2 but is reported as item 1.
        stage.SetIndex(++index);
        // Goes straight into the protocol's own collection and marks it as modified, so a protocol
        // built with stages starts out modified.
        protocol.GetStages().Append(stage);
    }
    return protocol;
}

// Shared by the new and the cleared protocol, so both must meet the same defaults. Note that
// active is true while default is false.
void ExpectCleared(const QVXPFProtocol& protocol)
{
    EXPECT_EQ(protocol.GetName(), "");
    EXPECT_EQ(protocol.GetKey(), QVXStoreKey());
    EXPECT_TRUE(protocol.GetChallengeAgent().IsSameAgent(QVXChallengeAgent()));
    EXPECT_EQ(protocol.GetStages().GetCount(), 0);
    EXPECT_EQ(protocol.GetStages().GetSort().GetCriteria(), 10);
    EXPECT_FALSE(protocol.IsDefault());
    EXPECT_TRUE(protocol.IsActive());
    EXPECT_FALSE(protocol.IsModified());
    EXPECT_FALSE(protocol.Exists());
}
} // namespace

TEST(QVXPFProtocol, NewAndClearedProtocolsAreEmptyActiveAndWithoutAgent)
{
    ExpectCleared(QVXPFProtocol());

    QVXPFProtocol protocol = ProtocolOf("Methacholine 5", 2, {{"Baseline", 0.5, 5}});
    protocol.GetKey().SetKey("guid");
    protocol.GetChallengeAgent().SetName("Methacholine");
    // Each flag is set opposite to its cleared value, so a flag that Clear skips is noticed.
    protocol.SetDefault(true);
    protocol.SetActive(false);
    protocol.SetExists(true);
    protocol.Clear();
    ExpectCleared(protocol);
}

TEST(QVXPFProtocol, CopiesCarryEveryMemberAndTheFlags)
{
    QVXPFProtocol source = ProtocolOf("Methacholine 5", 2, {{"Baseline", 0.5, 5}, {"Dose 1", 1.0, 5}});
    source.GetKey().SetKey("guid");
    source.GetChallengeAgent().SetName("Methacholine");
    source.GetChallengeAgent().SetIdentifier(4);
    // The current index belongs to the stage collection and has to travel with it when the
    // protocol is copied.
    source.GetStages().SetCurrentIndex(1);
    source.SetDefault(true);
    source.SetActive(false);
    source.SetExists(true);

    QVXPFProtocol assigned;
    assigned = source;
    for (const QVXPFProtocol& copy : {QVXPFProtocol(source), assigned})
    {
        EXPECT_EQ(copy.GetName(), "Methacholine 5");
        EXPECT_EQ(copy.GetKey().GetKey(), "GUID");
        EXPECT_TRUE(copy.GetChallengeAgent().IsSameAgent(source.GetChallengeAgent()));
        EXPECT_TRUE(copy.GetStages().IsSameContent(source.GetStages()));
        EXPECT_EQ(copy.GetStages().GetCurrentIndex(), 1);
        EXPECT_TRUE(copy.IsDefault());
        EXPECT_FALSE(copy.IsActive());
        EXPECT_TRUE(copy.Exists());
        // The source never had its own flag raised; the appended stages make it count as modified,
        // and the copies keep that.
        EXPECT_TRUE(copy.IsModified());
    }
}

TEST(QVXPFProtocol, IsModifiedByItsOwnFlagOrItsStagesOnly)
{
    QVXPFProtocol protocol = ProtocolOf("Standard", 0, {{"Baseline", 0.0, 0}});
    EXPECT_TRUE(protocol.IsModified()); // the append marked the stages
    // After this the protocol is unmodified, so setting its name in the builder raised no flag.
    protocol.GetStages().SetModified(false);
    EXPECT_FALSE(protocol.IsModified());

    // A change to the agent alone goes unnoticed. Code that edits only the agent has to mark the
    // protocol itself.
    protocol.GetChallengeAgent().SetModified(true);
    EXPECT_FALSE(protocol.IsModified());

    protocol.SetModified(true);
    EXPECT_TRUE(protocol.IsModified());
    // Brings both flags down again, so that the removal below is the only possible cause of the
    // change.
    protocol.SetModified(false);
    // Remove works on the current stage, so one has to be selected first.
    protocol.GetStages().SetCurrentIndex(0);
    protocol.GetStages().Remove();
    EXPECT_TRUE(protocol.IsModified());
}

TEST(QVXPFProtocol, ValidationAppliesTheNameTheDoseRulesOfTheAgentTypeThenTheStages)
{
    struct Case
    {
        const char* what;
        QVXPFProtocol protocol;
        bool valid;
        // 1 is the missing name and 2 a missing stage label; 3 and 4 are a dose or breaths without
        // an agent; 5 is a repeated label; 7 and 8 are the dose errors of types 2 and 3.
        int32_t errorCode;
        // Position of the failing stage, or -1 when the protocol is valid or its name is at fault.
        int32_t itemIndex;
    };
    // Type 0 allows neither dose nor breaths, type 2 needs a dose above 0, type 3 accepts 0 but
    // nothing below, and type 5 has no dose rule. Stages are taken one at a time: breaths 3 on the
    // first and dose 0.5 on the second give 4 at item 0. Within one stage the dose goes first, so
    // 0.5 with 3 breaths gives 3. Dose rules finish before labels are checked.
    const Case cases[] = {
        {"no name comes first", ProtocolOf("", 0, {{"Baseline", 1.0, 0}}), false, 1, -1},
        {"no agent, no doses", ProtocolOf("Plain", 0, {{"Pre", 0.0, 0}, {"Post", 0.0, 0}}), true, -1, -1},
        {"no agent, second stage dosed", ProtocolOf("Plain", 0, {{"Pre", 0.0, 0}, {"Dose", 0.5, 0}}), false,
         3, 1},
        {"no agent, breaths", ProtocolOf("Plain", 0, {{"Pre", 0.0, 0}, {"Dose", 0.0, 4}}), false, 4, 1},
        {"no agent, stage by stage", ProtocolOf("Plain", 0, {{"Pre", 0.0, 3}, {"Dose", 0.5, 0}}), false, 4,
         0},
        {"no agent, dose before breaths", ProtocolOf("Plain", 0, {{"Pre", 0.5, 3}}), false, 3, 0},
        {"type 2, positive doses", ProtocolOf("Mch", 2, {{"Dose 1", 0.1, 5}, {"Dose 2", 0.2, 5}}), true, -1,
         -1},
        {"type 2, dose 0", ProtocolOf("Mch", 2, {{"Dose 1", 0.1, 5}, {"Saline", 0.0, 5}}), false, 7, 1},
        {"type 2, negative dose", ProtocolOf("Mch", 2, {{"Dose 1", -0.1, 5}}), false, 7, 0},
        {"type 3, dose 0", ProtocolOf("Man", 3, {{"Saline", 0.0, 0}, {"Dose 1", 5.0, 0}}), true, -1, -1},
        {"type 3, negative dose", ProtocolOf("Man", 3, {{"Saline", 0.0, 0}, {"Dose 1", -5.0, 0}}), false, 8,
         1},
        {"other type, no dose rule", ProtocolOf("Other", 5, {{"Dose 1", -5.0, 9}}), true, -1, -1},
        {"dose rule before the label", ProtocolOf("Plain", 0, {{"", 0.5, 0}}), false, 3, 0},
        {"stage label after dose rules", ProtocolOf("Mch", 2, {{"Dose 1", 0.1, 5}, {"", 0.2, 5}}), false, 2,
         1},
        {"duplicate labels", ProtocolOf("Plain", 0, {{"Baseline", 0.0, 0}, {"Baseline", 0.0, 0}}), false, 5,
         1},
        {"no stages", ProtocolOf("Plain", 0, {}), true, -1, -1},
    };
    for (const Case& entry : cases)
    {
        // Created anew for each row, since the valid rows expect both fields at -1.
        QVXValidationError error;
        EXPECT_EQ(entry.protocol.Validate(error), entry.valid) << entry.what;
        EXPECT_EQ(error.errorCode, entry.errorCode) << entry.what;
        EXPECT_EQ(error.itemIndex, entry.itemIndex) << entry.what;
    }
}

TEST(QVXPFProtocolsCollection, HoldsProtocolsWithTheirStagesAndKeepsItsIndexWording)
{
    QVXCapturedReports reports;
    QVXPFProtocolsCollection protocols;
    QVXPFProtocol protocol = ProtocolOf("Standard", 0, {{"Pre", 0.0, 0}, {"Post", 0.0, 0}});
    protocols.Append(protocol);
    // Empties the original after the append. The stored protocol still has two stages, so it holds
    // its own copy of the stage list.
    protocol.GetStages().Clear();
    ASSERT_NE(protocols.GetItemAs(0), nullptr);
    EXPECT_EQ(protocols.GetItemAs(0)->GetStages().GetCount(), 2);

    EXPECT_EQ(protocols.GetItem(1), nullptr);
    // The append selected nothing, so the current index in the second message is -1.
    EXPECT_EQ(protocols.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid PF protocal index: 1.",
                                                            "Invalid current PF protocal index: -1."}));
}
