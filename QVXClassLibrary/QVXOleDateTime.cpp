/*
 * Checks six calendar fields when a value is built and converts between them and seconds on the
 * system clock. A constructor call stores either all six fields or none. SecondsLater goes out
 * through ToSysSeconds and comes back through that same constructor, so a shifted value meets the
 * same range test as one built by hand.
 */
#include "QVXOleDateTime.h"

#include <chrono>

namespace
{
constexpr int FIRST_YEAR = 100;
constexpr int LAST_YEAR = 9999;

bool IsRealDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // These plain tests come first because chrono's month and day are made for small unsigned
    // numbers and need not keep a negative or large one.
    if (year < FIRST_YEAR || year > LAST_YEAR || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                     std::chrono::day{unsigned(day)}};
    // Refuses days the month lacks, such as 30 April or 29 February 2023.
    return date.ok();
}
} // namespace

QVXOleDateTime::QVXOleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    if (!IsRealDateTime(year, month, day, hour, minute, second))
    {
        m_status = Status::Invalid;
        return;
    }
    m_status = Status::Valid;
    m_year = year;
    m_month = month;
    m_day = day;
    m_hour = hour;
    m_minute = minute;
    m_second = second;
}

std::chrono::sys_seconds QVXOleDateTime::ToSysSeconds() const
{
    using namespace std::chrono;
    const sys_days date =
        year_month_day{year{GetYear()}, month{unsigned(GetMonth())}, day{unsigned(GetDay())}};
    return date + hours{GetHour()} + minutes{GetMinute()} + seconds{GetSecond()};
}

QVXOleDateTime QVXOleDateTime::SecondsLater(long long count) const
{
    if (m_status != Status::Valid)
        return *this;
    using namespace std::chrono;
    const sys_seconds later = ToSysSeconds() + seconds{count};
    // floor rounds towards the past, so the time of day is not negative even before 1970: one
    // second before that year starts gives 31 December 1969, 23:59:59.
    const sys_days laterDay = floor<days>(later);
    const year_month_day laterDate{laterDay};
    const hh_mm_ss<seconds> laterTime{later - laterDay};
    return QVXOleDateTime(int(laterDate.year()), int(unsigned(laterDate.month())),
                          int(unsigned(laterDate.day())), int(laterTime.hours().count()),
                          int(laterTime.minutes().count()), int(laterTime.seconds().count()));
}
