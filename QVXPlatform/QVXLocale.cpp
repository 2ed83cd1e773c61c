/*
 * Writes dates and times from a picture and holds the one locale that the process shares. The
 * locale is created on first request and can be replaced later; the mutex guards the pointer in
 * both cases. Formatting works from its arguments alone and takes no lock.
 */
#include "QVXLocale.h"

#include "QVXPosixLocale.h"

#include <cstdio>
#include <mutex>

namespace
{
std::mutex localeMutex;
std::shared_ptr<QVXLocale> installedLocale;

// Pads with zeros to at least width and never shortens: 7 in width 2 gives "07", 2024 in width 1
// stays "2024".
std::string Number(int value, size_t width)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", int(width), value);
    return buffer;
}
} // namespace

std::string QVXFormatWithPicture(const std::tm& value, const std::string& picture, const std::string& am,
                                 const std::string& pm)
{
    std::string text;
    size_t position = 0;
    while (position < picture.size())
    {
        char letter = picture[position];
        // A run of one letter forms a single field, so in March "M" gives "3" and "MM" gives "03".
        size_t run = 1;
        while (position + run < picture.size() && picture[position + run] == letter)
            ++run;
        int year = value.tm_year + 1900;
        // Hours 0 and 12 both read 12, and 13 reads 1.
        int hour12 = value.tm_hour % 12 == 0 ? 12 : value.tm_hour % 12;
        switch (letter)
        {
        case 'd':
            text += Number(value.tm_mday, run >= 2 ? 2 : 1);
            break;
        case 'M':
            text += Number(value.tm_mon + 1, run >= 2 ? 2 : 1);
            break;
        case 'y':
            // For 2005, "y" gives "5", "yy" gives "05" and three or more give "2005".
            text += run >= 3 ? Number(year, 4) : Number(year % 100, run >= 2 ? 2 : 1);
            break;
        case 'h':
            text += Number(hour12, run >= 2 ? 2 : 1);
            break;
        case 'H':
            text += Number(value.tm_hour, run >= 2 ? 2 : 1);
            break;
        case 'm':
            text += Number(value.tm_min, run >= 2 ? 2 : 1);
            break;
        case 's':
            text += Number(value.tm_sec, run >= 2 ? 2 : 1);
            break;
        case 't':
        {
            const std::string& designator = value.tm_hour < 12 ? am : pm;
            text += run >= 2 ? designator : designator.substr(0, 1);
            break;
        }
        default:
            text.append(run, letter);
            break;
        }
        position += run;
    }
    return text;
}

QVXLocale& QVXGetLocale()
{
    std::lock_guard<std::mutex> lock(localeMutex);
    if (!installedLocale)
        installedLocale = std::make_shared<QVXPosixLocale>();
    // The caller gets no share in ownership, so the reference must not be kept across a call to
    // QVXSetLocale.
    return *installedLocale;
}

void QVXSetLocale(std::shared_ptr<QVXLocale> locale)
{
    std::lock_guard<std::mutex> lock(localeMutex);
    installedLocale = std::move(locale);
}
