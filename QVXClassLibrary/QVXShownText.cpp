#include "QVXShownText.h"

namespace
{
bool IsContinuation(unsigned char byte, unsigned char lowest = 0x80, unsigned char highest = 0xBF)
{
    return byte >= lowest && byte <= highest;
}

// The bytes of the well-formed UTF-8 character that starts at index, or 0
// when none starts there: a stray continuation byte, a lead that begins no
// character, a cut sequence, an overlong form or a surrogate, none of which
// a reader would show as one character.
size_t CharacterLength(const std::string& text, size_t index)
{
    const auto byteAt = [&](size_t offset)
    { return index + offset < text.size() ? static_cast<unsigned char>(text[index + offset]) : 0; };
    const unsigned char lead = byteAt(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return IsContinuation(byteAt(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF)
    {
        const unsigned char lowest = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char highest = lead == 0xED ? 0x9F : 0xBF;
        return IsContinuation(byteAt(1), lowest, highest) && IsContinuation(byteAt(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4)
    {
        const unsigned char lowest = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char highest = lead == 0xF4 ? 0x8F : 0xBF;
        return IsContinuation(byteAt(1), lowest, highest) && IsContinuation(byteAt(2)) &&
                       IsContinuation(byteAt(3))
                   ? 4
                   : 0;
    }
    return 0;
}

// Characters that would break the shown line or move the text after them:
// the C0 and C1 controls (tab, line feed, carriage return, next line) and
// the line and paragraph separators.
bool BreaksTheLine(const std::string& text, size_t index, size_t length)
{
    const auto lead = static_cast<unsigned char>(text[index]);
    if (length == 1)
        return lead < 0x20 || lead == 0x7F;
    const auto second = static_cast<unsigned char>(text[index + 1]);
    if (length == 2)
        return lead == 0xC2 && second <= 0x9F;
    return length == 3 && lead == 0xE2 && second == 0x80 &&
           (static_cast<unsigned char>(text[index + 2]) == 0xA8 ||
            static_cast<unsigned char>(text[index + 2]) == 0xA9);
}
} // namespace

std::string QVXShownText(const std::string& text, size_t characters)
{
    std::string shown;
    size_t counted = 0;
    for (size_t index = 0; index < text.size();)
    {
        if (counted++ == characters)
            return shown + "...";
        const size_t length = CharacterLength(text, index);
        if (length == 0)
            shown += '?';
        else if (BreaksTheLine(text, index, length))
            shown += ' ';
        else
            shown.append(text, index, length);
        index += length == 0 ? 1 : length;
    }
    return shown;
}
