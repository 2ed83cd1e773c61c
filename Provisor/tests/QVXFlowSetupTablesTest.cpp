#include "QVXFlowSetupTables.h"

#include <gtest/gtest.h>

using Tables = QVXFlowSetupTables;

TEST(QVXFlowSetupTablesTest, TargetFlowsAgreeWithTheNumberOfRatesOfEachType)
{
    // For every kind the Taquel table has as many targets as the type's rate
    // count; the direct-connect tables keep five.
    for (int type : {20, 30, 32, 49, 55, 65, 57, 58, 59, 21, 44})
        for (bool lung : {false, true})
        {
            const Tables::Targets taquel = Tables::TargetFlows(type, Tables::TAQUEL, lung);
            EXPECT_EQ(int(taquel.flows.size()), Tables::RateCount(type, Tables::TAQUEL, lung))
                << type << " " << lung;
            EXPECT_EQ(taquel.flows.size(), taquel.colours.size());
        }
    // Type 57 with the mechanical lung: nine targets, pages 8..25 all used.
    EXPECT_EQ(Tables::RateCount(57, Tables::TAQUEL, true), 9);
    EXPECT_EQ(Tables::TargetFlows(57, Tables::TAQUEL, true).flows.back(), 9.0);
    // The units with a direct-connect step stroke its five targets with or
    // without the lung; on a portable type without that step, five targets
    // against four rates, which the step reports.
    for (int type : {32, 65})
        for (bool lung : {false, true})
        {
            EXPECT_EQ(Tables::TargetFlows(type, Tables::DIRECT_CONNECT, lung).flows.size(), 5u);
            EXPECT_EQ(Tables::RateCount(type, Tables::DIRECT_CONNECT, lung), 5) << type << " " << lung;
        }
    EXPECT_EQ(Tables::TargetFlows(49, Tables::DIRECT_CONNECT, false).flows.size(), 5u);
    EXPECT_EQ(Tables::RateCount(49, Tables::DIRECT_CONNECT, false), 4);
}

TEST(QVXFlowSetupTablesTest, AlignmentUsesOneStrokePairByHandAndTwoWithTheLung)
{
    struct Case
    {
        int type, kind;
        bool lung;
        std::vector<double> targets;
        double rangeA, rangeB, axisFlow;
    };
    const Case cases[] = {
        {49, Tables::TAQUEL, false, {2.0}, 8.0, 5.0, 0.2},
        {49, Tables::TAQUEL, true, {2.75, 12.0}, 8.0, 5.0, 0.2},
        {58, Tables::TAQUEL, true, {2.75, 9.0}, 8.0, 5.0, 0.2},
        {21, Tables::TAQUEL, false, {3.5}, 8.0, 5.0, 0.2},
        {32, Tables::DIRECT_CONNECT, false, {0.5}, 7.0, 4.0, 0.1},
        {32, Tables::DIRECT_CONNECT, true, {0.75, 3.0}, 7.0, 4.0, 0.1},
        {21, Tables::DIRECT_CONNECT, false, {0.75}, 7.0, 4.0, 0.1},
    };
    for (const Case& test : cases)
    {
        const Tables::Alignment alignment = Tables::AlignmentTargets(test.type, test.kind, test.lung);
        EXPECT_EQ(alignment.targets, test.targets) << test.type << " " << test.kind << " " << test.lung;
        EXPECT_EQ(alignment.rangeA, test.rangeA);
        EXPECT_EQ(alignment.rangeB, test.rangeB);
        EXPECT_EQ(alignment.axisFlow, test.axisFlow);
    }
}
