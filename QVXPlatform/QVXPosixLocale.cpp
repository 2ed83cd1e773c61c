/*
 * Reads number, date and time conventions from a POSIX locale object that belongs to this
 * instance, so the process-wide locale is neither consulted nor changed. The constructor obtains
 * the object, the destructor frees it, and the queries pass it to the _l variants of the C library
 * calls. Pictures come from the locale's strftime patterns, translated by PictureFromPattern,
 * while formatted dates and times go straight through strftime_l.
 */
#include "QVXPosixLocale.h"

#include <langinfo.h>

QVXPosixLocale::QVXPosixLocale(const std::string& name)
{
    m_locale = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
    if (m_locale == nullptr)
        m_locale = newlocale(LC_ALL_MASK, "C", nullptr);
}

QVXPosixLocale::~QVXPosixLocale()
{
    if (m_locale != nullptr)
        freelocale(m_locale);
}

std::string QVXPosixLocale::DecimalSeparator() const
{
    std::string separator = nl_langinfo_l(RADIXCHAR, m_locale);
    return separator.empty() ? std::string(".") : separator;
}

std::string QVXPosixLocale::ShortDatePicture() const
{
    return PictureFromPattern(nl_langinfo_l(D_FMT, m_locale));
}

std::string QVXPosixLocale::TimePicture() const
{
    std::string pattern = nl_langinfo_l(T_FMT, m_locale);
    // A locale may leave T_FMT empty; its 12-hour pattern then supplies the picture.
    if (pattern.empty())
        pattern = nl_langinfo_l(T_FMT_AMPM, m_locale);
    return PictureFromPattern(pattern);
}

std::string QVXPosixLocale::AMDesignator() const
{
    return nl_langinfo_l(AM_STR, m_locale);
}

std::string QVXPosixLocale::PMDesignator() const
{
    return nl_langinfo_l(PM_STR, m_locale);
}

std::string QVXPosixLocale::Format(const char* pattern, const std::tm& value) const
{
    char buffer[256];
    // strftime_l returns 0 when the text and its terminator do not fit. Building from that length
    // gives an empty string and never reads the buffer, whose contents are then unspecified.
    size_t length = strftime_l(buffer, sizeof buffer, pattern, &value, m_locale);
    return std::string(buffer, length);
}

std::string QVXPosixLocale::FormatDate(const std::tm& value) const
{
    return Format("%x", value);
}

std::string QVXPosixLocale::FormatTime(const std::tm& value) const
{
    return Format("%X", value);
}

// Copies literal text and maps each conversion to picture letters, so "%d.%m.%Y" becomes
// "dd.MM.yyyy".
std::string QVXPosixLocale::PictureFromPattern(const std::string& pattern)
{
    std::string picture;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        // A percent sign that ends the pattern has no conversion after it and is kept as text; the
        // check also keeps the ++i below within the string.
        if (pattern[i] != '%' || i + 1 == pattern.size())
        {
            picture += pattern[i];
            continue;
        }
        char conversion = pattern[++i];
        // glibc's flag and modifier characters change padding or the digit
        // set, not which field is shown.
        while ((conversion == 'E' || conversion == 'O' || conversion == '-' || conversion == '_' ||
                conversion == '0' || conversion == '^' || conversion == '#') &&
               i + 1 < pattern.size())
            conversion = pattern[++i];
        switch (conversion)
        {
        case 'd':
            picture += "dd";
            break;
        case 'e':
            picture += "d";
            break;
        case 'm':
        case 'b':
        case 'B':
        case 'h':
            picture += "MM"; // a short picture shows the month as a number
            break;
        case 'y':
            picture += "yy";
            break;
        case 'Y':
            picture += "yyyy";
            break;
        case 'D':
            picture += "MM/dd/yy";
            break;
        case 'F':
            picture += "yyyy-MM-dd";
            break;
        case 'H':
            picture += "HH";
            break;
        case 'k':
            picture += "H";
            break;
        case 'I':
            picture += "hh";
            break;
        case 'l':
            picture += "h";
            break;
        case 'M':
            picture += "mm";
            break;
        case 'S':
            picture += "ss";
            break;
        case 'p':
        case 'P':
            picture += "tt";
            break;
        case 'T':
            picture += "HH:mm:ss";
            break;
        case 'R':
            picture += "HH:mm";
            break;
        case 'r':
            picture += "hh:mm:ss tt";
            break;
        case '%':
            picture += '%';
            break;
        default:
            break; // weekday names and zones have no place in a short picture
        }
    }
    // Separators left beside a dropped field at either end go too.
    size_t first = picture.find_first_not_of(" ,");
    // For "%a, %d.%m.%Y" the loop leaves ", dd.MM.yyyy"; first is then 2 and the trim yields
    // "dd.MM.yyyy". A picture of nothing but separators has no first and becomes empty.
    size_t last = picture.find_last_not_of(" ,");
    return first == std::string::npos ? std::string() : picture.substr(first, last - first + 1);
}
