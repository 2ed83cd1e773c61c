/*
 * Checks the default state, copying and comparison of challenge agents, and the lookup messages of
 * their collection. Agents come from one builder that sets the three members which decide whether
 * two agents are the same. The copy test relies on that comparison, so the comparison has its own
 * test with one difference at a time.
 */
#include "QVXChallengeAgent.h"
#include "QVXChallengeAgentsCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
QVXChallengeAgent AgentOf(const std::string& name, uint8_t identifier, int32_t type)
{
    QVXChallengeAgent agent;
    agent.SetName(name);
    agent.SetIdentifier(identifier);
    agent.SetType(type);
    return agent;
}
} // namespace

TEST(QVXChallengeAgent, NewAndClearedAgentsAreTheNoneAgent)
{
    QVXChallengeAgent agent = AgentOf("Methacholine", 4, 2);
    agent.SetExists(true);
    // The comma expression clears the agent first and then yields it, so a new and a cleared agent
    // run through the same checks.
    for (const QVXChallengeAgent& checked : {QVXChallengeAgent(), (agent.Clear(), agent)})
    {
        EXPECT_EQ(checked.GetName(), "<none>");
        // The blank agent has identifier 1, not 0, while its type is 0.
        EXPECT_EQ(checked.GetIdentifier(), 1);
        EXPECT_EQ(checked.GetType(), 0);
        EXPECT_FALSE(checked.Exists());
    }
}

TEST(QVXChallengeAgent, CopiesCarryEveryMemberAndTheFlags)
{
    QVXChallengeAgent source = AgentOf("Histamine", 5, 3);
    source.SetExists(true);
    QVXChallengeAgent assigned;
    assigned = source;
    for (const QVXChallengeAgent& copy : {QVXChallengeAgent(source), assigned})
    {
        // One comparison covers name, identifier and type. The exists flag is checked on its own.
        EXPECT_TRUE(copy.IsSameAgent(source));
        EXPECT_TRUE(copy.Exists());
    }
}

TEST(QVXChallengeAgent, SameAgentNeedsEqualTypeIdentifierAndExactName)
{
    EXPECT_TRUE(QVXChallengeAgent().IsSameAgent(QVXChallengeAgent()));

    const QVXChallengeAgent agent = AgentOf("Methacholine", 4, 2);
    EXPECT_TRUE(agent.IsSameAgent(AgentOf("Methacholine", 4, 2)));
    struct Case
    {
        const char* what;
        QVXChallengeAgent other;
    };
    // Each row departs from Methacholine, 4, 2 in a single member, so a comparison that skips a
    // member fails on its row.
    const Case differing[] = {
        {"name letter case", AgentOf("methacholine", 4, 2)},
        {"identifier", AgentOf("Methacholine", 5, 2)},
        {"type", AgentOf("Methacholine", 4, 3)},
    };
    for (const Case& entry : differing)
    {
        EXPECT_FALSE(agent.IsSameAgent(entry.other)) << entry.what;
        // The answer must not depend on which agent is asked.
        EXPECT_FALSE(entry.other.IsSameAgent(agent)) << entry.what;
    }
}

TEST(QVXChallengeAgentsCollection, NamesChallengeAgentsInIndexReports)
{
    QVXCapturedReports reports;
    QVXChallengeAgentsCollection agents;
    agents.Append(AgentOf("Mannitol", 6, 3));
    ASSERT_NE(agents.GetItemAs(0), nullptr);
    EXPECT_EQ(agents.GetItemAs(0)->GetName(), "Mannitol");

    EXPECT_EQ(agents.GetItem(-1), nullptr);
    // The collection holds an agent by now, but appending it did not make it current.
    EXPECT_EQ(agents.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid challenge agent index: -1.",
                                                            "Invalid current challenge agent index: -1."}));
}
