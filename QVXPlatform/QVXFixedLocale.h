/*
 * Answers locale questions from settings given at construction, so the texts depend neither on the
 * environment nor on the user's own locale. With the defaults, 5 March 2024 at 14:07:09 reads
 * 3/5/2024 and 2:07:09 PM.
 */
#pragma once

#include "QVXLocale.h"

// A locale whose every answer is given: tests and reproducible output.

class QVXFixedLocale : public QVXLocale
{
public:
    struct Settings
    {
        std::string decimalSeparator = ".";
        std::string shortDatePicture = "M/d/yyyy";
        std::string timePicture = "h:mm:ss tt";
        std::string am = "AM";
        std::string pm = "PM";
    };

    QVXFixedLocale() = default;
    // Takes its own copy of the settings; no method changes them afterwards.
    explicit QVXFixedLocale(Settings settings) : m_settings(std::move(settings)) {}

    std::string DecimalSeparator() const override { return m_settings.decimalSeparator; }
    std::string ShortDatePicture() const override { return m_settings.shortDatePicture; }
    std::string TimePicture() const override { return m_settings.timePicture; }
    std::string AMDesignator() const override { return m_settings.am; }
    std::string PMDesignator() const override { return m_settings.pm; }
    std::string FormatDate(const std::tm& value) const override;
    std::string FormatTime(const std::tm& value) const override;

private:
    Settings m_settings;
};
