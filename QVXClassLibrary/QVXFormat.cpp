/*
 * Formats text in two passes, one to measure it and one to write it; a failed or empty format
 * gives an empty string.
 */
#include "QVXFormat.h"

#include <cstdio>
#include <vector>

std::string QVXFormatV(const char* format, va_list arguments)
{
    // Measuring uses up an argument list, so it gets a copy.
    va_list measure;
    va_copy(measure, arguments);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return std::string();
    std::vector<char> buffer(size_t(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    return std::string(buffer.data(), size_t(length));
}

std::string QVXFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = QVXFormatV(format, arguments);
    va_end(arguments);
    return text;
}
