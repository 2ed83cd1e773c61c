#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The layout of the gas-exchange screen in one mode: breath table, summary
// table, saved graph properties. Screens and reports copy a whole record out
// of the settings store and the screen copies it back when it closes.
struct QVXGXDlgSettings
{
    static constexpr int BxBColumnCount = 10;
    static constexpr int SummaryRowCount = 40;
    static constexpr int SummaryDataTypeCount = 7;
    static constexpr int SummaryColumnCount = 8;
    // A summary row holds 0 or -1 (the default) when empty, a GX variable
    // id, or section heading k (1 ..) as -k; -1 being an empty row, the
    // first heading is kept as WorkSummaryHeading, so that layouts stored
    // with the others read as before.
    static constexpr int SummaryHeadingCount = 6;
    static constexpr int WorkSummaryHeading = -(SummaryHeadingCount + 1);
    static constexpr int SummaryHeadingCode(int heading)
    {
        return heading == 1 ? WorkSummaryHeading : -heading;
    }
    // The heading a stored row names (1 ..), 0 for none.
    static constexpr int SummaryHeadingOf(int code)
    {
        if (code == WorkSummaryHeading)
            return 1;
        return code <= -2 && code >= -SummaryHeadingCount ? -code : 0;
    }

    std::array<int, BxBColumnCount> nBxBColVarID{};
    std::array<int, BxBColumnCount> nBxBColWidth{};
    std::array<int, SummaryRowCount> nSummaryRowVarID{};
    std::array<int, SummaryDataTypeCount> nSummaryColDataTypeID{};
    std::array<int, SummaryColumnCount> nSummaryColWidth{};
    std::vector<uint8_t> Graph1Props;
    std::vector<uint8_t> RTGraphProps;
    std::vector<uint8_t> Graph2Props;
    // "bike", "treadmill", "other", … set by the store's load; not a setting.
    std::string strMode;
};
