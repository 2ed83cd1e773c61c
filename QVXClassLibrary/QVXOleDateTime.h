#pragma once

#include <chrono>
#include <compare>

// A calendar date and time of day with a status: valid, invalid (the fields
// formed no real date-time) or null (no date at all). Years run from 100 to
// 9999, the range of the day count that such values travel as elsewhere.
class QVXOleDateTime
{
public:
    // Declared in the order values with these statuses sort in.
    enum class Status
    {
        Null,
        Invalid,
        Valid
    };

    // A null value.
    QVXOleDateTime() = default;
    // Invalid when the fields form no real date-time.
    QVXOleDateTime(int year, int month, int day, int hour, int minute, int second);

    Status GetStatus() const { return m_status; }

    // Each field of a value that is not valid reads as -1.
    int GetYear() const { return FieldOrError(m_year); }
    int GetMonth() const { return FieldOrError(m_month); }
    int GetDay() const { return FieldOrError(m_day); }
    int GetHour() const { return FieldOrError(m_hour); }
    int GetMinute() const { return FieldOrError(m_minute); }
    int GetSecond() const { return FieldOrError(m_second); }

    // The moment of a valid value on the system clock.
    std::chrono::sys_seconds ToSysSeconds() const;
    // The value a number of seconds later (earlier when negative). A value
    // that is not valid stays as it is; a result beyond the range of years
    // is invalid.
    QVXOleDateTime SecondsLater(long long seconds) const;

    // Values of equal status compare by time; a null value sorts before an
    // invalid one, and both before every valid one.
    friend bool operator==(const QVXOleDateTime&, const QVXOleDateTime&) = default;
    friend std::strong_ordering operator<=>(const QVXOleDateTime&, const QVXOleDateTime&) = default;

private:
    int FieldOrError(int field) const { return m_status == Status::Valid ? field : -1; }

    // The fields stay 0 unless the value is valid, so that the defaulted
    // comparisons see only the status of a value that is not.
    Status m_status = Status::Null;
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
};
