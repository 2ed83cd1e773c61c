/*
 * Reads the mode from the arguments, passing each one without its switch character to ParseParam,
 * so "/mode1" and "MODE1" mean the same.
 */
#include "QVXCmdLineInfo.h"

#include <cctype>
#include <cstdlib>

namespace
{
constexpr int HIGHEST_MODE = 1;
}

void QVXCmdLineInfo::ParseParam(const std::string& param, bool, bool)
{
    mode = 0;
    if (param.size() < 4)
        return;
    std::string head = param.substr(0, 4);
    for (char& letter : head)
        letter = char(std::toupper(static_cast<unsigned char>(letter)));
    if (head != "MODE")
        return;
    const int value = std::atoi(param.c_str() + 4);
    // atoi gives 0 when no digits follow, so "MODE" alone is mode 0; numbers out of range also
    // fall back to 0, as "MODE7" does.
    mode = value >= 0 && value <= HIGHEST_MODE ? value : 0;
}

void QVXCmdLineInfo::ParseCommandLine(int argc, const char* const* argv)
{
    for (int index = 1; index < argc; ++index)
    {
        std::string param = argv[index] != nullptr ? argv[index] : "";
        const bool flag = !param.empty() && (param[0] == '/' || param[0] == '-');
        if (flag)
            param.erase(0, 1);
        ParseParam(param, flag, index == argc - 1);
    }
}
