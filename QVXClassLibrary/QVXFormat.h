#pragma once

#include <cstdarg>
#include <string>

// printf-style formatting into a std::string. The compiler checks every call
// against its format, so the message formats can be used as they are.
std::string QVXFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string QVXFormatV(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
