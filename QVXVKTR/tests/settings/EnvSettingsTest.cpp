/*
 * Checks the ambient conditions section: its defaults, its text form and a round trip through the
 * registry. Values are kept as texts in a subkey named after the section, below the key passed in.
 */
#include "EnvSettings.h"

#include "QVXSettingsHive.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

TEST(EnvSettingsTest, AFreshSectionHoldsTheStandardConditions)
{
    EnvSettings settings;
    EXPECT_EQ(settings.GetTempDegC(), 23.0);
    EXPECT_EQ(settings.GetBarommHg(), 740.0);
    EXPECT_EQ(settings.GetRHumPct(), 26.0);
    std::vector<std::string> lines;
    settings.WriteText(lines);
    // Whole numbers are written with one decimal, so 23 becomes "23.0".
    EXPECT_EQ(lines, (std::vector<std::string>{"TempDegC 23.0\n", "BarommHg 740.0\n", "RHumPct 26.0\n"}));
}

TEST(EnvSettingsTest, ValuesTravelAsTextsThroughTheRegistry)
{
    QVXFreshSettings fresh;
    QVXSettingsKey bossKey = QVXSettingsKey::Create(QVXMachineSettings(), "SOFTWARE\\Velorant\\VKTRBoss");
    EnvSettings settings;
    settings.SetTempDegC(21.5);
    settings.SetBarommHg(760.25);
    settings.SetRHumPct(40.0);
    ASSERT_TRUE(settings.StoreRegistry(bossKey));

    const char* const key = "SOFTWARE\\Velorant\\VKTRBoss\\EnvSettings";
    QVXSettingsValue stored;
    QVXMachineSettings()->QueryValue(key, "BarommHg", stored);
    EXPECT_EQ(stored, QVXSettingsValue::String("760.25"));

    EnvSettings loaded;
    // A new section starts at 740.0, so 760.25 can only have come from the registry. The values
    // used have exact binary forms, which lets them be compared for equality.
    ASSERT_TRUE(loaded.LoadRegistry(bossKey));
    EXPECT_EQ(loaded.GetTempDegC(), 21.5);
    EXPECT_EQ(loaded.GetBarommHg(), 760.25);
    EXPECT_EQ(loaded.GetRHumPct(), 40.0);

    loaded.SetDefaults();
    EXPECT_EQ(loaded.GetBarommHg(), 740.0);
}
