#pragma once

#include <string>
#include <vector>

// The bench tester's command line: the mode 0..3. Every parameter first
// resets the mode to 0; one that begins "MODE" (any case, after an optional
// "/" or "-") sets it from the number after it, so the last parameter decides.
class QVXCmdLineInfo
{
public:
    static constexpr int ModeCount = 4;

    void ParseParam(const std::string& parameter);
    // Every parameter in order.
    void Parse(const std::vector<std::string>& parameters);

    int mode = 0;
};
