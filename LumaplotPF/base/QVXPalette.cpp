/*
 * Keeps two lists of chart styles, each with a twin list for monochrome output, and hands out
 * indexes into a colour table that all palettes share. Init sizes the lists and must run before
 * the style setters, because an index outside the lists is ignored; ApplyStyles then passes one
 * variant to the chart. The in-use flags are separate from the styles: Init leaves them alone and
 * Clear frees them all. The table starts with default colours on first use and is overlaid with
 * the registry's colours each time a palette is constructed.
 */
#include "QVXPalette.h"

#include "QVXAssert.h"
#include "QVXChart.h"
#include "QVXLumaplotPFApp.h"

namespace
{
std::array<uint32_t, QVXPalette::ColorCount>& SharedTable()
{
    // Built once, on the first call; callers get a reference to this one array, so a write through
    // it shows in all palettes.
    static std::array<uint32_t, QVXPalette::ColorCount> table = []
    {
        std::array<uint32_t, QVXPalette::ColorCount> colours{};
        colours[QVXPalette::PredictedColor] = 0x000000;
        colours[4] = 0x000000;
        colours[5] = QVXPalette::Grey;
        for (int i = 0; i < QVXLumaplotPFRegistry::ColorCount; ++i)
        {
            // Registry entries 0 to 2 go to indexes 1 to 3; later ones skip 4 and 5, set above, so
            // entry 3 lands on 6. LoadColors uses the same mapping, and the two must change
            // together.
            int index = i < 3 ? i + 1 : i + 3;
            colours[index] = QVXLumaplotPFRegistry::DefaultColor(i);
        }
        return colours;
    }();
    return table;
}

bool IsTableIndex(int i)
{
    return i >= 0 && i < QVXPalette::ColorCount;
}

QVXChartStyle DefaultStyle()
{
    QVXChartStyle style;
    style.linePattern = 4;
    style.fillPattern = 2;
    style.colour = 0;
    style.width = 2;
    style.pointStyle = 1;
    style.pointColour = 0;
    style.pointSize = 7;
    return style;
}
} // namespace

QVXPalette::QVXPalette()
{
    LoadColors();
}

void QVXPalette::LoadColors()
{
    const QVXLumaplotPFRegistry& registry = QVXLumaplotPFApp::Instance().Registry();
    // Indexes 0, 4 and 5 are not written here, so a value SetColor gave them lasts, while one
    // given to a numbered colour is replaced when the next palette is constructed.
    std::array<uint32_t, ColorCount>& table = SharedTable();
    // Registry order: pre, challenge, post, then the 17 numbered colours.
    table[PreColor] = registry.GetColor(0);
    table[ChallengeColor] = registry.GetColor(1);
    table[PostColor] = registry.GetColor(2);
    for (int i = 3; i < QVXLumaplotPFRegistry::ColorCount; ++i)
        table[i + 3] = registry.GetColor(i);
}

void QVXPalette::Init(QVXChart* chart, int n1, int n2)
{
    m_chart = chart;
    m_n1 = std::max(0, n1);
    m_n2 = std::max(0, n2);
    // A list and its twin get the same length, which lets SetStyle check the index against one of
    // them only. Styles set before are lost.
    m_styles1.assign(m_n1, DefaultStyle());
    m_mono1.assign(m_n1, DefaultStyle());
    m_styles2.assign(m_n2, DefaultStyle());
    m_mono2.assign(m_n2, DefaultStyle());
    if (m_chart != nullptr)
    {
        m_chart->SetDefaultStyle(1, DefaultStyle());
        m_chart->SetDefaultStyle(2, DefaultStyle());
    }
}

void QVXPalette::SetStyle(std::vector<QVXChartStyle>& styles, std::vector<QVXChartStyle>& mono, int i,
                          uint32_t colour, int linePattern, int pointSymbol, int monoLinePattern,
                          uint32_t pointColour, int pointSize, int width)
{
    if (i < 0 || i >= int(styles.size()))
        return;
    QVXChartStyle& style = styles[i];
    style = DefaultStyle();
    style.linePattern = linePattern;
    style.colour = colour;
    style.width = width;
    style.pointStyle = pointSymbol;
    style.pointColour = pointColour;
    style.pointSize = pointSize;

    // On paper only grey and white stay; everything else turns black and
    // the line pattern tells the sets apart.
    QVXChartStyle& twin = mono[i];
    twin = DefaultStyle();
    twin.linePattern = monoLinePattern;
    // For example 0xC0C0C0 stays as it is, while 0xFF0000 becomes 0x000000.
    twin.colour = colour == Grey || colour == White ? colour : 0x000000;
    twin.width = 1;
    twin.pointStyle = pointSymbol;
    twin.pointColour = 0x000000;
    twin.pointSize = pointSize;
}

void QVXPalette::SetDataStyle(int i, uint32_t colour, int linePattern, int pointSymbol, int monoLinePattern,
                              uint32_t pointColour, int pointSize, int width)
{
    SetStyle(m_styles1, m_mono1, i, colour, linePattern, pointSymbol, monoLinePattern, pointColour, pointSize,
             width);
}

void QVXPalette::SetData2Style(int i, uint32_t colour, int linePattern, int pointSymbol, int monoLinePattern,
                               uint32_t pointColour, int pointSize, int width)
{
    SetStyle(m_styles2, m_mono2, i, colour, linePattern, pointSymbol, monoLinePattern, pointColour, pointSize,
             width);
}

void QVXPalette::ApplyStyles(bool monochrome)
{
    if (m_chart == nullptr)
        return;
    // The first list is passed even when it is empty, the second only when it has sets.
    m_chart->SetDataStyles(1, monochrome ? m_mono1 : m_styles1);
    if (m_n2 != 0)
        m_chart->SetDataStyles(2, monochrome ? m_mono2 : m_styles2);
}

int QVXPalette::AllocateColor(short testMode)
{
    // The four fixed modes return their index without reading or setting its flag, so several
    // efforts can hold it at once. For other modes, with 6 and 7 taken, the result is 8.
    switch (testMode)
    {
    case 1:
        return PredictedColor;
    case 2:
        return PreColor;
    case 3:
        return PostColor;
    case 4:
        return ChallengeColor;
    default:
        break;
    }
    for (int i = FirstNumberedColor; i < ColorCount; ++i)
    {
        if (!m_inUse[i])
        {
            m_inUse[i] = true;
            return i;
        }
    }
    return -1;
}

bool QVXPalette::ReserveColor(int i)
{
    if (!IsTableIndex(i))
    {
        QVX_REPORT("Invalid color index: %d.", i);
        return false;
    }
    // False means either a bad index or a colour already taken; only the bad index is reported.
    if (m_inUse[i])
        return false;
    m_inUse[i] = true;
    return true;
}

void QVXPalette::ReleaseColor(int i)
{
    if (!IsTableIndex(i))
    {
        QVX_REPORT("Invalid color index: %d.", i);
        return;
    }
    m_inUse[i] = false;
}

void QVXPalette::Clear()
{
    m_inUse.fill(false);
}

bool QVXPalette::IsInUse(int i) const
{
    return IsTableIndex(i) && m_inUse[i];
}

uint32_t QVXPalette::GetSetColor(int i) const
{
    return i >= 0 && i < m_n1 ? m_styles1[i].colour : White;
}

const QVXChartStyle& QVXPalette::GetStyle(int i) const
{
    static const QVXChartStyle none = DefaultStyle();
    // The reference points into the list, so it must not be kept across another Init.
    return i >= 0 && i < m_n1 ? m_styles1[i] : none;
}

const QVXChartStyle& QVXPalette::GetMonoStyle(int i) const
{
    static const QVXChartStyle none = DefaultStyle();
    return i >= 0 && i < m_n1 ? m_mono1[i] : none;
}

uint32_t QVXPalette::GetColor(int i)
{
    return IsTableIndex(i) ? SharedTable()[i] : White;
}

void QVXPalette::SetColor(int i, uint32_t colour)
{
    if (!IsTableIndex(i))
    {
        QVX_REPORT("Invalid color index: %d.", i);
        return;
    }
    // Drops the top byte, so 0xFF123456 is stored as 0x123456. The registry is not updated.
    SharedTable()[i] = colour & 0xFFFFFF;
}
