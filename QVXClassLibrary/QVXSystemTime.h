#pragma once

#include <cstdint>

// A broken-down date and time with a day of the week and milliseconds.
struct QVXSystemTime
{
    int16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};
