#pragma once

#include <cstdint>

// The value block of a date and time: six 16-bit fields and two further
// fields that are always 0.
struct DATE_TIME
{
    int16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t reserved1 = 0;
    uint16_t reserved2 = 0;
};
