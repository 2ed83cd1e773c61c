/*
 * Keeps the plot colours in memory and moves them to and from a settings subkey. Load and Store
 * each open the keys, work inside a batch and close the keys again, so no key stays open between
 * calls. The getters and setters touch only the memory copy: a colour set with SetColor is kept
 * for later only once Store runs.
 */
#include "QVXLumaplotPFRegistry.h"

#include "QVXAssert.h"
#include "QVXSettingsHive.h"

namespace
{
const char* const pfKeyName = "LumaplotPF";

struct ColourSetting
{
    const char* name;
    uint32_t defaultColour;
};

// The position in this table is the colour's index everywhere, and lPreColor, lChlgColor and
// lPostColor read entries 0 to 2 directly, so the order must not change.
const ColourSetting colourSettings[QVXLumaplotPFRegistry::ColorCount] = {
    {"lPreColor", 0x0000FF}, {"lChlgColor", 0x008000}, {"lPostColor", 0xFF0000}, {"lColor1", 0x000000},
    {"lColor2", 0xFF00FF},   {"lColor3", 0x008080},    {"lColor4", 0x000080},    {"lColor5", 0x800080},
    {"lColor6", 0x808000},   {"lColor7", 0x00A5FF},    {"lColor8", 0x8000FF},    {"lColor9", 0xFF0080},
    {"lColor10", 0xFFFF00},  {"lColor11", 0xFF8000},   {"lColor12", 0x80FF00},   {"lColor13", 0x004080},
    {"lColor14", 0x8080FF},  {"lColor15", 0x808080},   {"lColor16", 0xCBC0FF},   {"lColor17", 0x00FF80},
};

bool IsColourIndex(int i)
{
    return i >= 0 && i < QVXLumaplotPFRegistry::ColorCount;
}
} // namespace

QVXLumaplotPFRegistry::QVXLumaplotPFRegistry()
{
    for (int i = 0; i < ColorCount; ++i)
        m_colours[i] = colourSettings[i].defaultColour;
}

QVXLumaplotPFRegistry::~QVXLumaplotPFRegistry() = default;

void QVXLumaplotPFRegistry::Open()
{
    // The base opens first because the subkey is created under its root key; Close goes the other
    // way round.
    QVXRegistry::Open();
    m_pfKey = RootKey().CreateSubKey(pfKeyName);
}

void QVXLumaplotPFRegistry::Close()
{
    m_pfKey.Close();
    QVXRegistry::Close();
}

void QVXLumaplotPFRegistry::Load()
{
    Open();
    {
        // The inner block ends the batch before Close runs.
        QVXSettingsHive::Batch batch(*QVXMachineSettings());
        for (int i = 0; i < ColorCount; ++i)
            m_colours[i] = static_cast<uint32_t>(RegReadInt(
                m_pfKey, colourSettings[i].name, static_cast<int>(colourSettings[i].defaultColour)));
        QVXRegistry::Load();
    }
    Close();
}

int QVXLumaplotPFRegistry::Store()
{
    // Before a load the memory holds just the defaults, and writing them would replace the stored
    // colours.
    if (!IsLoaded())
        return 0;
    Open();
    {
        QVXSettingsHive::Batch batch(*QVXMachineSettings());
        for (int i = 0; i < ColorCount; ++i)
            RegWriteInt(m_pfKey, colourSettings[i].name, static_cast<int>(m_colours[i]));
    }
    Close();
    return 1;
}

uint32_t QVXLumaplotPFRegistry::GetColor(int i) const
{
    if (!IsColourIndex(i))
    {
        QVX_REPORT("Invalid color index: %d.", i);
        return 0xFFFFFF;
    }
    return m_colours[i];
}

void QVXLumaplotPFRegistry::SetColor(int i, uint32_t colour)
{
    if (!IsColourIndex(i))
    {
        QVX_REPORT("Invalid color index: %d.", i);
        return;
    }
    // Keeps the three colour bytes and drops the top one: 0x12345678 becomes 0x345678.
    m_colours[i] = colour & 0xFFFFFF;
}

const char* QVXLumaplotPFRegistry::ColorValueName(int i)
{
    return IsColourIndex(i) ? colourSettings[i].name : "";
}

uint32_t QVXLumaplotPFRegistry::DefaultColor(int i)
{
    return IsColourIndex(i) ? colourSettings[i].defaultColour : 0xFFFFFF;
}
