#pragma once

#include "QVXDateTimeValue.h"
#include "QVXOleDateTime.h"
#include "QVXSystemTime.h"

#include <cstdint>
#include <string>

// One calendar date and time of day in 16-bit fields, with its texts in the
// user's locale. Alongside the value it keeps the picture, input mask and
// blank template that date and time entry fields use, built from the
// locale's short-date and time pictures when the object is initialised.
class QVXDateTime
{
public:
    QVXDateTime();
    QVXDateTime(const DATE_TIME& value, bool& valid);
    QVXDateTime(const QVXOleDateTime& value, bool& valid);
    QVXDateTime(const std::string& text, bool& valid);

    void Initialize();
    void ClearDateTime();
    bool IsEmpty() const;
    bool IsValid() const;

    void SetDateTime(const DATE_TIME& value, bool& valid);
    // Copies the value without checking it.
    QVXDateTime& operator=(const DATE_TIME& value);
    // Parses the text; whether it held a valid date-time is not kept.
    QVXDateTime& operator=(const std::string& text);

    void GetDateTime(DATE_TIME& out) const;
    void ToSystemTime(QVXSystemTime& out) const;
    // A null value when this one is empty or not valid.
    void ToOleDateTime(QVXOleDateTime& out) const;

    // Date in the locale's order, then optionally a time and an AM/PM
    // designator, separated by blanks.
    void ParseDateTime(const std::string& text, bool& valid);
    // The locale date; empty for an empty value or fields out of range.
    void FormatDate(std::string& out) const;
    void GetDateString(std::string& out) const { FormatDate(out); }
    // The locale date, two blanks and the locale time. Fields out of range
    // are reported and give the empty text.
    void FormatDateTime(std::string& out, bool noSeconds) const;
    void GetDateTimeString(std::string& out, bool noSeconds) const { FormatDateTime(out, noSeconds); }
    // The locale time alone; empty for an empty value, and fields out of
    // range are reported and give the empty text.
    void FormatTime(std::string& out, bool noSeconds) const;
    void GetTimeString(std::string& out, bool noSeconds) const { FormatTime(out, noSeconds); }

    // The order of the fields of the locale's short dates, as the order code
    // that QVXLine::ReadDate takes; -1 when it cannot be told.
    static int GetLocaleDateOrder();

    void BuildDateFormats();
    void BuildTimeFormats();

    const std::string& GetDatePicture() const { return m_datePicture; }
    const std::string& GetDateMask() const { return m_dateMask; }
    const std::string& GetDateTemplate() const { return m_dateTemplate; }
    const std::string& GetTimePicture() const { return m_timePicture; }
    const std::string& GetTimeMask() const { return m_timeMask; }
    const std::string& GetTimeTemplate() const { return m_timeTemplate; }

    // Both compare the six fields only.
    bool operator==(const QVXDateTime& other) const;
    bool operator<(const QVXDateTime& other) const;

private:
    DATE_TIME m_value;
    uint8_t m_flag = 0;
    std::string m_datePicture;
    std::string m_dateMask;
    std::string m_dateTemplate;
    std::string m_timePicture;
    std::string m_timeMask;
    std::string m_timeTemplate;
};
