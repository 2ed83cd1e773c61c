#pragma once

#include <ctime>
#include <memory>
#include <string>

// What the suite asks of the user's locale. Pictures are written the way the
// date and time code of the suite reads them: "d", "dd", "M", "MM", "yy",
// "yyyy" for dates; "h", "hh" (12-hour), "H", "HH" (24-hour), "mm", "ss" and
// "tt" (AM/PM) for times; any other character stands for itself.
//
// Nothing here touches the process's global locale.

class QVXLocale
{
public:
    virtual ~QVXLocale() = default;

    virtual std::string DecimalSeparator() const = 0;
    virtual std::string ShortDatePicture() const = 0;
    virtual std::string TimePicture() const = 0;
    virtual std::string AMDesignator() const = 0;
    virtual std::string PMDesignator() const = 0;

    // The locale's own date and time texts ("%x" and "%X").
    virtual std::string FormatDate(const std::tm& value) const = 0;
    virtual std::string FormatTime(const std::tm& value) const = 0;
};

// Formats a date or time with a picture as described above.
std::string QVXFormatWithPicture(const std::tm& value, const std::string& picture, const std::string& am,
                                 const std::string& pm);

QVXLocale& QVXGetLocale();
// Installs a locale for the whole process; nullptr restores the user's.
void QVXSetLocale(std::shared_ptr<QVXLocale> locale);
