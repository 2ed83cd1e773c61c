/*
 * Picks the program mode out of the command-line words, ignoring letter case and one leading
 * switch character.
 */
#include "QVXCmdLineInfo.h"

#include <cctype>
#include <cstdlib>

void QVXCmdLineInfo::ParseParam(const std::string& parameter)
{
    mode = 0;
    // The switch prefix is not part of the parameter: /MODE1 and -mode1 are MODE1.
    std::string upper = parameter;
    if (!upper.empty() && (upper[0] == '/' || upper[0] == '-'))
        upper.erase(0, 1);
    for (char& letter : upper)
        letter = char(std::toupper(static_cast<unsigned char>(letter)));
    if (upper.rfind("MODE", 0) != 0)
        return;
    // strtol stops at the first non-digit and gives 0 without digits: "-mode2x" yields 2, "MODE"
    // yields 0, and "/MODE7" falls back to 0.
    const long number = std::strtol(upper.c_str() + 4, nullptr, 10);
    mode = number >= 0 && number < ModeCount ? int(number) : 0;
}

void QVXCmdLineInfo::Parse(const std::vector<std::string>& parameters)
{
    for (const std::string& parameter : parameters)
        ParseParam(parameter);
}
