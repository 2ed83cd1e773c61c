#include "QVXShownText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int index = 0; index < times; ++index)
        repeated += text;
    return repeated;
}

// A text from outside is shown on one line and at most 40 characters long,
// counted as a reader counts them: a byte of no character is one "?", so a
// cut never shows more than 40 marks; a character is never cut.
TEST(QVXShownText, OutsideTextIsShownShortOnOneLineAndOnACharacterBoundary)
{
    const std::string forty(40, 'a');
    const std::string accented = "\xC3\xA9";
    const std::string surrogate = "\xED\xA0\x80";
    const std::string emoji = "\xF0\x9F\x98\x80";
    const struct
    {
        const char* name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"short", "Okafor", "Okafor"},
        {"exactly forty", forty, forty},
        {"forty-one", forty + "b", forty + "..."},
        {"accented", Repeated(accented, 60), Repeated(accented, 40) + "..."},
        {"four-byte characters", Repeated(emoji, 41), Repeated(emoji, 40) + "..."},
        {"stray continuation bytes", std::string(128, '\x80'), std::string(40, '?') + "..."},
        {"surrogates", Repeated(surrogate, 50), std::string(40, '?') + "..."},
        {"overlong forms", "\xC0\xAF|\xE0\x80\xAF|\xF0\x80\x80\xAF", "??|???|????"},
        {"beyond the last character", "\xF4\x90\x80\x80", "????"},
        {"a character cut at the end", "ab\xE2\x82", "ab??"},
        {"a lead before a letter",
         "\xC3"
         "a",
         "?a"},
        {"line feed and carriage return", "Rossi\r\nMario", "Rossi  Mario"},
        {"tab and escape",
         "a\tb\x1B"
         "c\x7F",
         "a b c "},
        {"next line", "Rossi\xC2\x85Mario", "Rossi Mario"},
        {"line and paragraph separators", "Rossi\xE2\x80\xA8Mario\xE2\x80\xA9", "Rossi Mario "},
        {"neighbours kept", "\xC2\xA0\xE2\x80\xA6\xE2\x80\xA7", "\xC2\xA0\xE2\x80\xA6\xE2\x80\xA7"},
        {"a separator in the last place", Repeated(accented, 39) + "\xE2\x80\xA8" + "x",
         Repeated(accented, 39) + " ..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QVXShownText(c.text), c.shown) << c.name;
}
} // namespace
