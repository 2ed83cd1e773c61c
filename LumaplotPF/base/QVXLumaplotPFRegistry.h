#pragma once

#include "QVXRegistry.h"
#include "QVXSettingsKey.h"

#include <array>
#include <cstdint>

// The pulmonary-function control module's settings: the common settings of
// the base and 20 plot colours (0x00BBGGRR) under the subkey "LumaplotPF".
// A missing colour, or one stored with another type, is written back with
// its default when loaded.
class QVXLumaplotPFRegistry : public QVXRegistry
{
public:
    static constexpr int ColorCount = 20;

    QVXLumaplotPFRegistry();
    ~QVXLumaplotPFRegistry() override;

    void Open() override;
    void Close() override;
    void Load() override;
    // Writes the colours; 0 (nothing written) before any Load.
    int Store() override;

    // Colour i in value order: lPreColor, lChlgColor, lPostColor, lColor1 .. lColor17.
    uint32_t GetColor(int i) const;
    void SetColor(int i, uint32_t colour);
    static const char* ColorValueName(int i);
    static uint32_t DefaultColor(int i);

    uint32_t lPreColor() const { return m_colours[0]; }
    uint32_t lChlgColor() const { return m_colours[1]; }
    uint32_t lPostColor() const { return m_colours[2]; }

private:
    QVXSettingsKey m_pfKey;
    std::array<uint32_t, ColorCount> m_colours;
};
