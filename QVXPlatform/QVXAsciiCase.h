#pragma once

#include <string>
#include <string_view>

// Case changes of ASCII letters only, whatever the process locale: names,
// keys and designators compare alike on every machine.

inline char QVXAsciiLower(char letter)
{
    return (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
}

inline char QVXAsciiUpper(char letter)
{
    return (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
}

inline std::string QVXAsciiLower(std::string text)
{
    for (char& letter : text)
        letter = QVXAsciiLower(letter);
    return text;
}

inline std::string QVXAsciiUpper(std::string text)
{
    for (char& letter : text)
        letter = QVXAsciiUpper(letter);
    return text;
}

inline bool QVXAsciiEqualIgnoringCase(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    for (std::size_t index = 0; index < left.size(); ++index)
        if (QVXAsciiLower(left[index]) != QVXAsciiLower(right[index]))
            return false;
    return true;
}
