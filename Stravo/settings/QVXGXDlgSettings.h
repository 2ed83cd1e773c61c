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
    // id, or a section heading: the first as FirstSummaryHeading, the next
    // one below it, and so on.
    static constexpr int FirstSummaryHeading = -2;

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
