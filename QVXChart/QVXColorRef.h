#pragma once

#include <QColor>

#include <cstdint>

// Colours travel through the suite as 0x00BBGGRR values, the form stored
// settings and the screens' colour constants use.
using QVXColorRef = uint32_t;

constexpr QVXColorRef QVXRGB(int red, int green, int blue)
{
    return QVXColorRef(red & 0xFF) | (QVXColorRef(green & 0xFF) << 8) | (QVXColorRef(blue & 0xFF) << 16);
}

inline QColor QVXToQColor(QVXColorRef colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

inline QVXColorRef QVXFromQColor(const QColor& colour)
{
    return QVXRGB(colour.red(), colour.green(), colour.blue());
}
