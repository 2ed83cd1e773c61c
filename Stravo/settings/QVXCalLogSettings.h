#pragma once

#include <vector>

// The calibration log's layout: one list of column widths per calibration
// kind's table, in column order.
struct QVXCalLogSettings
{
    int DrawFailureMode = 0;
    std::vector<int> EnvColWidths;
    std::vector<int> FlowColWidths;
    std::vector<int> N2ColWidths;
    std::vector<int> BoxColWidths;
    std::vector<int> MouthColWidths;
    std::vector<int> MIPMEPColWidths;
    std::vector<int> O2ColWidths;
    std::vector<int> CO2ColWidths;
    std::vector<int> CalColWidths;
};
