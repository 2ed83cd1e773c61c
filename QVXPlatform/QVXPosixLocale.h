#pragma once

#include "QVXLocale.h"

#include <locale.h>

// The user's locale as the environment names it (LC_ALL, LC_TIME,
// LC_NUMERIC, LANG), read through a locale object of its own.

class QVXPosixLocale : public QVXLocale
{
public:
    // An empty name takes the environment's locale; a name the system does
    // not know falls back to "C".
    explicit QVXPosixLocale(const std::string& name = std::string());
    ~QVXPosixLocale() override;
    QVXPosixLocale(const QVXPosixLocale&) = delete;
    QVXPosixLocale& operator=(const QVXPosixLocale&) = delete;

    std::string DecimalSeparator() const override;
    std::string ShortDatePicture() const override;
    std::string TimePicture() const override;
    std::string AMDesignator() const override;
    std::string PMDesignator() const override;
    std::string FormatDate(const std::tm& value) const override;
    std::string FormatTime(const std::tm& value) const override;

    // Turns a strftime pattern ("%d.%m.%Y", "%I:%M:%S %p") into a picture.
    static std::string PictureFromPattern(const std::string& pattern);

private:
    std::string Format(const char* pattern, const std::tm& value) const;
    locale_t m_locale = nullptr;
};
