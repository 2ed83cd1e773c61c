#pragma once

#include <string>

// The set-up program's command line: only "MODE<n>" means anything, and only
// as the last parameter, since every parameter first resets the mode.
class QVXCmdLineInfo
{
public:
    // One parameter without its switch prefix ("/" or "-").
    void ParseParam(const std::string& param, bool flag, bool last);
    // Every argument after the program's name.
    void ParseCommandLine(int argc, const char* const* argv);

    int mode = 0;
};
