/*
 * Covers the default limits and validation order of a breath threshold, and the clearing and
 * copying of a configuration with its binary data. Validation stops at the first broken rule and
 * puts that rule's code in the error, while a valid object leaves the code at -1. The
 * configuration has no rule of its own to break: even a cleared one passes.
 */
#include "QVXBreathThreshold.h"
#include "QVXConfig.h"

#include <gtest/gtest.h>

TEST(QVXBreathThreshold, NewThresholdHoldsTheTestRecordLimits)
{
    QVXBreathThreshold threshold;
    threshold.SetName("Strict");
    threshold.GetKey().SetKey("guid");
    threshold.SetMinRER(0.7);
    threshold.SetMaxRER(1.5);
    threshold.SetMinVO2(1.0);
    threshold.SetMinVCO2(2.0);
    threshold.SetMinTidalVol(3.0);
    threshold.SetActive(false);
    // Each field was moved off its default first, so the values expected below can only come from
    // Clear.
    threshold.Clear();

    EXPECT_EQ(threshold.GetName(), "");
    EXPECT_EQ(threshold.GetKey(), QVXStoreKey());
    EXPECT_EQ(threshold.GetMinRER(), 0.5);
    EXPECT_EQ(threshold.GetMaxRER(), 2.6);
    EXPECT_EQ(threshold.GetMinVO2(), 50.0);
    EXPECT_EQ(threshold.GetMinVCO2(), 50.0);
    EXPECT_EQ(threshold.GetMinTidalVol(), 200.0);
    EXPECT_TRUE(threshold.IsActive());
}

TEST(QVXBreathThreshold, RulesApplyInOrder)
{
    struct Case
    {
        const char* name;
        double minRER;
        double maxRER;
        double minTidalVol;
        int32_t expectedCode; // -1: valid
    };
    // Each failing row breaks later rules as well, which fixes the order: name, then RER limits,
    // then tidal volume. Equal RER limits of 1.0 and 1.0 are accepted, as is a tidal volume of
    // exactly 0.0.
    const Case cases[] = {
        {"", 2.0, 1.0, -1.0, QVXBreathThreshold::NameMissing},
        {"T", 1.1, 1.0, -1.0, QVXBreathThreshold::RERLimitsReversed},
        {"T", 1.0, 1.0, -1.0, QVXBreathThreshold::NegativeTidalVolume},
        {"T", 1.0, 1.0, 0.0, -1},
        {"T", 0.5, 2.6, 200.0, -1},
    };
    for (const Case& c : cases)
    {
        QVXBreathThreshold threshold;
        threshold.SetName(c.name);
        threshold.SetMinRER(c.minRER);
        threshold.SetMaxRER(c.maxRER);
        threshold.SetMinTidalVol(c.minTidalVol);
        QVXValidationError error;
        EXPECT_EQ(threshold.Validate(error), c.expectedCode == -1) << c.minRER << " " << c.minTidalVol;
        EXPECT_EQ(error.errorCode, c.expectedCode) << c.minRER << " " << c.minTidalVol;
    }
}

TEST(QVXConfig, ClearedConfigIsEmptyAndEveryConfigIsValid)
{
    const uint8_t layout[] = {1, 2, 3};
    QVXConfig config;
    config.GetKey().SetKey("layout-guid");
    config.SetName("BxB");
    config.SetType(2);
    config.SetVersion(7);
    config.GetData().SetData(layout, sizeof layout);
    config.SetLocked(true);

    QVXConfig copy(config);
    // Writing to the original after copying shows whether the bytes are shared; the copy must
    // still read 1 at position 0.
    config.GetData().Lock()[0] = 9;
    // A text key reads back in upper case.
    EXPECT_EQ(copy.GetKey().GetKey(), "LAYOUT-GUID");
    EXPECT_EQ(copy.GetName(), "BxB");
    EXPECT_EQ(copy.GetType(), 2);
    EXPECT_EQ(copy.GetVersion(), 7);
    ASSERT_EQ(copy.GetData().GetLength(), 3u);
    EXPECT_EQ(copy.GetData().Lock()[0], 1);
    EXPECT_TRUE(copy.IsLocked());

    config.Clear();
    EXPECT_EQ(config.GetKey(), QVXStoreKey());
    EXPECT_EQ(config.GetName(), "");
    EXPECT_EQ(config.GetType(), 0);
    EXPECT_EQ(config.GetVersion(), 0);
    EXPECT_EQ(config.GetData().GetLength(), 0u);
    EXPECT_FALSE(config.IsLocked());
    QVXValidationError error;
    EXPECT_TRUE(config.Validate(error));
}
