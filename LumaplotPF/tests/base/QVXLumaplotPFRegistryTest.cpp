/*
 * Checks how the colour settings travel between the registry object and the stored key. Load fills
 * in missing or wrongly typed values with defaults and writes them back, and Store writes only
 * once a Load has run. Each test reads the key directly through PFKey or through a second registry
 * object, so it sees what was stored and not what is in memory.
 */
#include "QVXLumaplotPFRegistry.h"

#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

namespace
{
QVXSettingsKey PFKey()
{
    return QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\LumaplotPF");
}
} // namespace

TEST(QVXLumaplotPFRegistryTest, LoadWritesEveryMissingColourBackWithItsDefault)
{
    QVXFreshSettings fresh;
    QVXLumaplotPFRegistry registry;
    registry.Load();

    // From index 3 on, the number in the name is the index less 2: lColor5 is at 7 and lColor17 at
    // 19.
    const struct
    {
        int index;
        const char* name;
        uint32_t colour;
    } cases[] = {{0, "lPreColor", 0x0000FF}, {1, "lChlgColor", 0x008000}, {2, "lPostColor", 0xFF0000},
                 {3, "lColor1", 0x000000},   {7, "lColor5", 0x800080},    {19, "lColor17", 0x00FF80}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        EXPECT_STREQ(QVXLumaplotPFRegistry::ColorValueName(entry.index), entry.name);
        EXPECT_EQ(registry.GetColor(entry.index), entry.colour);
        QVXSettingsValue stored;
        ASSERT_TRUE(PFKey().QueryValue(entry.name, stored));
        EXPECT_EQ(stored.type, QVX_REG_DWORD);
        EXPECT_EQ(stored.dword, entry.colour);
    }
}

TEST(QVXLumaplotPFRegistryTest, AColourStoredAsTextIsReplacedByItsDefault)
{
    QVXFreshSettings fresh;
    QVXSettingsValue text;
    text.type = QVX_REG_SZ;
    text.text = "purple";
    QVXSettingsKey key = PFKey();
    // The text has to be in place before Load, which is the step that replaces it.
    key.SetValue("lColor5", text);

    QVXLumaplotPFRegistry registry;
    registry.Load();
    EXPECT_EQ(registry.GetColor(7), 0x800080u);
    QVXSettingsValue stored;
    ASSERT_TRUE(PFKey().QueryValue("lColor5", stored));
    EXPECT_EQ(stored.type, QVX_REG_DWORD);
    EXPECT_EQ(stored.dword, 0x800080u);
}

TEST(QVXLumaplotPFRegistryTest, StoreWritesOnlyAfterALoad)
{
    QVXFreshSettings fresh;
    QVXLumaplotPFRegistry unloaded;
    unloaded.SetColor(0, 0x123456);
    // The return value tells the two cases apart: 0 without a Load, and 1 further down after one.
    EXPECT_EQ(unloaded.Store(), 0);
    QVXSettingsValue stored;
    EXPECT_FALSE(PFKey().QueryValue("lPreColor", stored));

    QVXLumaplotPFRegistry registry;
    registry.Load();
    registry.SetColor(0, 0x123456);
    EXPECT_EQ(registry.Store(), 1);
    QVXLumaplotPFRegistry reread;
    reread.Load();
    EXPECT_EQ(reread.GetColor(0), 0x123456u);
}
