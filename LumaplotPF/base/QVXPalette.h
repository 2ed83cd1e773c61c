#pragma once

#include "QVXChartStyle.h"

#include <array>
#include <cstdint>
#include <vector>

class QVXChart;

// Colours and line styles of a control's data sets, with a black-and-white
// twin of each style for monochrome targets, and the colour indexes the
// control's efforts hold. The 23 colours are shared by the module; the
// flags of which are taken belong to each palette.
class QVXPalette
{
public:
    static constexpr int ColorCount = 23;
    static constexpr int PredictedColor = 0;
    static constexpr int PreColor = 1;
    static constexpr int ChallengeColor = 2;
    static constexpr int PostColor = 3;
    static constexpr int FirstNumberedColor = 6;
    static constexpr uint32_t White = 0xFFFFFF;
    static constexpr uint32_t Grey = 0xC0C0C0;

    // Copies the module's user colours into the shared table.
    QVXPalette();

    void Init(QVXChart* chart, int n1, int n2);
    void SetDataStyle(int i, uint32_t colour, int linePattern, int pointSymbol, int monoLinePattern,
                      uint32_t pointColour, int pointSize, int width);
    void SetData2Style(int i, uint32_t colour, int linePattern, int pointSymbol, int monoLinePattern,
                       uint32_t pointColour, int pointSize, int width);
    // Gives the chart the colour styles, or their twins on a monochrome target.
    void ApplyStyles(bool monochrome);

    // Index for an effort of a test mode: the shared ones for predicted (1),
    // pre (2), post (3) and challenge (4); otherwise the first free numbered
    // colour, marked taken; -1 when all are taken.
    int AllocateColor(short testMode);
    bool ReserveColor(int i);
    void ReleaseColor(int i);
    void Clear();
    bool IsInUse(int i) const;

    uint32_t GetSetColor(int i) const;
    const QVXChartStyle& GetStyle(int i) const;
    const QVXChartStyle& GetMonoStyle(int i) const;
    int SetCount() const { return m_n1; }

    // The module's shared table.
    static uint32_t GetColor(int i);
    static void SetColor(int i, uint32_t colour);
    // Copies the module's user colours into the shared table again.
    static void LoadColors();

private:
    static void SetStyle(std::vector<QVXChartStyle>& styles, std::vector<QVXChartStyle>& mono, int i,
                         uint32_t colour, int linePattern, int pointSymbol, int monoLinePattern,
                         uint32_t pointColour, int pointSize, int width);

    std::array<bool, ColorCount> m_inUse{};
    QVXChart* m_chart = nullptr;
    int m_n1 = 0;
    int m_n2 = 0;
    std::vector<QVXChartStyle> m_styles1, m_mono1, m_styles2, m_mono2;
};
