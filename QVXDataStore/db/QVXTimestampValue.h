#pragma once

#include <cstdint>

// A date and time as database columns carry it: calendar fields and a
// fraction of a second in nanoseconds. The fraction never reaches a
// database: values are stored to the whole second.
struct TIMESTAMP_STRUCT
{
    int16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint32_t fraction = 0;
};
