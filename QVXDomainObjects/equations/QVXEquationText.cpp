/*
 * Prepares equation texts for evaluation and words the message for an age out of range. The
 * functions share no state: they change a string in place or answer a new one, and a caller chains
 * them, upper case before the replacement of upper-case names.
 */
#include "QVXEquationText.h"

#include "QVXFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace QVXEquationText
{
std::string FormatValue(double value)
{
    // Always six decimals and never an exponent, so a value below 0.0000005 is written as zero.
    return QVXFormat("%f", value);
}

namespace
{
bool IsNameCharacter(char letter)
{
    return std::isalnum(static_cast<unsigned char>(letter)) != 0 || letter == '_';
}
} // namespace

void ReplaceAll(std::string& text, const std::string& name, const std::string& replacement)
{
    if (name.empty())
        return;
    // A name inside a longer one ("WEIGHTKG" in "IDEALWEIGHTKG") is left
    // alone: cut, the longer name would become text no equation can read.
    const bool checkBefore = IsNameCharacter(name.front());
    // Each side is checked only when the name itself ends there in a letter, digit or underscore;
    // other names have no longer form to protect.
    const bool checkAfter = IsNameCharacter(name.back());
    size_t position = 0;
    while ((position = text.find(name, position)) != std::string::npos)
    {
        const size_t end = position + name.size();
        const bool inLongerName = (checkBefore && position > 0 && IsNameCharacter(text[position - 1])) ||
                                  (checkAfter && end < text.size() && IsNameCharacter(text[end]));
        if (inLongerName)
        {
            position = end;
            continue;
        }
        text.replace(position, name.size(), replacement);
        // Continuing behind the inserted text keeps a replacement that contains the name from
        // being replaced again without end.
        position += replacement.size();
    }
}

void ReplaceNames(std::string& text, const std::vector<std::pair<std::string, std::string>>& names)
{
    for (const auto& [name, replacement] : names)
        ReplaceAll(text, name, replacement);
}

std::string UpperCase(std::string text)
{
    // Plain ASCII arithmetic, so the result does not depend on the locale.
    for (char& letter : text)
        if (letter >= 'a' && letter <= 'z')
            letter = static_cast<char>(letter - 'a' + 'A');
    return text;
}

std::string WithoutLeadingEquals(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    // Only one "=" is taken off; a text without one comes back unchanged, blanks included.
    if (first != std::string::npos && text[first] == '=')
        return text.substr(first + 1);
    return text;
}

std::string WithoutEquals(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '='), text.end());
    return text;
}

std::string AgeOutsideReason(const std::string& variable, double age, double wholeAge, double firstAge,
                             double lastAge, const std::string& coverage)
{
    std::string ageText = QVXFormat("%.1f", age);
    // The rounded text is read back to see what the reader will see. For a range of 3 to 95, an
    // age of 95.04 would show as 95.0, seemingly inside, so it is written as 95.04.
    const double shown = std::atof(ageText.c_str());
    if (firstAge <= shown && shown <= lastAge)
        ageText = QVXFormat("%.2f", age);
    // Equations that take whole years were checked at that age: say both, so
    // that every reason under one grid names the patient's age alike.
    ageText += " years";
    // atof stops at the word "years", so this compares the shown age with the whole one and adds
    // nothing when they agree.
    if (wholeAge >= 0.0 && std::atof(ageText.c_str()) != wholeAge)
        ageText += QVXFormat(" (%g in whole years)", wholeAge);
    return QVXFormat("No %s value for the age of %s: %s %g to %g years.", variable.c_str(), ageText.c_str(),
                     coverage.c_str(), firstAge, lastAge);
}
} // namespace QVXEquationText
