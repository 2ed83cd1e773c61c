#include "QVXNumberText.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>

namespace
{
// The "C" locale as an object of its own: the process's locale is never
// consulted, whatever a program has set.
locale_t CLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}
} // namespace

bool QVXParseLeadingDouble(const std::string& text, double& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    double number = strtod_l(start, &end, CLocale());
    if (end == start)
        return false;
    value = number;
    return true;
}

bool QVXParseLeadingInteger(const std::string& text, long long& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    long long number = strtoll_l(start, &end, 10, CLocale());
    if (end == start)
        return false;
    value = number;
    return true;
}
